// The main menu ("MainMenu"): the first scene of the app and the hub every other screen comes back
// to. Behind the splash (once per process) the grassland battlefield with both armies standing ready;
// over it the title, Play (the campaign), the modes, the tournament, a row of the game's other doors
// (shop, skins, chests, achievements, leaderboards, the unit guide, credits) and the music switch.
// A door whose scene is not in this build shows disabled.

#include "campaign/UnitPreview.h"
#include "economy/LootBoxData.h"
#include "economy/LootBoxScreens.h"
#include "economy/ShopData.h"
#include "economy/ShopUI.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/draw/Camera.h"
#include "platform/services/GameServices.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/MenuScreens.h"
#include "shell/Scenes.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/RemoteTuningVariables.h"
#include "shell/flow/ScreenKit.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <vector>

using namespace engine;

namespace
{
constexpr float SNAPSHOT_SECONDS = 0.5f;
constexpr float FADE_SECONDS = 0.6f;

/// The splash over the main menu: the backdrop grows slowly for `timeLoad` seconds, then the backdrop
/// and the logo fade out and the splash goes. Once per process: later visits of the main menu show no
/// splash. It lies over the whole menu, so taps do not reach the buttons under it.
class LoadingFirst final : public BehaviourOf<LoadingFirst>
{
public:
    void Start() override
    {
        if (!loadingCanvas)
            return;
        if (MainMenuOncePerProcess::hasPlayedSplash)
        {
            loadingCanvas->SetActive(false);
            return;
        }
        MainMenuOncePerProcess::hasPlayedSplash = true;
        loadingCanvas->GetComponentsInChildren<UiGraphic>(graphics, true);
        if (!BG)
            return;
        TweenOptions grow;
        grow.ease = Ease::IN_OUT_SINE;
        grow.usesRealTime = true;
        grow.onComplete = [this] { FadeOut(); };
        Tweens::Scale(BG, {scaleRatio, scaleRatio, 1.f}, timeLoad, grow);
    }

    GameObject* loadingCanvas = nullptr; ///< the whole splash; hidden at the end
    GameObject* BG = nullptr;            ///< the backdrop that grows
    GameObject* Logo = nullptr;          ///< fades with the backdrop
    float timeLoad = 4.f;                ///< seconds the backdrop grows
    float scaleRatio = 1.05f;            ///< how much it grows

private:
    void FadeOut()
    {
        TweenOptions fade;
        fade.usesRealTime = true;
        fade.ease = Ease::LINEAR;
        fade.onComplete = [this]
        {
            loadingCanvas->SetActive(false);
            Log("Splash done");
        };
        Tweens::Value(
            &Object(), 1.f, 0.f, FADE_SECONDS,
            [this](float alpha)
            {
                for (UiGraphic* g : graphics)
                    g->tint = {1.f, 1.f, 1.f, alpha};
            },
            fade);
    }

    std::vector<UiGraphic*> graphics; // every widget of the splash, faded together
};

/// The main menu's logic: the set-up of the app's first screen and the buttons.
class MainMenuUI final : public BehaviourOf<MainMenuUI>
{
public:
    void Start() override
    {
        LoadingScreen::Init();
        RemoteTuningVariables::Create();
        if (!GameServices::IsSignedIn())
            GameServices::SignIn();
        SoundManager::Init();
        CountOpening();
        Time::SetTimeScale(1.f);
        AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(), SNAPSHOT_SECONDS);
        MenuMusic::Create();
        if (PreferenceStore::instance)
        {
            ShopData::Load();
            GiveLongTermPlayersAChest();
        }
        BindButtons();
    }

