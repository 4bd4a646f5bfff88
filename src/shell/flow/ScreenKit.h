#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/SmallFunction.h"
#include "platform/ui/UiWidgets.h"

#include <string_view>

/// What every menu screen shares: a themed battlefield behind it, its layout, buttons that lead to
/// another scene through the loading screen, the back key and the click sound.
///
/// A button that leads to a scene is enabled exactly when a scene of that name is registered with the
/// scene manager: a mode lights up its menu buttons by registering its scene, and until then they show
/// disabled (greyed, with their "ComingSoon" tag when the layout gives them one).
class ScreenKit
{
public:
    /// Plays the interface click.
    static void PlayClick();
    /// Plays an interface sound by name ("Error", "ArmoryUpgrade") at the camera, full volume.
    static void PlayUiSound(std::string_view soundName);

    /// Sets up the camera of a screen and puts the three layers of a battlefield theme ("Grassland",
    /// "Dusk", "Forest", "Snow") behind it. Missing layers are logged and skipped.
    static void ShowBackdrop(std::string_view theme);
    /// Instantiates the layout at `path` ("Layouts/MainMenu"); null with a logged message when it
    /// does not load. The scene owns the result.
    static engine::GameObject* InstantiateLayout(std::string_view path);

    /// Whether a scene of that name exists in this build.
    static bool IsSceneAvailable(std::string_view sceneName);
    /// Finds the button `buttonName` in `layout`, enables it when `sceneName` exists and makes its
    /// click play the click sound, run `before` (when given) and load `sceneName` through the loading
    /// screen. Returns the button, or null (logged) when the layout lacks it.
    static engine::UiButton* BindSceneButton(const engine::GameObject& layout, std::string_view buttonName,
                                             std::string_view sceneName, void (*before)() = nullptr);
    /// Enables or disables a button, showing its "ComingSoon" tag while it is disabled.
    static void SetAvailable(engine::UiButton& button, bool isAvailable);
    /// Finds the button `buttonName` in `layout` and makes its click play the click sound and call
    /// `action` (a callable small enough for a widget event). Returns it, or null (logged).
    template <class F>
    static engine::UiButton* BindButton(const engine::GameObject& layout, std::string_view buttonName,
                                        F action)
    {
        engine::UiButton* button = FindButton(layout, buttonName);
        if (button)
            button->onClick.AddListener(
                [action]
                {
                    PlayClick();
                    action();
                });
        return button;
    }
    /// The button `buttonName` in `layout`, or null with a logged message.
    static engine::UiButton* FindButton(const engine::GameObject& layout, std::string_view buttonName);
};

/// The device's back key (Escape) on a screen: calls `action` once per press, not while a scene load
/// is under way.
class BackKey final : public engine::BehaviourOf<BackKey>
{
public:
    /// A back-key object in the current scene that calls `action`.
    static BackKey* Create(engine::SmallFunction<void()> action);

    void Update() override;

    engine::SmallFunction<void()> action; ///< live: set by `Create`
};
