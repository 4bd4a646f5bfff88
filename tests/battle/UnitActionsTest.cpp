/*
 * Drives units through their actions on a simulated battlefield: swings, guards, runs, field
 * limits, target choice, animation queries, selection, idles and equipment. A test spawns units
 * through the fixture, writes their fields or gives an order, then either advances frames or calls
 * one method directly so that nothing else moves in between. Hit events, physics and animation
 * changes need game time, so the lengths passed to RunGameSeconds are chosen against the lengths
 * of the animations. The fixture's services object decides who the player's unit is and whether
 * the battle is decided; tests that set a unit pointer there put it back to null before they end.
 */
#include "BattleTestSupport.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <gtest/gtest.h>

namespace
{
using UnitActionsTest = BattleTest;

// Narrowed to float so that it can be set against the units' own time stamps, such as
// lastRunCommand and blockTime.
float Now() { return static_cast<float>(engine::Time::GameTime()); }

// Gives null for an empty track. The tests that dereference the result directly depend on
// something playing there at that moment.
const engine::TrackEntry* Track(const Unit& unit, int track) { return unit.GetAnimationState()->GetCurrent(track); }

// An empty track yields an empty name, so a failed expectation reports a mismatch instead of
// dereferencing null.
std::string PlayingOn(const Unit& unit, int track)
{
    const engine::TrackEntry* e = Track(unit, track);
    return e ? e->GetAnimation().Name() : std::string();
}

// The perk is picked by pointer to member, so one helper serves any bool flag of the skin; the
// other fields keep their defaults.
Torvane::Skin SkinWith(bool Torvane::Skin::*perk)
{
    Torvane::Skin skin;
    skin.*perk = true;
    return skin;
}
} // namespace

// Follows two swings of 50 against 100 health. Damage comes from the animation's hit event and not
// from Attack() itself, so the checks are placed before and after that event.
TEST_F(UnitActionsTest, AnAttackLandsOncePerSwingOnTheHitEvent)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* attacker = Spawn(Friendly(), 0.f);
    Unit* enemy = Spawn(Enemy(), 1.f);
    attacker->ai->isAtFrontOfFormation = true; // front-line swing
    RunGameSeconds(0.1f);
    attacker->Attack();
    EXPECT_EQ(PlayingOn(*attacker, 0), "Attack");
    // 0.4 s into the swing is still before the hit event; the further 0.7 s passes both the event
    // and the end of the one-second animation, so a new swing can start later.
    RunGameSeconds(0.4f);
    EXPECT_EQ(enemy->health, 100.f); // the blade has not arrived yet
    RunGameSeconds(0.7f);
    EXPECT_EQ(enemy->health, 50.f);
    EXPECT_GT(enemy->Position().x, 1.f); // knocked back
    attacker->Hit();                     // a second "Hit" of the same swing does nothing
    EXPECT_EQ(enemy->health, 50.f);
    EXPECT_EQ(services.CountSound("Swing"), 1); // the "Sound" event, its line break dropped
    // The knockback has moved the enemy, so it is put back in reach and its velocity cleared.
    // Otherwise the second swing could miss, and the health would not go from 50 to 0.
    enemy->SetPosition({1.f, MIDDLE_Y, 0.f});
    enemy->Body()->SetVelocity({});
    attacker->Attack();
    RunGameSeconds(1.f);
    EXPECT_EQ(enemy->health, 0.f);
}

// The formation flag picks between two swings, and being the player's unit overrides it:
// isAtFrontOfFormation stays false throughout, yet the second swing is the front-line one.
TEST_F(UnitActionsTest, ABackLineUnitSwingsItsSecondLineAttack)
{
    Unit* attacker = Spawn(Friendly(), 0.f);
    attacker->ai->isAtFrontOfFormation = false;
    RunGameSeconds(0.1f);
    attacker->Attack();
    EXPECT_EQ(PlayingOn(*attacker, 0), "Attack-Second");
    services.playerUnit = attacker; // the player's unit always swings the front-line attack
    // Lets the first one-second swing play out, so that the next Attack() starts a swing of its
    // own.
    RunGameSeconds(1.f);
    attacker->Attack();
    EXPECT_EQ(PlayingOn(*attacker, 0), "Attack");
    services.playerUnit = nullptr;
}

