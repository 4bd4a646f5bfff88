/*
 * Draws shapes, meshes and textures into a 320 by 240 offscreen surface, reads the frame back and
 * probes single pixels. A test begins a frame, submits its drawing, takes the pixels with Frame()
 * and compares them by IsNear with the expected colour; draw call counts are read after EndFrame.
 * Coordinates are screen pixels with y running down until a test switches to WORLD, where y runs
 * up and the fixture's camera shows 40 pixels per unit. Probes keep a few pixels away from shape
 * edges, because edges are feathered. The last test counts allocations instead of looking at
 * pixels.
 */
#include "platform/sdl/Renderer2D.h"

#include "AllocationCounter.h"
#include "OffscreenFixture.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::Color;
using engine::DrawSpace;
using engine::Vec2;
using engine::Vec3;

namespace
{

// Opaque on purpose: IsNear compares alpha as well, so the pixels read back must have alpha 1 too.
constexpr Color BACKGROUND = {0.f, 0.f, 0.f, 1.f};
constexpr Color RED = {1.f, 0.f, 0.f, 1.f};
constexpr Color GREEN = {0.f, 1.f, 0.f, 1.f};
constexpr Color BLUE = {0.f, 0.f, 1.f, 1.f};

} // namespace

using Renderer2DShapes = OffscreenTest;

TEST_F(Renderer2DShapes, DiscDrawnInTheWorldLandsWhereTheCameraSays)
{
    // The last case moves the camera: the disc is (-1.5, 1) from it, so it lands at 160 - 60 = 100
    // and 120 - 40 = 80.
    const struct
    {
        Vec3 cameraPosition;
        Vec2 worldCenter;
    } cases[] = {
        {{0.f, 0.f}, {0.f, 0.f}},
        {{0.f, 0.f}, {2.f, 1.f}},
        {{10.f, -3.f}, {8.5f, -2.f}},
    };
    for (const auto& c : cases)
    {
        camera.SetPosition(c.cameraPosition);
        renderer->BeginFrame(BACKGROUND);
        renderer->SetSpace(DrawSpace::WORLD);
        renderer->FillDisc(c.worldCenter, 0.25f, GREEN); // 10 pixels
        const engine::Image image = Frame();
        renderer->EndFrame();

        // The expected place comes from the camera's own mapping, so the test fails if the
        // renderer and the camera disagree.
        const Vec2 px = camera.WorldToScreen(c.worldCenter);
        const int x = static_cast<int>(px.x);
        const int y = static_cast<int>(px.y);
        EXPECT_TRUE(IsNear(image.At(x, y), GREEN)) << image.At(x, y);
        // With a radius of 10 pixels, 7 is well inside and 13 well outside, which leaves room for
        // the soft edge and for rounding the centre to whole pixels.
        EXPECT_TRUE(IsNear(image.At(x + 7, y), GREEN));
        EXPECT_TRUE(IsNear(image.At(x, y - 7), GREEN));
        EXPECT_TRUE(IsNear(image.At(x + 13, y), BACKGROUND));
        EXPECT_TRUE(IsNear(image.At(x, y + 13), BACKGROUND));
    }
}

TEST_F(Renderer2DShapes, StrokeEndsAreRoundCaps)
{
    renderer->BeginFrame(BACKGROUND);
    renderer->DrawStroke({100.f, 100.f}, {200.f, 100.f}, 20.f, RED); // caps of radius 10
    const engine::Image image = Frame();
    EXPECT_TRUE(IsNear(image.At(150, 100), RED));
    // The stroke reaches 10 pixels to each side of y = 100, so 108 is inside and 112 outside.
    EXPECT_TRUE(IsNear(image.At(150, 108), RED));
    EXPECT_TRUE(IsNear(image.At(150, 112), BACKGROUND));
    // Just beyond each end, within the cap's radius: coloured.
    EXPECT_TRUE(IsNear(image.At(206, 100), RED)) << image.At(206, 100);
    EXPECT_TRUE(IsNear(image.At(93, 100), RED)) << image.At(93, 100);
    // Beyond the radius, and in the corner a square cap would fill: background.
    EXPECT_TRUE(IsNear(image.At(212, 100), BACKGROUND));
    // This point is 8 right and 8 down from the end at (200, 100), about 11.3 away: past a round
    // cap of radius 10 but within a square one.
    EXPECT_TRUE(IsNear(image.At(208, 108), BACKGROUND)) << image.At(208, 108);
}

