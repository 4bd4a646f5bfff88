/*
 * Builds unit, effect and battle-item templates from the JSON files of the data folder, puts an
 * object pool behind each accepted one, and keeps both in class-wide tables for callers to draw
 * from. Init fills the tables and has to run before the pooled getters; it does nothing more until
 * OnDisable empties them and re-arms it. A file that fails a check is skipped, so one bad template
 * leaves the rest usable. The equipment picture index is filled on the way, but lives apart from
 * the scene's tables and survives their clearing.
 */
#include "battle/AssetCache.h"

#include "battle/Unit.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "units/Spell.h"

#include <fmt/format.h>

using engine::GameObject;
using engine::ObjectPool;

namespace
{
// Root members that Init reads itself with a JsonReader; the list goes to the template loader
// together with the document.
constexpr std::string_view UNIT_TEMPLATE_KEYS[] = {"prefabType"};
constexpr std::string_view SPELL_TEMPLATE_KEYS[] = {"item"};
} // namespace

namespace
{
/// The figures whose skins hold the equipment pictures.
constexpr std::string_view EQUIPMENT_FIGURES[] = {"Humanoid", "Giant", "Minion"};
} // namespace

// Stores the index of a figure for each picture name, not a pointer to the picture. Figures are
// walked in array order and later writes win: a name found in both "Humanoid" (0) and "Minion" (2)
// ends up as 2.
void AssetCache::InitWeaponsAndArmorSprites()
{
    if (hasInitedWeaponsAndArmor)
        return;
    bool hasAny = false;
    for (int figure = 0; figure < static_cast<int>(std::size(EQUIPMENT_FIGURES)); ++figure)
    {
        std::string error;
        const engine::SkeletonData* data =
            engine::SkeletonAnimation::LoadData(EQUIPMENT_FIGURES[figure], &error);
        if (!data)
        {
            engine::LogError(fmt::format("Equipment pictures of {}: {}", EQUIPMENT_FIGURES[figure], error));
            continue;
        }
        // One loaded figure is enough to count as filled; the figures that failed are then left
        // out of the index for the rest of the process.
        hasAny = true;
        for (const auto& skin : data->Skins())
            for (const auto& attachment : skin->Attachments())
                weaponsAndArmor[attachment->name] = figure;
    }
    // Without any figure (a data folder without skeletons) there is nothing to remember: try again later.
    hasInitedWeaponsAndArmor = hasAny;
}

const engine::Attachment* AssetCache::GetWeaponAndArmorSprite(std::string_view n)
{
    const auto it = weaponsAndArmor.find(n);
    if (it == weaponsAndArmor.end())
        return nullptr;
    // Looked up in the cached figure each time, so a cleared cache never leaves a dangling picture.
    const engine::SkeletonData* data = engine::SkeletonAnimation::LoadData(EQUIPMENT_FIGURES[it->second]);
    // The figure loaded when the index was filled, but this is a new request and can still fail,
    // so a known name may also give null.
    if (!data)
        return nullptr;
    const engine::Attachment* found = nullptr;
    for (const auto& skin : data->Skins())
        for (const auto& attachment : skin->Attachments())
            if (attachment->name == n)
                found = attachment.get(); // the last of that name, as when the map was filled
    return found;
}

