// The player's direct control, one frame at a time: a Ruriduzuze driven by a finger on the joystick
// while another holds the attack button, and an archer drawn by a finger on the bow pad, each among
// two small armies. Measures a whole frame of the loop (the controls, the selection pass, the camera,
// the stars, the units and the physics) and reports the allocations per frame (expected 0).

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "control/ArcherPlayerControls.h"
#include "control/PlayerControls.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr float FRAME_SECONDS = 1.f / 60.f;
// The height halfway between the battlefield's top and bottom, where the screen edges and the
// walls are placed.
constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

std::string AssetsFolder()
{
    return std::string(TORVANE_BENCH_DIR) + "/../assets";
}

/// The player's unit as the game answers it: the user interface's selection.
class ControlServices final : public BattleServices
{
public:
    Unit* PlayerUnit() const override
    {
        // Null while there is no user interface. Build installs this service before it creates
        // one, so callers during set-up have to cope with having no player unit.
        return UserInterface::instance ? UserInterface::instance->UnitSelected() : nullptr;
    }
};

// One battle with everything the loop refers to. The services, camera, input and controls are
// handed out by address, so this object has to stay in place from Build until its destructor has
// run.
struct ControlBattle
{
    ControlServices services;
    engine::Camera camera;
    engine::Input input;
    UnitControls controls;
    Unit* controlled = nullptr;

    /// Two armies of six and the HUD's controls; `kind` is taken under control. False when the
    /// templates or the layout did not load.
    bool Build(UnitType kind)
    {
        // The loop is reset before anything is created, because the benchmark library may call a
        // benchmark function several times, and each call builds its own battle.
        engine::FrameLoop::Reset();
        // The loop's fixed frame time is the same value Frame passes in, so game time advances by
        // 1/60 s a frame however long the frame really takes.
        engine::FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
        engine::SetLogQuiet(true);
        RegisterBattleBehaviours();
        // The data folder has to be set before the asset cache is initialised further down, since
        // the templates are read from it.
        engine::Assets::SetDataFolder(AssetsFolder());
        SetBattleServices(&services);
        camera.SetScreenSizePx(1280, 720);
        camera.MakeMain();
        input.MakeCurrent();
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        AssetCache::Init(false);
        // Both kinds are checked, whichever one is to be controlled, because the two armies are
        // made of them. Leaving early is fine for the caller: the destructor still undoes the
        // global settings.
        if (!Unit::GetUnitData(UnitType::RURIDUZUZE) || !Unit::GetUnitData(UnitType::ARCHER))
            return false;
        GameUI* ui = engine::GameObject::Create("GameUI")->AddComponent<GameUI>();
        // The edges get a box collider and the walls are bare objects that just mark a place.
        auto makeObject = [](const char* name, float x, bool hasBox) {
            engine::GameObject* o = engine::GameObject::Create(name);
            o->GetTransform().SetPosition({x, MIDDLE_Y, 0.f});
            if (hasBox)
                o->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
            return o;
        };
        // The edges stand at -30 and 30 and the walls 6 units inside them, at -24 and 24. The
        // teams face each other with directions 1 and -1.
        ui->screenEdgeLeft = makeObject("ScreenEdgeLeft", -30.f, true);
        ui->screenEdgeRight = makeObject("ScreenEdgeRight", 30.f, true);
        ui->friendlyTeam = std::make_unique<Team>(ui->screenEdgeLeft, makeObject("FriendlyWall", -24.f, false), 1,
                                                  nullptr, TeamVariables{});
        ui->enemyTeam = std::make_unique<Team>(ui->screenEdgeRight, makeObject("EnemyWall", 24.f, false), -1,
                                               nullptr, TeamVariables{});
        // The teams can be linked only now, once both exist.
        ui->friendlyTeam->SetEnemy(ui->enemyTeam.get());
        ui->SetUpScrollRect();
        for (int i = 0; i < 6; ++i)
        {
            // Even turns build a Ruriduzuze and odd turns an archer, so each side gets three of
            // each.
            ui->friendlyTeam->BuildUnit(i % 2 ? UnitType::ARCHER : UnitType::RURIDUZUZE, true);
            ui->enemyTeam->BuildUnit(i % 2 ? UnitType::ARCHER : UnitType::RURIDUZUZE, true);
        }
        // The controlled unit comes on top of the six, so the friendly side has seven units
        // against six.
        controlled = ui->friendlyTeam->BuildUnit(kind, true);

        engine::GameObject* canvas = engine::GameObject::Create("HudCanvas");
        canvas->AddComponent<engine::UiCanvas>();
        canvas->AddComponent<engine::UiEventSystem>();
        controls = LoadUnitControls(*canvas);
        if (!controls.IsComplete())
            return false;
        UserInterface* userInterface = engine::GameObject::Create("UserInterface")->AddComponent<UserInterface>();
        userInterface->unitControls = &controls;
        // One second of game time passes before the unit is selected, so the battle is already
        // running when control is taken.
        engine::FrameLoop::RunFrames(60);
        userInterface->SetUnitSelected(controlled);
        Frame();
        Frame();
        // The selection has two frames to take effect. Build also fails if the set of controls now
        // in use is not the one for this kind; otherwise the benchmark would feed touches to
        // controls that do not answer.
        return controls.currentControls == controls.ControlsFor(kind);
    }

