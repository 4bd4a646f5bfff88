/*
 * Plays taps, drags, mouse presses and scripts against a small battle and checks which unit the
 * player controls, where the camera goes and where the stars stand. Tests spawn units, take one by
 * a tap or through Select, run frames so that the controls and camera can react, and then read the
 * state back from the interface, the team and the services. Several tests loop over cases in one
 * battle, so each pass deselects and removes its unit before the next begins. Time matters
 * throughout: pauses between steps keep one gesture from being joined to another.
 */
#include "ControlTestSupport.h"

#include "AllocationCounter.h"
#include "battle/LiveBattleServices.h"
#include "control/ArcherPlayerControls.h"
#include "control/PlayerControls.h"
#include "control/UserInterface.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Archer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using engine::Vec2;
using engine::Vec3;

namespace
{
/// A point of the screen's upper middle: open ground, away from every control.
constexpr Vec2 EMPTY_GROUND_PX{800.f, 150.f};

using UserInterfaceTest = ControlTest;
} // namespace

// ---- taking control

TEST_F(UserInterfaceTest, TappingAFriendlyUnitTakesControlAndShowsItsSet)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Tap(ScreenOf(*unit));
    EXPECT_EQ(ui->UnitSelected(), unit);
    EXPECT_EQ(GetBattleServices().PlayerUnit(), unit);
    EXPECT_EQ(Friendly().UnitSelected(), unit) << "the team's controlled unit follows the player's";
    EXPECT_EQ(controlServices.CountSound("UnitSelected"), 1);
    // The selection can be read right after the tap; the control set is given another 0.1 s of
    // frames to follow it.
    Idle(0.1f);
    EXPECT_EQ(controls.currentControls, controls.ruriduzuzeControls);
    EXPECT_TRUE(controls.ruriduzuzeControls->Object().IsActiveInHierarchy());
}

TEST_F(UserInterfaceTest, ATapSelectsOnlyAFriendlyNonStatueUnitWithinTwoUnits)
{
    struct Case
    {
        const char* what;
        bool isEnemy;
        UnitType kind;
        float tapOffsetX; // world units from the unit
        bool shouldSelect;
    };
    const Case cases[] = {
        {"on a friendly unit", false, UnitType::RURIDUZUZE, 0.f, true},
        {"1.5 away from it", false, UnitType::RURIDUZUZE, 1.5f, true},
        {"2.5 away from it", false, UnitType::RURIDUZUZE, 2.5f, false},
        {"on an enemy unit", true, UnitType::RURIDUZUZE, 0.f, false},
        {"on the own statue", false, UnitType::STATUE, 0.f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit* unit = Spawn(c.kind, c.isEnemy ? Enemy() : Friendly(), -8.f);
        // Only x is shifted. With the unit at -8, an offset of 1.5 taps at -6.5, inside the
        // two-unit reach, and 2.5 taps at -5.5, outside it.
        Tap(ScreenOf(unit->Position() + Vec3{c.tapOffsetX, 0.f, 0.f}));
        EXPECT_EQ(ui->UnitSelected() == unit, c.shouldSelect);
        // The check above would also hold in a refusing case if some other unit had been taken, so
        // this one asks for no selection at all.
        EXPECT_EQ(ui->UnitSelected() != nullptr, c.shouldSelect) << "nothing else may be taken";
        // Also runs in the cases that selected nothing. Removing the unit afterwards leaves the
        // next case a single candidate near the tap.
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.1f);
    }
}

TEST_F(UserInterfaceTest, ATapBetweenTwoUnitsTakesTheNearer)
{
    Unit* left = Spawn(UnitType::RURIDUZUZE, Friendly(), -9.f);
    Unit* right = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    // The tap is 0.7 from the left unit and 0.3 from the right one, so both are in reach and
    // distance has to decide. The left one was spawned first, so simply taking the first would
    // fail.
    Tap(ScreenOf(Vec3{-8.3f, MIDDLE_Y, 0.f}));
    EXPECT_EQ(ui->UnitSelected(), right);
    EXPECT_NE(ui->UnitSelected(), left);
}

