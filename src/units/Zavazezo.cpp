/*
 * Runs a spell-casting unit with two spells, a stunning blast and a summon that adds minions to
 * its team. Casting only starts an animation and its cooldown; the effect comes later, when Hit
 * looks at which animation is playing and calls StunOpponents or SpawnMinion. Both spells share
 * `hasHit`, which each cast clears and the first matching Hit sets, and IsAttacking keeps one from
 * starting during the other. Init sets the minion cap for the life, CanSummon checks it against
 * the living minions, and Update drops references to those that are gone. The controller lets the
 * base decide first and then tries to summon.
 */
#include "units/Zavazezo.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "campaign/CampaignData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "platform/physics/Physics2D.h"
#include "units/KindSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using kinds::Distance3;
using kinds::IsBefore;
using kinds::IsFriendlyTeam;
using kinds::Now;
using kinds::PlaysOneOf;
using kinds::SignOf;
using kinds::TRACK_BODY;

// Both spells are ordinary track-0 animations with one "Hit" each: `stunAnimation` goes off at its
// "Hit" (StunOpponents), `summonAnimation` brings its minion at its "Hit" (SpawnMinion). While either
// is before 90 % of its end the wizard counts as attacking, so it neither runs nor starts the other.
//
// The blast's push on a victim is attackPushPower x 2 x (2 + 2.5 r) with r uniform in [0, 1], away
// from the wizard along x; the victims are then stunned with a fall. Its damage is
// stunDamage x (1 + stunUpgradePercentagePerLevel x "zavazezo_stun" level), and
// x userControlledDamageMultiplier for the team's controlled unit, before the damage pipeline.
//
// Minions are ordinary units of the team; the wizard only keeps `UnitRef`s to count them against its
// cap, so a minion that died and came back from the pool (perhaps for the other side) is not counted.

namespace
{
// Room for the minions of one life: the largest cap (2 + 3 upgrade levels) and a double summon.
constexpr std::size_t MINION_CAPACITY = 8;
} // namespace

Zavazezo::Zavazezo() = default;

std::unique_ptr<engine::Behaviour> Zavazezo::Clone() const
{
    return std::make_unique<Zavazezo>(*this);
}

std::unique_ptr<BaseAIController> Zavazezo::CreateController()
{
    return std::make_unique<MageAIController>(*this);
}

// ---- life

void Zavazezo::Init(Team* newTeam)
{
    // The authored values are saved once, and the lists get their room up front so that they need
    // not grow in battle; clearing a vector keeps its capacity.
    if (!hasInited)
    {
        originalMaxHealth = maxHealth;
        originalStunDuration = stunDuration;
        minions.value.reserve(MINION_CAPACITY);
        minionsToRemove.value.reserve(MINION_CAPACITY);
        unitsToDamage.value.reserve(static_cast<std::size_t>(GameUI::POPULATION_LIMIT) * 2);
    }
    else
    {
        // Undoes the tournament doubling of the last life: 200 authored health becomes 400 below,
        // and without this step it would be 800 in the next life.
        maxHealth = originalMaxHealth;
        stunDuration = originalStunDuration;
    }
    Unit::Init(newTeam);
    // A new life: the minions of the last one fight on, but no longer count against this one's cap.
    minions.value.clear();

    const BattleServices& services = GetBattleServices();
    // The player's cap grows with the summon level: from a minimum of 2 with one extra per level,
    // level 3 allows 5. The other side's cap depends on the difficulty alone, one lower at
    // difficulty 0.
    if (IsFriendlyTeam(newTeam))
    {
        if (services.IsTournamentAvatar(Type::ZAVAZEZO))
        {
            // Must come after the base Init and be followed by the health line, so that the unit
            // starts the life full at the doubled maximum.
            maxHealth *= 2.f;
            health = maxHealth;
        }
        maxMinions =
            MIN_SPAWNED_MINIONS + extraMinionPerUpgradeLevel * services.GetUpgradeLevel("zavazezo_summon");
        stunDuration = originalStunDuration;
    }
    else
        maxMinions = CampaignData::difficulty > 0 ? MAX_SPAWNED_MINIONS : MAX_SPAWNED_MINIONS - 1;
}

