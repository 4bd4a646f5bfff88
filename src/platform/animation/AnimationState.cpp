// Track playback.
//
// Time: every Update, a track's entry advances by delta × state time scale × entry time scale, in
// its own track seconds. Event keys are matched against the unwrapped track time: a looping entry
// of duration D has loop i's key t at track time i·D + t, so one Update that spans several loops
// still sees every crossing, in order, exactly once. A crossing at time x belongs to the update
// whose interval (from, to] contains x; an entry's first update uses [from, to] so keys at its
// start time fire too.
//
// Queue: the entry after the current one starts when the current's track time reaches a threshold
// (its end, or the end of the loop it was in when the next was queued, plus the delay). The part of
// the update past the threshold is handed on to the new entry, so back-to-back entries lose no time.
//
// Ordering: while advancing, notifications are only collected, each stamped with the moment in
// the update (in state-scaled seconds) it happened. They are sorted once and delivered after all
// tracks have advanced, so a listener that changes a track never sees a half-updated state.
// Entries that end are returned to the pool only after their OnEnd has been delivered.

#include "platform/animation/AnimationState.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace engine
{

namespace
{
/// Warns once per missing name: a unit that keeps asking for an animation its figure lacks would
/// otherwise fill the log (and build a message) on every play.
void WarnMissingAnimationOnce(std::string_view animationName, std::string_view what, int track)
{
    static std::set<std::string, std::less<>> warned;
    if (warned.find(animationName) != warned.end())
        return;
    warned.emplace(animationName);
    LogWarning(fmt::format("No animation \"{}\" to {} on track {} (said once per name)", animationName, what,
                           track));
}
} // namespace

namespace
{

constexpr int ENTRIES_PER_TRACK_RESERVED = 4;
constexpr std::size_t NOTIFICATIONS_RESERVED = 128;
constexpr std::size_t LISTENERS_RESERVED = 4;

} // namespace

// --- TrackEntry -------------------------------------------------------------------------------------

void TrackEntry::Reset()
{
    *this = TrackEntry();
}

void TrackEntry::SetTimeScale(float scale)
{
    TORVANE_ASSERT(std::isfinite(scale) && scale >= 0.f, "track entry time scale must be finite and >= 0");
    timeScale = scale;
}

void TrackEntry::SetTrackTime(float seconds)
{
    TORVANE_ASSERT(std::isfinite(seconds), "track time must be finite");
    trackTime = std::max(0.0, static_cast<double>(seconds));
}

namespace
{
/// The time inside `animation` of an entry at `trackTime`: wrapped when looping, else clamped to the end.
float AnimationTimeOf(const Animation& animation, double trackTime, bool isLooping)
{
    const double end = animation.DurationSeconds();
    if (isLooping && end > 0.0)
        return static_cast<float>(std::fmod(trackTime, end));
    return static_cast<float>(std::min(trackTime, end));
}
} // namespace

float TrackEntry::AnimationTime() const
{
    return AnimationTimeOf(*animation, trackTime, isLooping);
}

float TrackEntry::AnimationEnd() const
{
    return animation->DurationSeconds();
}

bool TrackEntry::IsComplete() const
{
    return trackTime >= static_cast<double>(animation->DurationSeconds());
}

void TrackEntry::SetAlpha(float weight)
{
    TORVANE_ASSERT(std::isfinite(weight), "track entry alpha must be finite");
    alpha = std::clamp(weight, 0.f, 1.f);
}

void TrackEntry::SetMixDurationSeconds(float seconds)
{
    TORVANE_ASSERT(std::isfinite(seconds) && seconds >= 0.f, "mix duration must be finite and >= 0");
    mixDurationSeconds = seconds;
}

// --- AnimationState ---------------------------------------------------------------------------------

float AnimationState::Track::FadeDurationSeconds() const
{
    return current != nullptr ? current->mixDurationSeconds : emptyFadeSeconds;
}

AnimationState::AnimationState(const SkeletonData& data_, int trackCount) : data(&data_)
{
    TORVANE_ASSERT(trackCount > 0, "an animation state needs at least one track");
    tracks.resize(static_cast<std::size_t>(trackCount));
    const std::size_t reserved = static_cast<std::size_t>(trackCount * ENTRIES_PER_TRACK_RESERVED);
    entryStorage.reserve(reserved);
    freeEntries.reserve(reserved);
    endedEntries.reserve(reserved);
    for (std::size_t i = 0; i < reserved; ++i)
    {
        entryStorage.push_back(std::make_unique<TrackEntry>());
        freeEntries.push_back(entryStorage.back().get());
    }
    pending.reserve(NOTIFICATIONS_RESERVED);
    listeners.reserve(LISTENERS_RESERVED);
}

AnimationState::~AnimationState() = default;

TrackEntry* AnimationState::Obtain(int track, const Animation& animation, bool loop)
{
    TORVANE_ASSERT(&animation.Data() == data, "animation belongs to other skeleton data");
    if (freeEntries.empty())
    {
        // Grows only when more entries are alive at once than ever before.
        entryStorage.push_back(std::make_unique<TrackEntry>());
        freeEntries.push_back(entryStorage.back().get());
        endedEntries.reserve(entryStorage.size());
    }
    TrackEntry* entry = freeEntries.back();
    freeEntries.pop_back();
    entry->Reset();
    entry->animation = &animation;
    entry->trackIndex = track;
    entry->isLooping = loop;
    entry->mixDurationSeconds = defaultMixSeconds;
    return entry;
}

void AnimationState::Push(NotificationKind kind, TrackEntry* entry, const Event* event, double offsetSeconds)
{
    pending.push_back(Notification{kind, entry, event, offsetSeconds, entry->trackIndex, nextSequence++});
}

void AnimationState::EndEntry(TrackEntry* entry, bool isInterrupted, double offsetSeconds)
{
    if (entry == nullptr || entry->isEnded)
        return;
    entry->isEnded = true;
    entry->wasInterrupted = isInterrupted;
    entry->next = nullptr;
    Push(NotificationKind::END, entry, nullptr, offsetSeconds);
}

void AnimationState::DropQueue(Track& track)
{
    if (track.current == nullptr)
        return;
    TrackEntry* queued = track.current->next;
    track.current->next = nullptr;
    while (queued != nullptr)
    {
        TrackEntry* after = queued->next;
        EndEntry(queued, true, 0.f);
        queued = after;
    }
}

void AnimationState::StartEntry(Track& track, TrackEntry* entry, double offsetSeconds, bool isInterrupting)
{
    TrackEntry* previous = track.current;
    if (entry->mixDurationSeconds <= 0.f)
    {
        // No mix: whatever was on the track goes at once.
        EndEntry(track.fadingOut, true, offsetSeconds);
        track.fadingOut = nullptr;
        EndEntry(previous, isInterrupting, offsetSeconds);
    }
    else if (previous != nullptr)
    {
        EndEntry(track.fadingOut, true, offsetSeconds);
        track.fadingOut = previous;
        track.fadeElapsedSeconds = 0.f;
        previous->next = nullptr;
        previous->wasInterrupted = previous->wasInterrupted || isInterrupting;
    }
    else if (track.fadingOut != nullptr)
    {
        track.fadeElapsedSeconds = 0.f; // cross-fade from the entry that was fading to empty
    }
    track.current = entry;
    Push(NotificationKind::START, entry, nullptr, offsetSeconds);
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation& animation, bool loop)
{
    TORVANE_ASSERT(track >= 0 && track < TrackCount(), "track index out of range");
    Track& t = tracks[static_cast<std::size_t>(track)];
    DropQueue(t);
    TrackEntry* entry = Obtain(track, animation, loop);
    StartEntry(t, entry, 0.f, true);
    Drain();
    return entry;
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view animationName, bool loop)
{
    const Animation* animation = data->FindAnimation(animationName);
    if (animation == nullptr)
    {
        WarnMissingAnimationOnce(animationName, "play", track);
        return nullptr;
    }
    return SetAnimation(track, *animation, loop);
}

double AnimationState::StartThreshold(const TrackEntry& previous, float delaySeconds) const
{
    const double end = previous.AnimationEnd();
    double base = end;
    if (previous.isLooping && end > 0.0)
        base = (std::floor(previous.trackTime / end) + 1.0) * end;
    return base + delaySeconds;
}

TrackEntry* AnimationState::AddAnimation(int track, const Animation& animation, bool loop, float delaySeconds)
{
    TORVANE_ASSERT(track >= 0 && track < TrackCount(), "track index out of range");
    TORVANE_ASSERT(std::isfinite(delaySeconds), "queue delay must be finite");
    Track& t = tracks[static_cast<std::size_t>(track)];
    TrackEntry* entry = Obtain(track, animation, loop);
    entry->delaySeconds = std::max(0.f, delaySeconds);
    if (t.current == nullptr)
    {
        StartEntry(t, entry, 0.f, true);
    }
    else
    {
        TrackEntry* last = t.current;
        while (last->next != nullptr)
            last = last->next;
        last->next = entry;
        if (last == t.current)
            entry->startAfterSeconds = StartThreshold(*t.current, entry->delaySeconds);
    }
    Drain();
    return entry;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view animationName, bool loop,
                                         float delaySeconds)
{
    const Animation* animation = data->FindAnimation(animationName);
    if (animation == nullptr)
    {
        WarnMissingAnimationOnce(animationName, "queue", track);
        return nullptr;
    }
    return AddAnimation(track, *animation, loop, delaySeconds);
}

void AnimationState::SetEmptyAnimation(int track, float mixDurationSeconds)
{
    TORVANE_ASSERT(track >= 0 && track < TrackCount(), "track index out of range");
    TORVANE_ASSERT(std::isfinite(mixDurationSeconds), "mix duration must be finite");
    Track& t = tracks[static_cast<std::size_t>(track)];
    DropQueue(t);
    if (t.current != nullptr)
    {
        if (mixDurationSeconds > 0.f)
        {
            EndEntry(t.fadingOut, true, 0.f);
            t.current->wasInterrupted = true; // a fading entry says nothing more
            t.fadingOut = t.current;
            t.fadeElapsedSeconds = 0.f;
            t.emptyFadeSeconds = mixDurationSeconds;
        }
        else
        {
            EndEntry(t.current, true, 0.f);
        }
        t.current = nullptr;
    }
    else if (mixDurationSeconds <= 0.f && t.fadingOut != nullptr)
    {
        EndEntry(t.fadingOut, true, 0.f);
        t.fadingOut = nullptr;
    }
    Drain();
}

void AnimationState::ClearTrack(int track)
{
    TORVANE_ASSERT(track >= 0 && track < TrackCount(), "track index out of range");
    Track& t = tracks[static_cast<std::size_t>(track)];
    DropQueue(t);
    EndEntry(t.current, true, 0.f);
    EndEntry(t.fadingOut, true, 0.f);
    t.current = nullptr;
    t.fadingOut = nullptr;
    Drain();
}

void AnimationState::ClearTracks()
{
    for (int i = 0; i < TrackCount(); ++i)
        ClearTrack(i);
}

void AnimationState::SetTimeScale(float scale)
{
    TORVANE_ASSERT(std::isfinite(scale) && scale >= 0.f, "time scale must be finite and >= 0");
    timeScale = scale;
}

void AnimationState::SetDefaultMixSeconds(float seconds)
{
    TORVANE_ASSERT(std::isfinite(seconds) && seconds >= 0.f, "mix duration must be finite and >= 0");
    defaultMixSeconds = seconds;
}

void AnimationState::AddListener(AnimationListener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void AnimationState::RemoveListener(AnimationListener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    // While delivering, leave a hole so the listeners after it are not skipped; Drain() closes it.
    if (isDraining)
        *it = nullptr;
    else
        listeners.erase(it);
}

void AnimationState::CollectCrossings(TrackEntry& entry, double from, double to, double startOffsetSeconds,
                                      double secondsPerTrackSecond)
{
    const Animation& animation = *entry.animation;
    const auto& events = animation.Events();
    const double end = animation.DurationSeconds();
    const bool isFirst = !entry.hasAdvanced;
    auto crosses = [from, to, isFirst](double at)
    { return (at > from || (isFirst && at >= from)) && at <= to; };
    auto offsetOf = [&](double at) { return startOffsetSeconds + (at - from) * secondsPerTrackSecond; };

    if (entry.isLooping && end > 0.0)
    {
        const auto firstLoop = static_cast<std::int64_t>(std::floor(from / end));
        const auto lastLoop = static_cast<std::int64_t>(std::floor(to / end));
        for (std::int64_t loop = firstLoop; loop <= lastLoop; ++loop)
        {
            const double base = static_cast<double>(loop) * end;
            for (const Event& event : events)
            {
                const double at = base + event.timeSeconds;
                if (crosses(at))
                    Push(NotificationKind::EVENT, &entry, &event, offsetOf(at));
            }
            const double loopEnd = base + end;
            if (loopEnd > from && loopEnd <= to)
                Push(NotificationKind::COMPLETE, &entry, nullptr, offsetOf(loopEnd));
        }
        return;
    }

    const double clampedTo = std::min(to, end);
    for (const Event& event : events)
    {
        const double at = event.timeSeconds;
        if ((at > from || (isFirst && at >= from)) && at <= clampedTo)
            Push(NotificationKind::EVENT, &entry, &event, offsetOf(at));
    }
    if (crosses(end))
        Push(NotificationKind::COMPLETE, &entry, nullptr, offsetOf(end));
}

void AnimationState::Update(float deltaSeconds)
{
    TORVANE_ASSERT(std::isfinite(deltaSeconds) && deltaSeconds >= 0.f,
                   "animation delta must be finite and >= 0");
    TORVANE_ASSERT(!isUpdating && !isDraining, "AnimationState::Update called from inside a listener");
    isUpdating = true;
    const float stateDelta = deltaSeconds * timeScale;

    for (Track& track : tracks)
    {
        // The entry fading out keeps playing (silently) until its fade is done.
        if (track.fadingOut != nullptr && stateDelta > 0.f)
        {
            TrackEntry& fading = *track.fadingOut;
            const float before = track.fadeElapsedSeconds;
            track.fadeElapsedSeconds += stateDelta;
            fading.trackTime += static_cast<double>(stateDelta) * fading.timeScale;
            const float fadeLength = track.FadeDurationSeconds();
            if (track.fadeElapsedSeconds >= fadeLength)
            {
                EndEntry(track.fadingOut, false, std::max(0.f, fadeLength - before));
                track.fadingOut = nullptr;
            }
        }

        double remaining = stateDelta;
        double offset = 0.0;
        while (track.current != nullptr && remaining > 0.0)
        {
            TrackEntry& entry = *track.current;
            if (entry.timeScale <= 0.f)
                break;
            const double from = entry.trackTime;
            const double to = from + remaining * entry.timeScale;
            const double secondsPerTrackSecond = 1.0 / entry.timeScale;
            TrackEntry* next = entry.next;
            if (next != nullptr && to >= next->startAfterSeconds)
            {
                const double switchAt = std::max(from, next->startAfterSeconds);
                CollectCrossings(entry, from, switchAt, offset, secondsPerTrackSecond);
                entry.trackTime = switchAt;
                entry.hasAdvanced = true;
                const double used = (switchAt - from) * secondsPerTrackSecond;
                remaining = std::max(0.0, remaining - used);
                offset += used;
                entry.next = nullptr;
                StartEntry(track, next, offset, false);
                if (track.fadingOut == &entry)
                    track.fadeElapsedSeconds =
                        static_cast<float>(remaining); // the fade runs over the leftover too
                if (next->next != nullptr)
                    next->next->startAfterSeconds = StartThreshold(*next, next->next->delaySeconds);
                // With nothing left over, the new entry's first update (which includes its start) is the next
                // one.
                continue;
            }
            CollectCrossings(entry, from, to, offset, secondsPerTrackSecond);
            entry.trackTime = to;
            entry.hasAdvanced = true;
            break;
        }
    }

    if (pending.size() > 1)
        std::sort(pending.begin(), pending.end(),
              [](const Notification& a, const Notification& b)
              {
                  if (a.offsetSeconds != b.offsetSeconds)
                      return a.offsetSeconds < b.offsetSeconds;
                  if (a.track != b.track)
                      return a.track < b.track;
                  return a.sequence < b.sequence;
              });
    isUpdating = false;
    Drain();
}

void AnimationState::Drain()
{
    if (isDraining || isUpdating || pending.empty())
        return; // with nothing pending there is nothing to deliver, free or tidy
    isDraining = true;
    // Listeners may push more notifications while we deliver; they go to the back and are delivered too.
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        const Notification notification = pending[i];
        Deliver(notification);
        if (notification.kind == NotificationKind::END)
            endedEntries.push_back(notification.entry);
    }
    pending.clear();
    nextSequence = 0;
    for (TrackEntry* entry : endedEntries)
        freeEntries.push_back(entry);
    endedEntries.clear();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
    isDraining = false;
}

void AnimationState::Deliver(const Notification& notification)
{
    TrackEntry& entry = *notification.entry;
    // An entry a listener replaced or cleared says nothing more this update except its end.
    if (entry.wasInterrupted &&
        (notification.kind == NotificationKind::EVENT || notification.kind == NotificationKind::COMPLETE))
        return;
    auto send = [&](AnimationListener* listener)
    {
        switch (notification.kind)
        {
        case NotificationKind::START:
            listener->OnStart(entry);
            break;
        case NotificationKind::EVENT:
            listener->OnEvent(entry, *notification.event);
            break;
        case NotificationKind::COMPLETE:
            listener->OnComplete(entry);
            break;
        case NotificationKind::END:
            listener->OnEnd(entry);
            break;
        }
    };
    if (entry.listener != nullptr)
        send(entry.listener);
    for (std::size_t i = 0; i < listeners.size(); ++i)
    {
        if (listeners[i] != nullptr)
            send(listeners[i]);
    }
}

void AnimationState::Apply(Skeleton& skeleton) const
{
    TORVANE_ASSERT(&skeleton.Data() == data, "animation state applied to a skeleton of other data");
    skeleton.SetBonesToSetupPose();
    ApplyTracks(skeleton, nullptr);
}

void AnimationState::Apply(Skeleton& skeleton, std::span<const int> boneIndices) const
{
    TORVANE_ASSERT(&skeleton.Data() == data, "animation state applied to a skeleton of other data");
    skeleton.SetBonesToSetupPose(boneIndices);
    ApplyTracks(skeleton, &boneIndices);
}

TrackPose AnimationState::PoseOf(const Track& track) const
{
    TrackPose pose;
    float fade = 1.f;
    if (track.fadingOut != nullptr)
    {
        const float length = track.FadeDurationSeconds();
        fade = length > 0.f ? Clamp01(track.fadeElapsedSeconds / length) : 1.f;
        const TrackEntry& fading = *track.fadingOut;
        pose.fading = fading.animation;
        pose.fadingTrackTime = fading.trackTime;
        pose.isFadingLooping = fading.isLooping;
        pose.fadingAlpha = fading.alpha;
        pose.fadingAlphaElsewhere = fading.alpha * (1.f - fade);
    }
    if (track.current != nullptr)
    {
        const TrackEntry& entry = *track.current;
        pose.current = entry.animation;
        pose.currentTrackTime = entry.trackTime;
        pose.isCurrentLooping = entry.isLooping;
        pose.currentAlpha = entry.alpha * (track.fadingOut != nullptr ? fade : 1.f);
    }
    return pose;
}

void AnimationState::ApplyTrackPose(const TrackPose& pose, Skeleton& skeleton, bool areSlotsKeyed,
                                    const std::span<const int>* onlyBones)
{
    if (pose.fading != nullptr)
        pose.fading->ApplyTimelines(skeleton, AnimationTimeOf(*pose.fading, pose.fadingTrackTime, pose.isFadingLooping),
                                    pose.fadingAlpha, pose.fadingAlphaElsewhere, pose.current,
                                    areSlotsKeyed ? SlotKeys::COLORS : SlotKeys::NONE, onlyBones);
    if (pose.current != nullptr)
        pose.current->ApplyTimelines(skeleton,
                                     AnimationTimeOf(*pose.current, pose.currentTrackTime, pose.isCurrentLooping),
                                     pose.currentAlpha, pose.currentAlpha, nullptr,
                                     areSlotsKeyed ? SlotKeys::ALL : SlotKeys::NONE, onlyBones);
}

void AnimationState::ApplyTracks(Skeleton& skeleton, const std::span<const int>* onlyBones) const
{
    // With no bone to pose, a track whose animations key no slot has nothing to lay down.
    const bool isSlotsOnly = onlyBones != nullptr && onlyBones->empty();
    for (const Track& track : tracks)
    {
        if (isSlotsOnly && !(track.current != nullptr && track.current->animation->KeysSlots()) &&
            !(track.fadingOut != nullptr && track.fadingOut->animation->KeysSlots()))
            continue;
        ApplyTrackPose(PoseOf(track), skeleton, true, onlyBones);
    }
}

void AnimationState::CapturePose(std::vector<TrackPose>& out) const
{
    out.resize(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
        out[i] = PoseOf(tracks[i]);
}

void AnimationState::ApplyCaptured(std::span<const TrackPose> captured, Skeleton& skeleton,
                                   std::span<const int> boneIndices)
{
    for (const TrackPose& pose : captured)
        ApplyTrackPose(pose, skeleton, false, &boneIndices);
}

} // namespace engine
