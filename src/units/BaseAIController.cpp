/*
 * Decides what a unit does in each step and turns that into attack, run, facing and block orders.
 * Update picks a target, then tries to strike, to close in, and last to keep its place in the
 * formation; all movement goes through RunToTarget, which converts a goal point into a velocity
 * and limits how often the unit turns. NeedsToRunAway overrides fighting, since both InAgroRange
 * and CanAttack refuse while it holds. hasMadeItToFormationAfterSpawn links controllers to each
 * other: a unit is followed only once its own controller has set it. The allocation functions at
 * the end recycle controller memory by size.
 */
#include "units/BaseAIController.h"

#include "battle/Formation.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "units/KindSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

// One step of a unit: choose a target (one random enemy sampled per step, so the choice converges on
// the nearest over a few steps at constant cost), strike when in reach, close in when the enemy is
// in agro range and this unit may engage (front of its row, or a statue, or a giant from the second
// line), otherwise keep formation: follow the unit one column ahead, or keep behind the group in
// front, or go to the waypoint. Distances in x are mirrored by the team direction `dir`, so "ahead"
// always means toward the enemy.

using kinds::Distance3;
using kinds::Now;
using kinds::SignOf;
using engine::Vec2;
using engine::Vec3;

namespace
{
constexpr float ATTACK_SPOT_LEAD = 0.8f;       // seconds of a runner's x-velocity the spot leads by
constexpr float ATTACK_SPOT_DISTANCE = 0.7f;   // fraction of the reach the spot keeps from the target
constexpr float LANE_APPROACH_DISTANCE = 7.f;  // within this in x a unit slides into its lane
constexpr float FINE_APPROACH_DISTANCE = 0.5f; // within this in x the run slows down proportionally
constexpr float WAYPOINT_TOLERANCE = 0.1f;
constexpr float THREAT_DISTANCE = 13.f;
constexpr float PROJECTILE_THREAT_SECONDS = 5.f;
constexpr float RUN_HOME_DISTANCE = 21.f;
constexpr float RUN_HOME_HYSTERESIS = 4.f;
constexpr float GOLD_RUSH_RUN_HOME_MARGIN = 7.f;
constexpr float FOLLOW_CATCH_UP_DISTANCE = 4.f;
constexpr float FOLLOW_HOLD_DISTANCE = 0.7f;
constexpr float FOLLOW_REORDER_SECONDS = 5.f;
constexpr float PRO_DRIFT_MAX_SECONDS = 7.f;

float VelocityX(const Unit& u)
{
    return u.Body() ? u.Body()->Velocity().x : 0.f;
}

bool HasBarricades()
{
    return GameUI::instance && !GameUI::instance->barricades.empty();
}
} // namespace

// The random offset of 0 to 3 widens this unit's threat distance, so neighbours do not all react
// at the same moment.
BaseAIController::BaseAIController(Unit& driven)
    : unit(&driven), safetyOffset(engine::Random::Game().Range(0.f, 1.f) * 3.f)
{
}

// ---- helpers

float BaseAIController::Direction() const
{
    return unit->team ? static_cast<float>(unit->team->direction) : 1.f;
}

float BaseAIController::OwnWallX() const
{
    const Team* team = unit->team;
    // Without a wall the unit's own x is returned, so callers that need a real wall must check for
    // it themselves.
    return team && team->wall ? team->wall->GetTransform().Position().x : unit->Position().x;
}

bool BaseAIController::IsBehindOwnWall(const Unit& u) const
{
    const Team* team = u.team;
    if (!team || !team->wall)
        return false;
    const float dir = static_cast<float>(team->direction);
    // Mirrored by the direction: for a team facing left with its wall at 40, a unit at 42 gives
    // -42 < -40 and is behind it.
    return u.Position().x * dir < team->wall->GetTransform().Position().x * dir;
}

