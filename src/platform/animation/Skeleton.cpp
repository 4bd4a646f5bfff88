// World transforms: each bone's local pose is the matrix L = R(rotation) * S(scaleX, scaleY) plus the
// translation (x, y). The world matrix of a bone is W = Wparent * L, its world origin is
// Wparent * (x, y) + parent origin. A root bone's parent is the skeleton itself: the matrix
// S(scaleX * (flipped ? -1 : 1), scaleY) at the skeleton's position, so flipping mirrors every
// bone about the skeleton's x. Bones are stored parents-first, so one forward pass suffices.

#include "platform/animation/Skeleton.h"

#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace engine
{

// Copies only the local pose from the bone's data. The world matrix and origin keep their old
// values until a world transform update covers this bone.
void Bone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotationDegrees = data->rotationDegrees;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// Takes the direction of the bone's x axis in the world, the first matrix column (a, c), so the
// angle lies within -180 to 180 degrees and full turns are lost. Mirroring counts as well: an
// unrotated root bone with scale 1 in a flipped skeleton has a = -1 and c = 0, which reads as 180.
float Bone::WorldRotationDegrees() const
{
    return std::atan2(c, a) * RAD_TO_DEG;
}

// Length of the first matrix column, so the sign of a negative scale is lost: -2 reads as 2.
float Bone::WorldScaleX() const
{
    return std::sqrt(a * a + c * c);
}

float Bone::WorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

int Slot::BoneIndex() const
{
    return data->bone;
}

// Bones and slots keep pointers into the lists of `data_`, so it must outlive the skeleton and
// those lists must not move.
Skeleton::Skeleton(const SkeletonData& data_) : data(&data_), skin(&data_.DefaultSkin())
{
    const auto& boneData = data->Bones();
    bones.resize(boneData.size());
    for (std::size_t i = 0; i < boneData.size(); ++i)
    {
        bones[i].data = &boneData[i];
        bones[i].index = static_cast<int>(i);
        bones[i].parent = boneData[i].parent;
    }
    const auto& slotData = data->Slots();
    slots.resize(slotData.size());
    drawOrder.resize(slotData.size());
    for (std::size_t i = 0; i < slotData.size(); ++i)
    {
        slots[i].data = &slotData[i];
        slots[i].index = static_cast<int>(i);
        drawOrder[i] = static_cast<int>(i);
    }
    // Needs the data pointers, slot indices and skin set above, since it copies from the data and
    // looks up attachments. The world update then follows, because it reads the local poses this
    // call fills in.
    SetToSetupPose();
    UpdateWorldTransform();
}

// Reads the parent's world values as they stand, so the parent must be updated first. With a
// parent at (10, 0) turned 90 degrees (a = 0, b = -1, c = 1, d = 0), a child at local (5, 0) gets
// the world origin (10, 5).
void Skeleton::UpdateBoneWorldTransform(Bone& bone, float rootA, float rootD)
{
    const float radians = bone.rotationDegrees * DEG_TO_RAD;
    const float cosR = std::cos(radians);
    const float sinR = std::sin(radians);
    const float la = cosR * bone.scaleX;
    const float lb = -sinR * bone.scaleY;
    const float lc = sinR * bone.scaleX;
    const float ld = cosR * bone.scaleY;
    float pa = rootA, pb = 0.f, pc = 0.f, pd = rootD, px = x, py = y;
    if (bone.parent >= 0)
    {
        const Bone& p = bones[static_cast<std::size_t>(bone.parent)];
        pa = p.a;
        pb = p.b;
        pc = p.c;
        pd = p.d;
        px = p.worldX;
        py = p.worldY;
    }
    // The origin goes through the parent's matrix alone, so a bone's own rotation and scale never
    // move its own origin, only those of its children.
    bone.worldX = pa * bone.x + pb * bone.y + px;
    bone.worldY = pc * bone.x + pd * bone.y + py;
    bone.a = pa * la + pb * lc;
    bone.b = pa * lb + pb * ld;
    bone.c = pc * la + pd * lc;
    bone.d = pc * lb + pd * ld;
}

void Skeleton::UpdateWorldTransform()
{
    // Flipping negates the x scale only: with the skeleton at x = 100 and scaleX = 2, a root bone
    // at x = 3 lands at 94 instead of 106.
    const float rootA = isFlippedX ? -scaleX : scaleX;
    for (Bone& bone : bones)
        UpdateBoneWorldTransform(bone, rootA, scaleY);
}

// Updates the listed bones in the order given. List parents before their children; a parent left
// out contributes the world values it already has, even if its local pose has changed since.
void Skeleton::UpdateWorldTransform(std::span<const int> boneIndices)
{
    const float rootA = isFlippedX ? -scaleX : scaleX;
    for (int index : boneIndices)
        UpdateBoneWorldTransform(GetBone(index), rootA, scaleY);
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (Bone& bone : bones)
        bone.SetToSetupPose();
}

void Skeleton::SetBonesToSetupPose(std::span<const int> boneIndices)
{
    for (int index : boneIndices)
        GetBone(index).SetToSetupPose();
}

// Also puts the draw order back to slot order. Attachments are looked up through the skin in use,
// so a skin chosen earlier stays in effect.
void Skeleton::SetSlotsToSetupPose()
{
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        Slot& slot = slots[i];
        drawOrder[i] = static_cast<int>(i);
        slot.color = slot.data->color;
        slot.attachmentNameIndex = slot.data->setupAttachment;
        slot.attachment = ResolveAttachment(slot.index, slot.attachmentNameIndex);
    }
}

