/*
 * Drives a battle unit from two loops. The physics step advances timed effects, walks units out
 * from behind their wall and corrects positions at the enemy wall and at barricades; the frame
 * update chooses animations, facing, depth and drag. Running, attacking, falling and guarding are
 * not stored as flags but read back from which animation a track plays and how far it has got.
 * Orders leave time stamps such as `lastRunCommand` and `blockTime`, which later frames compare
 * with the game clock. An attack only starts an animation; damage follows when that animation's
 * hit event reaches `OnEvent`.
 */
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"
#include "units/Arrow.h"
#include "units/BaseAIController.h"

#include <fmt/format.h>

#include <cmath>

// What every unit does on top of its health: moving by force and drag, the battlefield's bounds and
// walls, facing, attacking, the guard on track 1, the animation rules of track 0, the frame update, the
// physics step and the skeleton's events.
//
// Movement is by force: a run order adds a force and stamps `lastRunCommand`; the drag then decides
// how the unit accelerates, coasts or stops (running drag just after an order, stopping drag for a
// second, then static drag). A slowed or freezing unit's drag is divided by its animation speed so it
// stops sooner.

using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

/// The sign with zero counting as +1.
int SignOf(float v)
{
    return v < 0.f ? -1 : 1;
}

// Track 0 carries the whole body and answers most state queries; track 1 lies over it and holds
// only the guard.
constexpr int TRACK_BODY = 0;
constexpr int TRACK_GUARD = 1;

// Returns null for an empty list, so callers test the pointer before playing anything. The pointer
// refers into the list itself and is good only while that list is unchanged. Range must leave out
// its upper bound for the index to stay inside.
const std::string* RandomEntry(const std::vector<std::string>& list)
{
    if (list.empty())
        return nullptr;
    return &list[static_cast<std::size_t>(engine::Random::Game().Range(0, static_cast<int>(list.size())))];
}
} // namespace

// ---- engine entry points

void Unit::Start()
{
    if (!skeletonAnimation)
        FindParts();
    // Has to come after FindParts, because the skeleton data is read through `skeletonAnimation`.
    BuildRunWithOnlyArms();
}

// Makes a copy of the first run animation reduced to the arm bones. Block plays it on track 1 when
// a running unit raises its guard, so the arms keep their swing while the legs stay with track 0.
// Without a skeleton or a run animation the value stays empty and Block uses the body animation
// instead.
void Unit::BuildRunWithOnlyArms()
{
    const engine::SkeletonData* data = skeletonAnimation ? skeletonAnimation->GetData() : nullptr;
    if (basicRunWithOnlyArms.value || !data || runAnimations.empty())
        return;
    const engine::Animation* run = data->FindAnimation(runAnimations.front());
    if (!run)
        return;
    static constexpr std::string_view ARM_BONES[] = {"arm"};
    basicRunWithOnlyArms.value = run->CopyWithBonesNamed("RunWithOnlyArms", ARM_BONES);
}

// The order of the steps matters: status effects run even on a frozen unit, everything after them
// does not. Position corrections come after the run orders, so the walls and barricades have the
// last word on where the unit stands.
void Unit::FixedUpdate()
{
    if (!team)
        return;
    BattleServices& services = GetBattleServices();

    // 1. timed status effects
    UpdateBurn();
    UpdateSlow();
    UpdateFreeze();
    // Comes after the slow and freeze updates so that a dead or falling unit plays at full speed
    // whatever scale they left behind.
    if (MustRunAtFullTimeScale())
        SetAnimationTimeScale(1.f);
    if (IsFrozen())
        return;

    // 2. pulled by a reaper
    if (isBeingReaped && !services.HasWinner())
        BaseRun(static_cast<float>(team->direction) * 1000.f, 0.f, true);

    // 3.
    if (!services.HasUserInterface())
        return;

    // Multiplying both sides of an x comparison by the direction lets one test serve both teams:
    // "less than" then means "further back" whichever way the team marches.
    const float dir = static_cast<float>(team->direction);
    const bool isPlayer = IsPlayerUnit();
    // A local copy that steps 5 and 6 correct as they go, so the barricade test sees the position
    // already moved back from the enemy wall.
    Vec3 p = Position();

    // 4. units behind their wall without a garrison order walk out
    if (team->wall && (!isGarrisoned || isPlayer) &&
        p.x * dir < (team->wall->GetTransform().Position().x + 0.6f) * dir)
    {
        // Other units are pushed only while the sign of their velocity differs from the team's
        // direction; the player's unit is pushed on each step. A unit without a body counts as
        // moving towards +1.
        const int velocitySign = body ? SignOf(body->Velocity().x) : 1;
        if (velocitySign != team->direction || isPlayer)
            Run(runPower * dir, 0.f, true);
    }

    // 5. nobody comes closer than 1.2 to the enemy's wall
    if (const Team* enemy = team->enemyTeam; enemy && enemy->wall)
    {
        // The enemy's direction points away from its own wall, so the limit lies in front of it.
        // With the wall at 50 and enemy direction -1 the limit is 48.8; a unit marching right that
        // reached 49 is put back to 48.8 and stopped.
        const float limitX =
            enemy->wall->GetTransform().Position().x + static_cast<float>(enemy->direction) * 1.2f;
        if (p.x * dir > limitX * dir)
        {
            p.x = limitX;
            SetPosition(p);
            if (body)
                body->SetVelocity({});
        }
    }

    // 6. barricades block both teams
    if (GameUI::instance)
        for (const Unit* barricade : GameUI::instance->barricades)
        {
            const float bx = barricade->Position().x;
            if (std::fabs(p.x - bx) < 1.5f)
            {
                // The unit leaves on the side it came from. With a barricade at 10, a unit at 9
                // goes to 8.5 and one at 10.4 goes to 11.5; one at exactly 10 goes to the right.
                // The velocity is cleared so it does not carry the unit straight back in.
                p.x = p.x < bx ? bx - 1.5f : bx + 1.5f;
                SetPosition(p);
                if (body)
                    body->SetVelocity({});
            }
        }

    // 7. healing and poison
    UpdateRegenerationAndShelter();
    UpdatePoison();
}

