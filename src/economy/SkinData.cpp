#include "economy/SkinData.h"

#include "economy/ShopData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/Analytics.h"

#include <fmt/format.h>

#include <algorithm>

// The "skinData" record, as written:
//   {"currentSkins": {<kind>: <skin name>, ...}, "purchasedSkins": {<kind>: [<skin name>, ...], ...}}
// with the kinds in value order. Reading, member by member:
//   - text that is no JSON object: the whole record is untrustworthy; nothing reads as bought or worn,
//     and the text is kept aside at the next save so nothing the player bought is lost;
//   - a member named by no unit kind is dropped (logged);
//   - a worn name that is not a text, or an owned entry that is not a text, is dropped (logged).

namespace
{

using Skin = Torvane::Skin;
using SkinableUnit = Skin::SkinableUnit;

// Damage reports of Load are logged once per distinct problem: tests reset and load again.
std::string lastReportedDamage;

void ReportDamage(const std::string& message)
{
    if (message == lastReportedDamage)
        return;
    lastReportedDamage = message;
    engine::LogError(message);
}

/// The skinnable unit whose list a unit kind uses, if it has one.
std::optional<SkinableUnit> SkinableOf(UnitType unit)
{
    switch (unit)
    {
    case UnitType::RURIDUZUZE:
        return SkinableUnit::RURIDUZUZE;
    case UnitType::ARCHER:
        return SkinableUnit::ARCHER;
    case UnitType::ZOVUVAZI:
        return SkinableUnit::ZOVUVAZI;
    case UnitType::ZAVAZEZO:
        return SkinableUnit::ZAVAZEZO;
    case UnitType::MINER:
        return SkinableUnit::MINER;
    default:
        return std::nullopt;
    }
}

bool UnitFromName(std::string_view name, UnitType& unit)
{
    return engine::EnumFromName<UnitType>(UNIT_TYPE_NAMES, name, unit);
}

} // namespace

// save/load ----------------------------------------------------------------------------------------------

bool SkinData::Load()
{
    if (isLoaded)
        return true;
    isLoaded = true;
    bool isClean = ReadCatalogue();
    if (!engine::PreferenceStore::instance)
    {
        engine::LogWarning("No preference store: skins bought and worn are kept in memory only this session");
        return false;
    }
    if (!engine::Prefs().HasKey(SAVE_KEY))
    {
        Save();
        return isClean;
    }
    return ReadRecord() && isClean;
}

bool SkinData::ReadCatalogue()
{
    bool isClean = true;
    engine::JsonResult asset = engine::Assets::LoadJson(ASSET_NAME);
    if (!asset.IsOk())
    {
        engine::LogError(fmt::format("{}; the skins' pictures are looked for on '{}'", asset.error, skeletonData));
        isClean = false;
    }
    else
    {
        engine::JsonReader r(asset.value, "SkinData.json");
        skeletonData = r.String("skeletonData", skeletonData);
        // The list in the packaged file is replaced by the skin files of the folder.
        r.Raw("skins");
        r.WarnUnknownKeys();
        r.LogMessages();
        isClean = isClean && !r.HasErrors();
    }

    engine::AssetFolder folder = engine::Assets::LoadFolder(SKIN_FOLDER);
    for (const std::string& error : folder.errors)
        engine::LogError(fmt::format("{}; that skin is left out of the catalogue", error));
    isClean = isClean && folder.IsOk();
    for (const engine::AssetDocument& document : folder.documents)
    {
        Skin skin;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
        const bool isRead = Skin::ReadAsset(document.value, document.name, document.path, skin, errors, warnings);
        for (const std::string& warning : warnings)
            engine::LogWarning(warning);
        if (!isRead)
        {
            for (const std::string& error : errors)
                engine::LogError(error);
            engine::LogError(fmt::format("{} is not a usable skin; it is left out of the catalogue", document.path));
            isClean = false;
            continue;
        }
        catalogue.push_back(std::move(skin));
        skinsForUnit[catalogue.back().unit].push_back(&catalogue.back());
    }
    return isClean;
}

