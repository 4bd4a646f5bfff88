#pragma once

#include "economy/DailyChestData.h"
#include "economy/LootBoxData.h"
#include "platform/core/GameObject.h"

#include <array>
#include <string_view>
#include <vector>

namespace engine
{
class UiAnimator;
class UiButton;
class UiImage;
class UiText;
} // namespace engine
class UnitPreview;

/// One reward card of the chest's opening: face down until the opening turns it, then its reward (a
/// skin's figure and name, an item's picture and "1", a gem amount), granted the moment it shows. A skin
/// the player already owns gives its price in gems instead: a second later the amount and "Already
/// owned" appear and the reward dims. Each card grants once; a card that goes before that second grants
/// the gems at once. Widgets under its object, by name: "Back", "Face" (with "RewardPanel" holding
/// "Picture", "SkinSpot", "Name"), "Amount", "AlreadyOwned".
class ChestItemCard final : public engine::BehaviourOf<ChestItemCard>
{
public:
    /// Seconds between a known skin's showing and its gems.
    static constexpr float OWNED_SKIN_GEMS_SECONDS = 1.f;

    /// Lays the card face down with `reward` (not owned: the pool's entry) as the `index`-th of its box.
    void Prepare(const LootBoxData::LootBoxItem& reward, int index);
    /// Turns the card and grants its reward (see the class comment).
    void Reveal();
    bool IsRevealed() const { return isRevealed; }
    bool HasGranted() const { return hasGranted; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    const LootBoxData::LootBoxItem* reward = nullptr; ///< the pool's entry; null before Prepare
    int index = 0;

private:
    void GrantOwnedSkinGems();
    void ClearPreview();

    engine::GameObject* back = nullptr;
    engine::GameObject* face = nullptr;
    engine::GameObject* rewardPanel = nullptr;
    engine::GameObject* skinSpot = nullptr;
    engine::GameObject* alreadyOwned = nullptr;
    engine::UiImage* picture = nullptr;
    engine::UiText* amount = nullptr;
    engine::UiText* rewardName = nullptr;
    engine::UiAnimator* animator = nullptr;
    UnitPreview* preview = nullptr; // the skin's figure (the scene owns it; taken away with the card)
    bool isRevealed = false;
    bool hasGranted = false;
    bool isOwnedSkinPending = false; // a known skin's gems are still to come
    double revealedAt = 0.;          // real time
};

/// The chest being opened ("OpenLootBox"), over whatever screen asked for it: the chest shakes and
/// bursts open, then its four cards turn one after another. It shows how many basic chests are left,
/// with a button to open the next while there are any, and a close button. Made on first use in the
/// current screen; one at a time.
class OpenLootBoxScreen final : public engine::BehaviourOf<OpenLootBoxScreen>
{
public:
    static constexpr std::string_view LAYOUT = "Layouts/OpenLootBox";
    /// Real seconds from the opening to the first card, and between cards.
    static constexpr float FIRST_CARD_SECONDS = 1.7f;
    static constexpr float CARD_GAP_SECONDS = 0.45f;
    /// Real seconds from "shake" to "opening2".
    static constexpr float SHAKE_SECONDS = 1.f;

    /// The screen on show, or null. Not owned.
    static inline OpenLootBoxScreen* instance = nullptr;

    /// The screen, made first when there is none (null when its layout does not load).
    static OpenLootBoxScreen* Show();
    /// Whether a chest is being shown opened (the shop's back button waits for it).
    static bool IsShowing();
    /// What `LootBoxData` calls to show a drawn box: the screen, opening `box`.
    static void ShowOpening(const LootBoxData::LootBox& box);

    /// Opens `box` here: "Open_Chest_key_turn", the chest shakes, its cards are dealt face down.
    void OpenLootBox(const LootBoxData::LootBox& box);
    /// The open-next button: opens the next basic chest of the inventory.
    void OpenNext();
    /// The close button: the screen goes (every card still to turn grants first).
    void Close();

