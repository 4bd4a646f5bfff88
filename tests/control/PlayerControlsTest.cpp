/*
 * Feeds synthetic touches, key events and timed key scripts to the game and checks how the
 * controlled unit and its on-screen control set respond. Most tests that play a unit spawn a
 * friendly one, select it, send input, let time run and then read the unit's state; table-driven
 * ones then deselect and remove it and idle before the next row. Units are selected before any
 * input is sent. Other tests skip the unit: the quarter-circle table feeds directions straight to
 * the detector, and the layout test only measures rectangles at several screen sizes. The last
 * test uses no fixture and loads control sets from broken data folders.
 */
#include "ControlTestSupport.h"

#include "AllocationCounter.h"
#include "control/ArcherPlayerControls.h"
#include "control/PlayerControls.h"
#include "control/UserInterface.h"
#include "LogCapture.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Mine.h"
#include "units/Miner.h"
#include "units/Swordman.h"

#include <fmt/format.h>

#include <cmath>

using engine::TouchAction;
using engine::Vec2;
using engine::Vec3;

namespace
{
// Adds joystick helpers to the shared fixture. Finger id 5 is used for the joystick and 6 for the
// buttons throughout, so a test can hold both at once without one touch replacing the other.
class PlayerControlsTest : public ControlTest
{
protected:
    /// Screen pixel of the joystick's middle (the knob's rest).
    Vec2 JoystickCentre(const PlayerControls& set) const { return CentreOf(*set.joystick->Parent()); }

    /// Holds a finger on the joystick at `offset` pixels (y down) from its middle for `seconds`,
    /// then lifts it. Returns how far the unit moved meanwhile.
    Vec3 HoldJoystick(const PlayerControls& set, const Unit& unit, Vec2 offset, float seconds)
    {
        const Vec2 px = JoystickCentre(set) + offset;
        const Vec3 before = unit.Position();
        Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::DOWN, px); });
        Idle(seconds);
        // Measured while the finger is still down, so movement after the release does not count
        // towards the result.
        const Vec3 moved = unit.Position() - before;
        Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::UP, px); });
        Frame();
        return moved;
    }
};

/// The lower-left finger at a given angle from the knob's rest, `radius` pixels out (screen y down).
Vec2 AtAngle(float degrees, float radius)
{
    // The minus on the sine turns an angle with y up into a screen offset with y down.
    // AtAngle(-45, 60) gives about {42.4, 42.4}, which is right and down the screen.
    return {radius * std::cos(degrees * engine::DEG_TO_RAD), -radius * std::sin(degrees * engine::DEG_TO_RAD)};
}
} // namespace

// ---- the joystick

TEST_F(PlayerControlsTest, TheJoystickRunsTheControlledUnitTheWayTheKnobPoints)
{
    struct Case
    {
        const char* what;
        Vec2 offsetPx; // from the joystick's middle, screen y down
        Vec2 sign;     // expected direction of travel in the world, y up (0: no check)
    };
    // The vertical rows flip sign between the two columns: an offset of -60 is up the screen, and
    // is expected to raise the world y.
    const Case cases[] = {
        {"right", {60.f, 0.f}, {1.f, 0.f}},
        {"left", {-60.f, 0.f}, {-1.f, 0.f}},
        {"up the screen: toward the back", {0.f, -60.f}, {0.f, 1.f}},
        {"down the screen: toward the front", {0.f, 60.f}, {0.f, -1.f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -7.f);
        Select(*unit);
        const Vec3 moved = HoldJoystick(*controls.ruriduzuzeControls, *unit, c.offsetPx, 0.5f);
        if (c.sign.x != 0.f)
        {
            // Multiplying by the expected sign lets one threshold serve both directions: a move of
            // -0.8 with sign -1 becomes 0.8 and passes, while a move the wrong way turns negative
            // and fails.
            EXPECT_GT(moved.x * c.sign.x, 0.5f);
        }
        if (c.sign.y != 0.f)
        {
            EXPECT_GT(moved.y * c.sign.y, 0.2f);
        }
        // Each row clears up after itself, so the next starts with nothing selected and a fresh
        // unit at the same x.
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.5f);
    }
}

