/*
 * Runs an archer's bow and legs as two separate animation tracks and holds the AI that drives
 * them. The controller's Update picks a target, sets the wanted aim and raises the draw, then asks
 * for the release; the archer turns this into poses after the animations are applied, and the
 * "Hit" event launches the arrow. `drawPower` and `currentAim` carry the shot from the draw to
 * SpawnArrow, while `hasReleased` and `hasShot` tell which step of the cycle the bow is in. Init
 * must run before the rest, since it finds the skeleton and its bones.
 */
#include "units/Archer.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "economy/SkinData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "units/Arrow.h"
#include "units/KindSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The draw cycle: idle ("Dudidari-Hold" on track 1) -> drawing (Attack: the bow animation frozen at
// 0, drawPower growing, the pose scrubbed to drawPower x 0.46 s after the animations are applied) ->
// released (ReleaseAttack: the bow animation from 0.575 s) -> shot (its "Hit" event at 0.6 s spawns
// the arrow) -> idle when the queued hold resumes. A cancelled draw jumps to the end of the bow
// animation with both flags set, so no arrow comes.
//
// Ballistic aim: launch and target at the same height, speed v, gravity g (< 0), distance d. The
// angle θ solves d = v² sin 2θ / -g; tan θ = (v² ± √(v⁴ - g²d²)) / (g d) with the flatter root
// written as atan2(g d, v² + √r), r = v⁴ - g (g d²). r < 0 means the target is out of reach.

using kinds::DEG_TO_RAD;
using kinds::IsFriendlyTeam;
using kinds::Now;
using kinds::SignOf;
using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

namespace
{
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Legs and bow play on separate tracks, so the archer can walk while the bow is drawn and clearing
// the bow track leaves the legs alone.
constexpr int TRACK_LEGS = 0;
constexpr int TRACK_BOW = 1;
constexpr std::string_view HOLD = "Dudidari-Hold";
constexpr std::string_view RUN = "Dudidari-Run";
constexpr std::string_view WALK = "Dudidari-Walk";
constexpr std::string_view WALK_BACKWARDS = "Dudidari-Walk2";
} // namespace

// ---- Archer

Archer::Archer() = default;
Archer::Archer(const Archer& other) = default;

// The skeleton host holds a raw pointer to this archer as its listener, so it is taken back before
// the base class cleans up.
void Archer::OnDestroy()
{
    if (poseHost)
        poseHost->SetPoseListener(nullptr);
    poseHost = nullptr;
    Unit::OnDestroy();
}

// The copied host and bone indices belong to the original's skeleton. Init looks them up only
// while `poseHost` is null, so they are cleared here for the copy to find its own.
std::unique_ptr<engine::Behaviour> Archer::Clone() const
{
    auto copy = std::make_unique<Archer>(*this);
    copy->poseHost = nullptr;
    copy->aimBone = -1;
    copy->handBone = -1;
    return copy;
}

std::unique_ptr<BaseAIController> Archer::CreateController() { return std::make_unique<ArcherAIController>(*this); }

void Archer::Init(Team* newTeam)
{
    Unit::Init(newTeam);
    // Done once per object: a later Init keeps the host and bones and only resets the state below.
    if (!poseHost)
        if ((poseHost = dynamic_cast<engine::SkeletonAnimation*>(GetSkeletonHost())))
        {
            poseHost->SetPoseListener(this);
            if (const engine::SkeletonData* data = poseHost->GetData())
            {
                aimBone = data->FindBoneIndex("bone3");
                handBone = data->FindBoneIndex("minerarm4");
                poseHost->KeepBonePosed(handBone); // the arrow leaves from the hand
            }
        }
    // Init makes an ordinary archer each time, so `isCastleArcher` has to be set after it, not
    // before.
    isCastleArcher = false;
    // Both flags true means that no arrow is pending, so a stray "Hit" event launches nothing.
    hasReleased = true;
    hasShot = true;
    drawPower = 0.f;
    currentAim = targetAim = 0.f;
}

