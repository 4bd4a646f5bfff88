/*
 * These tests pin down how vector shapes read from JSON are drawn, measured and rejected. The
 * drawing tests build a renderer from inline JSON on a new object, run its draw into a recording
 * canvas, and compare the recorded commands and world bounds with values worked out by hand. The
 * template tests load fixture files from disk instead and look for their results in captured log
 * lines. The last test builds boxes directly in code and measures a whole object tree. Expected
 * commands are looked up by index, so the order of shapes in the shared JSON matters to several
 * tests at once.
 */
#include "platform/draw/ShapeRenderer.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/Templates.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Kind = RecordingCanvas::Kind;

namespace
{
// Absolute tolerance for coordinates and sizes. The largest coordinate compared is 101, where
// neighbouring floats are about 0.000008 apart, so rounding stays well inside it.
constexpr float EPS = 1e-4f;

/// One of each shape kind, in a known order.
constexpr const char* EVERY_KIND =
    R"({ "type": "ShapeRenderer", "sortingLayer": "Middleground", "orderInLayer": 7,
  "shapes": [
    { "kind": "verticalGradient", "min": [-2, -1], "max": [2, 1], "top": "#102030", "bottom": "#405060" },
    { "kind": "horizontalGradient", "min": [0, 0], "max": [1, 1], "left": "#ff000080", "right": "#0000ff" },
    { "kind": "polygon", "points": [0, 0, 1, 0, 0.5, 1], "color": "#aabbcc" },
    { "kind": "rect", "min": [1, 1], "max": [2, 3], "color": "#aabbcc" },
    { "kind": "roundedRect", "min": [-1, -1], "max": [0, 0], "cornerRadius": 0.25, "color": "#aabbcc" },
    { "kind": "disc", "center": [1, 1], "radius": 0.5, "color": "#aabbcc" },
    { "kind": "ring", "center": [0, 0], "radius": 1, "width": 0.2, "color": "#aabbcc" },
    { "kind": "stroke", "from": [0, 0], "to": [1, 0], "width": 0.1, "color": "#aabbcc" },
    { "kind": "polyline", "points": [0, 0, 1, 1, 2, 0], "width": 0.2, "isClosed": true, "color": "#aabbcc" }
  ] })";

// Fixture for the inline JSON tests. It keeps every parsed document as a member, so documents live
// until the test ends even when a test builds several renderers.
class ShapeRendererTest : public EngineTest
{
protected:
    /// A renderer read from inline behaviour JSON on a new object at `position` with `scale`.
    ShapeRenderer* Make(const char* json, Vec3 position = {}, Vec3 scale = {1.f, 1.f, 1.f},
                        float rotationDegrees = 0.f)
    {
        documents.push_back(Json::Parse(json, "inline.json"));
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value,
        // which does not compile in a function that returns a pointer. A parse failure is
        // therefore recorded and the function carries on.
        EXPECT_TRUE(documents.back().IsOk()) << documents.back().error;
        JsonReader reader(documents.back().value, "inline.json");
        std::unique_ptr<Behaviour> behaviour = ShapeRenderer::FromJson(reader);
        EXPECT_FALSE(reader.HasErrors()) << (reader.HasErrors() ? reader.GetErrors().front() : "");
        GameObject* object = GameObject::Create("art");
        object->GetTransform().SetLocalPosition(position);
        object->GetTransform().SetLocalScale(scale);
        object->GetTransform().SetLocalRotationDegrees(rotationDegrees);
        // The behaviour is moved into the object, so the returned pointer is for access only and
        // the caller must not delete it. The cast is unchecked and relies on the ShapeRenderer
        // reader having produced a ShapeRenderer.
        return static_cast<ShapeRenderer*>(object->AddBehaviour(std::move(behaviour)));
    }

