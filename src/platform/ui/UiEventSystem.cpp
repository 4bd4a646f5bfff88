/*
 * Turns the touches of the current Input into press, drag and click calls on widgets. Update runs
 * Process, which follows each finger through Begin, Move and End in one slot of `fingers`; Raycast
 * picks the widget under a point from a list sorted top-most first, and FindHandler climbs from
 * there to a widget that wants the event. Widgets report their own changes through the static
 * calls, which bump a shared generation and clear pointers held in the slots. Listeners can hide
 * or destroy widgets in mid-call, so slot state is written before the callbacks run.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/core/Time.h"

#include <algorithm>

namespace engine
{

UiEventSystem* UiEventSystem::instance = nullptr;

namespace
{
std::uint64_t targetsGeneration = 1; // bumped whenever a widget is enabled, disabled or destroyed
std::vector<UiEventSystem*> liveSystems; // every system that has woken and is not destroyed

bool IsUsable(const UiGraphic* g)
{
    return g && g->IsActiveAndEnabled();
}

/// The first widget from `hit` up through its parents that passes `accepts`, or null.
template <class Accepts> UiGraphic* FindHandler(UiGraphic* hit, Accepts accepts)
{
    if (!hit)
        return nullptr;
    for (const GameObject* o = &hit->Object(); o; o = o->Parent())
    {
        for (std::size_t i = 0; i < o->BehaviourCount(); ++i)
        {
            auto* g = dynamic_cast<UiGraphic*>(&o->BehaviourAt(i));
            // A disabled handler is passed over and the climb goes on, so a press can reach a
            // handler further up.
            if (g && g->IsActiveAndEnabled() && accepts(*g))
                return g;
        }
    }
    return nullptr;
}

UiPointerEvent MakeEvent(const Touch& touch, Vec2 pressPositionPx)
{
    return {touch.fingerId, touch.position, touch.deltaPosition, pressPositionPx};
}

bool QueryPointerOverUi(Vec2 positionPx, void* context)
{
    // Input holds a plain function pointer, so the system travels as `context`; it has to be the
    // `this` given along with the function.
    return static_cast<UiEventSystem*>(context)->IsPointerOverControl(positionPx);
}
} // namespace

void UiEventSystem::MarkTargetsChanged()
{
    // Only marks the list stale. Sorting waits for the next Raycast, so enabling fifty widgets in
    // a row costs one sort.
    ++targetsGeneration;
}

void UiEventSystem::ForgetWidget(const UiGraphic* widget)
{
    ++targetsGeneration;
    // Disabled systems are told too, because a system stays listed from Awake until OnDestroy.
    for (UiEventSystem* s : liveSystems)
        s->Forget(widget);
}

void UiEventSystem::Forget(const UiGraphic* widget)
{
    for (Finger& f : fingers)
    {
        if (!f.isActive)
            continue;
        // Losing `hit` before a drag starts leaves Move nothing to climb from, so that finger can
        // no longer drag any widget.
        if (f.hit == widget)
            f.hit = nullptr;
        if (f.pressed == widget)
        {
            f.pressed = nullptr;
            f.isClickPossible = false;
        }
        if (f.dragged == widget)
            f.dragged = nullptr;
    }
    std::erase(targets, widget);
}

void UiEventSystem::Awake()
{
    drawOrder.reserve(256);
    targets.reserve(128);
    liveSystems.push_back(this);
}

void UiEventSystem::OnEnable()
{
    instance = this;
    if (Input::current)
        Input::current->SetPointerOverUiQuery(&QueryPointerOverUi, this);
}

void UiEventSystem::OnDisable()
{
    for (Finger& f : fingers)
    {
        const Finger held = f;
        // Cleared before the callbacks, so a listener that asks PressedBy gets null; the copy
        // still names the widgets to tell.
        f = Finger{};
        if (!held.isActive)
            continue;
        // No touch is at hand here, so the press position stands in for the current one.
        const UiPointerEvent e{held.fingerId, held.pressPositionPx, {}, held.pressPositionPx};
        if (held.isDragging && IsUsable(held.dragged))
            held.dragged->OnEndDrag(e);
        if (IsUsable(held.pressed))
            held.pressed->OnPointerCancel();
    }
    if (Input::current)
        Input::current->SetPointerOverUiQuery(nullptr, nullptr);
    // A system enabled later may have taken over `instance`; that one stays.
    if (instance == this)
        instance = nullptr;
}

void UiEventSystem::OnDestroy()
{
    std::erase(liveSystems, this);
    if (instance == this)
        instance = nullptr;
}

void UiEventSystem::Update()
{
    Process();
}

void UiEventSystem::RefreshTargets()
{
    // The generation catches widgets that come and go within a frame; the frame number forces a
    // fresh sort for changes that bump nothing, such as a new `orderInLayer`. The generations
    // start at 1 and 0, so the first query builds the list.
    if (seenGeneration == targetsGeneration && targetsFrame == Time::FrameCount())
        return;
    DrawSystem::CollectInOrder(drawOrder);
    targets.clear();
    // Top-most first: the reverse of the draw order, screen-space widgets only.
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it)
    {
        if (!(*it)->isScreenSpace)
            continue;
        if (auto* g = dynamic_cast<UiGraphic*>(*it); g && g->isRaycastTarget)
            targets.push_back(g);
    }
    seenGeneration = targetsGeneration;
    targetsFrame = Time::FrameCount();
}

UiGraphic* UiEventSystem::Raycast(Vec2 positionPx)
{
    RefreshTargets();
    // `isRaycastTarget` is a plain field that may be cleared after the list was built, so it is
    // tested again. Setting it to true takes effect only at the next rebuild.
    for (UiGraphic* g : targets)
        if (g->isRaycastTarget && g->IsActiveAndEnabled() && g->ScreenRect().Contains(positionPx))
            return g;
    return nullptr;
}

bool UiEventSystem::IsPointerOverControl(Vec2 positionPx)
{
    const UiGraphic* g = Raycast(positionPx);
    return g && g->isControl;
}

UiGraphic* UiEventSystem::PressedBy(std::int64_t fingerId) const
{
    for (const Finger& f : fingers)
        if (f.isActive && f.fingerId == fingerId)
            return f.pressed;
    return nullptr;
}

UiEventSystem::Finger* UiEventSystem::FindFinger(std::int64_t fingerId)
{
    for (Finger& f : fingers)
        if (f.isActive && f.fingerId == fingerId)
            return &f;
    return nullptr;
}

void UiEventSystem::Process()
{
    Input* input = Input::current;
    if (!input)
        return;
    // Kept installed every frame: the input object may have been replaced since OnEnable.
    input->SetPointerOverUiQuery(&QueryPointerOverUi, this);
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        // Copied: a listener may feed input while we are in the loop.
        const Touch touch = input->GetTouch(i);
        Finger* f = FindFinger(touch.fingerId);
        switch (touch.phase)
        {
        case TouchPhase::BEGAN:
            if (f) // a finger we never saw lift: start over
                End(*f, touch, true);
            Begin(touch);
            break;
        case TouchPhase::MOVED:
            if (f)
                Move(*f, touch);
            break;
        case TouchPhase::STATIONARY:
            break;
        case TouchPhase::ENDED:
        case TouchPhase::CANCELED:
            if (f)
            {
                // The last movement counts first: a finger that crosses the threshold in the frame
                // it lifts ends as a drag, not a click.
                Move(*f, touch);
                End(*f, touch, touch.phase == TouchPhase::CANCELED);
            }
            break;
        }
    }
    // A finger that vanished without an end (input replaced, focus lost without a cancel).
    for (Finger& f : fingers)
    {
        if (!f.isActive)
            continue;
        bool isStillDown = false;
        for (int i = 0; i < input->TouchCount() && !isStillDown; ++i)
            isStillDown = input->GetTouch(i).fingerId == f.fingerId;
        if (!isStillDown)
        {
            Touch gone;
            gone.fingerId = f.fingerId;
            gone.position = f.pressPositionPx;
            gone.phase = TouchPhase::CANCELED;
            End(f, gone, true);
        }
    }
}

void UiEventSystem::Begin(const Touch& touch)
{
    Finger* f = nullptr;
    for (Finger& slot : fingers)
        if (!slot.isActive)
        {
            f = &slot;
            break;
        }
    // With all slots taken the touch is ignored, and its later phases find no Finger either.
    if (!f)
        return;
    *f = Finger{};
    f->isActive = true;
    f->fingerId = touch.fingerId;
    f->pressPositionPx = touch.position;
    // Kept even when no widget takes the press, since a drag looks for its own handler from here.
    f->hit = Raycast(touch.position);
    f->pressed = FindHandler(f->hit, [](const UiGraphic& g) { return g.HandlesPointer(); });
    f->isClickPossible = f->pressed != nullptr;
    if (f->pressed)
        f->pressed->OnPointerDown(MakeEvent(touch, f->pressPositionPx));
}

void UiEventSystem::Move(Finger& f, const Touch& touch)
{
    if (!f.isDragging)
    {
        const float scale = IsUsable(f.hit) ? f.hit->Scale() : 1.f;
        const float thresholdPx = dragThresholdPoints * scale;
        // Squared lengths avoid a root. With 12 points at scale 2 the limit is 24 px, or 576: a
        // move of (20, 10) gives 500 and is still a press, (20, 15) gives 625 and starts a drag.
        if ((touch.position - f.pressPositionPx).LengthSquared() <= thresholdPx * thresholdPx)
            return;
        f.isDragging = true;
        f.isClickPossible = false;
        f.dragged = FindHandler(f.hit, [](const UiGraphic& g) { return g.HandlesDrag(); });
        if (f.pressed && f.pressed != f.dragged)
        {
            UiGraphic* pressed = f.pressed;
            // Cleared before the call so that End does not cancel the same press a second time.
            f.pressed = nullptr;
            pressed->OnPointerCancel();
        }
        if (IsUsable(f.dragged))
            f.dragged->OnBeginDrag(MakeEvent(touch, f.pressPositionPx));
    }
    // Also reached in the call that began the drag, so OnBeginDrag can be followed at once by the
    // first OnDrag.
    if (IsUsable(f.dragged) && (touch.deltaPosition.x != 0.f || touch.deltaPosition.y != 0.f))
        f.dragged->OnDrag(MakeEvent(touch, f.pressPositionPx));
}

void UiEventSystem::End(Finger& f, const Touch& touch, bool isCanceled)
{
    const UiPointerEvent e = MakeEvent(touch, f.pressPositionPx);
    UiGraphic* pressed = IsUsable(f.pressed) ? f.pressed : nullptr;
    UiGraphic* dragged = f.isDragging && IsUsable(f.dragged) ? f.dragged : nullptr;
    bool isClick = false;
    if (pressed && f.isClickPossible && !isCanceled)
    {
        // Tested before any listener can move or hide widgets. Handlers are compared, not hits, so
        // pressing a button's label and lifting on its background still clicks.
        UiGraphic* under = Raycast(touch.position);
        isClick = FindHandler(under, [](const UiGraphic& g) { return g.HandlesPointer(); }) == pressed;
    }
    f = Finger{}; // free the slot first: a listener may start a new press or destroy widgets
    if (dragged)
        dragged->OnEndDrag(e);
    if (pressed)
    {
        if (isCanceled)
            pressed->OnPointerCancel();
        else if (pressed->IsActiveAndEnabled()) // an end-drag listener may have hidden it
        {
            pressed->OnPointerUp(e);
            if (isClick && pressed->IsActiveAndEnabled())
                pressed->OnPointerClick(e);
        }
    }
}

} // namespace engine
