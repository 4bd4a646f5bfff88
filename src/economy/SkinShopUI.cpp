/*
 * Runs the skins section of the shop, where a player looks at skins, buys them with gems and puts
 * them on. Choosing a unit refills a grid of reused cards, choosing a card previews that skin on
 * the unit's figure and in the panel, and buying or equipping writes to SkinData and then chooses
 * the same unit again so the widgets are redrawn from the stored state. Skins are held as pointers
 * and compared by address throughout, so they must be SkinData's own objects and not copies.
 * Widgets are looked up by name when the objects wake, and nearly all may be absent from the
 * layout.
 */
#include "economy/SkinShopUI.h"

#include "campaign/UnitPreview.h"
#include "economy/ShopData.h"
#include "economy/ShopUI.h"
#include "economy/SkinData.h"
#include "economy/SkinPicture.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Localization.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <algorithm>

using Skin = Torvane::Skin;

namespace
{
constexpr int FIGURE_ORDER = 10;          // the figures over the section's panels
constexpr float CARD_STEP_X = 162.f;      // design points
constexpr float CARD_STEP_Y = 186.f;
constexpr int CARD_COLUMNS = 3;

// The sash colours of the statue's sashes (Units/Statue.json), by family.
struct SashColours
{
    // Matched against SkinData::GetSashFamily, and also the ending of the localisation key
    // "skins_sash_" plus the family.
    std::string_view family;
    engine::Color dark, light;
};
// The first colour paints the picture's second-last part and the second its last part. The names
// do not promise brightness: "royal" has gold as its dark and a deep pink as its light.
constexpr SashColours SASHES[] = {
    {"gold", engine::Color::FromRgba8(0x9c, 0x6a, 0x0c), engine::Color::FromRgba8(0xf0, 0xc0, 0x2a)},
    {"frost", engine::Color::FromRgba8(0x2c, 0x7f, 0xb0), engine::Color::FromRgba8(0x8f, 0xd8, 0xff)},
    {"flame", engine::Color::FromRgba8(0xa8, 0x28, 0x0c), engine::Color::FromRgba8(0xff, 0x7a, 0x1a)},
    {"shadow", engine::Color::FromRgba8(0x22, 0x1a, 0x33), engine::Color::FromRgba8(0x5a, 0x4a, 0x78)},
    {"royal", engine::Color::FromRgba8(0xf0, 0xc0, 0x2a), engine::Color::FromRgba8(0xb0, 0x30, 0x6a)},
};

// Falls back both when there is no Localization instance and when the key's text comes back empty,
// so a label never ends up blank for want of a translation.
std::string Localised(std::string_view key, std::string_view fallback)
{
    if (engine::Localization::instance)
        if (std::string text = engine::Localization::instance->Get(key); !text.empty())
            return text;
    return std::string(fallback);
}

// Any unit without a case of its own gets the Zavazezo's key, so a unit added to the shop needs a
// case here as well as an entry in UNITS.
std::string_view UnitKey(UnitType unit)
{
    switch (unit)
    {
    case UnitType::MINER:
        return "unit_miner";
    case UnitType::RURIDUZUZE:
        return "unit_ruriduzuze";
    case UnitType::ARCHER:
        return "unit_archer";
    case UnitType::ZOVUVAZI:
        return "unit_zovuvazi";
    default:
        return "unit_zavazezo";
    }
}

// A missing object and a missing component both give null, so callers have a single pointer to
// test.
template <class T> T* Under(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    return object ? object->GetComponent<T>() : nullptr;
}

// Accepts null, which lets callers pass optional widgets unchecked, and leaves an object alone
// when it is already in the wanted state.
void SetActive(engine::GameObject* object, bool isActive)
{
    if (object && object->IsActiveSelf() != isActive)
        object->SetActive(isActive);
}

// Rests on the scene's name alone: if the battle scene were renamed, this would report no battle
// and skins could be equipped during one.
bool IsBattleRunning()
{
    return engine::SceneManager::ActiveSceneName() == "Game";
}

/// The lines of a skin's description, one per box (split at line breaks).
std::vector<std::string_view> Lines(std::string_view text)
{
    // The views point into `text`, which must outlive them. "a\n\nb" gives "a", "" and "b", while
    // a break at the very end adds no empty line: "a\nb\n" gives two lines. Empty text gives none.
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}
} // namespace

// ---- UnitSkinDisplay ------------------------------------------------------------------------------------

