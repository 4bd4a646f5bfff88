#include "units/Spell.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/LineRenderer.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiAnimator.h"
#include "units/Arrow.h"
#include "units/Spearman.h"

#include <fmt/format.h>

#include <cmath>

// The nine battle items. Each is a small kind of Spell: what happens at the cast, each frame or step
// while it runs, when its time is up, and when an opponent should cast it. The numbers are template
// state, read from the item's template in Spells/ with the defaults below.
//
// The effects the units feel (Rage, Madness, Gold Rush) are the team's `activeItems`: the item sets
// the flag and its factors at the cast and clears the flag at the end, and the kinds read them in
// their own steps. Summons build units on the team at once, counting their population.

using engine::Vec3;
using Item = ShopData::Item;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

namespace
{

float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

float XOf(const engine::GameObject* object)
{
    return object ? object->GetTransform().Position().x : 0.f;
}

void PlayAt(std::string_view sound, Vec3 position, float volume)
{
    GetBattleServices().PlaySound(sound, position, volume, 64, MIXER_GROUP::DEFAULT, true);
}

/// Builds `count` units of `kind` on `team` (counting their population) with the summon flash at
/// each; nothing for a kind without a template.
void Summon(Team& team, UnitType kind, int count)
{
    if (!Unit::GetUnitData(kind))
    {
        engine::LogWarning(fmt::format("A battle item summons {}, which has no unit template",
                                       UnitTypeName(kind)));
        return;
    }
    for (int i = 0; i < count; ++i)
        if (Unit* unit = team.BuildUnit(kind, true))
            GameUI::SpawnEffect("SummonFlash", 0.f, unit->Position(), "Stage");
}

/// The front unit's target is near: the army is in the thick of a fight.
bool IsFrontFighting(const Team& team)
{
    const Unit* front = team.mostForwardUnit;
    const Unit* target = front && front->ai ? front->ai->GetTarget() : nullptr;
    return target && std::fabs(target->Position().x - front->Position().x) < 10.f;
}

/// The opposing army attacks and its mean x is within `distance` of `team`'s statue.
bool IsEnemyArmyNearStatue(const Team& team, float distance)
{
    const Team* enemy = team.enemyTeam;
    const Unit* statue = Spell::StatueOf(team);
    return enemy && statue && enemy->stance == Team::Stance::ATTACK &&
           std::fabs(enemy->AverageMilitaryPositionX() - statue->Position().x) < distance;
}

// ---- Miner Gold Rush ------------------------------------------------------------------------------

class MinerGoldRush final : public SpellOf<MinerGoldRush>
{
public:
    bool AiShouldCast(const Team& forTeam) const override
    {
        return forTeam.stance != Team::Stance::GARRISON && forTeam.NumberOfUnitsOfType(UnitType::MINER) > 0;
    }

    float miningSpeedIncrease = 1.f;       // added fraction of the mining rate
    float miningBagCapacityIncrease = 1.f; // added fraction of the bag

protected:
    void OnCast() override
    {
        PlayCastSound("MinerGoldRush", 0.7f);
        team->activeItems.isMinerGoldRushActive = true;
        team->activeItems.miningSpeedIncrease = miningSpeedIncrease;
        team->activeItems.miningBagCapacityIncrease = miningBagCapacityIncrease;
    }
    void OnEnd() override { team->activeItems.isMinerGoldRushActive = false; }
};

// ---- Ruriduzuze Rage ------------------------------------------------------------------------------

class SwordmanRage final : public SpellOf<SwordmanRage>
{
public:
    bool AiShouldCast(const Team& forTeam) const override
    {
        return forTeam.stance == Team::Stance::ATTACK && forTeam.NumberOfUnitsOfType(UnitType::RURIDUZUZE) > 0 &&
               IsFrontFighting(forTeam);
    }

    float ruriduzuzeDamageIncrease = 1.2f;      // damage factor (the player's side only)
    float ruriduzuzeAttackSpeedIncrease = 1.5f; // swing animation time scale

protected:
    void OnCast() override
    {
        for (const Unit* unit : team->units)
            if (unit->type == UnitType::RURIDUZUZE || unit->type == UnitType::RURIDUZUZE_GENERAL)
                PlayAt("Rage", unit->Position(), 0.7f);
        team->activeItems.isRuriduzuzeRageActive = true;
        team->activeItems.ruriduzuzeDamageIncrease = ruriduzuzeDamageIncrease;
        team->activeItems.ruriduzuzeAttackSpeedIncrease = ruriduzuzeAttackSpeedIncrease;
    }
    void OnEnd() override { team->activeItems.isRuriduzuzeRageActive = false; }
};

// ---- Zovuvazi Madness -----------------------------------------------------------------------------

class SpearmanMadness final : public SpellOf<SpearmanMadness>
{
public:
    bool AiShouldCast(const Team& forTeam) const override
    {
        return forTeam.stance == Team::Stance::ATTACK && forTeam.NumberOfUnitsOfType(UnitType::ZOVUVAZI) > 0 &&
               IsFrontFighting(forTeam);
    }