    // Each call uses a fresh canvas, so the result holds the commands of this one draw and nothing
    // from earlier calls. The commands are returned by value because the canvas is gone once the
    // function returns.
    static std::vector<RecordingCanvas::Command> Drawn(ShapeRenderer& renderer)
    {
        RecordingCanvas canvas;
        // The space is set before drawing because the recorded commands carry it, and the first
        // test checks that each one says WORLD.
        canvas.SetSpace(DrawSpace::WORLD);
        renderer.Draw(canvas);
        return canvas.Commands();
    }

    std::vector<JsonResult> documents; // outlive the readers' shapes
};

// Compares x and y separately, so a failure shows which axis is off. The label is attached to
// both.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
}
} // namespace

// Uses a position and an equal x and y scale together, so that a missing offset, a missing scale
// or the two applied in the wrong order each give different numbers.
TEST_F(ShapeRendererTest, DrawsEveryShapeInAuthoredOrderPlacedByItsObject)
{
    ShapeRenderer* r = Make(EVERY_KIND, {10.f, 2.f, 5.f}, {2.f, 2.f, 1.f});
    EXPECT_EQ(r->sortingLayer, SortingLayers::MIDDLEGROUND);
    EXPECT_EQ(r->orderInLayer, 7);

    const auto drawn = Drawn(*r);
    // Must match the order of the shapes in EVERY_KIND. Both gradient directions are recorded as
    // the same kind, so only their colours and corners tell them apart.
    const Kind expectedKinds[] = {Kind::GRADIENT_RECT, Kind::GRADIENT_RECT, Kind::POLYGON,
                                  Kind::RECT,          Kind::ROUNDED_RECT,  Kind::DISC,
                                  Kind::RING,          Kind::STROKE,        Kind::POLYLINE};
    // Fatal on purpose: the lines below index up to 8 and would read past the end of a shorter
    // list.
    ASSERT_EQ(drawn.size(), std::size(expectedKinds));
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(drawn[i].kind, expectedKinds[i]) << "shape " << i;
        EXPECT_EQ(drawn[i].space, DrawSpace::WORLD);
    }
    // world = position + 2 * local
    ExpectNear(drawn[0].points[0], {6.f, 0.f}, "gradient min");
    // The authored corner (2, 1) becomes (10 + 2 * 2, 2 + 2 * 1) = (14, 4). The object's z of 5
    // has no part in the drawn points.
    ExpectNear(drawn[0].points[1], {14.f, 4.f}, "gradient max");
    EXPECT_EQ(drawn[0].color, Color::FromRgba8(0x10, 0x20, 0x30))
        << "vertical gradient starts at its top colour";
    EXPECT_EQ(drawn[1].color, Color::FromRgba8(0xff, 0x00, 0x00, 0x80)) << "eight digits carry alpha";
    ExpectNear(drawn[2].points[2], {11.f, 4.f}, "polygon apex");
    ExpectNear(drawn[5].points[0], {12.f, 4.f}, "disc centre");
    EXPECT_NEAR(drawn[5].size, 1.f, EPS) << "disc radius scales";
    EXPECT_NEAR(drawn[4].size, 0.5f, EPS) << "corner radius scales";
    EXPECT_NEAR(drawn[6].size, 2.f, EPS) << "ring radius scales";
    EXPECT_NEAR(drawn[7].size, 0.2f, EPS) << "stroke width scales";
    ExpectNear(drawn[7].points[1], {12.f, 2.f}, "stroke end");
    // The polyline is closed, yet it still carries just its three authored points: the first point
    // is not repeated to close the loop.
    EXPECT_EQ(drawn[8].points.size(), 3u);
    EXPECT_EQ(drawn[8].color, Color::FromRgba8(0xaa, 0xbb, 0xcc));
}

