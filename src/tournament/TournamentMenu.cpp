/*
 * Runs the tournament hub, where the state kept in TournamentData decides which panel is up.
 * Waking finds the panels in the layout, attaches their behaviours and binds the buttons; starting
 * loads the data and pictures and then shows the panel for the current state. Actions such as
 * starting a tournament or skipping the wait change the data first and then ask for the relevant
 * panel again, and the wait timer does the same when its time runs out. The small display
 * behaviours at the end read the same shared data, and the profile picture borrows the hub's
 * picture cache through the static instance.
 */
#include "tournament/TournamentMenu.h"

#include "campaign/CampaignData.h"
#include "economy/ShopData.h"
#include "economy/ShopUI.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/ScreenKit.h"
#include "tournament/AvatarSelectMenuUI.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentLadder.h"
#include "tournament/TournamentWinLossScreen.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Without a localisation table the key itself is shown, so the text is never left blank for want
// of one.
std::string Localise(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

// Null means either that no object has the name or that it lacks the component; callers pass the
// result straight to SetText, which accepts null.
template <class T> T* Find(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    return object ? object->GetComponent<T>() : nullptr;
}

void SetText(engine::UiText* text, std::string_view value)
{
    if (text)
        text->SetText(value);
}

// Touches the object only on a real change, so callers may repeat the same state every frame, as
// the wait timer does with its two boards.
void SetActive(engine::GameObject* object, bool isActive)
{
    if (object && object->IsActiveSelf() != isActive)
        object->SetActive(isActive);
}
} // namespace

// ---- TournamentMenu