bool SkinData::ReadRecord()
{
    currentSkinForEachUnit.clear();
    purchasedSkins.clear();
    const std::string text = engine::Prefs().GetString(SAVE_KEY);
    engine::JsonResult parsed = engine::ParseJson(text, SAVE_KEY);
    std::string problem;
    if (const std::string stored = engine::Prefs().StoredTypeName(SAVE_KEY); stored != "string")
        problem = fmt::format("{}: the store holds {} under the key, not the record's text", SAVE_KEY, stored);
    else if (!parsed.IsOk())
        problem = parsed.error;
    else if (!parsed.value.IsObject())
        problem = fmt::format("{}: expected an object, got {}", SAVE_KEY, parsed.value.TypeName());
    if (!problem.empty())
    {
        isRecordDamaged = true;
        ReportDamage(fmt::format("{}; no skin reads as bought or worn until it is saved again (the damaged "
                                 "record is then kept as '{}.damaged-<UTC time>')",
                                 problem, SAVE_KEY));
        return false;
    }

    auto dropped = [](const engine::Json& value, std::string_view path, std::string_view why) {
        engine::LogWarning(fmt::format("{}:{}:{}: field '{}': {}; the entry is dropped", SAVE_KEY, value.GetLine(),
                                       value.GetColumn(), path, why));
    };
    if (const engine::Json* current = parsed.value.Find("currentSkins"))
    {
        if (!current->IsObject())
            dropped(*current, "currentSkins", fmt::format("expected an object, got {}", current->TypeName()));
        else
            for (const engine::JsonMember& member : current->Members())
            {
                UnitType unit{};
                const std::string path = fmt::format("currentSkins.{}", member.key);
                if (!UnitFromName(member.key, unit))
                    dropped(member.value, path, "no unit kind has that name");
                else if (!member.value.IsString())
                    dropped(member.value, path, fmt::format("expected a skin's name, got {}", member.value.TypeName()));
                else
                    currentSkinForEachUnit.insert_or_assign(unit, member.value.AsString());
            }
    }
    if (const engine::Json* owned = parsed.value.Find("purchasedSkins"))
    {
        if (!owned->IsObject())
            dropped(*owned, "purchasedSkins", fmt::format("expected an object, got {}", owned->TypeName()));
        else
            for (const engine::JsonMember& member : owned->Members())
            {
                UnitType unit{};
                const std::string path = fmt::format("purchasedSkins.{}", member.key);
                if (!UnitFromName(member.key, unit))
                {
                    dropped(member.value, path, "no unit kind has that name");
                    continue;
                }
                if (!member.value.IsArray())
                {
                    dropped(member.value, path, fmt::format("expected a list of names, got {}", member.value.TypeName()));
                    continue;
                }
                std::vector<std::string>& list = purchasedSkins[unit];
                for (std::size_t i = 0; i < member.value.Size(); ++i)
                {
                    const engine::Json& entry = member.value[i];
                    if (!entry.IsString())
                        dropped(entry, fmt::format("{}[{}]", path, i),
                                fmt::format("expected a skin's name, got {}", entry.TypeName()));
                    else if (std::find(list.begin(), list.end(), entry.AsString()) == list.end())
                        list.push_back(entry.AsString());
                }
            }
    }
    return true;
}

void SkinData::Save()
{
    Load();
    if (!engine::PreferenceStore::instance)
        return;
    engine::PreferenceStore& store = engine::Prefs();
    if (isRecordDamaged)
    {
        store.KeepKeyAside(SAVE_KEY);
        isRecordDamaged = false;
    }
    engine::Json current = engine::Json::Object();
    for (const auto& [unit, name] : currentSkinForEachUnit)
        current.Set(UnitTypeName(unit), name);
    engine::Json owned = engine::Json::Object();
    for (const auto& [unit, names] : purchasedSkins)
    {
        engine::Json list = engine::Json::Array();
        for (const std::string& name : names)
            list.Push(name);
        owned.Set(UnitTypeName(unit), std::move(list));
    }
    engine::Json record = engine::Json::Object();
    record.Set("currentSkins", std::move(current));
    record.Set("purchasedSkins", std::move(owned));
    store.SetString(SAVE_KEY, engine::ToText(record));
    store.Flush();
}

// the catalogue --------------------------------------------------------------------------------------------

SkinData::SkinList* SkinData::GetSkins(UnitType unit)
{
    const std::optional<SkinableUnit> skinable = SkinableOf(unit);
    return skinable ? GetSkins(*skinable) : nullptr;
}

SkinData::SkinList* SkinData::GetSkins(SkinableUnit unit)
{
    Load();
    const auto found = skinsForUnit.find(unit);
    return found == skinsForUnit.end() || found->second.empty() ? nullptr : &found->second;
}

const Torvane::Skin& SkinData::GetSkinFromName(const SkinList* list, std::string_view name)
{
    if (list)
        for (const Skin* skin : *list)
            if (skin->name == name)
                return *skin;
    return None();
}

void SkinData::SortByCost(SkinableUnit unit)
{
    if (SkinList* list = GetSkins(unit))
        std::sort(list->begin(), list->end(), [](const Skin* a, const Skin* b) { return a->cost < b->cost; });
}

