/*
 * Runs a melee unit that can also throw its spear and fight on with a sword. The controller asks
 * for a throw, which only starts an animation; the strike event then reaches Hit, which either
 * launches the spear or deals melee damage. From launch to return, hasThrownSpear, the weapon
 * slot's attachment and attackRangeMultiplier describe the same state and have to change together.
 * FixedUpdate decides when the spear returns. Init has to come first in each life, because it
 * finds the slot, bone and sword index that the later steps use.
 */
#include "units/Spearman.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/HealthTick.h"
#include "battle/Team.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/physics/Physics2D.h"
#include "units/Arrow.h"
#include "units/SpearUpgradePicker.h"
#include "units/KindSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The spear's round trip. In hand: full reach. The throw is an ordinary track-0 animation
// (`spearThrowAnimation`); its "Hit" event launches the "Spear" (an Arrow from the effect pool) from
// the weapon hand, empties the weapon slot and shortens the reach to 0.85. A moment later the sword
// goes into the empty hand. The spear comes back at the next physics step that finds the unit behind
// its own wall with the sword drawn, or 10 s after the throw for the golden Zovuvazi and for the
// player's Zovuvazis under the tournament's Zovuvazi avatar. A new life always starts with the spear.
//
// The weapon slot is switched by attachment name index (looked up once per life), so the step never
// looks up a name.

using kinds::DEG_TO_RAD;
using kinds::IsFriendlyTeam;
using kinds::Now;
using kinds::PlaysOneOf;
using kinds::TRACK_BODY;
using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

Spearman::Spearman() = default;

std::unique_ptr<engine::Behaviour> Spearman::Clone() const
{
    return std::make_unique<Spearman>(*this);
}

std::unique_ptr<BaseAIController> Spearman::CreateController()
{
    return std::make_unique<SpearmanAIController>(*this);
}

// A null team counts as no Madness, so callers may use `team` once this has returned true.
bool Spearman::IsMadnessActive() const
{
    return team && team->activeItems.isZovuvaziMadnessActive;
}

// ---- life cycle

void Spearman::Init(Team* newTeam)
{
    // The first Init saves the authored numbers and later ones put them back. Without this, a
    // reused figure that had the player's upgrades would take them into a life on another team.
    if (!hasInited)
    {
        originalAttackDamage = attackDamage;
        originalMaxHealth = maxHealth;
        originalZovuvaziBlockChance = zovuvaziBlockChance;
        madnessEffect = Object().FindChild("MadnessEffect");
    }
    else
    {
        attackDamage = originalAttackDamage;
        maxHealth = originalMaxHealth;
        zovuvaziBlockChance = originalZovuvaziBlockChance;
    }
    // A sword still due from the last life's throw must not land in this life's hand.
    engine::Scheduler::Cancel(pullOutSwordCallId);
    pullOutSwordCallId = 0;
    Unit::Init(newTeam);
    if (IsFriendlyTeam(newTeam))
    {
        const BattleServices& services = GetBattleServices();
        const float spear = static_cast<float>(services.GetUpgradeLevel("zovuvazi_spear"));
        const float shield = static_cast<float>(services.GetUpgradeLevel("zovuvazi_shield"));
        const float helmet = static_cast<float>(services.GetUpgradeLevel("zovuvazi_helmet"));
        // Worked from the authored value, so levels never compound over lives. For example, 25
        // damage with 0.1 per level at level 3 is 32.5, floored to 32.
        attackDamage =
            std::floor(originalAttackDamage * (1.f + spearDamageUpgradePercentagePerLevel * spear));
        // Shield and helmet shares are added, not multiplied: at 0.1 per level each, shield 2 and
        // helmet 3 give 1.5 times the authored health.
        maxHealth = originalMaxHealth * (1.f + shieldUpgradePercentagePerLevel * shield +
                                         helmetUpgradePercentagePerLevel * helmet);
        zovuvaziBlockChance = originalZovuvaziBlockChance + blockChanceUpgradePercentargePerLevel * shield;
    }
    // Set after the upgrades, so that the new life starts with the raised maximum.
    health = maxHealth;
    // The lookups are cleared first, so a figure with no skeleton keeps -1 here and the
    // weapon-slot code below skips it instead of using an index from an earlier life.
    weaponSlot = -1;
    swordToAttach = nullptr;
    swordNameIndex = -1;
    spearToReattach = nullptr;
    spearNameIndex = -1;
    if (engine::Skeleton* skeleton = GetSkeleton())
    {
        ApplySlotColors(*skeleton, slotColors);
        weaponSlot = skeleton->Data().FindSlotIndex(SLOT_WEAPON);
        handBone = skeleton->Data().FindBoneIndex("minerarm4");
        if (engine::SkeletonHost* host = GetSkeletonHost())
            host->KeepBonePosed(handBone); // the thrown spear leaves from the hand
        if (weaponSlot >= 0 && !sword.empty())
        {
            swordToAttach = skeleton->GetAttachment(weaponSlot, sword);
            swordNameIndex = skeleton->Data().FindAttachmentNameIndex(weaponSlot, sword);
        }
    }
    hasThrownSpear = false;
    timeSpearThrown = -std::numeric_limits<float>::infinity();
    attackRangeMultiplier = 1.f;
    if (madnessEffect)
        madnessEffect->SetActive(false);
}

