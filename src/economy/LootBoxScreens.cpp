/*
 * Deals a drawn chest onto cards that turn and pay out, announces new chests in a pop-up, and
 * keeps the shop's chest, star and daily chest panels current. Buttons ask LootBoxData for a box,
 * and the drawn box comes back through the callback set by RegisterLootBoxScreens, which hands it
 * to the opening screen. From there Update works from the time since the opening, so no timers are
 * queued. The panels poll their data each frame and rewrite a widget only when the value differs
 * from the one last shown. The opening screen and the pop-up are reached through their static
 * instance pointers, set in Awake.
 */
#include "economy/LootBoxScreens.h"

#include "campaign/UnitPreview.h"
#include "economy/ItemPictures.h"
#include "economy/ShopData.h"
#include "economy/SkinData.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/Localization.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>

using LootType = LootBoxData::LootBoxItem::LootType;
using State = DailyChestData::DAILY_CHEST_STATE;

namespace
{
constexpr int FIGURE_ORDER = 936; // the skin's figure over its card
constexpr float OWNED_DIM = 0.7f;

// Returns the fallback both when no Localization exists and when the key gives an empty text, so a
// missing translation still shows words.
std::string Localised(std::string_view key, std::string_view fallback)
{
    if (engine::Localization::instance)
        if (std::string text = engine::Localization::instance->Get(key); !text.empty())
            return text;
    return std::string(fallback);
}

// Null when either the named object or its component is missing. Callers keep that null and test
// it before use, so a layout may leave a widget out.
template <class T> T* Under(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    return object ? object->GetComponent<T>() : nullptr;
}

engine::GameObject* Instantiate(std::string_view path)
{
    engine::GameObject* layout = engine::Templates::Load(path);
    if (!layout)
    {
        engine::LogError(fmt::format("'{}' did not load", path));
        return nullptr;
    }
    engine::GameObject* root = engine::GameObject::Instantiate(*layout);
    // The loaded layout serves only as the pattern for the copy, so it goes once the copy exists.
    // The caller gets the copy, or null when loading failed.
    engine::GameObject::Destroy(layout);
    return root;
}

// Accepts null and leaves an object already in the wanted state alone, which lets Update methods
// call it every frame.
void SetActive(engine::GameObject* object, bool isActive)
{
    if (object && object->IsActiveSelf() != isActive)
        object->SetActive(isActive);
}
} // namespace

// ---- ChestItemCard ------------------------------------------------------------------------------------

void ChestItemCard::Awake()
{
    const engine::GameObject& root = Object();
    back = engine::FindWidgetObject(root, "Back");
    face = engine::FindWidgetObject(root, "Face");
    rewardPanel = engine::FindWidgetObject(root, "RewardPanel");
    skinSpot = engine::FindWidgetObject(root, "SkinSpot");
    alreadyOwned = engine::FindWidgetObject(root, "AlreadyOwned");
    picture = Under<engine::UiImage>(root, "Picture");
    amount = Under<engine::UiText>(root, "Amount");
    rewardName = Under<engine::UiText>(root, "Name");
    animator = root.GetComponent<engine::UiAnimator>();
}

void ChestItemCard::ClearPreview()
{
    if (preview)
        engine::GameObject::Destroy(&preview->Object());
    // Cleared so that a second call, from OnDestroy after Prepare for instance, does not destroy
    // the same figure twice.
    preview = nullptr;
}

void ChestItemCard::OnDestroy()
{
    // Pays a pending skin while the card's object is still there to be the origin of the gems. If
    // OnDisable has already paid, the cleared flag makes this do nothing.
    GrantOwnedSkinGems();
    ClearPreview();
}

