#pragma once

#include "economy/ShopData.h"
#include "platform/core/GameObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class UiAnimator;
class UiButton;
class UiImage;
class UiText;
} // namespace engine
class FlyingRewards;

/// One card of the shop's item grid: the item's picture, its title, its price in gems and how many
/// the player owns ("x2", hidden at 0). When the count changes it refreshes and plays "BoughtItem".
/// Widgets under its object, by name: "Picture", "Title", "Cost", "Owned" (with "Text"), "Selected".
class ShopItemCard final : public engine::BehaviourOf<ShopItemCard>
{
public:
    void Awake() override;
    /// Fills the card from the catalogue entry of `item`.
    void Show(ShopData::Item shownItem);
    /// Reads the owned count again; a change plays "BoughtItem".
    void Refresh();
    /// Shows or hides the selection frame.
    void SetSelected(bool isSelected);

    ShopData::Item item = ShopData::Item::MINER_GOLD_RUSH;
    engine::UiButton* button = nullptr;
    engine::UiImage* picture = nullptr;
    int ownedShown = -1; ///< the count on the card

private:
    engine::UiText* title = nullptr;
    engine::UiText* cost = nullptr;
    engine::GameObject* owned = nullptr;
    engine::UiText* ownedText = nullptr;
    engine::GameObject* selected = nullptr;
    engine::UiAnimator* animator = nullptr;
};

/// Rewarded adverts of the gem shop, paced to at most five in any hour: the times of the last five
/// watches are kept in "AdWatch0" (oldest) to "AdWatch4" (newest), as seconds since 1970 (UTC).
/// This build has no advert network, so no advert is ever ready and the card stays hidden; the pacing
/// is kept for when one is.
struct RewardedAdverts
{
    static constexpr int WATCHES_PER_HOUR = 5;
    static constexpr std::int64_t HOUR_SECONDS = 3600;

    /// Whether another advert may be watched at `nowUtc`: more than an hour since "AdWatch0" (a
    /// missing or unreadable key counts as more than an hour ago).
    static bool IsWatchAllowed(std::int64_t nowUtc);
    /// Seconds until a watch is allowed again (0 when it is).
    static std::int64_t SecondsUntilAllowed(std::int64_t nowUtc);
    /// Shifts the keys down by one and stores `nowUtc` in "AdWatch4"; flushes the store.
    static void RecordWatch(std::int64_t nowUtc);
    /// The card's text: the localised "Watch An Ad To Earn Gems" while allowed, else "Next ad available
    /// in" and the time left: whole minutes and "minutes" at 60 s or more, else seconds and "seconds".
    static std::string CardText(std::int64_t nowUtc);
};

/// The shop ("Shop"): the gem balance, the battle items with their prices and descriptions, and the
/// gem section. Opened as a scene of its own (from the main menu, the campaign map and armory, the
/// tournament) or over a battle (the item bar's gem button; `GameUI::OpenShop`). One at a time,
/// reached as `ShopUI::instance`.
///
/// The items section has a card per battle item in shop order and a panel with the chosen one: its
/// picture, title, description, how many are owned and a buy button that says so when the gems fall
/// short. The gem section explains how gems are earned, shows the gem packs as not available (this
/// build sells nothing for money), the rewarded-advert card only while an advert is ready (never, in
/// this build), the merchandise link when one is set remotely, and a reward waiting to be redeemed.
/// The skins section (`SkinShopUI`) dresses the units; the chests section (`ChestMenuUI`) opens the
/// chests, collects the star chests and runs the daily chest. On a first visit a welcome gives 40 gems.
///
/// Back (and the back key): to the map when the campaign sent the player here on the way to it
/// (`isBackButtonRedirectingToMap`), back into the battle when open over one, else to the screen the
/// shop was opened from (the main menu when there is none).
class ShopUI final : public engine::BehaviourOf<ShopUI>
{
public:
    enum class Section
    {
        ITEMS,
        SKINS,
        CHESTS,
        GEMS,
    };

    /// The layout of the shop.
    static constexpr std::string_view LAYOUT = "Layouts/Shop";