// The same blow of 20 is dealt twice without an attacker, so no attacker bonus enters: guarded it
// costs 20 x 0.3 = 6 (100 to 94), unguarded the full 20 (94 to 74).
TEST_F(UnitActionsTest, ARaisedGuardOnTrackOneTakesSeventyPercentOffUntilItDrops)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* defender = Spawn(Enemy(), 0.f);
    RunGameSeconds(0.1f);
    defender->Block();
    EXPECT_TRUE(defender->IsBlocking());
    EXPECT_EQ(services.CountSound("BlockGeneric"), 1); // raised from a stand
    // The guard counts as raised at once, but the animation on track 1 is checked only after
    // frames have run.
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(PlayingOn(*defender, 1), "Block");
    EXPECT_TRUE(defender->CanBlockAttack());
    defender->Damage(20.f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_NEAR(defender->health, 94.f, 1e-4f);

    RunGameSeconds(0.6f); // no Block() for longer than the guard lasts
    EXPECT_FALSE(defender->IsBlocking());
    EXPECT_FALSE(defender->CanBlockAttack());
    defender->Damage(20.f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_NEAR(defender->health, 74.f, 1e-4f);
}

TEST_F(UnitActionsTest, ASecondLineGuardUsesItsOwnBlockAnimation)
{
    Unit* defender = Spawn(Enemy(), 0.f);
    defender->ai->colInFormation = 5; // capped at the last block animation
    RunGameSeconds(0.1f);
    defender->Block();
    engine::FrameLoop::RunFrames(2);
    EXPECT_EQ(PlayingOn(*defender, 1), "Block-Second");
}

// Each row fakes the time stamps that UpdateDrag reads instead of playing the situation out. The
// order of precedence shows in the rows: a raised guard beats a recent run order, and a stun beats
// standing.
TEST_F(UnitActionsTest, DragFollowsWhatTheUnitIsDoing)
{
    struct Row
    {
        const char* name;
        float secondsSinceRunOrder;
        bool isBlocking;
        bool isStunned;
        // A pointer to member, so the expected drag is read from the unit under test and the table
        // holds no drag numbers that could drift from the unit's settings.
        float Unit::*expected;
    };
    const Row rows[] = {
        {"just ordered to run", 0.05f, false, false, &Unit::runningDrag},
        {"running with the guard up", 0.05f, true, false, &Unit::blockingDrag},
        {"coasting after a run", 0.5f, false, false, &Unit::stoppingDrag},
        {"standing", 1.5f, false, false, &Unit::staticDrag},
        {"stunned", 1.5f, false, true, &Unit::runningDrag},
    };
    Unit* unit = Spawn(Friendly(), 0.f);
    RunGameSeconds(0.1f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A stun end of 0 lies in the past, because the clock has already advanced, and a guard
        // stamp of -10 is too old to count as raised. All three stamps are rewritten for every
        // row, so nothing carries over from the row before.
        unit->timeStunnedTill = row.isStunned ? Now() + 1.f : 0.f;
        unit->blockTime = row.isBlocking ? Now() : -10.f;
        unit->lastRunCommand = Now() - row.secondsSinceRunOrder;
        // Called directly with no frame in between, since a frame could refresh the stamps or move
        // the unit on to another state.
        unit->UpdateDrag();
        EXPECT_EQ(unit->Body()->LinearDrag(), unit->*row.expected);
    }
}

TEST_F(UnitActionsTest, ARunOrderOfNothingAddsNoForceAndStampsNothing)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* unit = Spawn(Friendly(), 0.f);
    RunGameSeconds(2.f);
    // Compared exactly below: an order that counted would replace this stamp with a later time,
    // even if the unit hardly moved.
    const float stamp = unit->lastRunCommand;
    unit->Run(0.f, 0.f, true);
    EXPECT_EQ(unit->lastRunCommand, stamp);
    RunGameSeconds(0.2f);
    EXPECT_EQ(unit->Position().x, 0.f);
}

// The order is repeated every frame because a run lasts only while it is being ordered; the drag
// table above already treats a unit as coasting half a second after its last order.
TEST_F(UnitActionsTest, RunningTurnsTheUnitAndItsSkeletonTowardTheRun)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    for (int i = 0; i < 30; ++i)
    {
        unit->Run(-1000.f, 0.f, true); // clamped to the run power
        engine::FrameLoop::RunFrames(1);
    }
    EXPECT_EQ(unit->intendedRunDirection, -1);
    EXPECT_EQ(unit->directionFacing, -1);
    EXPECT_TRUE(unit->GetSkeleton()->IsFlippedX());
    EXPECT_LT(unit->Position().x, 0.f);
    EXPECT_TRUE(unit->IsRunning());
    // The run animation plays at the unit's runModifier, so a change to that factor must reach the
    // time scale of track 0 too.
    EXPECT_EQ(Track(*unit, 0)->TimeScale(), unit->runModifier);
}

