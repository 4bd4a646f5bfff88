/*
 * Drives SoundManager through its static calls against a scratch folder of generated clips, then
 * reads back the voices' clip, priority, volume, position and mixer group. The fixture clears the
 * class state, sets the folder before a player exists and collects log lines in a shared vector.
 * Tests that expect sound first call Init or spend one Play on setting the player up, because that
 * first call plays nothing. The last test wraps a run of plays in the allocation counter to show
 * that playing leaves the heap alone.
 */
#include "shell/sound/SoundManager.h"

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggVorbisFile.h"
#include "platform/audio/WavFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using Group = SoundManager::MIXER_GROUP;

/// A folder of tiny clips: two variants of "Death" (one a WAVE file, one Ogg Vorbis, and the first of
/// them once more in the other form), one "Click", a name with underscores of its own
/// ("Get_a_Star_1") and one damaged file, which the player skips.
class SoundFolder
{
public:
    SoundFolder()
    {
        for (const char* name : {"Death_1", "Death_2", "Click", "Get_a_Star_1"})
        {
            std::string error;
            // 4410 frames at 44100 Hz give 0.1 s of a constant level, so each clip is quick to
            // write and still has something to play.
            const AudioClip clip =
                AudioClip::FromInt16(name, 44100, 1, std::vector<std::int16_t>(4410, 1000));
            // The name is wrapped in a string_view because comparing two const char* would compare
            // addresses, not text.
            if (std::string_view(name) == "Death_2")
                EXPECT_TRUE(OggVorbisFile::Write(path / "Death_2.ogg", clip, 0.3f, 2, error)) << error;
            else
                EXPECT_TRUE(WavFile::Write(path / (std::string(name) + ".wav"), clip, error)) << error;
            if (std::string_view(name) == "Death_1")
                EXPECT_TRUE(OggVorbisFile::Write(path / "Death_1.ogg", clip, 0.3f, 1, error)) << error;
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a player reads the folder.
        std::ofstream(path / "Broken_1.wav") << "not a wave file";
        std::ofstream(path / "notes.txt") << "ignored";
    }
    // Must stay declared before `path`: members are built in declaration order, and `path` is
    // taken from it before the constructor body writes any file.
    test_support::ScratchFolder scratch{"sound-manager"};
    std::filesystem::path path = scratch.Path();
};

// Kept at namespace scope because the log sink is a lambda without captures and can reach it only
// by name. It outlives a single test, so SetUp empties it.
std::vector<std::string> logLines;

class SoundManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SoundManager::ResetClassState();
        AudioMixer::Main().Reset();
        SoundManager::SetSoundsFolder(folder.path);
        SoundManager::SetScreenQuery(nullptr, nullptr);
        logLines.clear();
        SetLogSink([](LogLevel, std::string_view text, void*) { logLines.emplace_back(text); }, nullptr);
        SetLogQuiet(true);
    }
    void TearDown() override
    {
        // The sink comes off before the engine is torn down, so lines logged during the teardown
        // do not reach `logLines`.
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        SoundManager::SetScreenQuery(nullptr, nullptr);
        EngineTest::TearDown();
        SoundManager::ResetClassState();
    }

    // Puts the arguments that tests vary most in front and gives the rest neutral defaults: the
    // origin, priority 128, no screen check, full volume. Without a player this call creates one
    // and stays silent.
    static void Play(std::string_view sound, Vec3 at = {}, int priority = 128, bool onlyIfOnScreen = false,
                     Group group = Group::DEFAULT, float volume = 1.f)
    {
        SoundManager::PlayRandomSound(sound, at, volume, onlyIfOnScreen, priority, group);
    }
    // Walks the player's voices, so `instance` must be set before it is called.
    static int PlayingVoices()
    {
        int n = 0;
        for (AudioSource* v : SoundManager::instance->AudioSources())
            n += v->IsPlaying() ? 1 : 0;
        return n;
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own folder,
    // ready before SetUp passes on its path.
    SoundFolder folder;
};
} // namespace

