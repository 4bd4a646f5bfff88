#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <limits>
#include <string>
#include <vector>

/// The Zavazezo, the wizard. It has no melee blow: its attack is a stun blast (`stunAnimation`,
/// whose "Hit" knocks back, stuns and damages up to `MAX_STUN_VICTIMS` enemies in front of it and
/// damages every barricade there), and it summons minions (`summonAnimation`, whose "Hit" builds a
/// MINION on its team) up to `maxMinions` alive at once. The blast and the summon have their own
/// cooldowns. The campaign's "zavazezo_summon" level adds minion slots and picks the hat,
/// "zavazezo_stun" grows the blast's damage (for Zavazezos of either team) and picks the staff.
class Zavazezo final : public Unit
{
public:
    // class defaults
    /// Minion cap of an enemy Zavazezo above the easiest difficulty (one fewer on it).
    static inline int MAX_SPAWNED_MINIONS = 4;
    /// Minion cap of the player's Zavazezo before its "zavazezo_summon" upgrades.
    static inline int MIN_SPAWNED_MINIONS = 2;
    /// Seconds between two summons (strictly more is needed); scaled by
    /// `userControlledCooldownMultiplier` for the team's controlled unit.
    static inline int SUMMON_COOLDOWN = 5;
    /// Seconds between two stun blasts (strictly more is needed).
    static inline int STUN_COOLDOWN = 6;
    /// A tuning value carried for the kinds; the blast's reach is the unit's `attackRange`.
    static inline int STUN_RANGE = 3;
    /// Most enemies one blast stuns and damages (barricades are not counted).
    static constexpr int MAX_STUN_VICTIMS = 3;

    Zavazezo();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// Puts the authored health and stun duration back (a pooled object is initialised once per
    /// life), runs the base Init, doubles the health of the player's Zavazezo under the tournament's
    /// Zavazezo avatar, and sets the minion cap: the player's from "zavazezo_summon", the enemy's from
    /// the campaign difficulty. The minions of an earlier life are no longer counted.
    void Init(Team* team) override;
    /// The base frame update, then the minion count is brought up to date (`UpdateMinions`).
    void Update() override;
    /// Falling, stunned, running (blocking drag when guarding with one, lighter for the team's
    /// controlled unit), stopping, standing. No correction for the animation speed.
    void UpdateDrag() override;
    /// Not dead, not mid-cast, not stunned, not pulled by a reaper (the garrison order is no bar).
    bool CanAttack() const override;
    /// The stun blast when it is ready (`CastStun`); a computer Zavazezo then faces its target.
    void Attack() override;
    /// The "Hit" of a cast: the blast during `stunAnimation`, a minion (two for the player's
    /// Zavazezo under the tournament's Zavazezo avatar) during `summonAnimation`.
    void Hit() override;
    /// Track 0 plays one of `attackAnimations` before 80 % of its end, or the blast or the summon
    /// before 90 % of theirs. The flag is ignored.
    bool IsAttacking(bool checkIfCloseToFinishing) const override;
    /// The player's skin hat by "zavazezo_summon" and staff by "zavazezo_stun" (the last entry for a
    /// higher level; without a skin, `hatUpgrades` / `staffUpgrades`).
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;
    /// The hat and staff of `skin` at upgrade `level` on a menu skeleton (the skin preview).
    void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) override;

    // the two spells
    /// Plays `stunAnimation` once on track 0 and stamps `lastStunCast` when more than
    /// `STUN_COOLDOWN` seconds have passed since the last blast and the unit can attack.
    void CastStun();
    /// Plays `summonAnimation` once on track 0 (sound "SummonMinion") and stamps `lastSummonCast`
    /// when the summon cooldown has passed and `CanSummon()`. A dead, stunned or frozen Zavazezo
    /// casts nothing.
    void CastSummon() override;
    /// Fewer than `maxMinions` of its minions are alive and it is not mid-cast.
    bool CanSummon() const;
    /// How far the blast has recharged: 0 just cast, 1 ready.
    float StunCooldown() const override;
    /// How far the summon has recharged: 0 just cast, 1 ready.
    float SummonCooldown() const override;
    /// The blast: sound, effects 4 in front, up to `MAX_STUN_VICTIMS` enemies in front within
    /// `attackRange` (3D, in the enemy list's order) pushed away and stunned for `stunDuration`, then
    /// they and the barricades in front within `attackRange` take the blast's damage. Allocates
    /// nothing.
    void StunOpponents();
    /// Builds a MINION on the team 1 in front of the Zavazezo (its population counted) and counts it
    /// among `minions`. Nothing without a team or without a MINION template.
    void SpawnMinion();
    /// Drops minions that died or were taken again from the pool from `minions`.
    void UpdateMinions();
    /// Living minions this Zavazezo summoned in its current life.
    int MinionCount() const;
    /// The blast's damage per unit hit, with the "zavazezo_stun" level and (for the team's controlled
    /// unit) `userControlledDamageMultiplier`; the damage pipeline applies its own factors after.
    float StunDamageNow() const;

    /// Reads the base template and the wizard's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    std::string stunAnimation;
    std::string summonAnimation;
    float stunDuration = 3.f;                      // seconds the blast stuns
    float stunDamage = 10.f;                       // per unit hit, before the upgrade
    float stunUpgradePercentagePerLevel = 0.2f;    // blast damage growth per "zavazezo_stun" level
    int extraMinionPerUpgradeLevel = 1;            // minion slots per "zavazezo_summon" level
    std::vector<std::string> hatUpgrades;          // helm attachment by "zavazezo_summon" level
    std::vector<std::string> staffUpgrades;        // weapon attachment by "zavazezo_stun" level
    float userControlledDragMultiplier = 0.8f;     // running drag factor as the team's controlled unit
    float userControlledCooldownMultiplier = 0.8f; // summon cooldown factor as the team's controlled unit

    // ---- live state
    float lastStunCast = -std::numeric_limits<float>::infinity();   // game time
    float lastSummonCast = -std::numeric_limits<float>::infinity(); // game time
    FreshOnCopy<std::vector<UnitRef>> minions;         // the minions of this life (some may have died)
    FreshOnCopy<std::vector<UnitRef>> minionsToRemove; // scratch list of UpdateMinions
    FreshOnCopy<std::vector<Unit*>> unitsToDamage;     // scratch list of the blast's victims
    int maxMinions = 1;                                // minion cap, set by Init
    float originalMaxHealth = 0.f;                     // authored values, saved at the first Init
    float originalStunDuration = 0.f;

protected:
    /// A MageAIController.
    std::unique_ptr<BaseAIController> CreateController() override;

private:
    /// The summon cooldown in seconds for this life's controller (shorter under the team's control).
    float SummonCooldownSeconds() const;
};

/// The wizard's controller: the base decision (whose strike is the stun blast), then a summon
/// whenever one is possible. It engages only within its reach and needs no lane: the blast covers
/// the whole depth of the field.
class MageAIController final : public BaseAIController
{
public:
    explicit MageAIController(Zavazezo& zavazezo);

    /// The base decision, then `CastSummon()` when `CanSummon()`.
    void Update() override;
    /// `target` (may be null) is within `attackRange` in x; false while the unit must run home.
    bool InAgroRange(const Unit* target, Unit& unit) override;
    /// `target` (may be null) is within 0.8 of the reach in x (`attackRangeSecondLine` in the second
    /// column, else `attackRange`), in any lane; false while the unit must run home.
    bool CanAttack(const Unit* target, Unit& unit) override;

    Zavazezo& zavazezo;
};
