#pragma once

#include "platform/core/GameObject.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Canvas.h"

#include <string_view>
#include <vector>

namespace engine
{

/// The sorting layers, back to front. Everything drawn in the world is in one of them; screen-space
/// drawables (the interface) come after all of them.
class SortingLayers
{
public:
    static constexpr int BACKGROUND = 0;   ///< sky and far scenery
    static constexpr int MIDDLEGROUND = 1; ///< parallax hills, walls seen from afar
    static constexpr int STAGE = 2;        ///< "Stage": units, statues, mines, effects in the depth band
    static constexpr int FOREGROUND = 3;   ///< scenery in front of the band
    static constexpr int OVERLAY = 4;      ///< world-space markers above everything (health bars, numbers)

    /// Index of a layer by name ("Background", "Middleground", "Stage", "Foreground", "Overlay"), or -1.
    static int IndexOf(std::string_view name);
    static std::string_view NameOf(int index);
};

/// A behaviour that draws. The draw pass gathers every active and enabled drawable, sorts them by
/// sorting layer, order in layer and depth (the object's world z: farther back, larger z, drawn
/// first), draws the world ones through the camera, then the screen-space ones (the interface) over
/// them. Full ties keep the hierarchy's order among screen-space drawables (parents before their
/// children, siblings in their order, roots in creation order) and creation order among world ones.
class Drawable : public Behaviour
{
public:
    int sortingLayer = SortingLayers::STAGE; // template state
    int orderInLayer = 0;                    // template state
    bool isScreenSpace = false;              // template state: interface, drawn in pixels after the world

    /// Draws this object. The canvas is already in WORLD or SCREEN space as `isScreenSpace` says.
    virtual void Draw(Canvas& canvas) = 0;
    /// The world rectangle this drawable covers now (its "renderer bounds"), for layout rules that
    /// measure scenery or place markers above figures. False when it has no extent in the world.
    virtual bool GetWorldBounds(WorldRect& bounds) const { return false; }

    // pictures: drawables that look the same from frame to frame and move together
    /// The drawables that move together with this one and may be kept as one picture with it (the
    /// pieces of one layer of scenery), or null when this one is drawn afresh each frame. The draw
    /// pass hands each run of consecutive drawables of one group to Canvas::DrawPicture.
    virtual const void* PictureGroup() const { return nullptr; }
    /// What this drawable looks like, as a number that changes whenever it changes in any way but
    /// moving (only asked when PictureGroup() is not null).
    virtual std::uint64_t PictureKey() const { return 0; }
    /// GetWorldBounds() for the picture: may be quicker for a drawable that only moves.
    virtual bool GetPictureBounds(WorldRect& bounds) const { return GetWorldBounds(bounds); }

    /// The key the draw pass sorts by.
    DrawOrder Order() const;
    /// Creation order among drawables (the order they first woke): breaks the world's full ties.
    std::uint64_t DrawIndex() const { return drawIndex; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::uint64_t drawIndex = 0; // creation order among drawables, for stable ties; not saved
};

/// Base that gives a drawable kind its Clone().
template <class T> class DrawableOf : public Drawable
{
public:
    std::unique_ptr<Behaviour> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

/// The draw pass.
class DrawSystem
{
public:
    /// Draws every active drawable in order onto `canvas`: world ones through `camera` (null means
    /// Camera::main), then screen ones. Allocates nothing once the lists have grown to size.
    static void DrawAll(Canvas& canvas, const Camera* camera = nullptr);
    /// The drawables that DrawAll would draw, in that order (for tests and the debug overlay).
    static void CollectInOrder(std::vector<Drawable*>& out);
};

} // namespace engine