    // class-level state
    /// The open shop, or null. Not owned.
    static inline ShopUI* instance = nullptr;
    /// Set by other screens before they load "Shop": which section opens (tested in this order);
    /// all three are cleared when the shop opens.
    static inline bool shouldOpenGemShop = false;
    static inline bool shouldOpenSkinShop = false;
    static inline bool shouldOpenChestsShop = false;
    /// The campaign sent the player here on the way to the map: back and the ready button lead there.
    static inline bool isBackButtonRedirectingToMap = false;

    /// Makes the shop from its layout in the current scene and returns it (the scene owns it), or
    /// null (logged) when the layout does not load. `isOverBattle`: it lies over a running battle.
    static ShopUI* Create(bool isOverBattle);
    /// The gem button of another screen: opens the shop on its gem section.
    static void OpenGemShop();
    /// The campaign armory's way on to the map: through the shop (its ready button then leads to the
    /// map) while the remote switch `isForcingsUsersThroughShopInCampaign` is on, else straight on.
    static void OpenOnTheWayToMap();

    void Awake() override;
    void OnDestroy() override;
    /// Each frame (real time): the gem counter eases toward `ShopData::gemsToDisplay`, the cards and
    /// the buy button follow the balance and the inventory, the gem section follows what is on offer.
    void Update() override;

    /// Shows `section`; its tab takes no taps while it shows.
    void ShowSection(Section section);
    /// Chooses `item` for the selection panel.
    void Select(ShopData::Item item);
    /// The buy button: one of the chosen item for its price. Short of gems: "Error", the counter
    /// and the button shake, nothing is bought.
    void Buy();
    /// Back (see the class comment); nothing while a chest is being opened.
    void Back();
    /// The ready button (only on the way to the map): loads "Map".
    void Ready();

    Section CurrentSection() const { return section; }
    ShopData::Item Selected() const { return selectedItem; }
    /// The card of `item`, or null when the shop shows none.
    ShopItemCard* CardFor(ShopData::Item item) const;
    /// The value the gem counter shows now.
    float ShownGems() const { return shownGems; }

    bool isOverBattle = false;

    // widgets, found by name once (the scene owns them)
    engine::UiButton* backButton = nullptr;
    engine::UiButton* readyButton = nullptr;
    engine::UiButton* itemsTab = nullptr;
    engine::UiButton* gemsTab = nullptr;
    engine::UiButton* skinsTab = nullptr;
    engine::UiButton* chestsTab = nullptr;
    engine::GameObject* itemsSection = nullptr;
    engine::GameObject* gemsSection = nullptr;
    engine::GameObject* skinsSection = nullptr;
    engine::GameObject* chestsSection = nullptr;
    engine::UiText* gemsText = nullptr;
    engine::UiAnimator* gemsAnimator = nullptr;
    engine::UiButton* buyButton = nullptr;
    engine::UiText* buyLabel = nullptr;
    engine::UiText* buyPrice = nullptr;
    engine::UiAnimator* buyAnimator = nullptr;
    engine::UiImage* selectedPicture = nullptr;
    engine::UiText* selectedTitle = nullptr;
    engine::UiText* selectedDescription = nullptr;
    engine::UiText* selectedOwned = nullptr;
    engine::GameObject* welcome = nullptr;
    engine::GameObject* adCard = nullptr;
    engine::GameObject* merchButton = nullptr;
    engine::GameObject* redeemPanel = nullptr;
    FlyingRewards* rewards = nullptr;
    engine::GameObject* gemLandingPad = nullptr; ///< the gem counter's icon, where flying gems land

private:
    void FindWidgets();
    void BuildItemCards();
    void BuildGemPacks();
    void ShowWelcome();
    void UpdateBuyButton();
    void UpdateGemSection();

    std::vector<ShopItemCard*> cards;
    Section section = Section::ITEMS;
    ShopData::Item selectedItem = ShopData::Item::MINER_GOLD_RUSH;
    float shownGems = 0.f;
    float gemsVelocity = 0.f; // of the counter's easing, gems per second
    int gemsShown = -1;       // the rounded value on the counter
    int buyStateShown = -1;   // 1 affordable, 0 not, -1 not yet shown
};
