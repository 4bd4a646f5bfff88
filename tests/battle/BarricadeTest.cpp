/*
 * Covers the neutral barricade in the middle of the field, from being placed to being smashed and
 * taken again. The fixture makes both teams and has the driver place one barricade; the tests then
 * hit it, kill it or move units against it, and let game time run where a reaction needs frames.
 * Results are read from the unit, from the driver's barricades list and from the services object,
 * which records sounds and stone bursts.
 */
#include "battle/AssetCache.h"
#include "battle/HealthBar.h"
#include "platform/core/ObjectPool.h"
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Type = UnitType;
}

class BarricadeRules : public TeamTest
{
protected:
    void SetUp() override
    {
        TeamTest::SetUp();
        MakeTeams();
        // The teams must exist first, since one is passed in. The argument turns the barricade to
        // that side but does not make it a member: its team stays null.
        barricade = gameUI->InitBarricade(&Enemy());
    }
    Unit* barricade = nullptr;
};

TEST_F(BarricadeRules, ItStandsAtMidFieldBelongingToNoTeam)
{
    EXPECT_EQ(barricade->type, Type::BARRICADE);
    EXPECT_EQ(barricade->team, nullptr);
    EXPECT_FLOAT_EQ(barricade->Position().x, 0.f);
    EXPECT_FLOAT_EQ(barricade->Position().y, MIDDLE_Y);
    EXPECT_FLOAT_EQ(barricade->ObjectTransform().LocalScale().x, -1.f); // mirrored for the enemy side
    EXPECT_FLOAT_EQ(barricade->health, 400.f);
    EXPECT_EQ(gameUI->barricades, std::vector<Unit*>{barricade});
    EXPECT_EQ(std::count(Friendly().units.begin(), Friendly().units.end(), barricade), 0);
}

TEST_F(BarricadeRules, NoUnitOfEitherTeamStandsWithinOneAndAHalfOfIt)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* friendly = Friendly().BuildUnit(Type::RURIDUZUZE, true);
    Unit* enemy = Enemy().BuildUnit(Type::RURIDUZUZE, true);
    // Both units start inside the blocked strip, at -0.5 and 0.8, and must be moved out to their
    // own sides, to -1.5 or less and 1.5 or more. The 1e-3 allows for float rounding.
    friendly->SetPosition({-0.5f, MIDDLE_Y, 0.f});
    enemy->SetPosition({0.8f, MIDDLE_Y, 0.f});
    RunGameSeconds(0.05f);
    EXPECT_LE(friendly->Position().x, -1.5f + 1e-3f);
    EXPECT_GE(enemy->Position().x, 1.5f - 1e-3f);

    // smashed, it blocks no more
    barricade->Kill(false, 1, false);
    friendly->SetPosition({-0.5f, MIDDLE_Y, 0.f});
    RunGameSeconds(0.05f);
    // From the same -0.5 start the unit may walk a little in 0.05 s, but it must not be thrown
    // back to -1.5 as before.
    EXPECT_GT(friendly->Position().x, -1.f);
}

TEST_F(BarricadeRules, ItsBarAppearsWithTheFirstHitAndStaysUntilItIsSmashed)
{
    HealthBar* bar = barricade->GetHealthBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->Object().GetTransform().Position().y, MIDDLE_Y + 3.f + 2.5f, 1e-4f);
    EXPECT_FLOAT_EQ(bar->Object().GetTransform().LocalScale().x, 0.6f);
    EXPECT_EQ(bar->barColor, bar->badColor);
    RunGameSeconds(1.f);
    // A second without a hit shows that time alone does not bring the bar up.
    EXPECT_FALSE(bar->IsShown());

    barricade->Damage(100.f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    RunGameSeconds(0.1f);
    EXPECT_TRUE(bar->IsShown());
    RunGameSeconds(10.f); // long after a unit's bar would have gone
    EXPECT_TRUE(bar->IsShown());
    // 100 damage from 400 leaves 300, so the bar settles at 0.75.
    EXPECT_NEAR(bar->fill, 300.f / 400.f, 0.01f);
}

TEST_F(BarricadeRules, SmashingItTakesItOffTheFieldWithItsSoundAndFiftyBurstsOfChips)
{
    services.hasStoneEmitter = true;
    // 1000 is more than the 400 health, so this one blow kills. The Kill that follows must not add
    // a second sound or another fifty bursts.
    barricade->Damage(1000.f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    barricade->Kill(false, 1, false); // a second blow after the first smashed it: nothing more

    EXPECT_TRUE(gameUI->barricades.empty());
    EXPECT_FALSE(barricade->Object().IsActiveSelf());
    EXPECT_EQ(services.CountSound("BarricadeDestroy"), 1);
    ASSERT_EQ(services.stoneBursts.size(), 50u);
    for (int chips : services.stoneBursts)
        EXPECT_TRUE(chips == 1 || chips == 2);
}

TEST_F(BarricadeRules, WithoutAStoneEmitterTheChipsAreSkipped)
{
    barricade->Kill(false, 1, false);
    EXPECT_TRUE(services.stoneBursts.empty());
    EXPECT_EQ(services.CountSound("BarricadeDestroy"), 1);
}

TEST_F(BarricadeRules, ATakenAgainBarricadeStartsWhole)
{
    barricade->Kill(false, 1, false);
    // Null is accepted here: a barricade can be placed without naming a side.
    Unit* again = gameUI->InitBarricade(nullptr);
    EXPECT_EQ(again, barricade); // the pool hands the same object back
    EXPECT_FLOAT_EQ(again->health, 400.f);
    EXPECT_FALSE(again->IsDead());
    EXPECT_EQ(gameUI->barricades, std::vector<Unit*>{again});
}
