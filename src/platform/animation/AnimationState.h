#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine
{

class Animation;
class AnimationListener;
class AnimationState;
class Skeleton;
class SkeletonData;
struct Event;

/// One animation playing (or queued) on a track of an AnimationState.
///
/// Owned by the state and pooled. A pointer stays valid until the entry's OnEnd has been
/// delivered (the entry was replaced, cleared, faded out, or finished with a queued entry taking
/// over); after that the state reuses the object for another animation, so drop the pointer in
/// OnEnd or whenever you replace or clear the track.
class TrackEntry
{
public:
    /// The animation played. Never null. Owned by its SkeletonData (or by whoever built it).
    const Animation& GetAnimation() const { return *animation; }
    /// The track the entry plays (or is queued) on.
    int TrackIndex() const { return trackIndex; }

    // playback
    /// Whether the entry wraps at the end instead of holding its last pose.
    bool IsLooping() const { return isLooping; }
    /// Changes looping from the next update on.
    void SetLooping(bool shouldLoop) { isLooping = shouldLoop; }
    /// Speed of this entry, multiplied with the state's time scale. 0 freezes the entry: its time
    /// does not advance, no event fires and nothing queued after it starts. Must be finite and >= 0.
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale);
    /// Seconds this entry has played, not wrapped: grows past the end of a loop or of a finished animation.
    float TrackTime() const { return static_cast<float>(trackTime); }
    /// Jumps to `seconds` (>= 0). Events between the old and new time do not fire. Set before the
    /// first Update (e.g. to start a run at a random point), events from that time on fire.
    void SetTrackTime(float seconds);
    /// The time inside the animation: track time wrapped into [0, end) when looping, else clamped to end.
    float AnimationTime() const;
    /// The animation's duration in seconds (the end that AnimationTime() reaches).
    float AnimationEnd() const;
    /// True once the track time has reached the end (for a loop: once the first loop is done).
    bool IsComplete() const;

    // blending
    /// Weight of this entry over the tracks below it, in [0, 1]. 1 replaces what they keyed.
    float Alpha() const { return alpha; }
    /// Sets the weight, clamped to [0, 1]; must be finite.
    void SetAlpha(float weight);
    /// Seconds over which this entry fades in over the entry it replaced (0 = at once). Starts as
    /// the state's default mix; changing it right after SetAnimation()/AddAnimation() takes effect.
    float MixDurationSeconds() const { return mixDurationSeconds; }
    /// Sets the fade-in length; must be finite and >= 0.
    void SetMixDurationSeconds(float seconds);

    // queue
    /// The entry queued to play after this one, or null.
    TrackEntry* GetNext() const { return next; }
    /// For a queued entry: seconds after the end of the entry before it that it starts.
    float DelaySeconds() const { return delaySeconds; }

    /// Receives this entry's notifications in addition to the state's listeners. Not owned; null removes.
    void SetListener(AnimationListener* entryListener) { listener = entryListener; }

private:
    friend class AnimationState;

    void Reset();

    const Animation* animation = nullptr;  // not owned
    AnimationListener* listener = nullptr; // not owned
    TrackEntry* next = nullptr;            // queued after this one
    int trackIndex = 0;
    bool isLooping = false;
    float timeScale = 1.f;
    double trackTime = 0.0; // double so that hours of looping keep frame-sized steps exact enough
    float alpha = 1.f;
    float mixDurationSeconds = 0.f;
    float delaySeconds = 0.f;
    double startAfterSeconds = 0.0; // when next after the current: the current's track time it starts at
    bool hasAdvanced = false; // false until time first moves; the first crossing includes its start time
    bool isEnded = false;
    bool wasInterrupted = false; // ended by a call (set, clear), not by playing out
};

/// What Apply() lays over a skeleton from one track at one moment: kept by a figure that works
/// out later the pose it would have had then.
struct TrackPose
{
    const Animation* fading = nullptr; // the entry fading out, or null
    double fadingTrackTime = 0.0;
    bool isFadingLooping = false;
    float fadingAlpha = 0.f;          // its weight where `current` keys the same value
    float fadingAlphaElsewhere = 0.f; // its weight elsewhere
    const Animation* current = nullptr; // the entry playing, or null
    double currentTrackTime = 0.0;
    bool isCurrentLooping = false;
    float currentAlpha = 0.f;
};

