/*
 * Drives small PhysicsWorld scenes step by step and checks which contact events the listeners
 * hear, in what order, and how the bodies move meanwhile. A scene is built from boxes, listeners
 * append each call to a shared log, the world is stepped at a fixed rate, and the test then
 * compares the log with the contacts that the geometry predicts. Whether boxes get contact
 * response comes from one global flag, read when a box is created, so it has to be set before the
 * scene is built. Later tests cover shape bounds, contacts started by resizing, and the refusal to
 * step from inside a handler.
 */
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using engine::BodyDef;
using engine::BodyType;
using engine::BoxShapeDef;
using engine::ContactListener;
using engine::PhysicsBody;
using engine::PhysicsShape;
using engine::PhysicsWorld;
using engine::Vec2;

namespace
{
// Distances in the tests are worked out from this step: 10 m/s covers 0.2 m per step and 90 m/s
// covers 1.8 m. Changing it shifts when overlaps start and end, so the step counts below would
// need recalculating.
constexpr float STEP_SECONDS = 0.02f;

// The contact rules are the same for bodies Box2D solves and for bodies without contact response,
// whose contacts the world finds itself: most tests below run for both (the parameter).
bool bodiesHaveResponse = true;

// SetUp copies the parameter into the global flag before the test body runs, and MakeBox reads it
// from there. TearDown puts it back to true, because plain TEST cases do not use this fixture and
// rely on the default.
class PhysicsContacts : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { bodiesHaveResponse = GetParam(); }
    void TearDown() override { bodiesHaveResponse = true; }
};

// GoogleTest appends this text to each test's name, so a failing run shows which kind of body it
// used. The names must be unique within the suite and free of spaces and punctuation.
std::string KindName(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "Solved" : "WithoutResponse";
}

enum class Kind
{
    TRIGGER_ENTER,
    TRIGGER_EXIT,
    COLLISION_ENTER,
    COLLISION_EXIT,
};

// One delivered event, seen from the listener's side. The pointers serve as identities and may
// outlive their shapes when a test destroys bodies, so compare them freely but dereference them
// only while the body still exists. The defaulted comparison lets whole logs be checked against an
// expected list.
struct Seen
{
    Kind kind;
    const PhysicsShape* own;
    const PhysicsShape* other;
    bool operator==(const Seen&) const = default;
};

// Records every call in one log shared by all listeners, so the order across bodies is visible too.
class RecordingListener final : public ContactListener
{
public:
    explicit RecordingListener(std::vector<Seen>& log) : log(log) {}

    void OnTriggerEnter(PhysicsShape& own, PhysicsShape& other) override
    {
        Note(Kind::TRIGGER_ENTER, own, other);
    }
    void OnTriggerExit(PhysicsShape& own, PhysicsShape& other) override
    {
        Note(Kind::TRIGGER_EXIT, own, other);
    }
    void OnCollisionEnter(PhysicsShape& own, PhysicsShape& other) override
    {
        Note(Kind::COLLISION_ENTER, own, other);
    }
    void OnCollisionExit(PhysicsShape& own, PhysicsShape& other) override
    {
        Note(Kind::COLLISION_EXIT, own, other);
    }

    std::function<void(Kind, PhysicsShape&, PhysicsShape&)> onEvent; // optional extra action

private:
    // Every event passes through here, so the delivery rules are checked for each test without
    // extra code. The entry is logged before onEvent runs, because the action may destroy bodies
    // or switch shapes; nothing touches own or other after it.
    void Note(Kind kind, PhysicsShape& own, PhysicsShape& other)
    {
        EXPECT_FALSE(own.GetBody().GetWorld().IsStepping()) << "contacts must arrive after the step";
        EXPECT_EQ(own.GetBody().GetContactListener(), this) << "own shape must belong to the listener's body";
        log.push_back({kind, &own, &other});
        if (onEvent)
            onEvent(kind, own, other);
    }

    // A reference, so several listeners can write into one log; the vector has to outlive them
    // all.
    std::vector<Seen>& log;
};

