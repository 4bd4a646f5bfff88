/*
 * Runs the upgrade screen: a grid of boxes to pick from, a panel for the picked upgrade and a
 * preview of the army. BuildArmory loads the campaign, instantiates the layout and adds
 * ArmoryMenuUI, whose Start binds the widgets and draws everything once. A tap stores the key in
 * selectedItem; Upgrade then spends through CampaignData or EndlessDeadsData and redraws the
 * boxes, previews and panel from the levels held there. The screen keeps no level of its own, so
 * any change to those levels needs these refreshes to show. Leaving goes through MapButton, which
 * picks the next scene by game mode.
 */
#include "campaign/ArmoryMenuUI.h"

#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "campaign/UnitPreview.h"
#include "economy/AchievementsData.h"
#include "economy/ShopUI.h"
#include "endless_deads/EndlessDeadsData.h"
#include "endless_deads/NightSimulation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/RemoteTuningVariables.h"
#include "shell/flow/ScreenKit.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Without a Localization instance the key itself is returned, so callers still get text to show.
std::string Localised(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

/// The level and maximum a box shows: the sword's free first level is not counted, so it reads 0 to 3.
std::pair<int, int> ShownLevels(std::string_view upgrade)
{
    int level = CampaignData::GetUpgradeLevel(upgrade);
    int maximum = CampaignData::GetUpgradeMaxLevel(upgrade);
    // Both numbers drop by one, so stored level 3 of 4 reads 2 of 3. Level 0 is left as it is,
    // since it would otherwise read -1.
    if (upgrade == CampaignData::U_RURIDUZUZE_SWORD && level > 0)
    {
        --level;
        --maximum;
    }
    return {level, maximum};
}

// Does nothing when there is no preference store.
void Unlock(AchievementsData::AchievementType achievement)
{
    if (engine::PreferenceStore::instance)
        AchievementsData::Unlock(achievement);
}
} // namespace

// ---- UpgradeBox

void UpgradeBox::SetUpgraded(bool skipAnimation)
{
    // UpdateUpgradeProgress reads this flag to switch the look only on a change, so a box that
    // stays full does not replay its animation.
    isShownUpgraded = true;
    for (const std::string& name : disableOnceUpgraded)
        if (engine::GameObject* piece = engine::FindWidgetObject(Object(), name))
            piece->SetActive(false);
    for (const std::string& name : enableOnceUpgraded)
        if (engine::GameObject* piece = engine::FindWidgetObject(Object(), name))
        {
            piece->SetActive(true);
            if (!skipAnimation)
                if (auto* animator = piece->GetComponent<engine::UiAnimator>())
                    animator->SetTrigger("FullyUpgraded");
        }
}

void UpgradeBox::SetNotUpgraded()
{
    isShownUpgraded = false;
    for (const std::string& name : disableOnceUpgraded)
        if (engine::GameObject* piece = engine::FindWidgetObject(Object(), name))
            piece->SetActive(true);
    for (const std::string& name : enableOnceUpgraded)
        if (engine::GameObject* piece = engine::FindWidgetObject(Object(), name))
            piece->SetActive(false);
}

void UpgradeBox::SetFill(float amount)
{
    std::vector<engine::UiImage*> images;
    Object().GetComponentsInChildren<engine::UiImage>(images, true);
    // Images without the tag, such as frames or icons, keep their fill.
    for (engine::UiImage* image : images)
        if (image->Object().CompareTag("UpgradeFill"))
            image->SetFillAmount(amount);
}

std::unique_ptr<engine::Behaviour> UpgradeBox::FromJson(engine::JsonReader& reader)
{
    auto box = std::make_unique<UpgradeBox>();
    box->upgrade = reader.RequireString("upgrade");
    // The test is minLevel < level, so a box without this field shows from campaign level 1 on.
    box->minLevel = reader.Int("minLevel", 0);
    // Both name lists are optional; a missing one stays empty and the switch to the full look has
    // nothing to change for it.
    if (reader.Has("disableOnceUpgraded"))
        box->disableOnceUpgraded = reader.StringArray("disableOnceUpgraded");
    if (reader.Has("enableOnceUpgraded"))
        box->enableOnceUpgraded = reader.StringArray("enableOnceUpgraded");
    return box;
}

