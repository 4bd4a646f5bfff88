/*
 * Exercises statues through their health, passive income, death, immunity to status effects, and
 * the crowns and sashes of the main statue. Most tests set upgrade levels or skins on the shared
 * battle services, create the statue, run game time and read back gold, health or visible
 * children. The order matters: health, crowns and sashes are settled when a statue is initialised,
 * so their settings must come first, whereas the income level may change later and counts from the
 * next payment. Checks of timing sit just before and just after the moment a payment is due. The
 * last fixture loads the game's own asset folder and checks that its templates give the expected
 * classes.
 */
#include "battle/AssetCache.h"
#include "battle/Barricade.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Drawable.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiWidgets.h"
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Type = UnitType;
// Income and healing fall due at moments of game time, so tests subtract this from such a moment
// to learn how long to run.
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}
} // namespace

class StatueRules : public TeamTest
{
};

TEST_F(StatueRules, TheHealthUpgradeAddsAFractionOfTheLevelsHealthPerLevelToBothStatues)
{
    services.upgradeLevels["statue_health"] = 2; // the fixture adds 0.1 per level
    // Initialises both statues, so the upgrade level has to be set before it. Two levels of 0.1
    // give 1000 x (1 + 2 x 0.1) = 1200, and the statue starts with that much health, not with
    // 1000.
    MakeTeams(1000);
    for (const Team* team : {&Friendly(), &Enemy()})
    {
        EXPECT_FLOAT_EQ(team->statue->maxHealth, 1200.f);
        EXPECT_FLOAT_EQ(team->statue->health, 1200.f);
        EXPECT_EQ(team->statue->type, Type::STATUE);
        // the bar hangs hidden over the statue, 0.65 above its picture, in its side's colour
        const HealthBar* bar = team->statue->GetHealthBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->IsShown());
        EXPECT_NEAR(bar->Object().GetTransform().Position().x, team->statue->Position().x, 1e-4f);
        EXPECT_NEAR(bar->Object().GetTransform().Position().y, MIDDLE_Y + 6.f + 0.65f, 1e-4f);
        // Direction 1 is the player's side, which gets the good colour; the enemy's bar gets the
        // bad one.
        EXPECT_EQ(bar->barColor, team->direction == 1 ? bar->goodColor : bar->badColor);
    }
}

TEST_F(StatueRules, IncomeIsPaidOncePerPeriodByRateAndUpgradeLevel)
{
    struct Case
    {
        float perSecond;
        float upgradePerLevel;
        int level;
        int periodSeconds;
        int goldPerAward;
    };
    // The award is floor((perSecond + level x upgradePerLevel) x period): (1 + 0) x 5 = 5, (1 + 1)
    // x 5 = 10 and (1.5 + 0.5) x 5 = 10. The last row shows that the fraction is dropped, not
    // rounded.
    const Case cases[] = {
        {1.f, 1.f, 0, 5, 5},
        {1.f, 1.f, 1, 5, 10},
        {1.5f, 0.5f, 1, 5, 10},
        {0.7f, 0.3f, 2, 3, 3}, // floor(1.3 x 3) = floor(3.9)
    };
    MakeTeams();
    Statue& statue = FriendlyStatue();
    // Keeps the enemy's gold at its starting amount, so the check after the loop would notice a
    // friendly payment that went to the wrong team.
    Enemy().statue->isPassiveIncomeEnabled = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.goldPerAward);
        // Changed while the statue already stands, so the level must be read at each payment and
        // not kept from the start.
        services.upgradeLevels["statue_income"] = c.level;
        statue.passiveIncomePerSecond = c.perSecond;
        statue.passiveIncomeUpgradePerLevel = c.upgradePerLevel;
        statue.passiveIncomeAwardPeriod = c.periodSeconds;
        // Starts a new period at this moment; otherwise the time left over from the case before
        // would bring the first payment forward.
        statue.lastPassiveIncomeTime = Now();
        Friendly().gold = 0;
        // For a period of 5 s the four runs stop at 4.9, 5.1, 9.9 and 10.1 s. The gold must change
        // at the second and fourth stops only, which proves one payment per period and no drift
        // between them.
        RunGameSeconds(static_cast<float>(c.periodSeconds) - 0.1f);
        EXPECT_EQ(Friendly().gold, 0);
        RunGameSeconds(0.2f);
        EXPECT_EQ(Friendly().gold, c.goldPerAward);
        RunGameSeconds(static_cast<float>(c.periodSeconds) - 0.2f);
        EXPECT_EQ(Friendly().gold, c.goldPerAward);
        RunGameSeconds(0.2f);
        EXPECT_EQ(Friendly().gold, 2 * c.goldPerAward);
    }
    EXPECT_EQ(Enemy().gold, GameUI::STARTING_GOLD);
}

