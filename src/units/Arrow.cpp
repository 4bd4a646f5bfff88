/*
 * Carries one arrow from launch to its return to the pool. Init resets the pooled copy and gives
 * it a velocity; from then on the physics moves it, Update turns it along its path, and it ends
 * either in OnTriggerEnter2D on a unit or in Update when it sinks below its lane. Both ends go
 * through StopProjectile, whose hasStopped flag makes the end happen once per flight, and
 * SetInActive then hides the object, at once or after a delay. The shooter must set launchY,
 * damage and team before Init, since the scale, the lane test and the hit all read them.
 */
#include "units/Arrow.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Scheduler.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <cmath>

// Hit rules. An arrow belongs to its shooter's lane (launchY). A contact counts when the shape touched
// is a unit's (on the unit's object or a child of it), the unit lives and is not of the arrow's team
// (a barricade is everyone's obstacle). In the lane (|unit.y - launchY| below 0.4, or 1.0 around the
// shooter's own target), a unit sheltering behind its own wall is left alone, and a hit high on the
// shape (the top 45 %) is a head shot with the shooter's bonus damage. Outside the lane only a
// barricade is hit. The arrow then sticks where it hit, unless a head shot killed (the body flies).

namespace
{
// Zero counts as positive, so an arrow without horizontal speed still yields a usable push
// direction.
float SignOf(float v)
{
    return v < 0.f ? -1.f : 1.f;
}
constexpr float RAD_TO_DEG = 57.29577951f;
} // namespace

Arrow::Arrow() = default;

// Copies the template values and nothing else. The cached components, the scale and the flight
// state start from their initialisers, so a clone looks up its own body and collider in its first
// Init instead of sharing the template's.
Arrow::Arrow(const Arrow& other)
    : engine::BehaviourOf<Arrow>(other), projectileSpeed(other.projectileSpeed),
      doesStickIn(other.doesStickIn), causesHeadShotAnimation(other.causesHeadShotAnimation),
      poisonAmount(other.poisonAmount), hasReducedDamageToStatue(other.hasReducedDamageToStatue)
{
}

void Arrow::Init(engine::Vec2 arrowVector, float drawPower, Unit* shooter)
{
    engine::GameObject& object = Object();
    if (!rigidbody2d)
        rigidbody2d = object.GetComponent<engine::Rigidbody2D>();
    if (!collider)
        collider = object.GetComponent<engine::BoxCollider2D>();
    hasStopped = false;
    SetEnabled(true);
    // A flight of its own: a put-away call left from this copy's last flight must not end this one.
    engine::Scheduler::CancelOwnedBy(&object);
    object.SetParent(nullptr, true);
    if (rigidbody2d)
        rigidbody2d->SetKinematic(false);
    if (collider)
        collider->SetEnabled(true);
    engine::Transform& t = object.GetTransform();
    // The scale is captured once per copy. Reading it at each launch would multiply the lane's
    // scale onto an already scaled arrow, and a reused arrow would drift in size.
    if (originalScale == engine::Vec3{0.f, 0.f, 0.f})
        originalScale = t.LocalScale();
    t.SetLocalScale(originalScale * GameUI::BattlefieldScale(launchY));
    inflictor = UnitRef(shooter);
    const float length = std::sqrt(arrowVector.x * arrowVector.x + arrowVector.y * arrowVector.y);
    // Normalising makes the aim's length irrelevant; a zero vector falls back to straight right
    // instead of dividing by zero. With a vector of (3, 4), draw 0.5 and speed 15, the direction
    // is (0.6, 0.8) and the velocity (4.5, 6).
    const engine::Vec2 direction = length > 0.f ? arrowVector * (1.f / length) : engine::Vec2{1.f, 0.f};
    if (rigidbody2d)
        rigidbody2d->SetVelocity(direction * (drawPower * projectileSpeed));
    GameUI::SetRenderLayer(object, shooter ? shooter->Position().y : launchY);
    UpdateRotation();
}

void Arrow::Update()
{
    if (hasStopped)
        return;
    // The lane's y doubles as the ground height, so falling below it is a landing with neither an
    // object nor a unit to stick into.
    if (ObjectTransform().Position().y < launchY)
        StopProjectile(nullptr, nullptr, true);
    else
        UpdateRotation();
}

