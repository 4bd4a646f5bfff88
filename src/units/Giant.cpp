#include "units/Giant.h"

#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "battle/Team.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/data/JsonReader.h"
#include "platform/physics/Physics2D.h"
#include "units/KindSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The club blow lands on the "Hit" event of a swing (the ground slam and its thump are the base
// unit's event handling). Candidates are gathered into `targetsToHit`, reserved at the first Init for
// a whole army, so a blow allocates nothing: enemies in the enemy team's list order first, then
// barricades; the first `numberOfUnitsHitAtOnce` are struck.
//
// Knock-back: attackPushPower x 2 x (2 + 2.5 r), r uniform in [0, 1], along x away from the giant;
// a unit already falling is not pushed again, but it is still struck and stunned.

using kinds::IsFriendlyTeam;
using kinds::PlaysOneOf;
using kinds::TRACK_BODY;
using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

Giant::Giant() = default;

std::unique_ptr<engine::Behaviour> Giant::Clone() const
{
    return std::make_unique<Giant>(*this);
}

// ---- life cycle

void Giant::OnPooled()
{
    Unit::OnPooled();
    targetsToHit.reserve(static_cast<std::size_t>(GameUI::POPULATION_LIMIT) * 2);
}

void Giant::Init(Team* newTeam)
{
    if (!hasInited)
        originalMaxHealth = maxHealth;
    else
    {
        maxHealth = originalMaxHealth;
        health = maxHealth;
        // Last life's growth must not carry over: the size is worked out again from the authored one.
        if (authoredScale != Vec3{0.f, 0.f, 0.f})
            originalScale = authoredScale;
    }
    Unit::Init(newTeam);
    if (authoredScale == Vec3{0.f, 0.f, 0.f})
        authoredScale = originalScale;
    if (IsFriendlyTeam(newTeam))
    {
        const float level = static_cast<float>(GetBattleServices().GetUpgradeLevel("giant_health"));
        maxHealth = originalMaxHealth * (1.f + healthIncreasePerLevel * level);
        health = maxHealth;
    }
    hitNumber = 0;
    targetsToHit.clear();
    targetsToHit.reserve(static_cast<std::size_t>(GameUI::POPULATION_LIMIT) * 2);
    if (engine::Skeleton* skeleton = GetSkeleton())
        ApplySlotColors(*skeleton, slotColors);
}

void Giant::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    (void)skeleton;
    engine::SkeletonHost* host = GetSkeletonHost();
    if (!host)
        return;
    // The base Init has just saved the skeleton's scale as `originalScale`; on the first life that is
    // the authored size.
    if (authoredScale == Vec3{0.f, 0.f, 0.f})
        authoredScale = originalScale;
    const float level = static_cast<float>(GetBattleServices().GetUpgradeLevel("giant_health"));
    const float size = std::fabs(authoredScale.x) * (1.f + scaleIncreasePerLevel * level);
    engine::Transform& t = host->SkeletonObject().GetTransform();
    const float sign = t.LocalScale().x < 0.f ? -1.f : 1.f;
    t.SetLocalScale({sign * size, size, size});
    // The frame update scales the skeleton by depth from `originalScale`, so the growth lives there for
    // this life.
    originalScale = {sign * size, size, size};
}

// ---- the blow

Unit* Giant::HitWithDamage(float damage)
{
    FindTargetsToHit(damage);
    return nullptr;
}

void Giant::FindTargetsToHit(float damage)
{
    targetsToHit.clear();
    const Vec3 p = Position();
    const auto isInFront = [&](const Unit& u)
    {
        const float dx = u.Position().x - p.x;
        return (dx < 0.f ? -1 : 1) == directionFacing;
    };
    if (team && team->enemyTeam)
        for (Unit* enemy : team->enemyTeam->units)
        {
            if (enemy->IsDead())
                continue;
            const Vec3 e = enemy->Position();
            if (std::hypot(e.x - p.x, e.y - p.y) < attackRange && isInFront(*enemy))
                targetsToHit.push_back(enemy);
        }
    if (GameUI::instance)
        for (Unit* barricade : GameUI::instance->barricades)
            if (!barricade->IsDead() && std::fabs(barricade->Position().x - p.x) < 2.f * attackRange &&
                isInFront(*barricade))
                targetsToHit.push_back(barricade);
    const std::size_t count =
        std::min(targetsToHit.size(), static_cast<std::size_t>(std::max(numberOfUnitsHitAtOnce, 0)));
    for (std::size_t i = 0; i < count; ++i)
        HitTarget(*targetsToHit[i], damage);
    targetsToHit.clear();
}