void Zavazezo::Update()
{
    Unit::Update();
    UpdateMinions();
}

void Zavazezo::UpdateDrag()
{
    // The time since the last run command picks the drag: under 0.1 seconds running, up to 1
    // second stopping, beyond that standing. A fall or a stun overrides all three.
    const float now = Now();
    float drag;
    if (IsFalling())
    {
        const engine::TrackEntry* fall = Current(TRACK_BODY);
        drag = fall && fall->AnimationTime() < 0.8f ? 0.f : 4.f;
    }
    else if (IsStunned())
        drag = runningDrag;
    else if (now - lastRunCommand < 0.1f)
    {
        // A blocking drag of 0 means none is set, and the running drag is used instead. The
        // controlled unit's multiplier touches the running drag only, not blocking or stopping.
        if (IsBlocking() && blockingDrag != 0.f)
            drag = blockingDrag;
        else
            drag = IsTeamControlledUnit() ? runningDrag * userControlledDragMultiplier : runningDrag;
    }
    else
        drag = now - lastRunCommand > 1.f ? staticDrag : stoppingDrag;
    SetDrag(drag);
}

// ---- casting

bool Zavazezo::CanAttack() const
{
    // Leaves the cooldown out; Attack and CastStun test it themselves. A summon in progress also
    // blocks here, because IsAttacking counts both spells.
    return !IsDead() && !IsAttacking(false) && !IsStunned() && !IsBeingReaped();
}

void Zavazezo::Attack()
{
    // The cooldown is tested here as well as in CastStun, so that the turn towards the target
    // below happens only together with a real cast.
    if (!CanAttack() || !(Now() - lastStunCast > static_cast<float>(STUN_COOLDOWN)))
        return;
    CastStun();
    // The blast strikes only what is in front at the moment of the Hit, so a computer-driven
    // wizard turns to its target as the cast begins. The player's unit keeps the direction it has.
    if (!IsPlayerUnit() && ai)
        if (const Unit* target = ai->GetTarget())
            FaceDirection(SignOf(target->Position().x - Position().x));
}

void Zavazezo::CastStun()
{
    const float now = Now();
    if (!(now - lastStunCast > static_cast<float>(STUN_COOLDOWN)) || !CanAttack())
        return;
    // Without this reset the Hit of the new cast would be dropped as a repeat of the last one.
    hasHit = false;
    PlayAnimation(stunAnimation, false, 1.f, TRACK_BODY, false);
    // The wait counts from the start of the animation, so a cast broken off before its Hit still
    // costs the full cooldown.
    lastStunCast = now;
}

float Zavazezo::SummonCooldownSeconds() const
{
    // With a multiplier of 0.5, a 10 second cooldown becomes 5 for the controlled unit. It is
    // worked out at each call, so taking or losing control changes a wait already running.
    const float m = IsTeamControlledUnit() ? userControlledCooldownMultiplier : 1.f;
    return m * static_cast<float>(SUMMON_COOLDOWN);
}

void Zavazezo::CastSummon()
{
    // A stunned (fallen), frozen or dead wizard casts nothing: the summon would cut its fall short.
    if (IsDead() || IsStunned() || IsFrozen())
        return;
    const float now = Now();
    // At the cap or during another spell nothing is played and the cooldown is not spent, so the
    // caller can simply try again on a later frame.
    if (!(now - lastSummonCast > SummonCooldownSeconds()) || !CanSummon())
        return;
    PlaySoundAt("SummonMinion", 0.6f, 128, BattleServices::MIXER_GROUP::DUCK2);
    hasHit = false;
    PlayAnimation(summonAnimation, false, 1.f, TRACK_BODY, false);
    lastSummonCast = now;
}

bool Zavazezo::CanSummon() const
{
    // Minions are counted when the cast starts, not when they appear; IsAttacking covers the time
    // between, since the Hit is still to come.
    return MinionCount() < maxMinions && !IsAttacking(false);
}

float Zavazezo::StunCooldown() const
{
    // The share of the cooldown that has passed, from 0 just after a cast to 1 when it is over: 2
    // seconds into an 8 second wait gives 0.25.
    return engine::Clamp((Now() - lastStunCast) / static_cast<float>(STUN_COOLDOWN), 0.f, 1.f);
}

