/*
 * Runs three scripted levels on top of a shared sunset clock. SunsetLevel reads the duration,
 * moves the sun with the camera and holds the win and loss tests its subclasses share; each
 * subclass advances the clock from its own Update, only while a battle is started and undecided.
 * AmbushLevel adds a lesson as a chain of states held in a member function pointer: Update calls
 * the current one, and the state itself decides when to move on. Finishing and skipping the lesson
 * both end in EnterAmbush, which restarts the clock. The states use Driver() unchecked, because
 * Update has already checked it.
 */
#include "campaign/ScriptedLevels.h"

#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/LessonHud.h"
#include "control/HudInventory.h"
#include "economy/ShopData.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiWidgets.h"

#include <algorithm>

namespace
{
// Gives the battle driver only when both teams exist, so a non-null result lets callers use
// friendlyTeam and enemyTeam without further checks. The statue is not covered: LoseIfStatueFell
// tests it itself.
GameUI* Driver()
{
    GameUI* driver = GameUI::instance;
    return driver && driver->friendlyTeam && driver->enemyTeam ? driver : nullptr;
}

bool IsSwitchOn(std::string_view key)
{
    const engine::PreferenceStore* store = engine::PreferenceStore::instance;
    if (!store)
        return false;
    int value = store->GetInt(key, 0);
    engine::RecordClamp(key).Switch("", value);
    return value == 1;
}

// The help the ambush lesson gives a player who skips it.
constexpr int SKIP_GOLD = 400;
} // namespace

// ---- the sunset clock

SunsetLevel::SunsetLevel(const SunsetLevel& other)
    : Level(other), timeForSunToSet(other.timeForSunToSet), sunSetPositionY(other.sunSetPositionY)
{
}

void SunsetLevel::ReadKindFields(engine::JsonReader& reader)
{
    timeForSunToSet = reader.Float("timeForSunToSet", DEFAULT_TIME_FOR_SUN_TO_SET);
    // Written as a negation so that NaN is refused too. SunsetProgress divides by this value,
    // which is why 0 is an error.
    if (!(timeForSunToSet > 0.f))
        reader.AddError("timeForSunToSet", "expected seconds above 0");
}

void SunsetLevel::LoadBackground()
{
    Level::LoadBackground();
    engine::GameObject* sunTemplate = engine::Templates::Load("LevelBackgrounds/Sun");
    if (!sunTemplate)
    {
        engine::LogWarning("No \"LevelBackgrounds/Sun\": the sunset plays without its sun");
        return;
    }
    sun = engine::GameObject::Instantiate(*sunTemplate);
    engine::GameObject::Destroy(sunTemplate);
    sun->SetName("Sun");
    sun->SetTag("Sun");
    // Its place is a place over the camera: the sun travels with the view.
    originalSunPosition = sun->GetTransform().Position() + SUN_START_POSITION;
    sun->SetActive(IsSunShown());
}

void SunsetLevel::DestroyBackground()
{
    Level::DestroyBackground();
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("Sun"))
        engine::GameObject::Destroy(tagged);
    sun = nullptr;
}

void SunsetLevel::LateUpdate()
{
    Level::LateUpdate();
    if (!sun)
        return;
    // IsSunShown is polled, so a level that changes its answer in mid-battle, as AmbushLevel does,
    // needs no extra call to show the sun.
    if (sun->IsActiveSelf() != IsSunShown())
        sun->SetActive(IsSunShown());
    const engine::Vec3 camera = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    // Linear from the start height to the set height: from 8 to -2 at progress 0.25 gives 5.5. The
    // camera is added afterwards, so the sun keeps its place in the view, while z stays fixed.
    const float y = originalSunPosition.y + (sunSetPositionY - originalSunPosition.y) * SunsetProgress();
    sun->GetTransform().SetPosition({camera.x + originalSunPosition.x, camera.y + y, originalSunPosition.z});
}

void SunsetLevel::UpdateSunset()
{
    timeElapsed += engine::Time::FrameTime();
}

