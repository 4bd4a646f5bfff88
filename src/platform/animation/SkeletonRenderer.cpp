/*
 * Draws a posed skeleton on a canvas and measures the rectangle it covers. Both jobs walk the
 * slots in draw order, take each slot's attachment and bone, and recurse through groups down to
 * strokes, discs and polygons, whose points the bone's matrix places in the world. Neither poses
 * the skeleton itself, so the bones must already hold the pose wanted. Drawing reuses one point
 * buffer, which Awake sizes from the skeleton data.
 */
#include "platform/animation/SkeletonRenderer.h"

#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
// Scratch capacity that covers every polygon of the authored figures; a bigger polygon grows it once.
constexpr std::size_t DEFAULT_POINT_CAPACITY = 32;

// Takes the biggest single polygon in the tree, not the sum, because the buffer is cleared before
// each one: a group holding polygons of 5 and 40 points gives 40.
std::size_t LargestPolygon(const AttachmentShape& shape)
{
    std::size_t largest = shape.kind == ShapeKind::POLYGON ? shape.points.size() : 0;
    for (const AttachmentShape& child : shape.shapes)
        largest = std::max(largest, LargestPolygon(child));
    return largest;
}

// A bone matrix stretches lengths by about the square root of its determinant: the factor for stroke
// widths and disc radii, which have no direction of their own.
float AreaScale(const Bone& bone)
{
    // The determinant is negative for a mirrored bone, so its absolute value keeps the root real.
    // Axes scaled by 2 and 0.5 give 1, leaving widths unchanged.
    return std::sqrt(std::fabs(bone.A() * bone.D() - bone.B() * bone.C()));
}

void Grow(WorldRect& bounds, bool& hasAny, Vec2 p, float pad)
{
    // The first point replaces whatever the caller's rectangle held, so an old or default value
    // can't stretch the result.
    if (!hasAny)
    {
        bounds = WorldRect{{p.x - pad, p.y - pad}, {p.x + pad, p.y + pad}};
        hasAny = true;
        return;
    }
    bounds.min.x = std::min(bounds.min.x, p.x - pad);
    bounds.min.y = std::min(bounds.min.y, p.y - pad);
    bounds.max.x = std::max(bounds.max.x, p.x + pad);
    bounds.max.y = std::max(bounds.max.y, p.y + pad);
}

void GrowByShape(WorldRect& bounds, bool& hasAny, const AttachmentShape& shape, const Bone& bone, float scale)
{
    switch (shape.kind)
    {
    case ShapeKind::STROKE:
        // Half the width around both ends covers round caps and also square corners, which lie
        // half a width from an end. Width 4 at scale 1.5 pads by 3.
        Grow(bounds, hasAny, bone.LocalToWorld(shape.from), 0.5f * shape.width * scale);
        Grow(bounds, hasAny, bone.LocalToWorld(shape.to), 0.5f * shape.width * scale);
        return;
    case ShapeKind::DISC:
        Grow(bounds, hasAny, bone.LocalToWorld(shape.centre), shape.radius * scale);
        return;
    case ShapeKind::POLYGON:
        for (const Vec2& p : shape.points)
            Grow(bounds, hasAny, bone.LocalToWorld(p), 0.f);
        return;
    case ShapeKind::GROUP:
        for (const AttachmentShape& child : shape.shapes)
            GrowByShape(bounds, hasAny, child, bone, scale);
        return;
    }
}
} // namespace

SkeletonAnimation* SkeletonRenderer::Animation()
{
    // A failed lookup is tried again on the next call, so a component added later is still found.
    if (!animation)
        animation = Object().GetComponent<SkeletonAnimation>();
    return animation;
}

void SkeletonRenderer::Awake()
{
    Drawable::Awake();
    std::size_t capacity = DEFAULT_POINT_CAPACITY;
    // Every skin counts, not just the one worn, so changing skins doesn't outgrow the buffer.
    // Without a skeleton the default capacity is reserved.
    if (SkeletonAnimation* a = Animation(); a && a->HasSkeleton())
        for (const auto& skin : a->Data().Skins())
            for (const auto& attachment : skin->Attachments())
                capacity = std::max(capacity, LargestPolygon(attachment->shape));
    points.reserve(capacity);
}

void SkeletonRenderer::OnDestroy()
{
    Drawable::OnDestroy();
}

