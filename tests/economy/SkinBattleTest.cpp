// The skins as the battle sees them: the real catalogue worn by the player's units, its pictures on
// their figures by upgrade level, and its perks in the paths that read them (cost, build time, stun,
// running, damage).

#include "../units/KindsTestSupport.h"
#include "battle/LiveBattleServices.h"
#include "economy/ShopData.h"
#include "economy/SkinData.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class SkinBattleTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
    }
    void TearDown() override
    {
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        engine::PreferenceStore::instance = nullptr;
        KindsTest::TearDown();
    }
    /// The player's units of `kind` wear the skin `name` from now on, as the live services answer it.
    void Wear(UnitType kind, const char* name)
    {
        ASSERT_TRUE(SkinData::Purchase(kind, name, true)) << name;
        ASSERT_TRUE(SkinData::SetSkin(kind, name, false));
        services.equippedSkins[static_cast<std::size_t>(kind)] = live.GetEquippedSkin(kind);
        ASSERT_EQ(services.equippedSkins[static_cast<std::size_t>(kind)]->name, name);
    }
    static std::string Shown(Unit& unit, std::string_view slot)
    {
        const engine::Slot* shown = unit.GetSkeleton()->FindSlot(slot);
        const int index = shown ? shown->AttachmentNameIndex() : -1;
        return index < 0 ? std::string() : shown->Data().attachmentNames[static_cast<std::size_t>(index)];
    }
    /// Whether drawing the unit's figure fills anything in `color`.
    static bool DrawsColor(Unit& unit, engine::Color color)
    {
        engine::RecordingCanvas canvas;
        unit.GetRenderer()->Draw(canvas);
        for (const engine::RecordingCanvas::Command& command : canvas.Commands())
            if (std::fabs(command.color.r - color.r) < 0.01f && std::fabs(command.color.g - color.g) < 0.01f &&
                std::fabs(command.color.b - color.b) < 0.01f)
                return true;
        return false;
    }

    engine::PreferenceStore store;
    LiveBattleServices live;
};

constexpr engine::Color FROST_METAL{0.78f, 0.93f, 1.f, 1.f}; // the frost family's blades and helmets

} // namespace

TEST_F(SkinBattleTest, TheWornSkinIsDrawnOnThePlayersFigureByUpgradeLevelAndNeverOnTheEnemys)
{
    Wear(UnitType::RURIDUZUZE, "ruriduzuzeFrost");
    services.upgradeLevel = 2;
    Unit* ours = Spawn(UnitType::RURIDUZUZE, Friendly(), -3.f);
    Unit* theirs = Spawn(UnitType::RURIDUZUZE, Enemy(), 3.f);
    engine::FrameLoop::RunFrames(1); // posed for drawing

    EXPECT_EQ(Shown(*ours, Unit::SLOT_WEAPON), "frostSword3") << "the sword of level 2";
    EXPECT_EQ(Shown(*ours, Unit::SLOT_HELMET), "frostHelm2");
    EXPECT_EQ(&ours->GetCurrentSkin(), services.equippedSkins[static_cast<std::size_t>(UnitType::RURIDUZUZE)]);
    EXPECT_TRUE(DrawsColor(*ours, FROST_METAL));

    EXPECT_EQ(Shown(*theirs, Unit::SLOT_WEAPON), "sword1") << "the enemy wears its template's sword";
    EXPECT_EQ(&theirs->GetCurrentSkin(), &SkinData::None());
    EXPECT_FALSE(DrawsColor(*theirs, FROST_METAL));

    // The default look shows the upgrades too; a unit built later takes the skin worn then.
    SkinData::SetSkin(UnitType::RURIDUZUZE, "ruriduzuzeDefault", true);
    services.equippedSkins[static_cast<std::size_t>(UnitType::RURIDUZUZE)] = live.GetEquippedSkin(UnitType::RURIDUZUZE);
    services.upgradeLevel = 4;
    Unit* recruit = Spawn(UnitType::RURIDUZUZE, Friendly(), -5.f);
    EXPECT_EQ(Shown(*recruit, Unit::SLOT_WEAPON), "sword5");
    EXPECT_EQ(Shown(*recruit, Unit::SLOT_HELMET), "helm3") << "level 4 of a four-picture list shows the last";
    EXPECT_EQ(Shown(*ours, Unit::SLOT_WEAPON), "frostSword3") << "a unit on the field keeps its look";
}

TEST_F(SkinBattleTest, TheMinersAndArchersLooksFollowTheirOwnUpgradeKeys)
{
    Wear(UnitType::MINER, "minerShadow");
    Wear(UnitType::ARCHER, "archerGold");
    services.upgradeLevel = 1;
    Unit* miner = Spawn(UnitType::MINER, Friendly(), -3.f);
    Unit* archer = Spawn(UnitType::ARCHER, Friendly(), -4.f);
    EXPECT_EQ(Shown(*miner, Unit::SLOT_WEAPON), "shadowPickaxe2");
    EXPECT_EQ(Shown(*miner, Unit::SLOT_BAG), "shadowBag2");
    EXPECT_EQ(Shown(*archer, Unit::SLOT_QUIVER), "goldQuiver2");
    // A preview is dressed at the top level.
    miner->SetSlotsForSkinSelect(*miner->GetSkeleton(), *live.GetEquippedSkin(UnitType::MINER), SkinData::PREVIEW_LEVEL);
    EXPECT_EQ(Shown(*miner, Unit::SLOT_BAG), "shadowBag4");
}

