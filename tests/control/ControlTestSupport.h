#pragma once

#include "../units/KindsTestSupport.h"
#include "control/UnitControls.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

#include <memory>
#include <string_view>

class UserInterface;
namespace engine
{
class UiScrollView;
}

/// The battle's services for control tests: the recording stand-ins, with the player's unit and the
/// arrow camera answered by the live UserInterface as in the game.
class ControlServices : public RecordingServices
{
public:
    Unit* PlayerUnit() const override;
    void OnPlayerProjectileLaunched(engine::GameObject& projectile) override;
    engine::GameObject* lastProjectile = nullptr; ///< the last one the player's unit launched
    float lastLaunchSpeed = 0.f;                  ///< its speed as it left, world units per second
};

/// A battle with the game's unit kinds (see KindsTest) seen as on a phone: a 1280 x 720 screen with
/// the battle camera (orthographic size 5, at the friendly end), the HUD's canvas with its event
/// system, the battlefield scroll view whose releases reach `PointerUpOnScrollView`, the five control
/// sets and the UserInterface. Input goes through `input` frame by frame: touches fed by hand or an
/// InputScript, then one frame of the loop.
class ControlTest : public KindsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // running frames with input
    /// One frame: the input's frame starts, `feed` (may be empty) adds this frame's events, the loop runs.
    template <class F> void Frame(F feed)
    {
        input.BeginFrame(FRAME_SECONDS);
        feed(input);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }
    void Frame()
    {
        Frame([](engine::Input&) {});
    }
    /// Runs frames for `seconds` with no new input (held fingers stay down).
    void Idle(float seconds);
    /// A finger down at `px` this frame and up in the same frame (seen ended on the next one).
    void Tap(engine::Vec2 px, std::int64_t finger = engine::InputScript::SCRIPT_FINGER_ID);
    /// Plays a script (see InputScript) whose times are seconds from now, until it is finished and
    /// `extraSeconds` more have passed.
    void RunScript(std::string_view text, float extraSeconds = 0.2f);

    // geometry
    /// Screen pixel of a world point.
    engine::Vec2 ScreenOf(engine::Vec3 world) const;
    engine::Vec2 ScreenOf(const Unit& unit) const;
    /// Screen pixel of an interface widget's centre.
    static engine::Vec2 CentreOf(const engine::GameObject& widget);
    /// Screen size in pixels.
    static constexpr float SCREEN_W = 1280.f;
    static constexpr float SCREEN_H = 720.f;

    /// Takes control of `unit` by a tap on it, then runs a frame so its set shows.
    void Select(Unit& unit);

    engine::Input input;
    ControlServices controlServices;
    engine::GameObject* canvas = nullptr;
    engine::UiScrollView* scrollView = nullptr;
    UnitControls controls;
    UserInterface* ui = nullptr;
};
