/*
 * Checks how touches fed to Input turn into clicks, toggles, scrolling and "pointer over UI"
 * answers. The fixture builds a 1280 by 720 canvas with an event system, and tests add widgets to
 * it. Each touch goes through Frame, which begins an input frame, feeds it and then runs one
 * engine frame, so the outcome can be checked between any two touches. A finger's number ties its
 * down, moves and up together across frames. The scroll tests add a view as large as the screen,
 * with events recorded by the fixture.
 */
#include "platform/ui/UiEventSystem.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace
{
class UiEventTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Done before the event system is created and before any frame runs, so that the engine
        // reads the touches this fixture feeds.
        input.MakeCurrent();
        screen = GameObject::Create("Screen");
        screen->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
        events = screen->AddComponent<UiEventSystem>();
    }

    /// A widget object centred on `center` (points from the top-left corner) under `parent`.
    GameObject* AddWidgetObject(const char* name, Vec2 center, Vec2 size, GameObject* parent = nullptr)
    {
        GameObject* o = GameObject::Create(name, parent ? parent : screen);
        auto* r = o->AddComponent<UiRect>();
        // With both anchors on the same corner the parent's size plays no part: the position
        // counts from that corner and sizeDelta is the full size.
        r->anchorMin = r->anchorMax = {0.f, 0.f};
        r->anchoredPosition = center;
        r->sizeDelta = size;
        return o;
    }
    UiButton* AddButton(const char* name, Vec2 center, int* clicks, Vec2 size = {160.f, 96.f})
    {
        auto* b = AddWidgetObject(name, center, size)->AddComponent<UiButton>();
        // The listener keeps the pointer, so the counter has to outlive the button's last click.
        // Null simply means that nobody counts.
        if (clicks)
            b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // The touch must be fed between the two calls: after BeginFrame opens the new input frame and
    // before the engine frame that acts on it.
    template <class F> void Frame(F feed)
    {
        input.BeginFrame(FRAME_SECONDS);
        feed(input);
        FrameLoop::RunFrames(1);
    }
    void Down(std::int64_t finger, Vec2 p)
    {
        Frame([&](Input& i) { i.OnTouch(finger, TouchAction::DOWN, p); });
    }
    void Move(std::int64_t finger, Vec2 p)
    {
        Frame([&](Input& i) { i.OnTouch(finger, TouchAction::MOVE, p); });
    }
    void Up(std::int64_t finger, Vec2 p)
    {
        Frame([&](Input& i) { i.OnTouch(finger, TouchAction::UP, p); });
    }
    void Idle(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Frame([](Input&) {});
    }
    /// Down at the first point, through the others, up at the last, then a quiet frame.
    void Gesture(std::int64_t finger, std::initializer_list<Vec2> points)
    {
        // Needs at least one point. The lift repeats the last point, so it adds no movement of its
        // own: {{300, 300}} is down, up and a quiet frame, three frames in all.
        const Vec2* p = points.begin();
        Down(finger, *p);
        for (++p; p != points.end(); ++p)
            Move(finger, *p);
        Up(finger, *(points.end() - 1));
        Idle();
    }

    Input input;
    GameObject* screen = nullptr;
    UiEventSystem* events = nullptr;
};
} // namespace

// --- buttons ------------------------------------------------------------------------------------------

TEST_F(UiEventTest, ButtonClicksOnlyForATapThatStaysOnIt)
{
    struct Case
    {
        const char* gesture;
        std::vector<Vec2> points; // down, moves..., up at the last
        int expectedClicks;
    };
    // The button covers x 520..760, y 312..408; the drag threshold is 12 points.
    const Case cases[] = {
        {"tap", {{640, 360}}, 1},
        {"tap that wobbles within the threshold", {{640, 360}, {648, 364}, {644, 358}}, 1},
        {"drag beyond the threshold and back", {{640, 360}, {700, 360}, {640, 360}}, 0},
        {"press on it and slide off", {{640, 360}, {900, 360}}, 0},
        {"press on empty space and slide onto it", {{300, 360}, {640, 360}}, 0},
        {"tap beside it", {{900, 600}}, 0},
    };
    // The wobble strays at most about 8.9 points from the press (8 across, 4 down), under the 12
    // allowed. The drag goes 60 points away, and coming back to where it began does not restore
    // the click.
    for (const Case& c : cases)
    {
        int clicks = 0;
        UiButton* button = AddButton("Play", {640, 360}, &clicks, {240, 96});
        Down(1, c.points.front());
        for (std::size_t i = 1; i < c.points.size(); ++i)
            Move(1, c.points[i]);
        Up(1, c.points.back());
        Idle();
        EXPECT_EQ(clicks, c.expectedClicks) << c.gesture;
        EXPECT_EQ(button->CurrentState(), UiButton::State::NORMAL) << c.gesture << ": left pressed";
        // Destruction takes effect at the end of a frame, so the Idle after it clears this button
        // before the next case puts another in the same place.
        GameObject::Destroy(&button->Object());
        Idle();
    }
}

