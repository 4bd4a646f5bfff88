/*
 * Holds a set of tunable values, refreshes them from the remote settings and tells a list of
 * callbacks after each refresh. Waking the object in charge subscribes it to the settings and
 * reads them once; later a reload comes back through `OnSettingsReloaded` into
 * `RemoteSettingsUpdated`. From there each listener still registered is called, and
 * `RemotelyTuned` turns that call into the virtual `RemoteVariablesUpdated`. The listener list is
 * separate from the object, so scene objects may register before it exists and stay registered
 * after it has gone.
 */
#include "shell/flow/RemoteTuningVariables.h"

#include "platform/core/Log.h"
#include "platform/services/RemoteSettings.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
struct Subscription
{
    RemoteTuningVariables::Listener listener;
    void* context;
};

// The list is built on the first call, so it is ready however early a caller registers.
std::vector<Subscription>& Listeners()
{
    static std::vector<Subscription> listeners;
    return listeners;
}

void OnSettingsReloaded(void* self)
{
    static_cast<RemoteTuningVariables*>(self)->RemoteSettingsUpdated();
}
} // namespace

RemoteTuningVariables* RemoteTuningVariables::Create()
{
    if (!instance)
    {
        engine::GameObject* object = engine::GameObject::Create("RemoteTuningVariables");
        object->AddComponent<RemoteTuningVariables>();
    }
    return instance;
}

const RemoteTuningVariables& RemoteTuningVariables::Current()
{
    // An object that never wakes, so its fields keep their initial values and it never becomes
    // `instance`.
    static const RemoteTuningVariables defaults;
    return instance ? *instance : defaults;
}

void RemoteTuningVariables::AddListener(Listener listener, void* context)
{
    std::vector<Subscription>& listeners = Listeners();
    // Both parts must match: all `RemotelyTuned` objects register the same function and differ
    // only in their context.
    const bool isListed =
        std::any_of(listeners.begin(), listeners.end(),
                    [&](const Subscription& s) { return s.listener == listener && s.context == context; });
    if (!isListed)
        listeners.push_back({listener, context});
    engine::Log(fmt::format("Remote tuning: {} listeners", listeners.size()));
}

void RemoteTuningVariables::RemoveListener(Listener listener, void* context)
{
    std::vector<Subscription>& listeners = Listeners();
    std::erase_if(listeners,
                  [&](const Subscription& s) { return s.listener == listener && s.context == context; });
    engine::Log(fmt::format("Remote tuning: {} listeners", listeners.size()));
}

int RemoteTuningVariables::ListenerCount()
{
    return static_cast<int>(Listeners().size());
}

