/*
 * Runs the shop screen, either as a scene of its own or laid over a battle, and keeps the hourly
 * limit on rewarded adverts. Create copies the layout and sets the mode before Awake, which loads
 * ShopData, looks up the widgets, builds the cards and then opens a section. After that Update
 * polls ShopData each frame, so a purchase changes ShopData and the counter, cards and buy button
 * follow. Flags set before a scene load tell the next shop which section to open and where Back
 * leads.
 */
#include "economy/ShopUI.h"

#include "battle/GameUI.h"
#include "campaign/ArmoryMenuUI.h"
#include "economy/ItemPictures.h"
#include "economy/LootBoxScreens.h"
#include "economy/RewardEffects.h"
#include "economy/SkinShopUI.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/input/Input.h"
#include "platform/services/Adverts.h"
#include "platform/services/Links.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/RemoteTuningVariables.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The gem counter eases toward the shown balance by a critically damped spring (smoothing time 0.5 s,
// at most 400 gems a second), the usual "smooth damp":
//   omega = 2 / smoothTime, x = omega dt, e = 1 / (1 + x + 0.48 x^2 + 0.235 x^3)
//   change = clamp(current - target, +-maxSpeed smoothTime); temp = (velocity + omega change) dt
//   velocity = (velocity - omega temp) e; next = target + (change + temp) e
// with the overshoot guard that stops it at the target.

using Item = ShopData::Item;

namespace
{
constexpr float COUNTER_SMOOTH_SECONDS = 0.5f;
// Together with the smoothing time this caps the gap the spring reacts to at 400 * 0.5 = 200 gems.
constexpr float COUNTER_MAX_GEMS_PER_SECOND = 400.f;
constexpr float CARD_STEP_X = 158.f; // design points
constexpr float CARD_STEP_Y = 172.f;
constexpr int CARD_COLUMNS = 3;
constexpr float PACK_STEP_X = 225.f;
constexpr float WELCOME_SECOND_TEXT_SECONDS = 0.5f;
// Counted from the moment the second text appears, so the panel goes 4.5 s after the tap on OK.
constexpr float WELCOME_HIDE_SECONDS = 4.f;
constexpr engine::Color BUY_COLOR{0.18f, 0.62f, 0.31f, 1.f};
constexpr engine::Color SHORT_COLOR{0.33f, 0.35f, 0.4f, 1.f};
constexpr engine::Color TAB_COLOR{0.16f, 0.44f, 0.84f, 1.f};
constexpr engine::Color TAB_SHOWING_COLOR{0.86f, 0.62f, 0.1f, 1.f};

// Moves `current` one frame toward `target` and updates `velocity`, which the caller must keep
// between frames. From 0 toward 100 at rest with dt 0.02: omega is 4, e about 0.923, temp -8, so
// the velocity becomes about 29.5 and the result about 0.3. The slow start is the spring gathering
// speed.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt)
{
    // A frame of no length changes neither the value nor the velocity.
    if (dt <= 0.f)
        return current;
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    // A gap above 200 gems is treated as 200, so a jump of 1000 chases a point 200 ahead of the
    // counter until the rest is smaller than that.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float next = (current - change) + (change + temp) * e;
    // Both sides are true when a rising value has passed the target, and both are false when a
    // falling value has reached or passed it. A counter resting on its target also lands here,
    // which keeps its velocity at zero.
    if ((target - current > 0.f) == (next > target))
    {
        next = target;
        velocity = 0.f;
    }
    return next;
}

// Falls back to the key itself when there is no localisation or the text is empty, so a label
// never comes out blank for a key that isn't.
std::string Localised(std::string_view key)
{
    if (!engine::Localization::instance)
        return std::string(key);
    std::string text = engine::Localization::instance->Get(key);
    return text.empty() ? std::string(key) : text;
}

// A missing object is logged once per lookup and returned as null; callers test for null, so an
// incomplete layout loses a feature and not the whole shop.
engine::GameObject* Child(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    if (!object)
        engine::LogWarning(fmt::format("The shop's layout has no '{}'", name));
    return object;
}

// Null in two cases: the object is missing, which Child logs, or it lacks the component, which is
// not logged.
template <class T> T* Widget(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = Child(root, name);
    return object ? object->GetComponent<T>() : nullptr;
}

// The index is not checked and must be from 0 to 4. Slot 0 holds the oldest remembered watch and
// the last slot in use the newest.
std::string_view AdKey(std::int64_t index)
{
    static constexpr std::string_view KEYS[] = {"AdWatch0", "AdWatch1", "AdWatch2", "AdWatch3", "AdWatch4"};
    return KEYS[index];
}

/// A stored watch time, or just over an hour before `now` when there is none: a watch that was never
/// made must not hold the next one back (an hour exactly would not be "more than an hour").
std::int64_t StoredWatch(std::int64_t index, std::int64_t now)
{
    const std::int64_t longAgo = now - RewardedAdverts::HOUR_SECONDS - 1;
    if (!engine::PreferenceStore::instance || !engine::Prefs().HasKey(AdKey(index)))
        return longAgo;
    // Stored as text: seconds since 1970 do not fit the store's 32-bit ints for long.
    const std::string text = engine::Prefs().GetString(AdKey(index));
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be a number: "12x" stops before its end and counts as no watch. The
    // empty test is needed because an empty text also ends on the terminator.
    return end && *end == '\0' && !text.empty() ? value : longAgo;
}
} // namespace

