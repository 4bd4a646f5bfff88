/*
 * Keeps the settings and playback state of one voice, which AudioMixer reads and moves on as a
 * friend class. Playing is a matter of flags and a position: no samples are touched here. A source
 * joins the main mixer in Awake and leaves it in OnDestroy or its destructor, and Play does
 * nothing outside that span.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// The live state keeps its defaults, so a copy is stopped and unregistered until its own Awake.
AudioSource::AudioSource(const AudioSource& other)
    : BehaviourOf<AudioSource>(other), clip(other.clip), outputGroup(other.outputGroup), volume(other.volume),
      priority(other.priority), isLooping(other.isLooping), shouldPlayOnAwake(other.shouldPlayOnAwake)
{
}

AudioSource::~AudioSource()
{
    Unregister();
}

void AudioSource::SetClip(const AudioClip* newClip)
{
    // The position counts frames of the old clip, so it is rewound before the change.
    Stop();
    clip = newClip;
}

void AudioSource::SetVolume(float newVolume)
{
    volume = std::isfinite(newVolume) ? Clamp(newVolume, 0.f, 1.f) : 0.f;
}

void AudioSource::SetPriority(int newPriority)
{
    priority = std::clamp(newPriority, 0, 256);
}

void AudioSource::Play()
{
    // An asleep or disabled source is not in the mixer: it would "play" forever and hold its voice.
    if (clip == nullptr || !IsActiveAndEnabled() || !isRegistered)
        return;
    positionFrames = 0.0;
    isPlaying = true;
    isPaused = false;
    // Makes the mixer begin at the current gains instead of ramping from the last sound's.
    hasFreshStart = true;
}

void AudioSource::Pause()
{
    if (isPlaying)
        isPaused = true;
}

void AudioSource::UnPause()
{
    isPaused = false;
}

void AudioSource::Stop()
{
    isPlaying = false;
    isPaused = false;
    positionFrames = 0.0;
}

double AudioSource::PlaybackSeconds() const
{
    return clip ? positionFrames / clip->SampleRate() : 0.0;
}

void AudioSource::SetPlaybackSeconds(double seconds)
{
    if (clip == nullptr || !std::isfinite(seconds))
        return;
    positionFrames = std::clamp(seconds * clip->SampleRate(), 0.0, static_cast<double>(clip->FrameCount()));
}

void AudioSource::Awake()
{
    if (!isRegistered)
    {
        AudioMixer::Main().Register(this);
        isRegistered = true;
    }
    // Has to follow registration, because Play refuses an unregistered source.
    if (shouldPlayOnAwake)
        Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::OnDestroy()
{
    Unregister();
}

void AudioSource::Unregister()
{
    if (isRegistered)
    {
        AudioMixer::Main().Unregister(this);
        isRegistered = false;
    }
}

} // namespace engine
