/*
 * Looks up the win screen's widgets once, wires its two buttons to the battle's GameUI, and writes
 * one finished battle's results into the texts. Both Awake and Fill go through FindPieces, so
 * either may come first. That lookup also records the message's authored position and width, which
 * Fill needs each time it lays out the message again. Each widget is checked before use, so a
 * layout lacking one still gets the rest filled in.
 */
#include "control/WinMenu.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "control/PersonalityMessage.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "tournament/TournamentRound.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
constexpr float PORTRAIT_GAP = 16.f; // design points between the portrait and the message
}

void WinMenu::Awake()
{
    FindPieces();
}

void WinMenu::FindPieces()
{
    // A second pass would add the click listeners again and would measure the message after Fill
    // had already moved it.
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    titleText = engine::FindWidget<engine::UiText>(root, "TitleText");
    winMessageText = engine::FindWidget<engine::UiText>(root, "WinMessageText");
    timeText = engine::FindWidget<engine::UiText>(root, "TimeText");
    if (engine::GameObject* gems = engine::FindWidgetObject(root, "GemsText"))
        gemsText = gems->GetComponent<engine::UiText>();
    opponentPortrait = engine::FindWidgetObject(root, "OpponentPortrait");
    if (winMessageText)
        if (const auto* rect = winMessageText->Object().GetComponent<engine::UiRect>())
        {
            // Fill overwrites both values on the rect, so its arithmetic starts from these copies
            // and repeated calls do not add up.
            messageX = rect->anchoredPosition.x;
            messageWidth = rect->sizeDelta.x;
        }
    continueButton = engine::FindWidget<engine::UiButton>(root, "ContinueButton");
    restartButton = engine::FindWidget<engine::UiButton>(root, "RestartButton");
    if (continueButton)
        continueButton->onClick.AddListener(
            []
            {
                // The instance is looked up at the click, not captured here; without one the click
                // does nothing.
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
    // A beaten tournament opponent has the last word, beside its portrait.
    bool hasPortrait = false;
    if (opponentPortrait)
    {
        // The result decides both whether the portrait is visible and whether the message makes
        // room for it.
        hasPortrait = PersonalityMessage::ShowPortrait(*opponentPortrait, level.personality.get());
        opponentPortrait->SetActive(hasPortrait);
    }
    if (winMessageText)
    {
        const std::string line = TournamentRound::WinMessage(level);
        // An empty line means the level's own message is used, set as a key and not as literal
        // text.
        if (!line.empty())
            winMessageText->SetText(line);
        else
            winMessageText->SetKey(level.winMessage);
        if (auto* rect = winMessageText->Object().GetComponent<engine::UiRect>())
        {
            // Beside a portrait (pinned to the panel's left) the message starts past it.
            const float left = -messageWidth * 0.5f + messageX;
            // Left and right are insets from the parent's edges, assuming a stretched rect with a
            // centred pivot: width -40 at x 0 gives 20 and 20.
            const float right = -messageWidth * 0.5f - messageX;
            float newLeft = left;
            if (hasPortrait)
                if (const auto* portrait = opponentPortrait->GetComponent<engine::UiRect>())
                    newLeft = std::max(left, portrait->anchoredPosition.x +
                                                 (1.f - portrait->pivot.x) * portrait->sizeDelta.x + PORTRAIT_GAP);
            // Turns the insets back into size and position. With insets of 20 and a portrait at x
            // 20, pivot 0, width 100, newLeft is 20 + 100 + 16 = 136, so the size becomes -156 and
            // x becomes 58; the right edge stays put. Without a portrait this gives back the
            // authored values.
            rect->sizeDelta.x = -(newLeft + right);
            rect->anchoredPosition.x = (newLeft - right) * 0.5f;
        }
    }
    if (timeText)
        timeText->SetText(GameUI::FormatTime(playSeconds));
    // A won tournament round is never played again (a restart there counts as leaving the round,
    // which would knock the winner out): continue alone, in the middle.
    if (level.GetGameType() == Level::GAME_TYPE::TOURNAMENT && restartButton)
    {
        restartButton->Object().SetActive(false);
        if (continueButton)
            if (auto* rect = continueButton->Object().GetComponent<engine::UiRect>())
                rect->anchoredPosition.x = 0.f;
    }
}
