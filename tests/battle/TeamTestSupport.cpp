/*
 * Builds the battlefield that the team tests share and takes it down again. `SetUp` registers the
 * behaviours, points the assets at the fixtures, installs the fake services and creates the scene
 * with its two edges and the loaded prefabs. `MakeTeams` is a separate step, so a test can adjust
 * its services first; until it has run there are no teams to access. `TearDown` detaches the
 * services before the scene goes and puts the global settings back.
 */
#include "TeamTestSupport.h"

#include "battle/AssetCache.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"

std::unique_ptr<engine::Behaviour> TestArcher::FromJson(engine::JsonReader& reader)
{
    auto archer = std::make_unique<TestArcher>();
    archer->ReadTemplate(reader);
    return archer;
}

void TeamTest::SetUp()
{
    EngineTest::SetUp();
    engine::SetLogQuiet(true);
    RegisterBattleBehaviours();
    engine::RegisterUiBehaviours();
    // `SetUp` runs once per test, so an earlier test may already have registered the name.
    if (!engine::BehaviourRegistry::Find("TestArcher"))
        engine::BehaviourRegistry::Register("TestArcher", &TestArcher::FromJson);
    // Set before `AssetCache::Init`, which loads the unit prefabs; the archer's behaviour must be
    // registered by then as well.
    engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/team");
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

    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    // A fatal failure in `SetUp` makes the test framework skip the test body, so a broken fixture
    // is reported here and not as a crash later.
    ASSERT_NE(AssetCache::GetUnitPrefab(UnitType::ARCHER), nullptr) << "the fixture archer did not load";
    ASSERT_NE(AssetCache::GetUnitPrefab(UnitType::STATUE), nullptr) << "the fixture statue did not load";
    // Guard and timer stamps start at 0: battles start well after the clock does.
    RunSeconds(1.f);
}

void TeamTest::MakeTeams(int statueHealth, TeamVariables friendlyVariables, TeamVariables enemyVariables)
{
    auto makeWall = [](const char* name, float x)
    {
        engine::GameObject* wall = engine::GameObject::Create(name);
        wall->GetTransform().SetPosition({x, MIDDLE_Y, 0.f});
        return wall;
    };
    auto makeStatue = [statueHealth](float x)
    {
        auto* statue = dynamic_cast<Statue*>(Unit::CreateUnit(UnitType::STATUE));
        statue->SetPosition({x, MIDDLE_Y, 0.f});
        statue->SetHealth(statueHealth);
        return statue;
    };
    // `gameUI` owns both teams. The facing, 1 or -1, is what mirrors the two sides.
    gameUI->friendlyTeam =
        std::make_unique<Team>(gameUI->screenEdgeLeft, makeWall("FriendlyWall", FRIENDLY_WALL_X), 1,
                               makeStatue(FRIENDLY_STATUE_X), std::move(friendlyVariables));
    gameUI->enemyTeam = std::make_unique<Team>(gameUI->screenEdgeRight, makeWall("EnemyWall", ENEMY_WALL_X),
                                               -1, makeStatue(ENEMY_STATUE_X), std::move(enemyVariables));
    // Comes last because it lends the friendly team a plain pointer to the enemy, which must exist
    // by then.
    gameUI->friendlyTeam->SetEnemy(gameUI->enemyTeam.get());
}

void TeamTest::TearDown()
{
    // The global pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    SetBattleServices(nullptr);
    EngineTest::TearDown();
    engine::Physics2D::Reset();
    camera.reset();
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}
