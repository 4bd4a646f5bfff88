/*
 * Builds small figures from test data, poses them and compares the drawing commands they record
 * with world coordinates, sizes and colours worked out by hand. Make puts an animation and a
 * renderer on a new object; Drawn poses that figure and draws it into a recording canvas. Tests
 * that play an animation run the engine for a while between the two. The fixture points the asset
 * folder at the test figures and collects log lines, so failed loads can be checked by their text.
 * Loaded skeleton data sits in a static cache shared by all tests, so it is cleared before and
 * after each one.
 */
#include "platform/animation/SkeletonRenderer.h"

#include "EngineFixture.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using Kind = RecordingCanvas::Kind;

namespace
{
/// The tiny figure under tests/fixtures/figures: a grey-tinted red ball on the root, a team-tinted
/// half-transparent square and a blue stick on the arm bone (one unit right of the root), and a
/// square-ended green plank on the root, in that draw order.
class SkeletonRendererTest : public EngineTest
{
protected:
    // The cache is cleared after the folder is switched, so a name such as "Tiny" is read from
    // this folder and not answered with data loaded earlier.
    void SetUp() override
    {
        EngineTest::SetUp();
        Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/figures");
        SkeletonAnimation::ClearDataCache();
        SetLogQuiet(true);
        SetLogSink(
            [](LogLevel level, std::string_view text, void* ctx)
            {
                // INFO lines are dropped so that tests can count the remaining ones exactly. The
                // lambda captures nothing and reaches the vector through ctx; emplace_back makes
                // an owned string, so the line outlives the text view it came from.
                if (level != LogLevel::INFO)
                    static_cast<std::vector<std::string>*>(ctx)->emplace_back(text);
            },
            &logged);
    }
    // The sink holds the address of `logged`, a member of this fixture, so it has to be taken out
    // before the fixture dies.
    void TearDown() override
    {
        EngineTest::TearDown();
        SkeletonAnimation::ClearDataCache();
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        Assets::SetDataFolder("");
    }

    // Plain pointers to one object and two of its parts. The struct owns nothing, so a Figure must
    // not be used once its object has been destroyed.
    struct Figure
    {
        GameObject* object;
        SkeletonAnimation* animation;
        SkeletonRenderer* renderer;
    };

    // The skeleton is loaded by the time this returns: tests check HasSkeleton and the log lines
    // of a failed load straight after the call, before anything is drawn. With the default
    // position the root bone sits at (10, 5), which most expected coordinates start from.
    static Figure Make(const char* skeletonName, Vec3 position = {10.f, 5.f, 0.f},
                       Vec3 scale = {1.f, 1.f, 1.f}, const char* skin = "")
    {
        GameObject* o = GameObject::Create("figure");
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetLocalScale(scale);
        // Built apart from the object so that both names are set before AddBehaviour takes it
        // over.
        auto animation = std::make_unique<SkeletonAnimation>();
        animation->skeletonName = skeletonName;
        animation->skinName = skin;
        // The unique_ptr is empty after the move, so the pointer kept for the tests comes from the
        // return value.
        auto* a = static_cast<SkeletonAnimation*>(o->AddBehaviour(std::move(animation)));
        auto* r = o->AddComponent<SkeletonRenderer>();
        return {o, a, r};
    }

    // Posing first brings flips and animation changes made since the last call into the bones. The
    // commands are returned by value, so they outlive the local canvas.
    static std::vector<RecordingCanvas::Command> Drawn(Figure& f)
    {
        f.animation->Pose();
        RecordingCanvas canvas;
        canvas.SetSpace(DrawSpace::WORLD);
        f.renderer->Draw(canvas);
        return canvas.Commands();
    }

    // Matches any part of a line, so tests need only name the piece of the message they care
    // about.
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : logged)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Filled by the sink set in SetUp. It grows over a whole test unless the test clears it
    // between cases.
    std::vector<std::string> logged;
};

void ExpectPoint(Vec2 actual, Vec2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

void ExpectColor(const Color& actual, const Color& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}
} // namespace

