/*
 * Checks how giants strike, take damage, grow with upgrades and leave the field, by running them
 * in a simulated battle and reading their state back. The fixture puts both teams on the attack
 * and registers its own services object, through which tests set upgrade levels, the avatar and
 * the player's unit, and count sounds. A test either calls a strike directly, to look at one blow
 * alone, or starts a swing and lets simulated time carry it to the hit. Units are pooled, so tests
 * that loop over cases remove theirs before the next round.
 */
#include "units/Giant.h"

#include "battle/HealthBar.h"
#include "KindsTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/ObjectPool.h"
#include "units/GiantBoss.h"
#include "UpgradeServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class GiantTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // Comes after the base set-up so that `upgrades` is the services object in force when a
        // test begins; values a test writes into it would otherwise not reach the units.
        SetBattleServices(&upgrades);
        Friendly().stance = Team::Stance::ATTACK;
        Enemy().stance = Team::Stance::ATTACK;
    }

    /// An enemy swordsman at (x, y) that cannot raise its guard and has health to spare.
    Unit* Foe(float x, float y = MIDDLE_Y)
    {
        Unit* foe = Spawn(UnitType::RURIDUZUZE, Enemy(), x, y);
        foe->blockAnimations.clear();
        // Health and its maximum are raised together, so the foe starts exactly full and IsHurt
        // turns true on the first loss, while a blow of 40 is far from killing it.
        foe->maxHealth = foe->health = 10000.f;
        return foe;
    }
    static bool IsHurt(const Unit& unit) { return unit.health < unit.maxHealth; }
    // Name of the animation playing on track 0, or an empty string when that track has no entry,
    // so callers can compare the result without checking for null.
    static std::string TrackZero(const Unit& unit)
    {
        const engine::TrackEntry* entry = unit.GetAnimationState()->GetCurrent(0);
        return entry ? entry->GetAnimation().Name() : std::string();
    }

    UpgradeServices upgrades;
};
} // namespace

// ---- the blow

TEST_F(GiantTest, ABlowStrikesTheFirstThreeEnemiesInReachInFrontAndNobodyBehind)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Friendly(), 0.f);
    upgrades.playerUnit = giant; // no controller steps in
    // Spawned ahead of the other enemies, so it precedes them in the team's list: the blow has to
    // pass over it without using up one of its three strikes.
    Unit* behind = Foe(-1.f);
    Unit* inReach[5];
    // The five stand at x 0.5, 0.8, 1.1, 1.4 and 1.7, with the second and fourth shifted 0.1 in y.
    // They are spawned in index order, so the three strikes are spent on indices 0, 1 and 2, and
    // the last two stay unhurt although they are within reach.
    for (int i = 0; i < 5; ++i)
        inReach[i] = Foe(0.5f + 0.3f * static_cast<float>(i), MIDDLE_Y + 0.1f * static_cast<float>(i % 2));
    Unit* outOfReach = Foe(giant->attackRange + 0.5f);

    giant->HitWithDamage(40.f);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IsHurt(*inReach[i]), i < 3) << "enemy " << i << " in the enemy list order";
    EXPECT_FALSE(IsHurt(*behind)) << "an enemy behind the giant is not struck";
    EXPECT_FALSE(IsHurt(*outOfReach));
    EXPECT_TRUE(giant->targetsToHit.empty()) << "the scratch list is cleared after the blow";
}

