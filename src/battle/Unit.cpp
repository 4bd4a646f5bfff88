/*
 * Carries a pooled unit through its lives: Init (or BeginFixtureLife) starts one under a new
 * lifeNumber, Damage wears it down, Kill ends it and leaves a body, and Remove switches the object
 * off until the next Init. Burn, poison, slow and freeze only set stamps, amounts and flags; the
 * matching Update functions compare them with game time, and burn and poison come back through
 * Damage without an inflictor. Slow, freeze and death all write the one animation time scale.
 * Timers and tweens outlive the call that started them, so a new life or a removal has to cancel
 * them first. ReadTemplate fills the values a life starts from, and RegisterBattleBehaviours ties
 * the names in templates to their factories.
 */
#include "battle/Unit.h"

#include "battle/AssetCache.h"
#include "battle/Barricade.h"
#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"
#include "units/Archer.h"
#include "units/Arrow.h"
#include "units/BaseAIController.h"
#include "units/Giant.h"
#include "units/GiantBoss.h"
#include "units/Healer.h"
#include "units/Mine.h"
#include "units/Miner.h"
#include "units/Minion.h"
#include "units/Spearman.h"
#include "units/SpearUpgradePicker.h"
#include "units/Spell.h"
#include "units/Swordman.h"
#include "units/Zavazezo.h"
#include "endless_deads/ConversionChannel.h"
#include "endless_deads/NightScenery.h"
#include "endless_deads/Zombie.h"

#include <fmt/format.h>

#include <cmath>

// The health side of a unit: creation and cost, the life cycle (Init, Kill, Remove), the damage
// pipeline, healing, the status effects and the health bar. Movement, attacks, the guard and the
// animation rules are in UnitActions.cpp.
//
// Damage pipeline, in order (each step sees the amount the previous one left):
//   dead: nothing  ->  sounds  ->  x difficulty damage (friendly victims), x inflictor's multiplier
//   ->  x 0.3 through a raised guard  ->  x 2 from behind (not statues)  ->  x the controlled
//   unit's multiplier (not barricades)  ->  stamps  ->  x 1.3 as a crit on zombies (zombie-bane
//   skins)  ->  the floating number shows this amount  ->  blood or stone chips  ->  / health
//   multiplier, / difficulty health (enemy victims)  ->  reflection, skin effects  ->  health drops
//   ->  life steal  ->  statistics  ->  death.

using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

namespace
{
// A dead unit is put away this long after it falls.
constexpr float BODY_REMOVAL_SECONDS = 25.f;
// How a body looks meanwhile (seconds after the fall): darker from 1.5 s on over 3 s, then faded out
// between 20 s and 24.5 s, gone before it is put away.
constexpr float BODY_DARKEN_FROM_SECONDS = 1.5f;
constexpr float BODY_DARKEN_SECONDS = 3.f;
// A fully darkened body keeps 1 - 0.35 = 0.65 of its brightness.
constexpr float BODY_DARKEN_AMOUNT = 0.35f;
constexpr float BODY_FADE_FROM_SECONDS = 20.f;
constexpr float BODY_FADE_END_SECONDS = 24.5f;
// The flash of a struck figure: how pale at first, and how soon it is gone.
constexpr float HIT_FLASH_STRENGTH = 0.6f;
constexpr float HIT_FLASH_SECONDS = 0.16f;

float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

bool IsStoneKind(UnitType type)
{
    return type == UnitType::STATUE || type == UnitType::BARRICADE;
}

// False for a null team and when there is no GameUI. Without a GameUI a team is neither friendly
// nor enemy, so no difficulty factor touches its damage and no dealt damage is reported.
bool IsFriendlyTeam(const Team* team)
{
    return team && GameUI::instance && GameUI::instance->friendlyTeam.get() == team;
}

bool IsEnemyTeam(const Team* team)
{
    return team && GameUI::instance && GameUI::instance->enemyTeam.get() == team;
}

const DifficultyModifiers& Difficulty()
{
    // Static, because a reference to it is returned; it stands in with default factors while no
    // GameUI exists.
    static const DifficultyModifiers none;
    return GameUI::instance ? GameUI::instance->difficultyModifers : none;
}

/// Statistics event of damage dealt by a kind, or empty for kinds without one.
std::string_view DamageEventOfKind(UnitType type)
{
    switch (type)
    {
    case UnitType::RURIDUZUZE:
        return "DamageDealtRuriduzuze";
    case UnitType::ARCHER:
        return "DamageDealtArcher";
    case UnitType::ZOVUVAZI:
        return "DamageDealtZovuvazi";
    case UnitType::ZAVAZEZO:
        return "DamageDealtZavazezo";
    case UnitType::GIANT:
        return "DamageDealtGiant";
    case UnitType::MINER:
        return "DamageDealtMiner";
    default:
        return {};
    }
}

/// The first-kill achievement of a kind played by the player, or empty.
std::string_view FirstKillAchievement(UnitType type)
{
    switch (type)
    {
    case UnitType::ARCHER:
        return "FIRST_KILL_AS_ARCHER";
    case UnitType::ZOVUVAZI:
        return "FIRST_KILL_AS_ZOVUVAZI";
    case UnitType::ZAVAZEZO:
        return "FIRST_KILL_AS_ZAVAZEZO";
    case UnitType::GIANT:
        return "FIRST_KILL_AS_GIANT";
    case UnitType::RURIDUZUZE:
        return "FIRST_KILL_AS_RURIDUZUZE";
    default:
        return {};
    }
}

// The result points into `list`, so it is good only while that list is unchanged. Callers must
// expect null for a kind that has no entries.
const std::string* RandomEntry(const std::vector<std::string>& list)
{
    if (list.empty())
        return nullptr;
    return &list[static_cast<std::size_t>(engine::Random::Game().Range(0, static_cast<int>(list.size())))];
}
} // namespace

Unit::Unit() = default;
Unit::Unit(const Unit& other) = default;

std::unique_ptr<engine::Behaviour> Unit::Clone() const
{
    // Makes a plain Unit, so a derived kind has to override this to keep its own type and fields
    // when cloned.
    return std::make_unique<Unit>(*this);
}

Unit::~Unit() = default;

void Unit::OnDestroy()
{
    // The skeleton host goes with the unit's object tree, but only after every OnDestroy of it has run:
    // this is the last moment both are alive.
    if (isListening)
        if (engine::AnimationState* state = GetAnimationState())
            state->RemoveListener(this);
    isListening = false;
}

HealthTick::DisplayType Unit::DisplayTypeFromDamageType(DAMAGE_TYPE damageType)
{
    switch (damageType)
    {
    case DAMAGE_TYPE::FIRE:
        return HealthTick::DisplayType::FIRE;
    case DAMAGE_TYPE::CRIT:
        return HealthTick::DisplayType::CRIT;
    case DAMAGE_TYPE::POISON:
        return HealthTick::DisplayType::POISON;
    default:
        return HealthTick::DisplayType::NORMAL;
    }
}

// ---- creation and cost

Unit* Unit::CreateUnit(Type unitType)
{
    // The object comes from the cache without a life: the caller has to place it and call Init
    // before it can fight.
    engine::GameObject* object = AssetCache::GetUnit(unitType);
    Unit* unit = object->GetComponent<Unit>();
    TORVANE_ASSERT(unit != nullptr, "a unit template without a Unit behaviour");
    return unit;
}

