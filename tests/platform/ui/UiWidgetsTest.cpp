/*
 * Checks what widgets draw, how the animator changes them over time, and that warm frames allocate
 * no memory. Most tests place a widget at known coordinates, draw it into a recording canvas and
 * compare the recorded commands with values worked out by hand. The animator tests share one
 * helper that builds a small state machine, then step frames and read the state name, tint and
 * transform. The last test swaps the recording canvas for one that counts calls, because stored
 * commands would themselves allocate. Setting a property comes before the draw or frame that is
 * meant to show it.
 */
#include "platform/ui/UiWidgets.h"

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "RecordingCanvas.h"

#include "CountingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using Kind = RecordingCanvas::Kind;

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area,
// and the modulo joins the last corner to the first. The absolute value makes the winding
// direction irrelevant. A 100 x 100 square sums to 20000 and gives 10000; an empty list gives 0.
float PolygonArea(const std::vector<Vec2>& p)
{
    float twice = 0.f;
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const Vec2 a = p[i];
        const Vec2 b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) * 0.5f;
}

/// Area and bounds of every polygon drawn.
struct PolygonSummary
{
    int count = 0;
    float area = 0.f;
    // The bounds start inside out, so the first point replaces both. If no polygon was drawn they
    // stay that way and fail a comparison with real bounds.
    Vec2 min{1e9f, 1e9f};
    Vec2 max{-1e9f, -1e9f};
};

// Adds up the areas of separate polygons, so a fill may be drawn in several pieces. Pieces that
// overlapped would be counted twice and show up as too much area. Other kinds of command are
// skipped.
PolygonSummary SummarisePolygons(const RecordingCanvas& canvas)
{
    PolygonSummary s;
    for (const auto& c : canvas.Commands())
    {
        if (c.kind != Kind::POLYGON)
            continue;
        ++s.count;
        s.area += PolygonArea(c.points);
        for (Vec2 p : c.points)
        {
            s.min = {std::min(s.min.x, p.x), std::min(s.min.y, p.y)};
            s.max = {std::max(s.max.x, p.x), std::max(s.max.y, p.y)};
        }
    }
    return s;
}

// Supplies a canvas on which one point is one pixel, so the tests can use the same numbers for
// layout and for drawing unless they change the screen size themselves.
class UiWidgetsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        screen = GameObject::Create("Screen");
        screen->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
    }

    /// A widget object whose rectangle is `min` to `min + size` in points (top-left anchored).
    GameObject* AddWidgetObject(const char* name, Vec2 min, Vec2 size)
    {
        GameObject* o = GameObject::Create(name, screen);
        auto* r = o->AddComponent<UiRect>();
        r->anchorMin = r->anchorMax = {0.f, 0.f};
        r->pivot = {0.f, 0.f};
        r->anchoredPosition = min;
        r->sizeDelta = size;
        return o;
    }

    // Clears before drawing, so the commands belong to this draw alone. The result is the
    // fixture's own canvas, and the next call wipes it: finish reading one drawing before asking
    // for another.
    RecordingCanvas& Draw()
    {
        canvas.Clear();
        DrawSystem::DrawAll(canvas);
        return canvas;
    }

    GameObject* screen = nullptr;
    RecordingCanvas canvas;
};
} // namespace

// --- images and gauges -------------------------------------------------------------------------------

