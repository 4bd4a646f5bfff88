/*
 * Draws the tournament bracket as a scrolling tree of cards and lines, and starts the next battle
 * or collects the win from it. Start builds the cards once. After that, each showing refills them
 * from TournamentData's tree and tier, picks out the cards of the current and the previous round,
 * and schedules their animations. Those picked cards are the state shared between filling, the
 * delayed callbacks and the scrolling, so a fill must come before either of the others. Update
 * then steers the view towards the player's card unless the user is dragging.
 */
#include "tournament/TournamentLadder.h"

#include "battle/GameUI.h"
#include "campaign/CampaignData.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/ScreenKit.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentMenu.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The bracket, in the ladder content's design points (y down): the champion's card in the middle
// column, the finalists one column to each side, and so on out to the first round's sixteen at the
// two edges, eight a side. Ladder list L (0 the champion ... 4 the first round) holds 2^L entries;
// the first half of a list stands on the left, the second on the right. Entry k of a half stands at
// row (k + 1/2) of 2^(L-1) rows spread over the first round's eight, so every card sits level with
// the middle of the two it came from.

namespace
{
constexpr int ROUNDS = TournamentData::NUM_ROUNDS;
constexpr float CARD_WIDTH = 84.f;
constexpr float EDGE = 24.f; // space left of the first column and right of the last
constexpr float TOP = 12.f;  // the first row's top in the content
constexpr float LINE_WIDTH = 3.f;
const engine::Color LINE_COLOR = engine::Color::FromRgba8(0xe8, 0xc3, 0x6a, 0x80);

// The lists lie one after another in a flat card array. The lists before this one hold 1 + 2 + ...
// = 2^list - 1 cards, so lists 0 to 4 start at 0, 1, 3, 7 and 15.
int FirstCardOfList(int list)
{
    return (1 << list) - 1;
}

// A thin bar of the bracket from (x0, y0) to (x1, y1), horizontal or vertical.
void AddLine(engine::GameObject& parent, float x0, float y0, float x1, float y1)
{
    engine::GameObject* line = engine::GameObject::Create("Line", &parent);
    auto* rect = line->AddComponent<engine::UiRect>();
    rect->anchorMin = rect->anchorMax = {0.f, 0.f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {(x0 + x1) / 2.f, (y0 + y1) / 2.f};
    // One of the two extents is zero for a straight bar, and the minimum gives it its thickness:
    // (100, 50) to (200, 50) becomes a 100 by 3 bar centred on (150, 50).
    rect->sizeDelta = {std::max(LINE_WIDTH, std::fabs(x1 - x0)), std::max(LINE_WIDTH, std::fabs(y1 - y0))};
    auto* image = line->AddComponent<engine::UiImage>();
    image->color = LINE_COLOR;
    image->isRaycastTarget = false;
}
} // namespace

// ---- TournamentCard

void TournamentCard::Awake()
{
    profileImage = engine::FindWidgetObject(Object(), "ProfileImage");
    star = engine::FindWidgetObject(Object(), "Star");
    if (engine::GameObject* name = engine::FindWidgetObject(Object(), "Name"))
        nameText = name->GetComponent<engine::UiText>();
    animator = Object().GetComponent<engine::UiAnimator>();
}

// A card without an animator ignores the trigger, so callers need to check only the card itself.
void TournamentCard::Play(std::string_view trigger)
{
    if (animator)
        animator->SetTrigger(trigger);
}

// ---- TournamentLadder: the cards

engine::Vec2 TournamentLadder::CardCentre(int index)
{
    int list = 0;
    while (list + 1 < ROUNDS && index >= FirstCardOfList(list + 1))
        ++list;
    const int entry = index - FirstCardOfList(list);
    const float middleX = EDGE + CARD_WIDTH / 2.f + (ROUNDS - 1) * COLUMN_PITCH;
    const float middleY = TOP + 4.f * ROW_PITCH;
    // Has to leave before the half is worked out: list 0 has no halves, and `list - 1` would be a
    // negative shift. Both finalists come out at middleY, so the champion is lifted one row clear
    // of them.
    if (list == 0)
        return {middleX, middleY - ROW_PITCH}; // the champion stands above the final's line
    const int half = 1 << (list - 1);
    const bool isLeft = entry < half;
    const int k = isLeft ? entry : entry - half;
    const float spacing = ROW_PITCH * static_cast<float>(1 << (ROUNDS - 1 - list));
    return {middleX + (isLeft ? -1.f : 1.f) * static_cast<float>(list) * COLUMN_PITCH,
            TOP + (static_cast<float>(k) + 0.5f) * spacing};
}

// The bounds test is on the card array as a whole, not on the list, so `entry` must be below
// 2^list to reach its own card. The result is also null while the cards have not been built.
TournamentCard* TournamentLadder::CardAt(int list, int entry) const
{
    const int index = FirstCardOfList(list) + entry;
    return index >= 0 && index < CARD_COUNT ? cards[static_cast<std::size_t>(index)] : nullptr;
}

// Looks up the widgets by name and keeps null for one that is not there; the later code tests each
// before use, so a layout may leave some out.
void TournamentLadder::Awake()
{
    const engine::GameObject& root = Object();
    if (engine::GameObject* view = engine::FindWidgetObject(root, "LadderView"))
        scrollRect = view->GetComponent<engine::UiScrollView>();
    gameLadderTransform = engine::FindWidgetObject(root, "Ladder");
    auto text = [&root](std::string_view name) -> engine::UiText*
    {
        engine::GameObject* object = engine::FindWidgetObject(root, name);
        return object ? object->GetComponent<engine::UiText>() : nullptr;
    };
    roundTitle = text("RoundTitle");
    levelTitle = text("LevelTitle");
    levelDescription = text("LevelDescription");
    opponentName = text("OpponentName");
    continueText = text("ContinueText");
    opponentProfileImage = engine::FindWidgetObject(root, "OpponentProfileImage");
    opponentPanel = engine::FindWidgetObject(root, "OpponentPanel");
    // The handler reaches the ladder through the menu's instance when pressed, rather than holding
    // on to this object. It also asks only then whether the tournament is won, so one button
    // serves both for playing on and for collecting the crown.
    playButton = ScreenKit::BindButton(root, "PlayButton",
                                       []
                                       {
                                           if (TournamentMenu::instance && TournamentMenu::instance->ladder)
                                           {
                                               TournamentLadder& ladder = *TournamentMenu::instance->ladder;
                                               if (TournamentData::HasWonTournament())
                                                   ladder.ContinueIfTournamentFinished();
                                               else
                                                   ladder.PlayNextRound();
                                           }
                                       });
}

void TournamentLadder::Start()
{
    // Made here, once the panel's own widgets are awake: what is made later draws over them.
    BuildCards();
    // The enable that came before the cards existed returned without filling anything, so the
    // first fill and its animations are started by hand here.
    OnEnable();
}

// Builds lines and cards from the index alone, without looking at the tournament. The same objects
// therefore serve any later ladder, and a new tournament needs only a refill.
void TournamentLadder::BuildCards()
{
    engine::GameObject* cardTemplate = engine::FindWidgetObject(Object(), "CardTemplate");
    if (!gameLadderTransform || !cardTemplate)
    {
        engine::LogError("The tournament ladder lacks its 'Ladder' content or its 'CardTemplate'");
        return;
    }
    // The bracket's lines first, so the cards draw over them: from each card to the middle between its
    // column and the next one in, up or down to its winner's row, and on to the winner.
    for (int index = 1; index < CARD_COUNT; ++index)
    {
        int list = 0;
        while (list + 1 < ROUNDS && index >= FirstCardOfList(list + 1))
            ++list;
        const int entry = index - FirstCardOfList(list);
        const int winner = list == 1 ? 0 : FirstCardOfList(list - 1) + entry / 2;
        const engine::Vec2 from = CardCentre(index);
        const engine::Vec2 to = CardCentre(winner);
        // The two finalists share a row, so there is no elbow between the columns: the bar runs to
        // the middle column and then one row up to the champion.
        if (list == 1)
        {
            AddLine(*gameLadderTransform, from.x, from.y, to.x, from.y); // the final
            AddLine(*gameLadderTransform, to.x, from.y, to.x, to.y);
            continue;
        }
        const float elbowX = (from.x + to.x) / 2.f;
        AddLine(*gameLadderTransform, from.x, from.y, elbowX, from.y);
        AddLine(*gameLadderTransform, elbowX, from.y, elbowX, to.y);
        AddLine(*gameLadderTransform, elbowX, to.y, to.x, to.y);
    }
    for (int index = 0; index < CARD_COUNT; ++index)
    {
        engine::GameObject* copy = engine::GameObject::Instantiate(*cardTemplate, gameLadderTransform);
        copy->SetName(fmt::format("Card{}", index));
        if (auto* rect = copy->GetComponent<engine::UiRect>())
        {
            rect->anchorMin = rect->anchorMax = {0.f, 0.f};
            rect->pivot = {0.5f, 0.5f};
            rect->anchoredPosition = CardCentre(index);
        }
        if (index == 0)
            copy->GetTransform().SetLocalScale({1.25f, 1.25f, 1.f});
        // The position in `cards` must stay the card's bracket index: CardAt reads by it, and
        // FocusX recovers a card's place from it.
        cards[static_cast<std::size_t>(index)] = copy->AddComponent<TournamentCard>();
        copy->SetActive(true);
    }
    // Two edges, one card and eight column pitches. Half of this is CardCentre's middleX, which
    // keeps the champion in the centre of the content.
    boundingBoxOfLadder = 2.f * EDGE + CARD_WIDTH + 2.f * (ROUNDS - 1) * COLUMN_PITCH;
    if (auto* rect = gameLadderTransform->GetComponent<engine::UiRect>())
        rect->sizeDelta.x = boundingBoxOfLadder;
    if (scrollRect)
        scrollRect->contentWidth = boundingBoxOfLadder;
}

// ---- filling

void TournamentLadder::FillTournamentLadder()
{
    // The loop takes the first match only while a pointer is null, so one left from an earlier
    // fill would block the new choice.
    playerCard = opponentCard = winnerCard = previousRoundCard = previousRoundOpponentCard = nullptr;
    TournamentMenu* menu = tournamentMenu;
    const auto opponent = TournamentData::GetOpponent(0);
    const auto previousOpponent = TournamentData::GetOpponent(1);
    const int tier = TournamentData::tier;
    const bool isFirstRound = TournamentData::NUM_ROUNDS == tier + 1;
    const bool isWon = TournamentData::HasWonTournament();
    const auto& tree = TournamentData::tournamentTree;
    for (int list = 0; list < static_cast<int>(tree.size()) && list < ROUNDS; ++list)
    {
        const std::vector<Personality::Type>& entries = tree[static_cast<std::size_t>(list)];
        for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry)
        {
            TournamentCard* card = CardAt(list, entry);
            if (!card)
                continue;
            const Personality::Type type = entries[static_cast<std::size_t>(entry)];
            // Cards are kept between fills, so the star and the animation go back to neutral
            // before this fill sets them again.
            if (card->star)
                card->star->SetActive(false);
            card->Play("Idle");
            if (list < tier)
            {
                // A later round, still to be played: an empty place.
                if (card->nameText)
                    card->nameText->SetText("");
                if (card->profileImage)
                    for (engine::GameObject* child : card->profileImage->Children())
                        engine::GameObject::Destroy(child);
                card->hasPicture = false;
                if (engine::GameObject* unknown = engine::FindWidgetObject(card->Object(), "Unknown"))
                    unknown->SetActive(true);
                continue;
            }
            if (engine::GameObject* unknown = engine::FindWidgetObject(card->Object(), "Unknown"))
                unknown->SetActive(false);
            const auto personality = TournamentData::GetPersonality(type);
            // A type without a template still gets a label, its type name.
            if (card->nameText)
                card->nameText->SetText(personality ? personality->name
                                                    : std::string(Personality::TypeName(type)));
            const bool isPlayer = type == Personality::Type::PLAYER;
            // The player's card shows the chosen avatar.
            const std::string picture = isPlayer ? TournamentData::avatar : Personality::PictureName(type);
            card->hasPicture = menu && card->profileImage && menu->ShowPicture(*card->profileImage, picture);

            if (list == tier)
            {
                if (isPlayer && !playerCard)
                {
                    playerCard = card;
                    if (card->star)
                        card->star->SetActive(true);
                    // After the first round the current pair waits in this state until OnEnable's
                    // delayed "Highlight". In the first round there is no previous result to show
                    // beforehand, so the cards stay idle.
                    if (!isFirstRound)
                        card->Play("ToBeRevealed");
                }
                else if (opponent && type == opponent->type && !opponentCard)
                {
                    opponentCard = card;
                    if (!isFirstRound)
                        card->Play("ToBeRevealed");
                }
                if (list == 0)
                    winnerCard = card;
            }
            if (list > tier)
            {
                // Lists are walked upwards, so the first match past `tier` lies in list tier + 1,
                // the round just played, when the type stands there. In the first round no list
                // lies past tier 4, and both previous-round pointers stay null.
                if (previousOpponent && type == previousOpponent->type && !previousRoundOpponentCard)
                    previousRoundOpponentCard = card;
                if (isPlayer && !previousRoundCard)
                    previousRoundCard = card;
                // An entrant of a played round whose type is absent from the current list has been
                // knocked out. At tier 3 this marks the types in list 4 that are not among the
                // quarter-finalists. The range test on `tier` guards the index into the tree, as
                // tier can be -1 or 5.
                if (!isWon && list > 0 && tier >= 0 && tier < static_cast<int>(tree.size()))
                {
                    const auto& current = tree[static_cast<std::size_t>(tier)];
                    if (std::find(current.begin(), current.end(), type) == current.end())
                        card->Play("AlreadyEliminated");
                }
            }
            // The player's card stands a little raised and larger.
            if (card->hasPicture && card->profileImage)
            {
                card->profileImage->GetTransform().SetLocalPosition({0.f, isPlayer ? -3.2f : 0.f, 0.f});
                const float scale = isPlayer ? 1.1f : 1.f;
                card->profileImage->GetTransform().SetLocalScale({scale, scale, 1.f});
            }
        }
    }

