/*
 * Loads skeleton data, runs animated figures for scene objects and builds figure and effect
 * behaviours from JSON templates. Awake takes shared data from a process-wide cache and makes a
 * skeleton and an animation state for the object; Update then moves the tracks on, and LateUpdate
 * turns them into bone transforms. While figures are not drawn, LateUpdate records what the kept
 * bones' pose depends on, and ReadyKeptBones() computes it later if asked. The template readers at
 * the end fill new behaviours from a JsonReader and record bad values as errors on it. They can be
 * looked up by name once RegisterFigureBehaviours() has run.
 */
#include "platform/animation/SkeletonAnimation.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "platform/draw/ColorText.h"
#include "platform/draw/LightningBolt.h"
#include "platform/draw/ParticleEmitter.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace engine
{

namespace
{
// One entry per data folder and skeleton name, so a test that switches data folders never sees the
// figures of another folder. Failed loads are kept too: the message is logged once, not per unit.
struct CachedSkeleton
{
    // Null after a failed load, with the reason in `error`. The data sits on the heap, so its
    // address stays the same when the entry is moved into the map, and behaviours can hold the raw
    // pointer until the cache is cleared.
    std::unique_ptr<SkeletonData> data;
    std::string error;
};

// The map is a function-local static, so it is built on first use and does not depend on the order
// in which globals are initialised.
std::map<std::string, CachedSkeleton, std::less<>>& Cache()
{
    static std::map<std::string, CachedSkeleton, std::less<>> cache;
    return cache;
}

// One switch for the whole process, read at each LateUpdate, so a change takes effect at the next
// one.
bool areFiguresDrawn = true;
} // namespace

void SkeletonAnimation::SetFiguresDrawn(bool areDrawn)
{
    areFiguresDrawn = areDrawn;
}

bool SkeletonAnimation::AreFiguresDrawn()
{
    return areFiguresDrawn;
}

// Live members keep their in-class defaults: no skeleton, no state, no pose listener and no kept
// bones. Whoever set a listener or called KeepBonePosed() on the original must do so again on the
// copy, after its Awake.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Behaviour(), skeletonName(other.skeletonName), skinName(other.skinName), timeScale(other.timeScale),
      isFlipped(other.isFlipped), animationName(other.animationName), isLooping(other.isLooping)
{
}

// Constructor and destructor are defined here because the header only forward-declares Skeleton,
// AnimationState and TrackPose, and the owning members need the complete types to destroy them.
SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

std::unique_ptr<Behaviour> SkeletonAnimation::Clone() const
{
    return std::make_unique<SkeletonAnimation>(*this);
}

// The return type is written engine::Skeleton because inside the class the plain name means this
// method. The method is const yet gives a mutable skeleton, since constness does not pass through
// the unique_ptr.
engine::Skeleton& SkeletonAnimation::Skeleton() const
{
    TORVANE_ASSERT(skeleton != nullptr, "SkeletonAnimation has no skeleton (check HasSkeleton())");
    return *skeleton;
}

AnimationState& SkeletonAnimation::State() const
{
    TORVANE_ASSERT(state != nullptr, "SkeletonAnimation has no skeleton (check HasSkeleton())");
    return *state;
}

const SkeletonData& SkeletonAnimation::Data() const
{
    TORVANE_ASSERT(data != nullptr, "SkeletonAnimation has no skeleton (check HasSkeleton())");
    return *data;
}

const SkeletonData* SkeletonAnimation::LoadData(std::string_view name, std::string* error)
{
    // The overlay folder is part of the key as well, so changing either folder leads to a fresh
    // load. The newlines keep the three parts apart: "a" + "bc" and "ab" + "c" would otherwise
    // give the same key.
    std::string key = fmt::format("{}\n{}\n{}", Assets::GetDataFolder(), Assets::GetOverlayFolder(), name);
    auto it = Cache().find(key);
    if (it == Cache().end())
    {
        CachedSkeleton entry;
        const std::string path = fmt::format("Skeletons/{}.json", name);
        // The tests run from cheapest to dearest, and the first failure sets the message. The path
        // is checked before ReadText(), so an unusable name does not reach the file system.
        if (name.empty())
            entry.error = "no skeleton name given";
        else if (std::string reason; !Assets::IsValidPath(path, &reason))
            entry.error = fmt::format("skeleton name '{}' is not a usable asset path: {}", name, reason);
        else
        {
            AssetText text = Assets::ReadText(path);
            if (!text.IsOk())
                entry.error = text.error;
            else
                entry.data = SkeletonData::Load(text.text, path, entry.error);
        }
        if (!entry.data)
            LogError(fmt::format("skeleton '{}' could not be loaded: {}", name, entry.error));
        // Stored whether or not the load worked. A later call with the same key finds the entry
        // and skips both the file and the log line.
        it = Cache().emplace(std::move(key), std::move(entry)).first;
    }
    // `error` is written only on failure; after a success the caller's string is left as it was.
    if (!it->second.data && error)
        *error = it->second.error;
    return it->second.data.get();
}

void SkeletonAnimation::ClearDataCache()
{
    // Frees the data that live behaviours point to through `data`. Failed entries go too, so a
    // file that was missing earlier is tried again on the next LoadData().
    Cache().clear();
}

void SkeletonAnimation::Awake()
{
    // A second Awake must not replace the skeleton, as references handed out by Skeleton() and
    // State() would dangle. After a failed load the skeleton is still null, so another Awake asks
    // the cache again.
    if (skeleton)
        return;
    data = LoadData(skeletonName);
    if (!data)
        return;
    skeleton = std::make_unique<engine::Skeleton>(*data);
    state = std::make_unique<AnimationState>(*data);
    // Negative, infinite and NaN speeds fall back to 1, while 0 is valid. With timeScale -2 the
    // tracks run at 1, and Update() ignores the -2 as well until the field holds a usable value.
    appliedTimeScale = std::isfinite(timeScale) && timeScale >= 0.f ? timeScale : 1.f;
    state->SetTimeScale(appliedTimeScale);
    // A new Skeleton already wears the default skin, so that case needs no call. An unknown skin
    // logs a warning and leaves the default one on.
    if (!skinName.empty() && skinName != "default")
        SetSkin(skinName);
    if (!animationName.empty())
        state->SetAnimation(0, animationName, isLooping);
    // Poses at once, even while figures are not drawn, so bone positions are valid before the
    // first LateUpdate.
    Pose();
}

bool SkeletonAnimation::SetSkin(std::string_view name)
{
    if (!skeleton)
    {
        LogWarning(fmt::format("{}: no skeleton to wear skin '{}'", Object().Name(), name));
        return false;
    }
    if (name.empty())
        name = "default";
    if (!skeleton->SetSkin(name))
    {
        LogWarning(fmt::format("{}: skeleton '{}' has no skin '{}'", Object().Name(), skeletonName, name));
        return false;
    }
    // Skeleton::SetSkin() keeps the attachment name each slot had, so the slots are reset to show
    // the new skin's set-up attachments. This also undoes tints, draw order and attachments set by
    // hand; game code must set those again after a skin change.
    skeleton->SetSlotsToSetupPose();
    return true;
}

bool SkeletonAnimation::IsFacingLeft() const
{
    // The two mirrorings cancel: isFlipped true with an x scale of -1 gives false, and either one
    // alone gives true. A scale of exactly 0 counts as not mirrored.
    const bool isScaleMirrored = ObjectTransform().LossyScale().x < 0.f;
    return isFlipped != isScaleMirrored;
}

void SkeletonAnimation::SetFlipped(bool shouldFlip)
{
    isFlipped = shouldFlip;
    // Only the skeleton's flag changes here; the bones' world transforms keep the old side until
    // the next world update. Before Awake just the field is stored, and Pose() picks it up.
    if (skeleton)
        skeleton->SetFlipX(IsFacingLeft()); // at once, so reads in the same frame see it
}

void SkeletonAnimation::Update()
{
    if (!state)
        return;
    // The tracks run at `timeScale` when that field changes; game code may also set the state's
    // own time scale directly (a slowed or frozen unit), which then stands until the field changes.
    if (std::isfinite(timeScale) && timeScale >= 0.f && timeScale != appliedTimeScale)
    {
        // The comparison is with the value last passed on, not with the state's current speed. If
        // the field is 1 and game code sets the state to 0, the figure stays frozen while the
        // field stays 1; changing the field to 2 makes the state run at 2.
        state->SetTimeScale(timeScale);
        appliedTimeScale = timeScale;
    }
    state->Update(Time::FrameTime());
}

void SkeletonAnimation::LateUpdate()
{
    if (areFiguresDrawn)
        Pose();
    else
        PoseKeptBones();
}

void SkeletonAnimation::KeepBonePosed(int boneIndex)
{
    if (!skeleton || boneIndex < 0 || boneIndex >= skeleton->BoneCount())
        return;
    // The first call makes a mask of zeros. The bone count does not change, so later calls leave
    // the size and the marks already set alone.
    keptBoneMask.resize(static_cast<std::size_t>(skeleton->BoneCount()), 0);
    // Walks up to the root, whose parent index of -1 ends the loop. If bone 5 hangs on 2 and 2 on
    // root 0, then 5, 2 and 0 are marked.
    for (int b = boneIndex; b >= 0; b = skeleton->GetBone(b).ParentIndex())
        keptBoneMask[static_cast<std::size_t>(b)] = 1;
    // Rebuilding the list from the mask makes it ascending and free of duplicates, with parents
    // included, as the listed-bones form of UpdateWorldTransform() requires. Keeping 3 (child of
    // 0) after 5 gives 0, 2, 3, 5.
    keptBones.clear();
    for (std::size_t b = 0; b < keptBoneMask.size(); ++b)
        if (keptBoneMask[b] != 0)
            keptBones.push_back(static_cast<int>(b));
}

void SkeletonAnimation::Pose()
{
    if (!skeleton)
        return;
    state->Apply(*skeleton);
    // The listener runs after the tracks so they cannot overwrite its bone changes, and before the
    // world update so those changes reach the child bones.
    if (poseListener)
        poseListener->OnAnimationsApplied(*this);
    PlaceSkeleton();
    skeleton->UpdateWorldTransform();
    isFullyPosed = true;
    // A pose recorded earlier is now out of date; working it out later would overwrite the kept
    // bones with older values.
    isDeferredPosePending = false;
}

void SkeletonAnimation::PoseKeptBones()
{
    if (!skeleton)
        return;
    // Cleared before the early return below, so the flag is right even when no bones are kept.
    isFullyPosed = false;
    // Slots are left alone too: what animations key on them (the arrow in the hand, the weapon's
    // trail) is only for the eye; the slots the rules read are those code sets.
    if (keptBones.empty())
        return;
    // Keep what the pose of the kept bones would use now; ReadyKeptBones() works it out on demand.
    state->CapturePose(deferredTracks);
    // A recording that nobody read is simply replaced, so the counts start again from zero at each
    // LateUpdate.
    deferredOverlayCount = 0;
    deferredRotationCount = 0;
    if (poseListener)
    {
        // While this is set, ApplyOverPose() and SetBoneRotationOverPose() store their arguments
        // instead of touching bones. A listener that changed the skeleton directly would have its
        // change lost when ReadyKeptBones() resets the kept bones.
        isDeferringPose = true;
        poseListener->OnAnimationsApplied(*this);
        isDeferringPose = false;
    }
    // Read after the listener, as in Pose(), and copied because the object may move before the
    // bones are read.
    const Transform& t = ObjectTransform();
    const Vec3 position = t.Position();
    const Vec3 scale = t.LossyScale();
    deferredX = position.x;
    deferredY = position.y;
    deferredScaleX = std::fabs(scale.x);
    deferredScaleY = std::fabs(scale.y);
    isDeferredFlipped = isFlipped != (scale.x < 0.f); // IsFacingLeft() of the same scale
    isDeferredPosePending = true;
}

void SkeletonAnimation::ReadyKeptBones()
{
    // Makes repeated calls cheap: the first read after a LateUpdate does the work and the rest
    // return here.
    if (!isDeferredPosePending)
        return;
    isDeferredPosePending = false;
    // The steps of a pose in the order Pose() takes them, on the kept bones only: each step treats a
    // bone on its own or after its parent, so these come out with the very numbers of a full pose
    // made at that LateUpdate. The skeleton's own place is put back afterwards: it is the figure's now.
    const float x = skeleton->X(), y = skeleton->Y();
    const float scaleX = skeleton->ScaleX(), scaleY = skeleton->ScaleY();
    const bool flipped = skeleton->IsFlippedX();
    // The bones still hold the last pose worked out, so they go back to set-up first; otherwise
    // values that no captured track sets would carry over.
    skeleton->SetBonesToSetupPose(keptBones);
    AnimationState::ApplyCaptured(deferredTracks, *skeleton, keptBones);
    for (int i = 0; i < deferredOverlayCount; ++i)
        deferredOverlays[i].animation->Apply(*skeleton, deferredOverlays[i].timeSeconds, false, 1.f, keptBones,
                                              SlotKeys::NONE);
    // Turns come after all the overlays, so a turned bone keeps the listener's angle even where an
    // overlay also keys its rotation.
    for (int i = 0; i < deferredRotationCount; ++i)
        skeleton->GetBone(deferredRotations[i].bone).SetRotationDegrees(deferredRotations[i].degrees);
    skeleton->SetPosition(deferredX, deferredY);
    skeleton->SetScale(deferredScaleX, deferredScaleY);
    skeleton->SetFlipX(isDeferredFlipped);
    skeleton->UpdateWorldTransform(keptBones);
    // Restoring the place does not disturb the result: these setters leave the world transforms
    // alone, so the kept bones stay where the recorded place put them.
    skeleton->SetPosition(x, y);
    skeleton->SetScale(scaleX, scaleY);
    skeleton->SetFlipX(flipped);
}

void SkeletonAnimation::ApplyOverPose(const Animation& animation, float timeSeconds)
{
    if (!skeleton)
        return;
    // During Pose() the animation is laid on straight away, slots included. During a deferred pose
    // it is only noted down.
    if (!isDeferringPose)
    {
        animation.Apply(*skeleton, timeSeconds, false, 1.f);
        return;
    }
    // The bones change when the pose is worked out; the slots are left alone (PoseKeptBones()).
    TORVANE_ASSERT(deferredOverlayCount < MAX_DEFERRED_CHANGES, "too many animations laid over one pose");
    // Stores the pointer, not a copy, so the animation must still exist when ReadyKeptBones()
    // runs. The array holds four entries; where the assert does not stop the program, a fifth is
    // dropped rather than written past the end.
    if (deferredOverlayCount < MAX_DEFERRED_CHANGES)
        deferredOverlays[deferredOverlayCount++] = {&animation, timeSeconds};
}

void SkeletonAnimation::SetBoneRotationOverPose(int boneIndex, float degrees)
{
    // An index of -1, as from a failed bone lookup, is ignored, so a listener need not test for
    // it.
    if (!skeleton || boneIndex < 0 || boneIndex >= skeleton->BoneCount())
        return;
    if (!isDeferringPose)
    {
        skeleton->GetBone(boneIndex).SetRotationDegrees(degrees);
        return;
    }
    TORVANE_ASSERT(deferredRotationCount < MAX_DEFERRED_CHANGES, "too many bones turned over one pose");
    if (deferredRotationCount < MAX_DEFERRED_CHANGES)
        deferredRotations[deferredRotationCount++] = {boneIndex, degrees};
}

// Gives the skeleton the object's x, y and scale; its z and rotation are not used. An x scale of
// -2 on an unflipped figure becomes scale 2 with the flip on.
void SkeletonAnimation::PlaceSkeleton()
{
    const Transform& t = ObjectTransform();
    const Vec3 position = t.Position();
    const Vec3 scale = t.LossyScale();
    skeleton->SetPosition(position.x, position.y);
    // The flip carries the mirroring; the scale stays positive so widths and radii stay positive too.
    skeleton->SetScale(std::fabs(scale.x), std::fabs(scale.y));
    skeleton->SetFlipX(IsFacingLeft());
}

// template readers

namespace
{

void ReadDrawable(JsonReader& r, Drawable& d)
{
    // The fallback is the name of the layer the drawable already has, so a template without the
    // key keeps the behaviour's own default.
    const std::string layer = r.String("sortingLayer", SortingLayers::NameOf(d.sortingLayer));
    const int index = SortingLayers::IndexOf(layer);
    if (index < 0)
        r.AddError("sortingLayer",
                   fmt::format("unknown sorting layer '{}' (expected Background, Middleground, "
                               "Stage, Foreground or Overlay)",
                               layer));
    else
        d.sortingLayer = index;
    d.orderInLayer = r.Int("orderInLayer", d.orderInLayer);
}

void RequireAtLeast(JsonReader& r, std::string_view key, float value, float minimum)
{
    // Written as a negated >= so that NaN, which fails every comparison, is reported too. The
    // value itself is not clamped.
    if (!(value >= minimum))
        r.AddError(key, fmt::format("expected a number >= {}, got {}", minimum, value));
}

std::unique_ptr<Behaviour> MakeSkeletonAnimation(JsonReader& r)
{
    auto b = std::make_unique<SkeletonAnimation>();
    b->skeletonName = r.RequireString("skeletonName");
    b->skinName = r.String("skinName", "");
    b->timeScale = r.Float("timeScale", b->timeScale);
    b->isFlipped = r.Bool("isFlipped", b->isFlipped);
    b->animationName = r.String("animationName", "");
    b->isLooping = r.Bool("isLooping", b->isLooping);
    RequireAtLeast(r, "timeScale", b->timeScale, 0.f);
    // The path is tested first and the load is tried only if it passes, so a bad name yields one
    // error, not two. A successful load stays in the cache, where Awake finds it without reading
    // the file again.
    if (std::string reason; !b->skeletonName.empty() &&
                            !Assets::IsValidPath(fmt::format("Skeletons/{}.json", b->skeletonName), &reason))
        r.AddError("skeletonName",
                   fmt::format("'{}' is not a usable skeleton name: {}", b->skeletonName, reason));
    else if (std::string error;
             !b->skeletonName.empty() && !SkeletonAnimation::LoadData(b->skeletonName, &error))
        // A template naming a skeleton that does not load is bad data: refuse it at load, not in battle.
        r.AddError("skeletonName", fmt::format("skeleton '{}' did not load: {}", b->skeletonName, error));
    return b;
}

std::unique_ptr<Behaviour> MakeSkeletonRenderer(JsonReader& r)
{
    auto b = std::make_unique<SkeletonRenderer>();
    ReadDrawable(r, *b);
    b->teamColor = ReadColor(r, "teamColor", b->teamColor);
    b->tint = ReadColor(r, "tint", b->tint);
    return b;
}

// The spellings accepted for "shape"; a new ParticleShape value needs a row here before templates
// can name it.
const EnumName<ParticleShape> PARTICLE_SHAPE_NAMES[] = {
    {ParticleShape::DISC, "DISC"},
    {ParticleShape::STREAK, "STREAK"},
};

// Each optional read passes the new emitter's own value as the fallback, so the defaults live in
// ParticleEmitter alone. Range checks follow the reads and do not stop at the first problem, so
// one pass can report several.
std::unique_ptr<Behaviour> MakeParticleEmitter(JsonReader& r)
{
    auto b = std::make_unique<ParticleEmitter>();
    ReadDrawable(r, *b);
    b->capacity = r.Int("capacity", b->capacity);
    b->shouldPlayOnEnable = r.Bool("shouldPlayOnEnable", b->shouldPlayOnEnable);
    b->isLooping = r.Bool("isLooping", b->isLooping);
    b->durationSeconds = r.Float("durationSeconds", b->durationSeconds);
    b->ratePerSecond = r.Float("ratePerSecond", b->ratePerSecond);
    b->lifetimeMinSeconds = r.Float("lifetimeMinSeconds", b->lifetimeMinSeconds);
    b->lifetimeMaxSeconds = r.Float("lifetimeMaxSeconds", b->lifetimeMaxSeconds);
    b->speedMin = r.Float("speedMin", b->speedMin);
    b->speedMax = r.Float("speedMax", b->speedMax);
    b->directionDegrees = r.Float("directionDegrees", b->directionDegrees);
    b->coneDegrees = r.Float("coneDegrees", b->coneDegrees);
    b->spawnRadius = r.Float("spawnRadius", b->spawnRadius);
    b->gravity = r.Vec2("gravity", b->gravity);
    b->drag = r.Float("drag", b->drag);
    b->startSize = r.Float("startSize", b->startSize);
    b->endSize = r.Float("endSize", b->endSize);
    b->shape = r.Enum("shape", std::span(PARTICLE_SHAPE_NAMES), b->shape);
    b->streakSeconds = r.Float("streakSeconds", b->streakSeconds);
    b->isWorldSpace = r.Bool("isWorldSpace", b->isWorldSpace);

    if (b->capacity < 1 || b->capacity > 4096)
        r.AddError("capacity", fmt::format("expected a whole number in [1, 4096], got {}", b->capacity));
    RequireAtLeast(r, "durationSeconds", b->durationSeconds, 0.001f);
    RequireAtLeast(r, "ratePerSecond", b->ratePerSecond, 0.f);
    RequireAtLeast(r, "lifetimeMinSeconds", b->lifetimeMinSeconds, 0.001f);
    // Equal limits are accepted and give a fixed lifetime; the speed check below works the same
    // way.
    if (b->lifetimeMaxSeconds < b->lifetimeMinSeconds)
        r.AddError("lifetimeMaxSeconds", "must not be below lifetimeMinSeconds");
    RequireAtLeast(r, "speedMin", b->speedMin, 0.f);
    if (b->speedMax < b->speedMin)
        r.AddError("speedMax", "must not be below speedMin");
    RequireAtLeast(r, "coneDegrees", b->coneDegrees, 0.f);
    RequireAtLeast(r, "spawnRadius", b->spawnRadius, 0.f);
    RequireAtLeast(r, "drag", b->drag, 0.f);
    RequireAtLeast(r, "startSize", b->startSize, 0.f);
    RequireAtLeast(r, "endSize", b->endSize, 0.f);
    RequireAtLeast(r, "streakSeconds", b->streakSeconds, 0.f);

    // A "bursts" key replaces the default list, even with an empty array; without the key the
    // defaults stay.
    if (r.Has("bursts"))
    {
        b->bursts.clear();
        std::vector<JsonReader> bursts = r.Array("bursts");
        // Too many entries is recorded as an error, but the loop still reads them so that mistakes
        // inside single bursts are reported as well.
        if (bursts.size() > static_cast<std::size_t>(ParticleEmitter::MAX_BURSTS))
            r.AddError("bursts", fmt::format("at most {} bursts", ParticleEmitter::MAX_BURSTS));
        for (JsonReader& br : bursts)
        {
            ParticleBurst burst;
            burst.timeSeconds = br.Float("timeSeconds", 0.f);
            burst.count = br.RequireInt("count");
            RequireAtLeast(br, "timeSeconds", burst.timeSeconds, 0.f);
            if (burst.count < 0)
                br.AddError("count", "a burst cannot have a negative count");
            b->bursts.push_back(burst);
        }
    }
    if (r.Has("colors"))
    {
        b->colors.clear();
        std::vector<JsonReader> keys = r.Array("colors");
        // Unlike bursts, an empty list is refused here: once the key is present, at least one
        // colour is needed.
        if (keys.empty() || keys.size() > static_cast<std::size_t>(ParticleEmitter::MAX_COLOR_KEYS))
            r.AddError("colors",
                       fmt::format("expected 1 to {} colour keys", ParticleEmitter::MAX_COLOR_KEYS));
        // Starting at 0 lets the first key's test also reject negative fractions.
        float previous = 0.f;
        for (JsonReader& kr : keys)
        {
            ParticleColorKey key;
            key.lifeFraction = kr.RequireFloat("lifeFraction");
            key.color = ReadColor(kr, "color", Color::White());
            if (key.lifeFraction < previous || key.lifeFraction > 1.f)
                kr.AddError("lifeFraction", "keys need rising life fractions in [0, 1]");
            // Moves on even after a bad key, so each key is compared with its direct neighbour:
            // 0.5, 0.2, 0.3 reports only 0.2. Equal neighbours such as 0.5, 0.5 pass.
            previous = key.lifeFraction;
            b->colors.push_back(key);
        }
    }
    return b;
}

std::unique_ptr<Behaviour> MakeLightningBolt(JsonReader& r)
{
    auto b = std::make_unique<LightningBolt>();
    ReadDrawable(r, *b);
    b->from = r.Vec2("from", b->from);
    b->to = r.Vec2("to", b->to);
    b->segmentCount = r.Int("segmentCount", b->segmentCount);
    b->jitterWorld = r.Float("jitterWorld", b->jitterWorld);
    b->jitterPerSecond = r.Float("jitterPerSecond", b->jitterPerSecond);
    b->lifetimeSeconds = r.Float("lifetimeSeconds", b->lifetimeSeconds);
    b->width = r.Float("width", b->width);
    b->glowWidth = r.Float("glowWidth", b->glowWidth);
    b->color = ReadColor(r, "color", b->color);
    b->glowColor = ReadColor(r, "glowColor", b->glowColor);
    b->shouldStrikeOnEnable = r.Bool("shouldStrikeOnEnable", b->shouldStrikeOnEnable);
    // The upper limit comes from LightningBolt itself, so the check and its message follow if that
    // constant changes.
    if (b->segmentCount < 1 || b->segmentCount > LightningBolt::MAX_SEGMENTS)
        r.AddError("segmentCount", fmt::format("expected a whole number in [1, {}], got {}",
                                               LightningBolt::MAX_SEGMENTS, b->segmentCount));
    RequireAtLeast(r, "jitterWorld", b->jitterWorld, 0.f);
    RequireAtLeast(r, "jitterPerSecond", b->jitterPerSecond, 0.f);
    RequireAtLeast(r, "lifetimeSeconds", b->lifetimeSeconds, 0.f);
    RequireAtLeast(r, "width", b->width, 0.f);
    RequireAtLeast(r, "glowWidth", b->glowWidth, 0.f);
    return b;
}
} // namespace

void RegisterFigureBehaviours()
{
    // This one name stands for all four, as they are registered together; a behaviour added to the
    // list below needs no test of its own.
    if (BehaviourRegistry::Find("SkeletonAnimation"))
        return;
    BehaviourRegistry::Register("SkeletonAnimation", &MakeSkeletonAnimation);
    BehaviourRegistry::Register("SkeletonRenderer", &MakeSkeletonRenderer);
    BehaviourRegistry::Register("ParticleEmitter", &MakeParticleEmitter);
    BehaviourRegistry::Register("LightningBolt", &MakeLightningBolt);
}

} // namespace engine