TEST_F(SoundManagerTest, TheFirstPlayOfAProcessCreatesThePlayerAndPlaysNothing)
{
    Play("Click");
    ASSERT_NE(SoundManager::instance, nullptr);
    GameObject* player = GameObject::Find("SoundManager");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsKeptAcrossScenes());
    ASSERT_EQ(player->Children().size(), static_cast<std::size_t>(SoundManager::NUM_AUDIO_SOURCES));
    for (GameObject* child : player->Children())
    {
        EXPECT_EQ(child->Name(), "AudioSource");
        ASSERT_NE(child->GetComponent<AudioSource>(), nullptr);
        EXPECT_FALSE(child->GetComponent<AudioSource>()->ShouldPlayOnAwake());
    }
    EXPECT_EQ(PlayingVoices(), 0);

    // The same request again: now that the player exists it is heard, which shows that the first
    // one was spent on the set-up.
    Play("Click");
    EXPECT_EQ(PlayingVoices(), 1);
}

TEST_F(SoundManagerTest, InitMakesOnePlayerAndASecondPlayerDestroysItself)
{
    SoundManager::Init();
    SoundManager::Init();
    SoundManager* first = SoundManager::instance;
    ASSERT_NE(first, nullptr);

    GameObject* intruder = GameObject::Create("SoundManager");
    intruder->AddComponent<SoundManager>();
    EXPECT_TRUE(intruder->IsDestroyed());
    // A frame passes before the checks, so whatever the second player does on its way out has had
    // its chance to disturb `instance` or the clip table.
    FrameLoop::RunFrame(0.f);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(SoundManager::VariantCount("Death"), 2) << "the surviving player keeps its clip table";
}

TEST_F(SoundManagerTest, InitLeavesAnObjectNamedSoundManagerAlone)
{
    // The object has the player's name but not its component. That is enough to stop Init:
    // `instance` stays null and the object count stays at 1.
    GameObject::Create("SoundManager");
    SoundManager::Init();
    EXPECT_EQ(SoundManager::instance, nullptr);
    EXPECT_EQ(World::ObjectCount(), 1u);
}

TEST_F(SoundManagerTest, APlayerMadeByASceneStartsPlayingAfterTheFirstCall)
{
    // The component is added by hand, without Init. The first Play still goes to initialising
    // although a player already exists, so two calls leave one voice playing.
    GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    Play("Click"); // initialises only
    Play("Click");
    EXPECT_EQ(PlayingVoices(), 1);
}

