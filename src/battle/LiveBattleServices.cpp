/*
 * Answers the battle's questions by reading the running holders at the moment of the call, and
 * passes its effects on to them. Level rules go through `CurrentLevel()` and fall back to false
 * without a level; skins, upgrades and achievements first check for a preference store. Two parts
 * keep state here. Upgrade levels are cached until the campaign's record change count moves, and
 * reported events are summed by name in `ReportEvent` until `FlushEvents` sends them, at the
 * latest from the destructor.
 */
#include "battle/LiveBattleServices.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Statue.h"
#include "campaign/CampaignData.h"
#include "control/ArcherPlayerControls.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "economy/AchievementsData.h"
#include "economy/SkinData.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/data/JsonEnum.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/GameServices.h"
#include "shell/sound/SoundManager.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace
{
// Null while no level exists, so callers test it before asking. The const pointer keeps these
// queries from changing the level.
const Level* CurrentLevel()
{
    return Level::instance;
}
} // namespace

Unit* LiveBattleServices::PlayerUnit() const
{
    return UserInterface::instance ? UserInterface::instance->UnitSelected() : nullptr;
}

void LiveBattleServices::OnPlayerProjectileLaunched(engine::GameObject& projectile)
{
    const UserInterface* ui = UserInterface::instance;
    // Each link of the chain may be missing, in which case the shot simply goes unfollowed.
    if (ui && ui->unitControls && ui->unitControls->archerControls)
        ui->unitControls->archerControls->SetArrow(&projectile);
}

bool LiveBattleServices::HasWinner() const
{
    // Without a driver there is no winner yet, so the answer is false rather than an error.
    return GameUI::instance && GameUI::instance->winningTeam;
}

bool LiveBattleServices::ShouldRunHome(const Unit& unit) const
{
    return CurrentLevel() && CurrentLevel()->ShouldRunHome(unit);
}

bool LiveBattleServices::ShouldUnitCheer(const Unit& unit) const
{
    return CurrentLevel() && CurrentLevel()->ShouldUnitCheer(unit);
}

bool LiveBattleServices::ShouldUnitStandStill(const Unit& unit) const
{
    return CurrentLevel() && CurrentLevel()->ShouldUnitStandStill(unit);
}

void LiveBattleServices::ShowTip(std::string_view key, float seconds)
{
    // Taken from the instance directly because showing and hiding tips changes the level, which
    // `CurrentLevel()` does not allow.
    Level* level = Level::instance;
    if (!level)
        return;
    level->ShowTutorialMessage(key);
    engine::Scheduler::Invoke(&level->Object(), seconds, [level] { level->HideTips(); });
}

bool LiveBattleServices::HasInstantBuild() const
{
    return CurrentLevel() && CurrentLevel()->hasInstantBuild;
}

bool LiveBattleServices::IsDebugLevel() const
{
    return CurrentLevel() && CurrentLevel()->isDebugLevel;
}

bool LiveBattleServices::IsGoldRush() const
{
    return CurrentLevel() && CurrentLevel()->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH;
}

bool LiveBattleServices::IsEndlessDeadsMode() const
{
    return CurrentLevel() && CurrentLevel()->GetGameType() == Level::GAME_TYPE::ENDLESS_DEADS;
}

bool LiveBattleServices::IsOpponentControlPro() const
{
    const Level* level = CurrentLevel();
    // A level without a personality has no tournament opponent to judge, so it counts as not PRO.
    return level && level->personality &&
           level->personality->userControlSkill == Personality::UserControlSkill::PRO;
}

bool LiveBattleServices::IsTournamentAvatar(UnitType kind) const
{
    // Checked first, so outside a tournament the avatar choice is never consulted.
    if (!CampaignData::IsInTournamentMode())
        return false;
    using Avatar = TournamentData::AvatarType;
    const Avatar avatar = TournamentData::GetAvatarType();
    // The pairs are spelled out because the two enumerations differ in names: ARCHER matches
    // DUDIDARI. A kind without a pair is never the avatar.
    switch (kind)
    {
    case UnitType::MINER:
        return avatar == Avatar::MINER;
    case UnitType::RURIDUZUZE:
        return avatar == Avatar::RURIDUZUZE;
    case UnitType::ARCHER:
        return avatar == Avatar::DUDIDARI;
    case UnitType::ZOVUVAZI:
        return avatar == Avatar::ZOVUVAZI;
    case UnitType::ZAVAZEZO:
        return avatar == Avatar::ZAVAZEZO;
    case UnitType::GIANT:
        return avatar == Avatar::GIANT;
    default:
        return false;
    }
}

void LiveBattleServices::OnStatueDestroyed(Statue& statue)
{
    engine::Log(fmt::format("Statue destroyed at x {:.1f}", statue.Position().x));
}

