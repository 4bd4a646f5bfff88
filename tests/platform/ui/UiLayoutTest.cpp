/*
 * Checks where widgets land on screen, how the canvas scale is chosen, and how layouts read from
 * data load or are refused. The placement tests build small object trees by hand, give the root
 * canvas a screen size in pixels and compare the resulting pixel rectangles with worked-out
 * values. The data tests set the asset folder first, then load a template and look at its widgets
 * or at the captured log. A log sink installed by the fixture collects those lines for the length
 * of one test. The last test drives the sandbox layout with touches, one frame at a time.
 */
#include "platform/draw/ColorText.h"
#include "platform/ui/UiLayout.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
// Compares the four edges separately with a tolerance of 0.01 pixel, so float rounding in the
// layout passes and a failure shows which edge moved. The label matters because callers run this
// in loops over several screens.
void ExpectRect(const UiScreenRect& actual, const UiScreenRect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.min.x, expected.min.x, 0.01f) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, 0.01f) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, 0.01f) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, 0.01f) << what;
}

// Sets the five values that place a rectangle. Where both anchors are equal on an axis, size is
// the widget's size there; where they differ, size is added to the stretched span, so a negative
// value insets the widget. Positions and sizes are in points, with y growing downwards.
UiRect* AddRect(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size)
{
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

// Captures log output so that tests can assert on warnings as well as on return values. GoogleTest
// builds a new fixture object for each test, so no lines carry over from one to the next.
class UiLayoutTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        RegisterUiBehaviours();
        SetLogQuiet(true);
        // The sink is a plain function without captures, so the list travels through the context
        // pointer. Each line is copied into a std::string because a string_view does not own its
        // characters.
        SetLogSink([](LogLevel, std::string_view text, void* ctx)
                   { static_cast<std::vector<std::string>*>(ctx)->emplace_back(text); },
                   &logged);
    }
    void TearDown() override
    {
        // The sink holds the address of a member of this fixture, so it has to be removed before
        // the fixture is destroyed; a later log call would otherwise write into a dead list.
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        Assets::SetDataFolder("");
        EngineTest::TearDown();
    }

    // True if one captured line contains the given part. Matching on a fragment keeps the tests
    // independent of the rest of the message's wording.
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : logged)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> logged;
};
} // namespace

// --- placement ---------------------------------------------------------------------------------------

TEST_F(UiLayoutTest, AnchorsAndPivotPinWidgetsToEdgesAndCornersAtEveryAspect)
{
    struct Case
    {
        const char* screen;
        int widthPx;
        int heightPx;
        UiScreenRect corner;  // pinned bottom-right, 24 points in
        UiScreenRect topBar;  // stretched along the top edge, 88 points high
        UiScreenRect leftMid; // pinned to the middle of the left edge
        UiScreenRect title;   // stretched inside the top bar, inset 160 x 8 points
    };
    // The expected values are in pixels. At 720 high one point is one pixel; at 1080 high it is
    // 1.5, so the 24 point margin of the corner becomes 36 and its right edge is 2520 - 36 = 2484.
    // Its width of 240 points becomes 360, which puts the left edge at 2124.
    const Case cases[] = {
        {"4:3",
         960,
         720,
         {{696, 600}, {936, 696}},
         {{0, 0}, {960, 88}},
         {{24, 296}, {152, 424}},
         {{160, 8}, {800, 80}}},
        {"16:9",
         1280,
         720,
         {{1016, 600}, {1256, 696}},
         {{0, 0}, {1280, 88}},
         {{24, 296}, {152, 424}},
         {{160, 8}, {1120, 80}}},
        {"21:9 at 1080",
         2520,
         1080,
         {{2124, 900}, {2484, 1044}},
         {{0, 0}, {2520, 132}},
         {{36, 444}, {228, 636}},
         {{240, 12}, {2280, 120}}},
    };
    for (const Case& c : cases)
    {
        GameObject* root = GameObject::Create("Screen");
        root->AddComponent<UiCanvas>()->SetScreenSizePx(c.widthPx, c.heightPx);
        auto* corner =
            AddRect(GameObject::Create("Corner", root), {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {240, 96});
        GameObject* barObject = GameObject::Create("TopBar", root);
        // The anchors span the full width, so the x size of 0 adds nothing to it and the bar is as
        // wide as the screen. On y both anchors are 0, and 88 is the height itself.
        auto* bar = AddRect(barObject, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 88});
        auto* left =
            AddRect(GameObject::Create("Left", root), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {24, 0}, {128, 128});
        // Parented to the bar, not to the screen, so its stretch is measured against the bar. On
        // 4:3 the bar is 960 x 88, and less 320 x 16 that leaves 640 x 72, centred at 160..800 by
        // 8..80.
        auto* title = AddRect(GameObject::Create("Title", barObject), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                              {-320, -16});

        ExpectRect(corner->ScreenRect(), c.corner, std::string(c.screen) + " corner");
        ExpectRect(bar->ScreenRect(), c.topBar, std::string(c.screen) + " top bar");
        ExpectRect(left->ScreenRect(), c.leftMid, std::string(c.screen) + " left middle");
        ExpectRect(title->ScreenRect(), c.title, std::string(c.screen) + " title in bar");
        // Each case builds its own tree, so the previous screen is removed before the next one is
        // created.
        GameObject::Destroy(root);
    }
}

