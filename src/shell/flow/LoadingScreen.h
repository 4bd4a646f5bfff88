#pragma once

#include "platform/core/GameObject.h"

#include <string>
#include <string_view>

namespace engine
{
struct SceneLoad;
class UiImage;
} // namespace engine

/// Every change of scene goes through here: `LoadingScreen::LoadLevel("Map")` shows the loading
/// overlay at once, prepares the scene over the coming frames and lets it in no sooner than the
/// minimum time after the request, so a scene never flashes by and a double tap on a button loads
/// once. While a load runs the overlay keeps the clock running (time scale 1), so a paused battle can
/// be left, and it lies over the whole screen, so no finger reaches the scene behind it.
///
/// The overlay is one object for the whole process, made from the layout "Layouts/LoadingScreen"
/// the first time it is needed and kept across scenes; its behaviour is this class. The rest is
/// class-level state. Main thread only.
class LoadingScreen final : public engine::BehaviourOf<LoadingScreen>
{
public:
    /// The minimum every screen change uses, in real seconds.
    static constexpr float STANDARD_MINIMUM_SECONDS = 0.25f;
    /// The overlay's layout.
    static constexpr std::string_view LAYOUT = "Layouts/LoadingScreen";

    // class-level state
    /// The overlay, kept across scenes; null until `Init` (and again after the world is cleared).
    static inline LoadingScreen* instance = nullptr;
    /// Real time (seconds) at which the current load began.
    static inline double timeStartedLoading = 0.0;
    /// Name of the scene that was active when the current load began.
    static inline std::string previousLevel;
    /// The overlay was shown by hand (`ShowLoadingScreen`) and stays until `HideLoadingScreen`.
    static inline bool isManualMode = false;

    // loading
    /// Loads the scene `levelName` behind the overlay, at the earliest `minimumLoadingTime` real
    /// seconds from now. The request is dropped (false, nothing changes) while another load is still
    /// in progress, and refused (false, logged) for a scene that is not registered.
    /// `shouldShowLoadingImage` is accepted for the callers' sake: the overlay is always shown.
    /// The waiting belongs to the scene it was asked from and ends with it.
    static bool LoadLevel(std::string_view levelName, bool shouldShowLoadingImage = true,
                          float minimumLoadingTime = STANDARD_MINIMUM_SECONDS);
    /// The load in progress or the last one (owned by the scene manager), or null.
    static engine::SceneLoad* loadingAsyncOperation();
    /// Whether a load is in progress (asked for and its scene not built yet).
    static bool IsLoading();

    // the overlay
    /// Makes the overlay when there is none yet (kept across scenes) and shows it.
    static void Init();
    /// Shows the overlay by hand, for screens that wait on a task of their own; it stays until
    /// `HideLoadingScreen`.
    static void ShowLoadingScreen();
    /// Only after `ShowLoadingScreen`: hides the overlay again.
    static void HideLoadingScreen();
    /// Whether the overlay is on screen.
    static bool IsShown();
    /// Puts the class-level state back to that of a fresh process (the overlay goes with the world).
    /// For tests.
    static void ResetClassState();

    /// Becomes `instance` and finds its spinner.
    void Awake() override;
    /// Turns the spinner (real time, so it turns while the game is paused).
    void Update() override;
    /// After every update of the frame: outside manual mode, keeps the time scale at 1 while a load
    /// runs, and hides the overlay once it is done (or when there is none).
    void LateUpdate() override;
    /// Stops being `instance`.
    void OnDestroy() override;

    engine::UiImage* spinner = nullptr; ///< "Spinner": a radial gauge that sweeps round; may be null
};
