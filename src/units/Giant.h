#pragma once

#include "battle/Unit.h"
#include "platform/core/Math.h"
#include "units/SlotColors.h"

#include <vector>

/// The Giant, the heavy unit, and the leader giant (a template of this class). Its club blow strikes
/// up to `numberOfUnitsHitAtOnce` enemies in front of it at once, knocks them back and stuns them,
/// with bonus damage against statues (x 4) and other giants (x 2.5). It is never stunned, it does not
/// turn mid-swing, its health bar shows whenever it is hurt, and the player's giants grow with the
/// "giant_health" upgrade. Driven by the plain BaseAIController.
class Giant : public Unit
{
public:
    /// Damage factor of a blow on a STATUE.
    static constexpr float STATUE_DAMAGE_MULTIPLIER = 4.f;
    /// Damage factor of a blow on a GIANT.
    static constexpr float GIANT_DAMAGE_MULTIPLIER = 2.5f;
    /// Seconds a struck unit is stunned (it falls).
    static constexpr float BLOW_STUN_SECONDS = 2.f;

    Giant();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// Puts the authored health and size back, runs the base Init, and applies the player's
    /// "giant_health" level to the health.
    void Init(Team* team) override;
    void OnPooled() override;
    /// Hidden at full health; below it shown (filled at once when it appears) and easing toward the
    /// health at 0.1 per update, on the giant's render layer. Nothing without an interface or a bar.
    void UpdateHealthBar() override;
    /// The club blow: strikes the candidates of `FindTargetsToHit`. Returns null (no single target).
    Unit* HitWithDamage(float damage) override;
    /// Counts hits taken; under the tournament's Giant avatar, every third hit on the player's giant
    /// is blocked outright (shown as "Block"). Otherwise the base damage pipeline.
    void Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                DAMAGE_TYPE damageType) override;
    /// Three quarters of the speed while slowed.
    float GetSlowTimeScale() const override { return 0.75f; }
    /// True from the start of a swing to 80 % of its end: a giant does not turn mid-swing.
    bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const override;
    /// Nothing: giants are never stunned.
    void Stun(float t, bool shouldFall) override;
    /// The player's giant grows by `scaleIncreasePerLevel` per "giant_health" level (facing kept).
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;

    // the blow
    /// Strikes the first `numberOfUnitsHitAtOnce` of: living enemy units (in the enemy team's order)
    /// nearer than `attackRange` (2D) on the side the giant faces, then barricades less than
    /// 2 x `attackRange` ahead in x.
    void FindTargetsToHit(float damage);
    /// One struck unit: the bonus by kind, the damage, then (with a body) a knock-back unless it is
    /// already falling, and a 2 s stun with a fall.
    void HitTarget(Unit& targetHit, float damage);

    /// Reads the base template and the giant's own values into this unit; errors name the field.
    void ReadGiantTemplate(engine::JsonReader& reader);
    /// A giant from its template; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float scaleIncreasePerLevel = 0.1f;  // size growth per "giant_health" level
    float healthIncreasePerLevel = 0.2f; // health growth per "giant_health" level
    int numberOfUnitsHitAtOnce = 3;      // most units one blow strikes
    std::vector<SlotColor> slotColors;   // tints that set this kind apart

    // ---- live state
    std::vector<Unit*> targetsToHit; // scratch list of one blow, cleared after it
    float originalMaxHealth = 1.f;   // authored `maxHealth`, saved at the first Init
    int hitNumber = 0;               // hits taken, modulo 3

protected:
    engine::Vec3 authoredScale{0.f, 0.f, 0.f}; // the skeleton's authored scale; zero until saved
};