void UnitSkinDisplay::SetUp(UnitType shownUnit)
{
    // Stored before anything else because the figure and the name below are made from the member,
    // and the shop later finds this display by it.
    unit = shownUnit;
    button = Object().GetComponent<engine::UiButton>();
    selectedStar = engine::FindWidgetObject(Object(), "SelectedStar");
    if (engine::GameObject* spot = engine::FindWidgetObject(Object(), "Figure"))
        preview = UnitPreview::CreateOnScreen(unit, *spot, false, FIGURE_ORDER);
    // Not all in step: each starts at its own point of its stance.
    if (preview && preview->Animation())
        if (engine::TrackEntry* stand = preview->Animation()->State().GetCurrent(0))
            stand->SetTrackTime(engine::Random::Looks().Range(0.f, 1.5f));
    if (auto* name = Under<engine::UiText>(Object(), "Name"))
        name->SetKey(UnitKey(unit));
}

void UnitSkinDisplay::ShowSkin(const Skin& skin)
{
    // Only changes what the figure wears on screen; the unit's equipped skin in SkinData stays as
    // it was.
    if (preview)
        preview->DressInSkin(skin, SkinData::PREVIEW_LEVEL);
}

void UnitSkinDisplay::SetSelected(bool isSelected)
{
    SetActive(selectedStar, isSelected);
}

void UnitSkinDisplay::OnDestroy()
{
    // The figure is not removed along with this object, so it has to be destroyed by hand.
    if (preview)
        engine::GameObject::Destroy(&preview->Object());
    preview = nullptr;
}

// ---- SkinCard ---------------------------------------------------------------------------------------------

void SkinCard::Awake()
{
    const engine::GameObject& root = Object();
    button = root.GetComponent<engine::UiButton>();
    picture = Under<SkinPicture>(root, "Picture");
    glow = engine::FindWidgetObject(root, "Glow");
    cost = engine::FindWidgetObject(root, "Cost");
    costText = Under<engine::UiText>(root, "CostText");
    check = engine::FindWidgetObject(root, "Check");
    name = Under<engine::UiText>(root, "Name");
}

void SkinCard::Show(const Skin& shown, const Skin& equipped)
{
    // Kept for the card's click handler and for the glow, which both need to know which skin the
    // card shows at the moment.
    skin = &shown;
    if (picture)
        picture->ShowSkin(shown);
    const bool isOwned = SkinData::IsPurchased(&shown);
    SetActive(cost, !isOwned);
    // Written even for an owned skin, whose price is hidden, so the number always belongs to the
    // skin on the card.
    if (costText)
        costText->SetNumber(shown.cost);
    // Compares addresses: an equal copy of the worn skin would not get the check.
    SetActive(check, &shown == &equipped);
    if (name)
        name->SetText(shown.title);
}

void SkinCard::SetSelected(bool isSelected)
{
    SetActive(glow, isSelected);
}

// ---- SelectedSkinPanelUI ------------------------------------------------------------------------------

void SelectedSkinPanelUI::Awake()
{
    const engine::GameObject& root = Object();
    title = Under<engine::UiText>(root, "SkinTitle");
    for (int i = 0; i < DESCRIPTION_BOXES; ++i)
        descriptions[static_cast<std::size_t>(i)] = Under<engine::UiText>(root, fmt::format("Description{}", i));
    // The price is searched for beneath the button, so it is found only as part of it and stays
    // null when there is no button.
    buyButton = ScreenKit::FindButton(root, "BuySkinButton");
    if (buyButton)
        buyPrice = Under<engine::UiText>(buyButton->Object(), "Price");
    equipButton = ScreenKit::FindButton(root, "EquipButton");
    equipped = engine::FindWidgetObject(root, "EquippedLabel");
    battleNotice = engine::FindWidgetObject(root, "BattleNotice");
    previewSpot = engine::FindWidgetObject(root, "PiecesSpot");
}

void SelectedSkinPanelUI::OnDestroy()
{
    if (preview)
        engine::GameObject::Destroy(&preview->Object());
    preview = nullptr;
}

void SelectedSkinPanelUI::Show(const Skin& skin, UnitType unit)
{
    if (title)
        title->SetText(skin.title);
    // Views into the skin's own description, used only within this call. Boxes without a line are
    // hidden, and lines beyond the last box are dropped: with three boxes, a fourth line is not
    // shown.
    const std::vector<std::string_view> lines = Lines(skin.description);
    for (std::size_t i = 0; i < descriptions.size(); ++i)
        if (engine::UiText* box = descriptions[i])
        {
            box->Object().SetActive(i < lines.size());
            if (i < lines.size())
                box->SetText(lines[i]);
        }
    // The skin's own pieces on the figure, the rest of it left out.
    if (previewSpot && (!preview || previewUnit != unit))
    {
        // A figure belongs to one unit, so another unit needs a new one, and the old one goes
        // first or both would stand on the spot. For the same unit the figure is kept and only
        // dressed again.
        if (preview)
            engine::GameObject::Destroy(&preview->Object());
        preview = UnitPreview::CreateOnScreen(unit, *previewSpot, false, FIGURE_ORDER);
        previewUnit = unit;
    }
    if (preview)
    {
        preview->DressInSkin(skin, SkinData::PREVIEW_LEVEL);
        preview->ShowOnlyPiecesOf(skin);
    }
    // These three flags split into four cases of which exactly one holds: not owned shows the buy
    // button; owned and worn shows the label; owned but not worn shows the equip button, or the
    // notice during a battle. Keep the conditions below exclusive when changing one.
    const bool isOwned = SkinData::IsPurchased(&skin);
    const bool isWorn = &SkinData::GetCurrentSkin(unit) == &skin;
    const bool isBattle = IsBattleRunning();
    if (buyButton)
        buyButton->Object().SetActive(!isOwned);
    if (buyPrice)
        buyPrice->SetNumber(skin.cost);
    if (equipButton)
        equipButton->Object().SetActive(isOwned && !isWorn && !isBattle);
    SetActive(equipped, isOwned && isWorn);
    SetActive(battleNotice, isOwned && !isWorn && isBattle);
}

