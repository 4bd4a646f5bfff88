#pragma once

#include "platform/data/JsonEnum.h"

#include <array>

/// The shop and the item inventory. For now only the kinds of item, which the battle uses to key a
/// team's active battle items; the inventory, prices and offers join it with the shop.
class ShopData
{
public:
    /// The kinds of item: nine battle items (spells) and the unopened loot box. The value names are
    /// also the inventory keys.
    enum class Item
    {
        MINER_GOLD_RUSH = 0,
        RURIDUZUZE_RAGE = 1,
        DUDIDARI_RAIN = 2,
        ZOVUVAZI_MADNESS = 3,
        SPAWN_ZEZAZ = 4,
        STATUE_TURRET = 5,
        GOLDEN_ZOVUVAZI = 6,
        THE_ELITE = 7,
        THE_ANCIENT_GIANT = 8,
        BASIC_LOOT_BOX = 9,
    };

    /// Number of item kinds.
    static constexpr int ITEM_COUNT = 10;

    /// Every item with its stored name, in value order.
    static constexpr std::array<engine::EnumName<Item>, ITEM_COUNT> ITEM_NAMES = {{
        {Item::MINER_GOLD_RUSH, "MINER_GOLD_RUSH"},
        {Item::RURIDUZUZE_RAGE, "RURIDUZUZE_RAGE"},
        {Item::DUDIDARI_RAIN, "DUDIDARI_RAIN"},
        {Item::ZOVUVAZI_MADNESS, "ZOVUVAZI_MADNESS"},
        {Item::SPAWN_ZEZAZ, "SPAWN_ZEZAZ"},
        {Item::STATUE_TURRET, "STATUE_TURRET"},
        {Item::GOLDEN_ZOVUVAZI, "GOLDEN_ZOVUVAZI"},
        {Item::THE_ELITE, "THE_ELITE"},
        {Item::THE_ANCIENT_GIANT, "THE_ANCIENT_GIANT"},
        {Item::BASIC_LOOT_BOX, "BASIC_LOOT_BOX"},
    }};
};
