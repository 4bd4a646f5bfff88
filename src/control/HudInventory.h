#pragma once

#include "economy/ShopData.h"
#include "platform/core/GameObject.h"

#include <array>

namespace engine
{
class UiAnimator;
class UiButton;
class UiImage;
class UiText;
} // namespace engine
class Spell;
class Team;

/// One card of the battle's item bar: the item's picture, how many the player owns, and while the item
/// runs a glow and a cooldown sweep that empties as its time runs out. Tapping it asks the bar to use
/// the item (`HudInventory::UseItem`).
///
/// Its widgets are children of its object, found by name: "Picture" (UiImage), "Count" (UiText),
/// "Activated" (shown while the item runs), "Cooldown" (UiImage, radial fill), "Buy" (shown while
/// none is owned: the card then leads to the shop), and a UiAnimator with the flag "IsActivated".
class InventoryCard final : public engine::BehaviourOf<InventoryCard>
{
public:
    /// Finds the widgets and hides the activation marker.
    void Awake() override;
    /// Shown again: no cooldown shows.
    void OnEnable() override;
    /// Each frame: the animator's "IsActivated" follows the attached spell, and the cooldown sweep its
    /// remaining share (1 at the cast, 0 at the end).
    void Update() override;

    /// The card now shows `runningSpell` (cast for the player's team) and its activation marker.
    void AttachSpell(Spell& runningSpell);
    /// The attached spell while it is still the same cast running for the same team, else null.
    Spell* GetAttachedSpell() const;
    /// True when no spell is attached (or it is over) or its remaining share is 0 or less.
    bool CanCast() const;
    /// Shows `count` owned (the "Buy" marker at 0).
    void ShowCount(int count);

    ShopData::Item item = ShopData::Item::MINER_GOLD_RUSH;
    engine::UiButton* button = nullptr;       ///< on the card's own object
    engine::UiImage* picture = nullptr;       ///< "Picture"
    engine::UiText* countText = nullptr;      ///< "Count"
    engine::GameObject* activated = nullptr;  ///< "Activated"
    engine::UiImage* cooldownImage = nullptr; ///< "Cooldown"
    engine::GameObject* buyMarker = nullptr;  ///< "Buy"
    engine::UiAnimator* animator = nullptr;   ///< on the card's own object; flag "IsActivated"

private:
    Spell* spell = nullptr;      // the running item, pooled (not owned)
    Team* spellTeam = nullptr;   // the team it was cast for
    float spellCastTime = 0.f;   // its cast time, so a copy reused for another cast is not mistaken for it
};

/// The battle's item bar on the HUD (`Hud::inventoryHud`), reached through `HudInventory::instance`:
/// one card per battle item, shown while the player owns some (or its catalogue entry says to show it
/// even with none), a toggle that folds the bar away and a shop button. Acts on the player's team (the
/// battle driver's friendly team).
///
/// Its widgets are found by name under its object: "ItemsToggle" (UiButton), "ItemCards" (holding the
/// card template "ItemCard" and, last, "ShopButton" with a UiAnimator that takes "Blink").
class HudInventory final : public engine::BehaviourOf<HudInventory>
{
public:
    /// Cards stand in columns of this many, the first column at the right.
    static constexpr int CARDS_PER_COLUMN = 3;
    /// Distance between cards, design points.
    static constexpr float CARD_PITCH_POINTS = 82.f;

    /// The bar of the running battle; set when it wakes, cleared when it goes. Not owned.
    static inline HudInventory* instance = nullptr;

    /// Registers `instance`, clones the card template once per battle item (picture from the item's
    /// catalogue entry), hides the template and binds the buttons; then `UpdateInventory`.
    void Awake() override;
    void OnDestroy() override;

    /// The toggle's call: hides the cards when shown, shows them when hidden.
    void ClickToggle();
    /// Shows the cards of the items the player may use here (see the class comment) and lines them up.
    void ShowInventory();
    /// Hides every card.
    void HideInventory();
    /// Whether the toggle takes taps (a lesson may hold it back).
    void SetButtonInteraction(bool isInteractable);
    /// Refreshes every card's count and which cards show (unless the bar is folded away).
    void UpdateInventory();
    /// A card's call: once the battle has a winner, while paused or while that card cools down, nothing.
    /// An item that may not be cast now (no unit of the kind it boosts) plays "Error". Otherwise one is
    /// taken from the inventory and cast for the player's team, the card shows it and "SpellActivate"
    /// plays; with none owned the shop button blinks and "Error" plays.
    void UseItem(ShopData::Item item);
    /// Whether the bar shows its cards (not folded away).
    bool IsShown() const { return isShow; }
    /// The card of `item`, or null.
    InventoryCard* CardFor(ShopData::Item item) const { return itemToButtons[static_cast<std::size_t>(item)]; }

    engine::GameObject* inventoryPrefab = nullptr; ///< "ItemCard": the card template, hidden after cloning
    engine::UiButton* shopButton = nullptr;        ///< "ShopButton": opens the shop over the battle
    engine::UiButton* toggleButton = nullptr;      ///< "ItemsToggle"
    engine::UiAnimator* shopButtonAnimator = nullptr; ///< on the shop button; "Blink"
    std::array<InventoryCard*, ShopData::ITEM_COUNT> itemToButtons{}; ///< by item; null for none
    bool isShow = true;

private:
    bool IsCardWanted(ShopData::Item item) const;
    void ArrangeCards();
    Team* PlayerTeam() const;
};
