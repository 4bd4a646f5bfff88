#pragma once

#include "EngineFixture.h"
#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/LiveBattleServices.h"
#include "battle/Team.h"

#include <memory>

namespace engine
{
class Camera;
}
class Level;

/// A battle scene built headless from the game's own level files, as the Game scene builds it: the
/// driver with both ends of the field, the asset cache filled from the game's data folder, a main
/// camera, the live battle services and (when given) the screens. The clock has run a little before
/// the battle is set up (timer stamps start at 0: battles start well after the clock does). Stance
/// tips stay out of these battles.
class LevelBattleTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets up the battle of the level file `name`; fails the test when it does not set up.
    void Build(const char* name);
    /// Closes the briefing: the clock runs again and the starting units are built.
    void StartPlay();

    Team& Friendly() const { return *gameUI->friendlyTeam; }
    Team& Enemy() const { return *gameUI->enemyTeam; }
    Level& CurrentLevel() const { return *gameUI->level; }

    // set before SetUp runs (in the derived SetUp, ahead of calling this one)
    BattleScreens* screensToInstall = nullptr; ///< installed with GameUI::SetScreens; null: the defaults
    float fieldHalfWidth = 20.f;               ///< the ends of the field before the scenery sets them
    int screenWidthPx = 1600;                  ///< the camera's screen
    int screenHeightPx = 900;
    float secondsBeforeSetUp = 1.f; ///< how long the clock runs before the set-up

    LiveBattleServices services;
    std::unique_ptr<engine::Camera> camera;
    GameUI* gameUI = nullptr;
};
