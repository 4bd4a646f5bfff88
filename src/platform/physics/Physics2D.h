#pragma once

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/PhysicsWorld.h"

#include <cstdint>

namespace engine
{

class BoxCollider2D;

/// Passes the adapter's contacts of a body on to the behaviours of the object it belongs to (and of
/// the collider's own object when that is a child). Internal to Rigidbody2D and BoxCollider2D.
class ContactForwarder : public ContactListener
{
protected:
    /// The object whose behaviours hear the contacts of this listener's body.
    virtual GameObject& ContactObject() = 0;

private:
    void OnTriggerEnter(PhysicsShape& own, PhysicsShape& other) override;
    void OnTriggerExit(PhysicsShape& own, PhysicsShape& other) override;
    void OnCollisionEnter(PhysicsShape& own, PhysicsShape& other) override;
    void OnCollisionExit(PhysicsShape& own, PhysicsShape& other) override;
};

/// The physics world of the scene objects. Made on first use and stepped by the frame loop on
/// every physics step, after FixedUpdate; contacts reach the behaviours of the touching objects right
/// after the step. Bodies follow their objects' x and y; z (draw depth) is left alone.
class Physics2D
{
public:
    /// The world (made, and hooked into the frame loop, on first use).
    static PhysicsWorld& World();
    static bool HasWorld();
    /// Gravity in metres per second squared.
    static void SetGravity(Vec2 gravity);
    /// Drops the world and its bodies. Precondition: no Rigidbody2D or BoxCollider2D remains.
    static void Reset();
};

/// A rigid body for its object: physics moves the object, and moving the object (its transform)
/// moves the body before the next step. Deactivating the object takes the body out of the world
/// until it is active again.
class Rigidbody2D final : public BehaviourOf<Rigidbody2D>, private ContactForwarder
{
public:
    // template state
    BodyType bodyType = BodyType::DYNAMIC;
    float linearDrag = 0.f; // per second
    float gravityScale = 1.f;
    bool isRotationFixed = true;
    bool isBullet = false;
    float massKg = 0.f; // 0: from the colliders' density
    bool hasContactResponse = true; // false: never pushed nor pushing; moved and paired by the world

    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& o);
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;

    // motion (valid once the object has been active)
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    /// A force in newtons applied over the next physics step.
    void AddForce(Vec2 force);
    void SetLinearDrag(float dragPerSecond);
    float LinearDrag() const;
    void SetGravityScale(float scale);
    void SetKinematic(bool isKinematic);
    bool IsKinematic() const;
    /// Moves object and body together at once.
    void MovePosition(Vec2 position);

    /// The adapter's body; null before Awake.
    PhysicsBody* Body() const { return body; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Creates the body now if Awake has not run yet (colliders call it). Returns the body.
    PhysicsBody* EnsureBody();

private:
    friend class Physics2D;
    GameObject& ContactObject() override { return Object(); }
    void SyncFromTransform();
    void SyncToTransform();
    void ListForSync(bool isSynced);

    // live state, not copied
    PhysicsBody* body = nullptr;
    Vec2 lastSyncedPosition;
    std::uint32_t listIndex = UINT32_MAX; // place in the list of every body
    std::uint64_t syncSerial = 0;         // creation order, for the list of enabled bodies
};

/// A box collision shape on the Rigidbody2D of its object or of its nearest parent that has one; an
/// object with no body anywhere above gets a static body of its own. Disabling the behaviour (or
/// deactivating the object) switches the shape off.
class BoxCollider2D final : public BehaviourOf<BoxCollider2D>, private ContactForwarder
{
public:
    // template state
    Vec2 size{1.f, 1.f}; // metres, before the object's scale
    Vec2 offset;         // metres, in the object's frame
    bool isTrigger = false;
    float density = 1.f;
    float friction = 0.2f;
    std::uint16_t categoryBits = PHYSICS_CATEGORY_DEFAULT;
    std::uint16_t maskBits = PHYSICS_MASK_ALL;

    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& o);
    BoxCollider2D& operator=(const BoxCollider2D&) = delete;

    /// World box of the shape; before Awake, the box the shape would have from the transform.
    PhysicsBounds Bounds() const;
    /// The adapter's shape; null before Awake.
    PhysicsShape* Shape() const { return shape; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    GameObject& ContactObject() override { return Object(); }

    PhysicsShape* shape = nullptr;
    PhysicsBody* ownStaticBody = nullptr; // when no Rigidbody2D is above
};

} // namespace engine
