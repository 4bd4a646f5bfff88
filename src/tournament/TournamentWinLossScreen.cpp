/*
 * Presents the outcome of a tournament and turns the player's answer into stored state. Each time
 * the screen is enabled it picks the panel from `TournamentData`; a won tournament is then left by
 * a click or touch polled in Update, a lost one through its two buttons. Each way out changes
 * `TournamentData` first and only then loads the "Tournament" scene again, so the new hub starts
 * from the changed state.
 */
#include "tournament/TournamentWinLossScreen.h"

#include "economy/ShopData.h"
#include "platform/data/Localization.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/ScreenKit.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentMenu.h"

#include <fmt/format.h>

void TournamentWinLossScreen::Awake()
{
    const engine::GameObject& root = Object();
    winPanel = engine::FindWidgetObject(root, "WinPanel");
    lossPanel = engine::FindWidgetObject(root, "LossPanel");
    if (engine::GameObject* cost = engine::FindWidgetObject(root, "ContinueCostText"))
        continueCostText = cost->GetComponent<engine::UiText>();
    gemCostToContinue = TournamentMenu::GEM_COST_TO_CONTINUE;
    // The handlers capture nothing and go through `TournamentMenu::instance` when pressed, so both
    // `instance` and its `winLoss` must be set by then.
    ScreenKit::BindButton(root, "ContinueButton",
                          [] { TournamentMenu::instance->winLoss->ContinueAfterLosing(); });
    ScreenKit::BindButton(root, "GiveUpButton", [] { TournamentMenu::instance->winLoss->GiveUp(); });
}

void TournamentWinLossScreen::OnEnable()
{
    const bool isWon = TournamentData::HasWonTournament();
    if (winPanel)
        winPanel->SetActive(isWon);
    if (lossPanel)
        lossPanel->SetActive(!isWon);
    if (continueCostText)
        continueCostText->SetText(fmt::format("{}", gemCostToContinue));
    // Which round was lost, and to whom: the round that would be fought again.
    if (engine::GameObject* round = lossPanel ? engine::FindWidgetObject(*lossPanel, "RoundText") : nullptr)
        if (auto* text = round->GetComponent<engine::UiText>())
        {
            const auto opponent = TournamentData::GetOpponent(0);
            const engine::Localization* texts = engine::Localization::instance;
            text->SetText(opponent && texts
                              ? texts->Format("tournament_lost_to", TournamentData::GetTournamentRound(),
                                              opponent->name)
                              : TournamentData::GetTournamentRound());
        }
    // Cleared on each showing, because Update ignores input once a dismissal has set it.
    hasDismissed = false;
}

void TournamentWinLossScreen::Update()
{
    if (!TournamentData::HasWonTournament() || hasDismissed)
        return;
    const engine::Input* input = engine::Input::current;
    if (!input)
        return;
    // Only a touch in its first phase counts, so a finger already resting on the screen does not
    // dismiss the panel.
    const bool isTouchBeginning =
        input->TouchCount() > 0 && input->GetTouch(0).phase == engine::TouchPhase::BEGAN;
    if (input->GetMouseButtonDown(engine::MouseButton::LEFT) || isTouchBeginning)
        Dismiss();
}

void TournamentWinLossScreen::Dismiss()
{
    // Set before the load is requested, so a second click while this screen still updates cannot
    // dismiss it again.
    hasDismissed = true;
    TournamentData::shouldShowWinLoss = false;
    TournamentData::Save();
    LoadingScreen::LoadLevel("Tournament");
}

void TournamentWinLossScreen::GiveUp()
{
    engine::Analytics::ReportEvent("Give Up Tournament");
    TournamentData::shouldShowWinLoss = false;
    TournamentData::Save();
    LoadingScreen::LoadLevel("Tournament");
}

void TournamentWinLossScreen::ContinueAfterLosing()
{
    // With too few gems the method returns before any gems or tournament state are touched, so the
    // offer can be taken up later.
    if (!ShopData::CanAfford(gemCostToContinue))
    {
        if (TournamentMenu::instance)
            TournamentMenu::instance->OpenShop();
        return;
    }
    ShopData::SpendGems(gemCostToContinue);
    engine::Analytics::ReportEvent("Continue Tournament", {{"cost", gemCostToContinue}});
    TournamentData::ContinueTournament();
    LoadingScreen::LoadLevel("Tournament");
}
