/*
 * Exercises the battle's cache of prefabs and pooled copies through the static AssetCache calls.
 * The fixture registers a builder as the "Game" scene, and loading that scene creates the
 * component and fills the cache from a small fixture data folder. The tests then look up templates
 * by kind, item or name and take copies, where an active object counts as in use and an inactive
 * one as free. Loading a scene again is how a test gets a fresh fill. The equipment picture test
 * stands apart: it has no scene and reads the game's own assets.
 */
#include "battle/AssetCache.h"

#include "battle/Unit.h"
#include "units/Spell.h"
#include "EngineFixture.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace
{
void BuildBattle()
{
    GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
}

class AssetCacheTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterBattleBehaviours(); // unit templates carry a unit behaviour
        // The folder and the behaviours have to be in place before the scene loads, because the
        // load runs BuildBattle, which fills the cache from them.
        engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/cache");
        engine::SceneManager::Register("Game", &BuildBattle);
        engine::SetLogQuiet(true);
        engine::SceneManager::Load("Game");
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        engine::SetLogQuiet(false);
        engine::Assets::SetDataFolder("");
    }
};
} // namespace

TEST_F(AssetCacheTest, EleventhSwordsmanGrowsThePoolAndAFreedOneIsReusedFirst)
{
    ASSERT_TRUE(AssetCache::DidInit());
    // A full fill starts with ten copies, so the loop below uses them all up and its eleventh
    // request finds none free. The pool then grows by exactly one, to 11.
    ASSERT_EQ(AssetCache::GetUnitPool(UnitType::RURIDUZUZE)->Objects().size(), 10u);
    std::vector<GameObject*> army;
    for (int i = 0; i < 11; ++i)
        army.push_back(AssetCache::GetUnit(UnitType::RURIDUZUZE));
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::RURIDUZUZE)->Objects().size(), 11u);
    // Deactivating is all it takes to give a copy back. The other ten are still active, so the
    // next request can only return this one or grow the pool.
    army[4]->SetActive(false); // died and was removed
    EXPECT_EQ(AssetCache::GetUnit(UnitType::RURIDUZUZE), army[4]);
}

TEST_F(AssetCacheTest, SecondTemplateOfAKindIsRefusedAndTheFirstStays)
{
    // The name shows which of the competing templates was kept; a null check alone would pass with
    // either.
    EXPECT_EQ(AssetCache::GetUnitPrefab(UnitType::RURIDUZUZE)->Name(), "Ruriduzuze");
    EXPECT_NE(AssetCache::GetUnitPrefab(UnitType::MINER), nullptr);
    EXPECT_EQ(AssetCache::GetUnitPrefab(UnitType::GIANT), nullptr);
    EXPECT_EQ(AssetCache::GetEffectPrefab("Nothing"), nullptr);
}

TEST_F(AssetCacheTest, EffectTakenTwiceQuicklyGivesTwoCopies)
{
    GameObject* first = AssetCache::GetEffect("Blood");
    GameObject* second = AssetCache::GetEffect("Blood");
    // No frame runs between the two calls, so the first copy must already be active when it is
    // handed out, or the second call would find it free.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsActiveSelf() && second->IsActiveSelf());
}

TEST_F(AssetCacheTest, ANewBattleSceneFillsTheCacheAgainFromScratch)
{
    // Kept only to compare addresses. The reload replaces the prefab, so this pointer must not be
    // dereferenced afterwards.
    GameObject* oldPrefab = AssetCache::GetUnitPrefab(UnitType::MINER);
    // Leaves one miner in use, so an active count of 0 after the reload proves the pool is new and
    // not carried over.
    AssetCache::GetUnit(UnitType::MINER);
    engine::SceneManager::Load("Game");
    ASSERT_TRUE(AssetCache::DidInit());
    EXPECT_NE(AssetCache::GetUnitPrefab(UnitType::MINER), oldPrefab);
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::MINER)->ActiveCount(), 0u);
}

TEST_F(AssetCacheTest, BattleItemTemplatesAreFoundByTheirItemTheFirstOneWinning)
{
    ASSERT_NE(AssetCache::GetSpellPrefab(ShopData::Item::RURIDUZUZE_RAGE), nullptr);
    EXPECT_EQ(AssetCache::GetSpellPrefab(ShopData::Item::RURIDUZUZE_RAGE)->Name(), "Rage");
    // A template without a battle item behaviour is no item.
    EXPECT_EQ(AssetCache::GetSpellPrefab(ShopData::Item::DUDIDARI_RAIN), nullptr);
    // An item without a prefab yields a null copy, so callers have to check the result.
    EXPECT_EQ(AssetCache::GetSpell(ShopData::Item::DUDIDARI_RAIN), nullptr);

    // Each item has a pool of its own; a copy knows the item of its template.
    engine::ObjectPool* pool = AssetCache::GetSpellPool(ShopData::Item::RURIDUZUZE_RAGE);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Objects().size(), static_cast<std::size_t>(AssetCache::SPELL_POOL_SIZE));
    GameObject* first = AssetCache::GetSpell(ShopData::Item::RURIDUZUZE_RAGE);
    GameObject* second = AssetCache::GetSpell(ShopData::Item::RURIDUZUZE_RAGE);
    EXPECT_NE(first, second);
    ASSERT_NE(first->GetComponent<Spell>(), nullptr);
    EXPECT_EQ(first->GetComponent<Spell>()->item, ShopData::Item::RURIDUZUZE_RAGE);
    EXPECT_FLOAT_EQ(first->GetComponent<Spell>()->cooldown, 5.f);
}

TEST_F(AssetCacheTest, ShopFillsOnlyOneCopyOfEachUnitAndNoEffects)
{
    engine::SceneManager::Register("Shop",
                                   []
                                   {
                                       GameObject::Create("AssetCache")->AddComponent<AssetCache>();
                                       AssetCache::Init(true);
                                       AssetCache::Init(
                                           false); // a later full fill in the same scene does nothing
                                   });
    engine::SceneManager::Load("Shop");
    // One copy, not the ten of a full fill, shows that the second Init was ignored.
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::RURIDUZUZE)->Objects().size(), 1u);
    EXPECT_EQ(AssetCache::GetEffectPool("Blood"), nullptr);
    EXPECT_EQ(AssetCache::GetSpellPrefab(ShopData::Item::RURIDUZUZE_RAGE), nullptr)
        << "no items in the shop's light fill";
}

TEST(AssetCacheEquipment, FiguresSkinsGiveTheEquipmentPicturesByName)
{
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    AssetCache::InitWeaponsAndArmorSprites();
    for (const char* name : {"sword1", "sword4", "helm3", "shield2", "bag3", "quiver1", "club2", "pickaxe3"})
    {
        const engine::Attachment* sprite = AssetCache::GetWeaponAndArmorSprite(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->name, name);
    }
    EXPECT_EQ(AssetCache::GetWeaponAndArmorSprite("NoSuchThing"), nullptr);
    engine::Assets::SetDataFolder("");
}
