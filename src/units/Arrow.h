#pragma once

#include "battle/Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <memory>

namespace engine
{
class BoxCollider2D;
class JsonReader;
class Rigidbody2D;
} // namespace engine
class Team;

/// An arrow in flight: a pooled effect ("Arrow") with a dynamic Rigidbody2D under gravity and a
/// trigger BoxCollider2D. It belongs to the lane of its shooter (`launchY`): it hits units of the
/// other team in that lane (a wider lane around the shooter's own target), lands when it falls below
/// the lane, and sticks where it hit before it goes back to its pool.
class Arrow final : public engine::BehaviourOf<Arrow>
{
public:
    /// Factor on every hit when `hasReducedDamageToStatue`.
    static constexpr float DAMAGE_REDUCTION_TO_STATUE = 0.3f;

    Arrow();
    Arrow(const Arrow& other);

    /// Launches the arrow from where it stands along `arrowVector` (any length) at `drawPower` (0 to 1)
    /// × `projectileSpeed`. Precondition: `launchY`, `damage` and `team` are set, the object active.
    void Init(engine::Vec2 arrowVector, float drawPower, Unit* inflictor);
    /// Lands the arrow once it falls below its lane; else turns it along its path.
    void Update() override;
    /// A hit on a unit's hit box (see the rules in the .cpp).
    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    /// Stops the arrow once: stuck into `stuckInto` (null: the ground) and hidden later when
    /// `shouldStick` and `doesStickIn`, else at once.
    void StopProjectile(engine::GameObject* stuckInto, Unit* unit, bool shouldStick);
    /// Hides the arrow (back to its pool), detached and with no call pending.
    void SetInActive();
    /// Turns the arrow to face its velocity.
    void UpdateRotation();
    bool HasStopped() const { return hasStopped; }
    /// The shooter, while it is the same life (even dead), else null.
    Unit* Inflictor() const { return inflictor.GetEvenIfDead(); }

    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float projectileSpeed = 15.f;          // launch speed at full draw, world units per second
    bool doesStickIn = true;
    bool causesHeadShotAnimation = true;
    int poisonAmount = 0;
    bool hasReducedDamageToStatue = false;

    // ---- live state, set by the shooter before Init
    float launchY = 0.f;                   // the lane, and the height at which it lands
    float damage = 0.f;
    Team* team = nullptr;
    bool hasEffect = false;
    engine::GameObject* ArrowEffect = nullptr; // the flame carried (castle archers)

private:
    engine::Rigidbody2D* rigidbody2d = nullptr;
    engine::BoxCollider2D* collider = nullptr;
    UnitRef inflictor;                     // the shooter for its life; may be empty
    bool hasStopped = true;
    engine::Vec3 originalScale{0.f, 0.f, 0.f}; // the template's scale, at the first Init
};