Unit* Unit::GetUnitData(Type unitType)
{
    // This is the template's own behaviour, not a unit on the field; use it to read costs and
    // stats. Null when the kind has no prefab.
    engine::GameObject* prefab = AssetCache::GetUnitPrefab(unitType);
    return prefab ? prefab->GetComponent<Unit>() : nullptr;
}

// Both discounts multiply and rounding happens once, at the end: a GIANT costing 150 with the
// tournament avatar and no skin discount is 150 x 0.75 = 112.5, charged as 113. It also works on a
// template, since GetCurrentSkin falls back to the equipped skin when no life has begun.
int Unit::GetCost(bool isOwnedByUser) const
{
    float c = static_cast<float>(cost);
    if (isOwnedByUser)
    {
        if (GetCurrentSkin().hasBuildCostDecrease)
            c *= LEAF_BUILD_COST_DESCREASE;
        if (type == Type::GIANT && GetBattleServices().IsTournamentAvatar(Type::GIANT))
            c *= 0.75f;
    }
    return static_cast<int>(std::lround(c));
}

// The health factor leaves `health` and the bar alone and divides incoming damage in Damage
// instead, so 2 halves each blow. It must not be zero.
void Unit::SetMultipliers(float newHealthMultiplier, float newDamageMultiplier)
{
    healthMutliplier = newHealthMultiplier;
    damageMultiplier = newDamageMultiplier;
}

// ---- life cycle

std::unique_ptr<BaseAIController> Unit::CreateController()
{
    return std::make_unique<BaseAIController>(*this);
}

void Unit::FindParts()
{
    engine::GameObject& object = Object();
    body = object.GetComponent<engine::Rigidbody2D>();
    collider = object.GetComponentInChildren<engine::BoxCollider2D>(true);
    boxCollider = collider;
    // Takes the figure's animation host and the first other drawable as `renderer`. The health bar
    // is passed over, or the hit flash, bounds and sorting would act on the bar instead of the
    // figure.
    if (!skeletonAnimation)
    {
        // Pooled units meet this the first time they take the field, in the middle of a battle: the
        // list keeps its room from one unit to the next.
        static std::vector<engine::Behaviour*> found;
        // All units share this list, so the previous unit's entries have to go; clear() keeps the
        // capacity.
        found.clear();
        object.GetComponentsInChildren<engine::Behaviour>(found, true);
        for (engine::Behaviour* b : found)
        {
            if (auto* host = dynamic_cast<engine::SkeletonHost*>(b))
                skeletonAnimation = host;
            else if (auto* drawable = dynamic_cast<engine::Drawable*>(b);
                     drawable && !renderer && !dynamic_cast<HealthBar*>(b))
                renderer = drawable;
            if (skeletonAnimation && renderer)
                break;
        }
    }
}

// The first block runs once per object, for parts, listener and health bar; everything after it
// runs for each life. A pooled unit comes through here again with whatever its last life left
// behind, so state that must not carry over has to be reset in the second part.
void Unit::Init(Team* newTeam)
{
    const float now = Now();
    if (!hasInited)
    {
        // Has to come first: the skeleton, renderer and animation state used below are reached
        // through the parts it finds.
        FindParts();
        // Arrows and spears that stick in the unit become its children for a while.
        Object().ReserveChildren(Object().Children().size() + STUCK_PROJECTILE_CAPACITY);
        if (engine::Skeleton* skeleton = GetSkeleton())
            starSlot = skeleton->Data().FindSlotIndex("root");
        if (renderer)
            renderer->sortingLayer = engine::SortingLayers::STAGE;
        if (engine::AnimationState* state = GetAnimationState())
        {
            state->AddListener(this);
            isListening = true;
        }
        if (skeletonAnimation)
            originalScale = skeletonAnimation->SkeletonObject().GetTransform().LocalScale();
        CreateHealthBar();
        SetAnimationTimeScale(1.f);
        hasBeenFrozen = false;
        hasBeenSlowed = false;
        lastHealthChange = now;
        // Room for two full populations, so collecting splash targets need not allocate in the
        // middle of a battle.
        targetsToHitWithSplash.reserve(GameUI::POPULATION_LIMIT * 2);
    }
    // Tells one life of a pooled object from the next. ShowHealthTick hands it to the floating
    // number, so damage to a new life is not added to a number left from the old one.
    ++lifeNumber;
    CancelPendingRemoval();
    // A life that ended mid-move (a swing, a leap, a draw) must not carry it into the next one.
    if (engine::AnimationState* state = GetAnimationState())
        state->ClearTracks();
    SetToSetupPose();
    const bool isFriendly = IsFriendlyTeam(newTeam);
    // Only the friendly side wears the player's equipped skins. Any other unit gets NONE, and so
    // does a kind with nothing equipped, so the pointer is not null once Init has run.
    currentSkin = isFriendly ? GetBattleServices().GetEquippedSkin(type) : &Torvane::Skin::NONE;
    if (!currentSkin)
        currentSkin = &Torvane::Skin::NONE;
    if (engine::Skeleton* skeleton = GetSkeleton())
    {
        SetSlots(*skeleton);
        if (isFriendly)
            SetSlotsFromCampaignData(*skeleton);
        swooshSlot = skeleton->Data().FindSlotIndex("Swoosh");
    }
    team = newTeam;
    health = maxHealth;
    lastRunCommand = now;
    // A pooled object keeps the speed its last life ended with (a knock-back, a death push).
    if (body && body->Body())
        body->SetVelocity({});
    // The last life's controller goes first, so the new one takes its memory.
    ai = nullptr;
    ownedController.value.reset();
    ownedController.value = CreateController();
    // `ai` is only a view of the controller that `ownedController` holds. The two have to change
    // together, or `ai` would point at a destroyed controller.
    ai = ownedController.value.get();
    hasInited = true;
    SetEnabled(true);
    if (collider)
        collider->SetEnabled(true);
    poisonPerPeriod = 0;
    hasBeenSlowed = false;
    PlaySoundAt(spawnSound, 1.5f, 1, MIXER_GROUP::DEFAULT);
    if (healthBar)
        healthBar->barColor = isFriendly ? healthBar->goodColor : healthBar->badColor;
    // Tunics, shields and crests take the colour of the side the unit fights for.
    if (auto* figure = dynamic_cast<engine::SkeletonRenderer*>(renderer))
        figure->teamColor = newTeam && newTeam->direction == 1 ? FRIENDLY_TEAM_COLOR : ENEMY_TEAM_COLOR;
    SetStar(false);
    if (skeletonAnimation)
        GameUI::SetRenderLayer(skeletonAnimation->SkeletonObject(), Position().y);
}

// Shows a unit that does not go through Init. Each call makes another health bar, so call it once
// per object. The bar is layered as if it stood one unit lower in y than the picture.
void Unit::ShowFixturePicture()
{
    const float y = Position().y;
    if (engine::Drawable* picture = GetRenderer())
    {
        picture->SetEnabled(true);
        picture->Object().SetActive(true);
        GameUI::SetRenderLayer(picture->Object(), y);
    }
    CreateHealthBar();
    if (HealthBar* bar = GetHealthBar())
        GameUI::SetRenderLayer(bar->Object(), y - 1.f);
}

