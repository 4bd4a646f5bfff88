#include "platform/sdl/SdlCanvas.h"

#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/TextRenderer.h"

namespace engine
{

SdlCanvas::SdlCanvas(Renderer2D& r, TextRenderer& t) : renderer(r), text(t) {}

void SdlCanvas::SetSpace(DrawSpace space)
{
    renderer.SetSpace(space);
}
DrawSpace SdlCanvas::Space() const
{
    return renderer.Space();
}
void SdlCanvas::SetCamera(const Camera* camera)
{
    renderer.SetCamera(camera);
}
float SdlCanvas::UiScale() const
{
    return renderer.UiScale();
}
int SdlCanvas::TargetWidthPx() const
{
    return renderer.TargetWidthPx();
}
int SdlCanvas::TargetHeightPx() const
{
    return renderer.TargetHeightPx();
}
void SdlCanvas::SetClip(Vec2 a, Vec2 b)
{
    renderer.SetClip(a, b);
}
void SdlCanvas::ClearClip()
{
    renderer.ClearClip();
}
void SdlCanvas::DrawStroke(Vec2 a, Vec2 b, float width, Color color)
{
    renderer.DrawStroke(a, b, width, color);
}
void SdlCanvas::DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed)
{
    renderer.DrawPolyline(points, width, color, isClosed);
}
void SdlCanvas::FillDisc(Vec2 center, float radius, Color color)
{
    renderer.FillDisc(center, radius, color);
}
void SdlCanvas::DrawRing(Vec2 center, float radius, float width, Color color)
{
    renderer.DrawRing(center, radius, width, color);
}
void SdlCanvas::FillPolygon(std::span<const Vec2> points, Color color)
{
    renderer.FillPolygon(points, color);
}
void SdlCanvas::FillRect(Vec2 a, Vec2 b, Color color)
{
    renderer.FillRect(a, b, color);
}
void SdlCanvas::FillRoundedRect(Vec2 a, Vec2 b, float cornerRadius, Color color)
{
    renderer.FillRoundedRect(a, b, cornerRadius, color);
}
void SdlCanvas::FillGradientRect(Vec2 a, Vec2 b, Color from, Color to, GradientDirection direction)
{
    renderer.FillGradientRect(a, b, from, to, direction);
}
void SdlCanvas::DrawText(std::string_view s, Vec2 position, const TextStyle& style)
{
    text.DrawText(s, position, style);
}
Vec2 SdlCanvas::MeasureText(std::string_view s, const TextStyle& style)
{
    return text.MeasureText(s, style);
}

} // namespace engine
