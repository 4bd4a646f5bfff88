/*
 * Turns a shared list of vector shapes into canvas commands in world space and replays them until
 * the object's placement changes. SetArt reserves the buffers and marks the cache stale; Draw and
 * GetWorldBounds compare the current placement with builtFor and call Rebuild when they differ,
 * which runs BuildShape over the art and then measures the result. The cache members are mutable,
 * so const queries may refill them too. GetPictureBounds also accepts a cache built at another
 * position and shifts its bounds. The remaining functions read a renderer from a template, measure
 * scenery and register the behaviour.
 */
#include "platform/draw/ShapeRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// The object's transform is reduced to an affine map p -> origin + axisX * p.x + axisY * p.y, found
// by sending the local origin and the two unit axes through Transform::TransformPoint. When axisX is
// horizontal and axisY vertical (scale only, mirrors included) every Canvas shape keeps its kind:
// rectangles map corner to corner, discs keep a radius when |axisX| = |axisY|, and a gradient only
// swaps its ends when its axis is mirrored. Anything else (a rotation) cannot be expressed with the
// axis-aligned calls, so those shapes are traced as polygons. Widths and radii that are not traced
// scale by sqrt(|det|), the mean scale of the map.

namespace engine
{

namespace
{
// Six steps give seven points per corner, both ends included, so 28 for a whole rounded rectangle.
constexpr int ARC_SEGMENTS = 6;      // per corner of a traced rounded rectangle
constexpr int ELLIPSE_SEGMENTS = 40; // per traced disc or ring
constexpr int GRADIENT_BANDS = 16;   // flat bands of a traced gradient
constexpr float AXIS_TOLERANCE = 1e-5f;
constexpr float DEGENERATE_DETERMINANT = 1e-12f;

// The tolerance is relative: callers pass a scale of the same order as the compared values, so
// tiny and huge objects are judged alike. At scale 100, a difference of up to 0.001 counts as
// equal.
bool IsNear(float a, float b, float scale)
{
    return std::fabs(a - b) <= AXIS_TOLERANCE * scale;
}

// Grows bounds by a square reaching pad to each side of p. While hasAny is false the old contents
// are overwritten, so a rectangle from an earlier build has no influence.
void Enlarge(WorldRect& bounds, bool& hasAny, Vec2 p, float pad)
{
    const WorldRect r{{p.x - pad, p.y - pad}, {p.x + pad, p.y + pad}};
    if (!hasAny)
    {
        bounds = r;
        hasAny = true;
        return;
    }
    bounds.min = {std::min(bounds.min.x, r.min.x), std::min(bounds.min.y, r.min.y)};
    bounds.max = {std::max(bounds.max.x, r.max.x), std::max(bounds.max.y, r.max.y)};
}

std::unique_ptr<Behaviour> MakeShapeRenderer(JsonReader& reader)
{
    return ShapeRenderer::FromJson(reader);
}
} // namespace

// Counts the most points and commands BuildShape can append for each kind, whatever the transform,
// so rebuilds stay within the reserved memory. A new kind, or a longer trace in BuildShape, needs
// its count raised here as well.
void ShapeRenderer::SetArt(std::shared_ptr<const VectorArt> newArt)
{
    art = std::move(newArt);
    isBuilt = false;
    std::size_t pointCapacity = 0;
    std::size_t commandCapacity = 0;
    if (art)
        for (const VectorShape& shape : art->shapes)
        {
            switch (shape.kind)
            {
            case VectorShapeKind::POLYGON:
            case VectorShapeKind::POLYLINE:
            case VectorShapeKind::STROKE:
                pointCapacity += shape.pointCount;
                commandCapacity += 1;
                break;
            case VectorShapeKind::RECT:
                pointCapacity += 4;
                commandCapacity += 1;
                break;
            case VectorShapeKind::ROUNDED_RECT:
                pointCapacity += 4 * (ARC_SEGMENTS + 1);
                commandCapacity += 1;
                break;
            case VectorShapeKind::DISC:
            case VectorShapeKind::RING:
                pointCapacity += ELLIPSE_SEGMENTS;
                commandCapacity += 1;
                break;
            case VectorShapeKind::VERTICAL_GRADIENT:
            case VectorShapeKind::HORIZONTAL_GRADIENT:
                // Each traced band is a polygon of its own: 16 bands take 64 points and 16
                // commands.
                pointCapacity += 4 * GRADIENT_BANDS;
                commandCapacity += GRADIENT_BANDS;
                break;
            }
        }
    commands.clear();
    worldPoints.clear();
    commands.reserve(commandCapacity);
    worldPoints.reserve(pointCapacity);
}

// Subtracting the mapped origin leaves the bare axes. An unrotated object at (5, 2) with world
// scale (-2, 2) sends (1, 0) to (3, 2), so axisX is (-2, 0) and its sign carries the mirror.
ShapeRenderer::Placement ShapeRenderer::CurrentPlacement() const
{
    const Transform& t = ObjectTransform();
    const Vec2 origin = t.TransformPoint({0.f, 0.f, 0.f}).XY();
    return Placement{origin, t.TransformPoint({1.f, 0.f, 0.f}).XY() - origin,
                     t.TransformPoint({0.f, 1.f, 0.f}).XY() - origin};
}

// Appends one shape to the buffers. Needs art to be set and a placement that is not flattened;
// Rebuild checks both first.
void ShapeRenderer::BuildShape(const VectorShape& shape, const Placement& m) const
{
    const auto map = [&m](Vec2 p) { return m.origin + m.axisX * p.x + m.axisY * p.y; };
    const float lengthX = m.axisX.Length();
    const float lengthY = m.axisY.Length();
    const float scale = std::max(lengthX, lengthY);
    const bool isAxisAligned = IsNear(m.axisX.y, 0.f, scale) && IsNear(m.axisY.x, 0.f, scale);
    // Perpendicular axes of equal length keep a circle a circle even when turned: at 30 degrees
    // and scale 2 a disc stays a disc of twice the radius, while a rectangle is traced. The dot
    // product grows with the square of the scale, hence its tolerance does too.
    const bool isConformal = IsNear(m.axisX.x * m.axisY.x + m.axisX.y * m.axisY.y, 0.f, scale * scale) &&
                             IsNear(lengthX, lengthY, scale);
    const float meanScale = std::sqrt(std::fabs(m.axisX.x * m.axisY.y - m.axisX.y * m.axisY.x));
    const std::span<const Vec2> points = art->PointsOf(shape);

    Command c;
    c.color = shape.color;
    c.colorTo = shape.colorTo;
    c.firstPoint = static_cast<std::uint32_t>(worldPoints.size());
    // Closes the command over all points pushed since firstPoint, so firstPoint must be set before
    // the first push. Commands hold indices, which stay valid if worldPoints moves its storage.
    const auto finish = [&](CommandKind kind)
    {
        c.kind = kind;
        c.pointCount = static_cast<std::uint32_t>(worldPoints.size()) - c.firstPoint;
        commands.push_back(c);
    };
    // Walks the circle in steps of 9 degrees in the art's own space and maps each point, which
    // yields the stretched ellipse. The starting point is not repeated at the end, since both
    // users of the outline close it.
    const auto traceEllipse = [&](Vec2 center, float radius)
    {
        for (int i = 0; i < ELLIPSE_SEGMENTS; ++i)
        {
            const float angle = 2.f * PI * static_cast<float>(i) / ELLIPSE_SEGMENTS;
            worldPoints.push_back(map(center + Vec2{std::cos(angle), std::sin(angle)} * radius));
        }
    };

    switch (shape.kind)
    {
    case VectorShapeKind::POLYGON:
    case VectorShapeKind::POLYLINE:
    case VectorShapeKind::STROKE:
        for (Vec2 p : points)
            worldPoints.push_back(map(p));
        c.size = shape.size * meanScale;
        c.isClosed = shape.isClosed;
        finish(shape.kind == VectorShapeKind::POLYGON    ? CommandKind::POLYGON
               : shape.kind == VectorShapeKind::POLYLINE ? CommandKind::POLYLINE
                                                   : CommandKind::STROKE);
        break;
    case VectorShapeKind::RECT:
    case VectorShapeKind::ROUNDED_RECT:
    {
        const Vec2 lo = points[0];
        const Vec2 hi = points[1];
        if (isAxisAligned)
        {
            worldPoints.push_back(map(lo));
            worldPoints.push_back(map(hi));
            // Takes the smaller axis scale, not meanScale: under scale (3, 1) a corner radius of
            // 0.2 stays 0.2, where the mean would give about 0.35.
            c.size = shape.size * std::min(lengthX, lengthY);
            finish(shape.kind == VectorShapeKind::RECT ? CommandKind::RECT : CommandKind::ROUNDED_RECT);
            break;
        }
        if (shape.kind == VectorShapeKind::RECT)
        {
            for (Vec2 p : {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}})
                worldPoints.push_back(map(p));
            finish(CommandKind::POLYGON);
            break;
        }
        // Arcs larger than half the shorter side would overlap and fold the outline: a 2 by 1 box
        // with radius 0.8 is traced with 0.5.
        const float radius = std::min(shape.size, 0.5f * std::min(hi.x - lo.x, hi.y - lo.y));
        // This order must match the angles below: corner 0 (lower right) sweeps from -90 to 0
        // degrees, corner 1 (upper right) from 0 to 90, and so on counter-clockwise. The straight
        // sides appear where the last point of one arc joins the first of the next.
        const Vec2 centers[4] = {{hi.x - radius, lo.y + radius},
                                 {hi.x - radius, hi.y - radius},
                                 {lo.x + radius, hi.y - radius},
                                 {lo.x + radius, lo.y + radius}};
        for (int corner = 0; corner < 4; ++corner)
            for (int i = 0; i <= ARC_SEGMENTS; ++i)
            {
                const float angle =
                    (static_cast<float>(corner) - 1.f + static_cast<float>(i) / ARC_SEGMENTS) * 0.5f * PI;
                worldPoints.push_back(map(centers[corner] + Vec2{std::cos(angle), std::sin(angle)} * radius));
            }
        finish(CommandKind::POLYGON);
        break;
    }
    case VectorShapeKind::DISC:
        if (isConformal)
        {
            worldPoints.push_back(map(points[0]));
            c.size = shape.size * lengthX;
            finish(CommandKind::DISC);
            break;
        }
        traceEllipse(points[0], shape.size);
        finish(CommandKind::POLYGON);
        break;
    case VectorShapeKind::RING:
        if (isConformal)
        {
            worldPoints.push_back(map(points[0]));
            c.size = shape.size * lengthX;
            c.size2 = shape.ringWidth * lengthX;
            finish(CommandKind::RING);
            break;
        }
        // The closed line has one width all round: under scale (4, 1) meanScale is 2, so a ring
        // width of 0.1 becomes 0.2 everywhere.
        traceEllipse(points[0], shape.size);
        c.size = shape.ringWidth * meanScale;
        c.isClosed = true;
        finish(CommandKind::POLYLINE);
        break;
    case VectorShapeKind::VERTICAL_GRADIENT:
    case VectorShapeKind::HORIZONTAL_GRADIENT:
    {
        const bool isVertical = shape.kind == VectorShapeKind::VERTICAL_GRADIENT;
        const Vec2 lo = points[0];
        const Vec2 hi = points[1];
        if (isAxisAligned)
        {
            // The canvas runs a gradient from the top (or left) edge as seen: a mirrored axis swaps the ends.
            const bool isMirrored = isVertical ? m.axisY.y < 0.f : m.axisX.x < 0.f;
            if (isMirrored)
                std::swap(c.color, c.colorTo);
            c.direction = isVertical ? GradientDirection::VERTICAL : GradientDirection::HORIZONTAL;
            worldPoints.push_back(map(lo));
            worldPoints.push_back(map(hi));
            finish(CommandKind::GRADIENT_RECT);
            break;
        }
        for (int band = 0; band < GRADIENT_BANDS; ++band)
        {
            const float t0 = static_cast<float>(band) / GRADIENT_BANDS;
            const float t1 = static_cast<float>(band + 1) / GRADIENT_BANDS;
            // c is reused for each band, so its start must move to the points about to be pushed;
            // otherwise a polygon would also take in the bands before it.
            c.firstPoint = static_cast<std::uint32_t>(worldPoints.size());
            // The colour is taken at the band's middle: band 0 sits at 1/32 of the blend and band
            // 15 at 31/32.
            c.color = Lerp(shape.color, shape.colorTo, (t0 + t1) * 0.5f);
            if (isVertical)
            {
                // shape.color belongs to the top, so t runs from hi.y down to lo.y. One band's t1
                // is computed like the next band's t0, so neighbours share an edge exactly.
                // Mirroring needs no colour swap here, because the mapped corners carry it.
                const float yTop = Lerp(hi.y, lo.y, t0);
                const float yBottom = Lerp(hi.y, lo.y, t1);
                for (Vec2 p : {Vec2{lo.x, yTop}, Vec2{hi.x, yTop}, Vec2{hi.x, yBottom}, Vec2{lo.x, yBottom}})
                    worldPoints.push_back(map(p));
            }
            else
            {
                const float xLeft = Lerp(lo.x, hi.x, t0);
                const float xRight = Lerp(lo.x, hi.x, t1);
                for (Vec2 p : {Vec2{xLeft, lo.y}, Vec2{xRight, lo.y}, Vec2{xRight, hi.y}, Vec2{xLeft, hi.y}})
                    worldPoints.push_back(map(p));
            }
            finish(CommandKind::POLYGON);
        }
        break;
    }
    }
}

