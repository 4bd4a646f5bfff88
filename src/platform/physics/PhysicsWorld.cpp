// The world wraps one b2World. Three things are ours rather than Box2D's:
//
// Contact buffering. Box2D calls its listener from inside b2World::Step while the world is locked, so
// nothing may be created, destroyed or switched there. The bridge only records (shape A, shape B,
// begin/end) into a buffer reserved up front; PhysicsWorld::Step hands the buffer to the bodies'
// listeners once Box2D has returned. Delivery swaps the buffer with a second, empty one first, because a
// handler can end contacts synchronously (disabling or switching a body makes Box2D call EndContact at
// once) and those new events must wait for the next delivery instead of growing the batch being read.
//
// Triggers. Box2D sensors would give us "overlap without response", but sensor pairs give no manifold
// and a sensor never reaches PreSolve. Instead every fixture is solid to Box2D and PreSolve disables the
// contact whenever either shape is a trigger. Box2D re-enables every contact before each update, so the
// switch holds for exactly one solver pass, the contact keeps its touching state (begin and end are still
// reported), and the solver and the time-of-impact pass both skip disabled contacts.
//
// Filtering. Our contact filter replaces Box2D's group/category test: a pair may touch when both shapes
// are enabled and each one's category is in the other's mask. Shapes call b2Fixture::Refilter when any
// of that changes, which makes Box2D re-ask the filter on the next step and destroy (with an end) the
// contacts that are no longer allowed, and re-test the shape's proxies for new pairs.

#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"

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

PhysicsShape* ShapeOf(b2Fixture* fixture)
{
    return reinterpret_cast<PhysicsShape*>(fixture->GetUserData().pointer);
}

b2BodyType ToB2(BodyType type)
{
    switch (type)
    {
    case BodyType::STATIC:
        return b2_staticBody;
    case BodyType::KINEMATIC:
        return b2_kinematicBody;
    case BodyType::DYNAMIC:
        break;
    }
    return b2_dynamicBody;
}
} // namespace

class PhysicsWorld::Bridge final : public b2ContactListener, public b2ContactFilter
{
public:
    explicit Bridge(PhysicsWorld& owner) : owner(owner) {}

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override
    {
        const PhysicsShape* a = ShapeOf(fixtureA);
        const PhysicsShape* b = ShapeOf(fixtureB);
        return a->IsEnabled() && b->IsEnabled() && a->CanTouch(*b);
    }

    void BeginContact(b2Contact* contact) override
    {
        owner.Record(ShapeOf(contact->GetFixtureA()), ShapeOf(contact->GetFixtureB()), true);
    }

    void EndContact(b2Contact* contact) override
    {
        owner.Record(ShapeOf(contact->GetFixtureA()), ShapeOf(contact->GetFixtureB()), false);
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        if (ShapeOf(contact->GetFixtureA())->IsTrigger() || ShapeOf(contact->GetFixtureB())->IsTrigger())
            contact->SetEnabled(false);
    }

private:
    PhysicsWorld& owner;
};

PhysicsWorldDef DefaultPhysicsWorldDef()
{
    PhysicsWorldDef def;
    def.gravity = {0.f, -9.81f};
    def.velocityIterations = 8;
    def.positionIterations = 3;
    def.contactEventCapacity = 1024;
    def.bodyCapacity = 512;
    def.contactCapacity = 0;
    return def;
}

BodyDef DefaultBodyDef()
{
    BodyDef def;
    def.type = BodyType::DYNAMIC;
    def.position = {0.f, 0.f};
    def.angleRadians = 0.f;
    def.velocity = {0.f, 0.f};
    def.linearDrag = 0.f;
    def.gravityScale = 1.f;
    def.isRotationFixed = false;
    def.isBullet = false;
    def.isSleepingAllowed = true;
    def.isEnabled = true;
    def.userData = nullptr;
    return def;
}

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def)
    : velocityIterations(def.velocityIterations), positionIterations(def.positionIterations)
{
    TORVANE_ASSERT(IsFinite(def.gravity), "physics world gravity must be finite");
    TORVANE_ASSERT(def.velocityIterations >= 1 && def.positionIterations >= 1,
                   "physics world needs at least one solver iteration of each kind");
    TORVANE_ASSERT(def.contactEventCapacity >= 0 && def.bodyCapacity >= 0,
                   "physics world capacities must not be negative");
    world = std::make_unique<b2World>(ToB2(def.gravity));
    bridge = std::make_unique<Bridge>(*this);
    world->SetContactListener(bridge.get());
    world->SetContactFilter(bridge.get());
    bodies.reserve(static_cast<std::size_t>(def.bodyCapacity));
    bodiesToDestroy.reserve(static_cast<std::size_t>(def.bodyCapacity));
    pendingEvents.reserve(static_cast<std::size_t>(def.contactEventCapacity));
    deliveringEvents.reserve(static_cast<std::size_t>(def.contactEventCapacity));
    ReserveContacts(def.contactCapacity);
}

