#pragma once

#include "battle/BattleServices.h"
#include "battle/HealthTick.h"
#include "battle/UnitType.h"
#include "platform/animation/AnimationNames.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class SkeletonHost;
class Animation;
class BoxCollider2D;
class Drawable;
class JsonReader;
class Rigidbody2D;
class Skeleton;
class TrackEntry;
struct Event;
} // namespace engine

class BaseAIController;
class HealthBar;
class Team;

/// The role group a kind stands in inside its team's formation.
enum class FormationGroup
{
    GIANTS,
    MEELEE,
    CASTERS,
    ARCHERS,
    MINERS,
    GENERALS,
};

/// A member that a copy starts empty: live state that a template never holds, so copying a template
/// (Instantiate) must not share or move it.
template <class T> struct FreshOnCopy
{
    T value{};
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) {}
    FreshOnCopy& operator=(const FreshOnCopy&) { return *this; }
};

/// Everything that stands on the battlefield and can be hurt: soldiers, workers, zombies, statues and
/// barricades. Each kind is a subclass that overrides a few of the virtual operations below; a kind
/// that differs only in numbers is a template of the base class.
///
/// A unit lives on a pooled scene object. Its life: taken from the pool (`CreateUnit`), initialised
/// (`Init`), damaged, healed and affected, killed (`Kill`: off its team, death animation), and 25 s
/// later put back in the pool (`Remove`). The same object is initialised again for its next life, so a
/// pointer kept across steps must be checked with `LifeNumber()` (see `UnitRef`).
///
/// The unit reads its skeleton through a `SkeletonHost` on its object or a child, its body through the
/// `Rigidbody2D` of its object and its shapes through its `BoxCollider2D`s, all found at the first
/// `Init`. Animation track 0 carries the whole body, track 1 the guard.
class Unit : public engine::Behaviour, private engine::AnimationListener
{
public:
    using Type = UnitType;

    /// The kind of a blow.
    enum class DAMAGE_TYPE
    {
        NORMAL = 0,
        FIRE = 1,
        CRIT = 2,
        POISON = 3,
    };

    // class-wide values
    /// Front-to-back order of kinds inside a formation group; a kind not listed sorts first (index -1).
    static constexpr std::array<Type, 24> formationOrder = {
        Type::RURIDUZUZE_GENERAL,
        Type::GIANT,
        Type::MINION,
        Type::ZOVUVAZI_DOVIREZ,
        Type::ZOVUVAZI,
        Type::RURIDUZUZE,
        Type::RURIDUZUZE_ENDLESS_DEADS,
        Type::ARCHER,
        Type::ZAVAZEZO,
        Type::ZEZAZ,
        Type::MINER,
        Type::STATUE,
        Type::GIANT_BOSS,
        Type::GIANT_LEADER,
        Type::ZOVUVAZI_GOLD,
        Type::ZOMBIE,
        Type::ZOMBIE_RISER,
        Type::ZOMBIE_TANK,
        Type::ZOMBIE_THROWER,
        Type::ZOMBIE_RUNNER,
        Type::ZOMBIE_RISER_CRAWLER,
        Type::ZOMBIE_ZAD,
        Type::ZOMBIE_LEADER,
        Type::ZOMBIE_TANK_LEADER,
    };
    /// The order in which the commander AI considers kinds to buy.
    static constexpr std::array<Type, 6> buyOrder = {Type::GIANT,      Type::ZAVAZEZO, Type::ZOVUVAZI,
                                                     Type::RURIDUZUZE, Type::ARCHER,   Type::MINER};
    /// Seconds a guard raised by `Block()` lasts.
    static constexpr float BLOCK_COOLDOWN = 0.5f;
    /// Team colours of the figures: a clear blue for the player's side, a red for the enemy's, far
    /// enough apart in lightness to stay distinct for red-green colour blindness.
    static constexpr engine::Color FRIENDLY_TEAM_COLOR = engine::Color::FromRgba8(0x2f, 0x6f, 0xd6);
    static constexpr engine::Color ENEMY_TEAM_COLOR = engine::Color::FromRgba8(0xc8, 0x32, 0x28);
    /// Room kept for projectiles stuck in a unit at once (they are its children until put away).
    static constexpr std::size_t STUCK_PROJECTILE_CAPACITY = 32;
    /// Skeleton slot names of the equipment.
    static constexpr std::string_view SLOT_ARROW = "Arrow1";
    static constexpr std::string_view SLOT_QUIVER = "Quiver1";
    static constexpr std::string_view SLOT_BAG = "bag";
    static constexpr std::string_view SLOT_WEAPON = "weapon";
    static constexpr std::string_view SLOT_HELMET = "helm";
    /// Health per second regained by a team's controlled unit.
    static inline float healthRegenPerSecondWhenUserControlled = 2.f;
    /// Seconds between two regeneration ticks.
    static inline float healthRegenTimePeriod = 5.f;
    /// Game time of the last regeneration tick: one value for every unit, so at most one controlled
    /// unit regenerates per period. The battle driver zeroes it when a battle starts.
    static inline float lastHealthRegenTime = 0.f;

