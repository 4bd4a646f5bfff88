#pragma once

#include "battle/Unit.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/Math.h"
#include "units/BaseAIController.h"

#include <string>
#include <vector>

/// The Dudidari, the bowman, and the castle archers on a team's wall (`isCastleArcher`). The bow is
/// three quantities: a draw power that grows while the bow is held (`DrawBow`), an aim angle that
/// turns the bow arm (bone "bone3") toward a ballistic angle (`Aim`), and a release that launches an
/// `Arrow` at a speed proportional to the draw. The bow animations play on track 1 over the legs on
/// track 0; the draw is posed by scrubbing the first 0.46 s of the bow animation by the draw power.
class Archer final : public Unit, private engine::SkeletonPoseListener
{
public:
    /// Seconds into a bow animation where the string is let go.
    static constexpr float RELEASE_TIME = 0.575f;
    /// Seconds of a bow animation that a full draw covers.
    static constexpr float DRAW_TIME = 0.46f;

    Archer();
    Archer(const Archer& other);
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// The base Init; becomes a plain Dudidari (the castle archers set `isCastleArcher` afterwards)
    /// and hooks its bow posing into its skeleton.
    void Init(Team* team) override;
    /// The frame update of a bowman: facing (a drawing archer keeps facing its target), depth, the
    /// legs on track 0, bounds and drag.
    void Update() override;
    /// While drawing, each component is capped at `walkPower`; then the base run.
    void Run(float x, float y, bool shouldFaceDirection) override;
    /// Starts a draw: the bow animation on track 1, frozen at its start; draw power 0.
    void Attack() override;
    /// Lets the arrow go (a draw below 0.3 is cancelled instead).
    void ReleaseAttack() override;
    /// The bow's "Hit" event: the released arrow leaves the hand.
    void Hit() override;
    bool CanReceiveReflectDamage() const override { return !isCastleArcher; }
    /// Track 1 plays one of `attackAnimations`. The flag is ignored.
    bool IsAttacking(bool checkIfCloseToFinishing) const override;
    /// An archer walks while drawing: only a stun stops it.
    bool CanRun() const override { return !IsStunned(); }
    bool UpdatePlayerInterface() override { return false; }
    /// Running drag just after a run order, then stopping, then static drag.
    void UpdateDrag() override;
    /// A Dudidari's skin quiver by the "dudidari_arrow" level; a castle archer's helmet and quiver by the
    /// "castle_archer" level (the last entry for a higher level). The castle archers call it again once
    /// they have set `isCastleArcher`.
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override;
    /// Makes this archer one of its team's castle archers (its range, damage, flaming arrows and looks).
    void MakeCastleArcher() override { isCastleArcher = true; }
    /// A castle archer on the wall's front may engage; one behind it waits.
    void SetCastleArcherActivated(bool isActivated) override { isCastleArcherActivated = isActivated; }
    /// The skin's quiver at `level`, for a preview.
    void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) override;

    // the bow
    /// Grows the draw toward `power` (0 to 1), starting a draw when none is under way.
    void DrawBow(float power);
    /// The same, slowly through the first half of the pull.
    void DrawBowGradually(float power);
    /// Cancels a draw without shooting.
    void UnDrawBow();
    /// Sets the angle (degrees, positive raises the aim toward the facing) the bow arm eases toward.
    void Aim(float angle);
    bool IsAimed() const;
    bool IsBowDrawn() const { return drawPower > 0.99f; }
    bool IsDrawingBowBack() const { return IsAttacking(false) && !hasReleased; }
    bool IsReloading() const { return IsAttacking(false) && hasReleased; }
    void SetArcherDrawBack(float) { shouldDrawBow = true; }
    /// The damage of the next arrow, with the player's upgrades and the tournament archer perk.
    int GetAttackDamage() const;
    /// Launches an arrow from the weapon hand along the current aim (±10 %).
    void SpawnArrow();
    /// Eases the bow arm toward the target aim and turns "bone3" (after the animations are applied).
    void UpdateAim();
    /// Poses the draw: the bow animation at `drawPower` × 0.46 s.
    void UpdateDrawBack();

    /// Reads the base template and the bowman's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    float hipOffset = 0.f;                 // carried; nothing reads it
    float walkPower = 64.f;                // cap on each run component while drawing
    int castleArcherAttackDamage = 20;
    float castleArcherUpgradePercentagePerLevel = 0.3f;
    float archerDamageUpgradePercentagePerLevel = 0.3f;
    float range = 15.f;
    float castleArcherRange = 20.f;
    std::vector<std::string> castleArcherQuiverUpgrades;
    std::vector<std::string> castleArcherHelmentUpgrades;
    std::vector<std::string> quiverUpgrades; // carried; the skins hold the looks by level

    // ---- live state
    float currentAim = 0.f;                // degrees, on "bone3"
    float targetAim = 0.f;                 // degrees
    bool hasReleased = true;
    bool hasShot = true;
    engine::Vec2 startDrawPosition;        // carried; nothing reads it
    float drawPower = 0.f;                 // 0 to 1
    float timeReleased = 0.f;              // game time
    bool isCastleArcher = false;
    bool isCastleArcherActivated = false;
    float directionToShootArrow = 1.f;     // facing at release
    bool shouldDrawBow = false;