TEST_F(GiantTest, ABlowOfFortyDealsFourTimesToAStatueAndTwoAndAHalfTimesToAGiant)
{
    struct Case
    {
        UnitType kind;
        float expectedLoss;
    };
    // The same blow of 40 is scaled by the victim's kind: 40 x 4 = 160 for a statue, 40 x 2.5 =
    // 100 for a giant, and 40 unchanged for a swordsman.
    for (const Case& c :
         {Case{UnitType::STATUE, 160.f}, Case{UnitType::GIANT, 100.f}, Case{UnitType::RURIDUZUZE, 40.f}})
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        auto* giant = Spawn<Giant>(UnitType::GIANT, Friendly(), -3.f);
        Unit* victim = Spawn(c.kind, Enemy(), -1.5f);
        victim->blockAnimations.clear();
        victim->FaceDirection(-1); // facing the giant: no blow from behind
        const float before = victim->health;
        // HitTarget strikes the given unit directly, without the search for targets that
        // HitWithDamage makes, so the loss measured here comes from one blow on one victim.
        giant->HitTarget(*victim, 40.f);
        EXPECT_FLOAT_EQ(before - victim->health, c.expectedLoss);
        // Both units leave the field before the next case, which spawns its own pair at the same
        // two positions.
        giant->RemoveWithoutKilling();
        victim->RemoveWithoutKilling();
    }
}

TEST_F(GiantTest, AStruckUnitIsKnockedAwayStunnedAndFalls)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Friendly(), 0.f);
    upgrades.playerUnit = giant;
    Unit* foe = Foe(1.2f);
    // The stun and the fall are set within this call, so they can be checked before time moves on.
    // The push is read from the body's velocity only after a short run.
    giant->HitWithDamage(10.f);
    EXPECT_TRUE(foe->IsStunned());
    EXPECT_TRUE(foe->IsFalling());
    RunSeconds(0.1f);
    EXPECT_GT(foe->Body()->Velocity().x, 0.f) << "pushed away from the giant";
    // Together with the 0.1 s above this makes 2.05 s, just past the 2 s stun, so a stun that
    // lasted noticeably longer would still be on and fail the check.
    RunSeconds(1.95f);
    EXPECT_FALSE(foe->IsStunned()) << "the stun lasts 2 s";
}

TEST_F(GiantTest, TheFightingGiantHitsSeveralEnemiesWithOneSwing)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Friendly(), 0.f);
    Unit* foes[3];
    for (int i = 0; i < 3; ++i)
        foes[i] = Foe(1.f + 0.3f * static_cast<float>(i), MIDDLE_Y + 0.15f * static_cast<float>(i));
    // Set before Attack so that the swing under test is the one started here and not one begun by
    // the giant's controller.
    upgrades.playerUnit = giant;
    giant->Attack();
    ASSERT_TRUE(giant->IsAttacking(false));
    // Attack only starts the swing; the damage and the thump come later, as the animation plays.
    // The run has to be long enough to reach that moment.
    RunSeconds(1.6f);
    for (Unit* foe : foes)
        EXPECT_TRUE(IsHurt(*foe));
    EXPECT_GT(upgrades.CountSound("GiantThump"), 0);
}

TEST_F(GiantTest, AGiantDoesNotTurnMidSwing)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Friendly(), 0.f);
    upgrades.playerUnit = giant;
    giant->Attack();
    RunSeconds(0.3f);
    // Confirms that 0.3 s into the swing the giant is inside the stretch where turning is locked.
    // Without it, the unchanged direction below could have some other cause.
    ASSERT_TRUE(giant->IsAtEndOfAttackAnimationAndSoCanNotChangeDirections());
    giant->FaceDirection(-1);
    EXPECT_EQ(giant->directionFacing, 1);
    // By now 1.8 s have passed since Attack, the lock is released, and the same call that had no
    // effect above turns the giant.
    RunSeconds(1.5f);
    EXPECT_FALSE(giant->IsAtEndOfAttackAnimationAndSoCanNotChangeDirections());
    giant->FaceDirection(-1);
    EXPECT_EQ(giant->directionFacing, -1);
}

// ---- status and damage

TEST_F(GiantTest, AGiantIsNeverStunnedButStillTakesTheDamage)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Enemy(), 0.f);
    // Asks for the stun directly, with no blow involved, so that the refusal is seen to lie in the
    // giant itself. The second half then arrives at the same result through a real strike.
    giant->Stun(2.f, true);
    EXPECT_FALSE(giant->IsStunned());
    EXPECT_FALSE(giant->IsFalling());

    // Another giant's blow: damaged, pushed, but it keeps acting.
    auto* other = Spawn<Giant>(UnitType::GIANT, Friendly(), -1.5f);
    giant->FaceDirection(-1);
    other->HitTarget(*giant, 40.f);
    EXPECT_TRUE(IsHurt(*giant));
    EXPECT_FALSE(giant->IsStunned());
    EXPECT_TRUE(giant->CanAttack());
}