void Archer::Update()
{
    if (!GetBattleServices().HasUserInterface())
        return;
    engine::AnimationState* state = GetAnimationState();
    isInEndOfGameAnimation = EndOfGameAnimationUpdate();
    if (isInEndOfGameAnimation)
    {
        if (state)
            state->ClearTrack(TRACK_BOW);
        return;
    }
    // A stunned archer loses its bow pose but still goes on to the health bar, drag and life steal
    // below; a dead one stops at the next check.
    if (IsDead() || IsStunned())
        if (state)
            state->ClearTrack(TRACK_BOW);
    if (IsDead())
        return;
    UpdateHealthBar();

    const float now = Now();
    const bool isDrawing = IsDrawingBowBack();
    const float speed = Speed();
    // A drawing archer keeps facing its target and walks backwards if it must.
    if (speed > 0.2f && now - lastRunCommand < 0.5f && !isDrawing)
        directionFacing = intendedRunDirection;
    if (engine::SkeletonHost* host = GetSkeletonHost())
    {
        host->SetFlipped(directionFacing == -1);
        engine::GameObject& skeletonObject = host->SkeletonObject();
        const float y = Position().y;
        // Depth scaling applies only when the skeleton sits on an object of its own; the archer's
        // own transform is never scaled here.
        if (&skeletonObject != &Object())
            skeletonObject.GetTransform().SetLocalScale(originalScale * GameUI::BattlefieldScale(y));
        GameUI::SetRenderLayer(skeletonObject, y);
    }

    if (CanRun())
    {
        const bool isLegsMoving = IsRunning() || TrackPlays(TRACK_LEGS, WALK) || TrackPlays(TRACK_LEGS, WALK_BACKWARDS);
        const float vx = Body() ? Body()->Velocity().x : 0.f;
        // Facing against the movement selects the backward walk: facing 1 with a velocity of -0.5
        // plays "Dudidari-Walk2".
        const std::string_view walk = directionFacing != SignOf(vx) ? WALK_BACKWARDS : WALK;
        // Starting and stopping use different speeds so the legs do not flicker. Moving legs stop
        // below 0.1, standing ones start only above 0.15 and within 0.5 s of a run command; at
        // 0.12 both carry on as they are.
        if (isLegsMoving)
        {
            if (speed < 0.1f)
            {
                if (const std::string* stand = ChooseStandAnimation())
                    PlayAnimation(*stand, true, 1.f, TRACK_LEGS, false);
            }
            else if (!isDrawing)
                PlayAnimation(RUN, true, runModifier, TRACK_LEGS, false);
            else
                PlayAnimation(walk, true, 1.f, TRACK_LEGS, false);
        }
        else if (speed > 0.15f && now - lastRunCommand < 0.5f)
        {
            // A run that starts from standing begins at a random point of its cycle, so archers
            // setting off together do not step in unison.
            if (isDrawing)
                PlayAnimation(walk, true, 1.f, TRACK_LEGS, false);
            else if (engine::TrackEntry* entry = PlayAnimation(RUN, true, runModifier, TRACK_LEGS, false))
                entry->SetTrackTime(engine::Random::Game().Range(0.f, 1.f) * entry->GetAnimation().DurationSeconds());
        }
        else if (!IsInUnitSelectAnimation())
        {
            if (const std::string* stand = ChooseStandAnimation())
                PlayAnimation(*stand, true, 1.f, TRACK_LEGS, false);
        }
    }
    // Covers the cases in which the block above started nothing, such as an archer that cannot
    // run, so the leg track does not stay empty.
    if (!Current(TRACK_LEGS))
        if (const std::string* stand = ChooseStandAnimation())
            PlayAnimation(*stand, true, 1.f, TRACK_LEGS, false);

    PhysicsDragAndBounds();
    ApplyLifeSteal();
}

