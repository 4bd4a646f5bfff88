/*
 * Lets a box shape be changed after it was made, whether or not its body is simulated by Box2D.
 * The shape's own fields hold the current settings, and each setter writes the field first. If a
 * fixture exists, the change is then passed on to Box2D; without one, filter and enable changes
 * end at the field, while geometry changes still update the body's mass. Setters must run between
 * world steps, which they assert.
 */
#include "platform/physics/PhysicsShape.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine
{
namespace
{
b2Vec2 ToB2(Vec2 v)
{
    return {v.x, v.y};
}
bool IsFinite(Vec2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

BoxShapeDef DefaultBoxShapeDef()
{
    BoxShapeDef def;
    def.halfWidth = 0.5f;
    def.halfHeight = 0.5f;
    def.offset = {0.f, 0.f};
    def.angleRadians = 0.f;
    def.density = 1.f;
    def.friction = 0.2f;
    def.restitution = 0.f;
    def.isTrigger = false;
    def.categoryBits = PHYSICS_CATEGORY_DEFAULT;
    def.maskBits = PHYSICS_MASK_ALL;
    def.isEnabled = true;
    def.userData = nullptr;
    return def;
}

// Leaves fixture null and filterClass at -1. Friction and restitution are not kept in the shape,
// so they can't be read back from it.
PhysicsShape::PhysicsShape(PhysicsBody& body, const BoxShapeDef& def, std::uint32_t serial)
    : body(body), halfSize(def.halfWidth, def.halfHeight), offset(def.offset), angleRadians(def.angleRadians),
      density(def.density), serial(serial), categoryBits(def.categoryBits), maskBits(def.maskBits),
      isTrigger(def.isTrigger), isEnabled(def.isEnabled), userData(def.userData)
{
}

// A shape on a body without contact response has no fixture: the world reads these fields at every
// step, so a change needs no more than the field itself.

void PhysicsShape::SetEnabled(bool enabled)
{
    TORVANE_ASSERT(!body.GetWorld().IsStepping(), "PhysicsShape::SetEnabled called while the world steps");
    if (isEnabled == enabled)
        return;
    isEnabled = enabled;
    if (!fixture)
        return;
    // Refilter flags the existing contacts to be checked against the filter again in the next
    // step, so the field must already hold its new value. filterClass stays valid here because it
    // depends on the category and mask bits alone.
    fixture->Refilter();
    body.RefreshContacts();
}

void PhysicsShape::SetCategoryBits(std::uint16_t bits)
{
    TORVANE_ASSERT(!body.GetWorld().IsStepping(),
                   "PhysicsShape::SetCategoryBits called while the world steps");
    if (categoryBits == bits)
        return;
    categoryBits = bits;
    // The cached index belongs to the old pair of bits, so it must be looked up again.
    filterClass = -1;
    if (!fixture)
        return;
    fixture->Refilter();
    body.RefreshContacts();
}

void PhysicsShape::SetMaskBits(std::uint16_t bits)
{
    TORVANE_ASSERT(!body.GetWorld().IsStepping(), "PhysicsShape::SetMaskBits called while the world steps");
    if (maskBits == bits)
        return;
    maskBits = bits;
    filterClass = -1;
    if (!fixture)
        return;
    fixture->Refilter();
    body.RefreshContacts();
}

PhysicsBounds PhysicsShape::GetBounds() const
{
    // The four corners of the box through the shape's own frame and then the body's.
    const b2Transform bodyTransform = fixture
                                          ? fixture->GetBody()->GetTransform()
                                          : b2Transform(ToB2(body.motion.position), b2Rot(body.motion.angle));
    const b2Rot local(angleRadians);
    const b2Vec2 corners[4] = {{-halfSize.x, -halfSize.y},
                               {halfSize.x, -halfSize.y},
                               {halfSize.x, halfSize.y},
                               {-halfSize.x, halfSize.y}};
    // Inverted infinite bounds make the first corner set both lo and hi.
    b2Vec2 lo(INFINITY, INFINITY);
    b2Vec2 hi(-INFINITY, -INFINITY);
    for (const b2Vec2& corner : corners)
    {
        // Rotation about the box's own centre comes before the offset. Half size (1, 0.5) turned
        // 90 degrees at offset (2, 0), on an unrotated body at (10, 0), spans about (11.5, -1) to
        // (12.5, 1).
        const b2Vec2 p = b2Mul(bodyTransform, b2Mul(local, corner) + ToB2(offset));
        lo = b2Min(lo, p);
        hi = b2Max(hi, p);
    }
    return {{lo.x, lo.y}, {hi.x, hi.y}};
}

void PhysicsShape::SetHalfSize(Vec2 halfSizeMetres)
{
    TORVANE_ASSERT(!body.GetWorld().IsStepping(), "PhysicsShape::SetHalfSize called while the world steps");
    TORVANE_ASSERT(IsFinite(halfSizeMetres) && halfSizeMetres.x > 0.f && halfSizeMetres.y > 0.f,
                   "PhysicsShape::SetHalfSize needs positive, finite half sizes");
    halfSize = halfSizeMetres;
    RebuildBox();
}

void PhysicsShape::SetOffset(Vec2 offsetMetres)
{
    TORVANE_ASSERT(!body.GetWorld().IsStepping(), "PhysicsShape::SetOffset called while the world steps");
    TORVANE_ASSERT(IsFinite(offsetMetres), "PhysicsShape::SetOffset given a non-finite offset");
    offset = offsetMetres;
    RebuildBox();
}

void PhysicsShape::RebuildBox()
{
    // Without a fixture there is no Box2D geometry to update, but area and centre of mass may have
    // changed.
    if (!fixture)
    {
        body.ApplyMass();
        return;
    }
    auto* box = static_cast<b2PolygonShape*>(fixture->GetShape());
    // Edits the fixture's polygon in place. Box2D does not recompute the body's mass after such an
    // edit, so ApplyMass has to follow it.
    box->SetAsBox(halfSize.x, halfSize.y, ToB2(offset), angleRadians);
    body.ApplyMass();
    body.RefreshContacts(); // refits the shape's broad-phase box to the new geometry too
}

} // namespace engine
