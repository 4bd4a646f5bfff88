#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>

class b2Fixture;

namespace engine
{

class PhysicsBody;

/// Collision category of the shapes that set nothing else: every shape is in this category by default.
constexpr std::uint16_t PHYSICS_CATEGORY_DEFAULT = 0x0001;
/// Mask that lets a shape touch every category.
constexpr std::uint16_t PHYSICS_MASK_ALL = 0xFFFF;

/// An axis-aligned box in world metres. Empty boxes have min == max.
struct PhysicsBounds
{
    Vec2 min;
    Vec2 max;

    /// Middle of the box.
    constexpr Vec2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    /// Full width and height.
    constexpr Vec2 Size() const { return {max.x - min.x, max.y - min.y}; }
    /// Half width and half height.
    constexpr Vec2 Extents() const { return {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f}; }
    /// True when `point` lies inside or on the edge.
    constexpr bool Contains(Vec2 point) const
    {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
};

/// What a box shape is made of. Get one from DefaultBoxShapeDef() and change what differs.
struct BoxShapeDef
{
    float halfWidth;    ///< metres, > 0
    float halfHeight;   ///< metres, > 0
    Vec2 offset;        ///< centre of the box in the body's frame, metres
    float angleRadians; ///< rotation of the box in the body's frame
    float density;      ///< kg per square metre; the body's mass is the sum over its shapes
    float friction;     ///< Coulomb friction coefficient, >= 0
    float restitution;  ///< bounciness in [0, 1]
    bool isTrigger;     ///< reports contacts but never pushes or is pushed; fixed for the shape's life
    std::uint16_t categoryBits; ///< the categories this shape belongs to
    std::uint16_t maskBits;     ///< the categories this shape may touch
    bool isEnabled;             ///< a disabled shape has no contacts at all
    void* userData;             ///< the game's object for this shape; never read or owned by physics
};

/// Defaults: a 1 m x 1 m box at the body's origin, density 1, friction 0.2, no bounce, solid,
/// category PHYSICS_CATEGORY_DEFAULT touching every category, enabled, no user data.
BoxShapeDef DefaultBoxShapeDef();

/// A box collision shape fixed to a body. Owned by its body; the pointer stays valid until the body is
/// destroyed. Two shapes touch only when both are enabled, they sit on different bodies, at least one
/// of those bodies is dynamic, and each one's category is in the other's mask.
///
/// None of these may be called while the world steps (nothing of the game runs then anyway; contact
/// handlers run after the step).
class PhysicsShape
{
public:
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    // state
    /// The body this shape is fixed to.
    PhysicsBody& GetBody() const { return body; }
    /// True when the shape reports contacts without any collision response.
    bool IsTrigger() const { return isTrigger; }
    /// True when the shape takes part in contacts.
    bool IsEnabled() const { return isEnabled; }
    /// Disabling ends every contact of the shape: each one that had begun reports its exit after the
    /// next step. Re-enabling lets contacts begin again from the next step on. Redundant calls do nothing.
    void SetEnabled(bool enabled);

    // geometry
    /// Axis-aligned box around the shape in world metres, at the body's current position and angle.
    /// Exact for the box (no collision margin added). Valid for a disabled shape too.
    PhysicsBounds GetBounds() const;
    /// Half width and half height in metres.
    Vec2 GetHalfSize() const { return halfSize; }
    /// Resizes the box, keeping offset and angle. Both halves must be > 0 and finite. The body's mass
    /// follows the new area unless a mass was set explicitly on it.
    void SetHalfSize(Vec2 halfSizeMetres);
    /// Centre of the box in the body's frame, metres.
    Vec2 GetOffset() const { return offset; }
    /// Moves the box within its body.
    void SetOffset(Vec2 offsetMetres);

    // filtering
    /// The categories this shape belongs to (one bit each).
    std::uint16_t GetCategoryBits() const { return categoryBits; }
    /// The categories this shape may touch.
    std::uint16_t GetMaskBits() const { return maskBits; }
    /// Changes the shape's categories; contacts that are no longer allowed end (with an exit) on the next
    /// step.
    void SetCategoryBits(std::uint16_t bits);
    /// Changes the categories the shape may touch; as SetCategoryBits.
    void SetMaskBits(std::uint16_t bits);
    /// True when filtering lets these two shapes touch (ignores the enable flags and body types).
    bool CanTouch(const PhysicsShape& other) const
    {
        return (categoryBits & other.maskBits) != 0 && (other.categoryBits & maskBits) != 0;
    }

    // game link
    /// The game's object for this shape (null when none); not owned.
    void* GetUserData() const { return userData; }
    /// Links the shape to a game object; physics never reads it.
    void SetUserData(void* data) { userData = data; }

    /// A number of its own, given in creation order by the world: contacts of bodies without contact
    /// response are reported in the order of these.
    std::uint32_t Serial() const { return serial; }

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    PhysicsShape(PhysicsBody& body, const BoxShapeDef& def, std::uint32_t serial);
    ~PhysicsShape() = default;
    friend struct std::default_delete<PhysicsShape>;

    void RebuildBox(); // pushes the box geometry into the fixture and refreshes mass and broad-phase

    PhysicsBody& body;
    b2Fixture* fixture = nullptr; // owned by the Box2D body; null on a body without contact response
    Vec2 halfSize;
    Vec2 offset;
    float angleRadians;
    float density;
    std::uint32_t serial;
    int filterClass = -1;   // the world's index of (categoryBits, maskBits); -1 until looked up
    bool isInSweep = false; // in the world's sweep list of shapes that may touch
    std::uint16_t categoryBits;
    std::uint16_t maskBits;
    bool isTrigger;
    bool isEnabled;
    void* userData; // not owned
};

} // namespace engine