void ChestItemCard::Prepare(const LootBoxData::LootBoxItem& shown, int position)
{
    // Only the address is kept, so the entry must outlive the card's use of it: Reveal and
    // GrantOwnedSkinGems read it later.
    reward = &shown;
    index = position;
    isRevealed = hasGranted = isOwnedSkinPending = false;
    ClearPreview();
    SetActive(back, true);
    SetActive(face, false);
    SetActive(alreadyOwned, false);
    // Cards are used again for the next box, and an owned skin leaves this panel in its "Dimmed"
    // state, so it is put back here.
    if (rewardPanel)
        if (auto* dim = rewardPanel->GetComponent<engine::UiAnimator>())
            dim->Play("Shown");
    std::string name;
    std::string amountText;
    switch (shown.lootType)
    {
    case LootType::GEM:
        if (picture)
            LoadItemPicture("Gems", *picture);
        name = Localised("chest_reward_gems", "Gems");
        amountText = fmt::format("+{}", shown.amount);
        break;
    case LootType::ITEM:
        if (const ShopData::ItemData* data = ShopData::GetItemData(shown.itemType))
        {
            if (picture)
                LoadItemPicture(data->image, *picture);
            // The title is both key and fallback, so an item without a translation shows its raw
            // title.
            name = Localised(data->title, data->title);
        }
        amountText = "1";
        break;
    case LootType::SKIN:
        if (picture)
            picture->shape.clear();
        // A skin leaves amountText empty, which hides the amount below. It appears only if
        // GrantOwnedSkinGems later writes the skin's price there.
        if (shown.skin)
        {
            name = shown.skin->title;
            // The assignment sits inside the condition: the figure is dressed only if one was
            // created, and preview keeps it for ClearPreview.
            if (skinSpot)
                if ((preview = UnitPreview::CreateOnScreen(Torvane::Skin::GetTypeFromSkinnableUnit(shown.skin->unit),
                                                           *skinSpot, false, FIGURE_ORDER)))
                    preview->DressInSkin(*shown.skin, SkinData::PREVIEW_LEVEL);
        }
        break;
    }
    if (picture)
        picture->Object().SetActive(shown.lootType != LootType::SKIN);
    if (rewardName)
        rewardName->SetText(name);
    if (amount)
    {
        amount->SetText(amountText);
        amount->Object().SetActive(!amountText.empty());
    }
}

void ChestItemCard::Reveal()
{
    // Both the timed turn in Update and the early turns in OpenLootBox and Close arrive here. The
    // flag lets the first one through and stops a second grant.
    if (!reward || isRevealed)
        return;
    isRevealed = true;
    revealedAt = engine::Time::RealTime();
    SetActive(back, false);
    SetActive(face, true);
    if (animator)
        animator->Play("Reveal");
    // Only the first card plays this, so the sound is heard once per box, while the next one
    // sounds for each card.
    if (index == 0)
        ScreenKit::PlayUiSound("Open_Chest_After_Open");
    ScreenKit::PlayUiSound("pop_sparkle");
    // Ownership is read before anything is granted, so the answer concerns what the player had
    // before this card turned.
    if (reward->lootType == LootType::SKIN && SkinData::IsPurchased(reward->skin))
    {
        isOwnedSkinPending = true; // its price comes a moment later, when the card says so
        return;
    }
    hasGranted = true;
    reward->GiveToUser(&Object());
}

// Reached from Update when the delay is over, or from OnDisable or OnDestroy when the card goes
// sooner. The pending flag is cleared before paying, so whichever comes first pays and the others
// return at once.
void ChestItemCard::GrantOwnedSkinGems()
{
    if (!isOwnedSkinPending || !reward)
        return;
    isOwnedSkinPending = false;
    hasGranted = true;
    reward->GiveToUser(&Object()); // owned: its price, flying from the card
    if (amount && reward->skin)
    {
        amount->SetText(fmt::format("+{}", reward->skin->cost));
        amount->Object().SetActive(true);
    }
    SetActive(alreadyOwned, true);
    if (rewardPanel)
        if (auto* dim = rewardPanel->GetComponent<engine::UiAnimator>())
            dim->Play("Dimmed");
}

void ChestItemCard::Update()
{
    // A skin revealed at 10.0 pays on the first frame at or after 11.0.
    if (isOwnedSkinPending && engine::Time::RealTime() - revealedAt >= OWNED_SKIN_GEMS_SECONDS)
        GrantOwnedSkinGems();
}

void ChestItemCard::OnDisable()
{
    // A card put away before its second is up still pays.
    GrantOwnedSkinGems();
}

