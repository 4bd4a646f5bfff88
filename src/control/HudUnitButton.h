#pragma once

#include "battle/UnitType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class Team;

namespace engine
{
class UiAnimator;
class UiButton;
class UiImage;
class UiText;
} // namespace engine

/// One build button of the HUD: the kind it trains, its price, how many of the kind wait in the
/// player's build queue, a gauge of the first queued unit's remaining build time and a cancel button.
/// While the player cannot buy one (too little gold, or no room left in the army) the button is
/// dimmed, and its price turns red when gold is what is missing; a refused tap shakes it.
/// It sits on the button's own object; its pieces are that object's children "Cost", "BuildTimer",
/// "QueueCount", "CancelButton" and the optional "Dim" overlay, and an optional UiAnimator on the
/// button itself with a "NotEnough" trigger.
class HudUnitButton final : public engine::BehaviourOf<HudUnitButton>
{
public:
    /// Finds the pieces and binds the cancel button. The kind must be set before.
    void Awake() override;
    /// Each frame: the queue count, the gauge and the cancel button follow the player's build queue.
    /// With no template for the kind it hides the count and gauge once and stops for good.
    void Update() override;

    /// The cancel button's call: takes the newest queued unit of the kind off the queue (refunded) and
    /// plays "UnitBuild-Cancel".
    void CancelButton();
    /// Shows `price` on the button.
    void ShowCost(int price);
    /// The count last written (0 while nothing is queued).
    int NumToShow() const { return numToShow; }
    /// Shakes the button and flashes it red: the player's tap was refused.
    void ShowRefused();
    /// Whether the player's team could queue one now (gold and room in the army), as last shown.
    bool IsShownAffordable() const { return isShownAffordable; }
    /// Whether the price shows red (not enough gold), as last shown.
    bool IsCostShownShort() const { return isCostShownShort; }

    UnitType unitType = UnitType::MINER;      ///< authored: the kind it trains
    engine::UiButton* button = nullptr;       ///< the build button itself
    engine::UiImage* buildTimer = nullptr;    ///< the gauge: remaining share of the first unit's build
    engine::UiText* queueCount = nullptr;     ///< how many are queued
    engine::UiButton* cancelButton = nullptr; ///< takes the newest one off the queue
    engine::UiText* cost = nullptr;           ///< the player's price
    engine::GameObject* dim = nullptr;        ///< "Dim": shown over the button while it cannot buy
    engine::UiAnimator* animator = nullptr;   ///< on the button: "NotEnough" shakes it; may be null
    bool hasLoadedUnitTypeBuildTime = false;  ///< the first frame's template check is done
    bool hasUnitData = true;                  ///< the kind has a template (false stops the updates)

private:
    void ShowQueue(bool isShown);
    void ShowAffordability(const Team& team);

    int numToShow = 0; ///< the count last written
    bool isQueueShown = true;
    int price = 0;                 ///< the player's price of the kind, read with the template check
    int unitPopulation = 1;        ///< room one unit of the kind takes in the army
    bool isShownAffordable = true; ///< the look last shown
    bool isCostShownShort = false;
    engine::Color costColor;       ///< the price's authored colour
};