// Tests fill this by position, as in {{x, y}, {vx, vy}, isTrigger, type, halfSize}, so reordering
// the fields would change the scenes. Whatever is left out gives a solid, dynamic box of 1 m by 1
// m.
struct BoxSetup
{
    Vec2 position;
    Vec2 velocity;
    bool isTrigger = false;
    BodyType type = BodyType::DYNAMIC;
    Vec2 halfSize{0.5f, 0.5f};
};

PhysicsBody* MakeBox(PhysicsWorld& world, const BoxSetup& setup)
{
    BodyDef def = engine::DefaultBodyDef();
    def.type = setup.type;
    def.position = setup.position;
    def.velocity = setup.velocity;
    // Without gravity, rotation and sleep, a box that nothing pushes keeps its exact velocity,
    // which lets tests compare it with == after many steps. It also means that a changed velocity
    // can only come from a contact or from the test itself.
    def.gravityScale = 0.f;
    def.isRotationFixed = true;
    def.isSleepingAllowed = false;
    // The flag is read only here, at creation. Changing it later does not affect a box that
    // already exists, so a test can set it around one call and restore it straight away.
    def.hasContactResponse = bodiesHaveResponse;
    PhysicsBody* body = world.CreateBody(def);
    BoxShapeDef shape = engine::DefaultBoxShapeDef();
    shape.halfWidth = setup.halfSize.x;
    shape.halfHeight = setup.halfSize.y;
    shape.isTrigger = setup.isTrigger;
    body->AddBoxShape(shape);
    return body;
}

// Valid for bodies with at least one shape; MakeBox adds exactly one, at index 0.
PhysicsShape& ShapeOf(PhysicsBody* body)
{
    return body->GetShape(0);
}

void StepTimes(PhysicsWorld& world, int steps)
{
    for (int i = 0; i < steps; ++i)
        world.Step(STEP_SECONDS);
}

// An arrow-like box flying at 10 m/s through a resting unit-like box: overlap starts within a few steps
// and ends well before 60 steps.
struct FlyThrough
{
    PhysicsWorld world;
    std::vector<Seen> log;
    RecordingListener arrowListener{log};
    RecordingListener unitListener{log};
    PhysicsBody* arrow;
    PhysicsBody* unit;

    FlyThrough(bool isArrowTrigger, bool isUnitTrigger)
    {
        arrow = MakeBox(world, {{-1.5f, 0.f}, {10.f, 0.f}, isArrowTrigger, BodyType::DYNAMIC, {0.3f, 0.05f}});
        unit = MakeBox(world, {{0.f, 0.f}, {}, isUnitTrigger});
        arrow->SetContactListener(&arrowListener);
        unit->SetContactListener(&unitListener);
    }
};
} // namespace

TEST_P(PhysicsContacts, TriggersReportOnceEachWayWithoutPushing)
{
    // One trigger in the pair is enough to make the contact a trigger contact, whichever side it
    // is on.
    struct Case
    {
        const char* name;
        bool isArrowTrigger;
        bool isUnitTrigger;
    };
    const Case cases[] = {
        {"trigger arrow, solid unit", true, false},
        {"solid arrow, trigger unit", false, true},
        {"trigger arrow, trigger unit", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlyThrough scene(c.isArrowTrigger, c.isUnitTrigger);
        PhysicsShape& arrowShape = ShapeOf(scene.arrow);
        PhysicsShape& unitShape = ShapeOf(scene.unit);
        StepTimes(scene.world, 60);

        // Box2D decides which shape is its A; whichever it is, that side hears first.
        ASSERT_EQ(scene.log.size(), 4u);
        const PhysicsShape* first = scene.log[0].own;
        const PhysicsShape* second = first == &arrowShape ? &unitShape : &arrowShape;
        const std::vector<Seen> expected = {
            {Kind::TRIGGER_ENTER, first, second},
            {Kind::TRIGGER_ENTER, second, first},
            {Kind::TRIGGER_EXIT, first, second},
            {Kind::TRIGGER_EXIT, second, first},
        };
        EXPECT_EQ(scene.log, expected);
        EXPECT_EQ(scene.arrow->GetVelocity(), Vec2(10.f, 0.f)) << "a trigger contact must not slow the arrow";
        EXPECT_EQ(scene.unit->GetVelocity(), Vec2(0.f, 0.f)) << "a trigger contact must not push the unit";
        EXPECT_GT(scene.arrow->GetPosition().x, 1.f);
    }
}

// Needs bodies with contact response, so it is a plain TEST and runs once with the flag at its
// default. How often the boxes part and meet again after the hit is left to the solver, hence only
// the first two entries are checked exactly.
TEST(PhysicsContacts, SolidShapesCollideAndReportCollisions)
{
    FlyThrough scene(false, false);
    StepTimes(scene.world, 60);
    ASSERT_GE(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0].kind, Kind::COLLISION_ENTER);
    EXPECT_EQ(scene.log[1].kind, Kind::COLLISION_ENTER);
    // The two entries describe the same contact from opposite sides, so own in one is other in the
    // next.
    EXPECT_EQ(scene.log[0].own, scene.log[1].other);
    EXPECT_LT(scene.arrow->GetVelocity().x, 10.f) << "a solid hit must slow the arrow";
    EXPECT_GT(scene.unit->GetVelocity().x, 0.f) << "a solid hit must push the unit";
}

