#include "platform/draw/Drawable.h"

#include <algorithm>
#include <array>

namespace engine
{

namespace
{
constexpr std::array<std::string_view, 5> LAYER_NAMES = {"Background", "Middleground", "Stage", "Foreground",
                                                         "Overlay"};

std::vector<Drawable*> drawables; // every drawable that has woken, in creation order
std::uint64_t nextDrawIndex = 1;

struct DrawKey
{
    bool isScreenSpace;
    DrawOrder order;
    std::uint64_t drawIndex;
    Drawable* drawable;
};
std::vector<DrawKey> keys; // the sorted list of one pass; reused

/// A total order, so the unstable (and allocation-free) std::sort gives one answer: the draw key,
/// then creation order for full ties.
bool IsBefore(const DrawKey& a, const DrawKey& b)
{
    if (a.isScreenSpace != b.isScreenSpace)
        return !a.isScreenSpace;
    if (IsDrawnBefore(a.order, b.order))
        return true;
    if (IsDrawnBefore(b.order, a.order))
        return false;
    return a.drawIndex < b.drawIndex;
}

void SortKeys()
{
    if (keys.capacity() < drawables.size())
        keys.reserve(drawables.size() * 2);
    keys.clear();
    for (Drawable* d : drawables)
        if (d->IsActiveAndEnabled())
            keys.push_back({d->isScreenSpace, d->Order(), d->DrawIndex(), d});
    std::sort(keys.begin(), keys.end(), IsBefore);
}
} // namespace

int SortingLayers::IndexOf(std::string_view name)
{
    for (std::size_t i = 0; i < LAYER_NAMES.size(); ++i)
        if (LAYER_NAMES[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view SortingLayers::NameOf(int index)
{
    return index >= 0 && index < static_cast<int>(LAYER_NAMES.size()) ? LAYER_NAMES[index]
                                                                      : std::string_view{};
}

DrawOrder Drawable::Order() const
{
    return DrawOrder{sortingLayer, orderInLayer, ObjectTransform().Position().z};
}

void Drawable::Awake()
{
    drawIndex = nextDrawIndex++;
    drawables.push_back(this);
}

void Drawable::OnDestroy()
{
    // Kept in creation order, so erase rather than swap.
    std::erase(drawables, this);
}

void DrawSystem::CollectInOrder(std::vector<Drawable*>& out)
{
    SortKeys();
    out.clear();
    for (const DrawKey& k : keys)
        out.push_back(k.drawable);
}

void DrawSystem::DrawAll(Canvas& canvas, const Camera* camera)
{
    SortKeys();
    canvas.SetCamera(camera);
    canvas.SetSpace(DrawSpace::WORLD);
    bool isInScreenSpace = false;
    for (const DrawKey& k : keys)
    {
        if (k.isScreenSpace && !isInScreenSpace)
        {
            canvas.SetSpace(DrawSpace::SCREEN);
            isInScreenSpace = true;
        }
        k.drawable->Draw(canvas);
    }
}

} // namespace engine
