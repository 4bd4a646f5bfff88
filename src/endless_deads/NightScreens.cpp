/*
 * Fills and switches the interface of an endless night: the night counter, the briefing with its
 * survivors, alerts for enemy kinds met for the first time, the card of such a kind, and the win
 * and defeat screens. NightHud::Attach adds the components to an existing layout, where each looks
 * up its widgets by name once and does without those it lacks. A repeating check raises an alert
 * button, a click on it opens the card, and the card stops game time until it is hidden.
 * EndlessDeadsData remembers which kinds have been announced.
 */
#include "endless_deads/NightScreens.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/UnitPreview.h"
#include "control/Hud.h"
#include "control/PauseMenuUI.h"
#include "control/StartOfGameScroll.h"
#include "control/WinMenu.h"
#include "endless_deads/EndlessDeads.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

namespace
{
/// Figures drawn over the interface stand above the widgets of the cards they are on.
constexpr int FIGURE_ORDER = 50;
/// Design points the win screen's gems row moves up into the play time's empty row.
constexpr float GEMS_ROW_RISE = 40.f;

// Without a localisation instance the key itself is shown, so keys such as "Night" still read as
// plain text.
std::string Localised(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

/// The figure of `type` in `spot`, made again when the kind changes; `current` is replaced.
UnitPreview* FigureIn(engine::GameObject& spot, UnitType type, bool isEnemy, UnitPreview* current,
                      std::optional<UnitType>& currentType)
{
    // The caller must store the returned pointer: when the kind differs, the old figure's object
    // is destroyed below and the old pointer is no longer usable.
    if (current && currentType == type)
        return current;
    if (current)
        engine::GameObject::Destroy(&current->Object());
    currentType = type;
    return UnitPreview::CreateOnScreen(type, spot, isEnemy, FIGURE_ORDER);
}

bool IsNight()
{
    return Level::instance && Level::instance->GetGameType() == Level::GAME_TYPE::ENDLESS_DEADS;
}
} // namespace

// ---- survivors

const std::vector<EndlessDeadSurvivorsDisplay::UnitShowData>& EndlessDeadSurvivorsDisplay::Rows()
{
    // The night's swordsman and the spearman of the starting army are counted with their kinds.
    static const std::vector<UnitShowData> rows = {
        {UnitType::MINER, {}},    {UnitType::RURIDUZUZE, {UnitType::RURIDUZUZE_ENDLESS_DEADS}},
        {UnitType::ARCHER, {}},   {UnitType::ZOVUVAZI, {UnitType::ZOVUVAZI_DOVIREZ}},
        {UnitType::ZAVAZEZO, {}}, {UnitType::GIANT, {}},
        {UnitType::ZEZAZ, {}},
    };
    // Row i is shown on the widget named SurvivorCard{i}, so a change of order here also changes
    // which card each kind appears on.
    return rows;
}

// Only the base is copied. The widget pointers found by the original are left behind, so a copy
// does not write to another object's cards.
EndlessDeadSurvivorsDisplay::EndlessDeadSurvivorsDisplay(const EndlessDeadSurvivorsDisplay& other)
    : engine::BehaviourOf<EndlessDeadSurvivorsDisplay>(other)
{
}

// Adds the row's own kind and the kinds smuggled into it, so 3 RURIDUZUZE and 1
// RURIDUZUZE_ENDLESS_DEADS make a count of 4.
int EndlessDeadSurvivorsDisplay::CountOf(const UnitShowData& row, const Team& team)
{
    int count = team.NumberOfUnitsOfType(row.type);
    for (UnitType smuggled : row.smuggledInTypes)
        count += team.NumberOfUnitsOfType(smuggled);
    return count;
}

void EndlessDeadSurvivorsDisplay::FindPieces()
{
    if (hasFoundPieces)
        return;
    // Set before the search, so a layout with missing pieces is searched, and warned about, only
    // once.
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    for (std::size_t i = 0; i < Rows().size(); ++i)
    {
        Card card;
        // Cards are numbered from 0 without gaps: the search ends at the first missing number, and
        // later cards would not be found. This keeps card i paired with row i, and there are never
        // more cards than rows.
        card.object = engine::FindWidgetObject(root, fmt::format("SurvivorCard{}", i));
        if (!card.object)
            break;
        card.figureSpot = engine::FindWidgetObject(*card.object, "Figure");
        card.count = engine::FindWidget<engine::UiText>(*card.object, "Count");
        cards.push_back(card);
    }
    if (cards.size() < Rows().size())
        engine::LogWarning(
            fmt::format("The survivors display has {} cards for {} kinds: the last kinds are not shown",
                        cards.size(), Rows().size()));
    goldText = engine::FindWidget<engine::UiText>(root, "SurvivorGoldText");
}

void EndlessDeadSurvivorsDisplay::Show(const Team& team, int gold)
{
    FindPieces();
    Object().SetActive(true);
    // The number of visible cards has to be known before any is placed, because the row is centred
    // on it. Hence the separate counting pass.
    int shown = 0;
    for (std::size_t i = 0; i < cards.size(); ++i)
        shown += CountOf(Rows()[i], team) > 0 ? 1 : 0;
    int place = 0;
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        Card& card = cards[i];
        const int count = CountOf(Rows()[i], team);
        card.object->SetActive(count > 0);
        if (count == 0)
            continue;
        // Visible cards close up around the centre, with place counting only those shown. Three
        // cards stand at −1, 0 and 1 times CARD_STEP, two at −0.5 and 0.5.
        if (auto* rect = card.object->GetComponent<engine::UiRect>())
            rect->anchoredPosition.x =
                (static_cast<float>(place) - static_cast<float>(shown - 1) / 2.f) * CARD_STEP;
        ++place;
        if (card.count)
            card.count->SetText(fmt::format("x{}", count));
        // A card's kind never changes, so its figure is made the first time the card is needed and
        // kept. The local kind only satisfies FigureIn and is then dropped.
        if (card.figureSpot && !card.figure)
        {
            std::optional<UnitType> kind;
            card.figure = FigureIn(*card.figureSpot, Rows()[i].type, false, nullptr, kind);
        }
    }
    if (goldText)
        goldText->SetNumber(gold);
}