TEST_P(PhysicsContacts, EveryEnterIsPairedWithOneExit)
{
    // A trigger that sweeps back and forth across three units, with pauses where it overlaps.
    PhysicsWorld world;
    std::vector<Seen> log;
    RecordingListener listener(log);
    PhysicsBody* sweeper = MakeBox(world, {{-3.f, 0.f}, {6.f, 0.f}, true});
    sweeper->SetContactListener(&listener);
    for (float x : {-1.f, 0.5f, 2.f})
        MakeBox(world, {{x, 0.f}, {}, false, BodyType::STATIC});
    for (int i = 0; i < 400; ++i)
    {
        // The sweep reverses every 50 steps, about 6 m. The first turn comes after 49 steps at x =
        // -3 + 49 * 0.12 = 2.88, only 0.88 m from the unit at x = 2, so the boxes still overlap
        // there. That contact has to last through the reversal without a second enter.
        if (i % 50 == 49)
            sweeper->SetVelocity(-sweeper->GetVelocity());
        world.Step(STEP_SECONDS);
    }
    // Far from all three units, so whatever is still open must close on the next step and the
    // final check for an empty list is meaningful.
    sweeper->SetPosition({20.f, 0.f});
    world.Step(STEP_SECONDS);

    // Replays the log as a set of open contacts: an enter must find its shape absent and an exit
    // must find it present. What remains at the end would be an enter without an exit.
    std::vector<const PhysicsShape*> touching;
    int enters = 0;
    for (const Seen& seen : log)
    {
        ASSERT_EQ(seen.own, &ShapeOf(sweeper));
        if (seen.kind == Kind::TRIGGER_ENTER)
        {
            ++enters;
            EXPECT_EQ(std::count(touching.begin(), touching.end(), seen.other), 0) << "entered twice";
            touching.push_back(seen.other);
        }
        else
        {
            ASSERT_EQ(seen.kind, Kind::TRIGGER_EXIT);
            auto it = std::find(touching.begin(), touching.end(), seen.other);
            ASSERT_NE(it, touching.end()) << "exit without enter";
            touching.erase(it);
        }
    }
    EXPECT_GE(enters, 6);
    EXPECT_TRUE(touching.empty()) << "an enter was never closed";
}