Bone& Skeleton::GetBone(int boneIndex)
{
    TORVANE_ASSERT(boneIndex >= 0 && boneIndex < BoneCount(), "bone index out of range");
    return bones[static_cast<std::size_t>(boneIndex)];
}

const Bone& Skeleton::GetBone(int boneIndex) const
{
    TORVANE_ASSERT(boneIndex >= 0 && boneIndex < BoneCount(), "bone index out of range");
    return bones[static_cast<std::size_t>(boneIndex)];
}

// Returns null for an unknown name, whereas GetBone() requires a valid index.
Bone* Skeleton::FindBone(std::string_view name)
{
    const int index = data->FindBoneIndex(name);
    return index < 0 ? nullptr : &bones[static_cast<std::size_t>(index)];
}

const Bone* Skeleton::FindBone(std::string_view name) const
{
    const int index = data->FindBoneIndex(name);
    return index < 0 ? nullptr : &bones[static_cast<std::size_t>(index)];
}

Slot& Skeleton::GetSlot(int slotIndex)
{
    TORVANE_ASSERT(slotIndex >= 0 && slotIndex < SlotCount(), "slot index out of range");
    return slots[static_cast<std::size_t>(slotIndex)];
}

const Slot& Skeleton::GetSlot(int slotIndex) const
{
    TORVANE_ASSERT(slotIndex >= 0 && slotIndex < SlotCount(), "slot index out of range");
    return slots[static_cast<std::size_t>(slotIndex)];
}

Slot* Skeleton::FindSlot(std::string_view name)
{
    const int index = data->FindSlotIndex(name);
    return index < 0 ? nullptr : &slots[static_cast<std::size_t>(index)];
}

const Slot* Skeleton::FindSlot(std::string_view name) const
{
    const int index = data->FindSlotIndex(name);
    return index < 0 ? nullptr : &slots[static_cast<std::size_t>(index)];
}

// An unknown skin name returns false and leaves the skin and all slots as they were.
bool Skeleton::SetSkin(std::string_view skinName)
{
    const Skin* newSkin = data->FindSkin(skinName);
    if (newSkin == nullptr)
        return false;
    skin = newSkin;
    // Slots keep the name they ask for, so a skin that lacks it hides the slot and a later skin
    // that has it shows it again.
    for (Slot& slot : slots)
        slot.attachment = ResolveAttachment(slot.index, slot.attachmentNameIndex);
    return true;
}

// The current skin wins and the default skin fills its gaps, so a skin need only hold what
// differs. A negative name index means no attachment and gives null.
const Attachment* Skeleton::ResolveAttachment(int slotIndex, int nameIndex) const
{
    if (nameIndex < 0)
        return nullptr;
    if (const Attachment* found = skin->GetAttachment(slotIndex, nameIndex))
        return found;
    return data->DefaultSkin().GetAttachment(slotIndex, nameIndex);
}

const Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view attachmentName) const
{
    if (slotIndex < 0 || slotIndex >= SlotCount())
        return nullptr;
    return ResolveAttachment(slotIndex, data->FindAttachmentNameIndex(slotIndex, attachmentName));
}

// An unknown slot name gives a negative index, which the range check in the overload above turns
// into null.
const Attachment* Skeleton::GetAttachment(std::string_view slotName, std::string_view attachmentName) const
{
    return GetAttachment(data->FindSlotIndex(slotName), attachmentName);
}

// An empty attachment name clears the slot and counts as success. `error` may be null and is
// written only on failure.
bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName, std::string* error)
{
    const int slotIndex = data->FindSlotIndex(slotName);
    if (slotIndex < 0)
    {
        if (error != nullptr)
            *error = fmt::format("no slot \"{}\"", slotName);
        return false;
    }
    if (attachmentName.empty())
        return SetAttachment(slotIndex, -1);
    const int nameIndex = data->FindAttachmentNameIndex(slotIndex, attachmentName);
    // Two failures share this message: the slot knows no such name, or it does but neither skin
    // supplies the attachment.
    if (nameIndex < 0 || !SetAttachment(slotIndex, nameIndex))
    {
        if (error != nullptr)
            *error = fmt::format("slot \"{}\" has no attachment \"{}\" in skin \"{}\" or \"default\"",
                                 slotName, attachmentName, skin->Name());
        return false;
    }
    return true;
}

bool Skeleton::SetAttachment(int slotIndex, int nameIndex)
{
    TORVANE_ASSERT(slotIndex >= 0 && slotIndex < SlotCount(), "slot index out of range");
    Slot& slot = slots[static_cast<std::size_t>(slotIndex)];
    if (nameIndex < 0)
    {
        slot.attachmentNameIndex = -1;
        slot.attachment = nullptr;
        return true;
    }
    // Looked up before anything is written, so on failure the slot keeps both its old name index
    // and its old attachment.
    const Attachment* found = ResolveAttachment(slotIndex, nameIndex);
    if (found == nullptr)
        return false;
    slot.attachmentNameIndex = nameIndex;
    slot.attachment = found;
    return true;
}

} // namespace engine
