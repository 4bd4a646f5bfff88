#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Skeleton;
class SkeletonData;
struct EventData;

/// How a value moves from one key to the next.
enum class CurveKind
{
    LINEAR,
    STEPPED, // holds the key's value until the next key
    BEZIER,  // cubic ease through (0,0), (cx1,cy1), (cx2,cy2), (1,1); x is time, y is progress
};

/// The interpolation from a key to the following one.
struct Curve
{
    CurveKind kind = CurveKind::LINEAR;
    float cx1 = 0.f; // control points; cx1 and cx2 lie in [0, 1] so time stays monotonic
    float cy1 = 0.f;
    float cx2 = 1.f;
    float cy2 = 1.f;

    /// Progress in [0, 1] (bezier may overshoot) for a time fraction `t` in [0, 1] between two keys.
    float Evaluate(float t) const;
};

/// Which slot keys an apply lays down besides the bone keys.
enum class SlotKeys
{
    NONE,    ///< bones only
    COLORS,  ///< colours, not attachments (a track fading out)
    ALL,     ///< colours and attachments
};

/// What a bone timeline changes. Values are relative to the bone's set-up pose:
/// rotate adds degrees, translate adds to x/y, scale multiplies scaleX/scaleY.
enum class BoneTimelineKind
{
    ROTATE,
    TRANSLATE,
    SCALE,
};

/// One key of a bone timeline. `a` is the angle (ROTATE) or x; `b` is y (unused by ROTATE).
struct BoneKey
{
    float timeSeconds = 0.f;
    float a = 0.f;
    float b = 0.f;
    Curve curve; // towards the next key
};

/// The keys of one bone for one kind of change.
struct BoneTimeline
{
    int bone = 0;
    BoneTimelineKind kind = BoneTimelineKind::ROTATE;
    std::vector<BoneKey> keys; // at least one, times non-decreasing
};

/// One key of an attachment timeline: from `timeSeconds` on, the slot shows this attachment.
struct AttachmentKey
{
    float timeSeconds = 0.f;
    int nameIndex = -1; // index into the slot's SlotData::attachmentNames, -1 shows nothing
};

/// Which attachment a slot shows over time.
struct AttachmentTimeline
{
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

/// One key of a colour timeline: the slot tint at `timeSeconds`, eased towards the next key.
struct ColorKey
{
    float timeSeconds = 0.f;
    Color color;
    Curve curve;
};

/// A slot's tint over time.
struct ColorTimeline
{
    int slot = 0;
    std::vector<ColorKey> keys;
};

/// An event key: raised when playback crosses `timeSeconds`. Values start from the event
/// definition's defaults and may be overridden per key.
struct Event
{
    const EventData* data = nullptr; // owned by the SkeletonData
    float timeSeconds = 0.f;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;

    /// The event's name, e.g. "Hit".
    const std::string& Name() const;
};

/// A named set of timelines over a duration. Immutable once built; owned by its SkeletonData,
/// or by the caller for a reduced copy made with CopyWithBoneTimelines().
class Animation
{
public:
    /// An animation with no timelines, for a skeleton made from `skeletonData` (which must outlive it).
    Animation(const SkeletonData& skeletonData, std::string name, float durationSeconds);

    /// The animation's name, e.g. "Run".
    const std::string& Name() const { return name; }
    /// Whether the animation is called `other`: the test game code asks many times a frame, so the
    /// usual mismatches (length, first or last letter) are told apart before any full compare.
    bool IsNamed(std::string_view other) const
    {
        return other.size() == name.size() &&
               (other.empty() || (other.front() == name.front() && other.back() == name.back() &&
                                  other == std::string_view(name)));
    }
    /// Length of one play-through; loops wrap at this time.
    float DurationSeconds() const { return durationSeconds; }
    /// The skeleton data whose bone and slot indices the timelines use.
    const SkeletonData& Data() const { return *skeletonData; }