// One frame of animation, facing, depth and drag. Each early return decides how much of this a
// unit in a special state still gets.
void Unit::Update()
{
    // The end-of-game check stands before IsDead, so it runs for dead units too; it plays
    // animations and sets drag besides answering.
    if (!GetBattleServices().HasUserInterface() || EndOfGameAnimationUpdate() || IsDead())
        return;
    // While game time stands still no animation is chosen, but bounds and drag are kept up.
    if (engine::Time::TimeScale() == 0.f)
    {
        PhysicsDragAndBounds();
        return;
    }
    UpdateHealthBar();
    // A frozen unit still has its health bar updated, but its facing, animations and drag stay as
    // they were.
    if (IsFrozen())
        return;

    UpdateGuardLayer();

    // facing follows a fresh run order
    const float now = Now();
    // Needs both real movement and a fresh order: a unit that is merely pushed or coasting keeps
    // facing the way it did.
    if (!IsAttacking(false) && Speed() > 0.2f && now - lastRunCommand < 0.5f)
        directionFacing = intendedRunDirection;
    if (skeletonAnimation)
        skeletonAnimation->SetFlipped(directionFacing == -1);

    // depth: scale and draw order follow y
    if (skeletonAnimation)
    {
        engine::GameObject& skeletonObject = skeletonAnimation->SkeletonObject();
        const float y = Position().y;
        // A skeleton on the unit's own object would scale the unit's shapes too: only a skeleton on
        // a child object is scaled by depth.
        if (&skeletonObject != &Object())
            skeletonObject.GetTransform().SetLocalScale(originalScale * GameUI::BattlefieldScale(y));
        GameUI::SetRenderLayer(skeletonObject, y);
    }

    if (CanRun())
        UpdateLocomotion();
    // UpdateLocomotion is skipped while CanRun is false, so an empty body track is filled here as
    // well.
    if (!Current(TRACK_BODY))
        if (const std::string* stand = ChooseStandAnimation())
            PlayAnimation(*stand, true, 1.f, TRACK_BODY, false);

    PhysicsDragAndBounds();
    ApplyLifeSteal();
}

// Moves track 1 through its stages: raise the guard, hold it, lower it with the neutral animation,
// then fade the track out so that track 0 has the arms back.
void Unit::UpdateGuardLayer()
{
    engine::AnimationState* state = GetAnimationState();
    if (!state)
        return;
    // IsBlocking is false during a swing, so an attacking unit takes the first branch below and
    // loses its guard layer there.
    const bool isAttacking = IsAttacking(false);
    if (!IsBlocking() || IsStunned())
    {
        const engine::TrackEntry* guard = Current(TRACK_GUARD);
        // Without a neutral animation there is nothing to lower the guard with, so the track is
        // simply cleared. Otherwise the neutral one plays once and, past 0.98 of track time, is
        // mixed out over 0.2.
        if (neutralAnimationAfterBlocking.empty())
        {
            if (guard)
                state->ClearTrack(TRACK_GUARD);
        }
        else if (IsInBlockAnimation() && !isAttacking)
            PlayAnimation(neutralAnimationAfterBlocking, false, 1.f, TRACK_GUARD, false);
        else if (guard && guard->GetAnimation().Name() == neutralAnimationAfterBlocking &&
                 guard->TrackTime() > 0.98f)
            state->SetEmptyAnimation(TRACK_GUARD, 0.2f);
        else if (isAttacking && guard)
            state->ClearTrack(TRACK_GUARD);
        return;
    }
    if (!isAttacking && !blockAnimations.empty())
    {
        // Units take the block animation of their formation column, held inside the list. With two
        // animations, column 0 gets the first and columns 1, 2 and 3 the second; a negative column
        // gets the first. The player's unit uses the first.
        int index = 0;
        if (!IsPlayerUnit())
            index = std::min(static_cast<int>(blockAnimations.size()) - 1, ai ? ai->colInFormation : 0);
        index = std::max(index, 0);
        // An empty track starts with the neutral animation; the block animation follows on a later
        // call, when the track is occupied.
        if (Current(TRACK_GUARD))
            PlayAnimation(blockAnimations[static_cast<std::size_t>(index)], true, 1.f, TRACK_GUARD, false);
        else
            PlayAnimation(neutralAnimationAfterBlocking, false, 1.f, TRACK_GUARD, false);
    }
    else if (isAttacking)
    {
        if (Current(TRACK_GUARD))
            state->SetEmptyAnimation(TRACK_GUARD, 0.4f);
    }
    else
        PlayAnimation(neutralAnimationAfterBlocking, false, 1.f, TRACK_GUARD, false);
}

