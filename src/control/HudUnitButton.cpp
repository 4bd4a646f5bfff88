/*
 * Polls the friendly team every frame and turns its gold, population and build queue into the look
 * of one build button. The first frame reads price and population from the unit template; later
 * frames compare those with the team and touch most widgets only when the shown state differs. The
 * flags for the shown state therefore have to change together with the widgets. Cancelling goes
 * straight to the team, and the button catches up by reading the queue again in its next update.
 */
#include "control/HudUnitButton.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"

namespace
{
// A price the player's gold does not reach.
const engine::Color SHORT_OF_GOLD_COLOR = engine::Color::FromRgba8(255, 84, 64);
} // namespace

void HudUnitButton::Awake()
{
    const engine::GameObject& root = Object();
    if (!button)
        button = root.GetComponent<engine::UiButton>();
    buildTimer = engine::FindWidget<engine::UiImage>(root, "BuildTimer");
    queueCount = engine::FindWidget<engine::UiText>(root, "QueueCount");
    cancelButton = engine::FindWidget<engine::UiButton>(root, "CancelButton");
    cost = engine::FindWidget<engine::UiText>(root, "Cost");
    dim = engine::FindWidgetObject(root, "Dim");
    animator = root.GetComponent<engine::UiAnimator>();
    // The authored colour is saved here, before any tint, so that it can be put back once the gold
    // suffices.
    if (cost)
        costColor = cost->color;
    if (cancelButton)
        cancelButton->onClick.AddListener([this] { CancelButton(); });
    // The shown flag starts as true, so this call brings the flag and the three queue widgets into
    // agreement.
    ShowQueue(false);
}

void HudUnitButton::Update()
{
    if (!hasLoadedUnitTypeBuildTime)
    {
        // Set before the lookup, so a kind without a template is looked up once and not again each
        // frame.
        hasLoadedUnitTypeBuildTime = true;
        const Unit* unitData = Unit::GetUnitData(unitType);
        hasUnitData = unitData != nullptr;
        if (unitData)
        {
            price = unitData->GetCost(true);
            unitPopulation = unitData->population;
        }
        if (!hasUnitData)
        {
            if (queueCount)
                queueCount->Object().SetActive(false);
            if (buildTimer)
                buildTimer->Object().SetActive(false);
        }
    }
    if (!hasUnitData || !GameUI::instance || !GameUI::instance->friendlyTeam)
        return;
    const Team& team = *GameUI::instance->friendlyTeam;
    ShowAffordability(team);
    const int n = team.NumberInBuildQueue(unitType);
    if (n <= 0)
    {
        // Forgetting the old count makes the next queued unit write its number again.
        numToShow = 0;
        if (isQueueShown)
            ShowQueue(false);
        return;
    }
    if (n != numToShow && queueCount)
        queueCount->SetNumber(n);
    numToShow = n;
    // The first unit in the queue trains; the rest wait with a full gauge.
    float fill = 1.f;
    if (!team.buildQueue.empty() && team.buildQueue.front().type == unitType)
    {
        const Team::UnitBuildQueue& first = team.buildQueue.front();
        // With 2 of 8 seconds left the gauge stands at 0.25. A build time of 0 gives an empty
        // gauge instead of a division by zero.
        fill = first.buildTime > 0.f ? first.timeRemaining / first.buildTime : 0.f;
    }
    if (buildTimer)
        buildTimer->SetFillAmount(fill);
    if (!isQueueShown)
        ShowQueue(true);
}

void HudUnitButton::ShowAffordability(const Team& team)
{
    // The same tests the team's queue makes, so the look never promises what a tap is refused.
    const bool hasGold = price <= team.gold;
    // Reaching the limit exactly is allowed: with a limit of 50, a unit of 2 fits at 48 but not at
    // 49.
    const bool hasRoom = team.population + unitPopulation <= GameUI::POPULATION_LIMIT;
    const bool isAffordable = hasGold && hasRoom;
    if (isAffordable != isShownAffordable)
    {
        isShownAffordable = isAffordable;
        if (dim)
            dim->SetActive(!isAffordable);
    }
    // The two flags are opposites while the colour is right, so equality means it is out of date.
    // With a price of 50 and 40 gold, both are false at first and the price turns red.
    if (hasGold == isCostShownShort)
    {
        isCostShownShort = !hasGold;
        if (cost)
            cost->color = hasGold ? costColor : SHORT_OF_GOLD_COLOR;
    }
}

void HudUnitButton::ShowRefused()
{
    if (animator)
        animator->SetTrigger("NotEnough");
}

void HudUnitButton::ShowQueue(bool isShown)
{
    isQueueShown = isShown;
    for (const engine::UiGraphic* piece :
         {static_cast<engine::UiGraphic*>(queueCount), static_cast<engine::UiGraphic*>(buildTimer),
          static_cast<engine::UiGraphic*>(cancelButton)})
        if (piece)
            piece->Object().SetActive(isShown);
}

void HudUnitButton::CancelButton()
{
    if (!GameUI::instance || !GameUI::instance->friendlyTeam)
        return;
    GameUI::instance->friendlyTeam->DeQueueUnit(unitType);
    // Without a main camera the sound is placed at the origin.
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound("UnitBuild-Cancel", at, 1.f, 1, BattleServices::MIXER_GROUP::UI, false);
}

// The parameter hides the member of the same name: only the text changes, and affordability still
// goes by the template's price.
void HudUnitButton::ShowCost(int price)
{
    if (cost)
        cost->SetNumber(price);
}