    float zovuvaziDamageIncrease = 1.2f;      // damage factor (the player's side only)
    float zovuvaziAttackSpeedIncrease = 1.5f; // swing animation time scale

protected:
    void OnCast() override
    {
        PlayCastSound("ZovuvaziMadness", 1.f);
        for (Unit* unit : team->units)
        {
            if (unit->type != UnitType::ZOVUVAZI)
                continue;
            PlayAt("Rage", unit->Position(), 0.5f);
            // Each computer-driven Zovuvazi may throw its spear once per cast.
            if (auto* controller = dynamic_cast<SpearmanAIController*>(unit->ai))
                controller->EnableASingleSpearThrow();
        }
        team->activeItems.isZovuvaziMadnessActive = true;
        team->activeItems.zovuvaziDamageIncrease = zovuvaziDamageIncrease;
        team->activeItems.zovuvaziAttackSpeedIncrease = zovuvaziAttackSpeedIncrease;
    }
    void OnEnd() override { team->activeItems.isZovuvaziMadnessActive = false; }
};

// ---- Dudidari Rain --------------------------------------------------------------------------------

class ArrowVolley final : public SpellOf<ArrowVolley>
{
public:
    /// Share of the duration at the start during which nothing falls yet (the archers draw).
    static constexpr float QUIET_START = 0.12f;
    /// Height the arrows start at, above the field.
    static constexpr float LAUNCH_HEIGHT = 10.f;
    /// How far behind each wall the arrows start.
    static constexpr float LAUNCH_BEHIND_WALL = 40.f;

    bool AiShouldCast(const Team& forTeam) const override
    {
        const Team* enemy = forTeam.enemyTeam;
        const Unit* statue = StatueOf(forTeam);
        return enemy && statue && enemy->stance == Team::Stance::ATTACK &&
               std::fabs(enemy->AverageMilitaryPositionX() - statue->Position().x) < 30.f;
    }

    float arrowSpawnChancePerFixedUpdate = 0.1f; // chance of one arrow per physics step
    float arrowEffectChance = 0.33f;             // chance that an arrow burns
    float damage = 10.f;                         // per arrow (x 0.6 for the opponent)

protected:
    void OnCast() override
    {
        PlayCastSound("ArrowVolley", 2.f);
        // Room for a flame on every arrow, so that putting one on never grows a copy's child list
        // in the middle of the rain.
        if (const engine::ObjectPool* pool = AssetCache::GetEffectPool("VolleyArrow"))
            for (engine::GameObject* copy : pool->Objects())
                copy->ReserveChildren(copy->Children().size() + 1);
    }