    /// The cards, in dealing order (live).
    const std::vector<ChestItemCard*>& Cards() const { return cards; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::GameObject* openingPanel = nullptr;
    engine::UiAnimator* chestAnimator = nullptr;
    engine::UiAnimator* screenAnimator = nullptr;
    engine::GameObject* openNextButton = nullptr;
    engine::UiText* boxesText = nullptr;
    std::vector<ChestItemCard*> cards;
    double openedAt = -1.; // real time of the last opening; < 0 before any
    bool hasBurst = false;
    int boxesShown = -1;
};

/// The pop-up that announces a new chest ("Awardedchest"): it pops in, stays a moment and goes; a chest
/// announced meanwhile waits its turn. Its button collects the star chests waiting and opens a chest.
class AwardedChestPopup final : public engine::BehaviourOf<AwardedChestPopup>
{
public:
    static constexpr std::string_view LAYOUT = "Layouts/Awardedchest";
    /// Real seconds one announcement stays.
    static constexpr float SHOW_SECONDS = 3.5f;

    static inline AwardedChestPopup* instance = nullptr;
    /// Announcements waiting behind the one on show.
    static inline int chestsInQueue = 0;

    /// Announces a chest: shows the pop-up (made in the current screen when there is none) or queues
    /// behind the one on show.
    static void Announce();
    /// The pop-up's button: collects the waiting star chests and opens one on the chest screen.
    void OpenChest();
    bool IsShowing() const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ShowOne();

    engine::GameObject* panel = nullptr;
    engine::UiAnimator* animator = nullptr;
    double shownAt = -1.;
};

/// The stars toward the next star chest: "13/20" and a bar filled to 13/20. Under its object: "Fill",
/// "StarsText".
class StarsPanel final : public engine::BehaviourOf<StarsPanel>
{
public:
    void Awake() override;
    void Update() override;

private:
    engine::UiImage* fill = nullptr;
    engine::UiText* text = nullptr;
    int shown = -1;
};

/// The daily chest's panel: exactly one of its four panels, by the chest's state ("Waiting", "Ready",
/// "Unlocking", "Collect"), with the time left ("5 Hours until next Chest available", "42 Minutes until
/// Chest unlocked"), the gems a skip costs and the unlocking's bar. Its buttons start, skip and collect.
class DailyChest final : public engine::BehaviourOf<DailyChest>
{
public:
    using DailyChestData = ::DailyChestData;

    void Awake() override;
    /// Each frame: the state (saved when it changed) and the panel's texts.
    void Update() override;

    void StartUnlocking();
    /// Skips for gems; short of them, "Error" and nothing.
    void SkipUnlocking();
    void Collect();

    DailyChestData data; ///< live: the chest as loaded when the panel woke

private:
    std::array<engine::GameObject*, 4> panels{}; // by state
    engine::UiText* waitText = nullptr;
    engine::UiText* unlockText = nullptr;
    engine::UiText* skipCost = nullptr;
    engine::UiImage* unlockBar = nullptr;
    DailyChestData::DAILY_CHEST_STATE shownState = DailyChestData::DAILY_CHEST_STATE::WAITING;
    bool hasShown = false;
    std::int64_t shownSeconds = -1;
};

/// The chests (the shop's chests section): the basic chests owned with the button that opens one
/// (enabled only with one), the star chests waiting (" x" after their number, shown only when there
/// are any) with the button that collects them, the stars toward the next and the daily chest.
class ChestMenuUI final : public engine::BehaviourOf<ChestMenuUI>
{
public:
    void Awake() override;
    void Update() override;

    void OpenChest();
    void CollectStarChests();

private:
    engine::UiText* boxesText = nullptr;
    engine::UiButton* openButton = nullptr;
    engine::GameObject* collectPanel = nullptr;
    engine::UiText* collectText = nullptr;
    int boxesShown = -1;
    int waitingShown = -1;
};

/// What needs the player at the chests: basic chests to open, star chests to collect, or a daily chest
/// ready to start or collect. The main menu's chest door shows a badge while it is true.
bool IsAChestWaiting();

/// Connects the opening screen and the chest pop-up to `LootBoxData` (at start, with the scenes).
void RegisterLootBoxScreens();
