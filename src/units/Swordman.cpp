/*
 * Runs a sword-fighting unit on top of the base unit's rules, adding a leaping second attack,
 * campaign upgrades and a team-wide Rage bonus. Init rebuilds the stats from saved authored values
 * at the start of each life, and the other methods read those stats. A leap goes from the
 * controller's Update to JumpAttack, which starts the animation and clears the two hit flags;
 * FixedUpdate then drives the body forward until Hit lands the blow. Whether a leap is under way
 * is not stored: IsInJumpAttack reads it from the current body animation, so anything that
 * replaces that animation ends the leap.
 */
#include "units/Swordman.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "economy/SkinData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/physics/Physics2D.h"
#include "units/KindSupport.h"

#include <cmath>

using kinds::IsFriendlyTeam;
using kinds::Now;
using kinds::PlaysOneOf;
using kinds::TRACK_BODY;

// A jump attack is an ordinary track-0 animation from `jumpAttackAnimations`: while it is before 80 %
// of its end the swordsman counts as attacking, cannot turn, and every physics step is pushed forward
// by its run power (at running drag until the blow lands, so the leap carries). Its one "Hit" deals
// `jumpAttackDamage`.

Swordman::Swordman() = default;

std::unique_ptr<engine::Behaviour> Swordman::Clone() const { return std::make_unique<Swordman>(*this); }

std::unique_ptr<BaseAIController> Swordman::CreateController()
{
    // The controller keeps a reference to this very swordsman, so it must not outlive it.
    return std::make_unique<SwordmanAIController>(*this);
}

// A true result also guarantees that `team` is set; Attack and Hit dereference it on the strength
// of that.
bool Swordman::IsRageActive() const { return team && team->activeItems.isRuriduzuzeRageActive; }

void Swordman::Init(Team* newTeam)
{
    // Upgrades are worked out from the saved originals, never from the current values; otherwise a
    // reused unit would gain them again with each life.
    if (!hasInited)
    {
        originalRunningDrag = runningDrag;
        originalAttackDamage = attackDamage;
        originalJumpAttackDamage = jumpAttackDamage;
        originalMaxHealth = maxHealth;
        if (engine::GameObject* effect = Object().FindChild("RageParticleEffect"))
            rageParticleEffect = effect;
    }
    else
    {
        runningDrag = originalRunningDrag;
        attackDamage = originalAttackDamage;
        jumpAttackDamage = originalJumpAttackDamage;
        maxHealth = originalMaxHealth;
    }
    Unit::Init(newTeam);
    if (IsFriendlyTeam(newTeam))
    {
        const BattleServices& services = GetBattleServices();
        const float s = static_cast<float>(services.GetUpgradeLevel("ruriduzuze_speed"));
        const float w = static_cast<float>(services.GetUpgradeLevel("ruriduzuze_sword"));
        // With the default 0.2 per level, 100 authored health at speed level 3 becomes 100 x 1.6 =
        // 160. Current health is set again because the maximum has just changed after the base
        // Init.
        maxHealth = originalMaxHealth * (1.f + ruriduzuzeHealthPercentagePerLevel * s);
        health = maxHealth;
        // Less drag means faster running: at the default 0.05 per level, level 4 turns a drag of
        // 10 into 8.
        runningDrag = originalRunningDrag * (1.f - ruriduzuzeSpeedPercentagePerLevel * s);
        // Rounded down to whole points: 25 damage at sword level 1 with the default 0.3 gives
        // 32.5, so 32.
        attackDamage = std::floor(originalAttackDamage * (1.f + ruriduzuzeDamagePercentagePerLevel * w));
        jumpAttackDamage = std::floor(originalJumpAttackDamage * (1.f + ruriduzuzeDamagePercentagePerLevel * w));
    }
    if (rageParticleEffect)
        rageParticleEffect->SetActive(false);
}

