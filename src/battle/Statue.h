#pragma once

#include "battle/Unit.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
class JsonReader;
class ParticleEmitter;
struct Vec3;
} // namespace engine

/// A team's statue: a unit that never moves, earns its team gold every few seconds and whose death
/// decides the battle (reported once through `BattleServices::OnStatueDestroyed`; the level's win
/// condition reads it). Status effects do not take on stone.
///
/// The level places it and sets its health before the teams exist; the team's construction calls
/// `Init`. A statue's physics step replaces the unit's (no status effects, no movement).
class Statue : public Unit
{
public:
    Statue() = default;
    Statue(const Statue& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<Statue>(*this); }

    /// Starts the statue on `team` (it does not run the base Init): a do-nothing controller, health
    /// raised by the "statue_health" upgrade (`statueHealthUpgradePercentagePerLevel` of the maximum per
    /// level) and full, its picture shown at its depth, its bar made and coloured by the team's side,
    /// the banner of its side shown (child "FriendlyBanner" for direction 1, else "EnemyBanner"), the
    /// income clock started. Call once per battle.
    void Init(Team* team) override;
    /// Sets both the maximum and the current health (the level's `statueHealth`, before upgrades).
    void SetHealth(int newHealth);
    /// Makes (once) and places the bar over the statue, 0.65 above its picture, hidden.
    void CreateHealthBar() override;
    /// The statue falls: off its team's `units` (no population or formation change), disabled, its bar
    /// hidden, "StatueDestroy" played and the fall reported. Its picture stays. Later calls do nothing.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// Status effects do not take on a statue.
    void Poison(int amount) override {}
    void Burn() override {}
    void Slow() override {}
    void Freeze() override {}

    /// Gold per award: floor((passiveIncomePerSecond + passiveIncomeUpgradePerLevel x level of
    /// "statue_income") x passiveIncomeAwardPeriod).
    int PassiveIncomePerAward() const;
    /// The statue has fallen this battle.
    bool HasBeenDestroyed() const { return hasBeenDestroyed; }

    /// The template factory: { "type": "Statue", "maxHealth": ..., "passiveIncomePerSecond": ... }.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);
    /// Reads the statue's authored values (also used by MainStatue).
    void ReadStatueTemplate(engine::JsonReader& reader);

    // template state
    float passiveIncomePerSecond = 1.f;       // gold per second before upgrades
    float passiveIncomeUpgradePerLevel = 1.f; // gold per second added per "statue_income" level
    int passiveIncomeAwardPeriod = 5;         // seconds between awards
    float statueHealthUpgradePercentagePerLevel =
        1.f; // fraction of the maximum added per "statue_health" level
    bool isPassiveIncomeEnabled = true;

    // live state
    float lastPassiveIncomeTime = 0.f; // game time of the last award

protected:
    /// Income each physics step (replaces the unit's step).
    void FixedUpdate() override;
    /// The bar each frame: hidden once fallen, else kept in step with the health.
    void Update() override;
    /// Shows a pooled floating text effect "+amount" over the statue, for the friendly team only.
    void ShowIncome(std::string_view effectName, int amount, float raise) const;

private:
    /// Shows the banner of the team's side and hides the other; a statue without banners has none.
    void ShowTeamBanner(const Team* team);

    bool hasBeenDestroyed = false;
};

/// The richer statue of the campaign: a crown per level of the income upgrade, grows with the health
/// upgrade, and when the player's five main kinds wear the same skin shows that skin's sash, earns 4
/// gold every 10 s and heals 5 every 5 s.
class MainStatue final : public Statue
{
public:
    /// A sash picture shown when every main kind wears the skin type `name`.
    struct SashSkin
    {
        std::string name;                           // skin type name
        std::string sprite;                         // name of the child object holding the picture
        engine::GameObject* spriteObject = nullptr; // resolved at Init; not owned
    };

    MainStatue() = default;
    MainStatue(const MainStatue& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<MainStatue>(*this); }

    /// Statue::Init, then the upgrades' looks, the sash for the friendly team (direction 1), and the
    /// sash clocks set so the first sash income and healing come after their first period.
    void Init(Team* team) override;
    /// Shows `statue`'s crown for the income upgrade level (crown level - 1; none at level 0) and sizes
    /// it by the health upgrade level.
    void SetUpgrades(MainStatue& statue);
    /// The upgrade size alone (the armory's display).
    void SetScaleForUpgradeMenu();
    /// Reads the skins equipped for MINER, ARCHER, RURIDUZUZE, ZOVUVAZI and ZAVAZEZO; when all five
    /// share one real type (not none, not "default") shows its sash, drawn over the body.
    void SetupSkinSash();

    /// The template factory: the statue's keys plus "crowns" (child names), "scaleIncreasePerLevel",
    /// "sashSkins" ([{ "name", "sprite" }]), "passiveSashIncomeAwardPeriod" and "sashHealPeriod".
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // template state
    std::vector<std::string> crowns;    // names of the crown child objects, level 1 first
    float scaleIncreasePerLevel = 0.1f; // size added per "statue_health" level
    std::vector<SashSkin> sashSkins;
    int passiveSashIncomeAwardPeriod = 10; // seconds
    int sashHealPeriod = 5;                // seconds

    // live state
    bool isAllSameSkin = false;
    float lastSashIncomeUpdate = 2.f; // game time of the last sash income
    float lastSashHealTime = 1.f;     // game time of the last sash healing

protected:
    /// Sash income and healing, then the statue's own step.
    void FixedUpdate() override;

private:
    engine::GameObject* FindNamed(std::string_view childName) const;
    float UpgradeScale() const;
};

/// The falling-statue effect: the losing statue is hung under `statueParent` so that it topples with
/// the effect's animation.
class StatueDeath final : public engine::BehaviourOf<StatueDeath>
{
public:
    /// Finds `statueParent` by its authored child name (the effect's own object when it has none).
    void Awake() override;
    /// Hangs `statue` under `statueParent`, keeping its place in the world.
    void HoldStatue(Unit& statue);

    /// { "type": "StatueDeath", "statueParent": "<child name>" }
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    std::string statueParentName;               // template state
    engine::GameObject* statueParent = nullptr; // the point the statue hangs from; not owned
};

/// The battle's one stone-chip emitter, used when statues and barricades are hit and when a barricade
/// is smashed. It lives on the "StoneChips" effect (a ParticleEmitter that does not play by itself);
/// `instance` is set while it exists. Its particles stay where they were born.
class StoneParticleSystem final : public engine::BehaviourOf<StoneParticleSystem>
{
public:
    /// The emitter of the running battle, or null. Not owned.
    static inline StoneParticleSystem* instance = nullptr;

    /// Finds the emitter on its object.
    void Awake() override;
    /// Becomes `instance` while shown.
    void OnEnable() override;
    /// Stops being `instance` when hidden (put back in its pool) or destroyed.
    void OnDisable() override;
    /// Moves the emitter to `position` (world units) and throws `count` chips from there; returns how
    /// many were born (fewer once the emitter's capacity is reached, none without an emitter).
    int Emit(engine::Vec3 position, int count);

private:
    engine::ParticleEmitter* emitter = nullptr; // on the same object; not owned
};
