// A Zaruduz Urizu run survives the program being killed at any moment. A child process plays or
// saves while this test kills it (SIGKILL, nothing gets to clean up) at random moments, then reopens
// the store: it must hold the run as it was after the last night that ended, never half a night's
// end, and playing on from there must come to exactly the run an unbroken program plays.

#include "battle/BattleSimulation.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"

#include "Deadline.h"
#include "ScratchFolder.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class RunCrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    }
    void TearDown() override
    {
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    std::string Path(const char* name) const { return folder / name; }

    /// Runs `work(ready)` in a child process; kills it `killAfterMicroseconds` after the child calls
    /// `ready()`, unless it ends first (negative: never). The delay counts from `ready`, not from the
    /// fork, so that on a loaded machine, where a child may take a while to get going, the kill still
    /// lands in the work and not before it. True when the child ran to its end.
    template <class Work> static bool InChild(Work work, long killAfterMicroseconds)
    {
        int readyPipe[2];
        EXPECT_EQ(::pipe(readyPipe), 0);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(readyPipe[0]);
            const auto ready = [fd = readyPipe[1]]
            {
                const char byte = 1;
                (void)!::write(fd, &byte, 1);
            };
            work(ready);
            ::_exit(0);
        }
        ::close(readyPipe[1]);
        if (killAfterMicroseconds >= 0)
        {
            // Ready, or the child's end (the pipe closes), or a child that hangs.
            pollfd readable{readyPipe[0], POLLIN, 0};
            EXPECT_EQ(::poll(&readable, 1, static_cast<int>(test_support::HANG_SECONDS * 1000)), 1)
                << "the child neither got ready nor ended";
            ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(readyPipe[0]); // only now: a child writing to a pipe nobody holds would die of it
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    /// One night of the run in the store at `path`, the night's seed fixed by its index, as a fresh
    /// program would play it.
    static void PlayNextNight(const std::string& path)
    {
        int night = 0;
        {
            engine::PreferenceStore store(path);
            engine::PreferenceStore::instance = &store;
            night = EndlessDeadsData::_currentDay;
            engine::PreferenceStore::instance = nullptr;
        }
        BattleSimulationOptions options;
        options.night = NightOptions{};
        options.storePath = path;
        options.seed = 500 + static_cast<std::uint64_t>(night);
        BattleSimulation battle;
        std::vector<std::string> errors;
        if (battle.SetUp(options, errors))
            battle.Run();
    }

    /// What the run holds in the store at `path`, as text to compare.
    static std::string Snapshot(const std::string& path)
    {
        engine::PreferenceStore store(path);
        std::string text;
        for (std::string_view key :
             {EndlessDeadsData::CURRENT_DAY_KEY, EndlessDeadsData::GOLD_KEY,
              EndlessDeadsData::ZOMBIES_KILLED_KEY, EndlessDeadsData::TOTAL_ZOMBIES_KILLED_KEY,
              EndlessDeadsData::BEST_DAYS_SURVIVED_KEY})
            text += std::string(key) + "=" + std::to_string(store.GetInt(key, -1)) + "\n";
        text +=
            "statue=" + std::to_string(store.GetFloat(EndlessDeadsData::STATUE_HEALTH_LOST_KEY, -1.f)) + "\n";
        for (std::string_view key : {EndlessDeadsData::UNITS_KEY, EndlessDeadsData::UNITS_SEEN_KEY})
            text += std::string(key) + "=" + store.GetString(key) + "\n";
        text += "slot=" + store.GetString(CampaignData::SaveSlotKey(CampaignData::ENDLESS_DEADS_SAVE_SLOT)) +
                "\n";
        return text;
    }

    test_support::ScratchFolder folder{"run-crash"};
};
} // namespace