TEST_F(UserInterfaceTest, APressOnAHudButtonNeverSelectsTheUnitUnderIt)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    const Vec2 px = ScreenOf(*unit);
    // A button of the HUD lying over the unit.
    engine::GameObject* buttonObject = engine::GameObject::Create("BuildButton", canvas);
    auto* rect = buttonObject->AddComponent<engine::UiRect>();
    // Both anchors in the same corner and a centred pivot make anchoredPosition the button's
    // middle, so the unit's screen point can be used as it is. The square then reaches 60 pixels
    // to each side of it.
    rect->anchorMin = rect->anchorMax = {0.f, 0.f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = px;
    rect->sizeDelta = {120.f, 120.f};
    int clicks = 0;
    buttonObject->AddComponent<engine::UiButton>()->onClick.AddListener([&clicks] { ++clicks; });
    Frame();

    // A quick tap, then a press held for half a second.
    Tap(px);
    Frame([&](engine::Input& in) { in.OnTouch(2, engine::TouchAction::DOWN, px); });
    Idle(0.5f);
    Frame([&](engine::Input& in) { in.OnTouch(2, engine::TouchAction::UP, px); });
    Frame();
    EXPECT_EQ(clicks, 2) << "both presses reached the button";
    EXPECT_EQ(ui->UnitSelected(), nullptr);
}

TEST_F(UserInterfaceTest, AFastDragScrollsWithoutSelectingAndASlowOneEndsInATap)
{
    struct Case
    {
        const char* what;
        float seconds; // the drag's length in time
        bool shouldSelect;
    };
    // 300 pixels is about 4.2 world units: over 0.2 s that is 21 units per second, over 3 s 1.4.
    const Case cases[] = {{"fast", 0.2f, false}, {"slow", 3.f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -6.f);
        const Vec2 to = ScreenOf(*unit);
        const Vec2 from{to.x - 300.f, to.y};
        // The drag is level and ends on the unit in both cases, so the release point cannot
        // explain a difference; only the speed changes.
        RunScript(fmt::format("0 drag {} {} {} {} {}\n", from.x, from.y, to.x, to.y, c.seconds));
        EXPECT_EQ(ui->UnitSelected() == unit, c.shouldSelect);
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.1f);
    }
}

TEST_F(UserInterfaceTest, TheMouseSelectsOnThePressAndItsReleaseIsNoSecondTap)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    const Vec2 px = ScreenOf(*unit);
    // The button stays down while the selection is checked, which separates taking on the press
    // from taking on the release.
    Frame([&](engine::Input& in) { in.OnMouseButton(engine::MouseButton::LEFT, true, px); });
    EXPECT_EQ(ui->UnitSelected(), unit) << "taken as the button goes down";
    Idle(0.3f);
    Frame([&](engine::Input& in) { in.OnMouseButton(engine::MouseButton::LEFT, false, px); });
    Idle(0.1f);
    EXPECT_EQ(ui->UnitSelected(), unit);
    ui->DeselectUnit();
    // Longer than the 0.6 s in which two releases count as a pair, so the release above cannot
    // join the one below.
    Idle(0.7f);
    // A press in the sky above it takes nothing, and lifting the button over the unit (straight
    // down: no scroll) does not either.
    Frame([&](engine::Input& in) { in.OnMouseButton(engine::MouseButton::LEFT, true, {px.x, 100.f}); });
    Frame([&](engine::Input& in) { in.OnMouseMove(px); });
    Frame([&](engine::Input& in) { in.OnMouseButton(engine::MouseButton::LEFT, false, px); });
    Idle(0.1f);
    EXPECT_EQ(ui->UnitSelected(), nullptr);
}

TEST_F(UserInterfaceTest, TapsDoNotSelectWhileSelectionOrCameraMovementIsSwitchedOff)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    ui->isUnitSelectionEnabled = false;
    Tap(ScreenOf(*unit));
    EXPECT_EQ(ui->UnitSelected(), nullptr);
    ui->isUnitSelectionEnabled = true;
    ui->isCameraMovementEnabled = false;
    Tap(ScreenOf(*unit));
    EXPECT_EQ(ui->UnitSelected(), nullptr);
    ui->isCameraMovementEnabled = true;
    // The same tap works once both switches are on again, which shows that the two empty results
    // came from the switches and not from a tap that missed.
    Tap(ScreenOf(*unit));
    EXPECT_EQ(ui->UnitSelected(), unit);
}

// ---- letting go

