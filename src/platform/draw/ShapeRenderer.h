#pragma once

#include "platform/draw/Drawable.h"
#include "platform/draw/VectorArt.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine
{

class JsonReader;

/// Draws authored vector art (a VectorArt) in its object's space: the object's position, rotation
/// and scale apply, so a negative x scale mirrors the picture. World space only.
///
/// Template form:
///
///     { "type": "ShapeRenderer", "sortingLayer": "Background", "orderInLayer": 0, "shapes": [ ... ] }
///
/// "sortingLayer" is a layer name ("Background", "Middleground", "Stage", "Foreground", "Overlay";
/// default "Stage"); "shapes" is the VectorArt list.
///
/// The art is turned into world-space drawing commands once and kept until the object's transform
/// changes, so drawing a still layer only replays them; the buffers are sized for the worst case when
/// the art is set, so redoing them allocates nothing either.
///
/// Under a transform that is not a plain scale (a rotation, or a disc under unequal x and y scale),
/// rectangles, rounded rectangles, discs and rings become polygons or closed lines, and gradients
/// become bands of flat colour, so the picture keeps its shape.
class ShapeRenderer final : public DrawableOf<ShapeRenderer>
{
public:
    // art
    /// Replaces the art (shared, never changed once set; may be null for nothing to draw) and sizes
    /// the drawing buffers for it. Allocates: call at load, not per frame.
    void SetArt(std::shared_ptr<const VectorArt> newArt);
    /// The art drawn; null when none was set.
    const VectorArt* Art() const { return art.get(); }

    // drawing
    /// Draws every shape in authored order. Precondition: the canvas is in WORLD space.
    void Draw(Canvas& canvas) override;
    /// The world rectangle the shapes cover under the current transform, line widths included.
    /// False when there is no art or the object is scaled to nothing.
    bool GetWorldBounds(WorldRect& bounds) const override;

    // template state
    /// The art never changes and the object only moves (a piece of scenery): the canvas may keep it,
    /// with the other pieces under the same parent that are drawn right before or after it, as one
    /// picture, and move that around instead of drawing every shape each frame.
    bool isDrawnAsPicture = false;
    const void* PictureGroup() const override;
    std::uint64_t PictureKey() const override;
    bool GetPictureBounds(WorldRect& bounds) const override;

    /// Builds a ShapeRenderer from the members of a behaviour object in a template; problems go into
    /// the reader's messages.
    static std::unique_ptr<Behaviour> FromJson(JsonReader& reader);

private:
    enum class CommandKind : std::uint8_t
    {
        STROKE,
        POLYLINE,
        DISC,
        RING,
        POLYGON,
        RECT,
        ROUNDED_RECT,
        GRADIENT_RECT,
    };
    /// One canvas call in world space.
    struct Command
    {
        CommandKind kind = CommandKind::POLYGON;
        GradientDirection direction = GradientDirection::VERTICAL;
        bool isClosed = false;
        Color color;
        Color colorTo;
        std::uint32_t firstPoint = 0;
        std::uint32_t pointCount = 0;
        float size = 0.f;  // width, radius or corner radius
        float size2 = 0.f; // ring width
    };
    /// The object's placement as an affine map: world = origin + axisX * x + axisY * y.
    struct Placement
    {
        Vec2 origin;
        Vec2 axisX;
        Vec2 axisY;
        bool operator==(const Placement&) const = default;
    };

    Placement CurrentPlacement() const;
    void Rebuild(const Placement& placement) const;
    void BuildShape(const VectorShape& shape, const Placement& placement) const;

    // template state
    std::shared_ptr<const VectorArt> art; // shared by every copy

    // live state, not saved: world commands for `builtFor`, rebuilt when the transform changes
    mutable std::vector<Command> commands;
    mutable std::vector<Vec2> worldPoints;
    mutable Placement builtFor;
    mutable WorldRect worldBounds;
    mutable bool hasWorldBounds = false;
    mutable bool isBuilt = false;
};

/// Which renderers a scenery measurement counts.
struct RendererBoundsFilter
{
    std::string_view
        excludedTag; ///< renderers on objects with this tag are left out (e.g. "NotInBounds"); empty: none
    float minimumWidth = 0.f; ///< when > 0, only renderers wider than this (world units) count
};

/// A zero-size box at the world origin enlarged by the world bounds of every drawable on `root` and
/// its active descendants that passes `filter` (disabled drawables and drawables with no extent are
/// left out). The tag is checked on each drawable's own object. This is how a level measures its
/// scenery layers: the foreground's result is the playable width.
WorldRect MeasureRendererBounds(const GameObject& root, const RendererBoundsFilter& filter = {});

/// Registers the scenery behaviour kinds ("ShapeRenderer") with BehaviourRegistry. Safe to call more
/// than once.
void RegisterSceneryBehaviours();

} // namespace engine
