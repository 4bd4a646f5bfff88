#include "platform/ui/UiRect.h"

#include "platform/draw/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Placement of one widget, given its parent's rectangle P (pixels) and the parent's scale s (pixels
// per design point, x and y):
//   a0 = P.PointAt(anchorMin), a1 = P.PointAt(anchorMax)      the anchor points
//   size = (a1 - a0) + sizeDelta * s                          stretched span plus the delta
//   pivotPoint = lerp(a0, a1, pivot) + (anchoredPosition + transform offset) * s
//   rect = [pivotPoint - size * pivot, pivotPoint + size * (1 - pivot)]
// and the transform's scale k then scales the rect around pivotPoint; children see the scale s * k.

namespace
{
struct Placement
{
    UiScreenRect rect;
    Vec2 scale; // pixels per design point
};

Vec2 DefaultScreenSizePx()
{
    if (Camera::main)
        return {static_cast<float>(Camera::main->ScreenWidthPx()),
                static_cast<float>(Camera::main->ScreenHeightPx())};
    return {1280.f, 720.f};
}

Placement DefaultPlacement()
{
    const Vec2 size = DefaultScreenSizePx();
    const float f = UiCanvas::ScaleFor(size, {1280.f, 720.f}, UiScaleMode::MATCH_WIDTH_OR_HEIGHT, 1.f);
    return {{{0.f, 0.f}, size}, {f, f}};
}

/// Finds the canvas and the rect of `object` in one pass over its behaviours.
void FindLayoutBehaviours(const GameObject& object, const UiCanvas*& canvas, const UiRect*& rect)
{
    canvas = nullptr;
    rect = nullptr;
    for (std::size_t i = 0; i < object.BehaviourCount(); ++i)
    {
        Behaviour& b = object.BehaviourAt(i);
        if (!canvas)
            canvas = dynamic_cast<const UiCanvas*>(&b);
        if (!rect)
            rect = dynamic_cast<const UiRect*>(&b);
    }
}

Placement Place(const GameObject& object);

Placement PlaceInParent(const GameObject& object)
{
    const GameObject* parent = object.Parent();
    return parent ? Place(*parent) : DefaultPlacement();
}

Placement Place(const GameObject& object)
{
    const UiCanvas* canvas = nullptr;
    const UiRect* r = nullptr;
    FindLayoutBehaviours(object, canvas, r);
    if (canvas)
    {
        const float f = canvas->ScaleFactor();
        return {canvas->ScreenRect(), {f, f}}; // the canvas object is the screen itself
    }
    const Placement p = PlaceInParent(object);
    if (!r)
        return p;
    const Vec2 s = p.scale;
    const Vec2 a0 = p.rect.PointAt(r->anchorMin);
    const Vec2 a1 = p.rect.PointAt(r->anchorMax);
    const Vec3 local = object.GetTransform().LocalPosition();
    const Vec2 size{(a1.x - a0.x) + r->sizeDelta.x * s.x, (a1.y - a0.y) + r->sizeDelta.y * s.y};
    const Vec2 offset = r->anchoredPosition + local.XY();
    const Vec2 pivotPoint{Lerp(a0.x, a1.x, r->pivot.x) + offset.x * s.x,
                          Lerp(a0.y, a1.y, r->pivot.y) + offset.y * s.y};
    const Vec3 k = object.GetTransform().LocalScale();
    const Vec2 min{pivotPoint.x - size.x * r->pivot.x * k.x, pivotPoint.y - size.y * r->pivot.y * k.y};
    const Vec2 max{min.x + size.x * k.x, min.y + size.y * k.y};
    return {{min, max}, {s.x * k.x, s.y * k.y}};
}
} // namespace

void UiCanvas::SetScreenSizePx(int widthPx, int heightPx)
{
    const bool isFollowingCamera = widthPx <= 0 || heightPx <= 0;
    screenWidthPx = isFollowingCamera ? 0 : widthPx;
    screenHeightPx = isFollowingCamera ? 0 : heightPx;
}

Vec2 UiCanvas::ScreenSizePx() const
{
    if (screenWidthPx > 0 && screenHeightPx > 0)
        return {static_cast<float>(screenWidthPx), static_cast<float>(screenHeightPx)};
    if (Camera::main)
        return DefaultScreenSizePx();
    return referenceResolution;
}

UiScreenRect UiCanvas::ScreenRect() const
{
    return {{0.f, 0.f}, ScreenSizePx()};
}

float UiCanvas::ScaleFactor() const
{
    return ScaleFor(ScreenSizePx(), referenceResolution, scaleMode, matchWidthOrHeight);
}

float UiCanvas::ScaleFor(Vec2 screenSizePx, Vec2 reference, UiScaleMode mode, float match)
{
    if (screenSizePx.x <= 0.f || screenSizePx.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f)
        return 1.f;
    const float byWidth = screenSizePx.x / reference.x;
    const float byHeight = screenSizePx.y / reference.y;
    if (mode == UiScaleMode::EXPAND)
        return std::min(byWidth, byHeight);
    const float m = Clamp01(match);
    if (m >= 1.f)
        return byHeight;
    if (m <= 0.f)
        return byWidth;
    return std::exp(std::log(byWidth) * (1.f - m) + std::log(byHeight) * m);
}

UiScreenRect UiRect::ScreenRect() const
{
    return Place(Object()).rect;
}

Vec2 UiRect::DesignSize() const
{
    const Placement parent = PlaceInParent(Object());
    const Vec2 span = parent.rect.PointAt(anchorMax) - parent.rect.PointAt(anchorMin);
    return {span.x / parent.scale.x + sizeDelta.x, span.y / parent.scale.y + sizeDelta.y};
}

UiScreenRect UiRect::ScreenRectOf(const GameObject& object)
{
    return Place(object).rect;
}

Vec2 UiRect::ScaleOf(const GameObject& object)
{
    return Place(object).scale;
}

const UiCanvas* UiRect::CanvasOf(const GameObject& object)
{
    for (const GameObject* o = &object; o; o = o->Parent())
        if (const UiCanvas* c = o->GetComponent<UiCanvas>())
            return c;
    return nullptr;
}

} // namespace engine
