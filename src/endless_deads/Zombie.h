#pragma once

#include "battle/Unit.h"
#include "units/BaseAIController.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class Animation;
class JsonReader;
class Rigidbody2D;
} // namespace engine
class ConversionChannel;

/// The dead of Zaruduz Urizu: every kind of the enemy team on a night (ZOMBIE, ZOMBIE_RISER,
/// ZOMBIE_TANK, ZOMBIE_THROWER, ZOMBIE_RUNNER, ZOMBIE_RISER_CRAWLER, ZOMBIE_ZAD, ZOMBIE_LEADER,
/// ZOMBIE_TANK_LEADER) is this class with its own template; the flags below say what a kind does.
///
/// A zombie may rise out of the ground when it is built (`isRiser`), and its first death only
/// knocks it down: it comes back at full health as a crawler (`isAbleToCrawl`), and only a second
/// death, a head shot or a spear head shot kills it for good (and counts as a kill of the run).
/// Upright it strikes, pounces at a target about 3 ahead (`canPounce`), or, for a ranged kind
/// (`isRangedZombie`), throws guts, raises a riser (`isSummoner`) or starts a conversion that drags
/// its victim toward the horde (`isAbleToConvert`, `ConversionChannel`). Leaders shrug off stuns.
///
/// Animation sets: the upright and the crawl sets are authored lists; `Init` puts the upright ones
/// into the base unit's run, stand, attack and death lists and `SwitchToCrawl` the crawl ones.
class Zombie final : public Unit
{
public:
    /// Game time of the next walking groan, shared by every zombie; 0 means none is due (the night
    /// director arms it when a night starts).
    static inline float nextZombieWalkingNoiseTime = 0.f;
    /// Seconds a fresh crawler ignores blows while it falls (counted from `timeStartedCrawling`).
    static constexpr float CRAWL_PROTECTION_SECONDS = 1.5f;
    /// Seconds a pounce's blow stuns (with a fall).
    static constexpr float POUNCE_STUN_SECONDS = 1.5f;
    /// Seconds a defender next to a rising zombie is stunned (with a fall).
    static constexpr float RISE_STUN_SECONDS = 1.5f;

    Zombie();
    std::unique_ptr<engine::Behaviour> Clone() const override;