// Moves track 0 between run, idle and stand. Called only when CanRun holds, so it does not cut
// into a swing before its last 5 percent.
void Unit::UpdateLocomotion()
{
    const float now = Now();
    const float speed = Speed();
    if (IsRunning())
    {
        // Running stops below 0.1 but starts only above 0.3, and then only with an order younger
        // than 0.5. A unit at speed 0.2 therefore keeps whichever of the two it was doing, and the
        // animations do not flicker around one threshold.
        if (speed < 0.1f)
        {
            if (const std::string* stand = ChooseStandAnimation())
                PlayAnimation(*stand, true, 1.f, TRACK_BODY, false);
        }
        else if (const std::string* run = ChooseRunAnimation())
            PlayAnimation(*run, true, GetRunModifier(), TRACK_BODY, false);
        return;
    }
    if (speed > 0.3f && now - lastRunCommand < 0.5f)
    {
        // PlayAnimation returns null when this run is already playing, so the random offset is
        // applied only to a run that has just started.
        if (const std::string* run = ChooseRunAnimation())
            if (engine::TrackEntry* entry = PlayAnimation(*run, true, GetRunModifier(), TRACK_BODY, false))
                entry->SetTrackTime(engine::Random::Game().Range(0.f, 1.f)); // a group does not run in step
        return;
    }
    if (IsInUnitSelectAnimation())
        return;
    // now and then an idle, while the enemy is far away
    const Unit* enemyFront = team && team->enemyTeam ? team->enemyTeam->mostForwardUnit : nullptr;
    // The chance is rolled on each call once the gap has passed, not once per gap, so the idle
    // usually starts soon after the gap when the chance is high. The distance is compared along x
    // only.
    if (!idleAnimations.empty() && enemyFront && now - lastIdleAnimationPlayTime > idleAnimationGapTime &&
        engine::Random::Game().Range(0.f, 1.f) < idleAnimationChance &&
        std::fabs(enemyFront->Position().x - Position().x) > 12.f)
    {
        // A gap of zero means the idle is the unit's lasting pose: it loops, and IsInIdle then
        // counts it as idle for as long as it plays.
        if (const std::string* idle = RandomEntry(idleAnimations))
            PlayAnimation(*idle, idleAnimationGapTime == 0.f, 1.f, TRACK_BODY, false);
        lastIdleAnimationPlayTime = now;
    }
    // An entry with a follower is left alone: Attack may have queued a second swing behind it, and
    // a stand animation set here would take its place.
    const engine::TrackEntry* body0 = Current(TRACK_BODY);
    if ((!IsInIdle() || IsBlocking()) && body0 && !body0->GetNext())
        if (const std::string* stand = ChooseStandAnimation())
            PlayAnimation(*stand, true, 1.f, TRACK_BODY, false);
}

// Returns true when the end of the battle has taken over the unit's frame, and Update then does
// nothing more. The cases are tried in order: run home, cheer, stand still.
bool Unit::EndOfGameAnimationUpdate()
{
    // A stunned unit is not taken over; returning false lets the normal update go on with it.
    if (IsStunned())
    {
        PhysicsDragAndBounds();
        return false;
    }
    const BattleServices& services = GetBattleServices();
    engine::AnimationState* state = GetAnimationState();
    if (services.ShouldRunHome(*this))
    {
        // Without a team the unit is treated as marching right, and so runs home to the left.
        const float dir = team ? static_cast<float>(team->direction) : 1.f;
        // The force below does not go through BaseRun, so no order is stamped, and Update returns
        // before UpdateDrag. The running drag must therefore be set here.
        SetDrag(runningDrag);
        if (body)
            body->AddForce({-runPower * dir, 0.f});
        // Home lies against the team's direction, so the flip is the reverse of the usual rule: a
        // unit that marches right is flipped to face left.
        if (skeletonAnimation)
            skeletonAnimation->SetFlipped(dir == 1.f);
        if (!runAnimations.empty() && !TrackPlays(TRACK_BODY, runAnimations.front()) && state)
        {
            state->ClearTrack(TRACK_GUARD);
            if (engine::TrackEntry* entry =
                    PlayAnimation(runAnimations.front(), true, 1.f, TRACK_BODY, false))
                entry->SetTrackTime(engine::Random::Game().Range(0.f, 1.f));
        }
        return true;
    }
    if (services.ShouldUnitCheer(*this))
    {
        if (!TrackPlays(TRACK_BODY, "Cheering"))
            if (engine::TrackEntry* entry = PlayAnimation("Cheering", true, 1.f, TRACK_BODY, false))
                entry->SetTrackTime(engine::Random::Game().Range(0.f, 1.f));
        SetDrag(staticDrag);
        return true;
    }
    if (services.ShouldUnitStandStill(*this))
    {
        if (!standAnimations.empty())
            PlayAnimation(standAnimations.front(), true, 1.f, TRACK_BODY, false);
        SetDrag(staticDrag);
        return true;
    }
    return false;
}

// ---- drag and bounds

void Unit::UpdateDrag()
{
    // After an order at time 10 the running drag holds until 10.1, the stopping drag until 11, and
    // the static drag from then on. Falling and stun come first and ignore the order's age.
    const float now = Now();
    float drag;
    if (IsFalling())
    {
        SetAnimationTimeScale(1.f);
        const engine::TrackEntry* fall = Current(TRACK_BODY);
        // No drag during the first 0.8 of the fall lets the thrown unit slide freely; after that a
        // drag of 4 brings it to rest.
        drag = fall && fall->AnimationTime() < 0.8f ? 0.f : 4.f;
    }
    else if (IsStunned())
        drag = runningDrag;
    else if (now - lastRunCommand < 0.1f)
        drag = IsBlocking() && blockingDrag != 0.f ? blockingDrag : runningDrag;
    else
        drag = now - lastRunCommand > 1.f ? staticDrag : stoppingDrag;
    // At animation scale 0.5 the drag doubles. The lower clamp keeps a scale of 0 from dividing by
    // zero, and the upper one keeps a speeded-up unit from losing drag.
    drag /= engine::Clamp(AnimationTimeScale(), 0.00001f, 1.f);
    SetDrag(drag);
}

