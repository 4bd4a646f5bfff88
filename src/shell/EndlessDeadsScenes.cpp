// The screens of Zaruduz Urizu around its nights, over the graveyard at night:
// - "EndlessDeadsPlay", the mode's menu: the run in progress (Continue, with its night), a new run
//   (asking first when one is in progress), the best run and the dead put to rest in all runs. The
//   first visit ever goes straight to the intro.
// - "EndlessDeadsIntro": the graves open and the story is told in three lines, then the first night of a
//   new run begins. Skipping (the button, or the back key) starts it at once; the skip button shows
//   from the second viewing on.
// - "EndOfDeads": after a lost night, how many nights the run lasted; a lone horn, then the lament.
//
// A night is the battle scene "Game" with the mode's level; the armory comes first when the run has
// points to spend and the armory is in the build.

#include "battle/GameUI.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "endless_deads/NightSimulation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <array>
#include <string>

using namespace engine;

namespace
{
constexpr std::string_view MENU_MUSIC = "EndlessNight2";
constexpr std::string_view END_MUSIC = "EndOfDeadsTheme";

std::string Text(std::string_view key)
{
    return Localization::instance ? Localization::instance->Get(key) : std::string(key);
}

std::string Format(std::string_view key, int number)
{
    return Localization::instance ? Localization::instance->Format(key, number)
                                  : fmt::format("{} {}", key, number);
}

/// "Best run: N nights", or of the one night.
std::string BestRunText(int nights)
{
    return nights == 1 ? Text("deads_best_run_one") : Format("deads_best_run", nights);
}

int Pref(std::string_view key, int fallback)
{
    return PreferenceStore::instance ? PreferenceStore::instance->GetInt(key, fallback) : fallback;
}

/// The graveyard under the night: the scenery, then its veils, stars and rain over it.
void ShowGraveyardAtNight()
{
    RegisterBattleBehaviours();
    ScreenKit::ShowBackdrop("Graveyard");
    if (GameObject* night = Templates::Load("LevelBackgrounds/Graveyard/Night"))
    {
        GameObject::Instantiate(*night)->SetActive(true);
        GameObject::Destroy(night);
    }
}

/// Starts the next night of the run in slot 11: the armory first when there are points to spend.
void StartNight()
{
    GameUI::levelToLoad = std::string(ENDLESS_DEADS_LEVEL);
    MenuMusic::Remove();
    if (CampaignData::upgradePoints > 0 && ScreenKit::IsSceneAvailable("Armory"))
        LoadingScreen::LoadLevel("Armory");
    else
        LoadingScreen::LoadLevel("Game");
}

/// A new run, then its first night.
void StartNewGame()
{
    EndlessDeadsData::SwitchToEndlessDeadsMode();
    EndlessDeadsData::StartNewEndlessDeadsCampaign();
    Log("Zaruduz Urizu: a new run begins");
    StartNight();
}

void GoToMainMenu()
{
    MenuMusic::Remove();
    LoadingScreen::LoadLevel("MainMenu");
}

// ---- the mode's menu

/// `EndlessDeadsMenuUI`: the buttons of the mode's menu.
class EndlessDeadsMenuUI final : public BehaviourOf<EndlessDeadsMenuUI>
{
public:
    void Start() override
    {
        if (Pref(EndlessDeadsData::HAS_SEEN_INTRO_KEY, 0) != 1)
        {
            // The first visit ever tells the story before anything else.
            LoadingScreen::LoadLevel("EndlessDeadsIntro");
            return;
        }
    }

    /// Continue: the run in progress, its next night.
    static void ContinueButton()
    {
        EndlessDeadsData::SwitchToEndlessDeadsMode();
        if (EndlessDeadsData::_currentDay == 0)
            EndlessDeadsData::StartNewEndlessDeadsCampaign();
        StartNight();
    }
    /// New run: asks first when a run is in progress.
    void NewGameButton()
    {
        if (EndlessDeadsData::_currentDay != 0 && confirm)
        {
            confirm->SetActive(true);
            return;
        }
        LoadingScreen::LoadLevel("EndlessDeadsIntro");
    }
    /// The confirmation's "new run": the intro, which ends the old run and starts the new one.
    static void StartNewGame() { LoadingScreen::LoadLevel("EndlessDeadsIntro"); }
    static void MainMenuButton() { GoToMainMenu(); }