    // The round's panel: nothing to play once the tournament is won (or the ladder is broken).
    const engine::Localization* texts = engine::Localization::instance;
    // Without a localisation table the key itself is shown.
    auto localise = [texts](std::string_view key) { return texts ? texts->Get(key) : std::string(key); };
    if (roundTitle)
        roundTitle->SetText(TournamentData::GetTournamentRound());
    if (opponent)
    {
        const TournamentData::LevelData* map = TournamentData::GetRoundLevel();
        if (levelTitle)
            levelTitle->SetText(map ? localise(map->levelTitle) : std::string());
        if (levelDescription)
            levelDescription->SetText(map ? localise(map->levelDescription) : std::string());
        if (opponentName)
            opponentName->SetText(opponent->name);
        const std::string picture = Personality::PictureName(opponent->type);
        if (menu && opponentProfileImage)
            menu->ShowPicture(*opponentProfileImage, picture,
                              fmt::format("Tournament/Characters/{}Full", picture));
    }
    // With no opponent the texts above were not refreshed, so these pieces are hidden rather than
    // left showing an earlier round.
    for (engine::GameObject* piece : {levelTitle ? &levelTitle->Object() : nullptr,
                                      levelDescription ? &levelDescription->Object() : nullptr,
                                      opponentName ? &opponentName->Object() : nullptr, opponentProfileImage})
        if (piece)
            piece->SetActive(opponent != nullptr);
    if (engine::GameObject* versus = engine::FindWidgetObject(Object(), "VersusText"))
        versus->SetActive(opponent != nullptr);
    if (continueText)
        continueText->SetText(localise(isWon ? "RECEIVE CROWN" : "PLAY NEXT ROUND"));
    // Matches the button's two actions. With neither a win nor an opponent there is nothing to do,
    // and the button is disabled.
    if (playButton)
        playButton->isInteractable = isWon || opponent != nullptr;
}

