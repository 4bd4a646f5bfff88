#include "shell/App.h"

#include "LogCapture.h"
#include "platform/Log.h"
#include "platform/sdl/Image.h"

#include <gtest/gtest.h>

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
        folder =
            std::filesystem::temp_directory_path() /
            ("torvane-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = (folder / "user").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string WriteScript(const std::string& text)
    {
        const std::string path = (folder / "input.txt").string();
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder;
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
        options.screenshotPath = (folder / "sandbox.png").string();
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
        auto countNear = [&image](int x0, int x1, int y0, int y1, Color color) {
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

TEST_F(AppTest, UnknownSceneAndBadScriptAreRefusedWithAMessage)
{
    options.isHeadless = true;
    options.sceneName = "Nowhere";
    EXPECT_EQ(RunApp(options), 2);
    EXPECT_TRUE(log.Has("There is no scene named 'Nowhere'"));

    options.sceneName = "Sandbox";
    options.inputPath = WriteScript("0.5 tap 10\n");
    EXPECT_EQ(RunApp(options), 2);
    EXPECT_TRUE(log.Has("input.txt:1:"));
}

TEST(AppOptions, SizeMustBeWidthByHeight)
{
    struct Case
    {
        const char* size;
        int exitCode;
    };
    const Case cases[] = {{"2400x1080", -1}, {"800X600", -1}, {"800", 2}, {"10x10", 2}, {"axb", 2}};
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
