// The battlefield themes in assets/LevelBackgrounds: each loads cleanly, fits the battle camera, and
// lays out the way the level's scenery rules expect (background centred on the camera, middle ground
// sliding with parallax, foreground deciding the playable width).

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ShapeRenderer.h"

#include "CountingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace
{
// The depth band units walk in (the battle's own constants).
constexpr float BATTLEFIELD_TOP = -2.2807f;
// The near edge of the band, at the lower y; BATTLEFIELD_TOP is the far edge.
constexpr float BATTLEFIELD_BOTTOM = -4.773f;

// The battle camera the scenery is drawn for (docs/scenery.md).
constexpr float ORTHOGRAPHIC_SIZE = 5.f;
// With the orthographic size of 5 the view reaches from y = -5 to y = 5.
constexpr float CAMERA_Y = 0.f;
// The field runs from x = -35 to x = 35, 70 units in all.
constexpr float PLAYABLE_HALF_WIDTH = 35.f;

// Folder names under LevelBackgrounds. Most tests below loop over this list, so a theme added here
// needs all three layers.
const char* const THEMES[] = {"Grassland", "Dusk", "Forest", "Snow", "Graveyard"};

struct Aspect
{
    const char* name;
    int widthPx;
    int heightPx;
};
// At a view height of 10 units these are about 13.3, 17.8 and 23.3 units wide. The allocation test
// picks the widest by its index, so keep 21:9 last.
const Aspect ASPECTS[] = {{"4:3", 1440, 1080}, {"16:9", 1920, 1080}, {"21:9", 2520, 1080}};

// Loads the real game assets instead of fixtures, and collects whatever is logged above INFO so
// that a test can demand a load without complaints.
class SceneryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        RegisterSceneryBehaviours();
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SetLogQuiet(true);
        // The lambda captures nothing and reaches the vector through ctx. The text arrives as a
        // view, so it is copied into a string that outlives the call.
        SetLogSink(
            [](LogLevel level, std::string_view text, void* ctx)
            {
                if (level != LogLevel::INFO)
                    static_cast<std::vector<std::string>*>(ctx)->emplace_back(text);
            },
            &problems);
    }
    void TearDown() override
    {
        // The sink holds a pointer to a member of this fixture, so it must be detached before the
        // fixture is destroyed.
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        Assets::SetDataFolder("");
        EngineTest::TearDown();
    }

    /// A live copy of "LevelBackgrounds/<theme>/<layer>" at the origin; fails the test when it does not load.
    GameObject* Layer(const std::string& theme, const char* layer)
    {
        GameObject* loaded = Templates::Load("LevelBackgrounds/" + theme + "/" + layer);
        EXPECT_NE(loaded, nullptr) << theme << "/" << layer;
        return loaded ? GameObject::Instantiate(*loaded) : GameObject::Create("missing");
    }

    static void PlaceCamera(Camera& camera, const Aspect& aspect, float x)
    {
        camera.SetScreenSizePx(aspect.widthPx, aspect.heightPx);
        camera.SetOrthographicSize(ORTHOGRAPHIC_SIZE);
        camera.SetPosition({x, CAMERA_Y, -10.f});
    }

    // The bounds are in world space, so a caller that wants the layer moved must move it first. A
    // child that is absent or draws nothing fails the test and gives a zero rectangle.
    static WorldRect ChildBounds(GameObject& layer, const char* childName)
    {
        GameObject* child = layer.FindChild(childName);
        EXPECT_NE(child, nullptr) << "no child " << childName;
        WorldRect b{};
        if (child)
        {
            auto* r = child->GetComponent<ShapeRenderer>();
            EXPECT_TRUE(r && r->GetWorldBounds(b)) << childName << " draws nothing";
        }
        return b;
    }

    // Edges that coincide count as covered.
    static bool Covers(const WorldRect& outer, const WorldRect& inner)
    {
        return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
               outer.max.y >= inner.max.y;
    }

    // Grows over the whole test; clear it before a load whose own messages matter.
    std::vector<std::string> problems; // warnings and errors logged
};

std::string Describe(const WorldRect& r)
{
    return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "] .. [" +
           std::to_string(r.max.x) + ", " + std::to_string(r.max.y) + "]";
}

