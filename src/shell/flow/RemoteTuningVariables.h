#pragma once

#include "platform/core/GameObject.h"

#include <string>
#include <vector>

/// The switches that can be changed without a new release, read from the remote settings
/// (`engine::RemoteSettings`: in this build the local file "remote-settings.json" in the user data
/// folder; nothing is fetched from anywhere). Each variable keeps its default when the settings have no
/// value for it, so the game behaves the same when nothing was ever set.
///
/// One object for the whole process (`Create`, kept across scenes) holds the values; readers use
/// `instance` and its fields. Objects that react to new values derive from `RemotelyTuned`. The values
/// are read again whenever the settings report new ones, and when the app comes back from the
/// background.
class RemoteTuningVariables final : public engine::BehaviourOf<RemoteTuningVariables>
{
public:
    /// A listener: called with its context after every update, in the order added.
    using Listener = void (*)(void* context);

    // class-level state
    /// The values in charge: set by the first object, cleared when it goes. Not owned.
    static inline RemoteTuningVariables* instance = nullptr;

    // the variables, with their defaults (also the defaults asked of the settings)
    int endessDeadsAdFrequency = 2;    ///< "endessDeadsAdFrequency": nights between full-screen adverts
    bool isChristmas = false;          ///< "isChristmas": read by no rule
    bool deadsThemeOnMainMenu = false; ///< "deadsThemeOnMainMenu": the main menu's Zaruduz Urizu decoration
    bool isShowingDravelinFullScreenAd = false; ///< "isShowingDravelinFullScreenAd": cross-promotion panel
    bool isShowingDravelinPopupAd = false;      ///< "isShowingDravelinPopupAd": cross-promotion pop-up
    /// "isForcingsUsersThroughShopInCampaign": after the campaign's armory, the shop before the map.
    bool isForcingsUsersThroughShopInCampaign = true;
    std::string amazonLink = "None"; ///< "amazonLink": the merchandise store; "None" hides its button

    /// Makes the object when there is none yet (kept across scenes) and returns the one in charge.
    static RemoteTuningVariables* Create();
    /// The values in charge, or the defaults when no object exists (a test, a scene opened alone).
    static const RemoteTuningVariables& Current();

    // listeners
    /// Adds a listener (the same listener and context twice keeps one) and logs how many there are.
    static void AddListener(Listener listener, void* context);
    /// Removes it (one never added is fine) and logs how many are left.
    static void RemoveListener(Listener listener, void* context);
    /// Number of listeners.
    static int ListenerCount();

    /// Reads every variable from the settings with its default, logs the new values, then calls every
    /// listener in the order added.
    void RemoteSettingsUpdated();

    /// Steps aside when `instance` is another object; otherwise becomes `instance`, is kept across
    /// scenes, subscribes to the settings' updates and reads the values once.
    void Awake() override;
    /// Coming back from the background reads the settings again.
    void OnApplicationPause(bool isPaused) override;
    /// Unsubscribes and stops being `instance`.
    void OnDestroy() override;

private:
    bool isSubscribed = false; // live: this object listens to the settings
};

/// Base of scene objects that react to new remote values: registers `RemoteVariablesUpdated` when it
/// wakes and removes it when destroyed. It hears only later updates: an object that needs the values
/// at creation reads `RemoteTuningVariables::Current()` itself.
class RemotelyTuned : public engine::Behaviour
{
public:
    /// New values came; does nothing in the base.
    virtual void RemoteVariablesUpdated() {}

    void Awake() override;
    void OnDestroy() override;

private:
    static void Notify(void* self);
    bool isListening = false;
};

/// Gives a RemotelyTuned kind its Clone().
template <class T> class RemotelyTunedOf : public RemotelyTuned
{
public:
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

/// The main menu's Zaruduz Urizu decoration: its object (`decoration`) is shown exactly when the
/// variables exist and `deadsThemeOnMainMenu` is on.
class DeadsThemeForMainMenu final : public RemotelyTunedOf<DeadsThemeForMainMenu>
{
public:
    void Awake() override;
    void RemoteVariablesUpdated() override;

    engine::GameObject* decoration = nullptr; ///< shown and hidden; not owned (null: this object)
};
