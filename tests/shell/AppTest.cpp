#include "shell/App.h"

#include "KeptScreenshot.h"
#include "LogCapture.h"
#include "platform/core/Log.h"
#include "platform/sdl/Image.h"
#include "ScratchFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace
{
/// A scratch folder for one test: user data, scripts and screenshots.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        options.levelName = "Training"; // these runs open the battle, not the menus
    }
    std::string WriteScript(const std::string& text)
    {
        const std::string path = folder / "input.txt";
        std::ofstream(path) << text;
        return path;
    }

    test_support::ScratchFolder folder{"app"};
    AppOptions options;
    LogCapture log;
};

bool IsNear(Color c, Color expected, float tolerance = 0.12f)
{
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
}
} // namespace

TEST_F(AppTest, ScreenshotOfTheSandboxShowsTheFieldAndTheLayoutWhereTheyBelong)
{
    options.sceneName = "Sandbox";
    struct Case
    {
        int widthPx, heightPx;
    };
    for (const Case c : {Case{1280, 720}, Case{2400, 1080}})
    {
        options.widthPx = c.widthPx;
        options.heightPx = c.heightPx;
        options.screenshotPath = folder / "sandbox.png";
        options.frames = 10;
        ASSERT_EQ(RunApp(options), 0);

        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
        ASSERT_EQ(image.widthPx, c.widthPx);
        const int w = c.widthPx, h = c.heightPx;
        const Color sky = image.At(w / 4, h * 28 / 100);
        EXPECT_GT(sky.b, sky.r) << "sky, blue, under the top bar at " << w << "x" << h;
        const Color ground = image.At(w / 2, h * 92 / 100);
        EXPECT_GT(ground.g, ground.b) << "ground, green, at the bottom";
        // The Play button sits in the bottom-right corner, green; Back in the bottom-left, grey. One
        // design point is h / 720 pixels; sample near the buttons' outer edges, clear of the labels.
        const int point30 = 30 * h / 720, point40 = 40 * h / 720;
        EXPECT_TRUE(IsNear(image.At(w - point30, h - point40), Color::FromRgba8(0x3a, 0xa6, 0x55)));
        EXPECT_TRUE(IsNear(image.At(point30, h - point40), Color::FromRgba8(0x8a, 0x8f, 0x99)));
        // Figures stand in the depth band: friends in blue tunics on the left, foes in red on the right.
        auto countNear = [&image](int x0, int x1, int y0, int y1, Color color)
        {
            int n = 0;
            for (int y = y0; y < y1; y += 2)
                for (int x = x0; x < x1; x += 2)
                    n += IsNear(image.At(x, y), color, 0.1f) ? 1 : 0;
            return n;
        };
        EXPECT_GT(countNear(0, w / 2, h * 55 / 100, h * 95 / 100, Color::FromRgba8(0x2f, 0x6f, 0xd6)), 50);
        EXPECT_GT(countNear(w / 2, w, h * 55 / 100, h * 95 / 100, Color::FromRgba8(0xd6, 0x3a, 0x2f)), 50);
        int whitePixels = 0; // the title's letters across the top bar
        for (int x = w / 3; x < w * 2 / 3; ++x)
            whitePixels += IsNear(image.At(x, h * 6 / 100), Color::White(), 0.05f) ? 1 : 0;
        EXPECT_GT(whitePixels, 10);
        // Nothing is being built yet: no gauge and no count stand on the left (the stray "0").
        EXPECT_EQ(countNear(0, 200 * h / 720, h * 40 / 100, h * 60 / 100, Color::White()), 0);
    }
}

TEST_F(AppTest, ScriptedTapsOnPlayBuyUntilTheGoldRunsShort)
{
    options.sceneName = "Sandbox";
    options.isHeadless = true;
    options.frames = 90;
    // Play is pinned 24 points from the bottom-right corner, 240 x 96 points.
    options.inputPath = WriteScript("0.2 tap 1140 650\n0.4 tap 1140 650\n0.6 tap 1140 650\n");
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Sandbox: bought one, 1 queued"));
    EXPECT_TRUE(log.Has("Sandbox: bought one, 2 queued"));
    EXPECT_TRUE(log.Has("Sandbox: not enough gold"));
}

TEST_F(AppTest, BackKeyEndsAHeadlessRunEarly)
{
    options.sceneName = "Sandbox";
    options.isHeadless = true;
    options.frames = 600;
    options.inputPath = WriteScript("0.5 key Escape\n");
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_FALSE(log.Has("Ran 600 frames")) << "the back key did not stop the run";
    EXPECT_TRUE(log.Has("frames headless"));
}

