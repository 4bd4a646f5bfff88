#pragma once

#include "platform/draw/Drawable.h"

#include <vector>

namespace engine
{

class Bone;
class SkeletonAnimation;
struct AttachmentShape;

/// Draws the SkeletonAnimation of its object in world space: every slot's attachment in the
/// skeleton's draw order, strokes as round-capped lines, discs and polygons placed by the slot
/// bone's world matrix (so flip and scale follow), groups in order. Colour = `tint` × slot colour ×
/// shape colour, where a team-tinted shape takes `teamColor` in place of its own colour (keeping its
/// alpha); `flash` is then mixed over it by its alpha. Draws nothing while the object has no skeleton. Allocates nothing per frame once its point
/// buffer has reached the largest polygon of the figure (reserved in Awake).
class SkeletonRenderer final : public DrawableOf<SkeletonRenderer>
{
public:
    /// The undyed cloth colour a figure wears before game code gives it a team.
    static constexpr Color NEUTRAL_TEAM_COLOR{0.62f, 0.6f, 0.56f, 1.f};

    // live state set by game code
    Color teamColor = NEUTRAL_TEAM_COLOR; // colour of every team-tinted shape (tunics, shields)
    Color tint = Color::White();          // multiplied into everything drawn (freeze, poison, fading out)
    Color flash{1.f, 1.f, 1.f, 0.f};      // laid over everything drawn, as much as its alpha (a hit's flash)

    SkeletonRenderer() { sortingLayer = SortingLayers::STAGE; }

    /// The animation drawn: the SkeletonAnimation on the same object, found on first use. Not owned.
    SkeletonAnimation* Animation();

    void Awake() override;
    void OnDestroy() override;
    void Draw(Canvas& canvas) override;
    /// The rectangle the figure's shapes cover in the pose of the last SkeletonAnimation::Pose()
    /// (stroke widths and radii included): where popups and health bars go "above the figure".
    /// False while there is no skeleton, nothing is shown, or the last pose was of the kept bones only
    /// (figures not drawn).
    bool GetWorldBounds(WorldRect& bounds) const override;

private:
    void DrawShape(Canvas& canvas, const AttachmentShape& shape, const Bone& bone, float widthScale,
                   const Color& slotColor);

    // live state, not saved
    SkeletonAnimation* animation = nullptr; // not owned; on the same object
    std::vector<Vec2> points;               // scratch for polygons in world space
};

} // namespace engine
