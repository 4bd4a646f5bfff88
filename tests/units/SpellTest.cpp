/*
 * Casts the battle items on a small test field and checks what each does to the team that cast it.
 * Most tests place the units an item needs, call Spell::Cast, move game time on with RunSeconds,
 * and then read the team's activeItems, its units, the recorded sounds or the effect pools.
 * Spells, arrows and beams are pooled, so the tests judge whether one is in play by whether its
 * object is active. The last tests leave single casts behind: they ask the templates when an
 * opponent should cast, let a TeamAIController choose from its stock, and count allocations in a
 * long fight.
 */
#include "units/Spell.h"

#include "AllocationCounter.h"
#include "KindsTestSupport.h"
#include "battle/AssetCache.h"
#include "battle/Statue.h"
#include "battle/TeamAIController.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "units/Arrow.h"
#include "units/Spearman.h"

#include <gtest/gtest.h>

#include <cmath>

using Item = ShopData::Item;

// The nine battle items on the small field of the kinds' tests, with the game's own item templates:
// how long each runs and what it does to its team.

namespace
{

// Adds to the kinds' fixture a check that the spell prefabs are loaded, a way to place a statue
// and a count of the effect copies in play.
class SpellTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing prefab is
        // reported by its item's name here and not as a null spell later on.
        for (const auto& item : ShopData::ITEM_NAMES)
        {
            // The loot box is the one entry of the item list that is never cast: MayCast refuses
            // it, so no spell prefab is asked for.
            if (item.value != Item::BASIC_LOOT_BOX)
            {
                ASSERT_NE(AssetCache::GetSpellPrefab(item.value), nullptr) << item.name;
            }
        }
    }

    /// A statue for `team` at `x`, `healthBelowMax` short of its maximum.
    Statue* PlaceStatue(Team& team, float x, float healthBelowMax = 0.f)
    {
        // The statue is positioned and handed to the team before Init. Its health is lowered last,
        // because the shortfall is measured from maxHealth as it stands after Init.
        auto* statue = static_cast<Statue*>(Unit::CreateUnit(UnitType::STATUE));
        statue->SetPosition({x, MIDDLE_Y, 0.f});
        statue->SetHealth(2000);
        team.statue = statue;
        team.AddUnit(statue, false);
        statue->Init(&team);
        statue->health = statue->maxHealth - healthBelowMax;
        return statue;
    }
    /// An enemy that stands where it is put and never guards: a giant with health to spare.
    Unit* StandingTarget(float x)
    {
        Unit* unit = Spawn(UnitType::GIANT, Enemy(), x);
        unit->maxHealth = unit->health = 100000.f;
        unit->blockAnimations.clear();
        unit->ai->SetWaypoint({x, MIDDLE_Y});
        return unit;
    }
    static int ActiveCopies(std::string_view effect)
    {
        // An effect without a pool counts as zero copies, so a test can also ask about an effect
        // that has not been shown yet.
        const engine::ObjectPool* pool = AssetCache::GetEffectPool(effect);
        return pool ? static_cast<int>(pool->ActiveCount()) : 0;
    }
    static float Now() { return static_cast<float>(engine::Time::GameTime()); }
};

} // namespace

// ---- lifetime

TEST_F(SpellTest, EveryItemRunsForItsCooldownInItsTeamsMapThenGoesBackToItsPool)
{
    // Three of the items need a unit of their kind on the field and the turret works on a statue.
    // With all four in place, one loop can cast every item.
    Spawn(UnitType::MINER, Friendly(), -10.f);
    Spawn(UnitType::RURIDUZUZE, Friendly(), -9.f);
    Spawn(UnitType::ZOVUVAZI, Friendly(), -8.f);
    PlaceStatue(Friendly(), -17.f);
    for (const auto& entry : ShopData::ITEM_NAMES)
    {
        const Item item = entry.value;
        if (item == Item::BASIC_LOOT_BOX)
            continue;
        SCOPED_TRACE(entry.name);
        Spell* spell = Spell::Cast(item, Friendly());
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(Friendly().GetSpell(item), spell);
        EXPECT_TRUE(Friendly().IsSpellActive(item));
        EXPECT_FALSE(Enemy().IsSpellActive(item));
        // The counters are indexed by the item's enum value. Each item is cast once in this loop,
        // so each counter must read exactly 1.
        EXPECT_EQ(Friendly().itemsCast[static_cast<std::size_t>(item)], 1);
        EXPECT_FLOAT_EQ(spell->GetCooldownRatioRemaining(), 1.f);

        // Time moves in frames, so the half-way point is not hit exactly. The tolerance of 0.01 is
        // a share of the cooldown: 0.08 s for an item that runs 8 s.
        RunSeconds(spell->cooldown / 2.f);
        EXPECT_NEAR(spell->GetCooldownRatioRemaining(), 0.5f, 0.01f);
        EXPECT_TRUE(Friendly().IsSpellActive(item));

        // The extra 0.05 s carries the clock past the end of the cooldown. The spell can still be
        // read afterwards because its object is switched off and kept for reuse, not destroyed.
        RunSeconds(spell->cooldown / 2.f + 0.05f);
        EXPECT_FALSE(Friendly().IsSpellActive(item));
        EXPECT_FALSE(spell->Object().IsActiveSelf()) << "back in its pool";
        EXPECT_FLOAT_EQ(spell->GetCooldownRatioRemaining(), 0.f);
    }
}

