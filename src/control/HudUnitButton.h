#pragma once

#include "battle/UnitType.h"
#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiImage;
class UiText;
} // namespace engine

/// One build button of the HUD: the kind it trains, its price, how many of the kind wait in the
/// player's build queue, a gauge of the first queued unit's remaining build time and a cancel button.
/// It sits on the button's own object; its pieces are that object's children "Cost", "BuildTimer",
/// "QueueCount" and "CancelButton".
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

    UnitType unitType = UnitType::MINER;      ///< authored: the kind it trains
    engine::UiButton* button = nullptr;       ///< the build button itself
    engine::UiImage* buildTimer = nullptr;    ///< the gauge: remaining share of the first unit's build
    engine::UiText* queueCount = nullptr;     ///< how many are queued
    engine::UiButton* cancelButton = nullptr; ///< takes the newest one off the queue
    engine::UiText* cost = nullptr;           ///< the player's price
    bool hasLoadedUnitTypeBuildTime = false;  ///< the first frame's template check is done
    bool hasUnitData = true;                  ///< the kind has a template (false stops the updates)

private:
    void ShowQueue(bool isShown);

    int numToShow = 0; ///< the count last written
    bool isQueueShown = true;
};
