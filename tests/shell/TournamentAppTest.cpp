// The tournament as a player meets it, through the whole program: the hub, a tournament started at a
// difficulty, its first round played to a result (the computer commanding both sides), and the hub's
// panels on screen at a phone's sizes.

#include "KeptScreenshot.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "ServicesTestSupport.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/sdl/Image.h"
#include "shell/App.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace engine;

namespace
{
class TournamentAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        options.sceneName = "Tournament";
    }

    std::string WriteScript(const std::string& text)
    {
        const std::string path = folder / "input.txt";
        std::ofstream(path) << text;
        return path;
    }
    /// The tournament record the run left in the player's store.
    Json StoredRecord() const
    {
        PreferenceStore store;
        EXPECT_TRUE(store.Open((folder.Path() / "user" / PreferenceStore::FILE_NAME).string()));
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

    test_support::ScratchFolder folder{"tournament"};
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
    options.inputPath = WriteScript(Tap(0.5f, 812.f, 450.f) + Tap(5.f, 1083.f, 617.f) +
                                    Tap(8.f, 164.f, 660.f) + "9 tap 779 441\n");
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

// ---- the hub and a round on screen

namespace
{
struct HubShot
{
    const char* name;
    void (*prepare)();         // writes the tournament's state into the player's store
    const char* script;        // taps at 1280 x 720 design points ("" for none)
    float seconds;             // how long the run lasts
    engine::Vec2 panelPoint;   // a design point inside the panel the state shows
    engine::Color panelColour; // its colour there
};

const engine::Color PANEL = engine::Color::FromRgba8(0x1b, 0x1f, 0x2a);
const engine::Color SPEECH = engine::Color::FromRgba8(0x2a, 0x22, 0x33);

void Ready() {}
void Waiting()
{
    TournamentData::StartTournament(0);
    TournamentData::FinishTournament();
    TournamentData::lastTournamentFinishTime -= 2 * 3600 + 17 * 60; // 43 minutes left
    TournamentData::lastTournamentFinishBootId.clear();
    TournamentData::shouldShowWinLoss = false;
    TournamentData::Save();
}
void QuarterFinals()
{
    TournamentData::StartTournament(1);
    TournamentData::ProgressToNextRound();
}
void FirstRoundOnTheMeadow()
{
    TournamentData::StartTournament(0);
    TournamentData::roundLevels[4] = "Meadow"; // a map without armory points: the battle comes at once
    TournamentData::Save();
}
void Won()
{
    TournamentData::StartTournament(2);
    for (int i = 0; i < 4; ++i)
        TournamentData::ProgressToNextRound();
    TournamentData::FinishTournament();
}
void KnockedOut()
{
    QuarterFinals();
    TournamentData::FinishTournament();
}

class TournamentScreenshots : public TournamentAppTest, public ::testing::WithParamInterface<engine::Vec2>
{
protected:
    /// Writes a tournament state into the store of this test's user folder, as a player's earlier runs
    /// would have left it.
    void Prepare(void (*prepare)())
    {
        std::filesystem::create_directories(folder / "user");
        const std::string user = folder / "user";
        const test_support::ScopedEnv dataHome("TORVANE_DATA_HOME",
                                               user.c_str()); // the preparation's logs stay here
        PreferenceStore store;
        ASSERT_TRUE(store.Open((folder.Path() / "user" / PreferenceStore::FILE_NAME).string()));
        PreferenceStore::instance = &store;
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        TournamentData::ResetToProgramStart();
        TournamentData::Load();
        prepare();
        store.Flush();
        PreferenceStore::instance = nullptr;
        TournamentData::ResetToProgramStart();
    }
};
} // namespace

TEST_P(TournamentScreenshots, EveryHubPanelAndARoundWithItsOpponentSpeakingAreLegibleAtAPhonesSize)
{
    options.widthPx = static_cast<int>(GetParam().x);
    options.heightPx = static_cast<int>(GetParam().y);
    const HubShot shots[] = {
        {"start", &Ready, "", 1.f, {760.f, 600.f}, PANEL},
        {"waiting", &Waiting, "", 1.f, {760.f, 600.f}, PANEL},
        {"ladder", &QuarterFinals, "", 5.f, {1100.f, 330.f}, PANEL},
        {"won", &Won, "", 1.f, {350.f, 590.f}, PANEL},
        {"knocked-out", &KnockedOut, "", 1.f, {340.f, 590.f}, PANEL},
        {"avatars", &Ready, "0.5 tap 203 446\n", 1.5f, {360.f, 500.f}, PANEL},
        {"battle", &FirstRoundOnTheMeadow, "1.0 tap 1083 617\n", 3.f, {800.f, 300.f}, SPEECH},
    };
    for (const HubShot& shot : shots)
    {
        const std::string name =
            fmt::format("tournament-{}_{}x{}", shot.name, options.widthPx, options.heightPx);
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder / "user");
        Prepare(shot.prepare);
        std::string script;
        // The script's design points, laid out from the side of the screen they are anchored to.
        std::istringstream lines(shot.script);
        for (std::string line; std::getline(lines, line);)
        {
            float at = 0.f, x = 0.f, y = 0.f;
            if (std::sscanf(line.c_str(), "%f tap %f %f", &at, &x, &y) == 3)
                script += Tap(at, x, y);
        }
        options.inputPath = WriteScript(script);
        options.frames = static_cast<int>(shot.seconds * 60.f);
        options.screenshotPath = folder / (name + ".png");
        ASSERT_EQ(RunApp(options), 0);
        Image image;
        std::string error;
        ASSERT_TRUE(ReadPng(options.screenshotPath, image, error)) << error;
        test_support::KeepScreenshot(options.screenshotPath, name + ".png");
        const float scale = static_cast<float>(options.heightPx) / 720.f;
        const float designWidth = static_cast<float>(options.widthPx) / scale;
        const float x =
            shot.panelPoint.x > 640.f ? designWidth - (1280.f - shot.panelPoint.x) : shot.panelPoint.x;
        const Color seen = image.At(static_cast<int>(x * scale), static_cast<int>(shot.panelPoint.y * scale));
        // The panels are dark and stand over a bright sky and field: a panel's point is dark.
        EXPECT_LT(seen.r + seen.g + seen.b,
                  shot.panelColour.r + shot.panelColour.g + shot.panelColour.b + 0.45f)
            << "the panel is not where it belongs";
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, TournamentScreenshots,
                         ::testing::Values(engine::Vec2{1280.f, 720.f}, engine::Vec2{2400.f, 1080.f}));
