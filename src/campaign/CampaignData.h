#pragma once

#include "battle/UnitType.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
}

/// The progress record of the current save slot, and the difficulty sets the battle applies.
///
/// Everything the game asks of a campaign lives here as class-level state: the level to play next, the
/// difficulty, unspent upgrade points, the bought level of every permanent upgrade, the play-time
/// counters and the two stance tips. One record per save slot is kept in the preference store under
/// "campaign" + slot number. Slots 0, 1 and 2 are campaigns; the tournament (slot 10) and Zaruduz Urizu
/// (slot 11) reuse the same record so that unlocks, difficulty and upgrades work the same in every mode.
///
/// The stored record is the single source of truth: the upgrade queries and `Upgrade` re-read it before
/// they answer, and every writer saves right after it changes something. A damaged record reads as the
/// defaults (logged) and is left in the store untouched until the next save.
///
/// An object of this class is the packaged "CampaignData" asset: the six modifier sets below. The one
/// the game uses is `data`, fetched by the first `Load` (or `GetData`).
///
/// Main thread only.
class CampaignData
{
public:
    /// How a difficulty changes a battle. All factors 1 and no extra miners leave a battle unchanged.
    struct DifficultyModifiers
    {
        float health = 1.f;   ///< every hit on an enemy unit is divided by this (an enemy health factor)
        float damage = 1.f;   ///< every hit on a unit of the player's team is multiplied by this
        float unitCost = 1.f; ///< the enemy pays floor(cost x unitCost) for each unit it queues
        int extraMiners = 0;  ///< Miners the enemy gets built at once when a `STANDARD` level starts

        bool operator==(const DifficultyModifiers&) const = default;

        /// Lists the fields in their stored order (for `engine::RecordToText` and `RecordFromText`).
        template <class V> void Visit(V& v)
        {
            v("health", health);
            v("damage", damage);
            v("unitCost", unitCost);
            v("extraMiners", extraMiners);
        }
    };

    /// Plays a user-interface sound by name ("Error", "ArmoryUpgrade", "ArmoryUpgradeMax") at full
    /// volume on the UI channel. Null (the default) plays it through the sound manager at the camera;
    /// tests set their own to hear which sounds were asked for.
    using UiSoundPlayer = void (*)(std::string_view soundName);
    /// Told when `SetSaveSlot` switches to another slot (the campaign map redraws its trail).
    using SaveSlotChangedListener = void (*)();

    // the packaged asset ---------------------------------------------------------------------------

    /// Modifier sets of the campaign (and of Zaruduz Urizu) by difficulty.
    DifficultyModifiers normalModifiers;
    DifficultyModifiers hardModifiers;
    DifficultyModifiers insaneModifiers;
    /// Modifier sets of a tournament round by the tournament's difficulty.
    DifficultyModifiers normalTournamentModifiers;
    DifficultyModifiers hardTournamentModifiers;
    DifficultyModifiers insaneTournamentModifiers;

    // constants --------------------------------------------------------------------------------------

    static constexpr int TOURNAMENT_SAVE_SLOT = 10;
    static constexpr int ENDLESS_DEADS_SAVE_SLOT = 11;
    /// Upper clamp of `upgradePoints` on each level-up.
    static constexpr int MAX_UPGRADE_POINTS = 99;
    /// The campaign levels; only the count (12) is used.
    static constexpr std::array<std::string_view, 12> levels = {"level1", "level2",  "level3",  "level4",
                                                                "level5", "level6",  "level7",  "level8",
                                                                "level9", "level10", "level11", "level12"};
    /// Name of the packaged asset that holds the modifier sets.
    static constexpr std::string_view ASSET_NAME = "CampaignData";

    // upgrade keys: stored in "upgrades" and asked for by the units
    static constexpr std::string_view U_MINER_BAG = "miner_bag";
    static constexpr std::string_view U_MINER_PICKAXE = "miner_pickaxe";
    static constexpr std::string_view U_STATUE_INCOME = "statue_income";
    static constexpr std::string_view U_STATUE_HEALTH = "statue_health";
    static constexpr std::string_view U_CASTLE_ARCHER = "castle_archer";
    static constexpr std::string_view U_RURIDUZUZE_SWORD = "ruriduzuze_sword";
    static constexpr std::string_view U_RURIDUZUZE_SPEED = "ruriduzuze_speed";
    static constexpr std::string_view U_DUDIDARI_ARROW = "dudidari_arrow";
    static constexpr std::string_view U_ZOVUVAZI_HELMET = "zovuvazi_helmet";
    static constexpr std::string_view U_ZOVUVAZI_SPEAR = "zovuvazi_spear";
    static constexpr std::string_view U_ZOVUVAZI_SHIELD = "zovuvazi_shield";
    static constexpr std::string_view U_ZAVAZEZO_SUMMON = "zavazezo_summon";
    static constexpr std::string_view U_ZAVAZEZO_STUN = "zavazezo_stun";
    static constexpr std::string_view U_GIANT_HEALTH = "giant_health";
    /// Not a level: in Zaruduz Urizu the Armory buys the one-night barricade under this key.
    static constexpr std::string_view U_ENDLESS_BARRICADE = "endless_barricade";

