#pragma once

#include "platform/core/GameObject.h"

#include <string>
#include <string_view>

namespace engine
{
class UiAnimator;
class UiText;
} // namespace engine

/// The end of the campaign ("EndOfGame", loaded when the last level is won): the army cheering, the
/// difficulty, the time the campaign took and, for a campaign started from a new slot, the total play
/// time; the map or the main menu from here (the back key: the main menu).
class EndOfGame final : public engine::BehaviourOf<EndOfGame>
{
public:
    /// Clock back to normal, the texts filled, the fade from black started, the buttons bound.
    void Start() override;
    /// The back key: the main menu.
    void Update() override;

    void BackToMainMenu();
    void BackToMap();
    /// Minutes and seconds, each with a leading 0 below 10: 65.5 s is "01:05"; 4000 s is "66:40".
    static std::string FormatTime(float seconds);

    engine::UiText* timeToFinish = nullptr;
    engine::UiText* totalTimeToFinish = nullptr;
    engine::UiText* difficlty = nullptr;
    engine::UiAnimator* panelAnimator = nullptr;
};

/// The end of the campaign's gems, once per difficulty: 500 for normal, 1000 for hard, 1500 for
/// insane, given 1.5 s after the screen opens ("FinishedCampaignGemReward" + difficulty remembers it).
class EndOfGameGemsReward final : public engine::BehaviourOf<EndOfGameGemsReward>
{
public:
    static constexpr float DELAY_SECONDS = 1.5f;
    /// The preference of the reward of `difficulty`.
    static std::string RewardKey(int difficulty);
    /// The gems of a difficulty (0 for an unknown one).
    static int RewardFor(int difficulty);

    /// Hides the reward when it was given before; otherwise schedules it.
    void Start() override;
    /// Gives the gems (`ShopData::GiveGems`, source "Gems") and remembers it.
    void DelayedGemReward();

    engine::GameObject* rewardRow = nullptr; ///< shown while there is a reward to give
    engine::UiText* gemsText = nullptr;      ///< counts up to the reward
};