const Torvane::Skin* LiveBattleServices::GetEquippedSkin(UnitType type) const
{
    if (!engine::PreferenceStore::instance)
        return nullptr;
    return &SkinData::GetCurrentSkin(type);
}

std::string_view LiveBattleServices::GetEquippedSkinType(UnitType type) const
{
    if (!engine::PreferenceStore::instance)
        return {};
    return SkinData::GetCurrentSkin(type).GetType();
}

int LiveBattleServices::GetUpgradeLevel(std::string_view upgradeKey) const
{
    // Without a store there is no campaign record to read: every upgrade is at level 0.
    if (!engine::PreferenceStore::instance)
        return 0;
    // The counter starts at UINT64_MAX, so the first call normally lands here too. Resetting the
    // count is enough to empty the cache, as the old entries are overwritten when their slots are
    // filled again.
    if (cachedAtChange != CampaignData::recordChangeCount)
    {
        cachedCount = 0;
        cachedAtChange = CampaignData::recordChangeCount;
    }
    for (std::size_t i = 0; i < cachedCount; ++i)
        if (upgradeCache[i].key == upgradeKey)
            return upgradeCache[i].level;
    const int level = CampaignData::GetUpgradeLevel(upgradeKey);
    // With 24 keys held, a further key is still answered correctly but read from the campaign on
    // every call. The key is copied because the caller's view may not outlive the call.
    if (cachedCount < upgradeCache.size())
        upgradeCache[cachedCount++] = {std::string(upgradeKey), level};
    return level;
}

void LiveBattleServices::UnlockAchievement(std::string_view achievementName)
{
    AchievementsData::AchievementType type{};
    // The name is resolved before the store is checked, so a misspelt achievement is logged even
    // in a battle without a store.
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
    // Every blow reports damage: sending each one would write to the services in the middle of the
    // step, so the battle adds them up by name and sends the sums when it flushes.
    for (std::size_t i = 0; i < pendingCount; ++i)
        if (pendingEvents[i].Name() == eventName)
        {
            pendingEvents[i].amount += amount;
            return;
        }
    // A 33rd name, or one over 40 characters, cannot be held and goes out immediately, ahead of
    // sums still waiting.
    if (pendingCount == pendingEvents.size() || eventName.size() > pendingEvents[0].name.size())
    {
        engine::GameServices::ReportEvent(eventName, amount);
        return;
    }
    PendingEvent& added = pendingEvents[pendingCount++];
    // The characters are copied because the view may not outlast the call. No terminator is
    // written, so `length` alone marks the end, and leftovers of an earlier name in a reused slot
    // do no harm.
    std::copy(eventName.begin(), eventName.end(), added.name.begin());
    added.length = eventName.size();
    // Assigned, not added: after a flush the slot still holds its previous sum.
    added.amount = amount;
}

void LiveBattleServices::FlushEvents()
{
    for (std::size_t i = 0; i < pendingCount; ++i)
    {
        const PendingEvent& event = pendingEvents[i];
        // Sums are kept in 64 bits but sent as int, so a total of 3,000,000,000 goes out as
        // 2,147,483,647 instead of wrapping.
        engine::GameServices::ReportEvent(
            event.Name(), static_cast<int>(std::clamp<std::int64_t>(event.amount, INT32_MIN, INT32_MAX)));
    }
    // Without this the next flush would send the same sums again.
    pendingCount = 0;
}

int LiveBattleServices::PendingEventAmount(std::string_view eventName) const
{
    for (std::size_t i = 0; i < pendingCount; ++i)
        if (pendingEvents[i].Name() == eventName)
            return static_cast<int>(pendingEvents[i].amount);
    // Zero also covers events that were sent at once and never gathered.
    return 0;
}

// Sends what was gathered after the last flush, which would otherwise be lost with the array.
LiveBattleServices::~LiveBattleServices()
{
    FlushEvents();
}

// The sound player takes `onlyIfOnScreen` before `priority`, the reverse of this signature. Bool
// and int convert silently, so a swap would still compile.
void LiveBattleServices::PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                                   MIXER_GROUP group, bool onlyIfOnScreen)
{
    // The two enumerations list the same five groups in the same order.
    SoundManager::PlayRandomSound(sound, position, volume, onlyIfOnScreen, priority,
                                          static_cast<SoundManager::MIXER_GROUP>(group));
}

bool LiveBattleServices::HasStoneParticleSystem() const
{
    return StoneParticleSystem::instance != nullptr;
}

void LiveBattleServices::EmitStoneParticles(engine::Vec3 position, int count)
{
    // Without an emitter the chips are skipped, so callers need not ask `HasStoneParticleSystem`
    // first.
    if (StoneParticleSystem* stones = StoneParticleSystem::instance)
        stones->Emit(position, count);
}

void LiveBattleServices::TriggerNotEnough(NotEnoughCue cue)
{
    GameUI::Screens().TriggerNotEnough(cue);
}