// A turn asked for too soon is dropped, not queued, so callers repeat the request in later steps.
// A granted call restarts the interval even when the unit already faces that way, and RunToTarget
// reads the same timestamp.
void BaseAIController::FaceDirection(int direction)
{
    const float now = Now();
    if (now - lastDirectionChangeTime <= DIRECTION_CHANGE_FREQUENCY)
        return;
    unit->FaceDirection(direction);
    lastDirectionChangeTime = now;
}

bool BaseAIController::AtWaypoint(const Unit& u, Vec2 point)
{
    const Vec3 p = u.Position();
    return std::hypot(p.x - point.x, p.y - point.y) < WAYPOINT_TOLERANCE;
}

bool BaseAIController::IsBeingUserControlledByPro() const
{
    return unit->team && unit->team->unitSelected == unit && GetBattleServices().IsOpponentControlPro();
}

// ---- the step

void BaseAIController::Update()
{
    Unit& u = *unit;
    if (u.IsFrozen() || !u.team)
        return;
    const float dir = Direction();
    // The target is refreshed before it is read, because UpdateTarget may drop or replace it.
    UpdateTarget();
    const Unit* t = GetTarget();

    if (CanAttack(t, u))
    {
        u.Attack();
        u.ReleaseAttack();
    }
    else if (InAgroRange(t, u) && (isAtFrontOfFormation || t->type == UnitType::STATUE ||
                                   (t->type == UnitType::GIANT && colInFormation == 1)))
    {
        // The target cannot be null here: InAgroRange turns null away before the type is read.
        Vec2 spot = GetTargetAttackSpot(*t, u);
        // Never chase into the shelter behind the own wall: strike from just in front of it.
        const float wallX = OwnWallX();
        // With direction -1 and the wall at 20, a spot at 21 gives -21 < -20 and is moved to 19.9,
        // just on the enemy's side.
        if (u.team->wall && spot.x * dir < wallX * dir)
            spot.x = wallX + 0.1f * dir;
        RunToTarget(u, spot, false);
        if (Distance3(u.Position(), {spot.x, spot.y, 0.f}) < 1.f)
            FaceDirection(spot.x > u.Position().x ? 1 : -1);
    }
    else
    {
        // A garrisoned unit follows nobody and heads for its waypoint, whatever its neighbours do.
        const bool isGarrison = u.team->stance == Team::Stance::GARRISON;
        const Unit* leader = unitToFollowInFormation.Get();
        const Unit* behind = unitToStayBehind.Get();
        if (!isGarrison && leader && !leader->IsPlayerUnit() && !leader->IsBeingReaped() && leader->ai &&
            leader->ai->hasMadeItToFormationAfterSpawn)
        {
            // True means the unit is still far from its place, so the step ends before it is
            // marked as having arrived and before it may block.
            if (FollowInFormation(*leader))
                return;
        }
        else if (!isGarrison && behind && !behind->IsPlayerUnit() && behind->ai &&
                 behind->ai->hasMadeItToFormationAfterSpawn)
        {
            if (FollowInFormation(*behind))
                return;
        }
        else
        {
            // GoToWaypoint marks the arrival and blocks by itself, and only once the waypoint is
            // reached, hence the return that skips the shared ending.
            GoToWaypoint();
            return;
        }
    }
    // Reached after an attack, a chase or a follow step close to the goal. From here on, units
    // behind may use this one as their leader.
    hasMadeItToFormationAfterSpawn = true;
    UpdateBlock();
}