void TournamentMenu::Awake()
{
    instance = this;
    // Every lookup below starts from the layout, so whoever creates the hub must set it before
    // Awake runs.
    TORVANE_ASSERT(layout != nullptr, "the tournament hub is given its layout before it wakes");
    const engine::GameObject& root = *layout;
    mainCanvas = engine::FindWidgetObject(root, "MainCanvas");
    tournamentBoard = engine::FindWidgetObject(root, "TournamentBoard");
    tournamentScreen = engine::FindWidgetObject(root, "TournamentScreen");
    timerScreen = engine::FindWidgetObject(root, "TimerScreen");
    resumeScreen = engine::FindWidgetObject(root, "ResumeScreen");
    startScreen = engine::FindWidgetObject(root, "StartScreen");
    winLossCanvas = engine::FindWidgetObject(root, "WinLossCanvas");
    avatarSelection = engine::FindWidgetObject(root, "AvatarSelection");
    backButton = engine::FindWidgetObject(root, "BackButton");
    topRightMenu = engine::FindWidgetObject(root, "TopRightMenu");
    crownsText = Find<engine::UiText>(root, "CrownsText");
    normalCrowns = Find<engine::UiText>(root, "NormalCrowns");
    hardCrowns = Find<engine::UiText>(root, "HardCrowns");
    insaneCrowns = Find<engine::UiText>(root, "InsaneCrowns");
    gemsText = Find<engine::UiText>(root, "GemsText");
    // A missing panel is logged, once for each one absent, and the hub carries on; this is why
    // later code tests the panel pointers or goes through the null-tolerant SetActive.
    for (engine::GameObject* panel : {mainCanvas, tournamentBoard, tournamentScreen, timerScreen,
                                      resumeScreen, startScreen, winLossCanvas, avatarSelection})
        if (!panel)
            engine::LogError(
                "The tournament hub's layout lacks one of its panels (MainCanvas, TournamentBoard, "
                "TournamentScreen, TimerScreen, ResumeScreen, StartScreen, WinLossCanvas, "
                "AvatarSelection)");

    // The panels' own behaviours go on before anything else wakes.
    if (tournamentScreen)
    {
        ladder = tournamentScreen->AddComponent<TournamentLadder>();
        ladder->tournamentMenu = this;
    }
    if (winLossCanvas)
        winLoss = winLossCanvas->AddComponent<TournamentWinLossScreen>();
    if (avatarSelection)
        avatarMenu = avatarSelection->AddComponent<AvatarSelectMenuUI>();
    if (timerScreen)
        timerScreen->AddComponent<TournamentWaitTimer>();
    if (engine::GameObject* selector = engine::FindWidgetObject(root, "TournamentGemSelector"))
        selector->AddComponent<TournamentGemSelector>();
    if (engine::GameObject* info = engine::FindWidgetObject(root, "TournamentWinInfo"))
        info->AddComponent<TournamentWinInfo>();
    // The name text is searched for in the whole layout and handed over, so it need not sit under
    // the picture object.
    if (engine::GameObject* picture = engine::FindWidgetObject(root, "ProfileDisplayPicture"))
        picture->AddComponent<ProfileDisplayPicture>()->nameText = Find<engine::UiText>(root, "AvatarName");

    // The button callbacks reach the hub through the static instance and capture nothing, so they
    // rely on the instance set at the top of Awake.
    ScreenKit::BindButton(root, "BackButton", [] { TournamentMenu::instance->Back(); });
    ScreenKit::BindButton(root, "ShopButton", [] { TournamentMenu::instance->OpenShop(); });
    if (engine::UiButton* achievements = ScreenKit::BindButton(
            root, "AchievementsButton", [] { TournamentMenu::instance->OpenAchievements(); }))
        ScreenKit::SetAvailable(*achievements, ScreenKit::IsSceneAvailable("Achievements"));
    ScreenKit::BindButton(root, "ChangeAvatarButton",
                          [] { TournamentMenu::instance->ShowAvatarSelection(); });
    ScreenKit::BindButton(root, "SkipButton", [] { TournamentMenu::instance->SkipTimer(); });
    ScreenKit::BindButton(root, "ResumeButton", [] { TournamentMenu::instance->ShowLadderScreen(); });
    // The argument is the difficulty index, 0 normal, 1 hard and 2 insane, in the same order as
    // the gem names in TournamentGemSelector.
    ScreenKit::BindButton(root, "StartNormalButton", [] { TournamentMenu::instance->StartTournament(0); });
    ScreenKit::BindButton(root, "StartHardButton", [] { TournamentMenu::instance->StartTournament(1); });
    ScreenKit::BindButton(root, "StartInsaneButton", [] { TournamentMenu::instance->StartTournament(2); });
}

void TournamentMenu::Start()
{
    // Puts game time back to normal speed, whatever scale the previous scene left behind.
    engine::Time::SetTimeScale(1.f);
    if (engine::PreferenceStore::instance)
        ShopData::Load();
    // Has to come before ShowRelevantScreen and UpdateCrowns, which both read what it loads.
    TournamentData::Load();
    // Every type's and avatar's picture, read once for the scene: the cards, the board and the avatar
    // panel copy them. Names without a picture are skipped.
    for (const auto& [type, name] : Personality::TYPE_NAMES)
        ProfileTemplate(Personality::PictureName(type));
    for (std::string_view name : TournamentData::AVATAR_NAMES)
        ProfileTemplate(name);
    ShowRelevantScreen();
    UpdateCrowns();
}

void TournamentMenu::Update()
{
    const engine::Input* input = engine::Input::current;
    // Escape closes the avatar panel if it is open and otherwise leaves the hub. It is ignored
    // during a load, so a second press cannot ask for another one.
    if (input && input->GetKeyDown(engine::Key::ESCAPE) && !LoadingScreen::IsLoading())
    {
        if (avatarSelection && avatarSelection->IsActiveSelf())
            avatarSelection->SetActive(false);
        else
            Back();
    }
    // Adding 0.5 before the cast rounds to the nearest whole gem: 99.6 shows as 100 and 99.4 as
    // 99. It is written every frame so that the text follows gemsToDisplay as it changes.
    SetText(gemsText, fmt::format("{}", static_cast<int>(ShopData::gemsToDisplay + 0.5f)));
}

