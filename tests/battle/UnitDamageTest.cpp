/*
 * Checks what a single call of Damage or Heal does to a unit: the health lost, the floating number
 * shown, the sounds played, and the side effects of the attacker's and victim's skins. Most tests
 * spawn an attacker and a victim, arrange their fields, deal one blow by hand and read the result
 * at once, without waiting for an attack animation. Perks are switched on through skins that units
 * only point to. Who controls the attacker is set through its team's unitSelected and the
 * services' playerUnit, which are cleared between cases so that no bonus leaks into the next.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "battle/HealthTick.h"
#include "platform/core/ObjectPool.h"

#include <gtest/gtest.h>

using DAMAGE_TYPE = Unit::DAMAGE_TYPE;

namespace
{
// Adds only a way to read the floating numbers; the teams, services and spawning come from the
// base fixture.
class UnitDamageTest : public BattleTest
{
protected:
    /// The active floating numbers, newest last.
    static std::vector<HealthTick*> ActiveTicks()
    {
        // The pool also holds objects that are parked for reuse, so the inactive ones are filtered
        // out; counting every object would report numbers that are no longer shown.
        std::vector<HealthTick*> ticks;
        for (engine::GameObject* o : AssetCache::GetEffectPool("HealthTick")->Objects())
            if (o->IsActiveSelf())
                ticks.push_back(o->GetComponent<HealthTick>());
        return ticks;
    }
};

// Taking the flag as a pointer to member lets a table of cases name a perk as plain data.
Torvane::Skin SkinWith(bool Torvane::Skin::*perk)
{
    Torvane::Skin skin;
    skin.*perk = true;
    return skin;
}
} // namespace

// The number shown and the health lost differ. The blow of 50 doubles to 100 from behind and is
// shown as such; only then does the health factor divide it, so 100 / 1.5 = 66.67 is taken and
// 33.33 remains.
TEST_F(UnitDamageTest, WorkedExampleShowsOneHundredAndTakesTwoThirdsOfIt)
{
    gameUI->difficultyModifers.health = 1.5f;
    Unit* swordsman = Spawn(Friendly(), 0.f);
    Unit* enemy = Spawn(Enemy(), 1.f);
    enemy->FaceDirection(1); // turned away: the blow comes from behind

    enemy->Damage(swordsman->attackDamage, 1.f, swordsman, false, true, DAMAGE_TYPE::NORMAL);

    EXPECT_NEAR(enemy->health, 100.f - 100.f / 1.5f, 1e-3f);
    const std::vector<HealthTick*> ticks = ActiveTicks();
    // Asserted and not merely expected, because the next lines index the list.
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0]->text.View(), "100");
    EXPECT_EQ(ticks[0]->displayType, HealthTick::DisplayType::NORMAL);
}

namespace
{
// One blow of 20 under one arrangement. The expected loss is what leaves the health, after any
// division by health factors.
struct DamageCase
{
    const char* name;
    bool isVictimFriendly;
    bool isFromBehind;
    // Runs after the facing is set and just before the blow. The entries are lambdas without
    // captures, which is what lets them convert to a plain function pointer.
    void (*arrange)(BattleTest& test, GameUI& ui, Unit& attacker, Unit& victim);
    DAMAGE_TYPE damageType;
    float expectedLoss; // from a blow of 20
};

const Torvane::Skin ZOMBIE_BANE = SkinWith(&Torvane::Skin::hasBonusToZombie);

const DamageCase DAMAGE_CASES[] = {
    {"blocked blow from behind by a controlled unit on a friendly victim", true, true,
     [](BattleTest&, GameUI& ui, Unit& attacker, Unit& victim) {
         // Traced through: 20 x 1.2 = 24, x 1.5 = 36, x 0.3 for the guard = 10.8, x 2 from behind
         // = 21.6, x 2 for the controlled attacker = 43.2.
         ui.difficultyModifers.damage = 1.2f;
         attacker.damageMultiplier = 1.5f;
         // Being its team's selected unit is what makes the attacker count as controlled.
         attacker.team->unitSelected = &attacker;
         victim.PlayAnimation("Block", true, 1.f, 1, false);
     },
     DAMAGE_TYPE::NORMAL, 20.f * 1.2f * 1.5f * 0.3f * 2.f * 2.f},
    {"statue hit from behind takes no double damage", false, true,
     [](BattleTest&, GameUI&, Unit&, Unit& victim) { victim.type = UnitType::STATUE; }, DAMAGE_TYPE::NORMAL, 20.f},
    {"barricade takes no controlled-unit bonus", false, false,
     [](BattleTest&, GameUI&, Unit& attacker, Unit& victim) {
         // The attacker is controlled here too, so the 20 would become 40 if the barricade did not
         // switch that bonus off.
         victim.type = UnitType::BARRICADE;
         attacker.team->unitSelected = &attacker;
     },
     DAMAGE_TYPE::NORMAL, 20.f},
    {"controlled attacker doubles an ordinary blow", false, false,
     [](BattleTest&, GameUI&, Unit& attacker, Unit&) { attacker.team->unitSelected = &attacker; },
     DAMAGE_TYPE::NORMAL, 40.f},
    {"enemy victim divides by its own and the difficulty health factors", false, false,
     [](BattleTest&, GameUI& ui, Unit&, Unit& victim) {
         // Both factors divide, one after the other: 20 / 2 / 2 = 5. The difficulty factor applies
         // to enemy victims only, as the following case shows.
         ui.difficultyModifers.health = 2.f;
         victim.healthMutliplier = 2.f;
     },
     DAMAGE_TYPE::NORMAL, 5.f},
    {"friendly victim ignores the difficulty health factor", true, false,
     [](BattleTest&, GameUI& ui, Unit&, Unit&) { ui.difficultyModifers.health = 2.f; }, DAMAGE_TYPE::NORMAL, 20.f},
    {"zombie-bane skin adds 30 % against a zombie", false, false,
     [](BattleTest&, GameUI&, Unit& attacker, Unit& victim) {
         // 20 x 1.3 = 26. The same arrangement with fire stays at 20, so the damage type decides
         // and not the skin alone.
         victim.isZombie = true;
         attacker.currentSkin = &ZOMBIE_BANE;
     },
     DAMAGE_TYPE::NORMAL, 26.f},
    {"zombie-bane skin leaves fire alone", false, false,
     [](BattleTest&, GameUI&, Unit& attacker, Unit& victim) {
         victim.isZombie = true;
         attacker.currentSkin = &ZOMBIE_BANE;
     },
     DAMAGE_TYPE::FIRE, 20.f},
    {"a guard on track 1 takes 70 % off", false, false,
     [](BattleTest&, GameUI&, Unit&, Unit& victim) { victim.PlayAnimation("Block-Second", true, 1.f, 1, false); },
     DAMAGE_TYPE::NORMAL, 6.f},
};
} // namespace

TEST_F(UnitDamageTest, EveryFactorAppliesInItsOrder)
{
    for (const DamageCase& c : DAMAGE_CASES)
    {
        SCOPED_TRACE(c.name);
        // Some cases change these shared factors, so they return to their defaults before each
        // round.
        gameUI->difficultyModifers = {};
        Team& victimTeam = c.isVictimFriendly ? Friendly() : Enemy();
        Team& attackerTeam = c.isVictimFriendly ? Enemy() : Friendly();
        // The attacker stands 2 away on the side its blow comes from: at 2 for the enemy, whose
        // direction is -1, and at -2 for the friendly team.
        Unit* attacker = Spawn(attackerTeam, c.isVictimFriendly ? 2.f : -2.f);
        Unit* victim = Spawn(victimTeam, 0.f);
        const int blowDirection = attackerTeam.direction;
        engine::FrameLoop::RunFrames(1); // the new lives settle their guard layer
        // Facing the same way as the blow travels means that the back is turned to it.
        victim->FaceDirection(c.isFromBehind ? blowDirection : -blowDirection);
        c.arrange(*this, *gameUI, *attacker, *victim);

        victim->Damage(20.f, static_cast<float>(blowDirection), attacker, false, true, c.damageType);

        EXPECT_NEAR(100.f - victim->health, c.expectedLoss, 1e-3f);
        // Left set, this would double the blows of a later attacker only if it were the same unit,
        // but it would also keep a stale pointer in the team.
        attackerTeam.unitSelected = nullptr;
    }
}

// Unlike the health factors, the skin's bonus is part of the number shown: 26, and marked as a
// crit.
TEST_F(UnitDamageTest, ZombieBaneShowsTheBlowAsACrit)
{
    Unit* attacker = Spawn(Friendly(), -1.f);
    Unit* zombie = Spawn(Enemy(), 0.f);
    zombie->isZombie = true;
    attacker->currentSkin = &ZOMBIE_BANE;
    zombie->Damage(20.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);
    ASSERT_EQ(ActiveTicks().size(), 1u);
    EXPECT_EQ(ActiveTicks()[0]->displayType, HealthTick::DisplayType::CRIT);
    EXPECT_EQ(ActiveTicks()[0]->text.View(), "26");
}

TEST_F(UnitDamageTest, FireIsSilentAndOtherBlowsSoundPainStrikeAndImpact)
{
    Unit* attacker = Spawn(Friendly(), -1.f);
    Unit* victim = Spawn(Enemy(), 0.f);
    // Drops whatever was recorded while the units came in, so that the list holds the sounds of
    // the blow alone.
    services.sounds.clear();
    victim->Damage(10.f, 1.f, nullptr, false, false, DAMAGE_TYPE::FIRE);
    EXPECT_TRUE(services.sounds.empty());

    victim->Damage(10.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);
    // Comparing whole lists fixes the order and rules out extra sounds, not just missing ones.
    EXPECT_EQ(services.sounds, (std::vector<std::string>{"Pain", "ImpactFlesh", "StrikeGeneric", "ImpactGeneric"}));

    services.sounds.clear();
    victim->type = UnitType::STATUE;
    victim->Damage(10.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);
    // Stone replaces both impact sounds of the living victim; the pain and strike sounds remain.
    EXPECT_EQ(services.sounds, (std::vector<std::string>{"Pain", "StrikeGeneric", "ImpactStone"}));
}

// Both units carry the perk, which is what could start an endless exchange. If the 4 points came
// back once more, the victim would lose another 0.8 and end at 79.2 instead of 80.
TEST_F(UnitDamageTest, ReflectionBurnsTheAttackerOnceAndNeverBouncesBack)
{
    static const Torvane::Skin REFLECT = SkinWith(&Torvane::Skin::hasDamageReflect);
    Unit* attacker = Spawn(Friendly(), -1.f);
    Unit* victim = Spawn(Enemy(), 0.f);
    attacker->currentSkin = &REFLECT;
    victim->currentSkin = &REFLECT;

    victim->Damage(20.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);

    EXPECT_NEAR(victim->health, 80.f, 1e-4f);
    EXPECT_NEAR(attacker->health, 96.f, 1e-4f); // 20 x 0.2, reflected with no inflictor: no double, no bounce
}

TEST_F(UnitDamageTest, ADeadUnitTakesNothing)
{
    Unit* victim = Spawn(Enemy(), 0.f);
    victim->Damage(200.f, 1.f, nullptr, false, false, DAMAGE_TYPE::NORMAL);
    // Asserted, since the second blow proves nothing unless the first one has killed.
    ASSERT_TRUE(victim->IsDead());
    services.sounds.clear();
    // The killing blow may still show its number, so the count is compared with this one and not
    // with zero.
    const std::size_t ticks = ActiveTicks().size();
    victim->Damage(50.f, 1.f, nullptr, false, false, DAMAGE_TYPE::NORMAL);
    EXPECT_EQ(victim->health, 0.f);
    EXPECT_TRUE(services.sounds.empty());
    EXPECT_EQ(ActiveTicks().size(), ticks);
}

// Damage only notes the stolen amount, and the attacker's next frame turns it into health. The
// victim outlives both blows (100 - 45 - 45 = 10), so a death does not interfere.
TEST_F(UnitDamageTest, LifeStealHealsTheWoundedAttackerOnItsNextFrame)
{
    static const Torvane::Skin LIFE_STEAL = SkinWith(&Torvane::Skin::hasLifeSteal);
    Unit* attacker = Spawn(Friendly(), -1.f);
    Unit* victim = Spawn(Enemy(), 0.f);
    attacker->currentSkin = &LIFE_STEAL;
    attacker->health = 50.f;

    victim->Damage(45.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);
    EXPECT_EQ(attacker->lifeStealed, 4); // 45 x 0.1, truncated
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(attacker->lifeStealed, 0);
    // 50 plus the whole 4 points; the lost half point is not carried over.
    EXPECT_NEAR(attacker->health, 54.f, 1e-4f);

    attacker->health = attacker->maxHealth; // at full health nothing is stolen
    victim->Damage(45.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);
    EXPECT_EQ(attacker->lifeStealed, 0);
}

// The same kill is made twice and only the upgrade level differs, so the level alone decides
// whether the achievement is given.
TEST_F(UnitDamageTest, PlayersFirstSwordsmanKillNeedsTheSwordUpgrade)
{
    struct Row
    {
        int swordUpgrade;
        bool isUnlocked;
    };
    for (const Row row : {Row{0, false}, Row{1, true}})
    {
        SCOPED_TRACE(row.swordUpgrade);
        // Cleared in each round, because an achievement left from an earlier one would answer the
        // check.
        services.achievements.clear();
        services.upgradeLevel = row.swordUpgrade;
        Unit* player = Spawn(Friendly(), -1.f);
        services.playerUnit = player;
        Unit* victim = Spawn(Enemy(), 0.f);
        // 500 is far more than the victim's health, so the blow kills whichever factors apply.
        victim->Damage(500.f, -1.f, player, false, true, DAMAGE_TYPE::NORMAL);
        EXPECT_TRUE(victim->IsDead());
        EXPECT_EQ(services.HasAchievement("FIRST_KILL_AS_RURIDUZUZE"), row.isUnlocked);
        // The player pointer is cleared before its unit is removed, so that it never names a unit
        // that has left.
        services.playerUnit = nullptr;
        player->RemoveWithoutKilling();
    }
}

TEST_F(UnitDamageTest, HealingCapsAtFullShowsAGreenPlusAndCanCure)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    unit->health = 95.f;
    unit->poisonPerPeriod = 3;
    unit->Heal(0, true);
    EXPECT_EQ(unit->poisonPerPeriod, 3); // healing by 0 does nothing, not even the cure
    // Of the 10 only 5 fit under the cap, but the number shown is the amount asked for, +10.
    unit->Heal(10);
    EXPECT_EQ(unit->health, 100.f);
    EXPECT_EQ(unit->poisonPerPeriod, 3);
    ASSERT_EQ(ActiveTicks().size(), 1u);
    EXPECT_EQ(ActiveTicks()[0]->text.View(), "+10");
    EXPECT_EQ(ActiveTicks()[0]->text.color, ActiveTicks()[0]->healingColor);
    // The unit is at full health now, and the cure still works: it depends on a non-zero amount
    // and on the flag, not on health being gained.
    unit->Heal(1, true);
    EXPECT_EQ(unit->poisonPerPeriod, 0);
}

namespace
{
// Says who steers the attacker. PLAYER includes what TEAM sets up and adds the player's unit on
// top.
enum class Control
{
    NONE,
    TEAM, ///< the team's controlled unit, as a tournament opponent drives one
    PLAYER,
};

// All three effects are listed for every case, so a perk that triggers an effect belonging to
// another one fails as well.
struct OnHitPerkCase
{
    const char* name;
    bool Torvane::Skin::*perk;
    Control control;
    bool isBurning, isSlowed, isFrozen;
};

const OnHitPerkCase ON_HIT_PERK_CASES[] = {
    {"burn needs its team's control", &Torvane::Skin::hasUserControlledBurn, Control::NONE, false, false, false},
    {"burn under a tournament opponent's control", &Torvane::Skin::hasUserControlledBurn, Control::TEAM, true, false,
     false},
    {"burn under the player's control", &Torvane::Skin::hasUserControlledBurn, Control::PLAYER, true, false, false},
    {"slow on every hit", &Torvane::Skin::hasSlowWhenDamageEnemy, Control::NONE, false, true, false},
    {"freeze needs the player", &Torvane::Skin::hasUserControlledFreeze, Control::TEAM, false, false, false},
    {"freeze under the player's control", &Torvane::Skin::hasUserControlledFreeze, Control::PLAYER, false, false,
     true},
};
} // namespace

TEST_F(UnitDamageTest, TheAttackersSkinBurnsSlowsOrFreezesTheTargetUnderItsOwnControlRule)
{
    // Fresh pairs each time: a burn outlasts the life of a pooled unit.
    float x = -8.f;
    // The perks follow different rules: burning needs any control, slowing needs none, and
    // freezing needs the player's own control, so a selection by the team is not enough.
    for (const OnHitPerkCase& c : ON_HIT_PERK_CASES)
    {
        SCOPED_TRACE(c.name);
        const Torvane::Skin skin = SkinWith(c.perk);
        Unit* attacker = Spawn(Friendly(), x);
        Unit* victim = Spawn(Enemy(), x + 1.f);
        // Pairs stand 3 apart and 1 within, so each victim has its own attacker next to it and
        // stays clear of the others.
        x += 3.f;
        attacker->currentSkin = &skin;
        // Two separate conditions on purpose: a player-controlled attacker is both selected in its
        // team and the player's unit.
        if (c.control != Control::NONE)
            attacker->team->unitSelected = attacker;
        if (c.control == Control::PLAYER)
            services.playerUnit = attacker;

        victim->Damage(10.f, 1.f, attacker, false, true, DAMAGE_TYPE::NORMAL);

        EXPECT_EQ(victim->IsBurnt(), c.isBurning);
        EXPECT_EQ(victim->IsSlowed(), c.isSlowed);
        EXPECT_EQ(victim->IsFrozen(), c.isFrozen);
        EXPECT_FALSE(attacker->IsBurnt() || attacker->IsSlowed() || attacker->IsFrozen()) << "only the target";
        // Both are reset after each case; otherwise a case meant to run without control would
        // still have a selected unit or a player's unit about.
        attacker->team->unitSelected = nullptr;
        services.playerUnit = nullptr;
    }
}