TEST_F(Renderer2DShapes, EdgesAreFeatheredOverAboutOnePixel)
{
    // The software renderer places vertices on a half-pixel grid, so probe around the edge rather
    // than at exact sub-pixel positions.
    renderer->BeginFrame(BACKGROUND);
    renderer->FillDisc({160.f, 120.f}, 40.3f, Color::White()); // right edge at x = 200.3
    // The right edge lies at x = 60, on a whole pixel, while the disc's edge falls between pixels;
    // both must come out soft.
    renderer->FillRect({20.f, 20.f}, {60.f, 60.f}, Color::White());
    const engine::Image image = Frame();
    struct EdgeRow
    {
        // Each row scans eight pixels starting about four before the edge: 196 to 203 for the
        // disc, 56 to 63 for the rectangle.
        const char* name;
        int fromX;
        int y;
    } rows[] = {{"disc", 196, 120}, {"rectangle", 56, 40}};
    for (const EdgeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        int partial = 0;
        for (int x = row.fromX; x < row.fromX + 8; ++x)
        {
            // White on black makes the red channel equal to the pixel's coverage.
            const float v = image.At(x, row.y).r;
            if (v > 0.05f && v < 0.95f)
                ++partial;
        }
        EXPECT_GE(partial, 1); // anti-aliased: some pixel is part-covered
        EXPECT_LE(partial, 2); // but the fringe is no wider than about a pixel
        // Two fixed points tell which side is which: three pixels or so inside must be full, and
        // two or more outside must be empty.
        EXPECT_GT(image.At(row.fromX + 1, row.y).r, 0.95f);
        EXPECT_LT(image.At(row.fromX + 6, row.y).r, 0.05f);
    }
}

TEST_F(Renderer2DShapes, BatchedShapesCoverEachOtherInSubmissionOrderInOneCall)
{
    // Shapes of different kinds are mixed here so that the order has to hold across kinds, not
    // just between two rectangles.
    renderer->BeginFrame(BACKGROUND);
    renderer->FillRect({50.f, 50.f}, {150.f, 150.f}, RED);
    renderer->FillDisc({100.f, 100.f}, 30.f, GREEN);
    renderer->DrawStroke({60.f, 100.f}, {140.f, 100.f}, 8.f, BLUE);
    renderer->FillRect({200.f, 50.f}, {260.f, 110.f}, BLUE);
    renderer->FillRect({230.f, 80.f}, {290.f, 140.f}, RED); // later: covers the blue corner
    const engine::Image image = Frame();
    renderer->EndFrame();
    EXPECT_TRUE(IsNear(image.At(55, 55), RED));
    // Twenty pixels above the disc's centre: inside its radius of 30, but clear of the stroke,
    // which reaches only 4 pixels from y = 100.
    EXPECT_TRUE(IsNear(image.At(100, 80), GREEN));
    EXPECT_TRUE(IsNear(image.At(100, 100), BLUE));
    // Inside both rectangles on the right, so the one submitted later must win.
    EXPECT_TRUE(IsNear(image.At(245, 95), RED));
    EXPECT_TRUE(IsNear(image.At(215, 60), BLUE));
    // Sorting by kind or colour would break the overlaps above, so a single call means the shapes
    // were batched in the order they came.
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
}