TEST_F(UiEventTest, TwoFingersOnTwoButtonsEachClickOnTheirOwn)
{
    int joystickClicks = 0;
    int attackClicks = 0;
    UiButton* joystick = AddButton("Joystick", {200, 600}, &joystickClicks);
    UiButton* attack = AddButton("Attack", {1100, 600}, &attackClicks);

    // Both presses are held at once, so the press has to be kept per finger. A single shared
    // record would lose the joystick when the second finger lands.
    Down(1, {200, 600});
    Down(2, {1100, 600});
    EXPECT_EQ(joystick->CurrentState(), UiButton::State::PRESSED);
    EXPECT_EQ(attack->CurrentState(), UiButton::State::PRESSED);

    Up(2, {1100, 600}); // attack tapped while the joystick finger stays down
    EXPECT_EQ(attackClicks, 1);
    EXPECT_EQ(joystickClicks, 0);
    EXPECT_EQ(joystick->CurrentState(), UiButton::State::PRESSED);

    Down(2, {1100, 600});
    Move(1, {400, 600}); // the first finger drags away: only its press is lost
    Up(2, {1100, 600});
    Up(1, {400, 600});
    Idle();
    EXPECT_EQ(attackClicks, 2);
    EXPECT_EQ(joystickClicks, 0);
}

