/*
 * Builds the battle HUD from a layout, links its controls to the player's team and keeps its
 * read-outs current. Create adds the behaviours to an inactive copy, FindPieces stores pointers to
 * them, and only then does activation let Awake set `instance`, hide the screens and add the
 * listeners. From there presses flow to the Team through Build, Attack, Defend and Garrison. The
 * other way, FixedUpdate copies gold and population to the read-outs, and Update follows the
 * controlled unit and the bar's width.
 */
#include "control/Hud.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "control/BattleMap.h"
#include "control/DefeatMenu.h"
#include "control/HudInventory.h"
#include "control/HudUnitButton.h"
#include "control/PauseMenuUI.h"
#include "control/PersonalityMessage.h"
#include "control/StartOfGameScroll.h"
#include "control/TutorialArrow.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "control/WinMenu.h"
#include "endless_deads/NightScreens.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/JsonEnum.h"
#include "platform/data/Localization.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
// The build buttons' objects in the layout, in Hud::BUILD_ORDER.
constexpr std::array<std::string_view, 6> BUILD_BUTTON_NAMES = {
    "BuildMiner", "BuildRuriduzuze", "BuildArcher", "BuildZovuvazi", "BuildZavazezo", "BuildGiant"};
// The localised name of a kind on the controlled unit's panel.
std::string_view UnitNameKey(UnitType kind)
{
    // Variants share the name of their basic kind. Every kind without a case falls to the default,
    // so a new kind is called "unit_ruriduzuze" until it gets a case here.
    switch (kind)
    {
    case UnitType::MINER:
        return "unit_miner";
    case UnitType::ARCHER:
    case UnitType::ARCHER_ELITE:
        return "unit_archer";
    case UnitType::ZOVUVAZI:
    case UnitType::ZOVUVAZI_GOLD:
    case UnitType::ZOVUVAZI_ELITE:
    case UnitType::ZOVUVAZI_DOVIREZ:
        return "unit_zovuvazi";
    case UnitType::ZAVAZEZO:
        return "unit_zavazezo";
    case UnitType::GIANT:
    case UnitType::GIANT_BOSS:
    case UnitType::GIANT_LEADER:
        return "unit_giant";
    case UnitType::ZEZAZ:
        return "unit_zezaz";
    default:
        return "unit_ruriduzuze";
    }
}

// Build buttons stand side by side in their bar, centred on it, at most this far apart and this
// wide (design points); on a narrow screen six share the bar, with this gap between them.
constexpr float BUILD_BUTTON_MAX_PITCH_POINTS = 112.f;
constexpr float BUILD_BUTTON_MAX_WIDTH_POINTS = 104.f;
constexpr float BUILD_BUTTON_GAP_POINTS = 6.f;
// How long the cue that the controlled unit has fallen stays (real seconds).
constexpr float CONTROL_LOST_SECONDS = 2.2f;
// How far short of a toggle the tip's arrow stops (world units) and how long it stays (seconds).
constexpr float TIP_ARROW_DISTANCE = 1.5f;
constexpr float TIP_ARROW_SECONDS = 1.f;

// The sound is placed at the main camera, or at the origin when there is none.
void PlayUiSound(std::string_view sound, float volume)
{
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound(sound, at, volume, 1, BattleServices::MIXER_GROUP::UI, false);
}
} // namespace

