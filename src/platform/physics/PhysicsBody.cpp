// Body state lives in the b2Body; we keep only what Box2D forgets: the mass override, which Box2D drops
// every time it recomputes mass (a new fixture, a type switch, a rotation freeze), and the shapes.
//
// Integration, as Box2D 2.4 does it for a dynamic body each step of length h (b2Island::Solve):
//   v  <- v + h (s g + F / m)
//   v  <- v / (1 + h c)           linear drag c
//   (contact and joint solver)
//   x  <- x + h v
// so for a free body v_{n+1} = (v_n + h (F / m + s g)) / (1 + h c) and x_{n+1} = x_n + h v_{n+1}.
// Box2D limits a step's travel to 2 m (and its turn to a quarter turn) by scaling the velocity down.
//
// A body without contact response has no b2Body: Motion holds its state and Integrate() runs the steps
// above with the very same floating-point operations in the same order, the same limits and the same
// falling asleep (0.5 s below 1 cm/s and 2 degrees/s), on the centre of mass as Box2D does, with mass
// and centre computed by Box2D's own shape code: it moves bit for bit as a solved body would with
// nothing touching it.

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

PhysicsBody::PhysicsBody(PhysicsWorld& world, const BodyDef& def) : world(world), body(nullptr), userData(def.userData)
{
    motion.type = def.type;
    motion.position = def.position;
    motion.sweepStart = def.position;
    motion.angle = def.angleRadians;
    motion.velocity = def.type == BodyType::STATIC ? Vec2{} : def.velocity;
    motion.linearDrag = std::max(0.f, def.linearDrag);
    motion.gravityScale = def.gravityScale;
    motion.isRotationFixed = def.isRotationFixed;
    motion.isBullet = def.isBullet;
    motion.isSleepingAllowed = def.isSleepingAllowed;
    motion.isEnabled = def.isEnabled;
    motion.isAwake = def.type != BodyType::STATIC;
    ApplyMass();
}

// The b2Body and its fixtures belong to the b2World, which frees them; only our objects go here.
PhysicsBody::~PhysicsBody() = default;

namespace
{
constexpr float MAX_TRANSLATION = 2.f;               // b2_maxTranslation, metres per step
constexpr float MAX_ROTATION = 0.5f * 3.14159265359f; // b2_maxRotation, radians per step
constexpr float LINEAR_SLEEP_TOLERANCE = 0.01f;       // b2_linearSleepTolerance, m/s
constexpr float ANGULAR_SLEEP_TOLERANCE = 2.f / 180.f * 3.14159265359f; // b2_angularSleepTolerance
constexpr float TIME_TO_SLEEP = 0.5f;                 // b2_timeToSleep, seconds

} // namespace

void PhysicsBody::PlaceCentre()
{
    const float sine = std::sin(motion.angle);
    const float cosine = std::cos(motion.angle);
    motion.centre.x = (cosine * motion.localCentre.x - sine * motion.localCentre.y) + motion.position.x;
    motion.centre.y = (sine * motion.localCentre.x + cosine * motion.localCentre.y) + motion.position.y;
}

void PhysicsBody::Integrate(float h, Vec2 gravity)
{
    Motion& m = motion;
    m.sweepStart = m.position;
    if (!m.isEnabled || !m.isAwake || m.type == BodyType::STATIC)
    {
        m.force = {}; // forces last one step, simulated or not
        return;
    }
    Vec2 v = m.velocity;
    float w = m.angularVelocity;
    if (m.type == BodyType::DYNAMIC)
    {
        const float scale = h * m.inverseMass;
        const float gravityMass = m.gravityScale * m.mass;
        v.x += scale * (gravityMass * gravity.x + m.force.x);
        v.y += scale * (gravityMass * gravity.y + m.force.y);
        const float damping = 1.f / (1.f + h * m.linearDrag);
        v.x *= damping;
        v.y *= damping;
    }
    const Vec2 translation{h * v.x, h * v.y};
    const float travelSquared = translation.x * translation.x + translation.y * translation.y;
    if (travelSquared > MAX_TRANSLATION * MAX_TRANSLATION)
    {
        const float ratio = MAX_TRANSLATION / std::sqrt(travelSquared);
        v.x *= ratio;
        v.y *= ratio;
    }
    const float rotation = h * w;
    if (rotation * rotation > MAX_ROTATION * MAX_ROTATION)
        w *= MAX_ROTATION / std::fabs(rotation);
    m.centre.x += h * v.x;
    m.centre.y += h * v.y;
    m.angle += h * w;
    const float sine = std::sin(m.angle);
    const float cosine = std::cos(m.angle);
    m.position.x = m.centre.x - (cosine * m.localCentre.x - sine * m.localCentre.y);
    m.position.y = m.centre.y - (sine * m.localCentre.x + cosine * m.localCentre.y);
    m.velocity = v;
    m.angularVelocity = w;
    m.force = {};
    if (!m.isSleepingAllowed)
        return;
    const bool isMoving = w * w > ANGULAR_SLEEP_TOLERANCE * ANGULAR_SLEEP_TOLERANCE ||
                          v.x * v.x + v.y * v.y > LINEAR_SLEEP_TOLERANCE * LINEAR_SLEEP_TOLERANCE;
    m.sleepSeconds = isMoving ? 0.f : m.sleepSeconds + h;
    if (m.sleepSeconds >= TIME_TO_SLEEP)
        SetAwake(false);
}

