// Sampling: a timeline's keys are sorted by time. Before the first key the first key's value holds,
// after the last key the last value holds. Between key k and k+1 the fraction
// f = (t - time_k) / (time_k+1 - time_k) goes through key k's curve. A bezier curve is the cubic
// through (0,0), (cx1,cy1), (cx2,cy2), (1,1): with cx1, cx2 in [0, 1] its x(s) is monotonic, so the
// parameter s for x(s) = f is found by bisection and y(s) is the progress.
//
// Mixing: Apply moves each keyed value from the skeleton's current value towards the sampled one by
// alpha, so tracks laid over each other blend in order. Rotations blend the short way round.

#include "platform/animation/Animation.h"

#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

float BezierAxis(float s, float p1, float p2)
{
    const float inv = 1.f - s;
    return 3.f * inv * inv * s * p1 + 3.f * inv * s * s * p2 + s * s * s;
}

/// d/ds of `BezierAxis`.
float BezierSlope(float s, float p1, float p2)
{
    const float inv = 1.f - s;
    return 3.f * inv * inv * p1 + 6.f * inv * s * (p2 - p1) + 3.f * s * s * (1.f - p2);
}

/// Index of the last key whose time is <= t, or -1 when t is before the first key.
template <typename Key> int FindKey(const std::vector<Key>& keys, float t)
{
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Key& key) { return time < key.timeSeconds; });
    return static_cast<int>(it - keys.begin()) - 1;
}

/// Key index and eased fraction towards the next key for time t.
template <typename Key> void Locate(const std::vector<Key>& keys, float t, int& index, float& progress)
{
    index = FindKey(keys, t);
    progress = 0.f;
    if (index < 0)
    {
        index = 0;
        return;
    }
    if (index + 1 >= static_cast<int>(keys.size()))
        return;
    const Key& key = keys[static_cast<std::size_t>(index)];
    const Key& next = keys[static_cast<std::size_t>(index) + 1];
    const float span = next.timeSeconds - key.timeSeconds;
    if (span <= 0.f)
        return;
    progress = key.curve.Evaluate((t - key.timeSeconds) / span);
}

float MixAngle(float fromDegrees, float toDegrees, float alpha)
{
    if (alpha >= 1.f)
        return toDegrees;
    float delta = std::fmod(toDegrees - fromDegrees, 360.f);
    if (delta > 180.f)
        delta -= 360.f;
    else if (delta < -180.f)
        delta += 360.f;
    return fromDegrees + delta * alpha;
}

} // namespace

float Curve::Evaluate(float t) const
{
    switch (kind)
    {
    case CurveKind::LINEAR:
        return t;
    case CurveKind::STEPPED:
        return 0.f;
    case CurveKind::BEZIER:
        break;
    }
    if (t <= 0.f)
        return 0.f;
    if (t >= 1.f)
        return 1.f;
    // Solve x(s) = t for the curve parameter s: Newton steps from s = t converge in a few
    // iterations on the eases figures use; bisection takes over where the slope is too flat.
    float s = t;
    for (int i = 0; i < 6; ++i)
    {
        const float error = BezierAxis(s, cx1, cx2) - t;
        if (std::fabs(error) < 1e-6f)
            return BezierAxis(s, cy1, cy2);
        const float slope = BezierSlope(s, cx1, cx2);
        if (std::fabs(slope) < 1e-4f)
            break;
        s -= error / slope;
        if (s < 0.f || s > 1.f)
            break;
    }
    float lo = 0.f;
    float hi = 1.f;
    for (int i = 0; i < 24; ++i)
    {
        s = 0.5f * (lo + hi);
        if (BezierAxis(s, cx1, cx2) < t)
            lo = s;
        else
            hi = s;
    }
    return BezierAxis(s, cy1, cy2);
}

const std::string& Event::Name() const
{
    return data->name;
}

Animation::Animation(const SkeletonData& skeletonData_, std::string name_, float durationSeconds_)
    : skeletonData(&skeletonData_), name(std::move(name_)), durationSeconds(durationSeconds_)
{
    IndexKeyedParts();
}

