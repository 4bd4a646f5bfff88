// The battlefield's fixtures (assets/Fixtures) and pooled effects (assets/Effects): each loads cleanly,
// carries the children the battle code switches on and off, goes back to its pool in time when it
// plays once, stays out when the code owns its life, and plays without allocating once warm.

#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/ui/UiLayout.h"

#include "battle/Unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace
{
/// Every template in a folder of the data folder, as load paths ("Effects/Blood"), sorted.
std::vector<std::string> TemplatesIn(const char* folder)
{
    // Gets its result from one flat pass over the folder: subfolders are not entered, files
    // without a ".json" extension are skipped, and the stem drops the extension, so "Blood.json"
    // in "Effects" becomes "Effects/Blood". A folder that does not exist throws from the iterator
    // instead of giving an empty list.
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TORVANE_ASSETS_DIR) / folder))
        if (entry.path().extension() == ".json")
            paths.push_back(std::string(folder) + "/" + entry.path().stem().string());
    // Directory iteration has no defined order. Sorting makes the tests load templates and report
    // failures in the same order on every machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A drawing target that puts nothing on screen and stores nothing, so a frame can be drawn without
// a window and without the canvas itself adding allocations to the count. The size, scale and
// space queries return fixed values.
struct NullCanvas final : Canvas
{
    void SetSpace(DrawSpace) override {}
    DrawSpace Space() const override { return DrawSpace::WORLD; }
    void SetCamera(const Camera*) override {}
    float UiScale() const override { return 1.f; }
    int TargetWidthPx() const override { return 1; }
    int TargetHeightPx() const override { return 1; }
    void SetClip(Vec2, Vec2) override {}
    void ClearClip() override {}
    void DrawStroke(Vec2, Vec2, float, Color) override { ++calls; }
    void DrawPolyline(std::span<const Vec2>, float, Color, bool) override { ++calls; }
    void FillDisc(Vec2, float, Color) override { ++calls; }
    void DrawRing(Vec2, float, float, Color) override { ++calls; }
    void FillPolygon(std::span<const Vec2>, Color) override { ++calls; }
    void FillRect(Vec2, Vec2, Color) override { ++calls; }
    void FillRoundedRect(Vec2, Vec2, float, Color) override { ++calls; }
    void FillGradientRect(Vec2, Vec2, Color, Color, GradientDirection) override { ++calls; }
    // Text is not counted in `calls`, so a count above zero proves that shapes were drawn, not
    // just labels.
    void DrawText(std::string_view, Vec2, const TextStyle&) override {}
    Vec2 MeasureText(std::string_view, const TextStyle&) override { return {}; }
    int calls = 0;
};

