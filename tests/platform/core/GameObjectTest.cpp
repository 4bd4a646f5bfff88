/*
 * Builds small object trees, runs frames over them and compares what the behaviours were told, and
 * in which order, with exact lists. Recorder components write to one journal shared by the whole
 * file, which the fixture empties before each test; labels tell the writers apart. The other tests
 * cover transforms, tag search, destruction and scene changes. Destroyed objects and scene loads
 * asked for during a frame are dealt with at a frame's end, so those tests run one frame before
 * they look.
 */
#include "platform/core/GameObject.h"

#include "EngineFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{
std::vector<std::string> journal;

/// Writes every notification it receives to the journal as "<label>.<notification>".
class Recorder final : public BehaviourOf<Recorder>
{
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    std::string label;

private:
    void Note(const char* what) { journal.push_back(label + "." + what); }
};

class GameObjectTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        journal.clear();
    }
};
} // namespace

TEST_F(GameObjectTest, NotificationsComeInTheDocumentedOrder)
{
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    // Switched off before the recorders are added, so that Awake waits for the first activation
    // and comes after both objects are complete.
    parent->SetActive(false);
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(journal.empty()) << "nothing is notified while inactive";

    parent->SetActive(true);
    FrameLoop::RunFrame(0.f); // 1/60 s: no physics step yet
    FrameLoop::RunFrame(0.f); // 2/60 s > 0.02 s: one physics step
    // The tree is switched off before it is destroyed, so OnDisable is sent once, for the switch,
    // and the removal at the frame's end sends only OnDestroy.
    parent->SetActive(false);
    GameObject::Destroy(parent);
    FrameLoop::RunFrame(0.f);

    const std::vector<std::string> expected = {
        "p.Awake",       "p.OnEnable",    "c.Awake",      "c.OnEnable",   // parent before child
        "p.Start",       "c.Start",                                       // before the first frame
        "p.Update",      "c.Update",      "p.LateUpdate", "c.LateUpdate", // frame 1
        "p.FixedUpdate", "c.FixedUpdate",                                 // frame 2: physics first
        "p.Update",      "c.Update",      "p.LateUpdate", "c.LateUpdate",
        "p.OnDisable",   "c.OnDisable", // hidden
        "p.OnDestroy",   "c.OnDestroy", // removed at frame end
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(World::ObjectCount(), 0u);
}

/// In its Update, switches other objects on and off (the pass is already running).
class Switcher final : public BehaviourOf<Switcher>
{
public:
    std::vector<GameObject*> toEnable;
    std::vector<GameObject*> toDisable;
    void Update() override
    {
        journal.push_back("s.Update");
        for (GameObject* o : toDisable)
            o->SetActive(false);
        for (GameObject* o : toEnable)
            o->SetActive(true);
        // Emptied so that the switches happen in one frame only and the next frame shows their
        // lasting effect.
        toEnable.clear();
        toDisable.clear();
    }
};

TEST_F(GameObjectTest, BehavioursSwitchedDuringAPassAreCalledAsTheirPlaceInCreationOrderSays)
{
    // a and b come before the switcher, c and d after it; all have started.
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>("a");
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Recorder>("b");
    auto* switcher = GameObject::Create("switch")->AddComponent<Switcher>();
    GameObject* c = GameObject::Create("c");
    c->AddComponent<Recorder>("c");
    GameObject* d = GameObject::Create("d");
    d->AddComponent<Recorder>("d");
    FrameLoop::RunFrame(0.f);
    a->SetActive(false);
    c->SetActive(false);
    // Runs one frame and keeps only its Update and LateUpdate entries. The dot in the suffix
    // matters: "c.FixedUpdate" does not end with ".Update", so a physics step that falls into the
    // frame leaves no trace. Clearing first drops the entries of earlier switches.
    const auto frameUpdates = []
    {
        journal.clear();
        FrameLoop::RunFrame(0.f);
        std::vector<std::string> calls;
        for (const std::string& entry : journal)
            if (entry.ends_with(".Update") || entry.ends_with(".LateUpdate"))
                calls.push_back(entry);
        return calls;
    };

    // In its Update the switcher turns a back on (its turn has passed: it waits for the next pass)
    // and c (still to come: called in this pass), and b off (already called) and d (skipped).
    switcher->toEnable = {a, c};
    switcher->toDisable = {b, d};
    // b has run before the switcher turns it off, so it shows up under Update but not under
    // LateUpdate. a is the reverse: too late for Update, yet on in time for the LateUpdate pass,
    // which starts after the Update pass is over.
    EXPECT_EQ(frameUpdates(), (std::vector<std::string>{"b.Update", "s.Update", "c.Update", "a.LateUpdate",
                                                        "c.LateUpdate"}));
    EXPECT_EQ(frameUpdates(), (std::vector<std::string>{"a.Update", "s.Update", "c.Update", "a.LateUpdate",
                                                        "c.LateUpdate"}));
}

TEST_F(GameObjectTest, InstantiatedCopyAwakesWithItsWholeTreeAndTemplatesNeverRun)
{
    GameObject* prefab = GameObject::CreateTemplate("Blood");
    prefab->SetTag("Effect");
    prefab->AddComponent<Recorder>("t");
    // Made under a template, the part is as inert as its parent: its recorder writes nothing in
    // the three frames below.
    GameObject* part = GameObject::Create("part", prefab);
    part->AddComponent<Recorder>("tp");
    part->GetTransform().SetLocalPosition({1.f, 2.f, 3.f});
    FrameLoop::RunFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(GameObject::FindWithTag("Effect"), nullptr);

    GameObject* copy = GameObject::Instantiate(*prefab);
    ASSERT_NE(copy, prefab);
    EXPECT_EQ(GameObject::FindWithTag("Effect"), copy);
    ASSERT_EQ(copy->Children().size(), 1u);
    EXPECT_EQ(copy->Children()[0]->GetTransform().LocalPosition(), Vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(copy->GetComponent<Recorder>()->label, "t");
    EXPECT_NE(copy->GetComponent<Recorder>(), prefab->GetComponent<Recorder>());
    // No frame has run since Instantiate, so Awake and OnEnable were sent from within it; Start is
    // still to come.
    EXPECT_EQ(journal, (std::vector<std::string>{"t.Awake", "t.OnEnable", "tp.Awake", "tp.OnEnable"}));
}

TEST_F(GameObjectTest, WorldTransformComposesParentScaleRotationAndOffset)
{
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10.f, 0.f, 5.f});
    parent->GetTransform().SetLocalRotationDegrees(90.f);
    parent->GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    GameObject* child = GameObject::Create("child", parent);
    child->GetTransform().SetLocalPosition({1.f, 0.f, 1.f});

    // Scale, then rotation, then offset: (1, 0, 1) becomes (2, 0, 1), a quarter turn makes it (0,
    // 2, 1), and adding (10, 0, 5) gives (10, 2, 6).
    const Vec3 world = child->GetTransform().Position();
    EXPECT_NEAR(world.x, 10.f, 1e-5f);
    EXPECT_NEAR(world.y, 2.f, 1e-5f);
    EXPECT_NEAR(world.z, 6.f, 1e-5f);

    // Takes a world position, so the local one has to be worked out backwards through the parent;
    // reading it again shows that both directions agree.
    child->GetTransform().SetPosition({0.f, 0.f, 0.f});
    const Vec3 back = child->GetTransform().Position();
    EXPECT_NEAR(back.x, 0.f, 1e-5f);
    EXPECT_NEAR(back.y, 0.f, 1e-5f);

    // Re-parenting keeps the world position unless asked otherwise.
    child->SetParent(nullptr);
    EXPECT_NEAR(child->GetTransform().Position().x, 0.f, 1e-5f);
}

