#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <limits>
#include <string>

/// The Zezaz, the healer. It never harms an enemy: its attack animation's "Hit" heals the friend its
/// controller has chosen (the most injured one in reach) by `healAmount`, half as much again when the
/// player drives it, and cures poison. A separate `healingAnimation` (`CastHeal`) is cast at most once
/// every `healCooldown` seconds; the sparkle over the healer shows at most once a second.
class Healer final : public Unit
{
public:
    /// Heal factor when the Zezaz is the player's unit.
    static constexpr float PLAYER_HEAL_MULTIPLIER = 1.5f;
    /// Seconds between two heal sparkles (strictly more is needed).
    static constexpr float HEAL_EFFECT_PERIOD = 1.f;

    Healer();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// The base Init; shows the figure again (a killed Zezaz hides it) and restarts the sparkle clock.
    void Init(Team* team) override;
    /// As the player's unit the controller still chooses whom to heal; then the base frame update.
    void Update() override;
    /// When it can attack and is not mid-heal: the sparkle over its head (at most once a second),
    /// then the base attack (the healing swing).
    void Attack() override;
    /// The healing swing's "Hit", once per swing: heals the controller's target when it is a living
    /// friend. Never reaches an enemy.
    void Hit() override;
    /// The "ZezazDeath" effect, the figure hidden, then the base kill.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// Track 0 plays one of `attackAnimations` before 80 % of its end, or `IsCastingHeal()`. The flag
    /// is ignored.
    bool IsAttacking(bool checkIfCloseToFinishing) const override;

    // the healing cast
    /// Plays `healingAnimation` once on track 0 and stamps `lastHealTime` when `CanCastHeal()`.
    void CastHeal();
    /// The unit can attack and more than `healCooldown` seconds have passed since the last cast.
    bool CanCastHeal() const;
    /// Track 0 plays `healingAnimation` before 90 % of its end.
    bool IsCastingHeal() const;
    /// Health one heal restores now: `healAmount`, x `PLAYER_HEAL_MULTIPLIER` for the player's unit,
    /// as a whole number.
    int HealAmountNow() const;

    /// Reads the base template and the healer's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float healAmount = 40.f;  // health per heal
    float healCooldown = 1.f; // seconds between two healing casts
    std::string healingAnimation;

    // ---- live state
    float lastHealTime = -std::numeric_limits<float>::infinity(); // game time of the last cast
    float lastHealEffectSpawn = 0.f;                              // game time of the last sparkle

protected:
    /// A HealerAIController.
    std::unique_ptr<BaseAIController> CreateController() override;
};

/// The healer's controller: the base decision loop, with target choice and the reach test turned
/// around to look at its own team. Over a few steps it settles on the most injured friend (by health
/// ratio) within its reach in x; statues, sheltering units and the unhurt are never chosen.
class HealerAIController final : public BaseAIController
{
public:
    explicit HealerAIController(Healer& healer);

    /// Drops a target that died, sheltered, left the team or is back at full health; then samples one
    /// friend at random and takes it when it is in reach, hurt, not a statue, and more injured by
    /// ratio than the current one (1.2 times more while the current one is in agro range).
    void UpdateTarget() override;
    /// `target` (may be null) is a hurt friend within `attackRange` in x, in any lane; false while
    /// the healer must run home.
    bool CanAttack(const Unit* target, Unit& unit) override;

    Healer& healer;
};