float SunsetLevel::SunsetProgress() const
{
    // 30 s of 120 gives 0.25; past the end it stays at 1, so the sun stops at sunSetPositionY.
    return std::clamp(timeElapsed / timeForSunToSet, 0.f, 1.f);
}

// False without a driver, so a caller that got true may use Driver() directly.
bool SunsetLevel::HasEnemyNoMilitary()
{
    const GameUI* driver = Driver();
    return driver && driver->enemyTeam->militaryPopulation <= 0;
}

// True tells the caller to stop, so a fallen statue outranks a win that falls in the same check.
bool SunsetLevel::LoseIfStatueFell()
{
    GameUI* driver = Driver();
    if (!driver || !driver->friendlyStatue || !driver->friendlyStatue->IsDead())
        return false;
    driver->Lose();
    return true;
}

// ---- LastAmbushLevel

void LastAmbushLevel::Update()
{
    Level::Update();
    GameUI* driver = Driver();
    if (!driver || driver->winningTeam || !driver->hasStarted)
        return;
    UpdateSunset();
    driver->enemyTeam->Attack();
}

void LastAmbushLevel::UpdateWinCondition()
{
    if (LoseIfStatueFell())
        return;
    if (IsAfterSunset() && HasEnemyNoMilitary())
        Driver()->Win();
}

// ---- SwordmanCounterLevel

void SwordmanCounterLevel::Start()
{
    timeElapsed = 0.f;
}

void SwordmanCounterLevel::Update()
{
    Level::Update();
    GameUI* driver = Driver();
    if (!driver || driver->winningTeam || !driver->hasStarted)
        return;
    UpdateSunset();
    Team& enemy = *driver->enemyTeam;
    // The first blow on any of them wakes the whole camp.
    if (enemy.lastTeamDamagedTime > 0.f && !hasBeenAgroed)
    {
        hasBeenAgroed = true;
        engine::Log("The camp is roused: the enemy attacks");
    }
    // Before sunset an untouched camp holds its defence. Sunset or the first blow turns it for
    // good, since hasBeenAgroed is not cleared here.
    if (IsAfterSunset() || hasBeenAgroed)
        enemy.Attack();
    else
        enemy.Defend();
}

void SwordmanCounterLevel::UpdateWinCondition()
{
    if (LoseIfStatueFell())
        return;
    // Reads the level's own enemyTeam, whose groups record whether they came out, not the driver's
    // team of the same name. With no groups at all this is true.
    const bool isEveryGroupOut = std::all_of(enemyTeam.spawnGroups.begin(), enemyTeam.spawnGroups.end(),
                                             [](const SpawnGroup& group) { return group.hasSpawned; });
    // An empty field is not yet a win: groups still to come or units still in the build queue hold
    // it back.
    GameUI* driver = Driver();
    if (driver && driver->hasStarted && isEveryGroupOut && HasEnemyNoMilitary() &&
        driver->enemyTeam->buildQueue.empty())
        driver->Win();
}

// ---- AmbushLevel

AmbushLevel::AmbushLevel(const AmbushLevel& other)
    : SunsetLevel(other), beginingAudioLoop(other.beginingAudioLoop)
{
}

void AmbushLevel::ReadKindFields(engine::JsonReader& reader)
{
    SunsetLevel::ReadKindFields(reader);
    beginingAudioLoop = ReadMusicName(reader, "beginingAudioLoop");
}

bool AmbushLevel::HasSeenTheAmbushTutorial()
{
    return IsSwitchOn(HAS_SEEN_KEY);
}

bool AmbushLevel::IsSunShown() const
{
    // Hidden through the lesson; the sun is the player's clock once the ambush itself has begun.
    return state == &AmbushLevel::Ambush;
}

void AmbushLevel::Start()
{
    state = &AmbushLevel::Begin;
    timeInState = 0.f;
    // The ambush waits for the lesson: no group comes before the lesson lets it.
    pauseSpawnGroups = true;
    PlayMusic(beginingAudioLoop, true);
}

