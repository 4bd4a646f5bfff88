#pragma once

#include "platform/audio/SoundFile.h"
#include "platform/core/GameObject.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class AudioClip;
class AudioSource;
} // namespace engine

/// The menus' music: one object that goes on playing from one menu scene to the next, so the tune
/// does not start over at every screen, and goes away when a scene that is not a menu comes (a
/// battle, the end of the campaign). Every menu scene makes one with `Create`; a second one playing
/// the same tune removes itself at once, and the music already playing goes on.
class MenuMusic final : public engine::BehaviourOf<MenuMusic>
{
public:
    /// The tune of the menus: "Music/<name>.ogg" (or ".wav") in the sounds folder.
    static constexpr std::string_view DEFAULT_CLIP = "MenuTheme";
    /// The scenes the music stays on for.
    static constexpr std::array<std::string_view, 8> MENU_SCENES = {
        "Armory", "Shop", "MainMenu", "Credits", "Achievements", "CampaignMenu", "GameGuide", "PlayMenu"};

    /// The music that is playing: set when a music object starts, cleared when it goes. Not owned.
    static inline MenuMusic* instance = nullptr;

    /// Makes a menu-music object playing `clipName` (see the class comment for what happens when one
    /// plays already). Returns the object that now plays (null when the clip cannot be read: the
    /// menus are then silent, and the log says why). A tune that is still on its way (the browser
    /// fetches the modes' music after the first screen) starts on the frame it has come.
    static MenuMusic* Create(std::string_view clipName = DEFAULT_CLIP);
    /// Removes the menu music at once, if any (before a scene with music of its own).
    static void Remove();
    /// Whether the music stays for a scene of that name.
    static bool IsMenuScene(std::string_view sceneName);

    MenuMusic() = default;
    MenuMusic(const MenuMusic& other);

    /// Steps aside for a playing instance with the same tune; otherwise becomes `instance`, is kept
    /// across scenes and starts playing.
    void Awake() override;
    /// After a scene load: removes itself unless the new scene is a menu. Starts a tune that has just
    /// come.
    void Update() override;
    /// Stops being `instance`.
    void OnDestroy() override;

    /// Name of the tune this object plays.
    const std::string& ClipName() const { return clipName; }

    std::string clipName;                          ///< template state: the tune's name
    std::shared_ptr<const engine::AudioClip> clip; ///< the tune, read by `Create` (or once it has come)
    engine::AudioClipRequest request;              ///< the tune while it is on its way
    engine::AudioSource* source = nullptr;         ///< the voice on this object
    std::string sceneSeen;                         ///< the scene this object last checked
};