    // class constants
    static constexpr float SKIN_STUN_REDUCTION = 0.2f;
    static constexpr float USER_CONTROLLED_SPEED = 1.3f;
    static constexpr float USER_CONTROLLED_EXTRA_SPEED = 1.3f;
    static constexpr float USER_CONTROLLED_ATTACK_SPEED = 1.3f;
    static constexpr float BONUS_TO_ZOMBIE_RATIO = 1.3f;
    static constexpr float LIFESTEAL_RATIO = 0.1f;
    static constexpr int USER_CONTROLLED_SPLASH_HIT_LIMIT = 4;
    static constexpr float USER_CONTROLLED_SPLASH_RANGE = 1.0f;
    static constexpr float USER_CONTROLLED_SPLASH_MODIFIER = 0.2f;
    static constexpr float SKIN_DAMAGE_REFLECT = 0.2f;
    static constexpr float BURN_PERIOD = 10.f;
    static constexpr float BURN_AMOUNT_PER_SECOND = 8.f;
    static constexpr float BURN_TIMES_PER_SECOND = 0.25f;
    static constexpr float LEAF_BUILD_COST_DESCREASE = 0.9f;
    static constexpr float SLOW_TIME_PERIOD = 1.0f;
    static constexpr float SLOW_TIMESCALE = 0.5f; // declared; the slow itself uses GetSlowTimeScale()
    static constexpr float FREEZE_TIME_PERIOD = 1.3f;
    static constexpr float FREEZE_TIMESCALE = 0.f;

    Unit();
    Unit(const Unit& other);
    Unit& operator=(const Unit&) = delete;
    ~Unit() override;

    std::unique_ptr<engine::Behaviour> Clone() const override;

    /// How a blow's floating number is drawn: FIRE, CRIT and POISON keep their look, the rest NORMAL.
    static HealthTick::DisplayType DisplayTypeFromDamageType(DAMAGE_TYPE damageType);

    // creation and cost
    /// An active pooled instance of that kind (`AssetCache::GetUnit`), not yet initialised. The caller
    /// places and initialises it. Precondition: the kind has a template.
    static Unit* CreateUnit(Type unitType);
    /// The kind's template unit (its authored values), or null when there is no template of that kind.
    static Unit* GetUnitData(Type unitType);
    /// The gold price: `cost`, with the equipped skin's discount and the tournament giant perk for the
    /// player's side, rounded to the nearest integer.
    int GetCost(bool isOwnedByUser) const;
    /// Stores the per-unit health and damage factors (level overrides).
    void SetMultipliers(float healthMutliplier, float damageMultiplier);

