#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"
#include "units/SlotColors.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
struct Attachment;
} // namespace engine

/// The Zovuvazi, the shielded spearman, and its golden, elite and Dovirez variants (templates of this
/// class told apart by `prefabType`). Its shield blocks any blockable hit outright with
/// `zovuvaziBlockChance`; it raises its guard while threatened, even on the move; and it can throw its
/// spear once (a pooled "Spear" projectile), after which it fights with a short sword and a shorter
/// reach until it gets the spear back behind its own wall (or, for the golden Zovuvazi and the
/// tournament's Zovuvazi avatar, 10 s after the throw anywhere).
class Spearman final : public Unit
{
public:
    /// Seconds after the release at which the sword is drawn.
    static constexpr float SWORD_DRAW_DELAY_SECONDS = 0.36666667f;
    /// Seconds after a throw at which the golden Zovuvazi (and the Zovuvazi avatar) has its spear back.
    static constexpr float SPEAR_RETURN_SECONDS = 10.f;
    /// Reach factor while the sword is in hand.
    static constexpr float SWORD_REACH_MULTIPLIER = 0.85f;
    /// Degrees above the facing direction a spear is thrown at.
    static constexpr float THROW_ANGLE_DEGREES = 5.f;

    Spearman();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// Puts the authored damage, health and block chance back (a pooled object lives many lives),
    /// runs the base Init, applies the player's "zovuvazi_spear", "zovuvazi_shield" and
    /// "zovuvazi_helmet" levels, and starts the life with the spear in hand.
    void Init(Team* team) override;
    /// Gives the spear back when its rules allow, shows the Madness effect while Zovuvazi Madness
    /// runs for the team, then the base step.
    void FixedUpdate() override;
    /// The base swing (when the unit can attack), sped to the Madness swing speed while it runs.
    void Attack() override;
    /// The blow of the current swing, once: the spear leaves the hand during a throw, else a melee hit
    /// of `attackDamage` (times the Madness factor on the player's side while it runs).
    void Hit() override;
    /// The shield: a blockable hit is stopped outright with probability `zovuvaziBlockChance` (shown
    /// as "Block"); anything else goes through the base damage pipeline.
    void Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                DAMAGE_TYPE damageType) override;
    /// The base kill; the Madness effect goes out.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// Throwing, or track 0 plays a swing before 80 % of its end. The flag is ignored.
    bool IsAttacking(bool checkIfCloseToFinishing) const override;
    /// The plain Zovuvazi of the player's side wears its skin's spear, helmet and shield by upgrade
    /// level (without a skin, the template's lists).
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;
    /// The same three slots at `level` for a preview skeleton.
    void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) override;

    // the spear throw
    /// Starts a throw: false when the unit cannot attack or its spear is already gone.
    bool ThrowSpear() override;
    /// Track 0 plays `spearThrowAnimation` before 95 % of its end.
    bool IsThrowingSpear() const;
    /// Launches the "Spear" from the weapon hand and empties the hand; the sword follows shortly.
    void SpawnSpear();
    /// Puts the sword in the weapon hand if the hand is still empty.
    void PullOutSword();
    /// The spear is back in hand at full reach.
    void ReattachSpear();
    /// The weapon hand holds the sword.
    bool IsHoldingSword() const;
    /// Whether Zovuvazi Madness runs for the unit's team.
    bool IsMadnessActive() const;

    /// Reads the base template and the spearman's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float shieldUpgradePercentagePerLevel = 0.2f;       // health growth per "zovuvazi_shield" level
    float helmetUpgradePercentagePerLevel = 0.2f;       // health growth per "zovuvazi_helmet" level
    float spearDamageUpgradePercentagePerLevel = 0.2f;  // melee damage growth per "zovuvazi_spear" level
    float blockChanceUpgradePercentargePerLevel = 0.1f; // block chance added per "zovuvazi_shield" level
    std::vector<std::string> shieldUpgrades;            // shield attachment by "zovuvazi_shield" level
    std::vector<std::string> helmetUpgrades;            // helmet attachment by "zovuvazi_helmet" level
    std::vector<std::string> spearUpgrades;             // spear attachment by "zovuvazi_spear" level
    std::string sword;                                  // weapon-slot attachment drawn after a throw
    std::string spearThrowAnimation;                    // track-0 animation of the throw
    float zovuvaziBlockChance = 0.f;                    // 0 to 1: a blockable hit is stopped outright
    float spearDamage = 200.f;                          // damage of the thrown spear
    std::vector<SlotColor> slotColors;                  // tints that set this variant apart

    // ---- live state
    float originalAttackDamage = 0.f; // authored values, saved at the first Init
    float originalMaxHealth = 0.f;
    float originalZovuvaziBlockChance = 0.f;
    engine::GameObject* madnessEffect = nullptr;         // child "MadnessEffect", when the template has one
    const engine::Attachment* spearToReattach = nullptr; // the spear taken off at the throw
    const engine::Attachment* swordToAttach = nullptr;   // `sword` of the weapon slot
    bool hasThrownSpear = false;                         // the spear is gone
    float timeSpearThrown = -std::numeric_limits<float>::infinity(); // game time of the throw

protected:
    /// A SpearmanAIController.
    std::unique_ptr<BaseAIController> CreateController() override;

private:
    /// Empties the weapon slot.
    void EmptyWeaponHand();
    void SetUpgradeSlots(engine::Skeleton& skeleton, const Torvane::Skin& skin, int spearLevel, int helmetLevel,
                         int shieldLevel);

    int weaponSlot = -1;     // skeleton slot "weapon", -1 without one
    int handBone = -1;       // bone "minerarm4", where the spear leaves the hand
    int spearNameIndex = -1; // the weapon slot's name index of the spear taken off
    int swordNameIndex = -1; // the weapon slot's name index of `sword`
    std::uint64_t pullOutSwordCallId = 0;
};

/// The spearman's controller: when allowed one throw (by Zovuvazi Madness or
/// `EnableASingleSpearThrow`), throws at a target 3 to 8 ahead in its lane; keeps its guard up on the
/// move except against archers and giants, which it charges.
class SpearmanAIController final : public BaseAIController
{
public:
    explicit SpearmanAIController(Spearman& spearman);

    /// The throw decision, then the base decision.
    void Update() override;
    /// Raises the guard when threatened and not running home; while running, only against a target
    /// that is not an ARCHER, GIANT or GIANT_BOSS.
    void UpdateBlock() override;
    /// Arms one spear throw.
    void EnableASingleSpearThrow() { canThrowASpear = true; }

    Spearman& spearman;
    bool canThrowASpear = false; // one throw is allowed
};
