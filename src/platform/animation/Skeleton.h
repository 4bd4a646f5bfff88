#pragma once

#include "platform/core/Math.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class SkeletonData;
class Skin;
struct Attachment;
struct BoneData;
struct SlotData;

/// One bone of a Skeleton: its local pose (relative to its parent, y-up, counter-clockwise degrees)
/// and its world transform as of the last Skeleton::UpdateWorldTransform().
class Bone
{
public:
    /// The bone's set-up values and name. Owned by the SkeletonData.
    const BoneData& Data() const { return *data; }
    /// Position in Skeleton bones and SkeletonData::Bones().
    int Index() const { return index; }
    /// Index of the parent bone, -1 for a root.
    int ParentIndex() const { return parent; }

    // local pose (what animations and game code set)
    /// Local position in the parent's space, skeleton units.
    float X() const { return x; }
    float Y() const { return y; }
    /// Local rotation relative to the parent, counter-clockwise degrees.
    float RotationDegrees() const { return rotationDegrees; }
    /// Local scale along the bone's own axes.
    float ScaleX() const { return scaleX; }
    float ScaleY() const { return scaleY; }
    /// Sets the local position; the world transform follows on Skeleton::UpdateWorldTransform().
    void SetPosition(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    /// Sets the local rotation; call Skeleton::UpdateWorldTransform() afterwards to move the bone and its
    /// children.
    void SetRotationDegrees(float degrees) { rotationDegrees = degrees; }
    /// Sets the local scale; the world transform follows on Skeleton::UpdateWorldTransform().
    void SetScale(float newScaleX, float newScaleY)
    {
        scaleX = newScaleX;
        scaleY = newScaleY;
    }
    /// Puts the local pose back to the bone's set-up values.
    void SetToSetupPose();

    // world transform (skeleton position, scale and flip included)
    /// World position of the bone's origin.
    float WorldX() const { return worldX; }
    float WorldY() const { return worldY; }
    /// Direction of the bone's local x axis in the world, degrees counter-clockwise from +x.
    float WorldRotationDegrees() const;
    /// Lengths of the bone's local axes in the world (always positive; flip shows in the rotation).
    float WorldScaleX() const;
    float WorldScaleY() const;
    /// The 2x2 world matrix [a b; c d]: world = (a*lx + b*ly + worldX, c*lx + d*ly + worldY).
    float A() const { return a; }
    /// See A().
    float B() const { return b; }
    float C() const { return c; }
    float D() const { return d; }
    /// A point in this bone's space carried into the world (for attachments and spawn points).
    Vec2 LocalToWorld(Vec2 local) const
    {
        return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY};
    }

private:
    friend class Skeleton;

    const BoneData* data = nullptr;
    int index = 0;
    int parent = -1;
    // live local pose
    float x = 0.f, y = 0.f, rotationDegrees = 0.f, scaleX = 1.f, scaleY = 1.f;
    // derived world transform
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, worldX = 0.f, worldY = 0.f;
};

/// One slot of a Skeleton: which attachment it shows and its tint.
class Slot
{
public:
    /// The slot's set-up values and name. Owned by the SkeletonData.
    const SlotData& Data() const { return *data; }
    /// Position in Skeleton slots and SkeletonData::Slots() (the set-up draw order).
    int Index() const { return index; }
    /// Index of the bone whose world transform places the attachment.
    int BoneIndex() const;

    /// The shown attachment or null. Owned by the SkeletonData's skin.
    const Attachment* GetAttachment() const { return attachment; }
    /// Index in SlotData::attachmentNames of the attachment the slot asks for, -1 for none. The slot
    /// shows nothing while neither the current nor the default skin has that name.
    int AttachmentNameIndex() const { return attachmentNameIndex; }
    /// The slot's tint, multiplied into every colour of its attachment.
    const Color& GetColor() const { return color; }
    /// Sets the tint until an animation keys it or the slots go back to the set-up pose.
    void SetColor(const Color& newColor) { color = newColor; }

private:
    friend class Skeleton;

    const SlotData* data = nullptr;
    int index = 0;
    int attachmentNameIndex = -1;           // the name asked for
    const Attachment* attachment = nullptr; // what the current skin gives for it
    Color color;
};

/// One posed instance of a SkeletonData: per-instance bones, slots, skin, position, scale and flip.
/// The data must outlive the skeleton. Per-frame calls allocate nothing.
class Skeleton
{
public:
    /// A skeleton in its set-up pose wearing the default skin, world transforms computed.
    explicit Skeleton(const SkeletonData& data);

