/*
 * Drives the dead in battle: a unit with an upright and a crawling life, and the controller that
 * steers it. Each controller update picks a target, may start a pounce, then either attacks or
 * walks. Starting an attack only plays an animation and clears the flags that mark its blow as
 * spent; `Hit` later deals the blow or releases the throw and sets them again. What a zombie is
 * doing is read back from the animation on the body track, so the pointers gathered by
 * `FindAnimations` must be there before those queries can answer. `Init` resets this state for
 * every new life, and `FromJson` fills the settings it starts from.
 */
#include "endless_deads/Zombie.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "endless_deads/ConversionChannel.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "platform/physics/Physics2D.h"
#include "units/Archer.h"
#include "units/Arrow.h"
#include "units/KindSupport.h"

#include <algorithm>
#include <cmath>

// Attack cycles. A melee zombie's attack animation lands one blow at its "Hit"; a pounce is an attack
// animation of its own (`pounceAttackAnimations`) whose "Hit" comes before 60 % of it: until then every
// physics step pushes the body along the facing by `pouncePower` (the controller sets it from the
// distance it leaps), at running drag. A ranged zombie's throw is `zombieThrowAnimation`; its "Hit"
// releases once: a conversion when it may convert, a riser when it summons, guts otherwise.
//
// Two lives. The first death of a zombie that can crawl is not a death: it falls into the crawl at
// full health and goes on with the crawl animation sets, slower. The second death (or a head shot, or
// a spear through the head) is final and counts as a kill of the run.

using engine::Vec2;
using engine::Vec3;
using kinds::Now;
using kinds::SignOf;
using kinds::TRACK_BODY;

namespace
{
// The result points into `list`, so it is usable only while the list is left alone. Null for an
// empty list lets the caller skip the animation.
const std::string* RandomEntry(const std::vector<std::string>& list)
{
    if (list.empty())
        return nullptr;
    return &list[static_cast<std::size_t>(engine::Random::Game().Range(0, static_cast<int>(list.size())))];
}

// With an animation that ends at 2 s and a fraction of 0.6, this holds until 1.2 s.
bool IsBefore(const engine::TrackEntry& entry, float fraction)
{
    return entry.AnimationTime() < fraction * entry.AnimationEnd();
}

float VelocityX(const Unit& u)
{
    return u.Body() ? u.Body()->Velocity().x : 0.f;
}

constexpr float POUNCE_REACH = 3.f;      // how far ahead a pounce aims
constexpr float POUNCE_TOLERANCE = 0.5f; // how close to that point the attack spot must be
constexpr float POUNCE_LANE = 0.3f;      // how close in y the target must be
constexpr float POUNCE_POWER_PER_UNIT = 40.f;
constexpr float TARGET_LEAD_SECONDS = 1.2f;
constexpr float KNOCK_BACK_RADIUS = 1.f;
constexpr float WALKING_NOISE_GAP = 20.f; // the longest wait between two groans
} // namespace

Zombie::Zombie() = default;

std::unique_ptr<engine::Behaviour> Zombie::Clone() const
{
    return std::make_unique<Zombie>(*this);
}

std::unique_ptr<BaseAIController> Zombie::CreateController()
{
    return std::make_unique<ZombieAIController>(*this);
}

// ---- life

