/*
 * Checks the miner's whole round: choosing a mine and a spot at it, striking, filling the bag and
 * paying the gold to the team at its wall. Some tests let the simulation run and look at the
 * outcome, while others set the bag and target by hand and call a single strike or a single
 * controller step, so the numbers do not depend on walking or timing. Tests that loop over cases
 * remove their miners and empty the mine list when a later case needs a clean field.
 */
#include "units/Miner.h"

#include "KindsTestSupport.h"
#include "battle/HealthTick.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "units/Mine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class MinerTest : public KindsTest
{
protected:
    Miner* SpawnMiner(Team& team, float x, float y = MIDDLE_Y)
    {
        return Spawn<Miner>(UnitType::MINER, team, x, y);
    }
    // The cast is unchecked, so pass only a miner that still has its own controller.
    static MinerAIController& Controller(Miner& miner) { return *static_cast<MinerAIController*>(miner.ai); }
};
} // namespace

TEST_F(MinerTest, AMinerMinesByItsSwingsAndCarriesTheBagHomeToTheTeam)
{
    Mine* mine = PlaceMine(-4.f, MIDDLE_Y);
    Miner* miner = SpawnMiner(Friendly(), -13.f);
    const int goldBefore = Friendly().gold;
    // Walk there, swing four times (25 a strike), walk back and drop the bag at the wall.
    bool hasFilledTheBag = false;
    // Stops at the first change in the team's gold, or after 40 simulated seconds if none comes,
    // in which case the checks below fail instead of the loop hanging.
    for (int second = 0; second < 40 && Friendly().gold == goldBefore; ++second)
    {
        RunSeconds(1.f);
        // The flag latches, because the bag is empty again by the time the loop ends and a check
        // made only then would miss that it was ever full.
        hasFilledTheBag = hasFilledTheBag || miner->IsBagFull();
    }
    EXPECT_TRUE(hasFilledTheBag);
    EXPECT_EQ(Friendly().gold, goldBefore + 100);
    EXPECT_EQ(mine->gold, 2500 - 100);
    EXPECT_EQ(miner->goldInBag, 0);
    // The strikes have only a lower bound, while the drop-off must sound exactly once.
    EXPECT_GE(services.CountSound("PickAxe"), 4);
    EXPECT_EQ(services.CountSound("CashGold"), 1);
}

TEST_F(MinerTest, AMineHoldsTwoMinersTheFirstOnItsHomeSide)
{
    for (Team* team : {&Friendly(), &Enemy()})
    {
        SCOPED_TRACE(team == &Friendly() ? "friendly" : "enemy");
        const float dir = static_cast<float>(team->direction);
        Mine* mine = PlaceMine(0.f, MIDDLE_Y);
        // Positions are multiplied by the team's direction, so the friendly miners stand at -5, -6
        // and -7 and the enemy's at 5, 6 and 7, each group on its own home side of the mine.
        Miner* first = SpawnMiner(*team, -5.f * dir);
        Miner* second = SpawnMiner(*team, -6.f * dir);
        Miner* third = SpawnMiner(*team, -7.f * dir);
        // No frame runs between spawning and these calls, so the miners claim their spots in
        // exactly this order and the third is the one left over.
        for (Miner* m : {first, second, third})
            Controller(*m).UpdateMineTarget();
        EXPECT_EQ(Controller(*first).currentMine, mine);
        EXPECT_EQ(Controller(*second).currentMine, mine);
        EXPECT_EQ(Controller(*third).currentMine, nullptr) << "a third miner is refused a spot";
        EXPECT_FALSE(mine->HasSpaceForMiner(*third));
        EXPECT_FALSE(mine->ReserveSpotForMiner(*third));
        // The first miner's spot is on the side it comes from: x = -1 for the friendly team and x
        // = 1 for the enemy, with the second miner opposite.
        EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(*first).x, -1.f * dir);
        EXPECT_FLOAT_EQ(mine->GetMiningSpotForMiner(*second).x, 1.f * dir);
        // A miner that dies frees its spot for the next one.
        first->Kill(false, 1, false);
        EXPECT_TRUE(mine->HasSpaceForMiner(*third));
        for (Miner* m : {first, second, third})
            m->RemoveWithoutKilling();
        // Both passes put a mine at x = 0, so the list is emptied to leave the second pass with
        // its own mine only.
        gameUI->mines.clear();
    }
}

