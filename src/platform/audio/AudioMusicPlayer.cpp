/*
 * Cross-fades looping music between two child sources, the decks. A new clip starts on the deck
 * that is not active, so the old piece can fade out on its own. Play and Stop note the deck
 * volumes now, the volumes to reach and the fade length; Update turns elapsed real time into deck
 * volumes and stops a deck that has faded to zero. Awake has to run first, since the decks are
 * null until then.
 */
#include "platform/audio/AudioMusicPlayer.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"

#include <cmath>

namespace engine
{

AudioMusicPlayer::AudioMusicPlayer(const AudioMusicPlayer& other) : BehaviourOf<AudioMusicPlayer>(other) {}

void AudioMusicPlayer::Awake()
{
    // Existing children are taken first, so an object that already has both decks gains no more.
    int found = 0;
    for (GameObject* child : Object().Children())
        if (found < 2 && child->Name() == "MusicSource")
            if (AudioSource* s = child->GetComponent<AudioSource>())
                decks[found++] = s;
    for (; found < 2; ++found)
        decks[found] = GameObject::Create("MusicSource", &Object())->AddComponent<AudioSource>();
    for (AudioSource* deck : decks)
    {
        deck->SetOutputGroup(&AudioMixer::Main().Group(AudioMixer::Channel::MUSIC));
        deck->SetLooping(true);
        deck->SetPriority(0); // music is never the voice to cut
    }
}

void AudioMusicPlayer::Play(const AudioClip* clip, float crossFadeSeconds, float volume, bool shouldRestart)
{
    if (clip == nullptr)
    {
        Stop(crossFadeSeconds);
        return;
    }
    if (decks[0] == nullptr)
        return; // not awake yet (inactive object): nothing to play through
    const float target = std::isfinite(volume) ? Clamp(volume, 0.f, 1.f) : 0.f;
    // Starting from the volumes as they are now lets a fade interrupt another without a jump: a
    // deck caught at 0.4 moves on from 0.4.
    for (int i = 0; i < 2; ++i)
        fadeFrom[i] = decks[i]->Volume();
    AudioSource* active = decks[activeDeck];
    if (clip == currentClip && active->IsPlaying())
    {
        if (shouldRestart)
            active->Play();
        fadeTo[activeDeck] = target;
        fadeTo[1 - activeDeck] = 0.f;
    }
    else
    {
        // The old piece keeps playing on its deck while it fades; the new one starts on the other.
        activeDeck = 1 - activeDeck;
        AudioSource* next = decks[activeDeck];
        // SetClip also stops what this deck was still playing from an earlier fade.
        next->SetClip(clip);
        // The mixer does not ramp the first block after Play, so the volume must already be 0
        // here.
        next->SetVolume(0.f);
        next->Play();
        fadeFrom[activeDeck] = 0.f;
        fadeTo[activeDeck] = target;
        fadeTo[1 - activeDeck] = 0.f;
        currentClip = clip;
    }
    fadeSeconds = std::isfinite(crossFadeSeconds) && crossFadeSeconds > 0.f ? crossFadeSeconds : 0.f;
    fadeElapsedSeconds = 0.f;
    // With no fade length, Update applies the end volumes at once.
    if (fadeSeconds == 0.f)
        Update();
}

void AudioMusicPlayer::Stop(float seconds)
{
    if (decks[0] == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
    {
        fadeFrom[i] = decks[i]->Volume();
        fadeTo[i] = 0.f;
    }
    // Cleared before the fade ends, so asking for the same clip again starts it on the other deck.
    currentClip = nullptr;
    fadeSeconds = std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f;
    fadeElapsedSeconds = 0.f;
    if (fadeSeconds == 0.f)
        Update();
}

void AudioMusicPlayer::Update()
{
    if (decks[0] == nullptr)
        return;
    fadeElapsedSeconds += Time::RealFrameTime();
    const float t = fadeSeconds > 0.f ? Clamp(fadeElapsedSeconds / fadeSeconds, 0.f, 1.f) : 1.f;
    for (int i = 0; i < 2; ++i)
    {
        // A paused deck still follows the fade; an idle one is left alone.
        if (!decks[i]->IsPlaying() && !decks[i]->IsPaused())
            continue;
        decks[i]->SetVolume(Lerp(fadeFrom[i], fadeTo[i], t));
        if (t >= 1.f && fadeTo[i] == 0.f)
            decks[i]->Stop();
    }
}

} // namespace engine