    // virtual operations, in slot order
    /// A new life: the base set-up, then upright, marked a zombie, the upright animation sets, a run
    /// power drawn in `baseWalkPower` ± `walkPowerVariation`, hidden for 0.1 s (so the set-up pose never
    /// shows), rising when `isRiser`, crawling at once when `isAlwaysCrawler`. Cooldowns start over.
    void Init(Team* team) override;
    /// Zombies wear no campaign upgrades: nothing.
    void SetSlotsFromCampaignData(engine::Skeleton& skeleton) override {}
    /// The base answer (dead or falling), or a pounce under way.
    bool MustRunAtFullTimeScale() const override;
    /// The pounce's push along the facing until it has hit, the shared walking groan, then the base step.
    void FixedUpdate() override;
    /// `runScalingFactor` × the run power against the mode's own reference power, so the feet keep up
    /// with the ground: 1 at `baseWalkPower` upright, 1 at `crawlPower` crawling.
    float GetRunModifier() const override;
    /// Lets go of a conversion that has ended (stamping `lastConvertEndTime`), then the base frame.
    void Update() override;
    /// A summoner waits out its summon cooldown; a zombie channelling a conversion waits; else the base.
    bool CanAttack() const override;
    /// Starts a throw (upright ranged zombies) or a random entry of the current attack set, and faces
    /// the controller's target. Nothing when it cannot attack.
    void Attack() override;
    /// The hit moment. Melee: one blow per attack (`pounceAttackDamage` and a stun with a fall in a
    /// pounce). Ranged, once per throw: a conversion when off cooldown, else a riser (summoner), else guts.
    void Hit() override;
    /// False while rising: blows struck from the grave push nobody.
    bool CanBePushed() const override { return !IsRising(); }
    /// A head shot is an ordinary hit on a crawler or a zombie immune to them; a fresh crawler ignores
    /// blows for `CRAWL_PROTECTION_SECONDS`. Then the base damage. Killing a Zad with the player's
    /// unit unlocks ENDLESS_DEAD_KILL_ZAD_WITH_USER.
    void Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                DAMAGE_TYPE damageType) override;
    /// Ends a conversion it holds. Then, crawling, by a head shot or unable to crawl: counted as a kill
    /// of the run and dies as a unit; otherwise back to full health as a crawler.
    void Kill(bool isHeadShot, int dir, bool isSpearHeadShot) override;
    /// True during a pounce; the base answer otherwise; false without a current animation.
    bool IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const override;
    /// Track 0 plays an upright or crawl attack, or the throw, before 90 %; the fall into a crawl
    /// before 90 %; the rise before 98 %; or a pounce is under way. The flag is ignored.
    bool IsAttacking(bool checkIfCloseToFinishing) const override;
    /// The base stun, with no fall while crawling; leaders ignore stuns.
    void Stun(float t, bool shouldFall) override;

    // zombie operations
    /// Enters crawl mode: the crawl animation sets, `crawlPower`, the fall into the crawl.
    void SwitchToCrawl();
    /// Knocks back the first unit of the opposing team within 1 of the zombie: `attackDamage` and a
    /// stun of `RISE_STUN_SECONDS` with a fall. At most one unit is hit.
    void KnockBackAroundRise();
    /// A conversion channel is attached and running.
    bool IsChannelingConversion() const;
    /// Starts a conversion channel on the controller's target (never a statue). Needs the cache's
    /// "ConversionChannel" effect.
    void Convert();
    /// Raises a riser through the night director (`EndlessDeads::RiserSpawn`), counting the summon.
    void SpawnRiser();
    /// Throws a "Guts" projectile from the hand "minerarm4": toward the target on the Dudidari's
    /// ballistic angle for speed 12 (45 degrees without one), the facing applied once.
    void SpawnArrow();
    /// Starts a pounce when the zombie can attack and the cooldown has passed.
    void PounceAttack();
    /// Track 0 plays a pounce before 60 % of its end.
    bool IsInPounceAttack() const;
    /// Track 0 plays `riseAnimation` before 97 % of its end.
    bool IsRising() const;
    /// Shows the skeleton again (after the 0.1 s a new life is hidden).
    void EnableRenderer();
    /// The summon cooldown now: from `summonCooldown` down to `summonMinCooldown` over
    /// `numSummonsTillMinCooldown` summons.
    float CurrentSummonCooldown() const;
    /// The kind is a leader (ZOMBIE_LEADER, ZOMBIE_TANK_LEADER): immune to stuns.
    bool IsLeader() const;

    /// Reads the base template and the zombie's own values; errors name the field.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

    // ---- template state
    std::string transitionToCrawlModeAnimation = "Zombie-Deathinto-Crawl";
    std::vector<std::string> crawlWalkAnimations{"Zombie-Crawl"};
    std::vector<std::string> crawlAttackAnimations{"Zombie-Crawler-Attack1", "Zombie-Crawler-Attack2"};
    std::vector<std::string> crawlStandAnimations{"Zombie-Stand"};
    std::vector<std::string> crawlDeathAnimations{"Zombie-Crawl-Death"};
    std::vector<std::string> normalWalkAnimations{"Zombie-Walk"};
    std::vector<std::string> normalAttackAnimations{"Zombie-Crawler-Attack1", "Zombie-Crawler-Attack2"};
    std::vector<std::string> normalStandAnimations{"Zombie-Crawl"};
    std::vector<std::string> normalDeathAnimations{"Zombie-Deathinto-Crawl"};
    bool canPounce = true;
    float pounceAttackDamage = 20.f;
    std::vector<std::string> pounceAttackAnimations{"Zombie-Pounce"};
    float POUNCE_ATTACK_COOLDOWN = 10.f; // seconds between pounces
    bool isRiser = true;
    bool isAlwaysCrawler = false;
    std::string riseAnimation = "Zombie-Rise-Up";
    float crawlPower = 20.f;    // run power while crawling
    float baseWalkPower = 60.f; // mean run power upright
    float walkPowerVariation = 5.f;
    float runScalingFactor = 1.f;
    bool isRangedZombie = false;
    std::string zombieThrowAnimation = "Zombie-Attack2";
    bool isSummoner = false;
    float summonCooldown = 5.f;    // seconds between summons at first
    float summonMinCooldown = 2.f; // seconds between summons once fully ramped
    int numSummonsTillMinCooldown = 20;
    bool isAbleToCrawl = true;
    bool isAbleToConvert = false;
    float convertCooldown = 10.f; // seconds after a conversion ends before the next
    bool isImmuneToHeadShots = false;
    float throwSpeed = 12.f; // the speed the throw is aimed for, world units per second

    // ---- live state
    bool isInCrawlMode = false;
    float timeStartedCrawling = -std::numeric_limits<float>::infinity();
    bool hasPounceHit = true; // the current pounce has landed its blow
    float lastPounceAttack = -std::numeric_limits<float>::infinity();
    float pouncePower = 5.f; // forward force per physics step during a pounce; the AI sets it
    bool hasShot = true;     // the current throw has released
    float lastSummonTime = -std::numeric_limits<float>::infinity();
    int numberOfSummons = 0;
    ConversionChannel* currentConversionChannel = nullptr; // the channel held; pooled, not owned
    float lastConvertEndTime = -std::numeric_limits<float>::infinity();

