#include "control/WinMenu.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "tournament/TournamentRound.h"

#include <fmt/format.h>

void WinMenu::Awake()
{
    FindPieces();
}

void WinMenu::FindPieces()
{
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    titleText = engine::FindWidget<engine::UiText>(root, "TitleText");
    winMessageText = engine::FindWidget<engine::UiText>(root, "WinMessageText");
    timeText = engine::FindWidget<engine::UiText>(root, "TimeText");
    if (engine::GameObject* gems = engine::FindWidgetObject(root, "GemsText"))
        gemsText = gems->GetComponent<engine::UiText>();
    continueButton = engine::FindWidget<engine::UiButton>(root, "ContinueButton");
    restartButton = engine::FindWidget<engine::UiButton>(root, "RestartButton");
    if (continueButton)
        continueButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->ShowUnlockOrQuit();
            });
    if (restartButton)
        restartButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->Restart();
            });
}

void WinMenu::Fill(const Level& level, int playSeconds, int gemReward)
{
    FindPieces();
    if (gemsText)
        gemsText->SetText(fmt::format("+{}", gemReward));
    if (winMessageText)
    {
        // A beaten tournament opponent has the last word.
        const std::string line = TournamentRound::WinMessage(level);
        if (!line.empty())
            winMessageText->SetText(line);
        else
            winMessageText->SetKey(level.winMessage);
    }
    if (timeText)
        timeText->SetText(GameUI::FormatTime(playSeconds));
}