void AmbushLevel::Update()
{
    Level::Update();
    GameUI* driver = Driver();
    if (!driver || driver->winningTeam || !driver->hasStarted)
        return;
    (this->*state)();
    // Added after the state has run, even when that run made a transition and reset the time to 0.
    // A new state thus starts its first run one frame's time in, not at 0.
    timeInState += engine::Time::FrameTime();
}

void AmbushLevel::UpdateWinCondition()
{
    if (LoseIfStatueFell())
        return;
    // Holding out until sunset wins here, whatever enemies are left. During the lesson's states
    // nothing wins.
    if (state == &AmbushLevel::Ambush && IsAfterSunset())
        Driver()->Win();
}

void AmbushLevel::OnDestroy()
{
    // A lesson left before its free item was used gives it back.
    if (hustlesToSubtract == 1 && engine::PreferenceStore::instance)
    {
        ShopData::ConsumeItem(ShopData::Item::MINER_GOLD_RUSH);
        hustlesToSubtract = 0;
    }
    // The lesson can be left while SlowTime is at work. Only a slowed scale is undone; a scale of
    // 0 is left as it is.
    if (engine::Time::TimeScale() > 0.f && engine::Time::TimeScale() < 1.f)
        engine::Time::SetTimeScale(1.f);
    Level::OnDestroy();
}

void AmbushLevel::Transition(State next)
{
    state = next;
    timeInState = 0.f;
}

void AmbushLevel::Report(std::string_view event)
{
    GameUI::Screens().ReportEvent(event, "");
}

void AmbushLevel::BaseView()
{
    const GameUI* driver = Driver();
    if (!driver)
        return;
    // The position is the view's centre, so half a screen inward lines the view up with the
    // field's left edge: edge 0 and width 20 give 10.
    FixCameraToPosition(driver->FieldLeftX() + GameUI::ScreenWidth() / 2.f);
    LessonHud::HoldCameraFollow();
}

void AmbushLevel::SlowTime()
{
    // Eases toward a standstill, a tenth of the way each frame, but never quite stops.
    const float scale = engine::Time::TimeScale();
    // 1 falls to 0.9, 0.81, 0.729 while a state keeps calling. Nothing here raises it again: the
    // caller or the next state sets it back to 1.
    engine::Time::SetTimeScale(std::max(SLOWEST_TIME_SCALE, scale + (0.f - scale) * 0.1f));
}

void AmbushLevel::Begin()
{
    GameUI* driver = Driver();
    if (!LessonHud::HasHud() || friendlyAi)
    {
        // Nobody to teach: the ambush itself, with the lesson's help.
        engine::Log("Ambush: nobody at the controls, the lesson is skipped");
        SkipTutorial();
        return;
    }
    DisableAllInteractions();
    pauseSpawnGroups = true;
    // Set only when the purchase went through, so OnDestroy does not take an item the lesson did
    // not add.
    if (engine::PreferenceStore::instance && ShopData::BuyItem(ShopData::Item::MINER_GOLD_RUSH, true))
        hustlesToSubtract = 1;
    if (HudInventory* bar = LessonHud::Inventory())
    {
        bar->UpdateInventory();
        bar->HideInventory(); // the lesson has the player open it
    }
    isInRailsTutorial = true;
    LessonHud::BindSkipControl([this] { SkipTutorial(); });
    // The skip control is offered only to a player with the seen mark, which EnterAmbush writes.
    if (HasSeenTheAmbushTutorial())
        LessonHud::ShowSkipControl(true);
    (void)driver;
    Transition(&AmbushLevel::LetsGatherSomeResources);
}

void AmbushLevel::LetsGatherSomeResources()
{
    BaseView();
    ShowTutorialMessage("ambush_lets_gather");
    if (timeInState > 4.f)
        Transition(&AmbushLevel::WhatIsTheInventory);
}

