#pragma once

#include "platform/core/GameObject.h"

#include <cstdint>

namespace engine
{

class AudioClip;
class AudioMixerGroup;

/// A voice on a scene object: plays one clip at a time through a mixer channel, panned by the
/// object's world x. The clip and the channel are not owned and must outlive the playback.
/// Disabling or deactivating the source stops it. There is no Doppler effect and no distance
/// attenuation: the game is side-on and every voice is heard at its set volume.
class AudioSource final : public BehaviourOf<AudioSource>
{
public:
    AudioSource() = default;
    /// Copies the settings (clip, volume, priority, channel, loop, play on awake), not the playback.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;
    ~AudioSource() override;

    // settings
    /// The clip this voice plays (null when none).
    const AudioClip* Clip() const { return clip; }
    /// Sets the clip to play; stops what was playing.
    void SetClip(const AudioClip* newClip);
    /// Linear gain in [0, 1].
    float Volume() const { return volume; }
    /// Sets the gain; clamped to [0, 1] (not-a-number reads as 0).
    void SetVolume(float newVolume);
    /// 0 is the most important, 256 the least; the sound player cuts off larger numbers first.
    int Priority() const { return priority; }
    /// Sets the priority, clamped to [0, 256].
    void SetPriority(int newPriority);
    /// The mixer channel the sound goes to; null sends it straight to the master output.
    AudioMixerGroup* OutputGroup() const { return outputGroup; }
    /// Routes the voice to `group` (not owned; null: straight to the master output).
    void SetOutputGroup(AudioMixerGroup* group) { outputGroup = group; }
    /// Whether the clip starts over when it ends (else the voice stops).
    bool IsLooping() const { return isLooping; }
    void SetLooping(bool looping) { isLooping = looping; }
    /// Whether the source starts its clip when its object first wakes (default false).
    bool ShouldPlayOnAwake() const { return shouldPlayOnAwake; }
    /// Sets whether the source starts its clip when its object first wakes.
    void SetPlayOnAwake(bool shouldPlay) { shouldPlayOnAwake = shouldPlay; }

    // playback
    /// Plays the clip from its start (restarts when already playing). Nothing without a clip or
    /// while the source is not active and enabled.
    void Play();
    /// Holds the sound where it is; UnPause resumes it.
    void Pause();
    /// Resumes a paused sound where it was held.
    void UnPause();
    /// Ends the sound and rewinds to the start.
    void Stop();
    /// True while a sound is playing and not paused.
    bool IsPlaying() const { return isPlaying && !isPaused; }
    /// True while a sound is held by Pause.
    bool IsPaused() const { return isPlaying && isPaused; }
    /// Playback position in seconds of the clip.
    double PlaybackSeconds() const;
    /// Moves the playback position (clamped to the clip).
    void SetPlaybackSeconds(double seconds);

    // notifications: Awake joins the mixer, OnDisable stops, OnDestroy leaves the mixer
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioMixer;

    void Unregister();

    // settings
    const AudioClip* clip = nullptr;
    AudioMixerGroup* outputGroup = nullptr;
    float volume = 1.f;
    int priority = 128;
    bool isLooping = false;
    bool shouldPlayOnAwake = false;

    // live state (not copied)
    double positionFrames = 0.0; // in frames of the clip
    float appliedLeft = 0.f;     // gains at the end of the last rendered block, for ramps
    float appliedRight = 0.f;
    bool isPlaying = false;
    bool isPaused = false;
    bool hasFreshStart = false; // first block after Play: no ramp from the old gains
    bool isRegistered = false;
};

} // namespace engine