// The short form of Init for fixtures. It sets the team, the controller and a plain skin, but
// leaves health, collider, enabled state and health bar as they are, so the caller has to see to
// those. It takes ownership of `controller`; with a null one `ai` is null as well.
void Unit::BeginFixtureLife(Team* newTeam, std::unique_ptr<BaseAIController> controller)
{
    if (!hasInited)
    {
        FindParts();
        if (renderer)
            renderer->sortingLayer = engine::SortingLayers::STAGE;
        lastHealthChange = Now();
    }
    ++lifeNumber;
    CancelPendingRemoval();
    team = newTeam;
    currentSkin = &Torvane::Skin::NONE;
    ownedController.value = std::move(controller);
    ai = ownedController.value.get();
    hasInited = true;
}

// Scales the box by the transform and ignores rotation. A 2 x 3 box under scale (-0.5, 0.5) has
// half extents 0.5 and 0.75; the absolute values keep min below max when the figure is mirrored by
// a negative scale. Without a box the result is a single point at the unit's position.
engine::WorldRect Unit::BoxBoundsFromTransform() const
{
    if (!boxCollider)
    {
        const Vec3 p = Position();
        return {{p.x, p.y}, {p.x, p.y}};
    }
    const engine::Transform& t = boxCollider->ObjectTransform();
    const Vec3 scale = t.LossyScale();
    const Vec3 c = t.TransformPoint({boxCollider->offset.x, boxCollider->offset.y, 0.f});
    const engine::Vec2 half{std::fabs(boxCollider->size.x * scale.x) * 0.5f,
                            std::fabs(boxCollider->size.y * scale.y) * 0.5f};
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

void Unit::SetToSetupPose()
{
    if (engine::Skeleton* skeleton = GetSkeleton())
        skeleton->SetToSetupPose();
}

void Unit::CreateHealthBar()
{
    engine::GameObject& object = Object();
    engine::GameObject* barObject = nullptr;
    if (const engine::GameObject* prefab = AssetCache::GetEffectPrefab("HealthBarCanvas"))
        barObject = engine::GameObject::Instantiate(*prefab, &object);
    if (!barObject || !barObject->GetComponentInChildren<HealthBar>(true))
    {
        // No authored bar in this scene: a plain one in the default colours.
        if (barObject)
            engine::GameObject::Destroy(barObject);
        barObject = engine::GameObject::Create("HealthBarCanvas", &object);
        barObject->AddComponent<HealthBar>();
    }
    healthBar = barObject->GetComponentInChildren<HealthBar>(true);
    // From the transform, not the physics shape: a pooled unit is placed just before its first Init,
    // and the shape only follows at the next physics step, which would leave the bar where the
    // unit was made.
    const engine::WorldRect box = BoxBoundsFromTransform();
    const float x = box.Center().x;
    const float top = box.max.y;
    // Measured from the top of the box: a top at y 2 and an offset of 0.3 put the bar at 2.3. It
    // is a child of the unit, so it follows from there.
    barObject->GetTransform().SetPosition({x, top + healthBarHeadOffset, 0.f});
    barObject->GetTransform().SetLocalScale({0.37f, 0.37f, 0.37f});
    healthBar->Show(false);
}

// Takes the unit out of play at once but leaves its object active as a body. Leaving the team
// comes first, which frees the population and re-forms the army without it. Sound, death animation
// and fade follow, and a timer calls Remove at the end.
void Unit::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    hasBeenSlowed = false;
    // Minus infinity makes any later comparison with the game time read as a slow that ended long
    // ago.
    slowStartTime = -std::numeric_limits<float>::infinity();
    if (team)
        team->RemoveUnit(this);
    SetStar(false);
    SetEnabled(false);
    health = 0.f;
    if (healthBar)
        healthBar->Show(false);
    if (collider)
        collider->SetEnabled(false);
    if (engine::AnimationState* state = GetAnimationState())
        state->ClearTrack(1);
    // A unit killed while slowed or frozen would otherwise play its death at that pace, or stand
    // still at scale 0.
    SetAnimationTimeScale(1.f);
    hasBeenFrozen = false;
    SetDrag(staticDrag);
    // The special sound needs both a head shot and a kind that has one; otherwise the ordinary
    // death sound plays.
    const bool isHeadShotDeath = (isHeadShot || isSpearHeadShot) && !headShotDeathSound.empty();
    PlaySoundAt(isHeadShotDeath ? headShotDeathSound : deathSound, 1.5f, 100, MIXER_GROUP::DUCK1);
    ChooseDeathAnimation(isHeadShot, dir, isSpearHeadShot);
    // Must precede the fade and the two timers below, since it would cancel them as well. It also
    // clears a running hit flash and resets the tint the fade starts from.
    CancelPendingRemoval();
    StartBodyFade();
    swooshCallId = engine::Scheduler::Invoke(&Object(), 0.5f, [this] { RemoveTheSwoosh(); });
    removeCallId = engine::Scheduler::Invoke(&Object(), BODY_REMOVAL_SECONDS,
                                             [this]
                                             {
                                                 // Cleared first because Remove cancels pending calls
                                                 // by id, and this call is the one now running.
                                                 removeCallId = 0;
                                                 Remove();
                                             });
}

// Picks from the most special set to the plainest: spear head shot, head shot, ordinary death. A
// head-shot set with an empty list is passed over, even if its front animation is named. For the
// direction, a blow with dir 1 on an unflipped figure, or dir -1 on a flipped one, travels along
// its facing and gives the front animation. Nothing plays when the chosen list is empty.
void Unit::ChooseDeathAnimation(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    // "Front" deaths are for blows that travel the way the unit faces: it falls forward.
    const bool isBlowAlongFacing = (dir == 1) != IsSkeletonFlipped();
    const std::string* chosen = nullptr;
    if (isHeadShot && isSpearHeadShot && !headShotSpearDeathAnimations.empty())
        chosen =
            isBlowAlongFacing ? &headShotSpearFrontDeathAnimation : RandomEntry(headShotSpearDeathAnimations);
    else if (!isHeadShot || headShotDeathAnimations.empty())
        chosen = RandomEntry(deathAnimations);
    else
        chosen = isBlowAlongFacing ? &headShotFrontDeathAnimation : RandomEntry(headShotDeathAnimations);
    if (chosen)
        PlayAnimation(*chosen, false, 1.f, 0, false);
}

void Unit::CancelPendingRemoval()
{
    // A life that ends early (RemoveWithoutKilling, a new Init) must not be put away later by the
    // timers of an earlier death: they would deactivate the next life.
    engine::Scheduler::Cancel(swooshCallId);
    engine::Scheduler::Cancel(removeCallId);
    swooshCallId = 0;
    removeCallId = 0;
    // Nor may it look like the last one's body.
    engine::Tweens::Cancel(hitFlashTweenId);
    engine::Tweens::Cancel(bodyFadeTweenId);
    hitFlashTweenId = bodyFadeTweenId = 0;
    if (auto* figure = dynamic_cast<engine::SkeletonRenderer*>(renderer))
    {
        figure->tint = engine::Color::White();
        figure->flash.a = 0.f;
    }
}

