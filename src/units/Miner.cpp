/*
 * Runs the gold-gathering unit and the controller that drives it. A controller update picks a
 * mine, reserves a spot and orders a run or a swing; MineGold just starts or sustains the swing,
 * and gold moves later, when Mine takes it from the heap into `goldInBag`. FixedUpdate pays the
 * bag into the team's gold near the wall, whoever is steering. The controller's `currentMine` and
 * the mine's list of holders must agree, because the mine drops holders that point elsewhere.
 */
#include "units/Miner.h"

#include "battle/GameUI.h"
#include "battle/HealthTick.h"
#include "battle/Team.h"
#include "economy/SkinData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/physics/Physics2D.h"
#include "units/Mine.h"
#include "units/KindSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// A miner's cycle: walk to its spot at a mine, swing (each swing's "Mine" event puts up to
// `amountMinedPerHit` gold in the bag), run home when the bag is full, drop the gold within 1 of the
// wall, walk back. Capacity and swing speed grow under Miner Gold Rush; the bag gauge is drawn against
// the capacity of the moment.

using kinds::Distance3;
using kinds::IsFriendlyTeam;
using kinds::Now;
using kinds::SignOf;
using kinds::TRACK_BODY;
using engine::Vec3;
using MIXER_GROUP = BattleServices::MIXER_GROUP;

// ---- Miner

Miner::Miner() = default;

std::unique_ptr<engine::Behaviour> Miner::Clone() const
{
    return std::make_unique<Miner>(*this);
}

const MinerAIController* Miner::MinerController() const
{
    // The dynamic_cast is repeated only when the controller pointer changes, which keeps this
    // cheap for mines that ask on each prune. A controller of another type is remembered as null.
    if (controllerSeen.value != ai)
    {
        controllerSeen.value = ai;
        minerController.value = dynamic_cast<const MinerAIController*>(ai);
    }
    return minerController.value;
}

std::unique_ptr<BaseAIController> Miner::CreateController()
{
    return std::make_unique<MinerAIController>(*this);
}

bool Miner::IsGoldRushActive() const
{
    return team && team->activeItems.isMinerGoldRushActive;
}

int Miner::BagCapacity() const
{
    // Rounded down to whole coins: a bag of 150 with an increase of 0.25 holds 187.
    if (IsGoldRushActive())
        return static_cast<int>(
            std::floor(static_cast<float>(bagSize) * (1.f + team->activeItems.miningBagCapacityIncrease)));
    return bagSize;
}

bool Miner::IsMining() const
{
    // The last tenth of a swing no longer counts as mining, so CanRun can let a run order through
    // slightly before the animation ends.
    const engine::TrackEntry* entry = Current(TRACK_BODY);
    return entry && TrackPlaysOneOf(TRACK_BODY, mineAnimations) &&
           entry->AnimationTime() < 0.9f * entry->AnimationEnd();
}

// The leading :: is needed because inside Miner a plain `Mine` names the method, not the class.
bool Miner::CanMine(const ::Mine& mine) const
{
    // Measured from the skeleton's object when there is one, since the figure may stand apart from
    // the unit's own object.
    const Vec3 from =
        GetSkeletonHost() ? GetSkeletonHost()->SkeletonObject().GetTransform().Position() : Position();
    return Distance3(from, mine.ObjectTransform().Position()) <= 1.5f;
}

