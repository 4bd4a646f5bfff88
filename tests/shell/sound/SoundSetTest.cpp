/*
 * Runs the synthesizer program as a child process and checks the sound files it writes. The first
 * run happens once for the suite and its folder is shared, so tests read it and leave it
 * unchanged; a second folder serves the test that compares two runs. Before each test, SetUp
 * requires that the program exists and that the first run exited with 0. The tests then compare
 * file bytes, load the set through SoundManager to count variants, or decode clips and measure
 * peaks, RMS levels and sample steps.
 */
#include "Deadline.h"
#include "EngineFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"
#include "ScratchFolder.h"
#include "shell/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

using namespace engine;

namespace
{
/// The synthesizer program, built beside the test programs' folder.
std::filesystem::path SynthProgram()
{
    // Starts from the running test program's own path, so the result does not depend on the
    // working directory: /b/tests/t leads to /b/torvane-synth.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "torvane-synth";
}

/// Runs the synthesizer into `folder` (no shell: the path goes to the program as one argument).
int RunSynth(const std::filesystem::path& folder)
{
    // Named locals keep both strings alive while argv points into them.
    const std::string program = SynthProgram().string();
    const std::string out = folder.string();
    // posix_spawn takes pointers to non-const char but does not modify the strings, which is why
    // the casts are acceptable. The null pointer ends the list.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(out.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output is discarded to keep the test log readable; its standard error
    // still comes through.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    // Released before the result is looked at, so the failure path frees it too.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // A synthesizer still running long after its usual few seconds has hung: it is stopped and fails.
    int status = 0;
    // With WNOHANG, waitpid returns 0 at once while the child is running, so the loop polls every
    // 20 ms and can watch the deadline in between.
    for (const test_support::Deadline deadline(5 * test_support::HANG_SECONDS);
         waitpid(pid, &status, WNOHANG) == 0;)
    {
        if (deadline.HasPassed())
        {
            kill(pid, SIGKILL);
            // A killed child still has to be waited for, or it would stay behind as a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A normal exit gives a code from 0 to 255, so -1 stays distinct and stands for a child ended
    // by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened comes back as an empty vector, not as an error, so callers have to
// check for emptiness themselves.
std::vector<char> Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every music loop the game plays: the menu, one battle theme per scenery theme, the boss.
constexpr const char* MUSIC[] = {"MenuTheme.ogg",    "GrasslandBattle.ogg", "DuskBattle.ogg",
                                 "ForestBattle.ogg", "SnowBattle.ogg",      "GiantBossTheme.ogg"};

/// The generated set, made once for the whole suite.
class SoundSetTest : public EngineTest
{
protected:
    // Keeps the exit status instead of asserting on it here; SetUp checks it, so each test reports
    // a failed run itself.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<test_support::ScratchFolder>("sound-set");
        first = *scratch / "a";
        second = *scratch / "b";
        firstStatus = RunSynth(first);
    }
    static void TearDownTestSuite() { scratch.reset(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        // Comes before the status check, because a program that was not built would otherwise show
        // up as a bare -1. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(std::filesystem::exists(SynthProgram())) << SynthProgram() << " is not built";
        ASSERT_EQ(firstStatus, 0);
        SoundManager::ResetClassState();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SoundManager::ResetClassState();
    }

    static inline std::unique_ptr<test_support::ScratchFolder> scratch;
    static inline std::filesystem::path first;
    static inline std::filesystem::path second;
    // Counts as a failure until the first run has stored its own status.
    static inline int firstStatus = -1;
};
} // namespace

TEST_F(SoundSetTest, TwoRunsWriteTheSameBytesAndLeaveNoOlderFileBehind)
{
    // An older set in the folder: a clip the synthesizer no longer makes, and a clip it now stores the
    // other way. Left there, the game would read both files of one clip.
    std::filesystem::create_directories(second / "Music");
    // "Death_1.ogg" and "Music/MenuTheme.wav" share their stems with files the synthesizer writes
    // in the other format, while "Gone_1.wav" has no counterpart. The run has to remove both
    // kinds.
    for (const char* old : {"Gone_1.wav", "Death_1.ogg", "Music/MenuTheme.wav"})
        std::ofstream(second / old) << "an older sound file";
    ASSERT_EQ(RunSynth(second), 0);
    for (const char* file :
         {"Death_1.wav", "FootstepGrass_3.wav", "DrawBow_2.ogg", "Music/GrasslandBattle.ogg"})
    {
        // Checked for content first, because a file missing from both folders would give two empty
        // vectors that compare equal.
        const std::vector<char> a = Bytes(first / file);
        ASSERT_FALSE(a.empty()) << file;
        EXPECT_EQ(a, Bytes(second / file)) << file;
    }
    for (const char* old : {"Gone_1.wav", "Death_1.ogg", "Music/MenuTheme.wav"})
        EXPECT_FALSE(std::filesystem::exists(second / old)) << old;
}

TEST_F(SoundSetTest, EverySoundTheGameAsksForHasAClip)
{
    // Names as the game asks for them, without the variant number: "Get_a_Star_1" on disk answers
    // to "Get_a_Star".
    static constexpr const char* NAMES[] = {
        "Spawn",
        "Death",
        "Pain",
        "ImpactFlesh",
        "ImpactStone",
        "ImpactGeneric",
        "ImpactShield",
        "StrikeGeneric",
        "StrikeShield",
        "BlockGeneric",
        "DrawBow",
        "ShootBow",
        "ArrowImpact",
        "PickAxe",
        "CashGold",
        "GiantThump",
        "FootstepGrass",
        "FootstepGiant",
        "FootstepBossGiant",
        "StatueDestroy",
        "BarricadeDestroy",
        "SummonMinion",
        "SpawnMinion",
        "Stun",
        "Rage",
        "ZovuvaziMadness",
        "MinerGoldRush",
        "ArrowVolley",
        "StatueTurret",
        "GoldenZovuvazi",
        "SummonElite",
        "DeadsRiseDirt",
        "Thunder",
        "EndExplosion",
        "UnitSelected",
        "ScrollOpen",
        "Error",
        "Click",
        "UnitCreate",
        "UnitBuild-Cancel",
        "Attack",
        "Defend",
        "ManTheFort",
        "SpellActivate",
        "ArmoryUpgrade",
        "ArmoryUpgradeMax",
        "Eliminate",
        "Get_a_Star",
        "Open_Chest_key_turn",
        "Open_Chest_After_Open",
        "pop_sparkle",
        "Popin",
        "FlagArrived",
    };
    // Sounds the game picks at random each time get more than one variant.
    static constexpr const char* VARIED[] = {"Death",         "Pain",     "ImpactFlesh", "StrikeGeneric",
                                             "FootstepGrass", "ShootBow", "ArrowImpact", "PickAxe"};
    // The set goes through the real player, so the names are grouped by the same rule that applies
    // in the game. The folder must be set before Init.
    SoundManager::SetSoundsFolder(first);
    SoundManager::Init();
    for (const char* name : NAMES)
        EXPECT_GE(SoundManager::VariantCount(name), 1) << name;
    for (const char* name : VARIED)
        EXPECT_GE(SoundManager::VariantCount(name), 2) << name;
}

TEST_F(SoundSetTest, ClipsAreCleanAndEvenlyLoud)
{
    int clipCount = 0;
    // The iterator does not descend into subfolders, so the music is left out here; other tests
    // measure it.
    for (const auto& entry : std::filesystem::directory_iterator(first))
    {
        if (!SoundFile::IsSoundFileName(entry.path()))
            continue;
        std::string error;
        const auto clip = SoundFile::Read(entry.path(), error);
        ASSERT_TRUE(clip) << error;
        ++clipCount;
        EXPECT_EQ(clip->SampleRate(), AudioClip::SAMPLE_RATE) << clip->Name();
        float peak = 0.f;
        for (std::int64_t i = 0; i < clip->FrameCount(); ++i)
            peak = std::max(peak, std::fabs(clip->Sample(i, 0)));
        // The peak has to lie between 0.15 and 0.9 of full scale, roughly -16.5 dB to -0.9 dB.
        EXPECT_GT(peak, 0.15f) << clip->Name() << " is nearly silent";
        EXPECT_LT(peak, 0.9f) << clip->Name() << " leaves no headroom";
        // Playback drops to silence after the last frame, and a last sample far from zero would
        // make that drop audible.
        EXPECT_LT(std::fabs(clip->Sample(clip->FrameCount() - 1, 0)), 0.01f)
            << clip->Name() << " ends with a click";
    }
    // Without this, a folder with no sound files would pass, since the loop would have checked
    // nothing.
    EXPECT_GT(clipCount, 0);
}

TEST_F(SoundSetTest, MusicLoopsLastTwentyToFortySecondsInStereo)
{
    for (const char* file : MUSIC)
    {
        std::string error;
        const auto clip = SoundFile::Read(first / "Music" / file, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->Channels(), 2) << file;
        EXPECT_GE(clip->DurationSeconds(), 20.0) << file;
        EXPECT_LE(clip->DurationSeconds(), 40.0) << file;
    }
}

namespace
{
/// The loudest stretch of a clip: the RMS of its loudest 0.1 s window, all channels together.
float LoudestTenthRms(const AudioClip& clip)
{
    // At 44100 Hz the window is 4410 frames. A shorter clip is measured over its whole length.
    const std::int64_t window = std::min<std::int64_t>(clip.FrameCount(), clip.SampleRate() / 10);
    double sum = 0.0;
    double best = 0.0;
    // The mean over the channels, so a mono clip and a stereo clip with the same signal on both
    // sides measure the same.
    auto energy = [&clip](std::int64_t frame)
    {
        double e = 0.0;
        for (int c = 0; c < clip.Channels(); ++c)
            e += static_cast<double>(clip.Sample(frame, c)) * clip.Sample(frame, c);
        return e / clip.Channels();
    };
    for (std::int64_t i = 0; i < clip.FrameCount(); ++i)
    {
        sum += energy(i);
        // Slides the window instead of summing it afresh. With a window of 3, frame 3 comes in and
        // frame 0 goes out, leaving frames 1 to 3.
        if (i >= window)
            sum -= energy(i - window);
        // Sums taken before the window has filled can be compared as well: energies are not
        // negative, so a partial sum cannot exceed that of the first full window.
        best = std::max(best, sum);
    }
    // The lower bound of 1 turns an empty clip into 0 instead of 0 divided by 0.
    return static_cast<float>(std::sqrt(best / static_cast<double>(std::max<std::int64_t>(window, 1))));
}

// Averages over the full length, which suits steady music; short blows are measured by their
// loudest window instead. The clip needs at least one frame, since the sum is divided by the
// sample count.
float WholeRms(const AudioClip& clip)
{
    double sum = 0.0;
    for (std::int64_t i = 0; i < clip.FrameCount(); ++i)
        for (int c = 0; c < clip.Channels(); ++c)
            sum += static_cast<double>(clip.Sample(i, c)) * clip.Sample(i, c);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(clip.FrameCount() * clip.Channels())));
}

// Looks at all channels, so a stereo loop that is loud on one side is caught.
float PeakOf(const AudioClip& clip)
{
    float peak = 0.f;
    for (std::int64_t i = 0; i < clip.FrameCount(); ++i)
        for (int c = 0; c < clip.Channels(); ++c)
            peak = std::max(peak, std::fabs(clip.Sample(i, c)));
    return peak;
}
} // namespace

TEST_F(SoundSetTest, MusicLoopsWithoutAJumpAtItsSeam)
{
    for (const char* file : MUSIC)
    {
        SCOPED_TRACE(file);
        std::string error;
        const auto clip = SoundFile::Read(first / "Music" / file, error);
        ASSERT_TRUE(clip) << error;
        // The step from the last frame back to the first must look like any other step of the piece.
        std::vector<float> steps;
        for (std::int64_t i = 1; i < clip->FrameCount(); ++i)
            steps.push_back(std::fabs(clip->Sample(i, 0) - clip->Sample(i - 1, 0)));
        // Puts the 99th percentile in its place without sorting the rest. The multiplication comes
        // first because 99 / 100 alone is 0 in integers: 1000 steps give index 990.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float ordinaryStep = steps[steps.size() * 99 / 100];
        // Both channels are held to the step size measured on channel 0.
        for (int c = 0; c < 2; ++c)
            EXPECT_LE(std::fabs(clip->Sample(0, c) - clip->Sample(clip->FrameCount() - 1, c)), ordinaryStep)
                << "channel " << c;
    }
}

TEST_F(SoundSetTest, NothingClipsAndTheBattlesSoundsStandOutOverItsMusic)
{
    // By clip name: an effect is stored as ".wav" or ".ogg", whichever keeps it as it was made.
    auto read = [](const std::string& name)
    {
        const std::filesystem::path folder = name.starts_with("Music/") ? first / "Music" : first;
        // The six characters of "Music/" are cut off, because the folder already carries that part
        // and Find is given the bare clip name.
        const std::optional<std::filesystem::path> file =
            SoundFile::Find(folder, name.starts_with("Music/") ? name.substr(6) : name);
        // Filled in beforehand for the case where no file is found and Read does not run to set a
        // message of its own.
        std::string error = "no file for " + name;
        std::optional<AudioClip> clip = file ? SoundFile::Read(*file, error) : std::nullopt;
        // An ASSERT cannot be used in a lambda that returns a value, so callers assert on the
        // result before they use it.
        EXPECT_TRUE(clip) << error;
        return clip;
    };
    float loudestMusicRms = 0.f;
    for (const char* file : MUSIC)
    {
        const auto clip = read("Music/" + std::filesystem::path(file).stem().string());
        ASSERT_TRUE(clip);
        EXPECT_LT(PeakOf(*clip), 0.75f) << file << ": music keeps well clear of full scale";
        loudestMusicRms = std::max(loudestMusicRms, WholeRms(*clip));
    }

    struct Sound
    {
        const char* name;
        int variants;
    };
    // What a battle is made of: blows, blocks, arrows, coins, deaths and the giant's weight.
    const Sound battle[] = {{"StrikeGeneric", 3}, {"ImpactFlesh", 3}, {"ImpactStone", 3},
                            {"BlockGeneric", 3},  {"ShootBow", 3},    {"ArrowImpact", 3},
                            {"Death", 3},         {"CashGold", 2},    {"GiantThump", 2}};
    float loudestBlow = 0.f;
    // Starts at full scale so that the first blow's peak can lower it.
    float quietestBlowPeak = 1.f;
    for (const Sound& s : battle)
        for (int v = 1; v <= s.variants; ++v)
        {
            const std::string file = std::string(s.name) + "_" + std::to_string(v);
            SCOPED_TRACE(file);
            const auto clip = read(file);
            ASSERT_TRUE(clip);
            const float loud = LoudestTenthRms(*clip);
            // A factor of 1.5 is about 3.5 dB: if the loudest loop has an RMS of 0.1, each battle
            // sound must reach more than 0.15 in its loudest tenth of a second.
            EXPECT_GT(loud, 1.5f * loudestMusicRms) << "heard over the music";
            // The thumps are left out because they are compared with `loudestBlow` below. Counted
            // in, the louder thump would set the bar and the other would have to equal it.
            if (std::string_view(s.name) != "GiantThump")
            {
                loudestBlow = std::max(loudestBlow, loud);
                quietestBlowPeak = std::min(quietestBlowPeak, PeakOf(*clip));
            }
        }
    // Has to follow the loop above, which settles `loudestBlow` over all the other battle sounds.
    for (int v = 1; v <= 2; ++v)
    {
        const auto thump = read("GiantThump_" + std::to_string(v));
        ASSERT_TRUE(thump);
        EXPECT_GE(LoudestTenthRms(*thump), loudestBlow) << "nothing on the field lands harder than a giant";
    }
    // Sounds heard all the time stay under the blows.
    for (const char* file :
         {"FootstepGrass_1", "FootstepGrass_2", "FootstepGrass_4", "PickAxe_1", "DrawBow_1"})
    {
        const auto clip = read(file);
        ASSERT_TRUE(clip);
        // Compares peaks, not RMS: even the quietest blow must reach higher than each of these.
        EXPECT_LT(PeakOf(*clip), quietestBlowPeak) << file;
    }
}
