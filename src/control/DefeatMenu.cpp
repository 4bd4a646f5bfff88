/*
 * Shows the play time on the defeat screen and sends its buttons to GameUI. Awake and Fill both go
 * through FindPieces, so whichever runs first does the lookup.
 */
#include "control/DefeatMenu.h"

#include "battle/GameUI.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"

void DefeatMenu::Awake()
{
    FindPieces();
}

void DefeatMenu::FindPieces()
{
    // The lookup also adds the click listeners; a second pass would add them again, and one click
    // would then call Restart twice.
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    timeText = engine::FindWidget<engine::UiText>(root, "TimeText");
    retryButton = engine::FindWidget<engine::UiButton>(root, "RetryButton");
    quitButton = engine::FindWidget<engine::UiButton>(root, "QuitButton");
    if (engine::GameObject* mainMenu = engine::FindWidgetObject(root, "MainMenuButton"))
        mainMenuButton = mainMenu->GetComponent<engine::UiButton>();
    if (mainMenuButton)
        mainMenuButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->MainMenu();
            });
    if (retryButton)
        retryButton->onClick.AddListener(
            []
            {
                // The GameUI is looked up at the click, so the listener holds no pointer to one
                // that has gone.
                if (GameUI::instance)
                    GameUI::instance->Restart();
            });
    if (quitButton)
        quitButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->Quit();
            });
}

void DefeatMenu::Fill(int playSeconds)
{
    FindPieces();
    if (timeText)
        timeText->SetText(GameUI::FormatTime(playSeconds));
}