void RegisterCampaignBehaviours()
{
    // Both RegisterArmoryScene and BuildArmory come through here, so the second call must find the
    // kind and leave it alone.
    if (!engine::BehaviourRegistry::Find("UpgradeBox"))
        engine::BehaviourRegistry::Register("UpgradeBox", &UpgradeBox::FromJson);
}

// ---- ArmoryMenuUI

void ArmoryMenuUI::Start()
{
    const engine::GameObject& root = Object();
    description = engine::FindWidget<engine::UiText>(root, "Description");
    title = engine::FindWidget<engine::UiText>(root, "ItemTitle");
    upgradePoints = engine::FindWidget<engine::UiText>(root, "UpgradePoints");
    levelText = engine::FindWidget<engine::UiText>(root, "LevelText");
    youHavePointsLeftToSpend = engine::FindWidgetObject(root, "YouHavePointsLeftToSpend");
    if (youHavePointsLeftToSpend)
    {
        youHavePointsLeftToSpend->SetActive(false);
        ScreenKit::BindButton(*youHavePointsLeftToSpend, "SpendButton",
                              [this] { youHavePointsLeftToSpend->SetActive(false); });
        ScreenKit::BindButton(*youHavePointsLeftToSpend, "GoOnButton", [this] { MapButton(); });
    }
    std::vector<UpgradeBox*> boxes;
    Object().GetComponentsInChildren<UpgradeBox>(boxes, true);
    for (UpgradeBox* box : boxes)
    {
        auto* button = box->Object().GetComponent<engine::UiButton>();
        // Remembered apart from the others because its visibility follows the game mode and its
        // fill a yes or no flag, not a campaign level.
        if (box->upgrade == CampaignData::U_ENDLESS_BARRICADE)
            endlessDeadsBarricadeUpgrade = box;
        // A box without a button is kept too: it cannot be tapped, but it still takes its grid
        // place and shows its fill.
        upgradeButtons.emplace_back(box, button);
        if (button)
            button->onClick.AddListener([this, box] { SelectUpgrade(box->upgrade); });
    }
    upgradeButton = ScreenKit::FindButton(root, "UpgradeButton");
    if (upgradeButton)
        upgradeButton->onClick.AddListener([this] { Upgrade(); });
    engine::UiButton* readyButton = ScreenKit::BindButton(root, "ReadyButton", [this] { ReadyButton(); });
    // With an empty name the label keeps the text the layout gave it.
    if (readyButton)
        if (auto* label = engine::FindWidget<engine::UiText>(readyButton->Object(), "Label"))
            if (const std::string next = NextBattleName(); !next.empty())
                label->SetText(next);
    engine::UiButton* mapButton = ScreenKit::BindButton(root, "MapButton", [this] { MapButton(); });
    // Zaruduz Urizu and the tournament have no map: the ready button leads into their next battle.
    // The shop and skins buttons close up into its place.
    if (mapButton && (CampaignData::IsInEndlessDeadsMode() || CampaignData::IsInTournamentMode()))
    {
        mapButton->Object().SetActive(false);
        // Only x is taken over; each button keeps its own y.
        auto* mapRect = mapButton->Object().GetComponent<engine::UiRect>();
        for (const char* name : {"ShopButton", "SkinButton"})
            if (engine::GameObject* button = engine::FindWidgetObject(root, name); button && mapRect)
                if (auto* rect = button->GetComponent<engine::UiRect>())
                    rect->anchoredPosition.x = mapRect->anchoredPosition.x;
    }
    // Shop and skins both open the "Shop" scene, so both depend on whether that scene is
    // available.
    if (engine::UiButton* shop = ScreenKit::BindButton(root, "ShopButton", [this] { ShopButton(); }))
        ScreenKit::SetAvailable(*shop, ScreenKit::IsSceneAvailable("Shop"));
    if (engine::UiButton* skins = ScreenKit::BindButton(root, "SkinButton", [this] { SkinButton(); }))
        ScreenKit::SetAvailable(*skins, ScreenKit::IsSceneAvailable("Shop"));

    // The previews must exist before SetSlots dresses them and before ShowUnitsAndUpgradesForLevel
    // hides the kinds not yet unlocked. The empty key passed to UpdateUpgradeProgress matches no
    // box, so upgrades that are already full take their full look without the animation.
    UpdateButtonInteractablility();
    MakePreviews();
    SetSlots();
    ShowUnitsAndUpgradesForLevel();
    UpdateUpgradeProgress("");
    ShowSelection();
}