TEST_F(GiantTest, UnderTheGiantAvatarEveryThirdHitOnThePlayersGiantIsBlocked)
{
    struct Case
    {
        bool isFriendly;
        bool hasAvatar;
        int blockedPerNine;
    };
    // The block needs both conditions: the giant is on the player's side and the giant avatar is
    // in use. Dropping either one gives no blocks in nine hits.
    for (const Case& c : {Case{true, true, 3}, Case{false, true, 0}, Case{true, false, 0}})
    {
        SCOPED_TRACE(testing::Message() << "friendly " << c.isFriendly << " avatar " << c.hasAvatar);
        upgrades.hasAvatar = c.hasAvatar;
        upgrades.avatar = UnitType::GIANT;
        auto* giant = Spawn<Giant>(UnitType::GIANT, c.isFriendly ? Friendly() : Enemy(), 0.f);
        std::vector<int> blocked;
        for (int hit = 1; hit <= 9; ++hit)
        {
            const float before = giant->health;
            giant->Damage(10.f, 0.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
            // A blocked hit is recognised by health that has not changed at all, so the comparison
            // is exact. With blocking active, hits 1 and 2 cost health, hit 3 does not, and the
            // pattern repeats at 6 and 9.
            if (giant->health == before)
                blocked.push_back(hit);
        }
        EXPECT_EQ(static_cast<int>(blocked.size()), c.blockedPerNine);
        if (c.blockedPerNine == 3)
        {
            EXPECT_EQ(blocked, (std::vector<int>{3, 6, 9}));
        }
        giant->RemoveWithoutKilling();
    }
}

TEST_F(GiantTest, TheHealthBarShowsWheneverTheGiantIsHurt)
{
    auto* giant = Spawn<Giant>(UnitType::GIANT, Enemy(), 0.f);
    RunSeconds(0.1f);
    ASSERT_NE(giant->GetHealthBar(), nullptr);
    EXPECT_FALSE(giant->GetHealthBar()->IsShown()) << "hidden at full health";
    giant->Damage(giant->maxHealth * 0.5f, 0.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    // Two frames are enough for the bar to appear but too few for a gradual fill, so a value near
    // 0.5 shows that it starts at the right level.
    RunSeconds(FRAME_SECONDS * 2);
    ASSERT_TRUE(giant->GetHealthBar()->IsShown());
    EXPECT_NEAR(giant->GetHealthBar()->fill, 0.5f, 0.01f) << "filled at once when it appears";
    RunSeconds(8.f);
    EXPECT_TRUE(giant->GetHealthBar()->IsShown()) << "unlike other units' bars, it does not fade";
}

// ---- upgrades

TEST_F(GiantTest, GiantHealthMakesThePlayersGiantTougherAndBiggerOnEveryLife)
{
    upgrades.levels = {{"giant_health", 2}};
    // Created by hand instead of through Spawn, because the authored health has to be read before
    // Init applies the upgrade. Position, team and Init then follow as separate steps.
    auto* giant = static_cast<Giant*>(Unit::CreateUnit(UnitType::GIANT));
    const float authoredHealth = giant->maxHealth;
    giant->SetPosition({0.f, MIDDLE_Y, 0.f});
    Friendly().AddUnit(giant, true);
    giant->Init(&Friendly());
    // Init has already enlarged the figure by 1.2, so dividing by 1.2 recovers the authored scale
    // that later checks are measured against.
    const engine::Vec3 authoredScale =
        giant->GetSkeletonHost()->SkeletonObject().GetTransform().LocalScale() * (1.f / 1.2f);
    // The first pass checks the giant made above, the second the same object after a trip through
    // the pool. The bonus must be worked out from the authored values on each life: applied on top
    // of the last one, it would give 1.96 times the health instead of 1.4, and 1.44 times the size
    // instead of 1.2.
    for (int life = 0; life < 2; ++life)
    {
        SCOPED_TRACE(testing::Message() << "life " << life);
        if (life > 0)
        {
            giant->RemoveWithoutKilling();
            ASSERT_EQ(Spawn(UnitType::GIANT, Friendly(), 0.f), giant) << "the pool hands out the same giant";
        }
        EXPECT_FLOAT_EQ(giant->maxHealth, authoredHealth * 1.4f);
        EXPECT_FLOAT_EQ(giant->health, giant->maxHealth);
        RunSeconds(FRAME_SECONDS * 2);
        // The shown size also depends on how deep in the field the giant stands, so the expected
        // scale is authored size x 1.2 x this depth factor. The frames run beforehand let the
        // update apply it.
        const float depth = GameUI::BattlefieldScale(giant->Position().y);
        const engine::Vec3 shown = giant->GetSkeletonHost()->SkeletonObject().GetTransform().LocalScale();
        EXPECT_NEAR(std::fabs(shown.x), std::fabs(authoredScale.x) * 1.2f * depth, 1e-4f);
        EXPECT_NEAR(shown.y, authoredScale.y * 1.2f * depth, 1e-4f);
    }
    giant->RemoveWithoutKilling();
    // The very object that was enlarged for the player now serves the enemy, so both the health
    // and the size bonus have to be undone and not merely left out.
    ASSERT_EQ(Spawn(UnitType::GIANT, Enemy(), 0.f), giant);
    EXPECT_FLOAT_EQ(giant->maxHealth, authoredHealth) << "the enemy's giants do not grow";
    RunSeconds(FRAME_SECONDS * 2);
    const float depth = GameUI::BattlefieldScale(giant->Position().y);
    EXPECT_NEAR(giant->GetSkeletonHost()->SkeletonObject().GetTransform().LocalScale().y,
                authoredScale.y * depth, 1e-4f);
}

TEST_F(GiantTest, TheGiantTemplatesCostAndWeighMoreThanAnyFootSoldier)
{
    // Compares the shared data of each kind, so no unit is spawned and no upgrade or battle state
    // enters into the figures.
    const Unit* giant = Unit::GetUnitData(UnitType::GIANT);
    ASSERT_NE(giant, nullptr);
    for (UnitType kind : {UnitType::RURIDUZUZE, UnitType::ARCHER, UnitType::ZOVUVAZI})
    {
        SCOPED_TRACE(UnitTypeName(kind));
        const Unit* soldier = Unit::GetUnitData(kind);
        ASSERT_NE(soldier, nullptr);
        EXPECT_GT(giant->cost, soldier->cost);
        EXPECT_GT(giant->population, soldier->population);
        EXPECT_GT(giant->maxHealth, soldier->maxHealth);
    }
    EXPECT_EQ(giant->formationGroup, FormationGroup::GIANTS);
}

// ---- the boss

TEST_F(GiantTest, TheBossKeepsItsSizeAtAnyDepthAndItsBodyStaysWhenItFalls)
{
    auto* boss = Spawn<GiantBoss>(UnitType::GIANT_BOSS, Enemy(), 5.f, GameUI::BATTLEFIELD_TOP);
    RunSeconds(FRAME_SECONDS * 2);
    const engine::Vec3 atBack = boss->GetSkeletonHost()->SkeletonObject().GetTransform().LocalScale();
    EXPECT_EQ(atBack, boss->originalScale);
    // Moves the boss from the back edge of the field to the front, the widest change in depth,
    // where an ordinary giant's figure would be rescaled. The boss's scale must stay exactly
    // equal.
    boss->SetPosition({5.f, GameUI::BATTLEFIELD_BOTTOM, 0.f});
    RunSeconds(FRAME_SECONDS * 2);
    EXPECT_EQ(boss->GetSkeletonHost()->SkeletonObject().GetTransform().LocalScale(), atBack);

    // One point more than its full health, so this single hit kills.
    boss->Damage(boss->maxHealth + 1.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    ASSERT_TRUE(boss->IsDead());
    EXPECT_EQ(std::ranges::count(Enemy().units, boss), 0) << "off its team";
    // The death animation may be whichever of the boss's list was picked, so the test checks
    // membership and not one fixed name.
    const std::string death = TrackZero(*boss);
    EXPECT_NE(std::ranges::find(boss->deathAnimations, death), boss->deathAnimations.end()) << death;
    RunSeconds(30.f);
    EXPECT_TRUE(boss->Object().IsActiveSelf()) << "the body stays on the field";
}

TEST_F(GiantTest, TheGroundSlamLandsWhereTheClubDoesForEachSwingAndSize)
{
    struct Case
    {
        UnitType kind;
        const char* swing;
        float forward; // ahead of the giant, along its facing
    };
    // Offsets are distances ahead of the giant. The leader's club lands at 1.8 x 1.7 = 3.06, while
    // its stomp keeps the ordinary giant's 0.7.
    const Case cases[] = {
        {UnitType::GIANT, "Giant-Attack", 1.8f},       {UnitType::GIANT, "Giant-Attack2", 2.2f},
        {UnitType::GIANT, "Giant-Stomp", 0.7f},        {UnitType::GIANT_LEADER, "Giant-Attack", 1.8f * 1.7f},
        {UnitType::GIANT_LEADER, "Giant-Stomp", 0.7f}, // the stomp is not scaled by size
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << UnitTypeName(c.kind) << " " << c.swing);
        for (Team* team : {&Friendly(), &Enemy()})
        {
            // Mirrors the whole case for the two teams: with facing 1 the giant starts at x -2 and
            // a forward offset of 1.8 puts the slam at -0.2; with facing -1 these become 2 and
            // 0.2.
            const float facing = static_cast<float>(team->direction);
            auto* giant = Spawn<Giant>(c.kind, *team, -2.f * facing);
            upgrades.playerUnit = giant;
            giant->hasHit = false;
            giant->PlayAnimation(c.swing, false, 1.f, 0, false);
            ASSERT_NE(AssetCache::GetEffectPool("GroundSlam"), nullptr);
            const int before = upgrades.CountSound("GiantThump");
            // Steps frame by frame and stops as soon as a new thump is counted, so the slam is
            // examined right when it lands. The limit of 180 frames keeps a swing that does not
            // land from looping forever.
            for (int frame = 0; frame < 180 && upgrades.CountSound("GiantThump") == before; ++frame)
                RunSeconds(FRAME_SECONDS);
            ASSERT_GT(upgrades.CountSound("GiantThump"), before) << "the club never landed";
            std::vector<engine::GameObject*> slams;
            engine::GameObject::FindAllWithTag("Effect", slams);
            // The tag search can also return templates, inactive objects and other effects; what
            // remains are the slams now showing.
            std::erase_if(slams,
                          [](engine::GameObject* o) {
                              return o->IsTemplate() || !o->IsActiveSelf() ||
                                     o->Name().find("GroundSlam") == std::string::npos;
                          });
            ASSERT_FALSE(slams.empty());
            const engine::Vec3 p = giant->Position();
            const bool isPlaced =
                std::ranges::any_of(slams,
                                    [&](engine::GameObject* slam)
                                    {
                                        const engine::Vec3 s = slam->GetTransform().Position();
                                        return std::fabs(s.x - (p.x + c.forward * facing)) < 1e-3f &&
                                               std::fabs(s.y - p.y) < 1e-3f;
                                    });
            EXPECT_TRUE(isPlaced) << "facing " << facing;
            // Cleared before the giant is removed, so the services do not go on naming a unit that
            // has left the field.
            upgrades.playerUnit = nullptr;
            giant->RemoveWithoutKilling();
            RunSeconds(1.f); // the slam fades and goes back to its pool
        }
    }
}
