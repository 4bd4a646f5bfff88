/*
 * Checks the mapping between screen pixels and world units, the size of the view, and the static
 * pointer to the main camera. Each camera is given a screen size, an orthographic size and a
 * position before it is asked to convert anything, since the mapping depends on all three. The
 * orthographic size is half the view's height in world units; the width follows from the aspect
 * ratio.
 */
#include "platform/draw/Camera.h"

#include <gtest/gtest.h>

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

namespace
{

// One screen and camera set-up; the name appears in the failure trace.
struct ScreenCase
{
    const char* name;
    int widthPx;
    int heightPx;
    float orthographicSize;
    Vec3 position;
};

// Phone landscape shapes from 4:3 to 21:9, at small and large pixel sizes, with the camera off the origin.
constexpr ScreenCase SCREENS[] = {
    {"4:3 small", 1024, 768, 5.f, {0.f, 0.f}},    {"4:3 retina", 2048, 1536, 3.5f, {12.f, -3.f}},
    {"16:9 720p", 1280, 720, 5.f, {-40.f, 1.5f}}, {"16:9 1080p", 1920, 1080, 4.2f, {7.25f, -2.f}},
    {"19.5:9", 2340, 1080, 5.f, {100.f, 0.f}},    {"19.5:9 small", 1170, 540, 6.f, {-3.f, -4.f}},
    {"21:9", 2520, 1080, 5.f, {55.f, 2.f}},       {"21:9 odd", 1267, 543, 2.5f, {-0.5f, 0.25f}},
};

} // namespace

TEST(Camera, ScreenToWorldAndBackIsIdentityOnEveryPhoneShape)
{
    for (const ScreenCase& s : SCREENS)
    {
        SCOPED_TRACE(s.name);
        Camera camera;
        camera.SetScreenSizePx(s.widthPx, s.heightPx);
        camera.SetOrthographicSize(s.orthographicSize);
        camera.SetPosition(s.position);
        // Two opposite corners, the centre, and a point near the bottom left that would expose a
        // swapped or mirrored axis.
        const Vec2 pixels[] = {{0.f, 0.f},
                               {s.widthPx * 0.5f, s.heightPx * 0.5f},
                               {17.f, s.heightPx - 3.f},
                               {static_cast<float>(s.widthPx), static_cast<float>(s.heightPx)}};
        for (Vec2 px : pixels)
        {
            const Vec2 back = camera.WorldToScreen(camera.ScreenToWorld(px));
            EXPECT_NEAR(back.x, px.x, 1e-2f);
            EXPECT_NEAR(back.y, px.y, 1e-2f);
        }
        // The reverse trip starts in world units, hence the tighter tolerance: on a screen 1080
        // pixels high with size 5 there are 108 pixels per unit, so 1e-4 units is about 0.01
        // pixels.
        const Vec2 world{s.position.x + 1.3f, s.position.y - 0.7f};
        const Vec2 again = camera.ScreenToWorld(camera.WorldToScreen(world));
        EXPECT_NEAR(again.x, world.x, 1e-4f);
        EXPECT_NEAR(again.y, world.y, 1e-4f);
    }
}

TEST(Camera, ViewKeepsHeightAndWidensWithAspect)
{
    for (const ScreenCase& s : SCREENS)
    {
        SCOPED_TRACE(s.name);
        Camera camera;
        camera.SetScreenSizePx(s.widthPx, s.heightPx);
        camera.SetOrthographicSize(s.orthographicSize);
        camera.SetPosition(s.position);
        // The cast comes before the division; in integers 1024 / 768 would give 1 instead of
        // 1.333.
        const float aspect = static_cast<float>(s.widthPx) / s.heightPx;
        EXPECT_FLOAT_EQ(camera.ViewHeight(), 2.f * s.orthographicSize);
        EXPECT_NEAR(camera.ViewWidth(), 2.f * s.orthographicSize * aspect, 1e-4f);

        // The corners of the screen are the corners of the view bounds: top-left pixel is (min x, max y).
        const engine::WorldRect bounds = camera.ViewBounds();
        const Vec2 topLeft = camera.ScreenToWorld({0.f, 0.f});
        const Vec2 bottomRight = camera.ScreenToWorld({float(s.widthPx), float(s.heightPx)});
        EXPECT_NEAR(topLeft.x, bounds.min.x, 1e-3f);
        EXPECT_NEAR(topLeft.y, bounds.max.y, 1e-3f);
        EXPECT_NEAR(bottomRight.x, bounds.max.x, 1e-3f);
        EXPECT_NEAR(bottomRight.y, bounds.min.y, 1e-3f);
        EXPECT_NEAR(bounds.Center().x, s.position.x, 1e-4f);
        EXPECT_NEAR(bounds.Center().y, s.position.y, 1e-4f);
    }
}

TEST(Camera, ScreenYGrowsDownwardWhileWorldYGrowsUpward)
{
    Camera camera;
    camera.SetScreenSizePx(800, 600);
    camera.SetOrthographicSize(3.f); // 100 pixels per unit
    // The camera sits at the origin, which is pixel (400, 300). One unit right adds 100 to x, and
    // one unit up takes 100 from y, giving (500, 200).
    const Vec2 above = camera.WorldToScreen({1.f, 1.f});
    EXPECT_FLOAT_EQ(above.x, 500.f);
    EXPECT_FLOAT_EQ(above.y, 200.f);
    EXPECT_FLOAT_EQ(camera.PixelsPerUnit(), 100.f);
}

TEST(Camera, MainPointerIsClearedOnlyWhenThatCameraIsDestroyed)
{
    {
        Camera camera;
        camera.MakeMain();
        {
            Camera other; // destroying a camera that is not main leaves main alone
        }
        EXPECT_EQ(Camera::main, &camera);
    }
    EXPECT_EQ(Camera::main, nullptr);
}