// Runs each test against the real data folder with the behaviours registered and the log captured.
// Templates are loaded only in the test bodies, after SetUp has done all of this.
class ArtAssetsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RegisterPlatformBehaviours();
        RegisterSceneryBehaviours();
        RegisterFigureBehaviours();
        RegisterUiBehaviours();
        RegisterBattleBehaviours(); // the floating "Resist" of BlockTick is the battle's HealthTick
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SetLogQuiet(true);
        // The lambda captures nothing and reaches the list through `ctx`, which is the address of
        // `problems`. The text arrives as a view, so it is copied into a string that outlives the
        // call.
        SetLogSink(
            [](LogLevel level, std::string_view text, void* ctx)
            {
                if (level != LogLevel::INFO)
                    static_cast<std::vector<std::string>*>(ctx)->emplace_back(text);
            },
            &problems);
    }
    void TearDown() override
    {
        // The sink is detached before anything else is undone, because it holds a pointer into
        // this fixture and must not be called once the fixture is gone.
        SetLogSink(nullptr, nullptr);
        SetLogQuiet(false);
        Assets::SetDataFolder("");
        EngineTest::TearDown();
    }

    /// The template at `path`; fails the test (and returns null) when it does not load.
    static GameObject* Prefab(const std::string& path)
    {
        GameObject* prefab = Templates::Load(path);
        // An expectation, not an assertion, so the test carries on with its other templates.
        // Callers therefore have to check the result for null before they use it.
        EXPECT_NE(prefab, nullptr) << path;
        return prefab;
    }

    /// The object at a '/'-separated path of child names under `root`, or null.
    static GameObject* Find(GameObject& root, std::string_view path)
    {
        // Walks down one name per turn. For "Gold/Heap2" the first turn finds "Gold" and leaves
        // "Heap2"; the second finds no slash, takes the whole rest as the name and leaves an empty
        // path, which ends the loop. An empty path gives `root` itself.
        GameObject* at = &root;
        while (at && !path.empty())
        {
            const std::size_t slash = path.find('/');
            // A missing child makes `at` null, which stops the walk, so a path broken at any level
            // gives null.
            at = at->FindChild(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        return at;
    }

    /// The area the object's own ShapeRenderer covers now (0 when it draws nothing).
    static float DrawnArea(GameObject& object)
    {
        WorldRect b{};
        auto* r = object.GetComponent<ShapeRenderer>();
        if (!r || !r->GetWorldBounds(b))
            return 0.f;
        // This is the area of the bounding box, not of the painted shape. It serves to compare
        // sizes, and a picture with a gap in it counts in full.
        return (b.max.x - b.min.x) * (b.max.y - b.min.y);
    }

    // Filled by the sink during every test, but read only by the test that loads everything, which
    // empties it before each template.
    std::vector<std::string> problems; // warnings and errors logged
};

// Effects that play once and put themselves back with SetInActiveAfterTime.
const char* const SELF_RETURNING_EFFECTS[] = {
    "Blood",      "BlockTick",  "SnowFlake", "GoldIncome", "GoldIncomeSash", "UnitSelect",
    "UnitSelectLarge", "GroundSlam", "MineSpark", "GoldDropOff", "ArrowImpact",
};

// Objects whose life the battle code owns: taken once and kept (the markers, the shared stone emitter,
// the falling statue that holds the loser's statue to the end of the battle).
const char* const CODE_OWNED[] = {"Effects/Star", "Effects/EnemyStar", "Effects/StoneChips", "Fixtures/StatueDeath"};
} // namespace

TEST_F(ArtAssetsTest, EveryFixtureAndEffectLoadsWithoutErrorsOrWarnings)
{
    for (const char* folder : {"Fixtures", "Effects"})
    {
        const std::vector<std::string> paths = TemplatesIn(folder);
        // Without this check an empty folder would let the test pass without having loaded
        // anything.
        EXPECT_FALSE(paths.empty()) << folder;
        for (const std::string& path : paths)
        {
            // Emptied for each template, so that a message is reported under the path that caused
            // it.
            problems.clear();
            GameObject* prefab = Templates::Load(path);
            EXPECT_NE(prefab, nullptr) << path;
            // A copy is made as well, so that warnings raised by instantiating are caught along
            // with those raised by loading.
            if (prefab)
                GameObject::Instantiate(*prefab);
            for (const std::string& problem : problems)
                ADD_FAILURE() << path << ": " << problem;
        }
    }
}