TEST_F(UiLayoutTest, ScaleRuleMatchesHeightBlendsOrExpands)
{
    struct Case
    {
        Vec2 screen;
        UiScaleMode mode;
        float match;
        float expected;
    };
    // The reference is 1280 x 720. For 960 x 720 the width ratio is 0.75 and the height ratio is
    // 1; match 0 takes the first, match 1 the second, and 0.5 gives sqrt(0.75 * 1) = 0.8660254,
    // where an arithmetic mean would give 0.875. EXPAND takes the smaller ratio: at 1680 x 720
    // that is min(1.3125, 1) = 1.
    const Case cases[] = {
        {{960, 720}, UiScaleMode::MATCH_WIDTH_OR_HEIGHT, 1.f, 1.f},    // match height: 4:3 is 960 points wide
        {{2520, 1080}, UiScaleMode::MATCH_WIDTH_OR_HEIGHT, 1.f, 1.5f}, // 21:9 at 1080
        {{960, 720}, UiScaleMode::MATCH_WIDTH_OR_HEIGHT, 0.f, 0.75f},  // match width
        {{960, 720}, UiScaleMode::MATCH_WIDTH_OR_HEIGHT, 0.5f, 0.8660254f}, // geometric blend
        {{960, 720}, UiScaleMode::EXPAND, 1.f, 0.75f}, // whole reference fits a narrow screen
        {{1680, 720}, UiScaleMode::EXPAND, 1.f, 1.f},  // and keeps its height on a wide one
        {{0, 0}, UiScaleMode::EXPAND, 1.f, 1.f},       // no screen yet: neutral
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UiCanvas::ScaleFor(c.screen, {1280, 720}, c.mode, c.match), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST_F(UiLayoutTest, TransformOffsetsAndScalesAroundThePivotAndCarriesChildren)
{
    GameObject* root = GameObject::Create("Screen");
    root->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
    GameObject* button = GameObject::Create("Button", root);
    auto* rect = AddRect(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* label =
        AddRect(GameObject::Create("Label", button), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});

    // Unscaled, the button covers 540..740 by 310..410 around the screen centre (640, 360).
    // Doubling it about its central pivot gives 440..840 by 260..460. The label's inset of 10
    // points on each side doubles to 20 pixels with it.
    button->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    ExpectRect(rect->ScreenRect(), {{440, 260}, {840, 460}}, "scaled about its centre");
    ExpectRect(label->ScreenRect(), {{460, 280}, {820, 440}}, "child insets scale too");

    button->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
    // The transform's position is added on top of the anchored position. With y growing downwards,
    // -5 moves the button up, from 310 to 305.
    button->GetTransform().SetLocalPosition({10.f, -5.f, 0.f});
    ExpectRect(rect->ScreenRect(), {{550, 305}, {750, 405}}, "moved by the transform in points");
}

TEST_F(UiLayoutTest, AnObjectWithoutARectFillsItsParent)
{
    GameObject* root = GameObject::Create("Screen");
    root->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
    GameObject* panel = GameObject::Create("Panel", root);
    AddRect(panel, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {300, 200});
    // This object has no UiRect of its own, so the static lookup has to answer with the panel's
    // rectangle: 100 + 300 = 400 and 50 + 200 = 250.
    GameObject* group = GameObject::Create("Group", panel);
    ExpectRect(UiRect::ScreenRectOf(*group), {{100, 50}, {400, 250}}, "group without a rect");
}

// --- layouts as data --------------------------------------------------------------------------------

TEST_F(UiLayoutTest, SandboxLayoutLoadsAndItsWidgetsAreFoundByName)
{
    Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    GameObject* layout = Templates::Load("Layouts/Sandbox");
    ASSERT_NE(layout, nullptr) << (logged.empty() ? "" : logged.back());
    // A layout can load and still log complaints, so a non-null result is not enough. Lines that
    // do not mention the sandbox file are ignored here.
    for (const std::string& line : logged)
        EXPECT_EQ(line.find("Sandbox.json"), std::string::npos) << "a warning about the sandbox: " << line;
    GameObject* screen = GameObject::Instantiate(*layout);
    FrameLoop::RunFrames(1);

    EXPECT_NE(screen->GetComponent<UiCanvas>(), nullptr);
    EXPECT_NE(screen->GetComponent<UiEventSystem>(), nullptr);
    EXPECT_NE(FindWidget<UiText>(*screen, "Title"), nullptr);
    EXPECT_NE(FindWidget<UiButton>(*screen, "PlayButton"), nullptr);
    EXPECT_NE(FindWidget<UiButton>(*screen, "BackButton"), nullptr);
    EXPECT_NE(FindWidget<UiToggle>(*screen, "SoundToggle"), nullptr);
    EXPECT_NE(FindWidget<UiPanel>(*screen, "InfoPanel"), nullptr);
    EXPECT_NE(FindWidget<UiAnimator>(*screen, "GoldReadout"), nullptr);
    EXPECT_NE(FindWidget<UiScrollView>(*screen, "Battlefield"), nullptr);
    UiImage* gauge = FindWidget<UiImage>(*screen, "BuildGauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 0.65f);
    EXPECT_EQ(gauge->fillMethod, UiImage::FillMethod::RADIAL_360);
    EXPECT_TRUE(FindWidget<UiToggle>(*screen, "SoundToggle")->IsOn());
    EXPECT_FALSE(Logged("a finger needs")) << "every control is finger-sized";

    // The two failed lookups differ and must be told apart in the log: here no widget has the
    // name, while below 'Title' exists but carries no button. Both return null.
    EXPECT_EQ(FindWidget<UiButton>(*screen, "NoSuchButton"), nullptr);
    EXPECT_TRUE(Logged("has no widget named 'NoSuchButton'"));
    EXPECT_EQ(FindWidget<UiButton>(*screen, "Title"), nullptr);
    EXPECT_TRUE(Logged("widget 'Title' has no engine::UiButton"));
}

TEST_F(UiLayoutTest, SandboxControlsStayOnScreenAndApartFromFourThreeToTwentyOneNine)
{
    Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    GameObject* layout = Templates::Load("Layouts/Sandbox");
    ASSERT_NE(layout, nullptr);
    GameObject* screen = GameObject::Instantiate(*layout);
    // TopBar is in the list so that the other controls are also checked against the bar, not just
    // against one another.
    const char* controls[] = {"SoundToggle", "BuildGauge", "InfoPanel", "BackButton", "PlayButton", "TopBar"};
    const Vec2 screens[] = {{960, 720}, {1280, 720}, {1680, 720}, {2400, 1080}};
    for (Vec2 size : screens)
    {
        // The same instance is resized for each screen, and the rectangles are read straight
        // afterwards without running a frame, so the layout has to follow the new size at once.
        screen->GetComponent<UiCanvas>()->SetScreenSizePx(static_cast<int>(size.x), static_cast<int>(size.y));
        std::vector<UiScreenRect> rects;
        for (const char* name : controls)
        {
            const UiScreenRect r = UiRect::ScreenRectOf(*FindWidgetObject(*screen, name));
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y)
                << name << " leaves the " << size.x << "x" << size.y << " screen";
            rects.push_back(r);
        }
        // Starting j at i + 1 compares each pair once and never a control with itself: 15 pairs
        // for the six names.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
            {
                // Two rectangles are apart if one ends before the other begins on at least one
                // axis. The comparison uses <=, so controls that share an edge pass.
                const bool isApart = rects[i].max.x <= rects[j].min.x || rects[j].max.x <= rects[i].min.x ||
                                     rects[i].max.y <= rects[j].min.y || rects[j].max.y <= rects[i].min.y;
                EXPECT_TRUE(isApart) << controls[i] << " overlaps " << controls[j] << " at " << size.x << "x"
                                     << size.y;
            }
    }
}

TEST_F(UiLayoutTest, MalformedLayoutsAreRefusedWithTheFileAndTheField)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> expected; // each must appear in one logged line
    };
    // The first entry of each list is the file path with its colon, and the loop below relies on
    // that order. The entries after it name the field and what is accepted or was found, so that a
    // layout's author can correct it from the message alone.
    const Case cases[] = {
        {"Layouts/AnchorNotAVector", {"Layouts/AnchorNotAVector.json:", "anchorMin"}},
        {"Layouts/AnchorOutOfRange", {"Layouts/AnchorOutOfRange.json:", "anchorMin", "[0, 1]"}},
        {"Layouts/BadColor", {"Layouts/BadColor.json:", "color", "#rrggbb"}},
        {"Layouts/UnknownFillMethod", {"Layouts/UnknownFillMethod.json:", "fillMethod", "RADIAL_360"}},
        {"Layouts/AnimatorUnknownState",
         {"Layouts/AnimatorUnknownState.json:", "transitions[0].to", "Flash"}},
        {"Layouts/PolygonTooFewPoints", {"Layouts/PolygonTooFewPoints.json:", "shape[0].points", "3 to 32"}},
        {"Layouts/NotJson", {"Layouts/NotJson.json:"}},
    };
    Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/ui");
    for (const Case& c : cases)
    {
        // Without this, messages left by earlier cases would still be in the list while this one
        // is checked.
        logged.clear();
        EXPECT_EQ(Templates::Load(c.path), nullptr) << c.path;
        for (const std::string& part : c.expected)
        {
            bool isFound = false;
            for (const std::string& line : logged)
            {
                // The part has to share a line with the file path, so a field name reported
                // without its file does not count. Different parts may still be matched by
                // different lines.
                bool hasAll = line.find(c.expected.front()) != std::string::npos &&
                              line.find(part) != std::string::npos;
                isFound = isFound || hasAll;
            }
            EXPECT_TRUE(isFound) << c.path << ": no message with '" << part << "'";
        }
    }
}