void Miner::Init(Team* newTeam)
{
    // The first Init saves the template values and later ones restore them. Without this, upgrades
    // would compound with each reuse: 100 would become 120, then 144.
    if (!hasInited)
    {
        originalBagSize = bagSize;
        originalMiningRate = miningRate;
        hustleParticleEffect = Object().FindChild("HustleParticleEffect");
        goldCollectedBar = Object().FindChild("GoldCollectedBar");
    }
    else
    {
        bagSize = originalBagSize;
        miningRate = originalMiningRate;
    }
    Unit::Init(newTeam);
    if (IsFriendlyTeam(newTeam))
    {
        const BattleServices& services = GetBattleServices();
        const float bagLevel = static_cast<float>(services.GetUpgradeLevel("miner_bag"));
        const float pickLevel = static_cast<float>(services.GetUpgradeLevel("miner_pickaxe"));
        const float size = static_cast<float>(bagSize);
        // Levels add up rather than multiply: size 100 at 0.1 per level and level 3 gives 130,
        // rounded down to whole coins.
        bagSize = static_cast<int>(std::floor(size + size * minerBagUpgradePercentagePerLevel * bagLevel));
        miningRate = miningRate * (1.f + minerMiningRateUpgradePercentagePerLevel * pickLevel);
    }
    else if (newTeam)
    {
        // The level's overrides for the enemy's miners: a bigger bag, a faster swing. The swing speed
        // is kept a whole number, except that a factor taking it below 1 slows the swing rather than
        // stopping it (a whole part of 0 would leave the miner frozen mid-swing).
        for (const UnitOverrides& overrides : newTeam->teamVariables.customUnits)
            if (overrides.unit == UnitType::MINER)
            {
                // At least one coin: a bag of 0 would send the miner home empty for ever.
                bagSize = std::max(
                    1, static_cast<int>(overrides.minerBagSizeMultiplier * static_cast<float>(bagSize)));
                const float scaled = miningRate * overrides.minerMiningRateMultiplier;
                // A rate of 1 times 2.5 becomes 2, while 1 times 0.6 stays 0.6.
                miningRate = scaled >= 1.f ? std::trunc(scaled) : scaled;
            }
    }
    if (goldCollectedBar)
        goldCollectedBar->SetActive(false);
    if (hustleParticleEffect)
        hustleParticleEffect->SetActive(false);
    // A reused miner must not bring gold or a mine pointer from its earlier life.
    goldInBag = 0;
    targetMine = nullptr;
}

void Miner::MineGold(::Mine* mine)
{
    if (!mine)
        return;
    // Stored before the early returns, because Mine works from this pointer when the strike lands.
    targetMine = mine;
    // The player's own unit keeps the facing the player gave it.
    if (!IsPlayerUnit())
        FaceDirection(SignOf(mine->ObjectTransform().Position().x - Position().x));
    // The empty check also protects the random pick below, which needs at least one swing to
    // choose from.
    if (IsBagFull() || mineAnimations.empty())
        return;
    float rate = miningRate;
    if (IsGoldRushActive())
        rate *= 1.f + team->activeItems.miningSpeedIncrease;
    // The bonuses multiply: rate 1 with a speed increase of 0.5 and a control multiplier of 1.2
    // swings at 1.8.
    if (IsTeamControlledUnit())
        rate *= userControlledMiningMultiplier;
    engine::AnimationState* state = GetAnimationState();
    engine::TrackEntry* current = state ? state->GetCurrent(TRACK_BODY) : nullptr;
    const bool isSwinging = current && TrackPlaysOneOf(TRACK_BODY, mineAnimations);
    // From 85 % of the swing on, a new one may replace it.
    const bool isNearEndOfSwing = isSwinging && current->AnimationTime() > 0.85f * current->AnimationEnd();
    // The order comes every physics step: a swing under way keeps going (at the rate of the moment)
    // rather than being restarted by another of the swings before its strike.
    if (isSwinging && !isNearEndOfSwing)
    {
        // Updating the speed here lets a Gold Rush that starts or ends in mid-swing take effect at
        // once.
        current->SetTimeScale(rate);
        return;
    }
    const int index = engine::Random::Game().Range(0, static_cast<int>(mineAnimations.size()));
    const std::string& swing = mineAnimations[static_cast<std::size_t>(index)];
    if (isNearEndOfSwing)
    {
        PlayAnimation(swing, false, rate, TRACK_BODY, false);
        PlayAnimation(swing, false, rate, TRACK_BODY, true);
    }
    else
        PlayAnimation(swing, false, rate, TRACK_BODY, false);
}

