/*
 * Runs the campaign's opening battle as a guided lesson, a state machine whose current step is a
 * member function pointer. `FixedUpdate` calls that step each physics step while the battle is on;
 * a step repeats its hints until the player does what it asks, then `GoTo` names the next one. The
 * timed steps share one clock, `stateChangeTime`, which the step before them must set, because
 * `GoTo` leaves it alone. `SkipTutorial` can leave the sequence from any step before the last and
 * ends in the same `Finish` state. Messages, arrows and flashing go out through `LessonHud` and
 * the message helpers of the level.
 */
#include "campaign/Tutorial.h"

#include "battle/CastleArchers.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "campaign/LessonHud.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/draw/Camera.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiWidgets.h"
#include "units/Mine.h"
#include "units/Miner.h"

#include <fmt/format.h>

#include <limits>

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

GameUI& Driver()
{
    TORVANE_ASSERT(GameUI::instance != nullptr, "the tutorial runs inside a battle");
    return *GameUI::instance;
}

// Needs `friendlyTeam` to be set, as it is dereferenced unchecked; `FixedUpdate` tests it before
// it runs any step.
Team& Player()
{
    return *Driver().friendlyTeam;
}

// An empty name reports nothing, which lets `GoTo` be called without an event for the steps that
// have none.
void Report(std::string_view event)
{
    if (!event.empty())
        GameUI::Screens().ReportEvent(event, "");
}

// Where the lesson puts its Miner: most of the way to the front of the field, in plain view.
constexpr float MINER_DEPTH_FRACTION = 0.8f;
// Gold below which the skip control goes: the player has started spending, so is playing the lesson.
constexpr int SKIP_GOLD_THRESHOLD = 150;
// The step ends once the bag is full or the team holds more than this.
constexpr int MINED_GOLD_TARGET = 100;
// The gold the team is given to train its first two Ruriduzuze.
constexpr int GOLD_FOR_RURIDUZUZE = 250;
} // namespace

bool Tutorial::HasSeenTheTutorial()
{
    const engine::PreferenceStore* store = engine::PreferenceStore::instance;
    if (!store)
        return false;
    // A key that was never written reads as 0, so a new player counts as not having seen the
    // lesson.
    int value = store->GetInt(HAS_SEEN_KEY, 0);
    engine::RecordClamp(HAS_SEEN_KEY).Switch("", value);
    return value == 1;
}

void Tutorial::StopButtonFlashing(engine::GameObject* graphic)
{
    LessonHud::StopButtonFlashing(graphic);
}

void Tutorial::Start()
{
    state = &Tutorial::Begin;
    // The callback holds a bare pointer to this level, so it must not be called once the level is
    // gone.
    LessonHud::BindSkipControl([this] { SkipTutorial(); });
    Report("tutorial_start");
}

void Tutorial::LoadAi()
{
    Level::LoadAi();
    // The wall is manned from the next battle on (its unlock card comes after this one).
    if (Team* player = Driver().friendlyTeam.get(); player && player->castleArchers)
        player->castleArchers->Remove();
    // Items are for later: a first battle on normal shows none.
    if (CampaignData::difficulty == 0)
        LessonHud::ShowItemBar(false);
}

void Tutorial::Update()
{
    Level::Update();
    if (engine::GameObject* block = LessonHud::MinerBlockButton(); block && block->IsActiveSelf())
        block->SetActive(false);
}

void Tutorial::FixedUpdate()
{
    // These checks are what let the steps use both teams without testing them again. The lesson
    // stands still until the battle has started and stops for good once there is a winner.
    GameUI* driver = GameUI::instance;
    if (!driver || !driver->friendlyTeam || !driver->enemyTeam || !driver->hasStarted || driver->winningTeam)
        return;
    (this->*state)();
    // The lesson's enemy never fields more than one soldier of its own buying.
    if (driver->enemyTeam->militaryPopulation > 1)
        driver->enemyTeam->gold = 0;
}

void Tutorial::GoTo(State next, std::string_view analyticsEvent)
{
    // Only the step changes here. A step that measures time needs its predecessor to set
    // `stateChangeTime` first, or it would count from an older transition and could end at once.
    state = next;
    Report(analyticsEvent);
}

float Tutorial::SinceStateChange() const
{
    return Now() - stateChangeTime;
}

// Returns the first living Miner in the team's list, or null while there is none. Steps look it up
// again each time, so they don't depend on a Miner found earlier.
Miner* Tutorial::FirstMiner() const
{
    for (Unit* unit : Player().units)
        if (unit->type == UnitType::MINER && !unit->IsDead())
            return dynamic_cast<Miner*>(unit);
    return nullptr;
}

