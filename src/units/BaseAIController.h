#pragma once

#include "battle/Unit.h"
#include "platform/core/Math.h"

#include <cstddef>

/// The per-unit controller: decides, each physics step, whom the unit fights, whether it strikes now,
/// where it runs (an attack spot, its place in the formation, a waypoint), which way it faces and
/// whether it raises its guard, through the unit's own commands (`Run`, `Attack`, `ReleaseAttack`,
/// `Block`, `FaceDirection`). Owned by its unit, made by `Unit::Init` (a new one every life).
///
/// The team's formation writes the formation fields and the waypoint; the controller only reads them.
/// Targets are kept as `UnitRef`s, so a target that died and came back from the pool reads as none.
/// A kind overrides the few virtual operations that differ; every operation takes the unit although
/// it is always the controller's own.
class BaseAIController
{
public:
    // class-wide values
    /// How far ahead of itself (team direction) a unit leaves its place to engage.
    static inline float AGRO_RANGE = 5.f;
    /// A tuning value carried for the kinds; nothing in the base reads it.
    static inline float FIGHTING_RANGE = 12.f;
    /// Seconds of game time that must pass between two turns the controller orders.
    static constexpr float DIRECTION_CHANGE_FREQUENCY = 1.0f;

    /// Controllers are made anew for every life of a pooled unit: their memory is kept for the next
    /// controller of the same size instead of going back to the heap, so a unit built in the middle of
    /// a battle allocates nothing once as many controllers have lived as the battle needs at once.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    /// A controller for `unit` (which owns it): waypoint (0, 0), waypoint reached, a random safety
    /// margin in [0, 3], not yet in formation.
    explicit BaseAIController(Unit& unit);
    virtual ~BaseAIController() = default;
    BaseAIController(const BaseAIController&) = delete;
    BaseAIController& operator=(const BaseAIController&) = delete;

    // virtual operations, in slot order
    /// The decision of one physics step: choose the target, strike, close in, or keep formation.
    /// Does nothing while the unit is frozen. Allocates nothing.
    virtual void Update();
    /// Raises the guard when the unit stands (not running), is threatened and need not run home.
    virtual void UpdateBlock();
    /// Whether the unit must head home: always in GARRISON (giants excepted), in DEFEND when more than
    /// 21 ahead of its castle (17 once running home). Never for the player's unit. Remembers the
    /// answer in `neededToRunAway`.
    virtual bool NeedsToRunAway();
    /// Drops a target that died, garrisoned or left the enemy team, then samples one random enemy and
    /// takes it when nearer by `AiDistance` (1.2 times nearer when the current one is in agro range);
    /// in ATTACK a nearer barricade is preferred.
    virtual void UpdateTarget();
    /// Where `unit` stands to strike `target`: its attack reach (x 0.7) on its own side of the
    /// target, leading a target that runs away; in the target's lane (the unit's own for a barricade).
    virtual engine::Vec2 GetTargetAttackSpot(const Unit& target, const Unit& unit) const;
    /// Orders a run toward `point`: along x at full power (proportional within 0.5), into the lane only
    /// within 7 in x unless `adjustYEarly`; a turn less than 1 s after the last one only slides in y.
    virtual void RunToTarget(Unit& unit, engine::Vec2 point, bool adjustYEarly);
    /// Whether `target` (may be null) is behind the unit or at most `AGRO_RANGE` ahead of it; false
    /// while the unit needs to run home.
    virtual bool InAgroRange(const Unit* target, Unit& unit);
    /// Whether a blow now reaches `target` (may be null): in reach in x and in its lane, not behind
    /// the own wall, not running home.
    virtual bool CanAttack(const Unit* target, Unit& unit);
    /// The weighted distance to `target` that favours the own lane and soldiers (statues x15, miners
    /// x3 in x; lanes x10, measured from `formationY`); float maximum for a null target.
    virtual float AiDistance(const Unit* target, const Unit& unit) const;

    // helpers for the kinds
    /// Turns the unit to `direction` (+1 or -1) unless the controller turned it less than
    /// `DIRECTION_CHANGE_FREQUENCY` seconds ago.
    void FaceDirection(int direction);
    /// The unit has reached the formation (or fought) at least once since it was built.
    bool IsInTheFormation() const { return hasMadeItToFormationAfterSpawn; }
    /// An enemy arrow or spear flew less than 5 s ago (DEFEND only), or the enemy's most forward
    /// unit is within 13 + `safetyOffset` of the unit in x.
    bool IsUnderThreat() const;
    /// The unit is its team's controlled unit in a tournament whose opponent controls units as a pro.
    bool IsBeingUserControlledByPro() const;
    /// The unit stands within 0.1 of `point` (2D).
    static bool AtWaypoint(const Unit& unit, engine::Vec2 point);
    /// The unit to act on now, or null when there is none or it has died or left the field since it
    /// was chosen.
    Unit* GetTarget() const { return target.Get(); }
    /// Chooses `newTarget` (null clears).
    void SetTarget(Unit* newTarget) { target = UnitRef(newTarget); }
    /// Sets where to go when neither fighting nor following, and clears `reachedWaypoint`.
    void SetWaypoint(engine::Vec2 point)
    {
        waypoint = point;
        reachedWaypoint = false;
    }

    Unit* unit;                        // the unit driven; it owns this controller
    UnitRef target;                    // enemy (or friend, for the healer) to act on
    engine::Vec2 waypoint;             // where to go when neither fighting nor following
    bool reachedWaypoint = true;       // cleared by SetWaypoint; the miner sets it
    UnitRef unitToFollowInFormation;   // one column ahead in the same row; none for the first column
    int rowInFormation = 0;            // lane within the column
    int colInFormation = 0;            // 0 = front line, 1 = second line
    int unitsInColumn = 0;             // lanes of this unit's column
    UnitRef unitToStayBehind;          // last formed unit of the group in front; kept ahead of us
    float formationY = 0.f;            // y of this unit's lane
    bool isAtFrontOfFormation = false; // first unit of its row across the army
    float safetyOffset = 0.f;          // random margin in [0, 3]
    bool hasMadeItToFormationAfterSpawn = false;
    bool neededToRunAway = false;             // last answer of NeedsToRunAway (hysteresis)
    float lastDirectionChangeTime = 0.f;      // game time of the last turn ordered
    float lastFollowUpdate = 0.f;             // game time of the last run order while following
    float personalityControlledY = 0.f;       // lane a pro-controlled unit drifts to
    float personalityNextYControlShift = 0.f; // game time at which that lane is drawn again

protected:
    /// The team's direction as a float (+1 when the unit has no team).
    float Direction() const;
    /// The unit stands behind its own wall (false without a team or wall).
    bool IsBehindOwnWall(const Unit& u) const;
    /// The x of the own wall; the unit's own x without one.
    float OwnWallX() const;

private:
    /// Formation cases a and b: keeps behind `leader`. Returns true when the step is over (a run
    /// to catch up was ordered), false when the unit holds within 4 of its spot.
    bool FollowInFormation(const Unit& leader);
    /// Formation case c: the waypoint (or the pro's drifting lane).
    void GoToWaypoint();
};
