#pragma once

#include "platform/core/GameObject.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class JsonReader;
class UiButton;
class UiImage;
class UiText;
} // namespace engine
class UnitPreview;

/// One upgrade box of the Armory (a behaviour of the Armory's layout): the upgrade key it sells, the
/// campaign level after which it shows, and the pieces that change once it is fully upgraded.
class UpgradeBox final : public engine::BehaviourOf<UpgradeBox>
{
public:
    // template state (authored in the Armory's layout)
    std::string upgrade;                          ///< the upgrade key ("miner_bag", ...)
    int minLevel = 0;                             ///< shown only while the campaign's level is above this
    std::vector<std::string> disableOnceUpgraded; ///< names of the box's pieces hidden once full
    std::vector<std::string> enableOnceUpgraded;  ///< names of the box's pieces shown once full

    /// The box's look once its upgrade is full: the pieces of `disableOnceUpgraded` hide, those of
    /// `enableOnceUpgraded` show and, unless `skipAnimation`, play their "FullyUpgraded" animation.
    void SetUpgraded(bool skipAnimation);
    /// Back to the look of a box still to fill.
    void SetNotUpgraded();
    /// Its pictures tagged "UpgradeFill", filled to `amount` (0..1).
    void SetFill(float amount);
    /// Whether it shows the full look.
    bool IsShownUpgraded() const { return isShownUpgraded; }

    /// The template factory ("upgrade", "minLevel", "disableOnceUpgraded", "enableOnceUpgraded").
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

private:
    bool isShownUpgraded = false;
};

/// Registers the campaign screens' behaviour kinds (UpgradeBox). Safe to call more than once.
void RegisterCampaignBehaviours();

/// The Armory ("Armory"): the army in its upgrades on the field, one box per upgrade key with its
/// fill, the description of the chosen upgrade, the points left and the buy button. It serves the
/// campaign (slots 0 to 2), the tournament (slot 10) and Zaruduz Urizu (slot 11) the same way; every
/// purchase is saved at once and shows on the army straight away.
class ArmoryMenuUI final : public engine::BehaviourOf<ArmoryMenuUI>
{
public:
    /// Set by the map's Armory button, cleared when the Armory goes: the campaign's way back is then the
    /// map without the shop.
    static inline bool justCameFromMap = false;
    /// Set when the Armory sends the player through the shop on the way to the map: the shop's back
    /// button then leads to the map (the shop reads it and clears it).
    static inline bool isShopOnTheWayToMap = false;

    /// Finds the widgets, makes the previews and shows the boxes for the campaign's level.
    void Start() override;
    /// Each frame: the points left; the back key leaves like the map button.
    void Update() override;
    void OnDestroy() override;

    /// Shows the boxes whose `minLevel` is below the campaign level, and the previews of the kinds
    /// reached (Dudidari after level 1, Zovuvazi after 4, Zavazezo after 6, the giant after 9).
    void ShowUnitsAndUpgradesForLevel();
    /// The fills of every box (or only the barricade's when it is selected); a full box shows its full
    /// look, animated only for the selected key.
    void UpdateUpgradeProgress(std::string_view selected);
    /// Every box can be tapped except the selected one.
    void UpdateButtonInteractablility();
    /// A box was tapped: its title and description show, the click sounds.
    void SelectUpgrade(std::string_view upgrade);
    /// The buy button: one level of the selected upgrade for one point, saved (nothing selected: the
    /// looks are refreshed only).
    void Upgrade();
    /// With no points left, `MapButton`; otherwise the notice that points are left.
    void ReadyButton();
    /// What the ready button starts, as it reads: "Level N" in the campaign, "Night N" in Zaruduz
    /// Urizu, the round's title in the tournament; empty when there is nothing to name (a finished
    /// campaign, where the map offers every level).
    static std::string NextBattleName();
    /// Leaves the Armory: the next night (Zaruduz Urizu), the round (tournament), or the map, through
    /// the shop first while the remote switch asks for it and the player did not come from the map.
    void MapButton();
    void ShopButton();
    /// The skins button: the shop, opened on its skins.
    void SkinButton();
    /// One more upgrade point, saved.
    void AddPoint();
    /// Dresses the previews in the current upgrades; the statue shows its crown and size.
    void SetSlots();
    /// Whether `upgrade` stands at its maximum level.
    static bool IsFullyUpgraded(std::string_view upgrade);
    /// The achievements of fully upgraded kinds.
    static void UpgradeAchievements();
    static bool JustCameFromMap() { return justCameFromMap; }

    /// The selected key ("" when none).
    const std::string& SelectedItem() const { return selectedItem; }

    engine::UiText* description = nullptr;
    engine::UiText* title = nullptr;
    engine::UiText* upgradePoints = nullptr;
    engine::UiText* levelText = nullptr; ///< "LevelText": the chosen upgrade's level of its maximum
    engine::UiButton* upgradeButton = nullptr;
    engine::GameObject* youHavePointsLeftToSpend = nullptr;
    std::vector<std::pair<UpgradeBox*, engine::UiButton*>> upgradeButtons; ///< the boxes, in layout order
    UpgradeBox* endlessDeadsBarricadeUpgrade = nullptr;
    // the previews on the field (null where a kind has none)
    UnitPreview* miner = nullptr;
    UnitPreview* ruriduzuze = nullptr;
    UnitPreview* archer = nullptr;
    UnitPreview* castleArcher = nullptr;
    UnitPreview* zovuvazi = nullptr;
    UnitPreview* zavazezo = nullptr;
    UnitPreview* giant = nullptr;
    engine::GameObject* statue = nullptr; ///< the main statue's picture ("Fixtures/MainStatue")

private:
    void MakePreviews();
    void ShowSelection();
    std::string selectedItem;
    std::vector<std::string> statueCrowns; // the crown pictures' names, level 1 first (from the statue)
    float statueGrowthPerLevel = 0.1f;     // size added per "statue_health" level (from the statue)
};
