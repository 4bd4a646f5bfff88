#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Animation;

/// Set-up values of one bone. Bones form a tree; a parent always comes before its children.
/// Coordinates are y-up; rotations are counter-clockwise degrees.
struct BoneData
{
    std::string name;
    int index = 0;      // position in SkeletonData::Bones()
    int parent = -1;    // index of the parent bone, -1 for a root
    float length = 0.f; // in skeleton units; informative for tools and the renderer
    float x = 0.f;      // local position in the parent's space
    float y = 0.f;
    float rotationDegrees = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
};

/// Set-up values of one slot: a place on a bone where an attachment is drawn.
/// Slots are listed in their set-up draw order (first drawn first, i.e. farthest back).
struct SlotData
{
    std::string name;
    int index = 0;                            // position in SkeletonData::Slots()
    int bone = 0;                             // index of the bone the slot follows
    Color color;                              // set-up tint, multiplied into the attachment's colours
    int setupAttachment = -1;                 // attachment name index shown in the set-up pose, -1 for none
    std::vector<std::string> attachmentNames; // every attachment name any skin offers for this slot
};

/// What kind of vector shape an attachment part is.
enum class ShapeKind
{
    STROKE,  // a line from `from` to `to` with a width and round caps
    DISC,    // a filled circle
    POLYGON, // a filled polygon through `points`
    GROUP,   // a list of other shapes, drawn in order
};

/// One vector shape of an attachment, in the space of the slot's bone (skeleton units).
/// Only the fields of its kind are meaningful.
struct AttachmentShape
{
    ShapeKind kind = ShapeKind::DISC;
    Color color;               // not used by GROUP
    bool isTeamTinted = false; // drawn with the team colour in place of `color` (alpha kept)
    // STROKE
    Vec2 from;
    Vec2 to;
    float width = 0.f;
    bool hasRoundCaps = true;
    // DISC
    Vec2 centre;
    float radius = 0.f;
    // POLYGON
    std::vector<Vec2> points;
    // GROUP
    std::vector<AttachmentShape> shapes;
};

/// A named picture that a slot can show, kept as vector shapes for the renderer to draw.
struct Attachment
{
    std::string name;
    int slot = 0;          // slot this attachment belongs to
    int nameIndex = 0;     // index into that slot's SlotData::attachmentNames
    AttachmentShape shape; // usually a GROUP
};

/// A named set of attachments per slot. The skin named "default" is the fallback for every other.
class Skin
{
public:
    /// The skin's name as authored ("default" for the fallback skin).
    const std::string& Name() const { return name; }

    /// The attachment this skin gives for a slot and attachment name index, or null when it has none.
    /// Indices come from SkeletonData; out-of-range indices give null. Owned by the skin.
    const Attachment* GetAttachment(int slotIndex, int nameIndex) const;

    /// Every attachment of the skin, in file order. Owned by the skin.
    const std::vector<std::unique_ptr<Attachment>>& Attachments() const { return attachments; }

private:
    friend class SkeletonDataLoader;

    std::string name;
    std::vector<std::unique_ptr<Attachment>> attachments;
    std::vector<std::vector<const Attachment*>> bySlot; // [slot][nameIndex], null where absent
};

/// A named event animations can raise, with the default values its keys start from.
struct EventData
{
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

/// Everything about one skeleton that does not change while the game runs: bones, slots, skins,
/// events and animations. Load it once per skeleton file and share it between every Skeleton
/// and AnimationState made from it; it must outlive all of them.
class SkeletonData
{
public:
    /// The most bones and slots a skeleton may have (the humanoid figure has about twenty of each).
    /// Every unit on the field poses its own copy of them, so a larger skeleton is refused with the
    /// limit named.
    static constexpr int MAX_BONES = 256;
    static constexpr int MAX_SLOTS = 256;
    /// The largest skeleton file `LoadFromFile` reads, as for every file of the data folder.
    static constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

    /// Parses a skeleton from JSON text (format: docs/animation-format.md).
    /// Returns null on failure and sets `error` to a message naming `fileNameForErrors`, the JSON
    /// path of the bad value (e.g. `animations.Run.bones.leg.rotate[2].time`) and what was expected.
    /// Unknown keys are logged as warnings. The caller owns the result.
    static std::unique_ptr<SkeletonData> Load(const std::string& jsonText,
                                              const std::string& fileNameForErrors, std::string& error);

    /// Reads the file at `path` and loads it as above; a missing or unreadable file is an error.
    static std::unique_ptr<SkeletonData> LoadFromFile(const std::string& path, std::string& error);

    /// Frees the animations and skins; every Skeleton, AnimationState and copied Animation made from it must
    /// be gone.
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    // bones and slots
    /// Every bone, parents before children.
    const std::vector<BoneData>& Bones() const { return bones; }
    /// Every slot in set-up draw order.
    const std::vector<SlotData>& Slots() const { return slots; }
    /// Index of the named bone or slot, -1 when there is none. For set-up code; per-frame code keeps indices.
    int FindBoneIndex(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    /// Index of `attachmentName` among the names any skin offers for the slot, -1 when none does.
    int FindAttachmentNameIndex(int slotIndex, std::string_view attachmentName) const;

    // skins
    /// Every skin in file order; the default skin is among them. Owned by the data.
    const std::vector<std::unique_ptr<Skin>>& Skins() const { return skins; }
    /// The skin named "default". Never null: a file without one gets an empty default skin.
    const Skin& DefaultSkin() const { return *defaultSkin; }
    /// The named skin or null. Owned by the data.
    const Skin* FindSkin(std::string_view name) const;

    // events
    /// Every event definition in file order.
    const std::vector<EventData>& Events() const { return events; }
    /// The named event definition or null. Owned by the data.
    const EventData* FindEvent(std::string_view name) const;

    // animations
    /// Every animation in file order. Owned by the data.
    const std::vector<std::unique_ptr<Animation>>& Animations() const { return animations; }
    /// The named animation or null. Owned by the data.
    const Animation* FindAnimation(std::string_view name) const;

private:
    friend class SkeletonDataLoader;
    SkeletonData();

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::map<std::string, int, std::less<>> boneIndexByName;
    std::map<std::string, int, std::less<>> slotIndexByName;
    std::map<std::string, int, std::less<>> eventIndexByName;
    std::map<std::string, int, std::less<>> animationIndexByName;
    // FindAnimation's table (game code plays animations by name many times a frame): open
    // addressing on a hash of the name, -1 for an empty slot; a power of two long.
    std::vector<int> animationSlots;
    void IndexAnimations();
};

} // namespace engine
