// Skeleton file loader. The file is read once into plain structs; every name an animation or slot refers
// to becomes an index here, so nothing looks a string up while the game runs. Any bad value stops
// the load with a message that names the file, the JSON path of the value and what was expected.
// The file format is described in docs/animation-format.md.

#include "platform/animation/Animation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/FileContents.h"
#include "platform/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace engine
{

namespace
{

using Json = nlohmann::ordered_json;

/// Thrown inside the loader only; Load() turns it into its error text.
struct LoadFailure
{
    // Complete text for the caller, with file name, JSON path and expectation already in it; Load
    // copies it to its error output unchanged.
    std::string message;
};

// Gives a value's JSON type and text for an error message, cut short so that a large object or
// array does not flood it. Up to 40 bytes are kept whole; a longer text keeps its first 37 and
// gains "...", which makes 40 again.
std::string Describe(const Json& value)
{
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return fmt::format("{} {}", value.type_name(), text);
}

} // namespace

/// Reads one skeleton file into a SkeletonData. Lives in this file only.
class SkeletonDataLoader
{
public:
    // Keeps references to both arguments, so the data and the file name must outlive the loader.
    // Load meets this with a temporary loader that lives for one Read call.
    SkeletonDataLoader(SkeletonData& data_, const std::string& fileName_) : data(data_), fileName(fileName_)
    {
    }

    // Fills the data in dependency order: slots look up bones, skins look up slots, and animations
    // look up bones, slots, attachment names and events. A section must therefore be complete
    // before another that refers to it is read. Only "bones" is mandatory. A failure leaves by
    // exception with the data half filled, and Load then discards it.
    void Read(const Json& root)
    {
        ExpectObject(root, "");
        WarnUnknownKeys(root, "", {"bones", "slots", "skins", "events", "animations"});
        ReadBones(Required(root, "bones", ""), "bones");
        if (root.contains("slots"))
            ReadSlots(root["slots"], "slots");
        if (root.contains("events"))
            ReadEvents(root["events"], "events");
        if (root.contains("skins"))
            ReadSkins(root["skins"], "skins");
        // Runs even when the file has no skins, because this step also creates the empty default
        // skin and sets defaultSkin.
        FinishSkins();
        // Has to wait until here because the slots' attachment name lists are built while the
        // skins are read. Without a "slots" key data.slots is empty too, so the empty array is
        // never indexed.
        ResolveSetupAttachments(root.contains("slots") ? root["slots"] : Json::array());
        if (root.contains("animations"))
            ReadAnimations(root["animations"], "animations");
    }

private:
    // --- error helpers -------------------------------------------------------------------------

    [[noreturn]] void Fail(const std::string& path, const std::string& what) const
    {
        // An empty path stands for the root object. File "a.json", path "bones[2].x" and the text
        // "missing required key" give "a.json: bones[2].x: missing required key".
        throw LoadFailure{fmt::format("{}: {}: {}", fileName, path.empty() ? "(top level)" : path, what)};
    }

    // Adds an object key to a JSON path without a leading dot at the root: "" and "bones" give
    // "bones", while "bones[0]" and "name" give "bones[0].name".
    static std::string Join(const std::string& path, std::string_view key)
    {
        return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
    }

    static std::string Index(const std::string& path, std::size_t i)
    {
        return fmt::format("{}[{}]", path, i);
    }

    void ExpectObject(const Json& value, const std::string& path) const
    {
        if (!value.is_object())
            Fail(path, fmt::format("expected an object, got {}", Describe(value)));
    }

    void ExpectArray(const Json& value, const std::string& path) const
    {
        if (!value.is_array())
            Fail(path, fmt::format("expected an array, got {}", Describe(value)));
    }

    // Returns a reference into the parsed document, valid as long as the root held by Load. Only
    // presence is checked, so the caller still has to test the type.
    const Json& Required(const Json& object, const char* key, const std::string& path) const
    {
        auto it = object.find(key);
        if (it == object.end())
            Fail(Join(path, key), "missing required key");
        return *it;
    }

    // An unknown key does not stop the load, so a misspelt optional key shows up as a warning and
    // a default value. The known list has to name every key the caller reads, or correct files
    // would cause warnings.
    void WarnUnknownKeys(const Json& object, const std::string& path,
                         std::initializer_list<std::string_view> known) const
    {
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                LogWarning(fmt::format("{}: {}: unknown key ignored", fileName, Join(path, it.key())));
        }
    }

    // The float, point, colour and curve readers all pass through this check, so no infinity or
    // NaN from a file gets into the skeleton. Integers are accepted as numbers; a quoted "1" is
    // not.
    float ToFloat(const Json& value, const std::string& path) const
    {
        if (!value.is_number())
            Fail(path, fmt::format("expected a finite number, got {}", Describe(value)));
        // Numbers are single precision in the game; a value that overflows a float is as bad as infinity.
        const float result = value.get<float>();
        if (!std::isfinite(result))
            Fail(path,
                 fmt::format("expected a finite number, got {} (out of range for a float)", value.dump()));
        return result;
    }

    // Only a missing key gives the fallback. A key that is present must hold a number, so an
    // explicit null fails.
    float ReadFloat(const Json& object, const char* key, const std::string& path, float fallback) const
    {
        auto it = object.find(key);
        return it == object.end() ? fallback : ToFloat(*it, Join(path, key));
    }

    // Zero passes. The fallback goes through the same test, so callers must give one that is not
    // negative.
    float ReadNonNegative(const Json& object, const char* key, const std::string& path, float fallback) const
    {
        const float value = ReadFloat(object, key, path, fallback);
        if (value < 0.f)
            Fail(Join(path, key), fmt::format("expected a number >= 0, got {}", value));
        return value;
    }

    // isRequired decides whether a missing key fails or yields the fallback. A present key of
    // another type fails in both cases, and an empty string counts as a value.
    std::string ReadString(const Json& object, const char* key, const std::string& path, bool isRequired,
                           const std::string& fallback = {}) const
    {
        auto it = object.find(key);
        if (it == object.end())
        {
            if (isRequired)
                Fail(Join(path, key), "missing required key");
            return fallback;
        }
        if (!it->is_string())
            Fail(Join(path, key), fmt::format("expected a string, got {}", Describe(*it)));
        return it->get<std::string>();
    }

    bool ReadBool(const Json& object, const char* key, const std::string& path, bool fallback) const
    {
        auto it = object.find(key);
        if (it == object.end())
            return fallback;
        if (!it->is_boolean())
            Fail(Join(path, key), fmt::format("expected true or false, got {}", Describe(*it)));
        return it->get<bool>();
    }

    int ReadInt(const Json& object, const char* key, const std::string& path, int fallback) const
    {
        auto it = object.find(key);
        if (it == object.end())
            return fallback;
        // Only numbers written without fraction or exponent count as integers to the JSON library,
        // so 2.0 fails here although its value is whole.
        if (!it->is_number_integer())
            Fail(Join(path, key), fmt::format("expected an integer, got {}", Describe(*it)));
        // Checked as a double so that huge unsigned values cannot wrap into range.
        const double value = it->get<double>();
        // 4294967297 would turn into 1 if cut to 32 bits; as a double it is plainly above
        // 2147483647 and fails. A double holds every 32-bit integer exactly, so both limits
        // themselves still pass.
        if (value < static_cast<double>(INT32_MIN) || value > static_cast<double>(INT32_MAX))
            Fail(Join(path, key), fmt::format("expected a 32-bit integer, got {}", it->dump()));
        return static_cast<int>(it->get<std::int64_t>());
    }

    Vec2 ToPoint(const Json& value, const std::string& path) const
    {
        if (!value.is_array() || value.size() != 2)
            Fail(path, fmt::format("expected a point [x, y], got {}", Describe(value)));
        return {ToFloat(value[0], Index(path, 0)), ToFloat(value[1], Index(path, 1))};
    }

    Color ToColor(const Json& value, const std::string& path) const
    {
        if (!value.is_array() || (value.size() != 3 && value.size() != 4))
            Fail(path,
                 fmt::format("expected a colour [r, g, b] or [r, g, b, a] with components in [0, 1], got {}",
                             Describe(value)));
        // Starts at 1 so that a colour without alpha is opaque: [1, 0, 0] becomes 1, 0, 0, 1.
        float parts[4] = {1.f, 1.f, 1.f, 1.f};
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            parts[i] = ToFloat(value[i], Index(path, i));
            if (parts[i] < 0.f || parts[i] > 1.f)
                Fail(Index(path, i), fmt::format("expected a colour component in [0, 1], got {}", parts[i]));
        }
        return {parts[0], parts[1], parts[2], parts[3]};
    }

    // Slot colours are multiplied into the attachment's, so white as the default leaves those
    // unchanged.
    Color ReadColor(const Json& object, const char* key, const std::string& path) const
    {
        auto it = object.find(key);
        return it == object.end() ? Color::White() : ToColor(*it, Join(path, key));
    }

    // --- bones, slots, events ------------------------------------------------------------------

    void ReadBones(const Json& list, const std::string& path)
    {
        ExpectArray(list, path);
        if (list.empty())
            Fail(path, "expected at least one bone");
        // Tested before the loop, so an oversized list is refused before any bone is stored. 256
        // bones pass and 257 fail.
        if (list.size() > static_cast<std::size_t>(SkeletonData::MAX_BONES))
            Fail(path, fmt::format("{} bones; a skeleton has at most {}", list.size(), SkeletonData::MAX_BONES));
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            const Json& item = list[i];
            ExpectObject(item, at);
            WarnUnknownKeys(item, at,
                            {"name", "parent", "length", "x", "y", "rotationDegrees", "scaleX", "scaleY"});
            BoneData bone;
            bone.name = ReadString(item, "name", at, true);
            bone.index = static_cast<int>(i);
            // Parents, slots and animations refer to bones by name, so a name must mean one bone.
            // Without this test emplace would quietly keep the first index and the second bone
            // could not be reached by name.
            if (data.boneIndexByName.count(bone.name) != 0)
                Fail(Join(at, "name"), fmt::format("bone name \"{}\" is used twice", bone.name));
            // Without this key the parent stays -1 and the bone is a root; more than one root is
            // accepted.
            if (item.contains("parent"))
            {
                const std::string parentName = ReadString(item, "parent", at, true);
                // The map holds only bones read so far, and this one is added further down, so a
                // bone that names itself or a later bone fails here. That gives every bone a
                // parent index below its own and rules out cycles, which lets other code go
                // through the list once from front to back.
                auto found = data.boneIndexByName.find(parentName);
                if (found == data.boneIndexByName.end())
                    Fail(Join(at, "parent"),
                         fmt::format("expected the name of a bone listed earlier, got \"{}\"", parentName));
                bone.parent = found->second;
            }
            // Length is the only bone value held to 0 or more; positions, angles and scales may be
            // negative.
            bone.length = ReadNonNegative(item, "length", at, 0.f);
            bone.x = ReadFloat(item, "x", at, 0.f);
            bone.y = ReadFloat(item, "y", at, 0.f);
            bone.rotationDegrees = ReadFloat(item, "rotationDegrees", at, 0.f);
            bone.scaleX = ReadFloat(item, "scaleX", at, 1.f);
            bone.scaleY = ReadFloat(item, "scaleY", at, 1.f);
            // Must come before the move below, after which bone.name no longer has a dependable
            // value.
            data.boneIndexByName.emplace(bone.name, bone.index);
            data.bones.push_back(std::move(bone));
        }
    }

    // Turns a name from the file into an index and fails on -1, so callers can store the result
    // untested. The path says where the name stands in the file, for the message.
    int BoneByName(const std::string& name, const std::string& path) const
    {
        const int index = data.FindBoneIndex(name);
        if (index < 0)
            Fail(path, fmt::format("unknown bone \"{}\"", name));
        return index;
    }

    // Slot names appear as object keys in skins and animations, so the path passed in is that of
    // the key itself. It needs ReadSlots to have run; in a file without slots every name fails.
    int SlotByName(const std::string& name, const std::string& path) const
    {
        const int index = data.FindSlotIndex(name);
        if (index < 0)
            Fail(path, fmt::format("unknown slot \"{}\"", name));
        return index;
    }

    void ReadSlots(const Json& list, const std::string& path)
    {
        ExpectArray(list, path);
        if (list.size() > static_cast<std::size_t>(SkeletonData::MAX_SLOTS))
            Fail(path, fmt::format("{} slots; a skeleton has at most {}", list.size(), SkeletonData::MAX_SLOTS));
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            const Json& item = list[i];
            ExpectObject(item, at);
            WarnUnknownKeys(item, at, {"name", "bone", "color", "attachment"});
            SlotData slot;
            slot.name = ReadString(item, "name", at, true);
            // The array position becomes the index and also the place in the set-up draw order, so
            // reordering slots in the file changes what covers what.
            slot.index = static_cast<int>(i);
            if (data.slotIndexByName.count(slot.name) != 0)
                Fail(Join(at, "name"), fmt::format("slot name \"{}\" is used twice", slot.name));
            slot.bone = BoneByName(ReadString(item, "bone", at, true), Join(at, "bone"));
            slot.color = ReadColor(item, "color", at);
            // Null and a missing key mean the same and leave setupAttachment at -1. The returned
            // text is dropped, but the check matters: ResolveSetupAttachments later takes the
            // string without testing its type.
            if (item.contains("attachment") && !item["attachment"].is_null())
                ReadString(item, "attachment", at, true); // type check now; resolved once skins are read
            data.slotIndexByName.emplace(slot.name, slot.index);
            data.slots.push_back(std::move(slot));
        }
    }

    void ReadEvents(const Json& object, const std::string& path)
    {
        // Each key is an event name and its value an object of defaults, all optional. The whole
        // list must be in place before animations are read, because their event keys keep pointers
        // to elements of data.events, and growth of that vector would leave them dangling.
        ExpectObject(object, path);
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            const std::string at = Join(path, it.key());
            ExpectObject(*it, at);
            WarnUnknownKeys(*it, at, {"int", "float", "string"});
            EventData event;
            event.name = it.key();
            event.intValue = ReadInt(*it, "int", at, 0);
            event.floatValue = ReadFloat(*it, "float", at, 0.f);
            event.stringValue = ReadString(*it, "string", at, false);
            // The size before the push is the index this event is about to get.
            data.eventIndexByName.emplace(event.name, static_cast<int>(data.events.size()));
            data.events.push_back(std::move(event));
        }
    }

    // --- skins and attachments -----------------------------------------------------------------

    AttachmentShape ReadShape(const Json& item, const std::string& path, int depth) const
    {
        ExpectObject(item, path);
        // An attachment's own shape has depth 0 and each enclosing group adds 1, so depth 16 still
        // loads and 17 fails. The limit bounds the recursion, and with it the stack a deeply
        // nested file can use.
        if (depth > 16)
            Fail(path, "groups nest deeper than 16 levels");
        AttachmentShape shape;
        const std::string kind = ReadString(item, "kind", path, true);
        // These two fields are read for every kind, so each branch below has to repeat their keys
        // in its known list.
        shape.color = ReadColor(item, "color", path);
        shape.isTeamTinted = ReadBool(item, "isTeamTinted", path, false);
        if (kind == "stroke")
        {
            WarnUnknownKeys(item, path,
                            {"kind", "color", "isTeamTinted", "from", "to", "width", "hasRoundCaps"});
            shape.kind = ShapeKind::STROKE;
            shape.from = ToPoint(Required(item, "from", path), Join(path, "from"));
            shape.to = ToPoint(Required(item, "to", path), Join(path, "to"));
            shape.width = ReadNonNegative(item, "width", path, 0.f);
            // ReadNonNegative has taken a missing width as 0, which cannot be told from a written
            // 0, so presence is tested separately. A written 0 is accepted.
            if (!item.contains("width"))
                Fail(Join(path, "width"), "missing required key");
            shape.hasRoundCaps = ReadBool(item, "hasRoundCaps", path, true);
        }
        else if (kind == "disc")
        {
            WarnUnknownKeys(item, path, {"kind", "color", "isTeamTinted", "centre", "radius"});
            shape.kind = ShapeKind::DISC;
            shape.centre = item.contains("centre") ? ToPoint(item["centre"], Join(path, "centre")) : Vec2{};
            // The radius is mandatory although the centre may be left out; as with width, the
            // fallback alone would hide a missing key.
            if (!item.contains("radius"))
                Fail(Join(path, "radius"), "missing required key");
            shape.radius = ReadNonNegative(item, "radius", path, 0.f);
        }
        else if (kind == "polygon")
        {
            WarnUnknownKeys(item, path, {"kind", "color", "isTeamTinted", "points"});
            shape.kind = ShapeKind::POLYGON;
            const std::string at = Join(path, "points");
            const Json& points = Required(item, "points", path);
            ExpectArray(points, at);
            // Fewer than three points enclose no area. Only the count is checked, not whether the
            // outline is convex or crosses itself.
            if (points.size() < 3)
                Fail(at, fmt::format("expected at least 3 points, got {}", points.size()));
            for (std::size_t i = 0; i < points.size(); ++i)
                shape.points.push_back(ToPoint(points[i], Index(at, i)));
        }
        else if (kind == "group")
        {
            WarnUnknownKeys(item, path, {"kind", "color", "isTeamTinted", "shapes"});
            shape.kind = ShapeKind::GROUP;
            const std::string at = Join(path, "shapes");
            const Json& shapes = Required(item, "shapes", path);
            ExpectArray(shapes, at);
            // Children are stored in file order, which is their drawing order. An empty list is
            // accepted and gives a group without shapes. The path grows with each level, as in
            // "shapes[0].shapes[2]", so a message points at the exact nested shape.
            for (std::size_t i = 0; i < shapes.size(); ++i)
                shape.shapes.push_back(ReadShape(shapes[i], Index(at, i), depth + 1));
        }
        else
        {
            Fail(Join(path, "kind"),
                 fmt::format("expected \"stroke\", \"disc\", \"polygon\" or \"group\", got \"{}\"", kind));
        }
        return shape;
    }

    // Gives the name's index in the slot's list and appends the name if it is new, so equal names
    // in different skins share one index. If one skin offers "sword" and "axe" for a slot and the
    // next "axe" and "bow", they get 0 and 1, then 1 and 2. This lets a set-up value or animation
    // key hold one index that works with any skin. Names are never removed or reordered, so
    // indices given out earlier stay right.
    int AddAttachmentName(int slotIndex, const std::string& name)
    {
        auto& names = data.slots[static_cast<std::size_t>(slotIndex)].attachmentNames;
        auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end())
            return static_cast<int>(it - names.begin());
        names.push_back(name);
        return static_cast<int>(names.size()) - 1;
    }

    // Walks three nested objects, keyed by skin, slot and attachment name, with a shape at the
    // bottom. The keys are names, so there is no unknown-key warning; a slot name that does not
    // exist fails. The bySlot tables are left empty because a later skin can still add names to a
    // slot, and FinishSkins builds them once the lists are final.
    void ReadSkins(const Json& object, const std::string& path)
    {
        ExpectObject(object, path);
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            const std::string skinPath = Join(path, it.key());
            ExpectObject(*it, skinPath);
            auto skin = std::make_unique<Skin>();
            skin->name = it.key();
            for (auto slotIt = it->begin(); slotIt != it->end(); ++slotIt)
            {
                const std::string slotPath = Join(skinPath, slotIt.key());
                const int slotIndex = SlotByName(slotIt.key(), slotPath);
                ExpectObject(*slotIt, slotPath);
                for (auto attIt = slotIt->begin(); attIt != slotIt->end(); ++attIt)
                {
                    auto attachment = std::make_unique<Attachment>();
                    attachment->name = attIt.key();
                    attachment->slot = slotIndex;
                    attachment->shape = ReadShape(*attIt, Join(slotPath, attIt.key()), 0);
                    attachment->nameIndex = AddAttachmentName(slotIndex, attachment->name);
                    skin->attachments.push_back(std::move(attachment));
                }
            }
            data.skins.push_back(std::move(skin));
        }
    }

    // Builds each skin's look-up table from the slots' final name lists, not from what the skin
    // itself offers, so every skin has the same layout. For a slot with three names, a skin that
    // offers only the second gets null, pointer, null. Adding an attachment name after this step
    // would leave the tables too short.
    void FinishSkins()
    {
        // DefaultSkin() dereferences defaultSkin without a test, so a skin of this name has to
        // exist by the time loading ends.
        if (data.FindSkin("default") == nullptr)
        {
            auto empty = std::make_unique<Skin>();
            empty->name = "default";
            data.skins.push_back(std::move(empty));
        }
        for (auto& skin : data.skins)
        {
            skin->bySlot.resize(data.slots.size());
            for (std::size_t s = 0; s < data.slots.size(); ++s)
                skin->bySlot[s].assign(data.slots[s].attachmentNames.size(), nullptr);
            // The table stores plain pointers to attachments that the skin owns. They stay valid
            // because each attachment is a heap object of its own, which does not move when the
            // owning vector does.
            for (const auto& attachment : skin->attachments)
                skin->bySlot[static_cast<std::size_t>(attachment->slot)]
                            [static_cast<std::size_t>(attachment->nameIndex)] = attachment.get();
            if (skin->name == "default")
                data.defaultSkin = skin.get();
        }
    }

    // Goes through data.slots and the JSON array in step. Index i means the same slot in both,
    // because ReadSlots stores exactly one slot per element or fails.
    void ResolveSetupAttachments(const Json& slots)
    {
        for (std::size_t i = 0; i < data.slots.size(); ++i)
        {
            const Json& item = slots[i];
            if (!item.contains("attachment") || item["attachment"].is_null())
                continue;
            const std::string name = item["attachment"].get<std::string>();
            // It is enough that some skin offers the name. A skin without it still has a null
            // entry at this index, so users of the set-up pose must expect null from
            // GetAttachment.
            const int nameIndex = data.FindAttachmentNameIndex(static_cast<int>(i), name);
            if (nameIndex < 0)
                Fail(Join(Index("slots", i), "attachment"),
                     fmt::format("no skin has an attachment \"{}\" for slot \"{}\"", name,
                                 data.slots[i].name));
            data.slots[i].setupAttachment = nameIndex;
        }
    }

    // --- animations ----------------------------------------------------------------------------

    Curve ReadCurve(const Json& key, const std::string& path) const
    {
        // The untouched default is returned both for a missing key and for "linear", so the two
        // mean the same.
        Curve curve;
        auto it = key.find("curve");
        if (it == key.end())
            return curve;
        const std::string at = Join(path, "curve");
        if (it->is_string())
        {
            const std::string kind = it->get<std::string>();
            if (kind == "linear")
                return curve;
            if (kind == "stepped")
            {
                curve.kind = CurveKind::STEPPED;
                return curve;
            }
            Fail(at,
                 fmt::format("expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2], got \"{}\"", kind));
        }
        // Exactly four numbers are needed: two control points, x before y.
        if (!it->is_array() || it->size() != 4)
            Fail(at, fmt::format("expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2], got {}",
                                 Describe(*it)));
        curve.kind = CurveKind::BEZIER;
        curve.cx1 = ToFloat((*it)[0], Index(at, 0));
        curve.cy1 = ToFloat((*it)[1], Index(at, 1));
        curve.cx2 = ToFloat((*it)[2], Index(at, 2));
        curve.cy2 = ToFloat((*it)[3], Index(at, 3));
        // Both control points' x values are held to [0, 1] so that time cannot run backwards along
        // the curve and each moment has a single value. The y values are free, so [0.3, -0.5, 0.7,
        // 1.5] is accepted and can overshoot at both ends.
        if (curve.cx1 < 0.f || curve.cx1 > 1.f)
            Fail(Index(at, 0), fmt::format("expected cx1 in [0, 1], got {}", curve.cx1));
        if (curve.cx2 < 0.f || curve.cx2 > 1.f)
            Fail(Index(at, 2), fmt::format("expected cx2 in [0, 1], got {}", curve.cx2));
        return curve;
    }

    /// Reads a key's time and checks it does not go back in time from the previous key.
    float ReadKeyTime(const Json& key, const std::string& path, float previousSeconds, float& lastSeen) const
    {
        // Tested first because the fallback of 0 below would turn a forgotten time into a key at
        // the start.
        if (!key.contains("time"))
            Fail(Join(path, "time"), "missing required key");
        const float time = ReadNonNegative(key, "time", path, 0.f);
        // Equal times pass, so 0.5, 0.5, 0.8 loads while 0.5, 0.4 fails. The first key of a list
        // is compared with 0.
        if (time < previousSeconds)
            Fail(Join(path, "time"), fmt::format("expected keys in time order: {} comes after a key at {}",
                                                 time, previousSeconds));
        // Collects the latest time over all the animation's timelines and events, not just this
        // list; ReadAnimations derives or checks the duration with it.
        lastSeen = std::max(lastSeen, time);
        return time;
    }

    // Every bone, attachment and colour timeline gets its keys through here, so a stored timeline
    // has at least one key. Event lists do not use it and may be empty.
    const Json& KeyList(const Json& value, const std::string& path) const
    {
        ExpectArray(value, path);
        if (value.empty())
            Fail(path, "expected at least one key");
        return value;
    }

    // Adds one timeline for each bone and kind that the file has, so a bone with "rotate" and
    // "scale" yields two. For one bone they are stored as rotate, translate, scale, whatever their
    // order in the file. The lastKey argument is passed on to ReadKeyTime and carries the latest
    // time back to the caller.
    void ReadBoneTimelines(Animation& animation, const Json& object, const std::string& path,
                           float& lastKey) const
    {
        ExpectObject(object, path);
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            const std::string bonePath = Join(path, it.key());
            const int bone = BoneByName(it.key(), bonePath);
            ExpectObject(*it, bonePath);
            WarnUnknownKeys(*it, bonePath, {"rotate", "translate", "scale"});
            struct Kind
            {
                const char* key;
                BoneTimelineKind kind;
            };
            for (const Kind kind :
                 {Kind{"rotate", BoneTimelineKind::ROTATE}, Kind{"translate", BoneTimelineKind::TRANSLATE},
                  Kind{"scale", BoneTimelineKind::SCALE}})
            {
                if (!it->contains(kind.key))
                    continue;
                const std::string listPath = Join(bonePath, kind.key);
                const Json& keys = KeyList((*it)[kind.key], listPath);
                BoneTimeline timeline;
                timeline.bone = bone;
                timeline.kind = kind.kind;
                // Starts again at 0 for each list, because order matters only within one timeline;
                // lastKey runs on across all of them.
                float previous = 0.f;
                for (std::size_t i = 0; i < keys.size(); ++i)
                {
                    const std::string at = Index(listPath, i);
                    const Json& key = keys[i];
                    ExpectObject(key, at);
                    BoneKey parsed;
                    parsed.timeSeconds = ReadKeyTime(key, at, previous, lastKey);
                    previous = parsed.timeSeconds;
                    if (kind.kind == BoneTimelineKind::ROTATE)
                    {
                        WarnUnknownKeys(key, at, {"time", "angle", "curve"});
                        // Rotation uses only a; the other two kinds keep x in a and y in b.
                        parsed.a = ReadFloat(key, "angle", at, 0.f);
                    }
                    else
                    {
                        WarnUnknownKeys(key, at, {"time", "x", "y", "curve"});
                        // An axis left out gets the neutral value of its kind: 1 for scale, since
                        // 0 would flatten the bone, and 0 for translation. A scale key with only x
                        // = 2 is stored as a = 2, b = 1.
                        const float fallback = kind.kind == BoneTimelineKind::SCALE ? 1.f : 0.f;
                        parsed.a = ReadFloat(key, "x", at, fallback);
                        parsed.b = ReadFloat(key, "y", at, fallback);
                    }
                    parsed.curve = ReadCurve(key, at);
                    timeline.keys.push_back(parsed);
                }
                animation.boneTimelines.push_back(std::move(timeline));
            }
        }
    }

    // Gives a slot up to two independent timelines, one for the attachment shown and one for the
    // colour. Each has its own key order, and both feed the same lastKey. Attachment names are
    // resolved against the slot's list, so the skins must have been read before.
    void ReadSlotTimelines(Animation& animation, const Json& object, const std::string& path,
                           float& lastKey) const
    {
        ExpectObject(object, path);
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            const std::string slotPath = Join(path, it.key());
            const int slot = SlotByName(it.key(), slotPath);
            ExpectObject(*it, slotPath);
            WarnUnknownKeys(*it, slotPath, {"attachment", "color"});
            if (it->contains("attachment"))
            {
                const std::string listPath = Join(slotPath, "attachment");
                const Json& keys = KeyList((*it)["attachment"], listPath);
                AttachmentTimeline timeline;
                timeline.slot = slot;
                float previous = 0.f;
                for (std::size_t i = 0; i < keys.size(); ++i)
                {
                    const std::string at = Index(listPath, i);
                    ExpectObject(keys[i], at);
                    WarnUnknownKeys(keys[i], at, {"time", "name"});
                    AttachmentKey key;
                    key.timeSeconds = ReadKeyTime(keys[i], at, previous, lastKey);
                    previous = key.timeSeconds;
                    // A missing name and a null differ here: null is the way to show nothing, so
                    // leaving the key out is an error and not a silent blank.
                    if (!keys[i].contains("name"))
                        Fail(Join(at, "name"), "missing required key (use null to show nothing)");
                    if (!keys[i]["name"].is_null())
                    {
                        const std::string name = ReadString(keys[i], "name", at, true);
                        // The index counts within this slot's list only, so the same name under
                        // another slot may have another index.
                        key.nameIndex = data.FindAttachmentNameIndex(slot, name);
                        if (key.nameIndex < 0)
                            Fail(Join(at, "name"),
                                 fmt::format("no skin has an attachment \"{}\" for slot \"{}\"", name,
                                             it.key()));
                    }
                    timeline.keys.push_back(key);
                }
                animation.attachmentTimelines.push_back(std::move(timeline));
            }
            if (it->contains("color"))
            {
                const std::string listPath = Join(slotPath, "color");
                const Json& keys = KeyList((*it)["color"], listPath);
                ColorTimeline timeline;
                timeline.slot = slot;
                float previous = 0.f;
                for (std::size_t i = 0; i < keys.size(); ++i)
                {
                    const std::string at = Index(listPath, i);
                    ExpectObject(keys[i], at);
                    WarnUnknownKeys(keys[i], at, {"time", "color", "curve"});
                    ColorKey key;
                    key.timeSeconds = ReadKeyTime(keys[i], at, previous, lastKey);
                    previous = key.timeSeconds;
                    // Unlike a slot's set-up colour, a colour key has no white default; the value
                    // has to be written.
                    key.color = ToColor(Required(keys[i], "color", at), Join(at, "color"));
                    key.curve = ReadCurve(keys[i], at);
                    timeline.keys.push_back(key);
                }
                animation.colorTimelines.push_back(std::move(timeline));
            }
        }
    }

    void ReadEventKeys(Animation& animation, const Json& list, const std::string& path, float& lastKey) const
    {
        ExpectArray(list, path);
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const std::string at = Index(path, i);
            ExpectObject(list[i], at);
            WarnUnknownKeys(list[i], at, {"time", "name", "int", "float", "string"});
            Event event;
            // Event keys may be listed in any order; they are sorted below.
            event.timeSeconds = ReadKeyTime(list[i], at, 0.f, lastKey);
            const std::string name = ReadString(list[i], "name", at, true);
            // This pointer leads into data.events, which is complete by now and must not grow
            // later. An animation can only raise events defined in the same file.
            event.data = data.FindEvent(name);
            if (event.data == nullptr)
                Fail(Join(at, "name"),
                     fmt::format("unknown event \"{}\" (define it under \"events\")", name));
            // Values the key leaves out are copied from the event's definition. With a definition
            // of int 5 and float 1, a key that gives only float 2 is stored as int 5 and float 2.
            event.intValue = ReadInt(list[i], "int", at, event.data->intValue);
            event.floatValue = ReadFloat(list[i], "float", at, event.data->floatValue);
            event.stringValue = ReadString(list[i], "string", at, false, event.data->stringValue);
            animation.events.push_back(std::move(event));
        }
        // A stable sort keeps file order among events at the same time: A at 0.5, B at 0.2 and C
        // at 0.5 become B, A, C.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const Event& a, const Event& b) { return a.timeSeconds < b.timeSeconds; });
    }

    // Builds each animation completely before storing it, then indexes them all by name. It runs
    // last because every name in an animation must resolve against finished bones, slots, skins
    // and events.
    void ReadAnimations(const Json& object, const std::string& path)
    {
        ExpectObject(object, path);
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            const std::string at = Join(path, it.key());
            ExpectObject(*it, at);
            WarnUnknownKeys(*it, at, {"duration", "bones", "slots", "events"});
            auto animation = std::make_unique<Animation>(data, it.key(), 0.f);
            float lastKey = 0.f;
            if (it->contains("bones"))
                ReadBoneTimelines(*animation, (*it)["bones"], Join(at, "bones"), lastKey);
            if (it->contains("slots"))
                ReadSlotTimelines(*animation, (*it)["slots"], Join(at, "slots"), lastKey);
            if (it->contains("events"))
                ReadEventKeys(*animation, (*it)["events"], Join(at, "events"), lastKey);
            // Without an explicit duration the animation ends at its latest key. Keys up to 1.2
            // give 1.2; a written 1.5 adds a hold at the end, and a written 1.0 fails because it
            // would cut keys off. With no keys and no duration the result is 0.
            animation->durationSeconds = lastKey;
            if (it->contains("duration"))
            {
                animation->durationSeconds = ReadNonNegative(*it, "duration", at, 0.f);
                if (animation->durationSeconds < lastKey)
                    Fail(Join(at, "duration"),
                         fmt::format("expected a duration of at least {} (the last key's time), got {}",
                                     lastKey, animation->durationSeconds));
            }
            animation->IndexKeyedParts();
            animation->isOwnedByData = true;
            // Uses the size before the push, so the stored index is the place the animation takes
            // on the next line.
            data.animationIndexByName.emplace(it.key(), static_cast<int>(data.animations.size()));
            data.animations.push_back(std::move(animation));
        }
        // Must follow the loop, because the table is sized from the final number of animations. A
        // file without "animations" does not get here, and FindAnimation copes with the table
        // being empty.
        data.IndexAnimations();
    }

    // Not owned: Load holds the object and frees it when reading fails.
    SkeletonData& data;
    // Refers to the string given to Load and serves only as a prefix for errors and warnings.
    const std::string& fileName;
};

