/*
 * Runs one side of a battle, from paying for a unit to telling it where to stand. A unit passes
 * from QueueUnit, which charges for it, through the countdown in UpdateBuildQueues to BuildUnit,
 * which spawns it and files it both in the kind-sorted `units` list and in the formation of its
 * group. UpdateFormation turns the stance into a goal x, and MoveInFormation spreads the groups
 * behind that goal and writes lanes and waypoints into the units' AI. Update drives this each
 * step, in an order that matters: averages and building first, then the units' decisions, then
 * re-forming if the goal has moved. The two teams meet through `enemyTeam`, whose average military
 * position is the goal of an attack.
 */
#include "battle/Team.h"

#include "battle/BattleServices.h"
#include "battle/CastleArchers.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Unit.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonHost.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"
#include "units/BaseAIController.h"
#include "units/Spell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

// Gold and population are both charged when a unit is queued, so the build queue can never hand out
// a unit the team could not pay for. Population returns when the built unit leaves the team or the
// entry is cancelled.
//
// Formation geometry: lane r of a column of n lanes lies at the centre of the r-th of n equal strips
// of the depth band (lane 0 at the back). t = (y - BOTTOM) / (BOTTOM - TOP) runs from 0 on the front
// edge to -1 on the back edge, so x - t * BOTTOM_X_OFFSET * dir pushes back lanes forward: the block's
// front line leans back toward the viewer.

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

constexpr float MIDDLE_OF_BAND_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

/// Statistics event of a unit built by the player, or empty for kinds without one.
std::string_view BuildEventOfKind(UnitType type)
{
    switch (type)
    {
    case UnitType::MINION:
        return "UnitBuiltMinion";
    case UnitType::RURIDUZUZE:
        return "UnitBuiltRuriduzuze";
    case UnitType::ARCHER:
        return "UnitBuiltArcher";
    case UnitType::ZOVUVAZI:
        return "UnitBuiltZovuvazi";
    case UnitType::ZAVAZEZO:
        return "UnitBuiltZavazezo";
    case UnitType::GIANT:
        return "UnitBuiltGiant";
    case UnitType::MINER:
        return "UnitBuiltMiner";
    default:
        // BuildUnit tests for this empty name and then reports the general "UnitBuilt" event
        // alone.
        return {};
    }
}

/// A uniform random point inside the unit circle.
engine::Vec2 RandomInsideUnitCircle()
{
    engine::Random& random = engine::Random::Game();
    // Draws from the square around the circle and rejects the corners, which keeps the spread
    // even: (0.6, 0.8) has a squared length of 1 and is kept, while (1, 1) has 2 and is drawn
    // again. About four draws in five succeed.
    while (true)
    {
        const engine::Vec2 p{random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)};
        if (p.x * p.x + p.y * p.y <= 1.f)
            return p;
    }
}

float XOf(const engine::GameObject* object)
{
    // A missing object counts as standing at x = 0, so positions derived from an absent castle or
    // wall are measured from the world's origin.
    return object ? object->GetTransform().Position().x : 0.f;
}

/// Replaces "Clone" in the object's name by the unit id, without allocating when the name shrinks.
void NameAfterId(engine::GameObject& object, int id)
{
    const std::string& name = object.Name();
    const std::size_t at = name.find("Clone");
    if (at == std::string::npos)
        return;
    char buffer[160];
    // Skips the five letters of "Clone": with id 12, "Archer(Clone)" becomes "Archer(12)". The
    // text is built in a separate buffer because `name` refers to the object's own string.
    const auto written =
        fmt::format_to_n(buffer, sizeof buffer, "{}{}{}", std::string_view(name).substr(0, at), id,
                         std::string_view(name).substr(at + 5));
    // format_to_n returns the length the full text would have had, even when it was cut at the
    // buffer's end, so the length has to be capped before it is used.
    object.SetName(std::string_view(buffer, std::min(written.size, sizeof buffer)));
}
} // namespace

