#pragma once

#include "platform/core/Math.h"
#include "platform/physics/PhysicsShape.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;

namespace engine
{

class ContactListener;
class PhysicsWorld;

/// How a body moves.
enum class BodyType
{
    STATIC,    ///< never moves; touches dynamic bodies only
    KINEMATIC, ///< moves only by the velocity it is given; ignores gravity, forces, impulses and drag
    DYNAMIC,   ///< moved by gravity, forces, impulses and contacts
};

/// What a body starts as. Get one from DefaultBodyDef() and change what differs.
struct BodyDef
{
    BodyType type;
    Vec2 position;          ///< world metres
    float angleRadians;     ///< counter-clockwise
    Vec2 velocity;          ///< metres per second
    float linearDrag;       ///< per second, >= 0; see PhysicsBody::SetLinearDrag for the exact rule
    float gravityScale;     ///< multiplies the world's gravity for this body
    bool isRotationFixed;   ///< contacts and torques never turn the body
    bool isBullet;          ///< continuous collision against other moving bodies (fast projectiles)
    bool isSleepingAllowed; ///< a body at rest may stop being simulated until something wakes it
    bool isEnabled;         ///< a disabled body is not simulated and has no contacts
    /// False: contacts never push this body and it pushes nothing. The world moves it itself by
    /// gravity, forces, impulses, drag and its velocity, the very integration the solver gives a
    /// body that nothing touches, and reports its contacts (trigger and solid alike) as usual.
    /// Much cheaper than a solved body; fixed for the body's life.
    bool hasContactResponse;
    void* userData;         ///< the game's object for this body; never read or owned by physics
};

/// Defaults: a dynamic body at the origin, at rest, no drag, gravity scale 1, free rotation, not a
/// bullet, sleeping allowed, enabled, with contact response, no user data.
BodyDef DefaultBodyDef();

/// A rigid body in a PhysicsWorld. Created and owned by the world (PhysicsWorld::CreateBody); the pointer
/// stays valid until PhysicsWorld::DestroyBody takes effect. Units: metres, seconds, kilograms, newtons.
///
/// None of these may be called while the world steps. They may be called from a contact handler.
class PhysicsBody
{
public:
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // placement
    /// Position of the body's origin in world metres.
    Vec2 GetPosition() const;
    /// Teleports the body (no sweep: it does not hit what lies between) and wakes it. Finite input only.
    void SetPosition(Vec2 positionMetres);
    /// Angle in radians, counter-clockwise.
    float GetAngle() const;
    /// Turns the body at once; finite input only.
    void SetAngle(float angleRadians);

    // motion
    /// Linear velocity in metres per second.
    Vec2 GetVelocity() const;
    /// Sets the linear velocity (wakes the body when non-zero). Ignored by static bodies. Finite input only.
    void SetVelocity(Vec2 velocityMetresPerSecond);
    /// Angular velocity in radians per second, counter-clockwise.
    float GetAngularVelocity() const;
    /// Sets the spin; a body with frozen rotation keeps it but never turns from contacts. Finite input only.
    void SetAngularVelocity(float radiansPerSecond);
    /// Adds a force in newtons at the centre of mass, acting through the whole of the next step only
    /// (forces are cleared after every step). Wakes the body. Ignored by static and kinematic bodies.
    void AddForce(Vec2 forceNewtons);
    /// AddForce with the two components given apart.
    void AddForce(float xNewtons, float yNewtons) { AddForce(Vec2{xNewtons, yNewtons}); }
    /// Changes the velocity at once by impulse / mass (impulse in newton-seconds). Wakes the body.
    /// Ignored by static and kinematic bodies.
    void AddImpulse(Vec2 impulseNewtonSeconds);

    // damping and gravity
    /// Linear drag c in 1/s. Each step of length h, after gravity and forces are added, the velocity is
    /// divided by (1 + h c):  v' = (v + h (F / m + s g)) / (1 + h c),  then  x' = x + h v'.
    /// Contacts act after that. Applies to dynamic bodies only.
    float GetLinearDrag() const;
    /// Sets the linear drag; must be finite and >= 0 (negative values are clamped to 0).
    void SetLinearDrag(float dragPerSecond);
    /// Factor s on the world's gravity for this body (0: no gravity).
    float GetGravityScale() const;
    /// Sets the gravity factor (finite; negative makes the body rise).
    void SetGravityScale(float scale);

    // kind
    /// Static, kinematic or dynamic.
    BodyType GetType() const;
    /// Switches the body between kinematic and dynamic: true freezes it to kinematic motion (it keeps
    /// its velocity, ignores forces and gravity), false makes it dynamic again with its mass restored.
    /// Contacts that still overlap after the switch carry on unreported; those the new kind cannot have
    /// (kinematic against static or kinematic) report their exit after the next step.
    void SetKinematic(bool isKinematic);
    /// True for a kinematic body.
    bool IsKinematic() const { return GetType() == BodyType::KINEMATIC; }
    /// True when contacts and torques cannot turn the body.
    bool IsRotationFixed() const;
    /// Freezes (true) or frees (false) the body's rotation. Freezing stops any spin at once.
    void SetRotationFixed(bool isFixed);
    /// True when the body uses continuous collision against other moving bodies.
    bool IsBullet() const;
    /// Turns continuous collision against other moving bodies on or off (costly; for fast projectiles).
    void SetBullet(bool isBullet);

