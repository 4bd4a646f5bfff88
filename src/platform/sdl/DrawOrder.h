#pragma once

namespace engine
{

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

} // namespace engine