void ArmoryMenuUI::OnDestroy()
{
    // The flag is static and outlives this screen; left set, it would make a later visit skip the
    // shop on the way to the map.
    justCameFromMap = false;
}

void ArmoryMenuUI::Update()
{
    // Written every frame, so purchases and AddPoint need not refresh this text themselves.
    if (upgradePoints)
        upgradePoints->SetNumber(CampaignData::upgradePoints);
    const engine::Input* input = engine::Input::current;
    // Escape is ignored while a scene is loading, so a second press cannot start another load.
    if (!input || !input->GetKeyDown(engine::Key::ESCAPE) || LoadingScreen::IsLoading())
        return;
    // With the notice open, Escape closes just that; it takes another press to leave.
    if (youHavePointsLeftToSpend && youHavePointsLeftToSpend->IsActiveSelf())
        youHavePointsLeftToSpend->SetActive(false);
    else
        MapButton();
}

void ArmoryMenuUI::MakePreviews()
{
    // The army stands on the field left of the upgrade panel (500 design points from the right edge;
    // a design point is a 72nd of a world unit), the statue at the back of its left end.
    const engine::Camera* camera = engine::Camera::main;
    // Without a camera a half width of 8.9 around x 0 stands in. That gives left -8.5, right about
    // 1.54 and unitsLeft -5.9, so room is about 7.44 and the giant at 0.9 stands near x 0.8.
    const float halfView = camera ? camera->ViewWidth() / 2.f : 8.9f;
    const float centre = camera ? camera->Position().x : 0.f;
    const float left = centre - halfView + 0.4f;
    // The panel's 500 points plus 30 more as a gap, turned into world units.
    const float right = centre + halfView - 530.f / 72.f;
    const float unitsLeft = left + 2.6f; // right of the statue
    // In a narrow view right can fall left of unitsLeft. The minimum of 2 keeps the room positive,
    // so the army keeps its left to right order.
    const float room = std::max(2.f, right - unitsLeft);
    auto at = [&](float along) { return unitsLeft + along * room; };
    constexpr float BACK_Y = -2.45f, FRONT_Y = -3.05f;
    // If this template does not load, statue stays null and SetSlots stops after dressing the
    // units.
    if (engine::GameObject* prefab = engine::Templates::Load("Fixtures/MainStatue"))
    {
        engine::GameObject* object = engine::GameObject::Instantiate(*prefab);
        engine::GameObject::Destroy(prefab);
        object->GetTransform().SetPosition({left + 1.1f, -2.3f, -2.3f});
        statue = object;
    }
    // The statue's own rules: its crowns' names and how much it grows per health level.
    if (engine::GameObject* statueTemplate = UnitPreview::LoadTemplate(UnitType::STATUE))
    {
        // The values are copied out because the template is destroyed just below. If it is no
        // MainStatue, the crown list stays empty and the growth keeps its default of 0.1.
        if (const auto* main = dynamic_cast<const MainStatue*>(statueTemplate->GetComponent<Unit>()))
        {
            statueCrowns = main->crowns;
            statueGrowthPerLevel = main->scaleIncreasePerLevel;
        }
        engine::GameObject::Destroy(statueTemplate);
    }
    // One row of the line-up. `along` is a fraction of the room, 0 at its left end and 1 at its
    // right, and `preview` points at the member that receives the result.
    struct Place
    {
        UnitType type;
        float along;
        bool isFront;
        bool isCastleArcher;
        UnitPreview** preview;
    };
    const Place places[] = {
        {UnitType::ARCHER, 0.02f, false, true, &castleArcher},
        {UnitType::ARCHER, 0.32f, false, false, &archer},
        {UnitType::ZAVAZEZO, 0.6f, false, false, &zavazezo},
        {UnitType::GIANT, 0.9f, false, false, &giant},
        {UnitType::MINER, 0.12f, true, false, &miner},
        {UnitType::RURIDUZUZE, 0.46f, true, false, &ruriduzuze},
        {UnitType::ZOVUVAZI, 0.78f, true, false, &zovuvazi},
    };
    for (const Place& p : places)
    {
        // The row's y is also passed as z, which gives the two rows different depths.
        const float y = p.isFront ? FRONT_Y : BACK_Y;
        // The giant's 0.8 is tested first and holds in either row; the others are 1.2 in front and
        // 1.05 behind.
        const float scale = p.type == UnitType::GIANT ? 0.8f : (p.isFront ? 1.2f : 1.05f);
        *p.preview = UnitPreview::Create(p.type, {at(p.along), y, y}, scale, false, p.isCastleArcher);
    }
}

