/*
 * Runs a small state machine that animates a widget's scale, position and tint from key tracks.
 * Resolve turns state, trigger and flag names into indices before they are first needed;
 * SetTrigger and SetBool then store inputs for Step to read. Step follows at most one matching
 * transition, advances the state's time and has Apply sample the tracks. Apply writes relative to
 * the position and scale saved by Start, and writes nothing until they are saved.
 */
#include "platform/ui/UiAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/UiGraphic.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine
{

namespace
{
/// The value of `track` at `t` seconds, into `out` (four components).
void Sample(const UiAnimatorTrack& track, float t, float* out)
{
    const auto& keys = track.keys;
    // With no keys `out` is left alone, so the caller's neutral values stand. Keys must be in
    // rising time order, since the search below stops at the first one not before `t`.
    if (keys.empty())
        return;
    if (t <= keys.front().timeSeconds)
    {
        std::copy(keys.front().value, keys.front().value + 4, out);
        return;
    }
    for (std::size_t i = 1; i < keys.size(); ++i)
    {
        const UiAnimatorKey& a = keys[i - 1];
        const UiAnimatorKey& b = keys[i];
        if (t <= b.timeSeconds)
        {
            const float span = b.timeSeconds - a.timeSeconds;
            // Keys at 1 s and 3 s with t = 1.5 give 0.5 / 2 = 0.25 before easing. Two keys at the
            // same time make a jump: past that moment, the later one is the starting point.
            const float f = span > 0.f ? ApplyEase(track.ease, (t - a.timeSeconds) / span) : 1.f;
            for (int c = 0; c < 4; ++c)
                out[c] = Lerp(a.value[c], b.value[c], f);
            return;
        }
    }
    std::copy(keys.back().value, keys.back().value + 4, out);
}
} // namespace

float UiAnimatorState::DurationSeconds() const
{
    // The longest track decides. Only the last key of a track is read, which again relies on time
    // order; a state without keys lasts 0 seconds.
    float duration = 0.f;
    for (const UiAnimatorTrack& track : tracks)
        if (!track.keys.empty())
            duration = std::max(duration, track.keys.back().timeSeconds);
    return duration;
}

int UiAnimator::IndexOfState(std::string_view name) const
{
    // Of several states with the same name, the first is found.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int UiAnimator::IndexOfName(const std::vector<std::string>& names, std::string_view name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

void UiAnimator::Awake()
{
    // The next use resolves the names again, which also resets the current state, the triggers and
    // the flags.
    isResolved = false;
}

void UiAnimator::Resolve()
{
    isResolved = true;
    resolved.clear();
    triggerNames.clear();
    flagNames.clear();
    exitIndices.clear();
    // An empty name means the first state. Without any states the index stays -1, and Step then
    // does nothing.
    defaultIndex = defaultState.empty() ? (states.empty() ? -1 : 0) : IndexOfState(defaultState);
    if (defaultIndex < 0 && !states.empty())
    {
        LogWarning(fmt::format("animator on '{}': no state '{}'; starting in '{}'", Object().Name(),
                               defaultState, states.front().name));
        defaultIndex = 0;
    }
    // Needs the final defaultIndex, the fallback for an empty or unknown exit. One entry is added
    // per state, so exitIndices can be read with a state's index.
    for (const UiAnimatorState& s : states)
    {
        int exit = s.exitState.empty() ? defaultIndex : IndexOfState(s.exitState);
        if (exit < 0)
        {
            LogWarning(fmt::format("animator on '{}': state '{}' exits to unknown state '{}'",
                                   Object().Name(), s.name, s.exitState));
            exit = defaultIndex;
        }
        exitIndices.push_back(exit);
    }
    for (const UiAnimatorTransition& t : transitions)
    {
        ResolvedTransition r;
        // Here -1 stands for "from any state". A failed lookup gives -1 as well, so the test below
        // also asks whether a name was given.
        r.from = t.from.empty() ? -1 : IndexOfState(t.from);
        r.to = IndexOfState(t.to);
        if (r.to < 0 || (!t.from.empty() && r.from < 0))
        {
            LogWarning(fmt::format("animator on '{}': transition '{}' -> '{}' names an unknown state",
                                   Object().Name(), t.from, t.to));
            continue;
        }
        if (!t.trigger.empty())
        {
            // Transitions that name the same trigger share one slot. A name used by no kept
            // transition gets none, and setting it later has no effect.
            r.trigger = IndexOfName(triggerNames, t.trigger);
            if (r.trigger < 0)
            {
                triggerNames.push_back(t.trigger);
                r.trigger = static_cast<int>(triggerNames.size()) - 1;
            }
        }
        if (!t.boolName.empty())
        {
            r.flag = IndexOfName(flagNames, t.boolName);
            if (r.flag < 0)
            {
                flagNames.push_back(t.boolName);
                r.flag = static_cast<int>(flagNames.size()) - 1;
            }
            r.flagValue = t.boolValue;
        }
        resolved.push_back(r);
    }
    triggerSet.assign(triggerNames.size(), 0);
    flagValues.assign(flagNames.size(), 0);
    currentState = defaultIndex;
    stateTimeSeconds = 0.f;
    hasBase = false;
}

void UiAnimator::OnPooled()
{
    // A pooled copy resolves its states before the battle instead of at its first showing.
    if (!isResolved)
        Resolve();
    graphics.reserve(16);
}

void UiAnimator::Start()
{
    if (!isResolved)
        Resolve();
    graphics.reserve(16);
    // Saved after Resolve, which clears hasBase; the other way round, Apply would go on writing
    // nothing.
    basePosition = ObjectTransform().LocalPosition();
    baseScale = ObjectTransform().LocalScale();
    hasBase = true;
}

void UiAnimator::OnDisable()
{
    // A hidden widget comes back at rest.
    if (hasBase)
        ApplyNeutral();
    // Triggers are dropped but flags keep their values, so a SetBool made earlier still counts
    // when the widget is shown again.
    currentState = defaultIndex;
    stateTimeSeconds = 0.f;
    std::fill(triggerSet.begin(), triggerSet.end(), 0);
}

void UiAnimator::SetTrigger(std::string_view name)
{
    // Resolving later would clear the trigger about to be set, so it has to happen first.
    if (!isResolved)
        Resolve();
    const int i = IndexOfName(triggerNames, name);
    if (i >= 0)
        triggerSet[static_cast<std::size_t>(i)] = 1;
}

void UiAnimator::ResetTrigger(std::string_view name)
{
    // No Resolve is needed here, as resolving clears the triggers anyway.
    const int i = IndexOfName(triggerNames, name);
    if (i >= 0)
        triggerSet[static_cast<std::size_t>(i)] = 0;
}

void UiAnimator::SetBool(std::string_view name, bool value)
{
    if (!isResolved)
        Resolve();
    const int i = IndexOfName(flagNames, name);
    if (i >= 0)
        flagValues[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool UiAnimator::GetBool(std::string_view name) const
{
    // A const method cannot resolve names; one that is not in the flag list reads as false.
    const int i = IndexOfName(flagNames, name);
    return i >= 0 && flagValues[static_cast<std::size_t>(i)] != 0;
}

std::string_view UiAnimator::CurrentStateName() const
{
    return currentState >= 0 ? std::string_view(states[static_cast<std::size_t>(currentState)].name)
                             : std::string_view{};
}

void UiAnimator::Play(std::string_view name)
{
    if (!isResolved)
        Resolve();
    // An unknown name is ignored and the current state goes on. Naming the current state restarts
    // it from 0.
    const int i = IndexOfState(name);
    if (i >= 0)
        Enter(i);
}

void UiAnimator::Enter(int stateIndex)
{
    currentState = stateIndex;
    stateTimeSeconds = 0.f;
}

void UiAnimator::Update()
{
    Step(usesRealTime ? Time::RealFrameTime() : Time::FrameTime());
}

void UiAnimator::Step(float seconds)
{
    if (!isResolved)
        Resolve();
    if (currentState < 0)
        return;
    // The first transition that holds ends the search, so list order is priority.
    for (const ResolvedTransition& t : resolved)
    {
        if (t.from >= 0 && t.from != currentState)
            continue;
        bool holds = true;
        if (t.trigger >= 0)
            holds = triggerSet[static_cast<std::size_t>(t.trigger)] != 0;
        // A transition with only a flag may not lead to the current state, or it would restart
        // that state on each step while the flag holds. One with a trigger may, since the trigger
        // is used up.
        if (holds && t.flag >= 0)
            holds = (flagValues[static_cast<std::size_t>(t.flag)] != 0) == t.flagValue &&
                    (t.trigger >= 0 || t.to != currentState);
        if (!holds)
            continue;
        if (t.trigger >= 0)
            triggerSet[static_cast<std::size_t>(t.trigger)] = 0;
        Enter(t.to);
        break;
    }
    // Triggers last for one step: those that led nowhere are dropped too and cannot fire in a
    // later state.
    std::fill(triggerSet.begin(), triggerSet.end(), 0);

    stateTimeSeconds += std::max(0.f, seconds);
    const UiAnimatorState& state = states[static_cast<std::size_t>(currentState)];
    const float duration = state.DurationSeconds();
    if (stateTimeSeconds > duration)
    {
        // A 2 s loop at 2.5 s goes on at 0.5 s, so the overshoot is kept. A loop of zero length
        // would make fmod return NaN and is handled by the branches below.
        if (state.isLooping && duration > 0.f)
            stateTimeSeconds = std::fmod(stateTimeSeconds, duration);
        else if (state.shouldHoldAtEnd || currentState == defaultIndex)
            stateTimeSeconds = duration; // rests on its last keys
        else
        {
            // Show the final keys this frame; the next frame starts the exit state.
            Apply();
            // Must follow Apply, which reads the current state and its time. The overshoot is not
            // carried over; the exit state begins at 0.
            Enter(exitIndices[static_cast<std::size_t>(currentState)]);
            return;
        }
    }
    Apply();
}

// Needs a saved base, which OnDisable checks first. Tints go back to white rather than to an
// earlier color, so a tint set elsewhere on these graphics is lost.
void UiAnimator::ApplyNeutral()
{
    graphics.clear();
    Object().GetComponentsInChildren<UiGraphic>(graphics, true);
    ObjectTransform().SetLocalPosition(basePosition);
    ObjectTransform().SetLocalScale(baseScale);
    for (UiGraphic* g : graphics)
        g->tint = Color::White();
}

void UiAnimator::Apply()
{
    if (!hasBase)
        return;
    // Neutral values for properties without a track: factor 1 for scale and color, offset 0 for
    // position. If two tracks with keys share a property, the later one wins.
    float scale[4] = {1.f, 1.f, 1.f, 1.f};
    float position[4] = {0.f, 0.f, 0.f, 0.f};
    float color[4] = {1.f, 1.f, 1.f, 1.f};
    float alpha[4] = {1.f, 1.f, 1.f, 1.f};
    const UiAnimatorState& state = states[static_cast<std::size_t>(currentState)];
    for (const UiAnimatorTrack& track : state.tracks)
    {
        switch (track.property)
        {
        case UiAnimatedProperty::SCALE:
            Sample(track, stateTimeSeconds, scale);
            break;
        case UiAnimatedProperty::POSITION:
            Sample(track, stateTimeSeconds, position);
            break;
        case UiAnimatedProperty::COLOR:
            Sample(track, stateTimeSeconds, color);
            break;
        case UiAnimatedProperty::ALPHA:
            Sample(track, stateTimeSeconds, alpha);
            break;
        }
    }
    // Position is added to the base and scale multiplies it: base x 10 with a track value of 5
    // gives 15, base scale 2 with 1.5 gives 3. Working from the base keeps frames from adding up.
    ObjectTransform().SetLocalPosition(
        {basePosition.x + position[0], basePosition.y + position[1], basePosition.z});
    ObjectTransform().SetLocalScale({baseScale.x * scale[0], baseScale.y * scale[1], baseScale.z});
    // Both tracks can fade: a color alpha of 0.5 with an alpha track at 0.5 gives 0.25.
    const Color tint{color[0], color[1], color[2], color[3] * alpha[0]};
    // Gathered again each time (into kept capacity): children come and go.
    graphics.clear();
    Object().GetComponentsInChildren<UiGraphic>(graphics, true);
    for (UiGraphic* g : graphics)
        g->tint = tint;
}

} // namespace engine