    // mass
    /// Mass in kg: the sum of density x area over the shapes, or the mass set with SetMass.
    /// 0 for static and kinematic bodies; a dynamic body without density has mass 1.
    float GetMass() const;
    /// Overrides the mass (kg, > 0 and finite), keeping the centre of mass; the override outlives shape
    /// changes and kinematic switches. Pass 0 to return to the mass computed from the shapes' densities.
    void SetMass(float massKg);

    // activity
    /// True when the body is simulated and has contacts.
    bool IsEnabled() const;
    /// Disabling removes the body from the simulation and ends its contacts (each that had begun
    /// reports its exit after the next step); re-enabling puts it back where it was.
    void SetEnabled(bool enabled);
    /// True when the body is being simulated (not asleep).
    bool IsAwake() const;
    /// Wakes the body or lets it sleep (sleeping stops it dead: velocity and forces are dropped).
    void SetAwake(bool isAwake);
    /// False for a body made without contact response (BodyDef::hasContactResponse).
    bool HasContactResponse() const { return body != nullptr; }

    // shapes
    /// Fixes a new box shape to the body. The body owns the shape. The definition must have positive,
    /// finite half sizes. The body's mass follows the shapes' densities unless SetMass overrode it.
    /// The shape's contacts begin from the next step.
    PhysicsShape* AddBoxShape(const BoxShapeDef& def);
    /// Number of shapes on the body.
    int GetShapeCount() const { return static_cast<int>(shapes.size()); }
    /// The shape at `index` (0 .. GetShapeCount() - 1, in the order they were added).
    PhysicsShape& GetShape(int index) const;

    // contacts
    /// Receives the contacts of this body's shapes after each step; null for none. Not owned; it must
    /// outlive the body or be removed first.
    void SetContactListener(ContactListener* listener) { contactListener = listener; }
    /// The listener set with SetContactListener, or null.
    ContactListener* GetContactListener() const { return contactListener; }

    // game link
    /// The game's object for this body (null when none); not owned.
    void* GetUserData() const { return userData; }
    /// Links the body to a game object; physics never reads it.
    void SetUserData(void* data) { userData = data; }
    /// The world that owns this body.
    PhysicsWorld& GetWorld() const { return world; }
    /// True once DestroyBody was called on the body during contact delivery; it is freed after delivery.
    bool IsBeingDestroyed() const { return isBeingDestroyed; }

private:
    friend class PhysicsWorld;
    friend class PhysicsShape;
    friend struct std::default_delete<PhysicsBody>;
    PhysicsBody(PhysicsWorld& world, b2Body* body, void* userData);
    PhysicsBody(PhysicsWorld& world, const BodyDef& def); // without contact response
    ~PhysicsBody();

    void ApplyMass();       // recomputes the mass from the shapes, then applies the override when set
    void RefreshContacts(); // makes Box2D look for new pairs at the start of the next step
    void Integrate(float h, Vec2 gravity); // one step of a body without contact response
    void PlaceCentre();                    // the centre of mass from the origin, angle and local centre

    /// The whole state of a body without contact response, which the world moves itself.
    struct Motion
    {
        BodyType type = BodyType::DYNAMIC;
        Vec2 position;          // of the body's origin
        float angle = 0.f;      // radians
        Vec2 centre;            // centre of mass in the world: what the steps move
        Vec2 velocity;          // of the centre of mass
        float angularVelocity = 0.f;
        Vec2 force;             // summed over the coming step
        float linearDrag = 0.f;
        float gravityScale = 1.f;
        float mass = 0.f;       // 0 unless dynamic
        float inverseMass = 0.f;
        Vec2 localCentre;       // centre of mass in the body's frame
        Vec2 sweepStart;        // origin when the last step began: a bullet touches what it swept through
        float sleepSeconds = 0.f;
        std::uint64_t forceStep = 0; // the world's step the force was added for
        bool isRotationFixed = false;
        bool isBullet = false;
        bool isSleepingAllowed = true;
        bool isEnabled = true;
        bool isAwake = true;
    };

    PhysicsWorld& world;
    b2Body* body;                                      // owned by the Box2D world; null without contact response
    Motion motion;                                     // used only without a b2Body
    std::vector<std::unique_ptr<PhysicsShape>> shapes; // in the order they were added
    ContactListener* contactListener = nullptr;        // not owned
    void* userData;                                    // not owned
    std::uint32_t serial = 0;                          // creation order in the world
    float massOverrideKg = 0.f;                        // 0: mass comes from the shapes' densities
    bool isBeingDestroyed = false;                     // destruction deferred until contact delivery ends
};

} // namespace engine
