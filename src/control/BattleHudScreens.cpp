/*
 * Passes the battle's screen requests on to whichever HUD pieces exist at the moment of the call.
 * Each method looks its singletons up afresh and checks them before use, so a HUD can be replaced
 * between two calls. The two result screens share one order: switch off the HUD's children, set
 * the time scale to zero, then activate one screen and fill it. The shop works as a pair of calls,
 * with OpenShop switching the HUD's event system off and CloseShop switching it on again.
 */
#include "control/BattleHudScreens.h"

#include "battle/Level.h"
#include "battle/Team.h"
#include "campaign/UnitUnlocked.h"
#include "control/DefeatMenu.h"
#include "control/HudInventory.h"
#include "control/Hud.h"
#include "control/PauseMenuUI.h"
#include "control/PersonalityMessage.h"
#include "control/StartOfGameScroll.h"
#include "control/TutorialArrow.h"
#include "control/WinMenu.h"
#include "economy/ShopUI.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/NightScreens.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/data/Templates.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
int PlaySeconds()
{
    // Whole seconds of game time since `timeStartPlay`, rounded down: a start at 2.5 and a clock
    // at 128.0 give 125. Without a GameUI the result is 0.
    const GameUI* ui = GameUI::instance;
    return ui ? static_cast<int>(std::floor(engine::Time::GameTime() - ui->timeStartPlay)) : 0;
}
} // namespace

void BattleHudScreens::ShowBriefing(const Level& level)
{
    if (Hud::instance && Hud::instance->startOfGameScroll)
        Hud::instance->startOfGameScroll->Load(level);
}

void BattleHudScreens::HideBriefing()
{
    if (Hud::instance && Hud::instance->startOfGameScroll)
        Hud::instance->startOfGameScroll->Object().SetActive(false);
}

void BattleHudScreens::OnBattleSetUp()
{
    Hud* hud = Hud::instance;
    if (!hud)
        return;
    hud->HideTutorialMessage();
    hud->UpdateHudForLockedUnits();
    hud->UpdateHud();
    // The stance is passed by reference, so the team has to exist first. ShowStance sets the
    // toggles without notifying, so this gives the team no order.
    if (GameUI::instance && GameUI::instance->friendlyTeam)
        hud->ShowStance(*GameUI::instance->friendlyTeam);
}

void BattleHudScreens::TriggerNotEnough(BattleServices::NotEnoughCue cue)
{
    if (Hud::instance)
        Hud::instance->TriggerNotEnough(cue);
}

void BattleHudScreens::ShowTutorialMessage(std::string_view key)
{
    if (Hud::instance)
        Hud::instance->ShowTutorialMessage(key);
}

void BattleHudScreens::HideTutorialMessage()
{
    if (Hud::instance)
        Hud::instance->HideTutorialMessage();
}

void BattleHudScreens::PointTutorialArrowAt(std::string_view button)
{
    if (Hud::instance)
        Hud::instance->PointTutorialArrowAt(button);
}

void BattleHudScreens::HideTutorialArrow()
{
    if (TutorialArrow::instance)
        TutorialArrow::instance->Object().SetActive(false);
}

void BattleHudScreens::SetInteractionsEnabled(bool isEnabled)
{
    if (Hud::instance)
        Hud::instance->SetInteractionsEnabled(isEnabled);
}

void BattleHudScreens::TogglePauseMenu()
{
    // The menu itself is asked whether it is shown, so closing it by another route cannot leave a
    // second flag out of step.
    if (Hud::instance && Hud::instance->pauseMenu)
        Hud::instance->pauseMenu->Show(!Hud::instance->pauseMenu->IsShown());
}

void BattleHudScreens::ShowWinResult()
{
    Hud* hud = Hud::instance;
    if (!hud || !hud->winScreen)
        return;
    // HideAll has to come before the win screen is activated, because it switches off every direct
    // child of the HUD and would undo the activation.
    hud->HideAll();
    // Hiding an open pause menu gave the clock back: the result holds it again.
    engine::Time::SetTimeScale(0.f);
    hud->winScreen->Object().SetActive(true);
    // Without a level the screen still appears, only unfilled. A missing GameUI counts as a gem
    // reward of 0.
    if (Level::instance)
        hud->winScreen->Fill(*Level::instance, PlaySeconds(),
                             GameUI::instance ? GameUI::instance->gemReward : 0);
    // A dynamic_cast of a null pointer gives null, so no separate check of the level is needed.
    // The screen gets `currentDay + 1`: a `currentDay` of 2 is passed as 3.
    if (const auto* night = dynamic_cast<const EndlessDeads*>(Level::instance); night && NightHud::instance)
        NightHud::instance->FillWinScreen(*hud->winScreen, night->currentDay + 1);
    engine::Log("Win screen shown");
}

