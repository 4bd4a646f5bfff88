#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace engine
{

/// A rectangle on the screen in pixels: origin top-left, y down (the space of `Input` and of
/// SCREEN drawing). `min` is the top-left corner, `max` the bottom-right one.
struct UiScreenRect
{
    Vec2 min;
    Vec2 max;

    /// Width in pixels.
    constexpr float Width() const { return max.x - min.x; }
    /// Height in pixels.
    constexpr float Height() const { return max.y - min.y; }
    /// Width and height in pixels.
    constexpr Vec2 Size() const { return {Width(), Height()}; }
    /// The middle point.
    constexpr Vec2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    /// The point at fractions `f` of the rectangle ((0, 0) top-left, (1, 1) bottom-right).
    constexpr Vec2 PointAt(Vec2 f) const { return {Lerp(min.x, max.x, f.x), Lerp(min.y, max.y, f.y)}; }
    /// True when `p` lies inside or on the edge.
    constexpr bool Contains(Vec2 p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// How a UiCanvas turns design points into screen pixels.
enum class UiScaleMode
{
    /// Blend between matching the reference width (`matchWidthOrHeight` 0) and the reference height (1),
    /// geometrically: scale = (w / refW)^(1 - m) * (h / refH)^m. Matching height keeps every control the
    /// same share of the screen's height whatever the aspect; a wider phone simply shows more design
    /// points across (21:9 at 720 high is 1680 points wide, 4:3 is 960).
    MATCH_WIDTH_OR_HEIGHT,
    /// The whole reference resolution always fits: scale = min(w / refW, h / refH). On screens narrower
    /// than the reference the interface shrinks; on wider ones it keeps the reference height.
    EXPAND,
};

/// The root of one screen's interface. Put it on the root object of a layout; every UiRect below it is
/// placed inside the screen rectangle this canvas gives (a UiRect on the canvas's own object is not
/// used: the canvas object is the whole screen).
///
/// Design points: layouts are written for `referenceResolution` (1280 x 720 by default) and scaled by
/// `ScaleFactor()` pixels per point. With the default rule (match height) the factor is
/// screen height / 720, the same rule the renderer's suggested UI scale uses, so sizes a screen draws
/// with `Canvas::Px()` and sizes laid out here agree when the shell sets the renderer's UI scale to
/// `ScaleFactor()`.
class UiCanvas final : public BehaviourOf<UiCanvas>
{
public:
    // template state
    Vec2 referenceResolution{1280.f, 720.f}; ///< design points the layout was written for; both > 0
    UiScaleMode scaleMode = UiScaleMode::MATCH_WIDTH_OR_HEIGHT;
    float matchWidthOrHeight = 1.f; ///< 0 matches width, 1 matches height, in between blends

    // screen
    /// Pixel size of the screen this canvas covers. Until it is set (or after setting 0 x 0) the canvas
    /// follows `Camera::main`'s screen size, and without a camera the reference resolution.
    void SetScreenSizePx(int widthPx, int heightPx);
    /// The screen size in use, in pixels.
    Vec2 ScreenSizePx() const;
    /// The whole screen: (0, 0) to the screen size.
    UiScreenRect ScreenRect() const;
    /// Pixels per design point for the current screen size (> 0).
    float ScaleFactor() const;
    /// The scale rule on its own, for a screen of `widthPx` x `heightPx` pixels.
    static float ScaleFor(Vec2 screenSizePx, Vec2 referenceResolution, UiScaleMode mode,
                          float matchWidthOrHeight);

private:
    int screenWidthPx = 0; // 0: follow the main camera
    int screenHeightPx = 0;
};

/// Where a widget sits inside its parent's rectangle, in design points (see UiCanvas). Every widget
/// object has one; an object without a UiRect is taken to fill its parent.
///
/// The anchors are fractions of the parent's rectangle, with (0, 0) its top-left corner and (1, 1) its
/// bottom-right corner (y down, like the screen). Equal anchors pin the widget to that point of the
/// parent: `sizeDelta` is then the widget's size and `anchoredPosition` moves its pivot away from the
/// anchor point. Different anchors stretch the widget: its edges follow the anchors and `sizeDelta` is
/// added to the stretched span (negative values inset it). `pivot` is the point of the widget itself,
/// as fractions of its own size, that is placed at the anchor point (plus `anchoredPosition`) and that
/// scaling happens around.
///
/// The object's transform adds to this, so tweens and animators can move and scale widgets: the local
/// position's x and y are an extra offset in design points, the local scale's x and y scale the widget
/// (and its children) around the pivot. Rotation is ignored.
class UiRect final : public BehaviourOf<UiRect>
{
public:
    // template state (design points)
    Vec2 anchorMin{0.5f, 0.5f};   ///< in [0, 1]
    Vec2 anchorMax{0.5f, 0.5f};   ///< in [0, 1], each component >= anchorMin's
    Vec2 pivot{0.5f, 0.5f};       ///< fractions of the widget's own size
    Vec2 anchoredPosition;        ///< pivot offset from the anchor point, points, y down
    Vec2 sizeDelta{100.f, 100.f}; ///< size (pinned) or addition to the stretched span, points

    /// The widget's rectangle on the screen in pixels, through every parent up to the UiCanvas.
    /// Without a UiCanvas above it the screen is taken as the main camera's (or 1280 x 720).
    UiScreenRect ScreenRect() const;
    /// The widget's size in design points, before any transform scale.
    Vec2 DesignSize() const;

    /// The screen rectangle of any object: its UiRect's, or its parent's when it has none.
    static UiScreenRect ScreenRectOf(const GameObject& object);
    /// Pixels per design point for `object`: its UiCanvas's factor, times the transform scales
    /// of the widgets between (x and y separately).
    static Vec2 ScaleOf(const GameObject& object);
    /// The UiCanvas that `object` lies under (itself included), or null.
    static const UiCanvas* CanvasOf(const GameObject& object);
};

} // namespace engine
