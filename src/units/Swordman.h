#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <limits>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
}

/// The Ruriduzuze, the basic sword-fighter: the base unit's swings plus a leaping jump attack with its
/// own damage (at most once every `JUMP_ATTACK_COOLDOWN` seconds unless the player drives it), the
/// campaign's health, speed and sword upgrades for the player's side, and the Ruriduzuze Rage item's
/// faster swings, faster running and (player's side only) harder blows.
class Swordman final : public Unit
{
public:
    /// Seconds a computer-driven swordsman waits between two jump attacks (strictly more is needed).
    static inline float JUMP_ATTACK_COOLDOWN = 10.f;

    Swordman();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// Puts the authored values back (a pooled object is initialised once per life), runs the base
    /// Init, then applies the player's "ruriduzuze_speed" and "ruriduzuze_sword" levels.
    void Init(Team* team) override;
    /// Shows the Rage effect while the team's Rage runs and pushes a jump attack forward, then the base.
    void FixedUpdate() override;
    /// Falling, stunned, stopping, running (lighter under Rage); no correction for the animation speed.
    void UpdateDrag() override;
    /// The base swing, sped up to the Rage item's swing speed while Rage runs for the team.
    void Attack() override;
    /// Lands the swing once: `jumpAttackDamage` in a jump attack, else `attackDamage`; the player's
    /// side deals the Rage item's factor more while Rage runs.
    void Hit() override;
    /// The base kill; the Rage effect goes out.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// True during a jump attack; false without a skeleton or an animation; otherwise the base rule.
    bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const override;
    /// Track 0 plays a swing before 80 % of its end, or a jump attack is under way. The flag is ignored.
    bool IsAttacking(bool checkIfCloseToFinishedAttacking) const override;
    /// Wearing a skin: its helmet by the "ruriduzuze_speed" level and its sword by "ruriduzuze_sword".
    /// Without a skin the template's equipment stays.
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;
    /// The same pictures of `skin` at `level`, for a preview.
    void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) override;

    // the jump attack
    /// Starts a jump attack when the unit can attack and (unless it is the player's unit) more than
    /// `JUMP_ATTACK_COOLDOWN` seconds have passed since the last one.
    void JumpAttack();
    /// Track 0 plays one of `jumpAttackAnimations` before 80 % of its end.
    bool IsInJumpAttack() const;

    /// Reads the base template and the swordsman's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float jumpAttackDamage = 60.f;
    std::vector<std::string> jumpAttackAnimations;
    float ruriduzuzeDamagePercentagePerLevel = 0.3f;
    float ruriduzuzeSpeedPercentagePerLevel = 0.05f;
    float ruriduzuzeHealthPercentagePerLevel = 0.2f;
    std::vector<std::string> swordUpgrades;    // carried; the skins hold the looks by level
    std::vector<std::string> helmetUpgrades;   // carried; the skins hold the looks by level
    float rageRunningDragDecrease = 0.f;       // subtracted from the running drag while Rage runs

    // ---- live state
    bool hasJumpAttackHit = false;             // the current jump attack has struck
    float originalRunningDrag = 0.f;           // authored values, saved at the first Init
    float originalAttackDamage = 0.f;
    float originalJumpAttackDamage = 0.f;
    float originalMaxHealth = 0.f;
    float lastJumpAttack = -std::numeric_limits<float>::infinity(); // game time
    engine::GameObject* rageParticleEffect = nullptr; // child "RageParticleEffect", when the template has one

protected:
    /// A SwordmanAIController.
    std::unique_ptr<BaseAIController> CreateController() override;

private:
    bool IsRageActive() const;
};

/// The swordsman's controller: leaps at a target it is about to reach, then decides as the base.
class SwordmanAIController final : public BaseAIController
{
public:
    explicit SwordmanAIController(Swordman& swordman);

    /// The leap decision (front two columns, running faster than 2, on the attack spot within about
    /// a second and in the target's lane), then the base decision.
    void Update() override;

    Swordman& swordman;
    engine::Rigidbody2D* rigidbody2d;      // the unit's body (may be null)
};
