// Each screen around the battles as the app draws it, at a phone's 16:9 and 20:9, saved into
// <build>/screenshots/ for a person to look at; a few facts of each picture are checked here (the
// screen's main pieces are where the layout puts them, in their colours, and the figures are drawn).
#include "KeptScreenshot.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "ScreenPicture.h"
#include "ServicesTestSupport.h"
#include "campaign/CampaignData.h"
#include "campaign/MapScreen.h"
#include "platform/data/PreferenceStore.h"
#include "platform/sdl/Image.h"
#include "shell/App.h"
#include "shell/MenuScreens.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

using namespace engine;

namespace
{
// One test case: the scene's name serves both as the scene the app opens and as the key that picks
// the branch of checks in the test, so a new Shot needs a branch of its own there.
struct Shot
{
    const char* scene;
    int widthPx;
    int heightPx;
};

// Shot{"Map", 1280, 720} gives "Map_1280x720". The result names the test, the scratch folder and
// the picture, so it has to be unique per shot and keep to letters, digits and underscores, which
// is what gtest accepts in a test name.
std::string ShotName(const Shot& shot)
{
    return fmt::format("{}_{}x{}", shot.scene, shot.widthPx, shot.heightPx);
}

// The test's name in the test list is the shot's, the same in every build.
void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << ShotName(shot);
}

// Compares red, green and blue one by one, so a large error in one channel cannot be hidden by a
// good match in the other two. The bound itself does not count as near.
bool IsNear(Color c, Color expected, float tolerance = 0.1f)
{
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
}

const Color CREAM = Color::FromRgba8(0xf3, 0xea, 0xd2);
const Color GREEN_BUTTON = Color::FromRgba8(0x3a, 0xa6, 0x55);
const Color FRIEND_BLUE = Color::FromRgba8(0x2f, 0x6f, 0xd6);
const Color ENEMY_RED = Color::FromRgba8(0xc8, 0x32, 0x28);
const Color GOLD = Color::FromRgba8(0xf2, 0xc2, 0x30);

using Picture = test_support::ScreenPicture;

// Runs the whole app once per shot. SetUp fills in the options, Prepare (for scenes that show a
// campaign) leaves saves in the user folder, and Take runs the app and reads its picture back.
// Prepare must come before Take, since the app reads the saves during its run.
class ScreenScreenshots : public ::testing::TestWithParam<Shot>
{
protected:
    void SetUp() override
    {
        // Prepare opens a store in this folder before any app run, so the folder is made here.
        std::filesystem::create_directories(folder / "user");
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        MainMenuOncePerProcess::hasPlayedSplash = true; // the menu itself, not its splash
    }

    /// Writes save slots into the user folder's store before the app opens it.
    void Prepare(const std::function<void()>& write)
    {
        // OpenDefault is given no path: the variable points it at this test's user folder, where
        // the app will look as well.
        const test_support::ScopedEnv dataHome("TORVANE_DATA_HOME", options.userDataFolder.c_str());
        PreferenceStore store;
        ASSERT_TRUE(store.OpenDefault());
        // The instance points at a local store, so it has to be set back to null before this
        // function returns.
        PreferenceStore::instance = &store;
        // The campaign's state is static. Clearing it here keeps values from an earlier test out
        // of the saves written next.
        CampaignData::ResetToProgramStart();
        write();
        // Flushed while the store still exists: the app finds the records through the user folder,
        // not through this object.
        store.Flush();
        PreferenceStore::instance = nullptr;
        // Cleared again so that the app has to read its values from the saves instead of finding
        // them left in memory.
        CampaignData::ResetToProgramStart();
    }
    // Fills one save slot. The total time is made half as long again as the campaign time (754 s
    // gives 1131 s), so a screen that shows the wrong one of the two is noticed.
    static void SaveRecord(int slot, int level, int difficulty, float time, bool isFinished, int points)
    {
        CampaignData::SetSaveSlot(slot);
        // Load follows the choice of slot and precedes the assignments, so that it reads the right
        // slot and does not replace the values set below.
        CampaignData::Load();
        CampaignData::SetDifficulty(difficulty);
        CampaignData::level = level;
        CampaignData::time = time;
        CampaignData::totalTime = time * 1.5f;
        CampaignData::isTrackingTotalPlayTime = true;
        CampaignData::isCampaignFinished = isFinished;
        CampaignData::upgradePoints = points;
        CampaignData::Save();
    }
    // Runs the app for the given number of frames and returns the picture it saved. The checks
    // inside are EXPECT because gtest's ASSERT works only in functions that return void.
    Picture Take(int frames, const std::string& script = "")
    {
        const Shot shot = GetParam();
        options.sceneName = shot.scene;
        options.widthPx = shot.widthPx;
        options.heightPx = shot.heightPx;
        options.frames = frames;
        if (!script.empty())
        {
            options.inputPath = folder / "input.txt";
            std::ofstream(options.inputPath) << script;
        }
        options.screenshotPath = folder / (ShotName(shot) + ".png");
        Picture picture;
        EXPECT_EQ(RunApp(options), 0);
        std::string error;
        EXPECT_TRUE(ReadPng(options.screenshotPath, picture.image, error)) << error;
        test_support::KeepScreenshot(options.screenshotPath, ShotName(shot) + ".png");
        // The size comes from the picture that was read, so positions are worked out on what was
        // really drawn; the width is then compared with the one asked for.
        picture.w = picture.image.widthPx;
        picture.h = picture.image.heightPx;
        EXPECT_EQ(picture.w, shot.widthPx);
        return picture;
    }