// Gives back a finished, active HUD, or null when the layout does not load or lacks a required
// piece. In the second case the half-built copy is destroyed, so the caller has nothing to tidy
// up.
Hud* Hud::Create(std::string_view layoutPath)
{
    engine::GameObject* layout = engine::Templates::Load(layoutPath);
    if (!layout)
    {
        engine::LogError(fmt::format("The battle HUD has no layout: '{}' did not load", layoutPath));
        return nullptr;
    }
    engine::GameObject* root = engine::GameObject::Instantiate(*layout);
    // The copy stands on its own, so the loaded layout is released on success and failure alike.
    engine::GameObject::Destroy(layout);
    // The pieces go on before anything wakes, so each finds the others in its Awake.
    root->SetActive(false);
    Hud* hud = root->AddComponent<Hud>();
    // A missing piece only clears this flag and the work goes on, so one run logs the missing
    // buttons and screens together instead of stopping at the first.
    bool isComplete = true;
    for (std::size_t i = 0; i < BUILD_ORDER.size(); ++i)
    {
        engine::GameObject* object = engine::FindWidgetObject(*root, BUILD_BUTTON_NAMES[i]);
        if (!object)
        {
            engine::LogMissingWidget(*root, BUILD_BUTTON_NAMES[i], typeid(engine::UiButton), false);
            isComplete = false;
            continue;
        }
        auto* button = object->AddComponent<HudUnitButton>();
        // BUILD_ORDER and BUILD_BUTTON_NAMES are matched by index: changing the order of one
        // without the other would give a button the wrong kind.
        button->unitType = BUILD_ORDER[i];
        button->button = object->GetComponent<engine::UiButton>();
    }
    // The second parameter only tells the lambda which component type to add. The callers pass a
    // null pointer of that type, and it is not read.
    auto attach = [&]<class T>(std::string_view name, T*)
    {
        engine::GameObject* object = engine::FindWidgetObject(*root, name);
        if (!object)
        {
            engine::LogMissingWidget(*root, name, typeid(T), false);
            isComplete = false;
            return;
        }
        object->AddComponent<T>();
    };
    attach("StartOfGameScroll", static_cast<StartOfGameScroll*>(nullptr));
    attach("PauseMenu", static_cast<PauseMenuUI*>(nullptr));
    attach("WinScreen", static_cast<WinMenu*>(nullptr));
    attach("DefeatScreen", static_cast<DefeatMenu*>(nullptr));
    attach("TutorialArrow", static_cast<TutorialArrow*>(nullptr));
    // The item bar is its own block of the layout; a layout without one has no items to offer.
    if (engine::GameObject* itemBar = engine::FindWidgetObject(*root, "InventoryHud"))
        itemBar->AddComponent<HudInventory>();
    // The tournament opponent's speech box; a HUD without one shows no lines.
    if (engine::GameObject* speech = engine::FindWidgetObject(*root, "PersonalityMessage"))
        speech->AddComponent<PersonalityMessage>();
    // The map strip is optional: a HUD without one still plays.
    if (engine::GameObject* strip = engine::FindWidgetObject(*root, "BattleMap"))
        strip->AddComponent<BattleMap>();
    // The pieces of a Zaruduz Urizu night; a HUD without them plays the night without them.
    NightHud::Attach(*root);
    // FindPieces runs only when every required component was attached, because it looks for those
    // same components.
    if (!isComplete || !hud->FindPieces())
    {
        engine::LogError(fmt::format("The battle HUD layout '{}' lacks the pieces named above", layoutPath));
        engine::GameObject::Destroy(root);
        return nullptr;
    }
    // Comes last because it sets off Awake, which uses the pointers FindPieces has just stored.
    root->SetActive(true);
    return hud;
}

// Only the base is copied. The HUD's own members start from their defaults, so the copy does not
// point at the original's widgets.
Hud::Hud(const Hud& other) : engine::BehaviourOf<Hud>(other) {}

Hud::~Hud()
{
    // Cleared only by the HUD that is registered: if a new one has taken over, destroying the old
    // one leaves `instance` alone.
    if (instance == this)
        instance = nullptr;
}