void PhysicsWorld::ReserveContacts(int contactCount)
{
    // Box2D keeps the memory of every contact it ever made for later contacts, and grows its pair
    // buffers to the largest crowd it has seen. A crowd of n overlapping boxes makes n (n - 1) / 2
    // contacts: make one such crowd once, step it, and take it away again. Nothing of it is
    // reported to anyone (the bodies have no listener and the world is silenced meanwhile).
    if (contactCount <= 0)
        return;
    int n = 2;
    while (n * (n - 1) / 2 < contactCount)
        ++n;
    // The crowd's fixtures are not ours: Box2D's own filter and a listener that hears nothing.
    b2ContactFilter plainFilter;
    b2ContactListener deafListener;
    world->SetContactFilter(&plainFilter);
    world->SetContactListener(&deafListener);
    isSilencing = true;
    std::vector<b2Body*> crowd;
    crowd.reserve(static_cast<std::size_t>(n));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.gravityScale = 0.f;
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < n; ++i)
    {
        bodyDef.position.Set(1.0e4f + 0.001f * static_cast<float>(i), 1.0e4f);
        b2Body* body = world->CreateBody(&bodyDef);
        body->CreateFixture(&box, 1.f);
        crowd.push_back(body);
    }
    world->Step(0.f, 1, 1); // finds the pairs and makes the contacts without moving anything
    for (b2Body* body : crowd)
        world->DestroyBody(body);
    world->SetContactFilter(bridge.get());
    world->SetContactListener(bridge.get());
    isSilencing = false;
}

PhysicsWorld::~PhysicsWorld()
{
    // b2World frees its bodies without calling the listener, but make sure of it before our shapes go.
    isSilencing = true;
    world->SetContactListener(nullptr);
    world.reset();
    bodies.clear();
}

void PhysicsWorld::Step(float dtSeconds)
{
    TORVANE_ASSERT(!isStepping && !isDelivering,
                   "PhysicsWorld::Step called from inside a step or a contact handler");
    TORVANE_ASSERT(std::isfinite(dtSeconds) && dtSeconds > 0.f,
                   "PhysicsWorld::Step needs a positive, finite time step");
    isStepping = true;
    world->Step(dtSeconds, velocityIterations, positionIterations);
    isStepping = false;
    Deliver();
}