    void Step() override
    {
        if (GetCooldownRatioRemaining() >= 1.f - QUIET_START)
            return;
        engine::Random& random = engine::Random::Game();
        if (random.Value() >= arrowSpawnChancePerFixedUpdate || !AssetCache::GetEffectPool("VolleyArrow"))
            return;
        engine::GameObject* object = AssetCache::GetEffect("VolleyArrow");
        object->ReserveChildren(object->Children().size() + 1);
        Arrow* arrow = object->GetComponent<Arrow>();
        if (!arrow)
        {
            object->SetActive(false);
            return;
        }
        arrow->damage = damage * (IsOpponentTeam(*team) ? OPPONENT_DAMAGE_FACTOR : 1.f);
        arrow->team = team;
        if (random.Value() < arrowEffectChance && AssetCache::GetEffectPool("ArrowFlame"))
        {
            engine::GameObject* flame = AssetCache::GetEffect("ArrowFlame");
            flame->SetParent(object, false);
            flame->GetTransform().SetLocalPosition({});
            flame->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
            if (auto* emitter = flame->GetComponentInChildren<engine::ParticleEmitter>())
                emitter->Play();
            arrow->hasEffect = true;
            arrow->ArrowEffect = flame;
        }
        // The middle 90 % of the field's depth.
        arrow->launchY = GameUI::BATTLEFIELD_BOTTOM +
                         (GameUI::BATTLEFIELD_TOP - GameUI::BATTLEFIELD_BOTTOM) * (0.05f + 0.9f * random.Value());
        const float dir = static_cast<float>(team->direction);
        const float from = XOf(team->wall) - LAUNCH_BEHIND_WALL * dir;
        const float to = (team->enemyTeam ? XOf(team->enemyTeam->wall) : XOf(team->wall)) - LAUNCH_BEHIND_WALL * dir;
        const Vec3 start{random.Range(std::min(from, to), std::max(from, to)), LAUNCH_HEIGHT, 0.f};
        object->GetTransform().SetPosition(start);
        if (engine::Rigidbody2D* body = object->GetComponent<engine::Rigidbody2D>(); body && body->Body())
            body->MovePosition({start.x, start.y});
        arrow->Init({dir, 1.f}, 1.f, nullptr);
        if (random.Value() < 0.8f)
            PlayCastSound("ShootBow", 0.35f);
        team->lastProjectileLaunchTime = Now();
    }
};

// ---- the summons ----------------------------------------------------------------------------------

class SpawnZezaz final : public SpellOf<SpawnZezaz>
{
protected:
    void OnCast() override
    {
        PlayCastSound("Spawn", 1.f);
        Summon(*team, UnitType::ZEZAZ, 1);
    }
};

class SummonGoldenZovuvazi final : public SpellOf<SummonGoldenZovuvazi>
{
protected:
    void OnCast() override
    {
        PlayCastSound("GoldenZovuvazi", 1.f);
        Summon(*team, UnitType::ZOVUVAZI_GOLD, 1);
    }
};

class SummonElite final : public SpellOf<SummonElite>
{
protected:
    void OnCast() override
    {
        PlayCastSound("SummonElite", 1.f);
        Summon(*team, UnitType::ZOVUVAZI_ELITE, 4);
        Summon(*team, UnitType::ARCHER_ELITE, 4);
    }
};

class SummonGiant final : public SpellOf<SummonGiant>
{
protected:
    void OnCast() override
    {
        PlayCastSound("GiantThump", 1.f);
        Summon(*team, UnitType::GIANT_LEADER, 1);
    }
};

// ---- the statue's beam ----------------------------------------------------------------------------

/// The turret's beam, a pooled effect ("LazerBeam"): two lines from the statue's tower to a point
/// that sweeps across its target over `lazerLifeTime`, with smoke where it touches, hurting the target
/// every `damageFrequency` until the effect goes back to its pool at twice its life.
class LazerBeam final : public engine::BehaviourOf<LazerBeam>
{
public:
    /// Aims at `unit` for `team` at `dps` damage per second, from the tower of the team's statue (or
    /// the statue's top without a tower). Precondition: the object is active.
    void Init(Unit& unit, float dps, Team& castingTeam)
    {
        FindParts();
        target = UnitRef(&unit);
        team = &castingTeam;
        damagePerSecond = dps;
        Vec3 origin = unit.Position();
        if (const Unit* statue = Spell::StatueOf(castingTeam))
        {
            const engine::GameObject* tower = statue->Object().FindChild("Tower");
            origin = tower ? tower->GetTransform().Position() : statue->Position() + Vec3{0.f, 5.f, 0.f};
        }
        lazerOrigin = origin + Vec3{0.f, 0.01f, 0.f};
        lazerOrigin2 = lazerOrigin + Vec3{0.14f, 0.f, 0.f};
        // A random sweep across the target, through its middle.
        engine::Random& looks = engine::Random::Looks();
        Vec3 offset{};
        do
            offset = {looks.Range(-1.f, 1.f), looks.Range(-1.f, 1.f), 0.f};
        while (offset.LengthSquared() > 1.f);
        const Vec3 aim = unit.Position() + Vec3{0.f, 1.f, 0.f};
        lazerEndpointA = aim + offset;
        lazerEndpointB = aim - offset;
        lazerEndpointA.z = lazerEndpointB.z = unit.Position().z;
        lastDamageTime = Now();
        t = 0.f;
        endSoundPlayed = false;
        for (engine::LineRenderer* line : {lazerRenderer, lazerRenderer2})
            if (line)
            {
                line->Object().SetActive(true);
                line->SetPositionCount(2);
            }
        Place();
        PlayAt("LazerBeam", lazerEndpointA, 0.6f);
    }

