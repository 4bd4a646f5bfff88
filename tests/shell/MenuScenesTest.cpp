// The menus as a player meets them: the app opens on the main menu behind its splash, every door
// leads where it says (or is shut until its scene exists), the back key goes back, and each scene
// load is one line of the debug log.
#include "LogCapture.h"
#include "campaign/MapScreen.h"
#include "ScratchFolder.h"
#include "shell/App.h"
#include "shell/MenuScreens.h"
#include "platform/data/PreferenceStore.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>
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
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        options.isHeadless = true;
        MainMenuOncePerProcess::hasPlayedSplash = false; // as in a fresh process
        MainMenuOncePerProcess::hasCountedOpening = false;
    }
    std::string WriteScript(const std::string& text)
    {
        const std::string path = folder / "input.txt";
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

    test_support::ScratchFolder folder{"menus"};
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
constexpr const char* SHOP_WELCOME_OK = "640 465"; // Layouts/Shop: the first visit's gift
constexpr float AFTER_SPLASH = 5.f; // the splash grows for 4 s and fades for 0.6 s
} // namespace

TEST_F(MenuScenesTest, EveryDoorOfTheMenusLeadsWhereItSaysAndBackComesBack)
{
    // The splash swallows the first tap; then credits and back by the button, the guide and back by
    // the key, the modes and back, the shop (its first visit's gift, then back), and Play.
    const float t = AFTER_SPLASH;
    options.frames = static_cast<int>((t + 11.f) * 60.f);
    options.logPath = folder / "debug.log";
    options.inputPath = WriteScript(fmt::format(
        "1.0 tap {}\n{} tap {}\n{} tap {}\n{} tap {}\n{} key Escape\n{} tap {}\n{} tap {}\n{} tap {}\n{} tap {}\n"
        "{} tap {}\n{} tap {}\n",
        MAIN_CREDITS, t, MAIN_CREDITS, t + 1.f, BACK_BOTTOM_LEFT, t + 2.f, MAIN_GUIDE, t + 3.f, t + 4.f,
        MAIN_MODES, t + 5.f, BACK_BOTTOM_LEFT, t + 6.f, MAIN_SHOP, t + 7.f, SHOP_WELCOME_OK, t + 8.f,
        BACK_TOP_LEFT, t + 9.f, MAIN_PLAY));
    ASSERT_EQ(RunApp(options), 0);
    const std::string expected =
        "MainMenu\nCredits\nMainMenu\nGameGuide\nMainMenu\nPlayMenu\nMainMenu\nShop\nMainMenu\n";
    EXPECT_EQ(ScenesLoaded().substr(0, expected.size()), expected);
    EXPECT_TRUE(log.Has("Loading Shop")) << "the shop's door is open";
    EXPECT_TRUE(log.Has("Loading CampaignMenu (from MainMenu)")) << "Play leads to the campaign";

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

TEST_F(MenuScenesTest, TheCountOfOpeningsCountsOnFromADamagedStoredCount)
{
    // What an earlier session (or a damaged store) left: the count is read into its range, counted
    // on, and says what it found; it never wraps round to a negative count.
    struct Case
    {
        int stored;
        int counted;
        const char* line;
    };
    const Case cases[] = {
        {4, 5, nullptr},
        {-7, 1, "NumberTimesOpenedApp: was -7, outside 0 to 2147483646; read as 0"},
        {INT_MAX, INT_MAX, "NumberTimesOpenedApp: was 2147483647, outside 0 to 2147483646; read as 2147483646"},
    };
    std::filesystem::create_directories(folder.Path() / "user");
    const std::string storePath = (folder.Path() / "user" / engine::PreferenceStore::FILE_NAME).string();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        {
            engine::PreferenceStore store(storePath);
            store.SetInt("NumberTimesOpenedApp", c.stored);
            store.Flush();
        }
        MainMenuOncePerProcess::hasCountedOpening = false;
        log.Clear();
        options.frames = 5;
        ASSERT_EQ(RunApp(options), 0);
        engine::PreferenceStore store(storePath);
        EXPECT_EQ(store.GetInt("NumberTimesOpenedApp"), c.counted);
        if (c.line)
            EXPECT_TRUE(log.Has(c.line));
    }
}

TEST_F(MenuScenesTest, ANewPlayerWinsTheFirstBattleSpendsAPointAndTheMapOffersTheNextEvenAfterARelaunch)
{
    // The computer commands the player's side (--player-ai); the player does the rest by taps at
    // 1280 x 720. The remote switch that would send the player through the shop is off, so the way
    // from the armory leads to the map whether the shop is in this build or not.
    std::filesystem::create_directories(options.userDataFolder);
    std::ofstream(std::filesystem::path(options.userDataFolder) / "remote-settings.json")
        << R"({"isForcingsUsersThroughShopInCampaign": false})";
    options.isPlayerAi = true;
    std::string script = fmt::format("{} tap {}\n", AFTER_SPLASH, MAIN_PLAY);
    script += fmt::format("{} tap 336 380\n", AFTER_SPLASH + 2.f); // Normal, on the difficulty choice
    // Until the battle is decided, over and over: the win screen's Continue, then the cards' Continue.
    // Neither spot holds a control of the battle's HUD, and the player's taps select no unit here.
    for (float t = 20.f; t < 300.f; t += 2.f)
        script += fmt::format("{} tap 810 516\n{} tap 640 576\n", t, t + 1.f);
    // The Armory: the first box (the miner's bag), Upgrade, Continue with a point left, and go on.
    script += "302 tap 850 146\n303 tap 1128 644\n304 tap 164 660\n305 tap 780 442\n";
    options.inputPath = WriteScript(script);
    options.frames = 310 * 60;
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Campaign: new campaign in slot 0 at Normal"));
    EXPECT_TRUE(log.Has("Load level: Level1"));
    EXPECT_TRUE(log.Has("Win screen shown"));
    EXPECT_TRUE(log.Has("Unit unlocked card: UnlockedArcherStuff"));
    EXPECT_TRUE(log.Has("Unit unlocked card: UnlockedCastleArcherStuff"));
    EXPECT_TRUE(log.Has("Armory: miner_bag now at 1 (1 points left)"));
    EXPECT_TRUE(log.Has("Map: the flag stands at level 2"));
    const std::string expected = "MainMenu\nCampaignMenu\nGame\nArmory\nMap\n";
    EXPECT_EQ(ScenesLoaded(), expected);

    // A relaunch: Play, the slot (now "Continue Campaign"), the map at level 2, its flag plays Level2.
    log.Clear();
    options.isPlayerAi = false;
    MainMenuOncePerProcess::hasPlayedSplash = false; // what a new process starts with
    MapTrail::Reset();
    options.inputPath = WriteScript(fmt::format("{} tap {}\n{} tap 336 370\n{} tap 424 584\n", AFTER_SPLASH,
                                                MAIN_PLAY, AFTER_SPLASH + 2.f, AFTER_SPLASH + 7.f));
    // (The flag's play button stands under level 2's point, 0.27 and 0.8 of the 940 x 500 map.)
    options.frames = static_cast<int>((AFTER_SPLASH + 9.f) * 60.f);
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Campaign: slot 0 at level 2"));
    EXPECT_TRUE(log.Has("Map: the flag stands at level 2"));
    EXPECT_TRUE(log.Has("Load level: Level2"));
}
