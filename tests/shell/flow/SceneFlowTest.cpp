// Scene changes through the loading screen, the menu music across scenes and the buttons that lead to
// scenes, on small stand-in scenes.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"
#include "shell/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
// Global because the scene builders are registered without captures; SetUp empties it for each
// test.
std::vector<std::string> built; // the scenes built, in order

// Makes the music in every menu, so that a change from one menu to another meets a tune that is
// already playing.
void BuildMenu(const char* name)
{
    built.emplace_back(name);
    MenuMusic::Create();
}

// Drives scene changes frame by frame on scenes that do little more than note their name. The
// camera and the input belong to the fixture and are made the current ones for the whole program.
class SceneFlowTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SoundManager::SetSoundsFolder(TORVANE_GENERATED_SOUNDS_DIR);
        camera.SetScreenSizePx(1280, 720);
        camera.MakeMain();
        input.MakeCurrent();
        built.clear();
        // The loading screen keeps static state, so a load left over from an earlier test must not
        // make the first request here look like a second one.
        LoadingScreen::ResetClassState();
        SceneManager::Register("MainMenu", [] { BuildMenu("MainMenu"); });
        SceneManager::Register("Credits", [] { BuildMenu("Credits"); });
        SceneManager::Register("Game", [] { built.emplace_back("Game"); });
        // A battle that pauses itself as it starts, as the briefing does.
        SceneManager::Register("PausedGame",
                               []
                               {
                                   built.emplace_back("PausedGame");
                                   Time::SetTimeScale(0.f);
                               });
        // Comes last because the builder needs the folders set and the list emptied. It bypasses
        // the loading screen and builds at once, so a test starts with "MainMenu" in the list and
        // its music made.
        SceneManager::Load("MainMenu");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        // Input and camera are members of the fixture and die with it, so the global pointers to
        // them are cleared.
        Input::current = nullptr;
        Camera::main = nullptr;
    }

    // The input's frame begins before the loop runs, so the scene's objects see the input of the
    // current frame.
    void Frame()
    {
        input.BeginFrame(FRAME_SECONDS);
        FrameLoop::RunFrame(FRAME_SECONDS);
    }
    /// One frame in which the finger goes down at `at`, and the next in which it lifts.
    void Tap(Vec2 at)
    {
        // Down and up fall in separate frames, and each touch is reported after BeginFrame so that
        // it belongs to the frame about to run. One more frame without a touch follows.
        for (TouchAction action : {TouchAction::DOWN, TouchAction::UP})
        {
            input.BeginFrame(FRAME_SECONDS);
            input.OnTouch(0, action, at);
            FrameLoop::RunFrame(FRAME_SECONDS);
        }
        Frame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    /// Frames until `scene` is built; how many it took (or -1 after `limit`).
    int FramesUntil(std::string_view scene, int limit = 120)
    {
        // Runs a frame before it looks, so the smallest answer is 1 even if the scene is already
        // active. Callers test for more than 0, which makes the -1 of a timeout fail. The limit
        // has to outlast the loading screen's minimum time.
        for (int i = 1; i <= limit; ++i)
        {
            Frame();
            if (SceneManager::ActiveSceneName() == scene)
                return i;
        }
        return -1;
    }

    Camera camera;
    Input input;
    LogCapture log;
};
} // namespace

TEST_F(SceneFlowTest, ASceneComesBehindTheOverlayNoSoonerThanTheMinimumTime)
{
    struct Case
    {
        float minimumSeconds;
        bool shouldShowLoadingImage;
    };
    // Covers the overlay with and without its image, and a minimum of zero, where the scene may
    // come as soon as it is ready.
    for (const Case c : {Case{0.25f, true}, Case{0.5f, false}, Case{0.f, true}})
    {
        SCOPED_TRACE(c.minimumSeconds);
        const double asked = Time::RealTime();
        ASSERT_TRUE(LoadingScreen::LoadLevel("Credits", c.shouldShowLoadingImage, c.minimumSeconds));
        EXPECT_TRUE(LoadingScreen::IsShown()) << "the overlay always shows";
        EXPECT_TRUE(LoadingScreen::IsLoading());
        EXPECT_EQ(LoadingScreen::previousLevel, "MainMenu");
        ASSERT_GT(FramesUntil("Credits"), 0);
        // The small allowance absorbs rounding in the summed frame times.
        EXPECT_GE(Time::RealTime() - asked, c.minimumSeconds - 1e-4);
        // The scene becomes active first and the overlay goes after it, so one more frame is
        // needed before looking.
        Frame();
        EXPECT_FALSE(LoadingScreen::IsShown()) << "the overlay hides once the scene is in";
        // Goes back to the main menu so that the next case again starts from the scene that the
        // previousLevel check expects.
        ASSERT_TRUE(LoadingScreen::LoadLevel("MainMenu"));
        ASSERT_GT(FramesUntil("MainMenu"), 0);
    }
}

TEST_F(SceneFlowTest, ASecondRequestWhileLoadingIsDropped)
{
    EXPECT_TRUE(LoadingScreen::LoadLevel("Credits"));
    EXPECT_FALSE(LoadingScreen::LoadLevel("Game")) << "the same frame";
    Frames(3);
    EXPECT_FALSE(LoadingScreen::LoadLevel("Game")) << "a double tap a little later";
    ASSERT_GT(FramesUntil("Credits"), 0);
    // Time enough for a request that had been queued rather than dropped to show itself; the list
    // of built scenes then proves that "Game" was not built in between.
    Frames(30);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Credits");
    EXPECT_EQ(built, (std::vector<std::string>{"MainMenu", "Credits"}));
    // Once in, the next request is heard again; an unknown scene is refused with a message.
    EXPECT_FALSE(LoadingScreen::LoadLevel("Nowhere"));
    EXPECT_TRUE(log.Has("Cannot load the scene 'Nowhere'"));
    // Accepted straight after the refusal, which shows that a refused request does not leave the
    // loading screen busy.
    EXPECT_TRUE(LoadingScreen::LoadLevel("Game"));
    EXPECT_GT(FramesUntil("Game"), 0);
}

