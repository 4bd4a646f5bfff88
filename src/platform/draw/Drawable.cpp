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
    // The interface's place in the hierarchy: `hierarchyPathLength` entries of `hierarchyPaths` from
    // `hierarchyPathBegin` (see AppendHierarchyPath). World drawables have none.
    std::uint32_t hierarchyPathBegin;
    std::uint32_t hierarchyPathLength;
    Drawable* drawable;
};
std::vector<DrawKey> keys;                   // the sorted list of one pass; reused
std::vector<std::uint64_t> hierarchyPaths; // the interface's paths of one pass; reused

/// Appends where `object` stands in the hierarchy: its root's creation index, then the index of each
/// object on the way down among its parent's children, ending with its own. Compared entry by entry
/// (a prefix first), the paths put parents before their children and siblings in their order: the
/// order in which the interface is drawn, whatever the order its pieces woke in.
void AppendHierarchyPath(const GameObject& object)
{
    const std::size_t begin = hierarchyPaths.size();
    const GameObject* child = &object;
    for (const GameObject* parent = child->Parent(); parent; child = parent, parent = parent->Parent())
    {
        const std::vector<GameObject*>& siblings = parent->Children();
        hierarchyPaths.push_back(static_cast<std::uint64_t>(
            std::find(siblings.begin(), siblings.end(), child) - siblings.begin()));
    }
    hierarchyPaths.push_back(child->CreationIndex());
    std::reverse(hierarchyPaths.begin() + static_cast<std::ptrdiff_t>(begin), hierarchyPaths.end());
}

/// -1, 0 or 1 as the hierarchy path of `a` comes before, with or after that of `b`.
int CompareHierarchy(const DrawKey& a, const DrawKey& b)
{
    const std::uint64_t* pathA = hierarchyPaths.data() + a.hierarchyPathBegin;
    const std::uint64_t* pathB = hierarchyPaths.data() + b.hierarchyPathBegin;
    const std::uint32_t common = std::min(a.hierarchyPathLength, b.hierarchyPathLength);
    for (std::uint32_t i = 0; i < common; ++i)
        if (pathA[i] != pathB[i])
            return pathA[i] < pathB[i] ? -1 : 1;
    return a.hierarchyPathLength == b.hierarchyPathLength ? 0 : (a.hierarchyPathLength < b.hierarchyPathLength ? -1 : 1);
}

/// A total order, so the unstable (and allocation-free) std::sort gives one answer: the draw key;
/// for full ties, the interface's hierarchy, then creation order (several drawables of one object,
/// and the world, in the order they woke).
bool IsBefore(const DrawKey& a, const DrawKey& b)
{
    if (a.isScreenSpace != b.isScreenSpace)
        return !a.isScreenSpace;
    if (IsDrawnBefore(a.order, b.order))
        return true;
    if (IsDrawnBefore(b.order, a.order))
        return false;
    if (a.isScreenSpace)
        if (const int byHierarchy = CompareHierarchy(a, b); byHierarchy != 0)
            return byHierarchy < 0;
    return a.drawIndex < b.drawIndex;
}

void SortKeys()
{
    if (keys.capacity() < drawables.size())
        keys.reserve(drawables.size() * 2);
    keys.clear();
    hierarchyPaths.clear();
    for (Drawable* d : drawables)
    {
        if (!d->IsActiveAndEnabled())
            continue;
        DrawKey key{d->isScreenSpace, d->Order(), d->DrawIndex(), 0, 0, d};
        if (d->isScreenSpace)
        {
            key.hierarchyPathBegin = static_cast<std::uint32_t>(hierarchyPaths.size());
            AppendHierarchyPath(d->Object());
            key.hierarchyPathLength = static_cast<std::uint32_t>(hierarchyPaths.size()) - key.hierarchyPathBegin;
        }
        keys.push_back(key);
    }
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

namespace
{
/// A run of the sorted keys drawn as one picture.
struct PictureRun
{
    std::size_t begin;
    std::size_t end;
};

void DrawPictureRun(Canvas& canvas, const void* context)
{
    const auto& run = *static_cast<const PictureRun*>(context);
    for (std::size_t i = run.begin; i < run.end; ++i)
        keys[i].drawable->Draw(canvas);
}
} // namespace

void DrawSystem::DrawAll(Canvas& canvas, const Camera* camera)
{
    SortKeys();
    canvas.SetCamera(camera);
    canvas.SetSpace(DrawSpace::WORLD);
    bool isInScreenSpace = false;
    for (std::size_t i = 0; i < keys.size();)
    {
        const DrawKey& k = keys[i];
        if (k.isScreenSpace && !isInScreenSpace)
        {
            canvas.SetSpace(DrawSpace::SCREEN);
            isInScreenSpace = true;
        }
        const void* group = k.isScreenSpace ? nullptr : k.drawable->PictureGroup();
        if (group == nullptr)
        {
            k.drawable->Draw(canvas);
            ++i;
            continue;
        }
        // The drawables of one group next to each other in the order: one picture, its key made of
        // theirs, its bounds around theirs.
        std::size_t end = i;
        std::uint64_t key = 14695981039346656037ull;
        WorldRect bounds;
        bool hasBounds = false;
        while (end < keys.size() && !keys[end].isScreenSpace && keys[end].drawable->PictureGroup() == group)
        {
            const Drawable& d = *keys[end].drawable;
            key = (key ^ d.PictureKey()) * 1099511628211ull;
            WorldRect b;
            if (d.GetPictureBounds(b))
            {
                bounds = hasBounds ? WorldRect{{std::min(bounds.min.x, b.min.x), std::min(bounds.min.y, b.min.y)},
                                               {std::max(bounds.max.x, b.max.x), std::max(bounds.max.y, b.max.y)}}
                                   : b;
                hasBounds = true;
            }
            ++end;
        }
        const PictureRun run{i, end};
        if (hasBounds)
            canvas.DrawPicture(key == 0 ? 1 : key, bounds, &DrawPictureRun, &run);
        else
            DrawPictureRun(canvas, &run);
        i = end;
    }
}

} // namespace engine