void RemoteTuningVariables::RemoteSettingsUpdated()
{
    // The fallbacks come from a fresh object and not from the current fields, so a key that has
    // vanished returns its variable to the default. If endessDeadsAdFrequency was 5 and its key is
    // gone, `GetInt` is given 2 as the fallback, not 5. Without a settings object the fields stay
    // as they are.
    const RemoteTuningVariables defaults;
    if (const engine::RemoteSettings* settings = engine::RemoteSettings::instance)
    {
        endessDeadsAdFrequency = settings->GetInt("endessDeadsAdFrequency", defaults.endessDeadsAdFrequency);
        isChristmas = settings->GetBool("isChristmas", defaults.isChristmas);
        deadsThemeOnMainMenu = settings->GetBool("deadsThemeOnMainMenu", defaults.deadsThemeOnMainMenu);
        isShowingDravelinFullScreenAd =
            settings->GetBool("isShowingDravelinFullScreenAd", defaults.isShowingDravelinFullScreenAd);
        isShowingDravelinPopupAd =
            settings->GetBool("isShowingDravelinPopupAd", defaults.isShowingDravelinPopupAd);
        isForcingsUsersThroughShopInCampaign = settings->GetBool(
            "isForcingsUsersThroughShopInCampaign", defaults.isForcingsUsersThroughShopInCampaign);
        amazonLink = settings->GetString("amazonLink", defaults.amazonLink);
    }
    engine::Log(
        fmt::format("Remote tuning: endessDeadsAdFrequency {}, isChristmas {}, deadsThemeOnMainMenu {}, "
                    "isShowingDravelinFullScreenAd {}, isShowingDravelinPopupAd {}, "
                    "isForcingsUsersThroughShopInCampaign {}, amazonLink {}",
                    endessDeadsAdFrequency, isChristmas, deadsThemeOnMainMenu, isShowingDravelinFullScreenAd,
                    isShowingDravelinPopupAd, isForcingsUsersThroughShopInCampaign, amazonLink));
    // A copy: a listener may add or remove listeners (a scene object made or destroyed by it).
    const std::vector<Subscription> listeners = Listeners();
    for (const Subscription& s : listeners)
    {
        // Looked up again before each call, because an earlier listener may have destroyed the
        // object behind a later one. If A's callback removes B, B is still in the copy but no
        // longer here, and its context is not touched. A listener added during the round is not in
        // the copy and waits for the next update.
        const std::vector<Subscription>& now = Listeners();
        const bool isStillListed = std::any_of(
            now.begin(), now.end(),
            [&](const Subscription& t) { return t.listener == s.listener && t.context == s.context; });
        if (isStillListed)
            s.listener(s.context);
    }
}

void RemoteTuningVariables::Awake()
{
    // The object that steps aside keeps `isSubscribed` false, so its `OnDestroy` leaves the
    // settings' subscription alone.
    if (instance && instance != this)
        return; // the first one stays in charge
    instance = this;
    engine::GameObject::KeepAcrossScenes(&Object());
    if (engine::RemoteSettings* settings = engine::RemoteSettings::instance)
    {
        settings->AddListener(&OnSettingsReloaded, this);
        isSubscribed = true;
    }
    // The subscription reports only later reloads, so the values present now are read here;
    // listeners already registered hear of them too.
    RemoteSettingsUpdated();
}

void RemoteTuningVariables::OnApplicationPause(bool isPaused)
{
    if (isPaused || instance != this)
        return;
    if (engine::RemoteSettings* settings = engine::RemoteSettings::instance)
        settings->Reload(); // tells us through the subscription
}

void RemoteTuningVariables::OnDestroy()
{
    // The settings object may have gone first, so it is checked again here and not assumed from
    // `isSubscribed`.
    if (isSubscribed && engine::RemoteSettings::instance)
        engine::RemoteSettings::instance->RemoveListener(&OnSettingsReloaded, this);
    isSubscribed = false;
    if (instance == this)
        instance = nullptr;
}

void RemotelyTuned::Awake()
{
    if (isListening)
        return;
    isListening = true;
    RemoteTuningVariables::AddListener(&RemotelyTuned::Notify, this);
}

void RemotelyTuned::OnDestroy()
{
    if (!isListening)
        return;
    isListening = false;
    RemoteTuningVariables::RemoveListener(&RemotelyTuned::Notify, this);
}

void RemotelyTuned::Notify(void* self)
{
    static_cast<RemotelyTuned*>(self)->RemoteVariablesUpdated();
}

void DeadsThemeForMainMenu::Awake()
{
    // The override replaces the base's `Awake`, so without this call the object would never be
    // registered for later updates.
    RemotelyTuned::Awake();
    RemoteVariablesUpdated(); // the values as they stand now
}

void DeadsThemeForMainMenu::RemoteVariablesUpdated()
{
    // Hiding this object itself does not stop later updates: they arrive through the listener
    // list, so a new value can show it again.
    engine::GameObject* shown = decoration ? decoration : &Object();
    shown->SetActive(RemoteTuningVariables::instance &&
                     RemoteTuningVariables::instance->deadsThemeOnMainMenu);
}
