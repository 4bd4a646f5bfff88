/*
 * Turns shapes, strokes, textured quads and meshes into triangles in target pixels and collects
 * them in one shared batch, which goes to SDL_RenderGeometry when it fills up, when the texture or
 * clip changes, or when the frame ends. Public drawing methods convert their points with ToPixels
 * and pass outlines to FillPolygonPx or StrokePx, which append the feathered triangles. The code
 * that appends follows a fixed order: Reserve, then SetTexture, then Base, because the first two
 * may empty the batch and make an earlier base index stale. A frame runs from BeginFrame through
 * drawing to EndFrame; BuildTexture borrows the same batch and state for an off-screen target and
 * puts the space, target size and counters back.
 */
#include "platform/sdl/Renderer2D.h"

#include "platform/core/Log.h"
#include "platform/draw/Camera.h"
#include "platform/sdl/Image.h"
#include "platform/sdl/Window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

// All shapes are built in target pixels: world points go through the camera first, so the 1-pixel
// feather is exactly one pixel whatever the zoom. The camera is a similarity transform (uniform
// scale, y flipped), so circles stay circles and widths scale by PixelsPerUnit().
//
// Feathered fill of a polygon with vertices P_i and outward unit normals: each vertex gets an inner
// copy P_i - m_i * 0.5 * s_i with the full colour and an outer copy P_i + m_i * 0.5 * s_i with alpha 0,
// where m_i is the normalised sum of the two edge normals and s_i = 1 / dot(m_i, n_edge) keeps the
// fringe 1 pixel wide along both edges (capped so that sharp spikes stay bounded). The inner polygon
// is triangulated; the band between inner and outer is one quad per edge.
//
// Strokes are a strip of four vertices per point (outer fringe, core, core, outer fringe) with
// mitred joins, plus a half-disc fan at each open end for the round caps.

namespace engine
{

namespace
{

constexpr float FEATHER_PX = 1.f;
constexpr float HALF_FEATHER_PX = FEATHER_PX * 0.5f;
// Caps how far a sharp corner's offset may grow, as a multiple of the plain half width. A right
// angle needs about 1.41, so it stays below the cap.
constexpr float MITER_LIMIT = 4.f;
// Points closer than this count as one; an edge that short has no dependable direction to take a
// normal from.
constexpr float SAME_POINT_PX = 1e-3f;
// Initial capacity of the scratch vectors, not a limit: a longer outline makes them grow.
constexpr int SCRATCH_POINTS = 8192;

SDL_Color ToSdl(Color c)
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, and 1 becomes 255.5,
    // which truncates to 255. Clamping first keeps the value within a byte.
    auto channel = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A zero vector comes back as zero instead of dividing by zero. The mitre code relies on this to
// detect two opposite normals that cancel out.
Vec2 Normalized(Vec2 v)
{
    const float length = v.Length();
    return length > 0.f ? v * (1.f / length) : Vec2{};
}

// A perpendicular of a direction (turned a quarter to the left in y-up maths).
Vec2 Perpendicular(Vec2 d)
{
    return {-d.y, d.x};
}

// Positive when b lies clockwise from a on screen, since pixel y runs down: (1, 0) and (0, 1) give
// 1.
float Cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}
float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

// Shoelace sum over the closed outline. The sign tells the winding: (0,0), (1,0), (1,1), (0,1)
// gives +1, and the reverse order gives -1.
float SignedArea(std::span<const Vec2> points)
{
    float area = 0.f;
    for (std::size_t i = 0, n = points.size(); i < n; ++i)
        area += Cross(points[i], points[(i + 1) % n]);
    return area * 0.5f;
}

bool IsFinite(Vec2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Compares the turn direction at successive corners and fails on the first that disagrees. Nearly
// straight corners are skipped, so collinear points along an edge don't count as a change of
// direction.
bool IsConvex(std::span<const Vec2> points)
{
    const std::size_t n = points.size();
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % n];
        const Vec2 c = points[(i + 2) % n];
        const float turn = Cross(b - a, c - b);
        if (std::fabs(turn) < 1e-6f)
            continue;
        const int s = turn > 0.f ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

// Checks on which side of the three edges p lies; mixed signs mean outside. This works for either
// winding, and a point exactly on an edge counts as inside.
bool IsInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c)
{
    const float d1 = Cross(b - a, p - a);
    const float d2 = Cross(c - b, p - b);
    const float d3 = Cross(a - c, p - c);
    const bool hasNegative = d1 < 0.f || d2 < 0.f || d3 < 0.f;
    const bool hasPositive = d1 > 0.f || d2 > 0.f || d3 > 0.f;
    return !(hasNegative && hasPositive);
}

} // namespace

// The geometry waiting for the next draw call, plus scratch vectors that the shape builders reuse
// to avoid allocating per shape. Indices refer to positions in `vertices`, so the two are filled
// and cleared together.
struct Renderer2D::Batch
{
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* texture = nullptr; // texture of the batch in progress; not owned
    // scratch for building shapes
    std::vector<Vec2> pointsPx;
    // The outline without repeated points. FillPolygonPx and StrokePx both rewrite it, so values
    // needed across a call to either must be copied out first.
    std::vector<Vec2> cleanPx;
    std::vector<Vec2> normals;
    std::vector<float> miterScales;
    // Indices into cleanPx of the corners that ear clipping has not yet cut off.
    std::vector<int> earRing;
    bool hasWarnedOversize = false;
    bool hasWarnedGeometry = false;
    bool hasWarnedNoCamera = false;

