#pragma once

#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine
{

class GameObject;
class Behaviour;
class BoxCollider2D;

/// Position, rotation and scale of a scene object relative to its parent (or the world for a root).
/// Position z is the draw depth: larger z draws farther back. Rotation is in degrees about the
/// viewer's axis, counter-clockwise. World values compose parent scale, then rotation, then offset.
class Transform
{
public:
    // local values (relative to the parent)
    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p) { localPosition = p; }
    float LocalRotationDegrees() const { return localRotationDegrees; }
    void SetLocalRotationDegrees(float degrees) { localRotationDegrees = degrees; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s) { localScale = s; }

    // world values (through every parent)
    Vec3 Position() const; // inline below: a root object's is its local position
    /// Moves the object so that its world position is `p`, whatever its parents.
    void SetPosition(Vec3 p);
    float RotationDegrees() const;
    void SetRotationDegrees(float degrees);
    /// Product of the scales down the parent chain (rotation is not folded in).
    Vec3 LossyScale() const;
    /// A point given in this object's local space, in world space.
    Vec3 TransformPoint(Vec3 local) const;
    /// A world point in this object's local space. Precondition: no zero scale on the chain.
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& Owner() const { return *owner; }

private:
    friend class GameObject;
    explicit Transform(GameObject* o) : owner(o) {}

    /// Where this object's frame sits in the world: position, rotation and lossy scale, worked out
    /// in one walk up the parents.
    struct Frame
    {
        Vec3 position;
        float rotationDegrees;
        Vec3 scale;
    };
    Frame WorldFrame() const;
    Vec3 ChildPosition() const; // Position() of an object that has a parent

    GameObject* owner;
    Vec3 localPosition;
    float localRotationDegrees = 0.f;
    Vec3 localScale{1.f, 1.f, 1.f};
};

/// A piece of behaviour on a scene object. The frame loop calls the notifications below in this
/// order (see docs/architecture.md):
///   Awake       once, when the object is first active in the hierarchy (at AddComponent if it already is)
///   OnEnable    each time the behaviour becomes active and enabled ("show")
///   Start       once, before its first physics step or frame update
///   FixedUpdate every physics step, before the physics world steps
///   Update      every frame
///   LateUpdate  every frame, after every Update, scheduled call and routine
///   OnDisable   each time it stops being active and enabled ("hide"), and before OnDestroy
///   OnDestroy   once, when its object is destroyed (at the end of the frame that destroyed it)
///   OnTriggerEnter2D and the other contact notifications: after each physics step, for active objects
/// Objects are notified parent before children; behaviours of one object in the order they were added.
///
/// Instantiate copies a behaviour with Clone(). A behaviour must not keep pointers to other objects
/// in its template state: it finds them in Awake or Start, on its own copy.
///
/// FixedUpdate, Update and LateUpdate left as the defaults cost nothing: the first call of a
/// default takes the behaviour off that pass for good. So an override never calls these defaults.
class Behaviour
{
public:
    virtual ~Behaviour() = default;

    // notifications (all do nothing by default)
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { isFixedUpdateUnused = true; }
    virtual void Update() { isUpdateUnused = true; }
    virtual void LateUpdate() { isLateUpdateUnused = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool isPaused) {}

    // contacts of this object's colliders, delivered right after the physics world steps
    /// A collider of this object began touching `other` (either of the two is a trigger).
    virtual void OnTriggerEnter2D(BoxCollider2D& other) {}
    virtual void OnTriggerExit2D(BoxCollider2D& other) {}
    /// Two solid colliders began touching.
    virtual void OnCollisionEnter2D(BoxCollider2D& other) {}
    virtual void OnCollisionExit2D(BoxCollider2D& other) {}

    /// A copy of this behaviour for a new object (Instantiate). Implemented by BehaviourOf<T>.
    virtual std::unique_ptr<Behaviour> Clone() const = 0;

    // state
    GameObject& Object() const { return *owner; }
    Transform& ObjectTransform() const; // inline below
    bool IsEnabled() const { return isEnabled; }
    /// Enables or disables this behaviour alone; OnEnable/OnDisable follow when its object is active.
    void SetEnabled(bool enabled);
    /// Enabled, and its object is active in the hierarchy and not destroyed.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return hasStarted; }

private:
    friend class GameObject;
    friend class World;

    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool hasAwoken = false;
    bool hasStarted = false;
    bool isReceivingUpdates = false; // OnEnable delivered and OnDisable not yet
    std::uint64_t registrationIndex = 0; // order of attachment in the world, for stable passes
    // set by the default notifications: the class has nothing for that pass
    bool isFixedUpdateUnused = false;
    bool isUpdateUnused = false;
    bool isLateUpdateUnused = false;
};

/// Base that gives a behaviour kind its Clone(): `class Spinner final : public BehaviourOf<Spinner>`.
template <class T> class BehaviourOf : public Behaviour
{
public:
    std::unique_ptr<Behaviour> Clone() const override
    {
        auto copy = std::make_unique<T>(static_cast<const T&>(*this));
        return copy;
    }
};

