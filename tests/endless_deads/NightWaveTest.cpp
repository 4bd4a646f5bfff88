/*
 * Tests the director that turns a night's index into a wave of the dead: how high the rating is,
 * which kinds may be drawn, how many units the rating buys and how much stronger they become. The
 * tests call the director's methods directly and never play a night. Draws are random, so several
 * tests repeat them and check bounds that must hold each time. The kinds already met live in
 * EndlessDeadsData, outside the director, so they are reset before a test and committed between
 * simulated nights. Nights count from 0, so index 1 is the second night.
 */
#include "EngineFixture.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
/// The night director of the shipped level, off the battlefield: its wave table read from the level
/// file, an empty run in an in-memory store.
class NightWaveTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        store.Open(":memory:");
        // EndlessDeadsData reads its saved values through this pointer, so the in-memory store is
        // in place before the run is reset.
        engine::PreferenceStore::instance = &store;
        EndlessDeadsData::ResetToProgramStart();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        const engine::JsonResult document = engine::Assets::LoadJson("Levels/Zaruduz Urizu/EndlessDeads");
        // A fatal failure here leaves SetUp at once and gtest skips the test body, so no test goes
        // on with a null director.
        ASSERT_TRUE(document.error.empty()) << document.error;
        engine::JsonReader reader(document.value, "EndlessDeads.json");
        director = engine::GameObject::Create("Night")->AddComponent<EndlessDeads>();
        director->ReadKindFields(reader);
        ASSERT_FALSE(reader.HasErrors());
    }
    void TearDown() override
    {
        // The store is a member of the fixture and dies after TearDown, so the global pointer must
        // let go of it first.
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
        EngineTest::TearDown();
    }

    static int Count(const std::vector<UnitType>& wave, UnitType kind)
    {
        return static_cast<int>(std::count(wave.begin(), wave.end(), kind));
    }
    static std::set<UnitType> Kinds(const std::vector<UnitType>& wave) { return {wave.begin(), wave.end()}; }
    // Gives 0 for a kind without a row. Tests that divide a rating by this value need the row to
    // exist.
    int ValueOf(UnitType kind) const
    {
        for (const EndlessDeads::WaveUnit& row : director->waveUnits)
            if (row.unitType == kind)
                return row.value;
        return 0;
    }

    engine::PreferenceStore store;
    EndlessDeads* director = nullptr;
};
} // namespace

TEST_F(NightWaveTest, TheRatingGrowsFromFiftyToTwoHundredFiftyByNightFifteen)
{
    struct Case
    {
        int night;
        int low, high;
    };
    // Where low equals high the draw has no spread left: from night 15 on each rating must be
    // exactly 250, and night 40 shows that it stops growing there.
    for (const Case c : {Case{0, 50, 80}, Case{1, 65, 95}, Case{2, 103, 136}, Case{8, 171, 204},
                         Case{15, 250, 250}, Case{40, 250, 250}})
    {
        // The start values lie outside the expected ranges, so the first draw replaces both.
        int lowest = 1000, highest = 0;
        for (int i = 0; i < 400; ++i)
        {
            const int rating = EndlessDeads::GetWaveRating(c.night);
            lowest = std::min(lowest, rating);
            highest = std::max(highest, rating);
        }
        EXPECT_GE(lowest, c.low) << "night " << c.night;
        EXPECT_LE(highest, c.high) << "night " << c.night;
        EXPECT_LE(highest - lowest, c.high - c.low) << "night " << c.night;
    }
}

TEST_F(NightWaveTest, EveryKindTheNightsCanAskForHasARowOfTheWaveTable)
{
    for (UnitType kind : EndlessDeads::SIX_KINDS)
        EXPECT_GT(ValueOf(kind), 0) << UnitTypeName(kind);
}