void TournamentLadder::OnEnable()
{
    if (!HasStarted() && !cards[0])
        return; // the first showing is filled by Start
    FillTournamentLadder();
    // The slot is chosen before the load, so that the campaign state read is the tournament's own.
    CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
    if (engine::PreferenceStore::instance)
        CampaignData::Load();

    const engine::GameObject* self = &Object();
    // Times from opening, on the real clock: at 0.5 s the beaten opponent goes out, at 1.0 s the
    // player's old card advances, at 3.0 s FocusX turns to the current pair, and at 3.2 s that
    // pair is highlighted. Changing one delay means checking the others. Each callback tests that
    // the screen is still active, since it may have been hidden meanwhile.
    engine::Scheduler::Invoke(
        self, 3.2f,
        [this]
        {
            if (!Object().IsActiveInHierarchy())
                return;
            if (playerCard)
                playerCard->Play("Highlight");
            if (opponentCard)
                opponentCard->Play("Highlight");
        },
        engine::Scheduler::Clock::REAL);
    engine::Scheduler::Invoke(
        self, 0.5f,
        [this]
        {
            // Without a previous opponent, as in the first round, the sound and the "Progress"
            // step are skipped too, because that step is scheduled from here.
            if (!Object().IsActiveInHierarchy() || !previousRoundOpponentCard)
                return;
            previousRoundOpponentCard->Play("Eliminated");
            ScreenKit::PlayUiSound("Eliminate");
            engine::Scheduler::Invoke(
                &Object(), 0.5f,
                [this]
                {
                    if (Object().IsActiveInHierarchy() && previousRoundCard)
                        previousRoundCard->Play("Progress");
                },
                engine::Scheduler::Clock::REAL);
        },
        engine::Scheduler::Clock::REAL);
    // The clock is reset before the move below, which reads timeSinceScreenOpened. The far-past
    // drag time keeps a drag from an earlier showing from holding back the automatic scrolling.
    openedAt = engine::Time::RealTime();
    timeSinceScreenOpened = 0.0;
    lastDragTime = -1e9;
    MoveScreenToPlayer(1.f);
}