void Unit::FlashHit()
{
    auto* figure = dynamic_cast<engine::SkeletonRenderer*>(renderer);
    if (!figure || !GetBattleServices().HasUserInterface())
        return;
    // A second blow during the flash starts again at full strength; without the cancel two tweens
    // would write the same alpha.
    engine::Tweens::Cancel(hitFlashTweenId);
    engine::TweenOptions options;
    options.ease = engine::Ease::LINEAR;
    hitFlashTweenId = engine::Tweens::Value(
        &Object(), HIT_FLASH_STRENGTH, 0.f, HIT_FLASH_SECONDS, [figure](float a) { figure->flash.a = a; },
        std::move(options));
}

void Unit::StartBodyFade()
{
    auto* figure = dynamic_cast<engine::SkeletonRenderer*>(renderer);
    if (!figure || !GetBattleServices().HasUserInterface())
        return;
    figure->flash.a = 0.f;
    // One clock for the whole time a body lies there: it darkens soon after it falls, so the living
    // stand out, and fades out over the last seconds before it is put away.
    engine::TweenOptions options;
    // Linear, and the end value equals the duration, so the tweened value is simply the seconds
    // since the fall.
    options.ease = engine::Ease::LINEAR;
    bodyFadeTweenId = engine::Tweens::Value(
        &Object(), 0.f, BODY_FADE_END_SECONDS, BODY_FADE_END_SECONDS,
        [figure](float seconds)
        {
            // At 3 s darken is (3 - 1.5) / 3 = 0.5, giving a shade of 0.825 at full alpha. At
            // 22.25 s the shade has long settled at 0.65 and alpha is 1 - 2.25 / 4.5 = 0.5.
            const float darken = engine::Clamp01((seconds - BODY_DARKEN_FROM_SECONDS) / BODY_DARKEN_SECONDS);
            const float shade = 1.f - BODY_DARKEN_AMOUNT * darken;
            const float alpha =
                1.f - engine::Clamp01((seconds - BODY_FADE_FROM_SECONDS) / (BODY_FADE_END_SECONDS - BODY_FADE_FROM_SECONDS));
            figure->tint = {shade, shade, shade, alpha};
        },
        std::move(options));
}

// Switches the object off without destroying it, so a later Init can use it again. The cancel
// keeps an earlier death's timers from firing into that next life.
void Unit::Remove()
{
    CancelPendingRemoval();
    Object().SetActive(false);
}

// Takes a living unit off the field at once, with no death sound, animation or body. It does the
// same bookkeeping as a death, so the team's population and formations stay right.
void Unit::RemoveWithoutKilling()
{
    if (team)
        team->RemoveUnit(this);
    SetStar(false);
    SetEnabled(false);
    health = 0.f;
    if (healthBar)
        healthBar->Show(false);
    if (collider)
        collider->SetEnabled(false);
    Remove();
}

void Unit::RemoveTheSwoosh()
{
    swooshCallId = 0;
    // Kinds without this slot are skipped by the index test.
    if (engine::Skeleton* skeleton = GetSkeleton(); skeleton && swooshSlot >= 0)
        skeleton->SetAttachment(swooshSlot, -1);
}

// ---- damage

void Unit::Damage(float amount, float direction, Unit* inflictor, bool isHeadShot, bool isBlockable,
                  DAMAGE_TYPE damageType)
{
    (void)isBlockable; // the spearman's shield reads it
    // 1. the dead take nothing
    if (IsDead())
        return;
    BattleServices& services = GetBattleServices();
    const float now = Now();

    // 2. sounds (fire burns quietly)
    if (damageType != DAMAGE_TYPE::FIRE)
    {
        PlaySoundAt(painSound, 1.5f, 200, MIXER_GROUP::DUCK2);
        // Stone kinds put their sound into `impactSound`, played once below. Other kinds play
        // "ImpactFlesh" here and then their own `impactSound` too, if they have one.
        if (IsStoneKind(type))
            impactSound = "ImpactStone";
        else
            PlaySoundAt("ImpactFlesh", 0.3f, 255, MIXER_GROUP::DUCK2);
        if (inflictor)
        {
            // Judged by the animation the attacker is playing at this moment, since the blow
            // itself does not say which attack it came from.
            const bool isShieldStrike =
                (inflictor->type == Type::ZOVUVAZI || inflictor->type == Type::ZOVUVAZI_GOLD ||
                 inflictor->type == Type::ZOVUVAZI_ELITE) &&
                inflictor->TrackPlays(0, "Zovuvazi-Block-Attack2");
            PlaySoundAt(isShieldStrike ? std::string_view("StrikeShield")
                                       : std::string_view(inflictor->strikeSound),
                        0.3f, 254, MIXER_GROUP::DUCK2);
        }
        PlaySoundAt(impactSound, 0.4f, 253, MIXER_GROUP::DUCK2);
    }

    // 3. difficulty and the attacker's own factor
    if (IsFriendlyTeam(team))
        amount *= Difficulty().damage;
    if (inflictor)
        amount *= inflictor->damageMultiplier;

    // 4. a raised guard
    if (CanBlockAttack())
    {
        // Stamped for a blocked blow only. A blow of 100 goes on as 30, and the later factors
        // multiply what is left.
        lastBlockTime = now;
        if (IsPlayerUnit())
            services.ReportEvent("BlockedBlow", 1);
        amount *= 0.3f;
    }

    // 5. from behind: the blow travels the way this unit faces
    if (inflictor && direction == static_cast<float>(directionFacing) && type != Type::STATUE)
    {
        // The factors stack: a blow of 20 from an attacker with multiplier 1.5 reaches 20 x 1.5 x
        // 2 = 60 here. Burn and poison pass no inflictor, so they are never doubled.
        amount *= 2.f;
        if (inflictor->IsPlayerUnit())
        {
            services.UnlockAchievement("DAMAGE_FROM_BEHIND");
            services.ReportEvent("DamageFromBehind", 1);
        }
    }

    // 6. the attacker is its team's controlled unit
    if (type != Type::BARRICADE && inflictor && inflictor->IsTeamControlledUnit())
    {
        amount *= inflictor->userControlledDamageMultiplier;
        if (isHeadShot)
            services.ReportEvent("ControlledHeadShot", 1);
    }

    // 7. stamps
    if (team)
        team->lastTeamDamagedTime = now;
    // IsBeingDamaged reads this stamp, while the commander's IsUnderFire reads the team's. Both
    // are set by poison and burn as well as by blows.
    lastDamagedTime = now;

    // 8. zombie bane
    DAMAGE_TYPE shownType = damageType;
    if (damageType == DAMAGE_TYPE::NORMAL && inflictor && inflictor->GetCurrentSkin().hasBonusToZombie &&
        isZombie)
    {
        amount *= BONUS_TO_ZOMBIE_RATIO;
        shownType = DAMAGE_TYPE::CRIT;
    }

    // 9. the floating number, before the health factors
    const engine::WorldRect bounds = RendererBounds();
    const engine::Vec2 centre = bounds.Center();
    // Places the number between the centre and the top: for a figure 3.6 high it stands 3.6 x 0.5
    // / 1.8 = 1 above the centre.
    Vec3 tickPosition{centre.x, centre.y + bounds.Size().y * 0.5f / 1.8f, Position().z};
    // On a barricade the number appears at the attacker's own height and depth, so it shows where
    // the blow landed instead of at the middle of the whole picture.
    if (type == Type::BARRICADE && inflictor)
    {
        const Vec3 from = inflictor->Position();
        tickPosition = {centre.x, from.y, from.z};
    }
    // The cast drops the fraction, so 12.9 shows as 12, while health loses the exact amount.
    ShowHealthTick(tickPosition, static_cast<int>(amount), DisplayTypeFromDamageType(shownType),
                   static_cast<int>(direction));

    // 10. blood or stone chips
    if (inflictor && !IsStoneKind(type))
    {
        // Poison and burn ticks have no inflictor, so they neither bleed nor flash.
        TakeEffect("Blood", Position());
        FlashHit();
    }
    else if (inflictor && services.HasStoneParticleSystem())
    {
        const Vec3 p = Position();
        const float rendererZ = renderer ? renderer->Object().GetTransform().Position().z : p.z;
        services.EmitStoneParticles({p.x, p.y, rendererZ}, engine::Random::Game().Range(0, 2) + 1);
    }

    // 11. health factors
    amount *= 1.f / healthMutliplier;
    if (IsEnemyTeam(team))
        amount *= 1.f / Difficulty().health;

    // 12. a reflecting skin burns the attacker; reflected damage has no inflictor, so it never bounces
    if (currentSkin && currentSkin->hasDamageReflect && inflictor && inflictor->CanReceiveReflectDamage())
    {
        // Runs a full Damage call on the attacker before this unit's own health drops, so the
        // attacker may fall first.
        inflictor->Damage(amount * SKIN_DAMAGE_REFLECT, direction, nullptr, false, false, DAMAGE_TYPE::FIRE);
        char line[64];
        const auto written =
            fmt::format_to_n(line, sizeof line, "Damge reflect on: {}", UnitTypeName(inflictor->type));
        // format_to_n reports the length the whole text would have had, which can exceed the
        // buffer; the minimum keeps the view inside it.
        engine::Log(std::string_view(line, std::min(written.size, sizeof line)));
    }

    // 13. the attacker's skin
    if (inflictor && inflictor->currentSkin)
    {
        // The burn needs the attacker to be its team's controlled unit and the freeze needs it to
        // be the player's, while the slow works for any unit wearing the skin. They start before
        // the health drops; if this blow kills, Kill clears the slow and the freeze again.
        const Torvane::Skin& skin = *inflictor->currentSkin;
        if (skin.hasUserControlledBurn && inflictor->IsTeamControlledUnit())
            Burn();
        if (skin.hasSlowWhenDamageEnemy)
            Slow();
        if (skin.hasUserControlledFreeze && inflictor->IsPlayerUnit())
            Freeze();
    }

    // 14.
    health -= amount;

    // 15. life steal, healed on the attacker's next frame
    if (inflictor && inflictor->GetCurrentSkin().hasLifeSteal && inflictor->health < inflictor->maxHealth)
        inflictor->lifeStealed += static_cast<int>(amount * LIFESTEAL_RATIO);

    // 16. statistics
    lastHealthChange = now;
    if (inflictor && IsFriendlyTeam(inflictor->team))
    {
        // Counts the whole blow, not just the health that was left: 50 against a unit with 10
        // health reports 50.
        services.ReportEvent("DamageDealt", static_cast<int>(amount));
        if (const std::string_view kindEvent = DamageEventOfKind(inflictor->type); !kindEvent.empty())
            services.ReportEvent(kindEvent, static_cast<int>(amount));
    }

    // 17. death
    if (health <= 0.f)
    {
        if (inflictor && inflictor->IsPlayerUnit())
        {
            const std::string_view achievement = FirstKillAchievement(inflictor->type);
            // For RURIDUZUZE the first-kill achievement also needs at least one level of the sword
            // upgrade; the other kinds have no such condition.
            const bool isUnlocked =
                inflictor->type != Type::RURIDUZUZE || services.GetUpgradeLevel("ruriduzuze_sword") > 0;
            if (!achievement.empty() && isUnlocked)
                services.UnlockAchievement(achievement);
            services.ReportEvent("ControlledKill", 1);
        }
        if (inflictor && IsFriendlyTeam(inflictor->team))
            services.ReportEvent("Kill", 1);
        const bool isSpearHeadShot = isHeadShot && inflictor && inflictor->type == Type::ZOVUVAZI;
        // Comes last, when the blow has been fully counted, since Kill takes the unit off its
        // team.
        Kill(isHeadShot, static_cast<int>(direction), isSpearHeadShot);
    }
}