bool Hud::FindPieces()
{
    const engine::GameObject& root = Object();
    // The component type is deduced from the field passed as `out`, so a field's declared type
    // decides what is searched for under that name.
    auto componentOn = [&root]<class T>(std::string_view name, T*& out)
    {
        out = engine::FindWidget<T>(root, name);
        return out != nullptr;
    };
    bool isComplete = true;
    // `&=` does not short-circuit, so the remaining pieces are still looked up after one is
    // missing.
    isComplete &= componentOn("GoldText", gold);
    isComplete &= componentOn("PopulationText", population);
    isComplete &= componentOn("Gold", goldAnimator);
    isComplete &= componentOn("Population", populationAnimator);
    isComplete &= componentOn("AttackToggle", attackButton);
    isComplete &= componentOn("DefendToggle", defendButton);
    isComplete &= componentOn("GarrisonToggle", garrisonButton);
    isComplete &= componentOn("PauseButton", pauseButton);
    isComplete &= componentOn("DeselectButton", deselectButton);
    isComplete &= componentOn("SelectedUnitName", selectedUnitName);
    isComplete &= componentOn("TutorialMessageText", tutorialMessageText);
    isComplete &= componentOn("Battlefield", battlefield);
    isComplete &= componentOn("StartOfGameScroll", startOfGameScroll);
    isComplete &= componentOn("PauseMenu", pauseMenu);
    isComplete &= componentOn("WinScreen", winScreen);
    isComplete &= componentOn("DefeatScreen", defeatScreen);
    isComplete &= componentOn("TutorialArrow", tutorialArrow);
    for (std::size_t i = 0; i < BUILD_ORDER.size(); ++i)
        isComplete &= componentOn(BUILD_BUTTON_NAMES[i], unitBuildButtons[i]);
    // The pieces from here on may be absent without failing the HUD, except `selectedUnit` and
    // `tutorialMessage`, which are tested at the end.
    selectedUnit = engine::FindWidgetObject(root, "SelectedUnit");
    tutorialMessage = engine::FindWidgetObject(root, "TutorialMessage");
    tapPrompt = engine::FindWidgetObject(root, "TapPrompt");
    swipeAnimation = engine::FindWidgetObject(root, "SwipeAnimation");
    if (engine::GameObject* skip = engine::FindWidgetObject(root, "SkipTutorialButton"))
        skipTutorialButton = skip->GetComponent<engine::UiButton>();
    inventoryHud = engine::FindWidgetObject(root, "InventoryHud");
    if (engine::GameObject* speech = engine::FindWidgetObject(root, "PersonalityMessage"))
        personalityMessage = speech->GetComponent<PersonalityMessage>();
    if (engine::GameObject* boundary = engine::FindWidgetObject(root, "HudBoundary"))
        hudBoundary = boundary->GetComponent<engine::UiRect>();
    if (engine::GameObject* strip = engine::FindWidgetObject(root, "BattleMap"))
        battleMap = strip->GetComponent<BattleMap>();
    if (engine::GameObject* bar = engine::FindWidgetObject(root, "BuildButtons"))
        buildBar = bar->GetComponent<engine::UiRect>();
    controlLost = engine::FindWidgetObject(root, "ControlLost");
    endlessDeadsDefeatScreen = engine::FindWidgetObject(root, "EndlessDeadsDefeatScreen");
    if (controlLost)
        controlLostText = engine::FindWidget<engine::UiText>(*controlLost, "ControlLostText");
    if (!selectedUnit || !tutorialMessage)
    {
        engine::LogError(
            fmt::format("The battle HUD '{}' has no 'SelectedUnit' or 'TutorialMessage' panel", root.Name()));
        isComplete = false;
    }
    return isComplete;
}