    GameObject* confirm = nullptr; ///< "NewGameConfirm"
};

void BuildEndlessDeadsPlay()
{
    ShowGraveyardAtNight();
    MenuMusic::Create(MENU_MUSIC);
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/EndlessDeadsPlay");
    if (!layout)
        return;
    auto* menu = layout->AddComponent<EndlessDeadsMenuUI>();
    menu->confirm = FindWidgetObject(*layout, "NewGameConfirm");
    if (menu->confirm)
        menu->confirm->SetActive(false);
    const int night = EndlessDeadsData::_currentDay;
    if (UiButton* resume =
            ScreenKit::BindButton(*layout, "ContinueButton", &EndlessDeadsMenuUI::ContinueButton))
        resume->Object().SetActive(night != 0);
    // With no run in progress the new run is the one choice, in the middle.
    if (GameObject* newGame = FindWidgetObject(*layout, "NewGameButton"); newGame && night == 0)
        if (auto* rect = newGame->GetComponent<UiRect>())
            rect->anchoredPosition.x = 0.f;
    if (auto* label = FindWidget<UiText>(*layout, "Night"))
        label->SetText(fmt::format("({} {})", Text("Night"), night + 1));
    ScreenKit::BindButton(*layout, "NewGameButton", [menu] { menu->NewGameButton(); });
    ScreenKit::BindButton(*layout, "StartNewGame", &EndlessDeadsMenuUI::StartNewGame);
    ScreenKit::BindButton(*layout, "CancelButton",
                          [menu]
                          {
                              if (menu->confirm)
                                  menu->confirm->SetActive(false);
                          });
    ScreenKit::BindButton(*layout, "MainMenuButton", &EndlessDeadsMenuUI::MainMenuButton);
    if (auto* best = FindWidget<UiText>(*layout, "BestRun"))
        best->SetText(BestRunText(EndlessDeadsData::_bestDaysSurvived));
    if (auto* kills = FindWidget<UiText>(*layout, "TotalKills"))
        kills->SetText(Format("deads_total_kills", EndlessDeadsData::_totalZombiesKilled));
    BackKey::Create(
        [menu]
        {
            if (menu->confirm && menu->confirm->IsActiveSelf())
                menu->confirm->SetActive(false);
            else
                GoToMainMenu();
        });
    Log(fmt::format("Zaruduz Urizu menu: night {}, best run {}", night + 1,
                    static_cast<int>(EndlessDeadsData::_bestDaysSurvived)));
}

// ---- the intro

/// A figure of the dead on the intro's field, kept hidden until `riseAt` seconds: then it climbs out
/// of its grave and shambles toward the living (-x). Lives on an active object of its own, since the
/// figure itself stays inactive until it rises.
class RisingDead final : public BehaviourOf<RisingDead>
{
public:
    void Update() override
    {
        clock += Time::RealFrameTime();
        if (!figure)
            return;
        if (!hasRisen && clock >= riseAt)
        {
            hasRisen = true;
            figure->SetActive(true);
            if (auto* skeleton = figure->GetComponent<SkeletonAnimation>())
                if (AnimationState* state = skeleton->GetState())
                {
                    state->SetAnimation(0, "Zombie-Rise-Up", false);
                    state->AddAnimation(0, "Zombie-Walk", true, 0.f);
                }
            if (GameObject* dirt = Templates::Load("Effects/DirtRise"))
            {
                GameObject* effect = GameObject::Instantiate(*dirt);
                GameObject::Destroy(dirt);
                const Vec3 p = figure->GetTransform().Position();
                effect->GetTransform().SetPosition({p.x, p.y + 0.1f, p.z - 0.05f});
                effect->SetActive(true);
            }
        }
        if (hasRisen && clock > riseAt + 1.8f)
        {
            Vec3 p = figure->GetTransform().Position();
            p.x -= 0.9f * Time::RealFrameTime();
            figure->GetTransform().SetPosition(p);
        }
    }

    GameObject* figure = nullptr; ///< the dead one, inactive until it rises
    float riseAt = 0.f;
    float clock = 0.f;
    bool hasRisen = false;
};

/// `EndlessDeadsIntro`: the captions one after another, then the new run.
class EndlessDeadsIntro final : public BehaviourOf<EndlessDeadsIntro>
{
public:
    struct Beat
    {
        float atSeconds;
        std::string_view captionKey; // empty: the caption goes
    };
    static constexpr std::array<Beat, 4> BEATS = {{
        {0.6f, "deads_intro_1"},
        {4.8f, "deads_intro_2"},
        {9.0f, "deads_intro_3"},
        {13.2f, ""},
    }};
    static constexpr float NIGHT_TITLE_AT = 13.4f;
    static constexpr float END_AT = 15.8f;

    void Update() override
    {
        if (hasEnded)
            return;
        clock += Time::RealFrameTime();
        while (nextBeat < BEATS.size() && clock >= BEATS[nextBeat].atSeconds)
        {
            if (caption)
            {
                if (BEATS[nextBeat].captionKey.empty())
                    caption->SetText("");
                else
                    caption->SetKey(BEATS[nextBeat].captionKey);
            }
            ++nextBeat;
        }
        if (nightTitle && clock >= NIGHT_TITLE_AT && !nightTitle->IsActiveSelf())
        {
            nightTitle->SetActive(true);
            if (auto* title = nightTitle->GetComponent<UiText>())
                title->SetText(fmt::format("{} 1", Text("Night")));
        }
        if (clock >= END_AT)
            StartNewGame();
    }

    /// The animation has played (or was skipped): the new run's first night.
    void StartNewGame()
    {
        if (hasEnded)
            return;
        hasEnded = true;
        ::StartNewGame();
    }