Vec2 PhysicsWorld::GetGravity() const
{
    return FromB2(world->GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity)
{
    TORVANE_ASSERT(IsFinite(gravity), "physics world gravity must be finite");
    world->SetGravity(ToB2(gravity));
}

PhysicsBody* PhysicsWorld::CreateBody(const BodyDef& def)
{
    TORVANE_ASSERT(!isStepping, "PhysicsWorld::CreateBody called while the world steps");
    TORVANE_ASSERT(IsFinite(def.position) && std::isfinite(def.angleRadians) && IsFinite(def.velocity),
                   "body placement and velocity must be finite");
    TORVANE_ASSERT(std::isfinite(def.linearDrag) && std::isfinite(def.gravityScale),
                   "body drag and gravity scale must be finite");

    b2BodyDef bodyDef;
    bodyDef.type = ToB2(def.type);
    bodyDef.position = ToB2(def.position);
    bodyDef.angle = def.angleRadians;
    bodyDef.linearVelocity = ToB2(def.velocity);
    bodyDef.linearDamping = std::max(0.f, def.linearDrag);
    bodyDef.gravityScale = def.gravityScale;
    bodyDef.fixedRotation = def.isRotationFixed;
    bodyDef.bullet = def.isBullet;
    bodyDef.allowSleep = def.isSleepingAllowed;
    bodyDef.enabled = def.isEnabled;
    b2Body* b2body = world->CreateBody(&bodyDef);

    std::unique_ptr<PhysicsBody> body(new PhysicsBody(*this, b2body, def.userData));
    b2body->GetUserData().pointer = reinterpret_cast<uintptr_t>(body.get());
    bodies.push_back(std::move(body));
    if (bodiesToDestroy.capacity() < bodies.size())
        bodiesToDestroy.reserve(bodies.capacity()); // so marking during delivery never allocates
    return bodies.back().get();
}

void PhysicsWorld::DestroyBody(PhysicsBody* body)
{
    TORVANE_ASSERT(!isStepping, "PhysicsWorld::DestroyBody called while the world steps");
    TORVANE_ASSERT(body != nullptr && &body->GetWorld() == this,
                   "PhysicsWorld::DestroyBody given a body of another world");
    if (body->isBeingDestroyed)
        return;
    if (isDelivering)
    {
        body->isBeingDestroyed = true;
        bodiesToDestroy.push_back(body);
        return;
    }
    DestroyNow(body);
}

int PhysicsWorld::GetTouchingContactCount() const
{
    int count = 0;
    for (const b2Contact* c = world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        if (c->IsTouching())
            ++count;
    }
    return count;
}

void PhysicsWorld::Record(PhysicsShape* a, PhysicsShape* b, bool isBegin)
{
    if (isSilencing)
        return;
    // Grows only when a step produces more events than ever before; kept afterwards.
    pendingEvents.push_back({a, b, isBegin, false});
}

void PhysicsWorld::Deliver()
{
    if (pendingEvents.empty())
        return;
    isDelivering = true;
    deliveringEvents.swap(pendingEvents);
    CancelRestartedContacts();
    for (const ContactEvent& event : deliveringEvents)
    {
        if (event.isSkipped)
            continue;
        PhysicsBody& bodyA = event.shapeA->GetBody();
        PhysicsBody& bodyB = event.shapeB->GetBody();
        const bool isTrigger = event.shapeA->IsTrigger() || event.shapeB->IsTrigger();
        // A handler may mark either body for destruction at any point; check before each call.
        for (int side = 0; side < 2; ++side)
        {
            if (bodyA.isBeingDestroyed || bodyB.isBeingDestroyed)
                break;
            PhysicsShape& own = side == 0 ? *event.shapeA : *event.shapeB;
            PhysicsShape& other = side == 0 ? *event.shapeB : *event.shapeA;
            ContactListener* listener = own.GetBody().GetContactListener();
            if (listener == nullptr)
                continue;
            if (isTrigger)
                event.isBegin ? listener->OnTriggerEnter(own, other) : listener->OnTriggerExit(own, other);
            else
                event.isBegin ? listener->OnCollisionEnter(own, other)
                              : listener->OnCollisionExit(own, other);
        }
    }
    deliveringEvents.clear();
    isDelivering = false;

    for (PhysicsBody* body : bodiesToDestroy)
        DestroyNow(body);
    bodiesToDestroy.clear();
}

void PhysicsWorld::CancelRestartedContacts()
{
    // An end followed by a begin of the same pair leaves the pair touching, as the listeners already
    // believe; drop both. A begin followed by an end (a brief touch) is real and stays. Batches are a few
    // dozen events, so the quadratic scan is cheaper than any lookup structure.
    const std::size_t count = deliveringEvents.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        ContactEvent& end = deliveringEvents[i];
        if (end.isBegin || end.isSkipped)
            continue;
        for (std::size_t j = i + 1; j < count; ++j)
        {
            ContactEvent& later = deliveringEvents[j];
            const bool isSamePair = (later.shapeA == end.shapeA && later.shapeB == end.shapeB) ||
                                    (later.shapeA == end.shapeB && later.shapeB == end.shapeA);
            if (!isSamePair || later.isSkipped)
                continue;
            if (later.isBegin)
                end.isSkipped = later.isSkipped = true;
            break;
        }
    }
}

void PhysicsWorld::DropEventsOf(const PhysicsBody* body, std::vector<ContactEvent>& events)
{
    std::erase_if(events, [body](const ContactEvent& e)
                  { return &e.shapeA->GetBody() == body || &e.shapeB->GetBody() == body; });
}

void PhysicsWorld::DestroyNow(PhysicsBody* body)
{
    DropEventsOf(body, pendingEvents);
    isSilencing = true;
    world->DestroyBody(body->body);
    isSilencing = false;
    auto it = std::find_if(bodies.begin(), bodies.end(), [body](const auto& b) { return b.get() == body; });
    TORVANE_ASSERT(it != bodies.end(), "PhysicsWorld::DestroyBody given a body it does not own");
    bodies.erase(it);
}

int PhysicsWorld::GetEnabledBodyCount() const
{
    int count = 0;
    for (const auto& body : bodies)
        if (body->IsEnabled())
            ++count;
    return count;
}

} // namespace engine