Vec2 PhysicsBody::GetPosition() const
{
    return body ? FromB2(body->GetPosition()) : motion.position;
}

void PhysicsBody::SetPosition(Vec2 positionMetres)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetPosition called while the world steps");
    TORVANE_ASSERT(IsFinite(positionMetres), "PhysicsBody::SetPosition given a non-finite position");
    if (!body)
    {
        motion.position = positionMetres;
        motion.sweepStart = positionMetres; // a teleport sweeps nothing
        PlaceCentre();
        SetAwake(true);
        return;
    }
    body->SetTransform(ToB2(positionMetres), body->GetAngle());
    body->SetAwake(true);
}

float PhysicsBody::GetAngle() const
{
    return body ? body->GetAngle() : motion.angle;
}

void PhysicsBody::SetAngle(float angleRadians)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetAngle called while the world steps");
    TORVANE_ASSERT(std::isfinite(angleRadians), "PhysicsBody::SetAngle given a non-finite angle");
    if (!body)
    {
        motion.angle = angleRadians;
        PlaceCentre();
        SetAwake(true);
        return;
    }
    body->SetTransform(body->GetPosition(), angleRadians);
    body->SetAwake(true);
}

Vec2 PhysicsBody::GetVelocity() const
{
    return body ? FromB2(body->GetLinearVelocity()) : motion.velocity;
}

void PhysicsBody::SetVelocity(Vec2 velocityMetresPerSecond)
{
    TORVANE_ASSERT(IsFinite(velocityMetresPerSecond), "PhysicsBody::SetVelocity given a non-finite velocity");
    if (!body)
    {
        if (motion.type == BodyType::STATIC)
            return;
        if (velocityMetresPerSecond.x != 0.f || velocityMetresPerSecond.y != 0.f)
            SetAwake(true);
        motion.velocity = velocityMetresPerSecond;
        return;
    }
    body->SetLinearVelocity(ToB2(velocityMetresPerSecond));
}

float PhysicsBody::GetAngularVelocity() const
{
    return body ? body->GetAngularVelocity() : motion.angularVelocity;
}

void PhysicsBody::SetAngularVelocity(float radiansPerSecond)
{
    TORVANE_ASSERT(std::isfinite(radiansPerSecond),
                   "PhysicsBody::SetAngularVelocity given a non-finite value");
    if (!body)
    {
        if (motion.type == BodyType::STATIC)
            return;
        if (radiansPerSecond != 0.f)
            SetAwake(true);
        motion.angularVelocity = radiansPerSecond;
        return;
    }
    body->SetAngularVelocity(radiansPerSecond);
}

void PhysicsBody::AddForce(Vec2 forceNewtons)
{
    TORVANE_ASSERT(IsFinite(forceNewtons), "PhysicsBody::AddForce given a non-finite force");
    // A zero push changes nothing and must not wake a body that has come to rest.
    if (forceNewtons.x == 0.f && forceNewtons.y == 0.f)
        return;
    if (!body)
    {
        if (motion.type != BodyType::DYNAMIC)
            return;
        SetAwake(true);
        if (motion.forceStep != world.stepCount)
            motion.force = {}; // what was added for an earlier step has lapsed
        motion.forceStep = world.stepCount;
        motion.force.x += forceNewtons.x;
        motion.force.y += forceNewtons.y;
        return;
    }
    body->ApplyForceToCenter(ToB2(forceNewtons), true);
}

void PhysicsBody::AddImpulse(Vec2 impulseNewtonSeconds)
{
    TORVANE_ASSERT(IsFinite(impulseNewtonSeconds), "PhysicsBody::AddImpulse given a non-finite impulse");
    if (impulseNewtonSeconds.x == 0.f && impulseNewtonSeconds.y == 0.f)
        return;
    if (!body)
    {
        if (motion.type != BodyType::DYNAMIC)
            return;
        SetAwake(true);
        motion.velocity.x += motion.inverseMass * impulseNewtonSeconds.x;
        motion.velocity.y += motion.inverseMass * impulseNewtonSeconds.y;
        return;
    }
    body->ApplyLinearImpulseToCenter(ToB2(impulseNewtonSeconds), true);
}

float PhysicsBody::GetLinearDrag() const
{
    return body ? body->GetLinearDamping() : motion.linearDrag;
}

void PhysicsBody::SetLinearDrag(float dragPerSecond)
{
    TORVANE_ASSERT(std::isfinite(dragPerSecond), "PhysicsBody::SetLinearDrag given a non-finite drag");
    if (!body)
    {
        motion.linearDrag = std::max(0.f, dragPerSecond);
        return;
    }
    body->SetLinearDamping(std::max(0.f, dragPerSecond));
}

float PhysicsBody::GetGravityScale() const
{
    return body ? body->GetGravityScale() : motion.gravityScale;
}