// ---- RewardedAdverts --------------------------------------------------------------------------------

bool RewardedAdverts::IsWatchAllowed(std::int64_t nowUtc)
{
    // Slot 0 is the oldest of the last WATCHES_PER_HOUR watches. Once it is more than an hour old,
    // fewer than that many lie within the past hour and one more fits.
    return nowUtc - StoredWatch(0, nowUtc) > HOUR_SECONDS;
}

std::int64_t RewardedAdverts::SecondsUntilAllowed(std::int64_t nowUtc)
{
    // The extra second matches the strict comparison in IsWatchAllowed. With an hour of 3600 s, a
    // watch at 1000 and now at 4000 this gives 601, and 4601 is the first second at which 3601 >
    // 3600 holds.
    return IsWatchAllowed(nowUtc) ? 0 : StoredWatch(0, nowUtc) + HOUR_SECONDS - nowUtc + 1;
}

void RewardedAdverts::RecordWatch(std::int64_t nowUtc)
{
    if (!engine::PreferenceStore::instance)
        return;
    // Shifts each time one slot down, dropping the oldest. The loop must run upward, since each
    // slot is read before it is overwritten; downward it would copy the newest time into all of
    // them. An empty slot is stored as the "long ago" time StoredWatch gives for it.
    for (std::int64_t i = 0; i + 1 < WATCHES_PER_HOUR; ++i)
        engine::Prefs().SetString(AdKey(i), std::to_string(StoredWatch(i + 1, nowUtc)));
    engine::Prefs().SetString(AdKey(WATCHES_PER_HOUR - 1), std::to_string(nowUtc));
    engine::Prefs().Flush();
}

std::string RewardedAdverts::CardText(std::int64_t nowUtc)
{
    if (IsWatchAllowed(nowUtc))
        return Localised("Watch An Ad To Earn Gems");
    const std::int64_t seconds = SecondsUntilAllowed(nowUtc);
    // Minutes are rounded down: 601 s reads as 10 minutes and 119 s as 1. Below a minute the text
    // counts seconds.
    if (seconds >= 60)
        return fmt::format("{} {} {}", Localised("Next ad available in"), seconds / 60, Localised("minutes"));
    return fmt::format("{} {} {}", Localised("Next ad available in"), seconds, Localised("seconds"));
}

// ---- ShopItemCard -----------------------------------------------------------------------------------

void ShopItemCard::Awake()
{
    // Collects the parts of one card by child name. A part the layout lacks is left out, and Show,
    // Refresh and SetSelected test each one before use.
    const engine::GameObject& root = Object();
    button = root.GetComponent<engine::UiButton>();
    animator = root.GetComponent<engine::UiAnimator>();
    if (engine::GameObject* child = root.FindChild("Picture"))
        picture = child->GetComponent<engine::UiImage>();
    if (engine::GameObject* child = root.FindChild("Title"))
        title = child->GetComponent<engine::UiText>();
    if (engine::GameObject* child = root.FindChild("Cost"))
        cost = child->GetComponent<engine::UiText>();
    owned = root.FindChild("Owned");
    if (owned)
        if (engine::GameObject* child = owned->FindChild("Text"))
            ownedText = child->GetComponent<engine::UiText>();
    selected = root.FindChild("Selected");
}

