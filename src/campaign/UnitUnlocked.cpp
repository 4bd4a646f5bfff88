/*
 * Shows queued unlock cards one at a time on a single screen object, using its activation as the
 * step. Enabling takes the front card off a static queue, shows its group and figure, and
 * schedules the lock's opening. Closing re-enables the object while cards remain, otherwise hides
 * it and quits the battle. Cards must therefore be queued before the object is enabled.
 */
#include "campaign/UnitUnlocked.h"

#include "battle/GameUI.h"
#include "battle/UnitType.h"
#include "campaign/UnitPreview.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

void UnitUnlocked::AddUnitToUnlock(UnitType unit)
{
    // Duplicates are kept: a kind queued twice gets two cards.
    unitsToUnlock.push_back(unit);
}

void UnitUnlocked::Awake()
{
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    for (std::size_t i = 0; i < GROUP_NAMES.size(); ++i)
        groups[i] = engine::FindWidgetObject(root, GROUP_NAMES[i]);
    lock = engine::FindWidgetObject(root, "Lock");
    figureSpot = engine::FindWidgetObject(root, "FigureSpot");
    continueButton = ScreenKit::BindButton(root, "ContinueButton", [this] { Close(); });
}

void UnitUnlocked::OnEnable()
{
    Awake();
    if (unitsToUnlock.empty())
    {
        Object().SetActive(false);
        return;
    }
    shown = unitsToUnlock.front();
    // Removed before display, so `Close` sees only the cards still to come.
    unitsToUnlock.erase(unitsToUnlock.begin());
    for (engine::GameObject* group : groups)
        if (group)
            group->SetActive(false);
    if (engine::GameObject* group = groups[static_cast<std::size_t>(shown)])
        group->SetActive(true);
    ShowFigure(shown);
    // A card closed early leaves its call pending, which would open the next card's lock too soon.
    engine::Scheduler::Cancel(lockCall);
    if (lock)
    {
        lock->SetActive(true);
        lockCall = engine::Scheduler::Invoke(
            &Object(), LOCK_SECONDS,
            [this]
            {
                lock->SetActive(false);
                ScreenKit::PlayUiSound("Popin");
            },
            engine::Scheduler::Clock::REAL);
    }
    ScreenKit::PlayUiSound("Get_a_Star");
    engine::Log(fmt::format("Unit unlocked card: {}", GROUP_NAMES[static_cast<std::size_t>(shown)]));
}

void UnitUnlocked::Update()
{
    if (engine::Input::current && engine::Input::current->GetKeyDown(engine::Key::ESCAPE))
        Close();
}

void UnitUnlocked::Close()
{
    if (unitsToUnlock.empty())
    {
        Object().SetActive(false);
        if (GameUI::instance)
            GameUI::instance->Quit();
        return;
    }
    // Off and on again makes `OnEnable` run for the next card.
    Object().SetActive(false);
    Object().SetActive(true);
}

void UnitUnlocked::ShowFigure(UnitType card)
{
    if (figure)
        engine::GameObject::Destroy(&figure->Object());
    figure = nullptr;
    if (!figureSpot)
        return;
    // Indexed by the card's value, so the order must match the nested `UnitType`; CASTLE_ARCHER
    // (1) gives `::UnitType::ARCHER`, told apart by the flag below.
    static constexpr ::UnitType KINDS[] = {::UnitType::ARCHER,   ::UnitType::ARCHER,   ::UnitType::RURIDUZUZE,
                                           ::UnitType::ZOVUVAZI, ::UnitType::ZAVAZEZO, ::UnitType::GIANT};
    figure = UnitPreview::CreateOnScreen(KINDS[static_cast<std::size_t>(card)], *figureSpot, false,
                                         FIGURE_ORDER, card == UnitType::CASTLE_ARCHER);
}