// ---- alerts

EndlessDeadAlertManager::EndlessDeadAlertManager(const EndlessDeadAlertManager& other)
    : engine::BehaviourOf<EndlessDeadAlertManager>(other)
{
}

void EndlessDeadAlertManager::FindPieces()
{
    if (hasFoundPieces)
        return;
    // The search must not run twice, since each run would add another click listener to every
    // button.
    hasFoundPieces = true;
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i)
    {
        Alert& alert = alerts[i];
        alert.button = engine::FindWidget<engine::UiButton>(Object(), fmt::format("AlertButton{}", i));
        if (!alert.button)
            continue;
        alert.figureSpot = engine::FindWidgetObject(alert.button->Object(), "Figure");
        // The slot number is captured by value, so each button reports its own alert after the
        // loop has ended.
        alert.button->onClick.AddListener([this, i] { OnAlertClicked(i); });
        alert.button->Object().SetActive(false);
    }
}

void EndlessDeadAlertManager::Start()
{
    FindPieces();
    // Game time: the checks begin a second into the battle, not during the opening scroll.
    checkId = engine::Scheduler::InvokeRepeating(&Object(), 1.f, 1.f, [this] { CheckNotifications(); });
}

void EndlessDeadAlertManager::OnDestroy()
{
    // The scheduled callback holds this object's pointer, so it is cancelled before the object
    // goes. An id of 0 means that nothing is scheduled.
    if (checkId != 0)
        engine::Scheduler::Cancel(checkId);
    checkId = 0;
}

// A kind is due for an alert when it has not been announced in this run and a living unit of it
// stands at a smaller x than the enemy wall. With the wall at x = 50, a unit at 49 counts and one
// at 50 does not. Without a battle or an enemy wall the answer is no.
bool EndlessDeadAlertManager::ShouldShowNotificationForUnit(UnitType type) const
{
    if (EndlessDeadsData::HasShownAlert(type))
        return false;
    const GameUI* driver = GameUI::instance;
    const Team* dead = driver ? driver->enemyTeam.get() : nullptr;
    if (!dead || !dead->wall)
        return false;
    const float wallX = dead->wall->GetTransform().Position().x;
    for (const Unit* unit : dead->units)
        if (unit->type == type && !unit->IsDead() && unit->Position().x < wallX)
            return true;
    return false;
}

// The kind on a raised button, or null when the slot's button is missing or hidden. The pointer
// leads into the slot itself, so it shows a new kind once the slot is used again. The index must
// be below BUTTON_COUNT.
const UnitType* EndlessDeadAlertManager::AlertOn(std::size_t index) const
{
    const Alert& alert = alerts[index];
    return alert.button && alert.button->Object().IsActiveSelf() ? &alert.type : nullptr;
}

