/*
 * Runs figures, meaning game objects that carry a SkeletonAnimation, through the frame loop and
 * checks when their events arrive, where their bones land, what an undrawn figure still works out,
 * and how JSON templates fill or refuse behaviour fields. A figure is built either in code, by
 * adding a configured behaviour to an object, or from inline JSON through the fixture's helper.
 * The data folder, the skeleton cache and log quietness are process-wide, so the fixture sets them
 * before a test and resets them after it.
 */
#include "platform/animation/SkeletonAnimation.h"

#include "EngineFixture.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
#include "platform/draw/LightningBolt.h"
#include "platform/draw/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
class SkeletonAnimationTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        RegisterFigureBehaviours();
        Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/figures");
        // The cache keeps one data per skeleton name, so a skeleton that an earlier test loaded
        // from another folder under the same name could otherwise be handed out here.
        SkeletonAnimation::ClearDataCache();
        SetLogQuiet(true);
    }
    void TearDown() override
    {
        // Comes before the cache is cleared: figures refer to the cached data by address, and
        // clearing it under a live figure could leave that figure pointing at freed data.
        EngineTest::TearDown();
        SkeletonAnimation::ClearDataCache();
        SetLogQuiet(false);
        Assets::SetDataFolder("");
    }

    // A parse failure is recorded by EXPECT_TRUE, which does not stop the function, so the
    // template step still runs on whatever value the parser gave. A refused template comes back as
    // nullptr; pass errors to learn why.
    static GameObject* FromTemplate(const char* text, std::vector<std::string>* errors = nullptr)
    {
        JsonResult parsed = Json::Parse(text, "inline.json");
        EXPECT_TRUE(parsed.IsOk()) << parsed.error;
        return Templates::FromJson(parsed.value, "inline.json", "inline", errors);
    }
};

// Notes the game time at which a "Hit" arrives, not the key's own time, so a test can see how the
// time scale stretches one into the other. Other events are ignored.
struct HitCounter final : AnimationListener
{
    std::vector<double> gameTimes;
    void OnEvent(const TrackEntry&, const Event& event) override
    {
        if (event.Name() == "Hit")
            gameTimes.push_back(Time::GameTime());
    }
};
} // namespace

TEST_F(SkeletonAnimationTest, EventsArriveDuringUpdateAtTheFiguresTimeScale)
{
    struct Case
    {
        float timeScale;
        double firstHitSeconds; // the key is at 0.5 s of animation time
    };
    // Game time is key time divided by time scale: 0.5 / 2 = 0.25 s and 0.5 / 0.5 = 1.0 s.
    const Case cases[] = {{1.f, 0.5}, {2.f, 0.25}, {0.5f, 1.0}};
    for (const Case& c : cases)
    {
        // The expected times count from the start of the case, so each case needs a reset clock,
        // and a fixed frame length keeps them independent of the machine's speed.
        FrameLoop::Reset();
        FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
        GameObject* o = GameObject::Create("figure");
        auto a = std::make_unique<SkeletonAnimation>();
        a->skeletonName = "Tiny";
        a->animationName = "Wave";
        a->timeScale = c.timeScale;
        // The fields are filled in before this call because the skeleton and its state are in use
        // as soon as it returns. Ownership moves to the object; the raw pointer only observes.
        auto* animation = static_cast<SkeletonAnimation*>(o->AddBehaviour(std::move(a)));
        HitCounter hits;
        animation->State().AddListener(&hits);
        RunSeconds(2.1f);
        ASSERT_GE(hits.gameTimes.size(), 1u) << c.timeScale;
        // An event can be seen only at a frame's time, not at the exact key time, hence a slack of
        // one and a half frames. Later hits are not compared.
        EXPECT_NEAR(hits.gameTimes.front(), c.firstHitSeconds, 1.5 * FRAME_SECONDS) << c.timeScale;
        // The counter dies at the end of this loop pass, so the animation must not keep its
        // address.
        animation->State().RemoveListener(&hits);
    }
}

TEST_F(SkeletonAnimationTest, PosedSkeletonFollowsTheObjectAfterItMoves)
{
    GameObject* o = GameObject::Create("figure");
    auto a = std::make_unique<SkeletonAnimation>();
    a->skeletonName = "Tiny";
    auto* animation = static_cast<SkeletonAnimation*>(o->AddBehaviour(std::move(a)));
    // Set after the behaviour was added, so a pose made only at creation would fail. The arm is
    // expected one unit to the right of the object: 3 + 1 = 4.
    o->GetTransform().SetPosition({3.f, -4.f, -4.f});
    RunSeconds(FRAME_SECONDS);
    const Bone& arm = *animation->Skeleton().FindBone("arm");
    EXPECT_NEAR(arm.WorldX(), 4.f, 1e-5f) << "bone world positions are in world units";
    EXPECT_NEAR(arm.WorldY(), -4.f, 1e-5f);
    EXPECT_EQ(&animation->Data(), SkeletonAnimation::LoadData("Tiny")) << "one data per name";
}