TEST_F(UnitActionsTest, AUnitCannotRunWhileAttackingStunnedOrDead)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    RunGameSeconds(0.1f);
    EXPECT_TRUE(unit->CanRun());
    unit->Attack();
    EXPECT_FALSE(unit->CanRun());
    // One second covers the whole swing. CanRun must come back by itself, which also makes the
    // stun the only cause of the next refusal.
    RunGameSeconds(1.f);
    EXPECT_TRUE(unit->CanRun());
    unit->Stun(1.f, false);
    EXPECT_FALSE(unit->CanRun());
}

// PhysicsDragAndBounds is called by hand, so position and velocity hold exactly what the bounds
// step wrote, without a physics step on top.
TEST_F(UnitActionsTest, TheDepthBandClampsOnlyUnitsOutsideIt)
{
    Unit* unit = Spawn(Friendly(), 0.f, GameUI::BATTLEFIELD_TOP);
    unit->Body()->SetVelocity({3.f, 4.f});
    unit->PhysicsDragAndBounds();
    EXPECT_EQ(unit->Position().y, GameUI::BATTLEFIELD_TOP);
    EXPECT_EQ(unit->Body()->Velocity().y, 4.f); // on the edge: left alone

    // Half a unit past the edge, the unit snaps back to it and its speed is turned along the
    // field: (-3, 4) has length 5, so it becomes (-5, 0), with the sign of x kept.
    unit->SetPosition({0.f, GameUI::BATTLEFIELD_TOP + 0.5f, 0.f});
    unit->Body()->SetVelocity({-3.f, 4.f});
    unit->PhysicsDragAndBounds();
    EXPECT_EQ(unit->Position().y, GameUI::BATTLEFIELD_TOP);
    EXPECT_NEAR(unit->Body()->Velocity().x, -5.f, 1e-4f); // the same speed, now along the field
    EXPECT_EQ(unit->Body()->Velocity().y, 0.f);

    // The bottom edge has the smaller y, so being outside it means lying below it. Only the
    // position is checked here.
    unit->SetPosition({0.f, GameUI::BATTLEFIELD_BOTTOM - 0.5f, 0.f});
    unit->PhysicsDragAndBounds();
    EXPECT_EQ(unit->Position().y, GameUI::BATTLEFIELD_BOTTOM);
}

// Two units move inward at the same speed, and only Garrison() tells them apart. lastRunCommand
// serves as the evidence: a unit that is ordered out gets a stamp later than the start of the
// measurement.
TEST_F(UnitActionsTest, UnitsBehindTheirWallAreTurnedOutUnlessGarrisoned)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    // Starts 0.3 outside the wall; at a speed of 2 to the left it soon crosses the line and has to
    // be turned. The two units stand 2 apart in depth.
    Unit* walker = Spawn(Friendly(), FRIENDLY_WALL_X + 0.3f, MIDDLE_Y + 1.f);
    Unit* sheltered = Spawn(Friendly(), FRIENDLY_WALL_X - 1.f, MIDDLE_Y - 1.f);
    sheltered->Garrison();
    RunGameSeconds(0.1f);
    // Taken after the units have settled, so that a stamp from their first moments cannot pass for
    // an order to leave.
    const float before = Now();
    walker->Body()->SetVelocity({-2.f, 0.f}); // walking left, into the castle
    sheltered->Body()->SetVelocity({-2.f, 0.f});
    RunGameSeconds(1.f);
    // The walker is ordered out until it no longer moves inward; the sheltered unit is left alone.
    EXPECT_GT(walker->lastRunCommand, before);
    EXPECT_EQ(walker->intendedRunDirection, 1);
    EXPECT_GE(walker->Body()->Velocity().x, 0.f);
    EXPECT_LT(sheltered->lastRunCommand, before);
    EXPECT_LT(sheltered->Position().x, FRIENDLY_WALL_X);
    // the player's unit behind its wall is always sent out, whatever its motion
    services.playerUnit = sheltered;
    // With no inward motion left, the only thing that can send the unit out is its being the
    // player's.
    sheltered->Body()->SetVelocity({});
    RunGameSeconds(0.1f);
    EXPECT_GT(sheltered->lastRunCommand, before);
    services.playerUnit = nullptr;
}

