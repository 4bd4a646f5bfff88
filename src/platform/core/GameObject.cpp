/*
 * Implements the scene tree: world transforms worked out on demand from local values, and the
 * notifications that behaviours get as objects and behaviours switch on and off. World values are
 * not cached, so moving a parent needs no update of its children. Operations that can change
 * activity note the state before, make the change, and notify only if the state in the hierarchy
 * really differs. The world owns the objects, each object owns its behaviours, and the parent and
 * child links are plain pointers that must be changed together.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

#include <cmath>

namespace engine
{

// ---------------------------------------------------------------------------------------------
// Transform
//
// World point of a local point p of an object with world position P, rotation r and lossy scale S:
//   xy = P.xy + R(r) (S.xy * p.xy),   z = P.z + S.z * p.z
// The inverse undoes the same three steps in reverse order.

namespace
{
// Counter-clockwise: 90 degrees turns (1, 0) into (0, 1). The shortcut for 0 returns the input
// exactly and spares unrotated objects the trigonometry.
Vec2 Rotate(Vec2 v, float degrees)
{
    if (degrees == 0.f)
        return v;
    const float c = std::cos(degrees * DEG_TO_RAD);
    const float s = std::sin(degrees * DEG_TO_RAD);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
} // namespace

// Needs a parent. The object's own rotation and scale are left out because they do not move its
// origin, only points inside it.
Vec3 Transform::ChildPosition() const
{
    const Frame p = owner->parent->transform.WorldFrame();
    const Vec2 xy = Rotate({p.scale.x * localPosition.x, p.scale.y * localPosition.y}, p.rotationDegrees);
    return {p.position.x + xy.x, p.position.y + xy.y, p.position.z + p.scale.z * localPosition.z};
}

// Recurses to the root and composes on the way back. With a parent at (10, 0), rotated by 90
// degrees and scaled by 2, local (1, 0) becomes (2, 0), then (0, 2), then world (10, 2). Rotations
// add up and scales multiply per axis.
Transform::Frame Transform::WorldFrame() const
{
    const GameObject* p = owner->parent;
    if (!p)
        return {localPosition, localRotationDegrees, localScale};
    const Frame parentFrame = p->transform.WorldFrame();
    const Vec2 xy = Rotate({parentFrame.scale.x * localPosition.x, parentFrame.scale.y * localPosition.y},
                           parentFrame.rotationDegrees);
    return {{parentFrame.position.x + xy.x, parentFrame.position.y + xy.y,
             parentFrame.position.z + parentFrame.scale.z * localPosition.z},
            parentFrame.rotationDegrees + localRotationDegrees,
            {parentFrame.scale.x * localScale.x, parentFrame.scale.y * localScale.y, parentFrame.scale.z * localScale.z}};
}

void Transform::SetPosition(Vec3 world)
{
    const GameObject* p = owner->parent;
    // The parent's inverse turns the world point into a local one, so under a parent no scale on
    // the parent's chain may be zero. A root needs no conversion.
    localPosition = p ? p->transform.InverseTransformPoint(world) : world;
}

float Transform::RotationDegrees() const
{
    return owner->parent ? WorldFrame().rotationDegrees : localRotationDegrees;
}

void Transform::SetRotationDegrees(float degrees)
{
    const GameObject* p = owner->parent;
    // World 90 under a parent at 30 stores 60. Angles are not wrapped to one turn.
    localRotationDegrees = p ? degrees - p->transform.RotationDegrees() : degrees;
}

Vec3 Transform::LossyScale() const
{
    return owner->parent ? WorldFrame().scale : localScale;
}

Vec3 Transform::TransformPoint(Vec3 local) const
{
    const Frame f = WorldFrame();
    const Vec2 xy = Rotate({f.scale.x * local.x, f.scale.y * local.y}, f.rotationDegrees);
    return {f.position.x + xy.x, f.position.y + xy.y, f.position.z + f.scale.z * local.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const
{
    const Frame f = WorldFrame();
    TORVANE_ASSERT(f.scale.x != 0.f && f.scale.y != 0.f && f.scale.z != 0.f, "inverse of a zero scale");
    // Offset, rotation and scale come off in that order. For a frame at (10, 0) with 90 degrees
    // and scale 2, world (10, 2) becomes (0, 2), then (2, 0), then local (1, 0).
    const Vec2 xy = Rotate({world.x - f.position.x, world.y - f.position.y}, -f.rotationDegrees);
    return {xy.x / f.scale.x, xy.y / f.scale.y, (world.z - f.position.z) / f.scale.z};
}

// ---------------------------------------------------------------------------------------------
// Behaviour

bool Behaviour::IsActiveAndEnabled() const
{
    return isEnabled && owner && owner->IsActiveInHierarchy();
}

// On an inactive object only the flag changes; NotifyActivated reads it when the object is
// switched on. The receiving checks keep OnEnable and OnDisable in pairs.
void Behaviour::SetEnabled(bool enabled)
{
    if (isEnabled == enabled)
        return;
    isEnabled = enabled;
    if (!owner || !owner->IsActiveInHierarchy())
        return;
    if (enabled && !isReceivingUpdates)
    {
        World::BeginReceiving(this);
        OnEnable();
    }
    else if (!enabled && isReceivingUpdates)
    {
        World::EndReceiving(this);
        OnDisable();
    }
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string_view n) : name(n), transform(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, GameObject* parent)
{
    GameObject* o = World::Adopt(std::unique_ptr<GameObject>(new GameObject(name)));
    if (parent)
    {
        // Both directions of the link are set here. Under a template parent the new object becomes
        // a template too, so it stays out of updates and searches.
        o->parent = parent;
        parent->children.push_back(o);
        if (parent->isTemplate)
            o->isTemplate = true;
    }
    return o;
}

GameObject* GameObject::CreateTemplate(std::string_view name)
{
    GameObject* o = World::Adopt(std::unique_ptr<GameObject>(new GameObject(name)));
    o->isTemplate = true;
    return o;
}

void GameObject::MarkTemplate()
{
    isTemplate = true;
    for (GameObject* c : children)
        c->MarkTemplate();
}

// Copies the subtree without sending any notification. The template flag comes from the new parent
// and not from the original, which is how a copy of a template becomes a live object. The flag for
// surviving scene loads is not copied.
GameObject* GameObject::CloneTree(const GameObject& original, GameObject* newParent)
{
    GameObject* o = World::Adopt(std::unique_ptr<GameObject>(new GameObject(original.name)));
    o->tag = original.tag;
    o->isActiveSelf = original.isActiveSelf;
    o->transform.localPosition = original.transform.localPosition;
    o->transform.localRotationDegrees = original.transform.localRotationDegrees;
    o->transform.localScale = original.transform.localScale;
    if (newParent)
    {
        o->parent = newParent;
        newParent->children.push_back(o);
        o->isTemplate = newParent->isTemplate;
    }
    for (const auto& b : original.behaviours)
    {
        // The flags for unused passes come along with the copy and still hold, since the copy is
        // of the same class.
        std::unique_ptr<Behaviour> copy = b->Clone();
        // The copy constructor copied the original's bookkeeping; a copy starts its own life.
        copy->owner = nullptr;
        copy->hasAwoken = copy->hasStarted = copy->isReceivingUpdates = false;
        copy->isEnabled = b->isEnabled;
        o->AttachSilently(std::move(copy));
    }
    for (const GameObject* c : original.children)
        CloneTree(*c, o);
    return o;
}

GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent)
{
    TORVANE_ASSERT(!original.isDestroyed, "instantiating a destroyed object");
    // Build the whole tree first, so that every Awake sees its children and siblings.
    GameObject* o = CloneTree(original, parent);
    // Under an inactive or template parent the copy stays silent, and Awake waits until the object
    // becomes active.
    if (o->IsActiveInHierarchy())
        o->NotifyActivated();
    return o;
}

void GameObject::Destroy(GameObject* object)
{
    if (!object || object->isDestroyed)
        return;
    World::MarkDestroyed(object);
}

void GameObject::KeepAcrossScenes(GameObject* object)
{
    if (!object)
        return;
    // Only the root's flag counts, so keeping a child keeps its whole tree.
    GameObject* root = object;
    while (root->parent)
        root = root->parent;
    root->isKeptAcrossScenes = true;
}

bool GameObject::IsKeptAcrossScenes() const
{
    const GameObject* root = this;
    while (root->parent)
        root = root->parent;
    return root->isKeptAcrossScenes;
}

// Templates and destroyed objects never match, because IsActiveInHierarchy is false for them.
GameObject* GameObject::FindWithTag(std::string_view t)
{
    for (const auto& o : World::Objects())
        if (o->tag == t && o->IsActiveInHierarchy())
            return o.get();
    return nullptr;
}

void GameObject::FindAllWithTag(std::string_view t, std::vector<GameObject*>& out)
{
    for (const auto& o : World::Objects())
        if (o->tag == t && o->IsActiveInHierarchy())
            out.push_back(o.get());
}

GameObject* GameObject::Find(std::string_view n)
{
    for (const auto& o : World::Objects())
        if (o->name == n && o->IsActiveInHierarchy())
            return o.get();
    return nullptr;
}

bool GameObject::IsActiveInHierarchy() const
{
    for (const GameObject* o = this; o; o = o->parent)
        if (!o->isActiveSelf || o->isTemplate || o->isDestroyed)
            return false;
    return true;
}

void GameObject::SetActive(bool active)
{
    if (isActiveSelf == active)
        return;
    // Taken before the flag changes. Under an inactive parent the state is false before and after,
    // so nobody is notified.
    const bool wasActive = IsActiveInHierarchy();
    isActiveSelf = active;
    PropagateActivation(wasActive);
}

void GameObject::PropagateActivation(bool wasActive)
{
    const bool isActive = IsActiveInHierarchy();
    if (wasActive == isActive)
        return;
    if (isActive)
        NotifyActivated();
    else
        NotifyDeactivated();
}

// Callers make sure the object is active in the hierarchy. Awake also reaches disabled behaviours,
// while OnEnable waits until they are enabled.
void GameObject::NotifyActivated()
{
    // Index loops: a notification may add behaviours or children.
    for (std::size_t i = 0; i < behaviours.size(); ++i)
    {
        // Adding behaviours may move the list's storage, but not the behaviours it points to, so
        // this pointer stays good. Those added during the loop were already notified by Attach,
        // and their flags keep them from being notified again.
        Behaviour* b = behaviours[i].get();
        if (!b->hasAwoken)
        {
            b->hasAwoken = true;
            b->Awake();
        }
        // Awake or an earlier OnEnable may have switched the object off again.
        if (!IsActiveInHierarchy())
            return;
        if (b->isEnabled && !b->isReceivingUpdates)
        {
            World::BeginReceiving(b);
            b->OnEnable();
            if (!IsActiveInHierarchy())
                return;
        }
    }
    // A child whose own flag is off stays inactive, and so does everything below it.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->isActiveSelf && !children[i]->isDestroyed)
            children[i]->NotifyActivated();
}

void GameObject::NotifyDeactivated()
{
    // Routines of this object stop before its behaviours hear OnDisable; those of the children
    // stop as the walk reaches them.
    Routines::StopOwnedBy(this);
    for (std::size_t i = 0; i < behaviours.size(); ++i)
    {
        Behaviour* b = behaviours[i].get();
        if (b->isReceivingUpdates)
        {
            World::EndReceiving(b);
            b->OnDisable();
        }
    }
    // No check of the child's own flag is needed: behaviours that were already inactive are not
    // receiving updates and get no second OnDisable.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->NotifyDeactivated();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition)
{
    if (newParent == parent)
        return;
    // A loop in the tree would make every walk up the parents endless.
    for (const GameObject* p = newParent; p; p = p->parent)
        TORVANE_ASSERT(p != this, "an object cannot be parented under itself or its descendant");
    // Activity and world placement must be read while the old parent is still linked. Moving under
    // an inactive parent then shows up as a change and sends OnDisable.
    const bool wasActive = IsActiveInHierarchy();
    const Vec3 world = transform.Position();
    const float worldRotation = transform.RotationDegrees();
    if (parent)
        std::erase(parent->children, this);
    parent = newParent;
    if (parent)
        parent->children.push_back(this);
    if (keepWorldPosition)
    {
        // World (5, 0) under a plain parent at (3, 0) becomes local (2, 0). Rotation is kept as
        // well, but the local scale is left alone, so the world scale may change.
        transform.SetPosition(world);
        transform.SetRotationDegrees(worldRotation);
    }
    PropagateActivation(wasActive);
}

GameObject* GameObject::FindChild(std::string_view childName) const
{
    for (GameObject* c : children)
        if (c->name == childName)
            return c;
    return nullptr;
}

Behaviour* GameObject::AddBehaviour(std::unique_ptr<Behaviour> behaviour)
{
    Behaviour* raw = behaviour.get();
    Attach(std::move(behaviour));
    return raw;
}

// Takes ownership and registers the behaviour with the world, but sends no notification; CloneTree
// relies on this to finish the tree first.
void GameObject::AttachSilently(std::unique_ptr<Behaviour> behaviour)
{
    TORVANE_ASSERT(behaviour != nullptr, "adding a null behaviour");
    lastComponentType = nullptr; // a new behaviour may answer what was asked before
    behaviour->owner = this;
    World::RegisterBehaviour(behaviour.get());
    behaviours.push_back(std::move(behaviour));
}

void GameObject::Attach(std::unique_ptr<Behaviour> behaviour)
{
    Behaviour* b = behaviour.get();
    AttachSilently(std::move(behaviour));
    // On an inactive object Awake is left to NotifyActivated.
    if (!IsActiveInHierarchy())
        return;
    // Set before the call: if Awake switches the object off and on again, NotifyActivated must not
    // run Awake a second time.
    b->hasAwoken = true;
    b->Awake();
    // Awake may have disabled the behaviour, switched the object off, or already caused OnEnable
    // by toggling either, so all three are checked again.
    if (b->isEnabled && IsActiveInHierarchy() && !b->isReceivingUpdates)
    {
        World::BeginReceiving(b);
        b->OnEnable();
    }
}

} // namespace engine