void Unit::PhysicsDragAndBounds()
{
    const Vec3 p = Position();
    if (p.y > GameUI::BATTLEFIELD_TOP || p.y < GameUI::BATTLEFIELD_BOTTOM)
    {
        if (body)
        {
            // At the edge the whole speed is turned along x instead of being lost: a velocity of
            // (3, 4) becomes (5, 0) and (-3, 4) becomes (-5, 0).
            const engine::Vec2 v = body->Velocity();
            body->SetVelocity({v.Length() * static_cast<float>(SignOf(v.x)), 0.f});
        }
        SetPosition(
            {p.x, p.y > GameUI::BATTLEFIELD_TOP ? GameUI::BATTLEFIELD_TOP : GameUI::BATTLEFIELD_BOTTOM, p.z});
    }
    // Units pass through each other: their shapes are only for bounds and placing.
    if (collider && collider->IsEnabled())
        collider->SetEnabled(false);
    UpdateDrag();
}

// ---- running

void Unit::Run(float x, float y, bool shouldFaceDirection)
{
    // A reaped unit ignores ordinary orders. The pull itself calls BaseRun directly from
    // FixedUpdate and so gets past this test.
    if (isBeingReaped)
        return;
    BaseRun(x, y, shouldFaceDirection);
}

// Adds one limited push and stamps the order. A refused or zero order leaves the stamp alone, so
// the unit goes on to stopping and static drag.
void Unit::BaseRun(float x, float y, bool shouldFaceDirection)
{
    if (!CanRun() || (x == 0.f && y == 0.f))
        return;
    float limit = runPower;
    if (IsPlayerUnit())
    {
        const Torvane::Skin& worn = GetCurrentSkin();
        if (worn.hasUserControlledExtraSpeed || worn.hasUserControlledSpeedAndAttackSpeed)
            limit *= USER_CONTROLLED_EXTRA_SPEED;
    }
    // x and y are limited separately. The reaper's pull asks for 1000 and so comes out as exactly
    // the unit's limit.
    x = engine::Clamp(x, -limit, limit);
    y = engine::Clamp(y, -limit, limit);
    if (shouldFaceDirection)
        intendedRunDirection = SignOf(x);
    if (body)
        body->AddForce({x, y / 1.5f});
    // UpdateDrag reads this stamp for its drag stages; Update and UpdateLocomotion read it to tell
    // a wanted run from a push.
    lastRunCommand = Now();
}

bool Unit::CanRun() const
{
    if (IsStunned() || IsFrozen() || IsDead())
        return false;
    // With no skeleton or nothing on track 0 there is no swing to protect, so the unit may run.
    if (!GetSkeleton() || !Current(TRACK_BODY))
        return true;
    return !IsAttacking(false);
}

// Turning is refused in the middle of a swing. Both directions are set, because Update copies the
// intended one over the facing after a fresh run order and would otherwise turn the unit back.
void Unit::FaceDirection(int direction)
{
    if (IsAtEndOfAttackAnimationAndSoCanNotChangeDirections())
        return;
    directionFacing = direction;
    intendedRunDirection = direction;
}

// ---- attacking

bool Unit::CanAttack() const
{
    // The stricter check frees the unit at 85 percent of a swing, earlier than the 95 percent at
    // which it may run again. That window is what lets Attack queue a follow-up.
    if (IsAttacking(true))
        return false;
    // In garrison stance a team's units hold their attacks, except for the player's unit, giants
    // and units being reaped.
    if (!IsPlayerUnit() && !isBeingReaped && formationGroup != FormationGroup::GIANTS && team &&
        team->stance == Team::Stance::GARRISON)
        return false;
    return !IsStunned();
}

void Unit::Attack()
{
    if (!CanAttack())
        return;
    // Opens the new swing for one hit; Hit closes it again.
    hasHit = false;
    RemoveAllArrows();
    const bool isPlayer = IsPlayerUnit();
    const float speed = isPlayer && GetCurrentSkin().hasUserControlledSpeedAndAttackSpeed
                            ? USER_CONTROLLED_ATTACK_SPEED
                            : 1.f;
    // Units behind the front use the second-line swings if they have them. Otherwise a raised
    // guard picks a swing made for it, and the normal list is the fallback. An empty list leaves
    // this null and no swing starts.
    const std::string* chosen = nullptr;
    if (ai && !ai->isAtFrontOfFormation && !attackAnimationsSecondLine.empty() && !isPlayer)
        chosen = RandomEntry(attackAnimationsSecondLine);
    else if (IsBlocking() && !attackWhileBlockingAnimations.empty())
    {
        // Clears the guard so that its pose does not cover the swing on track 0.
        if (engine::AnimationState* state = GetAnimationState())
            state->ClearTrack(TRACK_GUARD);
        chosen = RandomEntry(attackWhileBlockingAnimations);
    }
    else
        chosen = RandomEntry(attackAnimations);
    if (chosen)
    {
        // If the same swing at the same speed is 90 percent through, this call leaves it running.
        // The test below then finds it past 85 but before 95 percent and queues it once more. A
        // newly started swing is below 85 percent and is not queued twice.
        PlayAnimation(*chosen, false, speed, TRACK_BODY, false);
        // The same swing was already near its end: swing again right after it.
        if (IsAttacking(false) && !IsAttacking(true))
            PlayAnimation(*chosen, false, speed, TRACK_BODY, true);
    }
    // Done after the swing has started: at its beginning the unit may still turn, while
    // FaceDirection refuses from 40 to 80 percent.
    if (!isPlayer && ai)
        if (const Unit* target = ai->GetTarget())
            FaceDirection(SignOf(target->Position().x - Position().x));
}

