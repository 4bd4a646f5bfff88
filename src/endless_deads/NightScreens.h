#pragma once

#include "battle/UnitType.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/core/GameObject.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine
{
class UiButton;
class UiText;
} // namespace engine
class Team;
class UnitPreview;
class WinMenu;

/// The survivors on the scroll that opens a night: one card per kind of the army (its figure and
/// "x" and how many stand), the cards of absent kinds hidden, and the gold carried over.
class EndlessDeadSurvivorsDisplay final : public engine::BehaviourOf<EndlessDeadSurvivorsDisplay>
{
public:
    /// A card's row: the kind shown, and kinds counted under it (the night's own variants).
    struct UnitShowData
    {
        UnitType type;
        std::vector<UnitType> smuggledInTypes;
    };
    /// The rows, one per card ("SurvivorCard0" ...), in order.
    static const std::vector<UnitShowData>& Rows();
    /// Design points between the centres of two cards side by side.
    static constexpr float CARD_STEP = 118.f;

    EndlessDeadSurvivorsDisplay() = default;
    /// A copy finds its own cards.
    EndlessDeadSurvivorsDisplay(const EndlessDeadSurvivorsDisplay& other);

    /// Fills the cards from `team` (each row's kind plus its smuggled kinds), hides the empty ones and
    /// centres the rest, writes `gold`, and shows the display.
    void Show(const Team& team, int gold);
    /// How many a row counts on `team`.
    static int CountOf(const UnitShowData& row, const Team& team);

private:
    struct Card
    {
        engine::GameObject* object = nullptr;
        engine::GameObject* figureSpot = nullptr;
        engine::UiText* count = nullptr;
        UnitPreview* figure = nullptr; // made the first time the card is shown
    };
    void FindPieces();
    bool hasFoundPieces = false;
    std::vector<Card> cards;
    engine::UiText* goldText = nullptr;
};

/// Zaruduz Urizu's alerts on the battle screen: when a kind of the dead first walks onto the field in
/// a run, a pulsing button with its figure comes up; a tap opens its card (`EndlessDeadsNewUnitMenuUI`).
/// Checks once a second of game time from a second after the battle starts; at most one alert per
/// check. Outside the mode it switches itself off.
class EndlessDeadAlertManager final : public engine::BehaviourOf<EndlessDeadAlertManager>
{
public:
    /// The kinds checked, in order.
    static constexpr const std::array<UnitType, 8>& unitsToCheckFor = EndlessDeadsData::ALERT_KINDS;
    /// Alert buttons on screen at once ("AlertButton0" ...).
    static constexpr std::size_t BUTTON_COUNT = 3;

    EndlessDeadAlertManager() = default;
    EndlessDeadAlertManager(const EndlessDeadAlertManager& other);

    void Start() override;
    void OnDestroy() override;

    /// Raises the alert of the first kind that qualifies, if a button is free.
    void CheckNotifications();
    /// A kind qualifies when its alert has not been shown in this run and one of the enemy team's
    /// living units of that kind stands on the battlefield (left of the enemy's wall).
    bool ShouldShowNotificationForUnit(UnitType type) const;
    /// The kind whose alert button `index` shows, or null when it is hidden.
    const UnitType* AlertOn(std::size_t index) const;

private:
    struct Alert
    {
        engine::UiButton* button = nullptr;
        engine::GameObject* figureSpot = nullptr;
        UnitPreview* figure = nullptr;
        UnitType type = UnitType::ZOMBIE;
    };
    void FindPieces();
    void OnAlertClicked(std::size_t index);
    bool hasFoundPieces = false;
    std::array<Alert, BUTTON_COUNT> alerts{};
    std::uint64_t checkId = 0;
};

