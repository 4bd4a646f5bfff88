/*
 * Renders the mixer's output by hand, block by block, and checks the samples, channel volumes and
 * playback positions that result. Voice creates a playing source and routes it to a channel;
 * Render returns the next block as interleaved left and right samples. Clips often hold a single
 * value, so a gain can be read straight from an output sample. Volume fades are moved on with
 * RunSeconds, playback with Render or Advance. There is one mixer for all tests, so the fixture
 * resets it around each of them.
 */
#include "platform/audio/AudioMixer.h"

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggVorbisFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace
{
using Channel = AudioMixer::Channel;

/// A clip holding one value in every sample: its level in the output is easy to predict.
AudioClip Constant(float value, int frames, int sampleRate = 44100)
{
    // With one channel a frame is one sample, so 1000 frames at 44100 Hz last about 23 ms. Round
    // brackets matter for the vector: they ask for `frames` copies of the value.
    return AudioClip::FromFloat("constant", sampleRate, 1, std::vector<float>(frames, value));
}

class AudioMixerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AudioMixer::Main().Reset();
    }
    // Tests end with voices still playing and snapshots still switched, and the next test uses the
    // same mixer.
    void TearDown() override
    {
        EngineTest::TearDown();
        AudioMixer::Main().Reset();
    }

    /// A source on a new object at world x, routed to `channel`, playing `clip`.
    static AudioSource* Voice(const AudioClip& clip, Channel channel, float x = 0.f, bool isLooping = true)
    {
        GameObject* object = GameObject::Create("voice");
        object->GetTransform().SetPosition({x, 0.f, 0.f});
        auto* source = object->AddComponent<AudioSource>();
        // The source gets the clip's address, so the clip has to stay alive for as long as the
        // voice is being rendered.
        source->SetClip(&clip);
        source->SetOutputGroup(&AudioMixer::Main().Group(channel));
        source->SetLooping(isLooping);
        // Comes last, so that position, clip, channel and looping are all set before playback
        // begins.
        source->Play();
        return source;
    }

    /// Renders `frames` frames and returns them (left, right interleaved).
    static std::vector<float> Render(int frames)
    {
        // Filled with a value far outside the unit range, so a sample that Render skipped, or
        // added to instead of overwriting, stands out.
        std::vector<float> out(2 * frames, 123.f);
        AudioMixer::Main().Render(out.data(), frames);
        return out;
    }
};
} // namespace

TEST_F(AudioMixerTest, OutputIsExactSilenceWhenNothingPlays)
{
    const AudioClip clip = Constant(0.5f, 1000);
    AudioSource* stopped = Voice(clip, Channel::DEFAULT);
    stopped->Stop();
    // Compared exactly: with no voice playing, the output must be zero and not merely quiet.
    for (float s : Render(600))
        ASSERT_EQ(s, 0.f);
}

TEST_F(AudioMixerTest, APlayingClipAppearsInBothEarsAtTheCentre)
{
    const AudioClip clip = Constant(0.5f, 4000);
    Voice(clip, Channel::DEFAULT);
    const std::vector<float> out = Render(1000);
    // A centred source reaches both ears at full level, with no part of it taken away for the pan.
    for (float s : out)
        ASSERT_NEAR(s, 0.5f, 1e-6f);
}

TEST_F(AudioMixerTest, StereoClipsKeepTheirSidesAndSixteenBitSamplesScaleToUnity)
{
    struct Case
    {
        AudioClip clip;
        float expectedLeft;
        float expectedRight;
    };
    // Sixteen-bit values are divided by 32768, so 16384 becomes 0.5 and -8192 becomes -0.25. A
    // mono clip sends its one sample to both sides.
    const Case cases[] = {
        {AudioClip::FromFloat("stereo", 44100, 2, {0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f}), 0.5f, -0.25f},
        {AudioClip::FromInt16("pcm", 44100, 2, {16384, -8192, 16384, -8192, 16384, -8192}), 0.5f, -0.25f},
        {AudioClip::FromInt16("mono", 44100, 1, {-16384, -16384, -16384}), -0.5f, -0.5f},
    };
    for (const Case& c : cases)
    {
        AudioSource* v = Voice(c.clip, Channel::DEFAULT);
        const std::vector<float> out = Render(2);
        EXPECT_NEAR(out[0], c.expectedLeft, 1e-6f) << c.clip.Name();
        EXPECT_NEAR(out[1], c.expectedRight, 1e-6f) << c.clip.Name();
        // Without this the voice would keep looping and be added to the next case's output.
        v->Stop();
    }
}