TEST_F(SpellTest, CastingARunningItemAgainReplacesItAndKeepsItsEffect)
{
    Spawn(UnitType::RURIDUZUZE, Friendly(), -9.f);
    Spell* first = Spell::Cast(Item::RURIDUZUZE_RAGE, Friendly());
    // The second cast has to come while the first is still running, or there would be nothing to
    // replace.
    RunSeconds(5.f);
    Spell* second = Spell::Cast(Item::RURIDUZUZE_RAGE, Friendly());
    // The first copy is still out of its pool when the second is taken, so the two must be
    // different objects.
    ASSERT_NE(first, second);
    EXPECT_FALSE(first->Object().IsActiveSelf());
    EXPECT_EQ(Friendly().GetSpell(Item::RURIDUZUZE_RAGE), second);
    // Ending the first copy must not clear the flag that the second one relies on. That would
    // happen if the old spell switched its effect off after the new one had switched it on.
    EXPECT_TRUE(Friendly().activeItems.isRuriduzuzeRageActive);
    // The new copy starts a full cooldown of its own and does not take over what was left of the
    // first. Both casts count, hence the 2 below.
    EXPECT_FLOAT_EQ(second->GetCooldownRatioRemaining(), 1.f);
    EXPECT_EQ(Friendly().itemsCast[static_cast<std::size_t>(Item::RURIDUZUZE_RAGE)], 2);
}

TEST_F(SpellTest, ItemsThatBoostAKindNeedOneOnTheField)
{
    struct Case
    {
        Item item;
        UnitType kind;
    };
    // Each boost is paired with the kind of unit it needs.
    const Case cases[] = {{Item::MINER_GOLD_RUSH, UnitType::MINER},
                          {Item::RURIDUZUZE_RAGE, UnitType::RURIDUZUZE},
                          {Item::ZOVUVAZI_MADNESS, UnitType::ZOVUVAZI}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ShopData::ItemName(c.item));
        EXPECT_FALSE(Spell::MayCast(c.item, Friendly()));
        // Asked without a team, MayCast must agree with the answer for the friendly team, both
        // before and after the unit appears.
        EXPECT_FALSE(Spell::MayCast(c.item));
        Unit* unit = Spawn(c.kind, Friendly(), -10.f);
        EXPECT_TRUE(Spell::MayCast(c.item, Friendly()));
        EXPECT_TRUE(Spell::MayCast(c.item));
        EXPECT_FALSE(Spell::MayCast(c.item, Enemy()));
        // The unit leaves before the next case, so each item is first asked about on an empty
        // field.
        unit->RemoveWithoutKilling();
    }
    // The field is empty again by now, so these items are shown to need no unit at all.
    for (Item always : {Item::DUDIDARI_RAIN, Item::STATUE_TURRET, Item::SPAWN_ZEZAZ, Item::THE_ELITE})
        EXPECT_TRUE(Spell::MayCast(always, Friendly())) << ShopData::ItemName(always);
    EXPECT_FALSE(Spell::MayCast(Item::BASIC_LOOT_BOX, Friendly()));
}

// ---- what each item does