    UiText* caption = nullptr;
    GameObject* nightTitle = nullptr;
    float clock = 0.f;
    std::size_t nextBeat = 0;
    bool hasEnded = false;
};

void BuildEndlessDeadsIntro()
{
    ShowGraveyardAtNight();
    MenuMusic::Create(MENU_MUSIC);
    // The dead climb out of the old graves on the field, one after another.
    static constexpr std::array<std::array<float, 3>, 6> GRAVES = {{
        {3.5f, -3.0f, 1.2f},
        {6.5f, -4.1f, 2.6f},
        {1.0f, -3.6f, 4.4f},
        {8.5f, -2.8f, 6.0f},
        {4.8f, -4.5f, 7.6f},
        {-2.0f, -3.2f, 9.4f},
    }};
    static constexpr std::array<std::string_view, 6> LOOKS = {"default", "Riser", "Runner",
                                                              "Thrower", "Tank",  "Riser"};
    for (std::size_t i = 0; i < GRAVES.size(); ++i)
    {
        // The figure loads its skeleton when it first becomes active, so it is filled in while hidden.
        GameObject* figure = GameObject::Create("RisingDead");
        figure->SetActive(false);
        const float y = GRAVES[i][1];
        figure->GetTransform().SetPosition({GRAVES[i][0], y, y});
        figure->GetTransform().SetLocalScale(
            Vec3{-1.f, 1.f, 1.f} * (GameUI::BattlefieldScale(y) * (LOOKS[i] == "Tank" ? 1.35f : 1.f)));
        auto* skeleton = figure->AddComponent<SkeletonAnimation>();
        skeleton->skeletonName = "Zombie";
        skeleton->skinName = std::string(LOOKS[i]);
        auto* picture = figure->AddComponent<SkeletonRenderer>();
        picture->sortingLayer = SortingLayers::STAGE;
        picture->teamColor = Unit::ENEMY_TEAM_COLOR;
        auto* rising = GameObject::Create("Grave")->AddComponent<RisingDead>();
        rising->figure = figure;
        rising->riseAt = GRAVES[i][2];
    }
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/EndlessDeadsIntro");
    if (!layout)
    {
        StartNewGame();
        return;
    }
    auto* intro = layout->AddComponent<EndlessDeadsIntro>();
    intro->caption = FindWidget<UiText>(*layout, "Caption");
    intro->nightTitle = FindWidgetObject(*layout, "NightTitle");
    const bool isFirstShowing = Pref(EndlessDeadsData::HAS_SEEN_INTRO_KEY, 0) != 1;
    if (UiButton* skip = ScreenKit::BindButton(*layout, "SkipButton", [intro] { intro->StartNewGame(); }))
        skip->Object().SetActive(!isFirstShowing);
    if (isFirstShowing && PreferenceStore::instance)
    {
        PreferenceStore::instance->SetInt(EndlessDeadsData::HAS_SEEN_INTRO_KEY, 1);
        PreferenceStore::instance->Flush();
    }
    BackKey::Create([intro] { intro->StartNewGame(); });
    Log("Zaruduz Urizu intro");
}

// ---- the end of a run

/// `EndOfDeadsMenuUI`: the length of the run that ended, a horn, the lament, the way home.
class EndOfDeadsMenuUI final : public BehaviourOf<EndOfDeadsMenuUI>
{
public:
    static constexpr float TRUMPET_AT = 1.f;
    static constexpr float MUSIC_AT = 3.f;

    void Start() override
    {
        Scheduler::Invoke(
            &Object(), TRUMPET_AT, [] { ScreenKit::PlayUiSound("DeadsTrumpet"); }, Scheduler::Clock::REAL);
        Scheduler::Invoke(
            &Object(), MUSIC_AT, [] { MenuMusic::Create(END_MUSIC); }, Scheduler::Clock::REAL);
    }
    static void MainMenuButton() { GoToMainMenu(); }
};

void BuildEndOfDeads()
{
    ShowGraveyardAtNight();
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/EndOfDeads");
    if (!layout)
        return;
    layout->AddComponent<EndOfDeadsMenuUI>();
    const int nights = EndlessDeadsData::daysSurvivedInLastRun;
    if (auto* survived = FindWidget<UiText>(*layout, "Survived"))
        survived->SetText(fmt::format("{} {} {}{}", Text("You have survived for"), nights,
                                      Text(nights == 1 ? "night" : "nights"), Text("!")));
    if (auto* record = FindWidget<UiText>(*layout, "Record"))
        record->SetText(BestRunText(EndlessDeadsData::_bestDaysSurvived));
    ScreenKit::BindButton(*layout, "MainMenuButton", &EndOfDeadsMenuUI::MainMenuButton);
    BackKey::Create([] { GoToMainMenu(); });
    Log(fmt::format("End of the run: {} nights", nights));
}
} // namespace

void RegisterEndlessDeadsScenes()
{
    SceneManager::Register("EndlessDeadsPlay", &BuildEndlessDeadsPlay);
    SceneManager::Register("EndlessDeadsIntro", &BuildEndlessDeadsIntro);
    SceneManager::Register("EndOfDeads", &BuildEndOfDeads);
}
