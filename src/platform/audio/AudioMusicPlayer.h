#pragma once

#include "platform/core/GameObject.h"

namespace engine
{

class AudioClip;
class AudioSource;

/// Plays looping music on the mixer's music channel and cross-fades from one piece to the next on
/// the real-time clock (so menus and paused battles fade too). Put it on an object of the scene
/// that plays the music (or on one kept across scenes); it makes two child objects named
/// "MusicSource" for its two decks. The clips are not owned and must outlive their playback.
class AudioMusicPlayer final : public BehaviourOf<AudioMusicPlayer>
{
public:
    AudioMusicPlayer() = default;
    /// Copies no decks: a copy finds or makes its own when it wakes.
    AudioMusicPlayer(const AudioMusicPlayer& other);
    AudioMusicPlayer& operator=(const AudioMusicPlayer&) = delete;

    /// Starts `clip` looping at `volume` (0..1), fading it in and whatever played before out over
    /// `crossFadeSeconds` (0: at once). The clip already playing just moves to the new volume,
    /// unless `shouldRestart`, which starts it again from the top. Null: the same as Stop.
    void Play(const AudioClip* clip, float crossFadeSeconds = 1.f, float volume = 1.f,
              bool shouldRestart = false);
    /// Fades the music out over `fadeSeconds` of real time, then stops it.
    void Stop(float fadeSeconds = 1.f);
    /// The clip being faded in or playing (null when stopped or fading out to silence).
    const AudioClip* CurrentClip() const { return currentClip; }
    /// The deck sources, for inspection: [0] and [1]; null before Awake.
    AudioSource* Deck(int index) const { return decks[index & 1]; }

    // notifications: Awake finds or makes the decks; Update moves the fades on in real time
    void Awake() override;
    void Update() override;

private:
    AudioSource* decks[2] = {nullptr, nullptr};
    float fadeFrom[2] = {0.f, 0.f}; // deck volumes when the fade began
    float fadeTo[2] = {0.f, 0.f};   // deck volumes at its end
    float fadeSeconds = 0.f;
    float fadeElapsedSeconds = 0.f; // real seconds since the fade began
    int activeDeck = 0;
    const AudioClip* currentClip = nullptr;
};

} // namespace engine
