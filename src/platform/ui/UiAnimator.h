#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class UiGraphic;

/// What a track of a UiAnimator state moves.
enum class UiAnimatedProperty : std::uint8_t
{
    SCALE,    ///< x, y: factors on the object's scale at start
    POSITION, ///< x, y: offset in design points from the object's position at start (y down)
    COLOR,    ///< r, g, b, a: the tint of every widget on the object and its children
    ALPHA,    ///< a: the tint's alpha alone
};

/// One key of a track: the value at `timeSeconds` from the start of the state. Only the components
/// the property uses are read (SCALE and POSITION x, y; COLOR all four; ALPHA the first).
struct UiAnimatorKey
{
    float timeSeconds = 0.f;
    float value[4] = {1.f, 1.f, 1.f, 1.f};
};

/// A property animated through keys. Between two keys the value moves with `ease`; before the first
/// key it holds the first value and after the last the last value.
struct UiAnimatorTrack
{
    UiAnimatedProperty property = UiAnimatedProperty::SCALE;
    Ease ease = Ease::LINEAR;
    std::vector<UiAnimatorKey> keys; ///< sorted by time, at least one
};

/// A named state: tracks that run together. A property with no track rests at its neutral value
/// (scale 1, no offset, white tint). When the last key is passed the state loops (`isLooping`), stays
/// on its last keys (`shouldHoldAtEnd`), or moves to `exitState` (empty: the default state).
struct UiAnimatorState
{
    std::string name;
    std::vector<UiAnimatorTrack> tracks;
    bool isLooping = false;
    bool shouldHoldAtEnd = false;
    std::string exitState;

    /// Time of the last key of any track (0 without keys).
    float DurationSeconds() const;
};

/// A move to state `to`, taken when its condition holds: the trigger `trigger` was set, or (with
/// `boolName`) that flag equals `boolValue` and the animator is not already in `to`. `from` limits it
/// to one state; empty means from any state. Transitions are tried in order; one is taken per frame.
struct UiAnimatorTransition
{
    std::string from;
    std::string to;
    std::string trigger;
    std::string boolName;
    bool boolValue = true;
};

/// A small state machine that animates one widget: flashing a read-out red and shaking it when a
/// purchase fails (`SetTrigger("NotEnough")`), pulsing a button, showing a toggle's "isOn".
///
/// It owns its object's local position and scale and the tint of the widgets on the object and its
/// children while it runs: don't tween those on the same object. Triggers are consumed by the
/// transition that takes them; a trigger no transition takes is dropped at the end of the frame, so a
/// stale one never fires later. Unknown trigger and flag names are ignored, which lets buttons set
/// their state triggers ("Pressed", ...) whether or not an animator uses them.
///
/// Runs on real time by default (`usesRealTime`), so menus shown while the game is paused animate.
/// State and parameter names are turned into indices at Start; nothing allocates per frame.
class UiAnimator final : public BehaviourOf<UiAnimator>
{
public:
    // template state
    std::vector<UiAnimatorState> states;
    std::vector<UiAnimatorTransition> transitions;
    std::string defaultState; ///< where the animator starts and returns; empty: the first state
    bool usesRealTime = true;

    // parameters
    /// Sets trigger `name` for the next evaluation. Unknown names are ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// Sets flag `name`. Unknown names are ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // state
    /// Name of the current state ("" before Awake or without states).
    std::string_view CurrentStateName() const;
    /// Seconds since the current state began.
    float StateTimeSeconds() const { return stateTimeSeconds; }
    /// Jumps to state `name` at once (unknown names are ignored).
    void Play(std::string_view name);
    /// Takes a transition if one holds, advances by `seconds` (>= 0) and applies the values.
    /// Update calls it with the frame's real (or game) time.
    void Step(float seconds);

    void Awake() override;
    void Start() override;
    void OnPooled() override;
    void Update() override;
    void OnDisable() override;

private:
    struct ResolvedTransition
    {
        int from = -1; // -1: any state
        int to = -1;
        int trigger = -1;
        int flag = -1;
        bool flagValue = true;
    };

    /// Turns names into indices; runs at Start or at the first call that needs it, so code that builds an
    /// animator may fill in its states after adding it.
    void Resolve();
    int IndexOfState(std::string_view name) const;
    int IndexOfName(const std::vector<std::string>& names, std::string_view name) const;
    void Enter(int stateIndex);
    void Apply();
    void ApplyNeutral();

    // live state, not saved (built at Awake)
    std::vector<ResolvedTransition> resolved;
    std::vector<int> exitIndices; // per state: where it goes when it ends
    std::vector<std::string> triggerNames;
    std::vector<std::uint8_t> triggerSet;
    std::vector<std::string> flagNames;
    std::vector<std::uint8_t> flagValues;
    std::vector<UiGraphic*> graphics; // tinted widgets: this object and its children
    int currentState = -1;
    int defaultIndex = -1;
    float stateTimeSeconds = 0.f;
    Vec3 basePosition;
    Vec3 baseScale{1.f, 1.f, 1.f};
    bool hasBase = false;
    bool isResolved = false;
};

} // namespace engine
