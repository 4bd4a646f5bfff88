#pragma once

#include "platform/core/Math.h"
#include "platform/core/Time.h"

#include <string>
#include <string_view>
#include <vector>

class Team;
namespace Torvane
{
struct Skin;
}

namespace engine
{
class AnimationNames;
class TrackEntry;
}

/// Small helpers every unit kind needs: the game clock as the kinds compare it, the animation track
/// their bodies play on, which side a team is, and picking a look by upgrade level. For the kinds'
/// own files; nothing outside units/ should need them.
namespace kinds
{
/// The track a kind's body animations play on (an archer's legs; its bow has a track of its own).
constexpr int TRACK_BODY = 0;
constexpr float DEG_TO_RAD = 0.01745329252f;

/// Game time in seconds, as the kinds' timestamps (cooldowns, timers) are kept.
inline float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

/// -1 for a negative value, else 1 (0 counts as forward).
inline int SignOf(float v)
{
    return v < 0.f ? -1 : 1;
}

/// Straight-line distance, depth included.
inline float Distance3(engine::Vec3 a, engine::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// True when `team` is the running battle's friendly (the player's) team; false for null or when
/// no battle runs.
bool IsFriendlyTeam(const Team* team);

/// True when `entry` plays one of the named animations.
bool PlaysOneOf(const engine::TrackEntry& entry, const std::vector<std::string>& names);
bool PlaysOneOf(const engine::TrackEntry& entry, const engine::AnimationNames& names);

/// True while `entry` is before `fraction` of its animation's end.
bool IsBefore(const engine::TrackEntry& entry, float fraction);

/// The entry of `list` for `level`, the last one for a higher level (the first for a negative one);
/// empty for an empty list. The kinds' looks by upgrade level are lists of attachment names.
std::string_view ByLevel(const std::vector<std::string>& list, int level);

/// The picture `skin` puts on skeleton slot `slot` at upgrade `level` (its list's entry, the last one
/// past its end; empty when the skin leaves the slot alone). A unit that wears no skin (a battle
/// without the skin records: tests, the simulator) takes its template's list `unskinned` instead.
std::string_view SkinLook(const Torvane::Skin& skin, std::string_view slot, int level,
                          const std::vector<std::string>& unskinned);
} // namespace kinds
