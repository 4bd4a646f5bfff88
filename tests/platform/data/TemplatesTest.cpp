/*
 * Loads object templates, first from fixture files and then from JSON trees built in memory, and
 * checks both outcomes. A good template becomes a tree that an ObjectPool can copy, behaviours
 * included; a bad one yields a null pointer and a message that names the file and field.
 * Templates::Load reports through the log, which the fixture captures, while Templates::FromJson
 * fills a vector of errors passed by the caller. The behaviours have to be registered and the data
 * folder set before the first load.
 */
#include "platform/data/Templates.h"

#include "EngineFixture.h"
#include "LogCapture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
class TemplatesTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/templates");
    }
    // The data folder is static state, so it is put back here; otherwise the next test in this
    // process would go on reading the template fixtures.
    void TearDown() override
    {
        Assets::SetDataFolder("");
        EngineTest::TearDown();
        Physics2D::Reset();
    }

    LogCapture log;
};
} // namespace

TEST_F(TemplatesTest, TemplateFileBecomesACopyableTreeWithItsBehaviours)
{
    GameObject* blood = Templates::Load("Effects/Blood");
    ASSERT_NE(blood, nullptr);
    EXPECT_TRUE(blood->IsTemplate());
    EXPECT_EQ(blood->Name(), "Blood") << "the file name is the default name";

    // The pool is built from the template, so the checks that follow look at a copy and show that
    // tag, position, children and collider all came across.
    ObjectPool pool(blood, 2);
    GameObject* copy = pool.Get();
    EXPECT_EQ(copy->Tag(), "Effect");
    EXPECT_FLOAT_EQ(copy->GetTransform().Position().y, 0.5f);
    ASSERT_EQ(copy->Children().size(), 1u);
    auto* drops = copy->Children()[0]->GetComponent<BoxCollider2D>();
    ASSERT_NE(drops, nullptr);
    EXPECT_TRUE(drops->isTrigger);
    EXPECT_NEAR(drops->Bounds().Size().x, 0.1f, 1e-5f) << "size is scaled by the child's scale";
    // The clock must run past the wait written in the fixture file for the copy to have switched
    // itself off.
    RunSeconds(0.7f);
    EXPECT_FALSE(copy->IsActiveSelf()) << "SetInActiveAfterTime put it back";
}

TEST_F(TemplatesTest, BrokenTemplatesAreRefusedWithFilePositionAndField)
{
    struct Case
    {
        const char* path;
        const char* message;
        const char* alsoLogged; // a warning that comes with the error
    };
    const Case cases[] = {
        {"Effects/UnknownBehaviour",
         "Effects/UnknownBehaviour.json:3:15: field 'behaviours[0].type': unknown behaviour type "
         "'SetInActiveAfterTim'",
         ""},
        {"Effects/MissingWait", "field 'behaviours[0].secondsToWait'", "secondToWait"},
        {"Effects/Nowhere", "Effects/Nowhere.json", ""},
        {"Effects/WideMask", "field 'behaviours[0].maskBits': expected a 16-bit mask from 0 to 65535", ""},
    };
    for (const Case& c : cases)
    {
        // Without this, a message left by an earlier case could satisfy the checks of this one.
        log.Clear();
        EXPECT_EQ(Templates::Load(c.path), nullptr) << c.path;
        EXPECT_TRUE(log.Has(c.message)) << c.path << " did not log: " << c.message;
        EXPECT_TRUE(log.Has(c.alsoLogged)) << c.path << " did not log: " << c.alsoLogged;
    }
}

TEST_F(TemplatesTest, ATemplateBeyondItsObjectOrBehaviourLimitIsRefusedWithTheLimitNamed)
{
    // All the behaviours go on the root and the children are empty objects, so the tree holds
    // children + 1 objects.
    const auto build = [](int children, int behaviours)
    {
        Json root = Json::Object();
        Json list = Json::Array();
        for (int i = 0; i < behaviours; ++i)
        {
            Json behaviour = Json::Object();
            behaviour.Set("type", "SetInActiveAfterTime");
            behaviour.Set("secondsToWait", 1.f);
            list.Push(std::move(behaviour));
        }
        root.Set("behaviours", std::move(list));
        Json kids = Json::Array();
        for (int i = 0; i < children; ++i)
            kids.Push(Json::Object());
        root.Set("children", std::move(kids));
        return root;
    };
    struct Case
    {
        int children, behaviours;
        const char* message; // empty: the template loads
    };
    // Both limits are tested at the edge: 4095 children plus the root make 4096 objects and load,
    // while 4096 children make 4097 and are refused. Likewise 64 behaviours pass and 65 do not.
    const Case cases[] = {
        {Templates::MAX_OBJECTS - 1, Templates::MAX_BEHAVIOURS_PER_OBJECT, ""},
        {Templates::MAX_OBJECTS, 1, "the template has more than 4096 objects (the limit for one template)"},
        {1, Templates::MAX_BEHAVIOURS_PER_OBJECT + 1, "field 'behaviours': 65 behaviours on one object; the limit is 64"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::vector<std::string> errors;
        GameObject* made = Templates::FromJson(build(c.children, c.behaviours), "Big.json", "Big", &errors);
        if (std::string(c.message).empty())
        {
            ASSERT_NE(made, nullptr) << (errors.empty() ? "" : errors.front());
            // Frees the tree of 4096 objects before the next case builds another of about that
            // size.
            GameObject::Destroy(made);
            continue;
        }
        EXPECT_EQ(made, nullptr);
        // This has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.message), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find("Big.json"), std::string::npos) << errors.front();
    }
}
