#pragma once

#include "economy/AchievementsData.h"
#include "platform/core/GameObject.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine
{
class UiAnimator;
class UiImage;
class UiScrollView;
class UiText;
} // namespace engine

/// The pop-up that announces an unlocked achievement: a banner along the top of the screen with the
/// achievement's picture, title and description, for 7 seconds of real time. Unlocks that come while
/// one shows wait their turn (the queue of `AchievementsData`), so three at once show one after
/// another. One pop-up serves the whole run: it is kept across screen loads, so it shows wherever the
/// unlock happened, over a battle, its result or a menu, paused or not. It takes no taps.
class AchievementPopupUI final : public engine::BehaviourOf<AchievementPopupUI>
{
public:
    static constexpr std::string_view LAYOUT = "Layouts/AchievementPopup";
    /// Seconds of real time each announcement shows.
    static constexpr float SHOW_SECONDS = 7.f;

    /// The pop-up of this run, or null before the first unlock. Not owned.
    static inline AchievementPopupUI* instance = nullptr;

    /// Shows the next waiting announcement: creates the pop-up first when there is none (it then shows
    /// it as it starts); nothing while one shows or nothing waits. What `AchievementsData` calls after
    /// each unlock.
    static void ShowAchievement();

    /// Hides the announcement on show and goes on with the next.
    void FinishShowingAchievement();
    /// Whether an announcement is on screen.
    bool IsShowing() const;
    /// The type on show (meaningful while `IsShowing`).
    AchievementsData::AchievementType Showing() const { return showing; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Fill(AchievementsData::AchievementType type);

    engine::GameObject* banner = nullptr;
    engine::UiAnimator* animator = nullptr;
    engine::UiImage* picture = nullptr;
    engine::UiText* title = nullptr;
    engine::UiText* description = nullptr;
    AchievementsData::AchievementType showing = AchievementsData::AchievementType::FINISH_NORMAL;
    std::uint64_t finishCall = 0; // the scheduled end of the announcement on show
};

/// One card of the achievements screen: picture, title, description and a check mark once unlocked.
/// Widgets under its object, by name: "Picture", "Title", "Description", "Check", "Locked".
class AchievementCardUI final : public engine::BehaviourOf<AchievementCardUI>
{
public:
    /// Fills the card for `type`: the localised "<NAME>_TITLE" and "<NAME>_DESCRIPTION", the picture
    /// "Achievements/<NAME>" when it exists, the check mark when unlocked.
    void Show(AchievementsData::AchievementType type);

    AchievementsData::AchievementType type = AchievementsData::AchievementType::FINISH_NORMAL;
    bool isUnlocked = false;
};

/// The achievements screen ("Achievements"): every achievement in value order as cards in columns of
/// three that slide sideways under the finger, a count of those unlocked, and back to the main menu
/// (also the back key).
class AchievementsMenu final : public engine::BehaviourOf<AchievementsMenu>
{
public:
    static constexpr std::string_view LAYOUT = "Layouts/Achievements";
    static constexpr int ROWS = 3;

    void Start() override;
    void Update() override;

    /// The cards, in value order (live; owned by the scene).
    const std::vector<AchievementCardUI*>& Cards() const { return cards; }

private:
    std::vector<AchievementCardUI*> cards;
    engine::GameObject* content = nullptr;  // the cards' parent, moved by the scroll view
    engine::UiScrollView* strip = nullptr;  // the invisible strip the finger drags
    float contentLeft = 0.f;               // its authored x position, design points
};

/// Registers the achievements screen ("Achievements") and connects the pop-up to the unlocks.
void RegisterAchievementScreens();