    // timelines (read by tools and tests; the loader fills them)
    /// Bone rotate, translate and scale timelines.
    const std::vector<BoneTimeline>& BoneTimelines() const { return boneTimelines; }
    /// Slot attachment timelines.
    const std::vector<AttachmentTimeline>& AttachmentTimelines() const { return attachmentTimelines; }
    /// Slot colour timelines.
    const std::vector<ColorTimeline>& ColorTimelines() const { return colorTimelines; }
    /// Event keys sorted by time (stable for keys at the same time).
    const std::vector<Event>& Events() const { return events; }
    /// True when some timeline of this animation keys the bone.
    bool HasBoneTimeline(int boneIndex) const;
    /// True for the animations of a SkeletonData (the ones FindAnimation gives), false for copies
    /// made in code.
    bool IsOwnedByData() const { return isOwnedByData; }
    /// True when the animation keys a slot's attachment or colour.
    bool KeysSlots() const { return !attachmentTimelines.empty() || !colorTimelines.empty(); }

    /// Poses `skeleton` at `timeSeconds` (wrapped into the duration when `loop`, else clamped to
    /// [0, duration]). Only bones and slots this animation keys are touched. Each keyed bone value
    /// moves from its current value towards the sampled one by `alpha` in [0, 1] (1 replaces it;
    /// rotations take the short way round); colours blend the same way; attachment keys apply
    /// whenever alpha > 0. Does not update world transforms. Allocates nothing.
    /// Precondition: the skeleton was made from this animation's SkeletonData.
    void Apply(Skeleton& skeleton, float timeSeconds, bool loop, float alpha) const;
    /// The same for the listed bones only (ascending indices) and the slot keys asked for.
    void Apply(Skeleton& skeleton, float timeSeconds, bool loop, float alpha, std::span<const int> onlyBones,
               SlotKeys slots = SlotKeys::ALL) const;

    /// Builds a new animation named `newName` with the same duration, holding copies of only the
    /// bone rotate, translate and scale timelines whose bone name passes `shouldKeepBone`. Attachment,
    /// colour and event timelines are not copied. The caller owns the result; it refers to the same
    /// SkeletonData, which must outlive it.
    std::unique_ptr<Animation>
    CopyWithBoneTimelines(std::string newName,
                          const std::function<bool(std::string_view)>& shouldKeepBone) const;

    /// The same, keeping bones whose name contains any of `nameFragments` (case-sensitive), e.g.
    /// {"arm"} to build "RunWithOnlyArms" from a run.
    std::unique_ptr<Animation> CopyWithBonesNamed(std::string newName,
                                                  std::span<const std::string_view> nameFragments) const;

private:
    friend class SkeletonDataLoader;
    friend class AnimationState;

    /// Apply() for the animation state. Values `other` also keys blend by `alpha`, the rest by
    /// `alphaElsewhere` (a fading entry under the one replacing it); `other` may be null.
    /// A track that is fading out leaves attachments alone (SlotKeys::COLORS).
    /// With `onlyBones` (ascending bone indices), only those bones are keyed.
    void ApplyTimelines(Skeleton& skeleton, float animationSeconds, float alpha, float alphaElsewhere,
                        const Animation* other, SlotKeys slots,
                        const std::span<const int>* onlyBones = nullptr) const;
    void ApplyBoneTimeline(const BoneTimeline& timeline, Skeleton& skeleton, float t, float alphaShared,
                           float alphaElsewhere, const Animation* other) const;
    /// Rebuilds the keyed-bone and keyed-slot masks after the timelines change.
    void IndexKeyedParts();
    bool KeysSlotColor(int slotIndex) const;

    const SkeletonData* skeletonData; // not owned
    std::string name;
    float durationSeconds = 0.f;
    std::vector<BoneTimeline> boneTimelines;
    std::vector<AttachmentTimeline> attachmentTimelines;
    std::vector<ColorTimeline> colorTimelines;
    std::vector<Event> events;
    std::vector<unsigned char> keyedBones;      // [bone] 1 when a bone timeline keys it
    std::vector<unsigned char> keyedSlotColors; // [slot] 1 when a colour timeline keys it
    bool isOwnedByData = false;                 // set by the loader
    std::vector<int> timelinesByBone;           // bone timeline indices grouped by bone, in order
    std::vector<int> firstTimelineOfBone;       // [bone] start in timelinesByBone; [bone count] its end
};

} // namespace engine