void Hud::Awake()
{
    instance = this;
    // The layout may have any of these switched on, so each one present is hidden before the
    // battle starts; the list holds null for the absent ones.
    for (engine::GameObject* screen :
         {pauseMenu ? &pauseMenu->Object() : nullptr, winScreen ? &winScreen->Object() : nullptr,
          unitUnlockedMenu, defeatScreen ? &defeatScreen->Object() : nullptr, endlessDeadsDefeatScreen,
          tapPrompt, swipeAnimation, skipTutorialButton ? &skipTutorialButton->Object() : nullptr,
          tutorialMessage, selectedUnit, controlLost,
          personalityMessage ? &personalityMessage->Object() : nullptr})
        if (screen)
            screen->SetActive(false);
    // The sets have to be found before HideUnitControls, which can only hide those it has pointers
    // to.
    FindControlSets();
    HideUnitControls();
    if (pauseMenu)
        restartButton = engine::FindWidget<engine::UiButton>(pauseMenu->Object(), "RestartButton");
    // A tournament round is not played again from its pause menu.
    if (restartButton && CampaignData::IsInTournamentMode())
        restartButton->Object().SetActive(false);

    using BuildCall = void (Hud::*)();
    // Matched by index with BUILD_ORDER and the button names: entry 2 is BuildArcher and serves
    // the button "BuildArcher".
    constexpr std::array<BuildCall, 6> BUILD_CALLS = {&Hud::BuildMiner,    &Hud::BuildRuriduzuze,
                                                      &Hud::BuildArcher,   &Hud::BuildZovuvazi,
                                                      &Hud::BuildZavazezo, &Hud::BuildGiant};
    // The lambda keeps its own copy of the member pointer, since it is called long after this
    // function has returned.
    for (std::size_t i = 0; i < BUILD_ORDER.size(); ++i)
        if (unitBuildButtons[i] && unitBuildButtons[i]->button)
            unitBuildButtons[i]->button->onClick.AddListener([this, call = BUILD_CALLS[i]]
                                                             { (this->*call)(); });
    if (attackButton)
        attackButton->onValueChanged.AddListener([this](bool isOn) { Attack(isOn); });
    if (defendButton)
        defendButton->onValueChanged.AddListener([this](bool isOn) { Defend(isOn); });
    if (garrisonButton)
        garrisonButton->onValueChanged.AddListener([this](bool isOn) { Garrison(isOn); });
    // Once a winning team is set the button does nothing, which keeps the pause menu off the
    // result screen. A HUD without a GameUI can still open the menu.
    if (pauseButton)
        pauseButton->onClick.AddListener(
            [this]
            {
                // The driver's pause call; no advert stands in front of the menu yet.
                if (pauseMenu && !(GameUI::instance && GameUI::instance->winningTeam))
                    pauseMenu->Show(true);
            });
    if (deselectButton)
        deselectButton->onClick.AddListener(
            [this]
            {
                // The player's selection lets the unit go (its controller takes over again); without
                // one (a HUD on its own) the team's choice is cleared here.
                if (UserInterface::instance)
                    UserInterface::instance->DeselectUnit();
                else if (Team* team = PlayerTeam())
                    team->SetUnitSelected(nullptr);
                HideUnitControls();
            });
    // Scroll positions are passed on only after the battle is set up; earlier changes are dropped.
    if (battlefield)
        battlefield->onValueChanged.AddListener(
            [](engine::Vec2 position)
            {
                if (GameUI::instance && GameUI::instance->isSetUp)
                    GameUI::instance->ScrollRectMove(position);
            });
}

void Hud::OnDestroy()
{
    // The same guard as in the destructor: whichever runs first clears the pointer, and the other
    // then finds nothing to do.
    if (instance == this)
        instance = nullptr;
}

void Hud::FixedUpdate()
{
    UpdateHud();
}