void Swordman::FixedUpdate()
{
    if (rageParticleEffect)
    {
        const bool isRage = IsRageActive() && !IsDead();
        // The effect is switched only when its state differs from the wanted one, so a running
        // effect is not activated again at every physics step.
        if (rageParticleEffect->IsActiveSelf() != isRage)
            rageParticleEffect->SetActive(isRage);
        if (isRage)
            GameUI::SetRenderLayer(*rageParticleEffect, Position().y);
    }
    if (IsInJumpAttack() && Body())
    {
        // Set again at each step until the blow lands; afterwards this method leaves the drag
        // alone, while the push below goes on until 80 % of the animation.
        if (!hasJumpAttackHit)
            SetDrag(runningDrag);
        Body()->AddForce({runPower * static_cast<float>(directionFacing), 0.f});
    }
    Unit::FixedUpdate();
}

void Swordman::UpdateDrag()
{
    const float now = Now();
    float drag;
    // The cases are ordered by priority: a fall beats a stun, and both beat any recent run
    // command.
    if (IsFalling())
    {
        const engine::TrackEntry* fall = Current(TRACK_BODY);
        // No drag for the first 0.8 seconds of the fall animation, so a push can carry the body,
        // then a strong one to stop it.
        drag = fall && fall->AnimationTime() < 0.8f ? 0.f : 4.f;
    }
    else if (IsStunned())
        drag = runningDrag;
    else if (now - lastRunCommand >= 0.1f)
        drag = now - lastRunCommand > 1.f ? staticDrag : stoppingDrag;
    else if (IsBlocking() && blockingDrag != 0.f)
        drag = runningDrag;
    else
        drag = IsRageActive() ? runningDrag - rageRunningDragDecrease : runningDrag;
    SetDrag(drag);
}

void Swordman::Attack()
{
    if (CanAttack())
        Unit::Attack();
    // Outside the CanAttack test on purpose of effect: a swing already playing when Rage starts is
    // sped up by the next call too. The qualified call asks the base rule, not this class's
    // override, which would also count a leap.
    if (IsRageActive() && Unit::IsAttacking(false))
        if (engine::AnimationState* state = GetAnimationState())
            if (engine::TrackEntry* entry = state->GetCurrent(TRACK_BODY))
                entry->SetTimeScale(team->activeItems.ruriduzuzeAttackSpeedIncrease);
}

void Swordman::Hit()
{
    if (hasHit)
        return;
    // Set by ordinary swings as well, which is harmless because only a leap reads it and
    // JumpAttack clears it first.
    hasJumpAttackHit = true;
    float damage = IsInJumpAttack() ? jumpAttackDamage : attackDamage;
    // The enemy's Rage speeds its swordsmen up but adds no damage.
    if (IsFriendlyTeam(team) && IsRageActive())
        damage *= team->activeItems.ruriduzuzeDamageIncrease;
    HitWithDamage(damage);
    hasHit = true;
}

void Swordman::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
    // Puts the effect out at once instead of leaving it to the next FixedUpdate.
    if (rageParticleEffect)
        rageParticleEffect->SetActive(false);
}

bool Swordman::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const
{
    if (!GetSkeleton() || !Current(TRACK_BODY))
        return false;
    if (IsInJumpAttack())
        return true;
    return Unit::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections();
}

bool Swordman::IsAttacking(bool) const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry)
        return false;
    // For an animation ending at 1 second the swing counts up to, but not including, 0.8 seconds;
    // the rest is free for a new order.
    if ((PlaysOneOf(*entry, attackAnimations) || PlaysOneOf(*entry, attackAnimationsSecondLine) ||
         PlaysOneOf(*entry, attackWhileBlockingAnimations)) &&
        entry->AnimationTime() < 0.8f * entry->AnimationEnd())
        return true;
    return IsInJumpAttack();
}

bool Swordman::IsInJumpAttack() const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return entry && PlaysOneOf(*entry, jumpAttackAnimations) && entry->AnimationTime() < 0.8f * entry->AnimationEnd();
}