    // The index the next vertex will get. Read it after Reserve and SetTexture, since a flush in
    // either sets it back to 0.
    int Base() const { return static_cast<int>(vertices.size()); }
    void Vertex(Vec2 px, SDL_Color color, Vec2 uv = {})
    {
        vertices.push_back({{px.x, px.y}, color, {uv.x, uv.y}});
    }
    void Triangle(int a, int b, int c)
    {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // Takes the corners in order around the outline and splits along the a-c diagonal.
    void Quad(int a, int b, int c, int d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

Renderer2D::Renderer2D(Window& window_) : window(window_), batch(std::make_unique<Batch>())
{
    batch->vertices.reserve(MAX_BATCH_VERTICES);
    batch->indices.reserve(MAX_BATCH_INDICES);
    batch->pointsPx.reserve(SCRATCH_POINTS);
    batch->cleanPx.reserve(SCRATCH_POINTS);
    batch->normals.reserve(SCRATCH_POINTS);
    batch->miterScales.reserve(SCRATCH_POINTS);
    batch->earRing.reserve(SCRATCH_POINTS);
    // Gives ToPixels and PixelsPerUnit a valid target size even before the first BeginFrame.
    targetWidthPx = window.PixelWidth();
    targetHeightPx = window.PixelHeight();
}

// Defined here because destroying the unique_ptr needs the complete Batch type, which this file
// supplies.
Renderer2D::~Renderer2D() = default;

SDL_Renderer* Renderer2D::NativeRenderer() const
{
    return window.NativeRenderer();
}

// Relative to a 720-pixel-high target: 1080 gives 1.5, while 300 would give about 0.42 and is
// raised to 0.5.
float Renderer2D::SuggestedUiScale(int heightPx)
{
    return Clamp(static_cast<float>(heightPx) / 720.f, 0.5f, 4.f);
}

void Renderer2D::SetUiScale(float scale)
{
    TORVANE_ASSERT(std::isfinite(scale) && scale > 0.f, "UI scale must be positive");
    uiScale = scale;
}

// Needs no flush: queued vertices are already in pixels, so the change affects later calls alone.
void Renderer2D::SetSpace(DrawSpace newSpace)
{
    space = newSpace;
}

// frame ---------------------------------------------------------------------------------------------

void Renderer2D::BeginFrame(Color clearColor)
{
    SDL_Renderer* renderer = window.NativeRenderer();
    // Read again at the start of the frame so that a resized window takes effect before anything
    // is converted to pixels.
    targetWidthPx = window.PixelWidth();
    targetHeightPx = window.PixelHeight();
    ClearClip(); // a clip left over from the last frame would also limit the clear
    // Reset after ClearClip, whose flush would otherwise add leftover geometry to the new frame's
    // counts.
    stats = {};
    ++frameIndex;
    if (!isHandingToSdl)
        return;
    const SDL_Color c = ToSdl(clearColor);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer);
    // Untextured geometry blends with the renderer's draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void Renderer2D::EndFrame()
{
    // Must come before the copy, or the last batch would be missing from lastStats.
    Flush();
    lastStats = stats;
    if (isHandingToSdl)
        window.Present();
}

int Renderer2D::MaxTextureSizePx() const
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window.NativeRenderer(), &info) != 0)
        return 2048;
    // The smaller limit, so that a square texture with this side fits in both directions.
    const int side = std::min(info.max_texture_width, info.max_texture_height);
    return side > 0 ? side : 8192; // 0: no limit (the software renderer)
}

// Counts the batch even when nothing is handed to SDL, so the statistics work without drawing. The
// buffers are emptied whatever SDL returns: a failed batch is dropped rather than retried, and its
// error is logged once per renderer. Clearing keeps the capacity, and the current texture stays
// set.
void Renderer2D::Flush()
{
    Batch& b = *batch;
    if (!b.indices.empty())
    {
        stats.drawCalls += 1;
        stats.vertices += static_cast<int>(b.vertices.size());
        stats.indices += static_cast<int>(b.indices.size());
        if (isHandingToSdl &&
            SDL_RenderGeometry(window.NativeRenderer(), b.texture, b.vertices.data(),
                               static_cast<int>(b.vertices.size()), b.indices.data(),
                               static_cast<int>(b.indices.size())) != 0 &&
            !b.hasWarnedGeometry)
        {
            b.hasWarnedGeometry = true;
            LogError(fmt::format("Renderer2D: SDL_RenderGeometry failed: {}", SDL_GetError()));
        }
    }
    b.vertices.clear();
    b.indices.clear();
}

// A batch has a single texture, so a change sends what is queued. Five untextured shapes, a sprite
// and another shape therefore take three draw calls, provided nothing else forces a flush.
void Renderer2D::SetTexture(SDL_Texture* texture)
{
    if (texture != batch->texture)
    {
        Flush();
        batch->texture = texture;
    }
}