    // progress of the current slot (saved) ----------------------------------------------------------

    static inline int level = 1;                          ///< campaign level to play next, 1..12
    static inline int finishedCampaignLevelSelected = 13; ///< level picked on the finished-campaign map
    static inline bool isTrackingTotalPlayTime = false;   ///< the slot was started as a new campaign
    static inline float totalTime = 0.f;           ///< seconds of battle time toward the total play time
    static inline int difficulty = 0;              ///< 0 normal, 1 hard, 2 insane
    static inline int upgradePoints = 0;           ///< unspent upgrade points
    static inline float time = 0.f;                ///< seconds of battle time of the won battles
    static inline bool isCampaignFinished = false; ///< level 12 has been won
    static inline bool hasShownAttackTip = false;  ///< the attack-stance tip was shown in this slot
    static inline bool hasShownDefendTip = false;  ///< the defend-stance tip was shown in this slot
    /// Upgrade key to bought level; an absent key has level 0.
    static inline std::map<std::string, int, std::less<>> upgrades;

    // upgrade tables (filled by InitUpgrades; not saved) --------------------------------------------

    /// Upgrade key to the localisation key of its description.
    static inline std::map<std::string, std::string, std::less<>> upgradeDescriptions;
    /// Upgrade key to the localisation key of its title.
    static inline std::map<std::string, std::string, std::less<>> upgradeTitles;
    /// Upgrade key to its maximum level, only where it differs from 3.
    static inline std::map<std::string, int, std::less<>> upgradeMaxLevels;

    // process state (not saved) ---------------------------------------------------------------------

    static inline bool isLoaded = false; ///< `data` has been fetched from the packaged asset
    static inline int saveSlotIndex = 0; ///< the current save slot
    /// Counts every write of a record and every change of slot, so that readers that keep upgrade
    /// levels for a battle (the battle's services) know when to read them again.
    static inline std::uint64_t recordChangeCount = 0;
    /// The packaged asset; fetched by `Load` and `GetData`. Holds the class defaults until then.
    static CampaignData data;
    /// Sound output of `Upgrade`; null plays nothing (tests set their own).
    static inline UiSoundPlayer uiSoundPlayer = nullptr;
    /// Called by `SetSaveSlot` on a change of slot; null when no map is listening.
    static inline SaveSlotChangedListener saveSlotChangedListener = nullptr;

    // the asset and the difficulty ------------------------------------------------------------------

    /// Reads the six modifier sets from the parsed asset `document`. Each set is an object with
    /// "health", "damage", "unitCost" (numbers above 0) and "extraMiners" (an integer, 0 or more); a
    /// missing member keeps its default. On a problem returns false with one message per problem in
    /// `errors` (file, position and field path) and leaves `result` unchanged. Unknown members are
    /// logged as warnings.
    static bool ReadAsset(const engine::Json& document, std::string_view fileName, CampaignData& result,
                          std::vector<std::string>& errors);
    /// `data`, fetched first (through `Load`) when `isLoaded` is false.
    static const CampaignData& GetData();
    /// The set for the current mode and difficulty: the tournament sets in slot 10, the campaign sets
    /// in every other slot; difficulty 0 normal, 1 hard, any other value insane.
    static DifficultyModifiers GetDifficultyModifier();
    /// Sets `difficulty` in memory only (the next `Save` stores it).
    static void SetDifficulty(int newDifficulty);
    /// Localised text of "Normal" (0), "Hard" (1) or "Insane" (2); empty text for any other value.
    /// Without a localisation loaded, the key itself.
    static std::string DifficultyToString(int difficultyValue);

    // modes and save slots --------------------------------------------------------------------------

    /// Whether the current slot is the tournament's (10).
    static bool IsInTournamentMode() { return saveSlotIndex == TOURNAMENT_SAVE_SLOT; }
    /// Whether the current slot is Zaruduz Urizu's (11).
    static bool IsInEndlessDeadsMode() { return saveSlotIndex == ENDLESS_DEADS_SAVE_SLOT; }
    /// Whether any of the campaign slots 0, 1, 2 has a record in the store.
    static bool DoesACampaignSaveExist();
    /// Selects the current slot (tells `saveSlotChangedListener` when it changes). Does not load:
    /// follow it with `Load`.
    static void SetSaveSlot(int saveSlot);
    /// The store key of the current slot: "campaign" + `saveSlotIndex`.
    static std::string GetSaveSlotFromIndex();
    /// The store key of any slot: "campaign" + `saveSlot`.
    static std::string SaveSlotKey(int saveSlot);