// A scale of -1 on x flips positions but must leave radii and widths positive. The object sits at
// the origin, so each expected x is simply the authored x negated.
TEST_F(ShapeRendererTest, NegativeXScaleMirrorsShapesAndHorizontalGradients)
{
    ShapeRenderer* r = Make(EVERY_KIND, {0.f, 0.f, 0.f}, {-1.f, 1.f, 1.f});
    const auto drawn = Drawn(*r);
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[0].color, Color::FromRgba8(0x10, 0x20, 0x30))
        << "a vertical gradient keeps its top at the top";
    EXPECT_EQ(drawn[1].color, Color::FromRgba8(0x00, 0x00, 0xff))
        << "mirrored, the authored right end is now on the left, where the canvas starts";
    // Point 1 is still the authored second point, (1, 0), now at (-1, 0). Mirroring changes the
    // coordinates but not the order of the points.
    ExpectNear(drawn[2].points[1], {-1.f, 0.f}, "polygon point mirrored");
    ExpectNear(drawn[2].points[2], {-0.5f, 1.f}, "polygon apex mirrored");
    ExpectNear(drawn[5].points[0], {-1.f, 1.f}, "disc centre mirrored");
    EXPECT_NEAR(drawn[5].size, 0.5f, EPS) << "a mirror does not change a radius";
    EXPECT_NEAR(drawn[7].size, 0.1f, EPS) << "a mirror does not change a width";

    WorldRect bounds;
    ASSERT_TRUE(r->GetWorldBounds(bounds));
    EXPECT_NEAR(bounds.min.x, -2.1f, EPS) << "the polyline's right end (2 + half width) is now the left edge";
    // This edge comes from the first gradient, whose authored min x of -2 mirrors to 2. That
    // reaches further right than the mirrored ring, which ends at 1.1.
    EXPECT_NEAR(bounds.max.x, 2.f, EPS);
}

TEST_F(ShapeRendererTest, BoundsFollowPositionScaleAndParents)
{
    // A disc of radius 1 at (1, 0) and a stroke from (-2, 0) to (-1, 0) of width 0.5: local bounds
    // x -2.25 .. 2, y -1 .. 1.
    constexpr const char* ART = R"({ "type": "ShapeRenderer", "shapes": [
        { "kind": "disc", "center": [1, 0], "radius": 1, "color": "#808080" },
        { "kind": "stroke", "from": [-2, 0], "to": [-1, 0], "width": 0.5, "color": "#808080" } ] })";
    struct Case
    {
        const char* name;
        Vec3 position;
        Vec3 scale;
        WorldRect expected;
    };
    // Bounds must stay ordered, min below max, when a negative scale swaps the sides. In the
    // mirrored case x becomes 1 - local, so local 2 gives the new minimum of -1 and local -2.25
    // gives the new maximum of 3.25. In the turned over case local 2 gives -4 and local -2.25
    // gives 4.5.
    const Case cases[] = {
        {"as authored", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {{-2.25f, -1.f}, {2.f, 1.f}}},
        {"moved", {5.f, -3.f, 9.f}, {1.f, 1.f, 1.f}, {{2.75f, -4.f}, {7.f, -2.f}}},
        {"scaled", {0.f, 0.f, 0.f}, {3.f, 3.f, 1.f}, {{-6.75f, -3.f}, {6.f, 3.f}}},
        {"mirrored", {1.f, 0.f, 0.f}, {-1.f, 1.f, 1.f}, {{-1.f, -1.f}, {3.25f, 1.f}}},
        {"turned over", {0.f, 0.f, 0.f}, {-2.f, -2.f, 1.f}, {{-4.f, -2.f}, {4.5f, 2.f}}},
    };
    for (const Case& c : cases)
    {
        ShapeRenderer* r = Make(ART, c.position, c.scale);
        WorldRect b;
        ASSERT_TRUE(r->GetWorldBounds(b)) << c.name;
        ExpectNear(b.min, c.expected.min, c.name);
        ExpectNear(b.max, c.expected.max, c.name);
    }

    // Under a parent: the parent's scale and position apply too.
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10.f, 0.f, 0.f});
    parent->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    ShapeRenderer* r = Make(ART, {1.f, 0.f, 0.f});
    // With false the object keeps its local position of (1, 0), which now counts from the parent,
    // rather than staying where it was in the world. The left edge is then 10 + 2 * (1 - 2.25) =
    // 7.5 and the right edge 10 + 2 * (1 + 2) = 16.
    r->Object().SetParent(parent, false);
    WorldRect b;
    ASSERT_TRUE(r->GetWorldBounds(b));
    ExpectNear(b.min, {10.f + 2.f * (1.f - 2.25f), -2.f}, "under a parent");
    ExpectNear(b.max, {10.f + 2.f * 3.f, 2.f}, "under a parent");
}