// Steers toward the place one row gap behind the leader. Returns true while the unit is at least 4
// away in x and still catching up, false once it is close enough to count as in formation.
bool BaseAIController::FollowInFormation(const Unit& leader)
{
    Unit& u = *unit;
    const Team& team = *u.team;
    const float dir = Direction();
    const Vec3 l = leader.Position();
    const Vec3 p = u.Position();
    // The row is used only when it is valid for the column's size; otherwise the stored formation
    // height stands in.
    const float goalY = unitsInColumn > 0 && rowInFormation >= 0 && rowInFormation < unitsInColumn
                            ? Team::GetYPositionFromRow(rowInFormation, unitsInColumn)
                            : formationY;
    // The goal leads the leader by half a second of its speed, so at x-velocity 2 it lies 1
    // farther on. The x offset belonging to the leader's lane is taken out here and the one for
    // this unit's lane is added next, so units in different lanes still line up.
    float goalX = l.x - Formation::ROW_GAP * dir + 0.5f * VelocityX(leader) - team.GetXOffsetFromY(l.x, l.y);
    goalX += team.GetXOffsetFromY(goalX, goalY);
    const Vec2 goal{goalX, goalY};

    if (const Unit* t = GetTarget(); t && Distance3(p, {goal.x, goal.y, 0.f}) < 0.1f)
    {
        // In place and with a target, a unit looks at its enemy, except this type, which keeps
        // facing the team's direction.
        if (u.type == UnitType::ZEZAZ)
            FaceDirection(team.direction);
        else
            FaceDirection(SignOf(t->Position().x - p.x));
    }
    const float offX = std::fabs(goal.x - p.x);
    if (offX >= FOLLOW_CATCH_UP_DISTANCE)
    {
        RunToTarget(u, goal, false);
        lastFollowUpdate = Now();
        return true;
    }
    // A line holds still behind a front rank that is fighting, and a stunned front rank holds its
    // followers.
    if (!leader.IsStunned() && (offX > FOLLOW_HOLD_DISTANCE || !leader.IsBeingDamaged() ||
                                Now() - lastFollowUpdate > FOLLOW_REORDER_SECONDS))
    {
        // Behind a leader that is taking damage, a gap of up to 0.7 is left alone until 5 seconds
        // have passed since the last order; a larger gap, or a leader not under attack, gets a
        // fresh order in each step.
        RunToTarget(u, goal, false);
        lastFollowUpdate = Now();
    }
    return false;
}

void BaseAIController::GoToWaypoint()
{
    Unit& u = *unit;
    if (AtWaypoint(u, waypoint))
    {
        FaceDirection(u.team->direction);
        hasMadeItToFormationAfterSpawn = true;
        UpdateBlock();
        return;
    }
    Vec2 goal = waypoint;
    // A unit controlled by the pro opponent wanders instead of standing at its waypoint: it heads
    // for the enemy statue's x at a random height that is redrawn after at most 7 seconds. With
    // barricades on the field it keeps to the waypoint.
    if (IsBeingUserControlledByPro() && !HasBarricades())
    {
        const float now = Now();
        if (now > personalityNextYControlShift)
        {
            engine::Random& random = engine::Random::Game();
            personalityControlledY = random.Range(GameUI::BATTLEFIELD_BOTTOM, GameUI::BATTLEFIELD_TOP);
            personalityNextYControlShift = now + random.Range(0.f, 1.f) * PRO_DRIFT_MAX_SECONDS;
        }
        const Team* enemy = u.team->enemyTeam;
        const Unit* enemyStatue = enemy ? static_cast<const Unit*>(enemy->statue) : nullptr;
        goal = {enemyStatue ? enemyStatue->Position().x : waypoint.x, personalityControlledY};
    }
    // Passing true makes the unit change lanes from the start of the walk instead of only within
    // the last 7 units.
    RunToTarget(u, goal, true);
}

// ---- guard and running home

bool BaseAIController::IsUnderThreat() const
{
    const Team* team = unit->team;
    const Team* enemy = team ? team->enemyTeam : nullptr;
    if (!enemy)
        return false;
    // For a defending team a recent enemy launch is a threat at any distance, since projectiles
    // outrange the proximity test below.
    if (team->stance == Team::Stance::DEFEND &&
        Now() - enemy->lastProjectileLaunchTime < PROJECTILE_THREAT_SECONDS)
        return true;
    const Unit* forward = enemy->mostForwardUnit;
    return forward && std::fabs(forward->Position().x - unit->Position().x) < THREAT_DISTANCE + safetyOffset;
}