TEST_F(UiWidgetsTest, FillAmountDrawsOnlyTheFilledPartOfTheShape)
{
    struct Case
    {
        const char* what;
        UiImage::FillMethod method;
        float amount;
        float areaShare; // of the whole 100 x 100 square (sweeps end on corners, where angle and area agree)
        Vec2 min;        // bounds of what is drawn
        Vec2 max;
    };
    // The image covers 100..200 in x and y.
    const Case cases[] = {
        {"a quarter across", UiImage::FillMethod::HORIZONTAL, 0.25f, 0.25f, {100, 100}, {125, 200}},
        {"a quarter up", UiImage::FillMethod::VERTICAL, 0.25f, 0.25f, {100, 175}, {200, 200}},
        {"a quarter turn from twelve o'clock",
         UiImage::FillMethod::RADIAL_360,
         0.25f,
         0.25f,
         {150, 100},
         {200, 150}},
        {"an eighth turn", UiImage::FillMethod::RADIAL_360, 0.125f, 0.125f, {150, 100}, {200, 150}},
        {"three quarters of a turn", UiImage::FillMethod::RADIAL_360, 0.75f, 0.75f, {100, 100}, {200, 200}},
        {"seven eighths of a turn", UiImage::FillMethod::RADIAL_360, 0.875f, 0.875f, {100, 100}, {200, 200}},
    };
    GameObject* o = AddWidgetObject("Gauge", {100, 100}, {100, 100});
    auto* image = o->AddComponent<UiImage>();
    for (const Case& c : cases)
    {
        image->fillMethod = c.method;
        image->SetFillAmount(c.amount);
        // Area and bounds are checked together because either alone could pass by mistake: a
        // quarter at the wrong end has the right area, and an eighth turn has the same bounds as a
        // quarter turn.
        const PolygonSummary s = SummarisePolygons(Draw());
        EXPECT_NEAR(s.area, c.areaShare * 10000.f, 1.f) << c.what;
        EXPECT_NEAR(s.min.x, c.min.x, 0.01f) << c.what;
        EXPECT_NEAR(s.min.y, c.min.y, 0.01f) << c.what;
        EXPECT_NEAR(s.max.x, c.max.x, 0.01f) << c.what;
        EXPECT_NEAR(s.max.y, c.max.y, 0.01f) << c.what;
    }

    // The two ends are special cases: a full image is a single rectangle command instead of
    // polygons, and an empty one draws nothing at all.
    image->SetFillAmount(1.f);
    ASSERT_EQ(Draw().Commands().size(), 1u);
    EXPECT_EQ(canvas.Commands()[0].kind, Kind::RECT) << "a full image is drawn whole";
    image->SetFillAmount(0.f);
    EXPECT_TRUE(Draw().Commands().empty());
    // Not-a-number fails every ordered comparison, so a plain clamp could let it through into the
    // geometry. It has to be stored as 0.
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->FillAmount(), 0.f);
}

TEST_F(UiWidgetsTest, VectorShapePartsKeepTheirColoursAndAreClippedByTheFill)
{
    GameObject* o = AddWidgetObject("Icon", {0, 0}, {200, 100});
    auto* image = o->AddComponent<UiImage>();
    // The image colour multiplies each part's own colour. With white at half alpha the red disc
    // keeps its red and comes out as {1, 0, 0, 0.5}.
    image->color = {1.f, 1.f, 1.f, 0.5f};
    UiShapePart disc;
    disc.kind = UiShapePart::Kind::DISC;
    disc.color = {1.f, 0.f, 0.f, 1.f};
    disc.radius = 0.5f; // of the shorter side: 50 pixels
    UiShapePart triangle;
    triangle.kind = UiShapePart::Kind::POLYGON;
    triangle.color = {0.f, 0.f, 1.f, 1.f};
    // Points are fractions of the widget's rectangle with y downwards, so on 200 x 100 pixels
    // {0.5, 0} becomes (100, 0), the middle of the top edge.
    triangle.points = {{0.f, 1.f}, {0.5f, 0.f}, {1.f, 1.f}};
    image->shape = {disc, triangle};

    const auto& whole = Draw().Commands();
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].kind, Kind::DISC);
    EXPECT_EQ(whole[0].size, 50.f);
    EXPECT_EQ(whole[0].points[0], (Vec2{100.f, 50.f}));
    EXPECT_EQ(whole[0].color, (Color{1.f, 0.f, 0.f, 0.5f}));
    EXPECT_EQ(whole[1].kind, Kind::POLYGON);
    EXPECT_EQ(whole[1].points, (std::vector<Vec2>{{0.f, 100.f}, {100.f, 0.f}, {200.f, 100.f}}));

    // Half a turn keeps the right half of each part.
    image->fillMethod = UiImage::FillMethod::RADIAL_360;
    image->SetFillAmount(0.5f);
    const auto& half = Draw().Commands();
    float discArea = 0.f;
    float triangleArea = 0.f;
    for (const auto& c : half)
    {
        // A partly filled disc cannot stay a disc command, so from here on it has to arrive as
        // polygons like the triangle.
        ASSERT_EQ(c.kind, Kind::POLYGON);
        for (Vec2 p : c.points)
            EXPECT_GE(p.x, 100.f - 0.01f);
        (c.color.r > 0.f ? discArea : triangleArea) += PolygonArea(c.points);
    }
    // A clipped disc is a regular polygon, a little smaller than a true circle, so the expected
    // area is n / 2 * r * r * sin(2 * PI / n) with r * r = 2500. Using PI * r * r would build the
    // rounding error of the segments into the test.
    const float fullDisc =
        0.5f * UiImage::DISC_SEGMENTS * 2500.f * std::sin(2.f * PI / UiImage::DISC_SEGMENTS);
    EXPECT_NEAR(discArea, fullDisc * 0.5f, 1.f);
    // The whole triangle is 200 * 100 / 2 = 10000, and its tip lies on the dividing line at x =
    // 100, so exactly half remains.
    EXPECT_NEAR(triangleArea, 10000.f * 0.5f, 1.f);
}