TEST_F(SoundManagerTest, ClipsAreGroupedByTheirNameUpToTheLastUnderscore)
{
    SoundManager::Init();
    struct Case
    {
        const char* sound;
        int variants;
    };
    // "Get_a_Star_1" is cut at its last underscore and filed under "Get_a_Star", so "Get_a" finds
    // nothing. "Click" has no underscore and keeps its whole name. "Death_1" names a clip, not a
    // sound, and counts 0.
    const Case cases[] = {
        {"Death", 2},   {"Click", 1},  {"Get_a_Star", 1}, {"Get_a", 0},
        {"Death_1", 0}, {"Broken", 0}, {"notes", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundManager::VariantCount(c.sound), c.variants) << c.sound;
    bool isBrokenFileNamed = false;
    bool isSecondFormNamed = false;
    for (const std::string& line : logLines)
    {
        isBrokenFileNamed |= line.find("Broken_1.wav") != std::string::npos;
        // The message names the WAVE file, so the Ogg Vorbis form of "Death_1" is the one in the
        // table.
        isSecondFormNamed |=
            line.find("Death_1.wav: the clip 'Death_1' was read from another file") != std::string::npos;
    }
    EXPECT_TRUE(isBrokenFileNamed) << "the damaged clip is reported by file name";
    EXPECT_TRUE(isSecondFormNamed) << "one clip stored twice counts once, and the second file is named";
}

TEST_F(SoundManagerTest, OnlyIfOnScreenPlaysUpToTheScreenEdgesInclusive)
{
    SoundManager::Init();
    // A span centred on 10 and 8 wide reaches from 10 - 4 = 6 to 10 + 4 = 14. The cases below use
    // these edges and, through nextafter, the closest floats beyond them, so a strict comparison
    // or a small tolerance would both fail.
    SoundManager::SetScreenQuery([](void*) { return SoundManager::ScreenSpan{10.f, 8.f}; }, nullptr);
    struct Case
    {
        float x;
        float y;
        bool isOnScreenOnly;
        bool plays;
    };
    const Case cases[] = {
        {14.f, 0.f, true, true},
        {6.f, 0.f, true, true},
        {std::nextafter(14.f, 100.f), 0.f, true, false},
        {std::nextafter(6.f, -100.f), 0.f, true, false},
        {10.f, 500.f, true, true}, // y does not count
        {100.f, 0.f, false, true}, // not asked to check
    };
    for (const Case& c : cases)
    {
        Play("Click", {c.x, c.y, 0.f}, 128, c.isOnScreenOnly);
        EXPECT_EQ(PlayingVoices(), c.plays ? 1 : 0) << c.x;
        // Silences the voices so that the next case counts from zero.
        for (AudioSource* v : SoundManager::instance->AudioSources())
            v->Stop();
    }
}

TEST_F(SoundManagerTest, WhenEveryVoiceIsBusyOnlyAMoreImportantSoundTakesOne)
{
    SoundManager::Init();
    // Fills the pool with equal priorities. A lower number is more important here: 200 will be
    // dropped and 1 will cut in.
    for (int i = 0; i < SoundManager::NUM_AUDIO_SOURCES; ++i)
        Play("Death", {static_cast<float>(i), 0.f, 0.f}, 128);
    ASSERT_EQ(PlayingVoices(), SoundManager::NUM_AUDIO_SOURCES);
    const std::vector<AudioSource*>& voices = SoundManager::instance->AudioSources();

    Play("Click", {}, 200);
    for (AudioSource* v : voices)
        EXPECT_EQ(v->Priority(), 128) << "a less important sound is dropped";

    Play("Click", {-3.f, 0.f, 0.f}, 1, false, Group::UI);
    EXPECT_EQ(voices[0]->Priority(), 1);
    EXPECT_EQ(voices[0]->Clip()->Name(), "Click");
    EXPECT_TRUE(voices[0]->IsPlaying());
    EXPECT_EQ(voices[1]->Priority(), 128);

    // Voice 0 now holds priority 1, which an equal request cannot cut, so voice 1 at 128 gives
    // way.
    Play("Click", {}, 1);
    EXPECT_EQ(voices[1]->Priority(), 1) << "the next cut goes to the next less important voice";
    Play("Click", {}, 128);
    for (std::size_t i = 2; i < voices.size(); ++i)
        EXPECT_EQ(voices[i]->Clip()->Name().substr(0, 5), "Death") << "equal priority cuts nothing";
}

TEST_F(SoundManagerTest, ANameWithNoClipsPlaysNothingAndReportsNothing)
{
    SoundManager::Init();
    // Loading has already reported the damaged file and the doubled clip. Those lines are dropped
    // so that the check below sees what the two plays log.
    logLines.clear();
    Play("NoSuchSound");
    Play("");
    EXPECT_EQ(PlayingVoices(), 0);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SoundManagerTest, TheVoiceIsSetUpFromTheRequest)
{
    SoundManager::Init();
    struct Case
    {
        Group group;
        AudioMixer::Channel channel;
    };
    const Case cases[] = {
        {Group::UI, AudioMixer::Channel::UI},       {Group::DEFAULT, AudioMixer::Channel::DEFAULT},
        {Group::DUCK1, AudioMixer::Channel::DUCK1}, {Group::DUCK2, AudioMixer::Channel::DUCK2},
        {Group::DUCK3, AudioMixer::Channel::DUCK3},
    };
    for (const Case& c : cases)
    {
        Play("Death", {3.f, -2.5f, -2.5f}, 77, false, c.group, 0.4f);
        AudioSource* v = SoundManager::instance->AudioSources()[0];
        EXPECT_EQ(v->OutputGroup(), &AudioMixer::Main().Group(c.channel));
        EXPECT_EQ(SoundManager::GetMixerGroup(c.group), v->OutputGroup());
        EXPECT_EQ(v->ObjectTransform().Position(), Vec3(3.f, -2.5f, -2.5f));
        EXPECT_EQ(v->Priority(), 77);
        EXPECT_FLOAT_EQ(v->Volume(), 0.4f);
        // Frees voice 0, so the next request lands on it again and the loop can keep reading index
        // 0.
        v->Stop();
    }
    // 9 is none of the groups listed above. The lookup answers null, and the request below still
    // sets up voice 0, at volume 1 instead of the 0.4 left from the loop.
    EXPECT_EQ(SoundManager::GetMixerGroup(static_cast<Group>(9)), nullptr);
    Play("Death", {}, 128, false, static_cast<Group>(9), 1.5f);
    AudioSource* v = SoundManager::instance->AudioSources()[0];
    EXPECT_EQ(v->OutputGroup(), nullptr) << "a value outside the enumeration has no channel";
    EXPECT_EQ(v->Volume(), 1.f) << "volumes above full are held at full";
}

TEST_F(SoundManagerTest, VariantsArePickedAtRandomWithoutTouchingTheGameRandomSource)
{
    SoundManager::Init();
    // The check rests on the game source standing at the start of seed 1's sequence when the test
    // begins. Equal next bits then show that the 64 plays drew nothing from it.
    Random probe(1);
    std::set<std::string> heard;
    // With an even pick between two variants, the chance that 64 plays miss one of them is 2 in
    // 2^64.
    for (int i = 0; i < 64; ++i)
    {
        Play("Death");
        heard.insert(SoundManager::instance->AudioSources()[0]->Clip()->Name());
        SoundManager::instance->AudioSources()[0]->Stop();
    }
    EXPECT_EQ(heard, (std::set<std::string>{"Death_1", "Death_2"}));
    EXPECT_EQ(Random::Game().NextBits(), probe.NextBits())
        << "a replay must not depend on which sounds were heard";
}

TEST_F(SoundManagerTest, ThePlayerSurvivesASceneChange)
{
    SoundManager::Init();
    SoundManager* player = SoundManager::instance;
    GameObject::Create("scenery");
    World::DestroySceneObjects();
    EXPECT_EQ(SoundManager::instance, player);
    Play("Click");
    EXPECT_EQ(PlayingVoices(), 1);
}

TEST_F(SoundManagerTest, AMissingSoundsFolderMeansSilenceAndOneWarning)
{
    // Replaces the folder given in SetUp, and has to come before Init, which reads the clips.
    SoundManager::SetSoundsFolder(folder.path / "missing");
    SoundManager::Init();
    Play("Click");
    EXPECT_EQ(PlayingVoices(), 0);
    // One line in total: the folder is reported, while the Play of a sound without clips adds
    // nothing. The assertion also guards the index below.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("missing"), std::string::npos);
}

TEST_F(SoundManagerTest, PlayingASoundAllocatesNothing)
{
    SoundManager::Init();
    SoundManager::SetScreenQuery([](void*) { return SoundManager::ScreenSpan{0.f, 10.f}; }, nullptr);
    // Plays a while before counting starts, so that one-time growth on first use is not charged to
    // the measured loop.
    for (int i = 0; i < 30; ++i)
        Play("Death", {}, 128);
    alloc_counter::Start();
    for (int i = 0; i < 100; ++i)
    {
        // x runs from -10 to 9 while the span reaches from -5 to 5, so some requests pass the
        // screen check and others fail it. Priorities 1 and 200 lie on both sides of the 128 used
        // above, which covers cutting a voice as well as dropping a sound.
        Play("Death", {static_cast<float>(i % 20 - 10), 0.f, 0.f}, i % 3 == 0 ? 1 : 200, true, Group::DUCK2);
        Play("NoSuchSound");
    }
    // Stop runs before GoogleTest handles the result, so the comparison itself is not counted. For
    // the same reason the loop holds no assertions.
    EXPECT_EQ(alloc_counter::Stop(), 0);
}
