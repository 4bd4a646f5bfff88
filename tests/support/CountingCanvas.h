#pragma once

#include "platform/draw/Canvas.h"

namespace engine
{

/// A canvas that draws nothing and only counts the calls it gets, allocating nothing: what the
/// allocation checks and benchmarks draw on, so the numbers are the drawing code's own cost.
/// (RecordingCanvas keeps every call instead, for tests that look at what was drawn.)
class CountingCanvas final : public Canvas
{
public:
    explicit CountingCanvas(int widthPx = 1280, int heightPx = 720) : widthPx(widthPx), heightPx(heightPx) {}

    /// Shape and text calls since construction or the last Reset.
    long Calls() const { return calls; }
    void Reset() { calls = 0; }

    void SetSpace(DrawSpace s) override { space = s; }
    DrawSpace Space() const override { return space; }
    void SetCamera(const Camera*) override {}
    float UiScale() const override { return 1.f; }
    int TargetWidthPx() const override { return widthPx; }
    int TargetHeightPx() const override { return heightPx; }
    void SetClip(Vec2, Vec2) override {}
    void ClearClip() override {}
    void DrawStroke(Vec2, Vec2, float, Color) override { ++calls; }
    void DrawPolyline(std::span<const Vec2>, float, Color, bool) override { ++calls; }
    void FillDisc(Vec2, float, Color) override { ++calls; }
    void DrawRing(Vec2, float, float, Color) override { ++calls; }
    void FillPolygon(std::span<const Vec2> points, Color) override { calls += points.empty() ? 0 : 1; }
    void FillRect(Vec2, Vec2, Color) override { ++calls; }
    void FillRoundedRect(Vec2, Vec2, float, Color) override { ++calls; }
    void FillGradientRect(Vec2, Vec2, Color, Color, GradientDirection) override { ++calls; }
    void DrawText(std::string_view, Vec2, const TextStyle&) override { ++calls; }
    /// A fixed-width estimate: 0.55 of the size per character, one line.
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override
    {
        return {0.55f * style.sizePx * static_cast<float>(text.size()), style.sizePx};
    }

private:
    long calls = 0;
    DrawSpace space = DrawSpace::WORLD;
    int widthPx;
    int heightPx;
};

} // namespace engine