TEST_F(AppTest, UnknownSceneLevelAndBadScriptAreRefusedWithAMessage)
{
    options.isHeadless = true;
    options.sceneName = "Nowhere";
    EXPECT_EQ(RunApp(options), 2);
    EXPECT_TRUE(log.Has("There is no scene named 'Nowhere'"));

    options.sceneName = "Game";
    for (const char* level : {"Nowhere", "../Levels/Level1"})
    {
        options.levelName = level;
        EXPECT_EQ(RunApp(options), 2);
        EXPECT_TRUE(log.Has(fmt::format("There is no level named '{}'. Levels: Defence, GiantsPass, GoldRush", level)));
    }
    options.levelName.clear();

    options.sceneName = "Sandbox";
    options.inputPath = WriteScript("0.5 tap 10\n");
    EXPECT_EQ(RunApp(options), 3) << "a malformed script is bad data";
    EXPECT_TRUE(log.Has("input.txt:1:"));
}

TEST(AppOptions, SizeMustBeWidthByHeight)
{
    struct Case
    {
        const char* size;
        int exitCode;
    };
    const Case cases[] = {{"2400x1080", -1}, {"800X600", -1},         {"800", 2},           {"10x10", 2},
                          {"axb", 2},       {"640x480junk", 2},      {"4294967616x480", 2}, {" 640x480", 2},
                          {"640x-480", 2},  {"8193x480", 2},         {"320x240", -1}};
    for (const Case& c : cases)
    {
        AppOptions o;
        std::string arg = c.size;
        char program[] = "torvane";
        char flag[] = "--size";
        char* argv[] = {program, flag, arg.data()};
        EXPECT_EQ(ParseAppOptions(3, argv, o), c.exitCode) << c.size;
    }
}

namespace
{
/// A design point of the battle HUD in pixels at a screen `heightPx` high (the layout matches height).
int Points(float points, int heightPx)
{
    return static_cast<int>(points * static_cast<float>(heightPx) / 720.f);
}

/// The script of a player who closes the briefing, pauses with the back key, taps the miner's button
/// under the pause menu, resumes with the back key and taps it again, at a `widthPx` x `heightPx`
/// screen. Taps go to the middle of the widgets of Layouts/BattleHud.
std::string PlayerScript(int widthPx, int heightPx)
{
    const int closeX = widthPx / 2, closeY = heightPx / 2 + Points(190.f, heightPx);
    // Training shows two build buttons, the miner just left of the screen's middle in the second row.
    const int minerX = widthPx / 2 - Points(56.f, heightPx), minerY = Points(122.f, heightPx);
    return fmt::format("0.3 tap {} {}\n0.8 key Escape\n1.0 tap {} {}\n1.3 key Escape\n1.6 tap {} {}\n",
                       closeX, closeY, minerX, minerY, minerX, minerY);
}

int CountNear(const Image& image, int x0, int x1, int y0, int y1, Color color, float tolerance)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += IsNear(image.At(x, y), color, tolerance) ? 1 : 0;
    return n;
}
} // namespace

TEST_F(AppTest, APlayerClosesTheBriefingPausesAndResumesWithTheBackKeyAndBuysAMiner)
{
    options.isHeadless = true;
    options.frames = 150;
    options.inputPath = WriteScript(PlayerScript(options.widthPx, options.heightPx));
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Load level: Training"));
    EXPECT_TRUE(log.Has("Briefing closed: the battle starts"));
    EXPECT_TRUE(log.Has("Pause menu shown"));
    // The tap under the pause menu buys nothing; the one after resuming buys the first miner.
    EXPECT_TRUE(log.Has("Queued a MINER (350 gold left)"));
    EXPECT_FALSE(log.Has("Queued a MINER (200 gold left)"));
    EXPECT_TRUE(log.Has("Ran 150 frames")) << "the back key pauses the battle; it does not end the run";
}