TEST_F(GameObjectTest, FindByTagSeesOnlyActiveObjectsInCreationOrder)
{
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c", b);
    for (GameObject* o : {a, b, c})
        o->SetTag("Unit");
    b->SetActive(false); // hides b and its child c
    std::vector<GameObject*> found;
    GameObject::FindAllWithTag("Unit", found);
    EXPECT_EQ(found, (std::vector<GameObject*>{a}));
    a->SetActive(false);
    b->SetActive(true);
    EXPECT_EQ(GameObject::FindWithTag("Unit"), b);
}

TEST_F(GameObjectTest, DestroyInsideOnDestroyIsFlushedInTheSameFrame)
{
    struct Chain final : BehaviourOf<Chain>
    {
        GameObject* next = nullptr;
        // Runs while the flush of destroyed objects is under way, so the flush has to go on until
        // no new object is added; one pass over a fixed list would leave second for another frame.
        void OnDestroy() override { GameObject::Destroy(next); }
    };
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    first->AddComponent<Chain>()->next = second;
    GameObject::Destroy(first);
    FrameLoop::RunFrame(0.f);
    EXPECT_EQ(World::ObjectCount(), 0u);
}

namespace
{
// Scene builders: each leaves one object by which a test can tell that its scene was loaded.
void BuildMenu()
{
    GameObject::Create("MenuThing");
}
void BuildGame()
{
    GameObject::Create("GameThing");
}
} // namespace

TEST_F(GameObjectTest, LoadingASceneKeepsOnlyObjectsMarkedToSurvive)
{
    SceneManager::Register("Menu", &BuildMenu);
    SceneManager::Register("Game", &BuildGame);
    // Outside a frame the load is carried out at once, which is why MenuThing can be found without
    // running one.
    ASSERT_TRUE(SceneManager::Load("Menu"));
    GameObject* music = GameObject::Create("Music");
    GameObject::KeepAcrossScenes(music);
    ASSERT_NE(GameObject::Find("MenuThing"), nullptr);

    // Asked for inside a frame, the load waits for the end of that frame.
    struct Loader final : BehaviourOf<Loader>
    {
        // The load removes the loader's own object, so this asks only once.
        void Update() override { SceneManager::Load("Game"); }
    };
    GameObject::Create("loader")->AddComponent<Loader>();
    FrameLoop::RunFrame(0.f);

    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
    EXPECT_EQ(GameObject::Find("MenuThing"), nullptr);
    EXPECT_EQ(GameObject::Find("loader"), nullptr);
    EXPECT_EQ(GameObject::Find("Music"), music);
    EXPECT_NE(GameObject::Find("GameThing"), nullptr);
    EXPECT_FALSE(SceneManager::Load("Nowhere"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
}

TEST_F(GameObjectTest, AsyncSceneLoadWaitsForActivation)
{
    SceneManager::Register("Game", &BuildGame);
    SceneLoad* load = SceneManager::LoadAsync("Game");
    ASSERT_NE(load, nullptr);
    // With activation held back, progress stops at 0.9 and the scene is not built through the five
    // frames; once it is allowed, the next frame finishes the load.
    load->allowSceneActivation = false;
    FrameLoop::RunFrames(5);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_EQ(GameObject::Find("GameThing"), nullptr);
    load->allowSceneActivation = true;
    FrameLoop::RunFrame(0.f);
    EXPECT_TRUE(load->isDone);
    EXPECT_NE(GameObject::Find("GameThing"), nullptr);
}
