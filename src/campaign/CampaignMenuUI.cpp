/*
 * Builds and runs the campaign menu, where the player continues, deletes or starts one of the
 * saved campaigns. Each `SaveSlot` row redraws itself from its stored record and leads on a press
 * either to the map or, for an empty slot, to the difficulty panel of `CampaignMenuUI`. The two
 * classes share the slot selected in `CampaignData`: a press selects it first, and the later
 * `Load` and `Save` act on it. The difficulty choice then creates the record and starts the first
 * battle. With no campaign saved, the menu opens directly on the difficulty panel.
 */
#include "campaign/CampaignMenuUI.h"

#include "battle/GameUI.h"
#include "campaign/CampaignData.h"
#include "campaign/CampaignScreens.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Localization.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/MenuMusic.h"
#include "shell/flow/ScreenKit.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
// Without a localisation the key itself is shown, so labels such as "Level" stay readable.
std::string Localised(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

// Negative times count as 0 and fractions are dropped, so 59.9 seconds is formatted as 59.
std::string FormatSlotTime(float seconds)
{
    return GameUI::FormatTime(static_cast<int>(std::floor(std::max(0.f, seconds))));
}
} // namespace

// ---- SaveSlot

void SaveSlot::Awake()
{
    // `OnEnable` calls this method too, so it can run more than once. Without the guard the
    // listeners would be added again and one click would act twice.
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    slotButton = root.GetComponent<engine::UiButton>();
    deleteButton = engine::FindWidget<engine::UiButton>(root, "DeleteButton");
    confirmDeletion = engine::FindWidgetObject(root, "ConfirmDeletion");
    currentProgressText = engine::FindWidget<engine::UiText>(root, "CurrentProgressText");
    titleText = engine::FindWidget<engine::UiText>(root, "TitleText");
    campaignedFinishedText = engine::FindWidgetObject(root, "CampaignFinishedText");
    levelPreview = engine::FindWidget<engine::UiImage>(root, "Preview");
    levelPreviewLabel = engine::FindWidget<engine::UiText>(root, "PreviewLabel");
    if (slotButton)
        slotButton->onClick.AddListener(
            [this]
            {
                ScreenKit::PlayClick();
                OnButtonPress();
            });
    if (deleteButton)
        deleteButton->onClick.AddListener(
            [this]
            {
                ScreenKit::PlayClick();
                DeleteSaveSlot();
            });
    if (confirmDeletion)
    {
        ScreenKit::BindButton(*confirmDeletion, "ConfirmButton", [this] { ConfirmDeletion(); });
        ScreenKit::BindButton(*confirmDeletion, "CancelButton", [this] { CancelDeletion(); });
    }
}

void SaveSlot::OnEnable()
{
    // The widgets must be known before `Refresh` writes to them, so the lookup is forced here and
    // costs nothing when it has already run.
    Awake();
    Refresh();
}

