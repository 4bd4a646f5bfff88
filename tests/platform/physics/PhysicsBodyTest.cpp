/*
 * Tests how bodies move in a PhysicsWorld, largely by comparing the simulation with exact
 * arithmetic for the same number of steps. The TEST_P cases run twice, for bodies the solver moves
 * and for bodies the world moves itself. The usual pattern is to create a world and a body, apply
 * forces or settings, call Step, and compare position and velocity. A lockstep test then holds the
 * two kinds against each other, and the last tests cover gravity and rejected input.
 */
#include "platform/physics/PhysicsBody.h"

#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using engine::BodyDef;
using engine::BodyType;
using engine::BoxShapeDef;
using engine::PhysicsWorld;
using engine::Vec2;

namespace
{
constexpr float STEP_SECONDS = 0.02f;
constexpr float GRAVITY_Y = -9.81f;

// The motion rules hold alike for bodies Box2D solves and bodies without contact response, which the
// world moves itself: the tests below run for both (the parameter).
bool bodiesHaveResponse = true;

// SetUp copies the parameter to the flag so that MakeFreeBody, which also serves plain TESTs
// without a parameter, can read it. Restoring true afterwards gives those plain TESTs solved
// bodies. The fixture shares its name with engine::PhysicsBody, hence the alias Body below.
class PhysicsBody : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { bodiesHaveResponse = GetParam(); }
    void TearDown() override { bodiesHaveResponse = true; }
};

using Body = engine::PhysicsBody;

// A free dynamic body of the given mass (a 1 m box whose density gives that mass), sleeping off.
Body* MakeFreeBody(PhysicsWorld& world, float massKg, float drag, float gravityScale,
                          Vec2 velocity = {})
{
    BodyDef def = engine::DefaultBodyDef();
    def.linearDrag = drag;
    def.gravityScale = gravityScale;
    def.velocity = velocity;
    // A body that fell asleep would stop short of the computed motion.
    def.isSleepingAllowed = false;
    def.isRotationFixed = true;
    def.hasContactResponse = bodiesHaveResponse;
    Body* body = world.CreateBody(def);
    BoxShapeDef shape = engine::DefaultBoxShapeDef();
    // Mass is density times area, and the area is 1, so the density equals the mass.
    shape.density = massKg; // 1 m x 1 m box
    body->AddBoxShape(shape);
    return body;
}

// Closed form of v_{n+1} = (v_n + h a) / (1 + h c),  x_{n+1} = x_n + h v_{n+1}  after n steps.
// With k = 1 / (1 + h c) and c > 0 the fixed point is a / c:
//   v_n = a/c + (v0 - a/c) k^n,   x_n = x0 + h (n a/c + (v0 - a/c) k (1 - k^n) / (1 - k)).
// With c = 0: v_n = v0 + n h a,  x_n = x0 + n h v0 + h^2 a n (n + 1) / 2.
struct Motion
{
    double position;
    double velocity;
};

Motion ClosedForm(double x0, double v0, double accel, double drag, int n, double h)
{
    // Without drag, accel / drag and the division by 1 - k would both divide by zero, so this case
    // has a formula of its own.
    if (drag == 0.0)
        return {x0 + n * h * v0 + h * h * accel * n * (n + 1) / 2.0, v0 + n * h * accel};
    // For drag 4 and h = 0.02, k is 1 / 1.08 = 0.926. With an acceleration of 50 the speed tends
    // to 50 / 4 = 12.5, and each step closes about 7 percent of the gap.
    const double k = 1.0 / (1.0 + h * drag);
    const double terminal = accel / drag;
    const double kn = std::pow(k, n);
    return {x0 + h * (n * terminal + (v0 - terminal) * k * (1.0 - kn) / (1.0 - k)),
            terminal + (v0 - terminal) * kn};
}

void ExpectNear(double expected, float actual, const char* what)
{
    // The tolerance grows with the value, because float rounding adds up over the steps: an
    // expected 30 may be off by 0.001 + 0.003 = 0.004.
    EXPECT_NEAR(actual, expected, 1e-3 + 1e-4 * std::fabs(expected)) << what;
}
} // namespace