// owning and wearing ---------------------------------------------------------------------------------------

std::vector<std::string>* SkinData::OwnedList(UnitType unit)
{
    const auto found = purchasedSkins.find(unit);
    return found == purchasedSkins.end() ? nullptr : &found->second;
}

bool SkinData::IsPurchased(UnitType unit, std::string_view skinName)
{
    Load();
    if (const SkinList* list = GetSkins(unit))
        for (const Skin* skin : *list)
            if (skin->name == skinName && skin->cost == 0)
                return true;
    const std::vector<std::string>* owned = OwnedList(unit);
    return owned && std::find(owned->begin(), owned->end(), skinName) != owned->end();
}

bool SkinData::IsPurchased(const Torvane::Skin* skin)
{
    return skin && IsPurchased(Skin::GetTypeFromSkinnableUnit(skin->unit), skin->name);
}

bool SkinData::Purchase(UnitType unit, std::string_view skinName, bool isFree)
{
    Load();
    if (IsPurchased(unit, skinName))
        return true;
    const Skin& skin = GetSkinFromName(GetSkins(unit), skinName);
    if (&skin == &None())
        return false; // no such skin to buy
    if (!isFree)
    {
        if (!ShopData::CanAfford(skin.cost))
            return false;
        ShopData::SpendGems(skin.cost);
    }
    purchasedSkins[unit].push_back(skin.name);
    if (skin.cost > 0)
        engine::Analytics::ReportEvent("Purchase Skin", {{"skin", skin.name}, {"cost", skin.cost}});
    ShopData::Save();
    Save();
    return true;
}

bool SkinData::Purchase(const Torvane::Skin& skin, bool isFree)
{
    return Purchase(Skin::GetTypeFromSkinnableUnit(skin.unit), skin.name, isFree);
}

bool SkinData::SetSkin(UnitType unit, std::string_view skinName, bool isUserAction)
{
    Load();
    if (!IsPurchased(unit, skinName))
        return false;
    currentSkinForEachUnit.insert_or_assign(unit, std::string(skinName));
    Save();
    if (isUserAction)
        engine::Analytics::ReportEvent("Equip Skin", {{"skin", skinName}});
    return true;
}

const Torvane::Skin& SkinData::GetCurrentSkin(UnitType unit)
{
    Load();
    const SkinList* list = GetSkins(unit);
    if (!list)
        return None();
    if (const auto worn = currentSkinForEachUnit.find(unit); worn != currentSkinForEachUnit.end())
        return GetSkinFromName(list, worn->second);
    for (const Skin* skin : *list)
        if (skin->cost == 0)
        {
            SetSkin(unit, skin->name, false);
            return *skin;
        }
    return None();
}

// looks ------------------------------------------------------------------------------------------------------

std::optional<std::string_view> SkinData::GetAttachment(SkinableUnit unit, std::string_view skinName,
                                                        std::string_view slot, int level)
{
    const SkinList* list = GetSkins(unit);
    if (!list)
        return std::nullopt;
    return GetAttachment(GetSkinFromName(list, skinName), slot, level);
}

std::optional<std::string_view> SkinData::GetAttachment(const Torvane::Skin& skin, std::string_view slot, int level)
{
    for (const Skin::SlotMapping& mapping : skin.GetAllSlotMappings())
    {
        if (mapping.slotName != slot)
            continue;
        const std::vector<std::string>& pictures = *mapping.Attachments;
        if (pictures.empty())
            return std::string_view{};
        const std::size_t index = static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(pictures.size()) - 1));
        return std::string_view(pictures[index]);
    }
    return std::nullopt;
}

std::string_view SkinData::GetSashFamily()
{
    static constexpr UnitType KINDS[] = {UnitType::MINER, UnitType::ARCHER, UnitType::RURIDUZUZE, UnitType::ZOVUVAZI,
                                         UnitType::ZAVAZEZO};
    const std::string& first = GetCurrentSkin(KINDS[0]).GetType();
    if (first == "default" || first == "Default" || first.empty())
        return {};
    for (const UnitType kind : KINDS)
        if (GetCurrentSkin(kind).GetType() != first)
            return {};
    return first;
}

// tests --------------------------------------------------------------------------------------------------------

void SkinData::ResetToProgramStart()
{
    skeletonData = "Humanoid";
    skinsForUnit.clear();
    currentSkinForEachUnit.clear();
    purchasedSkins.clear();
    catalogue.clear();
    isLoaded = false;
    isRecordDamaged = false;
    lastReportedDamage.clear();
}