TEST_F(UnitActionsTest, NoUnitComesCloserThanOnePointTwoToTheEnemyWall)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    // 0.5 from the wall is already inside the 1.2 margin, so the bounds step has to move the unit
    // back and not merely stop it. Its forward speed is then cleared, or it would push into the
    // margin again.
    Unit* unit = Spawn(Friendly(), ENEMY_WALL_X - 0.5f);
    unit->Body()->SetVelocity({3.f, 0.f});
    engine::FrameLoop::RunFrames(2);
    EXPECT_NEAR(unit->Position().x, ENEMY_WALL_X - 1.2f, 1e-4f);
    EXPECT_EQ(unit->Body()->Velocity().x, 0.f);
}

TEST_F(UnitActionsTest, BarricadesKeepEveryUnitOnePointFiveAway)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    // Created and initialised as an ordinary unit, on no team, and only then retyped. The push
    // into gameUI->barricades below is a separate step that the distance rule depends on.
    Unit* barricade = Unit::CreateUnit(UnitType::RURIDUZUZE);
    barricade->SetPosition({5.f, MIDDLE_Y, 0.f});
    barricade->Init(nullptr);
    barricade->type = UnitType::BARRICADE;
    gameUI->barricades.push_back(barricade);
    Unit* friendly = Spawn(Friendly(), 4.f, MIDDLE_Y + 1.f);
    Unit* enemy = Spawn(Enemy(), 5.5f, MIDDLE_Y - 1.f);
    engine::FrameLoop::RunFrames(2);
    // Each unit is pushed out on the side where it already stands: from 4 back to 5 - 1.5 = 3.5,
    // and from 5.5 on to 5 + 1.5 = 6.5.
    EXPECT_NEAR(friendly->Position().x, 3.5f, 1e-4f);
    EXPECT_NEAR(enemy->Position().x, 6.5f, 1e-4f);
    // and a blow reaches it from 2.5 times the reach, with no depth test
    friendly->SetPosition({5.f - 3.f, GameUI::BATTLEFIELD_TOP, 0.f});
    // The gap of 3 is beyond the ordinary 1.5 x 1.5 = 2.25 but within 2.5 x 1.5 = 3.75. The enemy,
    // now at 6.5, is farther off.
    EXPECT_EQ(friendly->FindTargetHit(), barricade);
    gameUI->barricades.clear();
}

// No frame runs in this test, so the units stay exactly where they are placed and only facing,
// distance and the controller's target decide.
TEST_F(UnitActionsTest, FindTargetHitPrefersTheControllersTargetAndCountsLevelAsInFront)
{
    Unit* attacker = Spawn(Friendly(), 0.f);
    Unit* far = Spawn(Enemy(), 2.f);
    Unit* level = Spawn(Enemy(), 0.f, MIDDLE_Y + 0.5f);
    Unit* behind = Spawn(Enemy(), -0.5f);
    EXPECT_EQ(attacker->FindTargetHit(), level); // equal x counts as in front when facing +1
    // At a distance of 2 the far enemy is within 2.25, so the controller's choice wins over the
    // nearer one.
    attacker->ai->SetTarget(far);
    EXPECT_EQ(attacker->FindTargetHit(), far);
    attacker->ai->SetTarget(nullptr);
    attacker->FaceDirection(-1);
    // Both other enemies are 0.5 away, one in depth and one in x; facing -1, the one behind is
    // chosen.
    EXPECT_EQ(attacker->FindTargetHit(), behind);
    far->SetPosition({3.f, MIDDLE_Y, 0.f}); // out of reach: 1.5 x 1.5
    attacker->FaceDirection(1);
    // A controller's target that is out of reach is passed over without failing the search: the
    // normal choice applies again.
    attacker->ai->SetTarget(far);
    EXPECT_EQ(attacker->FindTargetHit(), level);
}