TEST_F(AudioMixerTest, SlowerClipsAreResampledBetweenTheirSamples)
{
    // A ramp at half the output rate: every second output frame falls halfway between two samples.
    const AudioClip ramp = AudioClip::FromFloat("ramp", 22050, 1, {0.f, 0.4f, 0.8f, 0.4f, 0.f});
    Voice(ramp, Channel::DEFAULT, 0.f, false);
    const std::vector<float> out = Render(10);
    // Each output frame moves half a sample on. Frame 1 lies between 0 and 0.4 and gives 0.2,
    // frame 8 hits the last sample, and frame 9 is past the end and silent.
    const float expected[] = {0.f, 0.2f, 0.4f, 0.6f, 0.8f, 0.6f, 0.4f, 0.2f, 0.f, 0.f};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(out[2 * i], expected[i], 1e-6f) << "frame " << i;
}

TEST_F(AudioMixerTest, PanningFollowsTheSourceXAgainstTheListener)
{
    // Static, because the lambda captures nothing and can still read it. Each case moves the
    // listener through it.
    static float listenerX = 0.f;
    AudioMixer::Main().SetListenerQuery([](void*) { return listenerX; }, nullptr);
    AudioMixer::Main().SetPanWidth(10.f);
    const AudioClip clip = Constant(0.5f, 4000);
    struct Case
    {
        float sourceX;
        float listener;
        float expectedLeft;
        float expectedRight;
    };
    // The offset from the listener is divided by the pan width and limited to one. The far ear
    // loses 70 % of its level at full pan: an offset of -5 out of 10 is half of that, so the right
    // ear gets 0.5 * 0.65 = 0.325.
    const Case cases[] = {
        {10.f, 0.f, 0.15f, 0.5f},  // fully right: the far ear keeps 30 %
        {-20.f, 0.f, 0.5f, 0.15f}, // beyond the pan width counts as fully left
        {25.f, 30.f, 0.5f, 0.325f},
        {30.f, 30.f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        listenerX = c.listener;
        AudioSource* v = Voice(clip, Channel::DEFAULT, c.sourceX);
        const std::vector<float> out = Render(256);
        // These two are the very first frame, so a new voice must start at its panned level and
        // not slide there from the centre.
        EXPECT_NEAR(out[0], c.expectedLeft, 1e-5f) << c.sourceX;
        EXPECT_NEAR(out[1], c.expectedRight, 1e-5f) << c.sourceX;
        v->Stop();
    }
}

TEST_F(AudioMixerTest, SnapshotsSetTheVolumesOfEveryChannel)
{
    struct Case
    {
        const char* snapshot;
        float effects;
        float music;
    };
    // Effects and music are switched independently, and the four snapshots are the four
    // combinations.
    const Case cases[] = {
        {"MusicWithEffects", 1.f, 1.f},
        {"MusicWithNoEffects", 0.f, 1.f},
        {"EffectsWithNoMusic", 1.f, 0.f},
        {"NoMusicNoEffects", 0.f, 0.f},
    };
    AudioMixer& mixer = AudioMixer::Main();
    for (const Case& c : cases)
    {
        // A fade of zero seconds takes effect within the call, so the volumes can be read without
        // running any frames.
        ASSERT_TRUE(mixer.TransitionTo(c.snapshot, 0.f));
        EXPECT_EQ(mixer.CurrentSnapshotName(), c.snapshot);
        // All five channels other than music follow the effects value, the interface channel
        // included.
        for (Channel ch : {Channel::UI, Channel::DEFAULT, Channel::DUCK1, Channel::DUCK2, Channel::DUCK3})
            EXPECT_EQ(mixer.Group(ch).Volume(), c.effects) << c.snapshot << " " << mixer.Group(ch).Name();
        EXPECT_EQ(mixer.Group(Channel::MUSIC).Volume(), c.music) << c.snapshot;
    }
}

TEST_F(AudioMixerTest, ATransitionFadesOnRealTimeEvenWhileTheGameIsPaused)
{
    AudioMixer& mixer = AudioMixer::Main();
    // With the scale at zero game time stands still, so a fade that counted game time would never
    // move.
    Time::SetTimeScale(0.f);
    ASSERT_TRUE(mixer.TransitionTo("EffectsWithNoMusic", 0.5f));
    EXPECT_EQ(mixer.Group(Channel::MUSIC).Volume(), 1.f) << "nothing changes before time passes";
    RunSeconds(0.25f);
    // Halfway through a 0.5 second fade from 1 to 0. The tolerance of 0.02 in volume is 0.01
    // seconds of fade, room for time that passes in whole frames.
    EXPECT_NEAR(mixer.Group(Channel::MUSIC).Volume(), 0.5f, 0.02f);
    RunSeconds(0.25f);
    // Exactly zero: the fade must land on its target and not stop a rounding error short of it.
    EXPECT_EQ(mixer.Group(Channel::MUSIC).Volume(), 0.f);
    EXPECT_EQ(mixer.Group(Channel::DUCK2).Volume(), 1.f);
    EXPECT_EQ(Time::GameTime(), 0.0) << "the game stayed paused throughout";

    // The silenced music channel really is silent once the ramp of the first block is over.
    const AudioClip clip = Constant(0.5f, 44100);
    Voice(clip, Channel::MUSIC);
    // 1024 frames are 2048 samples, so the check below leaves out the first 256 frames.
    const std::vector<float> out = Render(1024);
    EXPECT_TRUE(std::all_of(out.begin() + 512, out.end(), [](float s) { return s == 0.f; }));
}

TEST_F(AudioMixerTest, AnUnknownSnapshotChangesNothing)
{
    AudioMixer& mixer = AudioMixer::Main();
    // Moves away from the full volumes first, so that a failed call which fell back to them would
    // be noticed.
    mixer.TransitionTo("MusicWithNoEffects", 0.f);
    EXPECT_FALSE(mixer.TransitionTo("NoSuchSnapshot", 0.f));
    EXPECT_EQ(mixer.CurrentSnapshotName(), "MusicWithNoEffects");
    EXPECT_EQ(mixer.Group(Channel::UI).Volume(), 0.f);
}

TEST_F(AudioMixerTest, NoSampleLeavesTheUnitRangeHoweverManyVoicesPlay)
{
    // Flips sign every 50 samples at full scale, a square wave of 441 Hz. Twenty such voices add
    // up to far more than one, which is the case that has to be held within range.
    std::vector<float> square(4410);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 ? 1.f : -1.f;
    const AudioClip loud = AudioClip::FromFloat("square", 44100, 1, square);
    // Spreads the voices over five channels and over x from -10 to 9, so groups and panning take
    // part as well.
    for (int i = 0; i < 20; ++i)
        Voice(loud, static_cast<Channel>(i % 5), static_cast<float>(i - 10));
    const std::vector<float> out = Render(8192);
    float peak = 0.f;
    for (float s : out)
    {
        ASSERT_TRUE(std::isfinite(s));
        ASSERT_LE(std::fabs(s), 1.f);
        peak = std::max(peak, std::fabs(s));
    }
    // The lower bound rules out an output that keeps within range simply by being turned far down.
    EXPECT_GT(peak, 0.9f) << "loud input stays loud, only bent";
}

TEST_F(AudioMixerTest, ClipsEndOrLoopAtTheirLengthAtAnySampleRate)
{
    struct Case
    {
        int sampleRate;
        int clipFrames;
        bool isLooping;
        int renderFrames;
        bool isPlayingAfter;
    };
    // 1000 frames at 22050 Hz fill 2000 output frames, so 1990 and 2010 lie just either side of
    // the end. The looping clip is rendered five times over and must still be playing.
    const Case cases[] = {
        {44100, 1000, false, 999, true},   {44100, 1000, false, 1001, false},
        {22050, 1000, false, 1990, true}, // half rate: lasts twice as many output frames
        {22050, 1000, false, 2010, false}, {44100, 1000, true, 5000, true},
    };
    for (const Case& c : cases)
    {
        const AudioClip clip = Constant(0.25f, c.clipFrames, c.sampleRate);
        AudioSource* v = Voice(clip, Channel::DEFAULT, 0.f, c.isLooping);
        Render(c.renderFrames);
        EXPECT_EQ(v->IsPlaying(), c.isPlayingAfter) << c.sampleRate << " " << c.renderFrames;
        v->Stop();
    }
}

TEST_F(AudioMixerTest, PauseHoldsThePlaybackPositionAndStopRewinds)
{
    const AudioClip clip = Constant(0.25f, 44100);
    AudioSource* v = Voice(clip, Channel::DEFAULT, 0.f, false);
    Render(4410);
    // 4410 frames at 44100 Hz are 0.1 seconds.
    EXPECT_NEAR(v->PlaybackSeconds(), 0.1, 1e-9);
    v->Pause();
    EXPECT_FALSE(v->IsPlaying());
    for (float s : Render(512))
        ASSERT_EQ(s, 0.f);
    // The 512 frames rendered during the pause were silent and must not have moved the position
    // either.
    EXPECT_NEAR(v->PlaybackSeconds(), 0.1, 1e-9);
    v->UnPause();
    // Advance moves playback on without producing samples. From the held 0.1 seconds another 4410
    // frames lead to 0.2, so the voice resumed where it was paused.
    AudioMixer::Main().Advance(4410);
    EXPECT_NEAR(v->PlaybackSeconds(), 0.2, 1e-9);
    // Unlike a pause, stopping goes back to the start.
    v->Stop();
    EXPECT_EQ(v->PlaybackSeconds(), 0.0);
    EXPECT_FALSE(v->IsPlaying());
}

TEST_F(AudioMixerTest, AnInactiveSourceNeitherKeepsPlayingNorStarts)
{
    const AudioClip clip = Constant(0.25f, 44100);
    AudioSource* v = Voice(clip, Channel::DEFAULT);
    // Turning the object off ends the voice without a call to Stop, and the mixer no longer counts
    // it.
    v->Object().SetActive(false);
    EXPECT_FALSE(v->IsPlaying());
    EXPECT_EQ(AudioMixer::Main().PlayingSourceCount(), 0);
    v->Play();
    EXPECT_FALSE(v->IsPlaying()) << "an inactive source would hold its voice for ever";

    // Here the object is inactive before the source is even added, so the source has never been
    // active when Play is called.
    GameObject* asleep = GameObject::Create("asleep");
    asleep->SetActive(false);
    AudioSource* never = asleep->AddComponent<AudioSource>();
    never->SetClip(&clip);
    never->Play();
    EXPECT_FALSE(never->IsPlaying());
}

TEST_F(AudioMixerTest, LoudDuckGroupsLowerTheMusicAndQuieterGroupsButNotTheInterface)
{
    AudioMixer& mixer = AudioMixer::Main();
    const AudioClip music = Constant(0.2f, 44100);
    // Louder than the music's 0.2, and held constant so the level that triggers ducking does not
    // waver.
    const AudioClip blow = Constant(0.5f, 44100);
    Voice(music, Channel::MUSIC);

    AudioSource* ui = Voice(blow, Channel::UI);
    // 4096 frames are about 93 ms, time for the gains to settle before they are read.
    Render(4096);
    EXPECT_EQ(mixer.Group(Channel::MUSIC).DuckGain(), 1.f) << "interface sounds duck nothing";
    ui->Stop();

    AudioSource* duck1 = Voice(blow, Channel::DUCK1);
    Render(4096);
    // Ducking works downwards: a loud DUCK1 takes at least 45 % off the music and off DUCK2, while
    // its own gain and that of the interface stay at exactly 1.
    EXPECT_LT(mixer.Group(Channel::MUSIC).DuckGain(), 0.55f);
    EXPECT_LT(mixer.Group(Channel::DUCK2).DuckGain(), 0.55f);
    EXPECT_EQ(mixer.Group(Channel::DUCK1).DuckGain(), 1.f) << "the loudest group is never ducked";
    EXPECT_EQ(mixer.Group(Channel::UI).DuckGain(), 1.f);
    duck1->Stop();

    // Two seconds of output with only the music left playing. The gain recovers as blocks are
    // rendered, so no frames of the game need to run.
    Render(2 * 44100);
    EXPECT_GT(mixer.Group(Channel::MUSIC).DuckGain(), 0.95f)
        << "the music comes back within two seconds of the blow";
}

TEST_F(AudioMixerTest, ASourceWithNoChannelGoesStraightToTheOutput)
{
    const AudioClip clip = Constant(0.5f, 4000);
    AudioSource* v = Voice(clip, Channel::DEFAULT);
    // Voice has routed the source to a channel, so that route is taken away again here.
    v->SetOutputGroup(nullptr);
    // Turns all the channels to zero, so the full 0.5 below can only have come past them.
    AudioMixer::Main().TransitionTo("NoMusicNoEffects", 0.f);
    EXPECT_NEAR(Render(256)[0], 0.5f, 1e-6f);
}

TEST_F(AudioMixerTest, RenderingTwentyVoicesAllocatesNothing)
{
    // Half the output rate, so the resampling path is covered by the count too.
    const AudioClip clip = Constant(0.1f, 44100, 22050);
    for (int i = 0; i < 20; ++i)
        Voice(clip, static_cast<Channel>(i % 6));
    // One buffer is reused and the mixer is called directly, since the fixture's own Render
    // creates a vector on each call and would be counted.
    std::vector<float> out(2 * 1024);
    // The first block runs before counting starts, so whatever is set up on first use does not
    // matter, only the blocks that follow.
    AudioMixer::Main().Render(out.data(), 1024);
    alloc_counter::Start();
    for (int i = 0; i < 10; ++i)
        AudioMixer::Main().Render(out.data(), 1024);
    EXPECT_EQ(alloc_counter::Stop(), 0);
}

TEST_F(AudioMixerTest, AVoiceOfAClipStillDecodingPlaysWhatIsThereThenWaitsForTheRest)
{
    // One second of a tone in Ogg Vorbis, a tenth of it decoded.
    std::vector<float> tone;
    // One second of a 440 Hz sine that peaks at 0.5, so a check for more than 0.1 tells it clearly
    // from silence.
    for (int i = 0; i < 44100; ++i)
        tone.push_back(0.5f * std::sin(2.f * 3.14159265f * 440.f * i / 44100.f));
    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("torvane_mixer_decoding_" + std::to_string(getpid()) + ".ogg");
    std::string error;
    ASSERT_TRUE(
        OggVorbisFile::Write(file, AudioClip::FromFloat("tone", 44100, 1, std::move(tone)), 0.3f, 1, error))
        << error;
    std::unique_ptr<OggVorbisFile::Decoder> decoder = OggVorbisFile::Decoder::Open(file, "tone", error);
    // Removed before the result is checked, so a failed open leaves no file behind. The decoder
    // carries on without the file name from here.
    std::filesystem::remove(file);
    ASSERT_TRUE(decoder) << error;
    // False means that more is left to decode. 4410 frames are the first 0.1 seconds.
    ASSERT_FALSE(decoder->DecodeSome(4410, error)) << error;
    const std::shared_ptr<const AudioClip> clip = decoder->Clip();
    AudioSource* v = Voice(*clip, Channel::MUSIC, 0.f, false);

    // It plays up to the decoded edge, then holds there in silence: no sample of the undecoded rest
    // (zeros, or whatever the buffer held) and no skipping over it.
    const std::vector<float> played = Render(4096);
    EXPECT_GT(*std::max_element(played.begin(), played.end()), 0.1f);
    // Takes playback past the decoded edge. The samples are ignored because the block starts with
    // the last of the tone and then falls silent.
    for (float s : Render(8192))
        (void)s;
    const double held = v->PlaybackSeconds();
    // The voice may stop slightly short of frame 4410 but never beyond it, hence a range and not
    // an exact value.
    EXPECT_GT(held, 0.09);
    EXPECT_LE(held, 0.1);
    for (float s : Render(2048))
        ASSERT_EQ(s, 0.f);
    AudioMixer::Main().Advance(4096);
    EXPECT_EQ(v->PlaybackSeconds(), held) << "skipped frames wait for the decoder too";
    // Waiting for data is not the end of the clip: a voice that does not loop must still count as
    // playing.
    EXPECT_TRUE(v->IsPlaying());

    // Once whole it goes on from where it held, to the end.
    ASSERT_TRUE(decoder->DecodeSome(44100, error));
    // True above reported that the clip is whole; the error text is checked as well.
    EXPECT_TRUE(error.empty()) << error;
    const std::vector<float> rest = Render(4096);
    EXPECT_GT(*std::max_element(rest.begin(), rest.end()), 0.1f);
    // Playback moved on by exactly the frames of this block, counted from the held position. The
    // time spent waiting was neither skipped nor caught up on.
    EXPECT_NEAR(v->PlaybackSeconds(), held + 4096.0 / 44100.0, 1e-9);
    // Another full second is longer than what remains of the clip, so the voice reaches its real
    // end and stops.
    Render(44100);
    EXPECT_FALSE(v->IsPlaying());
}