// ---- OpenLootBoxScreen --------------------------------------------------------------------------------

OpenLootBoxScreen* OpenLootBoxScreen::Show()
{
    // One screen at a time: a later call gets the existing one, whatever it is showing. Awake sets
    // the pointer, not this method.
    if (instance)
        return instance;
    engine::GameObject* root = Instantiate(LAYOUT);
    if (!root)
        return nullptr;
    root->SetActive(false);
    OpenLootBoxScreen* screen = root->AddComponent<OpenLootBoxScreen>();
    root->SetActive(true);
    return screen;
}

// The screen can exist without showing a chest, because Awake hides the panel until OpenLootBox
// turns it on. Being active in the hierarchy also requires the parents to be active.
bool OpenLootBoxScreen::IsShowing()
{
    return instance && instance->openingPanel && instance->openingPanel->IsActiveInHierarchy();
}

void OpenLootBoxScreen::ShowOpening(const LootBoxData::LootBox& box)
{
    if (OpenLootBoxScreen* screen = Show())
        screen->OpenLootBox(box);
}

void OpenLootBoxScreen::Awake()
{
    instance = this;
    const engine::GameObject& root = Object();
    openingPanel = engine::FindWidgetObject(root, "OpeningPanel");
    chestAnimator = Under<engine::UiAnimator>(root, "Chest");
    screenAnimator = openingPanel ? openingPanel->GetComponent<engine::UiAnimator>() : nullptr;
    openNextButton = engine::FindWidgetObject(root, "OpenNextButton");
    boxesText = Under<engine::UiText>(root, "BoxesText");
    // A card missing from the layout is skipped, so cards may hold fewer than NUM_ITEMS. Position
    // in the vector then decides the reward, not the number in the name: without "Card1", "Card2"
    // sits at index 1 and takes items[1].
    for (int i = 0; i < LootBoxData::LootBox::NUM_ITEMS; ++i)
        if (engine::GameObject* card = engine::FindWidgetObject(root, fmt::format("Card{}", i)))
        {
            ChestItemCard* behaviour = card->AddComponent<ChestItemCard>();
            card->SetActive(false);
            cards.push_back(behaviour);
        }
    // The buttons look up instance at the moment of the press, so a press after Close has cleared
    // it does nothing.
    ScreenKit::BindButton(root, "OpenNextButton", [] {
        if (instance)
            instance->OpenNext();
    });
    ScreenKit::BindButton(root, "CloseButton", [] {
        if (instance)
            instance->Close();
    });
    SetActive(openingPanel, false);
}

void OpenLootBoxScreen::OnDestroy()
{
    // Close clears the pointer early, and another screen may have set it since. Only the screen
    // still registered may clear it.
    if (instance == this)
        instance = nullptr;
}

void OpenLootBoxScreen::OpenLootBox(const LootBoxData::LootBox& box)
{
    // The cards of a box still turning grant before the next box is dealt.
    for (ChestItemCard* card : cards)
        if (card->reward && !card->IsRevealed())
            card->Reveal();
    ScreenKit::PlayUiSound("Open_Chest_key_turn");
    SetActive(openingPanel, true);
    if (screenAnimator)
        screenAnimator->SetTrigger("open");
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        // Cards beyond the end of a shorter box are hidden and not prepared.
        const bool hasReward = i < box.items.size() && box.items[i];
        SetActive(&cards[i]->Object(), hasReward);
        if (hasReward)
            cards[i]->Prepare(*box.items[i], static_cast<int>(i));
    }
    if (chestAnimator)
    {
        chestAnimator->Object().SetActive(true);
        chestAnimator->Play("shake");
    }
    // Starts the clock that Update measures the burst and every card from. Resetting hasBurst lets
    // "opening2" play again for this box.
    openedAt = engine::Time::RealTime();
    hasBurst = false;
    std::string contents;
    for (const LootBoxData::LootBoxItem* item : box.items)
        contents += fmt::format(" {}", item->lootType == LootType::GEM    ? fmt::format("{} gems", item->amount)
                                       : item->lootType == LootType::ITEM ? std::string(ShopData::ItemName(item->itemType))
                                       : item->skin                       ? item->skin->name
                                                                          : std::string("?"));
    engine::Log(fmt::format("Chest opened:{}", contents));
}