void ShopItemCard::Show(Item shownItem)
{
    item = shownItem;
    const ShopData::ItemData* data = ShopData::GetItemData(item);
    if (data && picture)
        LoadItemPicture(data->image, *picture);
    if (data && title)
        title->SetKey(data->title);
    if (data && cost)
        cost->SetNumber(data->cost);
    // No real count is -1, so Refresh is sure to write the number and takes this as a first show,
    // without the purchase animation.
    ownedShown = -1;
    Refresh();
}

void ShopItemCard::Refresh()
{
    // Runs every frame for each card, so it stops here unless the count has changed. The count
    // comes from ShopData, which means a change made anywhere shows up without a call to the card.
    const int count = ShopData::GetNumberOfItemInInventory(item);
    if (count == ownedShown)
        return;
    const bool isFirstShow = ownedShown < 0;
    ownedShown = count;
    if (owned)
        owned->SetActive(count > 0);
    if (ownedText)
    {
        char text[16];
        // No terminator is written, so the length comes from the result. The longest int takes 11
        // characters, 12 with the "x", which fits the 16.
        const auto end = fmt::format_to_n(text, sizeof text, "x{}", count);
        ownedText->SetText(std::string_view(text, end.size));
    }
    // Plays on any later change of the count, not just on one made through Buy.
    if (!isFirstShow && animator)
        animator->SetTrigger("BoughtItem");
}

void ShopItemCard::SetSelected(bool isSelected)
{
    if (selected)
        selected->SetActive(isSelected);
}

// ---- ShopUI: opening ----------------------------------------------------------------------------------

ShopUI* ShopUI::Create(bool isOverBattle)
{
    RegisterEconomyBehaviours();
    engine::GameObject* layout = engine::Templates::Load(LAYOUT);
    if (!layout)
    {
        engine::LogError(fmt::format("The shop has no layout: '{}' did not load", LAYOUT));
        return nullptr;
    }
    engine::GameObject* root = engine::GameObject::Instantiate(*layout);
    engine::GameObject::Destroy(layout);
    // The copy stays inactive while the component is added and `isOverBattle` is set, because
    // Awake reads that flag for the dimming and the Back label. Activating the root sooner would
    // let Awake see the wrong mode.
    root->SetActive(false);
    ShopUI* shop = root->AddComponent<ShopUI>();
    shop->isOverBattle = isOverBattle;
    // The card in the layout is only a pattern. Hidden here, it never shows as an item, and
    // BuildItemCards activates each copy itself.
    if (engine::GameObject* card = engine::FindWidgetObject(*root, "ShopItemCard"))
        card->SetActive(false);
    root->SetActive(true);
    return shop;
}

void ShopUI::OpenGemShop()
{
    // Must be set before the load: the new shop's Awake reads the flag to pick its section and
    // then clears it.
    shouldOpenGemShop = true;
    LoadingScreen::LoadLevel("Shop");
}

void ShopUI::OpenOnTheWayToMap()
{
    // The detour needs both the tuning switch and a registered shop scene; otherwise the player
    // goes straight to the map.
    if (RemoteTuningVariables::Current().isForcingsUsersThroughShopInCampaign &&
        engine::SceneManager::IsRegistered("Shop"))
    {
        // Makes Awake show the Ready button and makes Back lead to the map instead of the previous
        // scene.
        isBackButtonRedirectingToMap = true;
        LoadingScreen::LoadLevel("Shop");
        return;
    }
    LoadingScreen::LoadLevel("Map");
}