void Unit::Hit()
{
    // A swing may raise more than one hit event; only the first deals damage.
    if (hasHit)
        return;
    hasHit = true;
    HitWithDamage(attackDamage);
}

// Returns the unit struck, or null on a miss. The push points away from this unit, and the splash
// is handed the struck target so that enemy is not damaged a second time.
Unit* Unit::HitWithDamage(float damage)
{
    Unit* target = FindTargetHit();
    if (!target)
        return nullptr;
    target->Damage(damage, static_cast<float>(directionFacing), this, false, true, DAMAGE_TYPE::NORMAL);
    if (target->Body() && CanBePushed())
        target->Body()->AddForce(
            {attackPushPower * 10.f * static_cast<float>(SignOf(target->Position().x - Position().x)), 0.f});
    if (IsPlayerUnit() && GetCurrentSkin().hasUserControlledSplash)
        SplashDamage(target->Position(), damage * USER_CONTROLLED_SPLASH_MODIFIER, target);
    return target;
}

// The AI's own target wins as soon as it is found in reach; otherwise the nearest candidate in
// front is taken. With a range of 2 and a multiplier of 1, enemies count within 3 and barricades
// within 5. Both compete for the same `best`, so a barricade at 1.5 beats an enemy at 2.
Unit* Unit::FindTargetHit()
{
    const float reach =
        (ai && ai->colInFormation == 1 ? attackRangeSecondLine : attackRange) * attackRangeMultiplier;
    const Vec3 p = Position();
    const Unit* preferred = ai ? ai->GetTarget() : nullptr;
    Unit* best = nullptr;
    float bestDistance = 0.f;
    // True means the preferred target is in reach and ends the search. False covers both a
    // rejected candidate and one merely noted as the nearest so far.
    auto consider = [&](Unit* candidate, float reachX, bool isYChecked) -> bool
    {
        const Vec3 c = candidate->Position();
        const float dx = c.x - p.x;
        if (std::fabs(dx) >= reachX || SignOf(dx) != directionFacing)
            return false;
        // Barricades skip this depth check, in keeping with FixedUpdate, where they stop units by
        // x alone at any depth.
        if (isYChecked && std::fabs(c.y - p.y) >= 3.f)
            return false;
        if (candidate == preferred)
            return true;
        if (!best || std::fabs(dx) < bestDistance)
        {
            best = candidate;
            bestDistance = std::fabs(dx);
        }
        return false;
    };
    if (team && team->enemyTeam)
        for (Unit* enemy : team->enemyTeam->units)
            if (!enemy->IsDead() && consider(enemy, reach * 1.5f, true))
                return enemy;
    if (GameUI::instance)
        for (Unit* barricade : GameUI::instance->barricades)
            if (!barricade->IsDead() && consider(barricade, reach * 2.5f, false))
                return barricade;
    return best;
}

// Victims are collected first and damaged afterwards, so damage that changes the unit lists cannot
// disturb the loops over them.
void Unit::SplashDamage(Vec3 position, float amount, Unit* targetHit)
{
    targetsToHitWithSplash.clear();
    // One limit covers both loops. Enemies are gathered first, and barricades get only the places
    // left over.
    const auto isFull = [&]
    { return targetsToHitWithSplash.size() >= static_cast<std::size_t>(USER_CONTROLLED_SPLASH_HIT_LIMIT); };
    if (team && team->enemyTeam)
        for (Unit* enemy : team->enemyTeam->units)
        {
            if (isFull())
                break;
            const Vec3 e = enemy->Position();
            const float dx = e.x - position.x;
            const float dy = e.y - position.y;
            if (enemy != targetHit && std::sqrt(dx * dx + dy * dy) < USER_CONTROLLED_SPLASH_RANGE)
                targetsToHitWithSplash.push_back(enemy);
        }
    if (GameUI::instance)
        for (Unit* barricade : GameUI::instance->barricades)
        {
            if (isFull())
                break;
            if (std::fabs(barricade->Position().x - Position().x) < 2.f)
                targetsToHitWithSplash.push_back(barricade);
        }
    const float direction = team ? static_cast<float>(team->direction) : static_cast<float>(directionFacing);
    for (Unit* victim : targetsToHitWithSplash)
        victim->Damage(amount, direction, this, false, true, DAMAGE_TYPE::NORMAL);
    targetsToHitWithSplash.clear();
}

// ---- guard

