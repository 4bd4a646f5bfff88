// The battle's music: the level names its clip, the driver's music voice plays it once the briefing
// closes, holds it while the clock is stopped and goes on after, and stays silent with music off.

#include "EngineFixture.h"
#include "LogCapture.h"
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LiveBattleServices.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggVorbisFile.h"
#include "platform/audio/SoundFile.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"
#include "ScratchFolder.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Loudest sample of `frames` frames of the main mixer's output.
float RenderPeak(int frames)
{
    // Stereo output, so two samples for each frame.
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    // Rendering is also what moves the voices on: the tests below advance the music by calling
    // this, while RunSeconds only runs game frames.
    engine::AudioMixer::Main().Render(out.data(), frames);
    float peak = 0.f;
    for (float sample : out)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

class BattleMusicTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        engine::RegisterSceneryBehaviours();
        engine::RegisterUiBehaviours();
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        // The mixer and the sound settings are shared by the whole process, so they are reset here
        // and again in TearDown to keep one test's sound out of the next.
        engine::AudioMixer::Main().Reset();
        SoundSettingsData::ResetClassState();
        SoundSettingsData::SetStore(nullptr);
        CampaignData::isCampaignFinished = false;
        CampaignData::hasShownAttackTip = true;
        CampaignData::hasShownDefendTip = true;
        SetBattleServices(&services);

        // A small sounds folder of our own: one short, steady music clip under the grassland's name.
        std::filesystem::create_directories(soundsFolder / "Music");
        std::vector<float> samples;
        // 11025 frames at 22050 Hz make half a second, which holds exactly 110 cycles of the 220
        // Hz tone, so the loop joins without a jump. The amplitude of 0.5 leaves ample room above
        // the 0.1 that the tests take as audible.
        for (int i = 0; i < 11025; ++i)
        {
            const float s = 0.5f * std::sin(2.f * 3.14159265f * 220.f * static_cast<float>(i) / 22050.f);
            // The same value goes in twice, for the left and the right channel of the interleaved
            // clip.
            samples.push_back(s);
            samples.push_back(s);
        }
        std::string error;
        ASSERT_TRUE(engine::WavFile::Write(soundsFolder / "Music" / "GrasslandBattle.wav",
                                           engine::AudioClip::FromFloat("GrasslandBattle", 22050, 2, samples),
                                           error))
            << error;
        // The sounds folder is a static setting, so the old one is remembered for TearDown to put
        // back.
        previousSoundsFolder = SoundManager::SoundsFolder();
        SoundManager::SetSoundsFolder(soundsFolder);

        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetOrthographicSize(5.f);
        camera->SetScreenSizePx(1600, 900);
        engine::GameObject* driver = engine::GameObject::Create("GameUI");
        gameUI = driver->AddComponent<GameUI>();
        auto makeEdge = [](const char* name, float x)
        {
            engine::GameObject* edge = engine::GameObject::Create(name);
            edge->GetTransform().SetPosition({x, 0.f, 0.f});
            edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
            return edge;
        };
        gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -20.f);
        gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 20.f);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        AssetCache::Init(false);
        // With the flag up, the frames run here do not set up a battle. It is lowered again
        // afterwards so that Build can call SetUp once the test has chosen its level and settings.
        gameUI->isSetUp = true; // the test decides when the battle is set up
        RunSeconds(0.1f);
        gameUI->isSetUp = false;
    }

    void TearDown() override
    {
        // The query's context points at a local variable of the test that installed it. That
        // variable is gone by now, so the query is dropped before anything can call it.
        engine::SoundFile::SetArrivingQuery(nullptr, nullptr);
        // A test may end with the clock stopped by the briefing or by its own pause, and the time
        // scale would outlive it.
        engine::Time::SetTimeScale(1.f);
        SetBattleServices(nullptr);
        GameUI::levelToLoad = "Training";
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        camera.reset();
        SoundManager::SetSoundsFolder(previousSoundsFolder);
        SoundSettingsData::ResetClassState();
        engine::AudioMixer::Main().Reset();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// Sets up the battle of the level file `name` (the clock stops on the briefing).
    void Build(const char* name)
    {
        // SetUp takes the level from this static, so it is assigned first; TearDown sets it back
        // to "Training".
        GameUI::levelToLoad = name;
        ASSERT_TRUE(gameUI->SetUp()) << name;
    }

    // Valid only after Build, as the driver has no music source to dereference before its battle
    // is set up.
    engine::AudioSource& Music() const { return *gameUI->backgroundMusic; }

    LiveBattleServices services;
    std::unique_ptr<engine::Camera> camera;
    GameUI* gameUI = nullptr;
    test_support::ScratchFolder scratch{"battle-music"};
    // Initialised from scratch, so it must stay declared after it: members are built in the order
    // of declaration.
    std::filesystem::path soundsFolder = scratch.Path();
    std::filesystem::path previousSoundsFolder;
};
} // namespace