// ArrangeBuildButtons records the bar width it worked with, so the width test here passes once per
// change and then settles. A move from 400 to 400.3 pixels is ignored, one from 400 to 380 shares
// the bar out again.
void Hud::Update()
{
    // A screen turned round or resized gives the bar another width: the buttons share it again.
    if (buildBar && std::fabs(engine::UiRect::ScreenRectOf(buildBar->Object()).Width() - arrangedBarWidthPx) > 0.5f)
        ArrangeBuildButtons();
    // Measured in real time, so slow motion does not stretch the cue.
    if (controlLost && controlLost->IsActiveSelf() &&
        engine::Time::RealTime() - controlLostShownRealTime > CONTROL_LOST_SECONDS)
        controlLost->SetActive(false);

    // The panel of the unit under direct control comes and goes with the player's selection.
    const Unit* unit = GetBattleServices().PlayerUnit();
    // What follows runs only in the frame where the controlled unit changes.
    if (unit == shownSelectedUnit)
        return;
    // Control that ends with the unit's death is told, so the player knows why the controls went.
    // (Pooled units are never destroyed during a battle, so the old pointer still reads.)
    if (shownSelectedUnit && !unit && shownSelectedUnit->IsDead() && shownSelectedLife == shownSelectedUnit->LifeNumber())
        ShowControlLost(*shownSelectedUnit);
    shownSelectedUnit = unit;
    // Kept beside the pointer because a pooled unit can return at the same address with another
    // life. If life 3 was controlled and the object now carries life 4, the numbers differ and the
    // test above tells of no death.
    shownSelectedLife = unit ? unit->LifeNumber() : 0;
    if (selectedUnit)
        selectedUnit->SetActive(unit != nullptr);
    if (unit && selectedUnitName)
        selectedUnitName->SetKey(UnitNameKey(unit->type));
    // Taking control of a new unit ends the cue about the last one early.
    if (unit && controlLost)
        controlLost->SetActive(false);
}

void Hud::ShowControlLost(const Unit& unit)
{
    // Nothing is told once the battle is decided, when the result screens take over.
    if (!controlLost || (GameUI::instance && GameUI::instance->winningTeam))
        return;
    if (controlLostText)
    {
        // Once per fallen unit, so the texts may be built here. "Your {0} has fallen".
        const engine::Localization* texts = engine::Localization::instance;
        // Without localisation the bare key is shown, such as "unit_archer".
        const std::string name = texts ? texts->Get(UnitNameKey(unit.type)) : std::string(UnitNameKey(unit.type));
        controlLostText->SetText(texts ? texts->Format("hud_control_lost", name) : name);
    }
    controlLost->SetActive(true);
    if (auto* animator = controlLost->GetComponent<engine::UiAnimator>())
        animator->Play("Shown");
    // Starts the time that Update measures against CONTROL_LOST_SECONDS.
    controlLostShownRealTime = engine::Time::RealTime();
    PlayUiSound("Eliminate", 0.6f);
}

// The pointer is borrowed from GameUI, which keeps the team. It is null without a GameUI or a
// team, so callers check it on each use.
Team* Hud::PlayerTeam() const
{
    return GameUI::instance ? GameUI::instance->friendlyTeam.get() : nullptr;
}

void Hud::UpdateHud()
{
    const Team* team = PlayerTeam();
    if (!team)
        return;
    if (gold)
        gold->SetNumber(team->gold);
    if (population)
    {
        // "12/40", built in a fixed buffer: the read-out changes every step without allocating.
        char text[24];
        // `format_to_n` adds no terminator, and `end.size` is the length before any cut, so the
        // buffer must hold the longest text. Two 32-bit integers and the slash take at most 23 of
        // its 24 characters.
        const auto end =
            fmt::format_to_n(text, sizeof(text), "{}/{}", team->GetPopulation(), GameUI::POPULATION_LIMIT);
        population->SetText(std::string_view(text, end.size));
    }
}

void Hud::TriggerNotEnough(BattleServices::NotEnoughCue cue)
{
    // Any cue other than GOLD flashes the population read-out.
    engine::UiAnimator* animator =
        cue == BattleServices::NotEnoughCue::GOLD ? goldAnimator : populationAnimator;
    if (animator)
        animator->SetTrigger("NotEnough");
}