TEST_F(UserInterfaceTest, TwoReleasesOnTheFieldWithinSixTenthsOfASecondLetGoOfTheUnit)
{
    struct Case
    {
        float gapSeconds;
        bool shouldRelease;
    };
    // The two gaps lie on either side of the 0.6 s limit.
    for (const Case c : {Case{0.5f, true}, Case{0.7f, false}})
    {
        SCOPED_TRACE(fmt::format("{} s apart", c.gapSeconds));
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
        Select(*unit);
        // Outlasts the 0.6 s window, so a release made before this point cannot serve as the first
        // of the pair. The wait at the end of the loop does the same between cases.
        Idle(1.f);
        RunScript(fmt::format("0 tap {} {}\n{} tap {} {}\n", EMPTY_GROUND_PX.x, EMPTY_GROUND_PX.y, c.gapSeconds,
                              EMPTY_GROUND_PX.x, EMPTY_GROUND_PX.y));
        EXPECT_EQ(ui->UnitSelected() == nullptr, c.shouldRelease);
        // The set is hidden in a later frame than the one that ends the selection, so it gets a
        // moment before the check.
        Idle(0.1f);
        if (c.shouldRelease)
        {
            EXPECT_EQ(controls.currentControls, nullptr) << "the set hides with the selection";
        }
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(1.f);
    }
}

TEST_F(UserInterfaceTest, ADoubleTapOnAnotherFriendlyUnitSwitchesToIt)
{
    Unit* first = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    // Three units along x from the first one, so a tap here is beyond the first unit's two-unit
    // reach.
    Unit* second = Spawn(UnitType::RURIDUZUZE, Friendly(), -5.f, GameUI::BATTLEFIELD_TOP - 0.2f);
    Select(*first);
    Idle(1.f);
    const Vec2 px = ScreenOf(*second);
    // At 0.3 s apart these releases would let go of the unit if they fell on open ground; on
    // another friendly unit they have to end with that unit selected.
    RunScript(fmt::format("0 tap {} {}\n0.3 tap {} {}\n", px.x, px.y, px.x, px.y));
    EXPECT_EQ(ui->UnitSelected(), second);
    EXPECT_EQ(Friendly().UnitSelected(), second);
}

TEST_F(UserInterfaceTest, ControlEndsAtTheNextPhysicsStepAfterTheUnitDies)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Select(*unit);
    unit->Damage(10000.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    ASSERT_TRUE(unit->IsDead());
    // A frame does not have to contain a physics step, so frames are run until the step count
    // changes instead of trusting a fixed number of them.
    const std::int64_t steps = engine::Time::FixedStepCount();
    while (engine::Time::FixedStepCount() == steps)
        Frame();
    EXPECT_EQ(ui->UnitSelected(), nullptr);
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
}

TEST_F(UserInterfaceTest, AWinnerEndsControl)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Select(*unit);
    gameUI->winningTeam = &Friendly();
    Frame();
    EXPECT_EQ(ui->UnitSelected(), nullptr);
}

TEST_F(UserInterfaceTest, WhilePausedNothingIsSelectedReleasedOrFollowed)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    engine::Time::SetTimeScale(0.f);
    Tap(ScreenOf(*unit));
    EXPECT_EQ(ui->UnitSelected(), nullptr) << "selected while paused";

    engine::Time::SetTimeScale(1.f);
    Select(*unit);
    // Opens a gap of five units for the camera to close. No frame runs between this move and the
    // pause, so the camera position read below is still the one from before any following.
    unit->SetPosition({-3.f, MIDDLE_Y, 0.f});
    engine::Time::SetTimeScale(0.f);
    const float cameraX = camera->Position().x;
    // Two taps on open ground 0.2 s apart, which would release the unit if time were running.
    Tap(EMPTY_GROUND_PX);
    Idle(0.2f);
    Tap(EMPTY_GROUND_PX);
    Idle(0.5f);
    EXPECT_EQ(ui->UnitSelected(), unit) << "released while paused";
    EXPECT_FLOAT_EQ(camera->Position().x, cameraX) << "followed while paused";
    // The time scale is set through a static call and not on an object of this test, so it is put
    // back before leaving.
    engine::Time::SetTimeScale(1.f);
}

// ---- the camera and the stars

TEST_F(UserInterfaceTest, TheCameraFollowsTheControlledUnitAndLeadsAnArcherTowardWhereItShoots)
{
    struct Case
    {
        UnitType kind;
        float lead; // where the camera settles, from the unit
    };
    for (const Case c : {Case{UnitType::RURIDUZUZE, 0.f}, Case{UnitType::ARCHER, UserInterface::ARCHER_CAMERA_LEAD}})
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        gameUI->SetCameraPosition(-100.f, 1.f);
        Unit* unit = Spawn(c.kind, Friendly(), -8.f);
        Select(*unit);
        unit->SetPosition({2.f, MIDDLE_Y, 0.f});
        // Read back instead of assumed to be -100, so the expected step is right wherever the call
        // above left the camera.
        const float before = camera->Position().x;
        Frame();
        // Each frame the camera covers 6 % of the gap.
        EXPECT_NEAR(camera->Position().x - before, 0.06f * (2.f + c.lead - before), 0.02f);
        // Each frame leaves 94 % of the gap: 10 units shrink to about 0.24 after 60 frames and
        // 0.02 after 100. The gap never closes completely, hence the tolerance below.
        Idle(3.f);
        EXPECT_NEAR(camera->Position().x, unit->Position().x + c.lead, 0.1f);
        ui->DeselectUnit();
        unit->RemoveWithoutKilling();
        Idle(0.1f);
    }
}