// ---- SkinShopUI -------------------------------------------------------------------------------------------

void SkinShopUI::Awake()
{
    const engine::GameObject& root = Object();
    unitTitle = Under<engine::UiText>(root, "UnitTitle");
    sashPicture = Under<engine::UiImage>(root, "Sash");
    sashText = Under<engine::UiText>(root, "SashText");
    cardTemplate = engine::FindWidgetObject(root, "SkinCard");
    // The template only serves as the source of copies, so it stays hidden; SelectUnit switches
    // each copy on.
    SetActive(cardTemplate, false);
    if (engine::GameObject* panelObject = engine::FindWidgetObject(root, "SelectedSkinPanel"))
        panel = panelObject->AddComponent<SelectedSkinPanelUI>();
    // The click handlers hold this bare pointer, so the shop object has to live as long as its
    // buttons can be clicked.
    SkinShopUI* self = this;
    for (std::size_t i = 0; i < UNITS.size(); ++i)
    {
        engine::GameObject* object = engine::FindWidgetObject(root, fmt::format("UnitSkinDisplay{}", i));
        // A missing display is skipped, so positions in `displays` need not match those in UNITS;
        // DisplayOf therefore searches by unit.
        if (!object)
            continue;
        UnitSkinDisplay* display = object->AddComponent<UnitSkinDisplay>();
        display->SetUp(UNITS[i]);
        const UnitType unit = UNITS[i];
        if (display->button)
            display->button->onClick.AddListener([self, unit] {
                ScreenKit::PlayClick();
                self->SelectUnit(unit);
            });
        displays.push_back(display);
    }
    // Reads the panel's buttons, which its Awake looks up, so that must have run by the time
    // AddComponent returned.
    if (panel && panel->buyButton)
        panel->buyButton->onClick.AddListener([self] { self->Buy(); });
    if (panel && panel->equipButton)
        panel->equipButton->onClick.AddListener([self] {
            ScreenKit::PlayClick();
            self->Equip();
        });
}

void SkinShopUI::Start()
{
    // Waits for Start because choosing a unit needs the displays, the panel and the card template
    // gathered in Awake.
    SelectUnit(UNITS.front());
}

UnitSkinDisplay* SkinShopUI::DisplayOf(UnitType unit) const
{
    for (UnitSkinDisplay* display : displays)
        if (display->unit == unit)
            return display;
    return nullptr;
}

