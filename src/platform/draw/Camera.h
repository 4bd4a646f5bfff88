#pragma once

#include "platform/core/Math.h"

namespace engine
{

/// An axis-aligned rectangle in world units (y up).
struct WorldRect
{
    Vec2 min; ///< left, bottom
    Vec2 max; ///< right, top

    /// Centre point of the rectangle.
    constexpr Vec2 Center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    /// Width and height.
    constexpr Vec2 Size() const { return {max.x - min.x, max.y - min.y}; }
    /// True when `p` lies inside or on the edge.
    constexpr bool Contains(Vec2 p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// Orthographic 2D camera looking at the battlefield from the front.
///
/// World space has y up; screen space is in pixels with the origin at the top-left corner and y down
/// (the convention of SDL and of the touch positions in `Input`). The camera sees a box of height
/// 2 * `orthographicSize` world units centred on its position; the width follows from the screen's
/// aspect ratio (width / height in pixels), so a wider phone sees more of the field, never less height.
/// Pixels are square: one world unit is `PixelsPerUnit()` pixels in both directions.
class Camera
{
public:
    /// The camera that draws the battlefield, or null. Set by whoever creates the main camera
    /// (`MakeMain()`), cleared when that camera is destroyed. Not owned.
    static Camera* main;

    /// A camera at the origin with orthographic size 5 on a 1280 x 720 screen.
    Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    /// Clears `Camera::main` when it points at this camera.
    ~Camera();

    /// Makes this camera `Camera::main`.
    void MakeMain() { main = this; }

    // view
    /// Half the visible height in world units. Precondition: finite and > 0.
    void SetOrthographicSize(float orthographicSize);
    float OrthographicSize() const { return orthographicSize; }
    /// Size of the screen (or render target) in pixels. Precondition: both > 0. The SDL event pump
    /// keeps `Camera::main` in step when the window is resized; whoever creates it sets the first size.
    void SetScreenSizePx(int widthPx, int heightPx);
    int ScreenWidthPx() const { return screenWidthPx; }
    int ScreenHeightPx() const { return screenHeightPx; }
    /// Width / height of the screen in pixels (4:3 is 1.333, 21:9 is 2.333).
    float Aspect() const { return static_cast<float>(screenWidthPx) / static_cast<float>(screenHeightPx); }
    /// Visible height in world units: 2 * orthographicSize.
    float ViewHeight() const { return 2.f * orthographicSize; }
    /// Visible width in world units: 2 * orthographicSize * aspect.
    float ViewWidth() const { return ViewHeight() * Aspect(); }
    /// The visible world rectangle.
    WorldRect ViewBounds() const;
    /// Screen pixels per world unit (the same horizontally and vertically).
    float PixelsPerUnit() const { return static_cast<float>(screenHeightPx) / ViewHeight(); }

    // placement
    /// Centre of the view in world units; z is the camera's own depth and does not affect projection.
    void SetPosition(Vec3 position);
    Vec3 Position() const { return position; }

    // conversion
    /// Screen pixel (origin top-left, y down) to world point (y up). Pixel (0, 0) maps to the view's
    /// top-left corner; (ScreenWidthPx, ScreenHeightPx) to its bottom-right corner.
    Vec2 ScreenToWorld(Vec2 px) const;
    /// World point to screen pixel; the inverse of ScreenToWorld.
    Vec2 WorldToScreen(Vec2 world) const;

private:
    float orthographicSize = 5.f; // half the view height, world units
    int screenWidthPx = 1280;
    int screenHeightPx = 720;
    Vec3 position;
};

} // namespace engine