void SaveSlot::Refresh()
{
    const engine::GameObject* parent = Object().Parent();
    // The row's position among its siblings decides its slot: the third child shows slot 2.
    // Reordering the rows in the layout, or adding another child before them, therefore changes
    // which record each one shows and deletes.
    if (parent)
        for (std::size_t i = 0; i < parent->Children().size(); ++i)
            if (parent->Children()[i] == &Object())
                saveIndex = static_cast<int>(i);
    // These queries read the slot's stored record and leave the in-memory progress alone, so
    // drawing the rows does not disturb the current slot.
    const int progress = CampaignData::GetSaveSlotProgress(saveIndex);
    const bool isFinished = CampaignData::GetSaveSlotIsFinished(saveIndex);
    const float time = CampaignData::GetSaveSlotTime(saveIndex);
    const std::string difficultyText =
        CampaignData::DifficultyToString(CampaignData::GetSaveSlotDifficulty(saveIndex));
    // `Refresh` also runs after a deletion, so pieces shown for the old record are first put back
    // to the empty look; the branches below turn on only what they need.
    if (confirmDeletion)
        confirmDeletion->SetActive(false);
    if (levelPreview)
        levelPreview->Object().SetActive(false);
    if (campaignedFinishedText)
        campaignedFinishedText->SetActive(false);
    if (titleText)
        titleText->Object().SetActive(true);
    auto showPreview = [this](int level)
    {
        if (!levelPreview)
            return;
        levelPreview->shape = CampaignScreens::ThemePicture(CampaignScreens::LevelTheme(level));
        levelPreview->Object().SetActive(true);
        if (levelPreviewLabel)
            levelPreviewLabel->SetText(fmt::format("{} {}", Localised("Level"), level));
    };
    // Tested before the level, so a finished record counts as used even if it has no level.
    // Progress is then -1 and the preview falls back to level 1.
    if (isFinished)
    {
        isActiveSaveSlot = true;
        if (currentProgressText)
            currentProgressText->SetText(fmt::format("{} ({})", difficultyText, FormatSlotTime(time)));
        if (campaignedFinishedText)
        {
            campaignedFinishedText->SetActive(true);
            if (titleText)
                titleText->Object().SetActive(false);
        }
        showPreview(std::max(1, progress));
    }
    else if (progress == -1)
    {
        // -1 means the slot has no level stored. Clearing the flag hides the delete button and
        // makes a press start a new campaign.
        isActiveSaveSlot = false;
        if (titleText)
            titleText->SetKey("New Campaign");
        if (currentProgressText)
            currentProgressText->SetKey("campaign_slot_empty");
    }
    else
    {
        isActiveSaveSlot = true;
        // Level 3 on difficulty 1 reads "Level 3 (Hard)" when no translation replaces the words.
        if (currentProgressText)
            currentProgressText->SetText(
                fmt::format("{} {} ({})", Localised("Level"), progress, difficultyText));
        if (titleText)
            titleText->SetText(fmt::format("{} ({})", Localised("Continue Campaign"), FormatSlotTime(time)));
        showPreview(progress);
    }
    if (deleteButton)
        deleteButton->Object().SetActive(isActiveSaveSlot);
}

void SaveSlot::OnButtonPress()
{
    // Selected before the branch because both paths depend on it: `Load` reads the current slot,
    // and a new campaign is later written to it.
    CampaignData::SetSaveSlot(saveIndex);
    if (isActiveSaveSlot)
    {
        CampaignData::Load();
        engine::Log(fmt::format("Campaign: slot {} at level {}", saveIndex, CampaignData::level));
        LoadingScreen::LoadLevel("Map");
    }
    else if (CampaignMenuUI::instance)
        CampaignMenuUI::instance->StartNewCampaignButton();
}

void SaveSlot::DeleteSaveSlot()
{
    // Only opens the question; the record stays until `ConfirmDeletion`.
    if (confirmDeletion)
        confirmDeletion->SetActive(true);
    if (deleteButton)
        deleteButton->Object().SetActive(false);
}

void SaveSlot::ConfirmDeletion()
{
    engine::Log(fmt::format("Campaign: slot {} deleted", saveIndex));
    CampaignData::DeleteSaveSlot(saveIndex);
    // With the record gone, this redraw finds progress -1, closes the question and turns the row
    // into an empty slot.
    Refresh();
}

void SaveSlot::CancelDeletion()
{
    if (confirmDeletion)
        confirmDeletion->SetActive(false);
    if (deleteButton)
        deleteButton->Object().SetActive(true);
}

// ---- CampaignMenuUI

void CampaignMenuUI::Awake()
{
    instance = this;
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    pickSaveSlotsScreen = engine::FindWidgetObject(root, "PickSaveSlots");
    startNewGameScreen = engine::FindWidgetObject(root, "StartNewGame");
    // Stops at the shorter of the array and the layout's children, so extra rows are ignored and
    // missing ones are never indexed.
    if (engine::GameObject* rows = engine::FindWidgetObject(root, "Slots"))
        for (std::size_t i = 0; i < slots.size() && i < rows->Children().size(); ++i)
        {
            engine::GameObject* row = rows->Children()[i];
            slots[i] = row->GetComponent<SaveSlot>();
            if (!slots[i])
                slots[i] = row->AddComponent<SaveSlot>();
        }
    ScreenKit::BindButton(root, "BackToMainMenuButton", [this] { BackToMainMenuButton(); });
    ScreenKit::BindButton(root, "BackButton", [this] { BackButton(); });
    ScreenKit::BindButton(root, "NormalButton", [this] { StartNewCampaignWithDifficulty(0); });
    ScreenKit::BindButton(root, "HardButton", [this] { StartNewCampaignWithDifficulty(1); });
    ScreenKit::BindButton(root, "InsaneButton", [this] { StartNewCampaignWithDifficulty(2); });
}

