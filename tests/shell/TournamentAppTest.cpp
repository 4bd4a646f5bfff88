// The tournament as a player meets it, through the whole program: the hub, a tournament started at a
// difficulty, its first round played to a result (the computer commanding both sides), and the hub's
// panels on screen at a phone's sizes.

#include "shell/App.h"

#include "LogCapture.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/sdl/Image.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace
{
class TournamentAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("torvane-tournament-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = (folder / "user").string();
        options.sceneName = "Tournament";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string WriteScript(const std::string& text)
    {
        const std::string path = (folder / "input.txt").string();
        std::ofstream(path) << text;
        return path;
    }
    /// The tournament record the run left in the player's store.
    Json StoredRecord() const
    {
        PreferenceStore store;
        EXPECT_TRUE(store.Open((folder / "user" / PreferenceStore::FILE_NAME).string()));
        const JsonResult parsed = ParseJson(store.GetString("tournament"), "tournament");
        EXPECT_TRUE(parsed.IsOk()) << parsed.error;
        return parsed.value;
    }
    /// A design point of the hub's layout (1280 x 720 design, matched by height) in pixels.
    std::string Tap(float seconds, float x, float y) const
    {
        const float scale = static_cast<float>(options.heightPx) / 720.f;
        const float designWidth = static_cast<float>(options.widthPx) / scale;
        // Points right of the middle are laid out from the right edge, the rest from the left.
        const float px = x > 640.f ? (designWidth - (1280.f - x)) * scale : x * scale;
        return fmt::format("{} tap {} {}\n", seconds, static_cast<int>(px), static_cast<int>(y * scale));
    }

    std::filesystem::path folder;
    AppOptions options;
    LogCapture log;
};
} // namespace

TEST_F(TournamentAppTest, AFirstRoundStartedFromTheHubIsPlayedToAResultThatMovesTheLadder)
{
    options.isHeadless = true;
    options.isAutoplay = true; // the computer commands the player's side too
    options.frames = 18000;    // five minutes of play: well past any first round's result
    // Normal difficulty on the start panel and the ladder's play button; when the round's map gives
    // upgrade points the armory comes first: its continue and, past the points-left notice, go on (on a
    // map without points these taps land on the battlefield, harmless).
    options.inputPath = WriteScript(Tap(0.5f, 812.f, 450.f) + Tap(5.f, 1083.f, 617.f) + Tap(8.f, 164.f, 660.f) +
                                    "9 tap 779 441\n");
    ASSERT_EQ(RunApp(options), 0);
    EXPECT_TRUE(log.Has("Load scene: Game"));
    EXPECT_TRUE(log.Has("Load personality: ")) << "the round's opponent joins the battle";
    const bool isWon = log.Has("Won a tournament level");
    const bool isLost = log.Has("Finish Tournament");
    ASSERT_TRUE(isWon || isLost) << "the first round came to no result";
    const Json record = StoredRecord();
    if (isWon)
    {
        EXPECT_EQ(record.Find("tier")->AsInt(), 3) << "on to the quarter finals";
        EXPECT_TRUE(record.Find("hasStarted")->AsBool());
    }
    else
    {
        EXPECT_TRUE(record.Find("shouldShowWinLoss")->AsBool()) << "the hub shows the knock-out";
        EXPECT_TRUE(log.Has("Load scene: Tournament")) << "a lost round goes back to the hub";
    }
    EXPECT_EQ(record.Find("difficulty")->AsInt(), 0);
}
