#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiText;
}

/// The end of a tournament ("WinLossCanvas"): the champion's panel when the tournament was won (a tap
/// anywhere goes on), else the knock-out panel with the price of fighting the lost round again and
/// the way out.
class TournamentWinLossScreen final : public engine::BehaviourOf<TournamentWinLossScreen>
{
public:
    /// Finds the panels and binds the buttons.
    void Awake() override;
    /// The win or the loss panel, and the price to continue.
    void OnEnable() override;
    /// While the tournament is won: a click or a new touch dismisses the screen.
    void Update() override;

    /// Ends the tournament for good: the wait begins and the hub shows it.
    void GiveUp();
    /// Pays `gemCostToContinue` gems to replay the lost round (the gem shop without enough gems).
    void ContinueAfterLosing();

    int gemCostToContinue = 100;
    engine::GameObject* winPanel = nullptr;
    engine::GameObject* lossPanel = nullptr;
    engine::UiText* continueCostText = nullptr;

private:
    void Dismiss();
    bool hasDismissed = false;
};