TEST_F(SkeletonRendererTest, DrawsSlotsInDrawOrderWithSlotShapeAndTeamColours)
{
    Figure f = Make("Tiny");
    ASSERT_TRUE(f.animation->HasSkeleton());
    f.renderer->teamColor = Color{0.2f, 0.4f, 0.8f, 1.f};
    const auto drawn = Drawn(f);
    // An ASSERT, because the lines below index up to drawn[3] and would read past the end of a
    // shorter list.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].kind, Kind::DISC);
    EXPECT_EQ(drawn[1].kind, Kind::POLYGON);
    EXPECT_EQ(drawn[2].kind, Kind::STROKE);
    EXPECT_EQ(drawn[3].kind, Kind::POLYGON) << "a square-ended stroke is drawn as its rectangle";

    ExpectPoint(drawn[0].points[0], {10.f, 6.f}, "ball centre");
    EXPECT_FLOAT_EQ(drawn[0].size, 0.5f);
    // A half-grey slot colour leaves half of pure red: 0.5 * 1 for red and 0 for the other two.
    ExpectColor(drawn[0].color, {0.5f, 0.f, 0.f, 1.f}, "slot colour times shape colour");

    // The team colour replaces red, green and blue, while the alpha of 0.5 comes from the shape.
    ExpectColor(drawn[1].color, {0.2f, 0.4f, 0.8f, 0.5f}, "team colour with the shape's alpha");
    // The arm bone is at (11, 5), and the square's first corner lies half a unit below it.
    ExpectPoint(drawn[1].points[0], {11.f, 4.5f}, "square follows the arm bone");

    // The stick starts at the arm bone's own origin and runs two units along it, from x 11 to x
    // 13.
    ExpectPoint(drawn[2].points[0], {11.f, 5.f}, "stick start");
    ExpectPoint(drawn[2].points[1], {13.f, 5.f}, "stick end");
    EXPECT_FLOAT_EQ(drawn[2].size, 0.2f);
    ExpectColor(drawn[2].color, {0.f, 0.f, 1.f, 1.f}, "untinted shapes keep their colour");

    // The plank's centre line runs from (10, 4) to (12, 4). Half its width of 0.4 on either side
    // gives y 4.2 and 3.8, and corners 0 and 2 lie diagonally across from each other.
    ASSERT_EQ(drawn[3].points.size(), 4u);
    ExpectPoint(drawn[3].points[0], {10.f, 4.2f}, "plank corner");
    ExpectPoint(drawn[3].points[2], {12.f, 3.8f}, "opposite plank corner");
}

TEST_F(SkeletonRendererTest, NeutralTeamColourUntilGameCodeSetsOneAndTintDimsEverything)
{
    Figure f = Make("Tiny");
    auto drawn = Drawn(f);
    // Only red, green and blue come from the neutral colour; the alpha is still the square's own
    // 0.5.
    ExpectColor(drawn[1].color,
                {SkeletonRenderer::NEUTRAL_TEAM_COLOR.r, SkeletonRenderer::NEUTRAL_TEAM_COLOR.g,
                 SkeletonRenderer::NEUTRAL_TEAM_COLOR.b, 0.5f},
                "neutral cloth");
    // Tint multiplies on top of the other colours: the opaque ball goes to 1 * 0.5, the square to
    // 0.5 * 0.5 = 0.25.
    f.renderer->tint = Color{1.f, 1.f, 1.f, 0.5f};
    drawn = Drawn(f);
    ExpectColor(drawn[0].color, {0.5f, 0.f, 0.f, 0.5f}, "tint on a plain shape");
    EXPECT_NEAR(drawn[1].color.a, 0.25f, 1e-5f) << "tint on a tinted shape";
}

TEST_F(SkeletonRendererTest, FlipAndNegativeScaleMirrorAboutTheObjectAndCancelEachOther)
{
    struct Case
    {
        const char* name;
        float scaleX;
        bool isFlipped;
        float stickEndX; // the stick runs from x 11 to 13 unflipped
    };
    // The stick ends 3 units right of the object at x 10. One mirror gives 10 - 3 = 7, two mirrors
    // give 13 again, and a flip at double size gives 10 - 2 * 3 = 4.
    const Case cases[] = {
        {"plain", 1.f, false, 13.f},
        {"flag", 1.f, true, 7.f},
        {"negative scale", -1.f, false, 7.f},
        {"both", -1.f, true, 13.f},
        {"flag at double size", 2.f, true, 4.f},
    };
    for (const Case& c : cases)
    {
        Figure f = Make("Tiny", {10.f, 5.f, 0.f}, {c.scaleX, 1.f, 1.f});
        f.animation->SetFlipped(c.isFlipped);
        const auto drawn = Drawn(f);
        ASSERT_EQ(drawn.size(), 4u) << c.name;
        EXPECT_NEAR(drawn[2].points[1].x, c.stickEndX, 1e-4f) << c.name;
        EXPECT_NEAR(drawn[0].points[0].x, 10.f, 1e-4f) << c.name << ": the ball on the root stays put";
        // A negative x scale must not reach the stroke width as a negative number.
        EXPECT_GT(drawn[2].size, 0.f) << c.name << ": widths stay positive when mirrored";
        GameObject::Destroy(f.object);
    }
}

TEST_F(SkeletonRendererTest, BoundsCoverEveryShapeWithItsWidthAndFollowTheFlip)
{
    Figure f = Make("Tiny");
    // Bounds are read without going through Drawn, so the pose has to be brought up to date by
    // hand, here and again after the flip.
    f.animation->Pose();
    WorldRect b;
    ASSERT_TRUE(f.renderer->GetWorldBounds(b));
    // Ball: centre (10, 6), radius 0.5, so left 9.5 and top 6.5. Stick: end 13 plus half its width
    // of 0.2, so right 13.1.
    ExpectPoint(b.min, {9.5f, 3.8f}, "left: the ball's edge; bottom: the plank's edge");
    ExpectPoint(b.max, {13.1f, 6.5f}, "right: the stick's round cap; top: the ball");

    f.animation->SetFlipped(true);
    f.animation->Pose();
    ASSERT_TRUE(f.renderer->GetWorldBounds(b));
    // Mirroring about x 10 swaps the sides: 20 - 13.1 = 6.9 becomes the left edge and 20 - 9.5 =
    // 10.5 the right one. The y range is unchanged.
    ExpectPoint(b.min, {6.9f, 3.8f}, "mirrored about x 10");
    ExpectPoint(b.max, {10.5f, 6.5f}, "mirrored about x 10");

    Figure broken = Make("Nowhere");
    EXPECT_FALSE(broken.renderer->GetWorldBounds(b)) << "no skeleton, no bounds";
}