// ---- scrolling

float TournamentLadder::FocusX() const
{
    const bool isEarly = timeSinceScreenOpened < 3.0;
    const TournamentCard* a = playerCard;
    const TournamentCard* b = opponentCard;
    if (isEarly && previousRoundCard)
    {
        a = previousRoundCard;
        b = previousRoundOpponentCard;
    }
    auto centreOf = [this](const TournamentCard* card)
    {
        const auto at = std::find(cards.begin(), cards.end(), card);
        return CardCentre(static_cast<int>(at - cards.begin())).x;
    };
    if (!a)
        return -1.f;
    return b ? (centreOf(a) + centreOf(b)) / 2.f : centreOf(a);
}

// Moves the view by the fraction `rate` of the distance still left, so repeated calls slow down as
// they near the target. With 0.025, a view at 0 with its target at 0.5 moves to 0.0125 on the
// first call.
void TournamentLadder::MoveScreenToPlayer(float rate)
{
    if (!scrollRect || !playerCard)
        return;
    const float focusX = FocusX();
    const float scrollable = scrollRect->ScrollableWidth();
    if (focusX < 0.f || scrollable <= 0.f)
    {
        scrollRect->SetNormalizedPosition(0.f);
        return;
    }
    // Puts the focus in the middle of the viewport, as a share of the scrollable width. With a
    // view 800 wide and 400 to scroll, focus 600 gives (600 - 400) / 400 = 0.5, while focus 900
    // gives 1.25 and is held at the right end, 1.
    const float target = std::clamp((focusX - scrollRect->ViewportWidth() / 2.f) / scrollable, 0.f, 1.f);
    const float current = scrollRect->NormalizedPosition();
    // While the previous match is in focus the view goes straight to it, so its animations are
    // seen in place. Afterwards it glides to the current match, at no less than 0.1 per call while
    // the screen is locked.
    const bool isJump = timeSinceScreenOpened < 3.0 && previousRoundCard;
    const float step = isJump ? 1.f : timeSinceScreenOpened < LOCKED_SECONDS ? std::max(0.1f, rate) : rate;
    scrollRect->SetNormalizedPosition(current + (target - current) * std::clamp(step, 0.f, 1.f));
}