TEST_P(PhysicsContacts, DisabledShapeHasNoContactsUntilReenabled)
{
    FlyThrough scene(true, false);
    PhysicsShape& unitShape = ShapeOf(scene.unit);
    // The shape is switched off before the first step, so no contact has begun and the five steps
    // must stay silent even though the boxes lie on top of each other.
    unitShape.SetEnabled(false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f}); // sitting inside the unit

    StepTimes(scene.world, 5);
    EXPECT_TRUE(scene.log.empty());
    EXPECT_EQ(scene.world.GetTouchingContactCount(), 0);

    unitShape.SetEnabled(true);
    EXPECT_TRUE(scene.log.empty()) << "contacts begin on a step, not at the switch";
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_ENTER);

    scene.log.clear();
    unitShape.SetEnabled(false);
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u) << "disabling a touching shape reports its exit";
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_EXIT);
    EXPECT_EQ(scene.log[1].kind, Kind::TRIGGER_EXIT);

    scene.log.clear();
    unitShape.SetEnabled(true);
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u) << "re-enabling starts the contact again";
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_ENTER);
}

TEST_P(PhysicsContacts, DisabledSolidShapeLetsBodiesPassThrough)
{
    // Units switch their own box off so they do not shove each other.
    FlyThrough scene(false, false);
    ShapeOf(scene.unit).SetEnabled(false);
    StepTimes(scene.world, 60);
    EXPECT_TRUE(scene.log.empty());
    EXPECT_EQ(scene.arrow->GetVelocity(), Vec2(10.f, 0.f));
    // Exact equality works because an untouched resting body never moves; the smallest push would
    // show.
    EXPECT_EQ(scene.unit->GetPosition(), Vec2(0.f, 0.f));
}

// A pair touches only if each side's category shares a bit with the other's mask. In the third row
// B's category 0x0004 is in A's mask 0x0004, but A's 0x0002 & B's 0x0001 is 0, so one refusal is
// enough to prevent the contact.
TEST_P(PhysicsContacts, CategoryAndMaskDecideWhoTouches)
{
    struct Case
    {
        std::uint16_t categoryA, maskA, categoryB, maskB;
        bool shouldTouch;
    };
    const Case cases[] = {
        {0x0001, 0xFFFF, 0x0001, 0xFFFF, true},  // defaults
        {0x0002, 0x0004, 0x0004, 0x0002, true},  // each in the other's mask
        {0x0002, 0x0004, 0x0004, 0x0001, false}, // B does not accept A
        {0x0002, 0x0001, 0x0004, 0x0002, false}, // A does not accept B
        {0x0002, 0xFFFF, 0x0002, 0xFFFD, false}, // same team category masked out
        {0x0000, 0xFFFF, 0x0001, 0xFFFF, false}, // no category at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.categoryA << "/" << c.maskA << " vs " << c.categoryB << "/" << c.maskB);
        FlyThrough scene(true, false);
        ShapeOf(scene.arrow).SetCategoryBits(c.categoryA);
        ShapeOf(scene.arrow).SetMaskBits(c.maskA);
        ShapeOf(scene.unit).SetCategoryBits(c.categoryB);
        ShapeOf(scene.unit).SetMaskBits(c.maskB);
        // Asks the filter directly first, then lets the boxes fly, so a failure shows whether the
        // rule itself or its use by the world is wrong.
        EXPECT_EQ(ShapeOf(scene.arrow).CanTouch(ShapeOf(scene.unit)), c.shouldTouch);
        StepTimes(scene.world, 60);
        EXPECT_EQ(scene.log.empty(), !c.shouldTouch);
    }
}

TEST_P(PhysicsContacts, FilterChangeDuringContactEndsIt)
{
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    scene.log.clear();
    // An empty mask accepts no category, so the filter now rejects a pair that still overlaps.
    // Nothing moves here, which leaves the filter as the only possible cause of the exit.
    ShapeOf(scene.unit).SetMaskBits(0);
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_EXIT);
}

TEST_P(PhysicsContacts, DisabledBodyEndsItsContactsAndBeginsAgainWhenEnabled)
{
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    scene.log.clear();

    // The arrow stays inside the unit throughout, so both the exit and the later enter come from
    // the switch alone.
    scene.arrow->SetEnabled(false);
    EXPECT_TRUE(scene.log.empty()) << "the exit waits for the next step";
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_EXIT);

    scene.log.clear();
    scene.arrow->SetEnabled(true);
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_ENTER);
}

