#pragma once

#include "battle/BattleServices.h"

/// The battle's services connected to the game's real holders: the sound player, the campaign's
/// upgrades, the achievements and the game-services log. The app installs one at start
/// (`SetBattleServices`); tests keep the harmless defaults unless they install their own. The parts
/// that still have no holder (selection, skins, the level's end-of-battle rules, tips) keep the
/// defaults of BattleServices.
class LiveBattleServices final : public BattleServices
{
public:
    int GetUpgradeLevel(std::string_view upgradeKey) const override;
    void UnlockAchievement(std::string_view achievementName) override;
    void ReportEvent(std::string_view eventName, int amount) override;
    void PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                   MIXER_GROUP group, bool onlyIfOnScreen) override;
};