void Zombie::Init(Team* newTeam)
{
    Unit::Init(newTeam);
    // The search appends to its sets, so it runs once and not at every new life.
    if (!hasFoundAnimations)
        FindAnimations();
    isInCrawlMode = false;
    isZombie = true;
    // A former life may have ended in the crawl with the lists swapped; this brings the upright
    // ones back.
    UseAnimationSets(false);
    SetAnimationTimeScale(1.f);
    hasBeenFrozen = false;
    hasBeenSlowed = false;
    // Minus infinity makes the time elapsed since then infinite, so no cooldown or protection
    // holds at the start of a life.
    freezeStartTime = -std::numeric_limits<float>::infinity();
    slowStartTime = -std::numeric_limits<float>::infinity();
    // For a draw from 0 to 1 the power lies within the variation on either side of the base: base
    // 100, variation 20 and a draw of 0.25 give 100 - 20 + 10 = 90.
    runPower = baseWalkPower - walkPowerVariation + 2.f * walkPowerVariation * engine::Random::Game().Value();
    // A fresh life: cooldowns start over, nothing is held or under way.
    timeStartedCrawling = -std::numeric_limits<float>::infinity();
    lastPounceAttack = -std::numeric_limits<float>::infinity();
    lastSummonTime = -std::numeric_limits<float>::infinity();
    lastConvertEndTime = -std::numeric_limits<float>::infinity();
    currentConversionChannel = nullptr;
    // Both flags start as spent: `FixedUpdate` does not push and a ranged `Hit` releases nothing
    // until an attack clears them.
    hasPounceHit = true;
    hasShot = true;
    numberOfSummons = 0;
    // The first frame would show the set-up pose before the first animation is applied.
    if (engine::Drawable* picture = GetRenderer())
        picture->SetEnabled(false);
    // A call still waiting from a former life would show the picture too early, so it is cancelled
    // before the new one is made.
    engine::Scheduler::Cancel(showCallId);
    showCallId = engine::Scheduler::Invoke(&Object(), 0.1f,
                                           [this]
                                           {
                                               showCallId = 0;
                                               EnableRenderer();
                                           });
    if (isRiser)
        PlayAnimation(riseAnimation, false, 1.f, TRACK_BODY, false);
    // Must come after the resets above, since it sets the crawl's start time, run power and
    // animation sets anew. Its transition is also played after the rise, on the same track.
    if (isAlwaysCrawler)
        SwitchToCrawl();
}

// Resolves animation names to pointers once, so that the queries below compare pointers and not
// strings. Names the skeleton lacks are left out of the sets. Upright and crawling attacks share
// `attackSet`, which therefore needs no change when the zombie falls.
void Zombie::FindAnimations()
{
    // Set before the skeleton is checked, so a zombie without one is not searched again; its sets
    // stay empty and the queries answer false.
    hasFoundAnimations = true;
    const engine::Skeleton* skeleton = GetSkeleton();
    if (!skeleton)
        return;
    const engine::SkeletonData& data = skeleton->Data();
    handBone = data.FindBoneIndex("minerarm4");
    auto add = [&data](std::vector<const engine::Animation*>& into, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            if (const engine::Animation* animation = data.FindAnimation(name))
                into.push_back(animation);
    };
    add(pounceSet, pounceAttackAnimations);
    add(attackSet, normalAttackAnimations);
    add(attackSet, crawlAttackAnimations);
    if (isRangedZombie)
        add(attackSet, {zombieThrowAnimation});
    riseAnimationData = data.FindAnimation(riseAnimation);
    crawlTransitionData = data.FindAnimation(transitionToCrawlModeAnimation);
}

// The null test matters: an animation missing from the skeleton must count as not playing.
bool Zombie::Plays(const engine::Animation* animation) const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return animation && entry && &entry->GetAnimation() == animation;
}

bool Zombie::PlaysOneOf(const std::vector<const engine::Animation*>& animations) const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry)
        return false;
    const engine::Animation* playing = &entry->GetAnimation();
    return std::find(animations.begin(), animations.end(), playing) != animations.end();
}

// The active and the spare lists change places, so each call undoes the one before. The early
// return keeps a repeated request from swapping the wrong sets in.
void Zombie::UseAnimationSets(bool crawling)
{
    if (crawling == areCrawlSetsInUse)
        return;
    runAnimations.swap(spareRunAnimations);
    attackAnimations.swap(spareAttackAnimations);
    standAnimations.swap(spareStandAnimations);
    deathAnimations.swap(spareDeathAnimations);
    areCrawlSetsInUse = crawling;
}

void Zombie::EnableRenderer()
{
    if (engine::Drawable* picture = GetRenderer())
        picture->SetEnabled(true);
}

// Starts the time of protection that `Damage` checks. With `runPower` equal to `crawlPower`,
// `GetRunModifier` comes to the plain `runScalingFactor`, without the variation of the upright
// walk.
void Zombie::SwitchToCrawl()
{
    isInCrawlMode = true;
    timeStartedCrawling = Now();
    UseAnimationSets(true);
    runPower = crawlPower;
    PlayAnimation(transitionToCrawlModeAnimation, false, 1.f, TRACK_BODY, false);
}

