// The fixtures change their look as the battle goes, each built from the template the battle ships:
// the statue's banner by side, crowns by income level and sash by matching skins; the mine's heap
// as its gold runs down; the barricade's broken look below half health; stone chips where statues
// and barricades are hit.

#include "battle/AssetCache.h"
#include "battle/Barricade.h"
#include "battle/LiveBattleServices.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "TeamTestSupport.h"
#include "units/Mine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Type = UnitType;

/// The names of the active children of `object` among `names`, in the order given.
std::vector<std::string> Shown(const engine::GameObject& object, std::initializer_list<const char*> names)
{
    std::vector<std::string> shown;
    // A child that does not exist and a child that is switched off give the same result: both are
    // left out. A test that expects an empty list therefore also passes when a name is misspelt.
    // The order follows `names`, not the object's children, so expected lists can be written down
    // without knowing the template's layout.
    for (const char* name : names)
        if (const engine::GameObject* child = object.FindChild(name); child && child->IsActiveSelf())
            shown.emplace_back(name);
    return shown;
}

/// Fixtures from the game's own templates, on recording services.
class FixtureLooksTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        // Installed before the asset cache and any unit exists, so whatever they ask while being
        // made is answered by this fixture's services.
        SetBattleServices(&services);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        AssetCache::Init(false);
        // One wall serves every team a test starts; the teams get no screen edge.
        wall = engine::GameObject::Create("Wall");
    }
    void TearDown() override
    {
        // Teams hold pointers to the wall and their statues, so they go first, while those objects
        // and the services are still there.
        teams.clear();
        SetBattleServices(nullptr);
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// A statue from the shipped template, started on a team of `direction` (1 friendly, -1 enemy).
    MainStatue& StartStatue(int direction)
    {
        // The cast gives null unless the created unit really is a MainStatue. EXPECT is used
        // because ASSERT needs a function that returns void.
        auto* statue = dynamic_cast<MainStatue*>(Unit::CreateUnit(Type::STATUE));
        EXPECT_NE(statue, nullptr);
        statue->SetPosition({0.f, -3.5f, 0.f});
        statue->SetHealth(1000);
        // No Init call or frame follows: the tests read the statue's look as soon as this returns,
        // so it has to be settled while the team is constructed. Income level and skins must
        // therefore be set before StartStatue is called. The vector keeps the team alive until
        // TearDown.
        teams.push_back(std::make_unique<Team>(nullptr, wall, direction, statue, TeamVariables{}));
        return *statue;
    }

    TeamServices services;
    engine::GameObject* wall = nullptr;
    std::vector<std::unique_ptr<Team>> teams;
};
} // namespace

// ---- the statue