void Arrow::UpdateRotation()
{
    if (!rigidbody2d)
        return;
    const engine::Vec2 v = rigidbody2d->Velocity();
    // An arrow at rest keeps its last angle, because a zero velocity has no direction. A velocity
    // of (1, 1) gives 45 degrees.
    if (v.x != 0.f || v.y != 0.f)
        ObjectTransform().SetRotationDegrees(std::atan2(v.y, v.x) * RAD_TO_DEG);
}

void Arrow::OnTriggerEnter2D(engine::BoxCollider2D& other)
{
    // Several shapes can be touched before the collider is switched off; the first accepted hit
    // ends the flight and the rest are dropped here.
    if (hasStopped)
        return;
    engine::GameObject& touched = other.Object();
    Unit* unit = touched.GetComponent<Unit>();
    if (!unit && touched.Parent())
        unit = touched.Parent()->GetComponent<Unit>();
    if (!unit || unit->IsDead())
        return;
    // The shooter may have died while the arrow was in the air and is still credited. It can also
    // be null, so each use below checks for that.
    Unit* shooter = inflictor.GetEvenIfDead();
    const bool isBarricade = unit->type == UnitType::BARRICADE;
    if (unit->team == team && !isBarricade)
        return;
    const float tolerance = shooter && shooter->ai && shooter->ai->GetTarget() == unit ? 1.f : 0.4f;
    const engine::Vec3 unitPosition = unit->Position();
    const engine::Vec3 arrowPosition = ObjectTransform().Position();
    bool isHeadShot = false;
    if (std::fabs(unitPosition.y - launchY) < tolerance)
    {
        if (!isBarricade && unit->team && unit->team->wall)
        {
            const float dir = static_cast<float>(unit->team->direction);
            // Multiplying by the team direction lets one comparison serve both sides. With
            // direction -1 and the wall at 40, a unit at 42 gives -42 <= -40 and is sheltered,
            // while one at 38 is not.
            if (unitPosition.x * dir <= unit->team->wall->GetTransform().Position().x * dir)
                return; // sheltering behind its own wall
        }
        if (!isBarricade && unit->type != UnitType::STATUE)
        {
            const engine::PhysicsBounds bounds = other.Bounds();
            const float height = bounds.max.y - bounds.min.y;
            // This is the depth below the top of the shape as a fraction of its height. For a
            // shape from y 1 to 3, an arrow at 2.2 gives 0.4 and is a head shot, one at 2.0 gives
            // 0.5 and is not. A contact above the top is negative and counts too.
            isHeadShot = height > 0.f && (bounds.max.y - arrowPosition.y) / height < 0.45f;
        }
    }
    else if (!isBarricade)
        return;
    float amount = damage;
    if (hasReducedDamageToStatue)
        amount *= DAMAGE_REDUCTION_TO_STATUE;
    // The bonus is added after the reduction factor, so it counts in full: 20 damage reduced to 6
    // plus a bonus of 5 makes 11.
    if (isHeadShot && shooter)
        amount += shooter->headShotBonusDamage;
    // The velocity has to be read before StopProjectile sets it to zero, or each hit would push to
    // the right.
    const float direction = rigidbody2d ? SignOf(rigidbody2d->Velocity().x) : 1.f;
    unit->Damage(amount, direction, shooter, isHeadShot && causesHeadShotAnimation, true,
                 Unit::DAMAGE_TYPE::NORMAL);
    if (poisonAmount > 0)
        unit->Poison(poisonAmount);
    // Death is checked after the damage and poison are dealt, so it reflects the outcome of this
    // very hit.
    const bool hasKilledByHeadShot = isHeadShot && unit->IsDead();
    StopProjectile(&unit->Object(), unit, !hasKilledByHeadShot);
}

