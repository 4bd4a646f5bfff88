/*
 * Runs the physics components through the engine's own frames rather than on a bare physics world.
 * The fixture builds an object with a Rigidbody2D and a BoxCollider2D, RunSeconds advances the
 * game, and the tests then read transforms or the names a ContactLog collected. Physics2D holds
 * state beyond a single test, so the fixture resets it at the end.
 */
#include "platform/physics/Physics2D.h"

#include "EngineFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
/// Notes every contact its object hears, as "<event>:<other object's name>".
class ContactLog final : public BehaviourOf<ContactLog>
{
public:
    // Points at a list owned by the test. It must be set before the first contact, because the
    // handlers use it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter2D(BoxCollider2D& other) override { log->push_back("enter:" + other.Object().Name()); }
    void OnTriggerExit2D(BoxCollider2D& other) override { log->push_back("exit:" + other.Object().Name()); }
};

class Physics2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
        Physics2D::Reset();
    }

    static GameObject* MakeBody(const char* name, Vec2 at, bool isTrigger, float gravityScale)
    {
        // Template state is read when the object wakes: set it up switched off, then switch it on.
        GameObject* o = GameObject::Create(name);
        o->SetActive(false);
        o->GetTransform().SetPosition({at.x, at.y, 7.f});
        o->AddComponent<Rigidbody2D>()->gravityScale = gravityScale;
        o->AddComponent<BoxCollider2D>()->isTrigger = isTrigger;
        o->SetActive(true);
        return o;
    }
};
} // namespace

TEST_F(Physics2DTest, BodiesMoveTheirObjectsAndKeepTheirDrawDepth)
{
    GameObject* stone = MakeBody("stone", {0.f, 10.f}, false, 1.f);
    RunSeconds(1.f); // 50 steps of free fall
    const Vec3 p = stone->GetTransform().Position();
    // Semi-implicit Euler over n steps: y = y0 - g h^2 n (n + 1) / 2.
    const float h = Time::FIXED_STEP_SECONDS;
    // With h = 0.02 the drop is 9.81 * 0.0004 * 50 * 51 / 2 = 5.003, so the stone ends near 4.997.
    // The continuous formula would give 5.095, which the tolerance rejects.
    EXPECT_NEAR(p.y, 10.f - 9.81f * h * h * 50.f * 51.f / 2.f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 7.f);

    // Moving the object by its transform teleports the body before the next step.
    stone->GetComponent<Rigidbody2D>()->SetGravityScale(0.f);
    stone->GetComponent<Rigidbody2D>()->SetVelocity({0.f, 0.f});
    stone->GetTransform().SetPosition({3.f, 3.f, 7.f});
    RunSeconds(0.1f);
    EXPECT_NEAR(stone->GetTransform().Position().x, 3.f, 1e-5f);
    EXPECT_NEAR(stone->GetTransform().Position().y, 3.f, 1e-5f);
}

TEST_F(Physics2DTest, TriggerContactsReachTheBehavioursOfBothObjects)
{
    std::vector<std::string> unitLog, arrowLog;
    GameObject* unit = MakeBody("unit", {0.f, 0.f}, false, 0.f);
    unit->AddComponent<ContactLog>()->log = &unitLog;
    GameObject* arrow = MakeBody("arrow", {-3.f, 0.f}, true, 0.f);
    arrow->AddComponent<ContactLog>()->log = &arrowLog;
    // At 10 units a second the arrow travels from -3 to 7. The boxes are 1 unit wide and overlap
    // from about 0.2 s to 0.4 s, so both enter and exit fall within the run.
    arrow->GetComponent<Rigidbody2D>()->SetVelocity({10.f, 0.f});

    RunSeconds(1.f);
    EXPECT_EQ(unitLog, (std::vector<std::string>{"enter:arrow", "exit:arrow"}));
    EXPECT_EQ(arrowLog, (std::vector<std::string>{"enter:unit", "exit:unit"}));
    EXPECT_NEAR(unit->GetTransform().Position().x, 0.f, 1e-6f) << "a trigger pushes nothing";
}

TEST_F(Physics2DTest, PooledProjectileIsSilentWhileInactiveAndHitsAgainWhenReused)
{
    std::vector<std::string> unitLog;
    GameObject* unit = MakeBody("unit", {0.f, 0.f}, false, 0.f);
    unit->AddComponent<ContactLog>()->log = &unitLog;

    GameObject* prefab = GameObject::CreateTemplate("Spear");
    prefab->AddComponent<Rigidbody2D>()->gravityScale = 0.f;
    prefab->AddComponent<BoxCollider2D>()->isTrigger = true;
    ObjectPool pool(prefab, 2);
    // Both copies stand inside the unit, switched off: no contact may be reported.
    for (GameObject* copy : pool.Objects())
        copy->GetTransform().SetPosition({0.f, 0.f, 0.f});
    RunSeconds(0.2f);
    EXPECT_TRUE(unitLog.empty());

    // The copy is switched on where it already stands, inside the unit, so the contact must be
    // found without any movement.
    GameObject* spear = pool.Get();
    RunSeconds(0.1f);
    EXPECT_EQ(unitLog, (std::vector<std::string>{"enter:Spear"}));
    spear->SetActive(false);
    RunSeconds(0.1f);
    EXPECT_EQ(unitLog.back(), "exit:Spear");
    // Switching the spear off made it free for the pool again, and its reuse must report a fresh
    // enter.
    EXPECT_EQ(pool.Get(), spear);
    RunSeconds(0.1f);
    EXPECT_EQ(unitLog.back(), "enter:Spear");
}

TEST_F(Physics2DTest, ColliderWithoutABodyIsStaticAndReportsItsBounds)
{
    GameObject* edge = GameObject::Create("screenEdgeLeft");
    edge->GetTransform().SetPosition({-20.f, 0.f, 0.f});
    edge->GetTransform().SetLocalScale({2.f, 1.f, 1.f});
    auto* box = edge->AddComponent<BoxCollider2D>();
    const PhysicsBounds b = box->Bounds();
    // A box is 1 unit across before scaling, so a scale of 2 reaches 1 to each side of -20, while
    // the height stays at 0.5 each way.
    EXPECT_NEAR(b.min.x, -21.f, 1e-5f);
    EXPECT_NEAR(b.max.x, -19.f, 1e-5f);
    EXPECT_NEAR(b.max.y, 0.5f, 1e-5f);

    GameObject* falling = MakeBody("crate", {-20.f, 3.f}, false, 1.f);
    // The crate's half height of 0.5 on a top at 0.5 puts its centre at 1. Falling 2 units takes
    // about 0.64 s, which leaves time to settle.
    RunSeconds(3.f);
    EXPECT_NEAR(falling->GetTransform().Position().y, 1.f, 0.05f) << "rests on the static box";
}