void BaseAIController::UpdateBlock()
{
    // Only a standing unit that is staying to fight blocks; the call gives no order to stop
    // blocking.
    if (!unit->IsRunning() && IsUnderThreat() && !NeedsToRunAway())
        unit->Block();
}

// Also updates neededToRunAway, which the next call reads, so the answer depends on the previous
// one and not only on the position.
bool BaseAIController::NeedsToRunAway()
{
    const Unit& u = *unit;
    const Team* team = u.team;
    if (u.IsPlayerUnit() || !team)
    {
        neededToRunAway = false;
        return false;
    }
    if (team->stance == Team::Stance::GARRISON)
    {
        // Giants stay out even when the team garrisons.
        neededToRunAway = u.formationGroup != FormationGroup::GIANTS;
        return neededToRunAway;
    }
    if (team->stance == Team::Stance::DEFEND && team->castle)
    {
        const float dir = static_cast<float>(team->direction);
        const float castleX = team->castle->GetTransform().Position().x;
        float limit = GetBattleServices().IsGoldRush()
                          ? std::fabs(castleX - team->GetDefendPositionX()) + GOLD_RUSH_RUN_HOME_MARGIN
                          : RUN_HOME_DISTANCE;
        // The limit shrinks once the unit is on its way home, which stops it from flickering at
        // the border. With the castle at 0 and direction 1, it turns back beyond 21 and keeps
        // going until it is at 17 or nearer.
        if (neededToRunAway)
            limit -= RUN_HOME_HYSTERESIS;
        // Mirrored for both teams: with the castle at 50, direction -1 and limit 21, the test
        // becomes -x > -29, so the unit retreats when x is below 29. The unit its team has
        // selected is exempt.
        neededToRunAway = u.Position().x * dir > (castleX + limit * dir) * dir && team->unitSelected != &u;
        return neededToRunAway;
    }
    neededToRunAway = false;
    return false;
}

// ---- targeting

float BaseAIController::AiDistance(const Unit* t, const Unit& u) const
{
    // The largest float makes a missing target lose to any real candidate.
    if (!t)
        return std::numeric_limits<float>::max();
    // A heavier weight makes a target seem farther: a statue 2 away in x counts as 30, the same as
    // a soldier 30 away in the same lane.
    const float weight = t->type == UnitType::STATUE ? 15.f : !t->IsMilitaryUnit() ? 3.f : 1.f;
    const float dx = (t->Position().x - u.Position().x) * weight;
    // Lanes are measured from the unit's formation height and not from where it stands, so
    // drifting aside does not change its preferences. A lane gap of 0.5 counts as 5.
    const float dy = (t->Position().y - formationY) * 10.f;
    float d2 = dx * dx + dy * dy;
    // The opponent's controlled caster or archer reaches farther, so it weighs every distance alike.
    if (u.team && u.team->unitSelected == &u && GameUI::instance &&
        GameUI::instance->enemyTeam.get() == u.team)
    {
        // These factors act on the squared distance, so 0.4 shortens the result to about 0.63 of
        // itself and 0.5 to about 0.71.
        if (u.type == UnitType::ZAVAZEZO)
            d2 *= 0.4f;
        else if (u.type == UnitType::ARCHER)
            d2 *= 0.5f;
    }
    return std::sqrt(d2);
}