// Works in two passes: hide and disable every button, then bring back those for the level's unit
// types. Running it again gives the same result, and a kind listed twice does no harm. Without a
// level all the buttons stay hidden.
void Hud::UpdateHudForLockedUnits()
{
    for (HudUnitButton* button : unitBuildButtons)
    {
        if (!button)
            continue;
        if (button->button)
            button->button->SetInteractable(false);
        if (button->cancelButton)
            button->cancelButton->Object().SetActive(false);
        button->Object().SetActive(false);
    }
    const Level* level = Level::instance;
    if (!level)
        return;
    for (UnitType kind : level->friendlyTeam.unitTypes)
    {
        // A level may list kinds that have no build button; these are passed over.
        HudUnitButton* button = ButtonFor(kind);
        if (!button)
            continue;
        button->Object().SetActive(true);
        if (button->button)
            button->button->SetInteractable(true);
        if (const Unit* unitData = Unit::GetUnitData(kind))
            button->ShowCost(unitData->GetCost(true));
    }
    ArrangeBuildButtons();
}

void Hud::ShowBuildButton(UnitType kind, bool isShown)
{
    HudUnitButton* button = ButtonFor(kind);
    if (!button)
        return;
    // Set before the early return below, so a button that is already shown but was disabled can be
    // used again.
    if (button->button)
        button->button->SetInteractable(isShown);
    // With the visibility unchanged, the cost and the layout of the bar still hold.
    if (button->Object().IsActiveSelf() == isShown)
        return;
    button->Object().SetActive(isShown);
    if (isShown)
        if (const Unit* unitData = Unit::GetUnitData(kind))
            button->ShowCost(unitData->GetCost(true));
    ArrangeBuildButtons();
}

// Spreads the visible buttons over the bar. For a bar 600 points wide, six buttons get a pitch of
// 100 and a width of 94, while three keep the full pitch of 112 and width of 104. It must run
// after every change in which buttons are shown.
void Hud::ArrangeBuildButtons()
{
    int shown = 0;
    for (const HudUnitButton* button : unitBuildButtons)
        shown += button && button->Object().IsActiveSelf() ? 1 : 0;
    // The buttons share the bar's width (in design points), never wider than their best size.
    float pitch = BUILD_BUTTON_MAX_PITCH_POINTS;
    if (buildBar)
    {
        const engine::UiScreenRect bar = engine::UiRect::ScreenRectOf(buildBar->Object());
        // Recorded even when no button is shown; otherwise Update would call this again every
        // frame.
        arrangedBarWidthPx = bar.Width();
        const float pointsToPx = engine::UiRect::ScaleOf(buildBar->Object()).x;
        // The bar's width is in pixels and the pitch in design points, hence the division by the
        // scale: 1200 pixels at scale 2 are 600 points.
        if (shown > 0 && pointsToPx > 0.f)
            pitch = std::min(pitch, bar.Width() / pointsToPx / static_cast<float>(shown));
    }
    const float width = std::min(BUILD_BUTTON_MAX_WIDTH_POINTS, pitch - BUILD_BUTTON_GAP_POINTS);
    // Centred on the screen where the bar leaves room for that, else as near it as the bar allows.
    float shift = 0.f;
    if (buildBar)
    {
        const engine::UiScreenRect bar = engine::UiRect::ScreenRectOf(buildBar->Object());
        const float pointsToPx = engine::UiRect::ScaleOf(buildBar->Object()).x;
        const engine::GameObject* canvas = buildBar->Object().Parent();
        if (pointsToPx > 0.f && canvas)
        {
            const float screenCentre = engine::UiRect::ScreenRectOf(*canvas).Center().x;
            // Half of the bar's unused width, the furthest the row can move without leaving it.
            // Three buttons at pitch 112 in 600 points leave 132 to each side, so a screen centre
            // 150 points to the right moves the row by only 132.
            const float room = std::max(0.f, (bar.Width() / pointsToPx - pitch * static_cast<float>(shown)) / 2.f);
            shift = std::clamp((screenCentre - bar.Center().x) / pointsToPx, -room, room);
        }
    }
    // Counts visible buttons only, so a hidden one leaves no gap in the row.
    int index = 0;
    for (HudUnitButton* button : unitBuildButtons)
    {
        if (!button || !button->Object().IsActiveSelf())
            continue;
        if (auto* rect = button->Object().GetComponent<engine::UiRect>())
        {
            // Places the row evenly around the shift: with no shift, three buttons at pitch 112
            // stand at -112, 0 and 112, and two at -56 and 56.
            rect->anchoredPosition.x =
                shift + (static_cast<float>(index) - static_cast<float>(shown - 1) / 2.f) * pitch;
            rect->sizeDelta.x = width;
        }
        ++index;
    }
}

