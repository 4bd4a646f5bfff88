#pragma once

#include "EngineFixture.h"
#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class Camera;
class GameObject;
} // namespace engine

/// Expects the unit template file `file` (in the data folder) to be refused as a template, with a
/// message naming `field`.
void ExpectTemplateRefusedNaming(const char* file, const char* field);

/// Stand-ins for the game around the battle: records sounds, achievements, events and tips, and
/// answers the player's selection, the winner and the equipped skins as a test sets them.
class RecordingServices : public BattleServices
{
public:
    Unit* playerUnit = nullptr;
    bool hasWinner = false;
    bool hasUserInterface = true;
    bool isRecording = true; ///< off for allocation checks
    int upgradeLevel = 0;
    std::array<const Torvane::Skin*, UNIT_TYPE_COUNT> equippedSkins{};
    Unit* runHomeUnit = nullptr;
    Unit* cheeringUnit = nullptr;
    std::vector<std::string> sounds;
    std::vector<std::string> achievements;
    std::vector<std::string> events;
    std::vector<std::string> tips;

    Unit* PlayerUnit() const override { return playerUnit; }
    bool HasUserInterface() const override { return hasUserInterface; }
    bool HasWinner() const override { return hasWinner; }
    bool ShouldRunHome(const Unit& unit) const override { return &unit == runHomeUnit; }
    bool ShouldUnitCheer(const Unit& unit) const override { return &unit == cheeringUnit; }
    void ShowTip(std::string_view key, float seconds) override;
    const Torvane::Skin* GetEquippedSkin(UnitType type) const override
    {
        return equippedSkins[static_cast<std::size_t>(type)];
    }
    int GetUpgradeLevel(std::string_view) const override { return upgradeLevel; }
    void UnlockAchievement(std::string_view name) override;
    void ReportEvent(std::string_view name, int amount) override;
    void PlaySound(std::string_view sound, engine::Vec3 position, float volume, int priority,
                   MIXER_GROUP group, bool onlyIfOnScreen) override;
    /// How many times `sound` was played.
    int CountSound(std::string_view sound) const;
    bool HasAchievement(std::string_view name) const;
};

/// A small battlefield for unit tests: the fixture units and effects in the asset cache, the two ends
/// of the field at x = -20 and x = 20, walls at x = -15 and 15, two paired teams and recording
/// services. Frames last 1/60 s; physics steps 0.02 s.
class BattleTest : public EngineTest
{
protected:
    static constexpr float LEFT_EDGE_X = -20.f;
    static constexpr float RIGHT_EDGE_X = 20.f;
    static constexpr float FRIENDLY_WALL_X = -15.f;
    static constexpr float ENEMY_WALL_X = 15.f;
    static constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

    void SetUp() override;
    void TearDown() override;

    /// A fixture swordsman from the pool, placed at (x, y), initialised on `team` and facing the enemy.
    Unit* Spawn(Team& team, float x, float y = MIDDLE_Y);
    /// Runs physics steps (and the frames around them) for `seconds` of game time.
    static void RunGameSeconds(float seconds) { RunSeconds(seconds); }

    Team& Friendly() const { return *gameUI->friendlyTeam; }
    Team& Enemy() const { return *gameUI->enemyTeam; }

    GameUI* gameUI = nullptr;
    RecordingServices services;
    std::unique_ptr<engine::Camera> camera;
};