void ArmoryMenuUI::SetSlots()
{
    // A preview may be null, so each is checked before it is dressed.
    for (UnitPreview* preview : {miner, ruriduzuze, archer, castleArcher, zovuvazi, zavazezo, giant})
        if (preview)
            preview->Dress();
    if (!statue)
        return;
    // The crown of the income level (crown n for level n), and the size of the health level, as on the
    // field; drawn a little smaller so the army has room beside it at every aspect (flat in depth).
    const int incomeLevel = CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_INCOME);
    // Crown indices start at 0 and levels at 1: level 2 shows index 1. Level 0 looks for index -1,
    // which matches nothing, so every crown is hidden.
    for (std::size_t i = 0; i < statueCrowns.size(); ++i)
        if (engine::GameObject* crown = engine::FindWidgetObject(*statue, statueCrowns[i]))
            crown->SetActive(static_cast<int>(i) == incomeLevel - 1);
    constexpr float PREVIEW_SCALE = 0.8f;
    // With a growth of 0.1 and health level 3 this is 0.8 * 1.3 = 1.04.
    const float scale =
        PREVIEW_SCALE * (1.f + statueGrowthPerLevel * static_cast<float>(CampaignData::GetUpgradeLevel(
                                                          CampaignData::U_STATUE_HEALTH)));
    statue->GetTransform().SetLocalScale({scale, scale, 1.f});
}

