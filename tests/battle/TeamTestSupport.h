#pragma once

#include "BattleTestSupport.h"
#include "battle/CastleArchers.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "units/BaseAIController.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

/// A controller that counts its decisions, so tests can see who was driven on a step.
class CountingController final : public BaseAIController
{
public:
    using BaseAIController::BaseAIController;
    void Update() override { ++decisions; }
    int decisions = 0;
};

/// The fixture archer: records the castle-archer calls the real archer acts on, and decides through a
/// counting controller.
class TestArcher final : public Unit
{
public:
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<TestArcher>(*this); }
    void MakeCastleArcher() override { isCastleArcher = true; }
    void SetCastleArcherActivated(bool isActivated) override { isCastleArcherActivated = isActivated; }
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    bool isCastleArcher = false;
    bool isCastleArcherActivated = false;

protected:
    std::unique_ptr<BaseAIController> CreateController() override
    {
        return std::make_unique<CountingController>(*this);
    }
};

/// The recording services plus the level's build rules, the HUD cue, skin types, avatars, upgrade
/// levels by key and the statue falls.
class TeamServices final : public RecordingServices
{
public:
    bool hasInstantBuild = false;
    bool isDebugLevel = false;
    bool isGoldRush = false;
    bool isEndlessDeads = false;
    std::optional<UnitType> avatar;
    std::map<std::string, int, std::less<>> upgradeLevels;
    std::array<std::string, UNIT_TYPE_COUNT> skinTypes{};
    std::vector<NotEnoughCue> cues;
    std::vector<Statue*> destroyedStatues;
    Unit* standingStillUnit = nullptr;
    bool hasStoneEmitter = false;
    std::vector<int> stoneBursts; // chips per burst

    bool HasInstantBuild() const override { return hasInstantBuild; }
    bool IsDebugLevel() const override { return isDebugLevel; }
    bool IsGoldRush() const override { return isGoldRush; }
    bool IsEndlessDeadsMode() const override { return isEndlessDeads; }
    bool IsTournamentAvatar(UnitType kind) const override { return avatar == kind; }
    bool ShouldUnitStandStill(const Unit& unit) const override { return &unit == standingStillUnit; }
    int GetUpgradeLevel(std::string_view key) const override
    {
        const auto it = upgradeLevels.find(key);
        return it == upgradeLevels.end() ? 0 : it->second;
    }
    std::string_view GetEquippedSkinType(UnitType type) const override
    {
        return skinTypes[static_cast<std::size_t>(type)];
    }
    void TriggerNotEnough(NotEnoughCue cue) override { cues.push_back(cue); }
    void OnStatueDestroyed(Statue& statue) override { destroyedStatues.push_back(&statue); }
    bool HasStoneParticleSystem() const override { return hasStoneEmitter; }
    void EmitStoneParticles(engine::Vec3, int count) override { stoneBursts.push_back(count); }
};

/// A battlefield with the team fixtures: swordsman (RURIDUZUZE, 150 gold, 10 s, population 2),
/// spearman (ZOVUVAZI, 500, 4 s, 1), archer (ARCHER, TestArcher, 300, 6 s, 1), miner (MINER, 100,
/// 3 s, 1), giant (GIANT, 1000, 12 s, 3), general (RURIDUZUZE_GENERAL, 200, 5 s, 1), statue (1000
/// health) and barricade (400 health). Ends at x = -20 and 20, walls at -15 and 15, statues at -18
/// and 18. The teams are made by `MakeTeams`, after a test has set its services.
class TeamTest : public EngineTest
{
protected:
    static constexpr float LEFT_EDGE_X = -20.f;
    static constexpr float RIGHT_EDGE_X = 20.f;
    static constexpr float FRIENDLY_WALL_X = -15.f;
    static constexpr float ENEMY_WALL_X = 15.f;
    static constexpr float FRIENDLY_STATUE_X = -18.f;
    static constexpr float ENEMY_STATUE_X = 18.f;
    static constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

    void SetUp() override;
    void TearDown() override;

    /// Builds both teams with their statues (health `statueHealth`) and pairs them. Once per test.
    void MakeTeams(int statueHealth = 1000, TeamVariables friendlyVariables = {},
                   TeamVariables enemyVariables = {});
    /// Runs physics steps (and the frames around them) for `seconds` of game time.
    static void RunGameSeconds(float seconds) { RunSeconds(seconds); }

    Team& Friendly() const { return *gameUI->friendlyTeam; }
    Team& Enemy() const { return *gameUI->enemyTeam; }
    Statue& FriendlyStatue() const { return *Friendly().statue; }
    /// The formation of `group` on `team`.
    static const std::vector<Unit*>& Slots(const Team& team, Formation::Group group)
    {
        return team.formations[static_cast<std::size_t>(group)].units;
    }

    GameUI* gameUI = nullptr;
    TeamServices services;
    std::unique_ptr<engine::Camera> camera;
};