// Draws and measures once before changing the transform, so a result remembered from the first
// call and not refreshed would fail the later checks.
TEST_F(ShapeRendererTest, MovingTheObjectMovesWhatIsDrawnAndItsBounds)
{
    constexpr const char* ART = R"({ "type": "ShapeRenderer", "shapes": [
        { "kind": "rect", "min": [0, 0], "max": [1, 1], "color": "#808080" } ] })";
    ShapeRenderer* r = Make(ART);
    ExpectNear(Drawn(*r)[0].points[0], {0.f, 0.f}, "first draw");
    WorldRect b;
    ASSERT_TRUE(r->GetWorldBounds(b));

    r->ObjectTransform().SetLocalPosition({3.f, 4.f, 0.f});
    ExpectNear(Drawn(*r)[0].points[0], {3.f, 4.f}, "after a move the rectangle follows");
    ASSERT_TRUE(r->GetWorldBounds(b));
    ExpectNear(b.max, {4.f, 5.f}, "after a move the bounds follow");

    r->ObjectTransform().SetLocalScale({0.5f, 0.5f, 1.f});
    ASSERT_TRUE(r->GetWorldBounds(b));
    // The position of (3, 4) is still in force, so the authored corner (1, 1) lands on (3 + 0.5, 4
    // + 0.5).
    ExpectNear(b.max, {3.5f, 4.5f}, "after a rescale the bounds follow");
}

// Covers rotation and unequal scale, where two corners or a single radius can no longer describe
// the result. Rects and gradients are then expected as polygons. A disc survives rotation because
// a turned circle is still a circle, but an unequal scale turns it into a polygon and a ring into
// a polyline.
TEST_F(ShapeRendererTest, TransformsThatAreNotAPlainScaleKeepTheShapesTrue)
{
    struct Case
    {
        const char* name;
        const char* shape;
        Vec3 scale;
        float rotationDegrees;
        Kind expectedKind;
        // Only the rotated gradient needs more than one command, 16 polygons in all. The kind is
        // checked on the first command alone.
        std::size_t expectedCommands;
    };
    const Case cases[] = {
        {"rotated rect",
         R"({ "kind": "rect", "min": [0, 0], "max": [2, 1], "color": "#808080" })",
         {1, 1, 1},
         90.f,
         Kind::POLYGON,
         1},
        {"rotated rounded rect",
         R"({ "kind": "roundedRect", "min": [0, 0], "max": [2, 1], "cornerRadius": 0.2, "color": "#808080" })",
         {1, 1, 1},
         30.f,
         Kind::POLYGON,
         1},
        {"rotated gradient",
         R"({ "kind": "verticalGradient", "min": [0, 0], "max": [2, 1], "top": "#000000", "bottom": "#ffffff" })",
         {1, 1, 1},
         45.f,
         Kind::POLYGON,
         16},
        {"rotated disc",
         R"({ "kind": "disc", "center": [1, 0], "radius": 0.5, "color": "#808080" })",
         {1, 1, 1},
         30.f,
         Kind::DISC,
         1},
        {"squashed disc",
         R"({ "kind": "disc", "center": [1, 0], "radius": 0.5, "color": "#808080" })",
         {2, 1, 1},
         0.f,
         Kind::POLYGON,
         1},
        {"squashed ring",
         R"({ "kind": "ring", "center": [0, 0], "radius": 1, "width": 0.1, "color": "#808080" })",
         {1, 3, 1},
         0.f,
         Kind::POLYLINE,
         1},
    };
    for (const Case& c : cases)
    {
        const std::string json = std::string(R"({ "type": "ShapeRenderer", "shapes": [ )") + c.shape + " ] }";
        ShapeRenderer* r = Make(json.c_str(), {}, c.scale, c.rotationDegrees);
        const auto drawn = Drawn(*r);
        ASSERT_EQ(drawn.size(), c.expectedCommands) << c.name;
        EXPECT_EQ(drawn[0].kind, c.expectedKind) << c.name;
    }

    // A rect turned a quarter counter-clockwise: (2, 1) lands on (-1, 2).
    ShapeRenderer* r = Make(R"({ "type": "ShapeRenderer", "shapes": [
        { "kind": "rect", "min": [0, 0], "max": [2, 1], "color": "#808080" } ] })",
                            {}, {1, 1, 1}, 90.f);
    const auto drawn = Drawn(*r);
    // Index 2 is the corner opposite the authored min. A quarter turn counter-clockwise maps (x,
    // y) to (-y, x), so the corners (0, 0), (2, 0), (2, 1) and (0, 1) go to (0, 0), (0, 2), (-1,
    // 2) and (-1, 0), which also gives the bounds checked below.
    ExpectNear(drawn[0].points[2], {-1.f, 2.f}, "far corner turned");
    WorldRect b;
    ASSERT_TRUE(r->GetWorldBounds(b));
    ExpectNear(b.min, {-1.f, 0.f}, "turned bounds");
    ExpectNear(b.max, {0.f, 2.f}, "turned bounds");

    // A squashed disc is an ellipse: twice as wide as high.
    ShapeRenderer* e = Make(R"({ "type": "ShapeRenderer", "shapes": [
        { "kind": "disc", "center": [0, 0], "radius": 1, "color": "#808080" } ] })",
                            {}, {2, 1, 1});
    ASSERT_TRUE(e->GetWorldBounds(b));
    // The radius of 1 gives a diameter of 2, doubled on x only.
    ExpectNear(b.Size(), {4.f, 2.f}, "ellipse bounds");
}