// Puts the idle hold back whenever the bow track has neither an attack nor the hold, for instance
// after a stun cleared it. The checks at the top keep it from refilling a track that Update has
// just cleared.
void Archer::LateUpdate()
{
    if (IsDead() || IsStunned() || !team || isInEndOfGameAnimation)
        return;
    if (!IsAttacking(false) && !TrackPlays(TRACK_BOW, HOLD))
        PlayAnimation(HOLD, true, 1.f, TRACK_BOW, false);
}

// Hand-made poses have to come after the animations, which would otherwise overwrite them. The
// draw is applied before the aim so that the bow animation's pose cannot replace the aim bone's
// rotation.
void Archer::OnAnimationsApplied(engine::SkeletonAnimation&)
{
    if (IsDead())
        return;
    if (IsDrawingBowBack())
        UpdateDrawBack();
    UpdateAim();
}

void Archer::UpdateDrawBack()
{
    const engine::TrackEntry* bow = Current(TRACK_BOW);
    // The draw shows how far the string is back: a `drawPower` of 0.5 poses the bow animation at
    // 0.23 s.
    if (poseHost && bow)
        poseHost->ApplyOverPose(bow->GetAnimation(), drawPower * DRAW_TIME);
    shouldDrawBow = false;
}

void Archer::UpdateAim()
{
    if (IsStunned())
    {
        if (engine::AnimationState* state = GetAnimationState())
            state->ClearTrack(TRACK_BOW);
        return;
    }
    const bool isReleasePlaying = hasReleased && Current(TRACK_BOW) && !TrackPlays(TRACK_BOW, HOLD);
    if (!isReleasePlaying)
        currentAim = Lerp(currentAim, targetAim, 0.1f);
    if (Now() - timeReleased > 0.5f)
        currentAim = Lerp(currentAim, targetAim, 0.05f);
    if (poseHost && aimBone >= 0)
        poseHost->SetBoneRotationOverPose(aimBone, currentAim);
}

void Archer::Run(float x, float y, bool shouldFaceDirection)
{
    // Each axis is limited on its own while the bow is being drawn, so a full run command becomes
    // a walk without ending the draw.
    if (IsDrawingBowBack())
    {
        x = engine::Clamp(x, -walkPower, walkPower);
        y = engine::Clamp(y, -walkPower, walkPower);
    }
    Unit::Run(x, y, shouldFaceDirection);
}

// Starts a random attack animation on the bow track at the given time and speed. Clearing the
// track first drops whatever was there, including a queued hold. Without attack animations nothing
// changes, and IsAttacking then stays false.
void Archer::PlayBow(float fromSeconds, float timeScale)
{
    engine::AnimationState* state = GetAnimationState();
    if (!state || attackAnimations.empty())
        return;
    const int index = engine::Random::Game().Range(0, static_cast<int>(attackAnimations.size()));
    state->ClearTrack(TRACK_BOW);
    if (engine::TrackEntry* entry = state->SetAnimation(TRACK_BOW, attackAnimations[static_cast<std::size_t>(index)], false))
    {
        entry->SetTrackTime(fromSeconds);
        entry->SetTimeScale(timeScale);
    }
}

// Refused while any attack animation is on the bow track, so the rest of a release has to play out
// before the next draw begins.
void Archer::Attack()
{
    if (IsAttacking(false) || IsStunned() || IsDead())
        return;
    PlaySoundAt("DrawBow", 1.f, 128, MIXER_GROUP::DEFAULT);
    hasReleased = false;
    hasShot = false;
    // At time scale 0 the track never reaches the "Hit" event by itself, however long the draw is
    // held.
    PlayBow(0.f, 0.f); // frozen: the draw is posed by hand
    drawPower = 0.f;
}

// Meant to be called repeatedly: the first call starts the draw, later ones move `drawPower` a
// share `factor` closer to `power`. With power 1 and factor 0.2 it goes 0.2, 0.36, 0.488.
void Archer::DrawToward(float power, float factor)
{
    if (!IsAttacking(false))
        Attack();
    else if (hasReleased)
        return; // the release still plays
    if (IsDrawingBowBack())
    {
        drawPower = Lerp(drawPower, power, factor);
        shouldDrawBow = true;
    }
}

