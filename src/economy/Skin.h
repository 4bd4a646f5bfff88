#pragma once

#include "battle/UnitType.h"
#include "platform/data/JsonEnum.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
}

namespace Torvane
{
/// A skin: another look for one kind of the player's units, with the perks it grants in battle.
///
/// Skins are authored, one file per skin in the data folder's "Skins/" (the file name is the skin's
/// name: its identity and what the save data stores). A skin gives pictures to five skeleton slots,
/// one per upgrade level of the unit's campaign upgrades (`weaponAttachments[level]`, ...); its perks
/// change how the wearer fights. Only the player's units wear skins; enemies wear the default look.
///
/// Names are "<kind><Family>" ("ruriduzuzeFrost"): the family is the name from its first capital on,
/// that letter lower-cased ("frost"). The same family worn by all five kinds of the skin shop dresses
/// the player's statue in that family's sash.
///
/// A unit that wears no skin reads `NONE`: the look "Default", no pictures and no perks.
struct Skin
{
    /// The unit kinds a skin can be made for.
    enum class SkinableUnit
    {
        MINER = 0,
        RURIDUZUZE = 1,
        ARCHER = 2,
        ZOVUVAZI = 3,
        CASTLE_ARCHER = 4,
        GIANT = 5,
        ZAVAZEZO = 6,
        STATUE = 7,
    };
    static constexpr int SKINABLE_UNIT_COUNT = 8;
    static constexpr std::array<engine::EnumName<SkinableUnit>, SKINABLE_UNIT_COUNT> SKINABLE_UNIT_NAMES = {{
        {SkinableUnit::MINER, "MINER"},
        {SkinableUnit::RURIDUZUZE, "RURIDUZUZE"},
        {SkinableUnit::ARCHER, "ARCHER"},
        {SkinableUnit::ZOVUVAZI, "ZOVUVAZI"},
        {SkinableUnit::CASTLE_ARCHER, "CASTLE_ARCHER"},
        {SkinableUnit::GIANT, "GIANT"},
        {SkinableUnit::ZAVAZEZO, "ZAVAZEZO"},
        {SkinableUnit::STATUE, "STATUE"},
    }};
    friend constexpr std::span<const engine::EnumName<SkinableUnit>> JsonEnumNames(SkinableUnit)
    {
        return SKINABLE_UNIT_NAMES;
    }

    /// One slot a skin dresses: its pictures by upgrade level and the skeleton slot they go on.
    struct SlotMapping
    {
        const std::vector<std::string>* Attachments = nullptr; ///< by upgrade level; owned by the skin
        std::string_view slotName;
    };

    // the asset ------------------------------------------------------------------------------------

    std::string name = "Default"; ///< the file name: the skin's identity in the save data
    SkinableUnit unit = SkinableUnit::MINER;
    int cost = 0;            ///< gems; 0: free and always owned
    std::string title;       ///< shown as stored
    std::string description; ///< shown as stored, one line per description box
    std::vector<std::string> weaponAttachments; ///< "weapon" pictures by upgrade level
    std::vector<std::string> bagAttachments;    ///< "bag"
    std::vector<std::string> quiverAttachments; ///< "Quiver1"
    std::vector<std::string> helmetAttachments; ///< "helm"
    std::vector<std::string> arrowAttachments;  ///< "Arrow1" (the Zovuvazi's shield)

    // perks (the battle reads them through the unit's worn skin)
    bool hasLifeSteal = false;                         ///< hits heal the wearer by a tenth of the damage
    bool hasDamageReflect = false;                     ///< a fifth of each blow burns the attacker
    bool hasIncreasedBuildSpeed = false;               ///< trains in half the time
    bool hasStunReduction = false;                     ///< stuns last a fifth as long
    bool hasSlowWhenDamageEnemy = false;               ///< blows slow the victim
    bool hasBonusToZombie = false;                     ///< blows on the dead deal 1.3 times, shown as crits
    bool isResistantToPoison = false;                  ///< poison does not take
    bool hasBuildCostDecrease = false;                 ///< costs 10 % less
    bool hasExtraHealth = false;                       ///< carried; no rule reads it
    bool hasUserControlledBurn = false;                ///< as the team's controlled unit, blows burn
    bool hasUserControlledFreeze = false;              ///< as the player's unit, blows freeze
    bool hasUserControlledSplash = false;              ///< as the player's unit, blows splash
    bool hasUserControlledExtraSpeed = false;          ///< as the player's unit, runs faster
    bool hasUserControlledSpeedAndAttackSpeed = false; ///< as the player's unit, runs and swings faster

    // derived at load -------------------------------------------------------------------------------

    std::string family = "default"; ///< `GetType()`, worked out from the name when it is read

    // queries ---------------------------------------------------------------------------------------

    /// The five slot mappings, always in this order: weapon, bag, helmet, quiver, arrow. They point
    /// into this skin: valid while it lives and its lists do not change.
    std::array<SlotMapping, 5> GetAllSlotMappings() const;
    /// The skin's family: its name from the first capital on, that letter lower-cased ("frost" for
    /// "ruriduzuzeFrost"); the whole name when it has no capital.
    const std::string& GetType() const { return family; }
    /// The family of a skin named `skinName` (the rule of `GetType`).
    static std::string FamilyOf(std::string_view skinName);
    /// The unit kind a skinnable unit stands for: RURIDUZUZE, ARCHER, ZOVUVAZI and ZAVAZEZO their own;
    /// every other (MINER, CASTLE_ARCHER, GIANT, STATUE) MINER.
    static UnitType GetTypeFromSkinnableUnit(SkinableUnit unit);
    /// The value name of `unit` ("ARCHER").
    static std::string_view SkinableUnitName(SkinableUnit unit);
    /// Whether this skin is one of the pictures of `attachmentName` in any of its slots.
    bool HasAttachment(std::string_view attachmentName) const;

    /// Reads one skin file: `document` is its parsed text, `skinName` its file name without ".json",
    /// `fileName` names it in messages. On a problem returns false with one message per problem
    /// (file, position and field path) in `errors` and leaves `result` unchanged; unknown members are
    /// warned about in `warnings`. Checks: a known `unit`, a `cost` of 0 or more, names without blanks.
    static bool ReadAsset(const engine::Json& document, std::string_view skinName, std::string_view fileName,
                          Skin& result, std::vector<std::string>& errors, std::vector<std::string>& warnings);

    /// The look of a unit that wears no skin: "Default", free, no pictures, no perks.
    static const Skin NONE;
};
} // namespace Torvane