void ArmoryMenuUI::ShowUnitsAndUpgradesForLevel()
{
    const int level = CampaignData::level;
    // The boxes shown fill the grid in their order, four to a row, leaving no holes.
    constexpr int COLUMNS = 4;
    constexpr float STEP_X = 112.f, STEP_Y = 92.f;
    // Counts shown boxes only; a hidden one does not use up a place.
    int slot = 0;
    for (auto& [box, button] : upgradeButtons)
    {
        // The barricade is Zaruduz Urizu's own.
        const bool isBarricade = box == endlessDeadsBarricadeUpgrade;
        // The barricade's minLevel is not looked at; the mode alone decides.
        const bool isShown = isBarricade ? CampaignData::IsInEndlessDeadsMode() : box->minLevel < level;
        box->Object().SetActive(isShown);
        if (!isShown)
            continue;
        // Subtracting 1.5 centres the four columns on x 0. Slot 5 is column 1 of row 1, so it
        // lands at x = -0.5 * 112 = -56 and y = 92.
        if (auto* place = box->Object().GetComponent<engine::UiRect>())
            place->anchoredPosition = {(static_cast<float>(slot % COLUMNS) - 1.5f) * STEP_X,
                                       static_cast<float>(slot / COLUMNS) * STEP_Y};
        ++slot;
    }
    // Kinds without a call below, the miner, the Ruriduzuze and the castle archer, stay visible at
    // every level.
    auto show = [](UnitPreview* preview, bool isShown)
    {
        if (preview)
            preview->Object().SetActive(isShown);
    };
    // The army shows the kinds the campaign has brought so far.
    show(archer, CampaignData::IsUnitUnlocked(UnitType::ARCHER));
    show(zovuvazi, CampaignData::IsUnitUnlocked(UnitType::ZOVUVAZI));
    show(zavazezo, CampaignData::IsUnitUnlocked(UnitType::ZAVAZEZO));
    show(giant, CampaignData::IsUnitUnlocked(UnitType::GIANT));
}

void ArmoryMenuUI::UpdateUpgradeProgress(std::string_view selected)
{
    if (endlessDeadsBarricadeUpgrade)
    {
        // Full while a barricade waits for the next night.
        endlessDeadsBarricadeUpgrade->SetFill(EndlessDeadsData::_hasBarricade ? 1.f : 0.f);
        // Buying a barricade changes no campaign upgrade level, so the other boxes need no redraw.
        if (selected == CampaignData::U_ENDLESS_BARRICADE)
            return;
    }
    for (auto& [box, button] : upgradeButtons)
    {
        if (box == endlessDeadsBarricadeUpgrade)
            continue;
        const auto [level, maximum] = ShownLevels(box->upgrade);
        // The levels are the shown ones, so the sword's box is empty at its free first level and
        // full at its true maximum.
        if (level >= maximum)
        {
            // The argument is skipAnimation: it is false just for the selected key, so the box the
            // player has filled by buying is the one that animates.
            if (!box->IsShownUpgraded())
                box->SetUpgraded(box->upgrade != selected);
        }
        else if (box->IsShownUpgraded())
            box->SetNotUpgraded();
        // A maximum of 0 gives an empty fill instead of a division by zero.
        box->SetFill(maximum > 0 ? static_cast<float>(level) / static_cast<float>(maximum) : 0.f);
    }
}

void ArmoryMenuUI::UpdateButtonInteractablility()
{
    for (auto& [box, button] : upgradeButtons)
        if (button)
            button->SetInteractable(box->upgrade != selectedItem);
}

void ArmoryMenuUI::SelectUpgrade(std::string_view upgrade)
{
    // Set first, because both calls after it read selectedItem. The member keeps its own copy of
    // the key, independent of the view passed in.
    selectedItem = upgrade;
    ShowSelection();
    UpdateButtonInteractablility();
    ScreenKit::PlayClick();
}

void ArmoryMenuUI::ShowSelection()
{
    // Returns before any lookup, so CampaignData is not asked about an empty key.
    if (selectedItem.empty())
    {
        if (title)
            title->SetText("");
        if (description)
            description->SetKey("armory_choose");
        if (levelText)
            levelText->SetText("");
        if (upgradeButton)
            upgradeButton->SetInteractable(false);
        return;
    }
    if (title)
        title->SetText(Localised(CampaignData::GetUpgradeTitle(selectedItem)));
    if (description)
        description->SetText(Localised(CampaignData::GetUpgradeDescription(selectedItem)));
    const auto [level, maximum] = ShownLevels(selectedItem);
    const bool isBarricade = selectedItem == CampaignData::U_ENDLESS_BARRICADE;
    if (levelText)
    {
        // A barricade is owned or not, so a count of levels would say nothing.
        if (isBarricade)
            levelText->SetText("");
        else if (level >= maximum)
            levelText->SetKey("armory_max");
        else
            levelText->SetText(fmt::format("{} / {}", level, maximum));
    }
    // The barricade's button stays enabled even when none can be bought; Upgrade answers a refused
    // purchase with the error sound.
    if (upgradeButton)
        upgradeButton->SetInteractable(isBarricade || level < maximum);
}

