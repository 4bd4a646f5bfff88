// What the player sees of blows on the game's own figures: one floating number per target for blows
// that land together, a pale flash on the struck figure, and bodies that darken and fade out before
// they are put away.

#include "../units/KindsTestSupport.h"
#include "battle/HealthTick.h"
#include "platform/animation/SkeletonRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using DAMAGE_TYPE = Unit::DAMAGE_TYPE;

class UnitLooksTest : public KindsTest
{
protected:
    static std::vector<HealthTick*> ActiveTicks()
    {
        std::vector<HealthTick*> ticks;
        for (engine::GameObject* o : AssetCache::GetEffectPool("HealthTick")->Objects())
            if (o->IsActiveSelf())
                ticks.push_back(o->GetComponent<HealthTick>());
        return ticks;
    }
    static engine::SkeletonRenderer& Figure(Unit& unit)
    {
        auto* figure = dynamic_cast<engine::SkeletonRenderer*>(unit.GetRenderer());
        EXPECT_NE(figure, nullptr);
        return *figure;
    }
};
} // namespace

TEST_F(UnitLooksTest, BlowsThatLandTogetherOnOneUnitShowOneGrowingNumber)
{
    Unit* attacker = Spawn(UnitType::RURIDUZUZE, Friendly(), -2.f);
    Unit* victim = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
    Unit* other = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.3f);
    // Plain blows: nobody dies of them, raises a guard or is struck from behind.
    for (Unit* unit : {victim, other})
    {
        unit->maxHealth = unit->health = 10000.f;
        unit->blockAnimations.clear();
    }

    // A volley: three hits within a moment on one unit, one on its neighbour.
    victim->Damage(24.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    RunSeconds(0.1f);
    victim->Damage(30.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    other->Damage(15.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    victim->Damage(6.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    std::vector<HealthTick*> ticks = ActiveTicks();
    ASSERT_EQ(ticks.size(), 2u) << "one number per unit struck";
    std::vector<std::string> shown;
    for (const HealthTick* tick : ticks)
        shown.emplace_back(tick->text.View());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"15", "60"}));

    // A burn is shown as a burn, not added to the blows; a later blow gets a number of its own.
    victim->Damage(5.f, 1.f, nullptr, false, false, DAMAGE_TYPE::FIRE);
    EXPECT_EQ(ActiveTicks().size(), 3u);
    RunSeconds(HealthTick::MERGE_SECONDS);
    victim->Damage(20.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    ticks = ActiveTicks();
    int twenties = 0;
    for (const HealthTick* tick : ticks)
        twenties += tick->text.View() == "20" ? 1 : 0;
    EXPECT_EQ(twenties, 1);

    // A unit that died and came back from the pool starts its numbers afresh.
    RunSeconds(1.f);
    victim->RemoveWithoutKilling();
    Unit* again = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
    ASSERT_EQ(again, victim) << "the pool hands the same object out again";
    again->maxHealth = again->health = 10000.f;
    again->blockAnimations.clear();
    again->Damage(7.f, 1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    ticks = ActiveTicks();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0]->text.View(), "7");
}

TEST_F(UnitLooksTest, AStruckFigureFlashesPaleForAMoment)
{
    Unit* attacker = Spawn(UnitType::RURIDUZUZE, Friendly(), -2.f);
    Unit* victim = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
    EXPECT_FLOAT_EQ(Figure(*victim).flash.a, 0.f);
    victim->Damage(10.f, -1.f, attacker, false, false, DAMAGE_TYPE::NORMAL);
    RunSeconds(1.f / 60.f);
    EXPECT_GT(Figure(*victim).flash.a, 0.3f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(Figure(*victim).flash.a, 0.f) << "gone within a fifth of a second";
    // Poison eats at a unit without a blow: no flash.
    victim->Damage(10.f, 0.f, nullptr, false, false, DAMAGE_TYPE::POISON);
    RunSeconds(1.f / 60.f);
    EXPECT_FLOAT_EQ(Figure(*victim).flash.a, 0.f);
}

TEST_F(UnitLooksTest, ABodyDarkensThenFadesOutBeforeItIsPutAwayAndTheNextLifeLooksNew)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
    unit->Kill(false, -1, false);
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(Figure(*unit).tint.a, 1.f);
    RunSeconds(5.f);
    const engine::Color lying = Figure(*unit).tint;
    EXPECT_LT(lying.r, 0.8f) << "a body lies darker than the living";
    EXPECT_FLOAT_EQ(lying.a, 1.f);
    RunSeconds(16.f); // 22 s after the fall
    EXPECT_GT(Figure(*unit).tint.a, 0.f);
    EXPECT_LT(Figure(*unit).tint.a, 1.f);
    RunSeconds(2.6f);
    EXPECT_FLOAT_EQ(Figure(*unit).tint.a, 0.f) << "faded out before it goes";
    EXPECT_TRUE(unit->Object().IsActiveSelf());
    RunSeconds(0.6f);
    EXPECT_FALSE(unit->Object().IsActiveSelf()) << "put away 25 s after the fall";
    Unit* again = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
    ASSERT_EQ(again, unit);
    EXPECT_EQ(Figure(*again).tint, engine::Color::White());
}