void Unit::Block()
{
    // Meant to be called repeatedly while the guard is held: each accepted call renews
    // `blockTime`, and the guard lapses BLOCK_COOLDOWN after the last one.
    if (IsStunned() || isBeingReaped || blockAnimations.empty())
        return;
    engine::AnimationState* state = GetAnimationState();
    if (!IsInBlockAnimation() && !IsAttacking(false))
    {
        RemoveAllArrows();
        const engine::TrackEntry* body0 = Current(TRACK_BODY);
        if (state && body0 && !Current(TRACK_GUARD))
        {
            if (body0->GetAnimation().Name().find("Stand") != std::string::npos)
                PlaySoundAt(blockSound, 0.3f, 255, MIXER_GROUP::DUCK3, true);
            // The upper body goes on track 1 where the legs are now, so the guard rises smoothly.
            engine::TrackEntry* upper =
                IsRunning() && basicRunWithOnlyArms.value
                    ? state->SetAnimation(TRACK_GUARD, *basicRunWithOnlyArms.value, false)
                    : state->SetAnimation(TRACK_GUARD, body0->GetAnimation(), false);
            // The copy starts at the same point as the body, so the arms do not jump when track 1
            // takes them over.
            upper->SetTrackTime(body0->AnimationTime());
            if (engine::Skeleton* skeleton = GetSkeleton())
                state->Apply(*skeleton);
        }
        // Track 0 may change only now, after its animation and time have been used for track 1.
        if (IsRunning())
        {
            if (const std::string* run = RandomEntry(runWhileBlockingAnimations))
                PlayAnimation(*run, true, GetRunModifier(), TRACK_BODY, false);
        }
        else if (const std::string* stand = RandomEntry(standWhileBlockingAnimations))
            PlayAnimation(*stand, false, 1.f, TRACK_BODY, false);
    }
    // Renewed even when the poses above were skipped, for instance because the guard is already
    // up.
    blockTime = Now();
    // A unit that is nearly standing turns to its target, or towards the enemy's side if it has
    // none. A moving one keeps its facing, and the player's unit is not turned.
    if (!IsPlayerUnit() && Speed() < 0.5f)
    {
        const Unit* target = ai ? ai->GetTarget() : nullptr;
        if (target)
            FaceDirection(SignOf(target->Position().x - Position().x));
        else if (team)
            FaceDirection(team->direction);
    }
}

void Unit::BlockAttack()
{
    lastBlockTime = Now();
}

// Asks for a block animation actually on track 1. IsBlocking turns true with the order, but while
// the arms are still rising this stays false.
bool Unit::CanBlockAttack() const
{
    return !blockAnimations.empty() && TrackPlaysOneOf(TRACK_GUARD, blockAnimations);
}

bool Unit::IsBlocking() const
{
    if (IsAttacking(false))
        return false;
    // A swing only suspends the guard: if it ends before the cooldown has run out, the unit is
    // blocking again without a new order.
    return Now() - blockTime < BLOCK_COOLDOWN;
}

// ---- animation state queries

const engine::TrackEntry* Unit::Current(int track) const
{
    const engine::AnimationState* state = GetAnimationState();
    // No animation state, a track not yet in use and an empty track all give null, which the
    // queries below read as "not playing".
    if (!state || track >= state->TrackCount())
        return nullptr;
    return state->GetCurrent(track);
}

bool Unit::TrackPlays(int track, std::string_view name) const
{
    const engine::TrackEntry* entry = Current(track);
    return entry && entry->GetAnimation().IsNamed(name);
}

bool Unit::TrackPlaysOneOf(int track, const engine::AnimationNames& names) const
{
    const engine::TrackEntry* entry = Current(track);
    return entry && names.Contains(entry->GetAnimation());
}

bool Unit::TrackPlaysOneOf(int track, const std::vector<std::string>& names) const
{
    const engine::TrackEntry* entry = Current(track);
    if (!entry)
        return false;
    const engine::Animation& playing = entry->GetAnimation();
    for (const std::string& name : names)
        if (playing.IsNamed(name))
            return true;
    return false;
}

namespace
{
/// Track 0's time is below `fraction` of the end of `reference`.
bool IsBefore(const engine::TrackEntry& body0, const engine::TrackEntry& reference, float fraction)
{
    return body0.AnimationTime() < fraction * reference.AnimationEnd();
}
} // namespace

bool Unit::IsInStandAnimation() const
{
    return TrackPlaysOneOf(TRACK_BODY, standAnimations);
}

// Judged by the animation, not by speed: a unit that has stopped counts as running until
// UpdateLocomotion changes its animation.
bool Unit::IsRunning() const
{
    return TrackPlaysOneOf(TRACK_BODY, runAnimations) ||
           TrackPlaysOneOf(TRACK_BODY, runWhileBlockingAnimations);
}

bool Unit::IsInUnitSelectAnimation() const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    return e && TrackPlays(TRACK_BODY, unitSelectedAnimation) && IsBefore(*e, *e, 0.9f);
}

bool Unit::IsInBlockAnimation() const
{
    const engine::TrackEntry* body0 = Current(TRACK_BODY);
    const engine::TrackEntry* guard = Current(TRACK_GUARD);
    return body0 && guard && TrackPlaysOneOf(TRACK_GUARD, blockAnimations) && IsBefore(*body0, *guard, 0.9f);
}

bool Unit::IsInBlockTransition() const
{
    const engine::TrackEntry* body0 = Current(TRACK_BODY);
    const engine::TrackEntry* guard = Current(TRACK_GUARD);
    return body0 && guard && !neutralAnimationAfterBlocking.empty() &&
           TrackPlays(TRACK_GUARD, neutralAnimationAfterBlocking) && IsBefore(*body0, *guard, 0.9f);
}

// An idle played once ends at 95 percent, which lets the stand animation follow. A looping one
// does not end by itself.
bool Unit::IsInIdle() const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    return e && TrackPlaysOneOf(TRACK_BODY, idleAnimations) && (IsBefore(*e, *e, 0.95f) || e->IsLooping());
}