protected:
    /// A ZombieAIController.
    std::unique_ptr<BaseAIController> CreateController() override;

private:
    /// Puts the crawl (or the upright) animation sets into the base unit's lists, by swapping them with
    /// the spare lists, so a zombie falling into its crawl allocates nothing.
    void UseAnimationSets(bool crawling);

    // the set not in use now, ready to be swapped in (filled from the authored sets when read)
    std::vector<std::string> spareRunAnimations;
    std::vector<std::string> spareAttackAnimations;
    std::vector<std::string> spareStandAnimations;
    std::vector<std::string> spareDeathAnimations;
    bool areCrawlSetsInUse = false;
    int handBone = -1; // "minerarm4", found at the first Init

    // The animations the queries look for, found by name once (at the first Init), so the checks made
    // every step compare pointers instead of names. Null or empty without a skeleton.
    void FindAnimations();
    bool Plays(const engine::Animation* animation) const;
    bool PlaysOneOf(const std::vector<const engine::Animation*>& animations) const;
    std::vector<const engine::Animation*> pounceSet;
    std::vector<const engine::Animation*> attackSet; // upright and crawl attacks, the throw of a ranged kind
    const engine::Animation* riseAnimationData = nullptr;
    const engine::Animation* crawlTransitionData = nullptr;
    bool hasFoundAnimations = false;
    std::uint64_t showCallId = 0;
};

/// The dead's controller: picks a target (runners and the Zad go for archers and miners), pounces at
/// one about 3 ahead, strikes or throws when in reach, closes in when in agro range, and otherwise
/// shambles toward the player's statue. The dead never run home and never raise a guard.
class ZombieAIController final : public BaseAIController
{
public:
    explicit ZombieAIController(Zombie& zombie);

    /// One physics step: target, pounce check, attack, close in, or march on the statue.
    void Update() override;
    /// Never.
    bool NeedsToRunAway() override { return false; }
    /// Melee kinds: the base spot. Ranged kinds: 3 short of the target on their own side, or where
    /// they stand when already in range (farther than 0.9) and past their own wall. The target's y.
    engine::Vec2 GetTargetAttackSpot(const Unit& target, const Unit& unit) const override;
    /// Within 0.7 × `attackRange` (ranged) or `AGRO_RANGE` (melee) ahead; targets behind count. Never
    /// for a Zad and a barricade.
    bool InAgroRange(const Unit* target, Unit& unit) override;
    /// In reach in x (x 0.25 against a target moving away faster than 1, else x 0.8; a barricade is
    /// reached 1.5 before it) and in the lane (a summoner anywhere, a barricade always); never from
    /// behind the own wall, never a Zad at a barricade.
    bool CanAttack(const Unit* target, Unit& unit) override;
    /// The weighted distance: statues x15; runners and the Zad x20 on anything but archers and miners;
    /// else x1 on soldiers and x3 on the rest; lanes x10 from the formation row.
    float AiDistance(const Unit* target, const Unit& unit) const override;
    /// `pouncePower` = `distance` × 40.
    void SetPouncePowerFromDistance(float distance);

    Zombie& zombie;
    engine::Rigidbody2D* rigidbody2d; // the zombie's body (may be null)
};