    GameObject* layout = nullptr;

private:
    /// Once per installation: a player who has opened the game more than twice before gets one chest.
    static void GiveLongTermPlayersAChest()
    {
        PreferenceStore& prefs = Prefs();
        constexpr std::string_view KEY = "HasAttemptedToGiveLongTermUserFreeChest";
        if (prefs.HasKey(KEY))
            return;
        prefs.SetInt(KEY, 1);
        prefs.Flush();
        if (prefs.GetInt("NumberTimesOpenedApp", 0) > 2)
        {
            ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, 1);
            Log("A chest for a long-standing player");
            if (LootBoxData::chestAwardedShower)
                LootBoxData::chestAwardedShower();
        }
    }

    static void CountOpening()
    {
        if (MainMenuOncePerProcess::hasCountedOpening || !PreferenceStore::instance)
            return;
        MainMenuOncePerProcess::hasCountedOpening = true;
        PreferenceStore& prefs = Prefs();
        // A stored count below 0 or at the top of the int range (a damaged store) counts on from a
        // number the next opening can add to.
        int opened = prefs.GetInt("NumberTimesOpenedApp", 0);
        RecordClamp("NumberTimesOpenedApp").Clamp("", opened, 0, INT_MAX - 1);
        prefs.SetInt("NumberTimesOpenedApp", opened + 1);
        prefs.Flush();
    }

    void BindButtons()
    {
        if (!layout)
            return;
        tournamentConfirm = FindWidgetObject(*layout, "TournamentConfirm");
        if (tournamentConfirm)
            tournamentConfirm->SetActive(false);
        ScreenKit::BindSceneButton(*layout, "PlayButton", "CampaignMenu");
        ScreenKit::BindSceneButton(*layout, "PlayMenuButton", "PlayMenu");
        BindTournamentButton(*layout, tournamentConfirm, nullptr);
        ScreenKit::BindSceneButton(*layout, "StoreButton", "Shop", &MenuMusic::Remove);
        // The skins and chests are sections of the shop: their doors open it on that section.
        ScreenKit::BindSceneButton(*layout, "SkinButton", "Shop", [] {
            MenuMusic::Remove();
            ShopUI::shouldOpenSkinShop = true;
        });
        ScreenKit::BindSceneButton(*layout, "OpenChestMenu", "Shop", [] {
            MenuMusic::Remove();
            ShopUI::shouldOpenChestsShop = true;
        });
        // A chest to open, to collect or to start shows on the chests' door.
        if (GameObject* badge = FindWidgetObject(*layout, "ChestBadge"))
            badge->SetActive(PreferenceStore::instance && IsAChestWaiting());
        ScreenKit::BindSceneButton(*layout, "AchievementsButton", "Achievements");
        ScreenKit::BindSceneButton(*layout, "LeaderboardsButton", "Leaderboards");
        ScreenKit::BindSceneButton(*layout, "EncylopediaButton", "GameGuide");
        ScreenKit::BindSceneButton(*layout, "CreditsButton", "Credits");

        musicToggle = FindWidget<UiToggle>(*layout, "MusicToggle");
        musicOff = FindWidgetObject(*layout, "Off");
        if (musicToggle)
        {
            musicToggle->SetIsOnWithoutNotify(SoundSettingsData::IsMusicEnabled());
            ShowMusicSwitch();
            musicToggle->onValueChanged.AddListener(
                [this](bool isOn)
                {
                    ScreenKit::PlayClick();
                    SoundSettingsData::SetMusicEnabled(isOn);
                    AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(),
                                                    SNAPSHOT_SECONDS);
                    ShowMusicSwitch();
                });
        }
        BackKey::Create(
            [this]
            {
                if (tournamentConfirm && tournamentConfirm->IsActiveSelf())
                    tournamentConfirm->SetActive(false);
                else
                    FrameLoop::RequestQuit(); // the back key on the first screen leaves the game
            });
    }

    void ShowMusicSwitch()
    {
        if (musicOff && musicToggle)
            musicOff->SetActive(!musicToggle->IsOn());
    }

    GameObject* tournamentConfirm = nullptr;
    UiToggle* musicToggle = nullptr;
    GameObject* musicOff = nullptr;
};