// Weights the channels by how bright they look to the eye. The weights add up to 1, so white gives
// 1 and black 0; alpha is ignored.
float Luminance(Color c)
{
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Measures a shape in the art's own units, before any transform of its object. Kinds not listed
// count as 0, which makes the glare test pass over them.
float Area(const VectorArt& art, const VectorShape& shape)
{
    const auto p = art.PointsOf(shape);
    switch (shape.kind)
    {
    case VectorShapeKind::RECT:
    case VectorShapeKind::ROUNDED_RECT:
    case VectorShapeKind::VERTICAL_GRADIENT:
    case VectorShapeKind::HORIZONTAL_GRADIENT:
        // The two points are the lower left and upper right corners. The cut corners of a rounded
        // rectangle are not subtracted.
        return (p[1].x - p[0].x) * (p[1].y - p[0].y);
    case VectorShapeKind::DISC:
        return PI * shape.size * shape.size;
    case VectorShapeKind::POLYGON:
    {
        // Sums the cross products of neighbouring points, which gives twice the signed area. For
        // the unit square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1 and 0, so the area is
        // 1.
        float twice = 0.f;
        for (std::size_t i = 0; i < p.size(); ++i)
        {
            const Vec2 a = p[i];
            // The remainder joins the last point back to the first.
            const Vec2 b = p[(i + 1) % p.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        // The sum is negative for points listed clockwise, so the sign is dropped.
        return std::fabs(twice) * 0.5f;
    }
    default:
        return 0.f;
    }
}
} // namespace

TEST_F(SceneryTest, EveryThemeLoadsItsThreeLayersWithoutErrorsOrWarnings)
{
    struct LayerCase
    {
        const char* layer;
        int sortingLayer;
    };
    const LayerCase layers[] = {{"Background", SortingLayers::BACKGROUND},
                                {"Middleground", SortingLayers::MIDDLEGROUND},
                                {"Foreground", SortingLayers::STAGE}};
    for (const char* theme : THEMES)
        for (const LayerCase& layer : layers)
        {
            // Cleared for each layer so that a complaint is reported against the file that caused
            // it.
            problems.clear();
            const std::string path = std::string("LevelBackgrounds/") + theme + "/" + layer.layer;
            GameObject* loaded = Templates::Load(path);
            ASSERT_NE(loaded, nullptr) << path << (problems.empty() ? "" : ": " + problems.front());
            // The message after an EXPECT is built only when it fails, so front() is reached only
            // with at least one entry.
            EXPECT_TRUE(problems.empty()) << path << ": " << problems.front();
            std::vector<ShapeRenderer*> renderers;
            loaded->GetComponentsInChildren(renderers, true);
            ASSERT_FALSE(renderers.empty()) << path;
            for (const ShapeRenderer* r : renderers)
            {
                EXPECT_EQ(r->sortingLayer, layer.sortingLayer) << path << " " << r->Object().Name();
                EXPECT_FALSE(r->Art()->shapes.empty()) << path << " " << r->Object().Name();
            }
        }

    // These two are single pictures, with the renderer on the root object itself rather than on
    // children.
    for (const char* picture : {"LevelBackgrounds/Sun", "LevelBackgrounds/Moon"})
    {
        problems.clear();
        GameObject* loaded = Templates::Load(picture);
        ASSERT_NE(loaded, nullptr) << picture;
        EXPECT_TRUE(problems.empty()) << picture << ": " << problems.front();
        const auto* r = loaded->GetComponent<ShapeRenderer>();
        ASSERT_NE(r, nullptr) << picture;
        WorldRect b;
        ASSERT_TRUE(r->GetWorldBounds(b));
        EXPECT_TRUE(b.Contains({0.f, 0.f})) << picture << " is drawn around its own position";
    }
}

TEST_F(SceneryTest, ForegroundBoundsAreThePlayableWidthAndLeaveOutNotInBoundsChildren)
{
    for (const char* theme : THEMES)
    {
        GameObject* foreground = Layer(theme, "Foreground");
        // Measures without the children tagged NotInBounds; what is left must span exactly the
        // field from -35 to 35.
        const WorldRect playable = MeasureRendererBounds(*foreground, {"NotInBounds", 0.f});
        EXPECT_NEAR(playable.min.x, -PLAYABLE_HALF_WIDTH, 1e-3f) << theme << " " << Describe(playable);
        EXPECT_NEAR(playable.max.x, PLAYABLE_HALF_WIDTH, 1e-3f) << theme << " " << Describe(playable);
        // The view's lower edge is at 0 - 5 = -5, and the ground must reach it or go below.
        EXPECT_LE(playable.min.y, CAMERA_Y - ORTHOGRAPHIC_SIZE)
            << theme << ": the ground stops above the screen's bottom";

        // Measured again without the filter, the layer must stick out by more than 1 unit on both
        // sides. Otherwise the first measurement would not show that the tag has an effect.
        const WorldRect everything = MeasureRendererBounds(*foreground);
        EXPECT_LT(everything.min.x, -PLAYABLE_HALF_WIDTH - 1.f)
            << theme << ": the ground past the ends is there, and it is the tag that leaves it out";
        EXPECT_GT(everything.max.x, PLAYABLE_HALF_WIDTH + 1.f) << theme;
        std::vector<GameObject*> tagged;
        for (GameObject* child : foreground->Children())
            if (child->CompareTag("NotInBounds"))
                tagged.push_back(child);
        EXPECT_FALSE(tagged.empty()) << theme;
    }
}

TEST_F(SceneryTest, BackgroundSkyCoversTheBattleViewFrom4By3To21By9)
{
    for (const char* theme : THEMES)
    {
        GameObject* background = Layer(theme, "Background");
        // As the level places it: on the camera, moved by half the centre of its wide renderers.
        const WorldRect wide = MeasureRendererBounds(*background, {"", 10.f});
        // With a centre at x = 2, for example, the layer moves to x = -1. This has to come before
        // the sky is measured, because those bounds are in world space.
        background->GetTransform().SetLocalPosition({-0.5f * wide.Center().x, 0.f, 0.f});
        const WorldRect sky = ChildBounds(*background, "Sky");
        for (const Aspect& aspect : ASPECTS)
        {
            Camera camera;
            PlaceCamera(camera, aspect, 0.f);
            EXPECT_TRUE(Covers(sky, camera.ViewBounds()))
                << theme << " at " << aspect.name << ": sky " << Describe(sky) << ", view "
                << Describe(camera.ViewBounds());
        }
        const auto* skyRenderer = background->FindChild("Sky")->GetComponent<ShapeRenderer>();
        for (const VectorShape& shape : skyRenderer->Art()->shapes)
        {
            // Both ends of a gradient are checked, since a see-through end would let whatever lies
            // behind the sky show.
            EXPECT_EQ(shape.color.a, 1.f) << theme << ": the sky is opaque";
            EXPECT_EQ(shape.colorTo.a, 1.f) << theme << ": the sky is opaque";
        }
    }
}

TEST_F(SceneryTest, MiddlegroundCoversTheViewWhereverParallaxSlidesIt)
{
    for (const char* theme : THEMES)
    {
        GameObject* foreground = Layer(theme, "Foreground");
        GameObject* middleground = Layer(theme, "Middleground");
        const WorldRect field = MeasureRendererBounds(*foreground, {"NotInBounds", 0.f});
        const WorldRect layer = MeasureRendererBounds(*middleground);
        const WorldRect hills = ChildBounds(*middleground, "Hills");
        // The level aligns the left sides, then slides the layer across its spare width as the camera
        // crosses the field.
        const float movingMinX = (field.min.x - layer.min.x) - 0.05f;
        // For a layer 50 wide on the field of 70 this is 20.1. The layer thus starts with its left
        // edge 0.05 outside the field's left end and finishes with its right edge 0.05 outside the
        // right end.
        const float movingWidth = field.Size().x - layer.Size().x + 0.1f;
        for (const Aspect& aspect : ASPECTS)
        {
            Camera camera;
            PlaceCamera(camera, aspect, 0.f);
            const float viewWidth = camera.ViewWidth();
            // Both ends are included, giving 21 camera positions.
            for (int step = 0; step <= 20; ++step)
            {
                // The camera stops half a view short of each end so that the view stays inside the
                // field. At 16:9 that is from about x = -26.1 to 26.1.
                const float cameraX =
                    Lerp(field.min.x + viewWidth / 2, field.max.x - viewWidth / 2, step / 20.f);
                PlaceCamera(camera, aspect, cameraX);
                // Turns the camera's position back into its share of the way across, from 0 to 1;
                // the clamp absorbs rounding at the two ends.
                const float p =
                    Clamp01((cameraX - (field.min.x + viewWidth / 2)) / (field.Size().x - viewWidth));
                const float layerX = movingMinX + p * movingWidth;
                const WorldRect view = camera.ViewBounds();
                // The layer itself stays at the origin and its slide is added to the measured
                // bounds by hand. A shortfall of up to 0.06 units at the view's edge is accepted.
                EXPECT_LE(hills.min.x + layerX, view.min.x + 0.06f)
                    << theme << " " << aspect.name << " at x " << cameraX;
                EXPECT_GE(hills.max.x + layerX, view.max.x - 0.06f)
                    << theme << " " << aspect.name << " at x " << cameraX;
            }
        }
        // The hills rise above the ground's far edge and reach down behind it: no gap shows the sky.
        const WorldRect ground = ChildBounds(*foreground, "Ground");
        EXPECT_GT(hills.max.y, ground.max.y) << theme;
        EXPECT_LT(hills.min.y, BATTLEFIELD_TOP) << theme;
    }
}

TEST_F(SceneryTest, TheHillsSinkBehindTheGroundAtTheirEndsAndNoTallLandmarkStandsBehindAStatue)
{
    // Where an end of the middle ground comes into view (a preview, a screen wider than 21:9) it shows
    // no cliff: each hill's outline meets the ground's far edge there.
    constexpr float FAR_EDGE_Y = -1.25f;
    // Graveyard is not among the themes held to this rule, so a new theme has to be added here by
    // name.
    for (const char* theme : {"Grassland", "Dusk", "Forest", "Snow"})
    {
        GameObject* foreground = Layer(theme, "Foreground");
        GameObject* middleground = Layer(theme, "Middleground");
        const auto* hills = middleground->FindChild("Hills")->GetComponent<ShapeRenderer>();
        for (const VectorShape& shape : hills->Art()->shapes)
        {
            if (shape.kind != VectorShapeKind::POLYGON)
                continue;
            const auto points = hills->Art()->PointsOf(shape);
            float minX = points[0].x, maxX = points[0].x;
            for (const Vec2 q : points)
            {
                minX = std::min(minX, q.x);
                maxX = std::max(maxX, q.x);
            }
            // Points within 0.01 of the outline's leftmost or rightmost x are its ends; they must
            // lie at or below the far edge, while the points between may rise as they like.
            for (const Vec2 q : points)
                if (q.x < minX + 0.01f || q.x > maxX - 0.01f)
                    EXPECT_LE(q.y, FAR_EDGE_Y) << theme << ": a hill ends in a cliff at x " << q.x;
        }
        // The statues stand 7 in from the field's ends; at each end the layer sits at one end of its
        // slide. No landmark taller than a tree stands within 3 of a statue there.
        const WorldRect field = MeasureRendererBounds(*foreground, {"NotInBounds", 0.f});
        const WorldRect layer = MeasureRendererBounds(*middleground);
        // The same slide as in the parallax test above, at its two extremes, so the offsets here
        // and there must change together. A layer from -25 to 25 on a field from -35 to 35 gives
        // -10.05 and 10.05.
        const float atLeftEnd = field.min.x - layer.min.x - 0.05f;
        const float atRightEnd = atLeftEnd + field.Size().x - layer.Size().x + 0.1f;
        const auto* landmarks = middleground->FindChild("Landmarks")->GetComponent<ShapeRenderer>();
        for (const VectorShape& shape : landmarks->Art()->shapes)
        {
            if (shape.kind != VectorShapeKind::POLYGON)
                continue;
            const auto points = landmarks->Art()->PointsOf(shape);
            // Starts as an empty box on the first point and grows to hold the rest.
            WorldRect box{points[0], points[0]};
            for (const Vec2 q : points)
                box = {{std::min(box.min.x, q.x), std::min(box.min.y, q.y)}, {std::max(box.max.x, q.x), std::max(box.max.y, q.y)}};
            if (box.Size().y < 1.2f || box.Size().y > 4.f) // trees and hedges; the forest's trunks fill the sky
                continue;
            // The statues are at x = -28 and x = 28. The distance is taken from the middle of the
            // landmark's box, so a wide one may reach closer than 3 with its edge.
            EXPECT_GT(std::fabs(box.Center().x + atLeftEnd - (field.min.x + 7.f)), 3.f) << theme;
            EXPECT_GT(std::fabs(box.Center().x + atRightEnd - (field.max.x - 7.f)), 3.f) << theme;
        }
    }
}

TEST_F(SceneryTest, BandIsLighterAtItsFarEdgeThanAtItsNearEdge)
{
    for (const char* theme : THEMES)
    {
        GameObject* foreground = Layer(theme, "Foreground");
        const auto* ground = foreground->FindChild("Ground")->GetComponent<ShapeRenderer>();
        // Stays null until a gradient is found whose lower and upper edges match the band's to
        // within 0.001; if several match, the last one is used.
        const VectorShape* band = nullptr;
        for (const VectorShape& shape : ground->Art()->shapes)
        {
            const auto p = ground->Art()->PointsOf(shape);
            // The kind is tested first, so the two corner points are read only for a shape that
            // has them.
            if (shape.kind == VectorShapeKind::VERTICAL_GRADIENT &&
                std::fabs(p[0].y - BATTLEFIELD_BOTTOM) < 1e-3f && std::fabs(p[1].y - BATTLEFIELD_TOP) < 1e-3f)
                band = &shape;
        }
        ASSERT_NE(band, nullptr) << theme << ": no gradient spans the depth band";
        // Takes color as the far, upper end of the gradient and colorTo as the near one. The
        // margin of 0.05 demands a visible difference, not just a rounding one.
        EXPECT_GT(Luminance(band->color), Luminance(band->colorTo) + 0.05f) << theme;
    }
}

TEST_F(SceneryTest, NoLargeAreaIsPureWhiteOrPureRed)
{
    // Team colours (blue-ish friends, red-ish enemies) and white effects must stand out on every theme.
    const auto isGlaring = [](Color c)
    {
        // All three channels must be above 0.94, so a snow colour of 0.9 in each passes. Red needs
        // a strong red with little of the others: (0.8, 0.3, 0.3) counts, (0.8, 0.4, 0.3) does
        // not.
        const bool isWhite = c.r > 0.94f && c.g > 0.94f && c.b > 0.94f;
        const bool isRed = c.r > 0.7f && c.g < 0.35f && c.b < 0.35f;
        // Faint shapes, at half alpha or less, are let through whatever their colour.
        return c.a > 0.5f && (isWhite || isRed);
    };
    for (const char* theme : THEMES)
        for (const char* layerName : {"Background", "Middleground", "Foreground"})
        {
            GameObject* layer = Layer(theme, layerName);
            std::vector<ShapeRenderer*> renderers;
            layer->GetComponentsInChildren(renderers);
            for (const ShapeRenderer* r : renderers)
                for (const VectorShape& shape : r->Art()->shapes)
                {
                    // Small details under one square unit may be as bright as they like.
                    if (Area(*r->Art(), shape) < 1.f)
                        continue;
                    EXPECT_FALSE(isGlaring(shape.color))
                        << theme << "/" << layerName << " " << r->Object().Name();
                    // The second colour is judged only for the gradient kinds.
                    if (shape.kind == VectorShapeKind::VERTICAL_GRADIENT ||
                        shape.kind == VectorShapeKind::HORIZONTAL_GRADIENT)
                    {
                        EXPECT_FALSE(isGlaring(shape.colorTo))
                            << theme << "/" << layerName << " " << r->Object().Name();
                    }
                }
        }
}

namespace
{

} // namespace

TEST_F(SceneryTest, DrawingThreeLayersAllocatesNothingPerFrameOnceWarm)
{
    for (const char* theme : THEMES)
    {
        GameObject* background = Layer(theme, "Background");
        GameObject* middleground = Layer(theme, "Middleground");
        // The pointer is not needed: the layer is drawn with the others because DrawAll finds live
        // objects by itself.
        Layer(theme, "Foreground");
        Camera camera;
        PlaceCamera(camera, ASPECTS[2], 0.f);
        CountingCanvas canvas;
        // The first pass runs before counting starts, so buffers that grow once and are then kept
        // do not count.
        DrawSystem::DrawAll(canvas, &camera);
        // A pass that drew nothing would allocate nothing either, so the test first makes sure
        // there is something to draw.
        ASSERT_GT(canvas.Calls(), 0) << theme;

        // Everything between Start and Stop is counted, so the loop must not allocate on its own
        // account; building a string there would fail the test.
        alloc_counter::Start();
        for (int frame = 0; frame < 10; ++frame)
        {
            // The camera scrolls: the background moves with it and the middle ground slides, so their
            // drawing is redone from the art every frame.
            const float cameraX = 0.5f * static_cast<float>(frame);
            camera.SetPosition({cameraX, CAMERA_Y, -10.f});
            background->GetTransform().SetLocalPosition({cameraX, 0.f, 0.f});
            // The middle ground moves at 0.3 of the camera's pace: in the last frame the camera is
            // at x = 4.5 and this layer at 1.35.
            middleground->GetTransform().SetLocalPosition({0.3f * cameraX, 0.f, 0.f});
            DrawSystem::DrawAll(canvas, &camera);
        }
        EXPECT_EQ(alloc_counter::Stop(), 0u) << theme;
        // The clean-up comes after Stop, so nothing it does enters the count.
        for (GameObject* root : {background, middleground})
            GameObject::Destroy(root);
    }
}