// ---- the steps

void Tutorial::Begin()
{
    // Nobody to teach: a battle with no HUD, or one the computer plays for the player, goes straight on.
    if (!LessonHud::HasHud() || friendlyAi)
    {
        engine::Log("Tutorial: nobody at the controls, the lesson is skipped");
        // Set before the skip, so both ways out of this step leave the flag true. The return
        // matters as well: `SkipTutorial` has already moved the state to `Finish`, and going on
        // would put it back to `BuildMiner`.
        isInRailsTutorial = true;
        SkipTutorial();
        return;
    }
    LessonHud::ShowBuildButton(RURIDUZUZE_BUTTON, false);
    LessonHud::SetStancesInteractable(false);
    // With the statues' passive income off, the gold in the coming steps isn't topped up by them.
    for (Statue* statue : {Driver().friendlyStatue, Driver().enemyStatue})
        if (statue)
            statue->isPassiveIncomeEnabled = false;
    isInRailsTutorial = true;
    if (HasSeenTheTutorial())
        LessonHud::ShowSkipControl(true);
    GoTo(&Tutorial::BuildMiner, "tutorial_build_miner");
}

// Repeats its hints every physics step until a living Miner is on the field, then prepares that
// Miner and moves on in the same call.
void Tutorial::BuildMiner()
{
    ShowTutorialMessage("tutorial_build_miner");
    engine::GameObject* button = LessonHud::BuildButton(MINER_BUTTON);
    LessonHud::PointAt(button, 1.f);
    LessonHud::Flash(button);
    if (Player().gold < SKIP_GOLD_THRESHOLD)
        LessonHud::ShowSkipControl(false);
    Miner* miner = FirstMiner();
    if (!miner)
        return;
    // The Miner's own controller must not start digging before the player takes over; `MineGold`
    // or `SkipTutorial` allows it again.
    if (auto* controller = dynamic_cast<MinerAIController*>(miner->ai))
        controller->isAbleToMine = false;
    engine::Vec3 p = miner->Position();
    // Interpolates from the top edge to the bottom edge and keeps x and z. With a top of 0 and a
    // bottom of -2, for example, y becomes 0 + (-2) * 0.8 = -1.6.
    p.y = GameUI::BATTLEFIELD_TOP +
          (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) * MINER_DEPTH_FRACTION;
    miner->SetPosition(p);
    LessonHud::ShowSkipControl(false);
    StopButtonFlashing(button);
    // Starts the 7 seconds after which `SelectMiner` points at the Miner.
    stateChangeTime = Now();
    GoTo(&Tutorial::SelectMiner, "tutorial_select_miner");
}

void Tutorial::SelectMiner()
{
    ShowTutorialMessage("tutorial_select_miner");
    Miner* miner = FirstMiner();
    // The arrow over the Miner is a late hint, for a player who hasn't acted on the message within
    // 7 seconds.
    if (SinceStateChange() > 7.f && miner)
        LessonHud::PointAtWorld(miner->Position() + engine::Vec3{0.f, 1.f, 0.f}, 2.f);
    Unit* selected = LessonHud::PlayerUnit();
    if (!selected)
        return;
    auto* selectedMiner = dynamic_cast<Miner*>(selected);
    if (!selectedMiner)
    {
        engine::LogError(fmt::format("Tutorial: a {} was taken over where only the Miner can be",
                                     UnitTypeName(selected->type)));
        return;
    }
    minerSelected = selectedMiner;
    // Saved before the next statement overwrites it; `MineGold` and `SkipTutorial` restore the
    // Miner's normal yield from here. In whole numbers a bag of 50 gives 50 / 3 + 1 = 17 a strike,
    // and three strikes make 51; without the + 1 they would stop at 48.
    originalAmountMinedPerHit = minerSelected->amountMinedPerHit;
    // Three strikes fill the bag, so the lesson moves on before the player tires of it.
    minerSelected->amountMinedPerHit = minerSelected->bagSize / 3 + 1;
    if (engine::GameObject* block = LessonHud::MinerBlockButton())
        block->SetActive(false);
    GoTo(&Tutorial::MineGold, "tutorial_mine_gold");
}

