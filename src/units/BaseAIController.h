#pragma once

#include "battle/Unit.h"
#include "platform/Math.h"

/// The per-unit controller: decides, each physics step, whom the unit fights, where it runs and when
/// it strikes or blocks, through the unit's own commands. Owned by its unit, made by `Unit::Init`.
///
/// This base holds the state the unit itself reads (its target and its place in the formation, which
/// the team's formation writes). The decision of each step is the kind's: the base `Update` orders
/// nothing, which is what a statue or barricade needs.
class BaseAIController
{
public:
    /// A controller for `unit` (which owns it): waypoint (0, 0), waypoint reached, a random safety
    /// margin in [0, 3].
    explicit BaseAIController(Unit& unit);
    virtual ~BaseAIController() = default;
    BaseAIController(const BaseAIController&) = delete;
    BaseAIController& operator=(const BaseAIController&) = delete;

    /// The decision of one physics step. The base orders nothing.
    virtual void Update() {}
    /// Where `unit` stands to strike `target`: its attack reach (x 0.7) on its own side of the
    /// target, leading a target that runs away; in the target's lane (the unit's own for a barricade).
    virtual engine::Vec2 GetTargetAttackSpot(const Unit& target, const Unit& unit) const;
    /// The unit to act on now, or null when there is none or it has died or left the field since it
    /// was chosen.
    Unit* GetTarget() const { return target.Get(); }
    /// Chooses `newTarget` (null clears).
    void SetTarget(Unit* newTarget) { target = UnitRef(newTarget); }
    /// Sets where to go when neither fighting nor following.
    void SetWaypoint(engine::Vec2 point)
    {
        waypoint = point;
        reachedWaypoint = false;
    }

    Unit* unit;                              // the unit driven; it owns this controller
    UnitRef target;                          // enemy (or friend, for the healer) to act on
    engine::Vec2 waypoint;
    bool reachedWaypoint = true;
    UnitRef unitToFollowInFormation;         // one column ahead in the same row; none for the first column
    int rowInFormation = 0;
    int colInFormation = 0;                  // 0 = front line, 1 = second line
    int unitsInColumn = 0;
    UnitRef unitToStayBehind;
    float formationY = 0.f;
    bool isAtFrontOfFormation = false;       // first unit of its row across the army
    float safetyOffset = 0.f;                // random margin in [0, 3]
    bool hasMadeItToFormationAfterSpawn = false;
    bool neededToRunAway = false;
    float lastDirectionChangeTime = 0.f;
    float lastFollowUpdate = 0.f;
    float personalityControlledY = 0.f;
    float personalityNextYControlShift = 0.f;
};