    /// The data this skeleton was made from. Not owned.
    const SkeletonData& Data() const { return *data; }

    // placement
    /// World position of the skeleton's origin (where the root bones hang).
    void SetPosition(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    /// See SetPosition().
    float X() const { return x; }
    float Y() const { return y; }
    /// Scale of the whole skeleton (applied before flipping).
    void SetScale(float newScaleX, float newScaleY)
    {
        scaleX = newScaleX;
        scaleY = newScaleY;
    }
    /// See SetScale().
    float ScaleX() const { return scaleX; }
    float ScaleY() const { return scaleY; }
    /// Mirrors the skeleton about its x position (x → -x in skeleton space) from the next world update.
    void SetFlipX(bool isFlipped) { isFlippedX = isFlipped; }
    /// True while mirrored (see SetFlipX()).
    bool IsFlippedX() const { return isFlippedX; }

    // pose
    /// Recomputes every bone's world transform from the local poses, parents first. Allocates nothing.
    void UpdateWorldTransform();
    /// The same for the listed bones only: indices ascending, and every listed bone's parent listed
    /// too. Each of them ends exactly as a full update would leave it.
    void UpdateWorldTransform(std::span<const int> boneIndices);
    /// Bones and slots back to the set-up pose (world transforms follow on the next update).
    void SetToSetupPose();
    /// Every bone's local pose back to its set-up values.
    void SetBonesToSetupPose();
    /// The listed bones' local poses back to their set-up values.
    void SetBonesToSetupPose(std::span<const int> boneIndices);
    /// Set-up colours and draw order, and the set-up attachments looked up in the current skin (then the
    /// default skin).
    void SetSlotsToSetupPose();

    // bones
    /// Number of bones, the same as in the data.
    int BoneCount() const { return static_cast<int>(bones.size()); }
    /// The bone at `boneIndex` (from SkeletonData::FindBoneIndex); asserts the index is in range.
    Bone& GetBone(int boneIndex);
    const Bone& GetBone(int boneIndex) const;
    /// The named bone or null (a name lookup: keep the result or its index for per-frame use).
    Bone* FindBone(std::string_view name);
    const Bone* FindBone(std::string_view name) const;

    // slots
    /// Number of slots, the same as in the data.
    int SlotCount() const { return static_cast<int>(slots.size()); }
    /// The slot at `slotIndex` (from SkeletonData::FindSlotIndex); asserts the index is in range.
    Slot& GetSlot(int slotIndex);
    const Slot& GetSlot(int slotIndex) const;
    /// The named slot or null (a name lookup: keep the result or its index for per-frame use).
    Slot* FindSlot(std::string_view name);
    const Slot* FindSlot(std::string_view name) const;
    /// Slot indices in the order they are drawn (first is farthest back).
    const std::vector<int>& DrawOrder() const { return drawOrder; }

    // skins and attachments
    /// Switches to the named skin. Each slot keeps asking for the attachment name it had, now taken
    /// from the new skin (then the default skin); a slot whose name neither offers shows nothing until
    /// a skin that has it is worn again. Returns false and changes nothing when the data has no such skin.
    bool SetSkin(std::string_view skinName);
    /// The skin worn now (the default skin until SetSkin()). Owned by the data.
    const Skin& GetSkin() const { return *skin; }
    /// The attachment the current skin (then the default skin) gives for the slot and name, or null.
    const Attachment* GetAttachment(int slotIndex, std::string_view attachmentName) const;
    const Attachment* GetAttachment(std::string_view slotName, std::string_view attachmentName) const;
    /// Shows the named attachment on the slot; an empty name clears the slot. Returns false, changes
    /// nothing and, when `error` is given, describes the problem when the slot is unknown or neither the
    /// current nor the default skin has that attachment for it.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName,
                       std::string* error = nullptr);
    /// Index form for per-frame use: `nameIndex` from SkeletonData::FindAttachmentNameIndex, -1 clears.
    /// Returns false and changes nothing when the skins have no such attachment for the slot.
    bool SetAttachment(int slotIndex, int nameIndex);

private:
    void UpdateBoneWorldTransform(Bone& bone, float rootA, float rootD);
    /// The attachment for a slot and name index from the current skin, then the default skin.
    const Attachment* ResolveAttachment(int slotIndex, int nameIndex) const;

    const SkeletonData* data; // not owned
    const Skin* skin;         // not owned; the current skin
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;
    float x = 0.f;
    float y = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
    bool isFlippedX = false;
};

} // namespace engine
