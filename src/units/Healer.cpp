/*
 * Makes a unit whose attack restores a teammate's health, and the controller that picks the
 * teammate. UpdateTarget samples one teammate per call and keeps the better find in `target`; Hit
 * reads that choice back through `ai` when the swing lands. The swing and the separate cast share
 * the body track, so the progress of that track's current entry tells whether either is under way.
 * Two timestamps in game seconds pace the sparkle and the cast.
 */
#include "units/Healer.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "units/KindSupport.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

using kinds::Now;
using kinds::PlaysOneOf;
using kinds::TRACK_BODY;

// The heal is the attack: the base swing plays one of `attackAnimations`, and its "Hit" heals the
// controller's target instead of striking anyone. The controller keeps the target on the healer's
// own team, so the usual decision loop (strike in reach, close in within agro range, else keep
// formation) walks the healer to a hurt friend and heals it.

namespace
{
bool IsAtFullHealth(const Unit& u)
{
    return u.health >= u.maxHealth;
}

// Lower means more injured: 30 of 120 gives 0.25. Dividing needs a non-zero `maxHealth`.
float HealthRatio(const Unit& u)
{
    return u.health / u.maxHealth;
}

} // namespace

Healer::Healer() = default;

std::unique_ptr<engine::Behaviour> Healer::Clone() const
{
    return std::make_unique<Healer>(*this);
}

std::unique_ptr<BaseAIController> Healer::CreateController()
{
    return std::make_unique<HealerAIController>(*this);
}

void Healer::Init(Team* newTeam)
{
    Unit::Init(newTeam);
    if (engine::Drawable* figure = GetRenderer())
        figure->SetEnabled(true);
    // Counting from spawn means the first sparkle needs more than a full period on the field.
    lastHealEffectSpawn = Now();
}

void Healer::Update()
{
    // Calls just the target choice, not the controller's whole Update, so Hit has a friend to heal
    // while this line gives no movement orders.
    if (IsPlayerUnit() && ai && !IsDead())
        ai->UpdateTarget();
    Unit::Update();
}

void Healer::Attack()
{
    const float now = Now();
    // Tested before the base attack: once that starts a swing, IsAttacking turns true and the
    // sparkle would be skipped.
    if (CanAttack() && !IsAttacking(false) && now - lastHealEffectSpawn > HEAL_EFFECT_PERIOD)
    {
        PlaySoundAt(strikeSound, 0.4f, 128, BattleServices::MIXER_GROUP::DUCK2);
        const engine::Vec3 p = Position();
        const float facing = static_cast<float>(directionFacing);
        // Facing -1 puts the effect at p.x - 1.15, and the negative x scale below mirrors it to
        // match.
        if (engine::GameObject* sparkle = TakeEffect("ZezazHeal", {p.x + 1.15f * facing, p.y + 2.f, p.z}))
        {
            sparkle->GetTransform().SetLocalScale({3.f * facing, 3.f, 3.f});
            GameUI::SetRenderLayer(*sparkle, p.y);
        }
        // Stamped even when no effect object was available, because the sound has played and is
        // paced by the same clock.
        lastHealEffectSpawn = now;
    }
    Unit::Attack();
}

int Healer::HealAmountNow() const
{
    const float amount = IsPlayerUnit() ? healAmount * PLAYER_HEAL_MULTIPLIER : healAmount;
    // The fraction is cut off, not rounded: 25 x 1.5 = 37.5 heals 37.
    return static_cast<int>(amount);
}

void Healer::Hit()
{
    if (hasHit)
        return;
    // Set before the target is checked, so a swing that finds nobody to heal is used up as well.
    hasHit = true;
    Unit* target = ai ? ai->GetTarget() : nullptr;
    // The controller keeps its target on the own team; a healer's blow never lands on anyone else.
    if (!target || target->team != team || IsDead())
        return;
    target->Heal(HealAmountNow(), true, false);
}

void Healer::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    const engine::Vec3 p = Position();
    if (engine::GameObject* effect = TakeEffect("ZezazDeath", p))
        GameUI::SetRenderLayer(*effect, p.y);
    if (engine::Drawable* figure = GetRenderer())
        figure->SetEnabled(false);
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
}

