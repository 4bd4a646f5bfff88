#pragma once

#include "../battle/BattleTestSupport.h"
#include "battle/AssetCache.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/physics/Physics2D.h"

#include <vector>

class Mine;

/// A battlefield for the unit kinds with the game's own templates (the humanoid figure, its
/// animations and events, the arrow): ends at x = -20 and 20, walls at -15 and 15, two paired teams,
/// recording services; the teams step their units as in a battle. Frames last 1/60 s; physics steps 0.02 s.
class KindsTest : public EngineTest
{
protected:
    static constexpr float FRIENDLY_WALL_X = -15.f;
    static constexpr float ENEMY_WALL_X = 15.f;
    static constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

    void SetUp() override;
    void TearDown() override;

    /// A unit of `kind` from its pool at (x, y), initialised on `team` and facing the enemy, with its
    /// waypoint where it stands.
    template <class T = Unit>
    T* Spawn(UnitType kind, Team& team, float x, float y = MIDDLE_Y)
    {
        return static_cast<T*>(SpawnUnit(kind, team, x, y));
    }
    Unit* SpawnUnit(UnitType kind, Team& team, float x, float y);
    /// A gold mine with `gold` at (x, y), listed in the battle's mines and set up.
    Mine* PlaceMine(float x, float y, int gold = 2500);
    /// The arrows now flying or stuck (active objects tagged "Arrow").
    static std::vector<engine::GameObject*> ActiveArrows();

    Team& Friendly() const { return *gameUI->friendlyTeam; }
    Team& Enemy() const { return *gameUI->enemyTeam; }

    GameUI* gameUI = nullptr;
    RecordingServices services;
    std::unique_ptr<engine::Camera> camera;
};