void Archer::DrawBow(float power) { DrawToward(power, 0.2f); }

// Slow at first, then quick: toward power 1, steps of 0.06 need twelve calls from 0 to pass 0.5,
// after which each call closes a fifth of the gap.
void Archer::DrawBowGradually(float power) { DrawToward(power, drawPower < 0.5f ? 0.06f : 0.2f); }

void Archer::ReleaseAttack()
{
    if (hasReleased)
        return;
    // A draw below 0.3 is too weak to shoot and is cancelled instead. Otherwise `drawPower` is
    // left as it is, because SpawnArrow still needs it as the launch power.
    if (drawPower < 0.3f)
    {
        UnDrawBow();
        return;
    }
    PlaySoundAt("ShootBow", 1.f, 128, MIXER_GROUP::DEFAULT);
    const bool isFast = IsPlayerUnit() && GetCurrentSkin().hasUserControlledSpeedAndAttackSpeed;
    PlayBow(RELEASE_TIME, isFast ? 1.3f : 1.f);
    PlayAnimation(HOLD, true, 1.f, TRACK_BOW, true);
    timeReleased = Now();
    hasReleased = true;
    // Fixed at the release, so turning around before the "Hit" event does not turn the arrow.
    directionToShootArrow = static_cast<float>(directionFacing);
}

// Also cancels a release whose arrow has not left yet; only a finished shot is left to play out.
// Starting at 0.98 s skips the "Hit" event at 0.6 s, and the two flags block it as well.
void Archer::UnDrawBow()
{
    if (!IsAttacking(false) || (hasReleased && hasShot))
        return;
    PlayBow(0.98f, 1.f);
    PlayAnimation(HOLD, true, 1.f, TRACK_BOW, true);
    hasReleased = true;
    hasShot = true;
    drawPower = 0.f;
}

void Archer::Hit()
{
    // The flag goes up before the arrow is made, so one release gives at most one arrow even if
    // the event comes again.
    if (hasReleased && !hasShot)
    {
        hasShot = true;
        SpawnArrow();
    }
}

bool Archer::IsAttacking(bool) const { return TrackPlaysOneOf(TRACK_BOW, attackAnimations); }

// Drag follows the time since the last run command: under 0.1 s the running drag, up to 1 s the
// stopping drag, later the static one.
void Archer::UpdateDrag()
{
    const float now = Now();
    if (now - lastRunCommand < 0.1f)
        SetDrag(runningDrag);
    else
        SetDrag(now - lastRunCommand > 1.f ? staticDrag : stoppingDrag);
}

void Archer::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    const BattleServices& services = GetBattleServices();
    if (!isCastleArcher)
    {
        // A Dudidari wears its skin's quiver by the "dudidari_arrow" level.
        SetSlot(skeleton, SLOT_QUIVER,
                SkinData::GetAttachment(GetCurrentSkin(), SLOT_QUIVER, services.GetUpgradeLevel("dudidari_arrow"))
                    .value_or(""));
        return;
    }
    const int level = services.GetUpgradeLevel("castle_archer");
    SetSlot(skeleton, SLOT_HELMET, kinds::ByLevel(castleArcherHelmentUpgrades, level));
    SetSlot(skeleton, SLOT_QUIVER, kinds::ByLevel(castleArcherQuiverUpgrades, level));
}

void Archer::SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level)
{
    SetSlotForMenu(skeleton, SLOT_QUIVER, SkinData::GetAttachment(skin, SLOT_QUIVER, level).value_or(""));
}

// Stores the angle relative to the facing, mirrored when facing left, so the direction must be set
// before the aim.
void Archer::Aim(float angle) { targetAim = directionFacing == 1 ? angle : -angle; }

// Angles are in degrees; less than 3 degrees off counts as aimed, since the easing only ever
// approaches its target.
bool Archer::IsAimed() const { return std::fabs(targetAim - currentAim) < 3.f; }