void AssetCache::Init(bool lightInitForShop)
{
    if (didInit)
        return;
    engine::Log("Init the asset cache");
    InitWeaponsAndArmorSprites();
    // The duplicate checks below take a filled slot to mean "an earlier file won", so the tables
    // have to start empty. The equipment index filled just above is not touched by this.
    Clear();
    const int poolSize = lightInitForShop ? LIGHT_POOL_SIZE : POOL_SIZE;

    const engine::AssetFolder unitFiles = engine::Assets::LoadFolder("Units");
    for (const std::string& e : unitFiles.errors)
        engine::LogError(e);
    for (const engine::AssetDocument& doc : unitFiles.documents)
    {
        engine::JsonReader r(doc.value, doc.path);
        // The value is only meaningful once HasErrors has been ruled out; until then it must not
        // be used as an index.
        const UnitType type = r.RequireEnum("prefabType", std::span(UNIT_TYPE_NAMES));
        if (r.HasErrors())
        {
            r.LogMessages();
            continue;
        }
        const int index = static_cast<int>(type);
        // Tested before the template is built, so there is no object to destroy here. A slot is
        // filled only after every check has passed: if the first file for a kind is refused, a
        // later file can still supply it.
        if (unitPrefabs[index])
        {
            engine::LogError(fmt::format("{}: a second template for the unit kind {}; the first one stays",
                                         doc.path, UnitTypeName(type)));
            continue;
        }
        GameObject* prefab =
            engine::Templates::FromJson(doc.value, doc.path, doc.name, nullptr, UNIT_TEMPLATE_KEYS);
        if (!prefab)
            continue;
        // A template the battle cannot build from is refused here, with its file, rather than when a
        // level first asks for one in the middle of a battle.
        const Unit* unit = prefab->GetComponent<Unit>();
        if (!unit)
        {
            engine::LogError(
                fmt::format("{}: a unit template needs a unit behaviour (\"Unit\", \"Swordman\", "
                            "\"Miner\", ...); the kind {} has no template",
                            doc.path, UnitTypeName(type)));
            // No table refers to the object yet, so it has to be destroyed here or it would stay
            // behind unused.
            GameObject::Destroy(prefab);
            continue;
        }
        // The kind is stated twice, by the file's root and by the behaviour. They must agree, or
        // GetUnit would hand out a unit of another kind than the one asked for.
        if (unit->prefabType != type)
        {
            engine::LogError(fmt::format(
                "{}: the unit behaviour is a {} but the file's \"prefabType\" is {}; the "
                "kind {} has no template",
                doc.path, UnitTypeName(unit->prefabType), UnitTypeName(type), UnitTypeName(type)));
            GameObject::Destroy(prefab);
            continue;
        }
        // Template and pool share one index and are set together, so a kind has both or neither.
        unitPrefabs[index] = prefab;
        units[index] = std::make_unique<ObjectPool>(prefab, poolSize);
    }

    // After a light Init the effect and battle-item tables stay empty: GetEffect then fails its
    // assertion, while GetSpell returns null.
    if (!lightInitForShop)
    {
        const engine::AssetFolder effectFiles = engine::Assets::LoadFolder("Effects");
        for (const std::string& e : effectFiles.errors)
            engine::LogError(e);
        for (const engine::AssetDocument& doc : effectFiles.documents)
        {
            GameObject* prefab = engine::Templates::FromJson(doc.value, doc.path, doc.name);
            if (!prefab)
                continue;
            // An effect's name is known only once its object exists, so a duplicate is found after
            // building and must be destroyed, unlike a duplicate unit file.
            if (effectPrefabs.contains(prefab->Name()))
            {
                engine::LogError(fmt::format("{}: a second effect named {}; the first one stays", doc.path,
                                             prefab->Name()));
                GameObject::Destroy(prefab);
                continue;
            }
            effectPrefabs.emplace(prefab->Name(), prefab);
            effects.emplace(prefab->Name(), std::make_unique<ObjectPool>(prefab, poolSize));
        }

        // Battle items: each template names the item it casts in its root member "item".
        const engine::AssetFolder spellFiles = engine::Assets::LoadFolder("Spells");
        for (const engine::AssetDocument& doc : spellFiles.documents)
        {
            engine::JsonReader r(doc.value, doc.path);
            const ShopData::Item item = r.RequireEnum("item", std::span(ShopData::ITEM_NAMES));
            if (r.HasErrors())
            {
                r.LogMessages();
                continue;
            }
            GameObject* prefab =
                engine::Templates::FromJson(doc.value, doc.path, doc.name, nullptr, SPELL_TEMPLATE_KEYS);
            if (!prefab)
                continue;
            Spell* spell = prefab->GetComponent<Spell>();
            auto& pool = spellPools[static_cast<std::size_t>(item)];
            // Two refusals share this exit. The message goes by `spell` first: a template without
            // the behaviour is reported as such even when the item's slot is already taken.
            if (!spell || pool)
            {
                engine::LogError(fmt::format("{}: {}; it is not used", doc.path,
                                             spell ? fmt::format("a second template for {}", ShopData::ItemName(item))
                                                   : std::string("the template has no battle item behaviour")));
                GameObject::Destroy(prefab);
                continue;
            }
            // Set before the pool is made, so that the pool is given a template that already knows
            // its item.
            spell->item = item;
            spells.emplace_back(item, prefab);
            pool = std::make_unique<ObjectPool>(prefab, SPELL_POOL_SIZE);
        }
    }
    // Set even when files were skipped; they are not tried again until OnDisable has run.
    didInit = true;
}