// ---- healing

void Unit::Heal(int amount, bool canCure, bool isLifeSteal)
{
    (void)isLifeSteal;
    if (amount == 0)
        return;
    // Health stops at the maximum, but the number shown is the full amount: healing 10 at 95 of
    // 100 ends at 100 and shows 10.
    health = std::min(health + static_cast<float>(amount), maxHealth);
    const engine::WorldRect bounds = RendererBounds();
    Vec3 position{bounds.Center().x, bounds.Center().y + bounds.Size().y * 0.5f, Position().z};
    // Keeps the number inside the field for a unit near or beyond its edge, such as one sheltering
    // behind the wall.
    if (GameUI* ui = GameUI::instance; ui && ui->screenEdgeLeft && ui->screenEdgeRight)
        position.x = engine::Clamp(position.x, ui->FieldLeftX() + 0.4f, ui->FieldRightX());
    ShowHealthTick(position, amount, HealthTick::DisplayType::HEALING, -directionFacing);
    lastHealthChange = Now();
    // Poison has no time limit of its own, so this is how a living unit loses it; the garrison's
    // healing passes true for `canCure`.
    if (canCure)
        poisonPerPeriod = 0;
}

void Unit::ShowHealthTick(Vec3 position, int amount, HealthTick::DisplayType type, int direction)
{
    // Blows that land together on one unit (a volley, two swordsmen) read as one growing number, not
    // a clump of overlapping ones.
    if (lastHealthTick && lastHealthTick->CanMerge(this, lifeNumber, type))
    {
        // The share is worked out from the new total: 15 already shown plus 10 on a maximum of 100
        // gives 0.25.
        lastHealthTick->Merge(amount, static_cast<float>(lastHealthTick->Amount() + amount) / maxHealth);
        return;
    }
    lastHealthTick = nullptr;
    engine::GameObject* tickObject = TakeEffect("HealthTick", position);
    HealthTick* tick = tickObject ? tickObject->GetComponent<HealthTick>() : nullptr;
    // Without a "HealthTick" effect the unit goes without a number; the damage or healing itself
    // is not affected.
    if (!tick)
        return;
    tick->Init(direction, position, amount, type, false, static_cast<float>(amount) / maxHealth);
    tick->SetOwner(this, lifeNumber);
    lastHealthTick = tick;
}

// Damage adds each blow's share as a whole number, so a share below 1 is lost instead of saved up.
// The sum is healed in one go, which gives one number however many blows landed, and is then
// cleared.
void Unit::ApplyLifeSteal()
{
    if (lifeStealed > 0)
        Heal(lifeStealed);
    lifeStealed = 0;
}

// ---- status effects