void ShopUI::Awake()
{
    instance = this;
    // The campaign's armory sends the player through here on the way to the map.
    if (ArmoryMenuUI::isShopOnTheWayToMap)
    {
        // Cleared on use, so the detour applies to this one visit.
        ArmoryMenuUI::isShopOnTheWayToMap = false;
        isBackButtonRedirectingToMap = true;
    }
    ShopData::Load();
    // The order matters: the cards and packs need the loaded catalogue, and BuildItemCards passes
    // on `rewards`, `gemsText` and `gemLandingPad`, which FindWidgets sets.
    FindWidgets();
    BuildItemCards();
    BuildGemPacks();
    // Starts at the displayed balance, so opening the shop doesn't count up from zero.
    shownGems = ShopData::gemsToDisplay;
    if (gemsText)
        gemsText->SetNumber(static_cast<int>(std::lround(shownGems)));

    if (readyButton)
        readyButton->Object().SetActive(isBackButtonRedirectingToMap);
    // Over a battle the shop hides more of what lies behind it: the HUD's buttons are not for now.
    if (isOverBattle)
        if (auto* dim = Widget<engine::UiPanel>(Object(), "Dim"))
            dim->color.a = 0.93f;
    if (backButton && isOverBattle)
        if (engine::GameObject* label = backButton->Object().FindChild("Label"))
            if (auto* text = label->GetComponent<engine::UiText>())
                text->SetKey("shop_back_to_battle");

    // The section another screen asked for.
    const Section first = shouldOpenGemShop     ? Section::GEMS
                          : shouldOpenSkinShop   ? Section::SKINS
                          : shouldOpenChestsShop ? Section::CHESTS
                                                 : Section::ITEMS;
    // If several were set, gems won over skins and skins over chests. All three are cleared
    // together, so a request that lost doesn't reappear at the next opening.
    shouldOpenGemShop = shouldOpenSkinShop = shouldOpenChestsShop = false;
    ShowSection(first);
    if (!cards.empty())
        Select(cards.front()->item);
    ShowWelcome();
    BackKey::Create([] {
        if (instance)
            instance->Back();
    });
}

void ShopUI::OnDestroy()
{
    // A newer shop may already have registered itself; its pointer must survive the end of this
    // one.
    if (instance == this)
        instance = nullptr;
    // A reward still in flight lands now, so the counters never lag behind for good.
    ShopData::gemsToDisplay = static_cast<float>(ShopData::gems);
}

void ShopUI::FindWidgets()
{
    const engine::GameObject& root = Object();
    backButton = Widget<engine::UiButton>(root, "BackButton");
    readyButton = Widget<engine::UiButton>(root, "ReadyButton");
    itemsTab = Widget<engine::UiButton>(root, "ItemsTab");
    gemsTab = Widget<engine::UiButton>(root, "GemsTab");
    skinsTab = Widget<engine::UiButton>(root, "SkinsTab");
    chestsTab = Widget<engine::UiButton>(root, "ChestsTab");
    itemsSection = Child(root, "ItemsSection");
    gemsSection = Child(root, "GemsSection");
    skinsSection = Child(root, "SkinsSection");
    chestsSection = Child(root, "ChestsSection");
    if (skinsSection)
        skinsSection->AddComponent<SkinShopUI>();
    if (chestsSection)
        chestsSection->AddComponent<ChestMenuUI>();
    gemsText = Widget<engine::UiText>(root, "GemsText");
    gemsAnimator = Widget<engine::UiAnimator>(root, "Gems");
    if (gemsAnimator)
        gemLandingPad = gemsAnimator->Object().FindChild("Gem");
    buyButton = Widget<engine::UiButton>(root, "BuyButton");
    if (buyButton)
    {
        buyAnimator = buyButton->Object().GetComponent<engine::UiAnimator>();
        if (engine::GameObject* child = buyButton->Object().FindChild("Label"))
            buyLabel = child->GetComponent<engine::UiText>();
        if (engine::GameObject* child = buyButton->Object().FindChild("Price"))
            buyPrice = child->GetComponent<engine::UiText>();
    }
    selectedPicture = Widget<engine::UiImage>(root, "SelectedPicture");
    selectedTitle = Widget<engine::UiText>(root, "SelectedTitle");
    selectedDescription = Widget<engine::UiText>(root, "SelectedDescription");
    selectedOwned = Widget<engine::UiText>(root, "SelectedOwned");
    welcome = Child(root, "Welcome");
    adCard = Child(root, "AdCard");
    merchButton = Child(root, "MerchButton");
    redeemPanel = Child(root, "RedeemPanel");
    rewards = Widget<FlyingRewards>(root, "Rewards");

    // Gives a button a listener that plays the click and then acts on whichever shop is registered
    // at the time of the tap, or on none. A null button is skipped, so callers can pass lookups
    // straight in.
    auto bind = [](engine::UiButton* button, auto action)
    {
        if (button)
            button->onClick.AddListener(
                [action]
                {
                    ScreenKit::PlayClick();
                    if (instance)
                        action(*instance);
                });
    };
    bind(backButton, [](ShopUI& shop) { shop.Back(); });
    bind(readyButton, [](ShopUI& shop) { shop.Ready(); });
    bind(itemsTab, [](ShopUI& shop) { shop.ShowSection(Section::ITEMS); });
    bind(gemsTab, [](ShopUI& shop) { shop.ShowSection(Section::GEMS); });
    bind(skinsTab, [](ShopUI& shop) { shop.ShowSection(Section::SKINS); });
    bind(chestsTab, [](ShopUI& shop) { shop.ShowSection(Section::CHESTS); });
    // Bound without the helper because Buy plays its own sound for success or failure, and a click
    // on top would double it.
    if (buyButton)
        buyButton->onClick.AddListener(
            []
            {
                if (instance)
                    instance->Buy();
            });
    if (merchButton)
        if (auto* button = merchButton->GetComponent<engine::UiButton>())
            bind(button, [](ShopUI&) { engine::Links::Open(RemoteTuningVariables::Current().amazonLink); });
    if (adCard)
        if (auto* button = adCard->GetComponent<engine::UiButton>())
            bind(button,
                 [](ShopUI& shop)
                 {
                     // The card stays visible while the hourly limit holds and then shows the
                     // waiting time, so the limit has to be tested here at the tap.
                     const std::int64_t now = engine::Time::UtcNowSeconds();
                     if (!engine::Adverts::IsRewardedReady() || !RewardedAdverts::IsWatchAllowed(now))
                         return;
                     // The watch counts from the start of the advert, not from its reward.
                     RewardedAdverts::RecordWatch(now);
                     engine::GameObject* card = shop.adCard;
                     engine::Adverts::ShowRewarded(
                         [card]
                         {
                             ShopData::GiveGems(ShopData::data.gemsForWatchingAd, "WatchAdGems", true, "Watch Ad Gems",
                                                card);
                             // Hidden after GiveGems has used it as the start of the flying gems.
                             // While the gem section is open, UpdateGemSection brings it back as
                             // soon as another advert is ready.
                             card->SetActive(false);
                         },
                         nullptr);
                 });
    // The tap only starts the request. UpdateGemSection sees `hasBeenRedeemed` once the reply has
    // confirmed it and swaps the button for the thanks.
    if (redeemPanel)
        if (engine::GameObject* child = redeemPanel->FindChild("RedeemButton"))
            if (auto* button = child->GetComponent<engine::UiButton>())
                bind(button, [](ShopUI& shop) { engine::Routines::Start(&shop.Object(), ShopData::ItensifyRequest()); });
}

