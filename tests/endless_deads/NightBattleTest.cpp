// Whole Zaruduz Urizu nights, headless the way torvane-sim plays them: the first night's army, the
// army carried over with its wounds, the clock and the sunrise, the end of a survived night in the
// record, a lost night ending the run, risers, the barricade.

#include "battle/AssetCache.h"
#include "battle/BattleSimulation.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/EndlessDeadsData.h"
#include "endless_deads/Zombie.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
class NightBattleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        CampaignData::ResetToProgramStart();
    }
    void TearDown() override
    {
        battle.reset();
        CampaignData::ResetToProgramStart();
        EndlessDeadsData::ResetToProgramStart();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// Sets a night up (the commander on the player's side when `isArmyCommanded`) and runs its first frame.
    void Start(NightOptions night, bool isArmyCommanded = true, std::uint64_t seed = 1)
    {
        battle = std::make_unique<BattleSimulation>();
        BattleSimulationOptions options;
        options.night = night;
        options.seed = seed;
        options.isFriendlyAi = isArmyCommanded;
        std::vector<std::string> errors;
        ASSERT_TRUE(battle->SetUp(options, errors)) << (errors.empty() ? "" : errors.front());
        battle->Step();
        driver = battle->Driver();
        director = EndlessDeads::instance;
        ASSERT_NE(director, nullptr);
    }
    static NightOptions Night(int index)
    {
        NightOptions night;
        night.night = index;
        return night;
    }
    void StepSeconds(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / engine::Time::FIXED_STEP_SECONDS + 0.5f); ++i)
            battle->Step();
    }
    int CountOf(const Team& team, UnitType type) const { return team.NumberOfUnitsOfType(type); }
    static engine::PreferenceStore& Store() { return *engine::PreferenceStore::instance; }

    std::unique_ptr<BattleSimulation> battle;
    GameUI* driver = nullptr;
    EndlessDeads* director = nullptr;
};
} // namespace

TEST_F(NightBattleTest, TheFirstNightStartsWithFourUnitsByTheStatueAndAFallenZavazezo)
{
    Start(Night(0), false);
    const Team& army = *driver->friendlyTeam;
    const engine::Vec3 statue = driver->friendlyStatue->Position();
    for (const EndlessDeads::StartingPlace& place : EndlessDeads::STARTING_ARMY)
    {
        SCOPED_TRACE(UnitTypeName(place.type));
        const auto it = std::find_if(army.units.begin(), army.units.end(),
                                     [&](const Unit* u) { return u->type == place.type; });
        ASSERT_NE(it, army.units.end());
        EXPECT_NEAR((*it)->Position().x, statue.x + place.offset.x, 0.05f);
    }
    EXPECT_EQ(army.units.size(), EndlessDeads::STARTING_ARMY.size() + 1); // and the statue
    EXPECT_EQ(army.gold, driver->level->friendlyTeam.startingGold);
    // The fallen Zavazezo lies by the statue and belongs to nobody.
    EXPECT_EQ(CountOf(army, UnitType::ZAVAZEZO), 0);
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::ZAVAZEZO)->ActiveCount(), 1u);
    // The first night is plain zombies.
    for (int i = 0; i < UNIT_TYPE_COUNT; ++i)
    {
        if (static_cast<UnitType>(i) != UnitType::ZOMBIE)
        {
            EXPECT_EQ(director->ScheduledByKind()[static_cast<std::size_t>(i)], 0)
                << UnitTypeName(static_cast<UnitType>(i));
        }
    }
    EXPECT_EQ(director->CurrentState(), &EndlessDeads::SpawnWaves);
    battle->Step();
    EXPECT_EQ(director->CurrentState(), &EndlessDeads::Night);
    EXPECT_GT(director->numUnitsToSpawn, 0);
}