void Swordman::JumpAttack()
{
    if (!CanAttack() || jumpAttackAnimations.empty())
        return;
    const bool isPlayer = IsPlayerUnit();
    const float now = Now();
    // The time starts at minus infinity, so the first leap is never held back. A wait of exactly
    // the cooldown is still too short.
    if (!isPlayer && !(now - lastJumpAttack > JUMP_ATTACK_COOLDOWN))
        return;
    if (isPlayer)
        GetBattleServices().UnlockAchievement("SWORD_JUMP");
    hasJumpAttackHit = false;
    const int index = engine::Random::Game().Range(0, static_cast<int>(jumpAttackAnimations.size()));
    PlayAnimation(jumpAttackAnimations[static_cast<std::size_t>(index)], false, 1.f, TRACK_BODY, false);
    // Recorded for the player's unit too, so if the computer takes over it waits out the cooldown
    // from the player's last leap.
    lastJumpAttack = now;
    hasHit = false;
}

// ---- looks

void Swordman::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    const Torvane::Skin& skin = GetCurrentSkin();
    // Compared by address: None() is the one shared object that stands for wearing no skin.
    if (&skin == &SkinData::None())
        return;
    const BattleServices& services = GetBattleServices();
    SetSlot(skeleton, SLOT_HELMET,
            SkinData::GetAttachment(skin, SLOT_HELMET, services.GetUpgradeLevel("ruriduzuze_speed")).value_or(""));
    SetSlot(skeleton, SLOT_WEAPON,
            SkinData::GetAttachment(skin, SLOT_WEAPON, services.GetUpgradeLevel("ruriduzuze_sword")).value_or(""));
}

void Swordman::SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level)
{
    SetSlotForMenu(skeleton, SLOT_HELMET, SkinData::GetAttachment(skin, SLOT_HELMET, level).value_or(""));
    SetSlotForMenu(skeleton, SLOT_WEAPON, SkinData::GetAttachment(skin, SLOT_WEAPON, level).value_or(""));
}

std::unique_ptr<engine::Behaviour> Swordman::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Swordman>();
    unit->ReadTemplate(r);
    unit->jumpAttackDamage = r.Float("jumpAttackDamage", unit->jumpAttackDamage);
    if (r.Has("jumpAttackAnimations"))
        unit->jumpAttackAnimations = r.StringArray("jumpAttackAnimations");
    // Checked outside the Has test, so a missing list is reported just like an empty one. Errors
    // are only collected; the unit is returned either way.
    if (unit->jumpAttackAnimations.empty())
        r.AddError("jumpAttackAnimations", "needs at least one animation name");
    if (r.Has("swordUpgrades"))
        unit->swordUpgrades = r.StringArray("swordUpgrades");
    if (r.Has("helmetUpgrades"))
        unit->helmetUpgrades = r.StringArray("helmetUpgrades");
    unit->rageRunningDragDecrease = r.Float("rageRunningDragDecrease", unit->rageRunningDragDecrease);
    if (unit->jumpAttackDamage < 0.f)
        r.AddError("jumpAttackDamage", "must not be negative");
    return unit;
}

// ---- SwordmanAIController

SwordmanAIController::SwordmanAIController(Swordman& driven)
    : BaseAIController(driven), swordman(driven), rigidbody2d(driven.Body())
{
}

void SwordmanAIController::Update()
{
    const Unit* t = GetTarget();
    // Without a body the speed counts as 0, which fails the test below, so such a unit never leaps
    // from here.
    const float ownVx = rigidbody2d ? rigidbody2d->Velocity().x : 0.f;
    if (colInFormation <= 1 && t && std::fabs(ownVx) > 2.f)
    {
        // The target's spot is projected 0.8 seconds ahead and the swordsman one second. Running
        // at 3 from x = 0 towards a spot at 3.8 whose target moves at -1, both come out at 3.0,
        // and he leaps if the lanes differ by less than 0.3.
        float x = GetTargetAttackSpot(*t, swordman).x;
        if (const engine::Rigidbody2D* body = t->Body())
            x += 0.8f * body->Velocity().x;
        const engine::Vec3 p = swordman.Position();
        // It will be on the spot within about a second of running.
        if (std::fabs(x - (p.x + ownVx)) < 0.05f && std::fabs(p.y - t->Position().y) < 0.3f)
            swordman.JumpAttack();
    }
    BaseAIController::Update();
}