// Gives null for a kind outside BUILD_ORDER, so callers have to check the result.
HudUnitButton* Hud::ButtonFor(UnitType kind) const
{
    const auto it = std::find(BUILD_ORDER.begin(), BUILD_ORDER.end(), kind);
    return it == BUILD_ORDER.end() ? nullptr
                                   : unitBuildButtons[static_cast<std::size_t>(it - BUILD_ORDER.begin())];
}

void Hud::Build(UnitType kind)
{
    // Slow motion and pause take no orders: the build only goes through at normal speed.
    if (engine::Time::TimeScale() != 1.f)
        return;
    Team* team = PlayerTeam();
    if (!team)
        return;
    if (team->QueueUnit(kind))
        engine::Log(fmt::format("Queued a {} ({} gold left)",
                                engine::NameOfEnum<UnitType>(UNIT_TYPE_NAMES, kind), team->gold));
    else if (HudUnitButton* button = ButtonFor(kind))
        button->ShowRefused(); // the read-out that is short flashes too (the team's cue)
    // Heard for a refused order as well as an accepted one, but not when the method has returned
    // early.
    UnitBuildSound();
}

void Hud::BuildRuriduzuze()
{
    Build(UnitType::RURIDUZUZE);
}

void Hud::BuildMiner()
{
    Build(UnitType::MINER);
}

void Hud::BuildArcher()
{
    Build(UnitType::ARCHER);
}

void Hud::BuildZovuvazi()
{
    Build(UnitType::ZOVUVAZI);
}

void Hud::BuildGiant()
{
    Build(UnitType::GIANT);
}

void Hud::BuildZavazezo()
{
    Build(UnitType::ZAVAZEZO);
}

void Hud::UnitBuildSound()
{
    PlayUiSound("UnitCreate", 0.25f);
}

void Hud::Attack(bool isOn)
{
    // The listener also reports the toggle going off, and that is ignored, so only switching on
    // gives an order. The sound is played only if the team's own call returns true. Defend and
    // Garrison follow the same pattern.
    Team* team = PlayerTeam();
    if (isOn && team && team->Attack())
        PlayUiSound("Attack", 1.f);
}

void Hud::Defend(bool isOn)
{
    Team* team = PlayerTeam();
    if (isOn && team && team->Defend())
        PlayUiSound("Defend", 1.f);
}

void Hud::Garrison(bool isOn)
{
    Team* team = PlayerTeam();
    if (isOn && team && team->Garrison())
        PlayUiSound("ManTheFort", 1.f);
}

// Copies the team's stance to the toggles. Setting them without notifying matters: a normal change
// would reach the listeners from Awake and send the order back to the team.
void Hud::ShowStance(const Team& team)
{
    if (attackButton)
        attackButton->SetIsOnWithoutNotify(team.stance == Team::Stance::ATTACK);
    if (defendButton)
        defendButton->SetIsOnWithoutNotify(team.stance == Team::Stance::DEFEND);
    if (garrisonButton)
        garrisonButton->SetIsOnWithoutNotify(team.stance == Team::Stance::GARRISON);
}

void Hud::SetToggleInteractable(engine::UiToggle& toggle, bool isInteractable)
{
    // Skips the walk through the child graphics when nothing changes.
    if (toggle.isInteractable == isInteractable)
        return;
    toggle.isInteractable = isInteractable;
    const engine::Color tint = isInteractable ? engine::Color::White() : engine::Color{1.f, 1.f, 1.f, 0.4f};
    std::vector<engine::UiGraphic*> graphics;
    toggle.Object().GetComponentsInChildren<engine::UiGraphic>(graphics, true);
    // The tint is overwritten, not blended: enabling sets plain white, whatever tint a graphic had
    // before.
    for (engine::UiGraphic* graphic : graphics)
        graphic->tint = tint;
}

