#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "RecordingCanvas.h"

#include "CountingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
/// Draws one disc whose radius is its id, so the recorded order shows who was drawn when.
class Marker final : public DrawableOf<Marker>
{
public:
    float id = 0.f;
    void Draw(Canvas& canvas) override { canvas.FillDisc({0.f, 0.f}, id, Color::White()); }
};

GameObject* MakeMarker(float id, int layer, int order, float z, bool isScreenSpace = false)
{
    GameObject* o = GameObject::Create("marker");
    o->GetTransform().SetPosition({0.f, 0.f, z});
    auto* m = o->AddComponent<Marker>();
    m->id = id;
    m->sortingLayer = layer;
    m->orderInLayer = order;
    m->isScreenSpace = isScreenSpace;
    return o;
}

std::vector<float> DrawnIds(RecordingCanvas& canvas)
{
    canvas.Clear();
    DrawSystem::DrawAll(canvas);
    std::vector<float> ids;
    for (const auto& c : canvas.Commands())
        ids.push_back(c.size);
    return ids;
}

using DrawSystemTest = EngineTest;
} // namespace

TEST_F(DrawSystemTest, LayersThenOrderThenFartherBackFirstThenCreationAndInterfaceLast)
{
    MakeMarker(1, SortingLayers::STAGE, 0, -3.f);  // nearer (smaller z): drawn after 2
    MakeMarker(2, SortingLayers::STAGE, 0, -2.5f); // farther back
    MakeMarker(3, SortingLayers::BACKGROUND, 5, -9.f);
    MakeMarker(4, SortingLayers::STAGE, 1, 0.f);            // higher order wins over depth
    MakeMarker(5, SortingLayers::BACKGROUND, 0, 0.f, true); // interface: after all the world
    MakeMarker(6, SortingLayers::STAGE, 0, -3.f);           // full tie with 1: creation order
    GameObject* hidden = MakeMarker(7, SortingLayers::OVERLAY, 0, 0.f);
    hidden->SetActive(false);

    RecordingCanvas canvas;
    EXPECT_EQ(DrawnIds(canvas), (std::vector<float>{3, 2, 1, 6, 4, 5}));
    EXPECT_EQ(canvas.Commands().front().space, DrawSpace::WORLD);
    EXPECT_EQ(canvas.Commands().back().space, DrawSpace::SCREEN);
}

TEST_F(DrawSystemTest, DrawPassAllocatesNothingOnceWarm)
{
    GameObject* panel = nullptr;
    for (int i = 0; i < 300; ++i)
    {
        // Every fourth is a piece of the interface, nested under the one before.
        const bool isScreenSpace = i % 4 == 0;
        GameObject* o = MakeMarker(static_cast<float>(i), i % 3, i % 7, static_cast<float>(i % 11), isScreenSpace);
        if (isScreenSpace)
        {
            if (panel)
                o->SetParent(panel);
            panel = o;
        }
    }
    CountingCanvas canvas;
    DrawSystem::DrawAll(canvas);
    alloc_counter::Start();
    for (int i = 0; i < 10; ++i)
        DrawSystem::DrawAll(canvas);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    EXPECT_EQ(canvas.Calls(), 11 * 300);
}

TEST_F(DrawSystemTest, InterfaceTiesDrawParentsBeforeChildrenAndSiblingsInOrder)
{
    // Pieces wake in an order unlike the hierarchy's: a label made before the panel it is moved
    // onto, and a panel's second child made before its first.
    GameObject* label = MakeMarker(3, SortingLayers::OVERLAY, 0, 0.f, true);
    MakeMarker(9, SortingLayers::OVERLAY, 0, 0.f, true); // a later root
    GameObject* panel = MakeMarker(1, SortingLayers::OVERLAY, 0, 0.f, true);
    GameObject* icon = MakeMarker(2, SortingLayers::OVERLAY, 0, 0.f, true);
    GameObject* badge = MakeMarker(4, SortingLayers::OVERLAY, 0, 0.f, true);
    MakeMarker(5, SortingLayers::OVERLAY, 0, 0.f); // the world, drawn under the interface
    icon->SetParent(panel);
    label->SetParent(panel);
    badge->SetParent(label);
    MakeMarker(8, SortingLayers::OVERLAY, 1, 0.f, true); // a higher order still draws on top

    RecordingCanvas canvas;
    // The roots in creation order (9, then the panel), each with its pieces drawn over it.
    EXPECT_EQ(DrawnIds(canvas), (std::vector<float>{5, 9, 1, 2, 3, 4, 8}));
}