float Zavazezo::SummonCooldown() const
{
    // Divides by the adjusted cooldown, so the multiplier must stay above 0; FromJson reports one
    // that is not.
    return engine::Clamp((Now() - lastSummonCast) / SummonCooldownSeconds(), 0.f, 1.f);
}

void Zavazezo::Hit()
{
    // One "Hit" per cast: a queued replay of the same animation must not fire it twice.
    if (hasHit)
        return;
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry)
        return;
    // The name of the playing animation is all that tells the spells apart. A Hit from any other
    // animation does nothing and leaves `hasHit` alone, so it cannot use up a cast.
    const std::string& playing = entry->GetAnimation().Name();
    if (playing == stunAnimation)
    {
        hasHit = true;
        StunOpponents();
    }
    else if (playing == summonAnimation)
    {
        hasHit = true;
        SpawnMinion();
        // The second minion comes without another look at the cap: with a cap of 5 and 4 alive,
        // one cast leads to 6.
        if (IsFriendlyTeam(team) && GetBattleServices().IsTournamentAvatar(Type::ZAVAZEZO))
            SpawnMinion();
    }
}

bool Zavazezo::IsAttacking(bool) const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry)
        return false;
    // Ordinary swings free the unit at 80 % of their end, spells at 90 %: a spell ending at 1
    // second blocks other actions until 0.9.
    if (PlaysOneOf(*entry, attackAnimations) && IsBefore(*entry, 0.8f))
        return true;
    const std::string& playing = entry->GetAnimation().Name();
    return (playing == stunAnimation || playing == summonAnimation) && IsBefore(*entry, 0.9f);
}

// ---- the blast

float Zavazezo::StunDamageNow() const
{
    const float level = static_cast<float>(GetBattleServices().GetUpgradeLevel("zavazezo_stun"));
    float damage = stunDamage * (1.f + stunUpgradePercentagePerLevel * level);
    // Asked at the Hit rather than at the cast, so what counts is who controls the wizard when the
    // blast goes off. With 40 damage, 0.25 per level, level 2 and a multiplier of 1.5 the result
    // is 40 x 1.5 x 1.5 = 90.
    if (IsTeamControlledUnit())
        damage *= userControlledDamageMultiplier;
    return damage;
}

void Zavazezo::StunOpponents()
{
    const engine::Vec3 p = Position();
    const float facing = static_cast<float>(directionFacing);
    PlaySoundAt("Stun", 1.f, 100, BattleServices::MIXER_GROUP::DUCK1);
    // The effects are drawn at mid-height of the battlefield, 4 units ahead, whatever lane the
    // wizard stands in. They do not decide who is hit: reach is measured from the wizard's own
    // position.
    constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;
    const engine::Vec3 blastAt{p.x + 4.f * facing, MIDDLE_Y, MIDDLE_Y};
    TakeEffect("ZavazezoStun", blastAt);
    TakeEffect("ExplosionGroundScorch", blastAt);

    // A member list reused between blasts. Victims are gathered first and struck afterwards, so
    // nothing that a push, stun or blow does to the enemy team's list can disturb the loop over
    // it.
    std::vector<Unit*>& victims = unitsToDamage.value;
    victims.clear();
    const auto isInFront = [&](const Unit& u) { return SignOf(u.Position().x - p.x) == directionFacing; };
    if (team && team->enemyTeam)
        for (Unit* enemy : team->enemyTeam->units)
        {
            // The full distance counts, lane included, and an enemy at exactly `attackRange` is
            // spared.
            if (enemy->IsDead() || !isInFront(*enemy) || !(Distance3(enemy->Position(), p) < attackRange))
                continue;
            // The limit takes enemies in the order of the team's list, not the nearest first.
            // Barricades are added later and do not count against it.
            if (static_cast<int>(victims.size()) >= MAX_STUN_VICTIMS)
                break;
            victims.push_back(enemy);
        }
    engine::Random& random = engine::Random::Game();
    for (Unit* victim : victims)
    {
        // A victim already falling is not pushed a second time, but it is still stunned below.
        if (!victim->IsFalling() && victim->Body())
        {
            const float away = static_cast<float>(SignOf(victim->Position().x - p.x));
            // With a push power of 100 the force lies between 400 and 900; the random part is
            // drawn per victim, so a group scatters.
            const float push = attackPushPower * 2.f * (2.f + 2.5f * random.Range(0.f, 1.f));
            victim->Body()->AddForce({push * away, 0.f});
        }
        victim->Stun(stunDuration, true);
    }
    // Barricades join only after the stun loop, so they take damage but are neither pushed nor
    // stunned. Their reach is measured along x alone, unlike that of the units.
    if (GameUI::instance)
        for (Unit* barricade : GameUI::instance->barricades)
            if (!barricade->IsDead() && isInFront(*barricade) &&
                std::fabs(barricade->Position().x - p.x) < attackRange)
                victims.push_back(barricade);

    // Worked out once, so all victims of one blast are dealt the same amount before their own
    // damage handling.
    const float damage = StunDamageNow();
    for (Unit* victim : victims)
    {
        // A victim with a body is struck away from the wizard. One without takes its own team's
        // direction, or failing that the wizard's team's, or the way the wizard faces.
        float direction;
        if (victim->Body())
            direction = static_cast<float>(SignOf(victim->Position().x - p.x));
        else if (victim->team)
            direction = static_cast<float>(victim->team->direction);
        else
            direction = team ? static_cast<float>(team->direction) : facing;
        victim->Damage(damage, direction, this, false, true, DAMAGE_TYPE::NORMAL);
    }
    victims.clear();
}

