#pragma once

#include "platform/animation/SkeletonHost.h"
#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Animation;
class AnimationState;
struct TrackPose;
class Skeleton;
class SkeletonAnimation;
class SkeletonData;

/// Hears when a SkeletonAnimation has laid its animations over the skeleton, before the world
/// transforms are computed: the place for game code that sets a bone by hand (the bow arm's aim).
/// It changes bones through SkeletonAnimation::ApplyOverPose and SetBoneRotationOverPose, so that a
/// pose worked out later (a figure not drawn) has them too.
class SkeletonPoseListener
{
public:
    virtual ~SkeletonPoseListener() = default;
    /// The tracks were just applied to `animation.Skeleton()`; bone changes made here show this frame.
    virtual void OnAnimationsApplied(SkeletonAnimation& animation) = 0;
};

/// The animated skeleton of a scene object: one Skeleton and one AnimationState for the SkeletonData
/// named by "skeletonName".
///
/// Frame order:
///   Update      advances the animation state by the frame time × `timeScale`; animation events
///               ("Hit", "Mine", "Sound") are delivered here, to listeners added on State().
///   LateUpdate  Pose(): applies the tracks to the skeleton, calls the pose listener, then places
///               the skeleton at the object's world position, scale and flip and computes the world
///               transforms. Game code that sets bones by hand after that (in its own LateUpdate
///               running later, e.g. a behaviour added after this one) must call
///               Skeleton().UpdateWorldTransform() itself; the pose listener avoids that.
///               While nothing draws figures (SetFiguresDrawn(false): a headless battle), nothing
///               is posed: what the pose of the bones kept for the rules (KeepBonePosed) would use
///               is kept, to be worked out when they are read (ReadyKeptBones), and each kept bone
///               then ends exactly where a full pose at LateUpdate would have put it. Slots do not
///               follow their animations' keys meanwhile (those are only for the eye; the slots
///               the rules read are the ones game code sets).
///
/// Bone world positions are in world units once posed (the object's position and scale are folded in;
/// its rotation is not: figures stand upright).
///
/// Skeleton data is loaded once per name from "Skeletons/<name>.json" in the data folder and shared
/// by every object of the process. A missing or bad file is logged once (file, path, what was wrong);
/// the object then has no skeleton (HasSkeleton() false) and its renderer draws nothing.
class SkeletonAnimation final : public Behaviour, public SkeletonHost
{
public:
    // template state
    std::string skeletonName;  // file name under Skeletons/, without ".json"
    std::string skinName;      // skin worn from Awake; empty or "default" wears the default skin
    float timeScale = 1.f;     // speed of every track; 0 freezes the figure
    bool isFlipped = false;    // mirrored about its x position (with a negative x scale, the two cancel)
    std::string animationName; // played on track 0 from Awake when not empty
    bool isLooping = true;     // whether that first animation loops

    SkeletonAnimation();
    /// Copies the template state only; the copy loads its own skeleton in Awake.
    SkeletonAnimation(const SkeletonAnimation& other);
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;
    ~SkeletonAnimation() override;

    // the figure (preconditions: HasSkeleton())
    /// True once Awake found the skeleton data.
    bool HasSkeleton() const { return skeleton != nullptr; }
    /// The posed skeleton. Owned by this behaviour.
    engine::Skeleton& Skeleton() const;
    /// The animation tracks. Owned by this behaviour.
    AnimationState& State() const;
    /// The shared skeleton data. Owned by the class-wide cache; lives for the process.
    const SkeletonData& Data() const;

    // the host role (null instead of asserting when there is no skeleton)
    engine::Skeleton* GetSkeleton() override { return skeleton.get(); }
    AnimationState* GetState() override { return state.get(); }
    const SkeletonData* GetData() const override { return data; }
    GameObject& SkeletonObject() override { return Object(); }

    // looks
    /// Wears the named skin ("default" or empty for the default skin). Returns false and logs a warning
    /// when there is no skeleton or no such skin.
    bool SetSkin(std::string_view name);
    /// Mirrors the figure (facing -x) or not; combined with the sign of the object's x scale.
    void SetFlipped(bool shouldFlip) override;
    /// Whether the figure is drawn facing -x after combining `isFlipped` with the object's x scale.
    bool IsFacingLeft() const;

