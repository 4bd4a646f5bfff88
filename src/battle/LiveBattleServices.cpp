#include "battle/LiveBattleServices.h"

#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "platform/GameServices.h"
#include "platform/JsonEnum.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SoundManager.h"

#include <fmt/format.h>

#include <span>

int LiveBattleServices::GetUpgradeLevel(std::string_view upgradeKey) const
{
    // Without a store there is no campaign record to read: every upgrade is at level 0.
    if (!engine::PreferenceStore::instance)
        return 0;
    return CampaignData::GetUpgradeLevel(upgradeKey);
}

void LiveBattleServices::UnlockAchievement(std::string_view achievementName)
{
    AchievementsData::AchievementType type{};
    if (!engine::EnumFromName<AchievementsData::AchievementType>(AchievementsData::ACHIEVEMENT_TYPE_NAMES,
                                                                 achievementName, type))
    {
        engine::LogWarning(fmt::format("No achievement named {}", achievementName));
        return;
    }
    if (engine::PreferenceStore::instance)
        AchievementsData::Unlock(type);
}

void LiveBattleServices::ReportEvent(std::string_view eventName, int amount)
{
    engine::GameServices::ReportEvent(eventName, amount);
}

void LiveBattleServices::PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                                   MIXER_GROUP group, bool onlyIfOnScreen)
{
    // The two enumerations list the same five groups in the same order.
    engine::SoundManager::PlayRandomSound(sound, position, volume, onlyIfOnScreen, priority,
                                          static_cast<engine::SoundManager::MIXER_GROUP>(group));
}
