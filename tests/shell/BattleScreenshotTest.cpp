// A battle on each scenery theme, run by the app until the armies meet and saved as a picture at a
// phone's common sizes: the pictures go to <build>/screenshots/ for a person to look at, and a few
// facts about them are checked here (something is drawn, the sky is not the ground, both armies are
// in view).

#include "shell/App.h"

#include "KeptScreenshot.h"
#include "LogCapture.h"
#include "platform/core/Log.h"
#include "platform/sdl/Image.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

using namespace engine;

namespace
{
/// Game time for the armies to march from their ends and meet: on autoplay both commanders attack from
/// the start, and the skirmish levels field the same two armies on every theme, so the battle (and the
/// moment it is joined) is the same on all four.
constexpr int FRAMES_UNTIL_THE_ARMIES_MEET = 720;

struct Shot
{
    const char* theme; // the level "Skirmish<theme>" is fought on that theme's scenery
    int widthPx;
    int heightPx;
};

std::string ShotName(const Shot& shot)
{
    return std::string(shot.theme) + "_" + std::to_string(shot.widthPx) + "x" + std::to_string(shot.heightPx);
}

// The test's name in the test list is the shot's, the same in every build.
void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << ShotName(shot);
}

bool IsNear(Color c, Color expected, float tolerance)
{
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
}

/// Mean colour of the rows [y0, y1) across the whole width.
Color MeanColour(const Image& image, int y0, int y1)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = 0; x < image.widthPx; x += 2)
        {
            const Color c = image.At(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), 1.f};
}

class BattleScreenshots : public ::testing::TestWithParam<Shot>
{
protected:
    void SetUp() override
    {
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
    }

    test_support::ScratchFolder folder{"shot-" + ShotName(GetParam())};
    AppOptions options;
    LogCapture log;
};
} // namespace

TEST_P(BattleScreenshots, ShowTheArmiesFightingOnTheirTheme)
{
    const Shot shot = GetParam();
    options.sceneName = "Game";
    options.isAutoplay = true; // no briefing and no HUD: the computer commands both sides
    options.levelName = std::string("Skirmish") + shot.theme;
    options.widthPx = shot.widthPx;
    options.heightPx = shot.heightPx;
    options.frames = FRAMES_UNTIL_THE_ARMIES_MEET;
    options.screenshotPath = folder / (ShotName(shot) + ".png");
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Load level: Skirmish")) << "the battle of the theme's level ran";
    EXPECT_FALSE(log.Has("could not be loaded")) << "every scenery layer and template of the level loaded";

    Image image;
    std::string error;
    ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
    test_support::KeepScreenshot(options.screenshotPath, ShotName(shot) + ".png");
    ASSERT_EQ(image.widthPx, shot.widthPx);
    ASSERT_EQ(image.heightPx, shot.heightPx);
    const int w = shot.widthPx, h = shot.heightPx;

    // Something is drawn: a picture, not one flat fill.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7)
        {
            const Color c = image.At(x, y);
            colours.insert(static_cast<std::uint32_t>(c.r * 31) << 10 | static_cast<std::uint32_t>(c.g * 31) << 5 |
                           static_cast<std::uint32_t>(c.b * 31));
        }
    EXPECT_GT(colours.size(), 100u);

    // The sky (the top fifth) and the ground in front of the armies (the bottom tenth) differ.
    const Color sky = MeanColour(image, h * 3 / 100, h * 20 / 100);
    const Color ground = MeanColour(image, h * 90 / 100, h * 98 / 100);
    EXPECT_GT(std::abs(sky.r - ground.r) + std::abs(sky.g - ground.g) + std::abs(sky.b - ground.b), 0.15f)
        << "sky " << sky.r << "," << sky.g << "," << sky.b << " ground " << ground.r << "," << ground.g << ","
        << ground.b;

    // Both armies in view on the band: the player's blue tunics and the enemy's red ones.
    auto countNear = [&image, w, h](Color colour)
    {
        int n = 0;
        for (int y = h * 50 / 100; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
                n += IsNear(image.At(x, y), colour, 0.1f) ? 1 : 0;
        return n;
    };
    const int minimum = w * h / 20000; // a few figures' worth at any size
    EXPECT_GT(countNear(Color::FromRgba8(0x2f, 0x6f, 0xd6)), minimum) << "the player's army";
    EXPECT_GT(countNear(Color::FromRgba8(0xd6, 0x3a, 0x2f)), minimum) << "the enemy's army";
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, BattleScreenshots,
                         ::testing::Values(Shot{"Grassland", 1280, 720}, Shot{"Grassland", 2400, 1080},
                                           Shot{"Dusk", 1280, 720}, Shot{"Dusk", 2400, 1080},
                                           Shot{"Forest", 1280, 720}, Shot{"Forest", 2400, 1080},
                                           Shot{"Snow", 1280, 720}, Shot{"Snow", 2400, 1080}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return ShotName(info.param); });