// --- texts ---------------------------------------------------------------------------------------------

TEST_F(UiWidgetsTest, TextSitsAtItsAlignmentPointAndShrinksToFit)
{
    GameObject* o = AddWidgetObject("Label", {100, 100}, {200, 50});
    auto* text = o->AddComponent<UiText>();
    text->SetText("Gold");
    text->fontSize = 40.f;

    struct Case
    {
        TextAlign align;
        TextVerticalAlign verticalAlign;
        Vec2 anchor;
    };
    // The recorded point is the one the text is aligned to, not its top left corner. The widget
    // covers 100..300 by 100..150, so centre and middle give (200, 125).
    const Case cases[] = {
        {TextAlign::LEFT, TextVerticalAlign::TOP, {100, 100}},
        {TextAlign::CENTER, TextVerticalAlign::MIDDLE, {200, 125}},
        {TextAlign::RIGHT, TextVerticalAlign::BOTTOM, {300, 150}},
    };
    for (const Case& c : cases)
    {
        text->align = c.align;
        text->verticalAlign = c.verticalAlign;
        const auto& commands = Draw().Commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].points[0], c.anchor);
        EXPECT_EQ(commands[0].text, "Gold");
        EXPECT_EQ(commands[0].size, 40.f);
    }

    // 20 letters at 40 px measure 440 px against 200 px of room (the recording canvas measures
    // 0.55 of the size per letter): shrunk to floor(40 * 200 / 440) = 18 px.
    text->SetText("Not enough gold left");
    text->isAutoShrinking = true;
    EXPECT_EQ(Draw().Commands()[0].size, 18.f);
    text->minFontSize = 24.f;
    // 21 letters at 40 px measure 462 px, which would shrink to 17 px, so the smallest size of 24
    // takes over even though the text is then wider than its room.
    text->SetText("Not enough gold, sire"); // a new text is measured again
    EXPECT_EQ(Draw().Commands()[0].size, 24.f) << "never below the smallest size";
    // Two letters measure 44 px of the 200 available. Shrinking has to start again from fontSize
    // and not from the size used for the previous text.
    text->SetText("Ok");
    EXPECT_EQ(Draw().Commands()[0].size, 40.f) << "a short text keeps its size";
}

TEST_F(UiWidgetsTest, TextFromAKeyIsLocalisedAndNumbersAreWrittenInDecimal)
{
    Localization texts;
    ASSERT_TRUE(texts.Load(std::string(TORVANE_FIXTURES_DIR) + "/locale/tables", "French"));
    // The instance is a shared pointer to a local object, so it must be cleared before this test
    // ends. It is set after the load has been asserted, so a failed load leaves no pointer behind.
    Localization::instance = &texts;
    GameObject* o = AddWidgetObject("Label", {0, 0}, {300, 60});
    auto* label = o->AddComponent<UiText>();
    label->SetKey("Play");
    EXPECT_EQ(label->Text(), "Jouer");
    Localization::instance = nullptr;
    label->SetKey("Play");
    EXPECT_EQ(label->Text(), "Play") << "without localisation the key shows";

    auto* gold = AddWidgetObject("Gold", {0, 100}, {300, 60})->AddComponent<UiText>();
    gold->SetNumber(-1250);
    EXPECT_EQ(gold->Text(), "-1250");
    // Beyond the range of 32 bits, whose unsigned maximum is 4294967295, so a narrower integer
    // anywhere on the way would change the digits.
    gold->SetNumber(9000000000LL);
    EXPECT_EQ(gold->Text(), "9000000000");
}

// --- panels and buttons --------------------------------------------------------------------------------

TEST_F(UiWidgetsTest, PanelBorderAndCornersFollowTheInterfaceScale)
{
    screen->GetComponent<UiCanvas>()->SetScreenSizePx(1920, 1080); // 1.5 pixels per point
    GameObject* o = AddWidgetObject("Dialog", {100, 100}, {200, 100});
    auto* panel = o->AddComponent<UiPanel>();
    panel->cornerRadius = 20.f;
    panel->borderWidth = 4.f;
    panel->borderColor = Color::Black();
    panel->color = {0.9f, 0.8f, 0.6f, 1.f};

    // The border is the full shape in the border colour, with the panel drawn over it, so the
    // order of the two commands matters. At 1.5 pixels per point the 4 point border is 6 pixels
    // and insets 150..450 to 156..444. The inner radius is 30 - 6 = 24, which keeps the border
    // equally thick around the corners.
    const auto& commands = Draw().Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::ROUNDED_RECT);
    EXPECT_EQ(commands[0].points, (std::vector<Vec2>{{150, 150}, {450, 300}}));
    EXPECT_EQ(commands[0].size, 30.f);
    EXPECT_EQ(commands[0].color, Color::Black());
    EXPECT_EQ(commands[1].points, (std::vector<Vec2>{{156, 156}, {444, 294}}));
    EXPECT_EQ(commands[1].size, 24.f);
    EXPECT_EQ(commands[1].color, panel->color);
}

