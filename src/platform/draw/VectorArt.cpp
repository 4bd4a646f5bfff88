/*
 * Reads a JSON list of shapes into two flat arrays, the shapes and one pool of points in which
 * each shape owns a consecutive range, and measures the result in the art's own space.
 * VectorArt::Read hands each entry to ReadShape, which picks the members to read by kind through
 * helpers that report faults to the reader and return false. A faulty shape is dropped together
 * with its points while the rest are still read. Success is often judged by whether the reader's
 * error count grew.
 */
#include "platform/draw/VectorArt.h"

#include "platform/data/JsonReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace engine
{

namespace
{
// The spellings accepted in templates. A new kind needs a name here, a case in ReadShape, and
// cases in ShapeRenderer's SetArt and BuildShape.
const EnumName<VectorShapeKind> SHAPE_KIND_NAMES[] = {
    {VectorShapeKind::POLYGON, "polygon"},
    {VectorShapeKind::RECT, "rect"},
    {VectorShapeKind::ROUNDED_RECT, "roundedRect"},
    {VectorShapeKind::DISC, "disc"},
    {VectorShapeKind::RING, "ring"},
    {VectorShapeKind::STROKE, "stroke"},
    {VectorShapeKind::POLYLINE, "polyline"},
    {VectorShapeKind::VERTICAL_GRADIENT, "verticalGradient"},
    {VectorShapeKind::HORIZONTAL_GRADIENT, "horizontalGradient"},
};

/// Reads a required colour member; false (and an error naming the field) when it is missing or not
/// a colour.
bool RequireColor(JsonReader& r, std::string_view key, Color& color)
{
    if (!r.Has(key))
    {
        r.RequireString(key); // reports the missing field
        return false;
    }
    // ReadColor hands back a colour either way, so a grown error count is what tells a fault from
    // a good value.
    const std::size_t errorsBefore = r.GetErrors().size();
    color = ReadColor(r, key, color);
    return r.GetErrors().size() == errorsBefore;
}

bool ReadPositive(JsonReader& r, std::string_view key, float& value)
{
    if (!r.Has(key))
    {
        r.RequireFloat(key);
        return false;
    }
    const std::size_t errorsBefore = r.GetErrors().size();
    value = r.RequireFloat(key);
    if (r.GetErrors().size() != errorsBefore)
        return false; // not a number: already reported
    // Zero is refused as well as negatives. value has been overwritten by then, so callers must go
    // by the result.
    if (value > 0.f)
        return true;
    r.AddError(key, fmt::format("expected a number greater than 0, got {}", value));
    return false;
}

/// "points": a flat list x0, y0, x1, y1, ... with at least `minimumCount` points.
bool ReadPoints(JsonReader& r, std::size_t minimumCount, std::vector<Vec2>& out)
{
    if (!r.Has("points"))
    {
        r.RequireArray("points");
        return false;
    }
    const std::vector<float> numbers = r.FloatArray("points");
    if (numbers.size() % 2 != 0)
    {
        r.AddError("points", fmt::format("expected pairs of numbers (x, y), got {} numbers", numbers.size()));
        return false;
    }
    if (numbers.size() / 2 < minimumCount)
    {
        r.AddError("points",
                   fmt::format("expected at least {} points, got {}", minimumCount, numbers.size() / 2));
        return false;
    }
    // Points are appended only after both checks, so a failure leaves out as it was. With a
    // minimum of 3, five numbers fail as unpaired and four fail as 2 points.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        out.push_back({numbers[i], numbers[i + 1]});
    return true;
}

/// "min" and "max" corners with max > min on both axes.
bool ReadBox(JsonReader& r, std::vector<Vec2>& out)
{
    const std::size_t errorsBefore = r.GetErrors().size();
    const Vec2 lo = r.RequireVec2("min");
    const Vec2 hi = r.RequireVec2("max");
    if (r.GetErrors().size() != errorsBefore)
        return false; // missing or not a point: already reported
    // Equal edges fail too, so an accepted box has a width and height above zero. Written as a
    // negation, the test also refuses coordinates that are not numbers.
    if (!(hi.x > lo.x && hi.y > lo.y))
    {
        r.AddError("max", fmt::format("expected a corner right of and above min ({}, {}), got ({}, {})", lo.x,
                                      lo.y, hi.x, hi.y));
        return false;
    }
    // The order matters: ShapeRenderer takes points[0] as the low corner and points[1] as the high
    // one.
    out.push_back(lo);
    out.push_back(hi);
    return true;
}

/// Reads one shape into `shape` and its points onto `points`; false when it is unusable.
bool ReadShape(JsonReader& r, VectorShape& shape, std::vector<Vec2>& points)
{
    if (!r.Has("kind"))
    {
        r.RequireString("kind");
        return false;
    }
    const std::size_t errorsBefore = r.GetErrors().size();
    shape.kind = r.RequireEnum("kind", std::span(SHAPE_KIND_NAMES));
    // Without a valid kind there is no telling which members to expect, so reading stops here.
    if (r.GetErrors().size() != errorsBefore)
        return false;

    // Every part is read even after a fault, in order, so one pass reports all of a shape's mistakes.
    bool isOk = true;
    switch (shape.kind)
    {
    case VectorShapeKind::POLYGON:
        isOk = ReadPoints(r, 3, points);
        // Unlike &&, the &= operator still evaluates its right side when isOk is already false.
        isOk &= RequireColor(r, "color", shape.color);
        break;
    case VectorShapeKind::RECT:
        isOk = ReadBox(r, points);
        isOk &= RequireColor(r, "color", shape.color);
        break;
    case VectorShapeKind::ROUNDED_RECT:
        isOk = ReadBox(r, points);
        isOk &= RequireColor(r, "color", shape.color);
        shape.size = r.RequireFloat("cornerRadius");
        // Zero is allowed here, unlike for radii and widths read through ReadPositive.
        if (shape.size < 0.f)
        {
            r.AddError("cornerRadius", fmt::format("expected a number of 0 or more, got {}", shape.size));
            isOk = false;
        }
        break;
    case VectorShapeKind::DISC:
        points.push_back(r.RequireVec2("center"));
        isOk = ReadPositive(r, "radius", shape.size);
        isOk &= RequireColor(r, "color", shape.color);
        break;
    case VectorShapeKind::RING:
        points.push_back(r.RequireVec2("center"));
        isOk = ReadPositive(r, "radius", shape.size);
        isOk &= ReadPositive(r, "width", shape.ringWidth);
        isOk &= RequireColor(r, "color", shape.color);
        break;
    case VectorShapeKind::STROKE:
        points.push_back(r.RequireVec2("from"));
        points.push_back(r.RequireVec2("to"));
        isOk = ReadPositive(r, "width", shape.size);
        isOk &= RequireColor(r, "color", shape.color);
        break;
    case VectorShapeKind::POLYLINE:
        isOk = ReadPoints(r, 2, points);
        isOk &= ReadPositive(r, "width", shape.size);
        isOk &= RequireColor(r, "color", shape.color);
        shape.isClosed = r.Bool("isClosed", false);
        break;
    case VectorShapeKind::VERTICAL_GRADIENT:
        isOk = ReadBox(r, points);
        isOk &= RequireColor(r, "top", shape.color);
        isOk &= RequireColor(r, "bottom", shape.colorTo);
        break;
    case VectorShapeKind::HORIZONTAL_GRADIENT:
        isOk = ReadBox(r, points);
        isOk &= RequireColor(r, "left", shape.color);
        isOk &= RequireColor(r, "right", shape.colorTo);
        break;
    }
    // isOk does not cover the direct RequireVec2, RequireFloat and Bool calls above; comparing the
    // error count catches what they report.
    return isOk && r.GetErrors().size() == errorsBefore;
}
} // namespace

VectorArt VectorArt::Read(JsonReader& reader, std::string_view key)
{
    VectorArt art;
    std::vector<JsonReader> entries = reader.Array(key);
    art.shapes.reserve(entries.size());
    for (JsonReader& entry : entries)
    {
        VectorShape shape;
        // Marks both the start of this shape's range and the size to return to on failure. With 7
        // points stored, a triangle gets firstPoint 7 and pointCount 3; a faulty shape that pushed
        // 2 points is cut back to 7.
        const std::size_t pointsBefore = art.points.size();
        if (ReadShape(entry, shape, art.points))
        {
            shape.firstPoint = static_cast<std::uint32_t>(pointsBefore);
            shape.pointCount = static_cast<std::uint32_t>(art.points.size() - pointsBefore);
            art.shapes.push_back(shape);
        }
        else
        {
            art.points.resize(pointsBefore);
        }
    }
    art.shapes.shrink_to_fit();
    art.points.shrink_to_fit();
    return art;
}

bool VectorArt::GetBounds(WorldRect& bounds) const
{
    bool hasAny = false;
    // The first point replaces whatever bounds held; with no points at all, bounds stays untouched
    // and the result is false.
    auto add = [&](Vec2 p, float pad)
    {
        const WorldRect r{{p.x - pad, p.y - pad}, {p.x + pad, p.y + pad}};
        if (!hasAny)
            bounds = r;
        else
        {
            bounds.min = {std::min(bounds.min.x, r.min.x), std::min(bounds.min.y, r.min.y)};
            bounds.max = {std::max(bounds.max.x, r.max.x), std::max(bounds.max.y, r.max.y)};
        }
        hasAny = true;
    };
    for (const VectorShape& shape : shapes)
    {
        // The meaning of size depends on the kind. For a rounded rectangle it is the corner
        // radius, which lies inside the box and adds no padding; a stroke of width 0.2 adds 0.1 on
        // each side.
        float pad = 0.f;
        if (shape.kind == VectorShapeKind::DISC)
            pad = shape.size;
        else if (shape.kind == VectorShapeKind::RING)
            pad = shape.size + shape.ringWidth * 0.5f;
        else if (shape.kind == VectorShapeKind::STROKE || shape.kind == VectorShapeKind::POLYLINE)
            pad = shape.size * 0.5f;
        for (Vec2 p : PointsOf(shape))
            add(p, pad);
    }
    return hasAny;
}

} // namespace engine
