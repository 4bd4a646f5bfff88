#pragma once

#include "platform/core/Math.h"
#include "platform/draw/Canvas.h"
#include "platform/sdl/Texture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct SDL_Renderer;

namespace engine
{

class Camera;
class Window;
struct Image;

/// Part of a texture in normalised coordinates: (0, 0) its top-left corner, (1, 1) its bottom-right.
struct UvRect
{
    Vec2 min{0.f, 0.f};
    Vec2 max{1.f, 1.f};
};

/// One vertex of a textured or coloured triangle mesh (skeleton attachments, effects).
struct MeshVertex
{
    Vec2 position;                ///< in the current draw space
    Vec2 uv;                      ///< texture coordinates, (0, 0) top-left
    Color color = Color::White(); ///< multiplies the texture
};

/// Counters of one frame, for benchmarks and the debug overlay.
struct DrawStats
{
    int drawCalls = 0; ///< SDL_RenderGeometry calls
    int vertices = 0;
    int indices = 0;
};

/// Our 2D drawing API. Everything on screen is drawn through it: the battle, skeletons, widgets,
/// text (see `TextRenderer`).
///
/// Frame: `BeginFrame(clearColour)`, any number of drawing calls, `EndFrame()` (flushes and
/// presents). Shapes are drawn in submission order: a later call covers an earlier one. Draw order by
/// sorting layer, order in layer and depth is the caller's job: sort, then submit.
///
/// Batching: every call appends triangles to one vertex and index buffer reserved at construction;
/// the batch goes to SDL_RenderGeometry when the texture changes, when the buffer is full, and at
/// `EndFrame()`, `Flush()`, `BuildTexture()` and the pixel readers. Untextured shapes share the null
/// texture, so hundreds of figures cost one call. Nothing allocates on the heap once warm.
///
/// Anti-aliasing: every shape except gradients and textured quads gets a 1-pixel feathered fringe
/// (alpha falling from the shape's colour to 0 across the edge, made of extra triangles) centred on
/// the mathematical edge, so edges on whole pixel coordinates stay crisp. Lines thinner than one
/// pixel fade instead of breaking up. The software renderer (offscreen, and the fallback without a
/// GPU) rounds vertex positions down to whole pixels, so there shapes sit up to a pixel up and left of
/// where they are asked for and the fringe of an edge on a whole pixel is half a pixel lopsided.
/// Art drawn into a texture that should reach its borders is best drawn past them (full bleed).
///
/// Blending is ordinary alpha blending of non-premultiplied colours.
class Renderer2D
{
public:
    /// Largest batch; a single shape larger than this is skipped with a warning.
    static constexpr int MAX_BATCH_VERTICES = 1 << 16;
    static constexpr int MAX_BATCH_INDICES = 3 << 16;

    /// Draws into `window`'s renderer. `window` must outlive this object.
    explicit Renderer2D(Window& window);
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;
    ~Renderer2D();

    // frame
    /// Starts a frame: clears the whole target to `clearColor`, resets the stats.
    void BeginFrame(Color clearColor);
    /// Draws what is batched and presents the frame on a real window.
    void EndFrame();
    /// Sends the batch to SDL now (only needed before drawing with SDL directly).
    void Flush();
    /// Counters of the last finished frame.
    DrawStats LastFrameStats() const { return lastStats; }
    /// Off: frames are built as ever (every shape turned into triangles, batched, counted) but not
    /// handed to SDL, cleared or presented: for measuring the CPU's part of a frame. Default on.
    void SetHandingToSdl(bool isHanding) { isHandingToSdl = isHanding; }

    // spaces
    /// Chooses the coordinates of the following calls. Default SCREEN.
    void SetSpace(DrawSpace space);
    DrawSpace Space() const { return space; }
    /// The camera for WORLD space; null means `Camera::main`. Its position and orthographic size are
    /// used; the screen size is always the render target's, so keep the camera's screen size equal
    /// to `TargetWidthPx()` x `TargetHeightPx()` if the game also converts touches with it. Not owned.
    /// Precondition for WORLD drawing: a camera is set or `Camera::main` exists.
    void SetCamera(const Camera* camera) { worldCamera = camera; }
    /// The camera set with SetCamera (null: Camera::main).
    const Camera* GetCamera() const { return worldCamera; }
    /// Frames begun so far (BeginFrame counts them).
    std::uint64_t FrameIndex() const { return frameIndex; }
    /// Pixels of the target per world unit in WORLD space through the camera (1 in SCREEN space).
    float PixelsPerUnit() const;
    /// The largest texture side SDL's renderer takes.
    int MaxTextureSizePx() const;
    /// Scale of the user interface: `Px(points)` = points * scale. Default 1. Precondition: > 0.
    void SetUiScale(float scale);
    float UiScale() const { return uiScale; }
    /// A design size in UI points as screen pixels.
    float Px(float points) const { return points * uiScale; }
    /// A UI scale that keeps controls finger-sized on a screen `heightPx` pixels high
    /// (1 at 720 pixels, clamped to [0.5, 4]).
    static float SuggestedUiScale(int heightPx);
    /// Size of what is being drawn into: the window, the offscreen surface, or the texture being built.
    int TargetWidthPx() const { return targetWidthPx; }
    int TargetHeightPx() const { return targetHeightPx; }
    /// A point of the current space in target pixels.
    Vec2 ToPixels(Vec2 point) const;