TEST_P(PhysicsBody, DragForceAndGravityFollowTheDiscreteClosedForm)
{
    struct Case
    {
        const char* name;
        float massKg;
        float drag;
        float gravityScale;
        Vec2 force;
        Vec2 startVelocity;
    };
    // The first row can be checked by hand: the acceleration is 10 / 2 = 5, so 150 steps of 0.02 s
    // give 15 m/s and 0.0004 * 5 * 150 * 151 / 2 = 22.65 m.
    const Case cases[] = {
        {"force without drag", 2.f, 0.f, 0.f, {10.f, 0.f}, {}},
        {"running unit: force against drag", 1.f, 4.f, 0.f, {50.f, -20.f}, {}},
        {"coasting to a stop", 3.f, 10.f, 0.f, {}, {5.f, -2.f}},
        {"falling with drag and a push", 0.5f, 2.f, 1.f, {-3.f, 1.f}, {1.f, 4.f}},
        {"half gravity against heavy drag", 1.5f, 25.f, 0.5f, {0.f, 0.f}, {-2.f, 0.f}},
    };
    constexpr int STEPS = 150;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        Body* body = MakeFreeBody(world, c.massKg, c.drag, c.gravityScale, c.startVelocity);
        ASSERT_FLOAT_EQ(body->GetMass(), c.massKg);
        for (int i = 0; i < STEPS; ++i)
        {
            body->AddForce(c.force); // a force lasts one step only, so it is re-applied each step
            world.Step(STEP_SECONDS);
        }
        const double ax = c.force.x / c.massKg;
        // Force is divided by mass but gravity is not. In the falling row this gives 1 / 0.5 -
        // 9.81 = -7.81.
        const double ay = c.force.y / c.massKg + c.gravityScale * GRAVITY_Y;
        const Motion x = ClosedForm(0.0, c.startVelocity.x, ax, c.drag, STEPS, STEP_SECONDS);
        const Motion y = ClosedForm(0.0, c.startVelocity.y, ay, c.drag, STEPS, STEP_SECONDS);
        ExpectNear(x.velocity, body->GetVelocity().x, "vx");
        ExpectNear(y.velocity, body->GetVelocity().y, "vy");
        ExpectNear(x.position, body->GetPosition().x, "x");
        ExpectNear(y.position, body->GetPosition().y, "y");
    }
}

TEST_P(PhysicsBody, ForceActsForOneStepOnly)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 2.f, 0.f, 0.f);
    body->AddForce(10.f, 0.f);
    world.Step(STEP_SECONDS);
    world.Step(STEP_SECONDS);
    // An acceleration of 5 for one step of 0.02 s gives 0.1 m/s. A force that lingered into the
    // second step would give 0.2.
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 10.f / 2.f * STEP_SECONDS);
}

TEST_P(PhysicsBody, ImpulseChangesVelocityByImpulseOverMass)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 4.f, 0.f, 0.f, {1.f, 0.f});
    body->AddImpulse({8.f, -4.f});
    // No Step comes between, so the impulse must act at once: 8 / 4 = 2 on top of 1 in x, and -4 /
    // 4 = -1 in y.
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 3.f);
    EXPECT_FLOAT_EQ(body->GetVelocity().y, -1.f);
}

TEST_P(PhysicsBody, BallisticProjectileFollowsTheClosedForm)
{
    // An arrow: launched at 15 m/s, 30 degrees up, with its own gravity scale, no drag.
    struct Case
    {
        float gravityScale;
        float angleDegrees;
    };
    const Case cases[] = {{1.f, 30.f}, {0.6f, 10.f}, {2.f, -5.f}};
    constexpr int STEPS = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angleDegrees);
        PhysicsWorld world;
        const float angle = c.angleDegrees * engine::DEG_TO_RAD;
        const Vec2 launch{15.f * std::cos(angle), 15.f * std::sin(angle)};
        // Built by hand rather than through MakeFreeBody, since it needs a start position, the
        // bullet flag and a thin trigger box. No force is applied, so the mass plays no part in
        // the expected path.
        BodyDef def = engine::DefaultBodyDef();
        def.position = {-3.f, 1.f};
        def.velocity = launch;
        def.gravityScale = c.gravityScale;
        def.isBullet = true;
        def.hasContactResponse = bodiesHaveResponse;
        Body* arrow = world.CreateBody(def);
        BoxShapeDef shape = engine::DefaultBoxShapeDef();
        shape.halfWidth = 0.3f;
        shape.halfHeight = 0.03f;
        shape.isTrigger = true;
        arrow->AddBoxShape(shape);
        for (int i = 0; i < STEPS; ++i)
            world.Step(STEP_SECONDS);
        const Motion x = ClosedForm(-3.0, launch.x, 0.0, 0.0, STEPS, STEP_SECONDS);
        const Motion y = ClosedForm(1.0, launch.y, c.gravityScale * GRAVITY_Y, 0.0, STEPS, STEP_SECONDS);
        ExpectNear(x.position, arrow->GetPosition().x, "x");
        ExpectNear(y.position, arrow->GetPosition().y, "y");
        ExpectNear(x.velocity, arrow->GetVelocity().x, "vx");
        ExpectNear(y.velocity, arrow->GetVelocity().y, "vy");
    }
}