// A zero on one axis is enough to flatten the shapes, even with y left at 1. The bounds call must
// then report false, which tells callers there is no rectangle to use.
TEST_F(ShapeRendererTest, ScaledToNothingDrawsNothingAndHasNoExtent)
{
    ShapeRenderer* r = Make(EVERY_KIND, {}, {0.f, 1.f, 1.f});
    EXPECT_TRUE(Drawn(*r).empty());
    WorldRect b;
    EXPECT_FALSE(r->GetWorldBounds(b));

    // A renderer that was never given art reports null, so code that reads the art has to allow
    // for that. This one is not attached to an object, and nothing but its art is asked for.
    ShapeRenderer empty;
    EXPECT_EQ(empty.Art(), nullptr);
}

// Compares the art by pointer, not by content, so a deep copy would fail. Because the art is
// shared, what sets the copies apart is their transform.
TEST_F(ShapeRendererTest, CopiesShareTheArtAndDrawWhereTheyAre)
{
    ShapeRenderer* r = Make(EVERY_KIND);
    GameObject* copy = GameObject::Instantiate(r->Object());
    copy->GetTransform().SetLocalPosition({100.f, 0.f, 0.f});
    auto* copied = copy->GetComponent<ShapeRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Art(), r->Art()) << "one immutable art for every copy";
    EXPECT_EQ(Drawn(*copied).size(), Drawn(*r).size());
    // The disc at index 5 has its centre at (1, 1), so moving the copy by 100 puts it at (101, 1).
    // Drawing the original afterwards shows that its own transform was not changed.
    ExpectNear(Drawn(*copied)[5].points[0], {101.f, 1.f}, "the copy draws at its own place");
    ExpectNear(Drawn(*r)[5].points[0], {1.f, 1.f}, "the original stays");
}

