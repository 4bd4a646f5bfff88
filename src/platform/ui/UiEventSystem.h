#pragma once

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UiGraphic.h"

#include <array>
#include <vector>

namespace engine
{

/// Routes fingers to widgets. Each frame (its Update, or `Process()` directly) it reads every touch of
/// `Input::current` (the mouse arrives there as finger 0) and, for each finger on its own:
///   - BEGAN: the top-most raycast target under the finger is found; the first widget from it up
///     through its parents that handles pointers gets OnPointerDown.
///   - MOVED: once the finger is farther than `dragThresholdPoints` from where it went down, the press
///     can no longer click. The first widget up from the one hit that handles drags gets OnBeginDrag
///     and then OnDrag every frame it moves; when that is not the pressed widget, the pressed one gets
///     OnPointerCancel at once.
///   - ENDED: OnEndDrag for a drag; OnPointerUp for the pressed widget; and OnPointerClick when the
///     finger never dragged and is still over the pressed widget.
///   - CANCELED: OnPointerCancel and OnEndDrag; no click.
/// So several fingers press several buttons at once, a drag never clicks, and a press that began on
/// empty space never clicks a button it slides onto.
///
/// It also answers `Input::IsPointerOverUi` for the battlefield code: true when the top-most raycast
/// target under the point is a control (`UiGraphic::isControl`).
///
/// A widget that hides or is destroyed while pressed is dropped from every finger without further
/// events. Nothing here allocates once warm.
class UiEventSystem final : public BehaviourOf<UiEventSystem>
{
public:
    /// The live event system (the last one enabled), or null. Not owned.
    static UiEventSystem* instance;

    // template state
    float dragThresholdPoints = 12.f; ///< design points a finger may wander and still click

    /// Handles this frame's touches of `Input::current` (does nothing without one). Update calls it.
    void Process();

    // queries
    /// The top-most raycast target under `positionPx`, or null.
    UiGraphic* Raycast(Vec2 positionPx);
    /// True when the top-most raycast target under `positionPx` is a control.
    bool IsPointerOverControl(Vec2 positionPx);
    /// The widget that finger `fingerId` is pressing, or null.
    UiGraphic* PressedBy(std::int64_t fingerId) const;

    /// The raycast targets changed (a widget was enabled, disabled or destroyed): the next query sorts
    /// them again. Called by UiGraphic.
    static void MarkTargetsChanged();
    /// Drops every reference to `widget` (it is hiding or going away). Called by UiGraphic.
    static void ForgetWidget(const UiGraphic* widget);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Finger
    {
        std::int64_t fingerId = -1;
        bool isActive = false;
        bool isDragging = false;
        bool isClickPossible = false;
        UiGraphic* hit = nullptr;     // the raycast target under the finger when it went down
        UiGraphic* pressed = nullptr; // the pointer handler that took the press
        UiGraphic* dragged = nullptr; // the drag handler, once dragging
        Vec2 pressPositionPx;
    };

    void RefreshTargets();
    Finger* FindFinger(std::int64_t fingerId);
    void Begin(const Touch& touch);
    void Move(Finger& finger, const Touch& touch);
    void End(Finger& finger, const Touch& touch, bool isCanceled);
    void Forget(const UiGraphic* widget);

    // live state, not saved
    std::array<Finger, Input::MAX_TOUCHES + 1> fingers{};
    std::vector<Drawable*> drawOrder; // scratch for DrawSystem::CollectInOrder
    std::vector<UiGraphic*> targets;  // raycast targets, top-most first
    std::int64_t targetsFrame = -1;   // frame the list was built in
    std::uint64_t seenGeneration = 0; // widget changes the list has seen
};

} // namespace engine
