#pragma once

#include "platform/core/GameObject.h"

#include <array>

namespace engine
{
class UiButton;
class UiImage;
class UiText;
} // namespace engine

/// One save slot of the campaign menu: its title (a new campaign, one to continue with its play time,
/// or a finished one), a picture of the level it stands at, its progress and difficulty, and the
/// delete button with its confirmation. Tapping the slot continues its campaign on the map, or, when
/// it is empty, opens the choice of difficulty for a new one.
class SaveSlot final : public engine::BehaviourOf<SaveSlot>
{
public:
    /// Finds its pieces and binds its buttons.
    void Awake() override;
    /// Reads the slot's stored record and shows it (`Refresh`).
    void OnEnable() override;
    /// The row's position among its siblings becomes `saveIndex`; the slot's stored progress, finished
    /// flag, time and difficulty are shown; the confirmation is hidden.
    void Refresh();

    /// The slot itself was tapped: an active slot is selected, loaded and opens the map; an empty one
    /// is selected and opens the difficulty choice.
    void OnButtonPress();
    /// Shows the confirmation and hides the delete button.
    void DeleteSaveSlot();
    /// Deletes the slot's record and shows it again, now empty.
    void ConfirmDeletion();
    /// Hides the confirmation again.
    void CancelDeletion();

    engine::UiButton* slotButton = nullptr;               ///< the slot's own button (its object)
    engine::UiButton* deleteButton = nullptr;             ///< "DeleteButton"
    engine::GameObject* confirmDeletion = nullptr;        ///< "ConfirmDeletion"
    engine::UiText* currentProgressText = nullptr;        ///< "CurrentProgressText"
    engine::UiText* titleText = nullptr;                  ///< "TitleText"
    engine::GameObject* campaignedFinishedText = nullptr; ///< "CampaignFinishedText"
    engine::UiImage* levelPreview = nullptr;              ///< "Preview": the picture of the slot's level
    engine::UiText* levelPreviewLabel = nullptr;          ///< "PreviewLabel"
    int saveIndex = 0;                                    ///< 0, 1 or 2
    bool isActiveSaveSlot = false;                        ///< the slot holds a campaign

private:
    bool hasFoundPieces = false;
};

/// The campaign menu ("CampaignMenu"): the three save slots, and the difficulty choice for a new
/// campaign. With no campaign saved at all it opens on the difficulty choice for slot 0.
class CampaignMenuUI final : public engine::BehaviourOf<CampaignMenuUI>
{
public:
    /// The menu on screen: set when it starts, cleared when it goes. Not owned.
    static inline CampaignMenuUI* instance = nullptr;

    /// Finds the two screens and binds the buttons.
    void Awake() override;
    /// Shows the slots, or the difficulty choice when no campaign is saved.
    void Start() override;
    /// The back key: hides an open deletion question, else back to the main menu.
    void Update() override;
    void OnDestroy() override;

    /// Shows the difficulty choice in place of the slots.
    void StartNewCampaignButton();
    /// Back from the difficulty choice to the slots.
    void BackButton();
    /// Back to the main menu.
    void BackToMainMenuButton();
    /// Starts a new campaign in the selected slot: the menu music goes, the slot's record is made at
    /// `difficulty` (its play time counted from now) and the battle of its first level loads.
    void StartNewCampaignWithDifficulty(int difficulty);

    engine::GameObject* pickSaveSlotsScreen = nullptr; ///< "PickSaveSlots"
    engine::GameObject* startNewGameScreen = nullptr;  ///< "StartNewGame"
    std::array<SaveSlot*, 3> slots{};                  ///< the rows, in slot order

private:
    bool hasFoundPieces = false;
};