    // reading other slots' records (the save-slot screen); never touch the in-memory state
    /// "isCampaignFinished" of the slot's record; false without a record or member.
    static bool GetSaveSlotIsFinished(int saveSlot);
    /// "time" of the slot's record in seconds; 0 without a record or member.
    static float GetSaveSlotTime(int saveSlot);
    /// "level" of the slot's record; -1 without a record or member.
    static int GetSaveSlotProgress(int saveSlot);
    /// "difficulty" of the slot's record; -1 without a record or member.
    static int GetSaveSlotDifficulty(int saveSlot);

    // save/load -------------------------------------------------------------------------------------

    /// Fetches the asset on the first call, fills the upgrade tables, resets the slot's progress to the
    /// start of a campaign (keeping `difficulty`) and reads the current slot's record over it. Without a
    /// record, saves one at once. Returns false when the record was damaged: the progress then holds the
    /// defaults, the problem is logged and the stored text is left as it was (the next `Save` replaces
    /// it). Precondition: a preference store is set (`PreferenceStore::instance`).
    static bool Load();
    /// Writes the in-memory progress as the current slot's record and flushes the store.
    static void Save();
    /// Erases the current slot's record and starts it afresh (saves a new record at level 1).
    static void Reset();
    /// Erases the record of `slot` and clears the in-memory level, points and upgrades. Neither loads
    /// nor saves.
    static void ResetSlot(int slot);
    /// When `saveSlot` has a record: deletes it and calls `ResetSlot(saveSlot)`. Otherwise nothing.
    static void DeleteSaveSlot(int saveSlot);

    // campaign progress -----------------------------------------------------------------------------

    /// Advances the campaign after a won battle: `level` + 1 and 2 upgrade points (clamped to
    /// 0..`MAX_UPGRADE_POINTS`), saved. Reaching level 4 gives the first sword level for free. Returns
    /// false when this win completed the campaign or it was already complete (`level` stays 12).
    static bool NextLevel();
    /// `level` - 1, never below 1; in memory only. Always true.
    static bool PreviousLevel();
    /// The campaign level from which the player's team may build `type`: Miners and Ruriduzuze from
    /// level 1 (the tutorial trains both), Dudidari from 2, Zovuvazi from 5, Zavazezo from 7 and Giants
    /// from 10 (the unlock cards of these kinds are shown on reaching these levels; the Ruriduzuze card
    /// at level 4 shows the sword the campaign gives there). 0 for kinds the player never builds.
    static int GetUnitUnlockLevel(UnitType type);
    /// The battle of campaign level `campaignLevel`: "Level" + the number ("Level3").
    static std::string LevelName(int campaignLevel);
    /// Whether the player's team may build `type` at the current `level`; every buildable kind once the
    /// campaign is finished. Reads the in-memory progress.
    static bool IsUnitUnlocked(UnitType type);

    // upgrades --------------------------------------------------------------------------------------

    /// Fills the title, description and maximum-level tables.
    static void InitUpgrades();
    /// Bought level of `upgrade` in the stored record (reloads first); 0 when absent.
    static int GetUpgradeLevel(std::string_view upgrade);
    /// Maximum level of `upgrade`: 4 for the sword, 3 for every other key (reloads first).
    static int GetUpgradeMaxLevel(std::string_view upgrade);
    /// Localisation key of the upgrade's title; empty for an unknown key (reloads first).
    static std::string GetUpgradeTitle(std::string_view upgrade);
    /// Localisation key of the upgrade's description; empty for an unknown key (reloads first).
    static std::string GetUpgradeDescription(std::string_view upgrade);
    /// Buys one level of `upgrade` for one point and saves. Returns the resulting level. Without points:
    /// "Error", result 0, nothing written. At the maximum: "Error", the level is unchanged, the record
    /// is saved as it was. Otherwise "ArmoryUpgradeMax" on the step that reaches the maximum and
    /// "ArmoryUpgrade" before it. Any key is accepted and stored.
    static int Upgrade(std::string_view upgrade);
    /// Takes one point without raising any upgrade (the Zaruduz Urizu barricade) and saves; false, and
    /// nothing written, when there is no point to take.
    static bool SpendUpgradePoint();

    // tests -----------------------------------------------------------------------------------------

    /// Puts every class-level field back to its program-start value (the hooks are cleared too).
    static void ResetToProgramStart();
};