void Giant::HitTarget(Unit& targetHit, float damage)
{
    if (targetHit.type == Type::STATUE)
        damage *= STATUE_DAMAGE_MULTIPLIER;
    else if (targetHit.type == Type::GIANT)
        damage *= GIANT_DAMAGE_MULTIPLIER;
    targetHit.Damage(damage, static_cast<float>(directionFacing), this, false, true, DAMAGE_TYPE::NORMAL);
    engine::Rigidbody2D* body = targetHit.Body();
    if (!body)
        return;
    if (!targetHit.IsFalling())
    {
        const float away = targetHit.Position().x < Position().x ? -1.f : 1.f;
        const float push = attackPushPower * 2.f * (2.f + 2.5f * engine::Random::Game().Range(0.f, 1.f));
        body->AddForce({away * push, 0.f});
    }
    targetHit.Stun(BLOW_STUN_SECONDS, true);
}

// ---- damage and status

void Giant::Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                   DAMAGE_TYPE damageType)
{
    hitNumber = (hitNumber + 1) % 3;
    if (hitNumber == 0 && !IsDead() && IsFriendlyTeam(team) &&
        GetBattleServices().IsTournamentAvatar(Type::GIANT))
    {
        const engine::WorldRect bounds = RendererBounds();
        const Vec3 top{bounds.Center().x, bounds.max.y, Position().z};
        if (engine::GameObject* tickObject = TakeEffect("BlockTick", top))
            if (HealthTick* tick = tickObject->GetComponentInChildren<HealthTick>())
                tick->SetText("Block");
        PlaySoundAt("ImpactShield", 0.4f, 128, MIXER_GROUP::DUCK2);
        return;
    }
    Unit::Damage(amount, direction, inflictor, isHeadShot, isBlockable, damageType);
}

void Giant::Stun(float t, bool shouldFall)
{
    (void)t;
    (void)shouldFall;
}

bool Giant::IsAtEndOfAttackAnimationAndSoCanNotChangeDirections() const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    if (!entry || !(PlaysOneOf(*entry, attackAnimations) || PlaysOneOf(*entry, attackAnimationsSecondLine) ||
                    PlaysOneOf(*entry, attackWhileBlockingAnimations)))
        return false;
    const float time = entry->AnimationTime();
    return time > 0.f && time < 0.8f * entry->AnimationEnd();
}

void Giant::UpdateHealthBar()
{
    HealthBar* bar = GetHealthBar();
    if (!GetBattleServices().HasUserInterface() || !bar)
        return;
    bar->UpdateStatus(*this);
    if (health >= maxHealth)
    {
        bar->Show(false);
        return;
    }
    const float ratio = health / maxHealth;
    if (!bar->IsShown())
    {
        bar->Show(true);
        bar->fill = ratio;
    }
    bar->SetBarAmount(ratio, 0.1f);
    GameUI::SetRenderLayer(bar->Object(), Position().y);
}

// ---- template

void Giant::ReadGiantTemplate(engine::JsonReader& r)
{
    Giant& giant = *this;
    giant.ReadTemplate(r);
    giant.scaleIncreasePerLevel = r.Float("scaleIncreasePerLevel", giant.scaleIncreasePerLevel);
    giant.healthIncreasePerLevel = r.Float("healthIncreasePerLevel", giant.healthIncreasePerLevel);
    giant.numberOfUnitsHitAtOnce = r.Int("numberOfUnitsHitAtOnce", giant.numberOfUnitsHitAtOnce);
    giant.slotColors = ReadSlotColors(r);
    if (giant.numberOfUnitsHitAtOnce < 1)
        r.AddError("numberOfUnitsHitAtOnce",
                   fmt::format("must be at least 1, got {}", giant.numberOfUnitsHitAtOnce));
    if (!(giant.attackRange > 0.f))
        r.AddError("attackRange", fmt::format("must be above 0, got {}", giant.attackRange));
    if (giant.scaleIncreasePerLevel < 0.f || giant.healthIncreasePerLevel < 0.f)
        r.AddError("scaleIncreasePerLevel and healthIncreasePerLevel must not be negative");
}

std::unique_ptr<engine::Behaviour> Giant::FromJson(engine::JsonReader& r)
{
    auto giant = std::make_unique<Giant>();
    giant->ReadGiantTemplate(r);
    return giant;
}