TEST_P(PhysicsContacts, KindSwitchKeepsAnOverlapGoingWithoutReports)
{
    // Box2D rebuilds a body's contacts when its type changes; the listeners must not hear exit + enter.
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    scene.log.clear();

    scene.arrow->SetKinematic(true);
    // Several steps after each switch, so that an exit or enter arriving a step late would be
    // caught too.
    StepTimes(scene.world, 3);
    scene.arrow->SetKinematic(false);
    StepTimes(scene.world, 3);
    EXPECT_TRUE(scene.log.empty());

    // At x = 5 the arrow is well clear of the unit, whose right edge is at 0.5. Getting the exit
    // proves that the contact was still tracked and not silently lost during the switches.
    scene.arrow->SetPosition({5.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u) << "the overlap that carried on still ends once";
    EXPECT_EQ(scene.log[0].kind, Kind::TRIGGER_EXIT);
}

TEST_P(PhysicsContacts, SwitchingABodyOffAndOnBetweenStepsReportsNothing)
{
    // The exit of the switch-off and the enter found again on the next step cancel out.
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    ASSERT_EQ(scene.log.size(), 2u);
    scene.log.clear();
    scene.arrow->SetEnabled(false);
    scene.arrow->SetEnabled(true);
    StepTimes(scene.world, 2);
    EXPECT_TRUE(scene.log.empty());
    // An empty log alone could also mean that the contact was dropped unnoticed; the count shows
    // it is still held, once.
    EXPECT_EQ(scene.world.GetTouchingContactCount(), 1);
}

TEST_P(PhysicsContacts, BodyDestroyedInsideAHandlerIsFreedAfterDelivery)
{
    struct Case
    {
        const char* name;
        bool shouldDestroyOwn; // the arrow destroys itself, or the unit it hit
    };
    for (const Case c : {Case{"destroys itself", true}, Case{"destroys what it hit", false}})
    {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        std::vector<Seen> log;
        RecordingListener arrowListener(log);
        RecordingListener unitListener(log);
        // Two units overlapped at the same step, so a second event for the arrow is already buffered.
        PhysicsBody* arrow =
            MakeBox(world, {{-1.2f, 0.f}, {10.f, 0.f}, true, BodyType::DYNAMIC, {0.3f, 0.05f}});
        PhysicsBody* unitA = MakeBox(world, {{0.f, 0.f}, {}, false, BodyType::DYNAMIC, {0.5f, 0.5f}});
        PhysicsBody* unitB = MakeBox(world, {{0.f, 0.3f}, {}, false, BodyType::DYNAMIC, {0.5f, 0.5f}});
        arrow->SetContactListener(&arrowListener);
        unitA->SetContactListener(&unitListener);
        unitB->SetContactListener(&unitListener);
        int destroyCalls = 0;
        arrowListener.onEvent = [&](Kind kind, PhysicsShape& own, PhysicsShape& other)
        {
            // Reading the victim after DestroyBody works only because destruction during delivery
            // just marks the body. All three bodies are still counted on every call, including the
            // second one when the arrow destroys both units in turn.
            PhysicsBody* victim = c.shouldDestroyOwn ? &own.GetBody() : &other.GetBody();
            world.DestroyBody(victim);
            world.DestroyBody(victim); // a second call on a marked body does nothing
            ++destroyCalls;
            EXPECT_TRUE(victim->IsBeingDestroyed());
            EXPECT_EQ(world.GetBodyCount(), 3) << "destruction waits for the end of delivery";
        };
        // Units touch each other too; keep them apart so only the arrow's contacts count.
        ShapeOf(unitA).SetCategoryBits(0x0002);
        ShapeOf(unitA).SetMaskBits(0x0001);
        ShapeOf(unitB).SetCategoryBits(0x0002);
        ShapeOf(unitB).SetMaskBits(0x0001);

        StepTimes(world, 30);
        EXPECT_EQ(world.GetBodyCount(), c.shouldDestroyOwn ? 2 : 1);
        for (const Seen& seen : log)
            EXPECT_EQ(seen.kind, Kind::TRIGGER_ENTER) << "destroyed bodies end their contacts silently";
        if (c.shouldDestroyOwn)
        {
            EXPECT_EQ(destroyCalls, 1) << "events of a body marked for destruction are skipped";
            // A single entry means that the units heard nothing either: events that name a marked
            // body are dropped for both sides.
            EXPECT_EQ(log.size(), 1u);
        }
        else
        {
            EXPECT_EQ(destroyCalls, 2) << "the arrow hears both units";
        }
    }
}

TEST_P(PhysicsContacts, DestroyedBodyDropsItsUndeliveredEvents)
{
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({0.f, 0.f});
    scene.world.Step(STEP_SECONDS);
    scene.log.clear();
    scene.unit->SetEnabled(false);       // buffers two exits that would name the unit's shape
    scene.world.DestroyBody(scene.unit); // ...which is freed now
    scene.world.Step(STEP_SECONDS);
    // The arrow and its listener are still alive, but its exit would have named the freed shape as
    // other, so that event has to vanish together with the unit's own.
    EXPECT_TRUE(scene.log.empty());
    EXPECT_EQ(scene.world.GetBodyCount(), 1);
}

TEST_P(PhysicsContacts, HandlersMayCreateAndSwitchBodies)
{
    // What an arrow does on a hit: freeze, switch its box off, and the game may spawn an effect body.
    FlyThrough scene(true, false);
    PhysicsBody* spawned = nullptr;
    // Acts on the enter only. Once the arrow's shape is off it cannot enter again, so exactly one
    // body is spawned and the count ends at arrow, unit and spawned body.
    scene.arrowListener.onEvent = [&](Kind kind, PhysicsShape& own, PhysicsShape&)
    {
        if (kind != Kind::TRIGGER_ENTER)
            return;
        PhysicsBody& arrow = own.GetBody();
        arrow.SetKinematic(true);
        arrow.SetVelocity({0.f, 0.f});
        arrow.SetRotationFixed(true);
        own.SetEnabled(false);
        spawned = scene.world.CreateBody(engine::DefaultBodyDef());
    };
    StepTimes(scene.world, 60);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(scene.world.GetBodyCount(), 3);
    EXPECT_LT(scene.arrow->GetPosition().x, 0.f) << "the arrow stopped where it hit";
    // Enter on both sides, then the exit caused by the switches on the next step.
    ASSERT_EQ(scene.log.size(), 4u);
    EXPECT_EQ(scene.log[2].kind, Kind::TRIGGER_EXIT);
    EXPECT_EQ(scene.log[3].kind, Kind::TRIGGER_EXIT);
}

// The first step carries the arrow from x = -1 to 0.8, while the unit covers only -0.1 to 0.1, so
// no position at the end of a step overlaps it. Just the arrow has a listener, hence one enter and
// one exit instead of four entries.
TEST_P(PhysicsContacts, FastBulletTriggerDoesNotTunnelThroughAThinUnit)
{
    // At 90 m/s an arrow moves 1.8 m per step, far more than the 0.2 m wide target: only the bullet's
    // continuous collision sees the overlap, and it must still be reported and still not push.
    PhysicsWorld world;
    std::vector<Seen> log;
    RecordingListener listener(log);
    BodyDef def = engine::DefaultBodyDef();
    def.position = {-1.f, 0.f};
    def.velocity = {90.f, 0.f};
    def.gravityScale = 0.f;
    def.isBullet = true;
    def.hasContactResponse = bodiesHaveResponse;
    PhysicsBody* arrow = world.CreateBody(def);
    BoxShapeDef shape = engine::DefaultBoxShapeDef();
    shape.halfWidth = 0.1f;
    shape.halfHeight = 0.05f;
    shape.isTrigger = true;
    arrow->AddBoxShape(shape);
    arrow->SetContactListener(&listener);
    PhysicsBody* unit = MakeBox(world, {{0.f, 0.f}, {}, false, BodyType::DYNAMIC, {0.1f, 0.5f}});

    StepTimes(world, 5);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, Kind::TRIGGER_ENTER);
    EXPECT_EQ(log[0].other, &ShapeOf(unit));
    EXPECT_EQ(log[1].kind, Kind::TRIGGER_EXIT);
    EXPECT_EQ(arrow->GetVelocity(), Vec2(90.f, 0.f));
    EXPECT_GT(arrow->GetPosition().x, 5.f);
    EXPECT_EQ(unit->GetVelocity(), Vec2(0.f, 0.f));
}