// Guides the player to the nearest mine and then to the strike button, until the Miner's bag is
// full or the team has enough gold.
void Tutorial::MineGold()
{
    ShowTutorialMessage("tutorial_mine_gold");
    if (!minerSelected || minerSelected->IsDead())
    {
        // The Miner fell before it filled its bag: the lesson goes on with the gold it has.
        GoTo(&Tutorial::DeselectMiner, "tutorial_deselect_miner");
        return;
    }
    const engine::Vec3 at = minerSelected->Position();
    Mine* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (Mine* mine : Driver().mines)
    {
        const engine::Vec3 d = mine->Object().GetTransform().Position() - at;
        // The squared distance puts mines in the same order as the real one, so no square root is
        // needed.
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = mine;
        }
    }
    if (nearest)
    {
        // A Miner without a physics body counts as standing still, so it still gets the joystick
        // hint.
        const float speed = minerSelected->Body() ? minerSelected->Body()->Velocity().Length() : 0.f;
        // Out of reach and nearly still means the player needs the joystick; in reach but not
        // mining means the attack button. A Miner already walking or digging gets no new hint.
        if (!minerSelected->CanMine(*nearest) && speed < 0.1f)
        {
            LessonHud::PointAt(LessonHud::MinerJoystick(), 1.f);
            LessonHud::Flash(LessonHud::MinerJoystick());
        }
        else if (minerSelected->CanMine(*nearest) && !minerSelected->IsMining())
        {
            LessonHud::StopButtonFlashing(LessonHud::MinerJoystick());
            LessonHud::PointAt(LessonHud::MinerAttackButton(), 1.f);
            LessonHud::Flash(LessonHud::MinerAttackButton());
        }
    }
    // Letting go of the Miner is the next step's task, so an early release is undone here.
    if (!LessonHud::PlayerUnit())
        LessonHud::SelectUnit(minerSelected);
    if (minerSelected->IsBagFull() || Player().gold > MINED_GOLD_TARGET)
    {
        // Both changes made for the lesson are undone before leaving: the controller may mine
        // again, and the yield goes back to its saved value.
        if (auto* controller = dynamic_cast<MinerAIController*>(minerSelected->ai))
            controller->isAbleToMine = true;
        minerSelected->amountMinedPerHit = originalAmountMinedPerHit;
        LessonHud::StopButtonFlashing(LessonHud::MinerJoystick());
        LessonHud::StopButtonFlashing(LessonHud::MinerAttackButton());
        GoTo(&Tutorial::DeselectMiner, "tutorial_deselect_miner");
    }
}

void Tutorial::DeselectMiner()
{
    ShowTutorialMessage("tutorial_deselect_miner");
    engine::GameObject* button = LessonHud::DeselectButton();
    LessonHud::PointAt(button, 0.5f);
    LessonHud::Flash(button);
    // The step ends only when the player controls no unit at all.
    if (LessonHud::PlayerUnit())
        return;
    if (engine::GameObject* block = LessonHud::MinerBlockButton())
        block->SetActive(true);
    // An assignment, not an addition: a team that mined 120 gold goes on with 250, not 370, so the
    // next step starts from the same sum for everyone.
    Player().gold = GOLD_FOR_RURIDUZUZE;
    StopButtonFlashing(button);
    GoTo(&Tutorial::BuildTwoRuriduzuze, "tutorial_build_ruriduzuze");
}

void Tutorial::BuildTwoRuriduzuze()
{
    const Team& team = Player();
    const int built = team.NumberOfUnitsOfType(UnitType::RURIDUZUZE);
    // Counts soldiers on the field plus everything still in the queue, so the message moves on as
    // soon as a unit is ordered. With one built and one queued, n is 2: the third message shows
    // and the button stops flashing, but the step still waits for the second soldier to appear.
    const int n = built + static_cast<int>(team.buildQueue.size());
    if (n <= 0)
        ShowTutorialMessage("tutorial_build_ruriduzuze_1");
    else if (n == 1)
        ShowTutorialMessage("tutorial_build_ruriduzuze_2");
    else if (n == 2 || !team.buildQueue.empty())
        ShowTutorialMessage("tutorial_build_ruriduzuze_3");
    engine::GameObject* button = LessonHud::BuildButton(RURIDUZUZE_BUTTON);
    LessonHud::ShowBuildButton(RURIDUZUZE_BUTTON, true);
    // With the Miner's button hidden, the gold handed out in the last step can't go into another
    // Miner through it.
    LessonHud::ShowBuildButton(MINER_BUTTON, false);
    if (n <= 1)
    {
        LessonHud::PointAt(button, 1.f);
        LessonHud::Flash(button);
    }
    else
        StopButtonFlashing(button);
    // Only finished soldiers count here; the queue doesn't.
    if (built == 2)
    {
        HideTutorialMessage();
        stateChangeTime = Now();
        StopButtonFlashing(button);
        GoTo(&Tutorial::Attack, "tutorial_attack");
    }
}

