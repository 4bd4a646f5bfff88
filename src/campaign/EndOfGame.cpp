/*
 * Builds the closing scene of the campaign and runs it: cheering figures on a backdrop, a panel
 * with the results, and a gem reward on top. `BuildEndOfGame` loads the saved data first, then
 * places the figures and the layout, and puts both behaviours on the layout's root. `EndOfGame`
 * fills the texts and leads on to the map or the main menu, while `EndOfGameGemsReward` waits,
 * gives the gems and counts them up. Both read the difficulty from `CampaignData`, and a stored
 * key per difficulty keeps the reward from being given twice.
 */
#include "campaign/EndOfGame.h"

#include "campaign/CampaignData.h"
#include "campaign/UnitPreview.h"
#include "economy/ShopData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
constexpr float FADE_SECONDS = 1.2f;
constexpr float COUNT_SECONDS = 1.f;
} // namespace

// ---- EndOfGame

std::string EndOfGame::FormatTime(float seconds)
{
    // Times below zero show as "00:00". Fractions are dropped, not rounded, so 59.9 s is "00:59",
    // and minutes never turn into hours: 3725 s is 62 whole minutes and 5 s, "62:05".
    const float whole = std::max(0.f, seconds);
    const int minutes = static_cast<int>(std::floor(whole / 60.f));
    const int rest = static_cast<int>(std::floor(std::fmod(whole, 60.f)));
    return fmt::format("{}{}:{}{}", minutes <= 9 ? "0" : "", minutes, rest <= 9 ? "0" : "", rest);
}

void EndOfGame::Start()
{
    // The time scale is global and outlives a scene, so a slowed or stopped clock would otherwise
    // carry over into this one.
    engine::Time::SetTimeScale(1.f);
    const engine::GameObject& root = Object();
    difficlty = engine::FindWidget<engine::UiText>(root, "DifficultyValue");
    timeToFinish = engine::FindWidget<engine::UiText>(root, "TimeToFinishValue");
    totalTimeToFinish = engine::FindWidget<engine::UiText>(root, "TotalTimeToFinishValue");
    if (engine::GameObject* panel = engine::FindWidgetObject(root, "Panel"))
        panelAnimator = panel->GetComponent<engine::UiAnimator>();
    if (difficlty)
        difficlty->SetText(CampaignData::DifficultyToString(CampaignData::difficulty));
    if (timeToFinish)
        timeToFinish->SetText(FormatTime(CampaignData::time));
    // Without tracking, the total is not shown: the row, its text and the panel's trigger are all
    // left as the layout has them.
    if (CampaignData::isTrackingTotalPlayTime)
    {
        if (panelAnimator)
            panelAnimator->SetTrigger("DoesHaveTotalPlayTime");
        if (engine::GameObject* row = engine::FindWidgetObject(root, "TotalTime"))
            row->SetActive(true);
        if (totalTimeToFinish)
            totalTimeToFinish->SetText(FormatTime(CampaignData::totalTime));
    }
    if (engine::GameObject* fade = engine::GameObject::FindWithTag("Fade"))
        if (auto* black = fade->GetComponent<engine::UiPanel>())
        {
            engine::TweenOptions options;
            // Real time keeps the fade running at its own pace whatever the time scale is.
            options.usesRealTime = true;
            options.ease = engine::Ease::IN_OUT_SINE;
            // Once clear, the black panel is switched off, so it no longer lies over the buttons
            // as an invisible sheet.
            options.onComplete = [fade] { fade->SetActive(false); };
            engine::Tweens::Value(
                fade, 1.f, 0.f, FADE_SECONDS,
                [black](float alpha) {
                    black->tint = {1.f, 1.f, 1.f, alpha};
                },
                options);
        }
    ScreenKit::BindButton(root, "MapButton", [this] { BackToMap(); });
    ScreenKit::BindButton(root, "MainMenuButton", [this] { BackToMainMenu(); });
    ScreenKit::PlayUiSound("Get_a_Star");
    engine::Log(fmt::format("End of the campaign: {} in {}",
                            CampaignData::DifficultyToString(CampaignData::difficulty),
                            FormatTime(CampaignData::time)));
}

// The key is ignored while a load is under way, so pressing it twice does not ask for a second
// one.
void EndOfGame::Update()
{
    const engine::Input* input = engine::Input::current;
    if (input && input->GetKeyDown(engine::Key::ESCAPE) && !LoadingScreen::IsLoading())
        BackToMainMenu();
}

void EndOfGame::BackToMainMenu()
{
    LoadingScreen::LoadLevel("MainMenu");
}

void EndOfGame::BackToMap()
{
    LoadingScreen::LoadLevel("Map");
}

// ---- EndOfGameGemsReward

std::string EndOfGameGemsReward::RewardKey(int difficulty)
{
    // This key is what the player's store remembers. With another format, rewards already given
    // would no longer be found and would be paid again.
    return fmt::format("FinishedCampaignGemReward{}", difficulty);
}

