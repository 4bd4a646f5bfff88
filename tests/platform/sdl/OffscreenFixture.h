#pragma once

#include "platform/draw/Camera.h"
#include "platform/sdl/Image.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// An offscreen surface with a renderer and a camera, for tests that draw and then look at pixels.
class OffscreenTest : public ::testing::Test
{
protected:
    static constexpr int WIDTH_PX = 320;
    static constexpr int HEIGHT_PX = 240;

    void SetUp() override
    {
        std::string error;
        window = engine::Window::OpenOffscreen(WIDTH_PX, HEIGHT_PX, error);
        ASSERT_NE(window, nullptr) << error;
        renderer = std::make_unique<engine::Renderer2D>(*window);
        camera.SetScreenSizePx(WIDTH_PX, HEIGHT_PX);
        camera.SetOrthographicSize(3.f); // 40 pixels per world unit
        renderer->SetCamera(&camera);
    }

    void TearDown() override
    {
        renderer.reset();
        window.reset();
    }

    // The finished frame's pixels.
    engine::Image Frame()
    {
        engine::Image image;
        EXPECT_TRUE(renderer->ReadPixels(image));
        return image;
    }

    static bool IsNear(engine::Color a, engine::Color b, float tolerance = 0.02f)
    {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
               std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer2D> renderer;
    engine::Camera camera;
};

namespace engine
{

// Lets failed pixel checks print the colour they found.
inline std::ostream& operator<<(std::ostream& out, const Color& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

} // namespace engine
