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

TEST_F(AppTest, ScreenshotOfTheSandboxShowsSkyGroundTitleAndTheScriptedTouch)
{
    options.screenshotPath = (folder / "sandbox.png").string();
    options.frames = 30;
    options.inputPath = WriteScript("0.2 down 300 500\n");
    ASSERT_EQ(RunApp(options), 0);

    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
    EXPECT_EQ(image.widthPx, 1280);
    EXPECT_EQ(image.heightPx, 720);
    EXPECT_TRUE(IsNear(image.At(40, 40), Color::FromRgba8(0x6f, 0xa8, 0xdc))) << "sky at the top";
    EXPECT_TRUE(IsNear(image.At(1200, 700), Color::FromRgba8(0x4f, 0x73, 0x2c))) << "ground at the bottom";
    EXPECT_TRUE(IsNear(image.At(300 + 36, 500), Color::FromRgba8(0xff, 0xd5, 0x4a)))
        << "ring under the finger";
    // The title is white letters with a dark outline somewhere along the top middle.
    int whitePixels = 0;
    for (int x = 480; x < 800; ++x)
        whitePixels += IsNear(image.At(x, 60), Color::White(), 0.05f) ? 1 : 0;
    EXPECT_GT(whitePixels, 10);
}

TEST_F(AppTest, BackKeyEndsAHeadlessRunEarly)
{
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
