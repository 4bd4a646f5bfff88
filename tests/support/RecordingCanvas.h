#pragma once

#include "platform/draw/Canvas.h"

#include <string>
#include <vector>

namespace engine
{

/// A canvas that draws nothing and remembers every call: what tests (and the headless simulator)
/// look at instead of pixels. Points are kept in the space they were given in.
class RecordingCanvas final : public Canvas
{
public:
    enum class Kind
    {
        STROKE,
        POLYLINE,
        DISC,
        RING,
        POLYGON,
        RECT,
        ROUNDED_RECT,
        GRADIENT_RECT,
        TEXT,
    };

    struct Command
    {
        Kind kind;
        DrawSpace space;
        std::vector<Vec2>
            points;       // the stroke's ends, the centre, the rectangle's corners, the polygon, the anchor
        float size = 0.f; // width or radius
        Color color;
        std::string text; // TEXT only
    };

    RecordingCanvas(int widthPx = 1280, int heightPx = 720, float uiScale = 1.f);

    const std::vector<Command>& Commands() const { return commands; }
    void Clear() { commands.clear(); }

    void SetSpace(DrawSpace s) override { space = s; }
    DrawSpace Space() const override { return space; }
    void SetCamera(const Camera* c) override { camera = c; }
    float UiScale() const override { return uiScale; }
    int TargetWidthPx() const override { return widthPx; }
    int TargetHeightPx() const override { return heightPx; }
    void SetClip(Vec2, Vec2) override {}
    void ClearClip() override {}
    void DrawStroke(Vec2 a, Vec2 b, float width, Color color) override;
    void DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed) override;
    void FillDisc(Vec2 center, float radius, Color color) override;
    void DrawRing(Vec2 center, float radius, float width, Color color) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillRect(Vec2 a, Vec2 b, Color color) override;
    void FillRoundedRect(Vec2 a, Vec2 b, float cornerRadius, Color color) override;
    void FillGradientRect(Vec2 a, Vec2 b, Color from, Color to, GradientDirection direction) override;
    void DrawText(std::string_view text, Vec2 position, const TextStyle& style) override;
    /// A fixed-width estimate: 0.55 of the size per character, one size per line.
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;

private:
    std::vector<Command> commands;
    DrawSpace space = DrawSpace::SCREEN;
    const Camera* camera = nullptr;
    int widthPx;
    int heightPx;
    float uiScale;
};

} // namespace engine