protected:
    /// An ArcherAIController.
    std::unique_ptr<BaseAIController> CreateController() override;
    /// Puts the "Dudidari-Hold" on track 1 whenever no draw is under way (after every frame update).
    void LateUpdate() override;
    /// Unhooks the bow posing from the skeleton while both still exist, then the base.
    void OnDestroy() override;

private:
    void OnAnimationsApplied(engine::SkeletonAnimation& animation) override;
    void DrawToward(float power, float factor);
    void PlayBow(float fromSeconds, float timeScale);

    engine::SkeletonAnimation* poseHost = nullptr; // our skeleton, whose pose we hook
    int aimBone = -1;                      // "bone3"
    int handBone = -1;                     // "minerarm4"
    bool isInEndOfGameAnimation = false;   // the last frame update handed over to the end of battle
};

/// The archer's controller: aims with the ballistic angle at its target, draws when it can reach it
/// and releases when fully drawn and aimed; walks to a firing spot in range.
class ArcherAIController final : public BaseAIController
{
public:
    explicit ArcherAIController(Archer& archer);

    /// One physics step: aim and draw, release, or move to the firing spot.
    void Update() override;
    /// The launch angle in degrees (flatter solution, negative for a downward gravity) that carries an
    /// arrow of speed `v` a distance `d` on level ground; `isAbleToHitTarget` false (angle 0) when out
    /// of reach.
    static float AimAngle(float distance, bool& isAbleToHitTarget, float v);
    /// Whether to aim at `target` (may be null): within range + 2 in x; kept for 2 s once aiming;
    /// never for a field archer in GARRISON or running home.
    bool ShouldAim(const Unit* target);
    /// Whether the pro-controlled archer backs off: within 4 of its target, or reloading within
    /// 0.9 x range; never within 3 of its own wall or without a target. False for every other archer.
    bool ShouldKite() const;
    /// `castleArcherRange` for a castle archer, else `range`.
    float GetRange() const;
    /// One step in front of the team's wall.
    float WallPositionX() const;
    /// Whether `target` (may be null) is within range in x; never for a field archer in GARRISON or
    /// running home.
    bool InAgroRange(const Unit* target, Unit& unit) override;
    /// Whether a shot now may hit `target` (may be null): in range, at least 0.8 away, in its lane;
    /// a castle archer only when activated and on its firing spot.
    bool CanAttack(const Unit* target, Unit& unit) override;
    /// The archer's firing spot: the wall for a castle archer; 3 short of the target (or where it
    /// stands when already in range), 0.9 x range away when kiting.
    engine::Vec2 GetTargetAttackSpot(const Unit& target, const Unit& unit) const override;
    /// The approach rule without a turn limit, facing the direction of travel.
    void RunToTarget(Unit& unit, engine::Vec2 point, bool adjustYEarly) override;
    /// The approach rule without a turn limit, keeping the facing (a castle archer on the wall).
    void RunToTargetCastleArcher(Unit& unit, engine::Vec2 point, bool adjustYEarly);
    /// The distance in x and in lanes (x10, measured from the archer's formation row), with no
    /// weights by kind; float maximum for a null target.
    float AiDistance(const Unit* target, const Unit& unit) const override;

    Archer& archer;
    bool isAiming = false;
    float lastNotAimingTime = 0.f;         // game time
    bool isDrawing = false;
};