TEST_P(PhysicsContacts, KinematicTriggerStillMeetsDynamicBodies)
{
    PhysicsWorld world;
    std::vector<Seen> log;
    RecordingListener listener(log);
    PhysicsBody* zone = MakeBox(world, {{0.f, 0.f}, {}, true, BodyType::KINEMATIC});
    zone->SetContactListener(&listener);
    MakeBox(world, {{-2.f, 0.f}, {5.f, 0.f}});
    MakeBox(world, {{2.f, 0.f}, {}, false, BodyType::STATIC}); // static vs kinematic never meet
    // The mover covers 0.1 m per step and the gap is 2 - 0.5 - 0.5 = 1 m. After 15 steps its
    // centre is at x = -0.5, still inside the zone, so no exit can have been logged yet.
    StepTimes(world, 15); // met after 10 steps, reported by the 11th at the latest
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::TRIGGER_ENTER);
}

TEST(PhysicsContactsWithoutResponse, SolidShapesReportCollisionsButNeitherPushes)
{
    // A plain TEST has no fixture to set or reset the flag. It is switched only around the
    // constructor, which creates both boxes, and restored before any assertion could leave the
    // test early.
    bodiesHaveResponse = false;
    FlyThrough scene(false, false);
    bodiesHaveResponse = true;
    StepTimes(scene.world, 60);
    ASSERT_EQ(scene.log.size(), 4u);
    EXPECT_EQ(scene.log[0].kind, Kind::COLLISION_ENTER);
    EXPECT_EQ(scene.log[1].kind, Kind::COLLISION_ENTER);
    EXPECT_EQ(scene.log[2].kind, Kind::COLLISION_EXIT);
    EXPECT_EQ(scene.log[3].kind, Kind::COLLISION_EXIT);
    EXPECT_EQ(scene.arrow->GetVelocity(), Vec2(10.f, 0.f));
    EXPECT_EQ(scene.unit->GetPosition(), Vec2(0.f, 0.f));
}