void PhysicsBody::SetGravityScale(float scale)
{
    TORVANE_ASSERT(std::isfinite(scale), "PhysicsBody::SetGravityScale given a non-finite scale");
    if (!body)
    {
        motion.gravityScale = scale;
        return;
    }
    body->SetGravityScale(scale);
}

BodyType PhysicsBody::GetType() const
{
    if (!body)
        return motion.type;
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
    if (!body)
    {
        const BodyType wanted = isKinematic ? BodyType::KINEMATIC : BodyType::DYNAMIC;
        if (motion.type == wanted)
            return;
        motion.type = wanted;
        motion.force = {};
        ApplyMass();
        SetAwake(true);
        return;
    }
    const b2BodyType wanted = isKinematic ? b2_kinematicBody : b2_dynamicBody;
    if (body->GetType() == wanted)
        return;
    body->SetType(wanted);
    ApplyMass();
    RefreshContacts();
}

bool PhysicsBody::IsRotationFixed() const
{
    return body ? body->IsFixedRotation() : motion.isRotationFixed;
}

void PhysicsBody::SetRotationFixed(bool isFixed)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetRotationFixed called while the world steps");
    if (IsRotationFixed() == isFixed)
        return;
    if (!body)
    {
        motion.isRotationFixed = isFixed;
        if (isFixed)
            motion.angularVelocity = 0.f;
        ApplyMass();
        return;
    }
    body->SetFixedRotation(isFixed);
    ApplyMass();
}

bool PhysicsBody::IsBullet() const
{
    return body ? body->IsBullet() : motion.isBullet;
}

void PhysicsBody::SetBullet(bool isBullet)
{
    if (!body)
    {
        motion.isBullet = isBullet;
        return;
    }
    body->SetBullet(isBullet);
}

float PhysicsBody::GetMass() const
{
    return body ? body->GetMass() : motion.mass;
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
    if (!body)
    {
        // Box2D's own sums (b2Body::ResetMassData over b2PolygonShape::ComputeMass): only a dynamic
        // body has mass, one without density weighs 1 kg, and an override keeps the shapes' centre.
        motion.mass = 0.f;
        motion.inverseMass = 0.f;
        motion.localCentre = {};
        if (motion.type == BodyType::DYNAMIC)
        {
            b2Vec2 localCentre(0.f, 0.f);
            float mass = 0.f;
            for (const auto& shape : shapes)
            {
                if (shape->density == 0.f)
                    continue;
                b2PolygonShape box;
                box.SetAsBox(shape->halfSize.x, shape->halfSize.y, ToB2(shape->offset), shape->angleRadians);
                b2MassData data;
                box.ComputeMass(&data, shape->density);
                mass += data.mass;
                localCentre += data.mass * data.center;
            }
            if (mass > 0.f)
            {
                motion.mass = mass;
                motion.inverseMass = 1.f / mass;
                localCentre *= motion.inverseMass;
            }
            else
            {
                motion.mass = 1.f;
                motion.inverseMass = 1.f;
            }
            motion.localCentre = FromB2(localCentre);
            if (massOverrideKg > 0.f)
            {
                motion.mass = massOverrideKg;
                motion.inverseMass = 1.f / massOverrideKg;
            }
        }
        PlaceCentre();
        return;
    }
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
    return body ? body->IsEnabled() : motion.isEnabled;
}

void PhysicsBody::SetEnabled(bool enabled)
{
    TORVANE_ASSERT(!world.IsStepping(), "PhysicsBody::SetEnabled called while the world steps");
    if (IsEnabled() == enabled)
        return;
    if (!body)
    {
        motion.isEnabled = enabled;
        motion.sweepStart = motion.position;
        if (motion.forceStep != world.stepCount)
            motion.force = {}; // a force added for a step it sat out has lapsed, as the solver clears it
        world.ListEnabled(this, enabled);
        return;
    }
    world.ListEnabled(this, enabled);
    body->SetEnabled(enabled);
    if (enabled)
        RefreshContacts();
}

void PhysicsBody::RefreshContacts()
{
    // Box2D only pairs touched proxies when a step starts with new contacts pending, or at the end of
    // the solve; without this a contact allowed again between steps would begin one step late. Placing
    // the body where it already is raises that flag (and refits its proxies) without moving anything.
    if (body)
        body->SetTransform(body->GetPosition(), body->GetAngle());
}

bool PhysicsBody::IsAwake() const
{
    return body ? body->IsAwake() : motion.isAwake;
}

void PhysicsBody::SetAwake(bool isAwake)
{
    if (body)
    {
        body->SetAwake(isAwake);
        return;
    }
    if (motion.type == BodyType::STATIC)
        return;
    if (isAwake)
    {
        if (!motion.isAwake)
            motion.sleepSeconds = 0.f;
        motion.isAwake = true;
        return;
    }
    motion.isAwake = false;
    motion.sleepSeconds = 0.f;
    motion.velocity = {};
    motion.angularVelocity = 0.f;
    motion.force = {};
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

    std::unique_ptr<PhysicsShape> shape(new PhysicsShape(*this, def, world.NextShapeSerial()));
    if (body)
    {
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
    }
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