// Clearing keeps the reserved memory. builtFor and isBuilt are set before the early return, so an
// empty result also counts as built and is not worked out again until the placement changes or new
// art is set.
void ShapeRenderer::Rebuild(const Placement& placement) const
{
    commands.clear();
    worldPoints.clear();
    hasWorldBounds = false;
    builtFor = placement;
    isBuilt = true;
    const float determinant = placement.axisX.x * placement.axisY.y - placement.axisX.y * placement.axisY.x;
    if (!art || std::fabs(determinant) < DEGENERATE_DETERMINANT)
        return; // scaled to nothing: nothing to draw, no extent
    for (const VectorShape& shape : art->shapes)
        BuildShape(shape, placement);

    // Measures the finished commands, traced or not. Where the points are centres or the middle of
    // a line, padding adds the rest: a ring of radius 1 and width 0.2 reaches 1.1 from its centre.
    // Polygons and rectangles already hold their outermost points.
    for (const Command& c : commands)
    {
        float pad = 0.f;
        if (c.kind == CommandKind::DISC)
            pad = c.size;
        else if (c.kind == CommandKind::RING)
            pad = c.size + c.size2 * 0.5f;
        else if (c.kind == CommandKind::STROKE || c.kind == CommandKind::POLYLINE)
            pad = c.size * 0.5f;
        for (std::uint32_t i = 0; i < c.pointCount; ++i)
            Enlarge(worldBounds, hasWorldBounds, worldPoints[c.firstPoint + i], pad);
    }
}