TEST_F(SkinBattleTest, ThePerksOfTheWornSkinsReachCostBuildTimeStunRunningAndDamage)
{
    // cost: 10 % off for the player only, on the template the HUD asks
    Wear(UnitType::MINER, "minerGold");
    const Unit* minerData = Unit::GetUnitData(UnitType::MINER);
    EXPECT_EQ(minerData->GetCost(true), static_cast<int>(std::lround(minerData->cost * 0.9f)));
    EXPECT_EQ(minerData->GetCost(false), minerData->cost);

    // build time: halved for the player's archers in the royal skin
    Wear(UnitType::ARCHER, "archerRoyal");
    Friendly().gold = Enemy().gold = 10000;
    ASSERT_TRUE(Friendly().QueueUnit(UnitType::ARCHER));
    ASSERT_TRUE(Enemy().QueueUnit(UnitType::ARCHER));
    const float buildSeconds = static_cast<float>(Unit::GetUnitData(UnitType::ARCHER)->buildTime);
    EXPECT_FLOAT_EQ(Friendly().buildQueue.back().buildTime, buildSeconds * 0.5f);
    EXPECT_FLOAT_EQ(Enemy().buildQueue.back().buildTime, buildSeconds);

    // stun: a fifth as long
    Wear(UnitType::ZOVUVAZI, "zovuvaziFrost");
    Unit* spearman = Spawn(UnitType::ZOVUVAZI, Friendly(), -6.f);
    Unit* enemySpearman = Spawn(UnitType::ZOVUVAZI, Enemy(), 6.f);
    const float now = static_cast<float>(engine::Time::GameTime());
    spearman->Stun(2.f, false);
    enemySpearman->Stun(2.f, false);
    EXPECT_NEAR(spearman->timeStunnedTill - now, 0.4f, 1e-4f);
    EXPECT_NEAR(enemySpearman->timeStunnedTill - now, 2.f, 1e-4f);

    // damage: the shadow Ruriduzuze burns its attacker with a fifth of the blow
    Wear(UnitType::RURIDUZUZE, "ruriduzuzeShadow");
    Unit* ours = Spawn(UnitType::RURIDUZUZE, Friendly(), -1.f);
    Unit* foe = Spawn(UnitType::RURIDUZUZE, Enemy(), 1.f);
    ours->blockAnimations.clear();
    const float foeHealth = foe->health;
    ours->Damage(50.f, -1.f, foe, false, false, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_LT(foe->health, foeHealth);
    EXPECT_GT(foeHealth - foe->health, 0.f) << "the attacker took the reflected fire";
    const float oursHealth = ours->health;
    foe->Damage(50.f, 1.f, ours, false, false, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_FLOAT_EQ(ours->health, oursHealth) << "the enemy's default look reflects nothing";
}

TEST_F(SkinBattleTest, TheRoyalRuriduzuzeRunsAndSwingsFasterWhileThePlayerControlsIt)
{
    // Both runs are under the player's control (no AI moves the unit); only the skin differs.
    auto speedAfterRunning = [&](const char* skin) {
        Wear(UnitType::RURIDUZUZE, skin);
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f, MIDDLE_Y);
        services.playerUnit = unit;
        for (int i = 0; i < 30; ++i)
        {
            unit->Run(unit->runPower * 2.f, 0.f, true);
            RunSeconds(0.02f);
        }
        const float speed = unit->Body()->Velocity().x;
        services.playerUnit = nullptr;
        unit->RemoveWithoutKilling();
        return speed;
    };
    const float plain = speedAfterRunning("ruriduzuzeDefault");
    const float royal = speedAfterRunning("ruriduzuzeRoyal");
    EXPECT_GT(royal, plain * 1.15f) << plain << " vs " << royal;

    // It swings faster too, but only in the player's hands.
    auto swingSpeed = [&](bool isControlled) {
        Unit* unit = Spawn(UnitType::RURIDUZUZE, Friendly(), -8.f, MIDDLE_Y);
        services.playerUnit = isControlled ? unit : nullptr;
        unit->Attack();
        const engine::TrackEntry* swing = unit->GetAnimationState()->GetCurrent(0); // the body track
        const float scale = swing ? swing->TimeScale() : 0.f;
        services.playerUnit = nullptr;
        unit->RemoveWithoutKilling();
        return scale;
    };
    EXPECT_FLOAT_EQ(swingSpeed(true), 1.3f);
    EXPECT_FLOAT_EQ(swingSpeed(false), 1.f);
}