TEST_F(UiEventTest, TheTopMostWidgetTakesTheTapAndLabelsPassItToTheirButton)
{
    int clicks = 0;
    UiButton* button = AddButton("Build", {300, 300}, &clicks);
    // Anchors from 0 to 1 with no extra size stretch the label over the whole button, so the tap
    // at the button's centre lands on the label first.
    GameObject* label = AddWidgetObject("Label", {0, 0}, {0, 0}, &button->Object());
    label->GetComponent<UiRect>()->anchorMin = {0, 0};
    label->GetComponent<UiRect>()->anchorMax = {1, 1};
    auto* text = label->AddComponent<UiText>();
    text->isRaycastTarget = true; // even a label that catches fingers hands the tap to its button
    Gesture(1, {{300, 300}});
    EXPECT_EQ(clicks, 1);

    // A panel drawn over the button catches the finger and takes no taps itself.
    AddWidgetObject("Dialog", {300, 300}, {400, 400})->AddComponent<UiPanel>();
    // The dialog is 400 points square and covers the button completely. Unlike the label it is not
    // the button's child, so the tap is not handed on and the count stays at 1.
    Gesture(1, {{300, 300}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventTest, PressedStateIsShownAndToldToTheAnimatorAsPressed)
{
    int clicks = 0;
    UiButton* button = AddButton("Play", {640, 360}, &clicks);
    auto* animator = button->Object().AddComponent<UiAnimator>();
    // The animator's state names have to match the words the button uses for its own states, such
    // as the "Pressed" checked below through StateName.
    animator->states = {{"Normal", {}, false, false, ""}, {"Pressed", {}, false, true, ""}};
    animator->transitions = {{"", "Pressed", "Pressed", "", true}, {"", "Normal", "Normal", "", true}};
    Idle();

    Down(1, {640, 360});
    EXPECT_EQ(button->CurrentState(), UiButton::State::PRESSED);
    EXPECT_EQ(UiButton::StateName(button->CurrentState()), "Pressed");
    EXPECT_EQ(animator->CurrentStateName(), "Pressed");
    Up(1, {640, 360});
    Idle();
    EXPECT_EQ(animator->CurrentStateName(), "Normal");
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    Gesture(1, {{640, 360}});
    EXPECT_EQ(clicks, 1) << "a disabled button takes no taps";
    EXPECT_EQ(button->CurrentState(), UiButton::State::DISABLED);
}

TEST_F(UiEventTest, AButtonHiddenOrDestroyedWhilePressedNeverClicks)
{
    int clicks = 0;
    UiButton* hidden = AddButton("Hidden", {300, 300}, &clicks);
    Down(1, {300, 300});
    // Hidden between press and lift. The lift lands on the same spot, so it would count as a click
    // if the press were still remembered.
    hidden->Object().SetActive(false);
    Up(1, {300, 300});
    Idle();
    EXPECT_EQ(clicks, 0);
    hidden->Object().SetActive(true);
    // Being hidden also ended the press; otherwise the button would come back looking pressed with
    // no finger on it.
    EXPECT_EQ(hidden->CurrentState(), UiButton::State::NORMAL);

    UiButton* doomed = AddButton("Doomed", {900, 300}, &clicks);
    Down(2, {900, 300});
    GameObject::Destroy(&doomed->Object());
    Idle(); // removed at the end of this frame
    Up(2, {900, 300});
    Idle();
    EXPECT_EQ(clicks, 0);
    // The event system must let go of a widget that is destroyed under a finger, or this would
    // still return a pointer to the removed object.
    EXPECT_EQ(events->PressedBy(2), nullptr);
}

// --- pointer over the interface --------------------------------------------------------------------

TEST_F(UiEventTest, PointerIsOverUiOnAControlAndNotOnEmptySpaceOrTheBattlefield)
{
    // No click counter is needed: the test asks only where the pointer is.
    AddButton("Build", {200, 600}, nullptr);
    GameObject* field = AddWidgetObject("Battlefield", {640, 360}, {1280, 720});
    field->AddComponent<UiScrollView>();
    field->SetParent(screen);
    // The battlefield view was created after the button, so it would draw on top: put it under.
    field->GetComponent<UiScrollView>()->orderInLayer = -1;
    AddWidgetObject("Gold", {1100, 60}, {200, 60})->AddComponent<UiText>(); // labels are see-through

    struct Case
    {
        const char* where;
        Vec2 point;
        bool isOverUi;
    };
    const Case cases[] = {
        {"on the button", {200, 600}, true},
        {"on the battlefield", {640, 300}, false},
        {"on a see-through label", {1100, 60}, false},
    };
    for (const Case& c : cases)
    {
        Down(5, c.point);
        // Read while the finger is still down, since the question is about a finger that is
        // touching.
        EXPECT_EQ(input.IsPointerOverUi(5), c.isOverUi) << c.where;
        Up(5, c.point);
        Idle();
    }
    // With the field hidden, the point that was on the battlefield a moment ago has nothing under
    // it.
    field->SetActive(false);
    Down(5, {640, 300});
    EXPECT_FALSE(input.IsPointerOverUi(5)) << "empty space";
    // This asks about a point, not a finger: finger 5 is down at {640, 300}, while the point given
    // is the middle of the Build button.
    EXPECT_TRUE(events->IsPointerOverControl({200, 600}));
    Up(5, {640, 300});
}

// --- toggles -----------------------------------------------------------------------------------------

TEST_F(UiEventTest, ToggleGroupKeepsExactlyOneOn)
{
    GameObject* stances = AddWidgetObject("Stances", {640, 600}, {600, 120});
    stances->AddComponent<UiToggleGroup>();
    std::vector<UiToggle*> toggles;
    std::vector<std::pair<int, bool>> changes; // (toggle, value) in the order raised
    const char* names[] = {"Garrison", "Defend", "Attack"};
    for (int i = 0; i < 3; ++i)
    {
        GameObject* o = GameObject::Create(names[i], stances);
        auto* r = o->AddComponent<UiRect>();
        // Anchored to the middle of the group's left edge. The group is 600 wide around x 640, so
        // that edge is at 340 and the toggles are centred on 440, 640 and 840.
        r->anchorMin = r->anchorMax = {0.f, 0.5f};
        r->anchoredPosition = {100.f + 200.f * i, 0.f};
        r->sizeDelta = {160.f, 96.f};
        auto* t = o->AddComponent<UiToggle>();
        t->onValueChanged.AddListener([&changes, i](bool on) { changes.emplace_back(i, on); });
        toggles.push_back(t);
    }
    // The group picks its first toggle during this frame, so the checks on the starting state have
    // to come after it.
    Idle();
    const auto onCount = [&]
    {
        int n = 0;
        for (UiToggle* t : toggles)
            n += t->IsOn() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(onCount(), 1);
    EXPECT_TRUE(toggles[0]->IsOn()) << "none was on: the first one is";
    EXPECT_TRUE(changes.empty()) << "starting raises no events";

    Gesture(1, {{840, 600}}); // Attack: x 760..920 of the screen
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(onCount(), 1);
    // The old toggle reports off before the new one reports on. The list keeps the order of the
    // events, so swapping them would fail here.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));

    changes.clear();
    Gesture(1, {{840, 600}}); // tapping the one that is on changes nothing
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(changes.empty());

    toggles[2]->SetIsOn(false); // nor does switching it off from code
    EXPECT_EQ(onCount(), 1);
    // Silent, but still bound by the group's rule: the Attack toggle goes off without an event as
    // this one comes on.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_EQ(onCount(), 1);
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(UiEventTest, ToggleOutsideAGroupFlipsOnEveryTap)
{
    GameObject* o = AddWidgetObject("Music", {640, 360}, {176, 80});
    auto* toggle = o->AddComponent<UiToggle>();
    std::vector<bool> values;
    toggle->onValueChanged.AddListener([&values](bool on) { values.push_back(on); });
    Gesture(1, {{640, 360}});
    Gesture(1, {{640, 360}});
    Gesture(1, {{640, 360}, {800, 360}}); // a drag does not flip it
    // The toggle starts off, so the first tap gives true and the second false. The third gesture
    // moves 160 points, far over the threshold, and adds nothing.
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
}

// --- scroll view ---------------------------------------------------------------------------------------

namespace
{
class UiScrollTest : public UiEventTest
{
protected:
    void SetUp() override
    {
        UiEventTest::SetUp();
        GameObject* o = AddWidgetObject("Battlefield", {640, 360}, {1280, 720});
        view = o->AddComponent<UiScrollView>();
        // The view is 1280 wide, so 3280 - 1280 leaves 2000 points of travel. The tests rely on
        // this: 200 points of drag are 0.1 of the normalised position.
        view->contentWidth = 3280.f; // 2000 points to scroll
        view->onValueChanged.AddListener([this](Vec2 p) { reported.push_back(p.x); });
        // Counts lifts reported by the view itself, whether they end a drag or a plain tap.
        view->onPointerUp.AddListener([this](const UiPointerEvent&) { ++releases; });
        Idle();
    }
    UiScrollView* view = nullptr;
    std::vector<float> reported;
    int releases = 0;
};
} // namespace

TEST_F(UiScrollTest, PositionFollowsTheDragAndIsReportedAndReleasesAreToo)
{
    // Without inertia the position depends on the finger alone, so exact values can be compared.
    view->isInertial = false;
    view->SetNormalizedPosition(0.5f);
    EXPECT_TRUE(reported.empty()) << "setting it from code raises no event";
    Down(1, {800, 360});
    Move(1, {780, 360}); // crosses the threshold: the drag starts here
    Move(1, {580, 360}); // 200 points left: the content moves left, the view right
    // 0.5 is 1000 of the 2000 points, and going from 780 to 580 adds 200: 1200 / 2000 = 0.6. The
    // first 20 points only start the drag and are not counted.
    EXPECT_NEAR(view->NormalizedPosition(), 0.6f, 1e-4f);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), 0.6f, 1e-4f);
    Move(1, {980, 360}); // 400 back right
    // From 1200 points back by 400 is 800, and 800 / 2000 = 0.4.
    EXPECT_NEAR(view->NormalizedPosition(), 0.4f, 1e-4f);
    EXPECT_EQ(releases, 0);
    Up(1, {980, 360});
    Idle(3);
    EXPECT_EQ(releases, 1);
    EXPECT_NEAR(view->NormalizedPosition(), 0.4f, 1e-4f) << "no glide without inertia";

    Gesture(2, {{400, 400}}); // a tap on the battlefield is a release too, with no movement
    EXPECT_EQ(releases, 2);
    EXPECT_NEAR(view->NormalizedPosition(), 0.4f, 1e-4f);
}

TEST_F(UiScrollTest, AFlickGlidesOnAndSlowsDown)
{
    view->SetNormalizedPosition(0.5f);
    Down(1, {900, 360});
    // Six moves, at 880, 820, 760, 700, 640 and 580, one per frame. The finger is still travelling
    // 60 points a frame just before the lift, which is what gives the glide its speed.
    for (float x = 880; x >= 580; x -= 60)
        Move(1, {x, 360});
    const float atRelease = view->NormalizedPosition();
    Up(1, {580, 360});
    // Positive velocity means towards higher positions, the way the view moves when the finger
    // goes left.
    EXPECT_GT(view->VelocityPointsPerSecond(), 0.f);
    Idle(10);
    const float afterGlide = view->NormalizedPosition();
    EXPECT_GT(afterGlide, atRelease) << "the content kept moving after the finger lifted";
    const float speedLater = view->VelocityPointsPerSecond();
    Idle(10);
    EXPECT_LT(view->VelocityPointsPerSecond(), speedLater);
    const std::size_t events = reported.size();
    view->SetNormalizedPosition(0.2f); // the camera takes over: the glide stops, silently
    Idle(5);
    EXPECT_FLOAT_EQ(view->NormalizedPosition(), 0.2f);
    // The count was taken before the position was set, so neither the jump nor the five frames
    // after it may raise an event.
    EXPECT_EQ(reported.size(), events);
}

TEST_F(UiScrollTest, EdgesSpringBackStopOrLetGoByMovementType)
{
    struct Case
    {
        UiScrollView::MovementType type;
        bool isPastEdgeWhileDragging;
        float afterRelease; // normalised position once settled
    };
    const Case cases[] = {
        {UiScrollView::MovementType::ELASTIC, true, 0.f},
        {UiScrollView::MovementType::CLAMPED, false, 0.f},
        {UiScrollView::MovementType::UNRESTRICTED, true, -0.15f},
    };
    // The finger drags 300 points beyond the edge after the first 20 have started the drag. Taken
    // in full that is 300 / 2000, or -0.15, where the unrestricted view stays. The clamped one
    // never leaves 0, and the elastic one goes part of the way and returns.
    for (const Case& c : cases)
    {
        view->movementType = c.type;
        view->isInertial = false;
        // Each case starts again from the left edge, because the view is shared and the
        // unrestricted type leaves it outside the range.
        view->SetNormalizedPosition(0.f);
        Down(1, {300, 360});
        Move(1, {320, 360});
        Move(1, {620, 360}); // 300 points past the left edge
        EXPECT_EQ(view->NormalizedPosition() < 0.f, c.isPastEdgeWhileDragging) << static_cast<int>(c.type);
        if (c.type == UiScrollView::MovementType::ELASTIC)
        {
            EXPECT_GT(view->NormalizedPosition(), -0.15f) << "resistance past the edge";
        }
        Up(1, {620, 360});
        // Sixty frames give the elastic view time to spring back before its resting place is
        // compared.
        Idle(60);
        EXPECT_NEAR(view->NormalizedPosition(), c.afterRelease, 1e-3f) << static_cast<int>(c.type);
    }
}

TEST_F(UiScrollTest, ADragThatStartsOnAButtonScrollsAndDoesNotClick)
{
    int clicks = 0;
    UiButton* button = AddButton("Build", {0, 0}, &clicks);
    button->Object().SetParent(&view->Object(), false); // a control on the scrolling field
    // Set after the change of parent, so it counts from the view's corner. The view fills the
    // screen, so {200, 600} is the same point for the finger.
    button->Object().GetComponent<UiRect>()->anchoredPosition = {200, 600};
    view->isInertial = false;
    view->SetNormalizedPosition(0.5f);
    Down(1, {200, 600});
    // These 20 points pass the threshold: here the view takes the finger over and the button loses
    // its press.
    Move(1, {180, 600});
    Move(1, {80, 600});
    EXPECT_EQ(button->CurrentState(), UiButton::State::NORMAL) << "the press was cancelled";
    Up(1, {80, 600});
    Idle();
    EXPECT_EQ(clicks, 0);
    // Only the move from 180 to 80 counts: 100 / 2000 adds 0.05.
    EXPECT_NEAR(view->NormalizedPosition(), 0.55f, 1e-4f);

    // Scrolling did not shift the button's own rectangle, so the same point still taps it. The
    // press cancelled earlier has not left it deaf to new ones.
    Gesture(1, {{200, 600}});
    EXPECT_EQ(clicks, 1);
    // This covers the drag above as well: it scrolled the view, but it began on the button, so its
    // lift was not reported either.
    EXPECT_EQ(releases, 0) << "taps on controls are not battlefield releases";
}

TEST_F(UiScrollTest, AViewHiddenMidDragScrollsAgainWhenShown)
{
    view->isInertial = false;
    view->SetNormalizedPosition(0.5f);
    Down(1, {800, 360});
    // 100 points are well over the threshold, so the view is in the middle of a drag when it gets
    // hidden.
    Move(1, {700, 360});
    view->Object().SetActive(false);
    // The finger lifts while the view is hidden, so the drag has to be ended by the hiding and not
    // by this lift. Otherwise the view would still wait for finger 1 when shown again.
    Up(1, {600, 360});
    Idle();
    view->Object().SetActive(true);
    EXPECT_FALSE(view->IsDragging());
    const float before = view->NormalizedPosition();
    // Another finger drags afresh: 20 points to start, then 200 that count, which is the 0.1
    // expected below.
    Gesture(2, {{800, 360}, {780, 360}, {580, 360}});
    EXPECT_NEAR(view->NormalizedPosition(), before + 0.1f, 1e-4f);
}