// --- animator ------------------------------------------------------------------------------------------

namespace
{
/// A read-out that flashes red and shakes on "NotEnough" for 0.4 s, and pulses while "isPulsing".
UiAnimator* AddReadoutAnimator(GameObject* o)
{
    auto* a = o->AddComponent<UiAnimator>();
    UiAnimatorState idle{"Idle", {}, false, false, ""};
    UiAnimatorState notEnough{"NotEnough", {}, false, false, ""};
    UiAnimatorTrack flash{
        UiAnimatedProperty::COLOR, Ease::LINEAR, {{0.f, {1.f, 0.f, 0.f, 1.f}}, {0.4f, {1.f, 1.f, 1.f, 1.f}}}};
    UiAnimatorTrack shake{UiAnimatedProperty::POSITION,
                          Ease::LINEAR,
                          {{0.f, {0.f, 0.f}}, {0.1f, {-10.f, 0.f}}, {0.2f, {10.f, 0.f}}, {0.3f, {0.f, 0.f}}}};
    // The tracks must be in place before the states are put into the animator's list below,
    // because that list receives copies and later changes to these locals would be lost.
    notEnough.tracks = {flash, shake};
    UiAnimatorState pulse{"Pulse", {}, true, false, ""};
    pulse.tracks = {{UiAnimatedProperty::SCALE,
                     Ease::LINEAR,
                     {{0.f, {1.f, 1.f}}, {0.5f, {1.2f, 1.2f}}, {1.f, {1.f, 1.f}}}}};
    a->states = {idle, notEnough, pulse};
    // The first transition answers the trigger both from Idle and from NotEnough itself, which
    // lets a second press restart the flash. The other two form a pair on one flag: true enters
    // Pulse and false leaves it. A test below edits the first entry by index, so keep the order.
    a->transitions = {{"", "NotEnough", "NotEnough", "", true},
                      {"Idle", "Pulse", "", "isPulsing", true},
                      {"Pulse", "Idle", "", "isPulsing", false}};
    a->usesRealTime = false;
    return a;
}
} // namespace