void Miner::Mine()
{
    // Without an earlier MineGold there is no mine to strike.
    if (!targetMine)
        return;
    const Vec3 from =
        GetSkeletonHost() ? GetSkeletonHost()->SkeletonObject().GetTransform().Position() : Position();
    // Squared distances are enough to find the nearest mine and spare the square root.
    auto squared = [&](const ::Mine& m)
    {
        const Vec3 d = m.ObjectTransform().Position() - from;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    };
    ::Mine* nearest = targetMine;
    float best = squared(*nearest);
    // The strike goes to the nearest mine, which may not be the one ordered. The search starts
    // from `targetMine` and needs a strictly smaller distance, so a tie keeps the ordered one.
    if (GameUI::instance)
        for (::Mine* m : GameUI::instance->mines)
            if (m && squared(*m) < best)
            {
                nearest = m;
                best = squared(*m);
            }
    // Another miner may have emptied the mine during the swing; ExtractGold then made it inactive
    // and the strike yields nothing.
    if (!CanMine(*nearest) || !nearest->Object().IsActiveSelf())
        return;
    PlaySoundAt("PickAxe", 0.3f, 128, MIXER_GROUP::DEFAULT);
    const Vec3 p = Position();
    const Vec3 toMine = nearest->ObjectTransform().Position() - p;
    const float length = std::sqrt(toMine.x * toMine.x + toMine.y * toMine.y + toMine.z * toMine.z);
    // Puts the spark 0.8 units from the miner towards the mine: with the mine 2 units away the
    // factor is 0.4. A zero length would divide by zero, so the miner's own position is used.
    const Vec3 sparkAt = length > 0.f ? p + toMine * (0.8f / length) : p;
    GameUI::SpawnEffect("Mine Spark", 0.f, sparkAt, "Stage");
    // Limits the last strike to the room left: 95 in a bag of 100 takes 5 of a possible 10. The
    // result can be negative when a Gold Rush ends while the bag holds more than its normal
    // capacity, hence the test below.
    const int increment = std::min(amountMinedPerHit, BagCapacity() - goldInBag);
    if (increment <= 0)
        return;
    // Adds what the mine really gave, which is less than asked when the heap runs out.
    goldInBag += nearest->ExtractGold(increment);
    if (IsPlayerUnit())
        GetBattleServices().ReportEvent("GoldMined", increment);
    // A strike on a full bag has already returned above, so the bonus comes just with the strike
    // that fills it.
    if (IsBagFull() && IsFriendlyTeam(team) && GetBattleServices().IsTournamentAvatar(Type::MINER))
    {
        // A tenth of the load, rounded to the nearest coin: 128 gives 13. It goes straight to the
        // team and leaves the bag as it is.
        const int bonus = static_cast<int>(std::lround(static_cast<float>(goldInBag) * 0.1f));
        team->gold += bonus;
        GameUI::SpawnEffect("GoldIncome", 0.f, RendererBounds().Center(), "UI");
    }
}

void Miner::FixedUpdate()
{
    Unit::FixedUpdate();
    if (!team || IsDead())
        return;
    // Comparing first means SetActive is called just when the state changes, not on each physics
    // step.
    if (hustleParticleEffect && hustleParticleEffect->IsActiveSelf() != IsGoldRushActive())
        hustleParticleEffect->SetActive(IsGoldRushActive());
    const bool isGaugeShown = IsTeamControlledUnit();
    if (goldCollectedBar && goldCollectedBar->IsActiveSelf() != isGaugeShown)
        goldCollectedBar->SetActive(isGaugeShown);
    // The floor of 1 guards the division. A load of 40 in a bag of 160 fills the gauge to 0.25.
    goldBarFill =
        isGaugeShown ? static_cast<float>(goldInBag) / static_cast<float>(std::max(BagCapacity(), 1)) : 0.f;
    // Only the x distance counts, so gold can be dropped off in any lane. The early return above
    // keeps a dead miner from paying in.
    if (goldInBag > 0 && team->wall &&
        std::fabs(team->wall->GetTransform().Position().x - Position().x) < 1.f)
        DropOffGold();
}

void Miner::DropOffGold()
{
    if (!team)
        return;
    const Vec3 p = Position();
    GameUI::SpawnEffect("Gold Drop Off", 0.f, {p.x, p.y + 0.5f, p.z}, "Stage");
    team->gold += goldInBag;
    PlaySoundAt("CashGold", 0.4f, 128, MIXER_GROUP::DEFAULT);
    if (IsFriendlyTeam(team))
    {
        // The player sees what the trip brought: "+N" over the miner's head.
        const engine::WorldRect bounds = RendererBounds();
        if (engine::GameObject* popup =
                GameUI::SpawnEffect("GoldIncome", 0.f, {bounds.Center().x, bounds.max.y, p.z}, "Stage"))
        {
            char line[16];
            // Sixteen characters hold a plus sign and the longest int; the view is cut to the
            // written length because no terminator is added.
            const auto written = fmt::format_to_n(line, sizeof line, "+{}", goldInBag);
            HealthTick::SetTextOn(*popup, std::string_view(line, std::min(written.size, sizeof line)));
        }
    }
    // Cleared last, since both the payment and the popup read it.
    goldInBag = 0;
    if (IsPlayerUnit())
        GetBattleServices().UnlockAchievement("DROP_OFF_GOLD");
}

