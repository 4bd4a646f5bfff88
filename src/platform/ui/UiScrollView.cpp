#include "platform/ui/UiScrollView.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Dragging past an edge: the finger's overshoot x becomes (1 - 1 / (0.55 |x| / V + 1)) V sign(x) for a
// viewport V points wide, which follows the finger at first and never exceeds V however far it goes.
// After release the overshoot decays as exp(-3 t / elasticitySeconds): about 95 % gone after
// elasticitySeconds. The glide slows geometrically: v(t) = v0 * decelerationRate^t.

float UiScrollView::ViewportWidth() const
{
    const float scale = UiRect::ScaleOf(Object()).x;
    return scale > 0.f ? ScreenRect().Width() / scale : 0.f;
}

float UiScrollView::ScrollableWidth() const
{
    return std::max(0.f, contentWidth - ViewportWidth());
}

float UiScrollView::NormalizedPosition() const
{
    const float scrollable = ScrollableWidth();
    return scrollable > 0.f ? offset / scrollable : 0.f;
}

void UiScrollView::SetNormalizedPosition(float position)
{
    velocity = 0.f;
    const float p = std::isnan(position) ? 0.f : Clamp01(position);
    SetOffset(p * ScrollableWidth(), false);
    if (isDragging)
    {
        // Carry on dragging from here: the next move counts from where the finger is now.
        dragStartOffset = offset;
        dragStartX = lastFingerX;
    }
}

void UiScrollView::SetContentWidthPx(float widthPx)
{
    const float scale = UiRect::ScaleOf(Object()).x;
    if (scale > 0.f && std::isfinite(widthPx))
        contentWidth = std::max(0.f, widthPx / scale);
}

float UiScrollView::Rubber(float over) const
{
    const float v = std::max(1.f, ViewportWidth());
    const float magnitude = (1.f - 1.f / (std::fabs(over) * 0.55f / v + 1.f)) * v;
    return over < 0.f ? -magnitude : magnitude;
}

void UiScrollView::SetOffset(float offsetPoints, bool shouldNotify)
{
    offset = offsetPoints;
    const float position = NormalizedPosition();
    if (shouldNotify && position != lastReported)
    {
        lastReported = position;
        onValueChanged.Invoke({position, 0.f});
    }
    else if (!shouldNotify)
        lastReported = position;
}

void UiScrollView::OnPointerDown(const UiPointerEvent&)
{
    velocity = 0.f; // a finger on the glass stops the glide
}

void UiScrollView::OnPointerUp(const UiPointerEvent& e)
{
    onPointerUp.Invoke(e);
}

void UiScrollView::OnBeginDrag(const UiPointerEvent& e)
{
    if (isDragging)
        return; // one finger drags at a time
    isDragging = true;
    dragFinger = e.fingerId;
    dragStartOffset = offset;
    // Start from where the finger is now, so the threshold the finger crossed does not jump the view.
    dragStartX = e.positionPx.x;
    lastFingerX = e.positionPx.x;
    velocity = 0.f;
}

void UiScrollView::OnDrag(const UiPointerEvent& e)
{
    if (!isDragging || e.fingerId != dragFinger)
        return;
    const float scale = UiRect::ScaleOf(Object()).x;
    if (scale <= 0.f)
        return;
    const float before = offset;
    lastFingerX = e.positionPx.x;
    float target = dragStartOffset + (dragStartX - e.positionPx.x) / scale;
    const float scrollable = ScrollableWidth();
    if (movementType == MovementType::CLAMPED)
        target = Clamp(target, 0.f, scrollable);
    else if (movementType == MovementType::ELASTIC)
    {
        if (target < 0.f)
            target = Rubber(target);
        else if (target > scrollable)
            target = scrollable + Rubber(target - scrollable);
    }
    SetOffset(target, true);
    const float dt = Time::RealFrameTime();
    if (dt > 0.f)
    {
        const float measured = (offset - before) / dt;
        velocity = Lerp(velocity, measured, std::min(1.f, dt * 10.f));
    }
}

void UiScrollView::OnEndDrag(const UiPointerEvent& e)
{
    if (e.fingerId != dragFinger)
        return;
    isDragging = false;
    dragFinger = -1;
    if (!isInertial)
        velocity = 0.f;
}

void UiScrollView::OnDisable()
{
    // Hidden mid-drag: the event system forgets the finger, so let go here too.
    isDragging = false;
    dragFinger = -1;
    velocity = 0.f;
    UiGraphic::OnDisable();
}

void UiScrollView::Update()
{
    if (isDragging)
        return;
    const float dt = Time::RealFrameTime();
    if (dt <= 0.f)
        return;
    const float scrollable = ScrollableWidth();
    float next = offset;
    const float over = next < 0.f ? next : (next > scrollable ? next - scrollable : 0.f);
    if (over != 0.f && movementType == MovementType::ELASTIC)
    {
        velocity = 0.f;
        const float edge = over < 0.f ? 0.f : scrollable;
        float remaining = over * std::exp(-3.f * dt / std::max(0.001f, elasticitySeconds));
        if (std::fabs(remaining) < 0.5f)
            remaining = 0.f;
        next = edge + remaining;
    }
    else if (velocity != 0.f)
    {
        next += velocity * dt;
        velocity *= std::pow(Clamp(decelerationRate, 0.f, 0.999f), dt);
        if (std::fabs(velocity) < 1.f)
            velocity = 0.f;
        if (movementType == MovementType::CLAMPED && (next < 0.f || next > scrollable))
        {
            next = Clamp(next, 0.f, scrollable);
            velocity = 0.f;
        }
    }
    else if (movementType == MovementType::CLAMPED && over != 0.f)
        next = Clamp(next, 0.f, scrollable); // the viewport grew
    if (next != offset)
        SetOffset(next, true);
}

void UiScrollView::Draw(Canvas& canvas)
{
    const Color c = Tinted(color);
    if (c.a <= 0.f)
        return;
    const UiScreenRect r = ScreenRect();
    canvas.FillRect(r.min, r.max, c);
}

} // namespace engine