TEST_F(UnitActionsTest, ASplashingBlowHitsAtMostFourMore)
{
    // Static, because currentSkin holds only its address and the unit is not destroyed within the
    // test body.
    static const Torvane::Skin SPLASH = SkinWith(&Torvane::Skin::hasUserControlledSplash);
    Unit* player = Spawn(Friendly(), 0.f);
    player->currentSkin = &SPLASH;
    services.playerUnit = player;
    Unit* target = Spawn(Enemy(), 0.5f);
    // Six enemies crowd around the target, two more than the limit, so the cap and not a lack of
    // candidates decides the count.
    std::vector<Unit*> crowd;
    for (int i = 0; i < 6; ++i)
        crowd.push_back(Spawn(Enemy(), 0.6f + 0.05f * static_cast<float>(i), MIDDLE_Y + 0.1f * static_cast<float>(i)));
    EXPECT_EQ(player->HitWithDamage(50.f), target);
    int splashed = 0;
    for (const Unit* u : crowd)
        if (u->health < u->maxHealth)
        {
            ++splashed;
            // Each splashed unit loses 10, a fifth of the blow of 50.
            EXPECT_NEAR(u->health, 90.f, 1e-4f);
        }
    EXPECT_EQ(splashed, Unit::USER_CONTROLLED_SPLASH_HIT_LIMIT);
    // The list is filled for a single blow and must be empty afterwards, or units from this blow
    // would be hit again by the next.
    EXPECT_TRUE(player->targetsToHitWithSplash.empty());
    services.playerUnit = nullptr;
}

TEST_F(UnitActionsTest, UnderAGarrisonStanceOnlyThePlayersUnitAndGiantsAttack)
{
    Friendly().stance = Team::Stance::GARRISON;
    Unit* soldier = Spawn(Friendly(), 0.f);
    RunGameSeconds(0.1f);
    EXPECT_FALSE(soldier->CanAttack());
    // Only the group is changed, and it is set back before the player rule is tried, so each
    // exception to the stance is proved on its own.
    soldier->formationGroup = FormationGroup::GIANTS;
    EXPECT_TRUE(soldier->CanAttack());
    soldier->formationGroup = FormationGroup::MEELEE;
    services.playerUnit = soldier;
    EXPECT_TRUE(soldier->CanAttack());
    services.playerUnit = nullptr;
}

namespace
{
struct QueryCase
{
    const char* animation;
    int track;
    float trackTime;
    bool (*query)(const Unit&);
    bool expected;
};

// Thin free functions give the member queries one common signature, so that the table can store
// them as plain function pointers. The flag of IsAttacking moves the cut-off: with true an attack
// stops counting near 0.85, with false near 0.95.
bool Attacking(const Unit& u) { return u.IsAttacking(false); }
bool AttackingNearEnd(const Unit& u) { return u.IsAttacking(true); }
bool MidSwing(const Unit& u) { return u.IsAtEndOfAttackAnimationAndSoCanNotChangeDirections(); }
bool Falling(const Unit& u) { return u.IsFalling(); }
bool Selecting(const Unit& u) { return u.IsInUnitSelectAnimation(); }
bool Idling(const Unit& u) { return u.IsInIdle(); }
bool InBlock(const Unit& u) { return u.IsInBlockAnimation(); }
bool AttackingBlocking(const Unit& u) { return u.IsAttackingWhileBlocking(); }
bool Running(const Unit& u) { return u.IsRunning(); }
bool Standing(const Unit& u) { return u.IsInStandAnimation(); }

// Animations of the fixture: attacks, fall, selection and cheering last 1 s, idle 2 s, block 0.5 s.
const QueryCase QUERY_CASES[] = {
    {"Attack", 0, 0.84f, AttackingNearEnd, true},
    {"Attack", 0, 0.86f, AttackingNearEnd, false},
    {"Attack", 0, 0.94f, Attacking, true},
    {"Attack", 0, 0.96f, Attacking, false},
    {"Attack-Second", 0, 0.5f, Attacking, true},
    {"Attack-Blocking", 0, 0.5f, Attacking, true},
    {"Attack", 0, 0.39f, MidSwing, false},
    {"Attack", 0, 0.41f, MidSwing, true},
    {"Attack", 0, 0.79f, MidSwing, true},
    {"Attack", 0, 0.81f, MidSwing, false},
    {"Attack-Blocking", 0, 0.99f, AttackingBlocking, true},
    {"Attack-Blocking", 0, 1.0f, AttackingBlocking, false},
    {"Fall", 0, 0.89f, Falling, true},
    {"Fall", 0, 0.91f, Falling, false},
    {"Control-Unit1", 0, 0.89f, Selecting, true},
    {"Control-Unit1", 0, 0.91f, Selecting, false},
    {"Idle", 0, 1.89f, Idling, true},
    {"Idle", 0, 1.91f, Idling, false},
    {"Block", 1, 0.f, InBlock, true},       // with a stand on track 0 at 0.44 s (below 0.9 x 0.5)
    {"Run-Block", 0, 0.1f, Running, true},
    {"Stand", 0, 0.1f, Standing, true},
    {"Cheering", 0, 0.1f, Standing, false},
};
} // namespace