// A strike takes the smallest of 25, the room left in the bag and the gold left in the mine. With
// 90 in a bag of 100 that is 10, and with 10 left in the mine it is 10 as well.
TEST_F(MinerTest, AStrikeTakesWhatTheBagAndTheMineAllow)
{
    struct Case
    {
        const char* name;
        int mineGold;
        int goldInBag;
        bool isGoldRush;
        int expectedInBag;
        bool isMineHidden;
    };
    const Case cases[] = {
        {"a mine with 10 left", 10, 0, false, 10, true},
        {"90 in a 100 bag", 2500, 90, false, 100, false},
        {"a full bag", 2500, 100, false, 100, false},
        {"Gold Rush grows the bag to 150", 2500, 100, true, 125, false},
        {"Gold Rush bag nearly full", 2500, 140, true, 150, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Friendly().activeItems.isMinerGoldRushActive = c.isGoldRush;
        // The increase is set in every case, even those without Gold Rush, so the full-bag row
        // also proves that it counts only while the item is active. With it, the capacity is 100 x
        // 1.5 = 150.
        Friendly().activeItems.miningBagCapacityIncrease = 0.5f;
        Mine* mine = PlaceMine(0.f, MIDDLE_Y, c.mineGold);
        Miner* miner = SpawnMiner(Friendly(), -1.f);
        miner->goldInBag = c.goldInBag;
        miner->targetMine = mine;
        miner->Mine();
        EXPECT_EQ(miner->goldInBag, c.expectedInBag);
        // What the bag gains the mine must lose: in the 100 to 125 row the mine goes from 2500 to
        // 2475.
        EXPECT_EQ(mine->gold, c.mineGold - (c.expectedInBag - c.goldInBag));
        // Only the mine that the strike empties is switched off; the others still hold gold and
        // stay visible.
        EXPECT_EQ(!mine->Object().IsActiveSelf(), c.isMineHidden);
        miner->RemoveWithoutKilling();
        gameUI->mines.clear();
    }
}

TEST_F(MinerTest, AStrikeOutOfReachTakesNothing)
{
    Mine* mine = PlaceMine(0.f, MIDDLE_Y);
    // Three units away, against one unit in the cases above where the strike lands. The target is
    // set by hand, so distance is the only thing that can stop the strike.
    Miner* miner = SpawnMiner(Friendly(), -3.f);
    miner->targetMine = mine;
    miner->Mine();
    EXPECT_EQ(miner->goldInBag, 0);
    EXPECT_EQ(mine->gold, 2500);
}

TEST_F(MinerTest, TheBagGaugeOfTheControlledMinerIsDrawnAgainstTheGoldRushCapacity)
{
    Friendly().activeItems.isMinerGoldRushActive = true;
    Friendly().activeItems.miningBagCapacityIncrease = 0.5f;
    Miner* miner = SpawnMiner(Friendly(), 0.f);
    // The gauge is tested on the selected miner, so the selection has to come before the frames
    // that update the fill.
    Friendly().SetUnitSelected(miner);
    miner->goldInBag = 75;
    RunSeconds(0.1f);
    EXPECT_EQ(miner->BagCapacity(), 150);
    // 75 of 150 is one half; measured against the plain bag of 100 it would read 0.75.
    EXPECT_FLOAT_EQ(miner->goldBarFill, 0.5f);
}

TEST_F(MinerTest, AMinerCarryingGoldNearItsWallDropsItOffBeforeMiningAgain)
{
    PlaceMine(0.f, MIDDLE_Y);
    // It starts at x = -11.5 with the wall at -15 and the mine at 0, so the sign of its velocity
    // alone tells which of the two it has chosen.
    Miner* miner = SpawnMiner(Friendly(), FRIENDLY_WALL_X + 3.5f);
    miner->goldInBag = 50;
    const int goldBefore = Friendly().gold;
    RunSeconds(0.5f);
    EXPECT_LT(miner->Body()->Velocity().x, 0.f) << "it heads home, not to the mine";
    RunSeconds(4.f);
    EXPECT_EQ(Friendly().gold, goldBefore + 50);
    EXPECT_EQ(miner->goldInBag, 0);
}

TEST_F(MinerTest, AnEmptiedMineIsLeftForAnotherOne)
{
    // The nearly empty mine is 1 unit from the miner and the other 7, so the first choice is
    // clear. A single strike takes the 10 gold and empties it.
    Mine* nearly = PlaceMine(0.f, MIDDLE_Y, 10);
    Mine* other = PlaceMine(6.f, MIDDLE_Y);
    Miner* miner = SpawnMiner(Friendly(), -1.f);
    MinerAIController& ai = Controller(*miner);
    ai.UpdateMineTarget();
    ASSERT_EQ(ai.currentMine, nearly);
    miner->targetMine = nearly;
    miner->Mine();
    EXPECT_FALSE(nearly->HasGold());
    // The controller changes its mind only when asked again; no frame has run since the strike.
    ai.UpdateMineTarget();
    EXPECT_EQ(ai.currentMine, other);
}

TEST_F(MinerTest, AMidSwingMinerRunsOnlyToShelterAndNeverUnderThePlayer)
{
    struct Case
    {
        Team::Stance stance;
        bool isPlayer;
        bool canRun;
    };
    // The last two rows differ only in who controls the miner, which shows that the player's
    // control outweighs the garrison order.
    const Case cases[] = {
        {Team::Stance::DEFEND, false, false},
        {Team::Stance::GARRISON, false, true},
        {Team::Stance::GARRISON, true, false},
    };
    Mine* mine = PlaceMine(0.f, MIDDLE_Y);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "stance " << static_cast<int>(c.stance) << " player " << c.isPlayer);
        Miner* miner = SpawnMiner(Friendly(), -1.f);
        Friendly().stance = c.stance;
        services.playerUnit = c.isPlayer ? miner : nullptr;
        miner->MineGold(mine);
        // The answer below means something only while a swing is under way, so the case stops here
        // if mining did not begin.
        ASSERT_TRUE(miner->IsMining());
        EXPECT_EQ(miner->CanRun(), c.canRun);
        services.playerUnit = nullptr;
        miner->RemoveWithoutKilling();
    }
    Friendly().stance = Team::Stance::DEFEND;
}