bool Unit::IsFalling() const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    return e && TrackPlaysOneOf(TRACK_BODY, fallAnimations) && IsBefore(*e, *e, 0.9f);
}

namespace
{
bool PlaysAttack(const engine::TrackEntry& e, const engine::AnimationNames& a, const engine::AnimationNames& b,
                 const engine::AnimationNames& c)
{
    const engine::Animation& playing = e.GetAnimation();
    return a.Contains(playing) || b.Contains(playing) || c.Contains(playing);
}
} // namespace

// For a swing of length 1 this is true up to 0.95, or up to 0.85 with the flag set. Movement and
// the guard wait for the later mark, the next attack only for the earlier one.
bool Unit::IsAttacking(bool checkIfCloseToFinishing) const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    if (!e || !PlaysAttack(*e, attackAnimations, attackAnimationsSecondLine, attackWhileBlockingAnimations))
        return false;
    return IsBefore(*e, *e, checkIfCloseToFinishing ? 0.85f : 0.95f);
}

bool Unit::IsAttackingWhileBlocking() const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    return e && TrackPlaysOneOf(TRACK_BODY, attackWhileBlockingAnimations) && IsBefore(*e, *e, 1.f);
}

// The facing is locked strictly between 40 and 80 percent of a swing. In one of length 1, the unit
// may turn at 0.3 but not at 0.5.
bool Unit::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const
{
    const engine::TrackEntry* e = Current(TRACK_BODY);
    if (!e || !PlaysAttack(*e, attackAnimations, attackAnimationsSecondLine, attackWhileBlockingAnimations))
        return false;
    const float t = e->AnimationTime();
    const float end = e->AnimationEnd();
    return 0.4f * end < t && t < 0.8f * end;
}

bool Unit::MustRunAtFullTimeScale() const
{
    return IsDead() || IsFalling();
}

// Falls back to the normal runs when there is no guarded one, and gives null when that list is
// empty too.
const std::string* Unit::ChooseRunAnimation() const
{
    if (IsBlocking() && !runWhileBlockingAnimations.empty())
        return RandomEntry(runWhileBlockingAnimations);
    return RandomEntry(runAnimations);
}

const std::string* Unit::ChooseStandAnimation() const
{
    if (IsBlocking() && !standWhileBlockingAnimations.empty())
        return RandomEntry(standWhileBlockingAnimations);
    return RandomEntry(standAnimations);
}

// ---- playing animations

engine::TrackEntry* Unit::PlayAnimation(std::string_view animation, bool loop, float timeScale, int track,
                                        bool playAfter)
{
    // Returns an entry only when something was started or queued. Null also covers "already
    // playing", so callers can adjust the start time without touching a running animation.
    engine::AnimationState* state = GetAnimationState();
    if (!state || track < 0 || track >= state->TrackCount())
        return nullptr;
    engine::TrackEntry* current = state->GetCurrent(track);
    if (!playAfter)
    {
        // An empty name is a request to clear the track, so optional animations can be passed
        // without a test.
        if (animation.empty())
        {
            state->ClearTrack(track);
            return nullptr;
        }
        // The speeds are compared exactly, so a run whose modifier has changed is set anew rather
        // than adjusted.
        if (current && current->GetAnimation().IsNamed(animation) && current->TimeScale() == timeScale)
            return nullptr; // already playing at that speed: keep its time
        engine::TrackEntry* entry = state->SetAnimation(track, animation, loop);
        if (entry)
            entry->SetTimeScale(timeScale);
        return entry;
    }
    if (!current)
    {
        engine::TrackEntry* entry = state->SetAnimation(track, animation, loop);
        if (entry)
            entry->SetTimeScale(timeScale);
        return entry;
    }
    // Keeps repeated calls from queuing the same animation again directly behind the current one.
    if (const engine::TrackEntry* next = current->GetNext(); next && next->GetAnimation().IsNamed(animation))
        return nullptr;
    engine::TrackEntry* queued = state->AddAnimation(track, animation, loop, 0.f);
    if (queued)
        queued->SetTimeScale(timeScale);
    return queued;
}

// ---- animation events

void Unit::OnEvent(const engine::TrackEntry& entry, const engine::Event& event)
{
    const std::string& name = event.Name();
    if (name == "Hit" || name == "hit")
    {
        if (type == Type::GIANT || type == Type::GIANT_LEADER || type == Type::GIANT_BOSS)
        {
            PlaySoundAt("GiantThump", 0.6f, 100, MIXER_GROUP::DUCK1);
            // The factor carries the slam forward for the larger giants. A GIANT_LEADER at x 10
            // facing left in "Giant-Attack" gets 1.8 * 1.7 = 3.06, so the effect appears at 6.94.
            // The stomp uses a fixed 0.7, and other animations slam at the unit's own position.
            const float k = type == Type::GIANT ? 1.f : type == Type::GIANT_LEADER ? 1.7f : 1.9f;
            float forward = 0.f;
            if (TrackPlays(TRACK_BODY, "Giant-Attack"))
                forward = 1.8f * k;
            else if (TrackPlays(TRACK_BODY, "Giant-Attack2"))
                forward = 2.2f * k;
            else if (TrackPlays(TRACK_BODY, "Giant-Stomp"))
                forward = 0.7f;
            const Vec3 p = Position();
            const float x = p.x + forward * static_cast<float>(directionFacing);
            TakeEffect("GroundSlam", {x, p.y, p.y});
        }
        Hit();
    }
    else if (name == "Mine")
        Mine();
    else if (name == "Sound")
    {
        // The event's text names the sound; authored texts sometimes carry line breaks.
        char sound[64];
        // The buffer has no terminator, since the view below carries the length. Characters past
        // the 64th are dropped, and a text of nothing but line breaks plays no sound.
        std::size_t length = 0;
        for (char c : event.stringValue)
            if (c != '\n' && c != '\r' && length < sizeof sound)
                sound[length++] = c;
        if (length == 0)
            return;
        std::string_view soundName(sound, length);
        // Zero stands for "not set" and plays at full volume, so an event cannot ask for silence
        // this way.
        const float volume = event.floatValue == 0.f ? 1.f : event.floatValue;
        if (soundName == "Step")
        {
            if (type == Type::GIANT)
                PlaySoundAt("FootstepGiant", volume, 255, MIXER_GROUP::DUCK3);
            else if (type == Type::GIANT_BOSS || type == Type::GIANT_LEADER)
                PlaySoundAt("FootstepBossGiant", volume, 255, MIXER_GROUP::DUCK1);
            // Giants get the grass step on top of their own footstep; other units get only this
            // one.
            soundName = "FootstepGrass";
        }
        PlaySoundAt(soundName, volume, 200, MIXER_GROUP::DUCK2);
    }
    (void)entry;
}