void ShopUI::BuildItemCards()
{
    engine::GameObject* cardTemplate = engine::FindWidgetObject(Object(), "ShopItemCard");
    if (!cardTemplate || !cardTemplate->Parent())
        return;
    for (Item item : ShopData::shopOrder)
    {
        const ShopData::ItemData* data = ShopData::GetItemData(item);
        // The chest is bought on the chests' own screen.
        if (!data || !data->isInGameSpell)
            continue;
        // Counts the cards made so far and not the loop's steps, so a skipped item leaves no hole
        // in the grid. Index 4 gives column 4 % 3 = 1 and row 4 / 3 = 1, at (158, 172).
        const int index = static_cast<int>(cards.size());
        engine::GameObject* copy = engine::GameObject::Instantiate(*cardTemplate, cardTemplate->Parent());
        copy->SetName(fmt::format("ShopItemCard_{}", ShopData::ItemName(item)));
        if (auto* rect = copy->GetComponent<engine::UiRect>())
            rect->anchoredPosition = {CARD_STEP_X * static_cast<float>(index % CARD_COLUMNS),
                                      CARD_STEP_Y * static_cast<float>(index / CARD_COLUMNS)};
        ShopItemCard* card = copy->AddComponent<ShopItemCard>();
        copy->SetActive(true);
        // Show and the listener below use the pointers that Awake collects, so Awake must have run
        // by now; hence the activation first.
        card->Show(item);
        if (card->button)
            card->button->onClick.AddListener(
                [item]
                {
                    ScreenKit::PlayClick();
                    if (instance)
                        instance->Select(item);
                });
        cards.push_back(card);
        // The reward tables are indexed by the item's enum value, not by its place in the grid,
        // which differs for the turret and the Zezaz.
        if (rewards)
        {
            rewards->itemTargetsPx[static_cast<std::size_t>(item)] = engine::UiRect::ScreenRectOf(*copy).Center();
            rewards->hasItemTarget[static_cast<std::size_t>(item)] = true;
            // Read after Show, which is where the card gets its item's picture.
            if (card->picture)
                rewards->itemShapes[static_cast<std::size_t>(item)] = card->picture->shape;
        }
    }
    if (rewards)
    {
        rewards->gemsText = gemsText;
        if (gemLandingPad)
            rewards->gemLandingPadPx = engine::UiRect::ScreenRectOf(*gemLandingPad).Center();
    }
}