TEST_F(StatueRules, OnlyTheFriendlyIncomeShowsTheFloatingGoldText)
{
    MakeTeams();
    engine::ObjectPool* pool = AssetCache::GetEffectPool("GoldIncome");
    ASSERT_NE(pool, nullptr);
    services.upgradeLevels["statue_income"] = 1;
    // Just past the first payment, early enough for the text still to be active in its pool.
    RunGameSeconds(5.2f);
    // The enemy's income is left on here, so a single active effect means that its payment showed
    // no text.
    ASSERT_EQ(pool->ActiveCount(), 1u);
    for (engine::GameObject* effect : pool->Objects())
        if (effect->IsActiveSelf())
        {
            // Level 1 doubles the rate of one gold a second, and five seconds of that make 10.
            EXPECT_EQ(effect->GetComponentInChildren<HealthTick>()->text.View(), "+10");
            EXPECT_NEAR(effect->GetTransform().Position().x, FRIENDLY_STATUE_X + 0.3f, 1e-4f);
        }
}

// Three blows land on the same statue, and the first already takes more than its health. The other
// two must bring no second report, sound or loss.
TEST_F(StatueRules, AStatueDeathIsReportedOnceAndLeavesTheTeamsCountsAlone)
{
    MakeTeams();
    Friendly().BuildUnit(Type::MINER, true);
    Statue& statue = FriendlyStatue();
    statue.Damage(5000.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    statue.Damage(5000.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    statue.Kill(false, 1, false);

    ASSERT_EQ(services.destroyedStatues.size(), 1u);
    EXPECT_EQ(services.destroyedStatues[0], &statue);
    EXPECT_EQ(services.CountSound("StatueDestroy"), 1);
    EXPECT_TRUE(statue.IsDead());
    EXPECT_TRUE(statue.HasBeenDestroyed());
    // The statue is not part of the army list, so its fall cannot lower the population, which
    // still counts the one miner, nor raise the units lost.
    EXPECT_EQ(std::count(Friendly().units.begin(), Friendly().units.end(), &statue), 0);
    EXPECT_EQ(Friendly().population, 1);
    EXPECT_EQ(Friendly().unitsLost, 0);
    EXPECT_TRUE(statue.Object().IsActiveSelf()); // the picture stays for the fall

    const int gold = Friendly().gold;
    // Longer than one income period, so a statue that still earned would have been paid in this
    // time.
    RunGameSeconds(6.f);
    EXPECT_EQ(Friendly().gold, gold); // a fallen statue earns nothing
}

TEST_F(StatueRules, AStatueFelledByAScriptReadsAsDead)
{
    MakeTeams();
    // Kill without any damage before it: the statue must read as dead although no blow used up its
    // health, and the fall is reported as usual.
    Enemy().statue->Kill(false, 1, false);
    EXPECT_TRUE(Enemy().statue->IsDead());
    EXPECT_EQ(services.destroyedStatues.size(), 1u);
}

TEST_F(StatueRules, StatusEffectsDoNotTakeOnStatuesOrBarricades)
{
    MakeTeams();
    Unit* barricade = Unit::CreateUnit(Type::BARRICADE);
    // Initialised without a team, which a barricade has to accept.
    barricade->Init(nullptr);
    // The cast gives both entries the type `Unit*`; a braced list in a range-for needs one common
    // type and does not compile without it.
    for (Unit* stone : {static_cast<Unit*>(&FriendlyStatue()), barricade})
    {
        stone->Poison(10);
        stone->Burn();
        stone->Slow();
        stone->Freeze();
        EXPECT_FALSE(stone->IsPoisoned());
        EXPECT_FALSE(stone->IsBurnt());
        EXPECT_FALSE(stone->IsSlowed());
        EXPECT_FALSE(stone->IsFrozen());
    }
}

TEST_F(StatueRules, TheStatueDeathEffectHoldsTheStatueUnderItsPivot)
{
    MakeTeams();
    engine::GameObject* effect = AssetCache::GetEffect("StatueDeath");
    auto* death = effect->GetComponent<StatueDeath>();
    ASSERT_NE(death, nullptr);
    ASSERT_EQ(death->statueParent, effect->FindChild("Pivot"));
    // Taken before the statue changes parents: HoldStatue must keep the place in the world, or the
    // statue would jump as its fall begins.
    const engine::Vec3 before = FriendlyStatue().Position();
    death->HoldStatue(FriendlyStatue());
    EXPECT_EQ(FriendlyStatue().Object().Parent(), death->statueParent);
    EXPECT_NEAR(FriendlyStatue().Position().x, before.x, 1e-4f);
    EXPECT_NEAR(FriendlyStatue().Position().y, before.y, 1e-4f);
}

// Builds a main statue from its template in addition to the statues from MakeTeams, so a single
// test can make several, each with other upgrades or skins.
class MainStatueLooks : public TeamTest
{
protected:
    // Position and health are set before Init, which applies the upgrades and picks the crown and
    // sash. A test must therefore set the services before it calls this; changing them later does
    // not redo the looks.
    MainStatue* MakeMainStatue(Team& team, float x)
    {
        const engine::GameObject* prefab = engine::Templates::Load("Statues/MainStatue");
        // An expectation and not an assertion, since the fatal kind returns without a value and
        // compiles only in functions that return void.
        EXPECT_NE(prefab, nullptr);
        engine::GameObject* object = engine::GameObject::Instantiate(*prefab);
        auto* statue = object->GetComponent<MainStatue>();
        statue->SetPosition({x, MIDDLE_Y, 0.f});
        statue->SetHealth(1000);
        statue->Init(&team);
        return statue;
    }
    // The child must exist under that exact name, as the lookup is used without a null check.
    static bool IsShown(const MainStatue& statue, std::string_view child)
    {
        return statue.Object().FindChild(child)->IsActiveSelf();
    }
};

TEST_F(MainStatueLooks, OneCrownShowsForTheIncomeLevelAndTheStatueGrowsWithHealth)
{
    MakeTeams();
    struct Case
    {
        int incomeLevel;
        const char* shownCrown;
    };
    // A null crown means that none shows, which is the case at income level 0.
    const Case cases[] = {{0, nullptr}, {1, "Crown1"}, {3, "Crown3"}};
    services.upgradeLevels["statue_health"] = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.incomeLevel);
        services.upgradeLevels["statue_income"] = c.incomeLevel;
        MainStatue* statue = MakeMainStatue(Friendly(), -18.f);
        // The null test comes first so that no string view is compared with a null pointer. All
        // three crowns are checked, so a leftover one fails as surely as a missing one.
        for (const char* crown : {"Crown1", "Crown2", "Crown3"})
            EXPECT_EQ(IsShown(*statue, crown), c.shownCrown && std::string_view(crown) == c.shownCrown)
                << crown;
        // Two health levels of 0.1 widen and raise the statue to 1.2 while its depth stays 1.
        // SetScaleForUpgradeMenu then brings the depth to 1.2 too.
        EXPECT_FLOAT_EQ(statue->ObjectTransform().LocalScale().x, 1.2f);
        EXPECT_FLOAT_EQ(statue->ObjectTransform().LocalScale().y, 1.2f);
        EXPECT_FLOAT_EQ(statue->ObjectTransform().LocalScale().z, 1.f);
        statue->SetScaleForUpgradeMenu();
        EXPECT_FLOAT_EQ(statue->ObjectTransform().LocalScale().z, 1.2f);
    }
}