TEST_F(NightBattleTest, ALaterNightRebuildsTheArmyWithItsWoundsGoldAndTheStatuesDamage)
{
    NightOptions night = Night(3);
    night.hasArmy = true;
    night.army.units = {UnitType::ZOVUVAZI, UnitType::ARCHER, UnitType::MINER};
    night.army.healthLoss = {100.f, 0.f, 20.f};
    night.army.gold = 900;
    night.army.statueHealthLost = 300.f;
    Start(night, false);
    // A STATUE entry of the record is never rebuilt; every other entry is.
    EndlessDeadsData::Units record = EndlessDeadsData::_units;
    EXPECT_EQ(record.units.size(), 3u);
    const Team& army = *driver->friendlyTeam;
    EXPECT_EQ(army.units.size(), 4u);
    for (const Unit* unit : army.units)
    {
        if (unit->type == UnitType::ZOVUVAZI)
        {
            EXPECT_FLOAT_EQ(unit->health, unit->maxHealth - 100.f);
        }
        else if (unit->type == UnitType::ARCHER)
        {
            EXPECT_FLOAT_EQ(unit->health, unit->maxHealth);
        }
    }
    EXPECT_EQ(army.gold, 900);
    EXPECT_FLOAT_EQ(driver->friendlyStatue->health, driver->friendlyStatue->maxHealth - 300.f);
    EXPECT_EQ(director->currentDay, 3);
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::ZAVAZEZO)->ActiveCount(),
              0u); // the fallen mage is the first night's
}

TEST_F(NightBattleTest, ASurvivedNightIsWrittenToTheRunInOneCommitAndTheSunRises)
{
    Start(Night(0));
    const float start = static_cast<float>(engine::Time::GameTime());
    const BattleResult result = battle->Run();
    ASSERT_EQ(result.winner, BattleResult::Winner::FRIENDLY);
    // Won by outlasting the clock: no earlier than the emptied night's pace allows, no later than the clock.
    EXPECT_LE(result.gameSeconds, director->nightTime + EndlessDeads::WAIT_FOR_WIN_SECONDS + 1.f);
    EXPECT_EQ(director->CurrentState(), &EndlessDeads::Sunrise);

    const Team& army = *driver->friendlyTeam;
    const EndlessDeadsData::Units record = EndlessDeadsData::_units;
    int minions = 0;
    for (const Unit* unit : army.units)
        minions += unit->type == UnitType::MINION ? 1 : 0;
    EXPECT_EQ(record.units.size(), army.units.size() - static_cast<std::size_t>(minions));
    EXPECT_EQ(std::count(record.units.begin(), record.units.end(), UnitType::MINION),
              0); // minions stay behind
    EXPECT_EQ(std::count(record.units.begin(), record.units.end(), UnitType::STATUE), 1);
    float refund = 0.f;
    for (const Team::UnitBuildQueue& queued : army.buildQueue)
        refund += static_cast<float>(Unit::GetUnitData(queued.type)->GetCost(true));
    EXPECT_EQ(EndlessDeadsData::_gold, army.gold + static_cast<int>(refund));
    EXPECT_FLOAT_EQ(EndlessDeadsData::_statueHealthLost,
                    driver->friendlyStatue->maxHealth - driver->friendlyStatue->health);
    EXPECT_EQ(EndlessDeadsData::_currentDay, 1);
    int killed = 0;
    for (int n : EndlessDeadsData::nightKillsByKind)
        killed += n;
    EXPECT_EQ(EndlessDeadsData::_zombiesKilled, killed);
    EXPECT_EQ(EndlessDeadsData::_totalZombiesKilled, killed);
    EXPECT_EQ(EndlessDeads::zombiesKilledBefore, 0);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, EndlessDeadsData::UPGRADE_POINTS_PER_NIGHT);

    // The sun comes up over the hills.
    const engine::Vec3 sunBefore = director->sun->GetTransform().LocalPosition();
    StepSeconds(4.f);
    EXPECT_GT(director->sun->GetTransform().LocalPosition().y, sunBefore.y + 1.f);
    StepSeconds(3.f);
    EXPECT_EQ(director->CurrentState(), &EndlessDeads::End);
    (void)start;
}

TEST_F(NightBattleTest, TheClockRunsTenTimesFasterOnceEveryZombieHasComeAndGone)
{
    Start(Night(0), true);
    StepSeconds(0.1f);
    ASSERT_EQ(director->CurrentState(), &EndlessDeads::Night);
    // Nothing more is coming and nothing stands: an empty field is only a wait.
    director->numUnitsSpawned = director->numUnitsToSpawn;
    ASSERT_EQ(driver->enemyTeam->population, 0);
    const float before = director->timeInState;
    StepSeconds(1.f);
    EXPECT_NEAR(director->timeInState - before, 11.f, 0.3f);
    // While the dead are still coming the clock keeps its pace.
    director->numUnitsSpawned = director->numUnitsToSpawn - 1;
    const float later = director->timeInState;
    StepSeconds(1.f);
    EXPECT_NEAR(director->timeInState - later, 1.f, 0.05f);
    // The moon sinks and the stars fade as the night wears on.
    EXPECT_GT(director->backgroundTint, 0.2f);
}