void Spearman::FixedUpdate()
{
    if (team && hasThrownSpear)
    {
        bool isSpearBack = false;
        // The wall rule also waits for the sword, so a unit that throws from behind its wall does
        // not get the spear back before the draw.
        if (team->wall && IsHoldingSword())
        {
            // Multiplying by the direction lets one comparison serve both sides. With direction 1,
            // a unit at -12 is behind a wall at -10; with direction -1, a unit at 12 is behind a
            // wall at 10, as both compare -12 with -10.
            const float dir = static_cast<float>(team->direction);
            isSpearBack = Position().x * dir < team->wall->GetTransform().Position().x * dir;
        }
        const bool isQuickToRearm =
            type == Type::ZOVUVAZI_GOLD ||
            (IsFriendlyTeam(team) && GetBattleServices().IsTournamentAvatar(Type::ZOVUVAZI));
        // This way back asks neither for the wall nor for a drawn sword, only for the time since
        // the throw.
        if (isQuickToRearm && Now() - timeSpearThrown > SPEAR_RETURN_SECONDS)
            isSpearBack = true;
        if (isSpearBack)
            ReattachSpear();
    }
    if (madnessEffect)
    {
        // Tested every step, because the team's Madness can begin or end during the unit's life;
        // SetActive is called only on a change.
        const bool isMadness = IsMadnessActive() && !IsDead();
        if (madnessEffect->IsActiveSelf() != isMadness)
            madnessEffect->SetActive(isMadness);
        // The layer follows the unit's y, so it is refreshed at each step while the effect shows.
        if (isMadness)
            GameUI::SetRenderLayer(*madnessEffect, Position().y);
    }
    // Runs last, so the base step already sees the full reach of a spear that came back in this
    // step.
    Unit::FixedUpdate();
}

void Spearman::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
    // Puts the effect out at once instead of leaving it to the next FixedUpdate.
    if (madnessEffect)
        madnessEffect->SetActive(false);
}

// ---- fighting

void Spearman::Attack()
{
    if (CanAttack())
        Unit::Attack();
    // Applies to a swing already under way too, even when CanAttack refused a new one. IsAttacking
    // also counts a throw, so the throw is excluded by name and keeps its own speed.
    if (IsMadnessActive() && IsAttacking(false) && !IsThrowingSpear())
        if (engine::AnimationState* state = GetAnimationState())
            if (engine::TrackEntry* entry = state->GetCurrent(TRACK_BODY))
                entry->SetTimeScale(team->activeItems.zovuvaziAttackSpeedIncrease);
}

void Spearman::Hit()
{
    // One swing or throw lands once, however often its event fires; ThrowSpear clears the flag for
    // its own animation.
    if (hasHit)
        return;
    hasHit = true;
    // The choice depends on the animation's progress: an event at or after 95 % of the throw's end
    // would count as a melee strike and launch nothing.
    if (IsThrowingSpear())
    {
        SpawnSpear();
        return;
    }
    // A local copy takes the Madness factor, so attackDamage itself does not grow from hit to hit.
    float damage = attackDamage;
    // The enemy's Madness speeds its spearmen up but adds no damage.
    if (IsFriendlyTeam(team) && IsMadnessActive())
        damage *= team->activeItems.zovuvaziDamageIncrease;
    HitWithDamage(damage);
}