TEST_F(BattleMusicTest, TheLevelsMusicWaitsForTheBriefingThenPlaysOnTheMusicChannel)
{
    Build("Training");
    ASSERT_NE(gameUI->backgroundMusic, nullptr);
    ASSERT_NE(Music().Clip(), nullptr);
    EXPECT_EQ(Music().Clip()->Name(), "GrasslandBattle");
    // Compares addresses: the voice must feed the mixer's own MUSIC group, since that is what lets
    // the music setting silence it.
    EXPECT_EQ(Music().OutputGroup(), &engine::AudioMixer::Main().Group(engine::AudioMixer::Channel::MUSIC));
    EXPECT_TRUE(Music().IsLooping());

    RunSeconds(0.1f);
    EXPECT_FALSE(Music().IsPlaying()) << "the briefing holds the clock at 0, and the music with it";
    // Exactly zero, not merely quiet: a held voice adds nothing to the output. 2048 frames are
    // about 46 ms at 44100 Hz, some ten cycles of the tone, so a sounding voice could not be
    // missed.
    EXPECT_EQ(RenderPeak(2048), 0.f);

    gameUI->DelayedStartGame();
    RunSeconds(0.1f);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_GT(RenderPeak(2048), 0.1f) << "the music is heard with music on";
}

TEST_F(BattleMusicTest, TheMusicHoldsWhileTheClockIsStoppedAndGoesOnWhereItWas)
{
    Build("Training");
    gameUI->DelayedStartGame();
    RunSeconds(0.1f);
    ASSERT_TRUE(Music().IsPlaying());
    RenderPeak(4410); // 0.1 s of music
    const double heldAt = Music().PlaybackSeconds();
    // Makes sure the music has really moved on from the start; otherwise a restart from 0 could
    // not be told from a resume.
    ASSERT_GT(heldAt, 0.05);

    engine::Time::SetTimeScale(0.f); // the pause menu
    RunSeconds(0.1f);
    EXPECT_TRUE(Music().IsPaused());
    EXPECT_EQ(RenderPeak(4410), 0.f) << "nothing sounds while paused";
    // A tenth of a second was rendered since the clock stopped, yet the position must be the very
    // same: a paused voice is not moved on silently.
    EXPECT_DOUBLE_EQ(Music().PlaybackSeconds(), heldAt);

    engine::Time::SetTimeScale(1.f);
    RunSeconds(0.1f);
    EXPECT_TRUE(Music().IsPlaying());
    // Checked before the next render, which would move the position on.
    EXPECT_NEAR(Music().PlaybackSeconds(), heldAt, 1e-6)
        << "it goes on from where it stopped, not from the top";
    EXPECT_GT(RenderPeak(2048), 0.1f);
}

TEST_F(BattleMusicTest, WithMusicSwitchedOffTheBattleIsSilent)
{
    // Switched off before the battle is built, so that setting it up is what must bring the mixer
    // to the silent snapshot.
    SoundSettingsData::SetMusicEnabled(false);
    Build("Training");
    gameUI->DelayedStartGame();
    RunSeconds(0.1f);
    EXPECT_EQ(engine::AudioMixer::Main().CurrentSnapshotName(), "EffectsWithNoMusic");
    EXPECT_TRUE(Music().IsPlaying()) << "the voice runs on; the mixer keeps it silent";
    RenderPeak(engine::AudioMixer::BLOCK_FRAMES); // channel gains glide over one block, never jump
    EXPECT_EQ(RenderPeak(4410), 0.f);

    // Switched on again from the pause menu, the music is there at once.
    SoundSettingsData::SetMusicEnabled(true);
    // The snapshot name is read after the switch, so it is the one for music on. A transition of 0
    // seconds makes the music audible within the next render, and as the voice never stopped it
    // needs no new start.
    engine::AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(), 0.f);
    EXPECT_GT(RenderPeak(2048), 0.1f);
}