void ShopUI::BuildGemPacks()
{
    engine::GameObject* packTemplate = engine::FindWidgetObject(Object(), "GemPack");
    if (!packTemplate || !packTemplate->Parent())
        return;
    // Packs stand in one row, so the third (i = 2) sits at x = 450.
    for (std::size_t i = 0; i < ShopData::data.gemPacks.size(); ++i)
    {
        engine::GameObject* copy = engine::GameObject::Instantiate(*packTemplate, packTemplate->Parent());
        copy->SetName(fmt::format("GemPack{}", i));
        if (auto* rect = copy->GetComponent<engine::UiRect>())
            rect->anchoredPosition = {PACK_STEP_X * static_cast<float>(i), 0.f};
        copy->SetActive(true);
        if (auto* amount = engine::FindWidget<engine::UiText>(*copy, "Amount"))
            amount->SetNumber(ShopData::data.gemPacks[i]);
        // Nothing is sold for money in this build.
        if (auto* button = engine::FindWidget<engine::UiButton>(*copy, "Unavailable"))
            button->SetInteractable(false);
    }
}

void ShopUI::ShowWelcome()
{
    if (!welcome)
        return;
    // The gift is given once per installation; on later visits the panel is just hidden.
    if (!ShopData::IsWelcomeGiftDue())
    {
        welcome->SetActive(false);
        return;
    }
    welcome->SetActive(true);
    engine::GameObject* ok = engine::FindWidgetObject(*welcome, "OkButton");
    auto* okButton = ok ? ok->GetComponent<engine::UiButton>() : nullptr;
    if (!okButton)
        return;
    okButton->onClick.AddListener(
        [this, ok]
        {
            ScreenKit::PlayUiSound("Popin");
            // The gift comes before the button is hidden, since the button is the point the gems
            // fly from. Hiding it then prevents a second tap.
            ShopData::GiveWelcomeGift(ok);
            ok->SetActive(false);
            // The rest of the shop takes taps again while the panel says its last line.
            if (engine::GameObject* fade = engine::FindWidgetObject(*welcome, "Fade"))
                fade->SetActive(false);
            if (engine::GameObject* text = engine::FindWidgetObject(*welcome, "WelcomeText"))
                text->SetActive(false);
            engine::GameObject* gift = engine::FindWidgetObject(*welcome, "HereAreSomeGems");
            engine::GameObject* panel = welcome;
            // Two chained delays: the gift text appears after 0.5 s, and only then does the 4 s
            // wait for closing the panel begin. Both use the real clock, so they don't depend on
            // the speed of game time.
            engine::Scheduler::Invoke(
                &Object(), WELCOME_SECOND_TEXT_SECONDS,
                [gift, panel]
                {
                    if (gift)
                        gift->SetActive(true);
                    engine::Scheduler::Invoke(panel, WELCOME_HIDE_SECONDS, [panel] { panel->SetActive(false); },
                                              engine::Scheduler::Clock::REAL);
                },
                engine::Scheduler::Clock::REAL);
        });
}

// ---- ShopUI: each frame -----------------------------------------------------------------------------