TEST_F(SpellTest, TheBoostsSetTheirTeamsFactorsWhileTheyRunAndOnlyThen)
{
    // The enemy is the caster here, which shows that the factors land on the team passed to Cast
    // and not on the player's team by default.
    Spawn(UnitType::MINER, Enemy(), 10.f);
    Spawn(UnitType::RURIDUZUZE, Enemy(), 9.f);
    Spell* rush = Spell::Cast(Item::MINER_GOLD_RUSH, Enemy());
    Spell* rage = Spell::Cast(Item::RURIDUZUZE_RAGE, Enemy());
    // This is a reference into the team, so the checks after the wait below read the current state
    // and not a copy from the time of the cast.
    const Team::ActiveItemEffects& effects = Enemy().activeItems;
    EXPECT_TRUE(effects.isMinerGoldRushActive);
    EXPECT_FLOAT_EQ(effects.miningSpeedIncrease, 1.f);
    EXPECT_FLOAT_EQ(effects.miningBagCapacityIncrease, 1.f);
    EXPECT_TRUE(effects.isRuriduzuzeRageActive);
    // The enemy's effects carry the 1.2 as well, although the swordsman tests expect just the
    // friendly side's blows to grow by it.
    EXPECT_FLOAT_EQ(effects.ruriduzuzeDamageIncrease, 1.2f);
    EXPECT_FLOAT_EQ(effects.ruriduzuzeAttackSpeedIncrease, 1.5f);
    EXPECT_FALSE(Friendly().activeItems.isMinerGoldRushActive);
    EXPECT_EQ(services.CountSound("MinerGoldRush"), 1);
    EXPECT_EQ(services.CountSound("Rage"), 1) << "one roar per swordsman";

    // The two items may run for different times, so the wait is for the longer one.
    RunSeconds(std::max(rush->cooldown, rage->cooldown) + 0.1f);
    EXPECT_FALSE(effects.isMinerGoldRushActive);
    EXPECT_FALSE(effects.isRuriduzuzeRageActive);
}

TEST_F(SpellTest, MadnessLetsEveryComputerZovuvaziThrowOnce)
{
    auto* first = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), -10.f);
    auto* second = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), -9.f);
    auto* elite = Spawn<Spearman>(UnitType::ZOVUVAZI_ELITE, Friendly(), -8.f);
    Spell::Cast(Item::ZOVUVAZI_MADNESS, Friendly());
    EXPECT_TRUE(Friendly().activeItems.isZovuvaziMadnessActive);
    // No time has passed since the cast, so the permission to throw must be given by the cast
    // itself and not by a later update.
    EXPECT_TRUE(static_cast<SpearmanAIController*>(first->ai)->canThrowASpear);
    EXPECT_TRUE(static_cast<SpearmanAIController*>(second->ai)->canThrowASpear);
    // The elite is a Spearman with the same kind of controller, so the spell has to tell the units
    // apart by their type and not by their class.
    EXPECT_FALSE(static_cast<SpearmanAIController*>(elite->ai)->canThrowASpear) << "only plain Zovuvazi";
    // Two units were given the throw, yet the sound is played once for the whole cast.
    EXPECT_EQ(services.CountSound("ZovuvaziMadness"), 1);
}