TEST_F(RunCrashTest, AKillInTheMiddleOfTheNightsEndLeavesOneWholeNightOrTheOther)
{
    const std::string path = Path("saves.db");
    // The child ends night after night as fast as it can; each end writes a snapshot whose parts all
    // follow from the night index, so a half-written end would show. It is killed at a random moment
    // after its first night is saved.
    const auto saveNights = [&path](const auto& ready)
    {
        engine::PreferenceStore store(path);
        engine::PreferenceStore::instance = &store;
        CampaignData::SetSaveSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
        CampaignData::Load();
        const int firstNight = EndlessDeadsData::_currentDay + 1;
        for (int night = firstNight;; ++night)
        {
            if (night == firstNight + 1)
                ready(); // the first night's end has been committed
            EndlessDeadsData::SaveTogether commit;
            EndlessDeadsData::_units = EndlessDeadsData::Units{
                std::vector<UnitType>(night % 7, UnitType::ARCHER), std::vector<float>(night % 7, 1.f)};
            EndlessDeadsData::_gold = 1000 + night;
            EndlessDeadsData::_zombiesKilled = 3 * night;
            EndlessDeadsData::_totalZombiesKilled = 3 * night;
            EndlessDeadsData::_currentDay = night;
            CampaignData::upgradePoints = night % 90;
            CampaignData::Save();
        }
    };
    std::mt19937 random(7);
    int lastNight = -1;
    int advances = 0;
    for (int attempt = 0; attempt < 25; ++attempt)
    {
        InChild(saveNights, std::uniform_int_distribution<long>(0, 38000)(random));
        engine::PreferenceStore store(path);
        engine::PreferenceStore::instance = &store;
        CampaignData::SetSaveSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
        ASSERT_TRUE(CampaignData::Load()) << "the campaign record of the run was damaged";
        const int night = EndlessDeadsData::_currentDay;
        SCOPED_TRACE(testing::Message() << "attempt " << attempt << ", night " << night);
        EXPECT_GE(night, lastNight);
        advances += night > lastNight ? 1 : 0;
        lastNight = night;
        if (night > 0)
        {
            const EndlessDeadsData::Units army = EndlessDeadsData::_units;
            EXPECT_EQ(army.units.size(), static_cast<std::size_t>(night % 7));
            EXPECT_EQ(EndlessDeadsData::_gold, 1000 + night);
            EXPECT_EQ(EndlessDeadsData::_zombiesKilled, 3 * night);
            EXPECT_EQ(EndlessDeadsData::_totalZombiesKilled, 3 * night);
            EXPECT_EQ(CampaignData::upgradePoints, night % 90);
        }
        engine::PreferenceStore::instance = nullptr;
        CampaignData::ResetToProgramStart();
    }
    EXPECT_GT(advances, 5) << "the child hardly ever got a night saved before it was killed";
}

TEST_F(RunCrashTest, ARunKilledMidNightGoesOnFromTheLastNightThatEndedWithNothingLostOrDoubled)
{
    constexpr int NIGHTS = 3;
    // The run of a program nobody kills: one fresh program per night.
    const std::string unbroken = Path("unbroken.db");
    for (int night = 0; night < NIGHTS; ++night)
        ASSERT_TRUE(InChild([&unbroken](const auto&) { PlayNextNight(unbroken); }, -1));
    const std::string expected = Snapshot(unbroken);
    ASSERT_NE(expected.find(std::string(EndlessDeadsData::CURRENT_DAY_KEY) + "=" + std::to_string(NIGHTS)),
              std::string::npos)
        << expected;

    // The same run, its program killed again and again at random moments of its nights.
    const std::string broken = Path("broken.db");
    std::mt19937 random(11);
    int kills = 0;
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        engine::PreferenceStore store(broken);
        engine::PreferenceStore::instance = &store;
        const int night = EndlessDeadsData::_currentDay;
        engine::PreferenceStore::instance = nullptr;
        if (night >= NIGHTS)
            break;
        const bool isKilled = attempt % 4 != 3; // now and then let a night finish
        kills += isKilled ? 1 : 0;
        InChild(
            [&broken](const auto& ready)
            {
                ready();
                PlayNextNight(broken);
            },
            isKilled ? std::uniform_int_distribution<long>(10000, 250000)(random) : -1);
    }
    EXPECT_GT(kills, NIGHTS);
    EXPECT_EQ(Snapshot(broken), expected);
}
