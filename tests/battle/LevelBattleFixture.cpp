/*
 * Sets up and takes down the scene that battle tests run in. SetUp registers behaviours, installs
 * the services and screens, then creates the camera, the driver with its two edges and the asset
 * cache, and lets the clock run. A test calls Build next and StartPlay after it. TearDown puts
 * back static settings, since these outlive the fixture object.
 */
#include "LevelBattleFixture.h"

#include "battle/AssetCache.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"

void LevelBattleTest::SetUp()
{
    EngineTest::SetUp();
    engine::SetLogQuiet(true);
    engine::RegisterPlatformBehaviours();
    engine::RegisterSceneryBehaviours();
    engine::RegisterUiBehaviours();
    RegisterBattleBehaviours();
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    SetBattleServices(&services);
    GameUI::SetScreens(screensToInstall);
    CampaignData::isCampaignFinished = false;
    CampaignData::hasShownAttackTip = true;
    CampaignData::hasShownDefendTip = true;

    camera = std::make_unique<engine::Camera>();
    camera->MakeMain();
    camera->SetOrthographicSize(5.f);
    camera->SetScreenSizePx(screenWidthPx, screenHeightPx);

    engine::GameObject* driver = engine::GameObject::Create("GameUI");
    gameUI = driver->AddComponent<GameUI>();
    auto makeEdge = [](const char* name, float x)
    {
        engine::GameObject* edge = engine::GameObject::Create(name);
        edge->GetTransform().SetPosition({x, 0.f, 0.f});
        edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
        return edge;
    };
    // With the default half width of 20 the edges are centred at x = -20 and x = 20.
    gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -fieldHalfWidth);
    gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", fieldHalfWidth);
    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    gameUI->isSetUp = true; // the test decides when the battle is set up
    RunSeconds(secondsBeforeSetUp);
    gameUI->isSetUp = false;
}

void LevelBattleTest::TearDown()
{
    engine::Time::SetTimeScale(1.f);
    GameUI::SetScreens(nullptr);
    // The installed pointer leads to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    SetBattleServices(nullptr);
    GameUI::levelToLoad = "Level1";
    EngineTest::TearDown();
    engine::Physics2D::Reset();
    camera.reset();
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

void LevelBattleTest::Build(const char* name)
{
    GameUI::levelToLoad = name;
    // A fatal assertion leaves only this function, so the calling test carries on unless it checks
    // HasFatalFailure itself.
    ASSERT_TRUE(gameUI->SetUp()) << name;
}

void LevelBattleTest::StartPlay()
{
    gameUI->DelayedStartGame();
}