TEST_F(MainStatueLooks, ASashShowsOnlyWhenAllFiveMainKindsShareARealSkin)
{
    MakeTeams();
    struct Case
    {
        const char* name;
        std::array<const char*, 5> skins; // miner, archer, swordsman, spearman, mage
        bool isAllSame;
        bool isLeafShown;
    };
    // One odd skin out of five is enough to lose the sash, and so is sharing the default look,
    // because that is no real skin.
    const Case cases[] = {
        {"all leaf", {"Leaf", "Leaf", "Leaf", "Leaf", "Leaf"}, true, true},
        {"four leaf, one gold", {"Leaf", "Leaf", "Leaf", "Leaf", "Gold"}, false, false},
        {"all default", {"default", "default", "default", "default", "default"}, false, false},
        {"none worn", {"", "", "", "", ""}, false, false},
    };
    // Must keep the order of `skins` above: the loop pairs the two by position and stores each
    // skin under its kind's enum value.
    const Type kinds[] = {Type::MINER, Type::ARCHER, Type::RURIDUZUZE, Type::ZOVUVAZI, Type::ZAVAZEZO};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 5; ++i)
            services.skinTypes[static_cast<std::size_t>(kinds[i])] = c.skins[static_cast<std::size_t>(i)];
        MainStatue* statue = MakeMainStatue(Friendly(), -18.f);
        EXPECT_EQ(statue->isAllSameSkin, c.isAllSame);
        EXPECT_EQ(IsShown(*statue, "LeafSash"), c.isLeafShown);
        EXPECT_FALSE(IsShown(*statue, "GoldSash"));
    }
}