// Makes room for a whole shape, because its indices can't reach vertices in another batch. The
// counts must be upper bounds on what the caller then appends. On false the caller must append
// nothing: the shape would not fit even an empty batch.
bool Renderer2D::Reserve(int vertexCount, int indexCount)
{
    Batch& b = *batch;
    if (vertexCount > MAX_BATCH_VERTICES || indexCount > MAX_BATCH_INDICES)
    {
        if (!b.hasWarnedOversize)
        {
            b.hasWarnedOversize = true;
            LogWarning(fmt::format("Renderer2D: a shape of {} vertices is larger than a batch ({}); skipped",
                                   vertexCount, MAX_BATCH_VERTICES));
        }
        return false;
    }
    if (b.Base() + vertexCount > MAX_BATCH_VERTICES ||
        static_cast<int>(b.indices.size()) + indexCount > MAX_BATCH_INDICES)
        Flush();
    return true;
}

// clipping ------------------------------------------------------------------------------------------

void Renderer2D::SetClip(Vec2 cornerA, Vec2 cornerB)
{
    const Vec2 a = ToPixels(cornerA);
    const Vec2 b = ToPixels(cornerB);
    if (!IsFinite(a) || !IsFinite(b))
        return;
    // Geometry already queued was drawn under the old clip and has to be sent before the new one
    // applies. Coming after the finite check, it leaves the old clip and the batch alone when the
    // corners are unusable.
    Flush();
    // Rounds outwards so that partly covered pixels stay visible: a span from 10.3 to 20.2 becomes
    // 10 to 21, a width of 11.
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x)));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    const SDL_Rect rect = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    SDL_RenderSetClipRect(window.NativeRenderer(), &rect);
    hasClip = true;
    // Kept so that BuildTexture can set the clip again after switching render targets.
    clipPx[0] = rect.x;
    clipPx[1] = rect.y;
    clipPx[2] = rect.w;
    clipPx[3] = rect.h;
}

void Renderer2D::ClearClip()
{
    // Queued shapes must still be drawn with the clip that was active when they were added.
    Flush();
    SDL_RenderSetClipRect(window.NativeRenderer(), nullptr);
    hasClip = false;
}

// spaces --------------------------------------------------------------------------------------------

float Renderer2D::PixelsPerUnit() const
{
    if (space == DrawSpace::SCREEN)
        return 1.f;
    // An explicitly set worldCamera wins over the global main camera; ToPixels makes the same
    // choice, so sizes and positions agree.
    const Camera* camera = worldCamera != nullptr ? worldCamera : Camera::main;
    if (camera == nullptr)
        return 1.f;
    // The camera's view height fills the target's height: 720 pixels showing 18 units gives 40
    // pixels per unit.
    return static_cast<float>(targetHeightPx) / camera->ViewHeight();
}

// Screen-space points are pixels already and pass through. In world space the camera position
// lands in the middle of the target and y is flipped: on 1280x720 at 40 pixels per unit with the
// camera at the origin, (2, 1) becomes (720, 320).
Vec2 Renderer2D::ToPixels(Vec2 point) const
{
    if (space == DrawSpace::SCREEN)
        return point;
    const Camera* camera = worldCamera != nullptr ? worldCamera : Camera::main;
    if (camera == nullptr)
    {
        if (!batch->hasWarnedNoCamera)
        {
            batch->hasWarnedNoCamera = true;
            LogError("Renderer2D: world-space drawing without a camera; drawing in pixels instead");
        }
        return point;
    }
    // The same mapping as Camera::WorldToScreen, on the render target's pixel size.
    const float ppu = PixelsPerUnit();
    const Vec3 center = camera->Position();
    return {targetWidthPx * 0.5f + (point.x - center.x) * ppu,
            targetHeightPx * 0.5f - (point.y - center.y) * ppu};
}

int Renderer2D::CircleSegments(float radiusPx) const
{
    // Enough segments that the chord strays at most a quarter pixel from the true circle.
    constexpr float TOLERANCE_PX = 0.25f;
    if (radiusPx <= TOLERANCE_PX)
        return 8;
    // A chord spanning angle s strays r * (1 - cos(s / 2)) from the circle; solving that for the
    // tolerance gives the step. A radius of 100 gives about 0.1414 radians, so 45 segments. The
    // early return keeps the acos argument above zero, and the clamp bounds the vertex count.
    const float step = 2.f * std::acos(1.f - TOLERANCE_PX / radiusPx);
    return std::clamp(static_cast<int>(std::ceil(2.f * PI / step)), 8, 256);
}

// Adds to pointsPx without clearing it, so that several arcs can form one outline; callers clear
// it first. A full circle leaves out the end point, which would repeat the start.
void Renderer2D::AppendArc(Vec2 centerPx, float radiusPx, float fromRadians, float toRadians, bool includeEnd)
{
    // The arc gets its share of the full circle's segments, rounded up. A quarter turn at radius
    // 100 takes 45 / 4, so 12 segments, and 13 points with the end included.
    const float sweep = toRadians - fromRadians;
    const int segments =
        std::max(1, static_cast<int>(std::ceil(CircleSegments(radiusPx) * std::fabs(sweep) / (2.f * PI))));
    const int count = includeEnd ? segments + 1 : segments;
    for (int i = 0; i < count; ++i)
    {
        const float angle = fromRadians + sweep * static_cast<float>(i) / static_cast<float>(segments);
        batch->pointsPx.push_back(
            {centerPx.x + std::cos(angle) * radiusPx, centerPx.y + std::sin(angle) * radiusPx});
    }
}

