/*
 * Loads battle templates through the asset code and checks how they fail and how they behave.
 * Broken fixture templates must be refused with a message naming the field, effects must go back
 * to their pools, and the game's unit templates must load without a warning and give units that
 * can be hurt and killed. Each test first chooses its data folder; the two that use AssetCache
 * then add it as a component before calling its static Init, and only then ask for pools or units.
 * The folder, the log settings and the physics are global, so the fixture puts them back after
 * each test.
 */
#include "battle/AssetCache.h"
#include "battle/Unit.h"
#include "BattleTestSupport.h"
#include "EngineFixture.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

namespace
{
class UnitTemplateTest : public EngineTest
{
protected:
    // Battle behaviours are registered twice on purpose, so each test also runs with a repeated
    // registration behind it.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        RegisterBattleBehaviours();
        RegisterBattleBehaviours(); // safe twice
    }
    // The base class tears down first, while the physics and the data folder are still as the test
    // left them. What follows is process-wide and would otherwise carry over into the next test.
    void TearDown() override
    {
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }
};

struct BadTemplate
{
    const char* file;
    const char* field; // the message names it
};

// Field names are spelled as the message is expected to give them, healthMutliplier included.
const BadTemplate BAD_TEMPLATES[] = {
    {"bad/missing-unit-type", "unitType"},
    {"bad/unknown-unit-type", "unitType"},
    {"bad/zero-health-multiplier", "healthMutliplier"},
    {"bad/empty-death-animations", "deathAnimations"},
    {"bad/missing-skeleton", "skeletonName"},
};
} // namespace

TEST_F(UnitTemplateTest, ABrokenUnitTemplateIsRefusedWithAMessageNamingTheField)
{
    engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/units");
    for (const BadTemplate& bad : BAD_TEMPLATES)
    {
        SCOPED_TRACE(bad.file);
        ExpectTemplateRefusedNaming(bad.file, bad.field);
    }
}

TEST_F(UnitTemplateTest, TheGamesEffectTemplatesLoadAndReturnToTheirPools)
{
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    for (const char* effect : {"HealthTick", "Blood", "SnowFlake", "BlockTick"})
    {
        SCOPED_TRACE(effect);
        engine::ObjectPool* pool = AssetCache::GetEffectPool(effect);
        ASSERT_NE(pool, nullptr);
        // No time passes inside this loop, so the effect is still out when it is counted. The
        // count of exactly 1 also shows that the four names have separate pools: with a shared
        // one, the second effect would read 2.
        AssetCache::GetEffect(effect);
        EXPECT_EQ(pool->ActiveCount(), 1u);
    }
    // Nothing here hands the effects back; they must do so themselves within 1.5 seconds of game
    // time.
    RunSeconds(1.5f);
    for (const char* effect : {"HealthTick", "Blood", "SnowFlake", "BlockTick"})
        EXPECT_EQ(AssetCache::GetEffectPool(effect)->ActiveCount(), 0u) << effect;
}

namespace
{
struct KindRow
{
    UnitType kind;
    int cost;
    FormationGroup group;
};

const KindRow GAME_KINDS[] = {
    {UnitType::RURIDUZUZE, 150, FormationGroup::MEELEE},
    {UnitType::MINER, 150, FormationGroup::MINERS},
    {UnitType::ARCHER, 300, FormationGroup::ARCHERS},
    {UnitType::ZOVUVAZI, 250, FormationGroup::MEELEE},
    {UnitType::ZOVUVAZI_GOLD, 500, FormationGroup::MEELEE},
    {UnitType::ZOVUVAZI_ELITE, 400, FormationGroup::MEELEE},
    {UnitType::ZOVUVAZI_DOVIREZ, 800, FormationGroup::MEELEE},
    {UnitType::GIANT, 1000, FormationGroup::GIANTS},
    {UnitType::GIANT_LEADER, 2000, FormationGroup::GIANTS},
    {UnitType::GIANT_BOSS, 0, FormationGroup::GIANTS},
    {UnitType::ZAVAZEZO, 450, FormationGroup::CASTERS},
    {UnitType::MINION, 0, FormationGroup::MEELEE},
    {UnitType::ZEZAZ, 250, FormationGroup::CASTERS},
    {UnitType::RURIDUZUZE_GENERAL, 600, FormationGroup::GENERALS},
    {UnitType::ARCHER_ELITE, 450, FormationGroup::ARCHERS},
    {UnitType::RURIDUZUZE_ENDLESS_DEADS, 150, FormationGroup::MEELEE},
};

// Counts each line that is not INFO. The context is the int given to SetLogSink, which must
// outlive the sink.
void CountProblems(engine::LogLevel level, std::string_view, void* context)
{
    if (level != engine::LogLevel::INFO)
        ++*static_cast<int*>(context);
}
} // namespace

TEST_F(UnitTemplateTest, TheGamesUnitTemplatesLoadCleanlyCostAndLiveWithoutASkeleton)
{
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    int problems = 0;
    engine::SetLogSink(&CountProblems, &problems);
    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    // The sink goes before the units are played, so only lines from loading count and no later
    // line can reach the local counter.
    engine::SetLogSink(nullptr, nullptr);
    EXPECT_EQ(problems, 0); // no unknown keys, no errors

    for (const KindRow& row : GAME_KINDS)
    {
        SCOPED_TRACE(UnitTypeName(row.kind));
        const Unit* data = Unit::GetUnitData(row.kind);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->type, row.kind);
        EXPECT_EQ(data->prefabType, row.kind);
        EXPECT_EQ(data->GetCost(true), row.cost);
        EXPECT_EQ(data->formationGroup, row.group);
        // The looks are joined on the presentation side; the rules run without them.
        Unit* unit = Unit::CreateUnit(row.kind);
        unit->Init(nullptr);
        // The two health values are compared exactly, so Init must leave the unit at full health
        // and nothing may scale the 10 points of normal damage.
        unit->Damage(10.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
        EXPECT_EQ(unit->health, unit->maxHealth - 10.f);
        unit->Kill(false, 1, false);
        EXPECT_TRUE(unit->IsDead());
        // Lets the dead unit go through some updates, which must also work without a skeleton.
        RunSeconds(0.1f);
    }
}
