#pragma once

#include "battle/UnitType.h"

namespace engine
{
class GameObject;
}

class ArcherPlayerControls;
class PlayerControls;

/// The five control sets of the battle screen, built hidden under the HUD's canvas by
/// `LoadUnitControls`, and the one that is shown now. The HUD keeps one of these and shows the set
/// that fits the player's unit (`ActivateUnitControls`) or none (`HideUnitControls`).
struct UnitControls
{
    // the sets (not owned: they live on their objects under the canvas)
    PlayerControls* ruriduzuzeControls = nullptr; // every kind without a set of its own
    PlayerControls* minerControls = nullptr;      // attack button mines, block button swings
    PlayerControls* zovuvaziControls = nullptr;
    PlayerControls* zavazezoControls = nullptr; // with the stun and summon readiness gauges
    ArcherPlayerControls* archerControls = nullptr;
    PlayerControls* currentControls = nullptr; // the set shown now, or null

    /// Shows exactly the set for `type` and makes it `currentControls`: the archer set for ARCHER,
    /// the Zovuvazi set for ZOVUVAZI, the Zavazezo set for ZAVAZEZO, the miner set for MINER, the
    /// Ruriduzuze set for every other kind. Showing the set already shown changes nothing.
    void ActivateUnitControls(UnitType type);
    /// Hides all five sets and clears `currentControls`.
    void HideUnitControls();
    /// The set that `type` uses (see ActivateUnitControls); null when the sets were not built.
    PlayerControls* ControlsFor(UnitType type) const;
    /// All five sets were built.
    bool IsComplete() const;
};

/// Builds the five sets from the layout "Layouts/UnitControls" under `canvas` (an object with a
/// UiCanvas, or under one), each hidden: the roots "RuriduzuzeControls", "MinerControls",
/// "ZovuvaziControls", "ZavazezoControls" and "ArcherControls" get their control behaviour and find
/// their widgets. The objects belong to the scene. A missing layout or set leaves that set null and
/// logs which one; check `IsComplete()`.
UnitControls LoadUnitControls(engine::GameObject& canvas);