void Spearman::Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                      DAMAGE_TYPE damageType)
{
    // The roll is made only for a living unit and a blockable hit. A chance of 0.25 stops about
    // one such hit in four, and a stopped hit returns before Unit::Damage, so none of the base
    // damage handling runs.
    if (!IsDead() && isBlockable && engine::Random::Game().Range(0.f, 1.f) < zovuvaziBlockChance)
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

// The argument is ignored. A throw counts until 95 % of its end but a swing only until 80 %: at
// 0.85 s of a 1 s animation the throw still counts and the swing no longer does.
bool Spearman::IsAttacking(bool) const
{
    if (IsThrowingSpear())
        return true;
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return entry &&
           (PlaysOneOf(*entry, attackAnimations) || PlaysOneOf(*entry, attackAnimationsSecondLine) ||
            PlaysOneOf(*entry, attackWhileBlockingAnimations)) &&
           entry->AnimationTime() < 0.8f * entry->AnimationEnd();
}

// ---- the spear throw

bool Spearman::ThrowSpear()
{
    // hasThrownSpear is set at the launch, not here, so a throw cut short before its event leaves
    // the spear in hand.
    if (!CanAttack() || hasThrownSpear || spearThrowAnimation.empty())
        return false;
    // Without this, a flag left by the previous swing would make Hit ignore the throw's event and
    // no spear would leave.
    hasHit = false;
    if (IsPlayerUnit())
        GetBattleServices().UnlockAchievement("THROW_A_SPEAR");
    PlayAnimation(spearThrowAnimation, false, 1.f, TRACK_BODY, false);
    // Reports whether the animation really holds the body track, which the controller needs before
    // it gives up its throw.
    return IsThrowingSpear();
}

bool Spearman::IsThrowingSpear() const
{
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return entry && !spearThrowAnimation.empty() && entry->GetAnimation().Name() == spearThrowAnimation &&
           entry->AnimationTime() < 0.95f * entry->AnimationEnd();
}

// Launches the projectile if the pool can give one, then moves the unit to its sword state. The
// second half runs even without a pool or an Arrow component, so the hand empties and the reach
// shrinks either way.
void Spearman::SpawnSpear()
{
    const float now = Now();
    if (AssetCache::GetEffectPool("Spear"))
    {
        engine::GameObject* object = AssetCache::GetEffect("Spear");
        if (Arrow* spear = object->GetComponent<Arrow>())
        {
            const Vec3 p = Position();
            spear->damage =
                IsTeamControlledUnit() ? spearDamage * userControlledDamageMultiplier : spearDamage;
            spear->team = team;
            spear->launchY = p.y;
            // Bone world positions already carry the unit's position, depth scale and flip.
            Vec3 start{p.x, p.y + 1.2f, p.z};
            // Without a skeleton or hand bone, the spear starts 1.2 above the unit's position.
            if (const engine::Skeleton* skeleton = GetSkeleton(); skeleton && handBone >= 0)
            {
                GetSkeletonHost()->ReadyKeptBones();
                start = {skeleton->GetBone(handBone).WorldX(), skeleton->GetBone(handBone).WorldY(), p.z};
            }
            object->GetTransform().SetPosition(start);
            // The physics body is moved along with the transform, so that both start from the
            // hand.
            if (engine::Rigidbody2D* body = object->GetComponent<engine::Rigidbody2D>(); body && body->Body())
                body->MovePosition({start.x, start.y});
            const float facing = static_cast<float>(directionFacing);
            const float angle = THROW_ANGLE_DEGREES * DEG_TO_RAD;
            // Damage, team, launch height and position are filled in before this call. Only the x
            // part is mirrored by the facing: facing -1 gives (-cos, sin), so the spear rises on
            // both sides.
            spear->Init({facing * std::cos(angle), std::sin(angle)}, 1.f, this);
            if (SpearUpgradePicker* picker = object->GetComponent<SpearUpgradePicker>())
                picker->SetSpear(1);
            if (IsPlayerUnit())
                GetBattleServices().OnPlayerProjectileLaunched(*object);
        }
        else
            object->SetActive(false);
    }
    if (team)
        team->lastProjectileLaunchTime = now;
    // The slot has to be read before EmptyWeaponHand; afterwards the saved index would be that of
    // an empty hand and ReattachSpear would bring back nothing.
    if (engine::Skeleton* skeleton = GetSkeleton(); skeleton && weaponSlot >= 0)
    {
        const engine::Slot& slot = skeleton->GetSlot(weaponSlot);
        spearToReattach = slot.GetAttachment();
        spearNameIndex = slot.AttachmentNameIndex();
    }
    EmptyWeaponHand();
    hasThrownSpear = true;
    timeSpearThrown = now;
    attackRangeMultiplier = SWORD_REACH_MULTIPLIER;
    // Leaves at most one sword draw pending for this unit.
    engine::Scheduler::Cancel(pullOutSwordCallId);
    pullOutSwordCallId = engine::Scheduler::Invoke(&Object(), SWORD_DRAW_DELAY_SECONDS,
                                                   [this]
                                                   {
                                                       // The id is cleared as the call runs, so a later
                                                       // Cancel does not aim at a call that is already
                                                       // over.
                                                       pullOutSwordCallId = 0;
                                                       PullOutSword();
                                                   });
}

void Spearman::PullOutSword()
{
    engine::Skeleton* skeleton = GetSkeleton();
    // Draws only into an empty hand. If the spear has already come back by the time the delayed
    // call runs, its index is 0 or more and it stays in place.
    if (!skeleton || weaponSlot < 0 || skeleton->GetSlot(weaponSlot).AttachmentNameIndex() >= 0)
        return;
    if (swordNameIndex >= 0)
        skeleton->SetAttachment(weaponSlot, swordNameIndex);
}

// Undoes the launch: the saved attachment replaces whatever the hand holds, and the reach and the
// flag go back together. Clearing the flag also lets ThrowSpear accept a new throw.
void Spearman::ReattachSpear()
{
    if (engine::Skeleton* skeleton = GetSkeleton(); skeleton && weaponSlot >= 0)
        skeleton->SetAttachment(weaponSlot, spearNameIndex);
    attackRangeMultiplier = 1.f;
    hasThrownSpear = false;
}

bool Spearman::IsHoldingSword() const
{
    const engine::Skeleton* skeleton = GetSkeleton();
    if (!skeleton || weaponSlot < 0)
        return true; // a figure without a weapon hand has nothing to wait for
    // The first test matters because -1 stands for both an unknown sword and an empty slot;
    // without it, an empty hand would pass as holding the sword.
    return swordNameIndex >= 0 && skeleton->GetSlot(weaponSlot).AttachmentNameIndex() == swordNameIndex;
}

void Spearman::EmptyWeaponHand()
{
    if (engine::Skeleton* skeleton = GetSkeleton(); skeleton && weaponSlot >= 0)
        skeleton->SetAttachment(weaponSlot, -1);
}

// ---- looks

void Spearman::SetUpgradeSlots(engine::Skeleton& skeleton, const Torvane::Skin& skin, int spearLevel,
                               int helmetLevel, int shieldLevel)
{
    // The shield hangs in the slot named like the archer's arrow.
    SetSlot(skeleton, SLOT_WEAPON, kinds::SkinLook(skin, SLOT_WEAPON, spearLevel, spearUpgrades));
    SetSlot(skeleton, SLOT_HELMET, kinds::SkinLook(skin, SLOT_HELMET, helmetLevel, helmetUpgrades));
    SetSlot(skeleton, SLOT_ARROW, kinds::SkinLook(skin, SLOT_ARROW, shieldLevel, shieldUpgrades));
}

void Spearman::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    // Kinds with another prefabType keep the looks they have, whatever the campaign levels are.
    if (prefabType != Type::ZOVUVAZI)
        return;
    const BattleServices& services = GetBattleServices();
    SetUpgradeSlots(skeleton, GetCurrentSkin(), services.GetUpgradeLevel("zovuvazi_spear"),
                    services.GetUpgradeLevel("zovuvazi_helmet"), services.GetUpgradeLevel("zovuvazi_shield"));
}

