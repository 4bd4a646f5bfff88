#pragma once

#include "platform/core/GameObject.h"

#include <map>
#include <string>
#include <string_view>

namespace engine
{
class UiButton;
class UiRect;
class UiText;
} // namespace engine
class AvatarSelectMenuUI;
class TournamentLadder;
class TournamentWinLossScreen;

/// The tournament's hub, the scene "Tournament" ("Layouts/Tournament"): it shows the one panel the
/// tournament's state calls for (the wait timer, the difficulty choice, the ladder or the resume panel,
/// the end of a tournament), the player's avatar and crowns, the gems, and leads to the shop, the
/// avatar choice and the round's battle. Every decision reads `TournamentData` afresh, so coming back
/// always shows the panel of the stored state. Reached through `instance` while the scene is loaded.
class TournamentMenu final : public engine::BehaviourOf<TournamentMenu>
{
public:
    /// Gems to continue a lost tournament (the loss panel's price).
    static constexpr int GEM_COST_TO_CONTINUE = 100;
    /// The hub of the loaded scene; null outside it. Not owned.
    static inline TournamentMenu* instance = nullptr;

    /// Becomes `instance`, finds its panels in `layout` and binds the buttons. Precondition: `layout`
    /// is set.
    void Awake() override;
    /// Time scale 1, gems and the tournament loaded, the relevant panel, the crown counts and the
    /// pictures of every type and avatar.
    void Start() override;
    /// The back key leaves for the main menu.
    void Update() override;
    /// Stops being `instance`.
    void OnDestroy() override;

    // panels
    /// Hides every panel, then shows the one for the stored state (see the class comment).
    void ShowRelevantScreen();
    void ShowStartScreen();
    void ShowTimerScreen();
    void ShowLadderScreen();
    void ShowTournamentScreen();
    void ShowWinLossScreen();
    void ShowAvatarSelection();
    void HideScreens();

    // actions
    /// Starts a tournament at difficulty `difficulty` (0 normal, 1 hard, 2 insane). No gems are charged.
    void StartTournament(int difficulty);
    /// Pays `GemCostToSkip` gems to end the wait; without enough gems opens the gem shop instead.
    void SkipTimer();
    /// The shop on its gem page; without the shop in the build, the "Error" sound.
    void OpenShop();
    void OpenAchievements();
    /// The main menu.
    void Back();

    // pictures
    /// The picture named `pictureName` ("Goth", "Miner"): from `avatars`, else loaded from
    /// "Tournament/Profiles/". Null (and nothing logged) when there is none. The scene owns templates.
    engine::GameObject* ProfileTemplate(std::string_view pictureName);
    /// Puts a copy of the picture `pictureName` (or of `path`, a template path, when given) into
    /// `holder`, replacing what it held. False, and `holder` unchanged, when there is no such picture.
    bool ShowPicture(engine::GameObject& holder, std::string_view pictureName, std::string_view path = {});

    // the scene's pieces (found by name in the layout; not owned)
    engine::GameObject* layout = nullptr; ///< the instantiated layout; set by the scene before it wakes
    engine::GameObject* mainCanvas = nullptr;
    engine::GameObject* tournamentBoard = nullptr;
    engine::GameObject* tournamentScreen = nullptr; ///< the ladder panel
    engine::GameObject* timerScreen = nullptr;
    engine::GameObject* resumeScreen = nullptr;
    engine::GameObject* startScreen = nullptr;
    engine::GameObject* winLossCanvas = nullptr;
    engine::GameObject* avatarSelection = nullptr;
    engine::GameObject* backButton = nullptr;
    engine::GameObject* topRightMenu = nullptr;
    engine::UiText* crownsText = nullptr;
    engine::UiText* normalCrowns = nullptr;
    engine::UiText* hardCrowns = nullptr;
    engine::UiText* insaneCrowns = nullptr;
    engine::UiText* gemsText = nullptr;
    TournamentLadder* ladder = nullptr;
    TournamentWinLossScreen* winLoss = nullptr;
    AvatarSelectMenuUI* avatarMenu = nullptr;
    /// Every type's and avatar's profile picture by picture name ("Goth", "Miner"); templates of the scene.
    std::map<std::string, engine::GameObject*, std::less<>> avatars;

private:
    void FillResumePanel();
    void UpdateCrowns();
    bool hasShownMusic = false;
};

/// The wait panel: hours and minutes to wait, a bar that shrinks over the three hours, and the
/// price of skipping; the ready board instead once the wait is over.
class TournamentWaitTimer final : public engine::BehaviourOf<TournamentWaitTimer>
{
public:
    void Awake() override;
    /// Each frame: the texts and the bar from `TournamentData::SecondsToWait`.
    void Update() override;

    engine::GameObject* waitBoard = nullptr;
    engine::GameObject* readyBoard = nullptr;
    engine::UiText* hoursText = nullptr;
    engine::UiText* minutesText = nullptr;
    engine::UiText* skipCostText = nullptr;
    engine::GameObject* bar = nullptr; ///< scaled in x to the share of the wait left
};

/// The resume panel's crown of the running tournament's difficulty: one of three pictures.
class TournamentGemSelector final : public engine::BehaviourOf<TournamentGemSelector>
{
public:
    void OnEnable() override;
};

/// The avatar picture of the hub's board (and wherever the current avatar is shown): the profile of
/// `TournamentData::avatar`, refreshed whenever shown.
class ProfileDisplayPicture final : public engine::BehaviourOf<ProfileDisplayPicture>
{
public:
    void OnEnable() override;
    /// Shows the current avatar (and its name in `nameText`, when given).
    void Refresh();

    engine::UiText* nameText = nullptr;
    std::string shownAvatar; ///< the avatar now shown
};

/// The win panel's lines: the difficulty, the avatar and the total crowns.
class TournamentWinInfo final : public engine::BehaviourOf<TournamentWinInfo>
{
public:
    void OnEnable() override;
};