TEST_F(UserInterfaceTest, TheCameraFollowsAControlledSpearmansSpearUntilItLands)
{
    gameUI->SetCameraPosition(-100.f, 1.f);
    Unit* spearman = Spawn(UnitType::ZOVUVAZI, Friendly(), -8.f);
    Select(*spearman);
    Idle(2.f);
    // Taken after two seconds of following, so the camera has come to rest and later movement can
    // be put down to the spear.
    const float restX = camera->Position().x;
    ASSERT_TRUE(spearman->ThrowSpear());
    engine::GameObject* spear = nullptr;
    // The spear may be reported some frames after ThrowSpear has returned true. The loop stops at
    // the first report and gives up after 120 frames, leaving the assertion below to fail.
    for (int frame = 0; frame < 120 && !spear; ++frame)
    {
        Frame();
        spear = controlServices.lastProjectile;
    }
    ASSERT_NE(spear, nullptr) << "the throw reports its spear";
    ASSERT_EQ(controls.archerControls->ProjectileInFlight(), spear);
    // It flies far ahead; the camera goes after it, not after the spearman.
    float farthestCamera = restX;
    while (controls.archerControls->ProjectileInFlight())
    {
        Frame();
        // Keeps the maximum because the camera's last position alone would not show how far it had
        // gone.
        farthestCamera = std::max(farthestCamera, camera->Position().x);
        // Ends the test if the spear never lands, where the loop would otherwise run forever. The
        // limit is on the game clock itself, not on the time since the throw.
        ASSERT_LT(engine::Time::GameTime(), 100.0);
    }
    EXPECT_GT(farthestCamera, restX + 1.f);
    EXPECT_TRUE(spear->IsActiveInHierarchy()) << "it has landed and stands in the ground";
    // Once it has landed the camera comes back to the spearman.
    Idle(4.f);
    EXPECT_NEAR(camera->Position().x, spearman->Position().x, 0.3f);
}

TEST_F(UserInterfaceTest, WhileTheArmyAttacksTheCameraFollowsItsFrontUnlessThePlayerLooksAround)
{
    gameUI->hasStarted = true;
    gameUI->SetCameraPosition(-100.f, 1.f);
    const float home = camera->Position().x;
    Unit* front = Spawn(UnitType::RURIDUZUZE, Friendly(), 6.f);
    Spawn(UnitType::MINER, Friendly(), 9.f); // a miner is not the front
    Idle(5.f);
    EXPECT_FLOAT_EQ(camera->Position().x, home) << "defending: the view stays where the player left it";
    ASSERT_TRUE(Friendly().Attack());
    Idle(5.f);
    // The miner was spawned three units farther ahead, so a camera that took it for the front
    // would settle well outside this tolerance.
    EXPECT_NEAR(camera->Position().x, front->Position().x, 0.5f) << "attacking: the front is in view";
    // The player's finger takes the field back home (the battlefield's scroll view moves the camera
    // as the finger drags): the drag wins, and the view stays there a while after the finger lifts.
    Frame([](engine::Input& in) { in.OnTouch(4, engine::TouchAction::DOWN, EMPTY_GROUND_PX); });
    for (int frame = 0; frame < 30; ++frame)
    {
        // Set before the frame and not after it, so the frame still has the chance to pull the
        // camera toward the front; the check after the finger lifts would show such a pull.
        gameUI->SetCameraPosition(home, 1.f);
        Frame();
    }
    Frame([](engine::Input& in) { in.OnTouch(4, engine::TouchAction::UP, EMPTY_GROUND_PX); });
    EXPECT_NEAR(camera->Position().x, home, 0.05f);
    Idle(2.f);
    EXPECT_NEAR(camera->Position().x, home, 0.05f);
    // Together with the two seconds above this makes eight since the finger lifted. The return may
    // start anywhere between those two checks; the exact delay is not pinned down.
    Idle(6.f);
    EXPECT_NEAR(camera->Position().x, front->Position().x, 0.5f) << "then it goes back to the front";
}

