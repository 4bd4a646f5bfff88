#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AudioSource;
class AudioMixer;

/// One channel of the mixer: the sounds routed to it are summed, scaled by the channel's snapshot
/// volume and its ducking gain, and sent to the master output. Owned by the mixer; pointers to a
/// group stay valid for the whole process.
class AudioMixerGroup
{
public:
    /// The channel's name ("UI", "DEFAULT", "DUCK1", "DUCK2", "DUCK3", "Music").
    const std::string& Name() const { return name; }
    /// Position of the channel in the mixer (the value of AudioMixer::Channel).
    int Index() const { return index; }
    /// The volume the snapshot fade gives the channel now, a linear gain in [0, 1].
    float Volume() const;
    /// The gain the louder channels' ducking applies right now: 1 when nothing ducks it.
    float DuckGain() const { return duckGain; }

private:
    friend class AudioMixer;

    std::string name;
    AudioMixer* mixer = nullptr;
    int index = 0;
    float duckGain = 1.f;    // smoothed gain from ducking
    float appliedGain = 1.f; // volume x duck gain at the end of the last rendered block
    float envelope = 0.f;    // peak follower of the channel's output, drives ducking of others
};

/// The mixer: five effect channels (the sound player's mixer groups) and a music channel, four
/// snapshots of per-channel volumes with timed fades on the real-time clock, ducking of quieter
/// channels under louder ones, stereo panning by the source's x against the listener's, and a soft
/// clipper on the master output. Headless: an output device (or a test) pulls samples with Render.
///
/// Ducking: while a channel is sounding, the channels listed under it in the table in
/// AudioMixer.cpp are lowered in proportion to its level: DUCK1 (big impacts, deaths) lowers DUCK2,
/// DUCK3 and the music; DUCK2 (blows, pain) lowers DUCK3 and the music a little; DUCK3 (steps,
/// blocks) lowers the music slightly. UI and DEFAULT neither duck nor are ducked.
///
/// Main thread only: sources are edited and samples rendered on the same thread, so nothing locks.
class AudioMixer
{
public:
    /// The channels, in mixer order. The first five match SoundManager::MIXER_GROUP.
    enum class Channel
    {
        UI,
        DEFAULT,
        DUCK1,
        DUCK2,
        DUCK3,
        MUSIC,
    };
    static constexpr int CHANNEL_COUNT = 6;
    /// Volumes of every channel, indexed by Channel.
    using Volumes = std::array<float, CHANNEL_COUNT>;
    /// Frames mixed per inner block: ducking and volume ramps update at this granularity.
    static constexpr int BLOCK_FRAMES = 256;
    /// Sources the mixer keeps room for without allocating (more are accepted, at a cost on registration).
    static constexpr int RESERVED_SOURCES = 256;

    /// The process's mixer (the one the audio device and the sound player use).
    static AudioMixer& Main();

    /// A mixer in its start state (see Reset). Game code uses Main(); tests may make their own.
    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // channels
    /// The channel object for `channel`; lives as long as the mixer.
    AudioMixerGroup& Group(Channel channel) { return groups[static_cast<int>(channel)]; }
    const AudioMixerGroup& Group(Channel channel) const { return groups[static_cast<int>(channel)]; }
    /// The channel with this name, or null.
    AudioMixerGroup* FindGroup(std::string_view groupName);

    // snapshots
    /// Adds a snapshot, or replaces the volumes of one with the same name. Volumes are clamped to [0, 1].
    void SetSnapshot(std::string_view snapshotName, const Volumes& volumes);
    /// Whether a snapshot of this name exists.
    bool HasSnapshot(std::string_view snapshotName) const;
    /// Fades every channel from its volume now to the snapshot's over `seconds` of real time (so a
    /// paused game fades too); 0 or less switches at once. An unknown name changes nothing, logs a
    /// warning and returns false.
    bool TransitionTo(std::string_view snapshotName, float seconds);
    /// The snapshot of the last successful TransitionTo ("MusicWithEffects" at start).
    std::string_view CurrentSnapshotName() const;

    // listener and panning
    /// Where the listener stands along the field (world x), asked once per rendered block.
    /// `context` is passed back; not owned. Null: the listener is at x = 0.
    using ListenerQuery = float (*)(void* context);
    void SetListenerQuery(ListenerQuery query, void* context);
    /// A source this many world units to the side of the listener is panned fully (default 12).
    void SetPanWidth(float worldUnits);
    /// Overall output gain in [0, 1] (default 1), applied before the soft clipper.
    void SetMasterVolume(float volume);

    // output
    /// Output rate in frames per second (AudioClip::SAMPLE_RATE).
    static constexpr int OutputSampleRate() { return 44100; }
    /// Mixes `frames` frames of every playing source into `interleavedStereo` (left, right, ...),
    /// replacing its contents, and moves the sources on. Every sample is within [-1, 1]. Allocates
    /// nothing. Precondition: `interleavedStereo` holds 2 x `frames` floats.
    void Render(float* interleavedStereo, int frames);
    /// Moves every playing source on by `frames` without producing output (running silent).
    void Advance(int frames);
    /// Number of registered sources that are playing (not paused).
    int PlayingSourceCount() const;

    /// Back to the start state: "MusicWithEffects" at full volume, no ducking, no listener hook,
    /// pan width and master volume at their defaults. Registered sources stay. For tests and app start.
    void Reset();

private:
    friend class AudioSource;
    friend class AudioMixerGroup;

    struct Snapshot
    {
        std::string name;
        Volumes volumes{};
    };

    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    float ChannelVolumeNow(int channel) const;
    void RenderBlock(float* out, int frames);
    void MixSource(AudioSource& source, float* bus, int frames, float listenerX);

    std::array<AudioMixerGroup, CHANNEL_COUNT> groups;
    std::vector<Snapshot> snapshots;
    std::vector<AudioSource*> sources; // registration order; not owned
    Volumes fadeFrom{};
    Volumes fadeTo{};
    double fadeStartRealSeconds = 0.0;
    float fadeSeconds = 0.f;
    int currentSnapshot = 0; // index into snapshots
    ListenerQuery listenerQuery = nullptr;
    void* listenerContext = nullptr;
    float panWidth = 12.f;
    float masterVolume = 1.f;
    float directGain = 1.f; // ramp state of the bus of sources with no channel
    // Scratch buses: one per channel plus one for sources routed to no channel. Stereo interleaved.
    std::array<std::array<float, 2 * BLOCK_FRAMES>, CHANNEL_COUNT + 1> buses{};
};

} // namespace engine