// Track times are set directly and queried without running a frame, so a margin of 0.01 s is not
// lost to the length of a frame.
TEST_F(UnitActionsTest, AnimationStateQueriesSwitchAtTheirThresholds)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    engine::AnimationState* state = unit->GetAnimationState();
    for (const QueryCase& c : QUERY_CASES)
    {
        SCOPED_TRACE(::testing::Message() << c.animation << " at " << c.trackTime);
        // Without this the animation of the previous row could answer the query of the next, above
        // all on the track that the row does not set.
        state->ClearTracks();
        // The guard query also looks at the time of track 0, so a row on track 1 needs something
        // playing there.
        if (c.track == 1)
            state->SetAnimation(0, "Stand", true)->SetTrackTime(0.44f);
        engine::TrackEntry* entry = state->SetAnimation(c.track, c.animation, false);
        ASSERT_NE(entry, nullptr);
        entry->SetTrackTime(c.trackTime);
        EXPECT_EQ(c.query(*unit), c.expected);
    }
    state->ClearTracks();
    // 0.46 s lies just past the limit of 0.9 x 0.5 = 0.45 s; the table's row at 0.44 s is the
    // other side of the same limit.
    state->SetAnimation(0, "Stand", true)->SetTrackTime(0.46f);
    state->SetAnimation(1, "Block", false);
    EXPECT_FALSE(unit->IsInBlockAnimation()); // track 0 past 0.9 x the guard's end
    state->ClearTracks();
    state->SetAnimation(0, "Idle", true)->SetTrackTime(1.99f);
    EXPECT_TRUE(unit->IsInIdle()); // a looping idle counts to its end
}

// PlayAnimation returns the new entry, or null when it started nothing. Callers therefore have to
// expect null in the ordinary case where the animation already plays.
TEST_F(UnitActionsTest, PlayAnimationKeepsWhatAlreadyPlaysAndQueuesOnce)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    engine::AnimationState* state = unit->GetAnimationState();
    state->ClearTracks();
    engine::TrackEntry* run = unit->PlayAnimation("Run", true, 1.7f, 0, false);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->TimeScale(), 1.7f);
    EXPECT_EQ(unit->PlayAnimation("Run", true, 1.7f, 0, false), nullptr); // unchanged
    // The same animation at another speed counts as a change and gives a new entry; only an equal
    // name and an equal speed are left alone.
    engine::TrackEntry* faster = unit->PlayAnimation("Run", true, 2.f, 0, false);
    ASSERT_NE(faster, nullptr);
    EXPECT_EQ(faster->TimeScale(), 2.f);
    // The last argument asks for queueing. Asking again while the same animation already waits
    // adds nothing, so repeating the request every frame does not pile up entries.
    engine::TrackEntry* queued = unit->PlayAnimation("Attack", false, 1.3f, 0, true);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->TimeScale(), 1.3f);
    EXPECT_EQ(unit->PlayAnimation("Attack", false, 1.3f, 0, true), nullptr);
    // Without a name the call returns null as well, but it does have an effect: the track is empty
    // afterwards.
    EXPECT_EQ(unit->PlayAnimation("", false, 1.f, 0, false), nullptr);
    EXPECT_EQ(Track(*unit, 0), nullptr);
    EXPECT_NE(unit->PlayAnimation("Stand", true, 1.f, 0, true), nullptr); // an empty track just starts
    EXPECT_EQ(PlayingOn(*unit, 0), "Stand");
}

// The legs keep running on track 0 while track 1 holds the arms. Both tracks are read straight
// after Block(), so the call itself has to switch them.
TEST_F(UnitActionsTest, AGuardRaisedWhileRunningPutsTheArmOnlyRunOnTrackOne)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    for (int i = 0; i < 20; ++i)
    {
        unit->Run(50.f, 0.f, true);
        engine::FrameLoop::RunFrames(1);
    }
    ASSERT_TRUE(unit->IsRunning());
    unit->Block();
    EXPECT_EQ(PlayingOn(*unit, 1), "RunWithOnlyArms");
    EXPECT_EQ(PlayingOn(*unit, 0), "Run-Block");
    const engine::Animation& arms = Track(*unit, 1)->GetAnimation();
    const engine::SkeletonData& data = unit->GetSkeleton()->Data();
    // Each timeline carries a bone index, which is looked up in the skeleton data. A bone other
    // than an arm here would let track 1 override the legs.
    for (const engine::BoneTimeline& timeline : arms.BoneTimelines())
        EXPECT_NE(data.Bones()[static_cast<std::size_t>(timeline.bone)].name.find("arm"), std::string::npos);
    // The exact count also keeps the loop above honest, since it would pass on an empty list.
    EXPECT_EQ(arms.BoneTimelines().size(), 2u);
}