/// The card that tells a newly met kind of the dead: its name, what it does, how to fight it and its
/// figure. Opening it pauses the battle; its button closes it and the battle goes on.
class EndlessDeadsNewUnitMenuUI final : public engine::BehaviourOf<EndlessDeadsNewUnitMenuUI>
{
public:
    /// A kind's row: its name (shown as it is), and the text keys of what it does and how to fight it.
    struct UnitData
    {
        UnitType type = UnitType::ZOMBIE;
        std::string_view title; ///< empty: the empty row
        std::string_view description;
        std::string_view points;
        bool IsEmpty() const { return title.empty(); }
    };
    /// The card of the running battle; null when there is none. Not owned.
    static inline EndlessDeadsNewUnitMenuUI* instance = nullptr;
    /// The rows, one per kind that has an alert.
    static const std::array<UnitData, 8>& Rows();
    /// The row of `type`, or an empty row when it has none.
    static UnitData GetNewUnitData(UnitType type);

    EndlessDeadsNewUnitMenuUI() = default;
    EndlessDeadsNewUnitMenuUI(const EndlessDeadsNewUnitMenuUI& other);

    /// Becomes `instance` (the night HUD makes it that from the start, since the card starts hidden),
    /// finds its pieces and binds its button.
    void Awake() override;
    void OnDestroy() override;

    /// Shows the card of `type` (title + "!", the texts, the figure) and pauses the battle. A kind
    /// without a row is ignored.
    void Show(UnitType type);
    /// Hides the card; the battle goes on.
    void Hide();
    bool IsShown() const;
    /// The kind on the card, or none while it is hidden.
    std::optional<UnitType> ShownType() const { return shownType; }

private:
    void FindPieces();
    bool hasFoundPieces = false;
    engine::UiText* title = nullptr;
    engine::UiText* description = nullptr;
    engine::UiText* points = nullptr;
    engine::GameObject* figureSpot = nullptr;
    UnitPreview* figure = nullptr;
    std::optional<UnitType> figureType; // the kind `figure` shows
    std::optional<UnitType> shownType;
};

/// The pieces of the battle HUD that only a Zaruduz Urizu night uses, on the HUD's root: the night
/// counter, the survivors on the opening scroll, the pause menu's save-and-quit with its refusal
/// notice, the night's defeat, and the night's lines on the win screen. Every piece is optional: a
/// HUD without them plays a night without them.
class NightHud final : public engine::BehaviourOf<NightHud>
{
public:
    /// The night HUD of the running battle, or null. Not owned.
    static inline NightHud* instance = nullptr;
    /// Puts the night's behaviours on the HUD layout `root` (before it is first active).
    static void Attach(engine::GameObject& root);

    NightHud() = default;
    NightHud(const NightHud& other);

    /// Becomes `instance`, finds the pieces and binds the pause menu's night buttons.
    void Awake() override;
    /// Hides the pieces until the night calls for them.
    void Start() override;
    void OnDestroy() override;

    /// Shows the counter "Night" `night`.
    void ShowNightCounter(int night);
    /// Titles the opening scroll "Night" `night` "Survivors" and shows the survivors of `team` and
    /// its gold in place of the level's description.
    void ShowNightBriefing(int night, const Team& team);
    /// The notice that the night can no longer be left.
    void ShowCanNotSaveAndQuit();
    /// The win screen of a night: "Night N survived!", the dead put to rest tonight and in the run; no
    /// play time and no restart.
    void FillWinScreen(WinMenu& win, int night);
    /// The night's defeat, over everything else; false when the HUD has none.
    bool ShowDefeat();

    engine::GameObject* counter = nullptr;            ///< "EndlessDeadsDay"
    engine::UiText* counterText = nullptr;            ///< "EndlessDeadsDayText"
    EndlessDeadSurvivorsDisplay* survivors = nullptr; ///< "EndlessDeadSurvivors"
    engine::GameObject* canNotSaveAndQuit = nullptr;  ///< "EndlessDeadsCanNotSaveAndQuit"
    engine::GameObject* defeat = nullptr;             ///< "EndlessDeadsDefeatScreen"
    EndlessDeadsNewUnitMenuUI* newUnitCard = nullptr; ///< "EndlessDeadsNewUnitMenu"

private:
    void FindPieces();
    bool hasFoundPieces = false;
};
