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
//
// Bodies without contact response. They need nothing of the solver, so Box2D never sees them: each
// step the world first finds their contacts where everything stands (as Box2D's collide phase does
// before it moves anything), then lets Box2D step its own bodies, then moves them (PhysicsBody::Integrate).
// Finding contacts is a sweep along x: the shapes that may touch are kept sorted by the left edge of
// their bounds (an insertion sort: the order hardly changes between steps), and each shape is tested
// only against the shapes still open to its left in the filter classes it may touch, so a crowd whose
// hit boxes cannot touch each other costs next to nothing. The pairs found are compared with last
// step's, in the order of their serials, to give the begins and ends.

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
    def.hasContactResponse = true;
    def.userData = nullptr;
    return def;
}

namespace
{
/// Box2D's polygons carry a skin of 0.01 m each: two boxes touch once they are 0.02 m apart.
constexpr float CONTACT_SKIN = 0.02f;
constexpr float HALF_SKIN = 0.5f * CONTACT_SKIN;

/// The four corners of a box shape in the world, counter-clockwise.
void WorldCorners(Vec2 bodyPosition, float bodyAngle, Vec2 halfSize, Vec2 offset, float shapeAngle,
                  Vec2 (&out)[4])
{
    const float bs = std::sin(bodyAngle), bc = std::cos(bodyAngle);
    const float ss = std::sin(shapeAngle), sc = std::cos(shapeAngle);
    const Vec2 local[4] = {{-halfSize.x, -halfSize.y}, {halfSize.x, -halfSize.y}, {halfSize.x, halfSize.y},
                           {-halfSize.x, halfSize.y}};
    for (int i = 0; i < 4; ++i)
    {
        const Vec2 inShape{sc * local[i].x - ss * local[i].y + offset.x, ss * local[i].x + sc * local[i].y + offset.y};
        out[i] = {bodyPosition.x + bc * inShape.x - bs * inShape.y, bodyPosition.y + bs * inShape.x + bc * inShape.y};
    }
}

/// Whether two convex quads come within `skin` of each other: no edge normal of either separates
/// them by more than that.
bool QuadsWithin(const Vec2 (&a)[4], const Vec2 (&b)[4], float skin)
{
    for (const Vec2(*quad)[4] : {&a, &b})
        for (int i = 0; i < 2; ++i)
        {
            const Vec2 edge = (*quad)[i + 1] - (*quad)[i];
            const Vec2 axis{-edge.y, edge.x};
            const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
            if (length <= 0.f)
                continue;
            float minA = INFINITY, maxA = -INFINITY, minB = INFINITY, maxB = -INFINITY;
            for (int k = 0; k < 4; ++k)
            {
                const float pa = (a[k].x * axis.x + a[k].y * axis.y) / length;
                const float pb = (b[k].x * axis.x + b[k].y * axis.y) / length;
                minA = std::min(minA, pa);
                maxA = std::max(maxA, pa);
                minB = std::min(minB, pb);
                maxB = std::max(maxB, pb);
            }
            if (minB - maxA > skin || minA - maxB > skin)
                return false;
        }
    return true;
}

/// Whether the segment from `from` to `to` meets the box [lo, hi] (the slab test).
bool SegmentMeetsBox(Vec2 from, Vec2 to, Vec2 lo, Vec2 hi)
{
    float enter = 0.f, leave = 1.f;
    const float start[2] = {from.x, from.y};
    const float delta[2] = {to.x - from.x, to.y - from.y};
    const float low[2] = {lo.x, lo.y};
    const float high[2] = {hi.x, hi.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (delta[axis] == 0.f)
        {
            if (start[axis] < low[axis] || start[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - start[axis]) / delta[axis];
        float t1 = (high[axis] - start[axis]) / delta[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

/// The place and angle of a body, whoever moves it.
void BodyPlacement(const PhysicsBody& body, Vec2& position, float& angle)
{
    position = body.GetPosition();
    angle = body.GetAngle();
}
} // namespace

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
    enabledBodies.reserve(static_cast<std::size_t>(def.bodyCapacity));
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
    touching.reserve(static_cast<std::size_t>(contactCount));
    found.reserve(static_cast<std::size_t>(contactCount));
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
    FindContactsWithoutResponse();
    // Static bodies never meet each other: with nothing else left to Box2D, its step would do nothing.
    if (solvedMovingBodyCount > 0)
        world->Step(dtSeconds, velocityIterations, positionIterations);
    MoveBodiesWithoutResponse(dtSeconds);
    ++stepCount;
    isStepping = false;
    Deliver();
}

void PhysicsWorld::MoveBodiesWithoutResponse(float dtSeconds)
{
    const Vec2 gravity = GetGravity();
    for (PhysicsBody* body : enabledBodies)
        if (!body->body)
            body->Integrate(dtSeconds, gravity);
}

void PhysicsWorld::ListEnabled(PhysicsBody* body, bool isEnabled)
{
    const auto at = std::lower_bound(enabledBodies.begin(), enabledBodies.end(), body->serial,
                                     [](const PhysicsBody* b, std::uint32_t serial) { return b->serial < serial; });
    const bool isListed = at != enabledBodies.end() && *at == body;
    if (isEnabled && !isListed)
        enabledBodies.insert(at, body);
    else if (!isEnabled && isListed)
        enabledBodies.erase(at);
}

int PhysicsWorld::FilterClassOf(PhysicsShape& shape)
{
    if (shape.filterClass >= 0)
        return shape.filterClass;
    const std::uint32_t key = static_cast<std::uint32_t>(shape.categoryBits) << 16 | shape.maskBits;
    const auto it = std::find(filterClasses.begin(), filterClasses.end(), key);
    if (it != filterClasses.end())
    {
        shape.filterClass = static_cast<int>(it - filterClasses.begin());
        return shape.filterClass;
    }
    // A combination not seen before: one more class (a handful per game, all met at the start).
    filterClasses.push_back(key);
    const std::size_t count = filterClasses.size();
    touchableClasses.resize(count);
    for (std::size_t a = 0; a < count; ++a)
    {
        touchableClasses[a].clear();
        for (std::size_t b = 0; b < count; ++b)
        {
            const std::uint32_t categoryA = filterClasses[a] >> 16, maskA = filterClasses[a] & 0xFFFF;
            const std::uint32_t categoryB = filterClasses[b] >> 16, maskB = filterClasses[b] & 0xFFFF;
            if ((categoryA & maskB) != 0 && (categoryB & maskA) != 0)
                touchableClasses[a].push_back(static_cast<std::uint32_t>(b));
        }
    }
    openByClass.emplace_back().reserve(bodies.capacity());
    shape.filterClass = static_cast<int>(count - 1);
    return shape.filterClass;
}

void PhysicsWorld::UpdateSweepList()
{
    // Out: shapes switched off, on bodies switched off or on their way out.
    std::size_t kept = 0;
    for (PhysicsShape* shape : sweep)
    {
        const PhysicsBody& body = shape->GetBody();
        if (shape->isEnabled && !body.isBeingDestroyed && body.IsEnabled())
            sweep[kept++] = shape;
        else
            shape->isInSweep = false;
    }
    sweep.resize(kept);
    // In: the rest, at the end; the sort puts them in place.
    for (PhysicsBody* body : enabledBodies)
    {
        if (body->isBeingDestroyed)
            continue;
        for (const auto& shape : body->shapes)
            if (shape->isEnabled && !shape->isInSweep)
            {
                shape->isInSweep = true;
                sweep.push_back(shape.get());
            }
    }
    for (PhysicsShape* shape : sweep)
        FilterClassOf(*shape);
}

PhysicsWorld::SweepBox PhysicsWorld::SweepBoxOf(const PhysicsShape& shape) const
{
    const PhysicsBody& body = shape.GetBody();
    Vec2 position;
    float angle = 0.f;
    if (!body.body)
    {
        position = body.motion.position;
        angle = body.motion.angle;
    }
    else
        BodyPlacement(body, position, angle);
    SweepBox box;
    if (angle == 0.f && shape.angleRadians == 0.f)
    {
        box = {position.x + shape.offset.x - shape.halfSize.x, position.y + shape.offset.y - shape.halfSize.y,
               position.x + shape.offset.x + shape.halfSize.x, position.y + shape.offset.y + shape.halfSize.y};
    }
    else
    {
        Vec2 corners[4];
        WorldCorners(position, angle, shape.halfSize, shape.offset, shape.angleRadians, corners);
        box = {INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const Vec2& c : corners)
        {
            box.minX = std::min(box.minX, c.x);
            box.minY = std::min(box.minY, c.y);
            box.maxX = std::max(box.maxX, c.x);
            box.maxY = std::max(box.maxY, c.y);
        }
    }
    box.minX -= HALF_SKIN;
    box.minY -= HALF_SKIN;
    box.maxX += HALF_SKIN;
    box.maxY += HALF_SKIN;
    if (!body.body && body.motion.isBullet)
    {
        // A bullet touches what it passed through in the last step: its bounds cover the whole sweep.
        const Vec2 back = body.motion.sweepStart - position;
        box.minX = std::min(box.minX, box.minX + back.x);
        box.minY = std::min(box.minY, box.minY + back.y);
        box.maxX = std::max(box.maxX, box.maxX + back.x);
        box.maxY = std::max(box.maxY, box.maxY + back.y);
    }
    return box;
}

bool PhysicsWorld::AreTouching(const PhysicsShape& a, const SweepBox& boxA, const PhysicsShape& b,
                               const SweepBox& boxB) const
{
    const PhysicsBody& bodyA = a.GetBody();
    const PhysicsBody& bodyB = b.GetBody();
    const PhysicsShape* mover = nullptr; // a bullet that moved in the last step, tested by its sweep
    if (!bodyA.body && bodyA.motion.isBullet && bodyA.motion.sweepStart != bodyA.motion.position)
        mover = &a;
    else if (!bodyB.body && bodyB.motion.isBullet && bodyB.motion.sweepStart != bodyB.motion.position)
        mover = &b;
    if (mover)
    {
        // The mover's box (with its half skin) slides from where it was to where it is: it touches the
        // other box when its centre's path meets the other box grown by the mover's half size.
        const SweepBox& otherBox = mover == &a ? boxB : boxA;
        const PhysicsBody& moving = mover->GetBody();
        const PhysicsBounds now = mover->GetBounds();
        const Vec2 half{0.5f * (now.max.x - now.min.x) + HALF_SKIN, 0.5f * (now.max.y - now.min.y) + HALF_SKIN};
        const Vec2 centre = now.Center();
        const Vec2 start = centre + (moving.motion.sweepStart - moving.motion.position);
        return SegmentMeetsBox(start, centre, {otherBox.minX - half.x, otherBox.minY - half.y},
                               {otherBox.maxX + half.x, otherBox.maxY + half.y});
    }
    const bool isAxisAlignedA = a.angleRadians == 0.f && bodyA.GetAngle() == 0.f;
    const bool isAxisAlignedB = b.angleRadians == 0.f && bodyB.GetAngle() == 0.f;
    if (isAxisAlignedA && isAxisAlignedB)
        return true; // the bounds, with half a skin each, overlap: that is the exact test
    Vec2 cornersA[4];
    Vec2 cornersB[4];
    WorldCorners(bodyA.GetPosition(), bodyA.GetAngle(), a.halfSize, a.offset, a.angleRadians, cornersA);
    WorldCorners(bodyB.GetPosition(), bodyB.GetAngle(), b.halfSize, b.offset, b.angleRadians, cornersB);
    return QuadsWithin(cornersA, cornersB, CONTACT_SKIN);
}

void PhysicsWorld::ConsiderPair(PhysicsShape& a, const SweepBox& boxA, PhysicsShape& b, const SweepBox& boxB)
{
    if (boxA.maxY < boxB.minY || boxB.maxY < boxA.minY)
        return;
    const PhysicsBody& bodyA = a.GetBody();
    const PhysicsBody& bodyB = b.GetBody();
    if (&bodyA == &bodyB || (bodyA.body && bodyB.body)) // two solved bodies: Box2D's pair
        return;
    if (bodyA.GetType() != BodyType::DYNAMIC && bodyB.GetType() != BodyType::DYNAMIC)
        return;
    if (!AreTouching(a, boxA, b, boxB))
        return;
    PhysicsShape* low = a.serial < b.serial ? &a : &b;
    PhysicsShape* high = low == &a ? &b : &a;
    found.push_back({static_cast<std::uint64_t>(low->serial) << 32 | high->serial, low, high});
}

void PhysicsWorld::FindContactsWithoutResponse()
{
    if (bodies.size() == static_cast<std::size_t>(world->GetBodyCount()) && touching.empty())
        return; // every body is Box2D's
    UpdateSweepList();
    const std::size_t count = sweep.size();
    sweepBoxes.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        sweepBoxes[i] = SweepBoxOf(*sweep[i]);
    // Insertion sort by the left edge (serials break ties): nearly sorted already.
    for (std::size_t i = 1; i < count; ++i)
    {
        PhysicsShape* shape = sweep[i];
        const SweepBox box = sweepBoxes[i];
        std::size_t j = i;
        while (j > 0 && (sweepBoxes[j - 1].minX > box.minX ||
                         (sweepBoxes[j - 1].minX == box.minX && sweep[j - 1]->serial > shape->serial)))
        {
            sweep[j] = sweep[j - 1];
            sweepBoxes[j] = sweepBoxes[j - 1];
            --j;
        }
        sweep[j] = shape;
        sweepBoxes[j] = box;
    }

    found.clear();
    for (auto& open : openByClass)
        open.clear();
    for (std::size_t i = 0; i < count; ++i)
    {
        PhysicsShape& shape = *sweep[i];
        const SweepBox& box = sweepBoxes[i];
        const std::size_t shapeClass = static_cast<std::size_t>(shape.filterClass);
        for (const std::uint32_t otherClass : touchableClasses[shapeClass])
        {
            std::vector<std::uint32_t>& open = openByClass[otherClass];
            for (std::size_t k = 0; k < open.size();)
            {
                const std::uint32_t j = open[k];
                if (sweepBoxes[j].maxX < box.minX)
                {
                    // Closed for good: everything after this one starts further right.
                    open[k] = open.back();
                    open.pop_back();
                    continue;
                }
                ConsiderPair(*sweep[j], sweepBoxes[j], shape, box);
                ++k;
            }
        }
        openByClass[shapeClass].push_back(static_cast<std::uint32_t>(i));
    }

    // Begins and ends, in the order of the pairs' keys.
    std::sort(found.begin(), found.end(),
              [](const TouchingPair& x, const TouchingPair& y) { return x.key < y.key; });
    std::size_t i = 0, j = 0;
    while (i < touching.size() || j < found.size())
    {
        if (j == found.size() || (i < touching.size() && touching[i].key < found[j].key))
        {
            Record(touching[i].a, touching[i].b, false);
            ++i;
        }
        else if (i == touching.size() || found[j].key < touching[i].key)
        {
            Record(found[j].a, found[j].b, true);
            ++j;
        }
        else
        {
            ++i;
            ++j;
        }
    }
    touching.swap(found);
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

    if (!def.hasContactResponse)
    {
        std::unique_ptr<PhysicsBody> body(new PhysicsBody(*this, def));
        body->serial = nextBodySerial++;
        bodies.push_back(std::move(body));
        if (def.isEnabled)
            enabledBodies.push_back(bodies.back().get()); // the newest: last in creation order
        if (bodiesToDestroy.capacity() < bodies.size())
            bodiesToDestroy.reserve(bodies.capacity());
        if (enabledBodies.capacity() < bodies.size())
            enabledBodies.reserve(bodies.capacity());
        if (sweep.capacity() < 2 * bodies.size())
        {
            // Room for two shapes a body (a figure's box and its hit box) before the sweep must grow.
            sweep.reserve(2 * bodies.capacity());
            sweepBoxes.reserve(2 * bodies.capacity());
            for (auto& open : openByClass)
                open.reserve(2 * bodies.capacity());
        }
        return bodies.back().get();
    }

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
    body->serial = nextBodySerial++;
    bodies.push_back(std::move(body));
    if (def.isEnabled)
        enabledBodies.push_back(bodies.back().get());
    if (def.type != BodyType::STATIC)
        ++solvedMovingBodyCount;
    if (bodiesToDestroy.capacity() < bodies.size())
        bodiesToDestroy.reserve(bodies.capacity()); // so marking during delivery never allocates
    if (enabledBodies.capacity() < bodies.size())
        enabledBodies.reserve(bodies.capacity()); // so switching bodies on never allocates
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
    int count = static_cast<int>(touching.size());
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
    // Its contacts found by the sweep end silently too, and its shapes leave the sweep.
    std::erase_if(touching, [body](const TouchingPair& p) { return &p.a->body == body || &p.b->body == body; });
    std::erase_if(sweep, [body](const PhysicsShape* s) { return &s->body == body; });
    ListEnabled(body, false);
    if (body->body)
    {
        if (body->body->GetType() != b2_staticBody)
            --solvedMovingBodyCount;
        isSilencing = true;
        world->DestroyBody(body->body);
        isSilencing = false;
    }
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