// filled shapes -------------------------------------------------------------------------------------

void Renderer2D::FillPolygonPx(std::span<const Vec2> pointsPx, Color color, bool isConvex)
{
    // The input is often batch->pointsPx itself, so this method must not write to that vector
    // while reading it; it works on cleanPx instead.
    Batch& b = *batch;
    // Drop repeated points (and a closing copy of the first): they have no edge normal.
    b.cleanPx.clear();
    for (Vec2 p : pointsPx)
    {
        // One NaN or infinite point drops the whole shape, since it would spoil the area and the
        // neighbouring normals.
        if (!IsFinite(p))
            return;
        if (b.cleanPx.empty() || (p - b.cleanPx.back()).Length() > SAME_POINT_PX)
            b.cleanPx.push_back(p);
    }
    while (b.cleanPx.size() > 1 && (b.cleanPx.front() - b.cleanPx.back()).Length() <= SAME_POINT_PX)
        b.cleanPx.pop_back();
    const int n = static_cast<int>(b.cleanPx.size());
    if (n < 3)
        return;
    const float area = SignedArea(b.cleanPx);
    // Points on a line enclose nothing and give no dependable winding, which the outward direction
    // below depends on.
    if (std::fabs(area) < 1e-6f)
        return;
    const float outward = area > 0.f ? 1.f : -1.f;

    // Outward edge normals: with a positive area, (d.y, -d.x) points out.
    b.normals.clear();
    for (int i = 0; i < n; ++i)
    {
        const Vec2 d = Normalized(b.cleanPx[(i + 1) % n] - b.cleanPx[i]);
        b.normals.push_back(Vec2{d.y, -d.x} * outward);
    }
    // Two vertices per corner plus the centroid; 6n indices for the fringe and 3n for the fan. Ear
    // clipping needs 3(n - 2) and no centroid, so the same bound covers both paths.
    if (!Reserve(2 * n + 1, 3 * n + 6 * n))
        return;
    SetTexture(nullptr);
    const SDL_Color solid = ToSdl(color);
    // Same colour with zero alpha, so the fringe fades out without shifting towards black.
    const SDL_Color clear = {solid.r, solid.g, solid.b, 0};
    const int base = b.Base();
    for (int i = 0; i < n; ++i)
    {
        const Vec2 before = b.normals[(i + n - 1) % n];
        const Vec2 after = b.normals[i];
        // At a right angle the dot product is about 0.707 and the scale 1.41, which moves the
        // corner half a pixel along both axes. Opposite normals cancel to zero, and then the
        // following edge's normal is used unscaled.
        Vec2 m = Normalized(before + after);
        float scale = 1.f;
        if (m == Vec2{})
            m = after;
        else
            scale = std::min(1.f / std::max(Dot(m, after), 1e-3f), MITER_LIMIT);
        const Vec2 offset = m * (HALF_FEATHER_PX * scale);
        // Corner i owns index base + 2i for the inner copy and base + 2i + 1 for the outer one;
        // the index arithmetic below depends on this order.
        b.Vertex(b.cleanPx[i] - offset, solid);
        b.Vertex(b.cleanPx[i] + offset, clear);
    }
    for (int i = 0; i < n; ++i)
    {
        const int next = (i + 1) % n;
        b.Quad(base + 2 * i, base + 2 * i + 1, base + 2 * next + 1, base + 2 * next);
    }

    if (isConvex)
    {
        // Fan from the centroid, not from a corner: SDL's software renderer turns two triangles that
        // form an axis-aligned one-colour rectangle into a whole-pixel rectangle fill, which would
        // move a rectangle's edges by up to a pixel.
        Vec2 centroid;
        for (int i = 0; i < n; ++i)
            centroid += b.cleanPx[i];
        const int center = b.Base();
        b.Vertex(centroid * (1.f / static_cast<float>(n)), solid);
        for (int i = 0; i < n; ++i)
            b.Triangle(center, base + 2 * i, base + 2 * ((i + 1) % n));
        return;
    }

    // Ear clipping on the original outline; the triangles use the inner copies of the same vertices.
    b.earRing.clear();
    // Cuts off one corner at a time: an L of six corners loses three ears and leaves one triangle,
    // four triangles in total.
    for (int i = 0; i < n; ++i)
        b.earRing.push_back(i);
    int guard = 0;
    std::size_t at = 0;
    while (b.earRing.size() > 3)
    {
        const std::size_t count = b.earRing.size();
        const int ia = b.earRing[(at + count - 1) % count];
        const int ib = b.earRing[at % count];
        const int ic = b.earRing[(at + 1) % count];
        const Vec2 pa = b.cleanPx[ia];
        const Vec2 pb = b.cleanPx[ib];
        const Vec2 pc = b.cleanPx[ic];
        // A corner can be an ear when it turns the same way as the outline winds; reflex and
        // straight corners fail.
        bool isEar = Cross(pb - pa, pc - pb) * outward > 0.f;
        for (std::size_t k = 0; isEar && k < count; ++k)
        {
            const int other = b.earRing[k];
            // Another remaining corner inside or on the edge of the triangle blocks it, since
            // cutting there could cover area outside the shape.
            if (other != ia && other != ib && other != ic && IsInTriangle(b.cleanPx[other], pa, pb, pc))
                isEar = false;
        }
        if (isEar)
        {
            b.Triangle(base + 2 * ia, base + 2 * ib, base + 2 * ic);
            b.earRing.erase(b.earRing.begin() + static_cast<std::ptrdiff_t>(at % count));
            guard = 0;
            // After the erase the same position holds the next corner; the modulo wraps it when
            // the last entry was removed.
            at = at % b.earRing.size();
            continue;
        }
        at = (at + 1) % count;
        // Counts failures since the last ear. More than a full lap means no remaining corner
        // qualifies.
        if (++guard > static_cast<int>(count))
            break; // self-intersecting outline: fan what is left rather than loop forever
    }
    // Also the normal ending: with three corners left, this adds the final triangle.
    for (std::size_t i = 1; i + 1 < b.earRing.size(); ++i)
        b.Triangle(base + 2 * b.earRing[0], base + 2 * b.earRing[i], base + 2 * b.earRing[i + 1]);
}

