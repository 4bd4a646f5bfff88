#pragma once

#include "platform/core/GameObject.h"

#include <array>
#include <string>
#include <string_view>

namespace engine
{
class UiButton;
class UiText;
} // namespace engine

/// The avatar panel ("AvatarSelection"): one entry per avatar (its picture, unlocked or behind a
/// padlock, and a marker on the chosen one), the large picture, title and description of the one
/// looked at, the crowns it still needs, and OK. Looking at an unlocked avatar chooses it at once; a
/// locked one can be looked at but not chosen.
class AvatarSelectMenuUI final : public engine::BehaviourOf<AvatarSelectMenuUI>
{
public:
    /// Finds the entries and binds them, OK and the close button.
    void Awake() override;
    /// The first showing (see OnEnable).
    void Start() override;
    /// Reads the tournament and looks at the chosen avatar.
    void OnEnable() override;

    /// Looks at `avatar`; chooses it when it is unlocked. Refreshes the panel.
    void SelectAvatar(std::string_view avatar);
    /// Chooses the avatar looked at when it is unlocked, and closes the panel.
    void LockInAvatar();
    /// Redraws the entries, the large picture and the texts.
    void Refresh();

    std::string avatarToSelect;                   ///< the avatar looked at
    std::array<engine::GameObject*, 6> entries{}; ///< in `TournamentData::AVATAR_NAMES` order
    engine::GameObject* largeProfiles = nullptr;
    engine::UiText* titleText = nullptr;
    engine::UiText* descriptionText = nullptr;
    engine::UiText* crownsNeededText = nullptr;
    engine::UiButton* okButton = nullptr;

private:
    bool hasFilledPictures = false;
};