void TournamentMenu::OnDestroy()
{
    // Clears the pointer only if it still refers to this hub, so a hub that woke in the meantime
    // stays registered.
    if (instance == this)
        instance = nullptr;
}

void TournamentMenu::UpdateCrowns()
{
    SetText(crownsText, fmt::format("{}", TournamentData::TotalCrowns()));
    SetText(normalCrowns, fmt::format("{}", TournamentData::crownsNormal));
    SetText(hardCrowns, fmt::format("{}", TournamentData::crownsHard));
    SetText(insaneCrowns, fmt::format("{}", TournamentData::crownsInsane));
}

// ---- panels

void TournamentMenu::HideScreens()
{
    // The main canvas is not in this list: ShowRelevantScreen turns it on and ShowLadderScreen
    // turns it off, each after calling this.
    for (engine::GameObject* panel : {winLossCanvas, avatarSelection, tournamentScreen, timerScreen,
                                      tournamentBoard, resumeScreen, startScreen})
        SetActive(panel, false);
}

// Can be called at any time after the data is loaded, since it hides the panels before choosing.
// It also restores the back button, top-right menu and main canvas, which the ladder view switches
// off.
void TournamentMenu::ShowRelevantScreen()
{
    HideScreens();
    SetActive(backButton, true);
    SetActive(topRightMenu, true);
    SetActive(mainCanvas, true);
    switch (TournamentData::GetTournamentState())
    {
    case TournamentData::STATE::WAITING:
        ShowTimerScreen();
        break;
    case TournamentData::STATE::READY_TO_START:
        ShowStartScreen();
        break;
    case TournamentData::STATE::IN_PROGRESS:
        // Back from a battle the ladder comes straight up; from the main menu the resume panel first.
        if (LoadingScreen::previousLevel == "MainMenu")
        {
            // The texts are filled before the panel is activated, so it never appears with those
            // of an earlier round.
            FillResumePanel();
            SetActive(resumeScreen, true);
            SetActive(tournamentBoard, true);
        }
        else
            ShowLadderScreen();
        break;
    case TournamentData::STATE::WIN_LOSS:
        ShowWinLossScreen();
        break;
    }
}

void TournamentMenu::ShowStartScreen()
{
    SetActive(startScreen, true);
    SetActive(tournamentBoard, true);
}

void TournamentMenu::ShowTimerScreen()
{
    SetActive(timerScreen, true);
    SetActive(tournamentBoard, true);
}

// The ladder takes over the whole screen, so the hub's canvas and its navigation go away with the
// other panels. The resume button comes here directly, which is why the panels are hidden again
// here and not just in ShowRelevantScreen.
void TournamentMenu::ShowLadderScreen()
{
    HideScreens();
    SetActive(mainCanvas, false);
    SetActive(backButton, false);
    SetActive(topRightMenu, false);
    SetActive(tournamentScreen, true);
}

void TournamentMenu::ShowTournamentScreen()
{
    ShowLadderScreen();
}

void TournamentMenu::ShowWinLossScreen()
{
    SetActive(winLossCanvas, true);
}

// Opens over whatever panel is up without hiding it, so closing it returns the player to where
// they were.
void TournamentMenu::ShowAvatarSelection()
{
    SetActive(avatarSelection, true);
}

void TournamentMenu::FillResumePanel()
{
    if (!resumeScreen)
        return;
    SetText(Find<engine::UiText>(*resumeScreen, "RoundText"), TournamentData::GetTournamentRound());
    // GetOpponent may give null, in which case the line is left empty. With an opponent but no
    // localisation table, the bare name is shown.
    const auto opponent = TournamentData::GetOpponent(0);
    const std::string next =
        opponent && engine::Localization::instance
            ? engine::Localization::instance->Format("tournament_next_opponent", opponent->name)
            : (opponent ? opponent->name : std::string());
    SetText(Find<engine::UiText>(*resumeScreen, "NextOpponentText"), next);
}