    void Update() override
    {
        if (!team)
            return;
        const float dt = engine::Time::FrameTime();
        t += dt;
        if (const Unit* unit = target.Get(); unit && unit->Body())
        {
            const engine::Vec2 v = unit->Body()->Velocity();
            lazerEndpointB += Vec3{v.x, v.y, 0.f} * dt;
        }
        Place();
        if (!endSoundPlayed && t > lazerLifeTime - 0.26f)
        {
            endSoundPlayed = true;
            PlayAt("LazerBeamEnd", EndPoint(), 0.6f);
        }
        if (t > lazerLifeTime)
            for (engine::LineRenderer* line : {lazerRenderer, lazerRenderer2})
                if (line)
                    line->Object().SetActive(false);
        if (t > 2.f * lazerLifeTime)
        {
            team = nullptr;
            Object().SetActive(false);
        }
    }

    void FixedUpdate() override
    {
        if (!team || Now() - lastDamageTime <= damageFrequency)
            return;
        if (Unit* unit = target.Get())
        {
            unit->Damage(damagePerSecond * damageFrequency, static_cast<float>(team->direction), nullptr, false, true,
                         Unit::DAMAGE_TYPE::NORMAL);
            lastDamageTime = Now();
        }
    }

    void OnDisable() override
    {
        team = nullptr;
        target = UnitRef();
    }

    // template state
    float lazerLifeTime = 1.5f;   // seconds the beam is drawn
    float damageFrequency = 0.1f; // seconds between damage ticks

    // live state
    float lastDamageTime = 0.f;
    UnitRef target;
    float damagePerSecond = 0.f;
    Vec3 lazerOrigin{};
    Vec3 lazerOrigin2{};
    Vec3 lazerEndpointA{};
    Vec3 lazerEndpointB{};
    float t = 0.f; // age in game seconds
    bool endSoundPlayed = false;
    Team* team = nullptr;

private:
    Vec3 EndPoint() const
    {
        const float p = engine::Clamp01(t / lazerLifeTime);
        return lazerEndpointA + (lazerEndpointB - lazerEndpointA) * p;
    }

    void FindParts()
    {
        if (hasFoundParts)
            return;
        hasFoundParts = true;
        if (engine::GameObject* child = Object().FindChild("Beam"))
            lazerRenderer = child->GetComponent<engine::LineRenderer>();
        if (engine::GameObject* child = Object().FindChild("Beam2"))
            lazerRenderer2 = child->GetComponent<engine::LineRenderer>();
        groundSmoke = Object().FindChild("GroundSmoke");
    }

    void Place()
    {
        const Vec3 end = EndPoint();
        Object().GetTransform().SetPosition({end.x, end.y, end.z});
        if (groundSmoke)
            groundSmoke->GetTransform().SetPosition({end.x, end.y, end.z});
        if (lazerRenderer)
        {
            lazerRenderer->SetPosition(0, lazerOrigin);
            lazerRenderer->SetPosition(1, end);
        }
        if (lazerRenderer2)
        {
            lazerRenderer2->SetPosition(0, lazerOrigin2);
            lazerRenderer2->SetPosition(1, end);
        }
    }

    engine::LineRenderer* lazerRenderer = nullptr;  // child "Beam"
    engine::LineRenderer* lazerRenderer2 = nullptr; // child "Beam2"
    engine::GameObject* groundSmoke = nullptr;      // child "GroundSmoke"
    bool hasFoundParts = false;
};

// ---- Statue Turret --------------------------------------------------------------------------------

class TurretPower final : public SpellOf<TurretPower>
{
public:
    bool AiShouldCast(const Team& forTeam) const override { return IsEnemyArmyNearStatue(forTeam, 10.f); }

    float turretAttackSpeed = 2.f;    // seconds between beams
    float turretAttackDamage = 100.f; // beam damage per second (x 0.6 for the opponent)
    float attackRange = 8.f;          // reach from the statue
    float healthIncrease = 1000.f;    // statue health restored at the cast
    float lastShootTime = 0.f;        // game time of the last beam

protected:
    void OnCast() override
    {
        PlayCastSound("StatueTurret", 1.f);
        lastShootTime = 0.f;
        Unit* statue = StatueOf(*team);
        if (!statue)
            return;
        statue->health = std::min(statue->maxHealth, statue->health + healthIncrease);
        if (engine::GameObject* tower = statue->Object().FindChild("Tower"))
            tower->SetActive(true);
    }