// ---- minions

void Zavazezo::SpawnMinion()
{
    // Without a team or a loaded minion prefab the summon ends quietly; the cooldown was already
    // spent at the cast.
    if (!team || !AssetCache::GetUnitPrefab(Type::MINION))
        return;
    const engine::Vec3 p = Position();
    Unit* minion = team->BuildUnit(Type::MINION, true);
    // Its post in the formation was given when it was built; it only appears by the wizard.
    minion->SetPosition({p.x + static_cast<float>(team->direction), p.y, p.z});
    // Read after the move above, so the effect appears around the minion's new place and not
    // around its post in the formation.
    const engine::WorldRect box = minion->BoxBoundsFromTransform();
    // Without a renderer the wizard's y stands in for the depth, as it does for the blast effects.
    const float rendererZ = GetRenderer() ? GetRenderer()->Object().GetTransform().Position().z : p.y;
    TakeEffect("SpawnMinion", {box.Center().x, box.Center().y, rendererZ - 1.f});
    minions.value.push_back(UnitRef(minion));
    PlaySoundAt("SpawnMinion", 0.5f, 128, BattleServices::MIXER_GROUP::DUCK2);
}

void Zavazezo::UpdateMinions()
{
    std::vector<UnitRef>& list = minions.value;
    std::vector<UnitRef>& toRemove = minionsToRemove.value;
    toRemove.clear();
    // A reference that tests false no longer stands for a living minion of this wizard.
    for (const UnitRef& minion : list)
        if (!minion)
            toRemove.push_back(minion);
    if (toRemove.empty())
        return;
    std::erase_if(list, [](const UnitRef& minion) { return !minion; });
    toRemove.clear();
}

int Zavazezo::MinionCount() const
{
    // Tests each reference afresh, so the count is right even between a minion's death and the
    // next clean-up in Update.
    int alive = 0;
    for (const UnitRef& minion : minions.value)
        alive += minion ? 1 : 0;
    return alive;
}

// ---- looks

void Zavazezo::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    const BattleServices& services = GetBattleServices();
    const Torvane::Skin& skin = GetCurrentSkin();
    // The helmet follows the summon level and the weapon the stun level, so each spell's upgrades
    // show on their own piece. The template's lists are handed over along with the skin.
    SetSlot(skeleton, SLOT_HELMET,
            kinds::SkinLook(skin, SLOT_HELMET, services.GetUpgradeLevel("zavazezo_summon"), hatUpgrades));
    SetSlot(skeleton, SLOT_WEAPON,
            kinds::SkinLook(skin, SLOT_WEAPON, services.GetUpgradeLevel("zavazezo_stun"), staffUpgrades));
}

