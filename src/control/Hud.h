#pragma once

#include "battle/BattleServices.h"
#include "battle/UnitType.h"
#include "platform/core/GameObject.h"

#include <array>
#include <cstdint>
#include <string_view>

struct UnitControls;

namespace engine
{
class UiAnimator;
class UiButton;
class UiRect;
class UiScrollView;
class UiText;
class UiToggle;
} // namespace engine
class BattleMap;
class DefeatMenu;
class HudUnitButton;
class PauseMenuUI;
class PersonalityMessage;
class StartOfGameScroll;
class Team;
class Unit;
class TutorialArrow;
class WinMenu;

/// The battle's heads-up display, reached through `Hud::instance`: the gold and population read-outs
/// (with their "NotEnough" cues), one build button per buildable kind, the three stance toggles, the
/// pause button, the panel of the unit under direct control with its deselect button, the tip panel,
/// and the battle's screens (briefing, pause menu, win and defeat). Everything acts on the player's
/// team, the battle driver's `friendlyTeam`.
///
/// The HUD is the root object of the layout "Layouts/BattleHud" (see `Create`); its screens and pieces
/// are the layout's widgets, found by name once.
class Hud final : public engine::BehaviourOf<Hud>
{
public:
    /// The build buttons' kinds, in their fixed order (indices 0 to 5).
    static constexpr std::array<UnitType, 6> BUILD_ORDER = {UnitType::MINER,    UnitType::RURIDUZUZE,
                                                            UnitType::ARCHER,   UnitType::ZOVUVAZI,
                                                            UnitType::ZAVAZEZO, UnitType::GIANT};
    /// The names of the five control-set roots shown by `ActivateUnitControls`.
    static constexpr std::array<std::string_view, 5> CONTROL_SET_NAMES = {
        "RuriduzuzeControls", "MinerControls", "ZovuvaziControls", "ZavazezoControls", "ArcherControls"};
    /// The HUD of the running battle: set when it is set up, cleared when it goes. Not owned.
    static inline Hud* instance = nullptr;

    /// Instantiates the layout at `layoutPath` (a template path such as "Layouts/BattleHud"), puts the
    /// HUD and its pieces on it and sets it up. Returns the HUD (the scene owns its object), or null
    /// with a logged message naming the layout and the missing widget when the layout does not load or
    /// lacks a piece.
    static Hud* Create(std::string_view layoutPath);

    Hud() = default;
    /// A copy finds its own widgets (see `Create`); it copies none of the pointers.
    Hud(const Hud& other);
    /// Stops being `instance`.
    ~Hud() override;

    /// Registers `instance`, hides every screen, the tap prompt and the control sets (and the restart
    /// button in a tournament), and binds the buttons and toggles.
    void Awake() override;
    /// Stops being `instance`.
    void OnDestroy() override;
    /// Each physics step: `UpdateHud`.
    void FixedUpdate() override;
    /// Each frame: the build buttons share the bar again when its width changed; the controlled
    /// unit's panel follows the player's selection, and control ended by the unit's death shows the
    /// "ControlLost" cue for two seconds with the sound "Eliminate".
    void Update() override;

    // read-outs
    /// Gold and population of the player's team ("12/40"). Nothing before the teams exist.
    void UpdateHud();
    /// Flashes "NotEnough" on the gold or the population read-out.
    void TriggerNotEnough(BattleServices::NotEnoughCue cue);

    // build buttons
    /// Hides and disables every build button, then shows and enables those of the kinds the level
    /// allows the player's team, each with the player's price, side by side in the fixed order.
    void UpdateHudForLockedUnits();
    /// Shows the build button of `kind` (taking taps, with the player's price) or hides it, and lines
    /// the shown ones up again. Nothing for a kind without a button.
    void ShowBuildButton(UnitType kind, bool isShown);
    /// The build buttons' calls: queue a unit on the player's team, only while the game runs at normal
    /// speed (time scale exactly 1), then the "UnitCreate" sound.
    void BuildRuriduzuze();
    void BuildMiner();
    void BuildArcher();
    void BuildZovuvazi();
    void BuildGiant();
    void BuildZavazezo();
    /// The "UnitCreate" sound at volume 0.25.
    void UnitBuildSound();
    /// The button of a kind, or null for kinds without one.
    HudUnitButton* ButtonFor(UnitType kind) const;

    // stance
    /// The toggles' calls: only when the toggle is now on, the team's stance changes; when it did, the
    /// sound "Attack", "Defend" or "ManTheFort" plays.
    void Attack(bool isOn);
    void Defend(bool isOn);
    void Garrison(bool isOn);
    /// Sets the toggles to the team's stance without raising their events.
    void ShowStance(const Team& team);
    /// Lets a stance toggle take taps or holds it back; a held-back toggle is drawn faded, so a
    /// lesson's one live control stands out.
    static void SetToggleInteractable(engine::UiToggle& toggle, bool isInteractable);

    // lessons
    /// The player's controls take taps or not: the three stance toggles, the build buttons (shown
    /// again as the level allows when enabled, `UpdateHudForLockedUnits`) and the item bar's toggle.
    void SetInteractionsEnabled(bool isEnabled);

    // control sets
    /// Shows exactly one control set and makes it `currentControls`: the archer set for ARCHER, the
    /// Zovuvazi set for ZOVUVAZI, the Zavazezo set for ZAVAZEZO, the miner set for MINER, the
    /// Ruriduzuze set for every other kind. A set that is missing is skipped.
    void ActivateUnitControls(UnitType type);
    /// Hides all five control sets and clears `currentControls`.
    void HideUnitControls();
    /// Finds the five control-set roots by name among the scene's objects (they are built beside the
    /// HUD); a missing one stays null.
    void FindControlSets();