void AmbushLevel::WhatIsTheInventory()
{
    HudInventory* bar = LessonHud::Inventory();
    // Without the bar there is nothing to open, so the state waits; time is put back to normal in
    // case it was already slowing.
    if (!bar || !bar->toggleButton || !LessonHud::HasHud())
    {
        engine::Time::SetTimeScale(1.f);
        return;
    }
    BaseView();
    ShowTutorialMessage("ambush_inventory");
    bar->SetButtonInteraction(true);
    LessonHud::PointAt(&bar->toggleButton->Object(), 1.f);
    LessonHud::Flash(&bar->toggleButton->Object());
    if (timeInState > 6.f)
        SlowTime();
    if (!bar->IsShown())
        return;
    LessonHud::StopButtonFlashing(&bar->toggleButton->Object());
    LessonHud::ShowOnlyItemCard(ShopData::Item::MINER_GOLD_RUSH);
    LessonHud::ShowSkipControl(false);
    HideTutorialMessage();
    // The shop button stays hidden until the item is used; EnterAmbush shows it again as well, for
    // a lesson that ends by another way.
    if (bar->shopButton)
        bar->shopButton->Object().SetActive(false);
    Report("tutorial_cast_hustle");
    Transition(&AmbushLevel::CastMinerHustleToGiveYourWorkersATemproraryBoost);
}

void AmbushLevel::CastMinerHustleToGiveYourWorkersATemproraryBoost()
{
    BaseView();
    LessonHud::ShowOnlyItemCard(ShopData::Item::MINER_GOLD_RUSH);
    HudInventory* bar = LessonHud::Inventory();
    InventoryCard* card = bar ? bar->CardFor(ShopData::Item::MINER_GOLD_RUSH) : nullptr;
    // The first 2 s run at full speed, which undoes the slowdown left by the previous state; the
    // hint follows, and after 4 s time slows again.
    if (timeInState <= 2.f)
        engine::Time::SetTimeScale(1.f);
    else if (card)
    {
        LessonHud::PointAt(&card->Object(), 1.f);
        LessonHud::Flash(&card->Object());
        ShowTutorialMessage("ambush_cast");
        if (timeInState > 4.f)
            SlowTime();
    }
    if (!Driver()->friendlyTeam->IsSpellActive(ShopData::Item::MINER_GOLD_RUSH))
        return;
    if (card)
        LessonHud::StopButtonFlashing(&card->Object());
    hustlesToSubtract = 0;
    engine::Time::SetTimeScale(1.f);
    HideTutorialMessage();
    if (bar && bar->shopButton)
        bar->shopButton->Object().SetActive(true);
    DisableAllInteractions();
    // The army may grow now; the stances wait for the ambush.
    for (UnitType kind : friendlyTeam.unitTypes)
        LessonHud::ShowBuildButton(kind, true);
    if (bar)
        bar->HideInventory();
    Report("tutorial_ambush_starting");
    Transition(&AmbushLevel::OhNoTheAmbushIsStarting);
}

void AmbushLevel::OhNoTheAmbushIsStarting()
{
    // The first 6 s stay at the base, where units can now be built; then the groups are let out
    // and the view holds the far edge for 4 s.
    if (timeInState <= 6.f)
    {
        BaseView();
        return;
    }
    if (HudInventory* bar = LessonHud::Inventory(); bar && bar->IsShown())
        bar->HideInventory();
    ShowTutorialMessage("ambush_ambush");
    pauseSpawnGroups = false;
    const GameUI* driver = Driver();
    FixCameraToPosition(driver->FieldRightX() - GameUI::ScreenWidth() / 2.f);
    LessonHud::HoldCameraFollow();
    if (timeInState > 10.f)
    {
        HideTutorialMessage();
        Report("tutorial_garrison");
        Transition(&AmbushLevel::GarrisonYourTroops);
    }
}