void OpenLootBoxScreen::OpenNext()
{
    // A successful draw comes back to this screen through ShowOpening, so only failure needs
    // handling here.
    if (!LootBoxData::OpenLootBox())
        ScreenKit::PlayUiSound("Error");
}

void OpenLootBoxScreen::Close()
{
    ScreenKit::PlayUiSound("BUTTON_Spring_Press_mono");
    // Cards still face down are turned now so that their rewards are granted. An owned skin turned
    // here only becomes pending, and its gems are paid by the card's OnDisable or OnDestroy as the
    // screen is destroyed.
    for (ChestItemCard* card : cards)
        if (card->reward && !card->IsRevealed())
            card->Reveal();
    // Cleared before the destruction, so that a Show following at once makes a new screen and does
    // not return this one.
    if (instance == this)
        instance = nullptr;
    engine::GameObject::Destroy(&Object());
}

void OpenLootBoxScreen::Update()
{
    const int boxes = ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX);
    // boxesShown starts at -1, which no real count equals, so the first frame writes the text even
    // for zero chests.
    if (boxes != boxesShown)
    {
        boxesShown = boxes;
        if (boxesText)
        {
            // Only exactly one takes the singular: "1 chest left", but "0 chests left" and "2
            // chests left".
            const std::string left = boxes == 1 ? Localised("chest_left", "chest left")
                                                : Localised("chests_left", "chests left");
            boxesText->SetText(fmt::format("{} {}", boxes, left));
        }
    }
    // No box has been opened on this screen yet, so there is nothing to time and the count alone
    // decides the button.
    if (openedAt < 0.)
    {
        SetActive(openNextButton, boxes > 0);
        return;
    }
    const double since = engine::Time::RealTime() - openedAt;
    if (!hasBurst && since >= SHAKE_SECONDS)
    {
        hasBurst = true;
        if (chestAnimator)
            chestAnimator->Play("opening2");
    }
    bool isDealing = false;
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        ChestItemCard* card = cards[i];
        if (!card->reward || card->IsRevealed())
            continue;
        // Set even on the frame that turns the last card, so the button returns one frame after
        // it.
        isDealing = true;
        // Each card is timed from the opening and not from the card before: 1.7, 2.15, 2.6 and
        // 3.05 seconds for the first four. After a long frame several may turn together, and the
        // schedule does not slip.
        if (since >= FIRST_CARD_SECONDS + CARD_GAP_SECONDS * static_cast<float>(i))
            card->Reveal();
    }
    // The next chest waits until this one has shown everything.
    SetActive(openNextButton, boxes > 0 && !isDealing);
}

// ---- AwardedChestPopup --------------------------------------------------------------------------------

void AwardedChestPopup::Announce()
{
    // An existing pop-up is used again: if it is on show the announcement joins the queue, and if
    // it is hidden it shows at once. Only the first announcement builds the layout.
    if (instance)
    {
        if (instance->IsShowing())
            ++chestsInQueue;
        else
            instance->ShowOne();
        return;
    }
    engine::GameObject* root = Instantiate(LAYOUT);
    if (!root)
        return;
    root->AddComponent<AwardedChestPopup>()->ShowOne();
}

void AwardedChestPopup::Awake()
{
    instance = this;
    panel = engine::FindWidgetObject(Object(), "Panel");
    animator = panel ? panel->GetComponent<engine::UiAnimator>() : nullptr;
    SetActive(panel, false);
    ScreenKit::BindButton(Object(), "OpenButton", [] {
        if (instance)
            instance->OpenChest();
    });
}

void AwardedChestPopup::OnDestroy()
{
    if (instance == this)
    {
        instance = nullptr;
        // The queue is static and would outlive the pop-up, so it is emptied here to keep old
        // announcements from reaching the next one.
        chestsInQueue = 0;
    }
}

bool AwardedChestPopup::IsShowing() const
{
    // Without a panel this stays false, so Update has nothing to time out.
    return panel && panel->IsActiveSelf();
}