// ---- looks

void Unit::SelectedUnit()
{
    // The selection sound is placed at the camera rather than at the unit, with the unit's
    // position as fallback when there is no main camera.
    const Vec3 cameraPosition = engine::Camera::main ? engine::Camera::main->Position() : Position();
    GetBattleServices().PlaySound("UnitSelected", cameraPosition, 1.f, 128, MIXER_GROUP::DEFAULT, false);
    const bool isLarge = type == Type::GIANT_BOSS || type == Type::GIANT_LEADER;
    if (engine::GameObject* ring = TakeEffect(isLarge ? "UnitSelectLarge" : "UnitSelect", Position()))
        ring->SetParent(&Object(), true);
    // Only a standing unit answers with the animation, so selecting does not interrupt a run or a
    // swing.
    if (IsInStandAnimation())
        PlayAnimation(unitSelectedAnimation, false, 1.f, TRACK_BODY, false);
}

void Unit::SetStar(bool isSelected)
{
    engine::Skeleton* skeleton = GetSkeleton();
    // A negative slot means this skeleton has no place for a star.
    if (!skeleton || starSlot < 0)
        return;
    if (!isSelected)
    {
        skeleton->SetAttachment(starSlot, -1);
        return;
    }
    // A unit without a team, or with no GameUI present, is shown with the enemy star.
    const bool isFriendly = team && GameUI::instance && GameUI::instance->friendlyTeam.get() == team;
    const std::string_view star = isFriendly ? "Starwdropshadow" : "StarEnemy";
    skeleton->SetAttachment(starSlot, skeleton->Data().FindAttachmentNameIndex(starSlot, star));
}

void Unit::SetPosition(Vec3 position)
{
    // The body is moved in x and y only; the transform takes the full position, z included. The
    // render layer is refreshed as well because draw order follows y.
    if (body && body->Body())
        body->MovePosition({position.x, position.y});
    engine::Transform& t = ObjectTransform();
    t.SetPosition(position);
    if (skeletonAnimation)
        GameUI::SetRenderLayer(skeletonAnimation->SkeletonObject(), position.y);
}

void Unit::SetSlots(engine::Skeleton& skeleton)
{
    SetSlot(skeleton, SLOT_ARROW, slot_arrow1);
    SetSlot(skeleton, SLOT_HELMET, slot_helm);
    SetSlot(skeleton, SLOT_WEAPON, slot_weapon);
    SetSlot(skeleton, SLOT_BAG, slot_bag);
    SetSlot(skeleton, SLOT_QUIVER, slot_quiver);
}

// An empty name leaves the slot as it is rather than clearing it. A name the skeleton lacks is
// logged and the unit carries on without it.
void Unit::SetSlot(engine::Skeleton& skeleton, std::string_view slot, std::string_view attachment)
{
    if (attachment.empty())
        return;
    std::string error;
    if (!skeleton.SetAttachment(slot, attachment, &error))
        engine::Log(fmt::format("Can't find skin: {}", error));
}

void Unit::SetSlotForMenu(engine::Skeleton& skeleton, std::string_view slot, std::string_view attachment)
{
    if (!attachment.empty())
        skeleton.SetAttachment(slot, attachment);
}

void Unit::RemoveAllArrows()
{
    // Back to their pool for good: off the unit, with their own put-away calls cancelled. The list
    // of children changes as they leave, so it is walked from the end.
    const std::vector<engine::GameObject*>& children = Object().Children();
    // With four children, taking out number 3 leaves 0 to 2 where they were; walking upwards would
    // skip the child that moves into the freed place.
    for (std::size_t i = children.size(); i-- > 0;)
    {
        engine::GameObject* child = children[i];
        if (!child->CompareTag("Arrow"))
            continue;
        // A child tagged as an arrow but lacking the component has no put-away of its own and is
        // only switched off.
        if (Arrow* arrow = child->GetComponent<Arrow>())
            arrow->SetInActive();
        else
            child->SetActive(false);
    }
}

// Clears the stored names only. SetSlots skips empty names, so attachments already on a skeleton
// stay until something else replaces them. The bag is not reset.
void Unit::ResetUpgradeSlots()
{
    slot_helm.clear();
    slot_weapon.clear();
    slot_arrow1.clear();
    slot_quiver.clear();
}
