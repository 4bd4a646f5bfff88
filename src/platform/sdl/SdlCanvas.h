#pragma once

#include "platform/draw/Canvas.h"

namespace engine
{

class Renderer2D;
class TextRenderer;

/// The Canvas of a window or offscreen surface: shapes through Renderer2D, text through TextRenderer.
/// Both must outlive it.
class SdlCanvas final : public Canvas
{
public:
    SdlCanvas(Renderer2D& renderer, TextRenderer& text);

    void SetSpace(DrawSpace space) override;
    DrawSpace Space() const override;
    void SetCamera(const Camera* camera) override;
    float UiScale() const override;
    int TargetWidthPx() const override;
    int TargetHeightPx() const override;
    void SetClip(Vec2 cornerA, Vec2 cornerB) override;
    void ClearClip() override;
    void DrawStroke(Vec2 a, Vec2 b, float width, Color color) override;
    void DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed) override;
    void FillDisc(Vec2 center, float radius, Color color) override;
    void DrawRing(Vec2 center, float radius, float width, Color color) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillRect(Vec2 cornerA, Vec2 cornerB, Color color) override;
    void FillRoundedRect(Vec2 cornerA, Vec2 cornerB, float cornerRadius, Color color) override;
    void FillGradientRect(Vec2 cornerA, Vec2 cornerB, Color from, Color to,
                          GradientDirection direction) override;
    void DrawText(std::string_view text, Vec2 position, const TextStyle& style) override;
    Vec2 MeasureText(std::string_view text, const TextStyle& style) override;

private:
    Renderer2D& renderer;
    TextRenderer& text;
};

} // namespace engine