Team::Team(engine::GameObject* castleObject, engine::GameObject* wallObject, int attackDirection,
           Statue* teamStatue, TeamVariables variables)
    : castle(castleObject), wall(wallObject), direction(attackDirection), gold(GameUI::STARTING_GOLD),
      statue(teamStatue), teamVariables(std::move(variables))
{
    // Room for twice the population limit lets both lists grow that far without reallocating.
    Reserve(GameUI::POPULATION_LIMIT * 2);
    buildQueue.reserve(GameUI::POPULATION_LIMIT * 2);
    if (statue)
    {
        // The statue receives a team that is still under construction: its gold and variables are
        // set, but `castleArchers` is still null and `units` is empty.
        statue->Init(this);
        // Entered directly, without population or a formation. A list of one is sorted, so
        // InsertSorted can rely on the order from here on.
        units.push_back(statue);
    }
    castleArchers = std::make_unique<CastleArchers>(this);
    if (wall)
    {
        if (engine::UiCanvas* overlay = wall->GetComponentInChildren<engine::UiCanvas>(true))
        {
            dropOffGoldCanvas = &overlay->Object();
            dropOffGoldCanvas->SetActive(false);
        }
        std::vector<engine::Drawable*> pictures;
        wall->GetComponentsInChildren<engine::Drawable>(pictures, true);
        for (engine::Drawable* picture : pictures)
        {
            // UI graphics on the wall keep their own layer; the other pictures move to the stage
            // layer.
            if (dynamic_cast<engine::UiGraphic*>(picture))
                continue;
            picture->sortingLayer = engine::SortingLayers::STAGE;
            GameUI::SetRenderLayer(picture->Object(), static_cast<const engine::GameObject*>(nullptr));
        }
    }
    // The same fallback UpdateAverageMilitaryUnitPosition uses when no soldier lives, so an enemy
    // attacking before this team's first step already has a goal.
    averageMilitaryPositionX = XOf(wall);
}

Team::~Team()
{
    // A running item ends with its team; its object goes back to its pool on its next frame.
    for (Spell* spell : spells)
        if (spell)
            spell->Abandon();
}

void Team::Reserve(int capacity)
{
    units.reserve(static_cast<std::size_t>(capacity));
}

bool Team::IsFriendlyTeam() const
{
    // Without a GameUI no team is friendly, so such a team gets no player events, cues or
    // achievements.
    return GameUI::instance && GameUI::instance->friendlyTeam.get() == this;
}

// ---- the step

void Team::Update()
{
    BattleServices& services = GetBattleServices();
    for (Formation& formation : formations)
        formation.Update();
    // This average is read by the other team as its attack goal, so depending on which team steps
    // first the enemy sees this step's value or the previous one.
    UpdateAverageMilitaryUnitPosition();
    // Building comes before the decision loop, so a unit finished in this step is already in
    // `units` when the loop runs.
    UpdateBuildQueues();
    if (castleArchers)
        castleArchers->Update();

    // Stays null for the step when the list is empty or the battle has a winner.
    mostForwardUnit = nullptr;
    if (!services.HasWinner())
    {
        // Multiplying x by the direction makes "further forward" mean "greater" for both sides:
        // with direction -1, units at 10 and 4 compare as -10 and -4, so the one at 4 leads.
        const float dir = static_cast<float>(direction);
        const Unit* playerUnit = services.PlayerUnit();
        // By index over the live list: a decision may remove units (a kill), and the next unit then
        // slides into this index and waits for the next step.
        for (std::size_t i = 0; i < units.size(); ++i)
        {
            Unit* unit = units[i];
            // The player's own unit and units that cheer or stand still make no decision, yet they
            // still compete for `mostForwardUnit` below.
            if (unit != playerUnit && !services.ShouldUnitCheer(*unit) &&
                !services.ShouldUnitStandStill(*unit) && unit->ai)
                unit->ai->Update();
            // Compares the pointer alone, since the unit may have left the list during its own
            // decision and must then not be recorded as the most forward one.
            if (i >= units.size() || units[i] != unit)
                continue;
            if (!mostForwardUnit || unit->Position().x * dir > mostForwardUnit->Position().x * dir)
                mostForwardUnit = unit;
        }
    }

    // A garrisoned team is not re-formed on a timer; its places change with the stance or when a
    // unit is built or removed.
    if (stance == Stance::DEFEND || stance == Stance::ATTACK)
    {
        const float goal = GetFormationPositionX();
        // Re-forms when the delay has run out, or at once when the goal has drifted more than 2
        // units: from 20, a goal of 22.5 triggers it and 21.5 waits. UpdateFormation resets both
        // measures.
        if (Now() - lastFormationUpdate > nextFormationUpdateDelay || std::fabs(lastAttackX - goal) > 2.f)
        {
            UpdateFormation();
            // A fresh random delay each time; a draw of 0.5 gives 3.5 seconds.
            nextFormationUpdateDelay = 1.f + 5.f * engine::Random::Game().Value();
        }
    }
}

// ---- economy

