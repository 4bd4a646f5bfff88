#pragma once

#include "battle/UnitType.h"
#include "economy/Skin.h"
#include "platform/core/GameObject.h"

#include <array>
#include <string_view>
#include <vector>

namespace engine
{
class UiButton;
class UiImage;
class UiText;
} // namespace engine
class SkinPicture;
class UnitPreview;

/// One unit of the skin shop standing in a skin (its equipped one, or the one being looked at), started
/// at a random point of its stance. The figure stands on "Figure"; "SelectedStar" marks the unit chosen.
class UnitSkinDisplay final : public engine::BehaviourOf<UnitSkinDisplay>
{
public:
    /// Makes the figure of `unit` on the display's spot.
    void SetUp(UnitType shownUnit);
    /// Dresses the figure in `skin` at the top upgrade level.
    void ShowSkin(const Torvane::Skin& skin);
    void SetSelected(bool isSelected);

    void OnDestroy() override;

    UnitType unit = UnitType::MINER;
    engine::UiButton* button = nullptr;

private:
    UnitPreview* preview = nullptr; // the scene owns it; taken away with the display
    engine::GameObject* selectedStar = nullptr;
};

/// A skin's card: its picture, a glow while chosen, its price in gems (hidden once owned) and a check on
/// the skin worn. Under its object: "Picture" (a SkinPicture), "Glow", "Cost" (with "CostText"),
/// "Check", "Name".
class SkinCard final : public engine::BehaviourOf<SkinCard>
{
public:
    void Awake() override;
    /// Shows `shown` (owned by SkinData) for a unit wearing `equipped`.
    void Show(const Torvane::Skin& shown, const Torvane::Skin& equipped);
    void SetSelected(bool isSelected);

    const Torvane::Skin* skin = nullptr;
    engine::UiButton* button = nullptr;

private:
    SkinPicture* picture = nullptr;
    engine::GameObject* glow = nullptr;
    engine::GameObject* cost = nullptr;
    engine::UiText* costText = nullptr;
    engine::GameObject* check = nullptr;
    engine::UiText* name = nullptr;
};

/// The chosen skin: its title, one line of its description per box, its price, its pieces as they sit on
/// the figure, and what can be done with it: buy it (not owned), wear it (owned, not worn, and no battle
/// running), or nothing more (worn). During a battle an owned skin says it can be worn after the battle.
class SelectedSkinPanelUI final : public engine::BehaviourOf<SelectedSkinPanelUI>
{
public:
    static constexpr int DESCRIPTION_BOXES = 3;

    void Awake() override;
    void OnDestroy() override;
    /// Fills the panel for `skin` of `unit`.
    void Show(const Torvane::Skin& skin, UnitType unit);

    engine::UiButton* buyButton = nullptr;
    engine::UiButton* equipButton = nullptr;

private:
    engine::UiText* title = nullptr;
    std::array<engine::UiText*, DESCRIPTION_BOXES> descriptions{};
    engine::UiText* buyPrice = nullptr;
    engine::GameObject* equipped = nullptr;
    engine::GameObject* battleNotice = nullptr;
    engine::GameObject* previewSpot = nullptr;
    UnitPreview* preview = nullptr; // the scene owns it; taken away with the panel
    UnitType previewUnit = UnitType::MINER;
};

/// The shop's skins section: the five units in their skins along the top (tap one to choose it), the
/// chosen unit's skins as cards from the cheapest, the chosen skin's panel, and the statue's sash while
/// all five wear one family. Buying takes the skin's price in gems and wears it; an owned skin is worn
/// with its button.
class SkinShopUI final : public engine::BehaviourOf<SkinShopUI>
{
public:
    /// The units of the shop, in their order along the top.
    static constexpr std::array<UnitType, 5> UNITS = {UnitType::MINER, UnitType::RURIDUZUZE, UnitType::ARCHER,
                                                      UnitType::ZOVUVAZI, UnitType::ZAVAZEZO};

    void Awake() override;
    void Start() override;

    /// Chooses `unit`: its skins sorted by price, a card each, its worn skin chosen, every display back in
    /// its unit's worn skin, the sash set up.
    void SelectUnit(UnitType unit);
    /// Chooses `skin` of the chosen unit: shown on the unit's display and in the panel.
    void SelectSkin(const Torvane::Skin& skin);
    /// The buy button: the chosen skin for its price, worn at once. Short of gems: "Error", the gem
    /// counter shakes, nothing else.
    void Buy();
    /// The equip button: wears the chosen skin.
    void Equip();
    /// The sash picture and text: the family all five wear, or how to earn a sash.
    void SetupSash();

    UnitType SelectedUnit() const { return selectedUnit; }
    const Torvane::Skin* SelectedSkin() const { return selectedSkin; }
    const std::vector<SkinCard*>& Cards() const { return cards; }
    UnitSkinDisplay* DisplayOf(UnitType unit) const;

private:
    std::vector<UnitSkinDisplay*> displays;
    std::vector<SkinCard*> cards;
    engine::GameObject* cardTemplate = nullptr;
    SelectedSkinPanelUI* panel = nullptr;
    engine::UiText* unitTitle = nullptr;
    engine::UiImage* sashPicture = nullptr;
    engine::UiText* sashText = nullptr;
    UnitType selectedUnit = UnitType::MINER;
    const Torvane::Skin* selectedSkin = nullptr;
};
