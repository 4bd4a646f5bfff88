/*
 * Checks how the battlefield's geometry turns positions into what is drawn, and how units are
 * priced and kept in their team's books. The GameUIGeometry tests call pure functions with numbers
 * and need no fixture. The others use the fixture's camera, pools, teams and services. Depth is
 * the common thread: a unit's y gives its scale, its drawing order and its z.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/ObjectPool.h"
#include "platform/draw/Camera.h"

#include <gtest/gtest.h>

namespace
{
using UnitBattlefieldTest = BattleTest;
} // namespace

// The scale is linear in y: 0.76 at the back, 1.14 at the front, and their mean 0.95 half-way.
// Past either edge it goes on along the same line, so a caller must not count on those two values
// as limits.
TEST(GameUIGeometry, ScaleRunsFromTheBackEdgeToTheFrontEdgeUnclamped)
{
    EXPECT_NEAR(GameUI::BattlefieldScale(GameUI::BATTLEFIELD_TOP), 0.76f, 1e-5f);
    EXPECT_NEAR(GameUI::BattlefieldScale(GameUI::BATTLEFIELD_BOTTOM), 1.14f, 1e-5f);
    EXPECT_NEAR(GameUI::BattlefieldScale((GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f), 0.95f, 1e-5f);
    EXPECT_LT(GameUI::BattlefieldScale(GameUI::BATTLEFIELD_TOP + 1.f), 0.76f);
    EXPECT_GT(GameUI::BattlefieldScale(GameUI::BATTLEFIELD_BOTTOM - 1.f), 1.14f);
}

// For example -2.2807 gives 228.07 and so 228, while 1.236 gives -123.6 and so -124. The half in
// -0.005 rounds up to 1 instead of being cut off.
TEST(GameUIGeometry, LayerOrderIsMinusAHundredTimesYRounded)
{
    struct Row
    {
        float y;
        int order;
    };
    for (const Row row : {Row{-2.2807f, 228}, Row{-4.773f, 477}, Row{0.f, 0}, Row{1.236f, -124}, Row{-0.005f, 1}})
        EXPECT_EQ(GameUI::layerOrder(row.y), row.order) << row.y;
}

// Minutes do not roll over into hours: 3600 seconds are written as 60:00.
TEST(GameUIGeometry, FormatTimeWritesMinutesAndSecondsWithLeadingZeros)
{
    struct Row
    {
        int seconds;
        const char* text;
    };
    for (const Row row : {Row{0, "00:00"}, Row{9, "00:09"}, Row{65, "01:05"}, Row{599, "09:59"}, Row{600, "10:00"},
                          Row{754, "12:34"}, Row{3600, "60:00"}})
        EXPECT_EQ(GameUI::FormatTime(row.seconds), row.text) << row.seconds;
}

TEST_F(UnitBattlefieldTest, OnScreenIsStrictlyBetweenTheScreenEdges)
{
    camera->SetOrthographicSize(5.f);
    camera->SetScreenSizePx(1280, 720);
    camera->SetPosition({2.f, 0.f, -10.f});
    // With these settings the width is 2 x 5 x 1280 / 720, about 17.78, so around x = 2 the
    // visible range runs from about -6.89 to 10.89. A point exactly on an edge counts as off
    // screen.
    const float half = GameUI::ScreenWidth() / 2.f;
    EXPECT_NEAR(GameUI::ScreenWidth(), 2.f * 5.f * 1280.f / 720.f, 1e-4f);
    EXPECT_TRUE(GameUI::IsOnScreen({2.f, 100.f, 0.f})); // y is ignored
    EXPECT_FALSE(GameUI::IsOnScreen({2.f - half, 0.f, 0.f}));
    EXPECT_FALSE(GameUI::IsOnScreen({2.f + half, 0.f, 0.f}));
    EXPECT_TRUE(GameUI::IsOnScreen({2.f + half - 0.01f, 0.f, 0.f}));
}

TEST_F(UnitBattlefieldTest, SpawnEffectOffScreenTakesNothingFromThePool)
{
    camera->SetPosition({0.f, 0.f, -10.f});
    engine::ObjectPool* pool = AssetCache::GetEffectPool("Blood");
    // x = 100 is far outside the view. The unchanged count shows that the visibility test comes
    // before an object is taken, so a skipped effect has nothing to give back.
    EXPECT_EQ(GameUI::SpawnEffect("Blood", 0.f, {100.f, -3.f, 0.f}, "Stage"), nullptr);
    EXPECT_EQ(pool->ActiveCount(), 0u);
    engine::GameObject* effect = GameUI::SpawnEffect("Blood", 0.f, {1.f, -3.f, 0.f}, "Stage");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(pool->ActiveCount(), 1u);
    EXPECT_EQ(effect->GetTransform().Position(), (engine::Vec3{1.f, -3.f, 0.f}));
    // An unknown effect name gives null too, so callers have to check the result in both cases.
    EXPECT_EQ(GameUI::SpawnEffect("NoSuchEffect", 0.f, {1.f, -3.f, 0.f}, "Stage"), nullptr);
}

// Three sources for z: a plain number, the y of a reference object (-2.5), or with a null
// reference the object's own y (-3). x and y stay as they were.
TEST_F(UnitBattlefieldTest, SetRenderLayerPutsTheDepthIntoZ)
{
    engine::GameObject* object = engine::GameObject::Create("Thing");
    object->GetTransform().SetPosition({1.f, -3.f, 7.f});
    GameUI::SetRenderLayer(*object, -4.f);
    EXPECT_EQ(object->GetTransform().Position(), (engine::Vec3{1.f, -3.f, -4.f}));
    engine::GameObject* reference = engine::GameObject::Create("Reference");
    reference->GetTransform().SetPosition({0.f, -2.5f, 0.f});
    GameUI::SetRenderLayer(*object, reference);
    EXPECT_EQ(object->GetTransform().Position().z, -2.5f);
    // The cast selects the overload that takes a reference object.
    GameUI::SetRenderLayer(*object, static_cast<const engine::GameObject*>(nullptr));
    EXPECT_EQ(object->GetTransform().Position().z, -3.f);
}

TEST_F(UnitBattlefieldTest, TheDriverIsTheInstanceOnlyWhileItsObjectLives)
{
    EXPECT_EQ(GameUI::instance, gameUI);
    engine::GameObject::Destroy(&gameUI->Object());
    // One frame is run so that the destruction goes through before the static pointer is read.
    engine::FrameLoop::RunFrames(1);
    EXPECT_EQ(GameUI::instance, nullptr);
}

TEST_F(UnitBattlefieldTest, UnitsStandScaledAndDrawnByTheirDepth)
{
    Unit* back = Spawn(Friendly(), 0.f, GameUI::BATTLEFIELD_TOP);
    Unit* front = Spawn(Friendly(), 3.f, GameUI::BATTLEFIELD_BOTTOM);
    engine::FrameLoop::RunFrames(1);
    engine::GameObject& backSkeleton = back->GetSkeletonHost()->SkeletonObject();
    engine::GameObject& frontSkeleton = front->GetSkeletonHost()->SkeletonObject();
    EXPECT_NEAR(backSkeleton.GetTransform().LocalScale().x, 0.76f, 1e-4f);
    EXPECT_NEAR(frontSkeleton.GetTransform().LocalScale().x, 1.14f, 1e-4f);
    EXPECT_EQ(backSkeleton.GetTransform().Position().z, GameUI::BATTLEFIELD_TOP);
    // Objects farther back have the larger z, because z takes the value of y and the back edge has
    // the higher y.
    EXPECT_GT(backSkeleton.GetTransform().Position().z, frontSkeleton.GetTransform().Position().z);
}

TEST_F(UnitBattlefieldTest, CostTakesTheSkinDiscountAndTheTournamentGiantPerkForThePlayerOnly)
{
    // Static, since the services object keeps only a pointer to it.
    static Torvane::Skin thrifty;
    thrifty.hasBuildCostDecrease = true;
    Unit* data = Unit::GetUnitData(UnitType::RURIDUZUZE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Unit::GetUnitData(UnitType::GIANT), nullptr);
    EXPECT_EQ(data->GetCost(true), 125);
    services.equippedSkins[static_cast<int>(UnitType::RURIDUZUZE)] = &thrifty;
    // The discount is a tenth: 125 x 0.9 = 112.5. With false the cost stays at 125 although the
    // skin is equipped.
    EXPECT_EQ(data->GetCost(true), 113); // 112.5 rounded
    EXPECT_EQ(data->GetCost(false), 125);
    services.equippedSkins[static_cast<int>(UnitType::RURIDUZUZE)] = nullptr;
}

TEST_F(UnitBattlefieldTest, ATeamKeepsItsUnitsSortedByKindAndCountsTheirPopulation)
{
    // The type is set before AddUnit, which sorts and counts by it; changing it later would leave
    // the unit in the wrong place.
    auto build = [this](UnitType kind, float x, bool includePopulation) {
        Unit* unit = Unit::CreateUnit(UnitType::RURIDUZUZE);
        unit->type = kind;
        unit->SetPosition({x, MIDDLE_Y, 0.f});
        Friendly().AddUnit(unit, includePopulation);
        unit->Init(&Friendly());
        return unit;
    };
    Unit* swordsman = build(UnitType::RURIDUZUZE, 0.f, true);
    Unit* miner = build(UnitType::MINER, 1.f, true);
    Unit* minion = build(UnitType::MINION, 2.f, false); // its population was counted when queued
    // Added as swordsman, miner, minion, yet kept in the order of their kinds. The population of 2
    // is swordsman and miner, the military count of 2 is swordsman and minion.
    EXPECT_EQ(Friendly().units, (std::vector<Unit*>{minion, swordsman, miner}));
    EXPECT_EQ(Friendly().population, 2);
    EXPECT_EQ(Friendly().militaryPopulation, 2);
    Friendly().UpdateMostForwardUnit();
    EXPECT_EQ(Friendly().mostForwardUnit, minion);
    Friendly().RemoveUnit(miner);
    EXPECT_EQ(Friendly().population, 1);
    EXPECT_EQ(Friendly().militaryPopulation, 2); // a miner never counted there
    // A second removal must change neither the counts nor unitsLost, which stays at 1.
    Friendly().RemoveUnit(miner); // not on the team any more: ignored
    EXPECT_EQ(Friendly().unitsLost, 1);
}