    // virtual operations, in slot order
    /// Mining at a gold mine; nothing in the base.
    virtual void Mine() {}
    /// Starts a new life on `team` (null for a barricade): full health, a fresh controller, enabled.
    virtual void Init(Team* team);
    /// The skeleton back to its set-up pose.
    virtual void SetToSetupPose();
    /// Makes the health bar over the unit (hidden).
    virtual void CreateHealthBar();
    /// Puts the authored equipment attachments on the skeleton.
    virtual void SetSlots(engine::Skeleton& skeleton);
    /// Shows `attachment` on `slot`; an empty name does nothing; a missing one is logged and skipped.
    virtual void SetSlot(engine::Skeleton& skeleton, std::string_view slot, std::string_view attachment);
    /// The level's equipment for this unit (`Level.UnitOverrides`: its members `slot_arrow`,
    /// `slot_helm`, `slot_weapon`, `slot_bag` and `slot_quiver`) put on the skeleton like SetSlots.
    template <class Overrides> void SetCustomSlots(engine::Skeleton& skeleton, const Overrides& overrides)
    {
        SetSlot(skeleton, SLOT_ARROW, overrides.slot_arrow);
        SetSlot(skeleton, SLOT_HELMET, overrides.slot_helm);
        SetSlot(skeleton, SLOT_WEAPON, overrides.slot_weapon);
        SetSlot(skeleton, SLOT_BAG, overrides.slot_bag);
        SetSlot(skeleton, SLOT_QUIVER, overrides.slot_quiver);
    }
    /// The same for skeletons drawn in menus, without the log.
    void SetSlotForMenu(engine::Skeleton& skeleton, std::string_view slot, std::string_view attachment);
    /// Dead or falling units animate at full speed whatever slows them.
    virtual bool MustRunAtFullTimeScale() const;
    /// The physics step: status effects, castle exit, walls, barricades, healing (only with a team).
    void FixedUpdate() override;
    /// Poisons the unit: `amount` damage every `poisonTimePeriod` until cured.
    virtual void Poison(int amount);
    /// Keeps the health bar in step with the health (each frame).
    virtual void UpdateHealthBar();
    /// Time scale of the run animation.
    virtual float GetRunModifier() const { return runModifier; }
    /// The frame update: guard layer, facing, depth, locomotion animations, drag, life steal.
    void Update() override;
    /// Chooses the body's drag from what the unit is doing.
    virtual void UpdateDrag();
    /// Orders a run by a force of (x, y); ignored while being reaped.
    virtual void Run(float x, float y, bool shouldFaceDirection);
    /// Whether an attack may start now.
    virtual bool CanAttack() const;
    /// Starts an attack animation on track 0.
    virtual void Attack();
    /// Lets go of a held attack; nothing in the base.
    virtual void ReleaseAttack() {}
    /// Whether a blow now meets a raised guard (track 1 plays a block animation).
    virtual bool CanBlockAttack() const;
    /// Lands the current attack (the "Hit" event), once per attack.
    virtual void Hit();
    /// Deals `damage` to the target in reach and knocks it back. Returns the unit hit, or null.
    virtual Unit* HitWithDamage(float damage);
    /// Deals `amount` to up to 4 other enemies around `position` and barricades near this unit.
    virtual void SplashDamage(engine::Vec3 position, float amount, Unit* targetHit);
    /// Whether this unit's blows knock their target back.
    virtual bool CanBePushed() const { return true; }
    /// Whether a reflecting skin may hurt this unit back.
    virtual bool CanReceiveReflectDamage() const { return true; }
    /// The damage pipeline. `direction` is the blow's travel (+1 or -1); `inflictor` may be null.
    virtual void Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                        DAMAGE_TYPE damageType);
    /// Freezes the unit for `FREEZE_TIME_PERIOD` seconds.
    virtual void Freeze();
    /// Slows the unit's animation for `SLOW_TIME_PERIOD` seconds.
    virtual void Slow();
    /// Advances a running slow (each physics step).
    virtual void UpdateSlow();
    /// Animation speed while slowed.
    virtual float GetSlowTimeScale() const { return 0.75f; }
    /// Sets the unit burning: three ticks of 32 fire damage over 10 s.
    virtual void Burn();
    /// Ends the life: off the team, death sound and animation; put back in the pool 25 s later.
    /// `dir` is the blow's travel.
    virtual void Kill(bool isHeadShot, int dir, bool isSpearHeadShot);
    /// Mid-swing: the unit may not turn.
    virtual bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const;
    /// Track 0 plays an attack not yet past 95 % (85 % when `checkIfCloseToFinishing`).
    virtual bool IsAttacking(bool checkIfCloseToFinishing) const;
    /// Track 0 plays an attack-while-blocking animation that has not ended.
    virtual bool IsAttackingWhileBlocking() const;
    /// Whether the unit may run now.
    virtual bool CanRun() const;
    /// Player-interface hook of the archer; false in the base.
    virtual bool UpdatePlayerInterface() { return false; }
    /// Stuns for `t` seconds (a fifth with a stun-reducing skin); with `shouldFall` plays a fall.
    virtual void Stun(float t, bool shouldFall);
    /// Campaign upgrades shown on the skeleton; nothing in the base.
    virtual void SetSlotsFromCampaignData(engine::Skeleton& skeleton) {}
    /// Skin-select screen attachments; nothing in the base.
    virtual void SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level) {}
    /// Makes this unit one of its team's castle archers (the archer's looks, range and damage for the
    /// wall). Nothing in the base: only archers man the wall.
    virtual void MakeCastleArcher() {}
    /// A castle archer on the wall's front may engage (true) or waits behind the wall (false).
    /// Nothing in the base.
    virtual void SetCastleArcherActivated(bool isActivated) {}

    // direct control: the special moves the player's controls call through the base, so the control
    // sets need not know every kind's class
    /// Starts a spear throw; true when one started. The spear-thrower overrides it; false in the base.
    virtual bool ThrowSpear() { return false; }
    /// Casts the mage's summon when it is ready. Nothing in the base.
    virtual void CastSummon() {}
    /// Readiness of the mage's stun blast, 0 (just cast) to 1 (ready). 1 in the base.
    virtual float StunCooldown() const { return 1.f; }
    /// Readiness of the mage's summon, 0 (just cast) to 1 (ready). 1 in the base.
    virtual float SummonCooldown() const { return 1.f; }

    // health
    /// Heals `amount` (nothing for 0), capped at full; `canCure` also ends poison.
    void Heal(int amount, bool canCure = false, bool isLifeSteal = false);
    /// Adds health stolen by this unit's hits, healed on its next frame.
    void AddLifeSteal(int amount) { lifeStealed += amount; }
    /// Heals the stolen health, then zeroes it.
    void ApplyLifeSteal();
    /// Puts the unit back in its pool now.
    void Remove();
    /// Ends the life at once without a death: no sound, no animation.
    void RemoveWithoutKilling();
    /// Empties the weapon-trail slot.
    void RemoveTheSwoosh();

    // commands
    /// The run itself, without the reaping check.
    void BaseRun(float x, float y, bool shouldFaceDirection);
    /// Turns to `direction` (+1 or -1) unless mid-swing.
    void FaceDirection(int direction);
    /// Raises the guard for `BLOCK_COOLDOWN` seconds.
    void Block();
    /// Notes that an attack was just blocked.
    void BlockAttack();
    /// Orders the unit to shelter behind its wall, or lifts the order.
    void Garrison() { isGarrisoned = true; }
    void UnGarrison() { isGarrisoned = false; }
    /// Moves the unit and puts its draw depth at its y.
    void SetPosition(engine::Vec3 position);
    /// The player has just selected this unit.
    void SelectedUnit();
    /// Shows or hides the selection star.
    void SetStar(bool isSelected);
    /// Puts away the arrows stuck in the unit: an arrow that sticks becomes a child object tagged
    /// "Arrow" of the unit it hit; putting it away deactivates it, which returns it to its pool.
    void RemoveAllArrows();
    /// Empties the upgrade equipment names (not the bag).
    void ResetUpgradeSlots();
    /// Plays `animation` on `track` with the rules of the game: see the .cpp. Returns the new or
    /// queued entry (owned by the animation state), or null when nothing changed.
    engine::TrackEntry* PlayAnimation(std::string_view animation, bool loop, float timeScale, int track,
                                      bool playAfter);
    /// Handles the end of the battle (run home, cheer, stand still); true when it took over the frame.
    bool EndOfGameAnimationUpdate();
    /// Keeps the unit in the depth band, switches its shapes off and updates its drag.
    void PhysicsDragAndBounds();
    /// The enemy (or barricade) a blow now would land on, or null.
    Unit* FindTargetHit();

    // queries
    bool IsDead() const { return health <= 0.f; }
    bool IsStunned() const;
    bool IsPoisoned() const { return poisonPerPeriod > 0; }
    bool IsBurnt() const;
    bool IsSlowed() const { return hasBeenSlowed; }
    bool IsFrozen() const { return hasBeenFrozen; }
    bool IsBeingDamaged() const;
    /// Sheltering behind its own wall under a garrison order (never the player's unit).
    bool IsGarrisoned() const;
    bool IsMilitaryUnit() const { return IsMilitaryUnitType(type); }
    bool IsZombie() const { return isZombie; }
    bool IsBeingReaped() const { return isBeingReaped; }
    /// `currentSkin` when set, else the skin equipped for `prefabType`, else no skin.
    const Torvane::Skin& GetCurrentSkin() const;
    const std::vector<std::string>& StandAnimations() const { return standAnimations; }
    const std::vector<std::string>& DeathAnimations() const { return deathAnimations; }
    const std::vector<std::string>& IdleAnimations() const { return idleAnimations; }
    bool IsBlocking() const;
    bool IsRunning() const;
    bool IsInStandAnimation() const;
    bool IsInUnitSelectAnimation() const;
    bool IsInBlockAnimation() const;
    bool IsInBlockTransition() const;
    bool IsInIdle() const;
    bool IsFalling() const;
    /// This unit is the one the player controls.
    bool IsPlayerUnit() const;
    /// This unit is its team's controlled unit.
    bool IsTeamControlledUnit() const;
    /// Counts the lives of this object: changes at every `Init`, so a kept pointer whose number
    /// changed points at a new unit.
    std::uint32_t LifeNumber() const { return lifeNumber; }

    // parts found at the first Init (null before, or when the object has none)
    engine::Rigidbody2D* Body() const { return body; }
    engine::BoxCollider2D* BoxCollider() const { return boxCollider; }
    engine::SkeletonHost* GetSkeletonHost() const { return skeletonAnimation; }
    engine::Skeleton* GetSkeleton() const { return cachedSkeleton.value ? cachedSkeleton.value : FindSkeleton(); }
    engine::AnimationState* GetAnimationState() const
    {
        return cachedState.value ? cachedState.value : FindAnimationState();
    }
    HealthBar* GetHealthBar() const { return healthBar; }
    /// The unit's picture (its skeleton's or its own renderer), or null.
    engine::Drawable* GetRenderer() const { return renderer; }
    /// The box shape's world rectangle computed from the object's transform (not from the physics
    /// shape, which follows a move only at the next physics step); a point at the unit's position
    /// without a box.
    engine::WorldRect BoxBoundsFromTransform() const;
    /// The world rectangle the unit's picture covers: its renderer's bounds, else its box shape's,
    /// else a point at its position.
    engine::WorldRect RendererBounds() const;
    engine::Vec3 Position() const { return ObjectTransform().Position(); }

    /// Reads the authored values of a unit template; errors name the file and field.
    void ReadTemplate(engine::JsonReader& reader);
    /// The template factory for the plain unit kind.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- identity and ownership
    int id = -1;                        // battle-unique number from Team::BuildUnit
    Type type = Type::RURIDUZUZE;       // the unit's kind
    Type prefabType = Type::RURIDUZUZE; // kind of its template: cache key and skin key
    Team* team = nullptr;               // owning team; null for a barricade
    BaseAIController* ai = nullptr;     // per-unit controller, made by Init; owned below
    FormationGroup formationGroup = FormationGroup::MEELEE;
    bool isZombie = false;
    bool hasInited = false; // the one-time part of Init has run (survives pooling)
    int cost = 0;           // gold
    int buildTime = 0;      // seconds
    int population = 1;

    // ---- health and combat
    float health = 100.f;
    float maxHealth = 100.f;
    float attackDamage = 50.f;
    float attackPushPower = 5000.f;
    float attackRange = 1.5f;
    float attackRangeSecondLine = 1.5f;
    float attackRangeMultiplier = 1.f;
    float headShotBonusDamage = 30.f;
    float userControlledDamageMultiplier = 2.f;
    float healthMutliplier = 1.f;
    float damageMultiplier = 1.f;
    float blockChance = 1.f;                   // carried; nothing reads it
    float blockResetInterval = 0.f;            // carried; nothing reads it
    float blockTime = 0.f;                     // game time the guard was last raised
    float lastBlockTime = 0.f;                 // game time an attack was last blocked
    bool hasHit = true;                        // the current attack has landed
    std::vector<Unit*> targetsToHitWithSplash; // scratch list, cleared after each use
    float lastDamagedTime = 0.f;
    float lastHealthChange = 0.f;
    float healthBarShowTimeAfterChange = 5.f; // seconds
    float healthPercentageToSkirmishUntil = 0.8f;
    int lifeStealed = 0; // stolen health waiting to be healed

    // ---- status effects (game-time stamps)
    float burnStartTime = -std::numeric_limits<float>::infinity();
    float burnLastBurn = -std::numeric_limits<float>::infinity();
    float slowStartTime = -std::numeric_limits<float>::infinity();
    bool hasBeenSlowed = false;
    float freezeStartTime = -std::numeric_limits<float>::infinity();
    bool hasBeenFrozen = false;
    float freezeTimeScale = 0.f; // animation speed while freezing
    float timeStunnedTill = 0.f;
    int poisonPerPeriod = 0;      // > 0: poisoned
    float poisonTimePeriod = 2.f; // seconds
    float lastPoisonTime = 0.f;
    bool isBeingReaped = false; // pulled by a zombie's conversion channel

    // ---- garrison
    bool isGarrisoned = false;
    float garrisonHealRatePerSecond = 4.f;
    float garrisonTimePeriod = 2.f; // seconds
    float lastGarrisonHealthTime = 0.f;

    // ---- movement
    int directionFacing = 1;
    int intendedRunDirection = 1;
    float runPower = 50.f;    // newtons
    float runModifier = 1.7f; // run animation time scale
    float stoppingDrag = 5.f; // per second
    float runningDrag = 1.f;
    float blockingDrag = 0.f;
    float staticDrag = 10.f;
    float lastRunCommand = 0.f; // game time of the last run order

    // ---- animation
    engine::AnimationNames runAnimations;
    engine::AnimationNames runWhileBlockingAnimations;
    engine::AnimationNames standAnimations;
    engine::AnimationNames standWhileBlockingAnimations;
    engine::AnimationNames attackAnimations;
    engine::AnimationNames attackAnimationsSecondLine;
    engine::AnimationNames attackWhileBlockingAnimations;
    engine::AnimationNames deathAnimations;
    engine::AnimationNames headShotDeathAnimations{"Death-Headshot"};
    std::string headShotFrontDeathAnimation = "Death-Headshot-Forward";
    engine::AnimationNames headShotSpearDeathAnimations{"Death-Headshot-Zovuvazi-Spear", "Death-Headshot-Spear"};
    std::string headShotSpearFrontDeathAnimation = "Death-Headshot-Forward-Spear";
    engine::AnimationNames blockAnimations;
    engine::AnimationNames idleAnimations;
    engine::AnimationNames fallAnimations;
    float lastIdleAnimationPlayTime = 0.f;
    float idleAnimationChance = 0.0001f;
    float idleAnimationGapTime = 8.f; // seconds
    std::string unitSelectedAnimation = "Control-Unit1";
    std::string neutralAnimationAfterBlocking; // empty: the guard layer just clears
    engine::Vec3 originalScale{1.f, 1.f, 1.f}; // skeleton object's scale at the first Init

    // ---- looks
    std::string skin;                           // skeleton skin for the friendly team
    std::string enemySkin;                      // skeleton skin for the enemy team
    const Torvane::Skin* currentSkin = nullptr; // perks worn this life; null: unset
    std::string slot_helm;
    std::string slot_weapon;
    std::string slot_arrow1;
    std::string slot_bag;
    std::string slot_quiver;
    int starSlot = -1;   // skeleton slot "root", -1 when absent
    int swooshSlot = -1; // skeleton slot "Swoosh", -1 when absent
    HealthBar* healthBar = nullptr;
    float healthBarHeadOffset = 0.08f;

    // ---- sounds
    std::string spawnSound = "Spawn";
    std::string deathSound = "Death";
    std::string headShotDeathSound;
    std::string painSound = "Pain";
    std::string impactSound = "ImpactGeneric";
    std::string strikeSound = "StrikeGeneric";
    std::string blockSound = "BlockGeneric";

    // ---- carried, not read
    bool hasRunUpdate = false;
    float runUpdate = 0.f;
    float lastDirectionChangeTime = 0.f;