void Zombie::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    // Either death breaks off a running conversion, the fall into the crawl included. The cooldown
    // counts from this moment, as it does in `Update` for a channel that ends by itself.
    if (currentConversionChannel)
    {
        currentConversionChannel->ChannelFinish();
        currentConversionChannel = nullptr;
        lastConvertEndTime = Now();
    }
    if (isInCrawlMode || isHeadShot || isSpearHeadShot || !isAbleToCrawl)
    {
        // Only this branch counts the kill and goes on to the base class, so a zombie that falls
        // into its crawl is not counted for it.
        EndlessDeadsData::CountZombieKill(prefabType);
        Unit::Kill(isHeadShot, dir, isSpearHeadShot);
        return;
    }
    health = maxHealth;
    SwitchToCrawl();
}

// ---- damage and stuns

void Zombie::Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                    DAMAGE_TYPE damageType)
{
    // `Kill` takes a head shot as final, so the flag is dropped here to let an immune zombie still
    // have its crawl. The damage itself is passed on.
    if (isHeadShot && (isInCrawlMode || isImmuneToHeadShots))
        isHeadShot = false;
    // A zombie falling into its crawl is not cut down again before it is on the ground.
    if (Now() - timeStartedCrawling < CRAWL_PROTECTION_SECONDS)
        return;
    Unit::Damage(amount, direction, inflictor, isHeadShot, isBlockable, damageType);
    // Asked after the base class has applied the blow, so that `IsDead` includes its effect. The
    // inflictor may be null.
    if (IsDead() && prefabType == Type::ZOMBIE_ZAD && inflictor && inflictor->IsPlayerUnit())
        GetBattleServices().UnlockAchievement("ENDLESS_DEAD_KILL_ZAD_WITH_USER");
}

bool Zombie::IsLeader() const
{
    return type == Type::ZOMBIE_LEADER || type == Type::ZOMBIE_TANK_LEADER;
}

// Leaders shrug off the whole stun, not just the fall.
void Zombie::Stun(float t, bool shouldFall)
{
    if (IsLeader())
        return;
    // A crawler is on the ground already: a fall would stand it up for a moment.
    Unit::Stun(t, shouldFall && !isInCrawlMode);
}

// ---- the step and the frame

bool Zombie::MustRunAtFullTimeScale() const
{
    return Unit::MustRunAtFullTimeScale() || IsInPounceAttack();
}

void Zombie::FixedUpdate()
{
    // The push ends at whichever comes first, the blow or 60 % of the animation. It follows
    // `directionFacing`, which is why turning is barred during a pounce.
    if (IsInPounceAttack() && !hasPounceHit)
        if (engine::Rigidbody2D* body = Body())
        {
            SetDrag(runningDrag);
            body->AddForce({pouncePower * static_cast<float>(directionFacing), 0.f});
        }
    const float now = Now();
    // A time of 0 means no groans at all, since the next one is only set after one has played. A
    // draw of 0.25 gives a wait of 5 s.
    if (nextZombieWalkingNoiseTime != 0.f && now > nextZombieWalkingNoiseTime && !IsDead())
    {
        PlaySoundAt("DeadsWalking", 1.f, 150, BattleServices::MIXER_GROUP::DUCK3, true);
        nextZombieWalkingNoiseTime = now + WALKING_NOISE_GAP * engine::Random::Game().Value();
    }
    Unit::FixedUpdate();
}

// Scales by how far this zombie's power is from its reference: a base of 100 and a power of 90
// give 0.9 times `runScalingFactor`. A reference of 0 counts as 1 to avoid the division.
float Zombie::GetRunModifier() const
{
    const float reference = isInCrawlMode ? crawlPower : baseWalkPower;
    return runScalingFactor * (reference > 0.f ? runPower / reference : 1.f);
}

void Zombie::Update()
{
    // The channel sits on a pooled effect that can be handed out again, so the pointer is dropped
    // as soon as the channel has ended. The cooldown thus runs from the end of a conversion, not
    // from its start.
    if (currentConversionChannel && !currentConversionChannel->IsChanneling())
    {
        currentConversionChannel = nullptr;
        lastConvertEndTime = Now();
    }
    Unit::Update();
}

// ---- attacking