bool Team::QueueUnit(UnitType unitType)
{
    const Unit* unitData = Unit::GetUnitData(unitType);
    if (!unitData)
        return false;
    BattleServices& services = GetBattleServices();
    const bool isFriendly = IsFriendlyTeam();
    // The difficulty scales the price for the enemy side; the friendly team pays the plain cost.
    const float factor =
        !isFriendly && GameUI::instance ? GameUI::instance->difficultyModifers.unitCost : 1.f;
    const float price = factor * static_cast<float>(unitData->GetCost(isFriendly));
    // Compared before rounding: a price of 112.5 is refused with 112 gold and accepted with 113,
    // which is then charged 112.
    const bool isTooDear = price > static_cast<float>(gold);
    const bool isOverLimit = population + unitData->population > GameUI::POPULATION_LIMIT;

    if (isFriendly && (isTooDear || isOverLimit))
    {
        // When both gold and population fall short, the gold cue wins.
        services.TriggerNotEnough(isTooDear ? BattleServices::NotEnoughCue::GOLD
                                            : BattleServices::NotEnoughCue::POPULATION);
        const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
        services.PlaySound("Error", at, 0.25f, 0, BattleServices::MIXER_GROUP::UI, false);
    }
    if (isTooDear || isOverLimit)
        return false;

    gold -= static_cast<int>(std::floor(price));
    // Population is taken here, which is why UpdateBuildQueues later builds with
    // `includePopulation` false.
    population += unitData->population;
    // Equality is enough, because an entry that would pass the limit was refused above.
    if (isFriendly && population == GameUI::POPULATION_LIMIT)
        services.UnlockAchievement("MAX_POPULATION");

    float t = static_cast<float>(unitData->buildTime);
    if (isFriendly)
    {
        // The reductions multiply: a giant with a fast-building skin and the tournament avatar
        // needs a quarter of its time, so 20 seconds become 5.
        if (unitData->GetCurrentSkin().hasIncreasedBuildSpeed)
            t *= 0.5f;
        if (unitType == UnitType::GIANT && services.IsTournamentAvatar(UnitType::GIANT))
            t *= 0.5f;
        if (unitType == UnitType::RURIDUZUZE && services.IsTournamentAvatar(UnitType::RURIDUZUZE))
            t *= 0.8f;
    }
    buildQueue.push_back({unitType, t, t});
    // Counted per kind alongside the queue; each path that removes an entry has to lower it again.
    numberOfUnitsInBuildQueues[static_cast<std::size_t>(unitType)] += 1;
    return true;
}

void Team::DeQueueUnit(UnitType unitType)
{
    // Searches from the back so the newest entry of the kind is cancelled and an older one keeps
    // its progress. The decrement inside the condition lets the unsigned index stop cleanly after
    // 0.
    for (std::size_t i = buildQueue.size(); i-- > 0;)
    {
        const Unit* unitData = Unit::GetUnitData(buildQueue[i].type);
        if (!unitData || unitData->type != unitType)
            continue;
        gold += unitData->GetCost(IsFriendlyTeam());
        population -= unitData->population;
        buildQueue.erase(buildQueue.begin() + static_cast<std::ptrdiff_t>(i));
        numberOfUnitsInBuildQueues[static_cast<std::size_t>(unitType)] -= 1;
        return;
    }
}

void Team::UpdateBuildQueues()
{
    if (buildQueue.empty())
        return;
    BattleServices& services = GetBattleServices();
    UnitBuildQueue& first = buildQueue.front();
    const float step = engine::Time::FrameTime();
    // Only the front entry counts down. Instant build runs its clock five times as fast, so a
    // 10-second unit takes 2.
    first.timeRemaining -= services.HasInstantBuild() ? 5.f * step : step;
    if (first.timeRemaining < 0.f || services.IsDebugLevel())
    {
        // Copied before the erase, after which `first` no longer refers to this entry.
        const UnitType type = first.type;
        numberOfUnitsInBuildQueues[static_cast<std::size_t>(type)] -= 1;
        buildQueue.erase(buildQueue.begin());
        BuildUnit(type, false);
    }
}