void Spearman::SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level)
{
    // The preview has a single level, which sets spear, helmet and shield alike.
    SetUpgradeSlots(skeleton, skin, level, level, level);
}

// ---- template

std::unique_ptr<engine::Behaviour> Spearman::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Spearman>();
    unit->ReadTemplate(r);
    // Each optional number passes its member's present value as the fallback, so a template need
    // name only what differs from the class defaults.
    unit->shieldUpgradePercentagePerLevel =
        r.Float("shieldUpgradePercentagePerLevel", unit->shieldUpgradePercentagePerLevel);
    unit->helmetUpgradePercentagePerLevel =
        r.Float("helmetUpgradePercentagePerLevel", unit->helmetUpgradePercentagePerLevel);
    unit->spearDamageUpgradePercentagePerLevel =
        r.Float("spearDamageUpgradePercentagePerLevel", unit->spearDamageUpgradePercentagePerLevel);
    unit->blockChanceUpgradePercentargePerLevel =
        r.Float("blockChanceUpgradePercentargePerLevel", unit->blockChanceUpgradePercentargePerLevel);
    if (r.Has("shieldUpgrades"))
        unit->shieldUpgrades = r.StringArray("shieldUpgrades");
    if (r.Has("helmetUpgrades"))
        unit->helmetUpgrades = r.StringArray("helmetUpgrades");
    if (r.Has("spearUpgrades"))
        unit->spearUpgrades = r.StringArray("spearUpgrades");
    unit->sword = r.RequireString("sword");
    unit->spearThrowAnimation = r.RequireString("spearThrowAnimation");
    unit->zovuvaziBlockChance = r.Float("zovuvaziBlockChance", unit->zovuvaziBlockChance);
    unit->spearDamage = r.Float("spearDamage", unit->spearDamage);
    unit->slotColors = ReadSlotColors(r);
    // Written as a negated range so that NaN, which fails both comparisons, is reported as well.
    if (!(unit->zovuvaziBlockChance >= 0.f && unit->zovuvaziBlockChance <= 1.f))
        r.AddError("zovuvaziBlockChance",
                   fmt::format("must be a probability from 0 to 1, got {}", unit->zovuvaziBlockChance));
    if (unit->spearDamage < 0.f)
        r.AddError("spearDamage", "must not be negative");
    // Reports a key that is present but empty; an absent key is left to RequireString above.
    if (unit->sword.empty() && r.Has("sword"))
        r.AddError("sword", "needs the name of the weapon-slot attachment drawn after a throw");
    if (unit->spearThrowAnimation.empty() && r.Has("spearThrowAnimation"))
        r.AddError("spearThrowAnimation", "needs an animation name");
    return unit;
}