// Upgrades and the tournament bonus count for the friendly team only; others get the floored base
// value. The upgraded value is floored before the bonus: base 11 with 0.25 per level at level 1
// gives 13.75, so 13, and the bonus makes it 18.2, rounded to 18.
int Archer::GetAttackDamage() const
{
    if (!IsFriendlyTeam(team))
        return static_cast<int>(std::floor(isCastleArcher ? static_cast<float>(castleArcherAttackDamage) : attackDamage));
    const BattleServices& services = GetBattleServices();
    float value;
    if (isCastleArcher)
        value = std::floor(static_cast<float>(castleArcherAttackDamage) *
                           (1.f + castleArcherUpgradePercentagePerLevel *
                                      static_cast<float>(services.GetUpgradeLevel("castle_archer"))));
    else
        value = std::floor(attackDamage * (1.f + archerDamageUpgradePercentagePerLevel *
                                                     static_cast<float>(services.GetUpgradeLevel("dudidari_arrow"))));
    if (IsPlayerUnit() && services.IsTournamentAvatar(Type::ARCHER))
        value *= 1.4f;
    return static_cast<int>(std::lround(value));
}

void Archer::SpawnArrow()
{
    if (!AssetCache::GetEffectPool("Arrow"))
        return;
    engine::GameObject* object = AssetCache::GetEffect("Arrow");
    Arrow* arrow = object->GetComponent<Arrow>();
    if (!arrow)
    {
        object->SetActive(false);
        return;
    }
    const Vec3 p = Position();
    arrow->damage = static_cast<float>(GetAttackDamage());
    arrow->team = team;
    // The archer's own y, not the height of the hand the arrow starts from.
    arrow->launchY = p.y;
    if (isCastleArcher && AssetCache::GetEffectPool("ArrowFlame"))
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
    // Bone world positions already carry the unit's position, depth scale and flip.
    Vec3 start{p.x, p.y + 1.f, p.z};
    if (const engine::Skeleton* skeleton = GetSkeleton(); skeleton && handBone >= 0)
    {
        // The hand's pose has to be brought up to date before it is read; Init asked the host to
        // keep this bone posed. Without a skeleton or hand bone the arrow starts 1 above the
        // archer's position.
        GetSkeletonHost()->ReadyKeptBones();
        const engine::Bone& hand = skeleton->GetBone(handBone);
        start = {hand.WorldX(), hand.WorldY(), p.z};
    }
    object->GetTransform().SetPosition(start);
    // The physics body is moved along with the transform, so both start from the same point.
    if (engine::Rigidbody2D* body = object->GetComponent<engine::Rigidbody2D>(); body && body->Body())
        body->MovePosition({start.x, start.y});
    // The spread is up to 10 percent of the angle either way: an aim of 20 degrees leaves between
    // 18 and 22, and a flat shot stays flat.
    const float angle = currentAim * (0.9f + 0.2f * engine::Random::Game().Range(0.f, 1.f)) * DEG_TO_RAD;
    arrow->Init({directionToShootArrow * std::cos(angle), std::sin(angle)}, drawPower, this);
    if (IsPlayerUnit())
        GetBattleServices().OnPlayerProjectileLaunched(*object);
    if (team)
        team->lastProjectileLaunchTime = Now();
}