void Unit::Poison(int amount)
{
    if (GetCurrentSkin().isResistantToPoison)
    {
        const engine::WorldRect bounds = RendererBounds();
        const Vec3 position{bounds.Center().x, bounds.Center().y + bounds.Size().y * 0.5f / 1.8f,
                            Position().z};
        if (engine::GameObject* tickObject = TakeEffect("BlockTick", position))
            if (HealthTick* tick = tickObject->GetComponentInChildren<HealthTick>())
                tick->SetText("Resist");
        // Leaves `poisonPerPeriod` as it was, so resisting does not cure.
        return;
    }
    if (engine::PreferenceStore::instance && engine::Prefs().GetInt("hasSeenPoison", 0) == 0)
    {
        engine::Prefs().SetInt("hasSeenPoison", 1);
        // Written out at once, so the tip stays a one-time event even if the game ends right
        // after.
        engine::Prefs().Flush();
        GetBattleServices().ShowTip("tip_poison", 4.f);
    }
    // A new dose replaces the old one: 5 followed by 3 leaves 3, and 0 ends the poison.
    poisonPerPeriod = amount;
}

// Deals one dose per period until cured, killed or given a new life by Init. The dose passes
// direction 0 and no inflictor, so it gets no attacker factors, blood or reflection, but the
// victim's difficulty and health factors still apply.
void Unit::UpdatePoison()
{
    const float now = Now();
    if (poisonPerPeriod > 0 && now - lastPoisonTime > poisonTimePeriod)
    {
        Damage(static_cast<float>(poisonPerPeriod), 0.f, nullptr, false, false, DAMAGE_TYPE::POISON);
        lastPoisonTime = now;
    }
}

void Unit::Burn()
{
    // Only the start is stamped, so a second burn restarts the time and does not add damage.
    burnStartTime = Now();
}

void Unit::UpdateBurn()
{
    const float now = Now();
    // Two clocks: the first ends the burn, the second spaces the ticks. At 10 damage per second in
    // 2 ticks, each takes 5, at the first update more than half a second after the last.
    if (now - burnStartTime < BURN_PERIOD && now - burnLastBurn > 1.f / BURN_TIMES_PER_SECOND)
    {
        // Points toward the unit's own home end, as if the blow came from the enemy's side.
        const float direction = team ? -static_cast<float>(team->direction) : 0.f;
        burnLastBurn = now;
        Damage(BURN_AMOUNT_PER_SECOND / BURN_TIMES_PER_SECOND, direction, nullptr, false, false,
               DAMAGE_TYPE::FIRE);
    }
}

void Unit::Slow()
{
    slowStartTime = Now();
    // UpdateSlow does nothing unless this is set, and it clears the flag itself when the time is
    // up. Slowing again only restarts the time.
    hasBeenSlowed = true;
    TakeEffect("SnowFlake", Position() + Vec3{0.f, 1.f, 0.f});
}

void Unit::UpdateSlow()
{
    if (!hasBeenSlowed)
        return;
    // The slow scale is written again on each update while it lasts, because other code may set
    // the scale in between. A falling unit keeps its pace, and the end puts the scale back to 1.
    if (Now() - slowStartTime > SLOW_TIME_PERIOD)
    {
        SetAnimationTimeScale(1.f);
        hasBeenSlowed = false;
    }
    else if (!IsFalling())
        SetAnimationTimeScale(GetSlowTimeScale());
}

void Unit::Freeze()
{
    freezeStartTime = Now();
    hasBeenFrozen = true;
    // The ease toward a standstill starts from full speed. Freezing a unit that already stands
    // still does not wake it: UpdateFreeze looks at the actual animation scale first and holds it
    // at 0.
    freezeTimeScale = 1.f;
}

void Unit::UpdateFreeze()
{
    if (!hasBeenFrozen)
        return;
    if (Now() - freezeStartTime > FREEZE_TIME_PERIOD)
    {
        SetAnimationTimeScale(1.f);
        hasBeenFrozen = false;
    }
    else if (!IsFalling())
    {
        // Below 0.1 the ease is cut short and the unit stops dead; its velocity is cleared on each
        // update from then on, so a push does not slide a frozen figure along.
        if (AnimationTimeScale() < 0.1f)
        {
            if (body)
                body->SetVelocity({});
            SetAnimationTimeScale(0.f);
        }
        else
        {
            // Each frame takes away a share of what is left. At 60 frames a second that is 4 / 60,
            // so the scale falls from 1 to below 0.1 in about 34 frames, a little over half a
            // second.
            freezeTimeScale = engine::Lerp(freezeTimeScale, 0.f, engine::Time::FrameTime() * 4.f);
            SetAnimationTimeScale(freezeTimeScale);
        }
    }
}

void Unit::Stun(float t, bool shouldFall)
{
    // A stun does not lengthen the one in progress: after a 2 s stun at time 10, another at 11 is
    // dropped and the unit recovers at 12.
    if (IsStunned())
        return;
    if (IsEnemyTeam(team))
        GetBattleServices().ReportEvent("Stun", 1);
    const float now = Now();
    timeStunnedTill = now + (GetCurrentSkin().hasStunReduction ? t * SKIN_STUN_REDUCTION : t);
    SetDrag(runningDrag);
    // A kind without fall animations is still stunned for the full time; it just does not fall
    // over.
    if (shouldFall && !IsDead())
        if (const std::string* fall = RandomEntry(fallAnimations))
            PlayAnimation(*fall, false, 1.f, 0, false);
}

void Unit::UpdateRegenerationAndShelter()
{
    const float now = Now();
    if (health < maxHealth && IsTeamControlledUnit() && now - lastHealthRegenTime > healthRegenTimePeriod)
    {
        // Heal takes whole points, so rate times period is cut down: 3 per second over 0.5 s heals
        // 1, and a product below 1 heals nothing. This applies to the controlled unit of either
        // team.
        Heal(static_cast<int>(healthRegenPerSecondWhenUserControlled * healthRegenTimePeriod));
        lastHealthRegenTime = now;
        lastHealthChange = now;
    }
    // Only the friendly team heals in its garrison. Passing true to Heal also cures poison there.
    if (IsFriendlyTeam(team) && health < maxHealth && IsGarrisoned() &&
        now - lastGarrisonHealthTime > garrisonTimePeriod)
    {
        Heal(static_cast<int>(garrisonHealRatePerSecond * garrisonTimePeriod), true);
        lastGarrisonHealthTime = now;
    }
}

// ---- health bar

void Unit::UpdateHealthBar()
{
    if (!GetBattleServices().HasUserInterface() || !healthBar)
        return;
    healthBar->UpdateStatus(*this);
    // Hidden when health is within one point of full, or when it has not changed for a while.
    const bool shouldHide =
        std::fabs(health - maxHealth) < 1.f || Now() - lastHealthChange > healthBarShowTimeAfterChange;
    if (shouldHide)
    {
        healthBar->Show(false);
        return;
    }
    const float ratio = health / maxHealth;
    if (!healthBar->IsShown())
    {
        healthBar->Show(true);
        // A bar that was hidden starts at the present ratio, so it does not slide in from a value
        // left over from its last showing.
        healthBar->fill = ratio;
    }
    healthBar->SetBarAmount(ratio, 0.1f);
    GameUI::SetRenderLayer(healthBar->Object(), Position().y);
}

// ---- queries

bool Unit::IsStunned() const
{
    return Now() < timeStunnedTill;
}
bool Unit::IsBurnt() const
{
    // The same window UpdateBurn uses, so this is true for as long as ticks can come.
    return Now() - burnStartTime < BURN_PERIOD;
}
bool Unit::IsBeingDamaged() const
{
    return Now() - lastDamagedTime < 2.f;
}