// Runs the same half-second hold twice, with the knob barely pushed and then pushed far, and
// compares the distances covered.
TEST_F(PlayerControlsTest, TheKnobSetsTheDirectionNotTheSpeed)
{
    float distances[2] = {};
    const float offsets[2] = {10.f, 70.f};
    for (int i = 0; i < 2; ++i)
    {
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
        Select(*unit);
        distances[i] = HoldJoystick(*controls.ruriduzuzeControls, *unit, {offsets[i], 0.f}, 0.5f).x;
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.5f);
    }
    // Without this check two units that never moved would also agree with each other and pass the
    // comparison below.
    EXPECT_GT(distances[0], 0.5f);
    EXPECT_NEAR(distances[0], distances[1], 0.02f) << "10 and 70 from the rest run alike";
}

TEST_F(PlayerControlsTest, TheKnobStaysWithinItsRadiusAndEasesHomeWhenLetGo)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Select(*unit);
    PlayerControls& set = *controls.ruriduzuzeControls;
    const Vec2 px = JoystickCentre(set) + Vec2{300.f, 0.f}; // still in the lower-left quarter
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::DOWN, px); });
    Frame();
    // The finger is 300 pixels to the right, yet the knob stops at its radius. The y check shows
    // that the limit shortens the offset without turning it.
    EXPECT_NEAR(set.KnobOffset().x, PlayerControls::JOYSTICK_RADIUS, 1e-3f);
    EXPECT_NEAR(set.KnobOffset().y, 0.f, 1e-3f);
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::UP, px); });
    Idle(1.f);
    // The knob eases back instead of snapping, so after a second it only has to be within 1 of its
    // rest, not exactly on it.
    EXPECT_LT(set.KnobOffset().Length(), 1.f);
}

TEST_F(PlayerControlsTest, AFingerOutsideTheLowerLeftQuarterNeverMovesTheKnob)
{
    struct Case
    {
        const char* what;
        Vec2 px;
        bool shouldMove;
    };
    // These are absolute screen pixels with y down, not offsets from the joystick's middle. The
    // last row is the positive control: it shows that a touch sent this way does move the knob
    // when it lands in the right quarter.
    const Case cases[] = {
        {"upper left", {300.f, 200.f}, false},
        {"lower right, off the buttons", {760.f, 620.f}, false},
        {"upper right", {1000.f, 200.f}, false},
        {"lower left", {300.f, 560.f}, true},
    };
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Select(*unit);
    const PlayerControls& set = *controls.ruriduzuzeControls;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::DOWN, c.px); });
        Frame();
        // Comparing two booleans covers both kinds of row: an offset above 1 is required where the
        // knob should move and forbidden where it should not.
        EXPECT_EQ(set.KnobOffset().Length() > 1.f, c.shouldMove);
        EXPECT_EQ(set.isTouchingJoystick, c.shouldMove);
        Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::UP, c.px); });
        // Gives the knob time to ease home, so that a row placed after one that moves it still
        // starts from rest.
        Idle(1.f);
    }
}

TEST_F(PlayerControlsTest, OnlyAnArcherAnswersTheJoystickBehindItsOwnWall)
{
    struct Case
    {
        UnitType kind;
        bool shouldMoveAcross;
    };
    for (const Case c : {Case{UnitType::RURIDUZUZE, false}, Case{UnitType::ARCHER, true}})
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        // Two units to the left of the friendly wall's x, which is behind it for this side.
        Unit* unit = Spawn(c.kind, Friendly(), FRIENDLY_WALL_X - 2.f);
        Select(*unit);
        // The archer has its own set, so the joystick has to be looked up by kind.
        PlayerControls* set = controls.ControlsFor(c.kind);
        // Straight up the screen: only the joystick moves a unit across the field's depth (a unit
        // behind its wall walks out along x by itself).
        const Vec3 moved = HoldJoystick(*set, *unit, {0.f, -60.f}, 0.5f);
        EXPECT_EQ(moved.y > 0.2f, c.shouldMoveAcross) << "moved " << moved.y;
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.5f);
    }
}

// ---- the keyboard

TEST_F(PlayerControlsTest, TheMovementKeysRunTheUnit)
{
    struct Case
    {
        const char* key;
        Vec2 sign;
    };
    const Case cases[] = {{"D", {1.f, 0.f}}, {"A", {-1.f, 0.f}}, {"W", {0.f, 1.f}}, {"S", {0.f, -1.f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -7.f);
        Select(*unit);
        const Vec3 before = unit->Position();
        // For "D" the script reads "0 keydown D" and "0.5 keyup D": the first column is the time
        // in seconds, so the key is held for half a second, as long as the finger in the joystick
        // test.
        RunScript(fmt::format("0 keydown {}\n0.5 keyup {}\n", c.key, c.key), 0.f);
        const Vec3 moved = unit->Position() - before;
        if (c.sign.x != 0.f)
        {
            EXPECT_GT(moved.x * c.sign.x, 0.5f);
        }
        if (c.sign.y != 0.f)
        {
            EXPECT_GT(moved.y * c.sign.y, 0.2f);
        }
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.5f);
    }
}