void ArmoryMenuUI::Upgrade()
{
    if (!selectedItem.empty())
    {
        if (selectedItem == CampaignData::U_ENDLESS_BARRICADE)
        {
            // The purchase itself decides: a false result unlocks nothing and leads to the error
            // sound.
            if (EndlessDeadsData::BuyBarricade())
            {
                Unlock(AchievementsData::AchievementType::ENDLESS_DEAD_BARRICADE);
                ScreenKit::PlayUiSound("ArmoryUpgrade");
                engine::Log(fmt::format("Armory: a barricade for the next night ({} points left)",
                                        CampaignData::upgradePoints));
            }
            else
                ScreenKit::PlayUiSound("Error");
        }
        else
        {
            // The returned level goes to the log alone; the refreshes below read the levels from
            // CampaignData again.
            const int levelNow = CampaignData::Upgrade(selectedItem);
            engine::Log(fmt::format("Armory: {} now at {} ({} points left)", selectedItem, levelNow,
                                    CampaignData::upgradePoints));
        }
        // Passing the selected key lets a box that has just become full play its animation.
        UpdateUpgradeProgress(selectedItem);
    }
    // From here on the refresh also runs with nothing selected. Achievements come after the
    // purchase so that they see the new level.
    UpgradeAchievements();
    SetSlots();
    ShowSelection();
}

bool ArmoryMenuUI::IsFullyUpgraded(std::string_view upgrade)
{
    // Compares the stored levels, not the shown ones. For the sword the result is the same, as
    // ShownLevels lowers both numbers by one.
    return CampaignData::GetUpgradeLevel(upgrade) == CampaignData::GetUpgradeMaxLevel(upgrade);
}

// Tests every group after each press of the buy button, not just the upgrade bought, so a group
// that is already full asks for its unlock again. A kind with several upgrades needs all of them
// at their maximum.
void ArmoryMenuUI::UpgradeAchievements()
{
    using A = AchievementsData::AchievementType;
    using C = CampaignData;
    if (IsFullyUpgraded(C::U_MINER_BAG) && IsFullyUpgraded(C::U_MINER_PICKAXE))
        Unlock(A::FULL_MINER);
    if (IsFullyUpgraded(C::U_DUDIDARI_ARROW))
        Unlock(A::FULL_DUDIDARI);
    if (IsFullyUpgraded(C::U_RURIDUZUZE_SPEED) && IsFullyUpgraded(C::U_RURIDUZUZE_SWORD))
        Unlock(A::FULL_RURIDUZUZE);
    if (IsFullyUpgraded(C::U_ZOVUVAZI_SHIELD) && IsFullyUpgraded(C::U_ZOVUVAZI_SPEAR) &&
        IsFullyUpgraded(C::U_ZOVUVAZI_HELMET))
        Unlock(A::FULL_ZOVUVAZI);
    if (IsFullyUpgraded(C::U_GIANT_HEALTH))
        Unlock(A::FULL_GIANT);
    if (IsFullyUpgraded(C::U_ZAVAZEZO_STUN) && IsFullyUpgraded(C::U_ZAVAZEZO_SUMMON))
        Unlock(A::FULL_ZAVAZEZO);
    if (IsFullyUpgraded(C::U_CASTLE_ARCHER) && IsFullyUpgraded(C::U_STATUE_HEALTH) &&
        IsFullyUpgraded(C::U_STATUE_INCOME))
        Unlock(A::FULL_STATUE);
}

