#pragma once

#include "battle/UnitType.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class GameObject;
class JsonReader;
} // namespace engine

// The authored records of a level that the teams read. The level class nests them under its own
// name (Level::TeamVariables and so on) when it joins the battle.

/// Per-kind looks and factors a level gives the enemy's units.
struct UnitOverrides
{
    UnitType unit = UnitType::RURIDUZUZE; // the kind these apply to
    // attachment names; empty leaves the slot unchanged
    std::string slot_helm;
    std::string slot_weapon;
    std::string slot_quiver;
    std::string slot_bag;
    std::string slot_arrow;
    float damageMultiplier = 1.f;
    float healthMultiplier = 1.f;
    float minerBagSizeMultiplier = 1.f;    // read by miners
    float minerMiningRateMultiplier = 1.f; // read by miners
};

/// How many of a kind the commander AI builds up to.
struct AiBuildTarget
{
    UnitType unitType = UnitType::MINER;
    int numberOfUnit = 0;
};

/// Timed reinforcements of the enemy.
struct SpawnGroup
{
    bool hasSpawned = false; // run-time
    float time = 0.f;        // seconds of the level's spawn timer
    std::vector<UnitType> units;
};

/// One team's section of a level.
struct TeamVariables
{
    engine::GameObject* statue = nullptr; // the statue template to place (not owned)
    int statueHealth = 0;                 // before upgrades
    int startingGold = 0;
    int aiAttackMilitaryPopulationTarget = 0;
    std::vector<UnitType> unitTypes;     // kinds the team may build
    std::vector<UnitType> startingUnits; // placed at battle start, in order
    std::vector<UnitOverrides> customUnits;
    std::vector<AiBuildTarget> buildTargets;
    std::vector<SpawnGroup> spawnGroups;
};

// Readers of these records, shared by the level files and the tournament's personality records. Each
// reports its faults through `reader` (file, position, field) and returns what it could read.

/// An array of unit kind names; an unknown name is an error naming the element. Kinds that are built
/// (`mustBeBuildable`) also need a unit template once the asset cache has loaded them.
std::vector<UnitType> ReadUnitTypes(engine::JsonReader& reader, std::string_view key,
                                    bool mustBeBuildable = false);
/// An array of per-kind overrides; factors must be above 0.
std::vector<UnitOverrides> ReadUnitOverrides(engine::JsonReader& reader, std::string_view key);
/// An array of build targets, each with "unitType" and "numberOfUnit".
std::vector<AiBuildTarget> ReadBuildTargets(engine::JsonReader& reader, std::string_view key);
/// One spawn group at `reader`; "time" is required when `isTimed` (the desperation group has none).
SpawnGroup ReadSpawnGroup(engine::JsonReader& reader, bool isTimed);
/// Loads the statue template at `path` (a unit template with a Statue behaviour) into the scene.
/// Null with the reason in `error` when the path is not valid, the file is missing or broken, or the
/// template has no Statue. The scene owns the result.
engine::GameObject* LoadStatueTemplate(std::string_view path, std::string& error);