void AwardedChestPopup::ShowOne()
{
    SetActive(panel, true);
    if (animator)
        animator->Play("Announce");
    shownAt = engine::Time::RealTime();
    ScreenKit::PlayUiSound("Popin");
}

void AwardedChestPopup::Update()
{
    if (!IsShowing() || engine::Time::RealTime() - shownAt < SHOW_SECONDS)
        return;
    SetActive(panel, false);
    // The next announcement starts on the frame the last one ends, with a fresh clock. Two waiting
    // behind one on show take about 3 x 3.5 = 10.5 seconds in all.
    if (chestsInQueue > 0)
    {
        --chestsInQueue;
        ShowOne();
    }
}

void AwardedChestPopup::OpenChest()
{
    SetActive(panel, false);
    // The announcements still waiting are dropped, since the player is already on the way to the
    // chests.
    chestsInQueue = 0;
    // Collecting comes before the draw, so a star chest gathered by this press can be the one
    // opened.
    LootBoxData::CollectStarChests();
    OpenLootBoxScreen::Show();
    LootBoxData::OpenLootBox();
}

// ---- StarsPanel -----------------------------------------------------------------------------------------

void StarsPanel::Awake()
{
    fill = Under<engine::UiImage>(Object(), "Fill");
    text = Under<engine::UiText>(Object(), "StarsText");
}

void StarsPanel::Update()
{
    const int stars = LootBoxData::GetCurrentStars();
    if (stars == shown)
        return;
    shown = stars;
    constexpr int N = LootBoxData::CHEST_UNLOCK_WITH_STARS_AMOUNT;
    // The cast comes before the division, as two integers would give 0 until the bar is full. 13
    // of 20 stars gives 0.65.
    if (fill)
        fill->SetFillAmount(static_cast<float>(stars) / N);
    if (text)
        text->SetText(fmt::format("{}/{}", stars, N));
}

// ---- DailyChest -------------------------------------------------------------------------------------

void DailyChest::Awake()
{
    data = DailyChestData::Load();
    const engine::GameObject& root = Object();
    // The order must match the numeric values of DAILY_CHEST_STATE, because Update shows the panel
    // whose index equals the state.
    static constexpr std::array<std::string_view, 4> NAMES = {"Waiting", "Ready", "Unlocking", "Collect"};
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        panels[i] = engine::FindWidgetObject(root, NAMES[i]);
    waitText = Under<engine::UiText>(root, "WaitText");
    unlockText = Under<engine::UiText>(root, "UnlockText");
    skipCost = Under<engine::UiText>(root, "SkipCost");
    unlockBar = Under<engine::UiImage>(root, "UnlockFill");
    DailyChest* self = this;
    // The helper runs only during Awake, so it can hold root by reference. The listener lasts
    // longer and therefore copies self and the method pointer.
    auto bind = [&root, self](std::string_view name, void (DailyChest::*action)()) {
        if (engine::UiButton* button = ScreenKit::FindButton(root, name))
            button->onClick.AddListener([self, action] {
                ScreenKit::PlayClick();
                (self->*action)();
            });
    };
    bind("StartButton", &DailyChest::StartUnlocking);
    bind("SkipButton", &DailyChest::SkipUnlocking);
    bind("CollectButton", &DailyChest::Collect);
}

void DailyChest::Update()
{
    const State state = data.GetCurrentState();
    // shownState starts as WAITING, so without hasShown a chest that begins by waiting would never
    // have its panels set.
    if (!hasShown || state != shownState)
    {
        hasShown = true;
        shownState = state;
        // Forces the texts below to be written for the new state, even if its time left equals the
        // number shown before.
        shownSeconds = -1;
        for (std::size_t i = 0; i < panels.size(); ++i)
            SetActive(panels[i], static_cast<int>(state) == static_cast<int>(i));
    }
    const std::int64_t left = state == State::WAITING ? data.TimeLeftToWait() : data.TimeLeftToUnlock();
    if (left == shownSeconds)
        return;
    shownSeconds = left;
    if (state == State::WAITING && waitText)
        waitText->SetText(DailyChestData::FormatTimeLeft(left) + " until next Chest available");
    if (state == State::UNLOCKING)
    {
        if (unlockText)
            unlockText->SetText(DailyChestData::FormatTimeLeft(left) + " until Chest unlocked");
        if (skipCost)
            skipCost->SetNumber(data.GetGemCostToSkip());
        // The bar shows the time remaining, so it empties as the unlocking goes on: half the time
        // left gives 0.5. Time past the end is held at 0.
        if (unlockBar)
            unlockBar->SetFillAmount(static_cast<float>(std::max<std::int64_t>(0, left)) /
                                     static_cast<float>(DailyChestData::TIME_TO_UNLOCK_SECONDS));
    }
}