float Zombie::CurrentSummonCooldown() const
{
    // Shortens the wait in even steps with each summon. From 10 s down to 4 s over 5 summons, the
    // wait after 2 is 10 + 0.4 * (4 - 10) = 7.6 s, and from the fifth on it stays at 4 s. With 0
    // steps the minimum holds at once.
    const float ramp =
        numSummonsTillMinCooldown > 0
            ? std::clamp(static_cast<float>(numberOfSummons) / static_cast<float>(numSummonsTillMinCooldown),
                         0.f, 1.f)
            : 1.f;
    return summonCooldown + ramp * (summonMinCooldown - summonCooldown);
}

// `Attack` and `PounceAttack` both ask here, so a summoner waiting for its cooldown makes no other
// attack either.
bool Zombie::CanAttack() const
{
    if (isSummoner && Now() - lastSummonTime < CurrentSummonCooldown())
        return false;
    if (IsChannelingConversion())
        return false;
    return Unit::CanAttack();
}

void Zombie::Attack()
{
    if (!CanAttack())
        return;
    RemoveAllArrows();
    hasHit = false;
    // A ranged zombie that crawls bites like the others. `Hit` makes the same distinction, and the
    // two must agree, or the throw's flag and the blow's flag would get mixed up.
    if (isRangedZombie && !isInCrawlMode)
    {
        PlayAnimation(zombieThrowAnimation, false, 1.f, TRACK_BODY, false);
        hasShot = false;
    }
    else if (const std::string* chosen = RandomEntry(attackAnimations))
        PlayAnimation(*chosen, false, 1.f, TRACK_BODY, false);
    // Only units the AI plays are turned to their target; a unit under the player's control keeps
    // its facing.
    if (ai && !IsPlayerUnit())
        if (const Unit* target = ai->GetTarget())
            FaceDirection(SignOf(target->Position().x - Position().x));
}

void Zombie::Hit()
{
    if (!isRangedZombie || isInCrawlMode)
    {
        if (hasHit)
            return;
        hasHit = true;
        // A "Hit" at 60 % of a pounce animation or later would count as an ordinary blow, with
        // `attackDamage` and no stun.
        const bool isPounce = IsInPounceAttack();
        // Ends the push in `FixedUpdate`, whether or not the blow finds anyone.
        hasPounceHit = true;
        if (isPounce)
        {
            if (Unit* struck = HitWithDamage(pounceAttackDamage))
                struck->Stun(POUNCE_STUN_SECONDS, true);
        }
        else
            HitWithDamage(attackDamage);
        return;
    }
    if (hasShot)
        return;
    hasShot = true;
    // Converting goes before summoning, and summoning before guts. When `Convert` finds no unit it
    // can turn, nothing else is released in its place.
    if (isAbleToConvert && Now() - lastConvertEndTime > convertCooldown)
        Convert();
    else if (isSummoner)
        SpawnRiser();
    else
        SpawnArrow();
}

void Zombie::PounceAttack()
{
    if (!CanAttack() || !(Now() - lastPounceAttack > POUNCE_ATTACK_COOLDOWN))
        return;
    // Chosen before any flag or time changes, so a zombie without pounce animations is left as it
    // was and its cooldown does not start.
    const std::string* chosen = RandomEntry(pounceAttackAnimations);
    if (!chosen)
        return;
    hasPounceHit = false;
    hasHit = false;
    PlayAnimation(*chosen, false, 1.f, TRACK_BODY, false);
    lastPounceAttack = Now();
    PlaySoundAt("DeadsPounce", 1.f, 120, BattleServices::MIXER_GROUP::DUCK2, true);
}

void Zombie::Convert()
{
    Unit* target = ai ? ai->GetTarget() : nullptr;
    // The pool is asked for before an effect is taken from it. Statues cannot be converted.
    if (!target || target->type == Type::STATUE || !AssetCache::GetEffectPool("ConversionChannel"))
        return;
    engine::GameObject* effect = AssetCache::GetEffect("ConversionChannel");
    auto* channel = effect->GetComponent<ConversionChannel>();
    // The effect has already been taken, so it is switched off again before giving up.
    if (!channel)
    {
        effect->SetActive(false);
        return;
    }
    channel->ChannelStart(this, target);
    currentConversionChannel = channel;
    PlaySoundAt("DeadsConvert", 1.f, 90, BattleServices::MIXER_GROUP::DUCK1);
}