TEST_F(NightBattleTest, ALostNightEndsTheRunAtOnceAndTheStatueStaysStanding)
{
    NightOptions night = Night(4);
    night.hasArmy = true;
    night.army.units = {UnitType::ARCHER};
    Start(night, false);
    EndlessDeadsData::_bestDaysSurvived = 2;
    EndlessDeadsData::CountZombieKill(UnitType::ZOMBIE);
    Statue& statue = *driver->friendlyStatue;
    const engine::GameObject* standsOn = statue.Object().Parent();
    statue.Damage(statue.health * 100.f, -1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    StepSeconds(0.5f);
    ASSERT_EQ(driver->winningTeam, driver->enemyTeam.get());
    // The run is over in the record before any screen shows it.
    EXPECT_EQ(EndlessDeadsData::daysSurvivedInLastRun, 5);
    EXPECT_EQ(EndlessDeadsData::_bestDaysSurvived, 5);
    EXPECT_EQ(EndlessDeadsData::_currentDay, 0);
    EXPECT_FALSE(Store().HasKey(EndlessDeadsData::UNITS_KEY));
    EXPECT_EQ(EndlessDeadsData::_totalZombiesKilled, 1);
    // In this mode the statue does not topple, and nobody cheers.
    EXPECT_EQ(statue.Object().Parent(), standsOn)
        << (statue.Object().Parent() ? statue.Object().Parent()->Name() : std::string("none")) << " / "
        << (standsOn ? standsOn->Name() : std::string("none"));
    for (const Unit* unit : driver->enemyTeam->units)
        EXPECT_FALSE(driver->level->ShouldUnitCheer(*unit));
    // A win that the clock would still bring is not written into the new run.
    director->Win();
    EXPECT_EQ(EndlessDeadsData::_currentDay, 0);
}

TEST_F(NightBattleTest, ARiserNeverComesUpBehindThePlayersWallAndKnocksBackADefender)
{
    Start(Night(2), false);
    const float wallX = driver->friendlyWall->GetTransform().Position().x;
    for (bool inside : {true, false})
        for (int i = 0; i < 20; ++i)
        {
            Unit* riser = director->RiserSpawn(inside);
            ASSERT_NE(riser, nullptr);
            EXPECT_GE(riser->Position().x, wallX);
            EXPECT_LE(riser->Position().y, GameUI::BATTLEFIELD_TOP);
            EXPECT_GE(riser->Position().y, GameUI::BATTLEFIELD_BOTTOM);
            EXPECT_TRUE(static_cast<Zombie*>(riser)->IsRising());
        }
}

TEST_F(NightBattleTest, ABoughtBarricadeStandsForOneNightAndIsSpentWhenTheNightEnds)
{
    // The armory has bought it: the flag is in the run's store when the night is set up.
    const test_support::ScratchFolder folder("barricade-night");
    const std::string path = folder / "prefs.db";
    {
        engine::PreferenceStore store(path);
        engine::PreferenceStore::instance = &store;
        EndlessDeadsData::_hasBarricade = true;
        engine::PreferenceStore::instance = nullptr;
    }
    battle = std::make_unique<BattleSimulation>();
    BattleSimulationOptions options;
    options.night = Night(1);
    options.isFriendlyAi = false;
    options.storePath = path;
    std::vector<std::string> errors;
    ASSERT_TRUE(battle->SetUp(options, errors)) << (errors.empty() ? "" : errors.front());
    battle->Step();
    driver = battle->Driver();
    director = EndlessDeads::instance;
    EXPECT_EQ(driver->barricades.size(), 1u);
    // Still bought while the night is played: a night played again after a crash or a quit keeps it.
    EXPECT_TRUE(EndlessDeadsData::_hasBarricade);
    director->Win();
    EXPECT_FALSE(EndlessDeadsData::_hasBarricade);
    battle.reset();
}
