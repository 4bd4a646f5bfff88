// The play menu ("PlayMenu"): the choice of mode, one big card each for the campaign, Zaruduz Urizu
// and the tournament, over the dusk battlefield. A mode whose scene is not in this build shows its
// card disabled. Back and the back key return to the main menu.

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/MenuScreens.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"

using namespace engine;

namespace
{
void LeaveForCampaign()
{
    Analytics::ReportEvent("Play Button Classic");
}

void LeaveForEndlessDeads()
{
    MenuMusic::Remove();
    Analytics::ReportEvent("Play Button Zaruduz Urizu");
}

void LeaveForTournament()
{
    MenuMusic::Remove();
    Analytics::ReportEvent("Play Button Tournament");
}

void BuildPlayMenu()
{
    ScreenKit::ShowBackdrop("Dusk");
    MenuMusic::Create();
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/PlayMenu");
    if (!layout)
        return;
    GameObject* confirm = FindWidgetObject(*layout, "TournamentConfirm");
    if (confirm)
        confirm->SetActive(false);
    ScreenKit::BindSceneButton(*layout, "PlayButton", "CampaignMenu", &LeaveForCampaign);
    ScreenKit::BindSceneButton(*layout, "EndlessDeadsButton", "EndlessDeadsPlay", &LeaveForEndlessDeads);
    BindTournamentButton(*layout, confirm, &LeaveForTournament);
    ScreenKit::BindSceneButton(*layout, "BackButton", "MainMenu");
    BackKey::Create(
        [confirm]
        {
            if (confirm && confirm->IsActiveSelf())
                confirm->SetActive(false);
            else
                LoadingScreen::LoadLevel("MainMenu");
        });
}
} // namespace

void RegisterPlayMenuScene()
{
    SceneManager::Register("PlayMenu", &BuildPlayMenu);
}