    /// Called after the tracks are applied and before world transforms each Pose(). Not owned; null removes.
    void SetPoseListener(SkeletonPoseListener* listener) { poseListener = listener; }

    /// Applies the tracks, places the skeleton at the object and computes world transforms. Runs in
    /// LateUpdate (while figures are drawn); call it yourself after changing tracks when the whole
    /// pose is needed at once.
    void Pose();
    /// Keeps the bone and the bones above it posed while figures are not drawn (see SkeletonHost).
    /// Ignored without a skeleton or for an index out of range. Kept for this behaviour's life.
    void KeepBonePosed(int boneIndex) override;
    /// Lays `animation` at `timeSeconds` over the pose being made, fully (alpha 1): for a pose
    /// listener that scrubs an animation by hand (the bow's draw). Precondition: HasSkeleton() and an
    /// animation of this data that outlives the frame.
    void ApplyOverPose(const Animation& animation, float timeSeconds);
    /// Turns a bone to `degrees` (local rotation) in the pose being made: for a pose listener.
    void SetBoneRotationOverPose(int boneIndex, float degrees);
    void ReadyKeptBones() override;
    /// Whether the last pose placed every bone (false after a pose of the kept bones only): the
    /// renderer's bounds are only known then.
    bool IsFullyPosed() const { return isFullyPosed; }

    /// Whether anything draws figures this run (default true). Off, LateUpdate poses only the kept
    /// bones: a headless battle runs the same rules without posing what nobody looks at.
    static void SetFiguresDrawn(bool areDrawn);
    static bool AreFiguresDrawn();

    // class-wide skeleton data
    /// The data for `name`, loading it on first use from "Skeletons/<name>.json" in the data folder.
    /// Null when the file is missing or bad; the message goes to `error` (when given) and, on the first
    /// attempt, to the log. The cache owns the result.
    static const SkeletonData* LoadData(std::string_view name, std::string* error = nullptr);
    /// Forgets every cached skeleton. Precondition: no SkeletonAnimation or Animation copy uses them.
    static void ClearDataCache();

    // behaviour
    std::unique_ptr<Behaviour> Clone() const override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    // live state, not saved
    const SkeletonData* data = nullptr; // owned by the cache
    std::unique_ptr<engine::Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
    SkeletonPoseListener* poseListener = nullptr; // not owned
    float appliedTimeScale = 1.f;                 // the `timeScale` last given to the state
    std::vector<int> keptBones;                   // ascending, closed under parents
    std::vector<unsigned char> keptBoneMask;      // [bone] 1 when kept
    bool isFullyPosed = false;

    // The pose of the kept bones of a figure not drawn, kept at LateUpdate and worked out when read:
    // the tracks' animations, times and weights, the listener's bone changes and the figure's place.
    struct Overlay
    {
        const Animation* animation;
        float timeSeconds;
    };
    struct Rotation
    {
        int bone;
        float degrees;
    };
    static constexpr int MAX_DEFERRED_CHANGES = 4;
    std::vector<TrackPose> deferredTracks;
    Overlay deferredOverlays[MAX_DEFERRED_CHANGES] = {};
    Rotation deferredRotations[MAX_DEFERRED_CHANGES] = {};
    int deferredOverlayCount = 0;
    int deferredRotationCount = 0;
    float deferredX = 0.f, deferredY = 0.f, deferredScaleX = 1.f, deferredScaleY = 1.f;
    bool isDeferredFlipped = false;
    bool isDeferringPose = false;       // the listener runs for a pose worked out later
    bool isDeferredPosePending = false; // kept, not yet worked out

    void PoseKeptBones();
    void PlaceSkeleton();
};

/// Registers SkeletonAnimation, SkeletonRenderer, ParticleEmitter and LightningBolt with the
/// BehaviourRegistry under those names. Safe to call more than once.
void RegisterFigureBehaviours();

} // namespace engine