void Arrow::StopProjectile(engine::GameObject* stuckInto, Unit* unit, bool shouldStick)
{
    if (hasStopped)
        return;
    hasStopped = true;
    engine::GameObject& object = Object();
    if (rigidbody2d)
    {
        rigidbody2d->SetVelocity({});
        // A kinematic body is no longer pulled down by gravity, which would otherwise drag the
        // arrow out of what it hit.
        rigidbody2d->SetKinematic(true);
    }
    if (collider)
        collider->SetEnabled(false);
    if (stuckInto)
    {
        // Parented to what it hit, the arrow follows that object's movement until it is hidden.
        object.SetParent(stuckInto, true);
        engine::Vec3 p = object.GetTransform().Position();
        const float depth = unit && unit->GetSkeletonHost()
                                ? unit->GetSkeletonHost()->SkeletonObject().GetTransform().Position().z
                                : stuckInto->GetTransform().Position().z;
        p.z = depth + 0.1f;
        object.GetTransform().SetPosition(p);
    }
    else
        GetBattleServices().PlaySound("ArrowImpact", ObjectTransform().Position(), 1.f, 128,
                                      BattleServices::MIXER_GROUP::DEFAULT, true);
    if (hasEffect && ArrowEffect)
    {
        // The stored angle is in degrees and the trigonometry needs radians. The effect appears
        // 0.3 ahead of the arrow's position along its heading, so an arrow pointing straight down
        // gets it 0.3 below.
        const float radians = ObjectTransform().RotationDegrees() / RAD_TO_DEG;
        const engine::Vec3 p = ObjectTransform().Position();
        GameUI::SpawnEffect("ArrowImpact", 0.f,
                            {p.x + 0.3f * std::cos(radians), p.y + 0.3f * std::sin(radians), p.z}, "Stage");
        if (auto* emitter = ArrowEffect->GetComponentInChildren<engine::ParticleEmitter>())
            emitter->Stop();
        // The flame is detached before the arrow can be hidden, so that it can fade out on its own
        // timer; without a timer it is switched off right away.
        ArrowEffect->SetParent(nullptr, true);
        if (auto* timer = ArrowEffect->GetComponent<engine::SetInActiveAfterTimeOnDemand>())
            timer->StartTimer();
        else
            ArrowEffect->SetActive(false);
        // Dropping the pointer and the flag keeps the next flight of this pooled copy from
        // touching a flame it no longer carries.
        ArrowEffect = nullptr;
        hasEffect = false;
    }
    if (shouldStick && doesStickIn)
    {
        // An arrow in the ground or a statue stays for 6 seconds, one in any other unit for 0.3.
        const bool staysLong = !unit || unit->type == UnitType::STATUE;
        // The call is registered under the arrow's object, which lets both Init and SetInActive
        // cancel it. A stale call would otherwise hide the copy in the middle of a later flight.
        engine::Scheduler::Invoke(&object, staysLong ? 6.f : 0.3f, [this] { SetInActive(); });
    }
    else
        SetInActive();
    // A stopped arrow needs no frame updates; Init enables the behaviour again.
    SetEnabled(false);
}

void Arrow::SetInActive()
{
    engine::GameObject& object = Object();
    engine::Scheduler::CancelOwnedBy(&object);
    // The arrow leaves its parent before it is hidden, so the pooled object does not stay attached
    // to a unit that may go away.
    object.SetParent(nullptr, true);
    object.SetActive(false);
}

std::unique_ptr<engine::Behaviour> Arrow::FromJson(engine::JsonReader& r)
{
    auto arrow = std::make_unique<Arrow>();
    arrow->projectileSpeed = r.Float("projectileSpeed", arrow->projectileSpeed);
    arrow->doesStickIn = r.Bool("doesStickIn", arrow->doesStickIn);
    arrow->causesHeadShotAnimation = r.Bool("causesHeadShotAnimation", arrow->causesHeadShotAnimation);
    arrow->poisonAmount = r.Int("poisonAmount", arrow->poisonAmount);
    arrow->hasReducedDamageToStatue = r.Bool("hasReducedDamageToStatue", arrow->hasReducedDamageToStatue);
    // Written as a negated comparison so that NaN is rejected along with zero and negative speeds.
    if (!(arrow->projectileSpeed > 0.f))
        r.AddError("projectileSpeed", "must be above 0");
    if (arrow->poisonAmount < 0)
        r.AddError("poisonAmount", "must not be negative");
    return arrow;
}