void ShapeRenderer::Draw(Canvas& canvas)
{
    const Placement placement = CurrentPlacement();
    // The comparison is exact, so a pure move rebuilds as well: the stored points are absolute
    // world positions.
    if (!isBuilt || !(placement == builtFor))
        Rebuild(placement);
    const std::span<const Vec2> all(worldPoints);
    for (const Command& c : commands)
    {
        const std::span<const Vec2> p = all.subspan(c.firstPoint, c.pointCount);
        switch (c.kind)
        {
        case CommandKind::STROKE:
            canvas.DrawStroke(p[0], p[1], c.size, c.color);
            break;
        case CommandKind::POLYLINE:
            canvas.DrawPolyline(p, c.size, c.color, c.isClosed);
            break;
        case CommandKind::DISC:
            canvas.FillDisc(p[0], c.size, c.color);
            break;
        case CommandKind::RING:
            canvas.DrawRing(p[0], c.size, c.size2, c.color);
            break;
        case CommandKind::POLYGON:
            canvas.FillPolygon(p, c.color);
            break;
        case CommandKind::RECT:
            canvas.FillRect(p[0], p[1], c.color);
            break;
        case CommandKind::ROUNDED_RECT:
            canvas.FillRoundedRect(p[0], p[1], c.size, c.color);
            break;
        case CommandKind::GRADIENT_RECT:
            canvas.FillGradientRect(p[0], p[1], c.color, c.colorTo, c.direction);
            break;
        }
    }
}