    // GetParam can be used in a member's initializer because gtest sets the parameter before it
    // builds the fixture. The shot's name in the folder keeps shots that run side by side apart.
    test_support::ScratchFolder folder{"screen-" + ShotName(GetParam())};
    AppOptions options;
    // Exists before the app starts, so the tests can look for lines logged during the run.
    LogCapture log;
};
} // namespace

// Positions are in points of a 720-high design: X counts from the middle of the screen, FromLeft
// and FromRight from an edge. The pixel limits are the same for both sizes, so they must hold at
// 1280 x 720, where a shape covers 2.25 times fewer pixels than at 2400 x 1080.
TEST_P(ScreenScreenshots, ShowTheScreenWithItsPiecesWhereTheyBelong)
{
    const std::string scene = GetParam().scene;
    if (scene == "MainMenu")
    {
        const Picture p = Take(30);
        EXPECT_TRUE(IsNear(p.At(p.X(-200), p.Y(330)), GREEN_BUTTON)) << "Play, in the middle";
        EXPECT_GT(p.Count(p.X(-320), p.X(320), p.Y(20), p.Y(140), GOLD), 100) << "the title";
        EXPECT_GT(p.Count(0, p.w / 2, p.Y(380), p.Y(600), FRIEND_BLUE), 50)
            << "the player's army on the left";
        EXPECT_GT(p.Count(p.w / 2, p.w, p.Y(380), p.Y(600), ENEMY_RED), 50) << "the enemy on the right";
    }
    else if (scene == "PlayMenu")
    {
        const Picture p = Take(30);
        EXPECT_TRUE(IsNear(p.At(p.X(-420), p.Y(240)), Color::FromRgba8(0x3a, 0x8a, 0x4a)))
            << "the campaign's card";
        EXPECT_GT(p.Count(p.X(-380), p.X(380), p.Y(24), p.Y(114), GOLD), 100) << "the title";
    }
    else if (scene == "Credits")
    {
        // Each column is searched 140 points to either side of its middle. The first box ends at
        // -172 and the second starts at -140, so no card is counted for two columns.
        const Picture p = Take(30);
        // Fifteen cream cards in three columns.
        for (float column : {-312.f, 0.f, 312.f})
            EXPECT_GT(p.Count(p.X(column - 140), p.X(column + 140), p.Y(140), p.Y(592), CREAM, 0.05f), 1000)
                << "column " << column;
        EXPECT_TRUE(log.Has("Credits: 15 libraries"));
    }
    else if (scene == "GameGuide")
    {
        const Picture p = Take(30);
        // Measured from the right edge, because the panel keeps its distance to that edge when the
        // screen gets wider.
        EXPECT_GT(p.Count(p.FromRight(500), p.FromRight(40), p.Y(130), p.Y(530),
                          Color::FromRgba8(0xe9, 0xe0, 0xc9), 0.06f),
                  1000)
            << "the details panel on the right";
        EXPECT_GT(p.Count(0, p.w / 2, p.Y(300), p.Y(600), FRIEND_BLUE), 100)
            << "the swordsman drawn on the left";
        EXPECT_TRUE(log.Has("Guide: RURIDUZUZE costs 150, health 260, damage 30"));
    }
    else if (scene == "CampaignMenu")
    {
        // Slot 1 gets no record, so the loop over the three cards covers a campaign under way, an
        // empty slot and a finished campaign.
        Prepare(
            []
            {
                SaveRecord(0, 5, 1, 754.f, false, 0);
                SaveRecord(2, 12, 0, 4000.f, true, 0);
            });
        const Picture p = Take(30);
        for (float slot : {-304.f, 0.f, 304.f})
            EXPECT_GT(p.Count(p.X(slot - 130), p.X(slot + 130), p.Y(170), p.Y(560), CREAM, 0.05f), 2000)
                << "the slot at " << slot;
        // Level 5 is fought at dusk: its picture shows the dusk sky.
        EXPECT_GT(
            p.Count(p.X(-304 - 120), p.X(-304 + 120), p.Y(230), p.Y(300), Color::FromRgba8(0xb4, 0x7a, 0x9a)),
            200)
            << "the first slot's picture of its level";
    }
    else if (scene == "Map")
    {
        Prepare([] { SaveRecord(0, 5, 0, 800.f, false, 2); });
        MapTrail::levelDisplayedTo = 4; // the army has marched here before: the flag stands at once
        const Picture p = Take(30);
        // The trail's state is static and outlives the run, so it is cleared for whichever test
        // comes next in this process.
        MapTrail::Reset();
        EXPECT_GT(p.Count(p.X(-400), p.X(400), p.Y(200), p.Y(500), Color::FromRgba8(0xb3, 0xcc, 0x86), 0.05f),
                  5000)
            << "the land";
        // The 940-point map leaves 170 points free on either side of a 1280-point screen, so 6
        // points from the edge lies outside the land at both sizes.
        EXPECT_TRUE(IsNear(p.At(p.FromLeft(6), p.Y(360)), Color::FromRgba8(0x4f, 0x82, 0xa9), 0.12f))
            << "the sea";
        // The flag over level 5's point (0.42, 0.28 of the 940 x 500 map, 6 points above the middle),
        // its play button under it.
        const float flagX = -470.f + 0.42f * 940.f, pointY = 104.f + 0.28f * 500.f;
        // With the numbers put in, flagX is -75.2 and pointY is 244: the flag is searched from 149
        // to 244 and the button from 284 to 354. The 104 is the map's top edge: 360 - 6 - 250.
        EXPECT_GT(p.Count(p.X(flagX), p.X(flagX + 90), p.Y(pointY - 95), p.Y(pointY), FRIEND_BLUE, 0.12f), 20)
            << "the flag";
        EXPECT_GT(
            p.Count(p.X(flagX - 60), p.X(flagX + 60), p.Y(pointY + 40), p.Y(pointY + 110), GREEN_BUTTON), 50)
            << "its play button";
    }
    else if (scene == "Armory")
    {
        Prepare(
            []
            {
                SaveRecord(0, 10, 0, 800.f, false, 3);
                // Set after SaveRecord, whose Load comes first, and stored by a second Save into
                // the slot that SaveRecord chose.
                CampaignData::upgrades["statue_income"] = 3;
                CampaignData::upgrades["miner_bag"] = 2;
                CampaignData::Save();
            });
        const Picture p = Take(30);
        EXPECT_GT(p.Count(p.FromRight(480), p.FromRight(40), p.Y(520), p.Y(580),
                          Color::FromRgba8(0xec, 0xe3, 0xcc), 0.06f),
                  500)
            << "the upgrade panel on the right";
        EXPECT_GT(p.Count(0, p.FromRight(520), p.Y(300), p.Y(620), FRIEND_BLUE), 200)
            << "the army on the left";
        EXPECT_GT(p.Count(p.FromRight(480), p.FromRight(40), p.Y(100), p.Y(460), GOLD, 0.1f), 50)
            << "filled boxes and the crown";
    }
    else if (scene == "EndOfGame")
    {
        Prepare([] { SaveRecord(0, 12, 1, 3725.f, true, 0); });
        // Four times as long as the other screens get, so that the fade from black has ended.
        const Picture p = Take(120);
        EXPECT_GT(p.Count(p.X(-340), p.X(340), p.Y(30), p.Y(440), Color::FromRgba8(0xf1, 0xe8, 0xd0), 0.06f),
                  5000)
            << "the panel, the fade from black over";
        EXPECT_GT(p.Count(0, p.w, p.Y(470), p.h, FRIEND_BLUE), 200) << "the army cheering under it";
        // 3725 s is 62 minutes and 5 seconds. The total time, 5587.5 s, would read 93:07, so this
        // line also shows which of the two times is used.
        EXPECT_TRUE(log.Has("End of the campaign: Hard in 62:05"));
    }
    else
        FAIL() << "no checks for " << scene;
}

// 2400 x 1080 is 1600 design points wide against 1280, so pieces tied to an edge move away from
// the middle while centred ones stay where they are.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenScreenshots,
                         ::testing::Values(Shot{"MainMenu", 1280, 720}, Shot{"MainMenu", 2400, 1080},
                                           Shot{"PlayMenu", 1280, 720}, Shot{"PlayMenu", 2400, 1080},
                                           Shot{"Credits", 1280, 720}, Shot{"Credits", 2400, 1080},
                                           Shot{"GameGuide", 1280, 720}, Shot{"GameGuide", 2400, 1080},
                                           Shot{"CampaignMenu", 1280, 720}, Shot{"CampaignMenu", 2400, 1080},
                                           Shot{"Map", 1280, 720}, Shot{"Map", 2400, 1080},
                                           Shot{"Armory", 1280, 720}, Shot{"Armory", 2400, 1080},
                                           Shot{"EndOfGame", 1280, 720}, Shot{"EndOfGame", 2400, 1080}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return ShotName(info.param); });
