/*
 * Checks how touches and a mouse become draws, aims and shots of the archer the player controls,
 * and how the arrow camera gets along with them. The fixture spawns an archer and takes control of
 * it with a real tap, so a test starts with the archer's control set showing. Pull leaves its
 * finger on the screen, which lets a test look at the draw before Lift lets it go; the idle time
 * after that gives the arrow time to leave. Results are read from the archer, from the control set
 * and from the last projectile noted by controlServices.
 */
#include "ControlTestSupport.h"

#include "AllocationCounter.h"

#include "control/ArcherPlayerControls.h"
#include "control/UserInterface.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/draw/LineRenderer.h"
#include "platform/ui/UiWidgets.h"
#include "units/Archer.h"
#include "units/Arrow.h"

#include <fmt/format.h>

#include <cmath>

using engine::TouchAction;
using engine::Vec2;
using engine::Vec3;

namespace
{
class ArcherPlayerControlsTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        archer = Spawn<Archer>(UnitType::ARCHER, Friendly(), -9.f);
        // Select taps the archer's place on the screen, so it has to be spawned within the
        // camera's view.
        Select(*archer);
        set = controls.archerControls;
        // Also catches a failed Select: an assertion inside a helper leaves only the helper, and
        // this function would carry on.
        ASSERT_EQ(controls.currentControls, set);
    }

    /// A finger down at `from`, dragged to `to` over 0.2 s and held there for `holdSeconds`; it stays
    /// down (lift it with Lift).
    void Pull(Vec2 from, Vec2 to, float holdSeconds)
    {
        Frame([&](engine::Input& in) { in.OnTouch(FINGER, TouchAction::DOWN, from); });
        // Twelve frames of 1/60 s make the 0.2 s. The count starts at 1 because the finger already
        // went down at `from`, and step 12 lands exactly on `to`. Without the cast, i / steps
        // would be 0 until the last step and the pull would be one jump.
        const int steps = 12;
        for (int i = 1; i <= steps; ++i)
        {
            const Vec2 p = engine::Lerp(from, to, static_cast<float>(i) / steps);
            Frame([&](engine::Input& in) { in.OnTouch(FINGER, TouchAction::MOVE, p); });
        }
        Idle(holdSeconds);
    }
    void Lift(Vec2 at)
    {
        // The release goes in with one frame, and the empty frame after it gives the controls a
        // chance to act on the ended touch.
        Frame([&](engine::Input& in) { in.OnTouch(FINGER, TouchAction::UP, at); });
        Frame();
    }

    // Differs from the fingers 8 and 9 that tests put on the camera button and the joystick, so
    // the touches are tracked apart.
    static constexpr std::int64_t FINGER = 7;
    // At 78 % of the width and 42 % of the height, well inside the part of the screen where a draw
    // may start.
    static constexpr Vec2 PAD_START{1000.f, 300.f};
    Archer* archer = nullptr;
    ArcherPlayerControls* set = nullptr;
};
} // namespace

TEST_F(ArcherPlayerControlsTest, PullingBackAFifthOfTheScreenWidthShootsAFullPowerArrow)
{
    // 1280 / 5 = 256 pixels, so the finger ends at x = 744. That is the shortest pull for a full
    // draw.
    const Vec2 to{PAD_START.x - SCREEN_W / 5.f, PAD_START.y};
    Pull(PAD_START, to, 0.5f);
    EXPECT_TRUE(archer->IsDrawingBowBack());
    EXPECT_GT(archer->drawPower, 0.99f);
    EXPECT_EQ(archer->directionFacing, 1) << "pulled back to the left: it shoots to the right";
    EXPECT_TRUE(set->pullBackLine->Object().IsActiveSelf());
    Lift(to);
    Idle(0.5f);
    ASSERT_NE(controlServices.lastProjectile, nullptr) << "no arrow left the bow";
    const Arrow* arrow = controlServices.lastProjectile->GetComponent<Arrow>();
    ASSERT_NE(arrow, nullptr);
    // A full draw should launch at the arrow's own top speed, give or take 1 %.
    EXPECT_NEAR(controlServices.lastLaunchSpeed, arrow->projectileSpeed, 0.01f * arrow->projectileSpeed);
    EXPECT_EQ(set->arrow, controlServices.lastProjectile) << "the arrow camera knows the arrow";
    EXPECT_FALSE(set->pullBackLine->Object().IsActiveSelf()) << "the line goes with the draw";
}