void Zombie::SpawnRiser()
{
    if (EndlessDeads* director = EndlessDeads::instance)
        director->RiserSpawn(false);
    // The count and the time move on even without a director, so the cooldown runs in any case.
    ++numberOfSummons;
    lastSummonTime = Now();
    PlaySoundAt("DeadsSummon", 1.f, 90, BattleServices::MIXER_GROUP::DUCK1, true);
}

void Zombie::SpawnArrow()
{
    if (!AssetCache::GetEffectPool("Guts"))
        return;
    engine::GameObject* object = AssetCache::GetEffect("Guts");
    Arrow* guts = object->GetComponent<Arrow>();
    if (!guts)
    {
        object->SetActive(false);
        return;
    }
    const Vec3 p = Position();
    guts->damage = attackDamage;
    guts->team = team;
    // The height of the thrower's feet, not of the hand the guts leave from.
    guts->launchY = p.y;
    // Bone world positions already carry the unit's position, depth scale and flip.
    Vec3 start{p.x, p.y + 1.2f, p.z};
    // Without a skeleton or the hand bone, the guts start 1.2 above the feet.
    if (const engine::Skeleton* skeleton = GetSkeleton(); skeleton && handBone >= 0)
    {
        const engine::Bone& hand = skeleton->GetBone(handBone);
        start = {hand.WorldX(), hand.WorldY(), p.z};
    }
    // The body is moved along with the transform, so that physics and picture start from the same
    // point.
    object->GetTransform().SetPosition(start);
    if (engine::Rigidbody2D* body = object->GetComponent<engine::Rigidbody2D>(); body && body->Body())
        body->MovePosition({start.x, start.y});
    float angle = 45.f;
    if (const Unit* target = ai ? ai->GetTarget() : nullptr)
    {
        bool isAble = false;
        // Only the distance goes into the aim; the side is added below through `facing`. When the
        // target cannot be reached at `throwSpeed`, the angle stays at 45 degrees.
        const float aim = std::fabs(
            ArcherAIController::AimAngle(std::fabs(target->Position().x - p.x), isAble, throwSpeed));
        if (isAble)
            angle = aim;
    }
    // Takes 5 to 10 % off the angle, so throws scatter a little: 45 degrees become 40.5 to 42.75.
    angle *= 0.9f + 0.05f * engine::Random::Game().Value();
    const float radians = angle * kinds::DEG_TO_RAD;
    const float facing = static_cast<float>(directionFacing);
    guts->Init({facing * std::cos(radians), std::sin(radians)}, 1.f, this);
    if (IsPlayerUnit())
        GetBattleServices().OnPlayerProjectileLaunched(*object);
    if (team)
        team->lastProjectileLaunchTime = Now();
}

void Zombie::KnockBackAroundRise()
{
    if (!team || !team->enemyTeam)
        return;
    const Vec3 p = Position();
    // Strikes the first living enemy in the team's order that is within the radius, not the
    // nearest, and stops there. Offsets of 0.6 and 0.7 are 0.92 away and hit; 0.8 and 0.7 are 1.06
    // away and do not.
    for (Unit* unit : team->enemyTeam->units)
    {
        if (unit->IsDead())
            continue;
        const Vec3 q = unit->Position();
        if (std::hypot(q.x - p.x, q.y - p.y) >= KNOCK_BACK_RADIUS)
            continue;
        unit->Damage(attackDamage, static_cast<float>(SignOf(q.x - p.x)), this, false, true,
                     DAMAGE_TYPE::NORMAL);
        unit->Stun(RISE_STUN_SECONDS, true);
        return;
    }
}

// ---- animation queries

bool Zombie::IsInPounceAttack() const
{
    // `PlaysOneOf` is false without a current entry, so the dereference after it is reached only
    // when there is one. `IsRising` relies on `Plays` in the same way.
    return PlaysOneOf(pounceSet) && IsBefore(*Current(TRACK_BODY), 0.6f);
}

bool Zombie::IsRising() const
{
    return Plays(riseAnimationData) && IsBefore(*Current(TRACK_BODY), 0.97f);
}

bool Zombie::IsChannelingConversion() const
{
    return currentConversionChannel && currentConversionChannel->IsChanneling();
}