/// Hears what an AnimationState's tracks do. All calls come from AnimationState::Update() (or, for
/// OnStart/OnEnd, from the call that started or ended the entry), on the game's thread. Listeners may
/// set, queue and clear animations on the same state from inside these calls.
class AnimationListener
{
public:
    virtual ~AnimationListener() = default;
    /// An event key was crossed. `event` is owned by the animation.
    virtual void OnEvent(const TrackEntry& entry, const Event& event) {}
    /// The entry became the one playing on its track.
    virtual void OnStart(const TrackEntry& entry) {}
    /// The entry reached its end; a looping entry calls this at the end of every loop.
    virtual void OnComplete(const TrackEntry& entry) {}
    /// The entry left the state; the pointer becomes invalid when this call returns.
    virtual void OnEnd(const TrackEntry& entry) {}
};

/// Plays animations on numbered tracks and poses a skeleton with them.
///
/// Higher tracks are laid over lower ones: each track's entry only changes what its animation keys,
/// so an arm-only animation on track 1 leaves the legs that track 0 poses. A non-looping entry holds
/// its last pose once it ends, until it is replaced, cleared or a queued entry takes over.
///
/// Events: an event key at time t fires once each time playback crosses it, i.e. when t lies in
/// (previous animation time, new animation time]. The first update of an entry includes its start
/// time, so a key at 0 fires as the entry starts. A key exactly at the end fires once when the end is
/// reached (and, for a loop, once per loop, just before the keys at 0 of the next loop). An update
/// that spans several loops fires every crossing in order. Nothing fires while the effective time
/// scale is 0. Notifications of one Update are delivered in time order across all tracks (tracks in
/// index order for the same instant). An entry that is fading out raises no events.
///
/// After construction, Update(), Apply() and the track calls allocate nothing once the entry pool and
/// the notification buffer have grown to the game's peak use (both are reserved up front).
class AnimationState
{
public:
    /// Tracks a state has unless asked for more.
    static constexpr int DEFAULT_TRACK_COUNT = 4;

    /// A state for skeletons of `data` (which must outlive it) with `trackCount` tracks.
    explicit AnimationState(const SkeletonData& data, int trackCount = DEFAULT_TRACK_COUNT);
    /// Drops every entry without notifying listeners.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // playing
    /// Plays `animation` on `track` at once, replacing what plays there (fading from it over the
    /// state's default mix) and dropping anything queued. Returns the new entry (owned by the state).
    /// Precondition: track in [0, TrackCount()); the animation belongs to this state's data (or was
    /// copied from one that does) and outlives the entry.
    TrackEntry* SetAnimation(int track, const Animation& animation, bool loop);
    /// The same by name; returns null, and logs a warning, when the data has no such animation.
    TrackEntry* SetAnimation(int track, std::string_view animationName, bool loop);
    /// Queues `animation` after the last entry of `track`. It starts `delaySeconds` after that entry
    /// ends (a looping entry ends at the end of the loop it is in), carrying the leftover time of that
    /// update into itself. On an empty track it starts at once and the delay is ignored.
    TrackEntry* AddAnimation(int track, const Animation& animation, bool loop, float delaySeconds);
    /// The same by name; returns null, and logs a warning, when the data has no such animation.
    TrackEntry* AddAnimation(int track, std::string_view animationName, bool loop, float delaySeconds);
    /// Fades what plays on `track` out over `mixDurationSeconds` (0 = at once) and drops the queue.
    /// The track is empty (GetCurrent() is null) from this call on; the fading entry ends when the fade does.
    void SetEmptyAnimation(int track, float mixDurationSeconds);
    /// Ends everything on the track at once. The skeleton keeps its pose until the next Apply().
    void ClearTrack(int track);
    /// ClearTrack() for every track, lowest first.
    void ClearTracks();
    /// The entry playing on `track`, or null when the track is empty (or out of range).
    TrackEntry* GetCurrent(int track) const
    {
        return track >= 0 && track < TrackCount() ? tracks[static_cast<std::size_t>(track)].current : nullptr;
    }
    /// Number of tracks, fixed at construction.
    int TrackCount() const { return static_cast<int>(tracks.size()); }

