/*
 * Runs the battle's item bar: one card per shop item, copied from a template in the layout, plus
 * the shop button and the toggle that folds the cards away. A tap on a card goes through
 * `UseItem`, which checks the battle and the card, takes the item from the inventory, casts its
 * spell and attaches that spell to the card. From then on the card polls the spell each frame to
 * draw its cooldown. Counts come from `ShopData`, so `UpdateInventory` has to run after a change
 * in stock for the cards to show it.
 */
#include "control/HudInventory.h"

#include "battle/AssetCache.h"
#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "economy/ItemPictures.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Spell.h"

#include <fmt/format.h>

using Item = ShopData::Item;

namespace
{
void PlayUiSound(std::string_view sound)
{
    // Without a main camera the sound is placed at the origin.
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    GetBattleServices().PlaySound(sound, at, 1.f, 1, BattleServices::MIXER_GROUP::UI, false);
}
} // namespace

// ---- InventoryCard ----------------------------------------------------------------------------------

void InventoryCard::Awake()
{
    // `HudInventory::Awake` reads `picture` and `button` straight after adding this component, so
    // the lookups belong here and not in a later step. A child that is absent leaves its pointer
    // unset, and the other methods test for that.
    engine::GameObject& object = Object();
    button = object.GetComponent<engine::UiButton>();
    animator = object.GetComponent<engine::UiAnimator>();
    if (engine::GameObject* child = object.FindChild("Picture"))
        picture = child->GetComponent<engine::UiImage>();
    if (engine::GameObject* child = object.FindChild("Count"))
        countText = child->GetComponent<engine::UiText>();
    if (engine::GameObject* child = object.FindChild("Cooldown"))
        cooldownImage = child->GetComponent<engine::UiImage>();
    activated = object.FindChild("Activated");
    buyMarker = object.FindChild("Buy");
    if (activated)
        activated->SetActive(false);
}

void InventoryCard::OnEnable()
{
    // Clears the fill left from before the card was hidden; `Update` sets the real one.
    if (cooldownImage)
        cooldownImage->SetFillAmount(0.f);
}

void InventoryCard::Update()
{
    // The card's look is derived afresh each frame, so the end of a spell needs no call back to
    // the card.
    const Spell* running = GetAttachedSpell();
    if (animator)
        animator->SetBool("IsActivated", running != nullptr);
    if (activated && activated->IsActiveSelf() != (running != nullptr))
        activated->SetActive(running != nullptr);
    if (cooldownImage)
        cooldownImage->SetFillAmount(running ? running->GetCooldownRatioRemaining() : 0.f);
}

void InventoryCard::AttachSpell(Spell& runningSpell)
{
    // Team and cast time together identify this cast. If the copy attached at cast time 10 runs
    // again with cast time 25, the times differ and `GetAttachedSpell` returns null, so the card
    // doesn't show a stranger's cooldown.
    spell = &runningSpell;
    spellTeam = runningSpell.team;
    spellCastTime = runningSpell.castTime;
    if (activated)
        activated->SetActive(true);
}

Spell* InventoryCard::GetAttachedSpell() const
{
    // The spell is a pooled copy: once its time is up the same copy may run again for another cast.
    if (!spell || !spell->IsRunning() || spell->team != spellTeam || spell->castTime != spellCastTime)
        return nullptr;
    return spell;
}

bool InventoryCard::CanCast() const
{
    // A spell may still be running when its cooldown reaches 0; the card can then cast again, and
    // `AttachSpell` replaces the old spell.
    const Spell* running = GetAttachedSpell();
    return !running || running->GetCooldownRatioRemaining() <= 0.f;
}

void InventoryCard::ShowCount(int count)
{
    if (countText)
    {
        // The number and the buy marker exclude each other: 3 shows the number alone, 0 the marker
        // alone.
        countText->SetNumber(count);
        countText->Object().SetActive(count > 0);
    }
    if (buyMarker)
        buyMarker->SetActive(count <= 0);
}

// ---- HudInventory -----------------------------------------------------------------------------------

void HudInventory::Awake()
{
    instance = this;
    const engine::GameObject& root = Object();
    inventoryPrefab = engine::FindWidgetObject(root, "ItemCard");
    shopButton = engine::FindWidget<engine::UiButton>(root, "ShopButton");
    toggleButton = engine::FindWidget<engine::UiButton>(root, "ItemsToggle");
    if (shopButton)
        shopButtonAnimator = shopButton->Object().GetComponent<engine::UiAnimator>();
    // The parent is needed as well as the template, because the copies are placed under it. On
    // this early return the card slots stay unfilled, which is why the loops over `itemToButtons`
    // test each entry.
    if (!inventoryPrefab || !inventoryPrefab->Parent())
    {
        engine::LogError(fmt::format("The item bar '{}' has no 'ItemCard' to copy; it shows no items", root.Name()));
        return;
    }
    engine::GameObject* cards = inventoryPrefab->Parent();
    for (const auto& entry : ShopData::ITEM_NAMES)
    {
        const Item item = entry.value;
        engine::GameObject* copy = engine::GameObject::Instantiate(*inventoryPrefab, cards);
        copy->SetName(fmt::format("ItemCard_{}", entry.name));
        copy->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        InventoryCard* card = copy->AddComponent<InventoryCard>();
        card->item = item;
        if (const ShopData::ItemData* data = ShopData::GetItemData(item); data && card->picture)
            LoadItemPicture(data->image, *card->picture);
        card->ShowCount(ShopData::GetNumberOfItemInInventory(item));
        // `item` is captured by value, since the loop variable is gone by the time of a tap.
        if (card->button)
            card->button->onClick.AddListener([this, item] { UseItem(item); });
        // The slot is the item's enum value, not its position in `ITEM_NAMES`.
        itemToButtons[static_cast<std::size_t>(item)] = card;
    }
    inventoryPrefab->SetActive(false);
    if (toggleButton)
        toggleButton->onClick.AddListener([this] { ClickToggle(); });
    if (shopButton)
    {
        // The shop over the battle opens once the game has a shop to open.
        shopButton->SetInteractable(engine::SceneManager::IsRegistered("Shop"));
        shopButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->OpenShop();
            });
    }
    UpdateInventory();
}