TEST_F(AppTest, APlayerTapsASwordsmanRunsItForwardWithTheJoystickAndLetsGoWithADoubleTap)
{
    options.isHeadless = true;
    options.frames = 720;
    // At 1280x720: close the briefing; tap the swordsman standing guard in front of the mines; hold the
    // joystick (bottom left) pushed right for two seconds; double tap the field.
    options.inputPath = WriteScript("0.3 tap 640 550\n8.2 tap 1030 560\n8.6 down 183 543\n8.7 move 300 543\n"
                                    "10.6 up 300 543\n11.0 tap 700 400\n11.15 tap 700 400\n");
    ASSERT_EQ(RunApp(options), 0);
    const auto xAfter = [this](std::string_view prefix) -> float
    {
        for (const std::string& line : log.Lines())
            if (const auto at = line.find(prefix); at != std::string::npos)
                return std::stof(line.substr(at + prefix.size()));
        return NAN;
    };
    const float taken = xAfter("Took control of the RURIDUZUZE at x ");
    const float released = xAfter("Let go of the RURIDUZUZE at x ");
    ASSERT_FALSE(std::isnan(taken)) << "the tap did not take the swordsman";
    ASSERT_FALSE(std::isnan(released)) << "the double tap did not let it go";
    EXPECT_GT(released - taken, 2.f) << "the joystick pushed right should have run it toward the enemy";
}

