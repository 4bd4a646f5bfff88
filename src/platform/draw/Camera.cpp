/*
 * Holds the camera's view settings and converts points between world units and pixels. Both
 * conversions measure from the view's centre and share one scale, taken from the screen height and
 * orthographic size.
 */
#include "platform/draw/Camera.h"

#include "platform/core/Log.h"

namespace engine
{

Camera* Camera::main = nullptr;

Camera::~Camera()
{
    // Another camera may have become main since, and its pointer must survive.
    if (main == this)
        main = nullptr;
}

void Camera::SetOrthographicSize(float size)
{
    TORVANE_ASSERT(std::isfinite(size) && size > 0.f, "orthographic size must be finite and positive");
    orthographicSize = size;
}

void Camera::SetScreenSizePx(int widthPx, int heightPx)
{
    // A zero height would make Aspect divide by zero, and PixelsPerUnit would be 0.
    TORVANE_ASSERT(widthPx > 0 && heightPx > 0, "screen size must be positive");
    screenWidthPx = widthPx;
    screenHeightPx = heightPx;
}

void Camera::SetPosition(Vec3 newPosition)
{
    TORVANE_ASSERT(std::isfinite(newPosition.x) && std::isfinite(newPosition.y) &&
                       std::isfinite(newPosition.z),
                   "camera position must be finite");
    position = newPosition;
}

WorldRect Camera::ViewBounds() const
{
    const float halfWidth = ViewWidth() * 0.5f;
    return {{position.x - halfWidth, position.y - orthographicSize},
            {position.x + halfWidth, position.y + orthographicSize}};
}

Vec2 Camera::ScreenToWorld(Vec2 px) const
{
    // With the defaults, 720 pixels over 10 units is 72 per unit, so pixel (0, 0) maps to about
    // (-8.89, 5). Subtracting in y flips the axis.
    const float unitsPerPixel = 1.f / PixelsPerUnit();
    return {position.x + (px.x - screenWidthPx * 0.5f) * unitsPerPixel,
            position.y - (px.y - screenHeightPx * 0.5f) * unitsPerPixel};
}

Vec2 Camera::WorldToScreen(Vec2 world) const
{
    const float ppu = PixelsPerUnit();
    return {screenWidthPx * 0.5f + (world.x - position.x) * ppu,
            screenHeightPx * 0.5f - (world.y - position.y) * ppu};
}

} // namespace engine
