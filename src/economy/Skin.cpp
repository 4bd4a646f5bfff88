/*
 * Turns a skin's JSON document into a checked Skin and answers questions about its unit, family
 * and attachment pictures. ReadAsset is the way in: it derives the family from the name, reads the
 * fields, validates them and hands over the skin only when no error was recorded. The five
 * attachment lists are reached through one slot table, which both the validation and the
 * attachment lookup walk, so a list missing from that table would escape both.
 */
#include "economy/Skin.h"

#include "platform/data/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

// Holds the plain member defaults, the same values ReadAsset falls back on for absent ability
// flags.
const Torvane::Skin Torvane::Skin::NONE{};

namespace Torvane
{

// The entries point into this object's own lists, so they must not be used after the skin is
// destroyed. The slot names are separate from the JSON keys: "helm" goes with "helmetAttachments".
std::array<Skin::SlotMapping, 5> Skin::GetAllSlotMappings() const
{
    return {{{&weaponAttachments, "weapon"},
             {&bagAttachments, "bag"},
             {&helmetAttachments, "helm"},
             {&quiverAttachments, "Quiver1"},
             {&arrowAttachments, "Arrow1"}}};
}

// Drops everything before the first capital and lowers that capital: "iceArcher" gives "archer",
// "darkGiantMiner" gives "giantMiner". A name without a capital is its own family.
std::string Skin::FamilyOf(std::string_view skinName)
{
    // The cast matters because std::isupper is undefined for negative char values, which non-ASCII
    // bytes can produce.
    const auto capital = std::find_if(skinName.begin(), skinName.end(),
                                      [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
    if (capital == skinName.end())
        return std::string(skinName);
    std::string family(capital, skinName.end());
    family[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(family[0])));
    return family;
}

UnitType Skin::GetTypeFromSkinnableUnit(SkinableUnit unit)
{
    switch (unit)
    {
    case SkinableUnit::RURIDUZUZE:
        return UnitType::RURIDUZUZE;
    case SkinableUnit::ARCHER:
        return UnitType::ARCHER;
    case SkinableUnit::ZOVUVAZI:
        return UnitType::ZOVUVAZI;
    case SkinableUnit::ZAVAZEZO:
        return UnitType::ZAVAZEZO;
    // Every value without a case above maps to the miner, so a new skinnable unit needs its own
    // case here.
    default:
        return UnitType::MINER;
    }
}

// Uses the same name table that ReadAsset matches the "unit" field against.
std::string_view Skin::SkinableUnitName(SkinableUnit unit)
{
    return engine::NameOfEnum<SkinableUnit>(SKINABLE_UNIT_NAMES, unit);
}

bool Skin::HasAttachment(std::string_view attachmentName) const
{
    // An empty name means no attachment and never matches, whatever the lists contain.
    if (attachmentName.empty())
        return false;
    for (const SlotMapping& mapping : GetAllSlotMappings())
        if (std::find(mapping.Attachments->begin(), mapping.Attachments->end(), attachmentName) !=
            mapping.Attachments->end())
            return true;
    return false;
}

// Problems are collected rather than stopping at the first, so one call can report several.
// Messages are appended to the caller's vectors, and `result` stays untouched on failure.
bool Skin::ReadAsset(const engine::Json& document, std::string_view skinName, std::string_view fileName,
                     Skin& result, std::vector<std::string>& errors, std::vector<std::string>& warnings)
{
    engine::JsonReader r(document, fileName);
    Skin skin;
    skin.name = std::string(skinName);
    skin.family = FamilyOf(skinName);
    skin.unit = r.RequireEnum("unit", std::span(SKINABLE_UNIT_NAMES));
    skin.cost = r.RequireInt("cost");
    skin.title = r.RequireString("title");
    skin.description = r.String("description", "");
    skin.weaponAttachments = r.StringArray("weaponAttachments");
    skin.bagAttachments = r.StringArray("bagAttachments");
    skin.quiverAttachments = r.StringArray("quiverAttachments");
    skin.helmetAttachments = r.StringArray("helmetAttachments");
    skin.arrowAttachments = r.StringArray("arrowAttachments");
    const Skin defaults;
    skin.hasLifeSteal = r.Bool("hasLifeSteal", defaults.hasLifeSteal);
    skin.hasDamageReflect = r.Bool("hasDamageReflect", defaults.hasDamageReflect);
    skin.hasIncreasedBuildSpeed = r.Bool("hasIncreasedBuildSpeed", defaults.hasIncreasedBuildSpeed);
    skin.hasStunReduction = r.Bool("hasStunReduction", defaults.hasStunReduction);
    skin.hasSlowWhenDamageEnemy = r.Bool("hasSlowWhenDamageEnemy", defaults.hasSlowWhenDamageEnemy);
    skin.hasBonusToZombie = r.Bool("hasBonusToZombie", defaults.hasBonusToZombie);
    skin.isResistantToPoison = r.Bool("isResistantToPoison", defaults.isResistantToPoison);
    skin.hasBuildCostDecrease = r.Bool("hasBuildCostDecrease", defaults.hasBuildCostDecrease);
    skin.hasExtraHealth = r.Bool("hasExtraHealth", defaults.hasExtraHealth);
    skin.hasUserControlledBurn = r.Bool("hasUserControlledBurn", defaults.hasUserControlledBurn);
    skin.hasUserControlledFreeze = r.Bool("hasUserControlledFreeze", defaults.hasUserControlledFreeze);
    skin.hasUserControlledSplash = r.Bool("hasUserControlledSplash", defaults.hasUserControlledSplash);
    skin.hasUserControlledExtraSpeed = r.Bool("hasUserControlledExtraSpeed", defaults.hasUserControlledExtraSpeed);
    skin.hasUserControlledSpeedAndAttackSpeed =
        r.Bool("hasUserControlledSpeedAndAttackSpeed", defaults.hasUserControlledSpeedAndAttackSpeed);

    // Zero is a valid price; -1 is rejected.
    if (skin.cost < 0)
        r.AddError("cost", fmt::format("expected a price of 0 gems or more, got {}", skin.cost));
    // The name is stored in the save data and looked up as it is: no blanks, nothing empty.
    if (skinName.empty() || std::any_of(skinName.begin(), skinName.end(),
                                        [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        r.AddError(fmt::format("the skin's file name '{}' must be one word", skinName));
    for (const SlotMapping& mapping : skin.GetAllSlotMappings())
        for (const std::string& attachment : *mapping.Attachments)
            if (attachment.empty())
                r.AddError(fmt::format("an empty picture name in the {} pictures", mapping.slotName));

    r.WarnUnknownKeys();
    // Copied before the error check, so a rejected file still reports its warnings.
    warnings.insert(warnings.end(), r.GetWarnings().begin(), r.GetWarnings().end());
    if (r.HasErrors())
    {
        errors.insert(errors.end(), r.GetErrors().begin(), r.GetErrors().end());
        return false;
    }
    result = std::move(skin);
    return true;
}

} // namespace Torvane