TEST_F(UiWidgetsTest, AnimatorTriggerPlaysItsStateAndReturnsToTheDefault)
{
    GameObject* o = AddWidgetObject("Gold", {100, 100}, {200, 60});
    auto* text = o->AddComponent<UiText>();
    text->SetText("500");
    UiAnimator* animator = AddReadoutAnimator(o);
    RunSeconds(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(text->tint, Color::White());

    animator->SetTrigger("NotEnough");
    // One frame only, because the flash fades quickly: green climbs from 0 to 1 in 0.4 s and would
    // pass the 0.1 limit after 0.04 s.
    FrameLoop::RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "NotEnough");
    EXPECT_GT(text->tint.r, 0.9f);
    EXPECT_LT(text->tint.g, 0.1f) << "flashes red";
    // The shake is at -10 after 0.1 s and beyond -5 from 0.05 s to 0.125 s, so the check falls
    // inside that window. The drawn left edge follows, from 100 to about 90.
    RunSeconds(0.1f);
    EXPECT_LT(o->GetTransform().LocalPosition().x, -5.f) << "and shakes";
    EXPECT_LT(UiRect::ScreenRectOf(*o).min.x, 95.f) << "the shake moves what is drawn";

    animator->SetTrigger("NotEnough"); // pressed again mid-flash: starts over
    FrameLoop::RunFrames(1);
    EXPECT_LT(animator->StateTimeSeconds(), 0.05f);

    // Longer than the 0.4 s of the longest track, so the state has run out. Idle has no tracks of
    // its own, so tint and position must be put back to their resting values rather than left at
    // the last key.
    RunSeconds(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(text->tint, Color::White());
    EXPECT_EQ(o->GetTransform().LocalPosition(), (Vec3{0.f, 0.f, 0.f})) << "back at rest";
}

TEST_F(UiWidgetsTest, AnimatorFlagsHoldAStateAndStaleOrUnknownTriggersAreDropped)
{
    GameObject* o = AddWidgetObject("Build", {100, 100}, {160, 96});
    o->AddComponent<UiButton>();
    UiAnimator* animator = AddReadoutAnimator(o);
    animator->SetTrigger("NoSuchTrigger");
    animator->SetBool("isPulsing", true);
    // Half way to the peak at 0.5 s: 1 + 0.2 * 0.25 / 0.5 = 1.1, which is above the limit of 1.05.
    // Another full second then carries the clip past its end, and looping must keep the state.
    RunSeconds(0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Pulse");
    EXPECT_GT(o->GetTransform().LocalScale().x, 1.05f);
    RunSeconds(1.f);
    EXPECT_EQ(animator->CurrentStateName(), "Pulse") << "a looping state stays while the flag holds";
    animator->SetBool("isPulsing", false);
    FrameLoop::RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1.f);

    // A trigger that no transition can take now does not wait to fire later.
    animator->transitions[0].from = "Pulse";
    animator->Awake(); // names are turned into indices again at the next use
    animator->SetTrigger("NotEnough");
    FrameLoop::RunFrames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetBool("isPulsing", true);
    // Two frames, so that after Pulse is entered there is a further update in which a trigger kept
    // from earlier would move the animator on to NotEnough.
    FrameLoop::RunFrames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Pulse") << "the old trigger did not fire on arrival";
}

// --- allocation ----------------------------------------------------------------------------------------

namespace
{
/// Draws nothing and keeps nothing, so only the widgets' own allocations are counted.

} // namespace

TEST_F(UiWidgetsTest, FramesOfTouchesAndDrawingAllocateNothingOnceWarm)
{
    Input input;
    input.MakeCurrent();
    screen->AddComponent<UiEventSystem>();
    GameObject* field = AddWidgetObject("Battlefield", {0, 0}, {1280, 720});
    // The field covers the whole screen, so it is ordered below the widgets that lie on top of it.
    field->AddComponent<UiScrollView>()->orderInLayer = -1;
    std::vector<UiText*> readouts;
    for (int i = 0; i < 6; ++i)
    {
        GameObject* b = AddWidgetObject("Build", {20.f + 200.f * i, 600}, {180, 100});
        b->AddComponent<UiButton>()->onClick.AddListener([] {});
        auto* gauge = AddWidgetObject("Timer", {20.f + 200.f * i, 480}, {100, 100})->AddComponent<UiImage>();
        gauge->fillMethod = UiImage::FillMethod::RADIAL_360;
        gauge->SetFillAmount(0.6f);
        auto* count = AddWidgetObject("Count", {20.f + 200.f * i, 420}, {100, 50})->AddComponent<UiText>();
        count->isAutoShrinking = true;
        readouts.push_back(count);
    }
    AddReadoutAnimator(AddWidgetObject("Gold", {500, 20}, {200, 60}))->SetBool("isPulsing", true);
    CountingCanvas null;

    const auto frame = [&](int i)
    {
        // A frame repeats the work of a running game: touches, changing texts, an update and a
        // draw. Nothing in here asserts, so the test's own checks do not add to the count.
        input.BeginFrame(FRAME_SECONDS);
        // Finger 1 taps the buttons in turn; finger 2 drags the battlefield back and forth.
        const float x = 110.f + 200.f * static_cast<float>(i % 6);
        input.OnTouch(1,
                      (i % 4 == 0) ? TouchAction::DOWN : (i % 4 == 2 ? TouchAction::UP : TouchAction::MOVE),
                      {x, 650.f});
        input.OnTouch(2, i % 30 == 0 ? TouchAction::DOWN : TouchAction::MOVE,
                      {640.f + 200.f * std::sin(static_cast<float>(i) * 0.2f), 200.f});
        for (UiText* t : readouts)
            t->SetNumber(i % 12);
        FrameLoop::RunFrames(1);
        DrawSystem::DrawAll(null);
    };
    // Warm-up: buffers may grow here without being counted. 120 frames cover ten rounds of the
    // twelve-frame cycle of buttons, touch actions and numbers, so the counted frames bring no new
    // combination of these.
    for (int i = 0; i < 120; ++i)
        frame(i);
    alloc_counter::Start();
    for (int i = 120; i < 360; ++i)
        frame(i);
    EXPECT_EQ(alloc_counter::Stop(), 0);
    // Guards against an empty success: had nothing reached the canvas, zero allocations would say
    // little about drawing.
    EXPECT_GT(null.Calls(), 0);
}