void BattleHudScreens::ShowLoseResult()
{
    Hud* hud = Hud::instance;
    if (!hud || !hud->defeatScreen)
        return;
    hud->HideAll();
    engine::Time::SetTimeScale(0.f);
    // A lost night ends the run: its own screen, and the run's end follows.
    if (Level::instance && Level::instance->GetGameType() == Level::GAME_TYPE::ENDLESS_DEADS &&
        NightHud::instance && NightHud::instance->ShowDefeat())
    {
        // ShowDefeat stands last in the condition, so it runs only for an endless level with a
        // night HUD, and its true result replaces the ordinary defeat screen.
        engine::Log("Night's defeat shown");
        return;
    }
    // Also reached when ShowDefeat returns false, so a night that could not show its own screen
    // still ends on a defeat screen.
    hud->defeatScreen->Object().SetActive(true);
    hud->defeatScreen->Fill(PlaySeconds());
    engine::Log("Defeat screen shown");
}

void BattleHudScreens::ShowUnitUnlockedMenu()
{
    Hud* hud = Hud::instance;
    if (!hud)
        return;
    // The cards are made once and kept in the HUD's `unitUnlockedMenu`; later calls only show them
    // again.
    if (!hud->unitUnlockedMenu)
    {
        if (engine::GameObject* layout = engine::Templates::Load("Layouts/UnitUnlocked"))
        {
            engine::GameObject* cards = engine::GameObject::Instantiate(*layout, &hud->Object());
            engine::GameObject::Destroy(layout);
            // Switched off before the component goes on, as in Hud::Create, so that it does not
            // wake until the cards are shown at the end.
            cards->SetActive(false);
            cards->AddComponent<UnitUnlocked>();
            hud->unitUnlockedMenu = cards;
        }
    }
    if (!hud->unitUnlockedMenu)
    {
        // Without the cards' layout the battle goes straight on; the cards are only news.
        engine::LogError("The unit-unlock cards did not load (see above); the battle goes on without them");
        // Emptied before Quit, so Quit already finds no cards waiting.
        UnitUnlocked::unitsToUnlock.clear();
        if (GameUI::instance)
            GameUI::instance->Quit();
        return;
    }
    if (hud->winScreen)
        hud->winScreen->Object().SetActive(false);
    hud->unitUnlockedMenu->SetActive(true);
}

void BattleHudScreens::ReportEvent(std::string_view eventName, std::string_view detail)
{
    // An empty detail takes the shorter format, which leaves no trailing space in the log.
    engine::Log(detail.empty() ? fmt::format("Event: {}", eventName)
                               : fmt::format("Event: {} {}", eventName, detail));
}

void BattleHudScreens::ShowPersonalityMessage(std::string_view text)
{
    if (Hud::instance && Hud::instance->personalityMessage)
        Hud::instance->personalityMessage->Say(text);
}

bool BattleHudScreens::IsTutorialMessageShowing() const
{
    const Hud* hud = Hud::instance;
    // Asks for the state in the hierarchy, so a panel that is switched on under a hidden parent
    // counts as not showing.
    return hud && hud->tutorialMessage && hud->tutorialMessage->IsActiveInHierarchy();
}

const engine::UiRect* BattleHudScreens::HudBoundary() const
{
    return Hud::instance ? Hud::instance->hudBoundary : nullptr;
}

bool BattleHudScreens::OpenShop()
{
    Hud* hud = Hud::instance;
    // Refuses when there is no HUD, when a shop already exists or when no "Shop" scene is
    // registered. The caller learns from false that nothing opened.
    if (!hud || ShopUI::instance || !engine::SceneManager::IsRegistered("Shop"))
        return false;
    if (!ShopUI::Create(true))
        return false;
    // Done only once the shop exists, so a failed Create leaves the HUD taking touches.
    if (auto* events = hud->Object().GetComponent<engine::UiEventSystem>())
        events->SetEnabled(false);
    engine::Log("The shop opens over the battle");
    return true;
}

void BattleHudScreens::CloseShop()
{
    // Only a shop marked `isOverBattle` is destroyed; another shop is left alone.
    if (ShopUI::instance && ShopUI::instance->isOverBattle)
        engine::GameObject::Destroy(&ShopUI::instance->Object());
    // Not tied to the shop being there: the HUD gets its touches back even if no shop was open.
    if (Hud* hud = Hud::instance)
        if (auto* events = hud->Object().GetComponent<engine::UiEventSystem>())
            events->SetEnabled(true);
    if (HudInventory::instance)
        HudInventory::instance->UpdateInventory();
}

void BattleHudScreens::ShowNightCounter(int night)
{
    if (NightHud::instance)
        NightHud::instance->ShowNightCounter(night);
}

void BattleHudScreens::ShowNightBriefing(int night)
{
    if (NightHud::instance && GameUI::instance && GameUI::instance->friendlyTeam)
        NightHud::instance->ShowNightBriefing(night, *GameUI::instance->friendlyTeam);
}

void BattleHudScreens::ShowCanNotSaveAndQuit()
{
    if (NightHud::instance)
        NightHud::instance->ShowCanNotSaveAndQuit();
}
