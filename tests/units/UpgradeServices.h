#pragma once

#include "../battle/BattleTestSupport.h"

#include <map>
#include <string>
#include <string_view>

/// Recording services with an upgrade level per key and a tournament avatar, for the kinds whose
/// upgrades come in several keys.
class UpgradeServices final : public RecordingServices
{
public:
    std::map<std::string, int, std::less<>> levels; ///< keys not listed read 0
    bool hasAvatar = false;                         ///< a tournament round with `avatar`'s perk
    UnitType avatar = UnitType::MINER;

    int GetUpgradeLevel(std::string_view key) const override
    {
        const auto found = levels.find(key);
        return found == levels.end() ? 0 : found->second;
    }
    bool IsTournamentAvatar(UnitType kind) const override { return hasAvatar && kind == avatar; }
};