// Raises at most one alert per run, in the first free slot and for the first due kind in
// unitsToCheckFor. Two kinds that come out together are therefore announced one check apart.
void EndlessDeadAlertManager::CheckNotifications()
{
    if (!IsNight())
    {
        // Another mode's battle: the alerts switch themselves off.
        engine::Scheduler::Cancel(checkId);
        checkId = 0;
        Object().SetActive(false);
        return;
    }
    for (UnitType type : unitsToCheckFor)
    {
        if (!ShouldShowNotificationForUnit(type))
            continue;
        for (std::size_t i = 0; i < BUTTON_COUNT; ++i)
        {
            Alert& alert = alerts[i];
            if (!alert.button || alert.button->Object().IsActiveSelf())
                continue;
            alert.type = type;
            alert.button->Object().SetActive(true);
            if (alert.figureSpot)
            {
                // The slot stores no separate kind for its figure, so it is read back from the
                // figure. A slot reused for the same kind keeps the figure it has.
                std::optional<UnitType> shown;
                if (alert.figure)
                    shown = alert.figure->type;
                alert.figure = FigureIn(*alert.figureSpot, type, true, alert.figure, shown);
            }
            // Marked only after a button is up. A kind that found every slot taken stays unmarked
            // and is tried again.
            EndlessDeadsData::SetShownAlert(type, true);
            engine::Log(fmt::format("Zaruduz Urizu: {} met for the first time in this run",
                                    engine::NameOfEnum<UnitType>(UNIT_TYPE_NAMES, type)));
            return;
        }
        return; // every button is up: the alert waits for the next check
    }
}

// Hiding the button frees the slot for the next check. The slot's kind is left in place, as the
// card is opened from it just afterwards.
void EndlessDeadAlertManager::OnAlertClicked(std::size_t index)
{
    Alert& alert = alerts[index];
    if (alert.button)
        alert.button->Object().SetActive(false);
    if (EndlessDeadsNewUnitMenuUI::instance)
        EndlessDeadsNewUnitMenuUI::instance->Show(alert.type);
}

// ---- the card of a kind

const std::array<EndlessDeadsNewUnitMenuUI::UnitData, 8>& EndlessDeadsNewUnitMenuUI::Rows()
{
    // Titles are shown as written here, while the last two columns are localisation keys that Show
    // looks up.
    static constexpr std::array<UnitData, 8> rows = {{
        {UnitType::ZOMBIE, "Zombie", "deads_info_zombie", "deads_points_zombie"},
        {UnitType::ZOMBIE_RISER, "Riser", "deads_info_riser", "deads_points_riser"},
        {UnitType::ZOMBIE_THROWER, "Thrower", "deads_info_thrower", "deads_points_thrower"},
        {UnitType::ZOMBIE_RUNNER, "Runner", "deads_info_runner", "deads_points_runner"},
        {UnitType::ZOMBIE_TANK, "Tank", "deads_info_tank", "deads_points_tank"},
        {UnitType::ZOMBIE_ZAD, "Zad", "deads_info_zad", "deads_points_zad"},
        {UnitType::ZOMBIE_LEADER, "Leader", "deads_info_leader", "deads_points_leader"},
        {UnitType::ZOMBIE_TANK_LEADER, "Tank Leader", "deads_info_tank_leader", "deads_points_tank_leader"},
    }};
    return rows;
}

// A kind without a row yields a default row, which Show tests with IsEmpty before it touches
// anything.
EndlessDeadsNewUnitMenuUI::UnitData EndlessDeadsNewUnitMenuUI::GetNewUnitData(UnitType type)
{
    for (const UnitData& row : Rows())
        if (row.type == type)
            return row;
    return {};
}

// Copies the base alone, so the widgets and the figure of the original stay with the original.
EndlessDeadsNewUnitMenuUI::EndlessDeadsNewUnitMenuUI(const EndlessDeadsNewUnitMenuUI& other)
    : engine::BehaviourOf<EndlessDeadsNewUnitMenuUI>(other)
{
}

// Called from both Awake and Show, because a card that starts hidden can be shown before it has
// woken. The flag keeps the close button from getting a second listener.
void EndlessDeadsNewUnitMenuUI::FindPieces()
{
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    title = engine::FindWidget<engine::UiText>(root, "CardTitle");
    description = engine::FindWidget<engine::UiText>(root, "CardDescription");
    points = engine::FindWidget<engine::UiText>(root, "CardPoints");
    figureSpot = engine::FindWidgetObject(root, "CardFigure");
    if (auto* close = engine::FindWidget<engine::UiButton>(root, "CardCloseButton"))
        close->onClick.AddListener([this] { Hide(); });
}