TEST_F(FixtureLooksTest, EachSideStatueFliesItsOwnBannerBehindTheBody)
{
    struct Case
    {
        int direction;
        const char* banner;
    };
    // The first statue is still standing when the second starts, at the same spot. This does not
    // disturb the check, since each lookup goes through one statue's own children.
    for (const Case c : {Case{1, "FriendlyBanner"}, Case{-1, "EnemyBanner"}})
    {
        SCOPED_TRACE(c.banner);
        MainStatue& statue = StartStatue(c.direction);
        EXPECT_EQ(Shown(statue.Object(), {"FriendlyBanner", "EnemyBanner"}), std::vector<std::string>{c.banner});
        const engine::GameObject* body = statue.Object().FindChild("Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(&statue.GetRenderer()->Object(), body) << "the body is the statue's picture";
        // A larger z lies further from the viewer, so the banner needs a greater z than the body.
        // The crown and sash tests use the opposite comparison.
        EXPECT_GT(statue.Object().FindChild(c.banner)->GetTransform().Position().z,
                  body->GetTransform().Position().z)
            << "the banner is drawn behind the body";
    }
}

TEST_F(FixtureLooksTest, TheCrownShownIsTheOneOfTheIncomeLevel)
{
    struct Case
    {
        int incomeLevel;
        std::vector<std::string> crowns;
    };
    // The crowns replace each other and do not add up: level 3 shows Crown3 alone. Level 0 shows
    // none.
    const Case cases[] = {{0, {}}, {1, {"Crown1"}}, {2, {"Crown2"}}, {3, {"Crown3"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.incomeLevel);
        // Has to be set before the statue starts, as the crown is chosen then. Each level gets a
        // fresh statue.
        services.upgradeLevels["statue_income"] = c.incomeLevel;
        MainStatue& statue = StartStatue(1);
        EXPECT_EQ(Shown(statue.Object(), {"Crown1", "Crown2", "Crown3"}), c.crowns);
        // Level 0 has no crown to compare, and crowns[0] on an empty vector would be undefined.
        if (!c.crowns.empty())
        {
            EXPECT_LT(statue.Object().FindChild(c.crowns[0])->GetTransform().Position().z,
                      statue.Object().FindChild("Body")->GetTransform().Position().z)
                << "the crown is drawn over the head";
        }
    }
}

TEST_F(FixtureLooksTest, FiveMatchingSkinsShowTheirSashOverTheBodyAndAnOddOneShowsNone)
{
    constexpr Type MAIN_KINDS[] = {Type::MINER, Type::ARCHER, Type::RURIDUZUZE, Type::ZOVUVAZI, Type::ZAVAZEZO};
    for (Type kind : MAIN_KINDS)
        services.skinTypes[static_cast<std::size_t>(kind)] = "frost";
    MainStatue& matching = StartStatue(1);
    // All five names are asked for, so a second sash showing beside the right one would fail the
    // test too.
    const std::initializer_list<const char*> sashes = {"SashGold", "SashFrost", "SashFlame", "SashShadow",
                                                        "SashRoyal"};
    EXPECT_EQ(Shown(matching.Object(), sashes), std::vector<std::string>{"SashFrost"});
    EXPECT_LT(matching.Object().FindChild("SashFrost")->GetTransform().Position().z,
              matching.Object().FindChild("Body")->GetTransform().Position().z)
        << "the sash is drawn across the chest, not behind the statue";

    // Four kinds still wear frost and one wears gold. Neither sash may show: a majority is not
    // enough. The first statue was dressed at its start, so a new one is needed to see the change.
    services.skinTypes[static_cast<std::size_t>(Type::ZAVAZEZO)] = "gold";
    MainStatue& mixed = StartStatue(1);
    EXPECT_TRUE(Shown(mixed.Object(), sashes).empty());
}

// ---- the barricade

TEST_F(FixtureLooksTest, TheBarricadeBreaksAtHalfHealthAndIsWholeAgainOnItsNextLife)
{
    auto* barricade = dynamic_cast<Barricade*>(Unit::CreateUnit(Type::BARRICADE));
    ASSERT_NE(barricade, nullptr);
    barricade->SetPosition({0.f, -3.5f, 0.f});
    barricade->Init(nullptr);
    // Damage is given as a share of this value, so the test holds whatever health the template
    // sets.
    const float maxHealth = barricade->maxHealth;
    // Frames run before each look is read, so the test does not depend on whether Damage and Init
    // swap the pictures themselves or a later update does.
    RunSeconds(0.05f);
    EXPECT_EQ(Shown(barricade->Object(), {"Intact", "Damaged"}), std::vector<std::string>{"Intact"});

    // Of 100 health this takes 49 and leaves 51; the next blow takes 2 and leaves 49. Both stay
    // clear of exactly half, so float rounding cannot tip the result.
    barricade->Damage(maxHealth * 0.49f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    RunSeconds(0.05f);
    EXPECT_EQ(Shown(barricade->Object(), {"Intact", "Damaged"}), std::vector<std::string>{"Intact"})
        << "just above half its health it still stands whole";

    barricade->Damage(maxHealth * 0.02f, 1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
    RunSeconds(0.05f);
    EXPECT_TRUE(barricade->IsShowingDamage());
    EXPECT_EQ(Shown(barricade->Object(), {"Intact", "Damaged"}), std::vector<std::string>{"Damaged"});

    // A second Init on the same damaged object stands for its reuse from the pool. It must bring
    // back the whole look as well as start a new life.
    barricade->Init(nullptr);
    RunSeconds(0.05f);
    EXPECT_EQ(Shown(barricade->Object(), {"Intact", "Damaged"}), std::vector<std::string>{"Intact"});
}

// ---- the mine

TEST_F(FixtureLooksTest, TheMinesHeapStepsDownItsPicturesAsTheGoldRunsOut)
{
    engine::GameObject* prefab = engine::Templates::Load("Fixtures/Mine");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* object = engine::GameObject::Instantiate(*prefab);
    // The instance is an object of its own, so the loaded prefab is no longer needed.
    engine::GameObject::Destroy(prefab);
    object->SetActive(true);
    object->GetTransform().SetPosition({0.f, -3.f, 0.f});
    // The template may already carry a Mine; one is added only if it does not, so there are never
    // two on the object.
    Mine* mine = object->GetComponent<Mine>();
    if (!mine)
        mine = object->AddComponent<Mine>();
    // Set before the first frame because the mine sets itself up there. The heap scales expected
    // below are shares of this 1000.
    mine->gold = 1000;
    RunSeconds(0.05f); // the mine sets itself up on its first frame
    ASSERT_TRUE(mine->isSetUp);
    const engine::GameObject* heap = object->FindChild("Gold");
    ASSERT_NE(heap, nullptr);

    // The takes add up: 1000 - 249 = 751, then 750, 500, 251, 250 and 10. The pairs 751/750 and
    // 251/250 sit on either side of a change of picture, and 500 already belongs to the lower one.
    // Taking 0 first checks the full heap.
    struct Step
    {
        int take;
        int goldLeft;
        const char* shown;
    };
    // The quarters fall exactly: 750 left is no longer "more than three quarters".
    const Step steps[] = {{0, 1000, "Heap1"}, {249, 751, "Heap1"}, {1, 750, "Heap2"}, {250, 500, "Heap3"},
                          {249, 251, "Heap3"}, {1, 250, "Heap4"}, {240, 10, "Heap4"}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.goldLeft);
        // No frame runs between the strike and the checks, so picture and scale have to change
        // within ExtractGold.
        mine->ExtractGold(s.take);
        EXPECT_EQ(mine->gold, s.goldLeft);
        EXPECT_EQ(Shown(*heap, {"Heap1", "Heap2", "Heap3", "Heap4"}), std::vector<std::string>{s.shown});
        // The picture changes in steps but the scale follows the gold evenly: 751 left gives
        // 0.751, though Heap1 is still shown.
        EXPECT_NEAR(heap->GetTransform().LocalScale().x, static_cast<float>(s.goldLeft) / 1000.f, 1e-5f);
    }
    // 25 are asked for and 10 are there, so 10 is returned. A caller must credit the returned
    // amount, not the one it asked for.
    EXPECT_EQ(mine->ExtractGold(25), 10) << "the last strike takes what is left";
    EXPECT_FALSE(object->IsActiveSelf()) << "an empty mine is hidden";
}

// ---- drawing among the figures

TEST_F(FixtureLooksTest, FixturesSortAmongTheFiguresByDepthAlone)
{
    // A figure's picture and a fixture's share one sorting order, so that z (= y) alone decides who is
    // in front: a fixed order above the figures' would draw every statue, heap and stake over them.
    Unit* figure = Unit::CreateUnit(Type::RURIDUZUZE);
    ASSERT_NE(figure, nullptr);
    figure->Init(nullptr);
    ASSERT_NE(figure->GetRenderer(), nullptr);
    const int figureOrder = figure->GetRenderer()->orderInLayer;

    MainStatue& statue = StartStatue(1);
    auto* barricade = dynamic_cast<Barricade*>(Unit::CreateUnit(Type::BARRICADE));
    ASSERT_NE(barricade, nullptr);
    barricade->Init(nullptr);
    engine::GameObject* prefab = engine::Templates::Load("Fixtures/Mine");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* mine = engine::GameObject::Instantiate(*prefab);
    engine::GameObject::Destroy(prefab);
    mine->SetActive(true);
    if (!mine->GetComponent<Mine>())
        mine->AddComponent<Mine>(); // as the battle driver places a mine
    // The mine finishes its setup on its first frame, so its drawables are collected after that.
    RunSeconds(0.05f);

    const engine::GameObject* fixtures[] = {&statue.Object(), &barricade->Object(), mine};
    for (const engine::GameObject* fixture : fixtures)
    {
        std::vector<engine::Drawable*> drawables;
        fixture->GetComponentsInChildren<engine::Drawable>(drawables, true);
        for (const engine::Drawable* drawable : drawables)
        {
            // Parts on other layers are passed over and may carry any order. EXPECT lets the loop
            // go on, so one run names every part that breaks the rule.
            if (drawable->sortingLayer == engine::SortingLayers::STAGE)
            {
                EXPECT_EQ(drawable->orderInLayer, figureOrder) << fixture->Name() << "/" << drawable->Object().Name();
            }
        }
    }
}

// ---- stone chips

TEST_F(FixtureLooksTest, BlowsOnStoneThrowChipsFromTheBattlesStoneEmitter)
{
    // This test needs the live services to throw chips, so they replace the fixture's recorder
    // until the end of the test.
    LiveBattleServices live;
    SetBattleServices(&live);
    engine::GameObject* stones = AssetCache::GetEffect("StoneChips");
    ASSERT_NE(stones, nullptr);
    stones->AddComponent<StoneParticleSystem>();
    // Adding the component is enough to make it the shared instance; no frame has to run first.
    ASSERT_NE(StoneParticleSystem::instance, nullptr);
    const engine::ParticleEmitter* emitter = stones->GetComponent<engine::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);

    MainStatue& statue = StartStatue(-1);
    Unit* attacker = Unit::CreateUnit(Type::RURIDUZUZE);
    ASSERT_NE(attacker, nullptr);
    attacker->SetPosition({-1.f, -3.5f, 0.f});
    statue.Damage(10.f, 1.f, attacker, false, false, Unit::DAMAGE_TYPE::NORMAL);
    // A blow may throw one chip or two, so the test accepts a range. The count is read straight
    // after the blow, before a frame could age the chips.
    EXPECT_GE(emitter->ParticleCount(), 1);
    EXPECT_LE(emitter->ParticleCount(), 2);
    // The attacker stands at x = -1 and the statue at 0, so the tolerance clearly tells the two
    // apart.
    EXPECT_NEAR(stones->GetTransform().Position().x, statue.Position().x, 1e-4f) << "the chips fly from the statue";

    // Put back in its pool, the emitter is no longer the battle's: blows throw nothing.
    stones->SetActive(false);
    EXPECT_EQ(StoneParticleSystem::instance, nullptr);
    EXPECT_FALSE(live.HasStoneParticleSystem());
    // `live` is a local and ends with this function, while TearDown still clears the teams with
    // services installed. The fixture's own must be back by then.
    SetBattleServices(&services);
}