void Tutorial::Attack()
{
    // Leaves 6 seconds between the second soldier's arrival and the order to attack.
    if (SinceStateChange() <= 6.f)
        return;
    ShowTutorialMessage("tutorial_attack");
    // `Begin` locked the stances, so attack is opened by itself here; the rest follow once the
    // player has chosen it.
    LessonHud::SetStanceInteractable(Team::Stance::ATTACK, true);
    engine::UiToggle* attack = LessonHud::StanceToggle(Team::Stance::ATTACK);
    engine::GameObject* toggle = attack ? &attack->Object() : nullptr;
    LessonHud::PointAt(toggle, 1.5f);
    LessonHud::Flash(toggle);
    if (Player().stance != Team::Stance::ATTACK)
        return;
    stateChangeTime = Now();
    StopButtonFlashing(toggle);
    LessonHud::SetStancesInteractable(true);
    GoTo(&Tutorial::SwipeToMoveScreenAndLookAtEnemyCastle, "tutorial_swipe");
}

// Asks the player to scroll to the enemy statue, then gives both sides more units. The hint starts
// 2 seconds after the attack order and goes at 8 at the latest, so a player who never swipes isn't
// held up.
void Tutorial::SwipeToMoveScreenAndLookAtEnemyCastle()
{
    if (SinceStateChange() <= 2.f)
        return;
    LessonHud::SelectUnit(nullptr);
    ShowTutorialMessage("tutorial_swipe");
    LessonHud::ShowSwipeAnimation(true);
    const Statue* enemyStatue = Driver().enemyStatue;
    const engine::Camera* camera = engine::Camera::main;
    // Compares the statue with the right edge of the view only. With the camera at x = 10 and a
    // screen 16 wide the edge is at 18, so a statue at 17 is in view. Without a statue or a camera
    // this stays false and the 8 second limit ends the step.
    const bool isStatueInView =
        enemyStatue && camera &&
        enemyStatue->Position().x < camera->Position().x + GameUI::ScreenWidth() / 2.f;
    if (!isStatueInView && SinceStateChange() <= 8.f)
        return;
    engine::Time::SetTimeScale(1.f);
    LessonHud::ShowSwipeAnimation(false);
    stateChangeTime = Now();
    Team& enemy = *Driver().enemyTeam;
    enemy.BuildUnit(UnitType::ARCHER, true);
    enemy.BuildUnit(UnitType::MINER, true);
    enemy.BuildUnit(UnitType::MINER, true);
    Player().BuildUnit(UnitType::MINER, true);
    GoTo(&Tutorial::KillTheStatue, "tutorial_kill_statue");
}

void Tutorial::KillTheStatue()
{
    if (SinceStateChange() <= 5.f)
    {
        ShowTutorialMessage("tutorial_kill_statue");
        const GameUI& driver = Driver();
        // Puts the right edge of the view on the right end of the field: for a field ending at 40
        // and a screen 16 wide, the camera goes to 32. It is set again on every step of the 5
        // seconds, along with the hold on camera following, so the view stays there.
        driver.level->FixCameraToPosition(driver.FieldRightX() - GameUI::ScreenWidth() / 2.f);
        LessonHud::HoldCameraFollow();
        LessonHud::SelectUnit(nullptr);
        return;
    }
    HideTutorialMessage();
    EnableAllInteractions();
    stateChangeTime = Now();
    // The lesson counts as seen from here, before the later tips, so a battle lost or left after
    // this point still earns the skip control next time. Without a store nothing is kept and the
    // battle goes on.
    if (engine::PreferenceStore* store = engine::PreferenceStore::instance)
    {
        store->SetInt(HAS_SEEN_KEY, 1);
        store->Flush();
    }
    GoTo(&Tutorial::WaitToShowTipForBuildingUnits);
}

void Tutorial::WaitToShowTipForBuildingUnits()
{
    // Both conditions must hold: more than 10 seconds since the controls were freed, and at least
    // two units lost.
    if (SinceStateChange() <= 10.f || Player().unitsLost <= 1)
        return;
    ShowTutorialMessage("tutorial_build_up");
    stateChangeTime = Now();
    GoTo(&Tutorial::HideBolsterArmyMessage);
}

