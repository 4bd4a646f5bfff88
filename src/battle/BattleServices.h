#pragma once

#include "battle/UnitType.h"
#include "economy/Skin.h"
#include "platform/core/Math.h"

#include <string_view>

class Statue;
class Unit;
namespace engine
{
class GameObject;
}

/// The battle's doors to the parts of the game that live outside it: the player's selection, the
/// level's end-of-battle rules, skins, achievements, game-services events, sounds and the campaign's
/// upgrades. The battle calls only these; the game connects the real holders at start-up with
/// `SetBattleServices`. Every method has a harmless default, so a headless battle (and every test)
/// runs with the base object.
class BattleServices
{
public:
    /// Mixer groups of the sound player.
    enum class MIXER_GROUP
    {
        UI,
        DEFAULT,
        DUCK1,
        DUCK2,
        DUCK3,
    };

    /// Which HUD counter flashes "NotEnough" when the player cannot afford a unit.
    enum class NotEnoughCue
    {
        GOLD,
        POPULATION,
    };

    virtual ~BattleServices() = default;

    // selection and interface
    /// The unit the player controls directly, or null. Default: none.
    virtual Unit* PlayerUnit() const { return nullptr; }
    /// Whether the battle has a user interface (its HUD and controls). Default: true, so a headless
    /// battle still animates and moves its units.
    virtual bool HasUserInterface() const { return true; }
    /// The player's unit has just launched `projectile` (an arrow or a spear), which the aiming
    /// control's arrow camera may follow. The object is pooled: it is put away (deactivated) when it
    /// is spent. Default: nothing.
    virtual void OnPlayerProjectileLaunched(engine::GameObject& projectile) {}

    // level rules
    /// The battle has a winner. Default: not yet.
    virtual bool HasWinner() const { return false; }
    /// The level sends this unit home (end of battle). Default: false.
    virtual bool ShouldRunHome(const Unit& unit) const { return false; }
    /// The level makes this unit cheer (end of battle). Default: false.
    virtual bool ShouldUnitCheer(const Unit& unit) const { return false; }
    /// The level holds this unit still. Default: false.
    virtual bool ShouldUnitStandStill(const Unit& unit) const { return false; }
    /// Shows the tip with localisation key `key` for `seconds`. Default: nothing.
    virtual void ShowTip(std::string_view key, float seconds) {}
    /// Build queues run 5 times faster. Default: false.
    virtual bool HasInstantBuild() const { return false; }
    /// A debug level: queued units are built on the next step. Default: false.
    virtual bool IsDebugLevel() const { return false; }
    /// The level spreads its gold by the gold-rush layout (mines in mid-field). Default: false.
    virtual bool IsGoldRush() const { return false; }
    /// A tournament round whose opponent takes direct control of units with pro skill (its
    /// personality's `userControlSkill` is PRO). Default: false.
    virtual bool IsOpponentControlPro() const { return false; }
    /// The battle is a Zaruduz Urizu night. Default: false.
    virtual bool IsEndlessDeadsMode() const { return false; }
    /// A statue has just been destroyed; the level's win condition decides the battle. Called once
    /// per statue per battle. Default: nothing.
    virtual void OnStatueDestroyed(Statue& statue) {}

    // battle HUD
    /// Flashes "NotEnough" on the HUD's gold or population counter. Default: nothing.
    virtual void TriggerNotEnough(NotEnoughCue cue) {}

    // skins and progress
    /// The skin equipped for a kind, or null for none. The result is owned by the skin records and
    /// outlives the battle. Default: none.
    virtual const Torvane::Skin* GetEquippedSkin(UnitType type) const { return nullptr; }
    /// The type name of the skin equipped for a kind ("default", a skin family's name), or empty for
    /// none. Default: none.
    virtual std::string_view GetEquippedSkinType(UnitType type) const { return {}; }
    /// A tournament round in which the player's avatar perk is that of `kind` (GIANT, RURIDUZUZE).
    /// Default: not a tournament.
    virtual bool IsTournamentAvatar(UnitType kind) const { return false; }
    /// The campaign's upgrade level for an upgrade key ("ruriduzuze_sword", ...). Default: 0.
    virtual int GetUpgradeLevel(std::string_view upgradeKey) const { return 0; }
    /// Unlocks the achievement of that name ("FIRST_KILL_AS_ARCHER", ...). Fire and forget.
    virtual void UnlockAchievement(std::string_view achievementName) {}
    /// Reports a game-services or statistics event by name with an amount. Fire and forget.
    virtual void ReportEvent(std::string_view eventName, int amount) {}
    /// Sends events held back for batching (called when a result is decided).
    virtual void FlushEvents() {}

    // looks and sounds
    /// Plays a random clip of the named sound at `position` with a volume factor, priority (0 is
    /// most important) and mixer group. With `onlyIfOnScreen`, a position off screen plays nothing.
    virtual void PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                           MIXER_GROUP group, bool onlyIfOnScreen)
    {
    }
    /// Whether the stone-chip emitter of statues and barricades exists. Default: no.
    virtual bool HasStoneParticleSystem() const { return false; }
    /// Moves the stone-chip emitter to `position` and emits `count` chips.
    virtual void EmitStoneParticles(engine::Vec3 position, int count) {}
};

/// The services the battle uses now. Never null: the defaults until `SetBattleServices`.
BattleServices& GetBattleServices();
/// Connects the services (not owned; must outlive every battle). Null goes back to the defaults.
void SetBattleServices(BattleServices* services);