TEST_F(ArtAssetsTest, EffectsAreNamedAsTheBattleAsksForThem)
{
    // The cache keys effects by object name, which is what the battle code asks for, spaces included.
    struct Case
    {
        const char* path;
        const char* name;
    };
    // The path and the object's name are separate things: "Effects/MineSpark" must be named "Mine
    // Spark" and "Effects/GoldDropOff" must be named "Gold Drop Off". Renaming either object to
    // match its file would fail here.
    const Case cases[] = {
        {"Effects/Blood", "Blood"},           {"Effects/BlockTick", "BlockTick"},
        {"Effects/SnowFlake", "SnowFlake"},   {"Effects/GoldIncome", "GoldIncome"},
        {"Effects/GoldIncomeSash", "GoldIncomeSash"}, {"Effects/UnitSelect", "UnitSelect"},
        {"Effects/UnitSelectLarge", "UnitSelectLarge"}, {"Effects/GroundSlam", "GroundSlam"},
        {"Effects/MineSpark", "Mine Spark"},  {"Effects/GoldDropOff", "Gold Drop Off"},
        {"Effects/ArrowFlame", "ArrowFlame"}, {"Effects/ArrowImpact", "ArrowImpact"},
        {"Effects/StoneChips", "StoneChips"}, {"Effects/Star", "Star"},
        {"Effects/EnemyStar", "EnemyStar"},   {"Fixtures/StatueDeath", "StatueDeath"},
        {"Fixtures/Statue", "Statue"},        {"Fixtures/MainStatue", "MainStatue"},
        {"Fixtures/Wall", "Wall"},            {"Fixtures/Mine", "Mine"},
        {"Fixtures/Barricade", "Barricade"},
    };
    for (const Case& c : cases)
    {
        GameObject* prefab = Prefab(c.path);
        if (prefab)
        {
            EXPECT_EQ(prefab->Name(), c.name) << c.path;
        }
    }
}

TEST_F(ArtAssetsTest, FixturesHaveTheChildrenCodeSwitchesInTheirStartingState)
{
    // `isActive` is the child's own flag, whatever its parent's state: "Damaged/Back" is expected
    // on although "Damaged" is off, so switching the parent alone reveals both halves.
    // `hasPicture` is false for objects that carry no ShapeRenderer of their own, such as "Gold"
    // and "Intact", which group the pictures below them.
    struct Case
    {
        const char* path;
        const char* child;
        bool isActive;
        bool hasPicture;
    };
    const Case cases[] = {
        {"Fixtures/Statue", "Body", true, true},
        {"Fixtures/Statue", "FriendlyBanner", true, true},
        {"Fixtures/Statue", "EnemyBanner", false, true},
        {"Fixtures/MainStatue", "Body", true, true},
        {"Fixtures/MainStatue", "FriendlyBanner", true, true},
        {"Fixtures/MainStatue", "EnemyBanner", false, true},
        {"Fixtures/MainStatue", "Crown1", false, true},
        {"Fixtures/MainStatue", "Crown2", false, true},
        {"Fixtures/MainStatue", "Crown3", false, true},
        {"Fixtures/MainStatue", "SashGold", false, true},
        {"Fixtures/MainStatue", "SashFrost", false, true},
        {"Fixtures/MainStatue", "SashFlame", false, true},
        {"Fixtures/MainStatue", "SashShadow", false, true},
        {"Fixtures/MainStatue", "SashRoyal", false, true},
        {"Fixtures/Wall", "PalisadeBack", true, true},
        {"Fixtures/Wall", "PalisadeMiddle", true, true},
        {"Fixtures/Wall", "PalisadeFront", true, true},
        {"Fixtures/Wall", "GoldDropOff", true, true},
        {"Fixtures/Mine", "Rocks", true, true},
        {"Fixtures/Mine", "Gold", true, false},
        {"Fixtures/Mine", "Gold/Heap1", true, true},
        {"Fixtures/Mine", "Gold/Heap2", false, true},
        {"Fixtures/Mine", "Gold/Heap3", false, true},
        {"Fixtures/Mine", "Gold/Heap4", false, true},
        {"Fixtures/Barricade", "Intact", true, false},
        {"Fixtures/Barricade", "Intact/Back", true, true},
        {"Fixtures/Barricade", "Intact/Front", true, true},
        {"Fixtures/Barricade", "Damaged", false, false},
        {"Fixtures/Barricade", "Damaged/Back", true, true},
        {"Fixtures/Barricade", "Damaged/Front", true, true},
        {"Fixtures/StatueDeath", "statueParent", true, false},
        {"Fixtures/StatueDeath", "Dust", true, false},
    };
    for (const Case& c : cases)
    {
        GameObject* prefab = Prefab(c.path);
        if (!prefab)
            continue;
        GameObject* copy = GameObject::Instantiate(*prefab);
        GameObject* child = Find(*copy, c.child);
        // Asserted because the next lines dereference the child. The first missing child ends the
        // whole test, so later rows are not checked in that run.
        ASSERT_NE(child, nullptr) << c.path << " has no " << c.child;
        EXPECT_EQ(child->IsActiveSelf(), c.isActive) << c.path << " " << c.child;
        EXPECT_EQ(child->GetComponent<ShapeRenderer>() != nullptr, c.hasPicture) << c.path << " " << c.child;
    }
}