TEST_F(UserInterfaceTest, StarsFollowTheControlledUnitsOfBothSidesAndParkWithoutThem)
{
    ASSERT_NE(ui->star, nullptr) << "the battle's effects have no \"Star\"";
    ASSERT_NE(ui->enemyStar, nullptr) << "the battle's effects have no \"EnemyStar\"";
    EXPECT_FALSE(ui->star->IsActiveSelf());
    EXPECT_FALSE(ui->enemyStar->IsActiveSelf());

    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Unit* opponent = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f);
    Select(*unit);
    // Goes through the team alone, since the player's interface selects only friendly units.
    Enemy().SetUnitSelected(opponent); // as a tournament opponent does
    unit->SetPosition({-6.f, MIDDLE_Y, 0.f});
    Idle(0.5f);
    auto expectAbove = [](const engine::GameObject& star, const Unit& owner) {
        const Vec3 s = star.GetTransform().Position();
        EXPECT_TRUE(star.IsActiveSelf());
        EXPECT_NEAR(s.x, owner.Position().x, 0.3f);
        EXPECT_GT(s.y, owner.Position().y + 0.4f);
        // Compares the star's z with the owner's y on purpose: a unit's height on the field
        // decides its drawing depth.
        EXPECT_NEAR(s.z, owner.Position().y, 0.01f) << "drawn at the unit's depth";
    };
    expectAbove(*ui->star, *unit);
    expectAbove(*ui->enemyStar, *opponent);

    ui->DeselectUnit();
    Enemy().SetUnitSelected(nullptr);
    Frame();
    for (const engine::GameObject* star : {ui->star, ui->enemyStar})
    {
        EXPECT_FALSE(star->IsActiveSelf());
        // Without an owner a star is both switched off and moved to this fixed spot, within one
        // frame. The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(star->GetTransform().Position(), (Vec3{0.f, 10.f, 0.f}));
    }
}

// ---- the services' door and the frame's cost

TEST_F(UserInterfaceTest, TheLiveServicesAnswerThePlayersUnitAndPassLaunchesToTheArrowCamera)
{
    LiveBattleServices live;
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    EXPECT_EQ(live.PlayerUnit(), nullptr);
    Select(*unit);
    EXPECT_EQ(live.PlayerUnit(), unit);
    engine::GameObject* arrow = engine::GameObject::Create("Arrow");
    // The controlled unit is no archer, yet the launch still arrives at the archer set, which
    // keeps the projectile the camera follows.
    live.OnPlayerProjectileLaunched(*arrow);
    EXPECT_EQ(controls.archerControls->arrow, arrow) << "the arrow camera is told of the launch";
    // Destruction gets a frame to take effect before the instance is read. From here on ui must
    // not be used, and the services have to answer null instead of reaching for the old interface.
    engine::GameObject::Destroy(&ui->Object());
    Frame();
    EXPECT_EQ(UserInterface::instance, nullptr);
    EXPECT_EQ(live.PlayerUnit(), nullptr);
}

TEST_F(UserInterfaceTest, ControllingAUnitAllocatesNothingPerFrameOnceWarm)
{
    Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f);
    Spawn(UnitType::RURIDUZUZE, Enemy(), -2.f);
    Select(*unit);
    // Records kept by the test's own services could allocate too, and would then be counted
    // against the controls.
    controlServices.isRecording = false;
    const Vec2 knob = CentreOf(*controls.ruriduzuzeControls->joystick) + Vec2{40.f, 0.f};
    const Vec2 attack = CentreOf(*controls.ruriduzuzeControls->attackButton);
    // Finger 2 holds the joystick 40 pixels right of its centre and finger 3 holds the attack
    // button. Neither lifts, so moving and attacking both go on during the measured frames.
    Frame([&](engine::Input& in) {
        in.OnTouch(2, engine::TouchAction::DOWN, knob);
        in.OnTouch(3, engine::TouchAction::DOWN, attack);
    });
    Idle(2.f); // warm: swings, pushes and sounds have run once
    alloc_counter::Start();
    // The joystick finger jumps between 20 pixels above and 20 below its starting height, so each
    // measured frame brings a changed touch and not a repeat that could be skipped.
    for (int i = 0; i < 120; ++i)
        Frame([&](engine::Input& in) { in.OnTouch(2, engine::TouchAction::MOVE, knob + Vec2{0.f, i % 2 ? 20.f : -20.f}); });
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // Makes sure the unit was still under control, since an interface with nothing selected could
    // reach zero allocations without doing the work.
    EXPECT_EQ(ui->UnitSelected(), unit);
}