bool Animation::HasBoneTimeline(int boneIndex) const
{
    return boneIndex >= 0 && boneIndex < static_cast<int>(keyedBones.size()) &&
           keyedBones[static_cast<std::size_t>(boneIndex)] != 0;
}

bool Animation::KeysSlotColor(int slotIndex) const
{
    return slotIndex >= 0 && slotIndex < static_cast<int>(keyedSlotColors.size()) &&
           keyedSlotColors[static_cast<std::size_t>(slotIndex)] != 0;
}

void Animation::IndexKeyedParts()
{
    keyedBones.assign(skeletonData->Bones().size(), 0);
    keyedSlotColors.assign(skeletonData->Slots().size(), 0);
    for (const BoneTimeline& timeline : boneTimelines)
        keyedBones[static_cast<std::size_t>(timeline.bone)] = 1;
    for (const ColorTimeline& timeline : colorTimelines)
        keyedSlotColors[static_cast<std::size_t>(timeline.slot)] = 1;
    // Each bone's timelines in their own order, so posing a few bones visits only theirs.
    const std::size_t boneCount = skeletonData->Bones().size();
    firstTimelineOfBone.assign(boneCount + 1, 0);
    for (const BoneTimeline& timeline : boneTimelines)
        ++firstTimelineOfBone[static_cast<std::size_t>(timeline.bone) + 1];
    for (std::size_t b = 0; b < boneCount; ++b)
        firstTimelineOfBone[b + 1] += firstTimelineOfBone[b];
    timelinesByBone.assign(boneTimelines.size(), 0);
    std::vector<int> next(firstTimelineOfBone.begin(), firstTimelineOfBone.end() - 1);
    for (std::size_t i = 0; i < boneTimelines.size(); ++i)
        timelinesByBone[static_cast<std::size_t>(next[static_cast<std::size_t>(boneTimelines[i].bone)]++)] =
            static_cast<int>(i);
}

namespace
{
float PlayTime(float timeSeconds, bool loop, float durationSeconds)
{
    float t = timeSeconds;
    if (loop && durationSeconds > 0.f)
    {
        t = std::fmod(t, durationSeconds);
        if (t < 0.f)
            t += durationSeconds;
    }
    else
    {
        t = Clamp(t, 0.f, durationSeconds);
    }
    return t;
}
} // namespace

void Animation::Apply(Skeleton& skeleton, float timeSeconds, bool loop, float alpha) const
{
    ApplyTimelines(skeleton, PlayTime(timeSeconds, loop, durationSeconds), alpha, alpha, nullptr, SlotKeys::ALL);
}

void Animation::Apply(Skeleton& skeleton, float timeSeconds, bool loop, float alpha,
                      std::span<const int> onlyBones, SlotKeys slots) const
{
    ApplyTimelines(skeleton, PlayTime(timeSeconds, loop, durationSeconds), alpha, alpha, nullptr, slots,
                   &onlyBones);
}

void Animation::ApplyBoneTimeline(const BoneTimeline& timeline, Skeleton& skeleton, float t, float alphaShared,
                                  float alphaElsewhere, const Animation* other) const
{
    int index = 0;
    float progress = 0.f;
    Locate(timeline.keys, t, index, progress);
    const BoneKey& key = timeline.keys[static_cast<std::size_t>(index)];
    float valueA = key.a;
    float valueB = key.b;
    if (progress != 0.f)
    {
        const BoneKey& next = timeline.keys[static_cast<std::size_t>(index) + 1];
        valueA = Lerp(key.a, next.a, progress);
        valueB = Lerp(key.b, next.b, progress);
    }
    const float alpha =
        (other != nullptr && other->HasBoneTimeline(timeline.bone)) ? alphaShared : alphaElsewhere;
    if (alpha <= 0.f)
        return;
    Bone& bone = skeleton.GetBone(timeline.bone);
    const BoneData& setup = bone.Data();
    switch (timeline.kind)
    {
    case BoneTimelineKind::ROTATE:
        bone.SetRotationDegrees(MixAngle(bone.RotationDegrees(), setup.rotationDegrees + valueA, alpha));
        break;
    case BoneTimelineKind::TRANSLATE:
        bone.SetPosition(Lerp(bone.X(), setup.x + valueA, alpha), Lerp(bone.Y(), setup.y + valueB, alpha));
        break;
    case BoneTimelineKind::SCALE:
        bone.SetScale(Lerp(bone.ScaleX(), setup.scaleX * valueA, alpha),
                      Lerp(bone.ScaleY(), setup.scaleY * valueB, alpha));
        break;
    }
}