TEST(PhysicsContactsWithoutResponse, MeetSolvedBodiesTooAndTurnedBoxesByTheirCorners)
{
    // A response-less trigger sliding past a static Box2D box turned 45 degrees: the bounds overlap
    // well before the corners do, and the contact waits for the corner.
    PhysicsWorld world;
    std::vector<Seen> log;
    RecordingListener listener(log);
    // The wall is built without MakeBox, so it keeps the default response setting while only the
    // probe is made without response.
    BodyDef wallDef = engine::DefaultBodyDef();
    wallDef.type = BodyType::STATIC;
    wallDef.angleRadians = engine::PI / 4.f;
    PhysicsBody* wall = world.CreateBody(wallDef);
    wall->AddBoxShape(engine::DefaultBoxShapeDef()); // a diamond reaching 0.707 m from its centre
    bodiesHaveResponse = false;
    // The probe's lower edge runs at y = 0.6 - 0.1 = 0.5, below the diamond's tip at 0.707. The
    // bounds already meet with the probe's centre near x = -0.807, half a metre before the shapes
    // do.
    PhysicsBody* probe = MakeBox(world, {{-3.f, 0.6f}, {1.f, 0.f}, true, BodyType::DYNAMIC, {0.1f, 0.1f}});
    bodiesHaveResponse = true;
    probe->SetContactListener(&listener);
    float firstTouchX = 0.f;
    // Stops at the first event. At 0.02 m per step the probe needs about 135 steps from x = -3, so
    // 200 leaves room and still ends the loop if no contact ever comes.
    for (int i = 0; i < 200 && log.empty(); ++i)
    {
        // Taken before the step, so it lags the position after that step by up to 2 cm; the
        // expected value below allows for this with its extra -0.02.
        firstTouchX = probe->GetPosition().x;
        world.Step(STEP_SECONDS);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::TRIGGER_ENTER);
    EXPECT_EQ(&log[0].other->GetBody(), wall);
    // At y 0.5 (the probe's top) the diamond's edge is at x = -(0.707 - 0.5) = -0.207; the probe's right
    // edge reaches it (give or take the 2 cm skin and a step of 2 cm) when its centre is near -0.31.
    EXPECT_NEAR(firstTouchX, -0.307f - 0.02f, 0.045f);
}

