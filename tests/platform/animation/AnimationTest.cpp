/*
 * Checks how keyed animations pose a skeleton. JSON, from a fixture or written inline, is loaded
 * into SkeletonData; a Skeleton is built on that data, an Animation is applied at a chosen time
 * and the bones or slots are read back. The skeleton refers to the data, so the data must outlive
 * it. Apply writes onto whatever pose the skeleton already has, so tests either start from a fresh
 * skeleton, reset it, or plant values on purpose to see what survives. The last test turns to
 * AnimationNames, a list of names that is asked whether a given animation is one of them.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationNames.h"

#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace engine;

namespace
{

// A failed load is recorded with the loader's message, but the null is still returned, because a
// fatal gtest assertion cannot be used in a function that returns a value. Callers therefore
// assert on the result before using it.
std::unique_ptr<SkeletonData> LoadSoldier()
{
    std::string error;
    auto data =
        SkeletonData::LoadFromFile(std::string(TORVANE_FIXTURES_DIR) + "/skeletons/soldier.json", error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

// Takes JSON text instead of a path and reports failure as LoadSoldier does: a recorded failure
// and a null result that the caller must check.
std::unique_ptr<SkeletonData> LoadInline(const std::string& json)
{
    std::string error;
    auto data = SkeletonData::Load(json, "inline.json", error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

/// Progress of the cubic bezier (0,0) (x1,y1) (x2,y2) (1,1) at time fraction t, by brute-force search
/// over the curve parameter, independent of the runtime's solver.
float BruteForceBezier(float x1, float y1, float x2, float y2, float t)
{
    // One coordinate of the curve at parameter s. The end points are 0 and 1, so the (1-s)³ term
    // vanishes and the last term is plain s³. With p1 = 0.42, p2 = 0.58 and s = 0.5 it gives
    // 0.1575 + 0.2175 + 0.125 = 0.5.
    auto axis = [](double s, double p1, double p2)
    { return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s; };
    double bestS = 0.0;
    double bestError = 1e9;
    // The loop includes both ends, s = 0 and s = 1, in steps of 0.000005. On a tie the smaller s
    // is kept.
    for (int i = 0; i <= 200000; ++i)
    {
        const double s = i / 200000.0;
        const double e = std::abs(axis(s, x1, x2) - t);
        if (e < bestError)
        {
            bestError = e;
            bestS = s;
        }
    }
    // Time runs along x and progress along y, so the s found for x = t is put into the y
    // polynomial. The result may pass 1 when a y control point does.
    return static_cast<float>(axis(bestS, y1, y2));
}

constexpr float EPS = 1e-4f;

} // namespace

TEST(Animation, SamplesEachCurveKindAtAndBetweenKeys)
{
    struct Case
    {
        const char* curve; // JSON of the first key's curve
        float timeSeconds;
        float expectedProgress; // fraction of the way from key 0 to key 1
    };
    // The two keys lie at 0 s and 1 s, so a time in seconds is also the fraction t given to
    // BruteForceBezier. The animation lasts 2 s, which puts the 3 s case past the last key and
    // past the end as well.
    const Case cases[] = {
        {R"("linear")", 0.f, 0.f},
        {R"("linear")", 0.5f, 0.5f},
        {R"("linear")", 0.25f, 0.25f},
        {R"("linear")", 1.f, 1.f},
        {R"("linear")", 3.f, 1.f}, // after the last key the last value holds
        {R"("stepped")", 0.5f, 0.f},
        {R"("stepped")", 0.999f, 0.f},
        {R"("stepped")", 1.f, 1.f},
        {R"([0.3, 0.3, 0.7, 0.7])", 0.25f, 0.25f}, // control points on the diagonal: a straight line
        {R"([0.42, 0, 0.58, 1])", 0.5f, 0.5f},     // symmetric ease in and out
        {R"([0.42, 0, 0.58, 1])", 0.25f, BruteForceBezier(0.42f, 0.f, 0.58f, 1.f, 0.25f)},
        {R"([0.8, 0.1, 1, 0.4])", 0.6f, BruteForceBezier(0.8f, 0.1f, 1.f, 0.4f, 0.6f)},
        {R"([0.1, 0.9, 0.2, 1.3])", 0.3f, BruteForceBezier(0.1f, 0.9f, 0.2f, 1.3f, 0.3f)}, // overshoots
    };
    // The curve text is put into the JSON three times through {0}; the doubled braces come out of
    // fmt as single ones. Data and skeleton are built anew for each case, so no pose carries over.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fmt::format("curve {} at {}", c.curve, c.timeSeconds));
        // Each timeline kind goes through the same curve: rotate 0→100, translate (0,0)→(10,-10), scale 1→3.
        auto data = LoadInline(fmt::format(
            R"({{"bones": [{{"name": "root"}}, {{"name": "a", "parent": "root", "x": 1, "y": 2, "rotationDegrees": 10, "scaleX": 2, "scaleY": 2}}],
                "animations": {{"A": {{"duration": 2, "bones": {{"a": {{
                  "rotate": [{{"time": 0, "angle": 0, "curve": {0}}}, {{"time": 1, "angle": 100}}],
                  "translate": [{{"time": 0, "x": 0, "y": 0, "curve": {0}}}, {{"time": 1, "x": 10, "y": -10}}],
                  "scale": [{{"time": 0, "x": 1, "y": 1, "curve": {0}}}, {{"time": 1, "x": 3, "y": 3}}]}}}}}}}}}})",
            c.curve));
        ASSERT_NE(data, nullptr);
        Skeleton skeleton(*data);
        data->FindAnimation("A")->Apply(skeleton, c.timeSeconds, false, 1.f);
        const Bone& bone = *skeleton.FindBone("a");
        const float p = c.expectedProgress;
        // Rotation and translation add to the set-up pose while scale multiplies it. At p = 0.25
        // the bone has 10 + 25 = 35 degrees, x = 3.5, y = -0.5 and scale 2 × 1.5 = 3. The
        // tolerances follow the size of the change: 2e-3 over 100 degrees and 2e-4 over 10 units
        // both allow an error of 2e-5 in progress.
        EXPECT_NEAR(bone.RotationDegrees(), 10.f + 100.f * p, 2e-3f);
        EXPECT_NEAR(bone.X(), 1.f + 10.f * p, 2e-4f);
        EXPECT_NEAR(bone.Y(), 2.f - 10.f * p, 2e-4f);
        EXPECT_NEAR(bone.ScaleX(), 2.f * (1.f + 2.f * p), 2e-4f);
    }
}

// The first key is at 0.5 s and the sample at 0.2 s. The result must be 40: neither the set-up
// angle 0 nor the 64 degrees that extending the line from 40 to 0 backwards would give.
TEST(Animation, AValueBeforeTheFirstKeyIsTheFirstKeysValue)
{
    auto data = LoadInline(R"({"bones": [{"name": "a"}],
        "animations": {"A": {"duration": 1, "bones": {"a": {"rotate": [{"time": 0.5, "angle": 40}, {"time": 1, "angle": 0}]}}}}})");
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    data->FindAnimation("A")->Apply(skeleton, 0.2f, false, 1.f);
    EXPECT_NEAR(skeleton.FindBone("a")->RotationDegrees(), 40.f, EPS);
}

TEST(Animation, BoneValuesOfTheRunAreOffsetsFromTheSetupPose)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& run = *data->FindAnimation("Run");
    const Animation& attack = *data->FindAnimation("Attack");
    Skeleton skeleton(*data);
    struct Case
    {
        const Animation* animation;
        float timeSeconds;
        const char* bone;
        // All three values are checked in every case, so those the animation does not change must
        // show their set-up values.
        float rotationDegrees, y, scaleX;
    };
    // Expected values are absolute. The leg's set-up angle is -90, so the first three rows stand
    // for offsets of +30, 0 and -30 degrees; the hip's set-up y is 1, so 1.025 is an offset of
    // 0.025.
    const Case cases[] = {
        {&run, 0.f, "leg", -60.f, 0.f, 1.f},
        {&run, 0.2f, "leg", -90.f, 0.f, 1.f},
        {&run, 0.4f, "leg", -120.f, 0.f, 1.f},
        {&run, 0.7f, "leg", -90.f + 15.f, 0.f, 1.f},
        {&run, 0.1f, "hip", 0.f, 1.025f, 1.f},
        {&run, 0.3f, "hip", 0.f, 1.025f, 1.f},
        {&attack, 0.15f, "hand", 0.f, 0.f, 1.25f},
        {&attack, 0.45f, "upperarm", 0.f, 0.f, 1.f}, // stepped: holds 90
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fmt::format("{} {} at {}", c.animation->Name(), c.bone, c.timeSeconds));
        // One skeleton serves all cases and the two animations key different bones, so without the
        // reset a bone could still hold what an earlier case gave it.
        skeleton.SetToSetupPose();
        c.animation->Apply(skeleton, c.timeSeconds, false, 1.f);
        const Bone& bone = *skeleton.FindBone(c.bone);
        EXPECT_NEAR(bone.RotationDegrees(), c.rotationDegrees, EPS);
        EXPECT_NEAR(bone.Y(), c.y, EPS);
        EXPECT_NEAR(bone.ScaleX(), c.scaleX, EPS);
    }
}

TEST(Animation, LoopingWrapsTheTimeAndPlayingOnceClampsIt)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& run = *data->FindAnimation("Run");
    struct Case
    {
        float timeSeconds;
        bool loop;
        float sameAsSeconds;
    };
    // The run lasts 0.8 s. Looping takes off whole rounds, so 0.9 becomes 0.1 and 2.5 - 3 × 0.8 is
    // 0.1 too. Without looping 0.9 stops at 0.8 and -1 at 0.
    const Case cases[] = {{0.9f, true, 0.1f}, {2.5f, true, 0.1f}, {0.9f, false, 0.8f}, {-1.f, false, 0.f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fmt::format("{} loop={}", c.timeSeconds, c.loop));
        Skeleton played(*data);
        Skeleton expected(*data);
        run.Apply(played, c.timeSeconds, c.loop, 1.f);
        run.Apply(expected, c.sameAsSeconds, false, 1.f);
        for (int i = 0; i < played.BoneCount(); ++i)
            EXPECT_NEAR(played.GetBone(i).RotationDegrees(), expected.GetBone(i).RotationDegrees(), 1e-3f);
    }
}

TEST(Animation, AlphaBlendsFromTheCurrentPoseAndRotationsTakeTheShortWay)
{
    auto data = LoadInline(R"({"bones": [{"name": "a"}],
        "animations": {"A": {"bones": {"a": {"rotate": [{"time": 0, "angle": -170}], "translate": [{"time": 0, "x": 4}]}}}}})");
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    Bone& bone = *skeleton.FindBone("a");
    bone.SetRotationDegrees(170.f);
    // At alpha 0.5 the bone goes half of the way from its present pose to the keyed one: x from 0
    // to 4 gives 2. The angle check adds 360 and takes the remainder, so that 180 and -180 both
    // count as 180.
    data->FindAnimation("A")->Apply(skeleton, 0.f, false, 0.5f);
    // 170 → -170 is 20 degrees through 180, not 340 degrees back through 0.
    EXPECT_NEAR(std::fmod(bone.RotationDegrees() + 360.f, 360.f), 180.f, EPS);
    EXPECT_NEAR(bone.X(), 2.f, EPS);

    data->FindAnimation("A")->Apply(skeleton, 0.f, false, 0.f);
    EXPECT_NEAR(bone.X(), 2.f, EPS) << "alpha 0 changes nothing";
}

TEST(Animation, OnlyTheBonesAndSlotsItKeysAreTouched)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(*data);
    // These three values are planted before the run is applied; a reset of unkeyed bones or slots
    // inside Apply would wipe them out.
    skeleton.FindBone("torso")->SetRotationDegrees(33.f);
    skeleton.SetAttachment("helm", "helmIron");
    skeleton.FindSlot("body")->SetColor(Color::Black());
    data->FindAnimation("Run")->Apply(skeleton, 0.3f, true, 1.f);
    EXPECT_FLOAT_EQ(skeleton.FindBone("torso")->RotationDegrees(), 33.f);
    EXPECT_EQ(skeleton.FindSlot("helm")->GetAttachment()->name, "helmIron");
    EXPECT_EQ(skeleton.FindSlot("body")->GetColor(), Color::Black());
}

TEST(Animation, ColourAndAttachmentKeysChangeTheirSlot)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& attack = *data->FindAnimation("Attack");
    Skeleton skeleton(*data);
    Slot& weapon = *skeleton.FindSlot("weapon");

    attack.Apply(skeleton, 0.15f, false, 1.f);
    EXPECT_NEAR(weapon.GetColor().g, 0.5f, EPS);
    EXPECT_NEAR(weapon.GetColor().r, 1.f, EPS);
    EXPECT_EQ(weapon.GetAttachment()->name, "sword");

    skeleton.SetAttachment("weapon", "");
    attack.Apply(skeleton, 0.2f, false, 1.f);
    EXPECT_EQ(weapon.GetAttachment(), nullptr)
        << "before the first attachment key the slot keeps what it shows";

    // The sword goes back first, so the null at 0.35 s must come from the animation's own key. By
    // 0.55 s a later key has shown the sword again.
    skeleton.SetAttachment("weapon", "sword");
    attack.Apply(skeleton, 0.35f, false, 1.f);
    EXPECT_EQ(weapon.GetAttachment(), nullptr);
    attack.Apply(skeleton, 0.55f, false, 1.f);
    ASSERT_NE(weapon.GetAttachment(), nullptr);
    EXPECT_EQ(weapon.GetAttachment()->name, "sword");
}

TEST(Animation, AReducedCopyKeepsOnlyTheTimelinesOfMatchingBones)
{
    auto data = LoadSoldier();
    ASSERT_NE(data, nullptr);
    const Animation& run = *data->FindAnimation("Run");
    struct Case
    {
        std::vector<std::string_view> fragments;
        std::set<std::string> keptBones;
    };
    // A fragment matches anywhere in a bone's name, so "arm" finds "upperarm". A list without a
    // match gives a copy without bone timelines, not a null.
    const Case cases[] = {
        {{"arm"}, {"upperarm"}},
        {{"arm", "leg"}, {"upperarm", "leg"}},
        {{"Arm"}, {}}, // names match case-sensitively
        {{"tail"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fmt::format("{}", fmt::join(c.fragments, ",")));
        auto reduced = run.CopyWithBonesNamed("RunWithOnlyArms", c.fragments);
        EXPECT_EQ(reduced->Name(), "RunWithOnlyArms");
        EXPECT_FLOAT_EQ(reduced->DurationSeconds(), run.DurationSeconds());
        EXPECT_TRUE(reduced->Events().empty());
        std::set<std::string> kept;
        // Timelines hold a bone index, which is turned into a name through the data. The set folds
        // several timelines of the same bone into one entry.
        for (const BoneTimeline& timeline : reduced->BoneTimelines())
            kept.insert(data->Bones()[static_cast<std::size_t>(timeline.bone)].name);
        EXPECT_EQ(kept, c.keptBones);
        for (int bone = 0; bone < static_cast<int>(data->Bones().size()); ++bone)
            EXPECT_EQ(reduced->HasBoneTimeline(bone),
                      c.keptBones.count(data->Bones()[static_cast<std::size_t>(bone)].name) != 0);
    }
    EXPECT_EQ(run.BoneTimelines().size(), 3u) << "the source is untouched";
    EXPECT_EQ(data->FindAnimation("RunWithOnlyArms"), nullptr)
        << "the copy belongs to the caller, not the data";

    // Applied, the arm-only run moves the arm exactly as the run does and leaves the legs alone.
    auto arms = run.CopyWithBonesNamed("RunWithOnlyArms", std::vector<std::string_view>{"arm"});
    // Two skeletons in the set-up pose get the full and the reduced run at the same time, so the
    // reduced one must still have the set-up leg angle of -90 and hip height of 1.
    Skeleton full(*data);
    Skeleton reducedPose(*data);
    run.Apply(full, 0.3f, true, 1.f);
    arms->Apply(reducedPose, 0.3f, true, 1.f);
    EXPECT_FLOAT_EQ(reducedPose.FindBone("upperarm")->RotationDegrees(),
                    full.FindBone("upperarm")->RotationDegrees());
    EXPECT_FLOAT_EQ(reducedPose.FindBone("leg")->RotationDegrees(), -90.f);
    EXPECT_FLOAT_EQ(reducedPose.FindBone("hip")->Y(), 1.f);
}

TEST(AnimationNames, TellsItsAnimationsApartThroughEveryKindOfChange)
{
    auto soldier = LoadSoldier();
    auto other = LoadSoldier(); // the same names in other data: other animations
    ASSERT_TRUE(soldier && other);
    const std::vector<std::string> names = {"Run", "Attack"};
    for (const std::string& name : names)
        ASSERT_NE(soldier->FindAnimation(name), nullptr) << name;
    const Animation& run = *soldier->FindAnimation("Run");
    const Animation& attack = *soldier->FindAnimation("Attack");
    const Animation& idle = *soldier->Animations().back();
    ASSERT_FALSE(idle.IsNamed("Run") || idle.IsNamed("Attack"));

    AnimationNames list = {"Run"};
    EXPECT_TRUE(list.Contains(run));
    EXPECT_FALSE(list.Contains(attack));
    // The second soldier has its own Animation objects, so comparing pointers found for the first
    // data would give a wrong no here. Asking about the first data again shows that the switch
    // works both ways.
    EXPECT_TRUE(list.Contains(*other->FindAnimation("Run"))) << "looked up again in the other data";
    EXPECT_TRUE(list.Contains(run)) << "and back";

    // Every change is seen, whatever was asked last.
    list = std::vector<std::string>{"Attack"};
    EXPECT_FALSE(list.Contains(run));
    EXPECT_TRUE(list.Contains(attack));
    std::vector<std::string> spare = {"Run"};
    // The swap leaves "Run" in the list and "Attack" in the spare vector, so both answers must
    // turn round.
    list.swap(spare);
    EXPECT_TRUE(list.Contains(run));
    EXPECT_FALSE(list.Contains(attack));
    list.push_back("Attack");
    EXPECT_TRUE(list.Contains(attack));
    list.clear();
    EXPECT_FALSE(list.Contains(run));

    // A copy made in code is one of the names by its name.
    const std::string_view armBones[] = {"arm"};
    // The copy is made from the run but named "Attack". The list must go by that name, not by the
    // source animation, although no data owns the copy.
    const auto copy = run.CopyWithBonesNamed("Attack", armBones);
    EXPECT_FALSE(copy->IsOwnedByData());
    AnimationNames attacks = {"Attack"};
    EXPECT_TRUE(attacks.Contains(*copy));
    AnimationNames copied = attacks;
    EXPECT_TRUE(copied.Contains(attack));
    EXPECT_FALSE(copied.Contains(run));
}