    // Input opens the frame, then the touches are fed, then the game runs, so the game sees them
    // in the same frame. The callback is a template parameter, so passing a capturing lambda costs
    // no heap allocation that would show up in the count.
    template <class F> void Frame(F feed)
    {
        input.BeginFrame(FRAME_SECONDS);
        feed(input);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }
    void Frame()
    {
        // Feeds no touch events. A finger put down in an earlier frame is not lifted by this,
        // which is how the warm-up keeps the stick and button held.
        Frame([](engine::Input&) {});
    }

    // Runs after a failed Build as well. The body finishes before the members are destroyed, so
    // the loop lets go of its objects while the controls, input and camera they use still exist.
    ~ControlBattle()
    {
        SetBattleServices(nullptr);
        engine::FrameLoop::Reset();
        engine::Physics2D::Reset();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }
};

// The centre in screen pixels, the same coordinates the touches are given in.
engine::Vec2 CentreOf(const engine::GameObject& o) { return engine::UiRect::ScreenRectOf(o).Center(); }

void BM_FrameWithARuriduzuzeUnderControl(benchmark::State& state)
{
    ControlBattle battle;
    if (!battle.Build(UnitType::RURIDUZUZE))
    {
        state.SkipWithError("the game's templates or the unit controls did not load");
        return;
    }
    const PlayerControls& set = *battle.controls.ruriduzuzeControls;
    // The finger rests 50 pixels to the right of the stick's base. The centre is taken from the
    // parent, and once, before any touch, so the target does not shift with the stick.
    const engine::Vec2 knob = CentreOf(*set.joystick->Parent()) + engine::Vec2{50.f, 0.f};
    const engine::Vec2 attack = CentreOf(*set.attackButton);
    battle.Frame([&](engine::Input& in) {
        // The two ids make these separate fingers: 1 stays on the stick and is moved later, 2
        // holds the attack button and is not lifted.
        in.OnTouch(1, engine::TouchAction::DOWN, knob);
        in.OnTouch(2, engine::TouchAction::DOWN, attack);
    });
    for (int i = 0; i < 60; ++i)
        battle.Frame();
    int frame = 0;
    alloc_counter::Start();
    for (auto _ : state)
    {
        // The first measured frame puts the finger 20 pixels to one side and the next 20 to the
        // other. The position therefore changes on every frame and the joystick has a real move to
        // handle.
        const float wobble = (++frame % 2) ? 20.f : -20.f;
        battle.Frame([&](engine::Input& in) { in.OnTouch(1, engine::TouchAction::MOVE, knob + engine::Vec2{0.f, wobble}); });
    }
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

void BM_FrameWithAnArcherDrawingUnderControl(benchmark::State& state)
{
    ControlBattle battle;
    if (!battle.Build(UnitType::ARCHER))
    {
        state.SkipWithError("the game's templates or the unit controls did not load");
        return;
    }
    // A fixed point in the right half of the 1280 by 720 screen, from which the bow is drawn to
    // the left.
    const engine::Vec2 start{1000.f, 300.f};
    battle.Frame([&](engine::Input& in) { in.OnTouch(1, engine::TouchAction::DOWN, start); });
    for (int i = 0; i < 30; ++i)
        battle.Frame([&](engine::Input& in) {
            // The draw grows by 5 pixels a frame, from 1000 on the first turn to 855 on the last.
            // The measured loop carries on at 850, the next step, so there is no jump when
            // counting starts.
            in.OnTouch(1, engine::TouchAction::MOVE, start - engine::Vec2{5.f * static_cast<float>(i), 0.f});
        });
    int frame = 0;
    alloc_counter::Start();
    for (auto _ : state)
    {
        // The finger swings between y 330 and 270 with x held at 850. Both points are about 153
        // pixels from the start, so the aim changes each frame while the length of the draw stays
        // the same.
        const float wobble = (++frame % 2) ? 30.f : -30.f;
        battle.Frame([&](engine::Input& in) {
            in.OnTouch(1, engine::TouchAction::MOVE, engine::Vec2{start.x - 150.f, start.y + wobble});
        });
    }
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(BM_FrameWithARuriduzuzeUnderControl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithAnArcherDrawingUnderControl)->Unit(benchmark::kMicrosecond);