int EndOfGameGemsReward::RewardFor(int difficulty)
{
    switch (difficulty)
    {
    case 0:
        return 500;
    case 1:
        return 1000;
    case 2:
        return 1500;
    default:
        return 0;
    }
}

// Without a store the reward could not be remembered, so it is not offered at all and the row is
// hidden, just as when the key is already there.
void EndOfGameGemsReward::Start()
{
    const bool hasStore = engine::PreferenceStore::instance != nullptr;
    if (!hasStore || engine::Prefs().HasKey(RewardKey(CampaignData::difficulty)))
    {
        if (rewardRow)
            rewardRow->SetActive(false);
        return;
    }
    if (gemsText)
        gemsText->SetText("+0");
    // The wait runs on the real clock. `gemsText` shows "+0" until it is over.
    engine::Scheduler::Invoke(
        &Object(), DELAY_SECONDS, [this] { DelayedGemReward(); }, engine::Scheduler::Clock::REAL);
}

// The key is checked again because time has passed since `Start`, and because this method can be
// called on its own.
void EndOfGameGemsReward::DelayedGemReward()
{
    const int difficulty = CampaignData::difficulty;
    const std::string key = RewardKey(difficulty);
    if (!engine::PreferenceStore::instance || engine::Prefs().HasKey(key))
        return;
    const int amount = RewardFor(difficulty);
    ShopData::GiveGems(amount, {}, true, "Gems", rewardRow);
    // Written right after the gems are given and flushed at once, so that leaving the game now
    // does not open the reward a second time.
    engine::Prefs().SetInt(key, 1);
    engine::Prefs().Flush();
    ScreenKit::PlayUiSound("CashGold");
    engine::Log(fmt::format("End of the campaign: {} gems for {}", amount,
                            CampaignData::DifficultyToString(difficulty)));
    if (gemsText)
    {
        engine::TweenOptions options;
        options.usesRealTime = true;
        // The tween's callback holds the text itself rather than this behaviour. Each value is
        // rounded to the nearest whole gem, so 249.6 reads "+250".
        engine::UiText* text = gemsText;
        engine::Tweens::Value(
            &Object(), 0.f, static_cast<float>(amount), COUNT_SECONDS,
            [text](float value) { text->SetText(fmt::format("+{}", static_cast<int>(std::lround(value)))); },
            options);
    }
}

// ---- the scene

namespace
{
/// The whole army cheers on the field under the panel.
void PlaceCheeringArmy()
{
    const engine::Camera* camera = engine::Camera::main;
    // Half the width of the view in world units, or 8.9 when there is no main camera.
    const float halfView = camera ? camera->ViewWidth() / 2.f : 8.9f;
    constexpr UnitType KINDS[] = {UnitType::MINER,      UnitType::ARCHER,   UnitType::RURIDUZUZE,
                                  UnitType::GIANT,      UnitType::ZOVUVAZI, UnitType::ZAVAZEZO,
                                  UnitType::RURIDUZUZE, UnitType::ARCHER};
    constexpr int COUNT = static_cast<int>(std::size(KINDS));
    for (int i = 0; i < COUNT; ++i)
    {
        // The figures stand in the middle of eight equal strips across 88% of the view. With a
        // half view of 8.9, the first is at -7.832 + 0.0625 * 15.664 = -6.85, the last at +6.85,
        // and the step between them is about 1.96.
        const float along = (static_cast<float>(i) + 0.5f) / static_cast<float>(COUNT);
        const float x = -halfView * 0.88f + along * halfView * 1.76f;
        // Every second figure stands in the back row, higher up and a little smaller. Its y is
        // also its depth, which puts the front row at -4.4 before the back row at -3.8.
        const bool isBack = i % 2 == 1;
        const float y = isBack ? -3.8f : -4.4f;
        const float scale = KINDS[i] == UnitType::GIANT ? 0.75f : (isBack ? 1.f : 1.1f);
        if (UnitPreview* figure = UnitPreview::Create(KINDS[i], {x, y, y}, scale, false))
            figure->Cheer();
    }
}

void BuildEndOfGame()
{
    // Must come before the behaviours are added, since their `Start` reads the difficulty, the
    // times and the reward's key from this data.
    if (engine::PreferenceStore::instance)
    {
        CampaignData::Load();
        ShopData::Load();
    }
    ScreenKit::ShowBackdrop("Dusk");
    PlaceCheeringArmy();
    engine::GameObject* layout = ScreenKit::InstantiateLayout("Layouts/EndOfGame");
    if (!layout)
        return;
    layout->AddComponent<EndOfGame>();
    auto* reward = layout->AddComponent<EndOfGameGemsReward>();
    // `Start` reads both fields to hide or prepare the row, so they have to be set before it runs.
    // Either may be null when the layout lacks the piece.
    reward->rewardRow = engine::FindWidgetObject(*layout, "GemsReward");
    reward->gemsText = engine::FindWidget<engine::UiText>(*layout, "GemsText");
}
} // namespace

void RegisterEndOfGameScene()
{
    engine::SceneManager::Register("EndOfGame", &BuildEndOfGame);
}