// Compares a bone kept through KeepBonePosed while drawing is off with the same bone after a full
// Pose() at the same time and place. Equality is exact, so a kept-bone path that adds up its
// floats in another order, and is merely close, fails here.
TEST_F(SkeletonAnimationTest, UndrawnFiguresWorkOutTheKeptBonesExactlyAsAFullPoseDoes)
{
    // The game's figure, running with a blow laid over it on track 1 while moving and mirrored, and a
    // listener that turns the bow arm and scrubs an animation over the pose, as the archer does.
    Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    GameObject* o = GameObject::Create("figure");
    auto made = std::make_unique<SkeletonAnimation>();
    made->skeletonName = "Humanoid";
    auto* animation = static_cast<SkeletonAnimation*>(o->AddBehaviour(std::move(made)));
    o->AddComponent<SkeletonRenderer>();
    ASSERT_TRUE(animation->HasSkeleton());
    const SkeletonData& data = animation->Data();
    const int hand = data.FindBoneIndex("minerarm4");
    const int foot = data.FindBoneIndex("footFront");
    // Changes the pose after the animations are applied, which both paths have to honour. The arm
    // is turned last so that its 35 degrees are not overwritten if the scrubbed animation moves
    // that bone too. The scrub pointer is dereferenced unchecked, so it is filled in and asserted
    // before the listener is set.
    struct Aimer final : SkeletonPoseListener
    {
        int arm = -1;
        const Animation* scrub = nullptr;
        void OnAnimationsApplied(SkeletonAnimation& figure) override
        {
            figure.ApplyOverPose(*scrub, 0.2f);
            figure.SetBoneRotationOverPose(arm, 35.f);
        }
    } aimer;
    aimer.arm = data.FindBoneIndex("bone3");
    aimer.scrub = data.FindAnimation("Attack2");
    ASSERT_NE(aimer.scrub, nullptr);
    animation->SetPoseListener(&aimer);
    animation->KeepBonePosed(hand);
    animation->State().SetAnimation(0, "Run", true);
    animation->State().SetDefaultMixSeconds(0.1f);
    animation->State().SetAnimation(1, "Attack1", false);
    animation->SetFlipped(true);

    SkeletonAnimation::SetFiguresDrawn(false);
    // The last pass has frame = 8 and leaves the object at x = 0.3 * 8 = 2.4, the place the full
    // pose returns to below.
    for (int frame = 0; frame < 9; ++frame)
    {
        o->GetTransform().SetPosition({0.3f * static_cast<float>(frame), -3.f, -3.f});
        FrameLoop::RunFrame(FRAME_SECONDS);
    }
    SkeletonAnimation::SetFiguresDrawn(true);
    // Drawing is on again, but nothing has posed the figure since, so it still counts as not fully
    // posed.
    EXPECT_FALSE(animation->IsFullyPosed());
    WorldRect bounds;
    EXPECT_FALSE(o->GetComponent<SkeletonRenderer>()->GetWorldBounds(bounds))
        << "an undrawn figure has no picture to measure";
    // Copied by value, as keptHand is, because Pose() below rewrites the skeleton's own bones and
    // a reference would compare the new pose with itself.
    const Bone staleFoot = animation->Skeleton().GetBone(foot);
    o->GetTransform().SetPosition({40.f, 0.f, 0.f}); // moved after the pose: the kept hand does not follow
    animation->ReadyKeptBones();
    const Bone keptHand = animation->Skeleton().GetBone(hand);

    // The same product as in the loop's last pass, so the float has the same bits and the exact
    // comparison is fair.
    o->GetTransform().SetPosition({0.3f * 8.f, -3.f, -3.f});
    animation->Pose(); // the full pose of the same moment
    const Bone& fullHand = animation->Skeleton().GetBone(hand);
    EXPECT_EQ(keptHand.WorldX(), fullHand.WorldX());
    EXPECT_EQ(keptHand.WorldY(), fullHand.WorldY());
    EXPECT_EQ(keptHand.A(), fullHand.A());
    EXPECT_EQ(keptHand.B(), fullHand.B());
    EXPECT_EQ(keptHand.C(), fullHand.C());
    EXPECT_EQ(keptHand.D(), fullHand.D());
    EXPECT_NE(staleFoot.WorldX(), animation->Skeleton().GetBone(foot).WorldX())
        << "bones nobody keeps are left where they were";
    EXPECT_TRUE(animation->IsFullyPosed());
    EXPECT_TRUE(o->GetComponent<SkeletonRenderer>()->GetWorldBounds(bounds));
    // The listener is local to this test and TearDown runs after it is gone, so the figure has to
    // let go of it here.
    animation->SetPoseListener(nullptr);
}

