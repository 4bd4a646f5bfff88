/*
 * Produces a repeatable physics load from units pushed by forces and a fixed pool of arrows. The
 * constructor makes all bodies once; each Step then lands or relaunches arrows, pushes the units
 * and steps the world, which reports hits to OnTriggerEnter. An arrow's isFlying flag links these:
 * a landing or a hit clears it, and a later Step launches the arrow again. Random values come from
 * one shared state, so changing the order of draws changes the scene.
 */
#include "PhysicsStressScene.h"

#include <cmath>

namespace engine
{
namespace
{
constexpr float STEP_SECONDS = 0.02f;
// Each side's mask names only the other's category, so arrows meet units but neither meets its own
// kind.
constexpr std::uint16_t UNIT_CATEGORY = 0x0002;
constexpr std::uint16_t ARROW_CATEGORY = 0x0004;
constexpr float FIELD_HALF_WIDTH = 20.f;
constexpr float FIELD_TOP = -2.3f;
constexpr float FIELD_BOTTOM = -4.7f;
constexpr float RUN_POWER = 50.f;
constexpr float RUNNING_DRAG = 8.f;
constexpr float STATIC_DRAG = 10.f;
constexpr float ARROW_SPEED = 15.f;
} // namespace

// Xorshift would stay at zero forever, so the lowest bit is forced on; seeds 2 and 3 therefore
// give the same scene.
PhysicsStressScene::PhysicsStressScene(int unitCount, int arrowCount, std::uint32_t seed)
    : rngState(seed | 1u)
{
    units.reserve(static_cast<std::size_t>(unitCount));
    // Needed for more than speed: each shape's user data points at an element of `arrows`, and
    // growing the vector would leave those pointers dangling.
    arrows.reserve(static_cast<std::size_t>(arrowCount));

    for (int i = 0; i < unitCount; ++i)
    {
        BodyDef def = DefaultBodyDef();
        def.position = {-FIELD_HALF_WIDTH + 2.f * FIELD_HALF_WIDTH * NextUnit(),
                        FIELD_BOTTOM + (FIELD_TOP - FIELD_BOTTOM) * NextUnit()};
        def.gravityScale = 0.f; // y is depth on the field: units do not fall
        def.isRotationFixed = true;
        def.linearDrag = STATIC_DRAG;
        PhysicsBody* unit = world.CreateBody(def);
        BoxShapeDef box = DefaultBoxShapeDef();
        box.halfWidth = 0.4f;
        box.halfHeight = 0.9f;
        // The offset equals the half height, so the box stands on the body's position and reaches
        // 1.8 above it.
        box.offset = {0.f, 0.9f};
        box.isTrigger = true;
        box.categoryBits = UNIT_CATEGORY;
        box.maskBits = ARROW_CATEGORY;
        unit->AddBoxShape(box);
        units.push_back(unit);
    }

    for (int i = 0; i < arrowCount; ++i)
    {
        BodyDef def = DefaultBodyDef();
        def.isBullet = true;
        PhysicsBody* body = world.CreateBody(def);
        BoxShapeDef box = DefaultBoxShapeDef();
        box.halfWidth = 0.3f;
        box.halfHeight = 0.03f;
        box.density = 0.5f;
        box.isTrigger = true;
        box.categoryBits = ARROW_CATEGORY;
        box.maskBits = UNIT_CATEGORY;
        PhysicsShape* shape = body->AddBoxShape(box);
        body->SetContactListener(this);
        arrows.push_back({body, shape, 0.f, false});
        shape->SetUserData(&arrows.back());
        Launch(arrows.back());
    }
}

float PhysicsStressScene::NextUnit()
{
    // xorshift32: cheap and the same on every platform
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215 /
    // 16777216, just below 1.
    return static_cast<float>(rngState >> 8) / 16777216.f;
}

void PhysicsStressScene::Launch(Arrow& arrow)
{
    const bool isFromLeft = NextUnit() < 0.5f;
    const float angle = (5.f + 30.f * NextUnit()) * DEG_TO_RAD;
    const float direction = isFromLeft ? 1.f : -1.f;
    arrow.launchY = FIELD_BOTTOM + (FIELD_TOP - FIELD_BOTTOM) * NextUnit();
    arrow.isFlying = true;
    // Undoes what a landing or a hit set, before the new velocity is given.
    arrow.body->SetKinematic(false);
    arrow.body->SetRotationFixed(false);
    // Starts 1 above the landing height, or Step could count the arrow as landed at once. An arrow
    // flying right starts at x = -22.
    arrow.body->SetPosition({-direction * (FIELD_HALF_WIDTH + 2.f), arrow.launchY + 1.f});
    arrow.body->SetVelocity({direction * ARROW_SPEED * std::cos(angle), ARROW_SPEED * std::sin(angle)});
    arrow.shape->SetEnabled(true);
    ++launchCount;
}

void PhysicsStressScene::Step()
{
    for (Arrow& arrow : arrows)
    {
        if (arrow.isFlying && arrow.body->GetPosition().y < arrow.launchY)
        {
            arrow.isFlying = false; // landed
            arrow.body->SetKinematic(true);
            arrow.body->SetVelocity({0.f, 0.f});
            arrow.shape->SetEnabled(false);
        }
        else if (!arrow.isFlying)
        {
            Launch(arrow);
        }
    }

    // Units run one way for two seconds, then stand, then run back.
    const int phase = (stepIndex / 100) % 3;
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        PhysicsBody* unit = units[i];
        if (phase == 1)
        {
            unit->SetLinearDrag(STATIC_DRAG);
            continue;
        }
        // Neighbours run in opposite directions: in phase 0 even units go right and odd ones left,
        // in phase 2 the reverse. Step 250 is in phase 2, so unit 0 goes left.
        const float direction = (phase == 0) == (i % 2 == 0) ? 1.f : -1.f;
        unit->SetLinearDrag(RUNNING_DRAG);
        unit->AddForce(RUN_POWER * direction, 0.f);
    }

    world.Step(STEP_SECONDS);
    ++stepIndex;
}

void PhysicsStressScene::OnTriggerEnter(PhysicsShape& own, PhysicsShape& other)
{
    auto* arrow = static_cast<Arrow*>(own.GetUserData());
    // An arrow touching two units in one step may be reported twice; the flag lets only the first
    // count.
    if (arrow == nullptr || !arrow->isFlying)
        return;
    // As an arrow does when it sticks: freeze it and switch its box off.
    arrow->isFlying = false;
    arrow->body->SetKinematic(true);
    arrow->body->SetVelocity({0.f, 0.f});
    arrow->body->SetRotationFixed(true);
    arrow->shape->SetEnabled(false);
    ++hitCount;
}

} // namespace engine