TEST_F(Renderer2DShapes, FilledShapesCoverWhatTheyShouldAndLeaveTheirHoles)
{
    struct Probe
    {
        int x;
        int y;
        // True expects RED at the point, false expects the untouched background.
        bool isInside;
    };
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the renderer is
        // passed in when the case runs.
        void (*draw)(engine::Renderer2D&);
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"concave L polygon",
         [](engine::Renderer2D& r)
         {
             // The upright bar spans x 40 to 80 and the foot y 160 to 200; (150, 100) lies in the
             // open corner between them and must stay empty.
             const Vec2 l[] = {{40, 40}, {80, 40}, {80, 160}, {200, 160}, {200, 200}, {40, 200}};
             r.FillPolygon(l, RED);
         },
         {{60, 100, true}, {150, 180, true}, {150, 100, false}, {190, 60, false}}},
        {"concave polygon wound the other way",
         [](engine::Renderer2D& r)
         {
             // The same six corners in reverse order: the fill must not depend on the winding.
             const Vec2 l[] = {{40, 200}, {200, 200}, {200, 160}, {80, 160}, {80, 40}, {40, 40}};
             r.FillPolygon(l, RED);
         },
         {{60, 100, true}, {150, 180, true}, {150, 100, false}}},
        {"star (concave)",
         [](engine::Renderer2D& r)
         {
             std::vector<Vec2> star;
             // Ten points 36 degrees apart alternate between radius 100 and 40, starting straight
             // up at (160, 20). Straight down is an inner point at (160, 160), so the probe at
             // (160, 210) is outside.
             for (int i = 0; i < 10; ++i)
             {
                 const float radius = i % 2 == 0 ? 100.f : 40.f;
                 const float angle = engine::PI * 0.2f * i - engine::PI * 0.5f;
                 star.push_back({160.f + radius * std::cos(angle), 120.f + radius * std::sin(angle)});
             }
             r.FillPolygon(star, RED);
         },
         {{160, 120, true}, {160, 30, true}, {160, 210, false}, {100, 60, false}}},
        {"ring",
         [](engine::Renderer2D& r) {
             // The probes lie 0, 50, 48 and 65 pixels from the centre; only the two close to the
             // radius of 50 are coloured.
             r.DrawRing({160.f, 120.f}, 50.f, 10.f, RED);
         },
         {{160, 120, false}, {210, 120, true}, {160, 72, true}, {225, 120, false}}},
        {"rounded rectangle",
         [](engine::Renderer2D& r) {
             // The top left corner's arc is centred at (80, 80). The point (53, 53) is about 38
             // away from it, more than the radius of 30, so it is cut off.
             r.FillRoundedRect({50.f, 50.f}, {250.f, 150.f}, 30.f, RED);
         },
         {{150, 100, true}, {52, 100, true}, {150, 52, true}, {53, 53, false}, {247, 147, false}}},
        {"closed polyline",
         [](engine::Renderer2D& r)
         {
             // The empty probe in the middle shows that a closed path is still an outline and not
             // a fill; (61, 61) checks the corner where the path starts.
             const Vec2 square[] = {{60, 60}, {260, 60}, {260, 180}, {60, 180}};
             r.DrawPolyline(square, 6.f, RED, true);
         },
         {{160, 60, true}, {260, 120, true}, {160, 120, false}, {61, 61, true}}},
        {"open polyline",
         [](engine::Renderer2D& r)
         {
             // The probes at (120, 42) and (200, 198) sit at the sharp turns, where a gap between
             // segments would show. The point (120, 200) lies between the legs and stays empty.
             const Vec2 zig[] = {{40, 200}, {120, 40}, {200, 200}, {280, 40}};
             r.DrawPolyline(zig, 8.f, RED);
         },
         {{80, 120, true}, {120, 42, true}, {200, 198, true}, {120, 200, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Beginning a frame clears the target, so no case sees the shape of the one before it.
        renderer->BeginFrame(BACKGROUND);
        c.draw(*renderer);
        const engine::Image image = Frame();
        renderer->EndFrame();
        for (const Probe& p : c.probes)
        {
            const Color got = image.At(p.x, p.y);
            EXPECT_TRUE(IsNear(got, p.isInside ? RED : BACKGROUND)) << p.x << "," << p.y << " " << got;
        }
    }
}

TEST_F(Renderer2DShapes, GradientsRunFromTheirFirstColourToTheirSecond)
{
    renderer->BeginFrame(BACKGROUND);
    // The blend runs over y 0 to 200, so row 100 is halfway and has about 0.5 of each colour.
    renderer->FillGradientRect({0.f, 0.f}, {100.f, 200.f}, RED, BLUE, engine::GradientDirection::VERTICAL);
    renderer->FillGradientRect({120.f, 0.f}, {320.f, 100.f}, RED, GREEN,
                               engine::GradientDirection::HORIZONTAL);
    const engine::Image image = Frame();
    EXPECT_GT(image.At(50, 1).r, 0.95f);
    EXPECT_GT(image.At(50, 198).b, 0.95f);
    EXPECT_NEAR(image.At(50, 100).r, 0.5f, 0.03f);
    EXPECT_GT(image.At(121, 50).r, 0.95f);
    // Column 318 is about 198 of the 200 pixels along the second gradient, so green is close to
    // 0.99.
    EXPECT_GT(image.At(318, 50).g, 0.95f);
}

TEST_F(Renderer2DShapes, TranslucentShapesBlendOverWhatIsBelow)
{
    renderer->BeginFrame(BACKGROUND);
    renderer->FillRect({0.f, 0.f}, {100.f, 100.f}, Color::White());
    // Black at alpha 0.5 over white leaves 1 * (1 - 0.5) = 0.5 in the channel that is read.
    renderer->FillRect({0.f, 0.f}, {100.f, 100.f}, {0.f, 0.f, 0.f, 0.5f});
    EXPECT_NEAR(Frame().At(50, 50).r, 0.5f, 0.02f);
}

TEST_F(Renderer2DShapes, ClipLimitsDrawingUntilClearedAndEndsWithTheFrame)
{
    renderer->BeginFrame(BACKGROUND);
    renderer->SetClip({100.f, 100.f}, {200.f, 150.f});
    renderer->FillRect({0.f, 0.f}, {320.f, 240.f}, RED);
    // Building a texture meanwhile neither is clipped nor loses the clip.
    engine::Texture texture = renderer->BuildTexture(4, 4,
                                                     [](engine::Renderer2D& r) {
                                                         // The rectangle goes one pixel past the 4 by 4
                                                         // texture on each side, so its soft edge falls
                                                         // outside the image.
                                                         r.FillRect({-1, -1}, {5, 5}, BLUE);
                                                     });
    // Stretched over the whole screen, yet blue may appear only inside the clip: that shows the
    // clip is back in force after the texture was built.
    renderer->DrawTexture(texture, {0.f, 0.f}, {320.f, 240.f});
    renderer->ClearClip();
    renderer->FillRect({0.f, 200.f}, {20.f, 220.f}, GREEN);
    engine::Image image = Frame();
    renderer->EndFrame();
    EXPECT_TRUE(IsNear(image.At(150, 125), BLUE, 0.03f)) << image.At(150, 125);
    EXPECT_TRUE(IsNear(image.At(50, 50), BACKGROUND));
    EXPECT_TRUE(IsNear(image.At(250, 125), BACKGROUND));
    // This spot is outside the old clip, so it is green only if ClearClip took effect.
    EXPECT_TRUE(IsNear(image.At(10, 210), GREEN));

    // Set between frames to check that BeginFrame drops it. The pixel probed below is far outside
    // these 10 by 10 pixels, so a clear that obeyed the clip would miss it.
    renderer->SetClip({0.f, 0.f}, {10.f, 10.f});
    renderer->BeginFrame(GREEN); // a new frame clears the whole target
    EXPECT_FALSE(renderer->HasClip());
    image = Frame();
    EXPECT_TRUE(IsNear(image.At(300, 200), GREEN));
}

TEST_F(Renderer2DShapes, BrokenInputDrawsNothingInsteadOfCrashing)
{
    // Logging is switched back on before the pixel checks, because a failed ASSERT leaves the test
    // at once and would otherwise keep later tests quiet.
    engine::SetLogQuiet(true);
    renderer->BeginFrame(BACKGROUND);
    const float nan = std::nanf("");
    renderer->FillDisc({nan, 10.f}, 5.f, RED);
    renderer->FillDisc({10.f, 10.f}, -5.f, RED);
    renderer->DrawStroke({10.f, 10.f}, {INFINITY, 10.f}, 4.f, RED);
    // Three points on one line enclose no area, so there is nothing to fill.
    const Vec2 degenerate[] = {{10, 10}, {20, 20}, {30, 30}};
    renderer->FillPolygon(degenerate, RED);
    renderer->DrawPolyline({}, 3.f, RED);
    const engine::MeshVertex mesh[] = {{{0, 0}, {}, RED}, {{50, 0}, {}, RED}, {{0, 50}, {}, RED}};
    // Index 7 points past the three vertices; drawing it would read outside the array.
    const int badIndices[] = {0, 1, 7};
    renderer->DrawMesh(nullptr, mesh, badIndices);
    // Here the indices are fine and one vertex is not a number, so checking the index range alone
    // would not catch it.
    const engine::MeshVertex brokenMesh[] = {{{0, 0}, {}, RED}, {{nan, 0}, {}, RED}, {{0, 50}, {}, RED}};
    const int goodIndices[] = {0, 1, 2};
    renderer->DrawMesh(nullptr, brokenMesh, goodIndices);
    const engine::Image image = Frame();
    renderer->EndFrame();
    engine::SetLogQuiet(false);
    // Looks at one pixel in four along each axis, 4,800 in all, and stops at the first that is not
    // background.
    for (int y = 0; y < HEIGHT_PX; y += 4)
        for (int x = 0; x < WIDTH_PX; x += 4)
            ASSERT_TRUE(IsNear(image.At(x, y), BACKGROUND)) << x << "," << y;
}

TEST_F(Renderer2DShapes, MeshAndPixelWideWorldShapesScaleWithTheCamera)
{
    renderer->BeginFrame(BACKGROUND);
    renderer->SetSpace(DrawSpace::WORLD);
    // On screen the corners are (120, 160), (200, 160) and (160, 80), so both green probes on x =
    // 160 are inside.
    const engine::MeshVertex triangle[] = {
        {{-1.f, -1.f}, {}, GREEN}, {{1.f, -1.f}, {}, GREEN}, {{0.f, 1.f}, {}, GREEN}};
    const int indices[] = {0, 1, 2};
    // A null texture draws the mesh in its vertex colours alone.
    renderer->DrawMesh(nullptr, triangle, indices);
    renderer->DrawStroke({-3.f, 2.f}, {3.f, 2.f}, 0.5f, RED); // 20 pixels wide, at y = 40
    const engine::Image image = Frame();
    EXPECT_TRUE(IsNear(image.At(160, 150), GREEN));
    EXPECT_TRUE(IsNear(image.At(160, 100), GREEN));
    EXPECT_TRUE(IsNear(image.At(160, 40), RED));
    // Half the stroke's width is 10 pixels around y = 40, so 48 is still red and 53 is not.
    EXPECT_TRUE(IsNear(image.At(160, 48), RED));
    EXPECT_TRUE(IsNear(image.At(160, 53), BACKGROUND));
}

using Renderer2DTextures = OffscreenTest;

TEST_F(Renderer2DTextures, VectorTextureKeepsItsColoursAndIsUprightInBothSpaces)
{
    engine::Texture texture =
        renderer->BuildTexture(40, 40,
                               [](engine::Renderer2D& r)
                               {
                                   r.FillRect({0.f, 0.f}, {40.f, 20.f}, RED);   // top half
                                   r.FillRect({0.f, 20.f}, {40.f, 40.f}, BLUE); // bottom half
                                   // Straddles the seam between the halves, so the disc blends
                                   // with both colours inside the texture before it is drawn to
                                   // the screen.
                                   r.FillDisc({20.f, 20.f}, 6.f, {0.f, 1.f, 0.f, 0.5f});
                               });
    ASSERT_TRUE(texture.IsValid());
    EXPECT_EQ(texture.WidthPx(), 40);

    renderer->BeginFrame(BACKGROUND);
    renderer->DrawTexture(texture, {10.f, 10.f}, {50.f, 50.f});
    // The second copy is drawn with y running up. If the image were not turned to match, red and
    // blue would swap places there.
    renderer->SetSpace(DrawSpace::WORLD);
    renderer->DrawTexture(texture, {1.f, -1.f}, {2.f, 0.f}); // pixels 200..240 x 120..160
    const engine::Image image = Frame();
    EXPECT_TRUE(IsNear(image.At(30, 15), RED, 0.03f)) << image.At(30, 15);
    EXPECT_TRUE(IsNear(image.At(30, 45), BLUE, 0.03f)) << image.At(30, 45);
    EXPECT_TRUE(IsNear(image.At(220, 125), RED, 0.03f)) << image.At(220, 125);
    EXPECT_TRUE(IsNear(image.At(220, 155), BLUE, 0.03f)) << image.At(220, 155);
    // The half-transparent disc keeps its own colour over the halves (no dark fringe from coverage).
    const Color middle = image.At(30, 32);
    // This pixel is (20, 22) in the texture: in the blue half and inside the disc, so it is half
    // green and half blue.
    EXPECT_NEAR(middle.g, 0.5f, 0.05f) << middle;
    EXPECT_NEAR(middle.b, 0.5f, 0.05f) << middle;
}

TEST_F(Renderer2DTextures, TextureQuadsFollowTheirCornersAndUvRect)
{
    // Full bleed (past the texture's edges) so that no edge fringe lands inside the image.
    engine::Texture texture = renderer->BuildTexture(8, 8,
                                                     [](engine::Renderer2D& r)
                                                     {
                                                         r.FillRect({-1.f, -1.f}, {9.f, 4.f}, RED);
                                                         r.FillRect({-1.f, 4.f}, {9.f, 9.f}, BLUE);
                                                     });
    renderer->BeginFrame(BACKGROUND);
    // Turned a quarter: the image's top edge runs down the right side.
    renderer->DrawTextureQuad(
        texture, {Vec2{140.f, 100.f}, Vec2{140.f, 140.f}, Vec2{100.f, 140.f}, Vec2{100.f, 100.f}});
    // Only the lower half of the image, stretched over the whole rectangle.
    engine::UvRect lowerHalf;
    // Row 4 of 8 is where blue begins, and that is v = 0.5; the maximum keeps its default.
    lowerHalf.min = {0.f, 0.5f};
    renderer->DrawTexture(texture, {200.f, 100.f}, {240.f, 140.f}, Color::White(), lowerHalf);
    // A tint multiplies the image.
    renderer->DrawTexture(texture, {20.f, 100.f}, {60.f, 140.f}, {1.f, 1.f, 1.f, 0.5f});
    const engine::Image image = Frame();
    // The quad's corners are given in the order top left, top right, bottom right, bottom left of
    // the image. The first two have x = 140, so red shows on the right and blue on the left.
    EXPECT_TRUE(IsNear(image.At(135, 120), RED, 0.03f)) << image.At(135, 120);
    EXPECT_TRUE(IsNear(image.At(105, 120), BLUE, 0.03f)) << image.At(105, 120);
    // Four pixels below the top edge: with the whole image shown this would be red.
    EXPECT_TRUE(IsNear(image.At(220, 104), BLUE, 0.03f)) << image.At(220, 104);
    EXPECT_TRUE(IsNear(image.At(220, 136), BLUE, 0.03f)) << image.At(220, 136);
    // The tint's alpha of 0.5 lets half of the black background through, so opaque red reads as
    // 0.5.
    EXPECT_NEAR(image.At(40, 104).r, 0.5f, 0.03f);
}

TEST_F(Renderer2DTextures, ChangingTextureStartsANewBatch)
{
    engine::Texture a = renderer->BuildTexture(4, 4,
                                               [](engine::Renderer2D& r) {
                                                   r.FillRect({0, 0}, {4, 4}, RED);
                                               });
    engine::Texture b = renderer->BuildTexture(4, 4,
                                               [](engine::Renderer2D& r) {
                                                   r.FillRect({0, 0}, {4, 4}, BLUE);
                                               });
    renderer->BeginFrame(BACKGROUND);
    for (int i = 0; i < 50; ++i)
        renderer->FillDisc({float(i * 6), 10.f}, 3.f, GREEN);
    renderer->DrawTexture(a, {0, 50}, {20, 70});
    renderer->DrawTexture(a, {30, 50}, {50, 70});
    renderer->DrawTexture(b, {60, 50}, {80, 70});
    renderer->FillDisc({100.f, 60.f}, 3.f, GREEN);
    const engine::Image image = Frame();
    renderer->EndFrame();
    // Only neighbours in the order can share a call. The last disc cannot join the first fifty,
    // since that would move it ahead of the textures.
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 4); // discs, a twice, b, disc
    EXPECT_TRUE(IsNear(image.At(40, 60), RED));
    EXPECT_TRUE(IsNear(image.At(70, 60), BLUE));
}

