#pragma once

#include "platform/core/Math.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsShape.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2World;

namespace engine
{

/// Receives the contacts of one body's shapes (PhysicsBody::SetContactListener). Every call comes after
/// a step has finished, never during it, so a handler may change bodies and shapes, create bodies, and
/// destroy bodies (destruction then waits until the delivery ends).
///
/// A contact is a trigger contact when either shape is a trigger, else a collision. Every enter is
/// followed by exactly one exit for the same pair, unless one of the two bodies is destroyed first:
/// destroying a body ends its contacts silently.
///
/// `own` is always a shape of the listener's body and `other` the shape it touched.
class ContactListener
{
public:
    virtual ~ContactListener() = default;

    /// A trigger started overlapping another shape (either of the two is a trigger).
    virtual void OnTriggerEnter(PhysicsShape& own, PhysicsShape& other) {}
    /// A trigger contact ended: the shapes separated, or one was disabled, filtered out or its body
    /// disabled or switched between kinematic and dynamic.
    virtual void OnTriggerExit(PhysicsShape& own, PhysicsShape& other) {}
    /// Two solid shapes started touching.
    virtual void OnCollisionEnter(PhysicsShape& own, PhysicsShape& other) {}
    /// A collision contact ended (same causes as OnTriggerExit).
    virtual void OnCollisionExit(PhysicsShape& own, PhysicsShape& other) {}
};

/// Settings of a world. Get one from DefaultPhysicsWorldDef() and change what differs.
struct PhysicsWorldDef
{
    Vec2 gravity;             ///< metres per second squared
    int velocityIterations;   ///< constraint solver passes per step for velocities
    int positionIterations;   ///< constraint solver passes per step for positions
    int contactEventCapacity; ///< contact begins and ends buffered per step before the buffer must grow
    int bodyCapacity;         ///< bodies reserved for up front
    int contactCapacity;      ///< touching pairs Box2D makes room for at creation, so a crowded field
                              ///< does not grow Box2D's pools in the middle of a battle (default 0;
                              ///< the scene objects' world asks for 1024)
};

/// Defaults: gravity (0, -9.81), 8 velocity and 3 position iterations, room for 1024 contact events
/// and 512 bodies (both grow when exceeded, outside the step where possible).
PhysicsWorldDef DefaultPhysicsWorldDef();

/// A 2D rigid-body world over Box2D. Owns its bodies and their shapes. Units: metres, seconds,
/// kilograms, newtons. Single-threaded; the same inputs give the same results.
///
/// Contacts: during a step the begins and ends are buffered in the order the solver finds them; when
/// the step is over they are delivered in that order, each one first to the listener of the body of
/// the event's first shape (own = that shape) and then to the other body's listener. Contact changes
/// made outside a step (disabling a body or a shape) are delivered after the next step. A contact that
/// ends and begins again within one batch (Box2D rebuilds the contacts of a body whose type changes)
/// is not reported at all: listeners only hear real changes.
///
/// Triggers are not Box2D sensors: a trigger is a normal shape whose contacts are switched off before
/// the solver sees them, so trigger-versus-trigger and trigger-versus-solid contacts are both reported,
/// and a trigger never pushes nor is pushed. A dynamic trigger body still falls and flies freely.
///
/// Bodies without contact response (BodyDef::hasContactResponse false) never reach Box2D: the world
/// integrates them itself and finds their contacts (with each other and with Box2D's bodies) by a
/// sweep over the shapes' bounds. The rules are those above: shapes touch when they overlap or come
/// within 2 cm of each other (Box2D's skin), a bullet touches what its box swept through in the last
/// step, and contacts begin and end on the step after the overlap starts or stops. Their events are
/// delivered before Box2D's, in the order of the two shapes' serials.
class PhysicsWorld
{
public:
    /// A world with the given settings. Capacities must be >= 0, iterations >= 1.
    explicit PhysicsWorld(const PhysicsWorldDef& def = DefaultPhysicsWorldDef());
    /// Destroys every body (no contact exits are delivered).
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // simulation
    /// Advances the world by one fixed step of `dtSeconds` (> 0 and finite; the game uses 0.02), then
    /// delivers the step's contacts and frees the bodies destroyed during delivery. Must not be called
    /// from a contact handler.
    void Step(float dtSeconds);
    /// World gravity in metres per second squared.
    Vec2 GetGravity() const;
    /// Sets the world gravity (finite). Sleeping bodies wake up on their next contact or force.
    void SetGravity(Vec2 gravity);
    /// True while Box2D is inside its step (no body may be created or destroyed then).
    bool IsStepping() const { return isStepping; }
    /// True while contacts are being delivered to listeners.
    bool IsDeliveringContacts() const { return isDelivering; }

