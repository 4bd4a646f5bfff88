#pragma once

#include "platform/data/JsonEnum.h"

#include <array>
#include <string_view>

/// The unit kinds (`Unit.Type`), stored and persisted by name. A unit is military unless it is a
/// MINER or a STATUE.
enum class UnitType
{
    MINION = 0,
    RURIDUZUZE = 1,
    ARCHER = 2,
    ZOVUVAZI = 3,
    ZAVAZEZO = 4,
    GIANT = 5,
    MINER = 6,
    STATUE = 7,
    RURIDUZUZE_GENERAL = 8,
    GIANT_BOSS = 9,
    GIANT_LEADER = 10,
    ZOVUVAZI_GOLD = 11,
    ZOVUVAZI_ELITE = 12,
    ARCHER_ELITE = 13,
    BARRICADE = 14,
    ZOMBIE = 15,
    ZOMBIE_RISER = 16,
    ZOMBIE_TANK = 17,
    ZOMBIE_THROWER = 18,
    ZOMBIE_RUNNER = 19,
    ZOMBIE_RISER_CRAWLER = 20,
    ZOMBIE_ZAD = 21,
    ZEZAZ = 22,
    ZOMBIE_LEADER = 23,
    ZOMBIE_TANK_LEADER = 24,
    ZOVUVAZI_DOVIREZ = 25,
    RURIDUZUZE_ENDLESS_DEADS = 26,
};

/// Number of unit kinds.
constexpr int UNIT_TYPE_COUNT = 27;

/// Every kind with its stored name, in value order.
inline constexpr std::array<engine::EnumName<UnitType>, UNIT_TYPE_COUNT> UNIT_TYPE_NAMES = {{
    {UnitType::MINION, "MINION"},
    {UnitType::RURIDUZUZE, "RURIDUZUZE"},
    {UnitType::ARCHER, "ARCHER"},
    {UnitType::ZOVUVAZI, "ZOVUVAZI"},
    {UnitType::ZAVAZEZO, "ZAVAZEZO"},
    {UnitType::GIANT, "GIANT"},
    {UnitType::MINER, "MINER"},
    {UnitType::STATUE, "STATUE"},
    {UnitType::RURIDUZUZE_GENERAL, "RURIDUZUZE_GENERAL"},
    {UnitType::GIANT_BOSS, "GIANT_BOSS"},
    {UnitType::GIANT_LEADER, "GIANT_LEADER"},
    {UnitType::ZOVUVAZI_GOLD, "ZOVUVAZI_GOLD"},
    {UnitType::ZOVUVAZI_ELITE, "ZOVUVAZI_ELITE"},
    {UnitType::ARCHER_ELITE, "ARCHER_ELITE"},
    {UnitType::BARRICADE, "BARRICADE"},
    {UnitType::ZOMBIE, "ZOMBIE"},
    {UnitType::ZOMBIE_RISER, "ZOMBIE_RISER"},
    {UnitType::ZOMBIE_TANK, "ZOMBIE_TANK"},
    {UnitType::ZOMBIE_THROWER, "ZOMBIE_THROWER"},
    {UnitType::ZOMBIE_RUNNER, "ZOMBIE_RUNNER"},
    {UnitType::ZOMBIE_RISER_CRAWLER, "ZOMBIE_RISER_CRAWLER"},
    {UnitType::ZOMBIE_ZAD, "ZOMBIE_ZAD"},
    {UnitType::ZEZAZ, "ZEZAZ"},
    {UnitType::ZOMBIE_LEADER, "ZOMBIE_LEADER"},
    {UnitType::ZOMBIE_TANK_LEADER, "ZOMBIE_TANK_LEADER"},
    {UnitType::ZOVUVAZI_DOVIREZ, "ZOVUVAZI_DOVIREZ"},
    {UnitType::RURIDUZUZE_ENDLESS_DEADS, "RURIDUZUZE_ENDLESS_DEADS"},
}};

/// The stored name of `type`.
constexpr std::string_view UnitTypeName(UnitType type)
{
    return UNIT_TYPE_NAMES[static_cast<int>(type)].name;
}

/// Military: every kind but MINER and STATUE.
constexpr bool IsMilitaryUnitType(UnitType type)
{
    return type != UnitType::MINER && type != UnitType::STATUE;
}
