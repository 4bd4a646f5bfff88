#include "OffscreenFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/TextRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace engine;

namespace
{
// A layer of scenery: a sky band, a hill with a soft edge and a translucent cloud over it.
constexpr const char* SKY =
    R"({ "type": "ShapeRenderer", "sortingLayer": "Background", "orderInLayer": 0, "isDrawnAsPicture": true,
  "shapes": [ { "kind": "verticalGradient", "min": [-6, -1], "max": [6, 3], "top": "#3e4871", "bottom": "#dca37a" } ] })";
constexpr const char* HILL =
    R"({ "type": "ShapeRenderer", "sortingLayer": "Background", "orderInLayer": 1, "isDrawnAsPicture": true,
  "shapes": [ { "kind": "polygon", "points": [-6, -1, -2, 1.3, 1, 0.2, 6, 1.7, 6, -3, -6, -3], "color": "#6f5a72" },
              { "kind": "disc", "center": [0.3, 1.9], "radius": 0.8, "color": "#f0e0e0aa" } ] })";

class Pictures : public OffscreenTest
{
protected:
    void SetUp() override
    {
        FrameLoop::Reset();
        OffscreenTest::SetUp();
        text = std::make_unique<TextRenderer>(*renderer);
        canvas = std::make_unique<SdlCanvas>(*renderer, *text);
        shapesCanvas = std::make_unique<SdlCanvas>(*renderer, *text);
        shapesCanvas->SetKeepingPictures(false);
        layer = GameObject::Create("Layer");
        Add(SKY);
        Add(HILL);
    }
    void TearDown() override
    {
        canvas.reset();
        shapesCanvas.reset();
        text.reset();
        OffscreenTest::TearDown();
        FrameLoop::Reset();
    }

    void Add(const char* json)
    {
        documents.push_back(Json::Parse(json, "inline.json"));
        ASSERT_TRUE(documents.back().IsOk()) << documents.back().error;
        JsonReader reader(documents.back().value, "inline.json");
        GameObject* piece = GameObject::Create("Piece");
        piece->SetParent(layer);
        piece->AddBehaviour(ShapeRenderer::FromJson(reader));
        ASSERT_FALSE(reader.HasErrors());
    }

    // A frame drawn through the canvas that keeps pictures, or through one that draws every shape.
    Image Draw(bool isKeeping)
    {
        renderer->BeginFrame({0.f, 0.f, 0.f, 1.f});
        DrawSystem::DrawAll(isKeeping ? *canvas : *shapesCanvas, &camera);
        renderer->EndFrame();
        return Frame();
    }

    // Pixels whose colour is off by more than a few levels in any channel: a picture lands on whole
    // pixels, so only the soft edges of shapes may differ, by half a pixel of coverage at most.
    static int DifferentPixels(const Image& a, const Image& b)
    {
        EXPECT_EQ(a.rgba.size(), b.rgba.size());
        int different = 0;
        for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 6)
                {
                    ++different;
                    break;
                }
        return different;
    }

    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SdlCanvas> canvas;
    std::unique_ptr<SdlCanvas> shapesCanvas;
    GameObject* layer = nullptr;
    std::vector<JsonResult> documents; // outlive the renderers' shapes
};

// A few hundred pixels lie on the soft edges of the hill and the cloud, of 76,800.
constexpr int EDGE_PIXELS = 400;
} // namespace

TEST_F(Pictures, AKeptLayerLooksLikeItsShapesAndFollowsMovesAndZoomsWithoutRedrawing)
{
    const Image shapes = Draw(false);
    const Image first = Draw(true); // drawn into the picture and shown
    ASSERT_GT(canvas->KeptPicturePixels(), 0);
    const std::int64_t kept = canvas->KeptPicturePixels();
    EXPECT_LT(DifferentPixels(shapes, first), EDGE_PIXELS);
    EXPECT_LT(DifferentPixels(shapes, Draw(true)), EDGE_PIXELS) << "shown again from the kept picture";
    EXPECT_EQ(renderer->LastFrameStats().vertices, 4) << "one textured quad instead of the shapes";

    // The layer moves (parallax) by a fraction of a pixel and more, and the camera pans: same picture.
    layer->GetTransform().SetLocalPosition({0.8137f, -0.3f, 0.f});
    camera.SetPosition({0.41f, 0.2f, -10.f});
    const Image movedShapes = Draw(false);
    ASSERT_GT(DifferentPixels(shapes, movedShapes), EDGE_PIXELS) << "the move must show";
    const Image moved = Draw(true);
    EXPECT_LT(DifferentPixels(movedShapes, moved), EDGE_PIXELS);
    EXPECT_EQ(canvas->PicturesBuilt(), 1) << "a move shows the kept picture elsewhere";

    // A new scale (a resize, a zoom) draws the layer afresh at the new pixel size.
    camera.SetOrthographicSize(2.f);
    const Image zoomedShapes = Draw(false);
    const Image zoomed = Draw(true);
    EXPECT_LT(DifferentPixels(zoomedShapes, zoomed), EDGE_PIXELS);
    EXPECT_EQ(canvas->PicturesBuilt(), 2);
    EXPECT_GT(canvas->KeptPicturePixels(), kept) << "the zoomed layer is a picture too";

    // The picture at the old scale is no longer shown: it is let go, the one in use stays.
    const std::int64_t both = canvas->KeptPicturePixels();
    for (std::uint64_t i = 0; i <= SdlCanvas::FRAMES_KEPT_UNUSED; ++i)
        Draw(true);
    EXPECT_EQ(canvas->KeptPicturePixels(), both - kept);
    EXPECT_EQ(canvas->PicturesBuilt(), 2);
}

TEST_F(Pictures, AFigureBetweenThePiecesSplitsTheLayerAndStaysOnTopOfWhatCameBefore)
{
    // An ordinary drawable drawn between the sky and the hill: the sky and the hill are two pictures,
    // and the disc in between keeps its place in the order (over the sky, under the hill).
    Add(R"({ "type": "ShapeRenderer", "sortingLayer": "Background", "orderInLayer": 0,
  "shapes": [ { "kind": "disc", "center": [-3, 0], "radius": 1.5, "color": "#ff0000" } ] })");
    const Image shapes = Draw(false);
    const Image kept = Draw(true);
    EXPECT_LT(DifferentPixels(shapes, kept), EDGE_PIXELS);
    EXPECT_GT(renderer->LastFrameStats().vertices, 8) << "the disc is drawn as shapes between two pictures";
}