TEST_F(ArtAssetsTest, FallingStatueHasADustBurstAndNothingThatWouldHideTheStatueItHolds)
{
    GameObject* prefab = Prefab("Fixtures/StatueDeath");
    ASSERT_NE(prefab, nullptr);
    GameObject* copy = GameObject::Instantiate(*prefab);
    auto* dust = Find(*copy, "Dust")->GetComponent<ParticleEmitter>();
    ASSERT_NE(dust, nullptr);
    // The two samples fall at about 0.05 s and 1.15 s after the copy is made. The first needs just
    // one particle and the second more than 20, so a lone opening puff that has faded by then does
    // not pass.
    RunSeconds(0.05f);
    EXPECT_GT(dust->ParticleCount(), 0) << "the dust starts as the statue starts to fall";
    RunSeconds(1.1f);
    EXPECT_GT(dust->ParticleCount(), 20) << "a second, larger cloud as it lands";
    // The statue hangs under statueParent: a timer on the effect would take the statue away with it.
    EXPECT_EQ(copy->GetComponent<SetInActiveAfterTime>(), nullptr);
    // The holder has to start empty, because the battle hangs the loser's own statue there.
    EXPECT_EQ(Find(*copy, "statueParent")->Children().size(), 0u);
}

TEST_F(ArtAssetsTest, MineHeapStagesShrinkFromFullToNearlyEmpty)
{
    GameObject* prefab = Prefab("Fixtures/Mine");
    ASSERT_NE(prefab, nullptr);
    GameObject* mine = GameObject::Instantiate(*prefab);
    GameObject* gold = mine->FindChild("Gold");
    ASSERT_NE(gold, nullptr);
    float previous = 0.f;
    for (int stage = 1; stage <= 4; ++stage)
    {
        GameObject* heap = gold->FindChild("Heap" + std::to_string(stage));
        ASSERT_NE(heap, nullptr) << stage;
        // Stages 2 to 4 start switched off, so each heap is switched on before it is measured.
        // Earlier stages stay on, which does not matter because only the heap's own renderer is
        // measured.
        heap->SetActive(true);
        const float area = DrawnArea(*heap);
        EXPECT_GT(area, 0.f) << "Heap" << stage;
        // The first stage has nothing before it to compare with, and `previous` is still 0 then,
        // so the comparison starts at stage 2.
        if (stage > 1)
        {
            EXPECT_LT(area, previous) << "Heap" << stage << " is not smaller than the stage before";
        }
        previous = area;
    }
    // Scaling the heap's parent (as the mine does while gold is taken) shrinks the heap toward its foot.
    GameObject* heap = gold->FindChild("Heap1");
    WorldRect full{};
    ASSERT_TRUE(heap->GetComponent<ShapeRenderer>()->GetWorldBounds(full));
    // Scaling works about the origin of "Gold", so the foot stays put only if it lies near that
    // height. At half scale it moves by half its distance from the origin, so the tolerance of 0.1
    // allows a foot up to about 0.2 away.
    gold->GetTransform().SetLocalScale({0.5f, 0.5f, 1.f});
    WorldRect half{};
    ASSERT_TRUE(heap->GetComponent<ShapeRenderer>()->GetWorldBounds(half));
    EXPECT_LT(half.max.y - half.min.y, full.max.y - full.min.y);
    EXPECT_NEAR(half.min.y, full.min.y, 0.1f) << "the heap should stay on the ground as it shrinks";
}

