#pragma once

#include "battle/UnitType.h"
#include "economy/ShopData.h"
#include "platform/core/GameObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{
class ObjectPool;
struct Attachment;
} // namespace engine

/// The templates and pools of a scene: every unit kind from the data folder's "Units" and every
/// effect from "Effects", each with a pool, handed out by kind or by effect name. All of it is
/// class-wide; one AssetCache object sits in each scene that uses it, and when that object is
/// disabled (its scene ends) the state is cleared.
///
/// A unit template names its kind in its root member "prefabType" (a Unit.Type name); an effect is
/// known by its template's object name (the file name unless the template names itself).
class AssetCache final : public engine::BehaviourOf<AssetCache>
{
public:
    /// Pool sizes made by Init: enough for a battle to take its units and effects without making any.
    static constexpr int POOL_SIZE = 10;
    static constexpr int LIGHT_POOL_SIZE = 1;
    /// Copies of each battle item: one running for each team.
    static constexpr int SPELL_POOL_SIZE = 2;

    // filling
    /// Fills the cache once per scene: unit templates and their pools, and unless `lightInitForShop`,
    /// effect templates and theirs. Logs and skips files that fail to load; a second template for the
    /// same kind or effect name is an authoring error (logged; the first stays).
    static void Init(bool lightInitForShop);
    static bool DidInit() { return didInit; }
    /// Fills the equipment picture map once per process: every attachment that the figures'
    /// skins offer (weapons, helmets, shields, bags, quivers), by name; a later one of the same name
    /// replaces an earlier one. The skin screens draw these. Figures that fail to load are logged.
    static void InitWeaponsAndArmorSprites();

    // handing out
    /// An active instance of `type` from its pool. Precondition: the kind has a template.
    static engine::GameObject* GetUnit(UnitType type);
    /// The kind's template object, or null.
    static engine::GameObject* GetUnitPrefab(UnitType type);
    /// Loads the template "Units/" + `unit` directly (the armory's display), or null.
    static engine::GameObject* GetUnitPrefabForArmory(std::string_view unit);
    /// An active instance of the effect from its pool. Precondition: the effect has a template.
    static engine::GameObject* GetEffect(std::string_view effect);
    /// The effect's template, or null.
    static engine::GameObject* GetEffectPrefab(std::string_view effectName);
    /// The first battle-item template (from "Spells") whose root member "item" is `item`, or null.
    static engine::GameObject* GetSpellPrefab(ShopData::Item item);
    /// An active copy of that battle item's template from its pool, or null when there is none.
    static engine::GameObject* GetSpell(ShopData::Item item);
    /// The pool of that battle item, or null.
    static engine::ObjectPool* GetSpellPool(ShopData::Item item);
    /// The equipment picture named `n` (an attachment of a figure's skin), or null. Owned by the
    /// figure data cache (see SkeletonAnimation::LoadData); valid until that cache is cleared.
    static const engine::Attachment* GetWeaponAndArmorSprite(std::string_view n);
    /// The pool of `type`, or null (tests and the allocation checks look at pools).
    static engine::ObjectPool* GetUnitPool(UnitType type);
    static engine::ObjectPool* GetEffectPool(std::string_view effect);
    /// The names of every effect template in the cache, in name order.
    static std::vector<std::string> EffectNames();

    /// The scene is ending: empty every map and clear `didInit`.
    void OnDisable() override;

private:
    static void Clear();

    // class-wide state, emptied when the cache object of the scene is disabled
    static inline std::array<engine::GameObject*, UNIT_TYPE_COUNT> unitPrefabs{};
    static inline std::array<std::unique_ptr<engine::ObjectPool>, UNIT_TYPE_COUNT> units{};
    static inline std::map<std::string, engine::GameObject*, std::less<>> effectPrefabs;
    static inline std::map<std::string, std::unique_ptr<engine::ObjectPool>, std::less<>> effects;
    static inline std::vector<std::pair<ShopData::Item, engine::GameObject*>> spells; // in file order
    static inline std::array<std::unique_ptr<engine::ObjectPool>, ShopData::ITEM_COUNT> spellPools{};
    static inline bool didInit = false;
    // kept for the process: the equipment pictures belong to the figure data, not to a scene
    static inline std::map<std::string, int, std::less<>>
        weaponsAndArmor; // name → index of the figure that has it
    static inline bool hasInitedWeaponsAndArmor = false;
};
