/*
 * Drives a music player component and checks which of its two decks plays which clip, how loudly
 * and through which mixer group. The tests start pieces with Play, let time run, then look up a
 * deck by the clip it is playing. A deck is found only while it is playing, so a null lookup shows
 * that a piece has ended.
 */
#include "platform/audio/AudioMusicPlayer.h"

#include "EngineFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace
{
class AudioMusicPlayerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AudioMixer::Main().Reset();
        player = GameObject::Create("Music")->AddComponent<AudioMusicPlayer>();
    }

    /// The deck playing `clip`, or null.
    AudioSource* DeckWith(const AudioClip& clip) const
    {
        for (int i = 0; i < 2; ++i)
            if (player->Deck(i)->IsPlaying() && player->Deck(i)->Clip() == &clip)
                return player->Deck(i);
        return nullptr;
    }

    AudioMusicPlayer* player = nullptr;
    // 2 * 22050 interleaved samples in two channels are 22050 frames, one second. Both clips hold
    // the same samples, so only their addresses tell them apart.
    AudioClip menu = AudioClip::FromInt16("MenuTheme", 22050, 2, std::vector<std::int16_t>(2 * 22050, 100));
    AudioClip battle =
        AudioClip::FromInt16("BattleTheme1", 22050, 2, std::vector<std::int16_t>(2 * 22050, 100));
};
} // namespace

TEST_F(AudioMusicPlayerTest, MusicLoopsOnTheMusicChannel)
{
    player->Play(&menu, 0.f, 0.8f);
    AudioSource* deck = DeckWith(menu);
    ASSERT_NE(deck, nullptr);
    EXPECT_TRUE(deck->IsLooping());
    EXPECT_EQ(deck->OutputGroup(), &AudioMixer::Main().Group(AudioMixer::Channel::MUSIC));
    EXPECT_FLOAT_EQ(deck->Volume(), 0.8f);
    EXPECT_EQ(player->CurrentClip(), &menu);
}

TEST_F(AudioMusicPlayerTest, ANewPieceCrossFadesOnRealTimeWhilePaused)
{
    player->Play(&menu, 0.f);
    // Scaled time now stands still, so the fade can advance only on real time.
    Time::SetTimeScale(0.f);
    player->Play(&battle, 1.f);
    RunSeconds(0.5f);
    ASSERT_NE(DeckWith(menu), nullptr);
    ASSERT_NE(DeckWith(battle), nullptr);
    EXPECT_NEAR(DeckWith(menu)->Volume(), 0.5f, 0.05f);
    EXPECT_NEAR(DeckWith(battle)->Volume(), 0.5f, 0.05f);
    // 0.5 s + 0.55 s = 1.05 s, just past the end of the one-second fade.
    RunSeconds(0.55f);
    EXPECT_EQ(DeckWith(menu), nullptr) << "the old piece stops once faded out";
    ASSERT_NE(DeckWith(battle), nullptr);
    EXPECT_FLOAT_EQ(DeckWith(battle)->Volume(), 1.f);
}

TEST_F(AudioMusicPlayerTest, AskingForThePieceAlreadyPlayingKeepsItGoing)
{
    player->Play(&menu, 0.f);
    AudioSource* deck = DeckWith(menu);
    AudioMixer::Main().Advance(22050);
    const double position = deck->PlaybackSeconds();
    // No audio is mixed between the two readings, so the positions can be compared exactly.
    player->Play(&menu, 1.f);
    EXPECT_EQ(DeckWith(menu), deck);
    EXPECT_EQ(deck->PlaybackSeconds(), position);
    player->Play(&menu, 0.f, 1.f, true);
    EXPECT_EQ(deck->PlaybackSeconds(), 0.0) << "a restart starts from the top";
}

TEST_F(AudioMusicPlayerTest, StopFadesOutThenSilences)
{
    player->Play(&menu, 0.f);
    player->Stop(0.5f);
    // The current clip is cleared at once, while the deck goes on sounding until its fade ends.
    EXPECT_EQ(player->CurrentClip(), nullptr);
    RunSeconds(0.25f);
    ASSERT_NE(DeckWith(menu), nullptr);
    EXPECT_NEAR(DeckWith(menu)->Volume(), 0.5f, 0.05f);
    RunSeconds(0.3f);
    EXPECT_EQ(DeckWith(menu), nullptr);
}
