/*
 * Stateless helpers for unit kinds: tests on an animation track entry, a check for the player's
 * team, and the choice of a look by upgrade level, where an unskinned unit falls back on ByLevel.
 */
#include "units/KindSupport.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "economy/SkinData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationNames.h"
#include "platform/animation/AnimationState.h"

#include <algorithm>

namespace kinds
{
bool IsFriendlyTeam(const Team* team)
{
    return team && GameUI::instance && GameUI::instance->friendlyTeam.get() == team;
}

bool PlaysOneOf(const engine::TrackEntry& entry, const std::vector<std::string>& names)
{
    const engine::Animation& playing = entry.GetAnimation();
    for (const std::string& name : names)
        if (playing.IsNamed(name))
            return true;
    return false;
}

bool PlaysOneOf(const engine::TrackEntry& entry, const engine::AnimationNames& names)
{
    return names.Contains(entry.GetAnimation());
}

bool IsBefore(const engine::TrackEntry& entry, float fraction)
{
    return entry.AnimationTime() < fraction * entry.AnimationEnd();
}

std::string_view ByLevel(const std::vector<std::string>& list, int level)
{
    if (list.empty())
        return {};
    // With three entries, level 5 picks index 2 and level -1 picks index 0. The returned view
    // points into `list` and must not outlive it.
    return list[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(list.size()) - 1))];
}

std::string_view SkinLook(const Torvane::Skin& skin, std::string_view slot, int level,
                          const std::vector<std::string>& unskinned)
{
    // Compared by address, so a copy of NONE would count as a real skin.
    if (&skin == &Torvane::Skin::NONE)
        return ByLevel(unskinned, level);
    return SkinData::GetAttachment(skin, slot, level).value_or(std::string_view{});
}
} // namespace kinds
