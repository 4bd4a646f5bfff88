#pragma once

#include "economy/ShopData.h"

#include <string_view>
#include <vector>

namespace engine
{
class GameObject;
}
namespace Torvane
{
struct Skin;
}

/// Stars, star chests and the loot boxes they open into.
///
/// Every won battle gives stars (3 a campaign level, 5 for the one that ends the campaign, 1 a Zaruduz
/// Urizu night, 3 a tournament round, 5 for the tournament's last); every 20 fill a star chest, which
/// waits until the player collects it into the inventory as a basic loot box (`ShopData::Item::
/// BASIC_LOOT_BOX`). Opening a box draws four different rewards from one pool by weight: gem amounts,
/// single battle items and skins, each as likely as 3000 divided by what it is worth in gems. The
/// rewards are granted as the opening screen turns their cards.
///
/// Stored record: "lootBoxSaveData" {"lootBoxUnlockWithStars": stars toward the next chest,
/// "lootBoxesToCollect": filled chests not collected}. A damaged record reads as zeros (logged) and
/// is kept aside at the next save ("lootBoxSaveData.damaged-<UTC time>").
///
/// Class-level state; main thread only.
class LootBoxData
{
public:
    /// One entry of the reward pool.
    struct LootBoxItem
    {
        enum class LootType
        {
            GEM = 0,
            ITEM = 1,
            SKIN = 2,
        };

        LootType lootType = LootType::GEM;
        int amount = 1;  ///< gems for GEM, 1 otherwise
        int rarity = 1;  ///< the draw weight
        ShopData::Item itemType = ShopData::Item::MINER_GOLD_RUSH; ///< for ITEM
        const Torvane::Skin* skin = nullptr;                        ///< for SKIN; owned by SkinData

        /// The weight of a reward worth `gemCost` gems: round(3000 / gemCost); 0 for no price.
        static int GemCostToRarity(int gemCost);
        /// Builds the pool once per run (later calls do nothing): 10, 20 and 100 gems; one of every
        /// catalogue item but the loot box; every priced skin of every unit, in the skin lists' order.
        static void Init();
        /// One weighted draw from the pool (built first when needed), through the game's random source.
        /// Null only for an empty pool. Points into `items`.
        static const LootBoxItem* GenerateItem();
        /// Grants this reward: the gems or the item without animation; a skin not yet owned becomes
        /// owned (not worn); a skin already owned gives its price in gems instead, flying from `origin`
        /// (a screen object, or null), and returns false. True otherwise.
        bool GiveToUser(const engine::GameObject* origin) const;

        // the pool (built by Init)
        static inline bool isInit = false;
        static std::vector<LootBoxItem> items;
        static inline int totalRarity = 0;
    };

    /// The rewards of one box: different pool entries, in the order they were first drawn.
    struct LootBox
    {
        static constexpr int NUM_ITEMS = 4;
        /// Draws until `NUM_ITEMS` different entries are in the box (fewer only when the pool is smaller).
        LootBox();
        std::vector<const LootBoxItem*> items; ///< point into the pool
    };

    /// The stored record.
    struct LootBoxSaveData
    {
        int lootBoxUnlockWithStars = 0; ///< stars toward the next star chest
        int lootBoxesToCollect = 0;     ///< star chests filled and not collected
    };

    // constants (names as the game has always spelt them)
    static constexpr int CHEST_UNLOCK_WITH_STARS_AMOUNT = 20;
    /// Star chests a record may hold uncollected (collecting them shows one reward effect each).
    static constexpr int MAX_STAR_CHESTS_TO_COLLECT = 1000;
    static constexpr int STARS_FOR_CAMPAIGN = 3;
    static constexpr int STARS_FOR_COMPLETING_CAMPAIGN = 5;
    static constexpr int STARS_FOR_ENDLESS_DEADS = 1;
    static constexpr int STARS_FOR_TOURNAMNET = 3;
    static constexpr int STARS_FOR_WINNING_TOURNAMNET = 5;
    static constexpr std::string_view SAVE_KEY = "lootBoxSaveData";

    // screens that show what happens, installed by them (null: nothing is shown)
    /// The stars pop-up: `starsBefore` stars, `amount` more flying in.
    using StarsAwardedPlayer = void (*)(int starsBefore, int amount);
    /// The opening screen with its four cards for `box`; it grants each reward as its card turns.
    using LootBoxShower = void (*)(const LootBox& box);
    /// The pop-up announcing a new chest.
    using ChestAwardedShower = void (*)();
    static inline StarsAwardedPlayer starsAwardedPlayer = nullptr;
    static inline LootBoxShower lootBoxShower = nullptr;
    static inline ChestAwardedShower chestAwardedShower = nullptr;

    // state
    static LootBoxSaveData lootBoxSaveData;
    static inline bool isLoaded = false;

    // save/load
    /// Once per run: reads "lootBoxSaveData", or saves zeros when there is none. Without a preference
    /// store the stars last for the run. Returns false for a damaged record (logged).
    static bool Load();
    /// Writes the record and flushes the store. Loads first.
    static void Save();

    // stars
    /// `amount` stars won: the stars pop-up shows them arrive, "Award Stars" is reported, and at 20 or
    /// more 20 are taken for one more star chest. Saved. Nothing for 0 or less.
    static void AwardStars(int amount);
    static int GetCurrentStars();
    static int GetNumberOfStarChestsToCollect();
    /// Puts every filled star chest into the inventory as basic loot boxes (flying in), with the sound
    /// "Get_a_Star". Nothing when none waits.
    static void CollectStarChests();

    // boxes
    /// Opens one basic loot box of the inventory: false, changing nothing, when there is none.
    /// Otherwise one is used up, "Open Chest" reported, a box drawn and shown opening. True.
    static bool OpenLootBox();
    /// Draws a box and hands it to the opening screen; reports "Open Loot Box". Returns the box.
    static LootBox GenerateAndDisplayOpeningLootBox();

    // tests
    /// Puts every class-level field back to its program-start value (the pool and the screens' hooks too).
    static void ResetToProgramStart();

private:
    static inline bool isRecordDamaged = false;
};