GameObject* AssetCache::GetUnit(UnitType type)
{
    ObjectPool* pool = GetUnitPool(type);
    TORVANE_ASSERT(pool != nullptr, "no unit template for this kind in the asset cache");
    return pool->Get();
}

std::vector<std::string> AssetCache::EffectNames()
{
    std::vector<std::string> names;
    for (const auto& [name, pool] : effects)
        names.push_back(name);
    return names;
}

GameObject* AssetCache::GetUnitPrefab(UnitType type)
{
    return unitPrefabs[static_cast<int>(type)];
}

// Bypasses the tables and pools, so it works without Init. Each call builds another object from
// the file, whereas GetUnitPrefab returns the shared template. For "Miner" it loads "Units/Miner"
// and passes "Units/Miner.json" to the template loader as the path.
GameObject* AssetCache::GetUnitPrefabForArmory(std::string_view unit)
{
    const std::string path = fmt::format("Units/{}", unit);
    engine::JsonResult parsed = engine::Assets::LoadJson(path);
    if (!parsed.IsOk())
    {
        engine::LogError(parsed.error);
        return nullptr;
    }
    return engine::Templates::FromJson(parsed.value, path + ".json", unit, nullptr, UNIT_TEMPLATE_KEYS);
}

GameObject* AssetCache::GetEffect(std::string_view effect)
{
    ObjectPool* pool = GetEffectPool(effect);
    TORVANE_ASSERT(pool != nullptr, "no effect template of this name in the asset cache");
    return pool->Get();
}

GameObject* AssetCache::GetEffectPrefab(std::string_view effectName)
{
    const auto it = effectPrefabs.find(effectName);
    return it == effectPrefabs.end() ? nullptr : it->second;
}

GameObject* AssetCache::GetSpellPrefab(ShopData::Item item)
{
    for (const auto& [spellItem, prefab] : spells)
        if (spellItem == item)
            return prefab;
    return nullptr;
}

// A missing template is an ordinary answer here, so callers must test for null; GetUnit and
// GetEffect assert instead.
GameObject* AssetCache::GetSpell(ShopData::Item item)
{
    ObjectPool* pool = GetSpellPool(item);
    return pool ? pool->Get() : nullptr;
}

ObjectPool* AssetCache::GetSpellPool(ShopData::Item item)
{
    return spellPools[static_cast<std::size_t>(item)].get();
}

ObjectPool* AssetCache::GetUnitPool(UnitType type)
{
    return units[static_cast<int>(type)].get();
}

ObjectPool* AssetCache::GetEffectPool(std::string_view effect)
{
    const auto it = effects.find(effect);
    return it == effects.end() ? nullptr : it->second.get();
}

void AssetCache::OnDisable()
{
    // The tables are static, so disabling any AssetCache object empties them for all users.
    // Pointers obtained from the getters must not be kept beyond this.
    Clear();
    didInit = false;
    engine::Log("Destroy the asset cache");
}

void AssetCache::Clear()
{
    // The templates and pooled copies are objects of the ending scene and go with it.
    unitPrefabs.fill(nullptr);
    for (auto& pool : units)
        pool.reset();
    effectPrefabs.clear();
    effects.clear();
    spells.clear();
    for (auto& pool : spellPools)
        pool.reset();
}