// The caller vouches for convexity; it is not checked. A concave outline would get fan triangles
// that reach outside it.
void Renderer2D::FillConvexPx(std::span<const Vec2> pointsPx, Color color)
{
    FillPolygonPx(pointsPx, color, true);
}

void Renderer2D::FillPolygon(std::span<const Vec2> points, Color color)
{
    Batch& b = *batch;
    b.pointsPx.clear();
    for (Vec2 p : points)
        b.pointsPx.push_back(ToPixels(p));
    // Convex outlines take the cheap centroid fan; others go through ear clipping, which rescans
    // the remaining corners for a candidate.
    FillPolygonPx(b.pointsPx, color, IsConvex(b.pointsPx));
}

void Renderer2D::FillDisc(Vec2 center, float radius, Color color)
{
    float radiusPx = radius * PixelsPerUnit();
    // Written as a negated comparison so that NaN is rejected too.
    if (!(radiusPx > 0.f) || !std::isfinite(radiusPx))
        return;
    if (radiusPx < HALF_FEATHER_PX)
    {
        // Too small for an inner edge: draw the smallest disc with the same coverage.
        color.a *= (radiusPx / HALF_FEATHER_PX) * (radiusPx / HALF_FEATHER_PX);
        radiusPx = HALF_FEATHER_PX;
    }
    batch->pointsPx.clear();
    AppendArc(ToPixels(center), radiusPx, 0.f, 2.f * PI, false);
    FillConvexPx(batch->pointsPx, color);
}

void Renderer2D::DrawRing(Vec2 center, float radius, float width, Color color)
{
    const float radiusPx = radius * PixelsPerUnit();
    const float widthPx = width * PixelsPerUnit();
    if (!(radiusPx > 0.f) || !(widthPx > 0.f) || !std::isfinite(radiusPx) || !std::isfinite(widthPx))
        return;
    // `radius` runs to the middle of the band, so radius 10 and width 4 cover 8 to 12. At radius 2
    // and width 4 the inner edge reaches the centre, and a disc of radius 4 takes over.
    if (widthPx * 0.5f >= radiusPx)
    {
        FillDisc(center, radius + width * 0.5f, color); // the hole has closed
        return;
    }
    batch->pointsPx.clear();
    AppendArc(ToPixels(center), radiusPx, 0.f, 2.f * PI, false);
    StrokePx(batch->pointsPx, widthPx, color, true);
}

void Renderer2D::FillRect(Vec2 cornerA, Vec2 cornerB, Color color)
{
    const Vec2 a = ToPixels(cornerA);
    const Vec2 b = ToPixels(cornerB);
    // Walks around the rectangle from whichever corner was given. Swapped corners or the y flip
    // may reverse the winding, which FillPolygonPx evens out through the sign of the area. A
    // rectangle without width or height draws nothing.
    const Vec2 quad[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    FillConvexPx(quad, color);
}

void Renderer2D::FillRoundedRect(Vec2 cornerA, Vec2 cornerB, float cornerRadius, Color color)
{
    const Vec2 a = ToPixels(cornerA);
    const Vec2 b = ToPixels(cornerB);
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    // Limited to half the shorter side so that the corner arcs can't overlap: a 40x10 rectangle
    // with radius 8 uses 5 and gets semicircular ends.
    const float radiusPx =
        std::min(cornerRadius * PixelsPerUnit(), std::min(hi.x - lo.x, hi.y - lo.y) * 0.5f);
    if (!(radiusPx > 0.5f))
    {
        FillRect(cornerA, cornerB, color);
        return;
    }
    batch->pointsPx.clear();
    // Pixel space has y down, so increasing angles run clockwise on screen: start at the top-right corner.
    AppendArc({hi.x - radiusPx, lo.y + radiusPx}, radiusPx, -0.5f * PI, 0.f, true);
    // The straight sides come from joining one arc's end to the next one's start. Where the radius
    // limit makes those points meet, FillPolygonPx drops the duplicate.
    AppendArc({hi.x - radiusPx, hi.y - radiusPx}, radiusPx, 0.f, 0.5f * PI, true);
    AppendArc({lo.x + radiusPx, hi.y - radiusPx}, radiusPx, 0.5f * PI, PI, true);
    AppendArc({lo.x + radiusPx, lo.y + radiusPx}, radiusPx, PI, 1.5f * PI, true);
    FillConvexPx(batch->pointsPx, color);
}

void Renderer2D::FillGradientRect(Vec2 cornerA, Vec2 cornerB, Color from, Color to,
                                  GradientDirection direction)
{
    // Builds the quad directly, without a feather, because the fill path takes a single colour;
    // the gradient is interpolated between vertex colours.
    const Vec2 a = ToPixels(cornerA);
    const Vec2 b = ToPixels(cornerB);
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!IsFinite(lo) || !IsFinite(hi) || !Reserve(4, 6))
        return;
    SetTexture(nullptr);
    const SDL_Color f = ToSdl(from);
    const SDL_Color t = ToSdl(to);
    const bool isVertical = direction == GradientDirection::VERTICAL;
    Batch& bt = *batch;
    const int base = bt.Base();
    // Corners run clockwise from the top left. `from` goes to the top or left edge on screen,
    // whatever order the corners were passed in.
    bt.Vertex({lo.x, lo.y}, f);
    bt.Vertex({hi.x, lo.y}, isVertical ? f : t);
    bt.Vertex({hi.x, hi.y}, t);
    bt.Vertex({lo.x, hi.y}, isVertical ? t : f);
    bt.Quad(base, base + 1, base + 2, base + 3);
}