TEST_F(ArtAssetsTest, CrownsGrowGrander)
{
    GameObject* prefab = Prefab("Fixtures/MainStatue");
    ASSERT_NE(prefab, nullptr);
    GameObject* statue = GameObject::Instantiate(*prefab);
    // Starting from 0 makes the first crown prove that it draws something, and each later one that
    // it covers more than the one before.
    float previous = 0.f;
    for (const char* name : {"Crown1", "Crown2", "Crown3"})
    {
        GameObject* crown = statue->FindChild(name);
        ASSERT_NE(crown, nullptr);
        crown->SetActive(true);
        const float area = DrawnArea(*crown);
        EXPECT_GT(area, previous) << name;
        previous = area;
    }
}

TEST_F(ArtAssetsTest, SelfReturningEffectsGoBackToTheirPoolWithinTwoSecondsAndPlayAgain)
{
    for (const char* name : SELF_RETURNING_EFFECTS)
    {
        GameObject* prefab = Prefab(std::string("Effects/") + name);
        if (!prefab)
            continue;
        // The timer is read from the template, so its range is checked before any copy plays. The
        // upper limit of 1.2 s also keeps the wait well inside the two seconds allowed below.
        const auto* timer = prefab->GetComponent<SetInActiveAfterTime>();
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_GE(timer->secondsToWait, 0.3f) << name << " is gone before it reads";
        EXPECT_LE(timer->secondsToWait, 1.2f) << name << " lingers";
        // With a single copy in the pool, the second life has to reuse the object from the first.
        // That shows the effect restarts properly, and an effect that never came back would force
        // the pool to grow.
        ObjectPool pool(prefab, 1);
        for (int life = 0; life < 2; ++life)
        {
            GameObject* effect = pool.Get();
            std::vector<ParticleEmitter*> emitters;
            effect->GetComponentsInChildren<ParticleEmitter>(emitters);
            RunSeconds(0.05f);
            // The particles are summed over all emitters, so one that starts late may still be
            // empty as long as another already shows something.
            int living = 0;
            for (ParticleEmitter* e : emitters)
                living += e->ParticleCount();
            EXPECT_GT(living, 0) << name << " shows nothing in life " << life;
            int frames = 0;
            // The frame limit, two seconds' worth of frames, keeps an effect that never switches
            // itself off from hanging the test. The check after the loop then reports it.
            while (effect->IsActiveSelf() && frames < static_cast<int>(2.f / FRAME_SECONDS))
            {
                FrameLoop::RunFrames(1);
                ++frames;
            }
            EXPECT_FALSE(effect->IsActiveSelf()) << name << " did not go back to its pool";
            // A particle still alive when the copy is put away would reappear where it was at the next take.
            for (ParticleEmitter* e : emitters)
                EXPECT_EQ(e->ParticleCount(), 0) << name << " " << e->Object().Name() << " was put away mid-flight";
        }
        EXPECT_EQ(pool.Objects().size(), 1u) << name << ": the pool had to grow";
    }
}