void AmbushLevel::GarrisonYourTroops()
{
    BaseView();
    ShowTutorialMessage("ambush_garrison");
    LessonHud::SetStanceInteractable(Team::Stance::GARRISON, true);
    engine::UiToggle* garrison = LessonHud::StanceToggle(Team::Stance::GARRISON);
    engine::GameObject* toggle = garrison ? &garrison->Object() : nullptr;
    LessonHud::PointAt(toggle, 1.5f);
    LessonHud::Flash(toggle);
    if (timeInState > 2.f)
        SlowTime();
    if (Driver()->friendlyTeam->stance != Team::Stance::GARRISON)
        return;
    LessonHud::StopButtonFlashing(toggle);
    HideTutorialMessage();
    engine::Time::SetTimeScale(1.f);
    // Paused again, so that the garrison faces only the groups already out.
    pauseSpawnGroups = true;
    Report("tutorial_wait_for_archers");
    Transition(&AmbushLevel::WaitForArchersToKillTheOpponents);
}

void AmbushLevel::WaitForArchersToKillTheOpponents()
{
    const Team& player = *Driver()->friendlyTeam;
    engine::UiToggle* defend = LessonHud::StanceToggle(Team::Stance::DEFEND);
    engine::GameObject* toggle = defend ? &defend->Object() : nullptr;
    if (HasEnemyNoMilitary())
    {
        SlowTime();
        ShowTutorialMessage("ambush_survived");
        LessonHud::PointAt(toggle, 1.5f);
        LessonHud::Flash(toggle);
        EnableAllInteractions();
    }
    // The lesson stays here while the team is garrisoned; any other stance starts the ambush
    // proper.
    if (player.stance == Team::Stance::GARRISON)
        return;
    LessonHud::StopButtonFlashing(toggle);
    engine::Time::SetTimeScale(1.f);
    pauseSpawnGroups = false;
    LessonHud::SetStanceInteractable(Team::Stance::ATTACK, true);
    Report("tutorial_ambush_finish");
    EnterAmbush();
}

// Shared end of the lesson and the skip. The clock restarts here, so the full sunset time lies
// ahead however long the lesson took, and the seen mark is written on both paths.
void AmbushLevel::EnterAmbush()
{
    HideTutorialMessage();
    timeElapsed = 0.f;
    PlayMusic(backgroundMusic, true);
    pauseSpawnGroups = false;
    Transition(&AmbushLevel::Ambush);
    if (engine::PreferenceStore* store = engine::PreferenceStore::instance)
    {
        store->SetInt(HAS_SEEN_KEY, 1);
        store->Flush();
    }
    if (HudInventory* bar = LessonHud::Inventory())
    {
        if (bar->shopButton)
            bar->shopButton->Object().SetActive(true);
        bar->ShowInventory();
        bar->UpdateInventory();
    }
    EnableAllInteractions();
}

void AmbushLevel::Ambush()
{
    UpdateSunset();
    Driver()->enemyTeam->Attack();
    isInRailsTutorial = false;
    // The tip comes once, the first time gold is above the limit; at exactly the limit it does
    // not.
    if (!hasShownBuildSomeUnitsTip && Driver()->friendlyTeam->gold > STOCKPILE_GOLD)
    {
        hasShownBuildSomeUnitsTip = true;
        ShowTutorialMessage("ambush_stockpile");
        engine::Scheduler::Invoke(&Object(), TIP_SECONDS, [this] { HideTips(); });
    }
}

void AmbushLevel::SkipTutorial()
{
    // A second skip must not pay again: without this check each call would add another 400 gold
    // and order two more units.
    if (state == &AmbushLevel::Ambush)
        return;
    HideTutorialMessage();
    engine::Time::SetTimeScale(1.f);
    EnableAllInteractions();
    LessonHud::ShowSkipControl(false);
    if (GameUI* driver = Driver())
    {
        Team& player = *driver->friendlyTeam;
        player.gold += SKIP_GOLD;
        player.BuildUnit(UnitType::RURIDUZUZE, true);
        player.BuildUnit(UnitType::RURIDUZUZE, true);
    }
    Report("tutorial_skip");
    EnterAmbush();
}