TEST_F(NightWaveTest, TheFirstNightIsPlainZombiesOnly)
{
    for (int i = 0; i < 20; ++i)
    {
        const std::vector<UnitType> wave = director->StandardWave(70, 0);
        EXPECT_EQ(Kinds(wave), std::set<UnitType>{UnitType::ZOMBIE});
        // Integer division: a remainder too small for another zombie stays unspent. Were the row's
        // value 20, a rating of 70 would buy 3.
        EXPECT_EQ(Count(wave, UnitType::ZOMBIE), 70 / ValueOf(UnitType::ZOMBIE));
    }
}

TEST_F(NightWaveTest, TheSecondNightBringsOneKindNotYetMetAndAFewPlainZombies)
{
    const std::set<UnitType> three(EndlessDeads::THREE_KINDS.begin(), EndlessDeads::THREE_KINDS.end());
    std::set<UnitType> met;
    // Three rounds can cover the three kinds only if each round brings one that is still unseen.
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<UnitType> wave = director->StandardWave(80, 1);
        // The night's kinds join the seen list when the night ends.
        EXPECT_FALSE(EndlessDeadsData::nightUnitsSeen.empty());
        // Without the commit the next round would still take this kind for unseen and could draw
        // it again.
        EndlessDeadsData::CommitNight();
        std::set<UnitType> kinds = Kinds(wave);
        // ceil(80 x 0.1) plain zombies on top of the new kind's share
        ASSERT_GE(Count(wave, UnitType::ZOMBIE), 8);
        // Plain zombies come in any case, so they are taken out to leave the drawn kind. Nothing
        // left means that the draw itself was the plain zombie.
        kinds.erase(UnitType::ZOMBIE);
        ASSERT_LE(kinds.size(), 1u);
        if (!kinds.empty())
        {
            EXPECT_TRUE(three.contains(*kinds.begin()));
            EXPECT_FALSE(met.contains(*kinds.begin()))
                << "a kind met already came back while others were new";
            met.insert(*kinds.begin());
        }
        else
            met.insert(UnitType::ZOMBIE);
    }
    for (UnitType kind : three)
        EXPECT_TRUE(EndlessDeadsData::HasSeenUnit(kind)) << UnitTypeName(kind);
    // Once all three are met, any of them may come.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(EndlessDeads::PickUnseen(EndlessDeads::THREE_KINDS).size(), 1u);
}

TEST_F(NightWaveTest, EachNightDrawsFromItsOwnKinds)
{
    struct Case
    {
        int night;
        std::set<UnitType> allowed;
        std::set<UnitType> always; // in every wave of that night
    };
    const std::set<UnitType> six(EndlessDeads::SIX_KINDS.begin(), EndlessDeads::SIX_KINDS.end());
    std::set<UnitType> sixAndZad = six;
    sixAndZad.insert(UnitType::ZOMBIE_ZAD);
    std::set<UnitType> everything(EndlessDeads::EIGHT_KINDS.begin(), EndlessDeads::EIGHT_KINDS.end());
    everything.insert(UnitType::ZOMBIE_ZAD);
    std::set<UnitType> sixLeadersAndZad = sixAndZad;
    sixLeadersAndZad.insert(EndlessDeads::LEADERS.begin(), EndlessDeads::LEADERS.end());
    // An empty last set demands nothing; only index 9 insists on a kind, the Zad. The rating is
    // 250 for all rows, so the night index alone decides the kinds.
    const Case cases[] = {
        {3, {EndlessDeads::FOUR_KINDS.begin(), EndlessDeads::FOUR_KINDS.end()}, {}},
        {5, {EndlessDeads::FIVE_KINDS.begin(), EndlessDeads::FIVE_KINDS.end()}, {}},
        {9, sixAndZad, {UnitType::ZOMBIE_ZAD}},
        {10, sixAndZad, {}},
        {11, sixLeadersAndZad, {}},
        {17, everything, {}},
        {25, everything, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "night " << c.night);
        // Gathered over all 25 waves of a night: the check after the loop passes as soon as one of
        // them held a leader of either sort.
        bool hasLeader = false;
        for (int i = 0; i < 25; ++i)
        {
            const std::vector<UnitType> wave = director->StandardWave(250, c.night);
            for (UnitType kind : Kinds(wave))
                EXPECT_TRUE(c.allowed.contains(kind)) << UnitTypeName(kind);
            for (UnitType kind : c.always)
                EXPECT_GE(Count(wave, kind), 1) << UnitTypeName(kind);
            hasLeader = hasLeader ||
                        Count(wave, UnitType::ZOMBIE_LEADER) + Count(wave, UnitType::ZOMBIE_TANK_LEADER) > 0;
        }
        if (c.night == 11)
        {
            EXPECT_TRUE(hasLeader) << "the eleventh night always brings a leader";
        }
    }
}

