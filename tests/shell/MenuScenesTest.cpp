// The menus as a player meets them: the app opens on the main menu behind its splash, every door
// leads where it says (or is shut until its scene exists), the back key goes back, and each scene
// load is one line of the debug log.
#include "LogCapture.h"
#include "shell/App.h"
#include "shell/MenuScreens.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
class MenuScenesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            std::filesystem::temp_directory_path() /
            ("torvane-menus-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = (folder / "user").string();
        options.isHeadless = true;
        MainMenuOncePerProcess::hasPlayedSplash = false; // as in a fresh process
        MainMenuOncePerProcess::hasCountedOpening = false;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string WriteScript(const std::string& text)
    {
        const std::string path = (folder / "input.txt").string();
        std::ofstream(path) << text;
        return path;
    }
    /// The order in which scenes were loaded, one name a line.
    std::string ScenesLoaded() const
    {
        std::string scenes;
        for (const std::string& line : log.Lines())
            if (line.rfind("Load scene: ", 0) == 0)
                scenes += line.substr(12) + "\n";
        return scenes;
    }

    std::filesystem::path folder;
    AppOptions options;
    LogCapture log;
};

// Where the main menu's doors are at 1280 x 720 (Layouts/MainMenu: one design point a pixel).
constexpr const char* MAIN_PLAY = "640 350";
constexpr const char* MAIN_MODES = "523 464";
constexpr const char* MAIN_SHOP = "238 650";
constexpr const char* MAIN_GUIDE = "908 650";
constexpr const char* MAIN_CREDITS = "1042 650";
constexpr const char* BACK_BOTTOM_LEFT = "134 652";
constexpr const char* BACK_TOP_LEFT = "119 60";
constexpr float AFTER_SPLASH = 5.f; // the splash grows for 4 s and fades for 0.6 s
} // namespace

TEST_F(MenuScenesTest, EveryDoorOfTheMenusLeadsWhereItSaysAndBackComesBack)
{
    // The splash swallows the first tap; then credits and back by the button, the guide and back by
    // the key, the modes and back, a shut door (the shop), and Play.
    const float t = AFTER_SPLASH;
    options.frames = static_cast<int>((t + 9.f) * 60.f);
    options.logPath = (folder / "debug.log").string();
    options.inputPath = WriteScript(fmt::format("1.0 tap {}\n{} tap {}\n{} tap {}\n{} tap {}\n{} key "
                                                "Escape\n{} tap {}\n{} tap {}\n{} tap {}\n{} tap {}\n",
                                                MAIN_CREDITS, t, MAIN_CREDITS, t + 1.f, BACK_BOTTOM_LEFT,
                                                t + 2.f, MAIN_GUIDE, t + 3.f, t + 4.f, MAIN_MODES, t + 5.f,
                                                BACK_BOTTOM_LEFT, t + 6.f, MAIN_SHOP, t + 7.f, MAIN_PLAY));
    ASSERT_EQ(RunApp(options), 0);
    const std::string expected = "MainMenu\nCredits\nMainMenu\nGameGuide\nMainMenu\nPlayMenu\nMainMenu\n";
    EXPECT_EQ(ScenesLoaded().substr(0, expected.size()), expected);
    EXPECT_FALSE(log.Has("Loading Shop")) << "the shop is not in this build: its door is shut";
    EXPECT_TRUE(log.Has("Loading Game") || log.Has("Loading CampaignMenu")) << "Play leads into the game";

    std::ifstream file(options.logPath);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Load scene: Credits"), std::string::npos) << "each load is a line of --log";
}

TEST_F(MenuScenesTest, TheSplashPlaysOncePerProcessAndTheBackKeyLeavesTheGameFromTheMainMenu)
{
    options.frames = 600;
    options.inputPath = WriteScript(fmt::format("{} key Escape\n", AFTER_SPLASH));
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Splash done"));
    EXPECT_FALSE(log.Has("Ran 600 frames headless")) << "the back key on the main menu ends the run";
    // The same process opens the menu again without the splash: a tap at once goes through.
    log.Clear();
    options.inputPath = WriteScript(fmt::format("0.2 tap {}\n", MAIN_CREDITS));
    options.frames = 60;
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_FALSE(log.Has("Splash done"));
    EXPECT_TRUE(log.Has("Load scene: Credits"));
}