void Zavazezo::SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level)
{
    SetSlotForMenu(skeleton, SLOT_HELMET, kinds::SkinLook(skin, SLOT_HELMET, level, hatUpgrades));
    SetSlotForMenu(skeleton, SLOT_WEAPON, kinds::SkinLook(skin, SLOT_WEAPON, level, staffUpgrades));
}

// ---- template

std::unique_ptr<engine::Behaviour> Zavazezo::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Zavazezo>();
    unit->ReadTemplate(r);
    // Each read passes the present value as the fallback, so a key left out keeps the default.
    unit->stunAnimation = r.String("stunAnimation", unit->stunAnimation);
    unit->summonAnimation = r.String("summonAnimation", unit->summonAnimation);
    unit->stunDuration = r.Float("stunDuration", unit->stunDuration);
    unit->stunDamage = r.Float("stunDamage", unit->stunDamage);
    unit->stunUpgradePercentagePerLevel =
        r.Float("stunUpgradePercentagePerLevel", unit->stunUpgradePercentagePerLevel);
    unit->extraMinionPerUpgradeLevel = r.Int("extraMinionPerUpgradeLevel", unit->extraMinionPerUpgradeLevel);
    if (r.Has("hatUpgrades"))
        unit->hatUpgrades = r.StringArray("hatUpgrades");
    if (r.Has("staffUpgrades"))
        unit->staffUpgrades = r.StringArray("staffUpgrades");
    unit->userControlledDragMultiplier =
        r.Float("userControlledDragMultiplier", unit->userControlledDragMultiplier);
    unit->userControlledCooldownMultiplier =
        r.Float("userControlledCooldownMultiplier", unit->userControlledCooldownMultiplier);

    if (unit->stunAnimation.empty())
        r.AddError("stunAnimation", "needs the name of the stun blast's animation");
    if (unit->summonAnimation.empty())
        r.AddError("summonAnimation", "needs the name of the summon's animation");
    // With equal names Hit would take the stun branch for both spells and no minion would ever
    // come. Two empty names are left to the checks above, to avoid a third message for the same
    // gap.
    if (unit->stunAnimation == unit->summonAnimation && !unit->stunAnimation.empty())
        r.AddError("summonAnimation",
                   "must differ from stunAnimation: the \"Hit\" tells the spells apart by it");
    // Written as a negated comparison so that a value that is not a number is reported too.
    if (!(unit->stunDuration > 0.f))
        r.AddError("stunDuration", fmt::format("must be above 0, got {}", unit->stunDuration));
    if (unit->stunDamage < 0.f)
        r.AddError("stunDamage", "must not be negative");
    // A negative value would make the cap shrink as the upgrade level rises.
    if (unit->extraMinionPerUpgradeLevel < 0)
        r.AddError("extraMinionPerUpgradeLevel", "must not be negative");
    if (!(unit->attackRange > 0.f))
        r.AddError("attackRange", "must be above 0: it is the stun blast's reach");
    if (!(unit->userControlledCooldownMultiplier > 0.f))
        r.AddError("userControlledCooldownMultiplier", "must be above 0");
    return unit;
}

// ---- MageAIController

MageAIController::MageAIController(Zavazezo& driven) : BaseAIController(driven), zavazezo(driven) {}

void MageAIController::Update()
{
    // The base decides first, so the blast has priority: if it has just begun, CanSummon is false
    // and the summon waits.
    BaseAIController::Update();
    if (zavazezo.team && zavazezo.CanSummon())
        zavazezo.CastSummon();
}

bool MageAIController::InAgroRange(const Unit* t, Unit& u)
{
    // A wizard that has to flee reports no target in range, and CanAttack below does the same, so
    // flight comes before fighting.
    if (!t || NeedsToRunAway())
        return false;
    return std::fabs(t->Position().x - u.Position().x) < u.attackRange;
}

bool MageAIController::CanAttack(const Unit* t, Unit& u)
{
    if (!t || NeedsToRunAway())
        return false;
    const float reach = colInFormation == 1 ? u.attackRangeSecondLine : u.attackRange;
    // Attacks begin inside 80 % of the reach, measured along x only. The margin helps because the
    // blast also counts the lane: with a reach of 10, a target 7.9 ahead and 3 to the side is
    // about 8.5 away and still caught.
    return std::fabs(t->Position().x - u.Position().x) < 0.8f * reach;
}
