/*
 * Builds and takes down the small battlefield the battle tests run on, and keeps a record of what
 * the battle asks of its services. SetUp installs the recorder before it makes the screen edges,
 * walls, teams and asset cache, so requests made while these come up already reach it. Spawn then
 * draws on the prefabs SetUp loaded and on a team it built. TearDown detaches the recorder before
 * the engine objects go. The template check at the end reads from whatever data folder is set when
 * it is called.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>

void RecordingServices::ShowTip(std::string_view key, float)
{
    tips.emplace_back(key);
}

void RecordingServices::UnlockAchievement(std::string_view name)
{
    // The test comes before any string is made, so with recording off neither the copied name nor
    // a growing list can allocate.
    if (isRecording)
        achievements.emplace_back(name);
}

void RecordingServices::ReportEvent(std::string_view name, int)
{
    if (isRecording)
        events.emplace_back(name);
}

void RecordingServices::PlaySound(std::string_view sound, engine::Vec3, float, int, MIXER_GROUP, bool)
{
    if (isRecording)
        sounds.emplace_back(sound);
}

// Names must match whole: two plays of "hit" and one of "hit_big" give 2 for "hit". Sounds played
// while recording was off are not in the list and do not count.
int RecordingServices::CountSound(std::string_view sound) const
{
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
}

bool RecordingServices::HasAchievement(std::string_view name) const
{
    return std::find(achievements.begin(), achievements.end(), name) != achievements.end();
}

void BattleTest::SetUp()
{
    EngineTest::SetUp();
    engine::SetLogQuiet(true);
    engine::RegisterPlatformBehaviours();
    RegisterBattleBehaviours();
    engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/units");
    SetBattleServices(&services);

    camera = std::make_unique<engine::Camera>();
    camera->MakeMain();

    engine::GameObject* driver = engine::GameObject::Create("GameUI");
    gameUI = driver->AddComponent<GameUI>();
    auto makeEdge = [](const char* name, float x)
    {
        engine::GameObject* edge = engine::GameObject::Create(name);
        edge->GetTransform().SetPosition({x, MIDDLE_Y, 0.f});
        edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
        return edge;
    };
    gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", LEFT_EDGE_X);
    gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", RIGHT_EDGE_X);
    engine::GameObject* friendlyWall = engine::GameObject::Create("FriendlyWall");
    friendlyWall->GetTransform().SetPosition({FRIENDLY_WALL_X, MIDDLE_Y, 0.f});
    engine::GameObject* enemyWall = engine::GameObject::Create("EnemyWall");
    enemyWall->GetTransform().SetPosition({ENEMY_WALL_X, MIDDLE_Y, 0.f});
    // Both teams take pointers to the edges and walls made above, so those must exist first.
    // Neither has a statue here, and the direction, 1 or -1, is what mirrors one side against the
    // other.
    gameUI->friendlyTeam =
        std::make_unique<Team>(gameUI->screenEdgeLeft, friendlyWall, 1, nullptr, TeamVariables{});
    gameUI->enemyTeam =
        std::make_unique<Team>(gameUI->screenEdgeRight, enemyWall, -1, nullptr, TeamVariables{});
    gameUI->friendlyTeam->SetEnemy(gameUI->enemyTeam.get());
    gameUI->friendlyTeam->Reserve(GameUI::POPULATION_LIMIT);
    gameUI->enemyTeam->Reserve(GameUI::POPULATION_LIMIT);

    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
    // runs TearDown.
    ASSERT_NE(AssetCache::GetUnitPrefab(UnitType::RURIDUZUZE), nullptr)
        << "the fixture swordsman did not load";
    // Battles start well after the clock does (menus, the briefing). Guard and timer stamps start at
    // 0, so a battle in the first half second of game time would see every unit with its guard up.
    RunSeconds(1.f);
}

void BattleTest::TearDown()
{
    SetBattleServices(nullptr);
    EngineTest::TearDown();
    engine::Physics2D::Reset();
    camera.reset();
    // Data folder and log level are global settings, so they are put back for the tests that run
    // next in this process.
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

Unit* BattleTest::Spawn(Team& team, float x, float y)
{
    Unit* unit = Unit::CreateUnit(UnitType::RURIDUZUZE);
    unit->SetPosition({x, y, 0.f});
    team.AddUnit(unit, true);
    // A pooled object keeps what its last life left; tests that change a kind or a factor put the
    // template's values back the way building a unit does.
    unit->type = unit->prefabType;
    unit->isZombie = false;
    unit->SetMultipliers(1.f, 1.f);
    // Init comes after the type, zombie flag and multipliers are restored, so it starts from the
    // template's values and not from a previous life's.
    unit->Init(&team);
    unit->FaceDirection(team.direction);
    return unit;
}

void ExpectTemplateRefusedNaming(const char* file, const char* field)
{
    const engine::JsonResult parsed = engine::Assets::LoadJson(file);
    // ASSERT leaves just this helper; the calling test carries on after it.
    ASSERT_TRUE(parsed.IsOk()) << parsed.error;
    std::vector<std::string> errors;
    constexpr std::string_view CALLER_KEYS[] = {"prefabType"};
    EXPECT_EQ(engine::Templates::FromJson(parsed.value, file, "Bad", &errors, CALLER_KEYS), nullptr);
    // Guards errors.front() below, which is undefined on an empty list.
    ASSERT_FALSE(errors.empty());
    // One message naming the field is enough, in any position. The match is by substring, so
    // "speed" is also found in "maxSpeed".
    const bool isNamed =
        std::any_of(errors.begin(), errors.end(),
                    [field](const std::string& e) { return e.find(field) != std::string::npos; });
    EXPECT_TRUE(isNamed) << errors.front();
}
