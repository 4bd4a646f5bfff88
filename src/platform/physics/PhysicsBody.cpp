// Body state lives in the b2Body; we keep only what Box2D forgets: the mass override, which Box2D drops
// every time it recomputes mass (a new fixture, a type switch, a rotation freeze), and the shapes.
//
// Integration, as Box2D 2.4 does it for a dynamic body each step of length h (b2Island::Solve):
//   v  <- v + h (s g + F / m)
//   v  <- v / (1 + h c)           linear drag c
//   (contact and joint solver)
//   x  <- x + h v
// so for a free body v_{n+1} = (v_n + h (F / m + s g)) / (1 + h c) and x_{n+1} = x_n + h v_{n+1}.

#include "platform/physics/PhysicsBody.h"

#include "platform/core/Log.h"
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
Vec2 FromB2(const b2Vec2& v)
{
    return {v.x, v.y};
}
bool IsFinite(Vec2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

PhysicsBody::PhysicsBody(PhysicsWorld& world, b2Body* body, void* userData)
    : world(world), body(body), userData(userData)
{
}

// The b2Body and its fixtures belong to the b2World, which frees them; only our objects go here.
PhysicsBody::~PhysicsBody() = default;

Vec2 PhysicsBody::GetPosition() const
{
    return FromB2(body->GetPosition());
}

void PhysicsBody::SetPosition(Vec2 positionMetres)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetPosition called while the world steps");
    TORVANE_ASSERT(IsFinite(positionMetres), "PhysicsBody::SetPosition given a non-finite position");
    body->SetTransform(ToB2(positionMetres), body->GetAngle());
    body->SetAwake(true);
}

float PhysicsBody::GetAngle() const
{
    return body->GetAngle();
}

void PhysicsBody::SetAngle(float angleRadians)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetAngle called while the world steps");
    TORVANE_ASSERT(std::isfinite(angleRadians), "PhysicsBody::SetAngle given a non-finite angle");
    body->SetTransform(body->GetPosition(), angleRadians);
    body->SetAwake(true);
}

Vec2 PhysicsBody::GetVelocity() const
{
    return FromB2(body->GetLinearVelocity());
}

void PhysicsBody::SetVelocity(Vec2 velocityMetresPerSecond)
{
    TORVANE_ASSERT(IsFinite(velocityMetresPerSecond), "PhysicsBody::SetVelocity given a non-finite velocity");
    body->SetLinearVelocity(ToB2(velocityMetresPerSecond));
}

float PhysicsBody::GetAngularVelocity() const
{
    return body->GetAngularVelocity();
}

void PhysicsBody::SetAngularVelocity(float radiansPerSecond)
{
    TORVANE_ASSERT(std::isfinite(radiansPerSecond),
                   "PhysicsBody::SetAngularVelocity given a non-finite value");
    body->SetAngularVelocity(radiansPerSecond);
}

void PhysicsBody::AddForce(Vec2 forceNewtons)
{
    TORVANE_ASSERT(IsFinite(forceNewtons), "PhysicsBody::AddForce given a non-finite force");
    // A zero push changes nothing and must not wake a body that has come to rest.
    if (forceNewtons.x == 0.f && forceNewtons.y == 0.f)
        return;
    body->ApplyForceToCenter(ToB2(forceNewtons), true);
}

void PhysicsBody::AddImpulse(Vec2 impulseNewtonSeconds)
{
    TORVANE_ASSERT(IsFinite(impulseNewtonSeconds), "PhysicsBody::AddImpulse given a non-finite impulse");
    if (impulseNewtonSeconds.x == 0.f && impulseNewtonSeconds.y == 0.f)
        return;
    body->ApplyLinearImpulseToCenter(ToB2(impulseNewtonSeconds), true);
}

float PhysicsBody::GetLinearDrag() const
{
    return body->GetLinearDamping();
}

void PhysicsBody::SetLinearDrag(float dragPerSecond)
{
    TORVANE_ASSERT(std::isfinite(dragPerSecond), "PhysicsBody::SetLinearDrag given a non-finite drag");
    body->SetLinearDamping(std::max(0.f, dragPerSecond));
}

float PhysicsBody::GetGravityScale() const
{
    return body->GetGravityScale();
}

void PhysicsBody::SetGravityScale(float scale)
{
    TORVANE_ASSERT(std::isfinite(scale), "PhysicsBody::SetGravityScale given a non-finite scale");
    body->SetGravityScale(scale);
}

BodyType PhysicsBody::GetType() const
{
    switch (body->GetType())
    {
    case b2_staticBody:
        return BodyType::STATIC;
    case b2_kinematicBody:
        return BodyType::KINEMATIC;
    case b2_dynamicBody:
        break;
    }
    return BodyType::DYNAMIC;
}