void Tutorial::HideBolsterArmyMessage()
{
    engine::GameObject* button = LessonHud::BuildButton(RURIDUZUZE_BUTTON);
    LessonHud::PointAt(button, 0.5f);
    if (SinceStateChange() <= 4.f)
    {
        LessonHud::Flash(button);
        return;
    }
    StopButtonFlashing(button);
    HideTutorialMessage();
    stateChangeTime = Now();
    GoTo(&Tutorial::TipDefend, "tutorial_tip_defend");
}

// Waits, with no time limit, for the player to take the defend stance, whether or not the tip has
// been shown. The tip comes and goes with the state of the battle.
void Tutorial::TipDefend()
{
    const Team& team = Player();
    engine::UiToggle* defendToggle = LessonHud::StanceToggle(Team::Stance::DEFEND);
    engine::GameObject* defend = defendToggle ? &defendToggle->Object() : nullptr;
    if (team.stance == Team::Stance::DEFEND)
    {
        stateChangeTime = Now();
        LessonHud::SetStancesInteractable(true);
        StopButtonFlashing(defend);
        LessonHud::PointAt(defend, 1.5f, 0.f);
        GoTo(&Tutorial::HideDefend);
        return;
    }
    // At least four units lost, still attacking, and two soldiers or fewer left. With five lost
    // and two soldiers the tip shows; when a third soldier comes out the condition fails and the
    // branch below takes the tip away.
    const bool isFailing =
        team.unitsLost > 3 && team.stance == Team::Stance::ATTACK && team.militaryPopulation <= 2;
    if (isFailing)
    {
        ShowTutorialMessage("tutorial_defend_tip");
        LessonHud::PointAt(defend, 1.5f);
        LessonHud::Flash(defend);
        // While the tip shows, defend is the only one of these three stances open; the other two
        // come back when the player defends or the army recovers.
        LessonHud::SetStanceInteractable(Team::Stance::ATTACK, false);
        LessonHud::SetStanceInteractable(Team::Stance::GARRISON, false);
        LessonHud::SetStanceInteractable(Team::Stance::DEFEND, true);
        isDefendTipShown = true;
    }
    else if (isDefendTipShown)
    {
        // The army found its feet again (new soldiers came out): the player's other stances come back.
        HideTutorialMessage();
        StopButtonFlashing(defend);
        LessonHud::SetStancesInteractable(true);
        isDefendTipShown = false;
    }
}

void Tutorial::HideDefend()
{
    HideTutorialMessage();
    // The 4 seconds count from the moment `TipDefend` saw the defend stance.
    if (SinceStateChange() > 4.f)
        GoTo(&Tutorial::PrepareToFinish);
}

void Tutorial::PrepareToFinish()
{
    HideTutorialMessage();
    isInRailsTutorial = false;
    GoTo(&Tutorial::Finish, "tutorial_finish");
}

// Empty on purpose: `FixedUpdate` calls through `state` without a null check, so the end of the
// lesson needs a real step. The limit on the enemy's gold goes on after it.
void Tutorial::Finish() {}

void Tutorial::SkipTutorial()
{
    // Keeps a second call from handing out the armies again, and does nothing once the lesson has
    // ended by itself.
    if (state == &Tutorial::Finish)
        return;
    Team& enemy = *Driver().enemyTeam;
    enemy.BuildUnit(UnitType::ARCHER, true);
    enemy.BuildUnit(UnitType::MINER, true);
    enemy.BuildUnit(UnitType::MINER, true);
    Team& player = Player();
    player.BuildUnit(UnitType::MINER, true);
    player.BuildUnit(UnitType::MINER, true);
    player.BuildUnit(UnitType::RURIDUZUZE, true);
    player.BuildUnit(UnitType::RURIDUZUZE, true);
    LessonHud::ShowSkipControl(false);
    HideTutorialMessage();
    EnableAllInteractions();
    // A skip in the middle of the mining lesson gives the Miner back its own ways.
    if (Miner* miner = FirstMiner())
        if (auto* controller = dynamic_cast<MinerAIController*>(miner->ai))
            controller->isAbleToMine = true;
    // Restored only in the mining step, the one time the raised yield is in force. Before
    // `SelectMiner` has saved a value, the field holds 0.
    if (minerSelected && state == &Tutorial::MineGold)
        minerSelected->amountMinedPerHit = originalAmountMinedPerHit;
    GoTo(&Tutorial::Finish, "tutorial_skip");
}