TEST_F(SkeletonAnimationTest, TemplatesBuildEveryFigureBehaviourWithItsFields)
{
    GameObject* t = FromTemplate(R"({
        "name": "Hero",
        "behaviours": [
            { "type": "SkeletonAnimation", "skeletonName": "Tiny", "skinName": "gold", "timeScale": 1.5,
              "isFlipped": true, "animationName": "Wave", "isLooping": false },
            { "type": "SkeletonRenderer", "sortingLayer": "Overlay", "orderInLayer": 3, "teamColor": [1, 0, 0] },
            { "type": "ParticleEmitter", "capacity": 12, "ratePerSecond": 4, "shape": "STREAK",
              "bursts": [ { "timeSeconds": 0.2, "count": 3 } ],
              "colors": [ { "lifeFraction": 0, "color": [1, 1, 0] }, { "lifeFraction": 1, "color": [1, 0, 0, 0] } ] },
            { "type": "LightningBolt", "to": [2, 3], "segmentCount": 6, "lifetimeSeconds": 0.3 }
        ] })");
    ASSERT_NE(t, nullptr);
    // The checks below read the instance and not the template, so a field has to survive both the
    // JSON reading and the copying.
    GameObject* o = GameObject::Instantiate(*t);
    auto* animation = o->GetComponent<SkeletonAnimation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->HasSkeleton()) << "the copy loads its own skeleton";
    EXPECT_EQ(animation->Skeleton().GetSkin().Name(), "gold");
    EXPECT_TRUE(animation->IsFacingLeft());
    ASSERT_NE(animation->State().GetCurrent(0), nullptr);
    EXPECT_EQ(animation->State().GetCurrent(0)->GetAnimation().Name(), "Wave");
    EXPECT_FLOAT_EQ(animation->State().TimeScale(), 1.5f);

    auto* renderer = o->GetComponent<SkeletonRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sortingLayer, SortingLayers::OVERLAY);
    EXPECT_EQ(renderer->orderInLayer, 3);
    // Three numbers make a whole colour, with alpha filled in as 1. The emitter's second colour
    // gives a fourth number, 0, which has to be kept.
    EXPECT_EQ(renderer->teamColor, (Color{1.f, 0.f, 0.f, 1.f}));

    auto* emitter = o->GetComponent<ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->capacity, 12);
    EXPECT_EQ(emitter->shape, ParticleShape::STREAK);
    ASSERT_EQ(emitter->bursts.size(), 1u);
    EXPECT_EQ(emitter->bursts[0].count, 3);
    ASSERT_EQ(emitter->colors.size(), 2u);
    EXPECT_FLOAT_EQ(emitter->colors[1].color.a, 0.f);

    auto* bolt = o->GetComponent<LightningBolt>();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->segmentCount, 6);
    EXPECT_EQ(bolt->to, (Vec2{2.f, 3.f}));
}

TEST_F(SkeletonAnimationTest, BadFigureFieldsAreRefusedNamingTheField)
{
    struct Case
    {
        const char* behaviour;
        const char* field;
    };
    // Where two values disagree, the later one is blamed: a maximum of 1 under a minimum of 2
    // names lifetimeMaxSeconds, and 0.2 after 0.5 names colors[1].
    const Case cases[] = {
        {R"({ "type": "SkeletonAnimation" })", "skeletonName"},
        {R"({ "type": "SkeletonAnimation", "skeletonName": "Tiny", "timeScale": -1 })", "timeScale"},
        {R"({ "type": "SkeletonAnimation", "skeletonName": "/etc/passwd" })", "skeletonName"},
        {R"({ "type": "SkeletonRenderer", "sortingLayer": "Stag" })", "sortingLayer"},
        {R"({ "type": "SkeletonRenderer", "teamColor": [1, 0] })", "teamColor"},
        {R"({ "type": "ParticleEmitter", "capacity": 0 })", "capacity"},
        {R"({ "type": "ParticleEmitter", "lifetimeMinSeconds": 2, "lifetimeMaxSeconds": 1 })",
         "lifetimeMaxSeconds"},
        {R"({ "type": "ParticleEmitter", "bursts": [ { "timeSeconds": 0 } ] })", "bursts[0].count"},
        {R"({ "type": "ParticleEmitter", "colors": [ { "lifeFraction": 0.5 }, { "lifeFraction": 0.2 } ] })",
         "colors[1].lifeFraction"},
        {R"({ "type": "ParticleEmitter", "shape": "SQUARE" })", "shape"},
        {R"({ "type": "LightningBolt", "segmentCount": 40 })", "segmentCount"},
    };
    for (const Case& c : cases)
    {
        const std::string text = std::string(R"({ "behaviours": [ )") + c.behaviour + " ] }";
        std::vector<std::string> errors;
        EXPECT_EQ(FromTemplate(text.c_str(), &errors), nullptr) << c.behaviour;
        bool isNamed = false;
        // One matching message is enough, so further errors do no harm. For the burst without a
        // count, the text sought is "behaviours[0].bursts[0].count".
        for (const std::string& e : errors)
            isNamed = isNamed || e.find(std::string("behaviours[0].") + c.field) != std::string::npos;
        EXPECT_TRUE(isNamed) << c.behaviour << " should name " << c.field
                             << (errors.empty() ? "" : ": " + errors[0]);
    }
}