// ---- actions

void TournamentMenu::StartTournament(int difficulty)
{
    // The data changes first because ShowRelevantScreen picks its panel from the state this call
    // sets.
    TournamentData::StartTournament(difficulty);
    engine::Analytics::ReportEvent("Start Tournament", {{"difficulty", difficulty}});
    ShowRelevantScreen();
}

void TournamentMenu::SkipTimer()
{
    // Read once, before the wait is skipped, so that the amount checked, the amount spent and the
    // amount reported are the same.
    const int cost = TournamentData::GemCostToSkip();
    // A player short of gems is sent to the shop; nothing is spent and the wait goes on.
    if (!ShopData::CanAfford(cost))
    {
        OpenShop();
        return;
    }
    ShopData::SpendGems(cost);
    TournamentData::SkipWaiting();
    engine::Analytics::ReportEvent("Skip Wait", {{"cost", cost}});
    ShowRelevantScreen();
}

void TournamentMenu::OpenShop()
{
    if (ScreenKit::IsSceneAvailable("Shop"))
        ShopUI::OpenGemShop();
    else
        ScreenKit::PlayUiSound("Error");
}

void TournamentMenu::OpenAchievements()
{
    if (ScreenKit::IsSceneAvailable("Achievements"))
        LoadingScreen::LoadLevel("Achievements");
}

void TournamentMenu::Back()
{
    LoadingScreen::LoadLevel("MainMenu");
}

// ---- pictures

engine::GameObject* TournamentMenu::ProfileTemplate(std::string_view pictureName)
{
    // Templates are cached under the bare picture name, so each one found is loaded once per hub.
    // ShowPicture adds entries keyed by full path to the same map.
    if (const auto it = avatars.find(pictureName); it != avatars.end())
        return it->second;
    const std::string path = fmt::format("Tournament/Profiles/{}", pictureName);
    // The file is checked for first, so a name without a picture gives null quietly. That null is
    // not cached, and the next request looks for the file again.
    engine::GameObject* picture =
        engine::Assets::Exists(path + ".json") ? engine::Templates::Load(path) : nullptr;
    if (picture)
        avatars.emplace(std::string(pictureName), picture);
    return picture;
}

// Replaces the holder's content with a copy of a picture. A non-empty path takes precedence and
// the name is then ignored; with an empty path the name goes through ProfileTemplate.
bool TournamentMenu::ShowPicture(engine::GameObject& holder, std::string_view pictureName,
                                 std::string_view path)
{
    engine::GameObject* picture = nullptr;
    if (path.empty())
        picture = ProfileTemplate(pictureName);
    else if (const auto it = avatars.find(path); it != avatars.end())
        picture = it->second;
    else if (engine::Assets::Exists(fmt::format("{}.json", path)))
        if ((picture = engine::Templates::Load(path)))
            avatars.emplace(std::string(path), picture);
    // Returns before the holder is touched, so a missing picture leaves the old one in place and
    // the caller learns of it from the result.
    if (!picture)
        return false;
    for (engine::GameObject* child : holder.Children())
        engine::GameObject::Destroy(child);
    // The cached template is shared by every holder, so each gets its own copy, switched on
    // explicitly in case the template is inactive.
    engine::GameObject* copy = engine::GameObject::Instantiate(*picture, &holder);
    copy->SetActive(true);
    return true;
}

// ---- TournamentWaitTimer

void TournamentWaitTimer::Awake()
{
    const engine::GameObject& root = Object();
    waitBoard = engine::FindWidgetObject(root, "WaitBoard");
    readyBoard = engine::FindWidgetObject(root, "ReadyBoard");
    hoursText = Find<engine::UiText>(root, "HoursText");
    minutesText = Find<engine::UiText>(root, "MinutesText");
    skipCostText = Find<engine::UiText>(root, "SkipCostText");
    bar = engine::FindWidgetObject(root, "WaitBar");
}