// Works in two stages, parsing the text and then filling the data, each with its own handlers, so
// malformed JSON and bad content give different messages. Loader failures and JSON library
// exceptions end here; the caller sees null and the error text.
std::unique_ptr<SkeletonData> SkeletonData::Load(const std::string& jsonText,
                                                 const std::string& fileNameForErrors, std::string& error)
{
    Json root;
    try
    {
        root = Json::parse(jsonText);
    }
    catch (const Json::parse_error& e)
    {
        // e.what() already says "at line L, column C".
        error = fmt::format("{}: malformed JSON: {}", fileNameForErrors, e.what());
        return nullptr;
    }
    catch (const Json::exception& e)
    {
        error = fmt::format("{}: malformed JSON: {}", fileNameForErrors, e.what());
        return nullptr;
    }

    // std::make_unique cannot reach the private constructor, so new is used. The pointer owns the
    // object from the start, so each early return below frees a half-filled skeleton.
    std::unique_ptr<SkeletonData> data(new SkeletonData());
    try
    {
        SkeletonDataLoader(*data, fileNameForErrors).Read(root);
    }
    catch (const LoadFailure& failure)
    {
        error = failure.message;
        return nullptr;
    }
    catch (const Json::exception& e)
    {
        // Catches JSON library errors that the loader's own checks did not turn into a
        // LoadFailure. The JSON path is not known here, so the message has only the file name.
        error = fmt::format("{}: unexpected value: {}", fileNameForErrors, e.what());
        return nullptr;
    }
    // Clears text left from an earlier failed load, in case the caller reuses the string.
    error.clear();
    return data;
}

std::unique_ptr<SkeletonData> SkeletonData::LoadFromFile(const std::string& path, std::string& error)
{
    std::string text;
    // When reading fails, nothing is parsed and error is left for the caller as it stands. On
    // success the path also serves as the file name in Load's messages.
    if (!ReadFileContents(path, SkeletonData::MAX_FILE_BYTES, path, "skeleton file", text, error))
        return nullptr;
    return Load(text, path, error);
}

} // namespace engine