void SkinShopUI::SelectUnit(UnitType unit)
{
    // Set first, since SelectSkin further down reads it to find the display and to fill the panel.
    selectedUnit = unit;
    for (UnitSkinDisplay* display : displays)
        display->SetSelected(display->unit == unit);
    if (unitTitle)
        unitTitle->SetKey(UnitKey(unit));
    const Skin::SkinableUnit skinable = unit == UnitType::RURIDUZUZE ? Skin::SkinableUnit::RURIDUZUZE
                                        : unit == UnitType::ARCHER   ? Skin::SkinableUnit::ARCHER
                                        : unit == UnitType::ZOVUVAZI ? Skin::SkinableUnit::ZOVUVAZI
                                        : unit == UnitType::ZAVAZEZO ? Skin::SkinableUnit::ZAVAZEZO
                                                                     : Skin::SkinableUnit::MINER;
    // Sorted before the list is read, so that card i shows the i-th cheapest skin.
    SkinData::SortByCost(skinable);
    const SkinData::SkinList* skins = SkinData::GetSkins(unit);
    // A unit without a list counts as having no skins: every card is hidden and the null list is
    // never indexed.
    const std::size_t count = skins ? skins->size() : 0;
    engine::Log(fmt::format("Shop: skins of {} ({})", UnitTypeName(unit), count));
    const Skin& worn = SkinData::GetCurrentSkin(unit);
    // Enough cards for the skins, the others hidden.
    while (cardTemplate && cardTemplate->Parent() && cards.size() < count)
    {
        // Numbers the new card and places it in the grid: index 4 falls in column 4 % 3 = 1 and
        // row 4 / 3 = 1, at (162, 186) design points.
        const std::size_t index = cards.size();
        engine::GameObject* copy = engine::GameObject::Instantiate(*cardTemplate, cardTemplate->Parent());
        copy->SetName(fmt::format("SkinCard{}", index));
        if (auto* rect = copy->GetComponent<engine::UiRect>())
            rect->anchoredPosition = {CARD_STEP_X * static_cast<float>(index % CARD_COLUMNS),
                                      CARD_STEP_Y * static_cast<float>(index / CARD_COLUMNS)};
        copy->SetActive(true);
        SkinCard* card = copy->AddComponent<SkinCard>();
        SkinShopUI* self = this;
        if (card->button)
            card->button->onClick.AddListener([self, card] {
                // The skin is read from the card at the click and not captured, because the same
                // card shows other skins once another unit is chosen.
                ScreenKit::PlayClick();
                if (card->skin)
                    self->SelectSkin(*card->skin);
            });
        cards.push_back(card);
    }
    // Cards are never removed. After a unit with five skins, one with three refills cards 0 to 2
    // and hides 3 and 4.
    for (std::size_t i = 0; i < cards.size(); ++i)
    {
        SetActive(&cards[i]->Object(), i < count);
        if (i < count)
            cards[i]->Show(*(*skins)[i], worn);
    }
    // Comes after the cards are filled, since the glow is decided by comparing each card's skin
    // with the chosen one.
    SelectSkin(worn);
    // Puts every figure back in its worn skin, including that of a unit left while another skin
    // was being tried on it.
    for (UnitSkinDisplay* display : displays)
        display->ShowSkin(SkinData::GetCurrentSkin(display->unit));
    SetupSash();
}

void SkinShopUI::SelectSkin(const Skin& skin)
{
    // A choice is only a preview; nothing is equipped until Buy or Equip runs.
    selectedSkin = &skin;
    for (SkinCard* card : cards)
        card->SetSelected(card->skin == &skin);
    if (UnitSkinDisplay* display = DisplayOf(selectedUnit))
        display->ShowSkin(skin);
    if (panel)
        panel->Show(skin, selectedUnit);
}

void SkinShopUI::Buy()
{
    if (!selectedSkin)
        return;
    if (!SkinData::Purchase(*selectedSkin, false))
    {
        ScreenKit::PlayUiSound("Error");
        if (ShopUI::instance && ShopUI::instance->gemsAnimator)
            ShopUI::instance->gemsAnimator->SetTrigger("NotEnough");
        return;
    }
    ScreenKit::PlayUiSound("pop_sparkle");
    engine::Log(fmt::format("Bought the skin {} for {} gems ({} left)", selectedSkin->name, selectedSkin->cost,
                            ShopData::gems));
    // The new skin must be worn before SelectUnit, which chooses whatever skin SkinData reports as
    // current.
    SkinData::SetSkin(selectedUnit, selectedSkin->name, true);
    SelectUnit(selectedUnit);
}

void SkinShopUI::Equip()
{
    // The panel hides the equip button in a battle, but it decides that only when it is filled, so
    // the scene is checked again at the click.
    if (!selectedSkin || IsBattleRunning())
        return;
    if (SkinData::SetSkin(selectedUnit, selectedSkin->name, true))
        SelectUnit(selectedUnit);
}

void SkinShopUI::SetupSash()
{
    const std::string_view family = SkinData::GetSashFamily();
    // Stays null when no family is worn and also when the family is not in the table; both cases
    // clear the sash and show the hint.
    const SashColours* colours = nullptr;
    for (const SashColours& sash : SASHES)
        if (sash.family == family)
            colours = &sash;
    if (sashPicture)
    {
        // The picture's last two parts are the sash across the statue's chest.
        const std::size_t n = sashPicture->shape.size();
        // The size is unsigned, so with fewer than two parts n - 2 would wrap round to a huge
        // index.
        if (n >= 2)
        {
            const engine::Color none{0.f, 0.f, 0.f, 0.f};
            sashPicture->shape[n - 2].color = colours ? colours->dark : none;
            sashPicture->shape[n - 1].color = colours ? colours->light : none;
        }
    }
    // For "gold" the first half comes from the key "skins_sash_gold", with the bare family name as
    // its fallback, followed by the text on what the sash does.
    if (sashText)
        sashText->SetText(colours ? fmt::format("{} {}", Localised("skins_sash_" + std::string(family), std::string(family)),
                                                Localised("skins_sash_worn", "sash: +4 gold every 10 s, heals the statue"))
                                  : Localised("skins_sash_hint", "Dress all five in one family for the statue's sash"));
}