using Renderer2DAllocation = OffscreenTest;

TEST_F(Renderer2DAllocation, WarmFramesOfShapesAllocateNothing)
{
    // Captures by reference and is called directly, so the lambda adds no allocation of its own to
    // the count.
    auto drawFrame = [&]
    {
        renderer->BeginFrame(BACKGROUND);
        renderer->SetSpace(DrawSpace::WORLD);
        for (int i = 0; i < 200; ++i)
        {
            // Runs from -3 to 2.97, which spreads 200 strokes and 200 discs over the view.
            const float x = -3.f + 0.03f * i;
            renderer->DrawStroke({x, -1.f}, {x + 0.5f, 1.f}, 0.05f, RED);
            renderer->FillDisc({x, 0.5f}, 0.1f, GREEN);
        }
        // The point (0.5, 0.2) makes a notch, so filling a concave polygon is part of what must
        // not allocate.
        const Vec2 l[] = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.2f}, {0, 1}};
        renderer->FillPolygon(l, BLUE);
        renderer->DrawRing({0.f, 0.f}, 1.f, 0.1f, BLUE);
        renderer->SetSpace(DrawSpace::SCREEN);
        renderer->FillRoundedRect({10, 10}, {100, 50}, renderer->Px(8.f), BLUE);
        renderer->EndFrame();
    };
    // One frame before counting lets the buffers grow to the size this drawing needs; allocations
    // made here are allowed.
    drawFrame();
    alloc_counter::Start();
    // The frames repeat the same drawing, so nothing has a reason to grow further, and one
    // allocation in any of them fails the test.
    for (int i = 0; i < 3; ++i)
        drawFrame();
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}
