// Look-ups into loaded skeleton data. Loading lives in SkeletonDataLoader.cpp.

#include "platform/animation/SkeletonData.h"

#include "platform/animation/Animation.h"

namespace engine
{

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

const Animation* SkeletonData::FindAnimation(std::string_view name) const
{
    auto it = animationIndexByName.find(name);
    return it == animationIndexByName.end() ? nullptr
                                            : animations[static_cast<std::size_t>(it->second)].get();
}

} // namespace engine