void Miner::UpdateDrag()
{
    const float now = Now();
    float drag;
    // Drag follows the time since the last run order: running below 0.1 s, stopping up to 1 s,
    // static after that. Orders must therefore keep coming for the miner to stay at running drag.
    if (now - lastRunCommand < 0.1f)
    {
        // A `blockingDrag` of 0 means no special value, so running drag applies.
        if (IsBlocking() && blockingDrag != 0.f)
            drag = blockingDrag;
        else
            drag = IsTeamControlledUnit() ? runningDrag * 0.75f : runningDrag;
    }
    else
        drag = now - lastRunCommand > 1.f ? staticDrag : stoppingDrag;
    SetDrag(drag);
}

void Miner::Kill(bool isHeadShot, int dir, bool isSpearHeadShot)
{
    Unit::Kill(isHeadShot, dir, isSpearHeadShot);
    // Hidden here because FixedUpdate returns early for a dead miner and would leave the gauge and
    // particles as they were.
    if (goldCollectedBar)
        goldCollectedBar->SetActive(false);
    if (hustleParticleEffect)
        hustleParticleEffect->SetActive(false);
}

bool Miner::CanRun() const
{
    if (IsStunned() || IsDead())
        return false;
    // With no skeleton or no body animation there is no swing to protect, so running is allowed.
    if (!GetSkeleton() || !Current(TRACK_BODY))
        return true;
    if (Unit::IsAttacking(false))
        return false;
    if (!IsMining())
        return true;
    // A swing is not broken off by a run order, except to shelter behind the wall.
    return team && team->stance == Team::Stance::GARRISON && !IsPlayerUnit();
}

// ---- looks

void Miner::SetSlotsFromCampaignData(engine::Skeleton& skeleton)
{
    const Torvane::Skin& skin = GetCurrentSkin();
    const BattleServices& services = GetBattleServices();
    // The pickaxe and the bag have separate upgrade levels here, whereas the menu version below
    // applies one level to both.
    SetSlot(skeleton, SLOT_WEAPON,
            SkinData::GetAttachment(skin, SLOT_WEAPON, services.GetUpgradeLevel("miner_pickaxe")).value_or(""));
    SetSlot(skeleton, SLOT_BAG, SkinData::GetAttachment(skin, SLOT_BAG, services.GetUpgradeLevel("miner_bag")).value_or(""));
}

void Miner::SetSlotsForSkinSelect(engine::Skeleton& skeleton, const Torvane::Skin& skin, int level)
{
    SetSlotForMenu(skeleton, SLOT_WEAPON, SkinData::GetAttachment(skin, SLOT_WEAPON, level).value_or(""));
    SetSlotForMenu(skeleton, SLOT_BAG, SkinData::GetAttachment(skin, SLOT_BAG, level).value_or(""));
}

std::unique_ptr<engine::Behaviour> Miner::FromJson(engine::JsonReader& r)
{
    auto unit = std::make_unique<Miner>();
    unit->ReadTemplate(r);
    unit->amountMinedPerHit = r.Int("amountMinedPerHit", unit->amountMinedPerHit);
    unit->bagSize = r.Int("bagSize", unit->bagSize);
    unit->userControlledMiningMultiplier =
        r.Float("userControlledMiningMultiplier", unit->userControlledMiningMultiplier);
    unit->minerBagUpgradePercentagePerLevel =
        r.Float("minerBagUpgradePercentagePerLevel", unit->minerBagUpgradePercentagePerLevel);
    unit->minerMiningRateUpgradePercentagePerLevel =
        r.Float("minerMiningRateUpgradePercentagePerLevel", unit->minerMiningRateUpgradePercentagePerLevel);
    unit->miningRate = r.Float("miningRate", unit->miningRate);
    // Read only when present, so the empty check that follows judges the default list as well.
    if (r.Has("mineAnimations"))
        unit->mineAnimations = r.StringArray("mineAnimations");
    if (unit->mineAnimations.empty())
        r.AddError("mineAnimations", "needs at least one animation name");
    if (r.Has("bagUpgrades"))
        unit->bagUpgrades = r.StringArray("bagUpgrades");
    if (r.Has("pickAxeUpgrades"))
        unit->pickAxeUpgrades = r.StringArray("pickAxeUpgrades");
    if (unit->amountMinedPerHit <= 0 || unit->bagSize <= 0)
        r.AddError("amountMinedPerHit and bagSize must be above 0");
    // The negated form rejects NaN along with zero and negative rates.
    if (!(unit->miningRate > 0.f))
        r.AddError("miningRate", "must be above 0");
    return unit;
}