TEST_F(UnitActionsTest, AtTheEndOfTheBattleAUnitRunsHomeOrCheers)
{
    Unit* runner = Spawn(Enemy(), 0.f, MIDDLE_Y + 1.f);
    Unit* cheerer = Spawn(Friendly(), -3.f, MIDDLE_Y - 1.f);
    services.runHomeUnit = runner;
    services.cheeringUnit = cheerer;
    RunGameSeconds(1.f);
    // The enemy attacks toward -x, so running home means moving toward +x, with the skeleton
    // unflipped.
    EXPECT_GT(runner->Position().x, 0.5f); // the enemy's home is the right end
    EXPECT_EQ(PlayingOn(*runner, 0), "Run");
    EXPECT_FALSE(runner->GetSkeleton()->IsFlippedX());
    EXPECT_EQ(PlayingOn(*cheerer, 0), "Cheering");
    EXPECT_EQ(cheerer->Body()->LinearDrag(), cheerer->staticDrag);
    services.runHomeUnit = nullptr;
    services.cheeringUnit = nullptr;
}

TEST_F(UnitActionsTest, TheSelectionStarMatchesTheTeam)
{
    Unit* friendly = Spawn(Friendly(), 0.f);
    Unit* enemy = Spawn(Enemy(), 3.f);
    // The slots are read through this one reference before and after the selection changes, so it
    // sees the live skeleton and no copy.
    const engine::Skeleton& fs = *friendly->GetSkeleton();
    const int root = fs.Data().FindSlotIndex("root");
    Friendly().SetUnitSelected(friendly);
    Enemy().SetUnitSelected(enemy);
    EXPECT_EQ(fs.GetSlot(root).GetAttachment()->name, "Starwdropshadow");
    EXPECT_EQ(enemy->GetSkeleton()->GetSlot(root).GetAttachment()->name, "StarEnemy");
    // Selecting null takes the star off again by emptying the root slot.
    Friendly().SetUnitSelected(nullptr);
    EXPECT_EQ(fs.GetSlot(root).GetAttachment(), nullptr);
    const int weapon = fs.Data().FindSlotIndex("weapon");
    EXPECT_EQ(fs.GetSlot(weapon).GetAttachment()->name, "sword"); // from the template's slot_weapon
}

TEST_F(UnitActionsTest, SelectingAStandingUnitPlaysTheSelectionAnimationAndSound)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* unit = Spawn(Friendly(), 0.f);
    RunGameSeconds(0.2f);
    // Checked first because the case under test is a unit that stands; a failure here points to
    // the setup and not to the selection.
    ASSERT_TRUE(unit->IsInStandAnimation());
    unit->SelectedUnit();
    EXPECT_EQ(services.CountSound("UnitSelected"), 1);
    EXPECT_EQ(PlayingOn(*unit, 0), "Control-Unit1");
    EXPECT_TRUE(unit->IsInUnitSelectAnimation());
    // Half-way through the one-second selection animation; the next second carries the unit past
    // its end, when standing takes over again.
    RunGameSeconds(0.5f);
    EXPECT_EQ(PlayingOn(*unit, 0), "Control-Unit1"); // locomotion leaves the selection alone
    RunGameSeconds(1.f);
    EXPECT_EQ(PlayingOn(*unit, 0), "Stand");
}

TEST_F(UnitActionsTest, AUnitBeingReapedIsDrivenForwardIgnoresOrdersAndCannotBlock)
{
    Unit* victim = Spawn(Enemy(), 0.f);
    RunGameSeconds(0.1f);
    victim->isBeingReaped = true;
    const float before = victim->lastRunCommand;
    // The order points toward +x, against the enemy team's direction of -1. The unchanged stamp
    // proves that it was dropped and not merely outweighed.
    victim->Run(50.f, 0.f, true); // toward its own home: ignored
    EXPECT_EQ(victim->lastRunCommand, before);
    victim->Block();
    EXPECT_FALSE(victim->IsBlocking());
    RunGameSeconds(0.5f);
    EXPECT_LT(victim->Position().x, 0.f); // pulled along its team's direction of attack
    EXPECT_EQ(victim->intendedRunDirection, -1);
    EXPECT_TRUE(victim->CanAttack()); // a reaped unit fights even under a garrison order
    victim->isBeingReaped = false;
}