TEST_F(UiLayoutTest, ColoursReadAsHexWithOptionalAlpha)
{
    struct Case
    {
        const char* text;
        bool isValid;
        Color expected;
    };
    // Accepted are a leading # with six or eight hex digits in either case. The last pair is
    // alpha: 80 in hex is 128. Four digits, a missing # and a letter beyond f are refused.
    const Case cases[] = {
        {"#ff8000", true, Color::FromRgba8(255, 128, 0)},
        {"#FF800080", true, Color::FromRgba8(255, 128, 0, 128)},
        {"ff8000", false, {}},
        {"#ff80", false, {}},
        {"#gg8000", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        Color out;
        EXPECT_EQ(ParseHexColor(c.text, out), c.isValid) << c.text;
        // After a refusal the colour left in out is not checked, so callers should rely on the
        // return value before they use it.
        if (c.isValid)
        {
            EXPECT_EQ(out, c.expected) << c.text;
        }
    }
}

TEST_F(UiLayoutTest, ControlsSmallerThanAFingerAreReportedAtStart)
{
    GameObject* root = GameObject::Create("Hud");
    root->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
    AddRect(GameObject::Create("Tiny", root), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {30, 60})
        ->Object()
        .AddComponent<UiButton>();
    // Wide enough but only 40 points high, so one short side is enough for a report. The 96 x 96
    // button below shows that the same width passes when the height is ample too.
    AddRect(GameObject::Create("Stance", root), {0, 0}, {0, 0}, {0, 0}, {0, 100}, {96, 40})
        ->Object()
        .AddComponent<UiToggle>();
    AddRect(GameObject::Create("Roomy", root), {0, 0}, {0, 0}, {0, 0}, {0, 200}, {96, 96})
        ->Object()
        .AddComponent<UiButton>();
    FrameLoop::RunFrames(1);
    EXPECT_TRUE(Logged("button 'Tiny' is 30 x 60 points"));
    EXPECT_TRUE(Logged("toggle 'Stance' is 96 x 40 points"));
    EXPECT_FALSE(Logged("'Roomy'"));
}

TEST_F(UiLayoutTest, SandboxScreenAnswersTapsAndDragsOnAWidePhone)
{
    Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    GameObject* layout = Templates::Load("Layouts/Sandbox");
    ASSERT_NE(layout, nullptr);
    Input input;
    // Made current before the layout is instantiated and before a frame runs, so the touches fed
    // in below go to the input that the interface reads.
    input.MakeCurrent();
    GameObject* screen = GameObject::Instantiate(*layout);
    screen->GetComponent<UiCanvas>()->SetScreenSizePx(2400, 1080); // 20:9
    int plays = 0;
    FindWidget<UiButton>(*screen, "PlayButton")->onClick.AddListener([&plays] { ++plays; });
    auto* sound = FindWidget<UiToggle>(*screen, "SoundToggle");
    auto* field = FindWidget<UiScrollView>(*screen, "Battlefield");
    FrameLoop::RunFrames(1);

    // One step of touch input. The order matters: the input's frame is opened first, the touch is
    // recorded into it, and then the engine frame runs and lets the widgets react.
    const auto frame = [&](TouchAction action, Vec2 p)
    {
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, action, p);
        FrameLoop::RunFrames(1);
    };
    const auto tap = [&](const char* name)
    {
        // The target is looked up at the moment of the tap, so it follows the layout at the
        // current screen size instead of relying on fixed coordinates.
        const Vec2 p = UiRect::ScreenRectOf(*FindWidgetObject(*screen, name)).Center();
        frame(TouchAction::DOWN, p);
        EXPECT_TRUE(input.IsPointerOverUi(1)) << name << " is a control";
        frame(TouchAction::UP, p);
        // A frame with no touch event closes the tap, so the next one, which reuses finger 1,
        // starts from a settled state.
        input.BeginFrame(FRAME_SECONDS);
        FrameLoop::RunFrames(1);
    };
    tap("PlayButton");
    EXPECT_EQ(plays, 1);
    tap("SoundToggle");
    EXPECT_FALSE(sound->IsOn());

    frame(TouchAction::DOWN, {1200, 780});
    EXPECT_FALSE(input.IsPointerOverUi(1)) << "the battlefield is not a control";
    // The drag goes left in two steps, 50 pixels and then 250 more, before the finger lifts. The
    // scroll position must leave 0, and the unchanged play count shows that the drag did not press
    // the button.
    frame(TouchAction::MOVE, {1150, 780});
    frame(TouchAction::MOVE, {900, 780});
    frame(TouchAction::UP, {900, 780});
    EXPECT_GT(field->NormalizedPosition(), 0.f);
    EXPECT_EQ(plays, 1);
}