TEST_F(PlayerControlsTest, SpaceAttacksQBlocksAndFLeapsForTheRuriduzuze)
{
    struct Case
    {
        const char* key;
        bool (*isDoing)(const Swordman&);
    };
    // Space must give a plain attack, so its check also rules out the leap; otherwise a leap that
    // counts as attacking could pass for it.
    const Case cases[] = {
        {"Space", [](const Swordman& s) { return s.IsAttacking(false) && !s.IsInJumpAttack(); }},
        {"Q", [](const Swordman& s) { return s.IsBlocking(); }},
        {"F", [](const Swordman& s) { return s.IsInJumpAttack(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -7.f);
        Select(*unit);
        // A one-frame press: the key is down for a single frame, which may run no physics step.
        RunScript(fmt::format("0 key {}\n", c.key), 0.05f);
        EXPECT_TRUE(c.isDoing(*unit));
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(1.5f);
    }
    // Looked up once after the loop, since F is the only row expected to leap.
    EXPECT_TRUE(controlServices.HasAchievement("SWORD_JUMP"));
}

TEST_F(PlayerControlsTest, FWhileTheRuriduzuzeCannotLeapEarnsNoJumpAchievement)
{
    auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -7.f);
    Select(*unit);
    // The two-second stun far outlasts the 0.1 s script, so the unit is still stunned when F
    // arrives.
    unit->Stun(2.f, false);
    RunScript("0 key F\n", 0.1f);
    EXPECT_FALSE(unit->IsInJumpAttack());
    // Together with the check above, this ties the achievement to a leap that really happens and
    // not to the key press.
    EXPECT_FALSE(controlServices.HasAchievement("SWORD_JUMP"));
}

TEST_F(PlayerControlsTest, AOneFramePressIsNotLostOnAFrameWithoutAPhysicsStep)
{
    // Frames of 1/60 s against steps of 1/50 s: about one frame in six runs no step.
    int attacks = 0;
    // Six frames last 0.1 s, the same as five physics steps, so the pattern of frames with and
    // without a step repeats every six frames. Each trial waits one more frame than the last,
    // which shifts the press through that pattern.
    for (int trial = 0; trial < 6; ++trial)
    {
        auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -7.f);
        Select(*unit);
        for (int i = 0; i < trial; ++i)
            Frame();
        // Down and up arrive in the same frame, so the key is already up when the frame's input
        // ends. An attack can only follow if the press itself is remembered until a step runs.
        Frame([](engine::Input& in) {
            in.OnKey(engine::Key::SPACE, true);
            in.OnKey(engine::Key::SPACE, false);
        });
        // At 1/60 s a frame this is three frames, or two and a half step lengths, so at least one
        // step falls after the press.
        Idle(0.05f);
        // Successes are counted instead of checked one by one; a single lost press leaves the
        // total at 5 and fails the test.
        attacks += unit->IsAttacking(false) ? 1 : 0;
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(1.5f);
    }
    EXPECT_EQ(attacks, 6);
}

// ---- the buttons

