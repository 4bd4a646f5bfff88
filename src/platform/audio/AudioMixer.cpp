// Mixing, one block of up to BLOCK_FRAMES frames at a time:
//   1. every playing source adds its (resampled, panned) frames to the bus of its channel;
//   2. channels are summed into the output in ducking order (DUCK1, DUCK2, DUCK3, then the rest),
//      so a channel's ducking gain can use the levels of the louder channels in this same block;
//      each channel's gain ramps linearly across the block from its last value, so fades, ducking
//      and volume changes never click;
//   3. the master volume is applied and a soft clipper keeps every sample within [-1, 1].
// Ducking: each channel follows its output peak (instant attack, ~200 ms release). A ducked
// channel's target gain is the product over its duckers of 1 - depth x min(1, level / threshold),
// and its gain moves toward the target with a ~15 ms attack and ~300 ms release.

#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine
{
namespace
{
using C = AudioMixer::Channel;

struct DuckRule
{
    C ducker;
    C ducked;
    float depth; // fraction of the gain taken away at full level
};
constexpr DuckRule DUCK_RULES[] = {
    {C::DUCK1, C::DUCK2, 0.5f}, {C::DUCK1, C::DUCK3, 0.6f}, {C::DUCK1, C::MUSIC, 0.5f},
    {C::DUCK2, C::DUCK3, 0.4f}, {C::DUCK2, C::MUSIC, 0.3f}, {C::DUCK3, C::MUSIC, 0.15f},
};
constexpr float DUCK_THRESHOLD = 0.25f; // output peak at which a ducker ducks fully
constexpr float ENVELOPE_RELEASE_SECONDS = 0.2f;
constexpr float DUCK_ATTACK_SECONDS = 0.015f;
constexpr float DUCK_RELEASE_SECONDS = 0.3f;
constexpr float PAN_DEPTH = 0.7f; // a source far to one side still reaches the other ear a little
constexpr int MIX_ORDER[] = {2, 3, 4, 0, 1, 5}; // DUCK1, DUCK2, DUCK3, UI, DEFAULT, MUSIC

constexpr AudioMixer::Volumes FULL = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
constexpr AudioMixer::Volumes MUSIC_ONLY = {0.f, 0.f, 0.f, 0.f, 0.f, 1.f};
constexpr AudioMixer::Volumes EFFECTS_ONLY = {1.f, 1.f, 1.f, 1.f, 1.f, 0.f};
constexpr AudioMixer::Volumes SILENT = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};

/// Linear up to the knee, then bends smoothly toward 1 without ever reaching it.
float SoftClip(float x)
{
    constexpr float KNEE = 0.8f;
    constexpr float ROOM = 1.f - KNEE;
    if (!(std::fabs(x) <= 1e6f)) // also catches not-a-number
        return x > 0.f ? 1.f : (x < 0.f ? -1.f : 0.f);
    const float a = std::fabs(x);
    if (a <= KNEE)
        return x;
    const float bent = KNEE + ROOM * std::tanh((a - KNEE) / ROOM);
    return std::copysign(std::min(bent, 1.f), x);
}
} // namespace

float AudioMixerGroup::Volume() const
{
    return mixer->ChannelVolumeNow(index);
}

AudioMixer& AudioMixer::Main()
{
    // Never destroyed: sources still alive at exit (in the world's static lists) unregister
    // themselves from their destructors, after function statics would already be gone.
    static AudioMixer* mixer = new AudioMixer();
    return *mixer;
}

AudioMixer::AudioMixer()
{
    static constexpr const char* NAMES[CHANNEL_COUNT] = {"UI", "DEFAULT", "DUCK1", "DUCK2", "DUCK3", "Music"};
    for (int i = 0; i < CHANNEL_COUNT; ++i)
    {
        groups[i].name = NAMES[i];
        groups[i].index = i;
        groups[i].mixer = this;
    }
    sources.reserve(RESERVED_SOURCES);
    Reset();
}

void AudioMixer::Reset()
{
    snapshots.clear();
    SetSnapshot("MusicWithEffects", FULL);
    SetSnapshot("MusicWithNoEffects", MUSIC_ONLY);
    SetSnapshot("EffectsWithNoMusic", EFFECTS_ONLY);
    SetSnapshot("NoMusicNoEffects", SILENT);
    currentSnapshot = 0;
    fadeFrom = fadeTo = FULL;
    fadeSeconds = 0.f;
    fadeStartRealSeconds = 0.0;
    for (AudioMixerGroup& g : groups)
    {
        g.duckGain = 1.f;
        g.appliedGain = 1.f;
        g.envelope = 0.f;
    }
    directGain = 1.f;
    listenerQuery = nullptr;
    listenerContext = nullptr;
    panWidth = 12.f;
    masterVolume = 1.f;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view groupName)
{
    for (AudioMixerGroup& g : groups)
        if (g.name == groupName)
            return &g;
    return nullptr;
}

