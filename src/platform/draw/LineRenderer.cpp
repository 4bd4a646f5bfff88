/*
 * Holds a list of points and strokes them as one line. Draw converts them to world-space x and y
 * in a scratch list, then takes one of two routes: a single polyline when width and colour are
 * constant, or a separate stroke per segment when either changes.
 */
#include "platform/draw/LineRenderer.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace engine
{

void LineRenderer::SetPositionCount(int count)
{
    // Clamped before the cast, since a negative count would turn into a huge unsigned size.
    positions.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vec3 position)
{
    TORVANE_ASSERT(index >= 0 && index < PositionCount(), "line point index out of range");
    positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const
{
    TORVANE_ASSERT(index >= 0 && index < PositionCount(), "line point index out of range");
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> points)
{
    positions.assign(points.begin(), points.end());
}

void LineRenderer::Draw(Canvas& canvas)
{
    const std::size_t n = positions.size();
    if (n < 2)
        return;
    // One extra place for the point that closes a loop.
    if (scratch.capacity() < n + 1)
        scratch.reserve(n + 1);
    scratch.clear();
    const Transform& t = ObjectTransform();
    for (const Vec3& p : positions)
        scratch.push_back(useWorldSpace ? p.XY() : t.TransformPoint(p).XY());
    if (isLoop)
        scratch.push_back(scratch.front());

    if (startWidth == endWidth && startColor == endColor)
    {
        if (startWidth > 0.f)
            canvas.DrawPolyline(scratch, startWidth, startColor, false);
        return;
    }
    // Width and colour follow the distance along the line, taken at each segment's middle.
    float total = 0.f;
    for (std::size_t i = 1; i < scratch.size(); ++i)
        total += (scratch[i] - scratch[i - 1]).Length();
    float walked = 0.f;
    for (std::size_t i = 1; i < scratch.size(); ++i)
    {
        const float length = (scratch[i] - scratch[i - 1]).Length();
        // Segments of length 1 and 3 get 0.5 / 4 = 0.125 and 2.5 / 4 = 0.625. When all points
        // coincide, the segment's number stands in for distance.
        const float f = total > 0.f ? (walked + length * 0.5f) / total
                                    : (static_cast<float>(i) - 0.5f) / static_cast<float>(scratch.size() - 1);
        walked += length;
        const float width = Lerp(startWidth, endWidth, f);
        if (width > 0.f)
            canvas.DrawStroke(scratch[i - 1], scratch[i], width, Lerp(startColor, endColor, f));
    }
}

} // namespace engine