TEST_F(PlayerControlsTest, HoldingTheButtonsAttacksOrBlocksAndTheMinersAreSwapped)
{
    // One unit ahead of where the units below are spawned, so a miner has a mine close by.
    Mine* mine = PlaceMine(-6.f, MIDDLE_Y);
    struct Case
    {
        const char* what;
        UnitType kind;
        bool isAttackButton;
        bool (*isDoing)(const Unit&);
    };
    // The miner rows mirror the Ruriduzuze ones: the attack button has to mine and the block
    // button has to swing. The swing check also demands that the miner is not mining, so the two
    // actions cannot be mistaken for each other. The casts to Miner rely on those rows using the
    // MINER kind.
    const Case cases[] = {
        {"Ruriduzuze attack", UnitType::RURIDUZUZE, true, [](const Unit& u) { return u.IsAttacking(false); }},
        {"Ruriduzuze block", UnitType::RURIDUZUZE, false, [](const Unit& u) { return u.IsBlocking(); }},
        {"miner's attack button mines", UnitType::MINER, true,
         [](const Unit& u) { return static_cast<const Miner&>(u).IsMining(); }},
        {"miner's block button swings", UnitType::MINER, false,
         [](const Unit& u) { return u.IsAttacking(false) && !static_cast<const Miner&>(u).IsMining(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit* unit = Spawn(c.kind, Friendly(), -7.f);
        Idle(1.f); // a miner's own controller finds its mine first
        if (c.kind == UnitType::MINER)
        {
            // A fatal check, because a miner without its mine would fail the mining row for a
            // reason that has nothing to do with the button.
            ASSERT_EQ(dynamic_cast<MinerAIController*>(unit->ai)->currentMine, mine);
        }
        Select(*unit);
        const PlayerControls& set = *controls.ControlsFor(c.kind);
        const Vec2 px = CentreOf(*(c.isAttackButton ? set.attackButton : set.blockButton));
        Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::DOWN, px); });
        Idle(0.15f);
        // Read while the finger is still on the button, since the test is about holding and not
        // about tapping.
        EXPECT_TRUE(c.isDoing(*unit));
        Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::UP, px); });
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(1.5f);
    }
}

TEST_F(PlayerControlsTest, KindsThatCannotBlockShowNoBlockButton)
{
    struct Case
    {
        UnitType kind;
        bool hasBlockButton;
    };
    // The rule reads only the kind; these big kinds use the Ruriduzuze set, so a Ruriduzuze body
    // stands in for them.
    const Case cases[] = {{UnitType::RURIDUZUZE, true},
                          {UnitType::GIANT, false},
                          {UnitType::ZEZAZ, false},
                          {UnitType::GIANT_LEADER, false},
                          {UnitType::ZOVUVAZI_DOVIREZ, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -7.f);
        // Changed before Select, because the set and its block button are checked for the kind the
        // unit has when it is selected.
        unit->type = c.kind;
        Select(*unit);
        EXPECT_EQ(controls.currentControls, controls.ruriduzuzeControls);
        EXPECT_EQ(controls.ruriduzuzeControls->blockButton->IsActiveSelf(), c.hasBlockButton);
        ui->DeselectUnit();
        // The real kind goes back before removal, so the body is cleaned up as what it was spawned
        // as.
        unit->type = UnitType::RURIDUZUZE;
        unit->RemoveWithoutKilling();
        Idle(0.2f);
    }
}

// ---- the special move