void TournamentWaitTimer::Update()
{
    const std::int64_t seconds = TournamentData::SecondsToWait();
    const bool isOver = seconds <= 0;
    SetActive(readyBoard, isOver);
    SetActive(waitBoard, !isOver);
    // ShowRelevantScreen is called only once the state agrees that the wait is over; until then
    // the ready board stays up and the check repeats next frame.
    if (isOver)
    {
        // The wait ran out while the panel was up: the hub shows the start panel.
        if (TournamentMenu::instance &&
            TournamentData::GetTournamentState() == TournamentData::STATE::READY_TO_START)
            TournamentMenu::instance->ShowRelevantScreen();
        return;
    }
    // Whole hours, then the minutes left over: 7384 seconds give 2 hours and 7384 / 60 - 120 = 3
    // minutes, and the last 4 seconds are dropped.
    const std::int64_t hours = seconds / 3600;
    SetText(hoursText, fmt::format("{}", hours));
    SetText(minutesText, fmt::format("{}", seconds / 60 - hours * 60));
    SetText(skipCostText, fmt::format("{}", TournamentData::GemCostToSkip()));
    if (bar)
    {
        // The share of the wait still to come, so the bar shrinks toward zero. Both sides are cast
        // to float because integer division would give 0 for any wait shorter than the full one.
        const float share = static_cast<float>(seconds) / static_cast<float>(TournamentData::SECONDS_TO_WAIT);
        bar->GetTransform().SetLocalScale({share, 1.f, 1.f});
    }
}

// ---- TournamentGemSelector

void TournamentGemSelector::OnEnable()
{
    // The position in this array is the difficulty index, so the order matters. The clamp keeps
    // exactly one gem chosen even for an out-of-range value: 5 selects InsaneGem and -1 NormalGem.
    constexpr std::array<std::string_view, 3> NAMES = {"NormalGem", "HardGem", "InsaneGem"};
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        SetActive(engine::FindWidgetObject(Object(), NAMES[i]),
                  static_cast<int>(i) == std::clamp(TournamentData::difficulty, 0, 2));
}

// ---- ProfileDisplayPicture

void ProfileDisplayPicture::OnEnable()
{
    Refresh();
}

void ProfileDisplayPicture::Refresh()
{
    // Loaded here as well because this can run on enabling, before the hub's Start has read the
    // data.
    TournamentData::Load();
    TournamentMenu* menu = TournamentMenu::instance;
    // The copy is rebuilt only when the avatar has changed. shownAvatar is updated only after
    // ShowPicture succeeds, so a failed attempt is tried again on the next refresh, while the name
    // below is updated either way.
    if (menu && shownAvatar != TournamentData::avatar && menu->ShowPicture(Object(), TournamentData::avatar))
        shownAvatar = TournamentData::avatar;
    SetText(nameText, Localise(TournamentData::avatar));
}

// ---- TournamentWinInfo

void TournamentWinInfo::OnEnable()
{
    // The texts are looked up and written on every enable, so they show the difficulty, avatar and
    // crowns of that moment. Without a localisation table the bare values stand in for the full
    // sentences.
    const engine::GameObject& root = Object();
    const engine::Localization* texts = engine::Localization::instance;
    const std::string difficulty = CampaignData::DifficultyToString(TournamentData::difficulty);
    const std::string avatar = Localise(TournamentData::avatar);
    const int crowns = TournamentData::TotalCrowns();
    SetText(Find<engine::UiText>(root, "DifficultyText"),
            texts ? texts->Format("tournament_win_difficulty", difficulty) : difficulty);
    SetText(Find<engine::UiText>(root, "AvatarText"),
            texts ? texts->Format("tournament_win_avatar", avatar) : avatar);
    SetText(Find<engine::UiText>(root, "CrownsText"),
            texts ? texts->Format("tournament_win_crowns", crowns) : fmt::format("{}", crowns));
}