void ShopUI::Update()
{
    // Real time, so the counter keeps moving whatever game time does, as it may while the shop
    // lies over a battle.
    const float dt = engine::Time::RealFrameTime();
    // Where rewards land follows the screen (a window can change size while the shop is open).
    if (rewards && gemLandingPad)
        rewards->gemLandingPadPx = engine::UiRect::ScreenRectOf(*gemLandingPad).Center();
    if (rewards)
        for (const ShopItemCard* card : cards)
            rewards->itemTargetsPx[static_cast<std::size_t>(card->item)] =
                engine::UiRect::ScreenRectOf(card->Object()).Center();
    shownGems = SmoothDamp(shownGems, ShopData::gemsToDisplay, gemsVelocity, COUNTER_SMOOTH_SECONDS,
                           COUNTER_MAX_GEMS_PER_SECOND, dt);
    // The spring moves in fractions of a gem; the text is set only when the rounded number
    // changes.
    const int rounded = static_cast<int>(std::lround(shownGems));
    if (gemsText && rounded != gemsShown)
    {
        gemsText->SetNumber(rounded);
        gemsShown = rounded;
    }
    for (ShopItemCard* card : cards)
        card->Refresh();
    UpdateBuyButton();
    if (section == Section::GEMS)
        UpdateGemSection();
}

void ShopUI::UpdateBuyButton()
{
    const ShopData::ItemData* data = ShopData::GetItemData(selectedItem);
    if (!buyButton || !data)
        return;
    // Polled each frame because the balance can change without a tap here, for instance through a
    // reward. The button stays tappable when gems are short, so that Buy can answer with the error
    // sound and animation.
    const int state = ShopData::CanAfford(data->cost) ? 1 : 0;
    if (state == buyStateShown)
        return;
    buyStateShown = state;
    if (buyLabel)
        buyLabel->SetKey(state ? "shop_buy" : "shop_not_enough_gems");
    buyButton->color = state ? BUY_COLOR : SHORT_COLOR;
}

void ShopUI::UpdateGemSection()
{
    // Adverts: this build has none, so the card shows only if an advert network ever says one is ready.
    if (adCard)
    {
        // Depends on the advert alone. During the hourly wait the card stays up and CardText tells
        // how long is left.
        const bool isShown = engine::Adverts::IsRewardedReady();
        if (adCard->IsActiveSelf() != isShown)
            adCard->SetActive(isShown);
        if (isShown)
            if (auto* text = engine::FindWidget<engine::UiText>(*adCard, "AdText"))
                text->SetText(RewardedAdverts::CardText(engine::Time::UtcNowSeconds()));
    }
    if (merchButton)
    {
        const std::string& link = RemoteTuningVariables::Current().amazonLink;
        // The text "None" counts as no link, just like an empty one, and a link the platform can't
        // open hides the button too.
        const bool isShown = !link.empty() && link != "None" && engine::Links::IsOpenable(link);
        if (merchButton->IsActiveSelf() != isShown)
            merchButton->SetActive(isShown);
    }
    if (redeemPanel)
    {
        const auto& record = ShopData::intensifyItemToRedeem;
        // A redeemed record still shows the panel, now with the thanks in place of the button and
        // its text.
        const bool isShown = record.has_value();
        if (redeemPanel->IsActiveSelf() != isShown)
            redeemPanel->SetActive(isShown);
        if (isShown)
        {
            engine::GameObject* button = redeemPanel->FindChild("RedeemButton");
            engine::GameObject* thanks = redeemPanel->FindChild("ThankYou");
            engine::GameObject* text = redeemPanel->FindChild("RedeemText");
            const bool isDone = record->hasBeenRedeemed;
            if (button)
            {
                button->SetActive(!isDone);
                // A new redemption starts with an empty e-mail, so the button takes no taps until
                // IntensifySetEmail has supplied one.
                if (auto* redeem = button->GetComponent<engine::UiButton>())
                    redeem->SetInteractable(!record->email.empty());
            }
            if (text)
                text->SetActive(!isDone);
            if (thanks)
                thanks->SetActive(isDone);
        }
    }
}

// ---- ShopUI: what the player does ---------------------------------------------------------------------

void ShopUI::ShowSection(Section newSection)
{
    // Set first, because everything below compares against the new value.
    section = newSection;
    if (itemsSection)
        itemsSection->SetActive(section == Section::ITEMS);
    if (gemsSection)
        gemsSection->SetActive(section == Section::GEMS);
    if (skinsSection)
        skinsSection->SetActive(section == Section::SKINS);
    if (chestsSection)
        chestsSection->SetActive(section == Section::CHESTS);
    // The tab of the section on show takes no taps and is drawn in gold.
    for (auto [tab, tabSection] : {std::pair{itemsTab, Section::ITEMS}, std::pair{skinsTab, Section::SKINS},
                                   std::pair{chestsTab, Section::CHESTS}, std::pair{gemsTab, Section::GEMS}})
        if (tab)
        {
            tab->SetInteractable(section != tabSection);
            tab->color = section == tabSection ? TAB_SHOWING_COLOR : TAB_COLOR;
        }
    // Brings the cards and panels up to date at once, as Update refreshes this section only while
    // it is showing.
    if (section == Section::GEMS)
        UpdateGemSection();
}

