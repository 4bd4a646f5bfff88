#pragma once

#include "battle/UnitType.h"
#include "economy/Skin.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The skin catalogue, the skins the player owns and the one each unit kind wears.
///
/// The catalogue is the packaged "SkinData" asset ({"skeletonData": the figure every picture belongs
/// to}) and every skin file of the folder "Skins/", in file-name order. Owned skins and worn skins are
/// kept under "skinData":
///   {"currentSkins": {"MINER": "minerGold", ...}, "purchasedSkins": {"MINER": ["minerGold"], ...}}
/// keyed by the unit kind's value name. A free skin (cost 0) is always owned. A kind that wears
/// nothing yet is dressed in its first free skin the first time it is asked for.
///
/// A damaged "skinData" record (not JSON, not an object) reads as nothing bought and nothing worn;
/// it is logged and, at the next save, kept under a key of its own ("skinData.damaged-<UTC time>")
/// instead of being overwritten. Unit names that are not unit kinds are dropped; a worn name the
/// catalogue has no more reads as the default look.
///
/// Class-level state that lives for the process; main thread only. Skins are never moved once loaded,
/// so the references handed out stay valid until `ResetToProgramStart`.
class SkinData
{
public:
    using SkinableUnit = Torvane::Skin::SkinableUnit;
    /// A unit's skins, in catalogue order until the skin shop sorts them by price.
    using SkinList = std::vector<const Torvane::Skin*>;

    /// Name of the packaged asset and of the folder of skin files.
    static constexpr std::string_view ASSET_NAME = "SkinData";
    static constexpr std::string_view SKIN_FOLDER = "Skins";
    /// Preference-store key of the record.
    static constexpr std::string_view SAVE_KEY = "skinData";
    /// The upgrade level previews are dressed at: the top picture of every slot, by the min rule.
    static constexpr int PREVIEW_LEVEL = 10;

    // the asset and the catalogue ----------------------------------------------------------------------

    static inline std::string skeletonData = "Humanoid"; ///< the figure every skin picture is drawn on
    /// The catalogue by skinnable unit. Each list points into `catalogue`.
    static inline std::map<SkinableUnit, SkinList> skinsForUnit;

    // saved state --------------------------------------------------------------------------------------

    /// The worn skin's name by unit kind.
    static inline std::map<UnitType, std::string> currentSkinForEachUnit;
    /// The owned skins' names by unit kind (free skins need not be listed).
    static inline std::map<UnitType, std::vector<std::string>> purchasedSkins;
    /// `Load` has run in this process.
    static inline bool isLoaded = false;

    // save/load ----------------------------------------------------------------------------------------

    /// Once per run (later calls do nothing): reads the asset, every skin file and the record; without
    /// a record saves an empty one. A skin file that does not read is logged and left out. Returns false
    /// when a file or the record was damaged (logged; see the class comment), or when there is no
    /// preference store: skins bought then last for the run only.
    static bool Load();
    /// Writes "skinData" and flushes the store. Loads first.
    static void Save();

    // the catalogue ------------------------------------------------------------------------------------

    /// The look of a unit that wears no skin: "Default", free, no pictures, no perks.
    static const Torvane::Skin& None() { return Torvane::Skin::NONE; }
    /// The skins of a unit kind: RURIDUZUZE, ARCHER, ZOVUVAZI, ZAVAZEZO and MINER have the list of the
    /// skinnable unit of the same name; any other kind has none (null). Loads first.
    static SkinList* GetSkins(UnitType unit);
    /// The skins of `unit`, or null when it has none. Loads first.
    static SkinList* GetSkins(SkinableUnit unit);
    /// The first skin of `list` named `name`, else `None()` (also for a null list).
    static const Torvane::Skin& GetSkinFromName(const SkinList* list, std::string_view name);
    /// Sorts the skins of `unit` by price, cheapest first, in place: the catalogue keeps the order
    /// (skins of equal price keep no guaranteed order).
    static void SortByCost(SkinableUnit unit);

    // owning and wearing -------------------------------------------------------------------------------

    /// Whether the named skin of `unit` is free, or owned.
    static bool IsPurchased(UnitType unit, std::string_view skinName);
    /// The same for `skin`'s own unit and name; false for no skin.
    static bool IsPurchased(const Torvane::Skin* skin);
    /// Buys the named skin of `unit`: true at once, charging nothing, when it is already owned.
    /// Otherwise, unless `isFree`, false when the gem balance is below its price (or there is no such
    /// skin); else the price is taken (the counters follow at once). The skin joins the owned list, a
    /// priced skin reports "Purchase Skin" (even when free), and the gems and this record are saved.
    /// Buying does not wear the skin.
    static bool Purchase(UnitType unit, std::string_view skinName, bool isFree);
    /// The same for `skin`'s own unit and name.
    static bool Purchase(const Torvane::Skin& skin, bool isFree);
    /// Wears the named skin on `unit`: false when it is not owned; otherwise it is worn from now on (units
    /// already in a battle keep theirs), the record is saved, and a user action reports "Equip Skin".
    static bool SetSkin(UnitType unit, std::string_view skinName, bool isUserAction);
    /// The skin `unit` wears: the worn one (the default look when the catalogue has no more such skin);
    /// with nothing worn yet, its first free skin, which is then worn and saved; `None()` for kinds without
    /// skins or without a free one.
    static const Torvane::Skin& GetCurrentSkin(UnitType unit);

    // looks ----------------------------------------------------------------------------------------------

    /// The picture the skin `skinName` of `unit` puts on skeleton slot `slot` at upgrade `level`: the
    /// level's entry of the slot's list, the last entry for a level past its end, empty text for a slot
    /// the skin leaves alone (no pictures). Nothing (no value) when `unit` has no skins or no slot is
    /// named `slot`. An unknown skin name reads as the default look.
    static std::optional<std::string_view> GetAttachment(SkinableUnit unit, std::string_view skinName,
                                                         std::string_view slot, int level);
    /// The same for a skin at hand.
    static std::optional<std::string_view> GetAttachment(const Torvane::Skin& skin, std::string_view slot,
                                                         int level);

    // the statue's sash ----------------------------------------------------------------------------------

    /// The family worn by all of the miner, archer, Ruriduzuze, Zovuvazi and Zavazezo, or empty when they
    /// differ or wear the default look: the sash the player's statue shows.
    static std::string_view GetSashFamily();

    // tests ------------------------------------------------------------------------------------------------

    /// Puts every class-level field back to its program-start value and forgets the catalogue.
    static void ResetToProgramStart();

private:
    static bool ReadCatalogue();
    static bool ReadRecord();
    static std::vector<std::string>* OwnedList(UnitType unit);

    static inline std::deque<Torvane::Skin> catalogue; // every skin loaded; never moved
    static inline bool isRecordDamaged = false;        // the stored record is kept aside at the next save
};