Unit* Team::BuildUnit(UnitType unitType, bool includePopulation)
{
    if (!Unit::GetUnitData(unitType))
    {
        engine::LogError(fmt::format("No unit template for {}: none is built", UnitTypeName(unitType)));
        return nullptr;
    }
    BattleServices& services = GetBattleServices();
    const bool isFriendly = IsFriendlyTeam();
    if (isFriendly)
    {
        services.ReportEvent("UnitBuilt", 1);
        if (const std::string_view kindEvent = BuildEventOfKind(unitType); !kindEvent.empty())
            services.ReportEvent(kindEvent, 1);
    }

    Unit* unit = Unit::CreateUnit(unitType);
    const engine::Vec2 r = RandomInsideUnitCircle();
    const float dir = static_cast<float>(direction);
    // Spawns inside a disc of radius 2 centred half a unit behind the castle: for a castle at -20
    // and direction 1, x falls between -22.5 and -18.5.
    unit->SetPosition({XOf(castle) - 0.5f * dir + 2.f * r.x, MIDDLE_OF_BAND_Y + 2.f * r.y, 0.f});

    if (engine::SkeletonHost* host = unit->GetSkeletonHost())
        if (engine::Skeleton* skeleton = host->GetSkeleton())
        {
            // An enemy unit without an enemy skin falls back to the ordinary one.
            if (!isFriendly && !unit->enemySkin.empty())
                skeleton->SetSkin(unit->enemySkin);
            else if (!unit->skin.empty())
                skeleton->SetSkin(unit->skin);
        }

    unit->Init(this);
    if (unit->ai)
        unit->ai->SetWaypoint({unit->Position().x + 3.f * dir, unit->Position().y});
    if (GameUI* ui = GameUI::instance)
    {
        // The counter lives in GameUI and is shared by both teams, so ids do not repeat between
        // them.
        unit->id = ui->unitId;
        ui->unitId += 1;
        NameAfterId(unit->Object(), unit->id);
    }

    // The unit has to be in the list and in its formation before UpdateFormation runs, or it would
    // get no lane.
    InsertSorted(unit);
    FormationOf(*unit).Add(unit);
    UpdateFormation();
    unitsBuilt[static_cast<std::size_t>(unitType)] += 1;

    if (includePopulation)
        population += unit->population;
    // Military population is not charged at queueing, so it is added here whatever
    // `includePopulation` says. Miners do not count towards it.
    if (unit->type != UnitType::MINER)
        militaryPopulation += unit->population;

    if (isFriendly)
        unit->SetMultipliers(1.f, 1.f);
    else
        for (const UnitOverrides& overrides : teamVariables.customUnits)
            if (overrides.unit == unitType)
            {
                if (engine::Skeleton* skeleton = unit->GetSkeleton())
                    unit->SetCustomSlots(*skeleton, overrides);
                unit->SetMultipliers(overrides.healthMultiplier, overrides.damageMultiplier);
            }

    if (isFriendly)
    {
        struct CountAchievement
        {
            UnitType kind;
            int count;
            std::string_view achievement;
        };
        static constexpr CountAchievement COUNTS[] = {
            {UnitType::ARCHER, 12, "ARCHER_CLAN"},
            {UnitType::ZOVUVAZI, 8, "PHALANX"},
            {UnitType::MINER, 8, "EIGHT_MINERS"},
        };
        // The new unit is already in `units` and counts itself, so the test passes when the living
        // number lands exactly on the target, such as the twelfth archer.
        for (const CountAchievement& c : COUNTS)
            if (unitType == c.kind && NumberOfUnitsOfType(c.kind) == c.count)
                services.UnlockAchievement(c.achievement);
    }
    return unit;
}

void Team::RemoveUnit(Unit* unit)
{
    const auto it = std::find(units.begin(), units.end(), unit);
    // A unit that is not listed is ignored, so a second removal cannot give its population back
    // twice.
    if (it == units.end())
        return;
    units.erase(it);
    FormationOf(*unit).Remove(unit);
    UpdateFormation();
    population -= unit->population;
    if (unit->type != UnitType::MINER)
        militaryPopulation -= unit->population;
    UpdateFormation();
    unitsLost += 1;
}

void Team::AddUnit(Unit* unit, bool includePopulation)
{
    // Changes the list and the counts alone; formation membership, from which a unit gets its
    // lane, is not touched.
    InsertSorted(unit);
    if (includePopulation)
        population += unit->population;
    if (unit->type != UnitType::MINER)
        militaryPopulation += unit->population;
}

void Team::InsertSorted(Unit* unit)
{
    // Sorted by kind, a new unit after the ones of its kind already there (what a stable sort of the
    // list with the unit appended gives, without the sort's buffer).
    const auto at = std::upper_bound(units.begin(), units.end(), unit,
                                     [](const Unit* a, const Unit* b) { return a->type < b->type; });
    // The binary search needs a list already ordered by kind. With kinds 1, 1, 3, a new unit of
    // kind 1 goes in at index 2.
    units.insert(at, unit);
}