bool Healer::IsAttacking(bool) const
{
    // A swing that ends at 1.0 s counts as attacking until 0.8 s. With no entry, the fallback
    // below also answers false.
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (entry && PlaysOneOf(*entry, attackAnimations) &&
        entry->AnimationTime() < 0.8f * entry->AnimationEnd())
        return true;
    return IsCastingHeal();
}

void Healer::CastHeal()
{
    if (!CanCastHeal())
        return;
    PlayAnimation(healingAnimation, false, 1.f, TRACK_BODY, false);
    lastHealTime = Now();
}

bool Healer::CanCastHeal() const
{
    // `lastHealTime` starts at minus infinity, so the cooldown cannot hold back the first cast.
    return Unit::CanAttack() && Now() - lastHealTime > healCooldown;
}

bool Healer::IsCastingHeal() const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return entry && !healingAnimation.empty() && entry->GetAnimation().Name() == healingAnimation &&
           entry->AnimationTime() < 0.9f * entry->AnimationEnd();
}

std::unique_ptr<engine::Behaviour> Healer::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Healer>();
    unit->ReadTemplate(r);
    unit->healAmount = r.Float("healAmount", unit->healAmount);
    unit->healCooldown = r.Float("healCooldown", unit->healCooldown);
    unit->healingAnimation = r.String("healingAnimation", unit->healingAnimation);
    // Written as a negated comparison so that NaN is rejected too.
    if (!(unit->healAmount > 0.f))
        r.AddError("healAmount", fmt::format("must be above 0, got {}", unit->healAmount));
    if (unit->healCooldown < 0.f)
        r.AddError("healCooldown", "must not be negative");
    if (unit->healingAnimation.empty())
        r.AddError("healingAnimation", "needs the name of the healing cast's animation");
    if (!(unit->attackRange > 0.f))
        r.AddError("attackRange", "must be above 0: it is the healer's reach");
    return unit;
}

// ---- HealerAIController

HealerAIController::HealerAIController(Healer& driven) : BaseAIController(driven), healer(driven) {}

void HealerAIController::UpdateTarget()
{
    Unit& u = *unit;
    Team* own = u.team;
    // Released before the search, so a friend who no longer qualifies cannot set the ratio that
    // candidates have to beat.
    if (Unit* t = target.Get(); t && (t->IsGarrisoned() || t->team != own || IsAtFullHealth(*t)))
        target = UnitRef();
    if (!own || own->units.empty())
        return;

    const Unit* current = target.Get();
    // With no current target the ratio is the largest float, so a hurt candidate in reach wins at
    // once.
    const float currentRatio = current ? HealthRatio(*current) : std::numeric_limits<float>::max();
    // The factor keeps small differences from switching targets. With the current friend at 0.5, a
    // candidate at 0.45 loses (0.54) and one at 0.4 wins (0.48).
    const float factor = BaseAIController::InAgroRange(current, u) ? 1.2f : 1.f;
    // One sample per call keeps the cost independent of team size; repeated calls do the
    // searching. The empty check above keeps the range valid.
    const int pick = engine::Random::Game().Range(0, static_cast<int>(own->units.size()));
    Unit* candidate = own->units[static_cast<std::size_t>(pick)];
    if (candidate && !candidate->IsDead() && !candidate->IsGarrisoned() &&
        std::fabs(candidate->Position().x - u.Position().x) < u.attackRange && !IsAtFullHealth(*candidate) &&
        candidate->type != UnitType::STATUE && currentRatio > factor * HealthRatio(*candidate))
        target = UnitRef(candidate);
}

bool HealerAIController::CanAttack(const Unit* t, Unit& u)
{
    // Testing health here as well stops the healing once the friend is full, even before
    // UpdateTarget drops it.
    if (!t || t->team != u.team || IsAtFullHealth(*t) || NeedsToRunAway())
        return false;
    return std::fabs(t->Position().x - u.Position().x) < u.attackRange;
}