TEST_F(SpellTest, SummonsBuildTheirUnitsCountingPopulation)
{
    struct Case
    {
        Item item;
        std::vector<std::pair<UnitType, int>> built;
    };
    // What each summon must put on the field. The Elite is the one that brings two kinds, four of
    // each.
    const Case cases[] = {
        {Item::SPAWN_ZEZAZ, {{UnitType::ZEZAZ, 1}}},
        {Item::GOLDEN_ZOVUVAZI, {{UnitType::ZOVUVAZI_GOLD, 1}}},
        {Item::THE_ELITE, {{UnitType::ZOVUVAZI_ELITE, 4}, {UnitType::ARCHER_ELITE, 4}}},
        {Item::THE_ANCIENT_GIANT, {{UnitType::GIANT_LEADER, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ShopData::ItemName(c.item));
        const int populationBefore = Friendly().population;
        int expectedPopulation = 0;
        // The expected growth is the sum of count times population over the kinds. For The Elite
        // that is four times the elite Zovuvazi's population plus four times the elite archer's.
        for (const auto& [kind, count] : c.built)
            expectedPopulation += count * Unit::GetUnitData(kind)->population;
        Spell::Cast(c.item, Friendly());
        // The units are counted with no time run since the cast, so a summon must build all of
        // them at once.
        for (const auto& [kind, count] : c.built)
            EXPECT_EQ(Friendly().NumberOfUnitsOfType(kind), count) << UnitTypeName(kind);
        EXPECT_EQ(Friendly().population - populationBefore, expectedPopulation);
        // A removal changes the list being walked, so the inner loop stops after each one and the
        // while loop starts a new walk. Four units of a kind take four walks.
        for (const auto& [kind, count] : c.built)
            while (Friendly().NumberOfUnitsOfType(kind) > 0)
                for (Unit* unit : Friendly().units)
                    if (unit->type == kind)
                    {
                        unit->RemoveWithoutKilling();
                        break;
                    }
    }
}

TEST_F(SpellTest, TheArrowRainHoldsForItsFirstEighthThenFallsOnTheEnemyOnly)
{
    Spell* rain = Spell::Cast(Item::DUDIDARI_RAIN, Friendly());
    // The quiet part is 12 % of the cooldown. The first check is made 0.1 s before it ends, so
    // that the rounding of frames cannot let an arrow in.
    const float quiet = 0.12f * rain->cooldown;
    RunSeconds(quiet - 0.1f);
    EXPECT_EQ(ActiveCopies("VolleyArrow"), 0) << "nothing during the first 12 %";
    RunSeconds(3.f);
    ASSERT_GT(ActiveCopies("VolleyArrow"), 0);
    // The pool also holds copies that are not in flight, and these may carry values from an
    // earlier use, so inactive ones are skipped.
    for (engine::GameObject* object : AssetCache::GetEffectPool("VolleyArrow")->Objects())
        if (object->IsActiveSelf())
        {
            const Arrow* arrow = object->GetComponent<Arrow>();
            EXPECT_EQ(arrow->team, &Friendly());
            EXPECT_FLOAT_EQ(arrow->damage, 10.f);
            // Each arrow has its own launch height, which must stay between the lower and upper
            // edge of the battlefield.
            EXPECT_GE(arrow->launchY, GameUI::BATTLEFIELD_BOTTOM);
            EXPECT_LE(arrow->launchY, GameUI::BATTLEFIELD_TOP);
        }
    // One sound stands for the whole volley, however many arrows have fallen.
    EXPECT_EQ(services.CountSound("ArrowVolley"), 1);
}

TEST_F(SpellTest, TheOpponentsArrowsAndBeamsAreWeaker)
{
    Spell::Cast(Item::DUDIDARI_RAIN, Enemy());
    RunSeconds(4.f);
    // The loop below checks nothing when no arrow is active, so this must hold first or the test
    // would pass without having seen any damage value.
    ASSERT_GT(ActiveCopies("VolleyArrow"), 0);
    for (engine::GameObject* object : AssetCache::GetEffectPool("VolleyArrow")->Objects())
    {
        if (object->IsActiveSelf())
        {
            EXPECT_FLOAT_EQ(object->GetComponent<Arrow>()->damage, 6.f);
        }
    }
}

TEST_F(SpellTest, ATurretHealsItsStatueToTheMaximumAndBurnsTheNearestAttacker)
{
    struct Case
    {
        bool isOpponentCasting;
        float damagePerTick;
    };
    // The same scene is played for both sides, mirrored. The opponent's tick is 0.6 of the
    // player's: 6 against 10.
    for (const Case& c : {Case{false, 10.f}, Case{true, 6.f}})
    {
        SCOPED_TRACE(c.isOpponentCasting ? "opponent" : "player");
        Team& own = c.isOpponentCasting ? Enemy() : Friendly();
        Team& other = c.isOpponentCasting ? Friendly() : Enemy();
        const float statueX = c.isOpponentCasting ? 17.f : -17.f;
        Statue* statue = PlaceStatue(own, statueX, 500.f);
        // The target stands 5 in front of the statue: at -17 + 5 = -12 for the player and at 17 -
        // 5 = 12 for the opponent.
        Unit* target = Spawn(UnitType::GIANT, other, statueX + 5.f * static_cast<float>(own.direction));
        // With this much health the giant outlives the whole turret. Without block animations it
        // cannot guard, which could change the damage of a tick.
        target->maxHealth = target->health = 100000.f;
        target->blockAnimations.clear();
        RunSeconds(2.f); // the teams find their front units; the turret's clock starts at 0

        Spell* turret = Spell::Cast(Item::STATUE_TURRET, own);
        EXPECT_FLOAT_EQ(statue->health, statue->maxHealth) << "restored to the maximum, not beyond";
        engine::GameObject* tower = statue->Object().FindChild("Tower");
        ASSERT_NE(tower, nullptr);
        EXPECT_TRUE(tower->IsActiveSelf());

        // The first beam fires at once; its ticks are a tenth of its damage per second.
        const float before = target->health;
        RunSeconds(0.2f);
        EXPECT_EQ(ActiveCopies("LazerBeam"), 1);
        const float dealt = before - target->health;
        // This has to be checked apart from the remainder, since no damage at all would also leave
        // a remainder of 0.
        EXPECT_GT(dealt, 0.f);
        // The damage must be a whole number of ticks, whatever their count: 20 dealt in ticks of
        // 10 leaves 0, and so does 18 in ticks of 6.
        EXPECT_NEAR(std::fmod(dealt, c.damagePerTick), 0.f, 0.01f) << "dealt " << dealt;

        // The 0.2 s already run come on top of this wait, so the turret's time is certainly over.
        RunSeconds(turret->cooldown);
        EXPECT_FALSE(own.IsSpellActive(Item::STATUE_TURRET));
        EXPECT_FALSE(tower->IsActiveSelf()) << "the tower goes with the item";
        // The second round expects exactly one beam in the same pool, so the target is taken away
        // and the beams of this round must have gone out before it starts.
        target->RemoveWithoutKilling();
        RunSeconds(3.5f); // the last beam goes out
    }
}

TEST_F(SpellTest, ATurretWithNoEnemyInReachDoesNotFire)
{
    PlaceStatue(Friendly(), -17.f);
    // The giant stands at -5, 12 from the statue. The test above has a target at 5 from its
    // statue, which is in reach.
    Unit* far = Spawn(UnitType::GIANT, Enemy(), -17.f + 12.f);
    // A waypoint on its own spot keeps the giant from walking into the turret's reach during the
    // wait.
    far->ai->SetWaypoint({-5.f, MIDDLE_Y});
    Spell::Cast(Item::STATUE_TURRET, Friendly());
    RunSeconds(3.f);
    EXPECT_EQ(ActiveCopies("LazerBeam"), 0);
}

// ---- when an opponent casts

TEST_F(SpellTest, AnOpponentAsksTheTemplateWhetherTheMomentIsRight)
{
    // The templates are asked directly and nothing is cast, so the answers depend on just the two
    // teams' units, statue and stance.
    const Spell* rush = Spell::GetTemplate(Item::MINER_GOLD_RUSH);
    const Spell* turret = Spell::GetTemplate(Item::STATUE_TURRET);
    const Spell* rain = Spell::GetTemplate(Item::DUDIDARI_RAIN);
    const Spell* elite = Spell::GetTemplate(Item::THE_ELITE);
    ASSERT_TRUE(rush && turret && rain && elite);

    EXPECT_FALSE(rush->AiShouldCast(Enemy())) << "no miner";
    Spawn(UnitType::MINER, Enemy(), 12.f);
    // The miner is there now, so the stance is the one thing that can still hold the Gold Rush
    // back.
    Enemy().stance = Team::Stance::GARRISON;
    EXPECT_FALSE(rush->AiShouldCast(Enemy())) << "sheltering";
    Enemy().stance = Team::Stance::DEFEND;
    EXPECT_TRUE(rush->AiShouldCast(Enemy()));

    PlaceStatue(Enemy(), 17.f);
    Spawn(UnitType::RURIDUZUZE, Friendly(), 0.f);
    // No time runs in this test, so the average position has to be brought up to date by hand
    // before the rain and the turret read it.
    Friendly().UpdateAverageMilitaryUnitPosition();
    Friendly().stance = Team::Stance::ATTACK;
    EXPECT_TRUE(rain->AiShouldCast(Enemy())) << "the army 17 from the statue";
    EXPECT_FALSE(turret->AiShouldCast(Enemy())) << "not within 10 yet";
    // Nothing but the stance changes, which shows that the rain needs an attacking army and not
    // merely a near one.
    Friendly().stance = Team::Stance::DEFEND;
    EXPECT_FALSE(rain->AiShouldCast(Enemy())) << "not attacking";
    EXPECT_TRUE(elite->AiShouldCast(Enemy())) << "summons are always welcome";
}

// ---- the commander's casts

TEST_F(SpellTest, TheCommanderCastsItsItemsOneAtATimeInShopOrderWhenTheyCanWork)
{
    TeamAIController commander(Friendly());
    // Gold Rush and rain are in stock but cannot work yet, so the first call has to pass over them
    // without using them up.
    commander.itemStock[static_cast<std::size_t>(Item::MINER_GOLD_RUSH)] = 1;
    commander.itemStock[static_cast<std::size_t>(Item::SPAWN_ZEZAZ)] = 2;
    commander.itemStock[static_cast<std::size_t>(Item::DUDIDARI_RAIN)] = 1;

    // No miner for the Gold Rush, no army near the statue for the rain: the Zezaz comes first.
    ASSERT_EQ(commander.CastItems(), std::optional(Item::SPAWN_ZEZAZ));
    EXPECT_EQ(commander.CastItems(), std::nullopt) << "one cast every 5 s";
    Spawn(UnitType::MINER, Friendly(), -10.f);
    // The first Zezaz cast is 5 s old here and still running. The miner has made the Gold Rush
    // possible, so that is the next item.
    RunSeconds(TeamAIController::ITEM_CAST_INTERVAL_SECONDS);
    EXPECT_EQ(commander.CastItems(), std::optional(Item::MINER_GOLD_RUSH));
    RunSeconds(TeamAIController::ITEM_CAST_INTERVAL_SECONDS);
    // The Zezaz cast is over (8 s), so the second one goes; the Gold Rush is out of stock.
    EXPECT_EQ(commander.CastItems(), std::optional(Item::SPAWN_ZEZAZ));
    RunSeconds(TeamAIController::ITEM_CAST_INTERVAL_SECONDS);
    EXPECT_EQ(commander.CastItems(), std::nullopt) << "only the rain is left, and its moment has not come";
    EXPECT_EQ(Friendly().itemsCast[static_cast<std::size_t>(Item::SPAWN_ZEZAZ)], 2);
    // Being passed over costs nothing: the rain is still in stock after five calls.
    EXPECT_EQ(commander.itemStock[static_cast<std::size_t>(Item::DUDIDARI_RAIN)], 1);
}

TEST_F(SpellTest, AFightWithEveryLastingItemRunningOnBothSidesAllocatesNothingOnceWarm)
{
    // Recording is switched off so that the test's own notes on sounds do not count as allocations
    // of the game.
    services.isRecording = false;
    PlaceStatue(Friendly(), -17.f);
    PlaceStatue(Enemy(), 17.f);
    for (Team* team : {&Friendly(), &Enemy()})
    {
        // This is the sign of the team's own half. The miner, for example, stands at -13 for the
        // player and at 13 for the opponent.
        const float side = static_cast<float>(-team->direction);
        Spawn(UnitType::MINER, *team, 13.f * side);
        for (int i = 0; i < 3; ++i)
        {
            Spawn(UnitType::RURIDUZUZE, *team, (2.f + static_cast<float>(i)) * side);
            Spawn(UnitType::ZOVUVAZI, *team, (4.f + static_cast<float>(i)) * side);
        }
        team->stance = Team::Stance::ATTACK;
    }
    RunSeconds(2.f); // the turret's clock starts at 0
    // The four summons are left out, since every cast of one would add more units to the field.
    const Item lasting[] = {Item::MINER_GOLD_RUSH, Item::RURIDUZUZE_RAGE, Item::DUDIDARI_RAIN, Item::ZOVUVAZI_MADNESS,
                            Item::STATUE_TURRET};
    // A failed ASSERT leaves just this lambda, and the test itself goes on.
    auto castAll = [&]
    {
        for (Team* team : {&Friendly(), &Enemy()})
            for (Item item : lasting)
                ASSERT_NE(Spell::Cast(item, *team), nullptr);
    };
    // One whole round fills the pools: the rain's arrows lie 6 s where they fell, so its pool grows
    // until the first arrows go back to it.
    castAll();
    RunSeconds(Spell::GetTemplate(Item::DUDIDARI_RAIN)->cooldown + 1.f);
    castAll(); // a fresh round for the measured window, from copies that have been out before
    // Measuring starts 8 s into the second round, when its first arrows have had time to fall.
    RunSeconds(8.f);
    alloc_counter::Start();
    RunSeconds(2.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // All five items must still be running 10 s after the cast, or the measured window would not
    // have covered them.
    for (Item item : lasting)
        EXPECT_TRUE(Friendly().IsSpellActive(item)) << ShopData::ItemName(item);
}