bool Unit::IsGarrisoned() const
{
    // The order to shelter is not enough: the unit must also have got behind its wall. The
    // player's own unit never counts as garrisoned.
    if (IsPlayerUnit() || !isGarrisoned || !team || !team->wall)
        return false;
    const float dir = static_cast<float>(team->direction);
    // Multiplying by the direction lets one comparison serve both sides. With the friendly wall at
    // -20 a unit at -22 is behind it; for the enemy, wall 20 and unit 22 become -20 and -22, the
    // same test.
    return Position().x * dir < team->wall->GetTransform().Position().x * dir;
}

const Torvane::Skin& Unit::GetCurrentSkin() const
{
    if (currentSkin)
        return *currentSkin;
    // Reached by templates and by units before their first life, where `currentSkin` is not set
    // yet. It looks up the skin by `prefabType`, not by `type`.
    const Torvane::Skin* equipped = GetBattleServices().GetEquippedSkin(prefabType);
    return equipped ? *equipped : Torvane::Skin::NONE;
}

bool Unit::IsPlayerUnit() const
{
    return GetBattleServices().PlayerUnit() == this;
}
bool Unit::IsTeamControlledUnit() const
{
    // True for the enemy team's selected unit as well, unlike IsPlayerUnit, which asks the battle
    // services for the one unit the player holds.
    return team && team->unitSelected == this;
}

engine::Skeleton* Unit::FindSkeleton() const
{
    // Asks the host again and stores the answer, null included.
    cachedSkeleton.value = skeletonAnimation ? skeletonAnimation->GetSkeleton() : nullptr;
    return cachedSkeleton.value;
}

engine::AnimationState* Unit::FindAnimationState() const
{
    cachedState.value = skeletonAnimation ? skeletonAnimation->GetState() : nullptr;
    return cachedState.value;
}

// Falls back from the picture to the physics box and then to a bare point, so callers can place
// numbers and effects without checking which parts the unit has.
engine::WorldRect Unit::RendererBounds() const
{
    engine::WorldRect bounds;
    if (renderer && renderer->GetWorldBounds(bounds))
        return bounds;
    if (boxCollider)
    {
        const engine::PhysicsBounds b = boxCollider->Bounds();
        return {b.min, b.max};
    }
    const Vec3 p = Position();
    return {{p.x, p.y}, {p.x, p.y}};
}

// ---- helpers

void Unit::PlaySoundAt(std::string_view sound, float volume, int priority, MIXER_GROUP group,
                       bool onlyIfOnScreen) const
{
    if (sound.empty())
        return;
    GetBattleServices().PlaySound(sound, Position(), volume, priority, group, onlyIfOnScreen);
}

engine::GameObject* Unit::TakeEffect(std::string_view effectName, Vec3 position) const
{
    // Asked first so that an effect this battle has no pool for gives null instead of a request to
    // the cache. Callers that use the result must test it.
    if (!AssetCache::GetEffectPool(effectName))
        return nullptr;
    engine::GameObject* effect = AssetCache::GetEffect(effectName);
    effect->GetTransform().SetPosition(position);
    return effect;
}

void Unit::SetDrag(float dragPerSecond)
{
    if (body)
        body->SetLinearDrag(dragPerSecond);
}

float Unit::Speed() const
{
    return body ? body->Velocity().Length() : 0.f;
}

float Unit::AnimationTimeScale() const
{
    const engine::AnimationState* state = GetAnimationState();
    return state ? state->TimeScale() : 1.f;
}

void Unit::SetAnimationTimeScale(float scale)
{
    if (engine::AnimationState* state = GetAnimationState())
        state->SetTimeScale(scale < 0.f ? 0.f : scale);
}

bool Unit::IsSkeletonFlipped() const
{
    const engine::Skeleton* skeleton = GetSkeleton();
    // Without a skeleton the facing stands in: -1 counts as flipped.
    return skeleton ? skeleton->IsFlippedX() : directionFacing == -1;
}

// ---- templates

namespace
{
// These are the spellings templates use, MEELEE included; changing one here breaks the templates
// that contain it.
const engine::EnumName<FormationGroup> FORMATION_GROUP_NAMES[] = {
    {FormationGroup::GIANTS, "GIANTS"},   {FormationGroup::MEELEE, "MEELEE"},
    {FormationGroup::CASTERS, "CASTERS"}, {FormationGroup::ARCHERS, "ARCHERS"},
    {FormationGroup::MINERS, "MINERS"},   {FormationGroup::GENERALS, "GENERALS"},
};

// A missing key keeps the list as it is, so defaults set by a derived kind survive; an empty array
// in the template replaces them with nothing.
template <class List> void ReadList(engine::JsonReader& r, std::string_view key, List& list)
{
    if (r.Has(key))
        list = r.StringArray(key);
}

template <class List> void RequireList(engine::JsonReader& r, std::string_view key, List& list)
{
    ReadList(r, key, list);
    // Checks the final list, not the key: a kind that brings its own default may leave the key
    // out.
    if (list.empty())
        r.AddError(key, "needs at least one animation name");
}

void RequirePositive(engine::JsonReader& r, std::string_view key, float value)
{
    // Written as "not above 0" so that NaN is rejected as well; `value <= 0` would let it through.
    if (!(value > 0.f))
        r.AddError(key, fmt::format("must be above 0, got {}", value));
}
} // namespace