void DailyChest::StartUnlocking()
{
    data.StartUnlocking();
}

void DailyChest::SkipUnlocking()
{
    // The panel is not changed here. When the skip succeeds, the next Update reads the new state
    // and switches panels.
    if (!data.SkipUnlocking())
        ScreenKit::PlayUiSound("Error");
}

void DailyChest::Collect()
{
    if (data.Collect())
        ScreenKit::PlayUiSound("Get_a_Star");
}

// ---- ChestMenuUI --------------------------------------------------------------------------------------

void ChestMenuUI::Awake()
{
    const engine::GameObject& root = Object();
    boxesText = Under<engine::UiText>(root, "ChestsOwnedText");
    openButton = ScreenKit::FindButton(root, "OpenChestButton");
    collectPanel = engine::FindWidgetObject(root, "CollectPanel");
    collectText = Under<engine::UiText>(root, "CollectText");
    ChestMenuUI* self = this;
    if (openButton)
        openButton->onClick.AddListener([self] {
            ScreenKit::PlayClick();
            self->OpenChest();
        });
    if (engine::UiButton* collect = ScreenKit::FindButton(root, "CollectButton"))
        collect->onClick.AddListener([self] { self->CollectStarChests(); });
    // The two sub-panels get their behaviours here, so the layout needs only objects with these
    // names.
    if (engine::GameObject* stars = engine::FindWidgetObject(root, "StarsPanel"))
        stars->AddComponent<StarsPanel>();
    if (engine::GameObject* daily = engine::FindWidgetObject(root, "DailyChest"))
        daily->AddComponent<DailyChest>();
}

void ChestMenuUI::Update()
{
    const int boxes = ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX);
    // As with the other counters, the starting -1 makes the first frame set both the text and the
    // button.
    if (boxes != boxesShown)
    {
        boxesShown = boxes;
        if (boxesText)
            boxesText->SetNumber(boxes);
        if (openButton)
            openButton->SetInteractable(boxes > 0);
    }
    const int waiting = LootBoxData::GetNumberOfStarChestsToCollect();
    if (waiting != waitingShown)
    {
        waitingShown = waiting;
        SetActive(collectPanel, waiting > 0);
        if (collectText)
            collectText->SetText(fmt::format("{} x", waiting));
    }
}

void ChestMenuUI::OpenChest()
{
    // The screen is made before the draw, so it is up even when no box can be opened and "Error"
    // sounds.
    OpenLootBoxScreen::Show();
    if (!LootBoxData::OpenLootBox())
        ScreenKit::PlayUiSound("Error");
}

void ChestMenuUI::CollectStarChests()
{
    LootBoxData::CollectStarChests();
}

// ---- the rest ---------------------------------------------------------------------------------------------

bool IsAChestWaiting()
{
    if (ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX) > 0 ||
        LootBoxData::GetNumberOfStarChestsToCollect() > 0)
        return true;
    // Loaded afresh for each call that gets this far, which happens only when neither count above
    // is positive. A daily chest that is waiting or unlocking needs nothing from the player and
    // gives false.
    const State state = DailyChestData::Load().GetCurrentState();
    return state == State::READY || state == State::COLLECT;
}

void RegisterLootBoxScreens()
{
    // Both are static functions that find or make their screen when called, so they can be
    // registered before any screen exists.
    LootBoxData::lootBoxShower = &OpenLootBoxScreen::ShowOpening;
    LootBoxData::chestAwardedShower = &AwardedChestPopup::Announce;
}
