/*
 * Changes scenes behind an overlay that outlives them. LoadLevel shows the overlay, starts an
 * asynchronous load with activation held back, and leaves a waiter routine to release it after the
 * minimum time. The overlay's own LateUpdate hides it once no load is running, unless isManualMode
 * says that ShowLoadingScreen put it up. The static instance links these functions to the single
 * overlay, which is created on first use and afterwards only switched on and off.
 */
#include "shell/flow/LoadingScreen.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Templates.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
/// Seconds the spinner takes to sweep once round.
constexpr float SPINNER_SECONDS = 0.9f;
/// The overlay draws over every screen's widgets.
constexpr int OVERLAY_ORDER = 1000;

/// Waits for the scene load that `LoadLevel` started: lets the scene in once the minimum time has
/// passed. Owned by an object of the scene being left, so it ends when that scene is unloaded.
engine::Routine WaitForScene(float minimumSeconds)
{
    for (;;)
    {
        engine::SceneLoad* load = engine::SceneManager::CurrentAsyncLoad();
        if (!load)
            co_return;
        if (load->isDone)
        {
            engine::Time::SetTimeScale(1.f);
            co_return;
        }
        // Real time keeps counting whatever the time scale is. With a start at 10.0 and a minimum
        // of 1.5, activation is allowed from 11.5 on.
        if (engine::Time::RealTime() - LoadingScreen::timeStartedLoading >= minimumSeconds)
            load->allowSceneActivation = true;
        co_await engine::WaitFrames{1};
    }
}

/// The overlay when its layout cannot be read: a plain dark screen, so loading still hides the
/// scenes and swallows taps.
engine::GameObject* MakePlainOverlay()
{
    engine::GameObject* root = engine::GameObject::Create("LoadingScreen");
    root->AddComponent<engine::UiCanvas>();
    auto* panel = root->AddComponent<engine::UiPanel>();
    panel->color = engine::Color::FromRgba8(0x1b, 0x1f, 0x2a);
    panel->orderInLayer = OVERLAY_ORDER;
    return root;
}
} // namespace

engine::SceneLoad* LoadingScreen::loadingAsyncOperation()
{
    return engine::SceneManager::CurrentAsyncLoad();
}

bool LoadingScreen::IsLoading()
{
    const engine::SceneLoad* load = loadingAsyncOperation();
    return load && !load->isDone;
}

bool LoadingScreen::LoadLevel(std::string_view levelName, bool shouldShowLoadingImage,
                              float minimumLoadingTime)
{
    (void)shouldShowLoadingImage; // the overlay always shows
    // Cleared before the checks, so even a refused call ends manual mode and lets LateUpdate hide
    // an overlay that was shown by hand.
    isManualMode = false;
    if (IsLoading())
    {
        engine::Log(fmt::format("Loading {}: dropped, {} is still loading", levelName,
                                loadingAsyncOperation()->sceneName));
        return false;
    }
    if (!engine::SceneManager::IsRegistered(levelName))
    {
        engine::LogError(
            fmt::format("Cannot load the scene '{}': there is no scene of that name", levelName));
        return false;
    }
    // Read before the load starts, while the scene being left is still the active one.
    previousLevel = engine::SceneManager::ActiveSceneName();
    Init();
    engine::SceneLoad* load = engine::SceneManager::LoadAsync(levelName);
    if (!load)
        return false;
    // Holds the new scene back until WaitForScene allows it; otherwise a quick load could cut the
    // minimum time short.
    load->allowSceneActivation = false;
    timeStartedLoading = engine::Time::RealTime();
    engine::Log(
        fmt::format("Loading {} (from {})", levelName, previousLevel.empty() ? "nothing" : previousLevel));
    engine::GameObject* waiter = engine::GameObject::Create("SceneLoadWaiter");
    engine::Routines::Start(waiter, WaitForScene(minimumLoadingTime));
    return true;
}

void LoadingScreen::Init()
{
    if (!instance)
    {
        engine::RegisterUiBehaviours();
        engine::GameObject* overlay = nullptr;
        if (engine::GameObject* layout = engine::Templates::Load(LAYOUT))
        {
            overlay = engine::GameObject::Instantiate(*layout);
            engine::GameObject::Destroy(layout);
        }
        else
        {
            engine::LogError(fmt::format("The loading screen's layout {} did not load (see above); "
                                         "loading shows a plain screen",
                                         LAYOUT));
            overlay = MakePlainOverlay();
        }
        engine::GameObject::KeepAcrossScenes(overlay);
        // A layout may already carry the component, and a second one would take over instance.
        // Either way Awake must have set instance by now, because it is dereferenced below.
        if (!overlay->GetComponent<LoadingScreen>())
            overlay->AddComponent<LoadingScreen>();
    }
    instance->Object().SetActive(true);
}

void LoadingScreen::ShowLoadingScreen()
{
    isManualMode = true;
    Init();
}

void LoadingScreen::HideLoadingScreen()
{
    // Undoes only ShowLoadingScreen; an overlay put up by LoadLevel is left for LateUpdate to
    // hide.
    if (!isManualMode)
        return;
    isManualMode = false;
    if (instance)
        instance->Object().SetActive(false);
}

bool LoadingScreen::IsShown()
{
    return instance && instance->Object().IsActiveInHierarchy();
}

void LoadingScreen::ResetClassState()
{
    timeStartedLoading = 0.0;
    previousLevel.clear();
    isManualMode = false;
}

void LoadingScreen::Awake()
{
    instance = this;
    // The plain overlay has no spinner, so the pointer stays null and Update does nothing.
    engine::GameObject* spinnerObject = engine::FindWidgetObject(Object(), "Spinner");
    spinner = spinnerObject ? spinnerObject->GetComponent<engine::UiImage>() : nullptr;
}

void LoadingScreen::Update()
{
    if (!spinner)
        return;
    const double turns = engine::Time::RealTime() / SPINNER_SECONDS;
    // Keeps only the fraction of the current turn: at 2.25 seconds, 2.25 / 0.9 is 2.5 turns,
    // giving a fill of 0.5. Subtracting before the cast to float preserves precision in long
    // sessions.
    spinner->SetFillAmount(static_cast<float>(turns - std::floor(turns)));
}

void LoadingScreen::LateUpdate()
{
    if (isManualMode)
        return;
    // Repeated each frame of a load, so a pause set by the scene being left does not last. Once
    // hidden, the overlay gets no more updates until Init activates it again.
    if (IsLoading())
        engine::Time::SetTimeScale(1.f);
    else
        Object().SetActive(false);
}

void LoadingScreen::OnDestroy()
{
    // Only the current overlay clears the pointer, so destroying a stale one cannot detach its
    // successor.
    if (instance == this)
        instance = nullptr;
}