TEST_F(NightWaveTest, LeadersAndTheZadComeFirstAndOnTopOfTheRating)
{
    const UnitType types[] = {UnitType::ZOMBIE, UnitType::ZOMBIE_ZAD, UnitType::ZOMBIE_LEADER};
    for (int i = 0; i < 60; ++i)
    {
        const std::vector<UnitType> wave = director->BuildWave(100, types, false);
        const int leaders = Count(wave, UnitType::ZOMBIE_LEADER);
        const int zads = Count(wave, UnitType::ZOMBIE_ZAD);
        EXPECT_GE(leaders, 1);
        EXPECT_LE(leaders, 3);
        EXPECT_GE(zads, 1);
        EXPECT_LE(zads, 2);
        // the specials first, then the plain zombies sharing the whole rating
        EXPECT_TRUE(std::all_of(wave.begin(), wave.begin() + leaders + zads,
                                [](UnitType k) { return k != UnitType::ZOMBIE; }));
        // Had the leaders and the Zad taken a share of the 100, fewer plain zombies would be left
        // than the full rating buys.
        EXPECT_EQ(Count(wave, UnitType::ZOMBIE), 100 / ValueOf(UnitType::ZOMBIE));
    }
    // A kind without a row (and not a leader or the Zad) is dropped without notice.
    director->waveUnits.erase(std::remove_if(director->waveUnits.begin(), director->waveUnits.end(),
                                             [](const EndlessDeads::WaveUnit& r)
                                             { return r.unitType == UnitType::ZOMBIE; }),
                              director->waveUnits.end());
    // The span covers only the first entry, the plain zombie, whose row has just been removed, so
    // nothing remains to fill the wave.
    EXPECT_TRUE(director->BuildWave(100, std::span(types, 1), false).empty());
}

TEST_F(NightWaveTest, PickNDrawsDistinctKinds)
{
    for (int n : {0, 1, 3, 8, 12})
    {
        const std::vector<UnitType> picked = EndlessDeads::PickN(EndlessDeads::EIGHT_KINDS, n);
        // Asking for more than the list holds gives the whole list: 12 out of eight kinds comes
        // back as 8, and 0 as an empty list.
        EXPECT_EQ(picked.size(), static_cast<std::size_t>(std::min(n, 8)));
        EXPECT_EQ(Kinds(picked).size(), picked.size());
    }
}

TEST_F(NightWaveTest, TheDeadGrowStrongerEveryFourNightsFromTheEighth)
{
    struct Case
    {
        int night;
        float multiplier;
    };
    // Each step multiplies by 1.5: nights 8 to 11 have one step, night 12 has two (1.5 x 1.5 =
    // 2.25) and night 16 three (3.375). Nights 7 and 11 pin the last night before a step.
    for (const Case c : {Case{0, 1.f}, Case{5, 1.f}, Case{7, 1.f}, Case{8, 1.5f}, Case{11, 1.5f},
                         Case{12, 2.25f}, Case{16, 3.375f}})
    {
        director->currentDay = c.night;
        EXPECT_FLOAT_EQ(director->ZombieMultiplier(), c.multiplier) << "night " << c.night;
    }
}