    // bodies
    /// Creates a body. The world owns it; the pointer stays valid until DestroyBody takes effect.
    /// Must not be called while the world steps. The definition's numbers must be finite.
    PhysicsBody* CreateBody(const BodyDef& def);
    /// Destroys a body with its shapes. Its contacts end without exits and its undelivered contact events
    /// are dropped. Called from a contact handler, the body is only marked (IsBeingDestroyed) and freed
    /// after the delivery, and its remaining events of this delivery are skipped. A second call on a
    /// marked body does nothing. Must not be called while the world steps. `body` must belong to this world.
    void DestroyBody(PhysicsBody* body);
    /// Live bodies, including those marked for destruction.
    int GetBodyCount() const { return static_cast<int>(bodies.size()); }
    /// Bodies that take part in the simulation now (enabled), for benchmarks and debugging.
    int GetEnabledBodyCount() const;
    /// Contacts currently touching (trigger and collision); for tests and debugging.
    int GetTouchingContactCount() const;
    /// Makes Box2D ready for `contactCount` touching pairs at once (done at creation with the
    /// definition's `contactCapacity`). Not while stepping.
    void ReserveContacts(int contactCount);

private:
    friend class PhysicsShape;
    friend class PhysicsBody;
    class Bridge;

    /// A buffered contact change: shapes are those Box2D named A and B.
    struct ContactEvent
    {
        PhysicsShape* shapeA;
        PhysicsShape* shapeB;
        bool isBegin;
        bool isSkipped; // cancelled by a later begin of the same pair in the same batch
    };

    /// Bounds of a shape in the sweep, widened by half the contact skin (and over a bullet's sweep).
    struct SweepBox
    {
        float minX, minY, maxX, maxY;
    };
    /// Two shapes touching, one of them on a body without contact response; `a` has the lower serial.
    struct TouchingPair
    {
        std::uint64_t key; // serial of a, then serial of b
        PhysicsShape* a;
        PhysicsShape* b;
    };

    void Record(PhysicsShape* a, PhysicsShape* b, bool isBegin);
    void Deliver();
    void CancelRestartedContacts();
    void DestroyNow(PhysicsBody* body);
    void DropEventsOf(const PhysicsBody* body, std::vector<ContactEvent>& events);
    void MoveBodiesWithoutResponse(float dtSeconds);
    void FindContactsWithoutResponse();
    void UpdateSweepList();
    SweepBox SweepBoxOf(const PhysicsShape& shape) const;
    bool AreTouching(const PhysicsShape& a, const SweepBox& boxA, const PhysicsShape& b,
                     const SweepBox& boxB) const;
    void ConsiderPair(PhysicsShape& a, const SweepBox& boxA, PhysicsShape& b, const SweepBox& boxB);
    int FilterClassOf(PhysicsShape& shape);
    std::uint32_t NextShapeSerial() { return nextShapeSerial++; }
    /// Keeps `enabledBodies` in step with a body's switch.
    void ListEnabled(PhysicsBody* body, bool isEnabled);

    // settings
    int velocityIterations;
    int positionIterations;

    // live state
    std::unique_ptr<b2World> world;
    std::unique_ptr<Bridge> bridge;                   // Box2D's contact listener and filter
    std::vector<std::unique_ptr<PhysicsBody>> bodies; // in creation order, except after removals
    std::vector<ContactEvent> pendingEvents;          // filled by Box2D; waiting for the next delivery
    std::vector<ContactEvent> deliveringEvents;       // the batch being delivered (swapped with pending)
    std::vector<PhysicsBody*> bodiesToDestroy;        // marked during delivery, freed after it
    // bodies without contact response and the search for their contacts
    std::vector<PhysicsBody*> enabledBodies;          // both kinds, in creation order
    std::uint64_t stepCount = 0;                      // steps begun so far
    int solvedMovingBodyCount = 0;                    // Box2D's bodies that are not static
    std::vector<PhysicsShape*> sweep;                 // shapes that may touch, by their bounds' min x
    std::vector<SweepBox> sweepBoxes;                 // this step's bounds, in the order of `sweep`
    std::vector<std::uint32_t> filterClasses;         // category << 16 | mask of each class seen
    std::vector<std::vector<std::uint32_t>> touchableClasses; // per class, the classes it may touch
    std::vector<std::vector<std::uint32_t>> openByClass; // per class, sweep places still open
    std::vector<TouchingPair> touching;               // sorted by key
    std::vector<TouchingPair> found;                  // this step's, sorted by key before use
    std::uint32_t nextShapeSerial = 1;
    std::uint32_t nextBodySerial = 1;
    bool isStepping = false;
    bool isDelivering = false;
    bool isSilencing = false; // a body is being destroyed: its ends are not reported
};

} // namespace engine