/// An object of the scene: a name, a tag, an active flag, a transform, a place in the parent tree and
/// a list of behaviours. Objects are owned by the world (never by their parents or by callers): make
/// them with Create or Instantiate, end them with Destroy. Raw pointers to objects stay valid until
/// the end of the frame in which the object is destroyed.
class GameObject
{
public:
    // creation and destruction
    /// A new, active root object in the current scene (or under `parent`).
    static GameObject* Create(std::string_view name, GameObject* parent = nullptr);
    /// A new, inactive object that is only a template: never updated, never found by tag, copied
    /// by Instantiate. It lives with the scene unless kept across scene loads.
    static GameObject* CreateTemplate(std::string_view name);
    /// A copy of `original` and its children with copies of their behaviours. The copy is active
    /// when the original's own active flag is set (templates count as active when their flag is).
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Marks the object and its children destroyed; they are deactivated at once and removed, with
    /// OnDestroy, at the end of the frame. Destroying twice is harmless.
    static void Destroy(GameObject* object);
    /// Keeps a root object (and its children) alive when another scene is loaded.
    static void KeepAcrossScenes(GameObject* object);

    // finding
    /// The first object, in creation order, active in the hierarchy with this tag; null when none.
    static GameObject* FindWithTag(std::string_view tag);
    /// Every object active in the hierarchy with this tag, in creation order (appended to `out`).
    static void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out);
    /// The first active root-or-child object with this name; null when none.
    static GameObject* Find(std::string_view name);

    // identity
    const std::string& Name() const { return name; }
    void SetName(std::string_view n) { name = n; }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string_view t) { tag = t; }
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsTemplate() const { return isTemplate; }
    bool IsDestroyed() const { return isDestroyed; }
    bool IsKeptAcrossScenes() const;

    // activation
    /// Own flag only.
    bool IsActiveSelf() const { return isActiveSelf; }
    /// Own flag and every parent's flag; always false for templates and destroyed objects.
    bool IsActiveInHierarchy() const;
    /// Sets the own flag; Awake/OnEnable/OnDisable follow for every object whose hierarchy state changes.
    void SetActive(bool active);

    // hierarchy
    GameObject* Parent() const { return parent; }
    /// Order of creation among all objects (a root's place among the roots).
    std::uint64_t CreationIndex() const { return creationIndex; }
    const std::vector<GameObject*>& Children() const { return children; }
    /// Moves this object under `newParent` (null for a root). With `keepWorldPosition` the world
    /// position is kept, else the local one. Precondition: `newParent` is not this object or a descendant.
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    /// Makes room for `count` children, so that parenting objects here later (arrows that stick in
    /// a unit) allocates nothing.
    void ReserveChildren(std::size_t count) { children.reserve(count); }
    /// First child with this name (direct children only), or null.
    GameObject* FindChild(std::string_view childName) const;

    // transform
    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    // behaviours
    /// Adds a behaviour built from `args`; owned by this object.
    template <class T, class... A> T* AddComponent(A&&... args)
    {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = b.get();
        Attach(std::move(b));
        return raw;
    }
    /// Adds an already built behaviour (from a template loader); owned by this object.
    Behaviour* AddBehaviour(std::unique_ptr<Behaviour> behaviour);
    /// The first behaviour of type T (or derived) on this object, or null. The last answer is kept,
    /// so asking again for the same type (every frame, from every arrow) costs a compare.
    template <class T> T* GetComponent() const
    {
        const void* key = &typeid(T);
        if (lastComponentType == key)
            return static_cast<T*>(lastComponent);
        T* found = nullptr;
        for (const auto& b : behaviours)
            if ((found = dynamic_cast<T*>(b.get())))
                break;
        lastComponentType = key;
        lastComponent = found;
        return found;
    }
    /// The first T on this object or any descendant (depth first); inactive ones only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (includeInactive || IsActiveInHierarchy() || isTemplate)
            if (T* t = GetComponent<T>())
                return t;
        for (GameObject* c : children)
            if (includeInactive || c->isActiveSelf)
                if (T* t = c->GetComponentInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first (appended to `out`).
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        for (const auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()))
                out.push_back(t);
        for (GameObject* c : children)
            if (includeInactive || c->isActiveSelf)
                c->GetComponentsInChildren<T>(out, includeInactive);
    }
    std::size_t BehaviourCount() const { return behaviours.size(); }
    Behaviour& BehaviourAt(std::size_t i) const { return *behaviours[i]; }

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

private:
    friend class World;
    friend class Behaviour;
    friend class Transform;

    explicit GameObject(std::string_view n);
    void Attach(std::unique_ptr<Behaviour> behaviour);
    void AttachSilently(std::unique_ptr<Behaviour> behaviour);
    static GameObject* CloneTree(const GameObject& original, GameObject* parent);
    void MarkTemplate();
    void PropagateActivation(bool wasActive);
    void NotifyActivated();
    void NotifyDeactivated();

    std::string name;
    std::string tag;
    Transform transform;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children; // not owned
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    std::uint64_t creationIndex = 0; // order of creation, for stable iteration
    bool isActiveSelf = true;
    bool isTemplate = false;
    bool isDestroyed = false;
    bool isKeptAcrossScenes = false; // only meaningful on roots
    bool isBeingRemoved = false;     // picked by the current FlushDestroyed
    // GetComponent's last answer: the type asked for (its type_info) and what was found (may be null).
    // Behaviours only join an object (AttachSilently forgets it) and leave it with the object.
    mutable const void* lastComponentType = nullptr;
    mutable void* lastComponent = nullptr;
};

inline Vec3 Transform::Position() const
{
    return owner->parent ? ChildPosition() : localPosition;
}

inline Transform& Behaviour::ObjectTransform() const
{
    return owner->transform;
}

} // namespace engine