void TournamentLadder::Update()
{
    timeSinceScreenOpened = engine::Time::RealTime() - openedAt;
    if (!scrollRect)
        return;
    const double now = engine::Time::RealTime();
    const bool isLocked = timeSinceScreenOpened < LOCKED_SECONDS;
    // A drag during the locked time does not count, so the opening movement runs to its end.
    isDragging = scrollRect->IsDragging() && !isLocked;
    if (isDragging)
        lastDragTime = now;
    // Once a drag ends, the view rests for one second where the user left it before drifting back
    // to the player.
    if (isLocked || (!isDragging && now - lastDragTime > 1.0))
        MoveScreenToPlayer(0.025f);
    // The content follows the view's position; a ladder narrower than the view stands in its middle.
    if (gameLadderTransform)
    {
        const float scrollable = scrollRect->ScrollableWidth();
        // With nothing to scroll, a scrollable width of -200 gives an offset of -100, which moves
        // the content 100 to the right: half of the spare room.
        const float offset =
            scrollable > 0.f ? scrollRect->NormalizedPosition() * scrollable : scrollable / 2.f;
        engine::Vec3 p = gameLadderTransform->GetTransform().LocalPosition();
        p.x = -offset;
        gameLadderTransform->GetTransform().SetLocalPosition(p);
    }
}