protected:
    /// The part of a new life that every unit needs, for the fixtures that replace `Init` entirely
    /// (statues, barricades): finds the parts once, counts a new life, stores the team (may be null)
    /// and takes ownership of `controller`.
    void BeginFixtureLife(Team* newTeam, std::unique_ptr<BaseAIController> controller);
    /// Shows a statue's or barricade's picture and makes its health bar, both at the object's depth
    /// (the bar just in front).
    void ShowFixturePicture();
    /// Makes this kind's controller; the base makes a plain BaseAIController. Called by Init.
    virtual std::unique_ptr<BaseAIController> CreateController();
    /// The burn, freeze and poison ticks of the physics step.
    void UpdateBurn();
    void UpdateFreeze();
    void UpdatePoison();
    void UpdateRegenerationAndShelter();
    /// The guard layer on track 1 (frame update).
    void UpdateGuardLayer();
    /// Locomotion animations on track 0 (frame update).
    void UpdateLocomotion();
    /// A random entry of a run or stand list, with the blocking variant when it applies; null when empty.
    const std::string* ChooseRunAnimation() const;
    const std::string* ChooseStandAnimation() const;
    /// The animation playing on a track, or null.
    const engine::TrackEntry* Current(int track) const;
    /// Track `track` plays one of `names`.
    bool TrackPlaysOneOf(int track, const engine::AnimationNames& names) const;
    bool TrackPlaysOneOf(int track, const std::vector<std::string>& names) const;
    bool TrackPlays(int track, std::string_view name) const;
    /// Plays a sound through the battle services.
    void PlaySoundAt(std::string_view sound, float volume, int priority, BattleServices::MIXER_GROUP group,
                     bool onlyIfOnScreen = false) const;
    /// Takes an effect from the pool at a position; null when the scene has no such effect.
    engine::GameObject* TakeEffect(std::string_view effectName, engine::Vec3 position) const;
    /// Sets the body's drag (nothing without a body).
    void SetDrag(float dragPerSecond);
    float Speed() const;
    float AnimationTimeScale() const;
    void SetAnimationTimeScale(float scale);
    /// The mirrored state of the skeleton (true when facing -1).
    bool IsSkeletonFlipped() const;

    // engine entry points
    void Start() override;
    void OnDestroy() override;