TEST_F(UnitActionsTest, LevelEquipmentGoesOnTheSkeletonAndAMissingPieceIsSkipped)
{
    // SetCustomSlots accepts this local type because it reads the pieces by field name, so the
    // field names here have to match the ones it uses.
    struct Overrides
    {
        std::string slot_arrow, slot_helm, slot_weapon, slot_bag, slot_quiver;
    };
    Unit* unit = Spawn(Enemy(), 0.f);
    engine::Skeleton& skeleton = *unit->GetSkeleton();
    const int weapon = skeleton.Data().FindSlotIndex("weapon");
    // The template has already put a sword in this slot. Emptying it first means that the sword
    // found below can only come from SetCustomSlots.
    skeleton.SetAttachment(weapon, -1);
    unit->SetCustomSlots(skeleton, Overrides{"", "goldHelm", "sword", "", ""}); // no helm slot: logged, skipped
    ASSERT_NE(skeleton.GetSlot(weapon).GetAttachment(), nullptr);
    EXPECT_EQ(skeleton.GetSlot(weapon).GetAttachment()->name, "sword");
    // Clears the names stored on the unit; the check is on slot_weapon and not on the skeleton.
    unit->ResetUpgradeSlots();
    EXPECT_TRUE(unit->slot_weapon.empty());
}

TEST_F(UnitActionsTest, AnIdlePlaysNowAndThenOnlyWhileTheEnemyIsFarAway)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    struct Row
    {
        float enemyX;
        bool isIdle;
    };
    // The two distances lie on either side of the limit; everything else is the same in both
    // rounds.
    for (const Row row : {Row{5.f, false}, Row{13.f, true}})
    {
        SCOPED_TRACE(row.enemyX);
        Unit* unit = Spawn(Friendly(), 0.f);
        Unit* enemy = Spawn(Enemy(), row.enemyX);
        // Set by hand before time runs, because the distance to the enemy is taken from its most
        // forward unit.
        Enemy().mostForwardUnit = enemy;
        unit->idleAnimationChance = 1.1f; // every chance is taken
        // Far enough in the past that the pause between two idles is already over.
        unit->lastIdleAnimationPlayTime = -100.f;
        RunGameSeconds(0.2f);
        EXPECT_EQ(unit->IsInIdle(), row.isIdle);
        // Both units leave before the next round, and the forward pointer is cleared so that it
        // does not go on naming a removed unit.
        unit->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
        Enemy().mostForwardUnit = nullptr;
    }
}

TEST_F(UnitActionsTest, ALoweredGuardPassesThroughTheNeutralPoseAndFadesOut)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->neutralAnimationAfterBlocking = "Cheering"; // any one-second pose
    RunGameSeconds(0.1f);
    unit->Block();
    engine::FrameLoop::RunFrames(2);
    ASSERT_EQ(PlayingOn(*unit, 1), "Block");
    // Block() is not repeated, so the guard runs out within this half second and the neutral pose
    // takes over track 1.
    RunGameSeconds(0.5f); // the guard lapses
    EXPECT_EQ(PlayingOn(*unit, 1), "Cheering");
    EXPECT_TRUE(unit->IsInBlockTransition());
    // Long enough for the one-second pose and its fade, after which the track has to be empty and
    // not hold a last frame.
    RunGameSeconds(1.3f);
    EXPECT_EQ(Track(*unit, 1), nullptr);
    unit->neutralAnimationAfterBlocking.clear();
}

TEST_F(UnitActionsTest, AttackingOrRaisingTheGuardPutsAwayStuckArrows)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    RunGameSeconds(0.1f);
    // Makes a child of the unit's object that carries the Arrow tag, as a stuck arrow does.
    auto stick = [unit] {
        engine::GameObject* arrow = engine::GameObject::Create("Arrow", &unit->Object());
        arrow->SetTag("Arrow");
        return arrow;
    };
    engine::GameObject* first = stick();
    unit->Attack();
    EXPECT_FALSE(first->IsActiveSelf());
    // The swing has to end before the guard is raised, so that the second arrow tests Block()
    // alone.
    RunGameSeconds(1.f);
    engine::GameObject* second = stick();
    unit->Block();
    EXPECT_FALSE(second->IsActiveSelf());
    EXPECT_TRUE(unit->GetSkeletonHost()->SkeletonObject().IsActiveSelf()); // other children stay
}
