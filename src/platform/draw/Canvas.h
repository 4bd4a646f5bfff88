#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace engine
{

class Camera;
struct WorldRect;

/// Which coordinates the drawing calls take.
enum class DrawSpace : std::uint8_t
{
    /// Pixels of the render target: origin top-left, y down (the same as `Input` positions).
    /// Sizes (widths, radii, corner radii) are pixels too: write design sizes through `Px()` so they
    /// follow the UI scale.
    SCREEN,
    /// World units through the camera (`SetCamera`): y up. Sizes are world units.
    WORLD,
};

/// Direction of a gradient: VERTICAL runs from the top edge (`from`) to the bottom edge (`to`) as
/// seen on screen; HORIZONTAL from the left edge to the right edge.
enum class GradientDirection : std::uint8_t
{
    VERTICAL,
    HORIZONTAL,
};

/// Horizontal placement of text against its anchor point.
enum class TextAlign : std::uint8_t
{
    LEFT,   ///< the anchor is the left edge
    CENTER, ///< the anchor is the middle
    RIGHT,  ///< the anchor is the right edge
};

/// Vertical placement of text against its anchor point (as seen on screen).
enum class TextVerticalAlign : std::uint8_t
{
    TOP,
    MIDDLE,
    BOTTOM,
};

/// What is drawn behind the letters so they read over a busy battlefield.
enum class TextEffect : std::uint8_t
{
    NONE,
    OUTLINE, ///< a border of `effectSizePx` around every glyph in `effectColor`
    SHADOW,  ///< a copy in `effectColor` moved `effectSizePx` right and down
};

/// How a piece of text looks. Sizes are screen pixels: pass design sizes through Renderer2D::Px().
struct TextStyle
{
    float sizePx = 24.f; ///< font size (about the height of a line), rounded to whole pixels
    Color color = Color::White();
    bool isBold = false;
    TextAlign align = TextAlign::LEFT;
    TextVerticalAlign verticalAlign = TextVerticalAlign::TOP;
    TextEffect effect = TextEffect::NONE;
    Color effectColor = Color::Black();
    float effectSizePx = 2.f; ///< outline thickness or shadow offset, rounded to whole pixels
};

/// The defaults of TextStyle.
TextStyle DefaultTextStyle();

/// The defaults of TextStyle.
TextStyle DefaultTextStyle();

/// Where a renderer sits in the frame's painter's order. The battle renderer gathers its draw items,
/// sorts them with `IsDrawnBefore` (a stable sort keeps submission order for full ties) and then
/// submits them to Renderer2D, which draws in submission order.
struct DrawOrder
{
    int sortingLayer = 0; ///< index of the sorting layer (background layers low, "Stage" above them, UI high)
    int orderInLayer = 0; ///< within a layer, higher draws on top (e.g. GameUI::layerOrder(y))
    float depthZ = 0.f;   ///< within the same order, larger z is farther back and draws first
};

/// True when `a` must be drawn before (under) `b`: lower sorting layer first; in the same layer lower
/// order first; with the same order the one farther back (larger z) first. Equal keys give false both
/// ways, so a stable sort keeps their submission order.
constexpr bool IsDrawnBefore(const DrawOrder& a, const DrawOrder& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.orderInLayer != b.orderInLayer)
        return a.orderInLayer < b.orderInLayer;
    return a.depthZ > b.depthZ;
}

/// What game code draws on. The window's renderer implements it (platform/sdl), and so does a
/// recording canvas for tests, so every picture of the game can be checked without a display.
///
/// Coordinates follow the current DrawSpace: SCREEN is target pixels, origin top-left, y down, sizes in
/// pixels (design sizes go through Px()); WORLD is world units through the camera, y up. Shapes are
/// drawn in call order: a later call covers an earlier one.
class Canvas
{
public:
    virtual ~Canvas() = default;

    // space
    virtual void SetSpace(DrawSpace space) = 0;
    virtual DrawSpace Space() const = 0;
    /// The camera for WORLD drawing; null means Camera::main. Not owned.
    virtual void SetCamera(const Camera* camera) = 0;
    /// Scale of the user interface (1 at 720 pixels high).
    virtual float UiScale() const = 0;
    float Px(float points) const { return points * UiScale(); }
    virtual int TargetWidthPx() const = 0;
    virtual int TargetHeightPx() const = 0;

    // clipping (corners in the current space)
    virtual void SetClip(Vec2 cornerA, Vec2 cornerB) = 0;
    virtual void ClearClip() = 0;

    // shapes
    /// A thick line with round caps. `width` > 0.
    virtual void DrawStroke(Vec2 a, Vec2 b, float width, Color color) = 0;
    virtual void DrawPolyline(std::span<const Vec2> points, float width, Color color,
                              bool isClosed = false) = 0;
    virtual void FillDisc(Vec2 center, float radius, Color color) = 0;
    virtual void DrawRing(Vec2 center, float radius, float width, Color color) = 0;
    /// Any simple polygon, convex or not.
    virtual void FillPolygon(std::span<const Vec2> points, Color color) = 0;
    virtual void FillRect(Vec2 cornerA, Vec2 cornerB, Color color) = 0;
    virtual void FillRoundedRect(Vec2 cornerA, Vec2 cornerB, float cornerRadius, Color color) = 0;
    virtual void FillGradientRect(Vec2 cornerA, Vec2 cornerB, Color from, Color to,
                                  GradientDirection direction) = 0;

    // text (positions in the current space; sizes always in pixels)
    virtual void DrawText(std::string_view text, Vec2 position, const TextStyle& style) = 0;
    /// Width and height in pixels that DrawText would cover.
    virtual Vec2 MeasureText(std::string_view text, const TextStyle& style) = 0;

    // pictures
    /// Draws the picture `draw(canvas, context)` makes in WORLD space.
    using PictureDrawer = void (*)(Canvas& canvas, const void* context);
    /// Draws a picture that stays the same from frame to frame (a layer of scenery): `draw` draws it
    /// in WORLD space inside `bounds` (world units, line widths included). A canvas may keep what it
    /// drew and show that again, moved to where `bounds` lies now, for as long as `key` stays the
    /// same and so does the view's scale; the default draws it every time. Give another `key`
    /// whenever the picture changes in any way but moving; 0 is never kept. Precondition: WORLD space.
    virtual void DrawPicture(std::uint64_t key, const WorldRect& bounds, PictureDrawer draw, const void* context)
    {
        (void)key;
        (void)bounds;
        draw(*this, context);
    }
};

} // namespace engine