bool Zombie::IsAttacking(bool) const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry)
        return false;
    const engine::Animation* playing = &entry->GetAnimation();
    // The fall into the crawl counts as an attack for as long as a blow does, 90 % of its length.
    // `playing` is never null, so a transition missing from the skeleton cannot match.
    if ((std::find(attackSet.begin(), attackSet.end(), playing) != attackSet.end() ||
         playing == crawlTransitionData) &&
        IsBefore(*entry, 0.9f))
        return true;
    if (playing == riseAnimationData && IsBefore(*entry, 0.98f))
        return true;
    // Pounces have a shorter limit than other attacks, the same 60 % at which `IsInPounceAttack`
    // ends.
    return std::find(pounceSet.begin(), pounceSet.end(), playing) != pounceSet.end() &&
           IsBefore(*entry, 0.6f);
}

bool Zombie::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const
{
    if (!Current(TRACK_BODY))
        return false;
    // Turning in mid-leap would reverse the push, which follows the facing.
    if (IsInPounceAttack())
        return true;
    return Unit::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections();
}

// ---- template

std::unique_ptr<engine::Behaviour> Zombie::FromJson(engine::JsonReader& r)
{
    auto z = std::make_unique<Zombie>();
    // An absent key keeps the default list. A list that ends up empty is an error, whether the
    // template or the default left it so.
    auto list = [&r](std::string_view key, std::vector<std::string>& into)
    {
        if (r.Has(key))
            into = r.StringArray(key);
        if (into.empty())
            r.AddError(key, "needs at least one animation name");
    };
    list("normalWalkAnimations", z->normalWalkAnimations);
    list("normalAttackAnimations", z->normalAttackAnimations);
    list("normalStandAnimations", z->normalStandAnimations);
    list("normalDeathAnimations", z->normalDeathAnimations);
    list("crawlWalkAnimations", z->crawlWalkAnimations);
    list("crawlAttackAnimations", z->crawlAttackAnimations);
    list("crawlStandAnimations", z->crawlStandAnimations);
    list("crawlDeathAnimations", z->crawlDeathAnimations);
    list("pounceAttackAnimations", z->pounceAttackAnimations);
    // The base unit's lists are the upright sets until the template names its own.
    z->runAnimations = z->normalWalkAnimations;
    z->attackAnimations = z->normalAttackAnimations;
    z->standAnimations = z->normalStandAnimations;
    z->deathAnimations = z->normalDeathAnimations;
    z->isZombie = true;
    // Read after the upright sets are in place, so that the template can replace them, and before
    // the keys that only zombies have.
    z->ReadTemplate(r);
    // The base lists are the upright sets (as the template may have named them); the crawl sets wait.
    z->spareRunAnimations = z->crawlWalkAnimations;
    z->spareAttackAnimations = z->crawlAttackAnimations;
    z->spareStandAnimations = z->crawlStandAnimations;
    z->spareDeathAnimations = z->crawlDeathAnimations;
    z->transitionToCrawlModeAnimation =
        r.String("transitionToCrawlModeAnimation", z->transitionToCrawlModeAnimation);
    z->riseAnimation = r.String("riseAnimation", z->riseAnimation);
    z->zombieThrowAnimation = r.String("zombieThrowAnimation", z->zombieThrowAnimation);
    z->canPounce = r.Bool("canPounce", z->canPounce);
    z->pounceAttackDamage = r.Float("pounceAttackDamage", z->pounceAttackDamage);
    z->POUNCE_ATTACK_COOLDOWN = r.Float("POUNCE_ATTACK_COOLDOWN", z->POUNCE_ATTACK_COOLDOWN);
    z->isRiser = r.Bool("isRiser", z->isRiser);
    z->isAlwaysCrawler = r.Bool("isAlwaysCrawler", z->isAlwaysCrawler);
    z->crawlPower = r.Float("crawlPower", z->crawlPower);
    z->baseWalkPower = r.Float("baseWalkPower", z->baseWalkPower);
    z->walkPowerVariation = r.Float("walkPowerVariation", z->walkPowerVariation);
    z->runScalingFactor = r.Float("runScalingFactor", z->runScalingFactor);
    z->isRangedZombie = r.Bool("isRangedZombie", z->isRangedZombie);
    z->isSummoner = r.Bool("isSummoner", z->isSummoner);
    z->summonCooldown = r.Float("summonCooldown", z->summonCooldown);
    z->summonMinCooldown = r.Float("summonMinCooldown", z->summonMinCooldown);
    z->numSummonsTillMinCooldown = r.Int("numSummonsTillMinCooldown", z->numSummonsTillMinCooldown);
    z->isAbleToCrawl = r.Bool("isAbleToCrawl", z->isAbleToCrawl);
    z->isAbleToConvert = r.Bool("isAbleToConvert", z->isAbleToConvert);
    z->convertCooldown = r.Float("convertCooldown", z->convertCooldown);
    z->isImmuneToHeadShots = r.Bool("isImmuneToHeadShots", z->isImmuneToHeadShots);
    z->throwSpeed = r.Float("throwSpeed", z->throwSpeed);
    // The variation must stay below the base so that the slowest draw in `Init` is still above 0.
    // The negated tests refuse NaN as well.
    if (!(z->crawlPower > 0.f) || !(z->baseWalkPower > 0.f) || z->walkPowerVariation < 0.f ||
        z->walkPowerVariation >= z->baseWalkPower)
        r.AddError("crawlPower and baseWalkPower must be above 0, walkPowerVariation in [0, baseWalkPower)");
    if (!(z->runScalingFactor > 0.f) || !(z->throwSpeed > 0.f))
        r.AddError("runScalingFactor and throwSpeed must be above 0");
    if (z->summonCooldown < 0.f || z->summonMinCooldown < 0.f || z->convertCooldown < 0.f ||
        z->POUNCE_ATTACK_COOLDOWN < 0.f || z->pounceAttackDamage < 0.f || z->numSummonsTillMinCooldown < 0)
        r.AddError("cooldowns, numSummonsTillMinCooldown and pounceAttackDamage must not be negative");
    // Returned even when errors were added; the caller has to ask the reader for them.
    return z;
}