TEST_P(PhysicsBody, KinematicAndWeightlessBodiesIgnoreWhatTheyShould)
{
    PhysicsWorld world;
    const Vec2 start{2.f, -1.f};

    // Gravity scale 0: no fall, but forces still push.
    Body* weightless = MakeFreeBody(world, 1.f, 0.f, 0.f, start);
    // Kinematic: neither gravity nor forces nor impulses nor drag change its velocity.
    Body* kinematic = MakeFreeBody(world, 1.f, 5.f, 1.f, start);
    // The switch comes after creation, and the body keeps its start velocity and goes on gliding
    // with it.
    kinematic->SetKinematic(true);
    ASSERT_TRUE(kinematic->IsKinematic());

    for (int i = 0; i < 50; ++i)
    {
        kinematic->AddForce(100.f, 100.f);
        kinematic->AddImpulse({100.f, 100.f});
        world.Step(STEP_SECONDS);
    }
    EXPECT_FLOAT_EQ(weightless->GetVelocity().y, start.y);
    EXPECT_FLOAT_EQ(kinematic->GetVelocity().x, start.x);
    EXPECT_FLOAT_EQ(kinematic->GetVelocity().y, start.y);
    // 50 steps of 0.02 s are 1 s, so at 2 m/s it has moved 2 m.
    EXPECT_NEAR(kinematic->GetPosition().x, start.x * 50 * STEP_SECONDS, 1e-4);

    weightless->AddForce(10.f, 0.f);
    world.Step(STEP_SECONDS);
    EXPECT_FLOAT_EQ(weightless->GetVelocity().x, start.x + 10.f * STEP_SECONDS);
}

TEST_P(PhysicsBody, SwitchingBackFromKinematicRestoresDynamicMotionAndMass)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 2.f, 0.f, 1.f);
    body->SetKinematic(true);
    // A kinematic body reports mass 0, so its dynamic mass has to be brought back when the switch
    // is undone.
    EXPECT_EQ(body->GetMass(), 0.f);
    body->SetKinematic(false);
    EXPECT_EQ(body->GetType(), BodyType::DYNAMIC);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.f);
    world.Step(STEP_SECONDS);
    EXPECT_FLOAT_EQ(body->GetVelocity().y, GRAVITY_Y * STEP_SECONDS);
}

TEST_P(PhysicsBody, MassOverrideSurvivesShapeChangesAndKindSwitches)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 1.f, 0.f, 0.f);
    body->SetMass(5.f);
    EXPECT_FLOAT_EQ(body->GetMass(), 5.f);

    body->AddBoxShape(engine::DefaultBoxShapeDef()); // Box2D recomputes mass here
    // Resizing, freeing the rotation and changing the kind may each make the library work out the
    // mass anew from the shapes; the override must still hold after the whole series.
    body->GetShape(0).SetHalfSize({2.f, 2.f});
    body->SetRotationFixed(false);
    body->SetRotationFixed(true);
    body->SetKinematic(true);
    body->SetKinematic(false);
    EXPECT_FLOAT_EQ(body->GetMass(), 5.f);

    body->AddForce(10.f, 0.f);
    world.Step(STEP_SECONDS);
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 10.f / 5.f * STEP_SECONDS);

    body->SetMass(0.f); // back to the densities: a 4 m x 4 m box plus a 1 m box at density 1
    EXPECT_FLOAT_EQ(body->GetMass(), 17.f);
}