bool ShapeRenderer::GetWorldBounds(WorldRect& bounds) const
{
    const Placement placement = CurrentPlacement();
    if (!isBuilt || !(placement == builtFor))
        Rebuild(placement);
    if (hasWorldBounds)
        bounds = worldBounds;
    return hasWorldBounds;
}

const void* ShapeRenderer::PictureGroup() const
{
    if (!isDrawnAsPicture || !art)
        return nullptr;
    // The address serves as an identity: pieces under one parent return the same one, and a piece
    // without a parent returns its own object.
    const GameObject* parent = Object().Parent();
    return parent ? parent : &Object();
}

namespace
{
// The axes a piece is drawn along, to 1/16384 of a unit: the axes come from differences of moved
// points, so a piece that only moved reads slightly different axes from frame to frame; that noise
// must neither rebuild its shapes nor make a new picture of its layer.
constexpr float AXIS_STEPS = 16384.f;

// Rounds to the nearest step: 1.0 and 1.00001 both give 16384, while 1.001 gives 16400.
std::int64_t AxisStep(float v)
{
    return static_cast<std::int64_t>(std::lround(v * AXIS_STEPS));
}

// Uses the same rounding as PictureKey, so an axis change that alters the values mixed into the
// key also makes GetPictureBounds rebuild.
bool IsSameAxes(Vec2 aX, Vec2 aY, Vec2 bX, Vec2 bY)
{
    return AxisStep(aX.x) == AxisStep(bX.x) && AxisStep(aX.y) == AxisStep(bX.y) &&
           AxisStep(aY.x) == AxisStep(bY.x) && AxisStep(aY.y) == AxisStep(bY.y);
}
} // namespace