TEST_F(BattleMusicTest, AMissingMusicClipIsNamedAndTheBattleGoesOnWithoutMusic)
{
    // SetUp has already written the clip, so it is taken away again before Build looks for it.
    std::filesystem::remove(soundsFolder / "Music" / "GrasslandBattle.wav");
    // Has to exist before Build, because the message is logged while the battle is being set up.
    LogCapture log;
    Build("Training");
    EXPECT_EQ(Music().Clip(), nullptr);
    EXPECT_TRUE(log.Has("Level music 'GrasslandBattle' could not be read"));
    gameUI->DelayedStartGame();
    RunSeconds(0.2f);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_FALSE(gameUI->friendlyTeam->units.empty()) << "the battle itself goes on";
}

TEST_F(BattleMusicTest, MusicStillOnItsWayJoinsTheBattleOnceItHasComeWithoutAWarning)
{
    // In the browser the battles' music lands after the first screen; a battle opened sooner waits.
    const std::filesystem::path file = soundsFolder / "Music" / "GrasslandBattle.wav";
    // Outside the Music folder and with another extension, so the lookup cannot find it until it
    // is moved back.
    const std::filesystem::path away = soundsFolder / "GrasslandBattle.later";
    std::filesystem::rename(file, away);
    bool isArriving = true;
    // The query is a plain function pointer with a context, so the lambda captures nothing and
    // reads the flag through the pointer. Changing isArriving later changes the answer without
    // registering again.
    engine::SoundFile::SetArrivingQuery([](void* context) { return *static_cast<bool*>(context); },
                                        &isArriving);
    LogCapture log;
    Build("Level1");
    gameUI->DelayedStartGame();
    RunSeconds(0.2f);
    EXPECT_EQ(Music().Clip(), nullptr);
    EXPECT_EQ(RenderPeak(2048), 0.f) << "nothing plays while the music is on its way";

    // The file returns and the flag falls with no frame in between, so the driver never meets a
    // missing file with nothing on its way, the case that logs the warning.
    std::filesystem::rename(away, file);
    isArriving = false;
    RunSeconds(0.1f);
    // The clip was null after Build, so it can only have been picked up by the frames just run:
    // the driver keeps asking while the music is arriving.
    ASSERT_NE(Music().Clip(), nullptr);
    EXPECT_EQ(Music().Clip()->Name(), "GrasslandBattle");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_GT(RenderPeak(2048), 0.1f);
    EXPECT_FALSE(log.Has("could not be read"));
}

TEST_F(BattleMusicTest, AVorbisLoopGoesOnDecodingWhileTheBattlePlaysIt)
{
    // Three seconds of Vorbis: the battle has its first second at once and the rest over the next
    // frames, however the briefing holds the clock.
    std::filesystem::remove(soundsFolder / "Music" / "GrasslandBattle.wav");
    std::vector<float> samples;
    for (int i = 0; i < 3 * 22050; ++i)
        samples.push_back(0.5f * std::sin(2.f * 3.14159265f * 220.f * static_cast<float>(i) / 22050.f));
    std::string error;
    // Takes the place of the WAV under the same base name, so the level finds it without any
    // change to its data.
    ASSERT_TRUE(engine::OggVorbisFile::Write(soundsFolder / "Music" / "GrasslandBattle.ogg",
                                             engine::AudioClip::FromFloat("GrasslandBattle", 22050, 1, samples),
                                             0.3f, 1, error))
        << error;
    Build("Training");
    ASSERT_NE(Music().Clip(), nullptr);
    // Must still be partial here, or the check after the frames below would prove nothing about
    // decoding in steps.
    EXPECT_FALSE(Music().Clip()->IsWhole());
    // The briefing is still open and game time stands at 0, so decoding has to be driven by frames
    // and not by the game clock.
    RunSeconds(0.2f);
    EXPECT_TRUE(Music().Clip()->IsWhole()) << "decoded on the briefing's frames too";
    // 66150 frames, the full three seconds: nothing is lost at the joins between the decoded
    // pieces.
    EXPECT_EQ(Music().Clip()->FrameCount(), 3 * 22050);
    gameUI->DelayedStartGame();
    RunSeconds(0.1f);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_GT(RenderPeak(2048), 0.1f);
}