TEST_F(MinerTest, UpgradesGrowThePlayersBagAndSwingOnEveryLifeFromTheAuthoredValues)
{
    services.upgradeLevel = 2;
    Miner* miner = SpawnMiner(Friendly(), 0.f);
    for (int life = 0; life < 2; ++life)
    {
        // Spawning has already initialised the miner once, so these are further lives of the same
        // object. If the upgrade were applied to the current value instead of the authored one, a
        // bag of 160 would grow to 256 here.
        miner->Init(&Friendly());
        EXPECT_EQ(miner->bagSize, 160);           // floor(100 + 100 x 0.3 x 2)
        EXPECT_FLOAT_EQ(miner->miningRate, 1.6f); // 1 x (1 + 0.3 x 2)
    }
    // Changing sides must bring back the authored values, although the upgrade level is still 2.
    miner->Init(&Enemy());
    EXPECT_EQ(miner->bagSize, 100);
    EXPECT_FLOAT_EQ(miner->miningRate, 1.f);
}

namespace
{
/// A tournament round whose player avatar perk is the miner's.
class MinerAvatarServices : public RecordingServices
{
public:
    bool IsTournamentAvatar(UnitType kind) const override { return kind == UnitType::MINER; }
};
} // namespace

TEST_F(MinerTest, TheTournamentMinerPerkPaysATenthOfAFullBagAtOnceToThePlayersSide)
{
    struct Case
    {
        bool isFriendly;
        int bonus;
    };
    MinerAvatarServices tournament;
    SetBattleServices(&tournament);
    for (const Case& c : {Case{true, 10}, Case{false, 0}})
    {
        SCOPED_TRACE(c.isFriendly ? "friendly" : "enemy");
        Team& team = c.isFriendly ? Friendly() : Enemy();
        const float dir = static_cast<float>(team.direction);
        Mine* mine = PlaceMine(0.f, MIDDLE_Y);
        Miner* miner = SpawnMiner(team, -1.f * dir);
        // One strike brings 75 to 100 and fills the bag. A tenth of that, 10, is paid to the
        // friendly team at once, before any walk home; the enemy gets nothing.
        miner->goldInBag = 75;
        miner->targetMine = mine;
        const int goldBefore = team.gold;
        miner->Mine();
        EXPECT_TRUE(miner->IsBagFull());
        EXPECT_EQ(team.gold, goldBefore + c.bonus);
        miner->RemoveWithoutKilling();
        gameUI->mines.clear();
    }
    // The tournament services are a local object, while TearDown runs after this body has ended,
    // so the fixture's own services must be put back first. The checks in between are non-fatal,
    // so a failed one still reaches this line.
    SetBattleServices(&services);
}