// ---- SpearmanAIController

SpearmanAIController::SpearmanAIController(Spearman& driven) : BaseAIController(driven), spearman(driven) {}

void SpearmanAIController::Update()
{
    // Tried before the base decision. The flag drops only when ThrowSpear reports success, so a
    // refused throw is tried again at a later step.
    if (canThrowASpear)
        if (const Unit* t = GetTarget())
        {
            const Vec3 p = spearman.Position();
            const Vec3 q = t->Position();
            const float dx = q.x - p.x;
            const int towardTarget = dx < 0.f ? -1 : 1;
            // The target must be in front, more than 3 but less than 8 away in x, and within 0.5
            // in y. From x 0 facing 1, a target at x 5 qualifies, while one at 2 or 9 does not.
            // ThrowSpear stands last because it starts the animation, so it may run only once the
            // other tests have passed.
            if (spearman.directionFacing == towardTarget && std::fabs(dx) > 3.f && std::fabs(dx) < 8.f &&
                std::fabs(q.y - p.y) < 0.5f && spearman.ThrowSpear())
                canThrowASpear = false;
        }
    // Runs whether or not a throw has just begun.
    BaseAIController::Update();
}

void SpearmanAIController::UpdateBlock()
{
    // The target matters only on the run, where having none also means no block; a standing unit
    // goes straight to the threat test, even against archers and giants.
    if (spearman.IsRunning())
    {
        // It charges archers and giants with the shield down.
        const Unit* t = GetTarget();
        if (!t || t->type == UnitType::ARCHER || t->type == UnitType::GIANT ||
            t->type == UnitType::GIANT_BOSS)
            return;
    }
    if (IsUnderThreat() && !NeedsToRunAway())
        spearman.Block();
}