void EndlessDeadsNewUnitMenuUI::Awake()
{
    instance = this;
    FindPieces();
}

void EndlessDeadsNewUnitMenuUI::OnDestroy()
{
    // Another card may have become the instance since, and it must not be cleared by this one's
    // end.
    if (instance == this)
        instance = nullptr;
}

// Opens the card for a kind and stops game time while it is read. A kind without a row returns
// first, so time is never stopped with no card to close. When a card is already open, its texts
// and figure are simply replaced.
void EndlessDeadsNewUnitMenuUI::Show(UnitType type)
{
    const UnitData row = GetNewUnitData(type);
    if (row.IsEmpty())
        return;
    FindPieces();
    if (title)
        title->SetText(fmt::format("{}!", row.title));
    if (description)
        description->SetText(Localised(row.description));
    if (points)
        points->SetText(Localised(row.points));
    shownType = type;
    Object().SetActive(true);
    if (figureSpot)
        figure = FigureIn(*figureSpot, type, true, figure, figureType);
    engine::Time::SetTimeScale(0.f);
    engine::Log(fmt::format("The card of the {} is shown", row.title));
}

// The counterpart of a successful Show: besides hiding the card it sets the time scale to 1,
// without which the battle would stay frozen. Hiding the object in some other way skips that step.
void EndlessDeadsNewUnitMenuUI::Hide()
{
    shownType.reset();
    Object().SetActive(false);
    engine::Time::SetTimeScale(1.f);
}

bool EndlessDeadsNewUnitMenuUI::IsShown() const
{
    return Object().IsActiveInHierarchy();
}

// ---- the night's pieces of the HUD

void NightHud::Attach(engine::GameObject& root)
{
    // NightHud's single search asks for the survivors display and the card by component, so both
    // must have been added below before that search runs. A piece missing from the layout just
    // gets no component.
    root.AddComponent<NightHud>();
    if (engine::GameObject* alerts = engine::FindWidgetObject(root, "EndlessDeadAlerts"))
        alerts->AddComponent<EndlessDeadAlertManager>();
    if (engine::GameObject* card = engine::FindWidgetObject(root, "EndlessDeadsNewUnitMenu"))
        card->AddComponent<EndlessDeadsNewUnitMenuUI>();
    if (engine::GameObject* survivors = engine::FindWidgetObject(root, "EndlessDeadSurvivors"))
        survivors->AddComponent<EndlessDeadSurvivorsDisplay>();
}

NightHud::NightHud(const NightHud& other) : engine::BehaviourOf<NightHud>(other) {}

void NightHud::FindPieces()
{
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    counter = engine::FindWidgetObject(root, "EndlessDeadsDay");
    // The text is sought inside the counter, so a layout without the counter leaves both pointers
    // null.
    if (counter)
        counterText = engine::FindWidget<engine::UiText>(*counter, "EndlessDeadsDayText");
    if (engine::GameObject* display = engine::FindWidgetObject(root, "EndlessDeadSurvivors"))
        survivors = display->GetComponent<EndlessDeadSurvivorsDisplay>();
    if (engine::GameObject* card = engine::FindWidgetObject(root, "EndlessDeadsNewUnitMenu"))
        newUnitCard = card->GetComponent<EndlessDeadsNewUnitMenuUI>();
    canNotSaveAndQuit = engine::FindWidgetObject(root, "EndlessDeadsCanNotSaveAndQuit");
    defeat = engine::FindWidgetObject(root, "EndlessDeadsDefeatScreen");
}

void NightHud::Awake()
{
    instance = this;
    FindPieces();
    // The card starts hidden, so it would not wake before it is first shown: it is the battle's card
    // from the start.
    if (newUnitCard)
        EndlessDeadsNewUnitMenuUI::instance = newUnitCard;
    const engine::GameObject& root = Object();
    if (auto* resume = engine::FindWidget<engine::UiButton>(root, "EndlessResumeButton"))
        resume->onClick.AddListener(
            []
            {
                // The pause menu is looked up at the click rather than when the listener is added,
                // since the HUD may not have set it yet at this point.
                if (Hud::instance && Hud::instance->pauseMenu)
                    Hud::instance->pauseMenu->Show(false);
            });
    if (auto* saveAndQuit = engine::FindWidget<engine::UiButton>(root, "SaveAndQuitButton"))
        saveAndQuit->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->SaveAndQuitForEndlessDeads();
            });
    // The listener uses the pointer without a test, which holds because it is added only when the
    // notice was found.
    if (canNotSaveAndQuit)
        if (auto* ok = engine::FindWidget<engine::UiButton>(*canNotSaveAndQuit, "NoticeOkButton"))
            ok->onClick.AddListener([this] { canNotSaveAndQuit->SetActive(false); });
}