// strokes -------------------------------------------------------------------------------------------

void Renderer2D::StrokePx(std::span<const Vec2> rawPx, float widthPx, Color color, bool isClosed)
{
    // Like FillPolygonPx, this may be reading batch->pointsPx through rawPx, so it gathers the
    // distinct points in cleanPx.
    Batch& b = *batch;
    if (!(widthPx > 0.f) || !std::isfinite(widthPx))
        return;
    if (widthPx < FEATHER_PX)
    {
        color.a *= widthPx / FEATHER_PX; // a hairline fades rather than flickering between pixels
        widthPx = FEATHER_PX;
    }
    // The fade straddles the nominal edge: width 5 has full colour out to 2 pixels and reaches
    // zero at 3. At the minimum width of 1 the core shrinks to a line with a one-pixel fade on
    // both sides.
    const float halfOuter = widthPx * 0.5f + HALF_FEATHER_PX;
    const float halfCore = widthPx * 0.5f - HALF_FEATHER_PX;

    // Distinct points only; normals go into `normals`, one per segment.
    b.cleanPx.clear();
    for (Vec2 p : rawPx)
    {
        if (!IsFinite(p))
            return;
        if (b.cleanPx.empty() || (p - b.cleanPx.back()).Length() > SAME_POINT_PX)
            b.cleanPx.push_back(p);
    }
    if (isClosed)
    {
        while (b.cleanPx.size() > 1 && (b.cleanPx.front() - b.cleanPx.back()).Length() <= SAME_POINT_PX)
            b.cleanPx.pop_back();
        // Fewer than three distinct points can't form a loop, so they are drawn as an open stroke
        // with caps.
        if (b.cleanPx.size() < 3)
            isClosed = false;
    }
    const int n = static_cast<int>(b.cleanPx.size());
    if (n == 0)
        return;
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = {solid.r, solid.g, solid.b, 0};
    if (n == 1)
    {
        // Copied out because FillConvexPx rewrites cleanPx. pointsPx may be the storage behind
        // rawPx, but rawPx is not read again after this.
        const Vec2 dot = b.cleanPx[0];
        b.pointsPx.clear();
        AppendArc(dot, widthPx * 0.5f, 0.f, 2.f * PI, false);
        FillConvexPx(b.pointsPx, color);
        return;
    }

    const int segmentCount = isClosed ? n : n - 1;
    b.normals.clear();
    for (int i = 0; i < segmentCount; ++i)
        b.normals.push_back(Perpendicular(Normalized(b.cleanPx[(i + 1) % n] - b.cleanPx[i])));

    const int capSegments = isClosed ? 0 : std::max(4, CircleSegments(halfOuter) / 2);
    // A cap has a centre and a core and fringe pair at capSegments + 1 angles; its segments take
    // one triangle and one quad, 9 indices. The strip needs three quads, 18 indices, per segment.
    // A two-point line with 4 cap segments thus reserves 30 vertices and 90 indices.
    const int capVertices = isClosed ? 0 : 2 * (1 + 2 * (capSegments + 1));
    const int capIndices = isClosed ? 0 : 2 * (capSegments * 9);
    if (!Reserve(4 * n + capVertices, 18 * segmentCount + capIndices))
        return;
    SetTexture(nullptr);

    const int base = b.Base();
    for (int i = 0; i < n; ++i)
    {
        Vec2 m;
        float scale = 1.f;
        // The ends of an open stroke touch a single segment and take its normal unscaled, so the
        // strip ends square and the cap fits onto it.
        if (!isClosed && i == 0)
            m = b.normals[0];
        else if (!isClosed && i == n - 1)
            m = b.normals[segmentCount - 1];
        else
        {
            // In a closed stroke the modulo pairs the first point with the last segment.
            const Vec2 before = b.normals[(i + segmentCount - 1) % segmentCount];
            const Vec2 after = b.normals[i % segmentCount];
            m = Normalized(before + after);
            if (m == Vec2{})
                m = after; // the line doubles back on itself
            else
                scale = std::min(1.f / std::max(Dot(m, after), 1e-3f), MITER_LIMIT);
        }
        const Vec2 p = b.cleanPx[i];
        b.Vertex(p + m * (halfOuter * scale), clear);
        b.Vertex(p + m * (halfCore * scale), solid);
        b.Vertex(p - m * (halfCore * scale), solid);
        b.Vertex(p - m * (halfOuter * scale), clear);
    }
    for (int s = 0; s < segmentCount; ++s)
    {
        const int i = base + 4 * s;
        // Wraps to the first point for the closing segment; an open stroke has one segment fewer
        // and does not get that far.
        const int k = base + 4 * ((s + 1) % n);
        b.Quad(i, i + 1, k + 1, k);
        b.Quad(i + 1, i + 2, k + 2, k + 1);
        b.Quad(i + 2, i + 3, k + 3, k + 2);
    }
    if (isClosed)
        return;

    // Round caps: half discs from the +normal side through the outward direction to the -normal side.
    auto cap = [&](Vec2 p, Vec2 normal, Vec2 outwardDir)
    {
        const int center = b.Base();
        b.Vertex(p, solid);
        for (int j = 0; j <= capSegments; ++j)
        {
            // Angle 0 points along the normal, the middle along outwardDir and the end along the
            // negative normal, so the cap's first and last pairs coincide with the strip's edge
            // vertices and leave no gap.
            const float angle = PI * static_cast<float>(j) / static_cast<float>(capSegments);
            const Vec2 dir = normal * std::cos(angle) + outwardDir * std::sin(angle);
            b.Vertex(p + dir * halfCore, solid);
            b.Vertex(p + dir * halfOuter, clear);
        }
        for (int j = 0; j < capSegments; ++j)
        {
            const int inner = center + 1 + 2 * j;
            const int nextInner = inner + 2;
            b.Triangle(center, inner, nextInner);
            b.Quad(inner, inner + 1, nextInner + 1, nextInner);
        }
    };
    // Turning the normal another quarter reverses the line's direction: for a line along (1, 0)
    // the normal is (0, 1) and this gives (-1, 0), backwards from the start. The far end negates
    // it to point forwards.
    cap(b.cleanPx[0], b.normals[0], Perpendicular(b.normals[0]));
    cap(b.cleanPx[n - 1], b.normals[segmentCount - 1], -Perpendicular(b.normals[segmentCount - 1]));
}