// Passes each member's present value as the default, so a key left out keeps what the constructor
// set. Derived kinds can therefore set their own defaults beforehand. Mistakes are added to the
// reader and reading goes on, so one pass can report several of them.
void Unit::ReadTemplate(engine::JsonReader& r)
{
    // "type" names the behaviour kind in a template, so the unit's own kind is read as "unitType".
    type = r.RequireEnum("unitType", std::span(UNIT_TYPE_NAMES));
    // Must be read after `type`, which is its default.
    prefabType = r.Enum("prefabType", std::span(UNIT_TYPE_NAMES), type);
    formationGroup = r.Enum("formationGroup", std::span(FORMATION_GROUP_NAMES), formationGroup);
    isZombie = r.Bool("isZombie", isZombie);
    cost = r.Int("cost", cost);
    buildTime = r.Int("buildTime", buildTime);
    population = r.Int("population", population);
    maxHealth = r.Float("maxHealth", maxHealth);
    // Gives the template itself full health; Init sets it again for each life.
    health = maxHealth;
    attackDamage = r.Float("attackDamage", attackDamage);
    attackPushPower = r.Float("attackPushPower", attackPushPower);
    attackRange = r.Float("attackRange", attackRange);
    attackRangeSecondLine = r.Float("attackRangeSecondLine", attackRangeSecondLine);
    attackRangeMultiplier = r.Float("attackRangeMultiplier", attackRangeMultiplier);
    headShotBonusDamage = r.Float("headShotBonusDamage", headShotBonusDamage);
    userControlledDamageMultiplier =
        r.Float("userControlledDamageMultiplier", userControlledDamageMultiplier);
    healthMutliplier = r.Float("healthMutliplier", healthMutliplier);
    damageMultiplier = r.Float("damageMultiplier", damageMultiplier);
    blockChance = r.Float("blockChance", blockChance);
    blockResetInterval = r.Float("blockResetInterval", blockResetInterval);
    healthBarShowTimeAfterChange = r.Float("healthBarShowTimeAfterChange", healthBarShowTimeAfterChange);
    healthPercentageToSkirmishUntil =
        r.Float("healthPercentageToSkirmishUntil", healthPercentageToSkirmishUntil);
    poisonTimePeriod = r.Float("poisonTimePeriod", poisonTimePeriod);
    garrisonHealRatePerSecond = r.Float("garrisonHealRatePerSecond", garrisonHealRatePerSecond);
    garrisonTimePeriod = r.Float("garrisonTimePeriod", garrisonTimePeriod);
    runPower = r.Float("runPower", runPower);
    runModifier = r.Float("runModifier", runModifier);
    stoppingDrag = r.Float("stoppingDrag", stoppingDrag);
    runningDrag = r.Float("runningDrag", runningDrag);
    blockingDrag = r.Float("blockingDrag", blockingDrag);
    staticDrag = r.Float("staticDrag", staticDrag);
    RequireList(r, "runAnimations", runAnimations);
    ReadList(r, "runWhileBlockingAnimations", runWhileBlockingAnimations);
    RequireList(r, "standAnimations", standAnimations);
    ReadList(r, "standWhileBlockingAnimations", standWhileBlockingAnimations);
    RequireList(r, "attackAnimations", attackAnimations);
    ReadList(r, "attackAnimationsSecondLine", attackAnimationsSecondLine);
    ReadList(r, "attackWhileBlockingAnimations", attackWhileBlockingAnimations);
    RequireList(r, "deathAnimations", deathAnimations);
    ReadList(r, "headShotDeathAnimations", headShotDeathAnimations);
    headShotFrontDeathAnimation = r.String("headShotFrontDeathAnimation", headShotFrontDeathAnimation);
    ReadList(r, "headShotSpearDeathAnimations", headShotSpearDeathAnimations);
    headShotSpearFrontDeathAnimation =
        r.String("headShotSpearFrontDeathAnimation", headShotSpearFrontDeathAnimation);
    ReadList(r, "blockAnimations", blockAnimations);
    ReadList(r, "idleAnimations", idleAnimations);
    ReadList(r, "fallAnimations", fallAnimations);
    idleAnimationChance = r.Float("idleAnimationChance", idleAnimationChance);
    idleAnimationGapTime = r.Float("idleAnimationGapTime", idleAnimationGapTime);
    unitSelectedAnimation = r.String("unitSelectedAnimation", unitSelectedAnimation);
    neutralAnimationAfterBlocking = r.String("neutralAnimationAfterBlocking", neutralAnimationAfterBlocking);
    skin = r.String("skin", skin);
    enemySkin = r.String("enemySkin", enemySkin);
    slot_helm = r.String("slot_helm", slot_helm);
    slot_weapon = r.String("slot_weapon", slot_weapon);
    slot_arrow1 = r.String("slot_arrow1", slot_arrow1);
    slot_bag = r.String("slot_bag", slot_bag);
    slot_quiver = r.String("slot_quiver", slot_quiver);
    healthBarHeadOffset = r.Float("healthBarHeadOffset", healthBarHeadOffset);
    spawnSound = r.String("spawnSound", spawnSound);
    deathSound = r.String("deathSound", deathSound);
    headShotDeathSound = r.String("headShotDeathSound", headShotDeathSound);
    painSound = r.String("painSound", painSound);
    impactSound = r.String("impactSound", impactSound);
    strikeSound = r.String("strikeSound", strikeSound);
    blockSound = r.String("blockSound", blockSound);

    // Factors and periods divide or pace the rules: zero or negative values are authoring errors.
    RequirePositive(r, "maxHealth", maxHealth);
    RequirePositive(r, "healthMutliplier", healthMutliplier);
    RequirePositive(r, "damageMultiplier", damageMultiplier);
    RequirePositive(r, "poisonTimePeriod", poisonTimePeriod);
    RequirePositive(r, "garrisonTimePeriod", garrisonTimePeriod);
    // Zero is allowed for these three, unlike the factors above, since none of them is divided by
    // here.
    if (population < 0 || cost < 0 || buildTime < 0)
        r.AddError("cost, buildTime and population must not be negative");
    if (stoppingDrag < 0.f || runningDrag < 0.f || blockingDrag < 0.f || staticDrag < 0.f)
        r.AddError("drags must not be negative");
}

std::unique_ptr<engine::Behaviour> Unit::FromJson(engine::JsonReader& reader)
{
    auto unit = std::make_unique<Unit>();
    unit->ReadTemplate(reader);
    return unit;
}

// Has to run before templates that name these kinds are read. A new kind needs its line in the
// table below, or its name cannot be turned into a behaviour.
void RegisterBattleBehaviours()
{
    // Units and effects are made of the engine's pieces too: bodies, colliders, skeletons,
    // particles, vector pictures and the small animators the effects pulse with.
    engine::RegisterPlatformBehaviours();
    engine::RegisterFigureBehaviours();
    engine::RegisterSceneryBehaviours();
    engine::RegisterUiBehaviours();
    struct Kind
    {
        std::string_view name;
        engine::BehaviourFactory factory;
    };
    // The one list of the battle's behaviour kinds (unit kinds join it as they are written).
    static constexpr Kind KINDS[] = {
        {"Unit", &Unit::FromJson},
        {"HealthBar", &HealthBar::FromJson},
        {"HealthTick", &HealthTick::FromJson},
        {"Statue", &Statue::FromJson},
        {"MainStatue", &MainStatue::FromJson},
        {"StatueDeath", &StatueDeath::FromJson},
        {"Barricade", &Barricade::FromJson},
        {"Swordman", &Swordman::FromJson},
        {"Miner", &Miner::FromJson},
        {"Mine", &Mine::FromJson},
        {"Archer", &Archer::FromJson},
        {"Arrow", &Arrow::FromJson},
        {"Spearman", &Spearman::FromJson},
        {"SpearUpgradePicker", &SpearUpgradePicker::FromJson},
        {"Giant", &Giant::FromJson},
        {"GiantBoss", &GiantBoss::FromJson},
        {"Zavazezo", &Zavazezo::FromJson},
        {"Minion", &Minion::FromJson},
        {"Healer", &Healer::FromJson},
        // the battle items and the statue's beam
        {"MinerGoldRush", &spells::MinerGoldRushFromJson},
        {"SwordmanRage", &spells::SwordmanRageFromJson},
        {"ArrowVolley", &spells::ArrowVolleyFromJson},
        {"SpearmanMadness", &spells::SpearmanMadnessFromJson},
        {"SpawnZezaz", &spells::SpawnZezazFromJson},
        {"TurretPower", &spells::TurretPowerFromJson},
        {"SummonGoldenZovuvazi", &spells::SummonGoldenZovuvaziFromJson},
        {"SummonElite", &spells::SummonEliteFromJson},
        {"SummonGiant", &spells::SummonGiantFromJson},
        {"LazerBeam", &spells::LazerBeamFromJson},
        {"Zombie", &Zombie::FromJson},
        {"ConversionChannel", &ConversionChannel::FromJson},
    };
    // Names already registered are skipped, so calling this again adds nothing and an earlier
    // registration of a name keeps its factory.
    for (const Kind& kind : KINDS)
        if (!engine::BehaviourRegistry::Find(kind.name))
            engine::BehaviourRegistry::Register(kind.name, kind.factory);
    RegisterNightSceneryBehaviours();
}