TEST_F(ArtAssetsTest, PooledEffectsBurstWhereTheCodeMovesThemAfterTakingThem)
{
    // The battle takes a copy (which starts it playing) and then moves it into place in the same frame;
    // nothing may be born where the copy was put away.
    const Vec2 place{20.f, -3.5f};
    std::vector<std::string> paths{"Fixtures/StatueDeath"};
    for (const char* name : SELF_RETURNING_EFFECTS)
        paths.push_back(std::string("Effects/") + name);
    for (const std::string& name : paths)
    {
        GameObject* prefab = Prefab(name);
        if (!prefab)
            continue;
        ObjectPool pool(prefab, 1);
        // Taking the copy comes before moving it, and no frame runs in between. This order is the
        // point of the test: an emitter that bursts at once on activation would leave particles at
        // the old spot.
        GameObject* effect = pool.Get();
        effect->GetTransform().SetPosition({place.x, place.y, place.y});
        RunSeconds(0.1f);
        std::vector<ParticleEmitter*> emitters;
        effect->GetComponentsInChildren<ParticleEmitter>(emitters);
        for (ParticleEmitter* e : emitters)
        {
            // An emitter that reports no bounds has nothing to place, so it is passed over.
            WorldRect b{};
            if (!e->GetWorldBounds(b))
                continue;
            // With the place at (20, -3.5), the particles must lie between x 17 and 23 and above y
            // -6.5. One particle left far behind stretches the box and fails. Height has no upper
            // limit here.
            EXPECT_GT(b.min.x, place.x - 3.f) << name << " " << e->Object().Name();
            EXPECT_LT(b.max.x, place.x + 3.f) << name << " " << e->Object().Name();
            EXPECT_GT(b.min.y, place.y - 3.f) << name << " " << e->Object().Name();
        }
    }
}

TEST_F(ArtAssetsTest, ArrowFlameBurnsUntilTheCodeStartsItsTimerThenGoesBack)
{
    GameObject* prefab = Prefab("Effects/ArrowFlame");
    ASSERT_NE(prefab, nullptr);
    ObjectPool pool(prefab, 1);
    GameObject* flame = pool.Get();
    // Longer than the 1.2 s allowed to effects that time themselves, so a flame that started its
    // own timer on being taken would be gone by now.
    RunSeconds(2.5f);
    ASSERT_TRUE(flame->IsActiveSelf()) << "the flame rides the arrow as long as it flies";
    auto* fire = flame->GetComponent<ParticleEmitter>();
    auto* smoke = flame->FindChild("Smoke")->GetComponent<ParticleEmitter>();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(fire->IsEmitting());
    EXPECT_TRUE(smoke->IsEmitting());
    // the arrow lands: emission off, the timer starts
    fire->Stop();
    smoke->Stop();
    // Emission is stopped before the timer starts, so the flame and smoke already in the air can
    // die out while the object is still active.
    flame->GetComponent<SetInActiveAfterTimeOnDemand>()->StartTimer();
    RunSeconds(2.f);
    EXPECT_FALSE(flame->IsActiveSelf());
}

TEST_F(ArtAssetsTest, CodeOwnedObjectsStayOutUntilTheCodePutsThemAway)
{
    for (const char* path : CODE_OWNED)
    {
        GameObject* prefab = Prefab(path);
        if (!prefab)
            continue;
        ObjectPool pool(prefab, 1);
        GameObject* object = pool.Get();
        // Well past the longest self-return time of 1.2 s, so a timer added to one of these
        // objects by mistake would show.
        RunSeconds(3.f);
        EXPECT_TRUE(object->IsActiveSelf()) << path;
    }
}

TEST_F(ArtAssetsTest, StoneChipsEmitWhereTheEmitterIsMovedToAndLiveOutTheirFall)
{
    GameObject* prefab = Prefab("Effects/StoneChips");
    ASSERT_NE(prefab, nullptr);
    GameObject* chips = GameObject::Instantiate(*prefab);
    auto* emitter = chips->GetComponent<ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    RunSeconds(0.1f);
    EXPECT_EQ(emitter->ParticleCount(), 0) << "chips fly only when a blow lands";
    // A barricade falling: 50 bursts of up to 2 chips at points along it, all in the air at once.
    for (int i = 0; i < 50; ++i)
    {
        chips->GetTransform().SetPosition({static_cast<float>(i) * 0.02f, -3.5f, -1.f});
        // No frame runs between the bursts, so no chip can die and make room: the emitter must
        // hold all 100 at once. The return value is the number really born, and a full emitter
        // would give less than 2.
        EXPECT_EQ(emitter->Emit(2), 2) << "burst " << i << " found the emitter full";
    }
    // The emitter moves from x 0 to x 0.98 during the bursts. Chips that keep their birthplace
    // leave the left edge near 0; chips carried along with the emitter would all sit near 0.98 and
    // fail the limit of 0.2.
    WorldRect spread{};
    ASSERT_TRUE(emitter->GetWorldBounds(spread));
    EXPECT_LT(spread.min.x, 0.2f) << "early chips followed the emitter instead of staying where they were born";
    RunSeconds(1.5f);
    EXPECT_EQ(emitter->ParticleCount(), 0);
}