void NightHud::Start()
{
    // Hidden only now, once the whole HUD has woken: pieces wake in the layout's order, and that
    // order is the order they are drawn in, so the counter stays under the screens that come later.
    for (engine::GameObject* piece :
         {counter, survivors ? &survivors->Object() : nullptr, canNotSaveAndQuit, defeat})
        if (piece)
            piece->SetActive(false);
}

void NightHud::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
    // Awake made this card the instance on the card's behalf, so it is withdrawn here too, unless
    // another card has taken its place.
    if (newUnitCard && EndlessDeadsNewUnitMenuUI::instance == newUnitCard)
        EndlessDeadsNewUnitMenuUI::instance = nullptr;
}

// With no localisation, night 3 reads "Night 3". The counter was hidden in Start and appears only
// through this call.
void NightHud::ShowNightCounter(int night)
{
    if (!counter)
        return;
    if (counterText)
        counterText->SetText(fmt::format("{} {}", Localised("Night"), night));
    counter->SetActive(true);
}

// Turns the opening scroll into the night's briefing, so the scroll must already exist; without it
// nothing happens, not even the HUD update. If the survivors display is missing, the title still
// changes and the story text stays visible.
void NightHud::ShowNightBriefing(int night, const Team& team)
{
    StartOfGameScroll* scroll = Hud::instance ? Hud::instance->startOfGameScroll : nullptr;
    if (!scroll)
        return;
    if (scroll->title)
        scroll->title->SetText(fmt::format("{} {} {}", Localised("Night"), night, Localised("Survivors")));
    // The read-outs count the army and gold the night brought back, not the level's start.
    Hud::instance->UpdateHud();
    if (!survivors)
        return;
    // The survivors take the place of the story, which the intro has told.
    if (scroll->description)
        scroll->description->Object().SetActive(false);
    survivors->Show(team, team.gold);
}

void NightHud::ShowCanNotSaveAndQuit()
{
    engine::Log("Zaruduz Urizu: too late to leave the night");
    if (canNotSaveAndQuit)
        canNotSaveAndQuit->SetActive(true);
}

// Rewrites an ordinary win screen for a night. It should run once per screen: the gems row is
// shifted relative to where it stands, so a second call would move it another 40 points.
void NightHud::FillWinScreen(WinMenu& win, int night)
{
    // The night's own result: how long the run has lasted and how many were put to rest; a night is
    // never played again, so there is no restart, and its length is the clock's.
    if (win.titleText)
        win.titleText->SetText(engine::Localization::instance
                                   ? engine::Localization::instance->Format("deads_night_survived", night)
                                   : fmt::format("Night {} survived!", night));
    const int total = EndlessDeadsData::_zombiesKilled;
    // The run's total less the count noted before this night: 57 in all with 40 before gives 17
    // tonight. The earlier count must therefore be set before the first kill of the night.
    const int tonight = total - EndlessDeads::zombiesKilledBefore;
    if (win.winMessageText)
        win.winMessageText->SetText(fmt::format("{} {}\n{} {}", tonight, Localised("deads_killed_this_night"),
                                                total, Localised("deads_killed_total")));
    for (std::string_view name : {"TimeLabel", "TimeText"})
        if (engine::GameObject* piece = engine::FindWidgetObject(win.Object(), name))
            piece->SetActive(false);
    // The gems take the play time's row.
    for (std::string_view name : {"GemsLabel", "GemIcon", "GemsText"})
        if (engine::GameObject* piece = engine::FindWidgetObject(win.Object(), name))
            if (auto* rect = piece->GetComponent<engine::UiRect>())
                rect->anchoredPosition.y -= GEMS_ROW_RISE;
    if (win.restartButton)
        win.restartButton->Object().SetActive(false);
    // With the restart button gone, the remaining button moves to x = 0, directly on its anchor.
    if (win.continueButton)
        if (auto* rect = win.continueButton->Object().GetComponent<engine::UiRect>())
            rect->anchoredPosition.x = 0.f;
}

// Returns false when the layout has no defeat screen, so the caller can tell that nothing was
// shown.
bool NightHud::ShowDefeat()
{
    if (!defeat)
        return false;
    defeat->SetActive(true);
    return true;
}