// ---- ZombieAIController

ZombieAIController::ZombieAIController(Zombie& driven)
    : BaseAIController(driven), zombie(driven), rigidbody2d(driven.Body())
{
}

// A leap of 2.5 units gets a push of 100, one of 3.5 units a push of 140.
void ZombieAIController::SetPouncePowerFromDistance(float distance)
{
    zombie.pouncePower = distance * POUNCE_POWER_PER_UNIT;
}

void ZombieAIController::Update()
{
    Zombie& z = zombie;
    if (z.IsFrozen() || !z.team)
        return;
    UpdateTarget();
    const Unit* t = GetTarget();
    const Vec3 p = z.Position();

    if (t && !z.isInCrawlMode && z.canPounce)
    {
        // Compares where the target's attack spot will be with a point 3 units ahead. A zombie at
        // 10 facing right aims at 13: a spot at 11.8 moving right at 1 unit a second is expected
        // at 13 and starts a pounce, while one standing at 12 is too near.
        const float x = GetTargetAttackSpot(*t, z).x + TARGET_LEAD_SECONDS * VelocityX(*t);
        const float ahead = p.x + POUNCE_REACH * static_cast<float>(z.directionFacing);
        if (std::fabs(x - ahead) < POUNCE_TOLERANCE && std::fabs(t->Position().y - p.y) < POUNCE_LANE)
        {
            SetPouncePowerFromDistance(std::fabs(x - p.x));
            z.PounceAttack();
        }
    }

    // A target in reach ends the update even if `Attack` refuses because of a cooldown, so the
    // zombie waits there instead of walking on.
    if (CanAttack(t, z))
    {
        z.Attack();
        z.ReleaseAttack();
        return;
    }
    const float dir = Direction();
    Vec2 destination;
    if (InAgroRange(t, z))
    {
        destination = GetTargetAttackSpot(*t, z);
        // Never back into the shelter behind the own wall.
        if (z.team->wall && destination.x * dir < OwnWallX() * dir)
            destination.x = OwnWallX() + 0.1f * dir;
        // A ranged zombie keeps its eyes on the target even while it backs away; the others turn
        // to it only for the last unit of the way.
        if (std::hypot(destination.x - p.x, destination.y - p.y) < 1.f || z.isRangedZombie)
            FaceDirection(SignOf(t->Position().x - p.x));
    }
    else
    {
        FaceDirection(z.team->direction);
        const Team* enemy = z.team->enemyTeam;
        // With no statue and no castle to walk to, a point 100 units ahead keeps the zombie
        // marching. It stays at its own height on the way.
        float statueX = p.x + 100.f * dir;
        if (enemy && enemy->statue)
            statueX = enemy->statue->Position().x;
        else if (enemy && enemy->castle)
            statueX = enemy->castle->GetTransform().Position().x;
        destination = {statueX, p.y};
    }
    RunToTarget(z, destination, false);
}

