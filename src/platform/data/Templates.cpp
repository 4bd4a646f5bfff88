/*
 * Turns JSON into template objects: a document is walked from the root down, each object gets its
 * own fields, then its behaviours from factories looked up by type name, then its children the
 * same way. The factory table is shared by the whole process and has to be filled before a
 * template is built, or its behaviour types are reported as unknown. Problems collect in the
 * reader while the walk goes on, so one load can report several, and a single error discards the
 * finished tree.
 */
#include "platform/data/Templates.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/physics/Physics2D.h"

#include <fmt/format.h>

#include <map>

namespace engine
{

namespace
{
std::map<std::string, BehaviourFactory, std::less<>>& Factories()
{
    // Created on the first call, so registration works however early it runs. The transparent
    // std::less<> lets Find search with a string_view without building a std::string.
    static std::map<std::string, BehaviourFactory, std::less<>> factories;
    return factories;
}

const EnumName<BodyType> BODY_TYPE_NAMES[] = {
    {BodyType::DYNAMIC, "DYNAMIC"},
    {BodyType::KINEMATIC, "KINEMATIC"},
    {BodyType::STATIC, "STATIC"},
};

std::unique_ptr<Behaviour> MakeRigidbody2D(JsonReader& r)
{
    // The new component's own values serve as fallbacks for the optional fields, so defaults stay
    // in the component; only bodyType names its default here.
    auto b = std::make_unique<Rigidbody2D>();
    b->bodyType = r.Enum("bodyType", std::span(BODY_TYPE_NAMES), BodyType::DYNAMIC);
    b->linearDrag = r.Float("linearDrag", b->linearDrag);
    b->gravityScale = r.Float("gravityScale", b->gravityScale);
    b->isRotationFixed = r.Bool("isRotationFixed", b->isRotationFixed);
    b->isBullet = r.Bool("isBullet", b->isBullet);
    b->massKg = r.Float("massKg", b->massKg);
    b->hasContactResponse = r.Bool("hasContactResponse", b->hasContactResponse);
    // Zero passes. On an error the behaviour is still returned, because a factory must not give
    // null; FromJson drops the tree later.
    if (b->linearDrag < 0.f || b->massKg < 0.f)
        r.AddError("linearDrag and massKg must not be negative");
    return b;
}

std::unique_ptr<Behaviour> MakeBoxCollider2D(JsonReader& r)
{
    auto b = std::make_unique<BoxCollider2D>();
    b->size = r.Vec2("size", b->size);
    b->offset = r.Vec2("offset", b->offset);
    b->isTrigger = r.Bool("isTrigger", b->isTrigger);
    b->density = r.Float("density", b->density);
    b->friction = r.Float("friction", b->friction);
    // Collision filters are 16-bit masks: a larger number would silently wrap to other categories.
    auto readBits = [&r](std::string_view key, std::uint16_t fallback) -> std::uint16_t
    {
        // Read as a full int so the range check comes before the narrowing cast: 65536 would
        // become 0 and -1 would become 65535.
        const int value = r.Int(key, fallback);
        if (value < 0 || value > 0xFFFF)
        {
            r.AddError(key, "expected a 16-bit mask from 0 to 65535");
            return fallback;
        }
        return static_cast<std::uint16_t>(value);
    };
    b->categoryBits = readBits("categoryBits", b->categoryBits);
    b->maskBits = readBits("maskBits", b->maskBits);
    // Either side is enough to fail: 2 by 0 is refused just like 0 by 0.
    if (b->size.x <= 0.f || b->size.y <= 0.f)
        r.AddError("size", "a collider needs a positive size");
    return b;
}

std::unique_ptr<Behaviour> MakeSetInActiveAfterTime(JsonReader& r)
{
    auto b = std::make_unique<SetInActiveAfterTime>();
    // The wait has no fallback, unlike the optional fields of the physics factories.
    b->secondsToWait = r.RequireFloat("secondsToWait");
    return b;
}

std::unique_ptr<Behaviour> MakeSetInActiveAfterTimeOnDemand(JsonReader& r)
{
    auto b = std::make_unique<SetInActiveAfterTimeOnDemand>();
    b->secondsToWait = r.RequireFloat("secondsToWait");
    return b;
}

// Builds `object` and its children; `objectCount` counts the tree's objects so far, for the limit.
void Build(JsonReader& r, GameObject* object, int& objectCount)
{
    object->SetTag(r.String("tag", ""));
    object->SetActive(r.Bool("active", true));
    Transform& t = object->GetTransform();
    t.SetLocalPosition(r.Vec3("position", {}));
    t.SetLocalRotationDegrees(r.Float("rotation", 0.f));
    t.SetLocalScale(r.Vec3("scale", {1.f, 1.f, 1.f}));
    std::vector<JsonReader> behaviours = r.Array("behaviours");
    // Checked before any behaviour is made: 64 pass, 65 are refused, and the return skips this
    // object's children too.
    if (behaviours.size() > static_cast<std::size_t>(Templates::MAX_BEHAVIOURS_PER_OBJECT))
    {
        r.AddError("behaviours", fmt::format("{} behaviours on one object; the limit is {}", behaviours.size(),
                                             Templates::MAX_BEHAVIOURS_PER_OBJECT));
        return;
    }
    for (JsonReader& br : behaviours)
    {
        const std::string type = br.RequireString("type");
        if (type.empty())
            continue;
        const BehaviourFactory factory = BehaviourRegistry::Find(type);
        if (!factory)
        {
            br.AddError("type", fmt::format("unknown behaviour type '{}'", type));
            // Carries on with the next entry so that further mistakes in the same list are
            // reported in one pass.
            continue;
        }
        object->AddBehaviour(factory(br));
    }
    for (JsonReader& cr : r.Array("children"))
    {
        // The root already counts as 1, so the 4096th object is still built and the 4097th is
        // refused. The return ends only this object's list; an enclosing list with more children
        // goes on counting and reports the limit again.
        if (++objectCount > Templates::MAX_OBJECTS)
        {
            cr.AddError(fmt::format("the template has more than {} objects (the limit for one template)",
                                    Templates::MAX_OBJECTS));
            return;
        }
        // The child is created under its parent before it is filled in. Passing the same counter
        // down makes the limit cover the whole tree, not one level.
        GameObject* child = GameObject::Create(cr.String("name", "child"), object);
        Build(cr, child, objectCount);
    }
}
} // namespace

void BehaviourRegistry::Register(std::string_view type, BehaviourFactory factory)
{
    TORVANE_ASSERT(factory != nullptr, "a behaviour kind needs a factory");
    // The insertion stays outside the assertion so it happens whatever the macro does with its
    // condition. emplace leaves an existing entry alone, so a duplicate never replaces the first
    // factory.
    const bool isNew = Factories().emplace(std::string(type), factory).second;
    TORVANE_ASSERT(isNew, "behaviour type registered twice");
}

BehaviourFactory BehaviourRegistry::Find(std::string_view type)
{
    const auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : it->second;
}

std::vector<std::string> BehaviourRegistry::Types()
{
    std::vector<std::string> names;
    // std::map iterates in key order, which is what sorts the result; capitals come before
    // lower-case letters.
    for (const auto& [name, factory] : Factories())
        names.push_back(name);
    return names;
}

void RegisterPlatformBehaviours()
{
    // One name stands for the whole list, so Rigidbody2D must stay in it; without this test a
    // second call would trip the duplicate assertion in Register.
    if (BehaviourRegistry::Find("Rigidbody2D"))
        return;
    BehaviourRegistry::Register("Rigidbody2D", &MakeRigidbody2D);
    BehaviourRegistry::Register("BoxCollider2D", &MakeBoxCollider2D);
    BehaviourRegistry::Register("SetInActiveAfterTime", &MakeSetInActiveAfterTime);
    BehaviourRegistry::Register("SetInActiveAfterTimeOnDemand", &MakeSetInActiveAfterTimeOnDemand);
}

GameObject* Templates::FromJson(const Json& document, std::string_view fileName, std::string_view defaultName,
                                std::vector<std::string>* errors,
                                std::span<const std::string_view> callerKeys)
{
    JsonReader r(document, fileName);
    // Tested before the root object is created, so this exit has nothing to destroy.
    if (!document.IsObject())
    {
        r.AddError("a template must be a JSON object");
        if (errors)
            errors->insert(errors->end(), r.GetErrors().begin(), r.GetErrors().end());
        r.LogMessages();
        return nullptr;
    }
    GameObject* object = GameObject::CreateTemplate(r.String("name", defaultName));
    // The values are discarded: reading a key is what keeps WarnUnknownKeys from flagging it, so
    // this has to come before that call, as does Build.
    for (std::string_view key : callerKeys)
        r.Raw(key);
    int objectCount = 1;
    Build(r, object, objectCount);
    r.WarnUnknownKeys();
    r.LogMessages();
    if (r.HasErrors())
    {
        if (errors)
            errors->insert(errors->end(), r.GetErrors().begin(), r.GetErrors().end());
        // The scene owns the object, so returning null alone would leave the half-built tree
        // there.
        GameObject::Destroy(object);
        return nullptr;
    }
    return object;
}

GameObject* Templates::Load(std::string_view path)
{
    JsonResult parsed = Assets::LoadJson(path);
    if (!parsed.IsOk())
    {
        LogError(parsed.error);
        return nullptr;
    }
    const std::size_t slash = path.find_last_of('/');
    // "effects/Blood" gives "Blood", and a path without a slash is used whole. The name matters
    // only when the document has none of its own.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return FromJson(parsed.value, fmt::format("{}.json", path), name);
}

} // namespace engine