TEST(ParseHexColor, ReadsSixAndEightDigitFormsAndRefusesOthers)
{
    struct Case
    {
        const char* text;
        bool isValid;
        Color expected;
    };
    // The six digit form gets full alpha, and letters count in either case. The refused texts
    // cover 5, 7 and 10 digits, a missing hash, a letter beyond f and an empty text.
    const Case cases[] = {
        {"#000000", true, {0.f, 0.f, 0.f, 1.f}},
        {"#FFffFF", true, {1.f, 1.f, 1.f, 1.f}},
        {"#ff000080", true, Color::FromRgba8(255, 0, 0, 128)},
        {"#12345", false, {}},
        {"123456", false, {}},
        {"#1234567", false, {}},
        {"#12345g", false, {}},
        {"", false, {}},
        {"#1234567890", false, {}},
    };
    for (const Case& c : cases)
    {
        // A refused text must leave the output as it was, so callers can keep a default in it.
        // This grey matches none of the valid results, so a parser that reported success without
        // writing would be noticed too.
        const Color untouched{0.5f, 0.5f, 0.5f, 0.5f};
        Color color = untouched;
        EXPECT_EQ(ParseHexColor(c.text, color), c.isValid) << c.text;
        EXPECT_EQ(color, c.isValid ? c.expected : untouched) << c.text;
    }
}

namespace
{
// Fixture for shapes loaded from template files. It sends log output into two lists, because the
// tests judge a load by its messages as well as by its result.
class ShapeTemplatesTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        RegisterSceneryBehaviours();
        // The two strings are joined at compile time, so the macro has to expand to a string
        // literal.
        Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/shapes");
        SetLogQuiet(true);
        // The lambda captures nothing and gets the fixture through the context pointer instead,
        // which is why this is handed over as the last argument. Whatever level is not WARNING
        // goes into the errors list.
        SetLogSink(
            [](LogLevel level, std::string_view text, void* ctx)
            {
                auto* self = static_cast<ShapeTemplatesTest*>(ctx);
                (level == LogLevel::WARNING ? self->warnings : self->errors).emplace_back(text);
            },
            this);
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it is removed before the base teardown and
        // before the fixture is destroyed. A message logged later would otherwise write into a
        // dead object.
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        Assets::SetDataFolder("");
        EngineTest::TearDown();
    }
    // Matches part of a line, so tests can name the piece they care about without repeating the
    // full message.
    static bool HasLine(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
} // namespace

// Each fixture file holds one mistake, and the load must return null and log the exact field path.
// The index in the path counts from 0: in BadColor it is the second shape that is wrong, hence
// shapes[1].
TEST_F(ShapeTemplatesTest, MalformedShapesAreRefusedNamingFileAndField)
{
    struct Case
    {
        const char* file;
        const char* message; // part of the error line after the file name
    };
    const Case cases[] = {
        {"BadColor", "field 'behaviours[0].shapes[1].color': expected a colour: \"#rrggbb\", \"#rrggbbaa\", "
                     "or [r, g, b(, a)] with components in [0, 1]"},
        {"UnknownKind", "field 'behaviours[0].shapes[0].kind'"},
        {"OddPointCount",
         "field 'behaviours[0].shapes[0].points': expected pairs of numbers (x, y), got 5 numbers"},
        {"TooFewPoints", "field 'behaviours[0].shapes[0].points': expected at least 3 points, got 2"},
        {"NegativeRadius",
         "field 'behaviours[0].shapes[0].radius': expected a number greater than 0, got -1"},
        {"InvertedRect", "field 'behaviours[0].shapes[0].max': expected a corner right of and above min"},
        {"MissingGradientEnd", "field 'behaviours[0].shapes[0].bottom'"},
        {"ColorOutOfRange", "field 'behaviours[0].shapes[0].color'"},
        {"UnknownLayer", "field 'behaviours[0].sortingLayer': unknown sorting layer 'Sky'"},
        {"MissingShapes", "field 'behaviours[0].shapes'"},
        {"MisspeltRadius", "field 'behaviours[0].shapes[0].radius'"},
    };
    for (const Case& c : cases)
    {
        // Lines from the previous case would otherwise stay in the list and could satisfy this
        // case's search.
        errors.clear();
        EXPECT_EQ(Templates::Load(c.file), nullptr) << c.file << " was accepted";
        // Templates are loaded by bare name, while the messages give the file name with its
        // extension and a colon.
        const std::string expected = std::string(c.file) + ".json:";
        EXPECT_TRUE(HasLine(errors, expected)) << c.file << ": the error does not name the file";
        EXPECT_TRUE(HasLine(errors, c.message))
            << c.file << " did not report: " << c.message
            << (errors.empty() ? "" : "\n  first error: " + errors.front());
    }
}