// Missing keys keep the defaults of a new Archer, and a list is replaced only when its key is
// present.
std::unique_ptr<engine::Behaviour> Archer::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Archer>();
    unit->ReadTemplate(r);
    unit->hipOffset = r.Float("hipOffset", unit->hipOffset);
    unit->walkPower = r.Float("walkPower", unit->walkPower);
    unit->castleArcherAttackDamage = r.Int("castleArcherAttackDamage", unit->castleArcherAttackDamage);
    unit->castleArcherUpgradePercentagePerLevel =
        r.Float("castleArcherUpgradePercentagePerLevel", unit->castleArcherUpgradePercentagePerLevel);
    unit->archerDamageUpgradePercentagePerLevel =
        r.Float("archerDamageUpgradePercentagePerLevel", unit->archerDamageUpgradePercentagePerLevel);
    unit->range = r.Float("range", unit->range);
    unit->castleArcherRange = r.Float("castleArcherRange", unit->castleArcherRange);
    if (r.Has("castleArcherQuiverUpgrades"))
        unit->castleArcherQuiverUpgrades = r.StringArray("castleArcherQuiverUpgrades");
    if (r.Has("castleArcherHelmentUpgrades"))
        unit->castleArcherHelmentUpgrades = r.StringArray("castleArcherHelmentUpgrades");
    if (r.Has("quiverUpgrades"))
        unit->quiverUpgrades = r.StringArray("quiverUpgrades");
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // ranges.
    if (!(unit->range > 0.f) || !(unit->castleArcherRange > 0.f))
        r.AddError("range and castleArcherRange must be above 0");
    return unit;
}

// ---- ArcherAIController

ArcherAIController::ArcherAIController(Archer& driven) : BaseAIController(driven), archer(driven) {}

// Returns degrees, zero or negative for a positive distance because gravity is negative; the
// caller flips the sign. With a gravity of -10, v = 15 and distance 10, r is 50625 - 10000 = 40625
// and the result about -13.2. The reach would end at 22.5, where r becomes 0.
float ArcherAIController::AimAngle(float distance, bool& isAbleToHitTarget, float v)
{
    isAbleToHitTarget = true;
    if (distance == 0.f)
        return 0.f;
    const float g = engine::Physics2D::World().GetGravity().y;
    const float r = v * v * v * v - g * (g * distance * distance);
    if (r < 0.f)
    {
        isAbleToHitTarget = false;
        return 0.f;
    }
    return std::atan2(g * distance, v * v + std::sqrt(r)) / DEG_TO_RAD;
}

float ArcherAIController::GetRange() const { return archer.isCastleArcher ? archer.castleArcherRange : archer.range; }

// The castle archer's post, one unit behind the wall as the team faces: a wall at 10 with
// direction 1 gives 9. Without a wall it is the archer's own x, so the position check in CanAttack
// then passes.
float ArcherAIController::WallPositionX() const
{
    const Team* team = archer.team;
    return team && team->wall ? team->wall->GetTransform().Position().x - static_cast<float>(team->direction)
                              : archer.Position().x;
}

bool ArcherAIController::ShouldAim(const Unit* t)
{
    if (!t)
        return false;
    // Once begun, aiming holds for 2 s after the last frame without it, whatever the range or
    // stance, so a target at the edge does not make the bow go up and down.
    if (isAiming && Now() - lastNotAimingTime < 2.f)
        return true;
    if (!archer.isCastleArcher && ((archer.team && archer.team->stance == Team::Stance::GARRISON) || NeedsToRunAway()))
        return false;
    // Two units more than the firing range, so the draw can begin while the target is still
    // approaching.
    return std::fabs(t->Position().x - archer.Position().x) < GetRange() + 2.f;
}

// Tells whether to back away from the target, for a pro user's unit with at least 3 units of room
// to its own wall. With a range of 10, a target at 3 always counts, one at 8 only during a reload,
// one at 9.5 never.
bool ArcherAIController::ShouldKite() const
{
    if (!IsBeingUserControlledByPro())
        return false;
    const Unit* t = GetTarget();
    if (!t || std::fabs(archer.Position().x - OwnWallX()) < 3.f)
        return false;
    const float distance = std::fabs(t->Position().x - archer.Position().x);
    if (distance < 4.f)
        return true;
    return archer.IsReloading() && distance < 0.9f * archer.range;
}

bool ArcherAIController::InAgroRange(const Unit* t, Unit&)
{
    if (!t)
        return false;
    if (!archer.isCastleArcher && ((archer.team && archer.team->stance == Team::Stance::GARRISON) || NeedsToRunAway()))
        return false;
    return std::fabs(t->Position().x - archer.Position().x) < GetRange();
}