Formation& Team::FormationOf(const Unit& unit)
{
    return formations[static_cast<std::size_t>(unit.formationGroup)];
}

// ---- stance

namespace
{
bool ChangeStance(Team& team, Team::Stance newStance)
{
    // Repeating the current stance returns false and leaves `timeOfStanceChange` as it was.
    if (team.stance == newStance)
        return false;
    team.stance = newStance;
    team.timeOfStanceChange = Now();
    // Must follow the assignment, since UpdateFormation picks its goal from the stored stance.
    team.UpdateFormation();
    return true;
}
} // namespace

bool Team::Attack()
{
    return ChangeStance(*this, Stance::ATTACK);
}
bool Team::Defend()
{
    return ChangeStance(*this, Stance::DEFEND);
}
bool Team::Garrison()
{
    return ChangeStance(*this, Stance::GARRISON);
}

// ---- formation

void Team::UpdateFormation()
{
    if (stance == Stance::GARRISON)
        MoveInFormation(XOf(castle) - static_cast<float>(direction), true, false);
    else
    {
        const float goal = GetFormationPositionX();
        MoveInFormation(goal, false, false);
        // Kept for the drift test in Update; the garrison branch leaves it alone.
        lastAttackX = goal;
    }
    lastFormationUpdate = Now();
}

void Team::MoveInFormation(float goalX, bool garrison, bool isFollowTheLeader)
{
    (void)isFollowTheLeader;
    const float dir = static_cast<float>(direction);
    // Holds the last unit placed in each lane, across groups; null means nobody stands ahead in
    // that lane.
    rowLeaders.fill(nullptr);
    bool hasGeneral = false;
    int colOffset = 0;
    Unit* stayBehind = nullptr;
    for (const Formation::Group group : Formation::formationOrder)
    {
        const Formation& formation = formations[static_cast<std::size_t>(group)];
        const int count = static_cast<int>(formation.units.size());
        const int cols = formation.FormationCols();
        Unit* lastArrived = nullptr;
        for (int j = 0; j < count; ++j)
        {
            Unit* unit = formation.units[static_cast<std::size_t>(j)];
            const bool isGiant = unit->formationGroup == Formation::Group::GIANTS;
            // Giants do not garrison; they stay outside and are placed in front of the castle
            // below.
            if (garrison && !isGiant)
                unit->Garrison();
            else
                unit->UnGarrison();
            // Units fill a column lane by lane before the next one starts: with 4 to a column,
            // unit 6 would stand in column 1, lane 2.
            const int c = j / Formation::UNITS_PER_COLUMN;
            const int row = j % Formation::UNITS_PER_COLUMN;
            BaseAIController* ai = unit->ai;
            if (ai && ai->hasMadeItToFormationAfterSpawn)
                lastArrived = unit;
            int n = Formation::UNITS_PER_COLUMN;
            // A partly filled last column spreads its units over the whole depth. With 4 to a
            // column and 6 units, column 1 has 2 lanes, at a quarter and three quarters of the
            // band.
            if (cols == c + 1 && count % Formation::UNITS_PER_COLUMN != 0)
                n = count % Formation::UNITS_PER_COLUMN;
            const float y = GetYPositionFromRow(row, n);
            const float t =
                (y - GameUI::BATTLEFIELD_BOTTOM) / (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP);
            const float slant = t * Formation::BOTTOM_X_OFFSET * dir;
            // Each column stands 1 unit behind the one before. With goal 30, direction 1, column 2
            // and a lane halfway up the band, x is 28 plus half of BOTTOM_X_OFFSET.
            float x = goalX - static_cast<float>(c) * dir - slant;
            if (garrison && isGiant)
                x = XOf(castle) + 15.f * dir - static_cast<float>(c) * dir - slant;
            if (ai)
            {
                // Follows the unit in the same lane one column ahead; the index cannot go negative
                // because `c` is above 0.
                ai->unitToFollowInFormation =
                    UnitRef(c > 0 ? formation.units[static_cast<std::size_t>(j - Formation::UNITS_PER_COLUMN)]
                                  : nullptr);
                ai->rowInFormation = row;
                // Column numbers run on across groups, while `c` restarts at 0 for each.
                ai->colInFormation = c + colOffset;
                ai->unitsInColumn = n;
                ai->formationY = y;
                // Has to be read before this unit is stored as its lane's leader below, or no unit
                // would count as being at the front.
                ai->isAtFrontOfFormation = rowLeaders[static_cast<std::size_t>(row)] == nullptr;
                // Units placed after the first general stand 2 units further back; that general
                // itself is placed before the flag is set.
                ai->SetWaypoint({hasGeneral ? x - 2.f * dir : x, y});
                ai->unitToStayBehind = UnitRef(stayBehind);
            }
            rowLeaders[static_cast<std::size_t>(row)] = unit;
            if (group == Formation::Group::GENERALS)
                hasGeneral = true;
        }
        colOffset += cols;
        // Moves the goal behind the columns just placed, so the next group lines up after them.
        goalX -= Formation::ROW_GAP * static_cast<float>(cols) * dir;
        // The next group is told to stay behind the last unit of this one that has reached the
        // formation; if none has, it gets null.
        stayBehind = lastArrived;
    }
}