    // clipping
    /// Limits drawing to the axis-aligned rectangle between two corners (current space, widened to
    /// whole pixels) until ClearClip() or the next BeginFrame(). Scroll views and panels use it.
    void SetClip(Vec2 cornerA, Vec2 cornerB);
    /// Draws on the whole target again.
    void ClearClip();
    /// True while a clip rectangle is set.
    bool HasClip() const { return hasClip; }

    // lines
    /// A thick line from `a` to `b` with round caps (half a width beyond each end). `width` > 0.
    void DrawStroke(Vec2 a, Vec2 b, float width, Color color);
    /// Connected strokes through `points` with mitred joins and round caps at both ends; with
    /// `isClosed` the last point joins the first and there are no caps. Fewer than 2 distinct points
    /// draw a dot (a round cap) or nothing.
    void DrawPolyline(std::span<const Vec2> points, float width, Color color, bool isClosed = false);

    // round shapes
    /// A filled circle.
    void FillDisc(Vec2 center, float radius, Color color);
    /// A circle outline: the band from radius - width/2 to radius + width/2.
    void DrawRing(Vec2 center, float radius, float width, Color color);

    // polygons
    /// A filled polygon, convex or concave (not self-intersecting), either winding. Convex ones are
    /// fanned, concave ones cut into triangles by ear clipping.
    void FillPolygon(std::span<const Vec2> points, Color color);
    /// An axis-aligned rectangle between two corners (any two opposite corners).
    void FillRect(Vec2 cornerA, Vec2 cornerB, Color color);
    /// A rectangle with quarter-circle corners of `cornerRadius` (clamped to half the shorter side).
    void FillRoundedRect(Vec2 cornerA, Vec2 cornerB, float cornerRadius, Color color);
    /// A rectangle whose colour runs linearly from `from` to `to` (see GradientDirection); no fringe.
    void FillGradientRect(Vec2 cornerA, Vec2 cornerB, Color from, Color to, GradientDirection direction);

    // textures
    /// `texture` (or the part `uv`) stretched over the axis-aligned rectangle between two corners,
    /// upright on screen in both spaces, multiplied by `tint`.
    void DrawTexture(const Texture& texture, Vec2 cornerA, Vec2 cornerB, Color tint = Color::White(),
                     UvRect uv = {});
    /// `texture` on any quadrilateral: corners in the current space in the order top-left, top-right,
    /// bottom-right, bottom-left of the image.
    void DrawTextureQuad(const Texture& texture, const std::array<Vec2, 4>& corners,
                         Color tint = Color::White(), UvRect uv = {});
    /// Triangles `indices` (three per triangle, into `vertices`) with `texture`, or plain colours when
    /// `texture` is null. Indices out of range skip the mesh with a warning.
    void DrawMesh(const Texture* texture, std::span<const MeshVertex> vertices, std::span<const int> indices);

    // building textures (load time, not per frame)
    /// Makes a `widthPx` x `heightPx` texture by running `draw` with this renderer aimed at it: SCREEN
    /// space in the texture's pixels, starting fully transparent. The frame in progress, the space
    /// and the camera are restored afterwards. An empty Texture on failure (logged).
    Texture BuildTexture(int widthPx, int heightPx, const std::function<void(Renderer2D&)>& draw);
    /// A texture from RGBA pixels (not premultiplied). An empty Texture on failure (logged).
    Texture CreateTexture(const Image& image);

    // reading back
    /// Copies the current target's pixels into `image` (flushes first). False on failure (logged).
    bool ReadPixels(Image& image);
    /// Writes the current frame as a PNG at `path`. Call it after the last drawing call and before
    /// EndFrame() (once presented, a window's back buffer is undefined); offscreen, any time after
    /// drawing. False on failure, logged with the path and reason.
    bool SavePng(const std::string& path);

    /// The SDL renderer, for the rest of the SDL half. Owned by the window.
    SDL_Renderer* NativeRenderer() const;

private:
    struct Batch;

    void SetTexture(SDL_Texture* texture);
    bool Reserve(int vertexCount, int indexCount);
    void FillConvexPx(std::span<const Vec2> pointsPx, Color color);
    void FillPolygonPx(std::span<const Vec2> pointsPx, Color color, bool isConvex);
    void StrokePx(std::span<const Vec2> pointsPx, float widthPx, Color color, bool isClosed);
    void AppendArc(Vec2 centerPx, float radiusPx, float fromRadians, float toRadians, bool includeEnd);
    int CircleSegments(float radiusPx) const;

    Window& window;
    std::unique_ptr<Batch> batch; // vertex/index buffers and scratch, all reserved up front
    DrawSpace space = DrawSpace::SCREEN;
    const Camera* worldCamera = nullptr; // not owned
    float uiScale = 1.f;
    bool hasClip = false;
    int clipPx[4] = {}; // x, y, width, height of the clip rectangle in target pixels
    int targetWidthPx = 0;
    int targetHeightPx = 0;
    DrawStats stats;
    DrawStats lastStats;
    bool isHandingToSdl = true;
    std::uint64_t frameIndex = 0;
};

} // namespace engine