std::uint64_t ShapeRenderer::PictureKey() const
{
    // Which piece, which art, and the axes it is drawn along (a turn or a new scale makes another
    // picture; a move does not).
    const Placement p = CurrentPlacement();
    std::uint64_t key = 14695981039346656037ull;
    // Xor followed by multiply makes the order of the values count; the unsigned product wraps by
    // definition. The art enters by its address, so a key has meaning within one run of the
    // program.
    const auto mix = [&key](std::uint64_t v) { key = (key ^ v) * 1099511628211ull; };
    mix(DrawIndex());
    mix(reinterpret_cast<std::uintptr_t>(art.get()));
    mix(static_cast<std::uint64_t>(AxisStep(p.axisX.x)));
    mix(static_cast<std::uint64_t>(AxisStep(p.axisX.y)));
    mix(static_cast<std::uint64_t>(AxisStep(p.axisY.x)));
    mix(static_cast<std::uint64_t>(AxisStep(p.axisY.y)));
    return key;
}

bool ShapeRenderer::GetPictureBounds(WorldRect& bounds) const
{
    // A piece that only moved keeps its shapes: its bounds move with it, no rebuild needed.
    const Placement placement = CurrentPlacement();
    if (!isBuilt || !IsSameAxes(placement.axisX, placement.axisY, builtFor.axisX, builtFor.axisY))
        Rebuild(placement);
    if (!hasWorldBounds)
        return false;
    // builtFor still holds the position the bounds were measured at: built at x = 10 and now at x
    // = 12, the shift is 2 and a left edge of 4 becomes 6. Right after a rebuild the shift is
    // zero.
    const Vec2 shift = placement.origin - builtFor.origin;
    bounds = {worldBounds.min + shift, worldBounds.max + shift};
    return true;
}

// A renderer is returned even when faults were added to the reader's errors, so a non-null result
// does not show that the template was sound.
std::unique_ptr<Behaviour> ShapeRenderer::FromJson(JsonReader& reader)
{
    auto renderer = std::make_unique<ShapeRenderer>();
    if (reader.Has("sortingLayer"))
    {
        const std::string layerName = reader.String("sortingLayer", "Stage");
        const int layer = SortingLayers::IndexOf(layerName);
        if (layer < 0)
            reader.AddError(
                "sortingLayer",
                fmt::format("unknown sorting layer '{}'; expected one of Background, Middleground, Stage, "
                            "Foreground, Overlay",
                            layerName));
        else
            renderer->sortingLayer = layer;
    }
    renderer->orderInLayer = reader.Int("orderInLayer", renderer->orderInLayer);
    renderer->isDrawnAsPicture = reader.Bool("isDrawnAsPicture", renderer->isDrawnAsPicture);
    if (!reader.Has("shapes"))
        reader.RequireArray("shapes"); // reports the missing field
    renderer->SetArt(std::make_shared<const VectorArt>(VectorArt::Read(reader, "shapes")));
    return renderer;
}

WorldRect MeasureRendererBounds(const GameObject& root, const RendererBoundsFilter& filter)
{
    // The box starts at the origin and only grows, so one piece from x = 3 to x = 8 measures 0 to
    // 8.
    WorldRect measured{{0.f, 0.f}, {0.f, 0.f}};
    std::vector<Drawable*> drawables;
    root.GetComponentsInChildren<Drawable>(drawables);
    for (const Drawable* d : drawables)
    {
        if (!d->IsEnabled() || d->isScreenSpace)
            continue;
        if (!filter.excludedTag.empty() && d->Object().CompareTag(filter.excludedTag))
            continue;
        WorldRect b;
        // b is read only after GetWorldBounds returned true. The width test is strict: with a
        // minimum of 10, a drawable exactly 10 wide is left out.
        if (!d->GetWorldBounds(b) || (filter.minimumWidth > 0.f && !(b.Size().x > filter.minimumWidth)))
            continue;
        measured.min = {std::min(measured.min.x, b.min.x), std::min(measured.min.y, b.min.y)};
        measured.max = {std::max(measured.max.x, b.max.x), std::max(measured.max.y, b.max.y)};
    }
    return measured;
}

void RegisterSceneryBehaviours()
{
    if (BehaviourRegistry::Find("ShapeRenderer"))
        return;
    BehaviourRegistry::Register("ShapeRenderer", &MakeShapeRenderer);
}

} // namespace engine