float Team::GetFormationPositionX() const
{
    // An attack without an enemy team falls through to the defence position.
    if (stance == Stance::ATTACK && enemyTeam)
        return enemyTeam->averageMilitaryPositionX;
    return GetDefendPositionX();
}

float Team::GetDefendPositionX() const
{
    if (GetBattleServices().IsGoldRush())
    {
        // A side without a statue (last-man-standing fields) counts from its castle instead.
        const float ownX = statue ? statue->Position().x : XOf(castle);
        const float enemyX =
            enemyTeam ? (enemyTeam->statue ? enemyTeam->statue->Position().x : XOf(enemyTeam->castle)) : ownX;
        // Holds 10 units short of the midpoint between the sides: with statues at -40 and 60 and
        // direction 1, that is 10 - 10 = 0. Without an enemy, the midpoint is the team's own
        // position.
        return (ownX + enemyX) / 2.f - 10.f * static_cast<float>(direction);
    }
    return XOf(castle) + 15.f * static_cast<float>(direction);
}

float Team::GetXOffsetFromY(float x, float y) const
{
    (void)x;
    // The opposite sign of the slant in MoveInFormation, so this is to be added to x: 0 on the
    // front edge, the full BOTTOM_X_OFFSET forward on the back edge.
    return (y - GameUI::BATTLEFIELD_BOTTOM) / (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) *
           (-Formation::BOTTOM_X_OFFSET) * static_cast<float>(direction);
}

float Team::GetYPositionFromRow(int row, int unitsInColumn)
{
    // The half puts a unit in the middle of its strip: of 4 lanes, lane 0 lies at an eighth of the
    // depth and lane 3 at seven eighths. `unitsInColumn` must be above 0.
    return GameUI::BATTLEFIELD_TOP + (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) *
                                         (static_cast<float>(row) + 0.5f) / static_cast<float>(unitsInColumn);
}

// ---- queries

int Team::NumberOfUnitsOfType(UnitType unitType) const
{
    int count = 0;
    for (const Unit* unit : units)
        if (unit->type == unitType && !unit->IsDead())
            ++count;
    return count;
}

void Team::UpdateAverageMilitaryUnitPosition()
{
    float sum = 0.f;
    int count = 0;
    for (const Unit* unit : units)
        if (unit->IsMilitaryUnit() && !unit->IsDead())
        {
            sum += unit->Position().x;
            ++count;
        }
    // The wall stands in when no soldier lives, which also avoids dividing by zero.
    averageMilitaryPositionX = count > 0 ? sum / static_cast<float>(count) : XOf(wall);
}

Spell* Team::GetSpell(ShopData::Item item) const
{
    return spells[static_cast<std::size_t>(item)];
}

void Team::SetEnemy(Team* enemy)
{
    enemyTeam = enemy;
    // One call links both teams; a null enemy clears this side's link alone.
    if (enemy)
        enemy->enemyTeam = this;
}

void Team::SetUnitSelected(Unit* unit)
{
    // The old star goes out before the new one is lit, so selecting the same unit again leaves it
    // starred.
    if (unitSelected)
        unitSelected->SetStar(false);
    unitSelected = unit;
    if (unitSelected)
        unitSelected->SetStar(true);
}

Unit* Team::FindMostForwardUnit() const
{
    Unit* best = nullptr;
    const float dir = static_cast<float>(direction);
    // Considers every listed unit, the statue and the dead included, and works after the battle is
    // won, unlike `mostForwardUnit`. On a tie the earlier unit stays; an empty list gives null.
    for (Unit* u : units)
        if (!best || u->Position().x * dir > best->Position().x * dir)
            best = u;
    return best;
}