void SkeletonRenderer::Draw(Canvas& canvas)
{
    SkeletonAnimation* a = Animation();
    if (!a || !a->HasSkeleton())
        return;
    const Skeleton& skeleton = a->Skeleton();
    for (int slotIndex : skeleton.DrawOrder())
    {
        const Slot& slot = skeleton.GetSlot(slotIndex);
        const Attachment* attachment = slot.GetAttachment();
        if (!attachment)
            continue;
        const Color slotColor = tint * slot.GetColor();
        if (slotColor.a <= 0.f)
            continue;
        const Bone& bone = skeleton.GetBone(slot.BoneIndex());
        DrawShape(canvas, attachment->shape, bone, AreaScale(bone), slotColor);
    }
}

bool SkeletonRenderer::GetWorldBounds(WorldRect& bounds) const
{
    // A const method can't store the lookup, so it is repeated here until Animation() has cached
    // it.
    const SkeletonAnimation* a = animation ? animation : Object().GetComponent<SkeletonAnimation>();
    // A figure posed only in the bones the rules read has no picture to measure.
    if (!a || !a->HasSkeleton() || !a->IsFullyPosed())
        return false;
    const Skeleton& skeleton = a->Skeleton();
    bool hasAny = false;
    // Colours aren't tested here, so a figure faded to alpha 0 still has bounds.
    for (int slotIndex : skeleton.DrawOrder())
    {
        const Slot& slot = skeleton.GetSlot(slotIndex);
        if (const Attachment* attachment = slot.GetAttachment())
        {
            const Bone& bone = skeleton.GetBone(slot.BoneIndex());
            GrowByShape(bounds, hasAny, attachment->shape, bone, AreaScale(bone));
        }
    }
    // When false, `bounds` is left as the caller passed it.
    return hasAny;
}

void SkeletonRenderer::DrawShape(Canvas& canvas, const AttachmentShape& shape, const Bone& bone,
                                 float widthScale, const Color& slotColor)
{
    if (shape.kind == ShapeKind::GROUP)
    {
        for (const AttachmentShape& child : shape.shapes)
            DrawShape(canvas, child, bone, widthScale, slotColor);
        return;
    }
    Color color = shape.color;
    // The alphas multiply, so a half-transparent shape stays half transparent under an opaque team
    // colour.
    if (shape.isTeamTinted)
        color = Color{teamColor.r, teamColor.g, teamColor.b, shape.color.a * teamColor.a};
    color = slotColor * color;
    if (color.a <= 0.f)
        return;
    // Alpha is kept, so a flash can't make a faded figure more opaque. Red 0.2 under a flash of
    // red 1 and alpha 0.25 becomes 0.4.
    if (flash.a > 0.f)
        color = {Lerp(color.r, flash.r, flash.a), Lerp(color.g, flash.g, flash.a), Lerp(color.b, flash.b, flash.a),
                 color.a};
    switch (shape.kind)
    {
    case ShapeKind::STROKE:
    {
        const Vec2 from = bone.LocalToWorld(shape.from);
        const Vec2 to = bone.LocalToWorld(shape.to);
        const float width = shape.width * widthScale;
        if (width <= 0.f)
            return;
        if (shape.hasRoundCaps)
        {
            canvas.DrawStroke(from, to, width, color);
            return;
        }
        // Square ends: the stroke's rectangle as a polygon.
        const Vec2 along = to - from;
        const float length = along.Length();
        // A stroke without length has no direction, and the next step divides by the length.
        if (length <= 0.f)
            return;
        // The perpendicular is as long as the stroke, so this factor cuts it to half the width:
        // along (10, 0) with width 4 gives (0, 2).
        const Vec2 side = Vec2{-along.y, along.x} * (0.5f * width / length);
        points.clear();
        // The corners run round the outline in order; swapping the last two would make its edges
        // cross.
        points.push_back(from + side);
        points.push_back(to + side);
        points.push_back(to - side);
        points.push_back(from - side);
        canvas.FillPolygon(points, color);
        return;
    }
    case ShapeKind::DISC:
    {
        const float radius = shape.radius * widthScale;
        if (radius > 0.f)
            canvas.FillDisc(bone.LocalToWorld(shape.centre), radius, color);
        return;
    }
    case ShapeKind::POLYGON:
        points.clear();
        for (const Vec2& p : shape.points)
            points.push_back(bone.LocalToWorld(p));
        canvas.FillPolygon(points, color);
        return;
    // Groups have already returned above; this case only completes the switch.
    case ShapeKind::GROUP:
        return;
    }
}

} // namespace engine
