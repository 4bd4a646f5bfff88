/*
 * Builds the phone-like battle that control tests play in, and turns taps, waits and scripts into
 * frames of the loop. Setting up goes from the battle and camera to the canvas, the battlefield's
 * scroll view and the control sets, and last to the UserInterface that ties them together. From
 * then on a release over the battlefield travels from the scroll view to the UserInterface, and a
 * launched projectile comes back through ControlServices to the archer's set. Both paths look up
 * the current UserInterface when they are used, and do nothing with it if there is none.
 */
#include "ControlTestSupport.h"

#include "control/ArcherPlayerControls.h"
#include "control/UserInterface.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"

#include <string>

Unit* ControlServices::PlayerUnit() const
{
    return UserInterface::instance ? UserInterface::instance->UnitSelected() : nullptr;
}

void ControlServices::OnPlayerProjectileLaunched(engine::GameObject& projectile)
{
    // Only a pointer to the projectile is kept, with no ownership; it still points there after the
    // arrow has been put away.
    lastProjectile = &projectile;
    const auto* body = projectile.GetComponent<engine::Rigidbody2D>();
    lastLaunchSpeed = body ? body->Velocity().Length() : 0.f;
    const UserInterface* interface = UserInterface::instance;
    // The UserInterface exists a moment before SetUp gives it its unitControls, so both are
    // checked.
    if (interface && interface->unitControls && interface->unitControls->archerControls)
        interface->unitControls->archerControls->SetArrow(&projectile);
}

void ControlTest::SetUp()
{
    KindsTest::SetUp();
    SetBattleServices(&controlServices);
    input.MakeCurrent();
    camera->SetOrthographicSize(5.f);
    camera->SetScreenSizePx(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H));
    camera->SetPosition({0.f, 0.f, -10.f});
    gameUI->SetUpScrollRect();
    gameUI->SetCameraPosition(-100.f, 1.f); // the friendly end

    engine::RegisterUiBehaviours();
    canvas = engine::GameObject::Create("HudCanvas");
    canvas->AddComponent<engine::UiCanvas>();
    canvas->AddComponent<engine::UiEventSystem>();
    engine::GameObject* field = engine::GameObject::Create("Battlefield", canvas);
    engine::UiRect* fieldRect = field->AddComponent<engine::UiRect>();
    // Anchors at opposite corners with no extra size stretch the battlefield over the whole
    // canvas, whatever the screen's size.
    fieldRect->anchorMin = {0.f, 0.f};
    fieldRect->anchorMax = {1.f, 1.f};
    fieldRect->sizeDelta = {0.f, 0.f};
    scrollView = field->AddComponent<engine::UiScrollView>();
    controls = LoadUnitControls(*canvas);
    ASSERT_TRUE(controls.IsComplete()) << "the unit controls layout did not build";

    ui = engine::GameObject::Create("UserInterface")->AddComponent<UserInterface>();
    ui->unitControls = &controls;
    scrollView->onPointerUp.AddListener(
        [](const engine::UiPointerEvent& e)
        {
            if (UserInterface::instance)
                UserInterface::instance->PointerUpOnScrollView(e);
        });
    Frame();
}

void ControlTest::TearDown()
{
    KindsTest::TearDown();
}

void ControlTest::Idle(float seconds)
{
    // The half rounds to the nearest frame. Cutting off instead could turn 0.1 s at 60 frames a
    // second into 5 frames, if the division came out just under 6.
    const int frames = static_cast<int>(seconds / FRAME_SECONDS + 0.5f);
    for (int i = 0; i < frames; ++i)
        Frame();
}

void ControlTest::Tap(engine::Vec2 px, std::int64_t finger)
{
    Frame(
        [&](engine::Input& in)
        {
            in.OnTouch(finger, engine::TouchAction::DOWN, px);
            in.OnTouch(finger, engine::TouchAction::UP, px);
        });
    Frame();
}

void ControlTest::RunScript(std::string_view text, float extraSeconds)
{
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, "control-test", error)) << error;
    const float start = static_cast<float>(engine::Time::GameTime());
    int frames = 0;
    // The limit of 6000 frames, 100 s at 60 a second, keeps a script that does not finish from
    // hanging the test.
    while (!script.IsFinished() && frames++ < 6000)
        Frame([&](engine::Input& in) { script.Feed(in, static_cast<float>(engine::Time::GameTime()) - start); });
    Idle(extraSeconds);
}

engine::Vec2 ControlTest::ScreenOf(engine::Vec3 world) const { return camera->WorldToScreen(world.XY()); }

engine::Vec2 ControlTest::ScreenOf(const Unit& unit) const { return ScreenOf(unit.Position()); }

engine::Vec2 ControlTest::CentreOf(const engine::GameObject& widget)
{
    return engine::UiRect::ScreenRectOf(widget).Center();
}

void ControlTest::Select(Unit& unit)
{
    Tap(ScreenOf(unit));
    // On failure this leaves Select but not the test that called it, so a caller that depends on
    // the selection has to check for itself.
    ASSERT_EQ(ui->UnitSelected(), &unit) << "the tap on the unit did not take control of it";
    Idle(0.1f);
}