private:
    void OnEvent(const engine::TrackEntry& entry, const engine::Event& event) override;
    void FindParts();
    void BuildRunWithOnlyArms();
    void ChooseDeathAnimation(bool isHeadShot, int dir, bool isSpearHeadShot);
    void CancelPendingRemoval();
    /// Looks only (none with a headless battle): the struck figure flashes pale for a moment; a
    /// dead one darkens, lies still and fades out before it is put away.
    void FlashHit();
    void StartBodyFade();
    /// A floating number over the unit, or the amount added to its last one while that is young.
    void ShowHealthTick(engine::Vec3 position, int amount, HealthTick::DisplayType type, int direction);

    // ---- live state, not copied from a template
    engine::Rigidbody2D* body = nullptr;
    engine::BoxCollider2D* collider = nullptr;    // the first 2D shape
    engine::BoxCollider2D* boxCollider = nullptr; // the box shape used for placing the bar
    engine::SkeletonHost* skeletonAnimation = nullptr;
    engine::Drawable* renderer = nullptr; // the skeleton's renderer, when one exists
    // The host's skeleton and state, asked for many times a frame: kept once the host has them
    // (they live as long as the host).
    mutable FreshOnCopy<engine::Skeleton*> cachedSkeleton;
    mutable FreshOnCopy<engine::AnimationState*> cachedState;
    engine::Skeleton* FindSkeleton() const;
    engine::AnimationState* FindAnimationState() const;
    FreshOnCopy<std::unique_ptr<BaseAIController>> ownedController;
    FreshOnCopy<std::unique_ptr<engine::Animation>> basicRunWithOnlyArms;
    std::uint32_t lifeNumber = 0;
    std::uint64_t swooshCallId = 0;
    std::uint64_t removeCallId = 0;
    std::uint64_t hitFlashTweenId = 0;
    HealthTick* lastHealthTick = nullptr; // its last floating number (pooled: checked before use)
    std::uint64_t bodyFadeTweenId = 0;
    bool isListening = false;
};

/// A pointer to a unit for one of its lives. It reads as null once that unit has died or its object
/// has been given a new life from the pool, so a kept target never turns into a stranger.
class UnitRef
{
public:
    UnitRef() = default;
    UnitRef(Unit* u) : unit(u), life(u ? u->LifeNumber() : 0) {}
    /// The unit while it is the same life and alive, else null.
    Unit* Get() const { return unit && unit->LifeNumber() == life && !unit->IsDead() ? unit : nullptr; }
    /// The unit of that life even when dead (for its corpse), else null.
    Unit* GetEvenIfDead() const { return unit && unit->LifeNumber() == life ? unit : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    Unit* unit = nullptr;
    std::uint32_t life = 0;
};

/// Registers the battle's behaviour kinds with the template loader ("Unit", "HealthBar",
/// "HealthTick", "Statue", "MainStatue", "StatueDeath", "Barricade", and the unit kinds "Swordman",
/// "Miner", "Archer" with "Mine" and "Arrow", "Zavazezo", "Minion", "Healer", the dead's "Zombie" and
/// "ConversionChannel", and the night's "NightVeil", "StarField" and "Spin"). Safe to call more than
/// once.
void RegisterBattleBehaviours();