void HudInventory::OnDestroy()
{
    // Leaves `instance` alone if another bar has registered itself since.
    if (instance == this)
        instance = nullptr;
}

void HudInventory::ClickToggle()
{
    if (isShow)
        HideInventory();
    else
        ShowInventory();
}

bool HudInventory::IsCardWanted(Item item) const
{
    // An item without data or not castable in battle gets no card, even when owned. With a count
    // of 0, only `showEvenIfHaveNone` keeps the card.
    const ShopData::ItemData* data = ShopData::GetItemData(item);
    return data && data->isInGameSpell &&
           (ShopData::GetNumberOfItemInInventory(item) > 0 || data->showEvenIfHaveNone);
}

void HudInventory::ShowInventory()
{
    isShow = true;
    // Activity is settled before arranging, because `ArrangeCards` gives places to active cards
    // only.
    for (InventoryCard* card : itemToButtons)
        if (card)
            card->Object().SetActive(IsCardWanted(card->item));
    ArrangeCards();
}

void HudInventory::HideInventory()
{
    isShow = false;
    for (InventoryCard* card : itemToButtons)
        if (card)
            card->Object().SetActive(false);
    ArrangeCards();
}

void HudInventory::SetButtonInteraction(bool isInteractable)
{
    // Holds back the toggle alone; cards already unfolded still take taps.
    if (toggleButton)
        toggleButton->SetInteractable(isInteractable);
}

void HudInventory::UpdateInventory()
{
    for (InventoryCard* card : itemToButtons)
        if (card)
            card->ShowCount(ShopData::GetNumberOfItemInInventory(card->item));
    // Using the last of an item can make its card unwanted, so an open bar chooses its cards again
    // instead of only moving them.
    if (isShow)
        ShowInventory();
    else
        ArrangeCards();
}

void HudInventory::ArrangeCards()
{
    // Cards go top to bottom in columns of CARDS_PER_COLUMN, the first column at the bar's right edge
    // and the next ones to its left, in the shop's order; the shop button follows the last card of the
    // first column, or stands first when the bar is folded away.
    int shown = 0;
    for (Item item : ShopData::shopOrder)
    {
        InventoryCard* card = CardFor(item);
        if (!card || !card->Object().IsActiveSelf())
            continue;
        // Integer division picks the column and the remainder the row. With four cards per column,
        // the sixth shown card has `shown` 5: 5 / 4 = 1 column to the left, 5 % 4 = 1 row along.
        if (auto* rect = card->Object().GetComponent<engine::UiRect>())
            rect->anchoredPosition = {-CARD_PITCH_POINTS * static_cast<float>(shown / CARDS_PER_COLUMN),
                                      CARD_PITCH_POINTS * static_cast<float>(shown % CARDS_PER_COLUMN)};
        ++shown;
    }
    if (shopButton)
        if (auto* rect = shopButton->Object().GetComponent<engine::UiRect>())
            rect->anchoredPosition = {0.f, CARD_PITCH_POINTS * static_cast<float>(std::min(shown, CARDS_PER_COLUMN))};
}

Team* HudInventory::PlayerTeam() const
{
    return GameUI::instance ? GameUI::instance->friendlyTeam.get() : nullptr;
}

void HudInventory::UseItem(Item item)
{
    Team* team = PlayerTeam();
    InventoryCard* card = CardFor(item);
    // These refusals, like the cooldown one below, are silent: no sound, nothing consumed.
    if (!team || !card || (GameUI::instance && GameUI::instance->winningTeam) || GameUI::IsPaused())
        return;
    if (!card->CanCast())
        return;
    // Nothing is taken from the inventory for an item that could not be cast.
    if (!Spell::MayCast(item, *team) || !AssetCache::GetSpellPrefab(item))
    {
        PlayUiSound("Error");
        return;
    }
    if (!ShopData::ConsumeItem(item))
    {
        // Only an empty stock points the player to the shop; a refusal with items left ends
        // quietly.
        if (ShopData::GetNumberOfItemInInventory(item) <= 0)
        {
            if (shopButtonAnimator)
                shopButtonAnimator->SetTrigger("Blink");
            PlayUiSound("Error");
        }
        return;
    }
    if (Spell* spell = Spell::Cast(item, *team))
        card->AttachSpell(*spell);
    // Runs after the item is taken, so the card shows the reduced count.
    UpdateInventory();
    PlayUiSound("SpellActivate");
    engine::Log(fmt::format("Used {} ({} left)", ShopData::ItemName(item), ShopData::GetNumberOfItemInInventory(item)));
}