// ---- MinerAIController

MinerAIController::MinerAIController(Miner& driven) : BaseAIController(driven), miner(driven) {}

void MinerAIController::UpdateMineTarget()
{
    // Dropped first, so an exhausted mine cannot hold the miner through the reach test below.
    if (currentMine && currentMine->gold <= 0)
        currentMine = nullptr;
    if (!GameUI::instance)
        return;
    // A miner already in reach of its mine stays there, even if another mine would suit it better.
    if (currentMine && miner.CanMine(*currentMine))
        return;
    const Vec3 p = miner.Position();
    ::Mine* best = nullptr;
    float bestDistance = 0.f;
    for (::Mine* m : GameUI::instance->mines)
    {
        if (!m || !m->HasGold())
            continue;
        const Vec3 q = m->ObjectTransform().Position();
        const float d = std::hypot(q.x - p.x, q.y - p.y);
        // The 1.2 makes list order matter: after a mine at distance 10, a later one at 11 still
        // replaces it, and 11 becomes the new measure. Space is tested last because that call
        // prunes the mine's list.
        if ((!best || d < 1.2f * bestDistance) && m->HasSpaceForMiner(miner))
        {
            best = m;
            bestDistance = d;
        }
    }
    if (best && !best->MinerAlreadyHasSpot(miner))
    {
        // The reservation and `currentMine` must change together, or the new mine's next prune
        // would drop the miner. The old mine needs no call: its own prune sees that the controller
        // now points elsewhere.
        best->ReserveSpotForMiner(miner);
        currentMine = best;
    }
    else if (best && !currentMine)
        currentMine = best;
}

void MinerAIController::Update()
{
    UpdateMineTarget();
    const Team* team = miner.team;
    if (!team)
        return;
    const float dir = static_cast<float>(team->direction);
    const float wallX = team->wall ? team->wall->GetTransform().Position().x : miner.Position().x;
    // A miner with a part load within 4 of the wall finishes the trip instead of turning back to
    // the mine. Home lies against the team's direction, hence `-dir`.
    if (miner.IsBagFull() || (miner.goldInBag > 0 && std::fabs(miner.Position().x - wallX) < 4.f))
    {
        miner.Run(miner.runPower * -dir, 0.f, true);
        return;
    }
    // Under the garrison stance the miner skips mining and falls through to the fighting steps.
    if (isAbleToMine && currentMine && team->stance != Team::Stance::GARRISON)
    {
        UpdateMineTarget();
        if (!currentMine)
            return;
        const Vec3 spot = currentMine->GetMiningSpotForMiner(miner);
        const Vec3 p = miner.Position();
        // Both axes must be within 0.1 before swinging; RunToTarget slows down near the point,
        // which helps the miner settle inside that margin.
        if (std::fabs(p.x - spot.x) < 0.1f && std::fabs(p.y - spot.y) < 0.1f)
            miner.MineGold(currentMine);
        else
            RunToTarget(miner, {spot.x, spot.y}, false);
        return;
    }
    // The fight without formation.
    UpdateTarget();
    const Unit* t = GetTarget();
    // Order matters: strike if possible, else close in on a target in agro range, else go to the
    // waypoint.
    if (CanAttack(t, miner))
    {
        miner.Attack();
        return;
    }
    if (InAgroRange(t, miner))
    {
        RunToTarget(miner, GetTargetAttackSpot(*t, miner), false);
        return;
    }
    // Once the waypoint is reached, the flag stops further run orders from this branch.
    if (!reachedWaypoint)
    {
        RunToTarget(miner, waypoint, false);
        if (AtWaypoint(miner, waypoint))
            reachedWaypoint = true;
    }
}

void MinerAIController::RunToTarget(Unit& u, engine::Vec2 point, bool adjustYEarly)
{
    const Vec3 p = u.Position();
    const float dx = point.x - p.x;
    // The y gap is ignored until the point is within 7 in x, so a long run stays in its lane
    // first; `adjustYEarly` lifts that.
    const float vy = adjustYEarly || std::fabs(dx) < 7.f ? u.runPower * (point.y - p.y) : 0.f;
    // Full power beyond 0.5, then proportional to the distance so the unit eases in: with runPower
    // 10, a gap of 0.2 gives 2.
    const float vx = std::fabs(dx) > 0.5f ? static_cast<float>(SignOf(dx)) * u.runPower : u.runPower * dx;
    u.Run(vx, vy, true);
}