/// Both armies stand on the field on either side of the menu's middle column, in the player's colours
/// on the left, spread over the room the screen's width leaves them.
void PlaceArmies()
{
    const Camera* camera = Camera::main;
    const float halfView = camera ? camera->ViewWidth() / 2.f : 8.9f;
    // The middle column is 460 design points wide; a point is a 72nd of a world unit (the view is
    // 10 units and 720 points high). The figures keep a little more than that clear.
    constexpr float COLUMN_HALF_UNITS = 250.f / 72.f;
    constexpr float EDGE_MARGIN_UNITS = 0.5f;
    const float room = std::max(1.f, halfView - COLUMN_HALF_UNITS - 2.f * EDGE_MARGIN_UNITS);
    struct Figure
    {
        UnitType type;
        float along; // 0 next to the column, 1 at the screen's edge
        float depth; // 0 the back of the band, 1 the front
        bool isEnemy;
    };
    // At the back of the band, above the row of buttons along the bottom, and larger than in battle.
    const Figure figures[] = {
        {UnitType::ZOVUVAZI, 0.f, 0.16f, false},     {UnitType::MINER, 0.36f, 0.02f, false},
        {UnitType::RURIDUZUZE, 0.62f, 0.12f, false}, {UnitType::ARCHER, 0.95f, 0.02f, false},
        {UnitType::RURIDUZUZE, 0.f, 0.14f, true},    {UnitType::GIANT, 0.5f, 0.02f, true},
        {UnitType::ZAVAZEZO, 0.95f, 0.16f, true},
    };
    constexpr float BAND_TOP = -2.2807f;
    constexpr float BAND_BOTTOM = -4.773f;
    for (const Figure& f : figures)
    {
        const float y = BAND_TOP + (BAND_BOTTOM - BAND_TOP) * f.depth;
        const float scale = f.type == UnitType::GIANT ? 0.95f : 1.25f + 0.2f * f.depth;
        const float x = COLUMN_HALF_UNITS + EDGE_MARGIN_UNITS + f.along * room;
        UnitPreview::Create(f.type, {f.isEnemy ? x : -x, y, y}, scale, f.isEnemy, false, false);
    }
}

void EnterTournament(void (*before)())
{
    if (before)
        before();
    LoadingScreen::LoadLevel("Tournament");
}

void BuildMainMenu()
{
    ScreenKit::ShowBackdrop("Grassland");
    PlaceArmies();
    GameObject* layout = ScreenKit::InstantiateLayout("Layouts/MainMenu");
    if (!layout)
        return;
    if (GameObject* decoration = FindWidgetObject(*layout, "DeadsTheme"))
    {
        GameObject* holder = GameObject::Create("DeadsThemeForMainMenu");
        holder->SetActive(false);
        holder->AddComponent<DeadsThemeForMainMenu>()->decoration = decoration;
        holder->SetActive(true);
    }
    auto* menu = GameObject::Create("MainMenuUI")->AddComponent<MainMenuUI>();
    menu->layout = layout;
    auto* splash = GameObject::Create("LoadingFirst")->AddComponent<LoadingFirst>();
    splash->loadingCanvas = FindWidgetObject(*layout, "Splash");
    splash->BG = FindWidgetObject(*layout, "BG");
    splash->Logo = FindWidgetObject(*layout, "Logo");
}
} // namespace

void BindTournamentButton(const GameObject& layout, GameObject* confirm, void (*before)())
{
    UiButton* button = ScreenKit::FindButton(layout, "PlayTournamentButton");
    if (!button)
        return;
    ScreenKit::SetAvailable(*button, ScreenKit::IsSceneAvailable("Tournament"));
    button->onClick.AddListener(
        [confirm, before]
        {
            ScreenKit::PlayClick();
            const bool hasSeenTutorial =
                PreferenceStore::instance && Prefs().GetInt("hasSeenTheTutorial", 0) == 1;
            if (hasSeenTutorial || !confirm)
                EnterTournament(before);
            else
                confirm->SetActive(true);
        });
    if (!confirm)
        return;
    ScreenKit::BindButton(*confirm, "ContinueButton", [before] { EnterTournament(before); });
    ScreenKit::BindButton(*confirm, "CancelButton", [confirm] { confirm->SetActive(false); });
}

void RegisterMainMenuScene()
{
    SceneManager::Register("MainMenu", &BuildMainMenu);
}