void Hud::SetInteractionsEnabled(bool isEnabled)
{
    for (engine::UiToggle* toggle : {attackButton, defendButton, garrisonButton})
        if (toggle)
            SetToggleInteractable(*toggle, isEnabled);
    // Enabling rebuilds the bar from the level's list, so a button that ShowBuildButton added
    // outside that list disappears. Disabling leaves the buttons visible and only stops them
    // reacting.
    if (isEnabled)
        UpdateHudForLockedUnits();
    else
        for (HudUnitButton* button : unitBuildButtons)
            if (button && button->button)
                button->button->SetInteractable(false);
    if (HudInventory::instance)
        HudInventory::instance->SetButtonInteraction(isEnabled);
}

void Hud::FindControlSets()
{
    // Holds the addresses of the fields so that one loop can fill them. The order has to match
    // CONTROL_SET_NAMES.
    std::array<engine::GameObject**, 5> sets = {&ruriduzuzeControls, &minerControls, &zovuvaziControls,
                                                &zavazezoControls, &archerControls};
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (!*sets[i])
            *sets[i] = engine::GameObject::Find(CONTROL_SET_NAMES[i]);
}

void Hud::ActivateUnitControls(UnitType type)
{
    // The starting choice also serves every kind without a case below. Unlike in UnitNameKey, this
    // includes variants such as ARCHER_ELITE.
    engine::GameObject* set = ruriduzuzeControls;
    switch (type)
    {
    case UnitType::ARCHER:
        set = archerControls;
        break;
    case UnitType::ZOVUVAZI:
        set = zovuvaziControls;
        break;
    case UnitType::ZAVAZEZO:
        set = zavazezoControls;
        break;
    case UnitType::MINER:
        set = minerControls;
        break;
    default:
        break;
    }
    // Has to come before the new set is shown, because it switches off all the sets and clears
    // `currentControls`.
    HideUnitControls();
    if (unitControls)
        unitControls->ActivateUnitControls(type); // the sets' own behaviours follow the shown root
    if (set)
        set->SetActive(true);
    currentControls = set;
}

void Hud::HideUnitControls()
{
    for (engine::GameObject* set :
         {ruriduzuzeControls, minerControls, zovuvaziControls, zavazezoControls, archerControls})
        if (set)
            set->SetActive(false);
    if (unitControls)
        unitControls->HideUnitControls();
    currentControls = nullptr;
}

void Hud::HideAll()
{
    // Only the direct children are switched off. The HUD's own object stays active, so `instance`
    // remains valid and a result screen can be shown afterwards.
    for (engine::GameObject* child : Object().Children())
        child->SetActive(false);
}

void Hud::ShowTutorialMessage(std::string_view key)
{
    if (!tutorialMessage)
        return;
    // The text is set before the panel appears, so the previous tip does not show.
    if (tutorialMessageText)
        tutorialMessageText->SetKey(key);
    tutorialMessage->SetActive(true);
}

void Hud::HideTutorialMessage()
{
    if (tutorialMessage)
        tutorialMessage->SetActive(false);
}

void Hud::PointTutorialArrowAt(std::string_view button)
{
    // Only "attack" and "defend" are known; any other name gives null, and the call then does
    // nothing.
    const engine::UiToggle* toggle = button == "attack"   ? attackButton
                                     : button == "defend" ? defendButton
                                                          : nullptr;
    if (!toggle || !tutorialArrow || !engine::Camera::main)
        return;
    // The toggle's place as a world point, as the tutorials give theirs.
    const engine::Vec2 at = engine::Camera::main->ScreenToWorld(toggle->ScreenRect().Center());
    tutorialArrow->PointAt({at.x, at.y, 0.f}, TIP_ARROW_DISTANCE, TIP_ARROW_SECONDS);
}
