// Zaruduz Urizu's screens as a player meets them: the first visit tells the story before anything
// else and cannot be skipped, later visits offer the run in progress, a new run asks first, and a lost
// run ends on its own screen. Run headless from scripted taps, read from the scene log.
#include "LogCapture.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/data/PreferenceStore.h"
#include "ScratchFolder.h"
#include "shell/App.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

using engine::PreferenceStore;

namespace
{
// Where the buttons are at 1280 x 720 (the layouts' design size).
constexpr const char* PLAY_MENU_DEADS = "640 380";
constexpr const char* MENU_CONTINUE = "460 460";
constexpr const char* MENU_NEW_RUN = "820 460";
constexpr const char* MENU_NEW_RUN_ALONE = "640 460";
constexpr const char* CONFIRM_CANCEL = "490 456";
constexpr const char* CONFIRM_NEW_RUN = "790 456";
constexpr const char* INTRO_SKIP = "1146 652";
constexpr const char* BRIEFING_CLOSE = "640 549";
constexpr const char* PAUSE = "1240 36";
constexpr const char* PAUSE_SAVE_AND_QUIT = "640 460";
constexpr const char* WIN_CONTINUE = "640 515";
constexpr const char* ARMORY_NEXT_NIGHT = "164 660"; // the ready button, "Night N"
constexpr const char* ARMORY_GO_ON = "780 442";     // the points-left notice: play anyway

class EndlessDeadsScenesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder / "user");
        options.dataFolder = TORVANE_ASSETS_DIR;
        options.userDataFolder = folder / "user";
        options.isHeadless = true;
    }
    void Run(const std::string& firstScene, float seconds, const std::string& script)
    {
        log.Clear();
        options.sceneName = firstScene;
        options.frames = static_cast<int>(seconds * 60.f);
        options.inputPath = folder / "input.txt";
        std::ofstream(options.inputPath) << script;
        ASSERT_EQ(RunApp(options), 0);
    }
    /// The scenes loaded, in order, one name a line.
    std::string ScenesLoaded() const
    {
        std::string scenes;
        for (const std::string& line : log.Lines())
            if (line.rfind("Load scene: ", 0) == 0)
                scenes += line.substr(12) + "\n";
        return scenes;
    }
    /// Writes a run in progress (and the intro as seen) into the user's store, as an earlier session
    /// would have left it.
    void WriteRunInProgress(int nightsWon, float statueHealthLost = 0.f)
    {
        PreferenceStore store((folder.Path() / "user" / PreferenceStore::FILE_NAME).string());
        PreferenceStore::instance = &store;
        store.SetInt(EndlessDeadsData::HAS_SEEN_INTRO_KEY, 1);
        EndlessDeadsData::_currentDay = nightsWon;
        EndlessDeadsData::_bestDaysSurvived = 7;
        EndlessDeadsData::_statueHealthLost = statueHealthLost;
        store.Flush();
        PreferenceStore::instance = nullptr;
    }
    /// Reads the user's store as the next session would.
    template <class F> auto ReadStore(F read)
    {
        PreferenceStore store((folder.Path() / "user" / PreferenceStore::FILE_NAME).string());
        PreferenceStore::instance = &store;
        auto value = read();
        PreferenceStore::instance = nullptr;
        return value;
    }
    int Count(std::string_view part) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    test_support::ScratchFolder folder{"deads"};
    AppOptions options;
    LogCapture log;
};
} // namespace

TEST_F(EndlessDeadsScenesTest, TheFirstVisitTellsTheStoryWithoutSkipAndThenTheFirstNightBegins)
{
    // A tap where the skip button will be does nothing the first time: ten seconds in, the story is
    // still being told.
    Run("PlayMenu", 10.f, fmt::format("0.5 tap {}\n3.0 tap {}\n", PLAY_MENU_DEADS, INTRO_SKIP));
    EXPECT_EQ(ScenesLoaded(), "PlayMenu\nEndlessDeadsPlay\nEndlessDeadsIntro\n");

    // The next visit opens the mode's menu, where the new run is the only choice; the intro plays to
    // its end and the first night of a new run begins.
    Run("EndlessDeadsPlay", 20.f, fmt::format("0.5 tap {}\n", MENU_NEW_RUN_ALONE));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nEndlessDeadsIntro\nGame\n");
    EXPECT_TRUE(log.Has("Zaruduz Urizu menu: night 1"));
    EXPECT_TRUE(log.Has("Zaruduz Urizu: a new run begins"));
    EXPECT_TRUE(log.Has("Load level: Zaruduz Urizu/EndlessDeads"));

    // From the second showing on, it can be skipped.
    Run("EndlessDeadsIntro", 3.f, fmt::format("1.0 tap {}\n", INTRO_SKIP));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsIntro\nGame\n");
}

