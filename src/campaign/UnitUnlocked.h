#pragma once

#include "platform/core/GameObject.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine
{
class UiButton;
}
class UnitPreview;

/// The unit-unlock cards shown after the campaign wins that bring new units: one card per queued
/// kind, each with the kind drawn by the game under a lock that opens after a moment, its name and
/// what it does. Continue (or the back key) shows the next card; after the last one the battle is
/// left (`GameUI::Quit`, on to the armory).
///
/// The cards are the layout "Layouts/UnitUnlocked" with this behaviour on its root; the battle's
/// screens show it over the battle (it lies over the whole screen, so no tap reaches the field).
class UnitUnlocked final : public engine::BehaviourOf<UnitUnlocked>
{
public:
    /// The cards (`UnitUnlocked.UnitType`).
    enum class UnitType
    {
        ARCHER = 0,
        CASTLE_ARCHER = 1,
        RURIDUZUZE = 2,
        ZOVUVAZI = 3,
        ZAVAZEZO = 4,
        GIANT = 5,
    };
    /// The element group of each card in the layout, in `UnitType` order.
    static constexpr std::array<std::string_view, 6> GROUP_NAMES = {
        "UnlockedArcherStuff",   "UnlockedCastleArcherStuff", "UnlockedRuriduzuzeStuff",
        "UnlockedZovuvaziStuff", "UnlockedZavazezoStuff",     "UnlockedGiantStuff"};
    /// Real seconds the lock stays on a card (the battle's clock is stopped behind the cards).
    static constexpr float LOCK_SECONDS = 3.f;
    /// Order of the figure among the card's widgets: over the card, under the loading screen.
    static constexpr int FIGURE_ORDER = 50;

    // class-level state
    /// The cards still to show, first in front. Empty at start.
    static inline std::vector<UnitType> unitsToUnlock;
    /// Queues the card of `unit`.
    static void AddUnitToUnlock(UnitType unit);

    /// Finds the groups, the lock, the figure's spot and the continue button.
    void Awake() override;
    /// Each time the cards are shown: the lock on, the next card (taken off the queue); with no card
    /// left the screen hides.
    void OnEnable() override;
    /// The back key continues.
    void Update() override;
    /// The continue button: the next card, or, with none left, leaves the battle.
    void Close();

    /// The card on screen now.
    UnitType Shown() const { return shown; }

    std::array<engine::GameObject*, 6> groups{}; ///< the element groups, null where missing
    engine::GameObject* lock = nullptr;          ///< "Lock": over the figure until it opens
    engine::GameObject* figureSpot = nullptr;    ///< "FigureSpot": where the figure stands
    engine::UiButton* continueButton = nullptr;  ///< "ContinueButton"

private:
    void ShowFigure(UnitType card);

    UnitType shown = UnitType::ARCHER;
    UnitPreview* figure = nullptr; // the figure of the card on screen; owned by the scene
    std::uint64_t lockCall = 0;    // the scheduled opening of the lock
    bool hasFoundPieces = false;
};