void AudioMixer::SetSnapshot(std::string_view snapshotName, const Volumes& volumes)
{
    Volumes clamped{};
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        clamped[i] = std::isfinite(volumes[i]) ? Clamp(volumes[i], 0.f, 1.f) : 0.f;
    for (Snapshot& s : snapshots)
        if (s.name == snapshotName)
        {
            s.volumes = clamped;
            return;
        }
    snapshots.push_back({std::string(snapshotName), clamped});
}

bool AudioMixer::HasSnapshot(std::string_view snapshotName) const
{
    return std::any_of(snapshots.begin(), snapshots.end(),
                       [&](const Snapshot& s) { return s.name == snapshotName; });
}

bool AudioMixer::TransitionTo(std::string_view snapshotName, float seconds)
{
    for (std::size_t i = 0; i < snapshots.size(); ++i)
    {
        if (snapshots[i].name != snapshotName)
            continue;
        Volumes now{};
        for (int c = 0; c < CHANNEL_COUNT; ++c)
            now[c] = ChannelVolumeNow(c);
        fadeFrom = now;
        fadeTo = snapshots[i].volumes;
        fadeStartRealSeconds = Time::RealTime();
        fadeSeconds = std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f;
        currentSnapshot = static_cast<int>(i);
        return true;
    }
    LogWarning(fmt::format("Audio mixer: no snapshot named \"{}\"", snapshotName));
    return false;
}

std::string_view AudioMixer::CurrentSnapshotName() const
{
    return snapshots[currentSnapshot].name;
}

float AudioMixer::ChannelVolumeNow(int channel) const
{
    if (fadeSeconds <= 0.f)
        return fadeTo[channel];
    const double t = (Time::RealTime() - fadeStartRealSeconds) / fadeSeconds;
    const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return Lerp(fadeFrom[channel], fadeTo[channel], f);
}

void AudioMixer::SetListenerQuery(ListenerQuery query, void* context)
{
    listenerQuery = query;
    listenerContext = context;
}

void AudioMixer::SetPanWidth(float worldUnits)
{
    panWidth = std::isfinite(worldUnits) && worldUnits > 0.f ? worldUnits : 12.f;
}

void AudioMixer::SetMasterVolume(float volume)
{
    masterVolume = std::isfinite(volume) ? Clamp(volume, 0.f, 1.f) : 0.f;
}

void AudioMixer::Register(AudioSource* source)
{
    sources.push_back(source);
}

void AudioMixer::Unregister(AudioSource* source)
{
    auto it = std::find(sources.begin(), sources.end(), source);
    if (it != sources.end())
        sources.erase(it);
}

int AudioMixer::PlayingSourceCount() const
{
    return static_cast<int>(
        std::count_if(sources.begin(), sources.end(), [](const AudioSource* s) { return s->IsPlaying(); }));
}

void AudioMixer::Render(float* interleavedStereo, int frames)
{
    TORVANE_ASSERT(frames >= 0, "Render needs a frame count of zero or more");
    while (frames > 0)
    {
        const int n = std::min(frames, BLOCK_FRAMES);
        RenderBlock(interleavedStereo, n);
        interleavedStereo += 2 * n;
        frames -= n;
    }
}

void AudioMixer::Advance(int frames)
{
    if (frames <= 0)
        return;
    for (AudioSource* s : sources)
    {
        if (!s->IsPlaying() || s->clip == nullptr)
            continue;
        const double step = static_cast<double>(s->clip->SampleRate()) / OutputSampleRate();
        const double length = static_cast<double>(s->clip->FrameCount());
        if (!s->clip->IsWhole() && s->positionFrames + step * frames + 1.0 >= s->clip->ReadyFrameCount())
            continue; // the decoder has not got this far: the voice holds its place
        s->positionFrames += step * frames;
        if (s->positionFrames >= length)
        {
            if (s->isLooping && length > 0.0)
                s->positionFrames = std::fmod(s->positionFrames, length);
            else
                s->Stop();
        }
    }
}