TEST_F(MainStatueLooks, AMatchingSashPaysFourGoldEveryTenSecondsAndHealsFiveEveryFive)
{
    MakeTeams();
    // Ordinary income is switched off on this statue and on the three others, so any change in
    // gold comes from the sash.
    FriendlyStatue().isPassiveIncomeEnabled = false;
    for (Type kind : {Type::MINER, Type::ARCHER, Type::RURIDUZUZE, Type::ZOVUVAZI, Type::ZAVAZEZO})
        services.skinTypes[static_cast<std::size_t>(kind)] = "Leaf";
    MainStatue* statue = MakeMainStatue(Friendly(), -18.f);
    MainStatue* enemySide = MakeMainStatue(Enemy(), 18.f);
    EXPECT_FALSE(enemySide->isAllSameSkin); // only the player's statue wears a sash
    statue->isPassiveIncomeEnabled = false;
    enemySide->isPassiveIncomeEnabled = false;
    Enemy().statue->isPassiveIncomeEnabled = false;
    // Below the maximum of 1000, so healing has room to show.
    statue->health = 900.f;
    Friendly().gold = 0;
    const int enemyGold = Enemy().gold;

    // first income after game time 3 + 10, first healing after 1.5 + 5
    RunGameSeconds(6.4f - Now());
    EXPECT_FLOAT_EQ(statue->health, 900.f);
    RunGameSeconds(0.2f);
    EXPECT_FLOAT_EQ(statue->health, 905.f);
    // Gold is due at 13 s and is checked at 12.9 and 13.1. Ten more seconds pass the next payment
    // at 23 s and make 8.
    RunGameSeconds(12.9f - Now());
    EXPECT_EQ(Friendly().gold, 0);
    RunGameSeconds(0.2f);
    EXPECT_EQ(Friendly().gold, 4);
    RunGameSeconds(10.f);
    EXPECT_EQ(Friendly().gold, 8);
    EXPECT_EQ(Enemy().gold, enemyGold);
}

// Stands on the plain engine fixture because it needs the game's own templates. Behaviours, data
// folder and services are all in place before AssetCache::Init.
class GameStatueTemplates : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SetBattleServices(&services);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        AssetCache::Init(false);
    }
    void TearDown() override
    {
        // The services are a member of this fixture, so the global pointer to them is cleared
        // before anything else is taken down.
        SetBattleServices(nullptr);
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }
    TeamServices services;
};

TEST_F(GameStatueTemplates, TheStatueIsAMainStatueWithCrownsAndTheBarricadeABarricade)
{
    auto* statue = dynamic_cast<MainStatue*>(Unit::CreateUnit(Type::STATUE));
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->crowns.size(), 3u);
    // Set before the team is made. No Init is called on the statue here: the Team constructor
    // initialises it, and that is when the crown is chosen.
    services.upgradeLevels["statue_income"] = 2;
    statue->SetHealth(1500);
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    Team team(nullptr, wall, 1, statue, TeamVariables{});
    EXPECT_TRUE(statue->Object().FindChild("Crown2")->IsActiveSelf());
    EXPECT_FALSE(statue->Object().FindChild("Crown1")->IsActiveSelf());
    ASSERT_NE(statue->GetRenderer(), nullptr);
    // The renderer has to be the one on the Body child, not one on a crown or sash.
    EXPECT_EQ(&statue->GetRenderer()->Object(), statue->Object().FindChild("Body"));

    Unit* barricade = Unit::CreateUnit(Type::BARRICADE);
    ASSERT_NE(dynamic_cast<Barricade*>(barricade), nullptr);
    barricade->Init(nullptr);
    EXPECT_GT(barricade->maxHealth, 0.f);
}