// ---- actions

void TournamentLadder::PlayNextRound()
{
    if (!TournamentData::GetOpponent(0))
        return;
    // StartRound sets up the save slot, level and opponent, so it must run before the scene loads.
    // An empty result means that nothing was prepared, and the screen stays as it is.
    std::string scene = TournamentData::StartRound();
    if (scene.empty())
        return;
    // The armory spends the map's points first; without it the battle starts at once.
    if (scene == "Armory" && !engine::SceneManager::IsRegistered("Armory"))
        scene = "Game";
    engine::Log(fmt::format("Tournament: {} for {}", scene, GameUI::levelToLoad));
    LoadingScreen::LoadLevel(scene, true, LoadingScreen::STANDARD_MINIMUM_SECONDS);
}

void TournamentLadder::ContinueIfTournamentFinished()
{
    // FinishTournament also ends a tournament that has not been won, so the win is checked here
    // again and not left to the button.
    if (!TournamentData::HasWonTournament())
        return;
    // The result is recorded first, so the reloaded tournament scene starts from the finished
    // state.
    TournamentData::FinishTournament();
    LoadingScreen::LoadLevel("Tournament");
}

// Replaces the running ladder with a new one at the first round and shows it at once. The delayed
// animations are not scheduled again, and a first round leaves no card waiting for them.
void TournamentLadder::Reset()
{
    TournamentData::Reset();
    FillTournamentLadder();
}