// Runs every TEST_P above twice, with false and with true; without this line none of them would
// run.
INSTANTIATE_TEST_SUITE_P(BothKinds, PhysicsContacts, testing::Bool(), KindName);

// The world is never stepped here, so the bounds must follow each setter at once.
TEST(PhysicsShape, BoundsFollowBodyOffsetAngleAndSize)
{
    PhysicsWorld world;
    BodyDef def = engine::DefaultBodyDef();
    def.type = BodyType::STATIC;
    def.position = {10.f, -3.f};
    PhysicsBody* body = world.CreateBody(def);
    BoxShapeDef boxDef = engine::DefaultBoxShapeDef();
    boxDef.halfWidth = 1.f;
    boxDef.halfHeight = 0.25f;
    boxDef.offset = {0.f, 1.f};
    PhysicsShape* box = body->AddBoxShape(boxDef);

    auto expectBounds = [&](Vec2 min, Vec2 max)
    {
        const engine::PhysicsBounds b = box->GetBounds();
        EXPECT_NEAR(b.min.x, min.x, 1e-5);
        EXPECT_NEAR(b.min.y, min.y, 1e-5);
        EXPECT_NEAR(b.max.x, max.x, 1e-5);
        EXPECT_NEAR(b.max.y, max.y, 1e-5);
    };
    // The box's centre is the body position plus the offset, (10, -3) + (0, 1) = (10, -2), with
    // the half sizes 1 and 0.25 to either side.
    expectBounds({9.f, -2.25f}, {11.f, -1.75f});
    body->SetAngle(engine::PI / 2); // the offset swings to the left and the box stands up
    // A quarter turn takes the offset (0, 1) to (-1, 0), so the centre is (9, -3) and the half
    // sizes swap to 0.25 and 1.
    expectBounds({8.75f, -4.f}, {9.25f, -2.f});
    body->SetAngle(0.f);
    box->SetHalfSize({2.f, 0.5f});
    box->SetOffset({1.f, 0.f});
    expectBounds({9.f, -3.5f}, {13.f, -2.5f});
    EXPECT_EQ(box->GetBounds().Center(), Vec2(11.f, -3.f));
    EXPECT_EQ(box->GetBounds().Size(), Vec2(4.f, 1.f));
}

// The arrow rests with its right edge at x = -1.7, clear of the unit's left edge at -0.5. Growing
// the half width to 3 makes it span -5 to 1, so the contact comes from the resize alone, with no
// movement.
TEST(PhysicsShape, GrowingAShapeIntoAnotherStartsAContact)
{
    FlyThrough scene(true, false);
    scene.arrow->SetVelocity({0.f, 0.f});
    scene.arrow->SetPosition({-2.f, 0.f});
    StepTimes(scene.world, 3);
    ASSERT_TRUE(scene.log.empty());
    ShapeOf(scene.arrow).SetHalfSize({3.f, 0.05f});
    scene.world.Step(STEP_SECONDS);
    EXPECT_EQ(scene.log.size(), 2u);
}

// Events arrive after the step, when IsStepping is already false, so the world has to refuse a
// nested Step by knowing that it is delivering. EXPECT_DEATH runs the statement in a child process
// and looks for the given text in its error output.
TEST(PhysicsWorldDeathTest, StepFromAContactHandlerIsRefused)
{
    FlyThrough scene(true, false);
    scene.arrowListener.onEvent = [&](Kind, PhysicsShape&, PhysicsShape&) { scene.world.Step(STEP_SECONDS); };
    EXPECT_DEATH(StepTimes(scene.world, 60), "contact handler");
}