Vec2 ZombieAIController::GetTargetAttackSpot(const Unit& t, const Unit& u) const
{
    if (!zombie.isRangedZombie)
        return BaseAIController::GetTargetAttackSpot(t, u);
    const Vec3 q = t.Position();
    const Vec3 p = u.Position();
    const float gap = std::fabs(q.x - p.x);
    // Near enough but not too near, a ranged zombie holds its x and only lines up in y. Otherwise
    // it makes for a point 3 units from the target on its own side: with the target at 20, a
    // zombie at 19.5 backs off to 17.
    if (gap <= u.attackRange && gap > 0.9f && !IsBehindOwnWall(u))
        return {p.x, q.y};
    const float ownSide = p.x < q.x ? -1.f : 1.f;
    return {q.x + 3.f * ownSide, q.y};
}

bool ZombieAIController::InAgroRange(const Unit* t, Unit& u)
{
    if (!t)
        return false;
    if (t->type == UnitType::BARRICADE && zombie.prefabType == UnitType::ZOMBIE_ZAD)
        return false;
    if (NeedsToRunAway())
        return false;
    const float range = zombie.isRangedZombie ? 0.7f * u.attackRange : AGRO_RANGE;
    const float dir = Direction();
    // Multiplying by the direction turns "ahead" into "greater" for both sides. For direction -1,
    // a zombie at 10 and a range of 4, a target at 7 is in range (-7 < -6) and one at 5 is not.
    // There is no limit behind, so a target it has passed still counts.
    return t->Position().x * dir < u.Position().x * dir + range;
}

bool ZombieAIController::CanAttack(const Unit* t, Unit& u)
{
    if (!t || IsBehindOwnWall(u))
        return false;
    const bool isBarricade = t->type == UnitType::BARRICADE;
    if (isBarricade && zombie.prefabType == UnitType::ZOMBIE_ZAD)
        return false;
    const Vec3 p = u.Position();
    const Vec3 q = t->Position();
    float tx = q.x;
    // Measures to a point 1.5 units on the zombie's side of the barricade instead of to its
    // centre.
    if (isBarricade)
        tx += 1.5f * (p.x < q.x ? -1.f : 1.f);
    const float vx = VelocityX(*t);
    const bool isMovingAway = vx * (q.x - p.x < 0.f ? -1.f : 1.f) > 1.f;
    // A target moving away faster than 1 unit a second must be much closer before a blow is worth
    // starting: a range of 2 with multiplier 1 gives a reach of 0.5, against 1.6 otherwise.
    const float reach = u.attackRange * u.attackRangeMultiplier * (isMovingAway ? 0.25f : 0.8f);
    if (!(std::fabs(tx - p.x) < reach))
        return false;
    // Other zombies must stand within 0.2 of the target's height; a summoner's risers need no
    // line, and a barricade is taken from any height.
    return zombie.isSummoner || std::fabs(q.y - p.y) < 0.2f || isBarricade;
}

// A larger weight makes a target seem farther. A soldier 10 units off counts as 10, a statue 1
// unit off already as 15. Hunters see all but archers, miners and the statue at 20 times the
// distance, so for them even the statue beats a swordsman equally far away.
float ZombieAIController::AiDistance(const Unit* t, const Unit& u) const
{
    if (!t)
        return std::numeric_limits<float>::max();
    float weight;
    const bool isHunter = u.prefabType == UnitType::ZOMBIE_RUNNER || u.prefabType == UnitType::ZOMBIE_ZAD;
    if (t->type == UnitType::STATUE)
        weight = 15.f;
    else if (isHunter && t->type != UnitType::ARCHER && t->type != UnitType::MINER)
        weight = 20.f;
    else
        weight = t->IsMilitaryUnit() ? 1.f : 3.f;
    // Height is taken from the formation's line, not from the zombie: 0.5 off that line weighs as
    // much as 5 units of way to a soldier.
    const float dy = (t->Position().y - formationY) * 10.f;
    const float dx = (t->Position().x - u.Position().x) * weight;
    return std::sqrt(dy * dy + dx * dx);
}
