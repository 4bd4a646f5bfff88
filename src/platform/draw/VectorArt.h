#pragma once

#include "platform/core/Math.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ColorText.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine
{

class JsonReader;

/// What one authored shape is. Each maps onto one Canvas call.
enum class VectorShapeKind : std::uint8_t
{
    POLYGON,             ///< "polygon": a filled simple polygon (concave is fine), "points"
    RECT,                ///< "rect": a filled rectangle, "min" and "max" corners
    ROUNDED_RECT,        ///< "roundedRect": a rectangle with round corners, "cornerRadius"
    DISC,                ///< "disc": a filled circle, "center" and "radius"
    RING,                ///< "ring": a circle outline, "radius" to the middle of the line, "width"
    STROKE,              ///< "stroke": a thick line with round caps, "from", "to" and "width"
    POLYLINE,            ///< "polyline": a thick open (or "isClosed") line through "points", "width"
    VERTICAL_GRADIENT,   ///< "verticalGradient": a rectangle shading from "top" to "bottom"
    HORIZONTAL_GRADIENT, ///< "horizontalGradient": a rectangle shading from "left" to "right"
};

/// One authored shape, in the space of the object that draws it (world units, y up).
struct VectorShape
{
    VectorShapeKind kind = VectorShapeKind::POLYGON;
    Color color;                  ///< fill or line colour; the "top" or "left" end of a gradient
    Color colorTo;                ///< gradients only: the "bottom" or "right" end
    std::uint32_t firstPoint = 0; ///< index into VectorArt::points
    std::uint32_t pointCount = 0; ///< polygon and polyline: their points; rects: min, max; disc, ring:
                                  ///< centre; stroke: from, to
    float size = 0.f;      ///< disc and ring radius, stroke and polyline width, rounded corner radius
    float ringWidth = 0.f; ///< ring only: width of the line
    bool isClosed = false; ///< polyline only: joins the last point to the first
};

/// A list of authored vector shapes drawn in order (later ones cover earlier ones), as read from a
/// template. Immutable once read; renderers share one copy.
///
/// JSON form (an array of shape objects; colours are "#rrggbb" or "#rrggbbaa" hex texts):
///
///     [ { "kind": "verticalGradient", "min": [-16, -6], "max": [16, 6], "top": "#6f9fd0", "bottom":
///     "#c8dbe6" },
///       { "kind": "polygon", "points": [-16, -1, 0, 2.5, 16, -1], "color": "#7a8fa6" },
///       { "kind": "disc", "center": [4, 3], "radius": 0.8, "color": "#fff4d0" },
///       { "kind": "polyline", "points": [0, 0, 1, 0.2, 2, 0], "width": 0.05, "color": "#40603080" } ]
///
/// "points" is a flat list of numbers, x then y for each point. Polygons need 3 points or more,
/// polylines 2 or more. Rectangles need max > min on both axes; radii and widths must be > 0
/// (corner radii >= 0).
struct VectorArt
{
    std::vector<VectorShape> shapes; ///< in drawing order
    std::vector<Vec2> points;        ///< every shape's points, one after another

    /// Reads the shapes of array member `key` of the reader's object. Problems go into the reader's
    /// messages with the field path ("shapes[3].radius"); the shapes read so far are kept, bad ones
    /// are left out.
    static VectorArt Read(JsonReader& reader, std::string_view key);

    /// The points of `shape`. Precondition: `shape` belongs to this art.
    std::span<const Vec2> PointsOf(const VectorShape& shape) const
    {
        return std::span<const Vec2>(points).subspan(shape.firstPoint, shape.pointCount);
    }
    /// The rectangle the shapes cover in their own space (line widths included). False when empty.
    bool GetBounds(WorldRect& bounds) const;
};


} // namespace engine