void BaseAIController::UpdateTarget()
{
    Unit& u = *unit;
    const Team* enemy = u.team ? u.team->enemyTeam : nullptr;
    // A target that garrisons or is not on the enemy team is let go. A barricade outside that team
    // is therefore dropped here as well and has to be chosen again below in each step.
    if (Unit* t = target.Get(); t && (t->IsGarrisoned() || !enemy || t->team != enemy))
        target = UnitRef();

    const Unit* current = target.Get();
    const float currentDistance = AiDistance(current, u);
    // A target already in agro range is kept unless the candidate is clearly nearer, which
    // prevents switching back and forth. With the current one at distance 10, a candidate has to
    // be closer than about 8.3.
    const float factor = InAgroRange(current, u) ? 1.2f : 1.f;
    if (enemy && !enemy->units.empty())
    {
        const int pick = engine::Random::Game().Range(0, static_cast<int>(enemy->units.size()));
        Unit* candidate = enemy->units[static_cast<std::size_t>(pick)];
        if (candidate && !candidate->IsDead() && !candidate->IsGarrisoned() &&
            currentDistance > factor * AiDistance(candidate, u))
            target = UnitRef(candidate);
    }

    // Barricades matter only to an attacking team; in other stances the choice made above stands.
    if (!HasBarricades() || !u.team || u.team->stance != Team::Stance::ATTACK)
        return;
    const float x = u.Position().x;
    for (Unit* barricade : GameUI::instance->barricades)
    {
        if (!barricade || barricade->IsDead())
            continue;
        // Read again in each pass, because an earlier barricade may just have become the target;
        // that way the loop ends on the nearest one.
        const Unit* t = target.Get();
        if (!t)
        {
            target = UnitRef(barricade);
            continue;
        }
        const float bx = barricade->Position().x;
        const float tx = t->Position().x;
        // A barricade on the other side of the unit does not block the way to the target, so it is
        // not taken however near it is.
        const bool isSameSide = (bx < x) == (tx < x);
        if (std::fabs(bx - x) < std::fabs(tx - x) && isSameSide)
            target = UnitRef(barricade);
    }
}

Vec2 BaseAIController::GetTargetAttackSpot(const Unit& t, const Unit& u) const
{
    const Vec3 q = t.Position();
    const Vec3 p = u.Position();
    float x = q.x;
    if (const engine::Rigidbody2D* body = t.Body())
    {
        const float vx = body->Velocity().x;
        // The target flees when its velocity has the same sign as its offset from the unit.
        const bool isRunningAway = vx != 0.f && (vx < 0.f) == (q.x - p.x < 0.f);
        if (isRunningAway)
            x += ATTACK_SPOT_LEAD * vx;
    }
    // The spot lies on the side of the target where the unit already stands, so it does not run
    // through it. For a unit at 0 with reach 2 and multiplier 1, and a target at 10 fleeing at 2,
    // the target is expected at 11.6 and the spot is 11.6 - 1.4 = 10.2.
    const float s = p.x - x < 0.f ? -1.f : 1.f;
    // A barricade can be struck from any lane, so the unit keeps its own height.
    const float y = t.type == UnitType::BARRICADE ? p.y : q.y;
    return {x + u.attackRangeMultiplier * s * u.attackRange * ATTACK_SPOT_DISTANCE, y};
}

void BaseAIController::RunToTarget(Unit& u, Vec2 point, bool adjustYEarly)
{
    const Vec3 p = u.Position();
    const float dx = point.x - p.x;
    const float vy =
        adjustYEarly || std::fabs(dx) < LANE_APPROACH_DISTANCE ? u.runPower * (point.y - p.y) : 0.f;
    const int travel = SignOf(dx);
    if (u.directionFacing != travel && Now() - lastDirectionChangeTime <= DIRECTION_CHANGE_FREQUENCY &&
        !IsBehindOwnWall(u))
    {
        // It is too soon to turn round, so the unit holds its x and only slides between lanes.
        // Units behind their own wall skip this wait and can always head out.
        u.Run(0.f, vy, false);
        return;
    }
    // Far away the unit runs at full power; within 0.5 the speed shrinks with the gap, so it
    // settles on the point instead of swinging past it. With run power 10, a gap of 3 gives 10 and
    // a gap of 0.2 gives 2.
    const float vx =
        std::fabs(dx) > FINE_APPROACH_DISTANCE ? static_cast<float>(travel) * u.runPower : u.runPower * dx;
    u.Run(vx, vy, true);
    if (u.directionFacing != travel)
    {
        // The turn is made with the order. Left to the frame update, a unit standing still turns only
        // once it moves faster than 0.2, so one push a second would never get it round.
        u.FaceDirection(travel);
        lastDirectionChangeTime = Now();
    }
}

