#pragma once

#include "platform/draw/Drawable.h"

#include <span>
#include <vector>

namespace engine
{

/// A polyline drawn in the world: points joined by round-capped strokes, with a width and colour that
/// may change from the first point to the last (by distance along the line). The archer's pull-back
/// line is one. Points are world units, or with `useWorldSpace` false, in the object's local space
/// (moving with it). Only x and y are drawn; z is ignored. Drawing allocates nothing; changing the
/// point count allocates only when it grows past what it held before.
class LineRenderer final : public DrawableOf<LineRenderer>
{
public:
    // template state
    float startWidth = 0.1f; ///< world units at the first point (> 0 to be seen)
    float endWidth = 0.1f;   ///< world units at the last point
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true; ///< false: points are in the object's local space
    bool isLoop = false;       ///< join the last point back to the first

    // points
    /// Number of points; new points start at the origin. Negative counts read as 0.
    void SetPositionCount(int count);
    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// Precondition: 0 <= index < PositionCount().
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    /// Replaces every point.
    void SetPositions(std::span<const Vec3> points);

    /// Draws the line (WORLD space). Fewer than two points draw nothing.
    void Draw(Canvas& canvas) override;

private:
    std::vector<Vec3> positions; // template state
    std::vector<Vec2> scratch;   // drawn points; live, kept between frames
};

} // namespace engine