bool ArcherAIController::CanAttack(const Unit* t, Unit&)
{
    if (!t)
        return false;
    const Team* team = archer.team;
    const Vec3 p = archer.Position();
    // An ordinary archer must be free to fight and in front of its wall; a castle archer must be
    // activated and within 0.2 of its post.
    if (!archer.isCastleArcher)
    {
        if ((team && team->stance == Team::Stance::GARRISON) || NeedsToRunAway() || IsBehindOwnWall(archer))
            return false;
    }
    else if (!archer.isCastleArcherActivated || std::fabs(p.x - WallPositionX()) >= 0.2f)
        return false;
    const Vec3 q = t->Position();
    if (std::fabs(q.x - p.x) < 0.8f)
        return false;
    const bool isDodging = t->Body() && std::fabs(t->Body()->Velocity().y) > 1.f;
    // A target moving quickly across the lanes would rarely be within 0.1, so the tolerance widens
    // to 0.6 for it. Barricades can be shot from any lane.
    const float laneTolerance = isDodging ? 0.6f : 0.1f;
    if (t->type != UnitType::BARRICADE && !(std::fabs(q.y - p.y) < laneTolerance))
        return false;
    return std::fabs(q.x - p.x) < GetRange();
}

// Lane distance weighs ten times as much as distance along x, measured from the archer's formation
// row and not its present y. A target 3 away in x and 0.4 in y counts as 5.
float ArcherAIController::AiDistance(const Unit* t, const Unit& u) const
{
    if (!t)
        return std::numeric_limits<float>::max();
    const float rowY = unitsInColumn > 0 && rowInFormation >= 0 && rowInFormation < unitsInColumn
                           ? Team::GetYPositionFromRow(rowInFormation, unitsInColumn)
                           : formationY;
    const float dx = t->Position().x - u.Position().x;
    const float dy = 10.f * (t->Position().y - rowY);
    return std::sqrt(dx * dx + dy * dy);
}

engine::Vec2 ArcherAIController::GetTargetAttackSpot(const Unit& t, const Unit&) const
{
    const Vec3 p = archer.Position();
    const Vec3 q = t.Position();
    // The side of the target the archer is on, so the spots below never lead it past the target.
    // Kiting with range 10 from x 15 against a target at 20 leads to 11.
    const float s = static_cast<float>(SignOf(p.x - q.x));
    float x;
    if (archer.isCastleArcher)
        x = WallPositionX();
    else if (ShouldKite())
        x = q.x + s * 0.9f * archer.range;
    else
    {
        x = q.x + 3.f * s;
        // Already in range and not too close, the archer keeps its x and only changes lane.
        if (std::fabs(q.x - p.x) < GetRange() && std::fabs(q.x - p.x) > 0.9f && !IsBehindOwnWall(archer))
            x = p.x;
    }
    const float y = !archer.isCastleArcher && t.type == UnitType::BARRICADE ? p.y : q.y;
    return {x, y};
}

namespace
{
/// The approach rule without the turn limit: full power in x until within 0.5 (then proportional),
/// into the lane only within 7 in x unless `adjustYEarly`.
void Approach(Unit& u, engine::Vec2 point, bool adjustYEarly, bool shouldFaceDirection)
{
    const Vec3 p = u.Position();
    const float dx = point.x - p.x;
    const float power = u.runPower;
    const float vy = adjustYEarly || std::fabs(dx) < 7.f ? power * (point.y - p.y) : 0.f;
    // Slowing in proportion to the rest keeps the unit from overshooting: at 0.2 from the point it
    // runs with a fifth of its power.
    const float vx = std::fabs(dx) > 0.5f ? static_cast<float>(SignOf(dx)) * power : power * dx;
    u.Run(vx, vy, shouldFaceDirection);
}
} // namespace

void ArcherAIController::RunToTarget(Unit& u, engine::Vec2 point, bool adjustYEarly) { Approach(u, point, adjustYEarly, true); }

void ArcherAIController::RunToTargetCastleArcher(Unit& u, engine::Vec2 point, bool adjustYEarly)
{
    Approach(u, point, adjustYEarly, false);
}