void PhysicsBody::SetKinematic(bool isKinematic)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetKinematic called while the world steps");
    const b2BodyType wanted = isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (body->GetType() == wanted)
        return;
    body->SetType(wanted);
    ApplyMass();
    RefreshContacts();
}

bool PhysicsBody::IsRotationFixed() const
{
    return body->IsFixedRotation();
}

void PhysicsBody::SetRotationFixed(bool isFixed)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetRotationFixed called while the world steps");
    if (body->IsFixedRotation() == isFixed)
        return;
    body->SetFixedRotation(isFixed);
    ApplyMass();
}

bool PhysicsBody::IsBullet() const
{
    return body->IsBullet();
}

void PhysicsBody::SetBullet(bool isBullet)
{
    body->SetBullet(isBullet);
}

float PhysicsBody::GetMass() const
{
    return body->GetMass();
}

void PhysicsBody::SetMass(float massKg)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetMass called while the world steps");
    TORVANE_ASSERT(std::isfinite(massKg) && massKg >= 0.f, "PhysicsBody::SetMass needs a finite mass >= 0");
    massOverrideKg = massKg;
    ApplyMass();
}

void PhysicsBody::ApplyMass()
{
    if (body->GetType() != b2_dynamicBody)
        return; // Box2D keeps no mass for static and kinematic bodies; it is reapplied on the way back
    body->ResetMassData();
    if (massOverrideKg <= 0.f)
        return;
    b2MassData data;
    body->GetMassData(&data);
    // Scale the inertia with the mass so the shape of the distribution (and the spin response) stays.
    const float ratio = data.mass > 0.f ? massOverrideKg / data.mass : 1.f;
    data.mass = massOverrideKg;
    data.I *= ratio;
    body->SetMassData(&data);
}

bool PhysicsBody::IsEnabled() const
{
    return body->IsEnabled();
}

void PhysicsBody::SetEnabled(bool enabled)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetEnabled called while the world steps");
    if (body->IsEnabled() == enabled)
        return;
    body->SetEnabled(enabled);
    if (enabled)
        RefreshContacts();
}

void PhysicsBody::RefreshContacts()
{
    // Box2D only pairs touched proxies when a step starts with new contacts pending, or at the end of
    // the solve; without this a contact allowed again between steps would begin one step late. Placing
    // the body where it already is raises that flag (and refits its proxies) without moving anything.
    body->SetTransform(body->GetPosition(), body->GetAngle());
}

bool PhysicsBody::IsAwake() const
{
    return body->IsAwake();
}

void PhysicsBody::SetAwake(bool isAwake)
{
    body->SetAwake(isAwake);
}

PhysicsShape* PhysicsBody::AddBoxShape(const BoxShapeDef& def)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::AddBoxShape called while the world steps");
    TORVANE_ASSERT(std::isfinite(def.halfWidth) && std::isfinite(def.halfHeight) && def.halfWidth > 0.f &&
                       def.halfHeight > 0.f,
                   "box shape half sizes must be positive and finite");
    TORVANE_ASSERT(IsFinite(def.offset) && std::isfinite(def.angleRadians),
                   "box shape offset and angle must be finite");
    TORVANE_ASSERT(std::isfinite(def.density) && def.density >= 0.f,
                   "box shape density must be finite and >= 0");
    TORVANE_ASSERT(std::isfinite(def.friction) && std::isfinite(def.restitution),
                   "box shape friction and restitution must be finite");

    std::unique_ptr<PhysicsShape> shape(new PhysicsShape(*this, def));
    b2PolygonShape box;
    box.SetAsBox(def.halfWidth, def.halfHeight, ToB2(def.offset), def.angleRadians);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &box;
    fixtureDef.density = def.density;
    fixtureDef.friction = std::max(0.f, def.friction);
    fixtureDef.restitution = std::clamp(def.restitution, 0.f, 1.f);
    fixtureDef.isSensor = false; // triggers are ours; see PhysicsWorld.cpp
    fixtureDef.userData.pointer = reinterpret_cast<uintptr_t>(shape.get());
    shape->fixture = body->CreateFixture(&fixtureDef);
    shapes.push_back(std::move(shape));
    ApplyMass();
    return shapes.back().get();
}

PhysicsShape& PhysicsBody::GetShape(int index) const
{
    TORVANE_ASSERT(index >= 0 && index < GetShapeCount(), "PhysicsBody::GetShape index out of range");
    return *shapes[static_cast<std::size_t>(index)];
}

} // namespace engine