TEST_F(SceneFlowTest, APausedSceneCanBeLeftAndTheNextOneKeepsItsOwnClock)
{
    ASSERT_TRUE(LoadingScreen::LoadLevel("PausedGame"));
    ASSERT_GT(FramesUntil("PausedGame"), 0);
    // Gives the overlay time to finish, so a clock that it set back to running would be noticed.
    Frames(2);
    ASSERT_EQ(Time::TimeScale(), 0.f) << "the new scene paused itself and the overlay let it";
    ASSERT_TRUE(LoadingScreen::LoadLevel("MainMenu"));
    // The scene being left has stopped the clock, and the load has to get on regardless.
    Frame();
    EXPECT_EQ(Time::TimeScale(), 1.f) << "the clock runs while the load is under way";
    EXPECT_GT(FramesUntil("MainMenu"), 0);
}

TEST_F(SceneFlowTest, ManualModeKeepsTheOverlayUntilItIsHidden)
{
    LoadingScreen::HideLoadingScreen(); // not in manual mode: nothing
    LoadingScreen::ShowLoadingScreen();
    // No load is under way here, so nothing but HideLoadingScreen may end the overlay.
    Frames(30);
    EXPECT_TRUE(LoadingScreen::IsShown());
    LoadingScreen::HideLoadingScreen();
    EXPECT_FALSE(LoadingScreen::IsShown());
    // A load clears manual mode: the overlay goes with the load.
    LoadingScreen::ShowLoadingScreen();
    ASSERT_TRUE(LoadingScreen::LoadLevel("Credits"));
    ASSERT_GT(FramesUntil("Credits"), 0);
    Frame();
    EXPECT_FALSE(LoadingScreen::IsShown());
}

TEST_F(SceneFlowTest, TheOverlaySwallowsTapsMeantForTheSceneBehindIt)
{
    GameObject* root = GameObject::Create("Screen");
    root->AddComponent<UiCanvas>();
    root->AddComponent<UiEventSystem>();
    GameObject* buttonObject = GameObject::Create("Button", root);
    auto* place = buttonObject->AddComponent<UiRect>();
    // The button covers 400 x 200 around the middle of the 1280 x 720 screen, so a tap at (640,
    // 360) lands on it.
    place->sizeDelta = {400.f, 200.f};
    auto* button = buttonObject->AddComponent<UiButton>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    LoadingScreen::ShowLoadingScreen();
    Frame();
    Tap({640.f, 360.f});
    EXPECT_EQ(clicks, 0);
    LoadingScreen::HideLoadingScreen();
    // The same tap as before with the overlay gone: it shows that the earlier one missed because
    // of the overlay and not because of its place.
    Tap({640.f, 360.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(SceneFlowTest, MenuMusicPlaysOnAcrossMenusAndEndsWithTheBattle)
{
    MenuMusic* music = MenuMusic::instance;
    ASSERT_NE(music, nullptr) << "the main menu made its music";
    ASSERT_TRUE(LoadingScreen::LoadLevel("Credits"));
    ASSERT_GT(FramesUntil("Credits"), 0);
    // The credits' builder makes music too; these frames let the extra copy go before the instance
    // is compared with the first one.
    Frames(2);
    EXPECT_EQ(MenuMusic::instance, music) << "the same tune goes on; the credits' own copy stepped aside";
    ASSERT_TRUE(LoadingScreen::LoadLevel("Game"));
    ASSERT_GT(FramesUntil("Game"), 0);
    Frames(2);
    EXPECT_EQ(MenuMusic::instance, nullptr) << "a battle has music of its own";
    ASSERT_TRUE(LoadingScreen::LoadLevel("MainMenu"));
    ASSERT_GT(FramesUntil("MainMenu"), 0);
    EXPECT_NE(MenuMusic::instance, nullptr);
    MenuMusic::Remove();
    Frame();
    EXPECT_EQ(MenuMusic::instance, nullptr);
}

TEST_F(SceneFlowTest, ASceneButtonIsLitExactlyWhenItsSceneIsRegistered)
{
    GameObject* root = GameObject::Create("Layout");
    for (const char* name : {"ToCredits", "ToShop"})
    {
        GameObject* o = GameObject::Create(name, root);
        o->AddComponent<UiButton>();
        GameObject* tag = GameObject::Create("ComingSoon", o);
        tag->SetActive(false);
    }
    // SetUp registers "Credits" but not "Shop", which is the whole difference between the two
    // buttons.
    UiButton* credits = ScreenKit::BindSceneButton(*root, "ToCredits", "Credits");
    UiButton* shop = ScreenKit::BindSceneButton(*root, "ToShop", "Shop");
    ASSERT_TRUE(credits && shop);
    EXPECT_TRUE(credits->isInteractable);
    EXPECT_FALSE(shop->isInteractable);
    EXPECT_TRUE(FindWidgetObject(shop->Object(), "ComingSoon")->IsActiveSelf());
    EXPECT_FALSE(FindWidgetObject(credits->Object(), "ComingSoon")->IsActiveSelf());
    // Calls the listeners directly, without a tap. The button leads through the loading screen, so
    // the scene arrives some frames later.
    credits->onClick.Invoke();
    EXPECT_TRUE(LoadingScreen::IsLoading());
    EXPECT_GT(FramesUntil("Credits"), 0);
}