TEST_F(SkeletonRendererTest, ObjectScaleGrowsPositionsWidthsAndRadii)
{
    // With the object at the origin each expected value is the unscaled offset or size doubled:
    // ball height 1 to 2, radius 0.5 to 1, stick end 3 to 6, width 0.2 to 0.4.
    Figure f = Make("Tiny", {0.f, 0.f, 0.f}, {2.f, 2.f, 1.f});
    const auto drawn = Drawn(f);
    ExpectPoint(drawn[0].points[0], {0.f, 2.f}, "ball centre");
    EXPECT_NEAR(drawn[0].size, 1.f, 1e-5f);
    ExpectPoint(drawn[2].points[1], {6.f, 0.f}, "stick end");
    EXPECT_NEAR(drawn[2].size, 0.4f, 1e-5f);
}

TEST_F(SkeletonRendererTest, SkinsAndAnimationsChangeWhatIsDrawn)
{
    Figure gold = Make("Tiny", {10.f, 5.f, 0.f}, {1.f, 1.f, 1.f}, "gold");
    ExpectColor(Drawn(gold)[0].color, {0.5f, 0.4f, 0.f, 1.f}, "the gold skin's ball");

    Figure waving = Make("Tiny");
    // Not looped, so the arm stays in the wave's last pose instead of starting over. Turned
    // straight up, the two-unit stick reaches from (11, 5) to (11, 7).
    waving.animation->State().SetAnimation(0, "Wave", false);
    RunSeconds(1.2f);
    const auto drawn = Drawn(waving);
    ExpectPoint(drawn[2].points[1], {11.f, 7.f}, "the arm ends the wave pointing up");
}

TEST_F(SkeletonRendererTest, PoseListenerSetsABoneByHandAfterTheAnimations)
{
    struct Aim final : SkeletonPoseListener
    {
        void OnAnimationsApplied(SkeletonAnimation& animation) override
        {
            // Called after the animations have set the local rotations and before the result is
            // drawn, so this value replaces the wave's. At -90 degrees the stick points down and
            // ends at y 5 - 2 = 3.
            animation.Skeleton().FindBone("arm")->SetRotationDegrees(-90.f);
        }
    } aim;
    Figure f = Make("Tiny");
    f.animation->State().SetAnimation(0, "Wave", true);
    f.animation->SetPoseListener(&aim);
    RunSeconds(0.5f);
    const auto drawn = Drawn(f);
    ExpectPoint(drawn[2].points[1], {11.f, 3.f}, "the hand-set rotation wins over the animation");
}

TEST_F(SkeletonRendererTest, BrokenOrMissingSkeletonIsLoggedOnceByNameAndDrawsNothing)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    // Three ways to fail: a file whose content does not fit, a file that does not exist, and a
    // name refused as a path.
    const Case cases[] = {
        {"WidthIsText", "Skeletons/WidthIsText.json"},
        {"Nowhere", "Skeletons/Nowhere.json"},
        {"../Tiny", "not a usable asset path"},
    };
    for (const Case& c : cases)
    {
        // Each case counts its own lines, so those of the case before have to go.
        logged.clear();
        Figure first = Make(c.name);
        Figure second = Make(c.name);
        EXPECT_FALSE(first.animation->HasSkeleton()) << c.name;
        EXPECT_FALSE(second.animation->HasSkeleton()) << c.name;
        EXPECT_TRUE(Drawn(first).empty()) << c.name;
        EXPECT_TRUE(Logged(c.message)) << c.name;
        // Two figures were made and one was drawn by now, so the count also shows that drawing a
        // broken figure adds no line of its own.
        EXPECT_EQ(logged.size(), 1u) << c.name << ": the second figure reuses the cached failure";
        RunSeconds(0.1f); // frames with a broken figure carry on
    }
    std::string error;
    // This name already failed in the loop above, so a repeated request must still hand back the
    // reason and not just null.
    EXPECT_EQ(SkeletonAnimation::LoadData("WidthIsText", &error), nullptr);
    EXPECT_NE(error.find("width"), std::string::npos) << error;
}

TEST_F(SkeletonRendererTest, MissingSkinIsAWarningAndTheDefaultSkinStays)
{
    Figure f = Make("Tiny", {10.f, 5.f, 0.f}, {1.f, 1.f, 1.f}, "silver");
    // A missing skin is reported while the figure is being made, and unlike a missing skeleton it
    // leaves the figure drawable.
    EXPECT_TRUE(Logged("silver"));
    ExpectColor(Drawn(f)[0].color, {0.5f, 0.f, 0.f, 1.f}, "default ball");
}
