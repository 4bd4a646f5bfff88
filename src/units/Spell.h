#pragma once

#include "economy/ShopData.h"
#include "platform/core/GameObject.h"

#include <memory>

namespace engine
{
class JsonReader;
}
class Team;
class Unit;

/// A battle item in effect: a short-lived battlefield object made from the item's template in the
/// data folder's "Spells" (root member "item" names the item), registered in its team's `spells`
/// while it runs and put back in its pool when its time is up. Some items change how the team's units
/// behave while they run (the units read `Team::activeItems`); others act once when cast (summons, the
/// statue's heal) or keep acting on their own (the arrow rain, the statue's beam).
///
/// Every cast, by the player's item bar, the commander AI or a tournament opponent, goes through
/// `Spell::Cast`, which counts it in the team's `itemsCast`.
///
/// A kind overrides the three steps below and `AiShouldCast`; the kinds are declared in Spells.cpp
/// and listed by `RegisterBattleBehaviours` through the factories at the end of this file.
class Spell : public engine::Behaviour
{
public:
    /// Seconds of game time an item stays in effect when its template gives none.
    static constexpr float DEFAULT_COOLDOWN_SECONDS = 10.f;
    /// Factor on the damage of the opponent's arrow rain and statue beam.
    static constexpr float OPPONENT_DAMAGE_FACTOR = 0.6f;

    // casting ---------------------------------------------------------------------------------------

    /// Casts `item` for `team`: takes a copy of the item's template from the cache's pool, starts it
    /// (`Init`) and returns it, or null (logged once per item) when the cache has no template for the
    /// item. Checks nothing else: the callers ask `MayCast`, their stock and their own timing first.
    /// The spell is owned by its pool. Precondition: the battle is set up (the cache is filled).
    static Spell* Cast(ShopData::Item item, Team& team);
    /// Whether `item` may be cast for `team` now: Miner Gold Rush, Ruriduzuze Rage and Zovuvazi Madness
    /// need at least one living MINER, RURIDUZUZE or ZOVUVAZI on the team; every other item always.
    static bool MayCast(ShopData::Item item, const Team& team);
    /// The same for the player's team (the battle driver's friendly team); false without a battle.
    static bool MayCast(ShopData::Item item);
    /// The template of `item` (the cache's), or null. Its `AiShouldCast` is what opponents ask.
    static const Spell* GetTemplate(ShopData::Item item);

    /// Sets `team`, records the cast time, registers the spell as `team.spells[item]` (replacing any
    /// spell of that item), counts the cast and runs the kind's cast step (`OnCast`).
    void Init(Team& newTeam);
    /// clamp01(1 - (now - castTime) / cooldown): 1 at the cast, 0 when it ends. 0 before `Init`.
    float GetCooldownRatioRemaining() const;
    /// Whether the item is still in effect (cast and its time not up).
    bool IsRunning() const { return team != nullptr; }
    /// Ends the effect now, while its team still exists (the team is going); the object goes back to
    /// its pool on its next frame.
    void Abandon();

    /// Whether an opponent should cast this item for `forTeam` now (asked of the template). Base: yes.
    virtual bool AiShouldCast(const Team& forTeam) const { return true; }

    // the frame loop ---------------------------------------------------------------------------------

    /// Each frame: the kind's step while in effect; once the time is up, ends the spell and puts it
    /// back in its pool (an abandoned one goes back at once).
    void Update() override;
    /// Taken off its team and its effect ended (the pool took it back, or the scene ends).
    void OnDisable() override;

    // template state ----------------------------------------------------------------------------------
    float cooldown = DEFAULT_COOLDOWN_SECONDS; ///< seconds of game time the item stays in effect
    ShopData::Item item = ShopData::Item::MINER_GOLD_RUSH;

    // live state --------------------------------------------------------------------------------------
    float castTime = 0.f;   ///< game time of the cast
    Team* team = nullptr;   ///< the team it was cast for; null when not in effect

    /// Reads "cooldown" (above 0) into a kind; "item" is the template's root member, set by the cache.
    void ReadSpellTemplate(engine::JsonReader& reader);
    /// The team's own statue's unit, or null.
    static Unit* StatueOf(const Team& team);
    /// Whether `team` is the battle driver's enemy team (the opponent's casts are weaker).
    static bool IsOpponentTeam(const Team& team);

protected:
    /// The cast step: the item's effect starts (flags set, units built, sounds).
    virtual void OnCast() {}
    /// Each frame while in effect, after the time check.
    virtual void Tick() {}
    /// Each physics step while in effect.
    virtual void Step() {}
    /// The item's time is up (or the battle ends): its effect stops (flags cleared, looks hidden).
    virtual void OnEnd() {}

    /// Plays `sound` at the camera in the interface group (the cast sounds).
    static void PlayCastSound(std::string_view sound, float volume);

    void FixedUpdate() override;

private:
    void End();
};

/// Base that gives a spell kind its Clone(): `class SummonGiant final : public SpellOf<SummonGiant>`.
template <class T> class SpellOf : public Spell
{
public:
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

namespace spells
{
/// The template factories of the nine kinds and of the statue beam, for the battle's behaviour list.
std::unique_ptr<engine::Behaviour> MinerGoldRushFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SwordmanRageFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> ArrowVolleyFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SpearmanMadnessFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SpawnZezazFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> TurretPowerFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SummonGoldenZovuvaziFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SummonEliteFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> SummonGiantFromJson(engine::JsonReader& reader);
std::unique_ptr<engine::Behaviour> LazerBeamFromJson(engine::JsonReader& reader);
} // namespace spells
