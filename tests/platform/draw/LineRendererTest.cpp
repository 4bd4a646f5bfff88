/*
 * Sets up lines through their fields and reads back the commands that a full draw pass records. A
 * line with the same width and colour at both ends is drawn as one polyline, while one that varies
 * is split into a stroke per segment. Points are world positions unless useWorldSpace is off, when
 * the object's transform applies to them.
 */
#include "platform/draw/LineRenderer.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace
{
using LineRendererTest = EngineTest;
using Kind = RecordingCanvas::Kind;

LineRenderer* MakeLine(std::vector<Vec3> points)
{
    auto* line = GameObject::Create("PullBack")->AddComponent<LineRenderer>();
    line->SetPositions(points);
    return line;
}
} // namespace

TEST_F(LineRendererTest, EvenLineIsOnePolylineInTheWorld)
{
    LineRenderer* line = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    line->startWidth = line->endWidth = 0.05f;
    line->startColor = line->endColor = {1.f, 0.9f, 0.6f, 1.f};
    RecordingCanvas canvas;
    DrawSystem::DrawAll(canvas);
    ASSERT_EQ(canvas.Commands().size(), 1u);
    const auto& c = canvas.Commands()[0];
    EXPECT_EQ(c.kind, Kind::POLYLINE);
    EXPECT_EQ(c.space, DrawSpace::WORLD);
    EXPECT_EQ(c.points, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 2}}));
    EXPECT_EQ(c.size, 0.05f);

    // Closing the loop appends the first point again at the end of the same polyline.
    line->isLoop = true;
    canvas.Clear();
    DrawSystem::DrawAll(canvas);
    EXPECT_EQ(canvas.Commands()[0].points.back(), (Vec2{0, 0})) << "a loop closes on the first point";
}

TEST_F(LineRendererTest, WidthAndColourChangeWithDistanceAlongTheLine)
{
    // Segments of length 1 and 3: their middles lie at 1/8 and 5/8 of the way.
    LineRenderer* line = MakeLine({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    line->startWidth = 0.8f;
    line->endWidth = 0.f;
    line->startColor = {1, 1, 1, 1};
    line->endColor = {1, 1, 1, 0};
    RecordingCanvas canvas;
    DrawSystem::DrawAll(canvas);
    const auto& commands = canvas.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::STROKE);
    // Each stroke takes its values at its middle, measured by length and not by point index. Width
    // is 0.8 x (1 - 1/8) = 0.7 for the first and 0.8 x (1 - 5/8) = 0.3 for the second, whose alpha
    // is 1 - 5/8 = 0.375.
    EXPECT_NEAR(commands[0].size, 0.7f, 1e-5f);
    EXPECT_NEAR(commands[1].size, 0.3f, 1e-5f);
    EXPECT_NEAR(commands[1].color.a, 0.375f, 1e-5f);
}

TEST_F(LineRendererTest, LocalPointsMoveWithTheObjectAndShortLinesDrawNothing)
{
    LineRenderer* line = MakeLine({{0, 0, 0}, {1, 0, 0}});
    line->useWorldSpace = false;
    line->Object().GetTransform().SetPosition({5.f, -3.f, 0.f});
    line->Object().GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    RecordingCanvas canvas;
    DrawSystem::DrawAll(canvas);
    ASSERT_EQ(canvas.Commands().size(), 1u);
    // Scale applies before position: the second point goes from x = 1 to 2, then to 7.
    EXPECT_EQ(canvas.Commands()[0].points, (std::vector<Vec2>{{5.f, -3.f}, {7.f, -3.f}}));

    // A single point has no segment to draw, so no command is recorded at all.
    line->SetPositionCount(1);
    canvas.Clear();
    DrawSystem::DrawAll(canvas);
    EXPECT_TRUE(canvas.Commands().empty());
    // A negative count is taken as zero.
    line->SetPositionCount(-4);
    EXPECT_EQ(line->PositionCount(), 0);
}