void Renderer2D::DrawStroke(Vec2 a, Vec2 b, float width, Color color)
{
    // The caps reach half a width beyond both ends. If the two points coincide, StrokePx draws a
    // dot.
    const Vec2 points[2] = {ToPixels(a), ToPixels(b)};
    StrokePx(points, width * PixelsPerUnit(), color, false);
}

void Renderer2D::DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed)
{
    Batch& b = *batch;
    b.pointsPx.clear();
    for (Vec2 p : points)
        b.pointsPx.push_back(ToPixels(p));
    StrokePx(b.pointsPx, width * PixelsPerUnit(), color, isClosed);
}

// textures ------------------------------------------------------------------------------------------

void Renderer2D::DrawTexture(const Texture& texture, Vec2 cornerA, Vec2 cornerB, Color tint, UvRect uv)
{
    const Vec2 a = ToPixels(cornerA);
    const Vec2 b = ToPixels(cornerB);
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    const DrawSpace previous = space;
    // The corners are already in pixels; without the switch DrawTextureQuad would send them
    // through the camera a second time. Sorting them first keeps uv.min at the top left on screen.
    space = DrawSpace::SCREEN;
    DrawTextureQuad(texture, {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}, tint, uv);
    space = previous;
}

void Renderer2D::DrawTextureQuad(const Texture& texture, const std::array<Vec2, 4>& corners, Color tint,
                                 UvRect uv)
{
    if (!texture.IsValid() || !Reserve(4, 6))
        return;
    Vec2 px[4];
    for (int i = 0; i < 4; ++i)
    {
        px[i] = ToPixels(corners[i]);
        if (!IsFinite(px[i]))
            return;
    }
    SetTexture(texture.Native());
    Batch& b = *batch;
    const SDL_Color c = ToSdl(tint);
    const int base = b.Base();
    // Corners run from uv.min along the image's top edge and around. The tint is stored per
    // vertex, so quads with different tints can share a batch if they use the same texture.
    b.Vertex(px[0], c, uv.min);
    b.Vertex(px[1], c, {uv.max.x, uv.min.y});
    b.Vertex(px[2], c, uv.max);
    b.Vertex(px[3], c, {uv.min.x, uv.max.y});
    b.Quad(base, base + 1, base + 2, base + 3);
}

void Renderer2D::DrawMesh(const Texture* texture, std::span<const MeshVertex> vertices,
                          std::span<const int> indices)
{
    // Checks the whole mesh before appending, so a rejected mesh leaves no partial geometry
    // behind. An out-of-range index would otherwise point at another shape's vertices once the
    // base is added.
    const int vertexCount = static_cast<int>(vertices.size());
    for (int index : indices)
    {
        if (index < 0 || index >= vertexCount)
        {
            LogWarning(fmt::format("Renderer2D: mesh index {} outside its {} vertices; mesh skipped", index,
                                   vertexCount));
            return;
        }
    }
    for (const MeshVertex& v : vertices)
    {
        if (!IsFinite(v.position) || !IsFinite(v.uv))
            return; // a broken bone transform must not reach the rasteriser
    }
    // The batch is a plain triangle list; a stray index would shift the grouping of everything
    // queued after it.
    if (indices.size() % 3 != 0 || !Reserve(vertexCount, static_cast<int>(indices.size())))
        return;
    if (texture != nullptr && !texture->IsValid())
        return;
    SetTexture(texture != nullptr ? texture->Native() : nullptr);
    Batch& b = *batch;
    const int base = b.Base();
    for (const MeshVertex& v : vertices)
        b.Vertex(ToPixels(v.position), ToSdl(v.color), v.uv);
    for (int index : indices)
        b.indices.push_back(base + index);
}

