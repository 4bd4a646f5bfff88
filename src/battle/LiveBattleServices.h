#pragma once

#include "battle/BattleServices.h"

#include <array>
#include <cstdint>
#include <string>

/// The battle's services connected to the game's real holders: the sound player, the campaign's
/// upgrades, the achievements and the game-services log. The app installs one at start
/// (`SetBattleServices`); tests keep the harmless defaults unless they install their own. The level's rules
/// come from the running `GameUI` and `Level::instance`, the player's selection from
/// `UserInterface::instance`, the skins from `SkinData`.
class LiveBattleServices final : public BattleServices
{
public:
    // selection and interface
    /// The unit under the player's direct control (`UserInterface::instance`), or null.
    Unit* PlayerUnit() const override;
    /// The archer aiming control's arrow camera follows the projectile.
    void OnPlayerProjectileLaunched(engine::GameObject& projectile) override;

    // level rules, answered from the running driver and the current level (defaults without them)
    /// The driver has decided a winner.
    bool HasWinner() const override;
    bool ShouldRunHome(const Unit& unit) const override;
    bool ShouldUnitCheer(const Unit& unit) const override;
    bool ShouldUnitStandStill(const Unit& unit) const override;
    /// Shows the level's tip `key`, hidden again after `seconds`.
    void ShowTip(std::string_view key, float seconds) override;
    bool HasInstantBuild() const override;
    bool IsDebugLevel() const override;
    /// The level's gold distribution is GOLD_RUSH.
    bool IsGoldRush() const override;
    /// The level is a Zaruduz Urizu night.
    bool IsEndlessDeadsMode() const override;
    /// The level's tournament opponent drives its units with PRO skill.
    bool IsOpponentControlPro() const override;
    /// A tournament round (the tournament save slot) whose chosen avatar is that of `kind`.
    bool IsTournamentAvatar(UnitType kind) const override;
    /// Passes the cue on to the battle's screens (the HUD's read-outs).
    void TriggerNotEnough(NotEnoughCue cue) override;
    /// The fall is decided by the level's win condition on the same frame; this only logs it.
    void OnStatueDestroyed(Statue& statue) override;

    /// The skin `SkinData` has the player's units of `type` wear; null (no skin) without a preference
    /// store, as for a battle a test or the simulator runs.
    const Torvane::Skin* GetEquippedSkin(UnitType type) const override;
    /// The family of that skin ("default", "frost"); empty without a preference store.
    std::string_view GetEquippedSkinType(UnitType type) const override;
    /// The campaign's level of an upgrade, kept until the record changes: units ask per shot and per
    /// income award, and reading the record anew each time would reach the store in the battle step.
    int GetUpgradeLevel(std::string_view upgradeKey) const override;
    void UnlockAchievement(std::string_view achievementName) override;
    void ReportEvent(std::string_view eventName, int amount) override;
    void PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                   MIXER_GROUP group, bool onlyIfOnScreen) override;
    /// The battle's stone emitter (`StoneParticleSystem::instance`) exists.
    bool HasStoneParticleSystem() const override;
    /// Throws `count` stone chips from `position` through the battle's stone emitter.
    void EmitStoneParticles(engine::Vec3 position, int count) override;

    /// Sends the events gathered since the last flush to the game services, one report per name with
    /// the summed amount, in the order the names first came. The battle flushes when a result is
    /// decided and when the services go away; blows and kills are only added up in the step.
    void FlushEvents() override;
    /// Gathered events not yet sent, by name ("DamageDealt" and the like).
    int PendingEventAmount(std::string_view eventName) const;

    ~LiveBattleServices() override;

private:
    struct PendingEvent
    {
        std::array<char, 40> name{}; // event names are short; a longer one is sent at once
        std::size_t length = 0;
        std::int64_t amount = 0;
        std::string_view Name() const { return {name.data(), length}; }
    };
    std::array<PendingEvent, 32> pendingEvents; // more than the battle's event names
    std::size_t pendingCount = 0;

    struct CachedUpgrade
    {
        std::string key;
        int level = 0;
    };
    mutable std::array<CachedUpgrade, 24> upgradeCache; // more than there are upgrade keys
    mutable std::size_t cachedCount = 0;
    mutable std::uint64_t cachedAtChange = UINT64_MAX; // CampaignData::recordChangeCount when filled
};