TEST_F(PlayerControlsTest, AQuarterCircleFromDownToForwardWithAttackHeldFiresOnce)
{
    // Not const, unlike in most tests here: the loop writes the set's timing fields and button
    // flag itself and calls the detector without any touch or unit.
    PlayerControls& set = *controls.ruriduzuzeControls;
    struct Step
    {
        float atSeconds;    // from the start of the case
        float angleDegrees; // the knob's direction, y up
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool isPrimaryHeld;
        // Indexed by the same counter as the steps, so it needs one entry for each step.
        std::vector<bool> fires; // IsFireBall after each step
    };
    // The first two rows bracket the time allowed between diagonal and horizontal: 0.5 s still
    // fires and 0.8 s does not. The third step of the first row comes just after the move has
    // fired and must not fire it again. The angle rows show that 10 degrees above the horizontal
    // is already too high, and that straight down does not start the move.
    const Case cases[] = {
        {"down-right then right 0.5 s later", {{0.f, -45.f}, {0.5f, 0.f}, {0.6f, -5.f}}, true, {false, true, false}},
        {"down-right then right 0.8 s later", {{0.f, -45.f}, {0.8f, 0.f}}, true, {false, false}},
        {"down-left then left", {{0.f, -135.f}, {0.3f, 180.f}}, true, {false, true}},
        {"10 degrees above right is not right", {{0.f, -45.f}, {0.3f, 10.f}}, true, {false, false}},
        {"straight down is no diagonal", {{0.f, -90.f}, {0.3f, 0.f}}, true, {false, false}},
        {"without the attack button", {{0.f, -45.f}, {0.3f, 0.f}}, false, {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Idle(1.f); // well past any earlier window
        // Zero stands for a direction last seen at the start of game time. Because the clock has
        // just advanced a full second, that lies further back than the 0.8 s that the table treats
        // as too late.
        set.lastJoystickDownRightTime = set.lastJoystickRightTime = 0.f;
        set.lastJoystickDownLeftTime = set.lastJoystickLeftTime = 0.f;
        set.primaryButtonIsDown = c.isPrimaryHeld;
        const float start = static_cast<float>(engine::Time::GameTime());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            // The small allowance absorbs rounding in the float times. Without it, a sum that
            // lands just short of 0.5 would cost one extra frame and the step would come late.
            while (static_cast<float>(engine::Time::GameTime()) - start < c.steps[i].atSeconds - 1e-4f)
                Frame();
            // The detector takes a direction with y up, so the sine keeps its sign here, unlike in
            // AtAngle. An angle of -45 becomes about {0.71, -0.71}.
            const float a = c.steps[i].angleDegrees * engine::DEG_TO_RAD;
            set.DetectJoystickPositions({std::cos(a), std::sin(a), 0.f});
            // Asked after each step and not just at the end, so a move that fires early or twice
            // is caught.
            EXPECT_EQ(set.IsFireBall(), c.fires[i]) << "after step " << i;
        }
    }
}

// Plays the same quarter circle through real touches, but presses the attack button after the
// flick, where the table above holds it from the start.
TEST_F(PlayerControlsTest, AFlickThenTheAttackButtonMakesTheRuriduzuzeLeap)
{
    auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -7.f);
    Select(*unit);
    const PlayerControls& set = *controls.ruriduzuzeControls;
    const Vec2 centre = JoystickCentre(set);
    const Vec2 attack = CentreOf(*set.attackButton);
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::DOWN, centre + AtAngle(-45.f, 60.f)); });
    Idle(0.1f);
    // The finger slides without lifting, so the diagonal and the horizontal belong to one touch.
    // The 0.1 s between them is well inside the 0.5 s that still fires in the table above.
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::MOVE, centre + AtAngle(0.f, 60.f)); });
    Idle(0.1f);
    EXPECT_FALSE(unit->IsInJumpAttack()) << "the flick alone does nothing";
    // A second finger presses the button while the first still holds the joystick to the right.
    Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::DOWN, attack); });
    Idle(0.1f);
    EXPECT_TRUE(unit->IsInJumpAttack());
}

// ---- the sets and their layout

TEST_F(PlayerControlsTest, EachKindGetsItsOwnSetAndOnlyOneShows)
{
    struct Case
    {
        UnitType kind;
        // A pointer to member, so a row can name a set without needing the fixture's object;
        // controls.*c.set resolves it in the loop.
        PlayerControls* UnitControls::*set;
    };
    // The last two rows share the Ruriduzuze set, so they also cover activating a set that is
    // already showing.
    const Case cases[] = {
        {UnitType::RURIDUZUZE, &UnitControls::ruriduzuzeControls},
        {UnitType::MINER, &UnitControls::minerControls},
        {UnitType::ZOVUVAZI, &UnitControls::zovuvaziControls},
        {UnitType::ZAVAZEZO, &UnitControls::zavazezoControls},
        {UnitType::ZOVUVAZI_DOVIREZ, &UnitControls::ruriduzuzeControls},
        {UnitType::GIANT, &UnitControls::ruriduzuzeControls},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        controls.ActivateUnitControls(c.kind);
        EXPECT_EQ(controls.currentControls, controls.*c.set);
        int shown = 0;
        // The archer's set has its own type; the cast gives all entries in the list one type,
        // which the loop needs.
        for (PlayerControls* s : {controls.ruriduzuzeControls, controls.minerControls, controls.zovuvaziControls,
                                  controls.zavazezoControls, static_cast<PlayerControls*>(controls.archerControls)})
            shown += s->Object().IsActiveSelf() ? 1 : 0;
        // Exactly one, so a previous set that was left visible is caught even when currentControls
        // is right.
        EXPECT_EQ(shown, 1);
    }
    controls.ActivateUnitControls(UnitType::ARCHER);
    EXPECT_EQ(controls.currentControls, controls.archerControls);
    controls.HideUnitControls();
    EXPECT_EQ(controls.currentControls, nullptr);
    EXPECT_FALSE(controls.archerControls->Object().IsActiveSelf());
}