// Works as a list of priorities: after aiming and choosing a target, the first of shooting,
// closing in and returning to the waypoint that applies ends the frame.
void ArcherAIController::Update()
{
    const float now = Now();
    Unit* t = GetTarget();
    // 1. aim and draw
    if (t && ShouldAim(t))
    {
        const Vec3 p = archer.Position();
        const Vec3 q = t->Position();
        const int s = SignOf(q.x - p.x);
        isAiming = true;
        // Leads the target by its speed over a rough flight time at 15 units per second: 6 away
        // and moving at 2, it is aimed at 0.8 further along.
        const float lead = t->Body() ? std::fabs(q.x - p.x) / 15.f * t->Body()->Velocity().x : 0.f;
        bool isAble = false;
        const float angle = AimAngle(std::fabs(q.x + lead - p.x), isAble, 15.f);
        archer.FaceDirection(s);
        // AimAngle is negative for an upward shot, and Aim mirrors by facing, so with the archer
        // turned to the target either side ends up with a positive `targetAim`.
        archer.Aim(static_cast<float>(-s) * angle);
        // The draw starts within 1 unit of the lane, well before CanAttack allows the shot, so the
        // bow can be ready on arrival.
        if (isAble && std::fabs(q.y - p.y) < 1.f)
        {
            archer.DrawBowGradually(1.f);
            isDrawing = true;
        }
        else
        {
            archer.UnDrawBow();
            isDrawing = false;
        }
    }
    else
    {
        isAiming = false;
        lastNotAimingTime = now;
        archer.Aim(0.f);
        archer.UnDrawBow();
        isDrawing = false;
    }
    // 2. the target, by this archer's distance
    UpdateTarget();
    // UpdateTarget may have changed or dropped the target, so the pointer is read again. CanAttack
    // and InAgroRange reject null, which is why the branches below can use it directly.
    t = GetTarget();
    // 3. release when ready
    if (CanAttack(t, archer))
    {
        const bool isKiting = ShouldKite();
        if (isDrawing && archer.IsAttacking(false) && archer.IsBowDrawn() && archer.IsAimed() && !isKiting)
        {
            archer.ReleaseAttack();
            return;
        }
        // Without a need to back off, the archer stands still and goes on drawing until the shot
        // is ready.
        if (!isKiting)
            return;
        RunToTarget(archer, GetTargetAttackSpot(*t, archer), false);
        return;
    }
    // 4. walk into range
    if (InAgroRange(t, archer) && (!archer.isCastleArcher || archer.isCastleArcherActivated))
    {
        engine::Vec2 spot = GetTargetAttackSpot(*t, archer);
        const Team* team = archer.team;
        if (!archer.isCastleArcher && team && team->wall)
        {
            const float dir = static_cast<float>(team->direction);
            const float wallX = team->wall->GetTransform().Position().x;
            // Multiplying by the direction makes one test serve both teams: with direction -1 and
            // a wall at 10, a spot at 12 lies behind it and becomes 9.9.
            if (spot.x * dir < wallX * dir)
                spot.x = wallX + 0.1f * dir;
        }
        if (archer.isCastleArcher)
        {
            RunToTargetCastleArcher(archer, spot, false);
            // The castle archer moves without turning and is then faced outward, even when it
            // steps backward to its post.
            if (team)
                archer.FaceDirection(team->direction);
        }
        else
            RunToTarget(archer, spot, false);
        if (std::fabs(archer.Position().x - spot.x) < 0.2f)
            archer.FaceDirection(SignOf(t->Position().x - archer.Position().x));
        return;
    }
    // 5. at the waypoint
    const Vec3 p = archer.Position();
    if (AtWaypoint(archer, waypoint))
    {
        // Waiting in formation, it turns toward its target even though that is out of range.
        if (t)
            FaceDirection(SignOf(t->Position().x - p.x));
        hasMadeItToFormationAfterSpawn = true;
        return;
    }
    // 6.
    RunToTarget(archer, waypoint, true);
}