void ShopUI::Select(Item item)
{
    selectedItem = item;
    for (ShopItemCard* card : cards)
        card->SetSelected(card->item == item);
    const ShopData::ItemData* data = ShopData::GetItemData(item);
    // Without a catalogue entry the details keep showing the item selected before.
    if (!data)
        return;
    if (selectedPicture)
        LoadItemPicture(data->image, *selectedPicture);
    if (selectedTitle)
        selectedTitle->SetKey(data->title);
    if (selectedDescription)
        selectedDescription->SetKey(data->description);
    // This line is written on selection and after a purchase in Buy; Update doesn't refresh it as
    // it does the count on the card.
    if (selectedOwned)
        selectedOwned->SetText(fmt::format("{} {}", Localised("shop_owned"), ShopData::GetNumberOfItemInInventory(item)));
    if (buyPrice)
        buyPrice->SetNumber(data->cost);
    // Matches neither 0 nor 1, so the next call writes the label and colour even if the new item
    // is just as affordable as the last.
    buyStateShown = -1;
    UpdateBuyButton();
}

// Null for an item that BuildItemCards skipped; callers must expect that.
ShopItemCard* ShopUI::CardFor(Item item) const
{
    for (ShopItemCard* card : cards)
        if (card->item == item)
            return card;
    return nullptr;
}

void ShopUI::Buy()
{
    const ShopData::ItemData* data = ShopData::GetItemData(selectedItem);
    if (!data)
        return;
    // BuyItem would refuse as well, but silently; testing here lets the player hear and see why
    // nothing was bought.
    if (!ShopData::CanAfford(data->cost))
    {
        ScreenKit::PlayUiSound("Error");
        if (gemsAnimator)
            gemsAnimator->SetTrigger("NotEnough");
        if (buyAnimator)
            buyAnimator->SetTrigger("NotEnough");
        return;
    }
    // BuyItem takes the gems, adds the item and saves. The card's count and the buy button's state
    // catch up in the next Update.
    if (!ShopData::BuyItem(selectedItem, false))
        return;
    ScreenKit::PlayUiSound("pop_sparkle");
    engine::Log(fmt::format("Bought {} for {} gems ({} left)", ShopData::ItemName(selectedItem), data->cost,
                            ShopData::gems));
    if (selectedOwned)
        selectedOwned->SetText(
            fmt::format("{} {}", Localised("shop_owned"), ShopData::GetNumberOfItemInInventory(selectedItem)));
}

void ShopUI::Back()
{
    // Ignored while a scene is loading or a loot box is open on top, so one press can't start a
    // second load or close the shop beneath that screen.
    if (LoadingScreen::IsLoading() || OpenLootBoxScreen::IsShowing())
        return;
    // Tested first, so the way to the map wins over the other exits. The flag is cleared so that a
    // later visit goes back normally.
    if (isBackButtonRedirectingToMap)
    {
        isBackButtonRedirectingToMap = false;
        LoadingScreen::LoadLevel("Map");
        return;
    }
    if (isOverBattle)
    {
        // The battle's UI closes the shop if it counts it as open; otherwise the shop removes
        // itself.
        if (GameUI::instance && GameUI::instance->IsShopOpen())
            GameUI::instance->CloseShop();
        else
            engine::GameObject::Destroy(&Object());
        return;
    }
    // A copy: the load writes the scene it leaves into previousLevel.
    const std::string previous = LoadingScreen::previousLevel;
    // A previous scene named "Shop" would lead straight back here, so it is treated like an empty
    // or unregistered name and the main menu loads instead.
    const bool isUsable = !previous.empty() && previous != "Shop" && engine::SceneManager::IsRegistered(previous);
    LoadingScreen::LoadLevel(isUsable ? previous : std::string("MainMenu"));
}

void ShopUI::Ready()
{
    // Ends the detour just as Back does; left set, the flag would send the next visit's Back to
    // the map too.
    isBackButtonRedirectingToMap = false;
    LoadingScreen::LoadLevel("Map");
}