TEST_F(MinerTest, ADropOffShowsThePlayerItsAmountAndThePlayersMinerUnlocksTheAchievement)
{
    // Collects the texts of the income popups now showing. The pool keeps its idle objects too, so
    // each one is tested for being active.
    auto shownPopups = []
    {
        std::vector<std::string> texts;
        for (engine::GameObject* o : AssetCache::GetEffectPool("GoldIncome")->Objects())
            if (o->IsActiveSelf())
                if (const HealthTick* tick = o->GetComponentInChildren<HealthTick>())
                    texts.emplace_back(tick->text.View());
        return texts;
    };
    // The enemy's drop-off is its own business: no popup.
    Miner* enemyMiner = SpawnMiner(Enemy(), ENEMY_WALL_X - 0.5f);
    enemyMiner->goldInBag = 40;
    RunSeconds(0.1f);
    EXPECT_EQ(enemyMiner->goldInBag, 0);
    EXPECT_TRUE(shownPopups().empty());

    Miner* miner = SpawnMiner(Friendly(), FRIENDLY_WALL_X + 0.5f);
    services.playerUnit = miner;
    miner->goldInBag = 30;
    const int goldBefore = Friendly().gold;
    RunSeconds(0.1f);
    EXPECT_EQ(Friendly().gold, goldBefore + 30);
    // The achievement is looked for only after this miner has been made the player's unit and has
    // dropped off its gold.
    EXPECT_TRUE(services.HasAchievement("DROP_OFF_GOLD"));
    EXPECT_EQ(shownPopups(), std::vector<std::string>{"+30"});
    // The popup stands over the miner's head.
    for (engine::GameObject* o : AssetCache::GetEffectPool("GoldIncome")->Objects())
        if (o->IsActiveSelf())
        {
            EXPECT_NEAR(o->GetTransform().Position().x, miner->Position().x, 0.5f);
            EXPECT_GT(o->GetTransform().Position().y, miner->Position().y + 1.f);
        }
    // The next trip's popup reads its own amount, in full colour again.
    RunSeconds(1.5f);
    // The wait before this lets the first popup end; the comparison below is with the whole list,
    // so a lingering "+30" would fail it.
    miner->goldInBag = 75;
    RunSeconds(0.1f);
    EXPECT_EQ(shownPopups(), std::vector<std::string>{"+75"});
    for (engine::GameObject* o : AssetCache::GetEffectPool("GoldIncome")->Objects())
    {
        if (!o->IsActiveSelf())
            continue;
        // Popups come from a pool, so one that has faded out must get its opacity back when it is
        // shown again.
        EXPECT_GT(o->GetComponentInChildren<HealthTick>()->text.color.a, 0.9f);
    }
}

TEST_F(MinerTest, TheLevelsOverridesChangeTheEnemysMinersOnlyAndNeverStopTheSwing)
{
    struct Case
    {
        float bagFactor;
        float rateFactor;
        float expectedRate; // times the authored rate of 1
    };
    // The rate loses its fraction when it is above one, so 2.5 gives 2, but 0.5 stays 0.5, since
    // cutting it to 0 would stop the swing altogether.
    const Case cases[] = {
        {1.f, 1.f, 1.f},    // no change
        {2.f, 2.5f, 2.f},   // whole-number swing speeds
        {0.5f, 0.5f, 0.5f}, // slower, but still swinging
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rateFactor);
        UnitOverrides overrides;
        overrides.unit = UnitType::MINER;
        overrides.minerBagSizeMultiplier = c.bagFactor;
        overrides.minerMiningRateMultiplier = c.rateFactor;
        // The overrides must be in place before the miner is spawned, because spawning runs Init
        // and the values are checked straight after it.
        Enemy().teamVariables.customUnits = {overrides};
        Miner* enemyMiner = SpawnMiner(Enemy(), 5.f);
        Miner* friendlyMiner = SpawnMiner(Friendly(), -5.f);
        // The friendly miner serves as the measure, as the overrides do not touch it. For a bag of
        // 100 the factors give the enemy 100, 200 and 50.
        const int authoredBag = friendlyMiner->bagSize;
        EXPECT_EQ(enemyMiner->bagSize,
                  std::max(1, static_cast<int>(c.bagFactor * static_cast<float>(authoredBag))));
        EXPECT_FLOAT_EQ(enemyMiner->miningRate, c.expectedRate);
        EXPECT_FLOAT_EQ(friendlyMiner->miningRate, 1.f) << "the player's miners keep their own";
        Enemy().teamVariables.customUnits.clear();
    }
}
