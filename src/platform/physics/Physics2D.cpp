/*
 * Ties scene objects to one shared physics world, which is built on first use and stepped through
 * a hook in the frame loop. Inside the hook, moved transforms are written to the enabled bodies,
 * the world steps, and bodies that moved are written back to their transforms. Contacts travel
 * from a body's listener through the forwarder to the behaviours of the objects concerned. A rigid
 * body may be created by its own Awake or earlier by a collider's, and takes part once OnEnable
 * has run. Creation, enabling and destruction together keep the lists of bodies consistent.
 */
#include "platform/physics/Physics2D.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace engine
{

namespace
{
std::unique_ptr<PhysicsWorld> world;
std::vector<Rigidbody2D*> bodies; // every Rigidbody2D with a body
// The enabled ones, for the transform sync, in the order they were made: most bodies sit on pooled
// objects that are switched off.
std::vector<Rigidbody2D*> syncedBodies;
// Starts at 1, so a Rigidbody2D that never had a body keeps serial 0 and is never found in the
// synced list.
std::uint64_t nextSyncSerial = 1;

enum class ContactKind
{
    TRIGGER_ENTER,
    TRIGGER_EXIT,
    COLLISION_ENTER,
    COLLISION_EXIT,
};

void DeliverTo(GameObject& target, BoxCollider2D& other, ContactKind kind)
{
    if (!target.IsActiveInHierarchy())
        return;
    // The count is read again on each pass and each behaviour is checked just before its call,
    // because an earlier handler may have changed either.
    for (std::size_t i = 0; i < target.BehaviourCount(); ++i)
    {
        Behaviour& b = target.BehaviourAt(i);
        if (!b.IsActiveAndEnabled())
            continue;
        switch (kind)
        {
        case ContactKind::TRIGGER_ENTER:
            b.OnTriggerEnter2D(other);
            break;
        case ContactKind::TRIGGER_EXIT:
            b.OnTriggerExit2D(other);
            break;
        case ContactKind::COLLISION_ENTER:
            b.OnCollisionEnter2D(other);
            break;
        case ContactKind::COLLISION_EXIT:
            b.OnCollisionExit2D(other);
            break;
        }
    }
}

/// The object of the body's owner hears about the contact, and so does the collider's own object when
/// the collider sits on a child.
void Deliver(GameObject& bodyObject, PhysicsShape& own, PhysicsShape& other, ContactKind kind)
{
    // The cast relies on BoxCollider2D::Awake storing its own `this` as the shape's user data.
    // Another pointer type there would break it, since the class has several bases.
    auto* ownCollider = static_cast<BoxCollider2D*>(own.GetUserData());
    auto* otherCollider = static_cast<BoxCollider2D*>(other.GetUserData());
    if (!otherCollider)
        return;
    DeliverTo(bodyObject, *otherCollider, kind);
    // Skipped when the collider sits on the body's own object, which would otherwise hear the same
    // contact twice.
    if (ownCollider && &ownCollider->Object() != &bodyObject)
        DeliverTo(ownCollider->Object(), *otherCollider, kind);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ContactForwarder

void ContactForwarder::OnTriggerEnter(PhysicsShape& own, PhysicsShape& other)
{
    Deliver(ContactObject(), own, other, ContactKind::TRIGGER_ENTER);
}
void ContactForwarder::OnTriggerExit(PhysicsShape& own, PhysicsShape& other)
{
    Deliver(ContactObject(), own, other, ContactKind::TRIGGER_EXIT);
}
void ContactForwarder::OnCollisionEnter(PhysicsShape& own, PhysicsShape& other)
{
    Deliver(ContactObject(), own, other, ContactKind::COLLISION_ENTER);
}
void ContactForwarder::OnCollisionExit(PhysicsShape& own, PhysicsShape& other)
{
    Deliver(ContactObject(), own, other, ContactKind::COLLISION_EXIT);
}

// ---------------------------------------------------------------------------------------------
// Physics2D

PhysicsWorld& Physics2D::World()
{
    if (!world)
    {
        PhysicsWorldDef def = DefaultPhysicsWorldDef();
        def.contactCapacity = 1024; // a full battle's worth of touching pairs, made at the start
        world = std::make_unique<PhysicsWorld>(def);
        bodies.reserve(512);
        syncedBodies.reserve(512);
        // The hook uses `world` directly, so it may stay installed only while the world exists.
        FrameLoop::SetPhysicsStepHook(
            [](float stepSeconds, void*)
            {
                for (Rigidbody2D* rb : syncedBodies)
                    rb->SyncFromTransform();
                world->Step(stepSeconds);
                // A handler may switch bodies off during the step's delivery: walk by index.
                for (std::size_t i = 0; i < syncedBodies.size(); ++i)
                    syncedBodies[i]->SyncToTransform();
            },
            nullptr);
    }
    return *world;
}

bool Physics2D::HasWorld()
{
    return world != nullptr;
}

void Physics2D::SetGravity(Vec2 gravity)
{
    World().SetGravity(gravity);
}

void Physics2D::Reset()
{
    TORVANE_ASSERT(bodies.empty(), "physics reset while rigid bodies remain");
    // The hook comes out before the world goes, since it dereferences `world`. A later World()
    // call builds a new world and installs the hook again.
    if (world)
        FrameLoop::SetPhysicsStepHook(nullptr, nullptr);
    world.reset();
}

// ---------------------------------------------------------------------------------------------
// Rigidbody2D

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : BehaviourOf<Rigidbody2D>(o), bodyType(o.bodyType), linearDrag(o.linearDrag),
      gravityScale(o.gravityScale), isRotationFixed(o.isRotationFixed), isBullet(o.isBullet), massKg(o.massKg),
      hasContactResponse(o.hasContactResponse)
{
}

// Returns the existing body on repeated calls, so it doesn't matter whether a collider or the
// Rigidbody2D itself wakes first.
PhysicsBody* Rigidbody2D::EnsureBody()
{
    if (body)
        return body;
    BodyDef def = DefaultBodyDef();
    def.type = bodyType;
    def.position = ObjectTransform().Position().XY();
    def.linearDrag = linearDrag;
    def.gravityScale = gravityScale;
    def.isRotationFixed = isRotationFixed;
    def.isBullet = isBullet;
    def.hasContactResponse = hasContactResponse;
    def.isEnabled = false; // switched on by OnEnable
    def.userData = this;
    body = Physics2D::World().CreateBody(def);
    body->SetContactListener(this);
    // Zero leaves the mass to the density of the shapes added later; a positive value stays in
    // force as they are added.
    if (massKg > 0.f)
        body->SetMass(massKg);
    lastSyncedPosition = def.position;
    listIndex = static_cast<std::uint32_t>(bodies.size());
    syncSerial = nextSyncSerial++;
    bodies.push_back(this);
    // The synced list is a subset of `bodies`, so with at least that capacity an insertion in
    // ListForSync never reallocates.
    if (syncedBodies.capacity() < bodies.size())
        syncedBodies.reserve(bodies.capacity());
    return body;
}

// Keeps the list sorted by serial, so a binary search finds the place: with 3, 5 and 9 listed,
// enabling 7 inserts it before 9. Listing twice or removing an absent body changes nothing.
void Rigidbody2D::ListForSync(bool isSynced)
{
    const auto at = std::lower_bound(syncedBodies.begin(), syncedBodies.end(), syncSerial,
                                     [](const Rigidbody2D* b, std::uint64_t serial) { return b->syncSerial < serial; });
    const bool isListed = at != syncedBodies.end() && *at == this;
    if (isSynced && !isListed)
        syncedBodies.insert(at, this);
    else if (!isSynced && isListed)
        syncedBodies.erase(at);
}

void Rigidbody2D::Awake()
{
    EnsureBody();
}

void Rigidbody2D::OnEnable()
{
    // A pooled object is usually placed before it is switched on: start from where it stands.
    const Vec2 p = ObjectTransform().Position().XY();
    // Needs the body made by Awake. Placing it before enabling it keeps it from entering the world
    // at its old position.
    body->SetPosition(p);
    lastSyncedPosition = p;
    body->SetEnabled(true);
    ListForSync(true);
}

void Rigidbody2D::OnDisable()
{
    if (body)
        body->SetEnabled(false);
    ListForSync(false);
}

void Rigidbody2D::OnDestroy()
{
    ListForSync(false);
    if (!body)
        return;
    Physics2D::World().DestroyBody(body);
    body = nullptr;
    // Constant-time removal: the last body moves into the freed slot and learns its new index. If
    // this body is itself the last, it is written over itself, which is why `listIndex` is cleared
    // only after the pop.
    bodies[listIndex] = bodies.back();
    bodies[listIndex]->listIndex = listIndex;
    bodies.pop_back();
    listIndex = UINT32_MAX;
}

void Rigidbody2D::SyncFromTransform()
{
    if (!body->IsEnabled())
        return;
    const Vec2 p = ObjectTransform().Position().XY();
    // Only a transform changed since the last sync is passed on. SetPosition also wakes the body,
    // so calling it regardless would keep resting bodies from falling asleep.
    if (p != lastSyncedPosition)
    {
        body->SetPosition(p);
        lastSyncedPosition = p;
    }
}

void Rigidbody2D::SyncToTransform()
{
    if (!body->IsEnabled())
        return;
    const Vec2 p = body->GetPosition();
    if (p == lastSyncedPosition)
        return;
    const Vec3 old = ObjectTransform().Position();
    ObjectTransform().SetPosition({p.x, p.y, old.z});
    // Remembered so that the next SyncFromTransform doesn't take this write for a move made by the
    // game.
    lastSyncedPosition = p;
}

Vec2 Rigidbody2D::Velocity() const
{
    return body ? body->GetVelocity() : Vec2{};
}
// Without a body the velocity is dropped, as is a force in AddForce; drag, gravity scale and body
// type are kept in their fields for EnsureBody to apply.
void Rigidbody2D::SetVelocity(Vec2 v)
{
    if (body)
        body->SetVelocity(v);
}
void Rigidbody2D::AddForce(Vec2 force)
{
    if (body)
        body->AddForce(force);
}
void Rigidbody2D::SetLinearDrag(float dragPerSecond)
{
    linearDrag = dragPerSecond;
    if (body)
        body->SetLinearDrag(dragPerSecond);
}
float Rigidbody2D::LinearDrag() const
{
    // The body clamps negative drag to zero while the field keeps the value given, so after
    // setting -1 this returns 0 once a body exists.
    return body ? body->GetLinearDrag() : linearDrag;
}
void Rigidbody2D::SetGravityScale(float scale)
{
    gravityScale = scale;
    if (body)
        body->SetGravityScale(scale);
}
void Rigidbody2D::SetKinematic(bool isKinematic)
{
    // Passing false always selects DYNAMIC, even for a body that was STATIC.
    bodyType = isKinematic ? BodyType::KINEMATIC : BodyType::DYNAMIC;
    if (body)
        body->SetKinematic(isKinematic);
}
bool Rigidbody2D::IsKinematic() const
{
    return body ? body->IsKinematic() : bodyType == BodyType::KINEMATIC;
}

void Rigidbody2D::MovePosition(Vec2 position)
{
    const Vec3 old = ObjectTransform().Position();
    ObjectTransform().SetPosition({position.x, position.y, old.z});
    if (body)
        body->SetPosition(position);
    // Transform, body and remembered position now agree, so the next sync has nothing to carry
    // over.
    lastSyncedPosition = position;
}

// ---------------------------------------------------------------------------------------------
// BoxCollider2D

BoxCollider2D::BoxCollider2D(const BoxCollider2D& o)
    : BehaviourOf<BoxCollider2D>(o), size(o.size), offset(o.offset), isTrigger(o.isTrigger),
      density(o.density), friction(o.friction), categoryBits(o.categoryBits), maskBits(o.maskBits)
{
}

void BoxCollider2D::Awake()
{
    Rigidbody2D* rb = nullptr;
    // Starts at the collider's own object and climbs, so the nearest Rigidbody2D wins.
    for (GameObject* o = &Object(); o && !rb; o = o->Parent())
        rb = o->GetComponent<Rigidbody2D>();

    const Vec3 scale = ObjectTransform().LossyScale();
    BoxShapeDef def = DefaultBoxShapeDef();
    // The absolute value handles mirrored scales, and the floor keeps the half size positive, as
    // AddBoxShape requires. Size 2 at scale -1.5 gives 1.5; size 0 gives 0.001.
    def.halfWidth = std::max(std::fabs(size.x * scale.x) * 0.5f, 0.001f);
    def.halfHeight = std::max(std::fabs(size.y * scale.y) * 0.5f, 0.001f);
    def.isTrigger = isTrigger;
    def.density = density;
    def.friction = friction;
    def.categoryBits = categoryBits;
    def.maskBits = maskBits;
    def.isEnabled = false; // switched on by OnEnable
    def.userData = this;

    const Vec3 centre = ObjectTransform().TransformPoint({offset.x, offset.y, 0.f});
    PhysicsBody* body = nullptr;
    if (rb)
    {
        // The parent's Awake may not have run yet, so the body is created here if needed.
        body = rb->EnsureBody();
        const Vec3 bodyOrigin = rb->ObjectTransform().Position();
        // The shape is placed relative to the body, not to the collider's object: a centre at (5,
        // 3) with the body at (4, 3) gives (1, 0). Size, scale and offset are read only here, so
        // later changes to them don't reach the shape.
        def.offset = {centre.x - bodyOrigin.x, centre.y - bodyOrigin.y};
    }
    else
    {
        BodyDef bodyDef = DefaultBodyDef();
        bodyDef.type = BodyType::STATIC;
        bodyDef.position = ObjectTransform().Position().XY();
        // The user data here is a BoxCollider2D, whereas EnsureBody stores a Rigidbody2D, so a
        // body's user data can't be cast without knowing which one made it.
        bodyDef.userData = this;
        ownStaticBody = Physics2D::World().CreateBody(bodyDef);
        ownStaticBody->SetContactListener(this);
        body = ownStaticBody;
        def.offset = {centre.x - bodyDef.position.x, centre.y - bodyDef.position.y};
    }
    shape = body->AddBoxShape(def);
}

void BoxCollider2D::OnEnable()
{
    // A static body of its own isn't in the synced list, so it takes up the object's position here
    // and doesn't follow later moves until the next enable.
    if (ownStaticBody)
        ownStaticBody->SetPosition(ObjectTransform().Position().XY());
    shape->SetEnabled(true);
}

void BoxCollider2D::OnDisable()
{
    // There is no shape before Awake, and one whose body is being destroyed goes with it.
    if (shape && !shape->GetBody().IsBeingDestroyed())
        shape->SetEnabled(false);
}

void BoxCollider2D::OnDestroy()
{
    if (ownStaticBody)
        Physics2D::World().DestroyBody(ownStaticBody);
    // A shape on a Rigidbody2D goes with that body.
    ownStaticBody = nullptr;
    // Clearing the pointer sends Bounds back to the transform and makes a later OnDisable do
    // nothing.
    shape = nullptr;
}

PhysicsBounds BoxCollider2D::Bounds() const
{
    if (shape)
        return shape->GetBounds();
    // Same arithmetic as in Awake but without the 0.001 floor, so a zero size gives a box of no
    // width. Size (2, 1) at scale 1 centred on (3, 0) spans (2, -0.5) to (4, 0.5).
    const Vec3 scale = ObjectTransform().LossyScale();
    const Vec3 c = ObjectTransform().TransformPoint({offset.x, offset.y, 0.f});
    const Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

} // namespace engine