    // time
    /// Multiplies every entry's time scale; 0 pauses the whole state. Must be finite and >= 0.
    void SetTimeScale(float scale);
    /// See SetTimeScale().
    float TimeScale() const { return timeScale; }
    /// Mix duration given to new entries, in seconds (default 0: animations switch at once).
    void SetDefaultMixSeconds(float seconds);
    /// See SetDefaultMixSeconds().
    float DefaultMixSeconds() const { return defaultMixSeconds; }

    /// Advances every track by `deltaSeconds` (>= 0, scaled by the state's and each entry's time
    /// scale), starts queued entries, and delivers the notifications. Not to be called from a listener.
    void Update(float deltaSeconds);
    /// Sets the skeleton's bones to the set-up pose, then lays the tracks over it, lowest first.
    /// Slots change only where an animation keys them. Does not update world transforms.
    void Apply(Skeleton& skeleton) const;
    /// Apply() for some bones only (`boneIndices` ascending): those bones end as Apply() would leave
    /// them, the others keep their local poses, slots change as in Apply().
    void Apply(Skeleton& skeleton, std::span<const int> boneIndices) const;

    /// Every track's pose now, one per track (resizes `out` to TrackCount(); allocates only the first time).
    void CapturePose(std::vector<TrackPose>& out) const;
    /// Lays captured track poses over the listed bones (ascending) as Apply(skeleton, bones) did at
    /// the moment of the capture, without the set-up reset and without touching slots. The
    /// animations named must still exist.
    static void ApplyCaptured(std::span<const TrackPose> tracks, Skeleton& skeleton, std::span<const int> boneIndices);

    // listeners (not owned; must outlive the state or be removed)
    /// Adds a listener for every entry's notifications; adding one twice has no effect.
    void AddListener(AnimationListener* listener);
    /// Removes a listener; safe from inside a notification.
    void RemoveListener(AnimationListener* listener);

private:
    struct Track
    {
        TrackEntry* current = nullptr;
        TrackEntry* fadingOut = nullptr; // the entry being faded out, below `current` if any
        float fadeElapsedSeconds = 0.f;
        float emptyFadeSeconds = 0.f; // fade length when fading to empty (no current)
        float FadeDurationSeconds() const;
    };

    enum class NotificationKind
    {
        START,
        EVENT,
        COMPLETE,
        END,
    };

    struct Notification
    {
        NotificationKind kind;
        TrackEntry* entry;
        const Event* event;
        double offsetSeconds; // when in the current Update it happened, for ordering across tracks
        int track;
        int sequence;
    };

    TrackEntry* Obtain(int track, const Animation& animation, bool loop);
    void StartEntry(Track& track, TrackEntry* entry, double offsetSeconds, bool isInterrupting);
    void EndEntry(TrackEntry* entry, bool isInterrupted, double offsetSeconds);
    void DropQueue(Track& track);
    void Push(NotificationKind kind, TrackEntry* entry, const Event* event, double offsetSeconds);
    void CollectCrossings(TrackEntry& entry, double fromSeconds, double toSeconds, double startOffsetSeconds,
                          double secondsPerTrackSecond);
    double StartThreshold(const TrackEntry& previous, float delaySeconds) const;
    void Drain();
    void Deliver(const Notification& notification);
    void ApplyTracks(Skeleton& skeleton, const std::span<const int>* onlyBones) const;
    TrackPose PoseOf(const Track& track) const;
    static void ApplyTrackPose(const TrackPose& pose, Skeleton& skeleton, bool areSlotsKeyed,
                               const std::span<const int>* onlyBones);

    const SkeletonData* data; // not owned
    std::vector<Track> tracks;
    std::vector<std::unique_ptr<TrackEntry>> entryStorage; // every entry ever made; pooled
    std::vector<TrackEntry*> freeEntries;
    std::vector<TrackEntry*> endedEntries; // returned to the pool once their OnEnd is delivered
    std::vector<Notification> pending;
    std::vector<AnimationListener*> listeners;
    float timeScale = 1.f;
    float defaultMixSeconds = 0.f;
    int nextSequence = 0;
    bool isDraining = false;
    bool isUpdating = false;
};

} // namespace engine