    // screens
    /// Hides every direct child of the HUD (before a result screen).
    void HideAll();
    /// Shows the tip panel with the localised text of `key`.
    void ShowTutorialMessage(std::string_view key);
    /// Hides the tip panel.
    void HideTutorialMessage();
    /// Points the tutorial arrow at the "attack" or "defend" toggle for a second.
    void PointTutorialArrowAt(std::string_view button);

    // the widgets, found by name in the layout once (not owned: the scene owns the HUD's objects)
    // read-outs
    engine::UiText* gold = nullptr;                   ///< "GoldText": the team's gold
    engine::UiText* population = nullptr;             ///< "PopulationText": population "/" the limit
    engine::UiAnimator* goldAnimator = nullptr;       ///< "Gold": flashes on "NotEnough"
    engine::UiAnimator* populationAnimator = nullptr; ///< "Population": flashes on "NotEnough"
    // control sets: the roots built beside the HUD, shown one at a time; null when missing
    engine::GameObject* ruriduzuzeControls = nullptr; ///< "RuriduzuzeControls", also every other kind's
    engine::GameObject* minerControls = nullptr;      ///< "MinerControls"
    engine::GameObject* zovuvaziControls = nullptr;   ///< "ZovuvaziControls"
    engine::GameObject* zavazezoControls = nullptr;   ///< "ZavazezoControls"
    engine::GameObject* archerControls = nullptr;     ///< "ArcherControls": the aiming set
    engine::GameObject* currentControls = nullptr;    ///< the set now shown, or null
    UnitControls* unitControls = nullptr;             ///< the sets' behaviours, shown through them when given
    // screens, hidden at set-up and shown by the battle's flow
    StartOfGameScroll* startOfGameScroll = nullptr;         ///< "StartOfGameScroll": the briefing
    PauseMenuUI* pauseMenu = nullptr;                       ///< "PauseMenu"
    WinMenu* winScreen = nullptr;                           ///< "WinScreen"
    DefeatMenu* defeatScreen = nullptr;                     ///< "DefeatScreen"
    engine::GameObject* unitUnlockedMenu = nullptr;         ///< the campaign's unlock cards; none yet: null
    engine::GameObject* endlessDeadsDefeatScreen = nullptr; ///< "EndlessDeadsDefeatScreen": a lost night; optional
    // build and stance
    std::array<HudUnitButton*, 6> unitBuildButtons{}; ///< "BuildMiner" ... "BuildGiant", in BUILD_ORDER
    engine::UiToggle* attackButton = nullptr;         ///< "AttackToggle", in a group with the other two
    engine::UiToggle* defendButton = nullptr;         ///< "DefendToggle"
    engine::UiToggle* garrisonButton = nullptr;       ///< "GarrisonToggle"
    engine::UiButton* pauseButton = nullptr;          ///< "PauseButton": opens the pause menu
    engine::UiButton* restartButton = nullptr;        ///< the pause menu's restart; hidden in a tournament
    // the controlled unit
    engine::UiButton* deselectButton = nullptr; ///< "DeselectButton": lets the controlled unit go
    engine::GameObject* selectedUnit = nullptr; ///< "SelectedUnit": shown while a unit is under control
    engine::UiText* selectedUnitName = nullptr; ///< "SelectedUnitName": the controlled unit's kind
    // tips and the rest
    engine::GameObject* tutorialMessage = nullptr; ///< "TutorialMessage": the tip panel
    engine::UiText* tutorialMessageText = nullptr; ///< "TutorialMessageText"
    TutorialArrow* tutorialArrow = nullptr;        ///< "TutorialArrow"
    engine::GameObject* tapPrompt = nullptr;       ///< "TapPrompt": for the tutorials; hidden at set-up
    engine::GameObject* swipeAnimation = nullptr;  ///< "SwipeAnimation": a finger sweeping the field; optional
    engine::UiButton* skipTutorialButton = nullptr; ///< "SkipTutorialButton": skips a lesson; optional
    engine::GameObject* inventoryHud = nullptr;    ///< "InventoryHud": the place of the item bar
    engine::UiScrollView* battlefield = nullptr;   ///< "Battlefield": the invisible scroll view under the HUD
    PersonalityMessage* personalityMessage = nullptr; ///< "PersonalityMessage": the opponent's speech box; optional
    engine::UiRect* hudBoundary = nullptr;         ///< "HudBoundary": the band the top controls take; optional
    BattleMap* battleMap = nullptr;                ///< "BattleMap": the map strip of the field; optional
    engine::UiRect* buildBar = nullptr;            ///< "BuildButtons": the bar the build buttons share
    engine::GameObject* controlLost = nullptr;     ///< "ControlLost": the cue that the controlled unit fell
    engine::UiText* controlLostText = nullptr;     ///< "ControlLostText"

private:
    bool FindPieces();
    void Build(UnitType kind);
    void ArrangeBuildButtons();
    Team* PlayerTeam() const;
    void ShowControlLost(const Unit& unit);

    const Unit* shownSelectedUnit = nullptr; // the unit the panel last showed; live
    std::uint32_t shownSelectedLife = 0;     // its life number then
    float arrangedBarWidthPx = -1.f;         // the build bar's width the buttons were last shared out for
    double controlLostShownRealTime = 0.0;
};