// This depends on contact with the ledge, so it is a plain TEST and is not repeated for bodies
// without contact response.
TEST(SolvedPhysicsBody, FrozenRotationKeepsABodyUprightOnALedge)
{
    // A box dropped with its centre beyond the edge of a ledge tips over unless its rotation is frozen.
    for (bool isFixed : {false, true})
    {
        SCOPED_TRACE(isFixed);
        PhysicsWorld world;
        BodyDef groundDef = engine::DefaultBodyDef();
        groundDef.type = BodyType::STATIC;
        Body* ground = world.CreateBody(groundDef);
        BoxShapeDef ledge = engine::DefaultBoxShapeDef();
        ledge.halfWidth = 2.f;
        ledge.halfHeight = 0.5f;
        ground->AddBoxShape(ledge);

        BodyDef def = engine::DefaultBodyDef();
        // The ledge ends at x = 2 and its top is at y = 0.5. The box spans 1.8 to 2.8, so its
        // centre overhangs by 0.3, and it drops 0.2 before landing.
        def.position = {2.3f, 1.2f};
        def.isRotationFixed = isFixed;
        Body* box = world.CreateBody(def);
        box->AddBoxShape(engine::DefaultBoxShapeDef());
        for (int i = 0; i < 30; ++i)
            world.Step(STEP_SECONDS);
        // With rotation frozen the angle must be exactly 0, not merely small.
        if (isFixed)
            EXPECT_EQ(box->GetAngle(), 0.f);
        else
            EXPECT_GT(std::fabs(box->GetAngle()), 0.05f);
    }
}

TEST_P(PhysicsBody, TeleportMovesAndWakesASleepingBody)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 1.f, 0.f, 1.f);
    // MakeFreeBody forbids falling asleep unprompted, but a body can still be put to sleep by
    // hand.
    body->SetAwake(false);
    body->SetPosition({4.f, 7.f});
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetPosition(), Vec2(4.f, 7.f));
    world.Step(STEP_SECONDS);
    EXPECT_LT(body->GetPosition().y, 7.f);
}

TEST_P(PhysicsBody, DisabledBodyIsNotSimulated)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 1.f, 0.f, 1.f, {3.f, 0.f});
    body->SetEnabled(false);
    for (int i = 0; i < 10; ++i)
        world.Step(STEP_SECONDS);
    // The comparison is exact, since neither its velocity of 3 nor gravity may act while the body
    // is off.
    EXPECT_EQ(body->GetPosition(), Vec2(0.f, 0.f));
    body->SetEnabled(true);
    world.Step(STEP_SECONDS);
    // The velocity outlives the pause: the first step back moves the body 3 * 0.02 = 0.06 m.
    EXPECT_GT(body->GetPosition().x, 0.f);
}

TEST_P(PhysicsBody, NegativeDragIsTreatedAsNone)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 1.f, 0.f, 0.f, {2.f, 0.f});
    body->SetLinearDrag(-3.f);
    EXPECT_EQ(body->GetLinearDrag(), 0.f);
    world.Step(STEP_SECONDS);
    // Put into the drag formula, -3 would divide by 1 - 0.06 and speed the body up to about 2.13.
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 2.f);
}

// testing::Bool() yields false and true. The lambda names the two runs, and GoogleTest needs such
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothKinds, PhysicsBody, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("Solved") : std::string("WithoutResponse"); });