void Animation::ApplyTimelines(Skeleton& skeleton, float t, float alphaShared, float alphaElsewhere,
                               const Animation* other, SlotKeys slots,
                               const std::span<const int>* onlyBones) const
{
    TORVANE_ASSERT(&skeleton.Data() == skeletonData, "animation applied to a skeleton of other data");
    alphaShared = Clamp01(alphaShared);
    alphaElsewhere = Clamp01(alphaElsewhere);
    if (alphaShared <= 0.f && alphaElsewhere <= 0.f)
        return;

    if (onlyBones == nullptr)
    {
        for (const BoneTimeline& timeline : boneTimelines)
            ApplyBoneTimeline(timeline, skeleton, t, alphaShared, alphaElsewhere, other);
    }
    else
    {
        // Bones are independent of each other here, and each keeps its timelines' order: the bones
        // posed come out as they would from the whole list.
        for (int bone : *onlyBones)
        {
            const auto b = static_cast<std::size_t>(bone);
            for (int i = firstTimelineOfBone[b]; i < firstTimelineOfBone[b + 1]; ++i)
                ApplyBoneTimeline(boneTimelines[static_cast<std::size_t>(timelinesByBone[static_cast<std::size_t>(i)])],
                                  skeleton, t, alphaShared, alphaElsewhere, other);
        }
    }

    if (slots == SlotKeys::NONE)
        return;
    for (const ColorTimeline& timeline : colorTimelines)
    {
        const float alpha =
            (other != nullptr && other->KeysSlotColor(timeline.slot)) ? alphaShared : alphaElsewhere;
        if (alpha <= 0.f)
            continue;
        int index = 0;
        float progress = 0.f;
        Locate(timeline.keys, t, index, progress);
        Color sampled = timeline.keys[static_cast<std::size_t>(index)].color;
        if (progress != 0.f)
            sampled = Lerp(sampled, timeline.keys[static_cast<std::size_t>(index) + 1].color, progress);
        Slot& slot = skeleton.GetSlot(timeline.slot);
        slot.SetColor(Lerp(slot.GetColor(), sampled, alpha));
    }

    if (slots != SlotKeys::ALL || alphaShared <= 0.f)
        return;
    for (const AttachmentTimeline& timeline : attachmentTimelines)
    {
        // Before the first key the slot keeps what it shows, so a key at 0.3 s does not flash
        // the set-up attachment off during the first 0.3 s.
        const int index = FindKey(timeline.keys, t);
        if (index < 0)
            continue;
        // The loader checked that some skin offers the name; a skin without it leaves the slot as it is.
        skeleton.SetAttachment(timeline.slot, timeline.keys[static_cast<std::size_t>(index)].nameIndex);
    }
}

std::unique_ptr<Animation>
Animation::CopyWithBoneTimelines(std::string newName,
                                 const std::function<bool(std::string_view)>& shouldKeepBone) const
{
    auto copy = std::make_unique<Animation>(*skeletonData, std::move(newName), durationSeconds);
    const auto& bones = skeletonData->Bones();
    for (const BoneTimeline& timeline : boneTimelines)
    {
        if (shouldKeepBone(bones[static_cast<std::size_t>(timeline.bone)].name))
            copy->boneTimelines.push_back(timeline);
    }
    copy->IndexKeyedParts();
    return copy;
}

std::unique_ptr<Animation>
Animation::CopyWithBonesNamed(std::string newName, std::span<const std::string_view> nameFragments) const
{
    return CopyWithBoneTimelines(std::move(newName),
                                 [nameFragments](std::string_view boneName)
                                 {
                                     return std::any_of(
                                         nameFragments.begin(), nameFragments.end(),
                                         [boneName](std::string_view fragment)
                                         { return boneName.find(fragment) != std::string_view::npos; });
                                 });
}

} // namespace engine
