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
    for (int i = 0; i < 300; ++i)
        MakeMarker(static_cast<float>(i), i % 3, i % 7, static_cast<float>(i % 11));
    CountingCanvas canvas;
    DrawSystem::DrawAll(canvas);
    alloc_counter::Start();
    for (int i = 0; i < 10; ++i)
        DrawSystem::DrawAll(canvas);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    EXPECT_EQ(canvas.Calls(), 11 * 300);
}