TEST_F(EndlessDeadsScenesTest, ARunInProgressContinuesAtItsNightAndANewRunAsksFirst)
{
    WriteRunInProgress(4);
    Run("EndlessDeadsPlay", 3.f, fmt::format("0.5 tap {}\n", MENU_CONTINUE));
    EXPECT_TRUE(log.Has("Zaruduz Urizu menu: night 5, best run 7"));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nGame\n");
    EXPECT_FALSE(log.Has("a new run begins")) << "Continue keeps the run";

    // New run, then cancel; again, then the back key: still the menu. Again, confirmed: the intro,
    // and the run starts over.
    Run("EndlessDeadsPlay", 8.f,
        fmt::format(
            "0.5 tap {0}\n1.5 tap {1}\n2.5 tap {0}\n3.5 key Escape\n4.5 tap {0}\n5.5 tap {2}\n6.5 tap {3}\n",
            MENU_NEW_RUN, CONFIRM_CANCEL, CONFIRM_NEW_RUN, INTRO_SKIP));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nEndlessDeadsIntro\nGame\n")
        << "cancel and the back key close the question without leaving";
    EXPECT_TRUE(log.Has("Zaruduz Urizu: a new run begins"));
}

TEST_F(EndlessDeadsScenesTest, TheEndOfARunTellsItsLengthAndLeadsHome)
{
    WriteRunInProgress(0);
    Run("EndOfDeads", 3.f, "1.5 key Escape\n");
    EXPECT_TRUE(log.Has("End of the run"));
    EXPECT_EQ(ScenesLoaded(), "EndOfDeads\nMainMenu\n");
}

TEST_F(EndlessDeadsScenesTest, ANightWonShowsItsKillsAndLeadsThroughTheArmoryIntoTheNextNight)
{
    // The computer holds the first night; its win screen leads to the Armory (two points to spend),
    // whose next-night button (past the notice of points left) opens night 2, where the dead met in
    // night 1 raise no alert again.
    WriteRunInProgress(0);
    options.isPlayerAi = true;
    Run("EndlessDeadsPlay", 200.f,
        fmt::format("0.5 tap {}\n2.0 tap {}\n143 tap {}\n146 tap {}\n147 tap {}\n", MENU_NEW_RUN_ALONE,
                    INTRO_SKIP, WIN_CONTINUE, ARMORY_NEXT_NIGHT, ARMORY_GO_ON));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nEndlessDeadsIntro\nGame\nArmory\nGame\n");
    EXPECT_TRUE(log.Has("Won an zaruduz urizu day"));
    EXPECT_TRUE(log.Has("Win screen shown"));
    EXPECT_EQ(Count("ZOMBIE met for the first time in this run"), 1) << "one alert per kind and run";
    const auto [night, points] = ReadStore(
        []
        {
            EndlessDeadsData::SwitchToEndlessDeadsMode();
            const std::pair read{static_cast<int>(EndlessDeadsData::_currentDay),
                                 CampaignData::upgradePoints};
            CampaignData::ResetToProgramStart();
            return read;
        });
    EXPECT_EQ(night, 1);
    EXPECT_EQ(points, EndlessDeadsData::UPGRADE_POINTS_PER_NIGHT) << "the night's points wait in the Armory";
}

TEST_F(EndlessDeadsScenesTest, SaveAndQuitLeavesANightOnlyInItsFirstHalfMinute)
{
    WriteRunInProgress(3);
    Run("EndlessDeadsPlay", 12.f,
        fmt::format("0.5 tap {}\n2.0 tap {}\n8.0 tap {}\n9.0 tap {}\n", MENU_CONTINUE, BRIEFING_CLOSE, PAUSE,
                    PAUSE_SAVE_AND_QUIT));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nGame\nEndlessDeadsPlay\n");
    EXPECT_TRUE(log.Has("Zaruduz Urizu menu: night 4")) << "the night left is played again";

    // An early night, which the statue outlasts alone for more than half a minute.
    WriteRunInProgress(1);
    Run("EndlessDeadsPlay", 40.f,
        fmt::format("0.5 tap {}\n2.0 tap {}\n36.0 tap {}\n37.0 tap {}\n", MENU_CONTINUE, BRIEFING_CLOSE,
                    PAUSE, PAUSE_SAVE_AND_QUIT));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nGame\n");
    EXPECT_TRUE(log.Has("too late to leave the night"));
}

TEST_F(EndlessDeadsScenesTest, ANightLostShowsItsDefeatThenEndsTheRunOnItsOwnScreen)
{
    // A late night with no army left and the statue nearly down.
    WriteRunInProgress(15, 2450.f);
    Run("EndlessDeadsPlay", 150.f, fmt::format("0.5 tap {}\n2.0 tap {}\n", MENU_CONTINUE, BRIEFING_CLOSE));
    EXPECT_EQ(ScenesLoaded(), "EndlessDeadsPlay\nGame\nEndOfDeads\n");
    EXPECT_TRUE(log.Has("Night's defeat shown"));
    EXPECT_TRUE(log.Has("End of the run: 16 nights"));
    EXPECT_EQ(ReadStore([] { return static_cast<int>(EndlessDeadsData::_bestDaysSurvived); }), 16);
}