void AudioMixer::MixSource(AudioSource& s, float* bus, int frames, float listenerX)
{
    const AudioClip& clip = *s.clip;
    const std::int64_t length = clip.FrameCount();
    if (length == 0)
    {
        s.Stop();
        return;
    }
    // Balance law: the centre is at unity in both ears; moving aside lowers the far ear only.
    const float x = s.Object().GetTransform().Position().x;
    const float pan = Clamp((x - listenerX) / panWidth, -1.f, 1.f) * PAN_DEPTH;
    const float left = s.volume * std::min(1.f, 1.f - pan);
    const float right = s.volume * std::min(1.f, 1.f + pan);
    if (s.hasFreshStart)
    {
        s.appliedLeft = left;
        s.appliedRight = right;
        s.hasFreshStart = false;
    }
    const double step = static_cast<double>(clip.SampleRate()) / OutputSampleRate();
    // A clip still being decoded plays only what is there: when this block would run past it, the
    // voice holds its place (silent) until the decoder has caught up.
    if (!clip.IsWhole() &&
        s.positionFrames + step * frames + 1.0 >= static_cast<double>(clip.ReadyFrameCount()))
        return;
    const float dLeft = (left - s.appliedLeft) / frames;
    const float dRight = (right - s.appliedRight) / frames;
    const bool isStereo = clip.Channels() == 2;
    double pos = s.positionFrames;
    float gl = s.appliedLeft;
    float gr = s.appliedRight;
    for (int i = 0; i < frames; ++i)
    {
        const std::int64_t i0 = static_cast<std::int64_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        std::int64_t i1 = i0 + 1;
        const bool hasNext = i1 < length || s.isLooping;
        if (i1 >= length)
            i1 = 0;
        float l0 = clip.Sample(i0, 0);
        float l1 = hasNext ? clip.Sample(i1, 0) : 0.f;
        float sl = l0 + (l1 - l0) * frac;
        float sr = sl;
        if (isStereo)
        {
            const float r0 = clip.Sample(i0, 1);
            const float r1 = hasNext ? clip.Sample(i1, 1) : 0.f;
            sr = r0 + (r1 - r0) * frac;
        }
        gl += dLeft;
        gr += dRight;
        bus[2 * i] += sl * gl;
        bus[2 * i + 1] += sr * gr;
        pos += step;
        if (pos >= static_cast<double>(length))
        {
            if (!s.isLooping)
            {
                s.Stop();
                return;
            }
            pos = std::fmod(pos, static_cast<double>(length));
        }
    }
    s.positionFrames = pos;
    s.appliedLeft = left;
    s.appliedRight = right;
}

void AudioMixer::RenderBlock(float* out, int frames)
{
    const float blockSeconds = static_cast<float>(frames) / OutputSampleRate();
    const float envelopeFall = std::exp(-blockSeconds / ENVELOPE_RELEASE_SECONDS);
    const float duckAttack = 1.f - std::exp(-blockSeconds / DUCK_ATTACK_SECONDS);
    const float duckRelease = 1.f - std::exp(-blockSeconds / DUCK_RELEASE_SECONDS);
    const float listenerX = listenerQuery ? listenerQuery(listenerContext) : 0.f;

    for (auto& bus : buses)
        std::fill(bus.begin(), bus.begin() + 2 * frames, 0.f);
    for (AudioSource* s : sources)
    {
        if (!s->IsPlaying() || s->clip == nullptr)
            continue;
        const int busIndex = s->outputGroup ? s->outputGroup->index : CHANNEL_COUNT;
        MixSource(*s, buses[busIndex].data(), frames, listenerX);
    }

    std::fill(out, out + 2 * frames, 0.f);
    auto addBus = [&](const float* bus, float from, float to)
    {
        const float d = (to - from) / frames;
        float g = from;
        float peak = 0.f;
        for (int i = 0; i < frames; ++i)
        {
            g += d;
            const float l = bus[2 * i] * g;
            const float r = bus[2 * i + 1] * g;
            out[2 * i] += l;
            out[2 * i + 1] += r;
            peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        }
        return peak;
    };
    for (int c : MIX_ORDER)
    {
        AudioMixerGroup& g = groups[c];
        float target = 1.f;
        for (const DuckRule& rule : DUCK_RULES)
            if (static_cast<int>(rule.ducked) == c)
                target *= 1.f - rule.depth * std::min(1.f, groups[static_cast<int>(rule.ducker)].envelope /
                                                               DUCK_THRESHOLD);
        g.duckGain += (target - g.duckGain) * (target < g.duckGain ? duckAttack : duckRelease);
        const float gain = ChannelVolumeNow(c) * g.duckGain;
        const float peak = addBus(buses[c].data(), g.appliedGain, gain);
        g.appliedGain = gain;
        g.envelope = std::max(peak, g.envelope * envelopeFall);
    }
    addBus(buses[CHANNEL_COUNT].data(), directGain, 1.f);
    directGain = 1.f;

    for (int i = 0; i < 2 * frames; ++i)
        out[i] = SoftClip(out[i] * masterVolume);
}

} // namespace engine