TEST_F(ArtAssetsTest, SelectionStarsBobAboveThePointTheCodePutsThemAt)
{
    for (const char* path : {"Effects/Star", "Effects/EnemyStar"})
    {
        GameObject* prefab = Prefab(path);
        if (!prefab)
            continue;
        GameObject* star = GameObject::Instantiate(*prefab);
        star->GetTransform().SetPosition({3.f, -1.f, -3.f});
        // The root stays where the code puts it and only this child moves, so the bobbing never
        // disturbs the position set from outside.
        GameObject* bob = star->FindChild("Bob");
        ASSERT_NE(bob, nullptr) << path;
        float lowest = 1e9f;
        float highest = -1e9f;
        for (int frame = 0; frame < 60; ++frame)
        {
            FrameLoop::RunFrames(1);
            const float y = bob->GetTransform().Position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            EXPECT_NEAR(bob->GetTransform().Position().x, 3.f, 1e-4f) << path;
        }
        // The placed height is the bottom of the movement, not its middle. With the star put at y
        // -1, the top of the bob must fall roughly between -0.92 and -0.7. The 60 frames sampled
        // have to include a lowest point.
        EXPECT_NEAR(lowest, -1.f, 0.02f) << path;
        EXPECT_GT(highest - lowest, 0.08f) << path << " does not bob";
        EXPECT_LT(highest - lowest, 0.3f) << path << " bobs too far from its unit";
    }
}

TEST_F(ArtAssetsTest, FixturesAndEffectsAllocateNothingPerFrameOnceWarm)
{
    // Two copies of each template, and a round takes only one of each, so a pool has no reason to
    // grow.
    std::vector<std::unique_ptr<ObjectPool>> pools;
    for (const char* folder : {"Fixtures", "Effects"})
        for (const std::string& path : TemplatesIn(folder))
            if (GameObject* prefab = Prefab(path))
                pools.push_back(std::make_unique<ObjectPool>(prefab, 2));
    Camera camera;
    camera.SetScreenSizePx(1920, 1080);
    camera.SetOrthographicSize(5.f);
    NullCanvas canvas;

    // One pass takes every pooled copy out, twice over, as a busy battle does; the first pass warms up.
    const auto playEverything = [&]
    {
        for (int round = 0; round < 2; ++round)
        {
            for (auto& pool : pools)
            {
                GameObject* object = pool->Get();
                object->GetTransform().SetPosition({static_cast<float>(round), -3.5f, -3.5f});
            }
            for (int frame = 0; frame < 90; ++frame)
            {
                FrameLoop::RunFrames(1);
                // Drawing is part of each frame here, so allocations made while rendering are
                // counted as well as those made while updating.
                DrawSystem::DrawAll(canvas, &camera);
            }
            // code-owned objects are put away by their code; do it here so the next round takes them again
            for (auto& pool : pools)
                for (GameObject* object : pool->Objects())
                    object->SetActive(false);
        }
    };
    playEverything();
    // Shows that the warm-up really drew shapes. Otherwise a count of zero allocations could
    // simply mean that nothing was visible.
    ASSERT_GT(canvas.calls, 0);
    for (auto& pool : pools)
        EXPECT_EQ(pool->Objects().size(), 2u) << pool->Prefab()->Name() << ": the pool had to grow";

    // Counting starts after the warm-up and its checks, so buffers that grow on first use and the
    // test framework's own work stay out of the count. The second pass repeats the first exactly,
    // so any allocation left is one that recurs in play.
    alloc_counter::Start();
    playEverything();
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}