    void Tick() override
    {
        Unit* statue = StatueOf(*team);
        Unit* front = team->enemyTeam ? team->enemyTeam->mostForwardUnit : nullptr;
        if (!statue || !front || Now() - lastShootTime <= turretAttackSpeed)
            return;
        if ((front->Position() - statue->Position()).Length() > attackRange || !AssetCache::GetEffectPool("LazerBeam"))
            return;
        if (engine::GameObject* tower = statue->Object().FindChild("Tower"))
            if (auto* animator = tower->GetComponentInChildren<engine::UiAnimator>())
                animator->SetTrigger("Fire");
        engine::GameObject* object = AssetCache::GetEffect("LazerBeam");
        auto* beam = object->GetComponent<LazerBeam>();
        if (!beam)
        {
            object->SetActive(false);
            return;
        }
        const float factor = IsOpponentTeam(*team) ? OPPONENT_DAMAGE_FACTOR : 1.f;
        beam->Init(*front, std::trunc(turretAttackDamage * factor), *team);
        lastShootTime = Now();
    }

    void OnEnd() override
    {
        if (Unit* statue = StatueOf(*team))
            if (engine::GameObject* tower = statue->Object().FindChild("Tower"))
                tower->SetActive(false);
    }
};

} // namespace

// ---- the template factories ------------------------------------------------------------------------

namespace spells
{

std::unique_ptr<engine::Behaviour> MinerGoldRushFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<MinerGoldRush>();
    spell->ReadSpellTemplate(r);
    spell->miningSpeedIncrease = r.Float("miningSpeedIncrease", spell->miningSpeedIncrease);
    spell->miningBagCapacityIncrease = r.Float("miningBagCapacityIncrease", spell->miningBagCapacityIncrease);
    return spell;
}

std::unique_ptr<engine::Behaviour> SwordmanRageFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SwordmanRage>();
    spell->ReadSpellTemplate(r);
    spell->ruriduzuzeDamageIncrease = r.Float("ruriduzuzeDamageIncrease", spell->ruriduzuzeDamageIncrease);
    spell->ruriduzuzeAttackSpeedIncrease =
        r.Float("ruriduzuzeAttackSpeedIncrease", spell->ruriduzuzeAttackSpeedIncrease);
    return spell;
}

std::unique_ptr<engine::Behaviour> ArrowVolleyFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<ArrowVolley>();
    spell->ReadSpellTemplate(r);
    spell->arrowSpawnChancePerFixedUpdate =
        r.Float("arrowSpawnChancePerFixedUpdate", spell->arrowSpawnChancePerFixedUpdate);
    spell->arrowEffectChance = r.Float("arrowEffectChance", spell->arrowEffectChance);
    spell->damage = r.Float("damage", spell->damage);
    return spell;
}

std::unique_ptr<engine::Behaviour> SpearmanMadnessFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SpearmanMadness>();
    spell->ReadSpellTemplate(r);
    spell->zovuvaziDamageIncrease = r.Float("zovuvaziDamageIncrease", spell->zovuvaziDamageIncrease);
    spell->zovuvaziAttackSpeedIncrease = r.Float("zovuvaziAttackSpeedIncrease", spell->zovuvaziAttackSpeedIncrease);
    return spell;
}

std::unique_ptr<engine::Behaviour> SpawnZezazFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SpawnZezaz>();
    spell->ReadSpellTemplate(r);
    return spell;
}

std::unique_ptr<engine::Behaviour> TurretPowerFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<TurretPower>();
    spell->ReadSpellTemplate(r);
    spell->turretAttackSpeed = r.Float("turretAttackSpeed", spell->turretAttackSpeed);
    spell->turretAttackDamage = r.Float("turretAttackDamage", spell->turretAttackDamage);
    spell->attackRange = r.Float("attackRange", spell->attackRange);
    spell->healthIncrease = r.Float("healthIncrease", spell->healthIncrease);
    return spell;
}

std::unique_ptr<engine::Behaviour> SummonGoldenZovuvaziFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SummonGoldenZovuvazi>();
    spell->ReadSpellTemplate(r);
    return spell;
}

std::unique_ptr<engine::Behaviour> SummonEliteFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SummonElite>();
    spell->ReadSpellTemplate(r);
    return spell;
}

std::unique_ptr<engine::Behaviour> SummonGiantFromJson(engine::JsonReader& r)
{
    auto spell = std::make_unique<SummonGiant>();
    spell->ReadSpellTemplate(r);
    return spell;
}

std::unique_ptr<engine::Behaviour> LazerBeamFromJson(engine::JsonReader& r)
{
    auto beam = std::make_unique<LazerBeam>();
    beam->lazerLifeTime = r.Float("lazerLifeTime", beam->lazerLifeTime);
    beam->damageFrequency = r.Float("damageFrequency", beam->damageFrequency);
    if (!(beam->lazerLifeTime > 0.f))
        r.AddError("lazerLifeTime", "must be above 0");
    if (!(beam->damageFrequency > 0.f))
        r.AddError("damageFrequency", "must be above 0");
    return beam;
}

} // namespace spells
