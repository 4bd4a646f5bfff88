#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <array>
#include <string_view>

namespace engine
{
class UiAnimator;
class UiButton;
class UiScrollView;
class UiText;
} // namespace engine
class TournamentMenu;

/// One place of the ladder: the entrant's picture, name and (for the player) star, and the animations
/// of the ladder ("Highlight", "Eliminated", "Progress", "ToBeRevealed", "AlreadyEliminated").
class TournamentCard final : public engine::BehaviourOf<TournamentCard>
{
public:
    /// Finds the pieces ("ProfileImage", "Star", "Name") and the animator.
    void Awake() override;
    /// Plays one of the ladder's animations.
    void Play(std::string_view trigger);

    engine::GameObject* profileImage = nullptr; ///< holds the entrant's picture
    engine::GameObject* star = nullptr;         ///< marks the player
    engine::UiText* nameText = nullptr;
    engine::UiAnimator* animator = nullptr;
    bool hasPicture = false; ///< a picture is shown
};

/// The ladder panel: a bracket of 31 cards (the champion in the middle, the finalists beside it, the
/// semi-finalists, quarter-finalists and the sixteen entrants of the first round toward the edges, one
/// half on each side) in a view that scrolls sideways, and the panel of the round to play (round,
/// map, opponent and the play button).
///
/// When shown it fills the cards from the ladder (later rounds stay blank), selects the tournament's
/// save slot, eases the view to the player's match and plays the round's animations on real time:
/// the previous opponent eliminated and the player progressing, then both of this round highlighted.
class TournamentLadder final : public engine::BehaviourOf<TournamentLadder>
{
public:
    static constexpr int CARD_COUNT = 31;
    /// Design points between the bracket's columns and the first round's rows.
    static constexpr float COLUMN_PITCH = 112.f;
    static constexpr float ROW_PITCH = 78.f;
    /// Real seconds the view steers itself after opening (the player's drags are ignored meanwhile).
    static constexpr float LOCKED_SECONDS = 4.f;

    /// Finds the panel's pieces.
    void Awake() override;
    /// Makes the 31 cards and the bracket's lines from the card template, then shows the ladder.
    void Start() override;
    /// Fills the ladder and starts the round's animations (see the class comment).
    void OnEnable() override;
    /// Steers the view toward the player's match (real time).
    void Update() override;

    /// Walks the ladder lists and gives every entry its card: name, picture, star and animation.
    void FillTournamentLadder();
    /// Starts the current round ("Armory" first when its map gives points, else "Game"); nothing
    /// without an opponent.
    void PlayNextRound();
    /// When the tournament is won: the crown is granted and the hub shows the win.
    void ContinueIfTournamentFinished();
    /// A new ladder (`TournamentData::Reset`), filled again.
    void Reset();
    /// Moves the view `rate` (0..1) of the way toward the player's match.
    void MoveScreenToPlayer(float rate);

    /// The card at ladder list `list` (0 the champion ... 4 the first round), entry `entry`.
    TournamentCard* CardAt(int list, int entry) const;
    /// The centre of card `index` in the ladder's content, design points (y down).
    static engine::Vec2 CardCentre(int index);

    // the pieces (not owned)
    TournamentMenu* tournamentMenu = nullptr;
    engine::UiScrollView* scrollRect = nullptr;
    engine::GameObject* gameLadderTransform = nullptr; ///< the content that moves inside the view
    engine::UiText* roundTitle = nullptr;
    engine::UiText* levelTitle = nullptr;
    engine::UiText* levelDescription = nullptr;
    engine::UiText* opponentName = nullptr;
    engine::UiText* continueText = nullptr;
    engine::GameObject* opponentProfileImage = nullptr;
    engine::GameObject* opponentPanel = nullptr;
    engine::UiButton* playButton = nullptr;
    std::array<TournamentCard*, CARD_COUNT> cards{};
    // found while filling
    TournamentCard* playerCard = nullptr;
    TournamentCard* opponentCard = nullptr;
    TournamentCard* winnerCard = nullptr;
    TournamentCard* previousRoundCard = nullptr;
    TournamentCard* previousRoundOpponentCard = nullptr;
    // scrolling, real time
    float boundingBoxOfLadder = 0.f; ///< the content's width, design points
    double lastDragTime = -1e9;
    bool isDragging = false;
    double timeSinceScreenOpened = 0.0;

private:
    void BuildCards();
    float FocusX() const;
    double openedAt = 0.0;
};