void CampaignMenuUI::Start()
{
    if (pickSaveSlotsScreen)
        pickSaveSlotsScreen->SetActive(true);
    if (startNewGameScreen)
        startNewGameScreen->SetActive(false);
    // There is nothing to pick from, so the slot list is skipped. Slot 0 is selected here because
    // no row press will do it.
    if (!CampaignData::DoesACampaignSaveExist())
    {
        CampaignData::SetSaveSlot(0);
        StartNewCampaignButton();
    }
}

void CampaignMenuUI::Update()
{
    const engine::Input* input = engine::Input::current;
    if (!input || !input->GetKeyDown(engine::Key::ESCAPE) || LoadingScreen::IsLoading())
        return;
    // Escape first cancels an open deletion question, one per press. With none open it goes to the
    // main menu, even from the difficulty panel.
    for (SaveSlot* slot : slots)
        if (slot && slot->confirmDeletion && slot->confirmDeletion->IsActiveSelf())
        {
            slot->CancelDeletion();
            return;
        }
    BackToMainMenuButton();
}

void CampaignMenuUI::OnDestroy()
{
    // Clears the pointer only if it still refers to this menu, so a newer menu that has taken it
    // over stays reachable.
    if (instance == this)
        instance = nullptr;
}

void CampaignMenuUI::StartNewCampaignButton()
{
    if (startNewGameScreen)
        startNewGameScreen->SetActive(true);
    if (pickSaveSlotsScreen)
        pickSaveSlotsScreen->SetActive(false);
}

void CampaignMenuUI::BackButton()
{
    // With no campaign saved there are no slots to go back to.
    if (!CampaignData::DoesACampaignSaveExist())
    {
        BackToMainMenuButton();
        return;
    }
    if (pickSaveSlotsScreen)
        pickSaveSlotsScreen->SetActive(true);
    if (startNewGameScreen)
        startNewGameScreen->SetActive(false);
}

void CampaignMenuUI::BackToMainMenuButton()
{
    LoadingScreen::LoadLevel("MainMenu");
}

// The order matters: `Load` keeps the difficulty already in memory and at once saves a record for
// an empty slot, so the difficulty has to be set before it.
void CampaignMenuUI::StartNewCampaignWithDifficulty(int difficulty)
{
    MenuMusic::Remove();
    CampaignData::SetDifficulty(difficulty);
    // A new record starts its own clocks and map choice: the slot shown before in this run must not
    // lend it its total play time.
    CampaignData::finishedCampaignLevelSelected = 13;
    CampaignData::totalTime = 0.f;
    CampaignData::Load();
    // Set after `Load`, which sets up the slot's progress, and saved again because the record
    // `Load` wrote came before this flag.
    CampaignData::isTrackingTotalPlayTime = true;
    CampaignData::Save();
    engine::Log(fmt::format("Campaign: new campaign in slot {} at {}", CampaignData::saveSlotIndex,
                            CampaignData::DifficultyToString(difficulty)));
    CampaignScreens::PlayLevel(CampaignData::level);
}

// ---- the scene

namespace
{
void BuildCampaignMenu()
{
    ScreenKit::ShowBackdrop("Grassland");
    MenuMusic::Create();
    engine::GameObject* layout = ScreenKit::InstantiateLayout("Layouts/CampaignMenu");
    if (!layout)
        return;
    // The component goes on the layout's root because its `Awake` searches for the panels, rows
    // and buttons from its own object.
    layout->AddComponent<CampaignMenuUI>();
}
} // namespace

// Ties the scene name to its builder, so this must run before "CampaignMenu" is loaded.
void RegisterCampaignMenuScene()
{
    engine::SceneManager::Register("CampaignMenu", &BuildCampaignMenu);
}