TEST_F(PlayerControlsTest, TheSetsFitThumbsOnPhoneScreensFrom16By9To21By9)
{
    struct Screen
    {
        int widthPx;
        int heightPx;
    };
    // The ratios run from 16:9 (1280 x 720) through 20:9 (2400 x 1080) to 21:9 (1680 x 720). Sizes
    // with equal ratios but different pixel counts check that the layout scales.
    const Screen screens[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1680, 720}, {3200, 1440}};
    auto rectOf = [](const engine::GameObject* o) { return engine::UiRect::ScreenRectOf(*o); };
    // An edge lying exactly on the boundary counts as inside.
    auto isInside = [](const engine::UiScreenRect& r, float x0, float y0, float x1, float y1) {
        return r.min.x >= x0 && r.min.y >= y0 && r.max.x <= x1 && r.max.y <= y1;
    };
    for (const Screen& s : screens)
    {
        SCOPED_TRACE(fmt::format("{} x {}", s.widthPx, s.heightPx));
        camera->SetScreenSizePx(s.widthPx, s.heightPx);
        const float w = static_cast<float>(s.widthPx);
        const float h = static_cast<float>(s.heightPx);
        // Finger sizes are given in points on a screen 720 high, so the limit in pixels grows with
        // the height: at 1440 one point is two pixels.
        const float minFingerPx = engine::UiButton::MIN_FINGER_POINTS * h / 720.f;
        // The archer's set is checked separately below, because its screen is divided at a
        // different place.
        for (PlayerControls* set : {controls.ruriduzuzeControls, controls.minerControls, controls.zovuvaziControls,
                                    controls.zavazezoControls})
        {
            SCOPED_TRACE(set->Object().Name());
            EXPECT_TRUE(isInside(rectOf(set->joystick->Parent()), 0.f, h / 2.f, w / 2.f, h))
                << "the joystick lies in the lower-left quarter";
            const engine::UiScreenRect attack = rectOf(set->attackButton);
            const engine::UiScreenRect block = rectOf(set->blockButton);
            EXPECT_TRUE(isInside(attack, w / 2.f, h / 2.f, w, h));
            EXPECT_TRUE(isInside(block, w / 2.f, h / 2.f, w, h));
            // One gap is enough: the block button must end to the left of where the attack button
            // starts, or above it, as y runs down the screen.
            EXPECT_TRUE(block.max.x <= attack.min.x || block.max.y <= attack.min.y) << "the buttons overlap";
            EXPECT_GE(block.Width(), minFingerPx);
            EXPECT_GE(attack.Width(), minFingerPx);
        }
        const ArcherPlayerControls& archer = *controls.archerControls;
        // The right-hand limit is the archer's own divide ratio and not half the width; the lower
        // half still applies.
        EXPECT_TRUE(isInside(rectOf(archer.joystick->Parent()), 0.f, h / 2.f,
                             ArcherPlayerControls::SCREEN_DIVIDE_RATIO * w, h));
        const engine::UiScreenRect cam = rectOf(&archer.arrowCam->Object());
        EXPECT_TRUE(isInside(cam, 0.f, 0.f, ArcherPlayerControls::SCREEN_DIVIDE_RATIO * w, h / 2.f))
            << "the arrow-camera button lies off both the bow pad and the joystick area";
        EXPECT_GE(cam.Width(), minFingerPx);
    }
    // Puts back the fixture's normal screen size, as the loop leaves the camera at the last one in
    // the table.
    camera->SetScreenSizePx(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H));
}

TEST(UnitControlsLayout, AMissingSetOrWidgetIsReportedByName)
{
    struct Case
    {
        const char* folder;
        const char* message;
    };
    // One folder lacks a whole set and the other a single widget inside a set. In the second case
    // the message has to name both the set and the widget.
    const Case cases[] = {
        {"missing_set", "no control set named 'ArcherControls'"},
        {"missing_knob", "'RuriduzuzeControls': no 'Knob'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        engine::FrameLoop::Reset();
        // Created before the load so that it is listening when the message is written.
        LogCapture log;
        engine::Assets::SetDataFolder(std::string(TORVANE_FIXTURES_DIR "/controls/") + c.folder);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::UiCanvas>();
        const UnitControls sets = LoadUnitControls(*canvas);
        // Loading still returns a result when something is absent; the caller learns of it through
        // IsComplete and the log.
        EXPECT_FALSE(sets.IsComplete());
        // On failure the last captured line is printed to show what was logged instead. The empty
        // check is needed because back() on an empty container is undefined.
        EXPECT_TRUE(log.Has(c.message)) << (log.Lines().empty() ? "" : log.Lines().back());
        engine::Assets::SetDataFolder("");
        engine::FrameLoop::Reset();
    }
}
