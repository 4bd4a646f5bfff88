/*
 * Lets the player look through the tournament's avatars and choose one. Awake finds the widgets
 * and binds the buttons, OnEnable starts from the stored choice and makes the pictures once, and
 * SelectAvatar ends in Refresh, which redraws the panel from two pieces of state: the avatar
 * looked at (`avatarToSelect`) and the choice kept in TournamentData. The two differ while a
 * locked avatar is looked at. Widgets that were not found stay null, and the code tests for that
 * before using them.
 */
#include "tournament/AvatarSelectMenuUI.h"

#include "platform/data/Localization.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/ScreenKit.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentMenu.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace
{
// Without a Localization object the key itself becomes the text.
std::string Localise(std::string_view key)
{
    return engine::Localization::instance ? engine::Localization::instance->Get(key) : std::string(key);
}

bool IsSameName(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters of `b` as `a` has.
    // Case is ignored, so "Goth" matches "GOTH".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // The cast keeps negative char values out of
                                                  // std::tolower, where they are undefined behaviour.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

engine::UiText* TextIn(const engine::GameObject& root, std::string_view name)
{
    engine::GameObject* object = engine::FindWidgetObject(root, name);
    return object ? object->GetComponent<engine::UiText>() : nullptr;
}

// The avatar panel's buttons call the panel of the loaded hub.
AvatarSelectMenuUI* Panel()
{
    // Looked up at each click, so the button callbacks hold no panel pointer; without a hub a
    // click does nothing.
    return TournamentMenu::instance ? TournamentMenu::instance->avatarMenu : nullptr;
}
} // namespace

void AvatarSelectMenuUI::Awake()
{
    const engine::GameObject& root = Object();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::string_view name = TournamentData::AVATAR_NAMES[i];
        // Entry i belongs to AVATAR_NAMES[i] here, in OnEnable and in Refresh, so the array and
        // the name table must keep the same order and length.
        entries[i] = engine::FindWidgetObject(root, name);
        if (entries[i])
            ScreenKit::BindButton(root, name,
                                  [i]
                                  {
                                      if (AvatarSelectMenuUI* panel = Panel())
                                          panel->SelectAvatar(TournamentData::AVATAR_NAMES[i]);
                                  });
    }
    largeProfiles = engine::FindWidgetObject(root, "LargeProfiles");
    titleText = TextIn(root, "TitleText");
    descriptionText = TextIn(root, "DescriptionText");
    crownsNeededText = TextIn(root, "CrownsNeededText");
    okButton = ScreenKit::BindButton(root, "OkButton",
                                     []
                                     {
                                         if (AvatarSelectMenuUI* panel = Panel())
                                             panel->LockInAvatar();
                                     });
    ScreenKit::BindButton(root, "CloseButton",
                          []
                          {
                              if (AvatarSelectMenuUI* panel = Panel())
                                  panel->Object().SetActive(false);
                          });
}

void AvatarSelectMenuUI::Start()
{
    // The OnEnable that came before Start returned early, so the first fill happens here.
    OnEnable();
}

void AvatarSelectMenuUI::OnEnable()
{
    // The pictures are made once the panel's own widgets are awake (Start), so they draw over them.
    if (!HasStarted())
        return;
    TournamentData::Load();
    // Each showing starts from the stored choice, dropping a locked avatar that was looked at last
    // time.
    avatarToSelect = TournamentData::avatar;
    TournamentMenu* menu = TournamentMenu::instance;
    // The pictures of every avatar, once: the entries' small ones and the large ones named after
    // their avatar (the one looked at is shown).
    if (!hasFilledPictures && menu)
    {
        // Set only when a hub exists, so a showing without one leaves the pictures to a later
        // showing. Filling twice would put second copies under `largeProfiles`.
        hasFilledPictures = true;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const std::string_view name = TournamentData::AVATAR_NAMES[i];
            if (entries[i])
                if (engine::GameObject* holder = engine::FindWidgetObject(*entries[i], "Unlocked"))
                    menu->ShowPicture(*holder, name);
            if (largeProfiles)
                if (engine::GameObject* picture = menu->ProfileTemplate(name))
                {
                    engine::GameObject* copy = engine::GameObject::Instantiate(*picture, largeProfiles);
                    // Refresh finds the large picture to show by this name.
                    copy->SetName(name);
                }
        }
    }
    Refresh();
}

void AvatarSelectMenuUI::SelectAvatar(std::string_view avatar)
{
    // A locked avatar still becomes the one looked at, while the stored choice stays. SetAvatar
    // runs before Refresh so that the marker and the hub's picture show the new choice.
    avatarToSelect = avatar;
    if (TournamentData::IsAvatarUnlocked(avatar))
        TournamentData::SetAvatar(avatar);
    Refresh();
}

void AvatarSelectMenuUI::LockInAvatar()
{
    // The unlock test is repeated here, so a locked avatar is not stored even if this is called
    // while OK is disabled.
    if (TournamentData::IsAvatarUnlocked(avatarToSelect))
        TournamentData::SetAvatar(avatarToSelect);
    Object().SetActive(false);
}

void AvatarSelectMenuUI::Refresh()
{
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (!entries[i])
            continue;
        const std::string_view name = TournamentData::AVATAR_NAMES[i];
        const bool isUnlocked = TournamentData::IsAvatarUnlocked(name);
        auto show = [&](std::string_view child, bool isShown)
        {
            if (engine::GameObject* object = engine::FindWidgetObject(*entries[i], child))
                object->SetActive(isShown);
        };
        // The marker follows the stored choice, while the large picture and texts below follow
        // `avatarToSelect`.
        show("Selected", TournamentData::avatar == name);
        show("Locked", !isUnlocked);
        show("Padlock", !isUnlocked);
    }
    if (largeProfiles)
        for (engine::GameObject* child : largeProfiles->Children())
            child->SetActive(IsSameName(child->Name(), avatarToSelect));
    const TournamentData::AvatarData* data = TournamentData::GetAvatarData(avatarToSelect);
    if (titleText)
        titleText->SetText(data ? Localise(data->name) : std::string());
    if (descriptionText)
        descriptionText->SetText(data ? Localise(data->description) : std::string());
    const int total = TournamentData::TotalCrowns();
    // With 12 crowns of 20 required the line is shown, as "12/20" when there is no Localization;
    // with 20 of 20 it is hidden. An avatar without data counts as not short, and its title and
    // description are emptied.
    const bool isShort = data && total < data->crownsRequired;
    if (crownsNeededText)
    {
        crownsNeededText->Object().SetActive(isShort);
        if (isShort)
            crownsNeededText->SetText(engine::Localization::instance
                                          ? engine::Localization::instance->Format(
                                                "tournament_crowns_needed", total, data->crownsRequired)
                                          : fmt::format("{}/{}", total, data->crownsRequired));
    }
    if (okButton)
        okButton->isInteractable = TournamentData::IsAvatarUnlocked(avatarToSelect);
    // The hub's board shows the choice at once.
    if (TournamentMenu::instance && TournamentMenu::instance->layout)
        if (engine::GameObject* picture =
                engine::FindWidgetObject(*TournamentMenu::instance->layout, "ProfileDisplayPicture"))
            if (auto* display = picture->GetComponent<ProfileDisplayPicture>())
                display->Refresh();
}
