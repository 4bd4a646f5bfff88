/*
 * Builds and takes down the small battlefield that the unit-kind tests share: two walled teams set
 * against each other, a camera, the game's own templates and recording services. Tests then put
 * units and mines on it through the helpers, which use the teams and the mine list that SetUp
 * creates, so a derived fixture must run this SetUp before anything else.
 */
#include "KindsTestSupport.h"

#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"
#include "units/Mine.h"

void KindsTest::SetUp()
{
    EngineTest::SetUp();
    engine::SetLogQuiet(true);
    engine::RegisterPlatformBehaviours();
    RegisterBattleBehaviours();
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    // The battle gets a plain pointer to a member of the fixture, so TearDown has to withdraw it
    // before the fixture is destroyed.
    SetBattleServices(&services);

    camera = std::make_unique<engine::Camera>();
    camera->MakeMain();
    camera->SetOrthographicSize(20.f); // the whole field is on screen, so effects are spawned

    engine::GameObject* driverObject = engine::GameObject::Create("GameUI");
    gameUI = driverObject->AddComponent<GameUI>();
    auto makeEdge = [](const char* name, float x)
    {
        engine::GameObject* edge = engine::GameObject::Create(name);
        edge->GetTransform().SetPosition({x, MIDDLE_Y, 0.f});
        edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
        return edge;
    };
    gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -20.f);
    gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 20.f);
    engine::GameObject* friendlyWall = engine::GameObject::Create("FriendlyWall");
    friendlyWall->GetTransform().SetPosition({FRIENDLY_WALL_X, MIDDLE_Y, 0.f});
    engine::GameObject* enemyWall = engine::GameObject::Create("EnemyWall");
    enemyWall->GetTransform().SetPosition({ENEMY_WALL_X, MIDDLE_Y, 0.f});
    gameUI->friendlyTeam =
        std::make_unique<Team>(gameUI->screenEdgeLeft, friendlyWall, 1, nullptr, TeamVariables{});
    gameUI->enemyTeam =
        std::make_unique<Team>(gameUI->screenEdgeRight, enemyWall, -1, nullptr, TeamVariables{});
    gameUI->friendlyTeam->SetEnemy(gameUI->enemyTeam.get());
    gameUI->friendlyTeam->Reserve(GameUI::POPULATION_LIMIT);
    gameUI->enemyTeam->Reserve(GameUI::POPULATION_LIMIT);
    gameUI->mines.reserve(8);

    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    // A fatal failure here makes the test framework skip the test body but still run TearDown, so
    // a template that did not load is reported here and not as a null pointer in some later test.
    ASSERT_NE(AssetCache::GetUnitPrefab(UnitType::ARCHER), nullptr) << "the game's archer did not load";
    ASSERT_NE(AssetCache::GetEffectPool("Arrow"), nullptr) << "the game's arrow did not load";
    // Guard and timer stamps start at 0: battles start well after the clock does.
    RunSeconds(1.f);
}

void KindsTest::TearDown()
{
    SetBattleServices(nullptr);
    EngineTest::TearDown();
    engine::Physics2D::Reset();
    camera.reset();
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

Unit* KindsTest::SpawnUnit(UnitType kind, Team& team, float x, float y)
{
    Unit* unit = Unit::CreateUnit(kind);
    unit->SetPosition({x, y, 0.f});
    // The facing comes from the team's direction, 1 for the friendly side and -1 for the enemy, so
    // both look towards the middle.
    team.AddUnit(unit, true);
    unit->Init(&team);
    unit->FaceDirection(team.direction);
    // Its post is where it was put (a built unit gets one from the team), so it holds there.
    if (unit->ai)
        unit->ai->SetWaypoint({x, y});
    return unit;
}

Mine* KindsTest::PlaceMine(float x, float y, int gold)
{
    engine::GameObject* object = engine::GameObject::Create("Mine");
    object->GetTransform().SetPosition({x, y, y});
    engine::GameObject* heap = engine::GameObject::Create("Gold", object);
    heap->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    Mine* mine = object->AddComponent<Mine>();
    mine->gold = gold;
    // Start is called by hand, once the gold is set and the heap child exists, so the mine can be
    // used before any frame has run.
    mine->Start();
    gameUI->mines.push_back(mine);
    return mine;
}

std::vector<engine::GameObject*> KindsTest::ActiveArrows()
{
    std::vector<engine::GameObject*> arrows;
    engine::GameObject::FindAllWithTag("Arrow", arrows);
    // The tag search can also return pooled objects at rest and the templates themselves, and
    // neither counts as an arrow on the field.
    std::erase_if(arrows, [](engine::GameObject* o) { return !o->IsActiveInHierarchy() || o->IsTemplate(); });
    return arrows;
}