TEST(PhysicsBodyWithoutResponse, MovesStepForStepAsTheSolverMovesAnUntouchedBody)
{
    // A unit's life in forces: runs, blocks, is knocked back hard enough to hit the 2 m per step limit,
    // stops, falls asleep, is teleported and pushed again; a spinning box with an offset centre beside it.
    PhysicsWorld world;
    // Index 0 is moved by the solver and serves as the reference; index 1 is moved by the world
    // itself.
    Body* pair[2];
    Body* spinners[2];
    for (int i = 0; i < 2; ++i)
    {
        BodyDef def = engine::DefaultBodyDef();
        def.position = {1.f, -3.f};
        def.isRotationFixed = true;
        def.gravityScale = 0.f;
        def.hasContactResponse = i == 0;
        pair[i] = world.CreateBody(def);
        BoxShapeDef box = engine::DefaultBoxShapeDef();
        box.halfWidth = 0.4f;
        box.halfHeight = 0.95f;
        box.offset = {0.f, 0.95f};
        box.categoryBits = 0; // nothing to touch: what is compared is the motion alone
        pair[i]->AddBoxShape(box);
        pair[i]->SetMass(10.f);

        BodyDef spin = engine::DefaultBodyDef();
        spin.position = {-4.f, 2.f};
        spin.velocity = {1.5f, 3.f};
        spin.hasContactResponse = i == 0;
        spinners[i] = world.CreateBody(spin);
        // Copies the box with its zero categoryBits, then shifts the shape off the body's origin,
        // so that the spin swings the origin around the centre of mass and position comes to
        // depend on angle.
        BoxShapeDef offset = box;
        offset.offset = {0.3f, -0.2f};
        spinners[i]->AddBoxShape(offset);
        spinners[i]->SetAngularVelocity(4.f);
    }
    for (int step = 0; step < 400; ++step)
    {
        for (Body* body : pair)
        {
            // Both bodies get identical input in each step. From step 120 to 299 no branch
            // applies: drag stays at 10 and the bodies are left to come to rest, until the move at
            // step 300.
            if (step < 60)
            {
                body->SetLinearDrag(1.f);
                body->AddForce(50.f, step % 7 == 0 ? 20.f : 0.f);
            }
            else if (step == 60)
                body->AddForce(-50000.f, 0.f); // a blow: more than 2 m in one step
            else if (step < 120)
                body->SetLinearDrag(step < 80 ? 5.f : 10.f);
            else if (step == 300)
                body->SetPosition({-2.f, -4.f});
            else if (step > 300)
                body->AddForce(0.f, -30.f);
        }
        world.Step(STEP_SECONDS);
        SCOPED_TRACE(step);
        // Compared exactly, not within a tolerance: both ways of moving a body must round alike,
        // so even reordering a sum in one of them can fail here.
        EXPECT_EQ(pair[1]->GetPosition(), pair[0]->GetPosition());
        EXPECT_EQ(pair[1]->GetVelocity(), pair[0]->GetVelocity());
        // Once one body sleeps and its twin does not, later differences say nothing new, so this
        // check ends the test.
        ASSERT_EQ(pair[1]->IsAwake(), pair[0]->IsAwake());
        EXPECT_EQ(spinners[1]->GetAngle(), spinners[0]->GetAngle());
        EXPECT_EQ(spinners[1]->GetPosition(), spinners[0]->GetPosition());
    }
}

TEST(PhysicsWorld, GravityCanBeChangedAndIsReadBack)
{
    PhysicsWorld world;
    EXPECT_EQ(world.GetGravity(), Vec2(0.f, GRAVITY_Y));
    world.SetGravity({1.f, -20.f});
    EXPECT_EQ(world.GetGravity(), Vec2(1.f, -20.f));
    // Gravity is scaled per body: half of (1, -20) over 0.02 s gives 0.01 and -0.2 m/s.
    Body* body = MakeFreeBody(world, 1.f, 0.f, 0.5f);
    world.Step(STEP_SECONDS);
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 0.5f * 1.f * STEP_SECONDS);
    EXPECT_FLOAT_EQ(body->GetVelocity().y, 0.5f * -20.f * STEP_SECONDS);
}

TEST(PhysicsWorldDeathTest, RejectsNonFiniteInputWithAMessage)
{
    PhysicsWorld world;
    Body* body = MakeFreeBody(world, 1.f, 0.f, 0.f);
    // EXPECT_DEATH runs its statement in a child process, so world and body stay intact here for
    // the next check. The second argument is a pattern looked for in what the child writes to
    // stderr.
    EXPECT_DEATH(body->AddForce(NAN, 0.f), "non-finite force");
    EXPECT_DEATH(body->SetPosition({0.f, INFINITY}), "non-finite position");
    EXPECT_DEATH(world.Step(0.f), "positive, finite time step");
    BoxShapeDef flat = engine::DefaultBoxShapeDef();
    flat.halfHeight = 0.f;
    EXPECT_DEATH(body->AddBoxShape(flat), "half sizes must be positive");
}
