/*
 * Turns each drawing call into one command appended to a list, in call order, stamped with the
 * drawing space current at that moment, so a test can inspect what would have been drawn. All
 * kinds share one record, whose size holds a stroke width, a radius, a corner radius or a text
 * size, and 0 for polygons and plain or gradient rectangles. Arguments without a field are
 * dropped: the closed flag, a ring's width, a gradient's second colour and direction. Measuring
 * text records nothing.
 */
#include "RecordingCanvas.h"

#include <algorithm>

namespace engine
{

RecordingCanvas::RecordingCanvas(int w, int h, float scale) : widthPx(w), heightPx(h), uiScale(scale) {}

void RecordingCanvas::DrawStroke(Vec2 a, Vec2 b, float width, Color color)
{
    commands.push_back({Kind::STROKE, space, {a, b}, width, color, {}});
}
void RecordingCanvas::DrawPolyline(std::span<const Vec2> points, float width, Color color, bool)
{
    commands.push_back({Kind::POLYLINE, space, {points.begin(), points.end()}, width, color, {}});
}
void RecordingCanvas::FillDisc(Vec2 center, float radius, Color color)
{
    commands.push_back({Kind::DISC, space, {center}, radius, color, {}});
}
void RecordingCanvas::DrawRing(Vec2 center, float radius, float, Color color)
{
    commands.push_back({Kind::RING, space, {center}, radius, color, {}});
}
void RecordingCanvas::FillPolygon(std::span<const Vec2> points, Color color)
{
    commands.push_back({Kind::POLYGON, space, {points.begin(), points.end()}, 0.f, color, {}});
}
void RecordingCanvas::FillRect(Vec2 a, Vec2 b, Color color)
{
    commands.push_back({Kind::RECT, space, {a, b}, 0.f, color, {}});
}
void RecordingCanvas::FillRoundedRect(Vec2 a, Vec2 b, float cornerRadius, Color color)
{
    commands.push_back({Kind::ROUNDED_RECT, space, {a, b}, cornerRadius, color, {}});
}
void RecordingCanvas::FillGradientRect(Vec2 a, Vec2 b, Color from, Color, GradientDirection)
{
    commands.push_back({Kind::GRADIENT_RECT, space, {a, b}, 0.f, from, {}});
}
void RecordingCanvas::DrawText(std::string_view text, Vec2 position, const TextStyle& style)
{
    commands.push_back({Kind::TEXT, space, {position}, style.sizePx, style.color, std::string(text)});
}
Vec2 RecordingCanvas::MeasureText(std::string_view text, const TextStyle& style)
{
    // Starting at one line makes empty text 0 wide but still one line high.
    std::size_t longest = 0, current = 0, lines = 1;
    for (char c : text)
    {
        if (c == '\n')
        {
            ++lines;
            current = 0;
            continue;
        }
        // Keeps the longest line: "ab\nabcd" at size 10 gives 4 characters and 2 lines, so 22 by
        // 20.
        longest = std::max(longest, ++current);
    }
    return {0.55f * style.sizePx * static_cast<float>(longest), style.sizePx * static_cast<float>(lines)};
}

} // namespace engine