// ---- reach

bool BaseAIController::InAgroRange(const Unit* t, Unit& u)
{
    if (!t || NeedsToRunAway())
        return false;
    const float dir = Direction();
    // There is no lower bound: an enemy that has slipped past the unit is in range however far
    // behind it is.
    return t->Position().x * dir < u.Position().x * dir + AGRO_RANGE;
}

bool BaseAIController::CanAttack(const Unit* t, Unit& u)
{
    if (!t || NeedsToRunAway() || IsBehindOwnWall(u))
        return false;
    // The second column uses its own reach, to which the range multiplier is not applied.
    const float reach =
        colInFormation == 1 ? u.attackRangeSecondLine : u.attackRange * u.attackRangeMultiplier;
    const Vec3 p = u.Position();
    const Vec3 q = t->Position();
    if (IsBeingUserControlledByPro())
    {
        const Vec2 spot = GetTargetAttackSpot(*t, u);
        // Under pro control the unit has to be at its attack spot and not merely within reach:
        // with reach 2, less than 0.3 away in x and less than 0.1 in y.
        return std::fabs(spot.x - p.x) < 0.15f * reach && std::fabs(spot.y - p.y) < 0.1f;
    }
    // A barricade is measured from 1.5 in front of its centre, on the side from which this team
    // arrives.
    const float tx = t->type == UnitType::BARRICADE ? q.x - 1.5f * Direction() : q.x;
    float margin = 0.8f;
    if (const engine::Rigidbody2D* body = t->Body())
    {
        const float vx = body->Velocity().x;
        const bool isRunningAway = vx != 0.f && (vx < 0.f) == (q.x - p.x < 0.f);
        // A target fleeing faster than 1 has to be much closer before the blow starts: with reach
        // 2 the limit falls from 1.6 to 0.5.
        if (isRunningAway && std::fabs(vx) > 1.f)
            margin = 0.25f;
    }
    return std::fabs(tx - p.x) < reach * margin &&
           (std::fabs(q.y - p.y) < 0.2f || t->type == UnitType::BARRICADE);
}

// ---- controller memory

namespace
{
// The link is stored inside the spare memory itself, so keeping a block costs nothing extra.
struct FreeBlock
{
    FreeBlock* next;
};
/// One list of spare blocks per controller size (the kinds' controllers come in a handful of sizes).
struct FreeList
{
    std::size_t size = 0;
    FreeBlock* head = nullptr;
};
// A size of 0 marks an unclaimed list. Nothing here locks, so controllers have to be created and
// destroyed on one thread.
std::array<FreeList, 16> freeLists;

FreeList* ListFor(std::size_t size)
{
    // Existing lists are searched before a free one is claimed, so a size never gets two lists. A
    // claimed list keeps its size for good, which means allocation and release of one size agree
    // on the list.
    for (FreeList& list : freeLists)
        if (list.size == size)
            return &list;
    for (FreeList& list : freeLists)
        if (list.size == 0)
        {
            list.size = size;
            return &list;
        }
    return nullptr; // more sizes than lists: the heap takes the rest
}
} // namespace

void* BaseAIController::operator new(std::size_t size)
{
    if (FreeList* list = ListFor(size); list && list->head)
    {
        FreeBlock* block = list->head;
        list->head = block->next;
        return block;
    }
    // A block must be able to hold the link that operator delete writes into it, hence the minimum
    // size.
    return ::operator new(std::max(size, sizeof(FreeBlock)));
}

// The size must be the one the controller was allocated with, as it selects the list; a block in
// the wrong list would later be handed out for an object it does not fit.
void BaseAIController::operator delete(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
    FreeList* list = ListFor(size);
    if (!list)
    {
        ::operator delete(memory);
        return;
    }
    // The object's lifetime has ended, so its first bytes can hold the link. The block goes to the
    // head of the list and is the first to be reused; it is not returned to the heap.
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = list->head;
    list->head = block;
}