TEST_F(ArcherPlayerControlsTest, TheDrawGrowsWithThePullUpToAFullDraw)
{
    struct Case
    {
        float pullShareOfWidth;
        float drawPower;
    };
    // A full draw takes 0.2 of the width. A pull of 0.1 is 128 of 256 pixels and gives 0.5; one of
    // 0.25 would give 1.25 and is held at 1.
    for (const Case c : {Case{0.1f, 0.5f}, Case{0.25f, 1.f}})
    {
        SCOPED_TRACE(fmt::format("a pull of {} of the width", c.pullShareOfWidth));
        const Vec2 to{PAD_START.x - c.pullShareOfWidth * SCREEN_W, PAD_START.y};
        Pull(PAD_START, to, 1.f);
        EXPECT_NEAR(archer->drawPower, c.drawPower, 0.01f);
        Lift(to);
        // The cases share one archer, so the shot of this one gets time to finish before the next
        // pull begins.
        Idle(1.5f);
    }
}

TEST_F(ArcherPlayerControlsTest, ADrawStartsOnlyOnTheBowPad)
{
    struct Case
    {
        const char* what;
        Vec2 startShare; // of the screen, from the top-left
        bool startsADraw;
    };
    // The first and third cases differ only in x and the middle two only in y, so between them
    // they bracket the pad's left edge (384 to 512 pixels) and its top edge (36 to 216 pixels).
    const Case cases[] = {
        {"at 30 % of the width", {0.3f, 0.3f}, false},
        {"at 40 % in the top tenth", {0.4f, 0.05f}, false},
        {"at 40 % below the top tenth", {0.4f, 0.3f}, true},
        {"at 90 % near the bottom", {0.9f, 0.95f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vec2 from{c.startShare.x * SCREEN_W, c.startShare.y * SCREEN_H};
        // Pulled left into the pad from wherever it began.
        const Vec2 to{from.x + 0.15f * SCREEN_W, from.y};
        // Only the starting point counts: the first case goes from 0.3 to 0.45 of the width,
        // ending where a draw could have begun, and still draws nothing.
        Pull(from, to, 0.2f);
        EXPECT_EQ(set->isABowDraw, c.startsADraw);
        EXPECT_EQ(archer->IsDrawingBowBack(), c.startsADraw);
        Lift(to);
        Idle(1.5f);
    }
}

TEST_F(ArcherPlayerControlsTest, TheArcherTurnsAwayFromThePullAndAimsAgainstIt)
{
    struct Case
    {
        const char* what;
        int facingBefore;
        Vec2 pullPx; // screen y down
        int facingAfter;
    };
    const Case cases[] = {
        {"right to left and down: faces right, aims up", -1, {-200.f, 100.f}, 1},
        {"left to right and down: faces left, aims up", 1, {200.f, 100.f}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Turned the wrong way first, so the facing checked below has to come from the pull.
        archer->FaceDirection(c.facingBefore);
        Pull(PAD_START, PAD_START + c.pullPx, 0.3f);
        EXPECT_EQ(archer->directionFacing, c.facingAfter);
        // An arrow leaves along (facing x cos, sin) of the bow's aim, so a positive aim is upward
        // whichever way the archer faces: atan(100 / 200) = 26.6 degrees up.
        EXPECT_NEAR(archer->targetAim, 26.57f, 0.1f);
        Lift(PAD_START + c.pullPx);
        Idle(1.5f);
    }
}

TEST_F(ArcherPlayerControlsTest, LiftingAfterAPullTooShortForAThirdOfADrawShootsNothing)
{
    // 64 of the 256 pixels of a full draw, so 0.25, which is under the third that a shot needs.
    const Vec2 to{PAD_START.x - 0.05f * SCREEN_W, PAD_START.y}; // a quarter draw
    Pull(PAD_START, to, 1.f);
    EXPECT_NEAR(archer->drawPower, 0.25f, 0.01f);
    Lift(to);
    Idle(1.f);
    // controlServices belongs to the fixture and starts each test with no projectile, so null
    // means that nothing was launched here.
    EXPECT_EQ(controlServices.lastProjectile, nullptr);
    EXPECT_FALSE(archer->IsDrawingBowBack());
    EXPECT_FALSE(set->isABowDraw);
}

TEST_F(ArcherPlayerControlsTest, TheArrowCameraFollowsTheFlyingArrowAndHidesOnceItIsPutAway)
{
    EXPECT_FALSE(set->arrowCam->Object().IsActiveSelf()) << "no arrow yet";
    // 320 pixels back is more than the 256 needed, and 60 pixels down aims atan(60 / 320) = 10.6
    // degrees up, which keeps the arrow in the air long enough to be followed.
    const Vec2 to{PAD_START.x - 0.25f * SCREEN_W, PAD_START.y + 60.f}; // a full draw, aimed up
    Pull(PAD_START, to, 0.5f);
    Lift(to);
    Idle(0.4f);
    ASSERT_NE(set->arrow, nullptr);
    EXPECT_TRUE(set->arrowCam->Object().IsActiveSelf());

    // Asked for only once the button is showing. Finger 8 then goes down and stays down for the
    // rest of the test.
    const Vec2 camButton = CentreOf(set->arrowCam->Object());
    Frame([&](engine::Input& in) { in.OnTouch(8, TouchAction::DOWN, camButton); });
    Idle(0.1f);
    EXPECT_EQ(set->ArrowToFollow(), set->arrow);
    // A new draw while watching the arrow starts nothing.
    Frame([&](engine::Input& in) { in.OnTouch(FINGER, TouchAction::DOWN, PAD_START); });
    Idle(0.2f);
    EXPECT_FALSE(set->isABowDraw);
    EXPECT_FALSE(archer->IsDrawingBowBack());
    // The camera is after the arrow, well ahead of the archer and its 2.2 lead.
    const float arrowX = set->arrow->GetTransform().Position().x;
    EXPECT_GT(arrowX, archer->Position().x + 3.f);
    // The usual lead alone would put the camera 2.2 ahead of the archer; more than 2.7 means it
    // has left the archer for the arrow.
    EXPECT_GT(camera->Position().x, archer->Position().x + UserInterface::ARCHER_CAMERA_LEAD + 0.5f);
    Frame([&](engine::Input& in) { in.OnTouch(FINGER, TouchAction::UP, PAD_START); });

    // It lands, lies a while in the ground and goes back to its pool.
    for (int i = 0; i < 60 * 10 && set->arrow; ++i)
        Frame();
    // The loop gives up after 600 frames, or 10 s, so an arrow that is never put away fails here
    // instead of hanging the test.
    EXPECT_EQ(set->arrow, nullptr);
    EXPECT_FALSE(set->arrowCam->Object().IsActiveSelf());
    EXPECT_EQ(set->ArrowToFollow(), nullptr);
    // Finger 8 is still on the screen, so the flag has to be cleared because the arrow is gone and
    // not because the button was let go.
    EXPECT_FALSE(set->arrowMouseDown);
}

TEST_F(ArcherPlayerControlsTest, ShowingTheSetAgainStartsWithNoLineAndNoArrowCamera)
{
    Pull(PAD_START, {PAD_START.x - 200.f, PAD_START.y}, 0.2f);
    ASSERT_TRUE(set->pullBackLine->Object().IsActiveSelf());
    // Control is given up in the middle of a draw, with the finger still down.
    ui->DeselectUnit();
    Idle(0.1f);
    EXPECT_FALSE(set->Object().IsActiveSelf());
    // The finger goes up while the set is hidden. The set cannot count on seeing that release, so
    // showing it again has to start it afresh.
    Lift({PAD_START.x - 200.f, PAD_START.y});
    Select(*archer);
    EXPECT_FALSE(set->pullBackLine->Object().IsActiveSelf());
    EXPECT_FALSE(set->arrowMouseDown);
    EXPECT_FALSE(set->isABowDraw);
}

TEST_F(ArcherPlayerControlsTest, DrawingAimingAndWalkingAllocateNothingPerFrameOnceWarm)
{
    // The recording services could allocate when they note a call, and that would be counted
    // against the controls.
    controlServices.isRecording = false;
    const Vec2 joystick = CentreOf(*set->joystick->Parent()) + Vec2{0.f, -50.f};
    const Vec2 to{PAD_START.x - 150.f, PAD_START.y + 40.f};
    Frame([&](engine::Input& in) { in.OnTouch(9, TouchAction::DOWN, joystick); });
    Pull(PAD_START, to, 0.5f); // warm: the draw, the line and the walk have run once
    alloc_counter::Start();
    for (int i = 0; i < 120; ++i)
        Frame([&](engine::Input& in) {
            // Both fingers move to a new place in each frame, so the aim, the line and the walk
            // are worked out anew; fingers at rest could hide an allocation made on a change.
            in.OnTouch(FINGER, TouchAction::MOVE, to + Vec2{0.f, i % 2 ? 30.f : -30.f});
            in.OnTouch(9, TouchAction::MOVE, joystick + Vec2{i % 2 ? 10.f : -10.f, 0.f});
        });
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // Proves that the 120 counted frames were spent in a live draw and not on an idle bow.
    EXPECT_TRUE(archer->IsDrawingBowBack());
}

TEST_F(ArcherPlayerControlsTest, ADrawWaitsForTheShotWhileTheArrowCameraIsHeld)
{
    const Vec2 to{PAD_START.x - 0.25f * SCREEN_W, PAD_START.y + 60.f};
    Pull(PAD_START, to, 0.5f);
    Lift(to);
    Idle(0.6f);
    engine::GameObject* first = controlServices.lastProjectile;
    ASSERT_NE(first, nullptr);
    // The second draw must begin before the camera button is pressed, since no draw starts while
    // an arrow is being watched.
    Pull(PAD_START, to, 0.5f); // the first arrow is still out, but nobody watches it yet
    ASSERT_TRUE(archer->IsDrawingBowBack());

    const Vec2 camButton = CentreOf(set->arrowCam->Object());
    Frame([&](engine::Input& in) { in.OnTouch(8, TouchAction::DOWN, camButton); });
    Idle(0.1f);
    // The drawing finger leaves first while finger 8 holds the camera button, so the shot is owed
    // but held back.
    Lift(to);
    Idle(0.2f);
    EXPECT_TRUE(set->isABowDraw) << "the draw waits while the arrow is watched";
    EXPECT_TRUE(archer->IsDrawingBowBack());
    EXPECT_EQ(controlServices.lastProjectile, first);

    Frame([&](engine::Input& in) { in.OnTouch(8, TouchAction::UP, camButton); });
    Idle(0.5f);
    EXPECT_FALSE(set->isABowDraw);
    // A different object from the first arrow, which is how the test tells a new shot from the old
    // one; lastProjectile is not cleared in between.
    EXPECT_NE(controlServices.lastProjectile, first) << "letting go of the camera shoots the waiting draw";
}

TEST_F(ArcherPlayerControlsTest, WithAMouseTheHeldButtonDrawsAndAimsAtThePointerAndLettingGoShoots)
{
    using engine::MouseButton;
    // The aim toward the pointer's world point now (the camera keeps moving after the archer).
    auto aimAt = [&](Vec2 px)
    {
        // fabs measures the angle from the horizontal on the pointer's own side, so it stays
        // within 90 degrees up or down: a pointer 6 ahead and 3 up gives 26.6 degrees. The camera
        // and the archer are read at the call, so it has to be called at the moment of the check.
        const Vec2 d = camera->ScreenToWorld(px) - archer->Position().XY();
        return std::atan2(d.y, std::fabs(d.x)) * engine::RAD_TO_DEG;
    };
    // Up and ahead of the archer, on the bow pad.
    const Vec2 target = ScreenOf(archer->Position() + Vec3{6.f, 3.f, 0.f});
    Frame([&](engine::Input& in) { in.OnMouseButton(MouseButton::LEFT, true, target); });
    Idle(0.3f);
    EXPECT_TRUE(archer->IsDrawingBowBack());
    EXPECT_LT(archer->drawPower, 0.99f) << "the bow comes back gradually";
    EXPECT_EQ(archer->directionFacing, 1);
    EXPECT_NEAR(archer->targetAim, aimAt(target), 1.f);
    EXPECT_FALSE(set->pullBackLine->Object().IsActiveSelf()) << "no slingshot line for a pointer";
    // The pointer goes behind the archer: it turns round and aims that way (mirrored for the left).
    const Vec2 behind = ScreenOf(archer->Position() + Vec3{-6.f, 4.f, 0.f});
    Frame([&](engine::Input& in) { in.OnMouseMove(behind); });
    Idle(1.f);
    EXPECT_EQ(archer->directionFacing, -1);
    EXPECT_NEAR(archer->targetAim, -aimAt(behind), 1.f);
    EXPECT_GT(archer->drawPower, 0.99f);
    Frame([&](engine::Input& in) { in.OnMouseButton(MouseButton::LEFT, false, behind); });
    Idle(0.1f);
    ASSERT_NE(controlServices.lastProjectile, nullptr) << "letting go shoots";
    // The arrow is to the left of the archer, so it left the way the archer had turned and not the
    // way the draw began.
    EXPECT_LT(controlServices.lastProjectile->GetTransform().Position().x, archer->Position().x);
    EXPECT_FALSE(archer->IsDrawingBowBack());
}
