// Look-ups into loaded skeleton data. Loading lives in SkeletonDataLoader.cpp.

#include "platform/animation/SkeletonData.h"

#include "platform/animation/Animation.h"

#include <cstdint>

namespace engine
{

// Read-only look-ups from names or indices into skeleton data that the loader has filled. Bones,
// slots and events go through ordered maps and skins through a linear search, while animations use
// a hash table that IndexAnimations must build after the animations are stored. A failed look-up
// gives -1 or null. Attachments are found by slot index and then by a name index that counts
// within that slot only, as FindAttachmentNameIndex returns it.
const Attachment* Skin::GetAttachment(int slotIndex, int nameIndex) const
{
    if (slotIndex < 0 || nameIndex < 0 || slotIndex >= static_cast<int>(bySlot.size()))
        return nullptr;
    const auto& names = bySlot[static_cast<std::size_t>(slotIndex)];
    if (nameIndex >= static_cast<int>(names.size()))
        return nullptr;
    return names[static_cast<std::size_t>(nameIndex)];
}

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

int SkeletonData::FindBoneIndex(std::string_view name) const
{
    auto it = boneIndexByName.find(name);
    return it == boneIndexByName.end() ? -1 : it->second;
}

int SkeletonData::FindSlotIndex(std::string_view name) const
{
    auto it = slotIndexByName.find(name);
    return it == slotIndexByName.end() ? -1 : it->second;
}

int SkeletonData::FindAttachmentNameIndex(int slotIndex, std::string_view attachmentName) const
{
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots.size()))
        return -1;
    const auto& names = slots[static_cast<std::size_t>(slotIndex)].attachmentNames;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == attachmentName)
            return static_cast<int>(i);
    }
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view name) const
{
    for (const auto& skin : skins)
    {
        if (skin->Name() == name)
            return skin.get();
    }
    return nullptr;
}

const EventData* SkeletonData::FindEvent(std::string_view name) const
{
    auto it = eventIndexByName.find(name);
    return it == eventIndexByName.end() ? nullptr : &events[static_cast<std::size_t>(it->second)];
}

namespace
{
std::uint64_t NameHash(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}
} // namespace

void SkeletonData::IndexAnimations()
{
    // Keeps the table at most half full, so a probe always reaches an empty slot. Five animations
    // need 10, so 8 doubles to 16.
    std::size_t size = 8;
    while (size < 2 * animations.size())
        size *= 2;
    animationSlots.assign(size, -1);
    for (const auto& [name, index] : animationIndexByName)
    {
        std::size_t slot = NameHash(name) & (size - 1);
        // On a collision, tries the next slot and wraps at the end; the mask works only because
        // size is a power of two.
        while (animationSlots[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        animationSlots[slot] = index;
    }
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const
{
    // With a size of 0 the mask would wrap to a huge value and the first read would be out of
    // bounds.
    if (animationSlots.empty())
        return nullptr;
    const std::size_t mask = animationSlots.size() - 1;
    for (std::size_t slot = NameHash(name) & mask;; slot = (slot + 1) & mask)
    {
        const int index = animationSlots[slot];
        if (index < 0)
            return nullptr;
        const Animation* animation = animations[static_cast<std::size_t>(index)].get();
        // Different names can share a probe run, so the name itself decides.
        if (animation->IsNamed(name))
            return animation;
    }
}

} // namespace engine