// The counterpart to the MisspeltRadius case: a wrong spelling of a required key fails the load
// because the key itself is then missing, while an optional one falls back to its default and the
// load succeeds.
TEST_F(ShapeTemplatesTest, MisspeltOptionalKeyLoadsWithAWarningNamingIt)
{
    GameObject* loaded = Templates::Load("MisspeltOptionalKey");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(HasLine(warnings, "isClsoed")) << "an unknown key is a warning";
    const auto* r = loaded->GetComponent<ShapeRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Art()->shapes.size(), 1u);
    EXPECT_FALSE(r->Art()->shapes[0].isClosed) << "the misspelt key is not read as the real one";
}

namespace
{
// Builds a one-rectangle renderer without going through JSON. The two corners go into the art's
// point list and the shape claims both through its point count. The object keeps its default
// transform, so lo and hi are also its world corners when the parent is not moved.
GameObject* MakeBox(const char* name, GameObject* parent, Vec2 lo, Vec2 hi)
{
    GameObject* o = GameObject::Create(name, parent);
    auto art = std::make_shared<VectorArt>();
    art->points = {lo, hi};
    VectorShape shape;
    shape.kind = VectorShapeKind::RECT;
    shape.pointCount = 2;
    art->shapes.push_back(shape);
    o->AddComponent<ShapeRenderer>()->SetArt(art);
    return o;
}
using MeasureRendererBoundsTest = EngineTest;
} // namespace

// The widths decide the outcome: ground is 10 wide, overhang 5, post 1, and the inactive box 100.
// If the inactive box were counted, it would pass every width limit used here and push the bounds
// out to 50 on both sides.
TEST_F(MeasureRendererBoundsTest, LeavesOutTaggedAndNarrowRenderersAndAlwaysHoldsTheOrigin)
{
    GameObject* root = GameObject::Create("layer");
    MakeBox("ground", root, {-5.f, -3.f}, {5.f, -1.f});
    MakeBox("overhang", root, {-9.f, -2.f}, {-4.f, -1.f})->SetTag("NotInBounds");
    MakeBox("post", root, {6.f, 2.f}, {7.f, 4.f});
    GameObject* hidden = MakeBox("hidden", root, {-50.f, 0.f}, {50.f, 1.f});
    hidden->SetActive(false);

    const WorldRect all = MeasureRendererBounds(*root);
    ExpectNear(all.min, {-9.f, -3.f}, "everything active");
    ExpectNear(all.max, {7.f, 4.f}, "everything active");

    // Without the overhang the left edge moves in from -9 to -5, where the ground begins. The post
    // still sets the right and top edges at 7 and 4.
    const WorldRect playable = MeasureRendererBounds(*root, {"NotInBounds", 0.f});
    ExpectNear(playable.min, {-5.f, -3.f}, "without the tagged overhang");
    ExpectNear(playable.max, {7.f, 4.f}, "without the tagged overhang");

    const WorldRect wide = MeasureRendererBounds(*root, {"", 9.f});
    ExpectNear(wide.min, {-5.f, -3.f}, "only renderers wider than 9");
    // Only the ground passes, and its top is at -1. The expected top of 0 comes from the origin,
    // which the measurement includes as well.
    ExpectNear(wide.max, {5.f, 0.f}, "the origin is always inside");

    // With no renderer left, the result collapses to the origin, so callers get a zero-size
    // rectangle rather than an inverted or unset one.
    const WorldRect none = MeasureRendererBounds(*root, {"", 10.f});
    ExpectNear(none.min, {0.f, 0.f}, "a width of exactly 10 is not wider than 10");
    ExpectNear(none.max, {0.f, 0.f}, "a width of exactly 10 is not wider than 10");
}