TEST_F(AppTest, RestartFromThePauseMenuPlaysTheLevelAgainFromItsBriefing)
{
    options.isHeadless = true;
    options.frames = 180;
    // At 1280x720: the briefing's button, the back key, the pause menu's restart button, the new
    // briefing's button, the miner's build button.
    options.inputPath =
        WriteScript("0.3 tap 640 550\n0.8 key Escape\n1.2 tap 640 460\n1.8 tap 640 550\n2.3 tap 584 122\n");
    ASSERT_EQ(RunApp(options), 0);
    const auto count = [this](std::string_view part)
    {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [part](const std::string& line)
                             { return line.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("Load level: Training"), 2);
    EXPECT_EQ(count("Briefing closed: the battle starts"), 2);
    EXPECT_EQ(count("Queued a MINER (350 gold left)"), 1) << "the new battle runs at normal speed";
}

TEST_F(AppTest, WithoutClosingTheBriefingNothingCanBeBought)
{
    options.isHeadless = true;
    options.frames = 120;
    const int minerX = options.widthPx / 2 - Points(56.f, options.heightPx);
    options.inputPath = WriteScript(fmt::format("0.5 tap {} {}\n", minerX, Points(122.f, options.heightPx)));
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_FALSE(log.Has("Briefing closed"));
    EXPECT_FALSE(log.Has("Queued a"));
}

TEST_F(AppTest, FullscreenDrawsAndHearsTheWindowAtTheDisplaysSize)
{
    // The window opens fullscreen on the display (the offscreen video driver's, in tests): the frame,
    // the interface and the taps all use the display's size, not the asked window size.
    options.isHeadless = false;
    options.isFullscreen = true;
    options.levelName = "Training";
    options.frames = 2;
    const int firstCode = RunApp(options);
    if (log.Has("Cannot open the game window"))
        GTEST_SKIP() << "no window on this machine";
    ASSERT_EQ(firstCode, 0);
    int widthPx = 0, heightPx = 0;
    for (const std::string& line : log.Lines())
        if (const auto at = line.find("Drawing at "); at != std::string::npos &&
                                                      line.find("(fullscreen)") != std::string::npos)
            std::sscanf(line.c_str() + at, "Drawing at %dx%d", &widthPx, &heightPx);
    ASSERT_GT(widthPx, 0) << "the run did not say at what size it draws";
    ASSERT_NE(widthPx, options.widthPx) << "the test needs a display unlike the asked window";

    // A player's first tap, at the display's size, closes the briefing, and the back key pauses. The
    // window runs on the real clock, as fast or as slow as the machine draws: the script, not a count
    // of frames, ends the run once it has played.
    options.frames = 0;
    const std::string script = PlayerScript(widthPx, heightPx);
    const std::size_t firstTwo = script.find('\n', script.find('\n') + 1) + 1;
    options.inputPath = WriteScript(script.substr(0, firstTwo) + "1.2 quit\n");
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Briefing closed: the battle starts")) << "the tap at the display's size reached the button";
    EXPECT_TRUE(log.Has("Pause menu shown"));
}

TEST_F(AppTest, ScreenshotsOfTheBattleShowALegibleHudAndLeaveTheFieldAndItsCornersClear)
{
    struct Case
    {
        int widthPx, heightPx;
    };
    for (const Case c : {Case{1280, 720}, Case{2400, 1080}})
    {
        options.widthPx = c.widthPx;
        options.heightPx = c.heightPx;
        options.frames = 40;
        // The briefing closed; the first frames of play.
        const std::string script = PlayerScript(c.widthPx, c.heightPx);
        options.inputPath = WriteScript(script.substr(0, script.find('\n') + 1));
        const std::string name = fmt::format("battle-hud-{}x{}.png", c.widthPx, c.heightPx);
        options.screenshotPath = folder / name;
        ASSERT_EQ(RunApp(options), 0);
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
        test_support::KeepScreenshot(options.screenshotPath, name); // for a look
        const int w = c.widthPx, h = c.heightPx;
        auto p = [h](float points) { return Points(points, h); };
        const Color panel = Color::FromRgba8(0x1b, 0x1f, 0x2a);
        const Color goldText = Color::FromRgba8(0xf2, 0xc2, 0x30);

        // The gold read-out top-left: its panel, and digits in gold big enough to read.
        EXPECT_TRUE(IsNear(image.At(p(45), p(15)), panel, 0.08f)) << w << "x" << h;
        EXPECT_GT(CountNear(image, p(44), p(132), p(18), p(56), goldText, 0.1f), p(20) * p(20) / 4)
            << w << "x" << h;
        // The population read-out beside it with its white text.
        EXPECT_GT(CountNear(image, p(176), p(262), p(18), p(56), Color::White(), 0.08f), p(20) * p(20) / 4);
        // The pause button top-right: a light bar on the dark button.
        EXPECT_TRUE(IsNear(image.At(w - p(45), p(36)), Color::White(), 0.1f)) << w << "x" << h;
        EXPECT_TRUE(IsNear(image.At(w - p(20), p(52)), Color::FromRgba8(0x3a, 0x3f, 0x4c), 0.08f));
        // The miner's build button just left of the screen's middle in the second row, in its colour,
        // with its white name.
        EXPECT_TRUE(IsNear(image.At(w / 2 - p(56) - p(40), p(150)), Color::FromRgba8(0x8a, 0x6d, 0x3b), 0.08f));
        EXPECT_GT(CountNear(image, w / 2 - p(100), w / 2 - p(12), p(74), p(98), Color::White(), 0.08f), p(10));
        // The held stance (defend, the second of the three under the read-outs) is lit.
        EXPECT_TRUE(IsNear(image.At(p(22), p(170)), goldText, 0.08f));
        // The field is the battle's: the sky in the middle, and no HUD in the bottom corners, where the
        // control sets put their joystick and attack buttons.
        const Color sky = image.At(w / 2, h * 40 / 100);
        EXPECT_GT(sky.b, sky.r) << "sky at the middle of " << w << "x" << h;
        for (int x : {p(60), w - p(60)})
            for (int y : {h - p(60), h - p(150)})
            {
                const Color corner = image.At(x, y);
                EXPECT_FALSE(IsNear(corner, panel, 0.08f)) << x << "," << y;
                EXPECT_FALSE(IsNear(corner, Color::FromRgba8(0xf3, 0xea, 0xd2), 0.05f))
                    << "no screen left open";
            }
    }
}

TEST_F(AppTest, AutoplayLetsTheComputerPlayBothSidesWithoutBriefingOrHud)
{
    options.isAutoplay = true;
    options.levelName = "Level2";
    options.frames = 30;
    options.screenshotPath = folder / "autoplay.png";
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Load level: Level2"));
    EXPECT_TRUE(log.Has("Autoplay: the computer commands both sides"));
    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
    EXPECT_FALSE(
        IsNear(image.At(Points(90, 720), Points(22, 720)), Color::FromRgba8(0x1b, 0x1f, 0x2a), 0.08f))
        << "no gold read-out";
    EXPECT_FALSE(IsNear(image.At(640, 360), Color::FromRgba8(0xf3, 0xea, 0xd2), 0.05f)) << "no briefing";
}

TEST(AppOptions, TheMainMenuOpensUnlessABattleOrASceneIsAskedFor)
{
    AppOptions o;
    EXPECT_EQ(FirstSceneName(o), "MainMenu");
    char program[] = "torvane";
    char flag[] = "--autoplay";
    char* argv[] = {program, flag};
    ASSERT_EQ(ParseAppOptions(2, argv, o), -1);
    EXPECT_TRUE(o.isAutoplay);
    EXPECT_EQ(FirstSceneName(o), "Game");
    AppOptions level;
    level.levelName = "Level2";
    EXPECT_EQ(FirstSceneName(level), "Game");
    level.sceneName = "Credits";
    EXPECT_EQ(FirstSceneName(level), "Credits");
}