std::string ArmoryMenuUI::NextBattleName()
{
    // The stored day counts from 0, so day 0 reads as night 1. The mode tests come first because
    // the campaign's finished flag and level do not name these battles.
    if (CampaignData::IsInEndlessDeadsMode())
        return fmt::format("{} {}", Localised("Night"), EndlessDeadsData::_currentDay + 1);
    if (CampaignData::IsInTournamentMode())
        return TournamentData::GetTournamentRound();
    // A finished campaign replays any level the map offers: nothing to name.
    if (CampaignData::isCampaignFinished)
        return {};
    return fmt::format("{} {}", Localised("Level"), CampaignData::level);
}

void ArmoryMenuUI::ReadyButton()
{
    // With points left, the notice offers two ways on: its spend button closes it, and its go on
    // button calls MapButton directly.
    if (CampaignData::upgradePoints <= 0)
        MapButton();
    else if (youHavePointsLeftToSpend)
        youHavePointsLeftToSpend->SetActive(true);
}

void ArmoryMenuUI::MapButton()
{
    if (CampaignData::IsInEndlessDeadsMode())
    {
        // Set before the load, so the battle scene can find which level to open.
        GameUI::levelToLoad = ENDLESS_DEADS_LEVEL;
        // If the night's level file does not exist, the player goes to the main menu instead of a
        // battle without a level.
        const bool hasNight = engine::Assets::Exists(fmt::format("Levels/{}.json", ENDLESS_DEADS_LEVEL));
        LoadingScreen::LoadLevel(hasNight ? "Game" : "MainMenu");
        return;
    }
    if (CampaignData::IsInTournamentMode())
    {
        LoadingScreen::LoadLevel("Game"); // the tournament has chosen the round's level
        return;
    }
    // All three must hold: the player did not come from the map, the remote switch is on and the
    // shop scene is available. Otherwise the map loads directly.
    const bool isShopFirst = !justCameFromMap &&
                             RemoteTuningVariables::Current().isForcingsUsersThroughShopInCampaign &&
                             ScreenKit::IsSceneAvailable("Shop");
    if (isShopFirst)
    {
        isShopOnTheWayToMap = true;
        LoadingScreen::LoadLevel("Shop");
        return;
    }
    LoadingScreen::LoadLevel("Map");
}

void ArmoryMenuUI::ShopButton()
{
    LoadingScreen::LoadLevel("Shop");
}

void ArmoryMenuUI::SkinButton()
{
    // Set before the load so the shop can read it when it opens.
    ShopUI::shouldOpenSkinShop = true;
    LoadingScreen::LoadLevel("Shop");
}

void ArmoryMenuUI::AddPoint()
{
    // Saved here, unlike a purchase, where this screen makes no save call of its own.
    ++CampaignData::upgradePoints;
    CampaignData::Save();
}

// ---- the scene

namespace
{
void BuildArmory()
{
    // Must come before the layout is instantiated, since the layout's boxes are built through the
    // registered "UpgradeBox" factory.
    RegisterCampaignBehaviours();
    // Progress is loaded before ArmoryMenuUI is added, as its Start reads the levels. Without a
    // preference store the values already in memory are used.
    if (engine::PreferenceStore::instance)
        CampaignData::Load();
    const char* theme = CampaignData::IsInTournamentMode()     ? "Dusk"
                        : CampaignData::IsInEndlessDeadsMode() ? "Graveyard"
                                                               : "Grassland";
    ScreenKit::ShowBackdrop(theme);
    MenuMusic::Create();
    engine::GameObject* layout = ScreenKit::InstantiateLayout("Layouts/Armory");
    // Without a layout the backdrop and music remain, but no controller is added.
    if (!layout)
        return;
    layout->AddComponent<ArmoryMenuUI>();
}
} // namespace

void RegisterArmoryScene()
{
    RegisterCampaignBehaviours();
    engine::SceneManager::Register("Armory", &BuildArmory);
}