// building and reading ------------------------------------------------------------------------------

Texture Renderer2D::CreateTexture(const Image& image)
{
    if (image.IsEmpty())
        return {};
    SDL_Renderer* renderer = window.NativeRenderer();
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.widthPx, image.heightPx);
    if (texture == nullptr)
    {
        LogError(fmt::format("Renderer2D: cannot create a {}x{} texture: {}", image.widthPx, image.heightPx,
                             SDL_GetError()));
        return {};
    }
    // Rows are tightly packed, hence a pitch of four bytes per pixel. SDL reads by the given size,
    // so rgba must really hold widthPx * heightPx * 4 bytes.
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.widthPx * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return Texture(texture, image.widthPx, image.heightPx);
}

Texture Renderer2D::BuildTexture(int widthPx, int heightPx, const std::function<void(Renderer2D&)>& draw)
{
    if (widthPx <= 0 || heightPx <= 0)
    {
        LogError(fmt::format("Renderer2D: cannot build a {}x{} texture", widthPx, heightPx));
        return {};
    }
    // Shapes already queued belong to the current target and must be sent before it changes.
    Flush();
    SDL_Renderer* renderer = window.NativeRenderer();
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, widthPx, heightPx);
    if (target == nullptr)
    {
        LogError(fmt::format("Renderer2D: cannot create a {}x{} render target: {}", widthPx, heightPx,
                             SDL_GetError()));
        return {};
    }
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    const DrawSpace previousSpace = space;
    // Saved so that the work of building a texture doesn't show up in the frame's counters.
    const DrawStats previousStats = stats;
    const int previousWidth = targetWidthPx;
    const int previousHeight = targetHeightPx;

    const bool wasClipped = hasClip;
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, nullptr);
    hasClip = false;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // The callback draws in pixels of the new texture; ToPixels and ReadPixels take their size
    // from these fields.
    targetWidthPx = widthPx;
    targetHeightPx = heightPx;
    space = DrawSpace::SCREEN;
    draw(*this);
    Flush();

    // Alpha blending onto a transparent target leaves colours multiplied by their coverage. Not every
    // renderer (the software one) can blend premultiplied art, so undo it and keep a plain texture.
    Image image;
    // Has to run while the target and its size are still set, as it reads whichever target is
    // current.
    const bool hasPixels = ReadPixels(image);
    SDL_SetRenderTarget(renderer, previousTarget);
    SDL_DestroyTexture(target);
    if (wasClipped)
    {
        const SDL_Rect rect = {clipPx[0], clipPx[1], clipPx[2], clipPx[3]};
        SDL_RenderSetClipRect(renderer, &rect);
        hasClip = true;
    }
    targetWidthPx = previousWidth;
    targetHeightPx = previousHeight;
    space = previousSpace;
    stats = previousStats;
    // Tested after the restore, so a failed read still leaves the renderer on its previous target
    // and size.
    if (!hasPixels)
        return {};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    {
        // Alpha 0 would divide by zero, and 255 needs no change. Otherwise the division rounds to
        // nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. The minimum catches
        // values that rounding has pushed above their alpha.
        const unsigned alpha = image.rgba[i + 3];
        if (alpha == 0 || alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            image.rgba[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (image.rgba[i + c] * 255u + alpha / 2) / alpha));
    }
    return CreateTexture(image);
}

bool Renderer2D::ReadPixels(Image& image)
{
    // Queued shapes are not in the target yet and would be missing from the result.
    Flush();
    image.widthPx = targetWidthPx;
    image.heightPx = targetHeightPx;
    // The cast makes the product size_t arithmetic, so large targets don't overflow int.
    image.rgba.resize(static_cast<std::size_t>(targetWidthPx) * targetHeightPx * 4);
    if (SDL_RenderReadPixels(window.NativeRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             targetWidthPx * 4) != 0)
    {
        LogError(fmt::format("Renderer2D: cannot read the frame's pixels: {}", SDL_GetError()));
        image = Image{};
        return false;
    }
    return true;
}

bool Renderer2D::SavePng(const std::string& path)
{
    Image image;
    // Call this before EndFrame presents the frame: SDL does not keep the back buffer's contents
    // valid after a present.
    if (!ReadPixels(image))
    {
        LogError(fmt::format("Renderer2D: screenshot {} not saved: the frame could not be read", path));
        return false;
    }
    std::string error;
    if (!WritePng(path, image, error))
    {
        // WritePng's error already begins with the path, so it is not added here as it is above.
        LogError(fmt::format("Renderer2D: screenshot not saved: {}", error));
        return false;
    }
    return true;
}

} // namespace engine
