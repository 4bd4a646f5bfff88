// A tournament opponent in a real battle on a shipped map: what its record changes in the enemy's
// set-up, how it takes direct control of enemy units (and what that control gives the unit), and when
// it speaks.

#include "AllocationCounter.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LevelBattleFixture.h"
#include "battle/LiveBattleServices.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "control/BattleHudScreens.h"
#include "control/Hud.h"
#include "control/PersonalityMessage.h"
#include "platform/core/Time.h"
#include "platform/ui/UiWidgets.h"
#include "tournament/Personality.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentLevel.h"
#include "units/BaseAIController.h"
#include "units/Spell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Hears what the opponent says.
class SpeechScreens final : public BattleScreens
{
public:
    // The text arrives as a view, so a std::string is built from it here; the list stays valid
    // after the speaker's buffer is gone.
    void ShowPersonalityMessage(std::string_view text) override { lines.emplace_back(text); }
    // The battle asks this before the opponent's first line, so a test can hold that line back by
    // setting the flag and let it go by clearing it.
    bool IsTutorialMessageShowing() const override { return isTipShowing; }

    // In the order spoken and not emptied during a test, so a test can compare the whole list and
    // catch a repeated or misplaced line.
    std::vector<std::string> lines;
    bool isTipShowing = false;
};

int CountKind(const Team& team, UnitType kind)
{
    // Counts by type alone and ignores health, so a dead unit still in the team's list would be
    // counted. The cast gives an int that compares with plain literals.
    return static_cast<int>(std::count_if(team.units.begin(), team.units.end(),
                                          [kind](const Unit* u) { return u->type == kind; }));
}

/// An opponent whose every set-up field differs from the map's, with one line per trigger.
std::shared_ptr<Personality> MakeOpponent(Personality::UserControlSkill skill)
{
    // Returned non-const so that a test can still edit the record before BuildAgainst hands it on
    // as const.
    auto p = std::make_shared<Personality>();
    p->type = Personality::Type::GOTH;
    p->tier = Personality::Tier::MID;
    p->userControlSkill = skill;
    p->name = "Test Goth";
    p->statue = "Statues/Obsidian";
    // Health and gold are added to the map's own values: on a map that gives 500 gold, this record
    // makes the enemy start with 500 + 250 = 750.
    p->statueHealth = 700;
    p->startingGold = 250;
    // Unlike the gold, this target replaces the map's, so the battle must show exactly 9.
    p->aiAttackMilitaryPopulationTarget = 9;
    p->startingUnits = {UnitType::GIANT};
    UnitOverrides tough;
    tough.unit = UnitType::RURIDUZUZE;
    tough.healthMultiplier = 2.f;
    p->customUnits = {tough};
    p->buildTargets = {{UnitType::ARCHER, 7}};
    // Spawn groups and the desperation units join those of the map, while the custom units and
    // build targets above take the place of the map's.
    p->spawnGroups = {{false, 30.f, {UnitType::ZAVAZEZO}}};
    p->desperationSpawnGroup.units = {UnitType::ZOVUVAZI};
    // Each list holds a single line with its own wording, so the text heard tells which trigger
    // fired, however a line is chosen from a list.
    p->startOfBattle = {"start"};
    p->aiHasAdvantage = {"winning"};
    p->aiHasJustLostAFairBitOfStatueHealth = {"losing"};
    p->aiWon = {"won"};
    p->aiLost = {"lost"};
    return p;
}

class PersonalityBattleTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up, so the pointer is already in place when that runs. The
        // screens are a member of the fixture and outlive the battle.
        screensToInstall = &screens;
        LevelBattleTest::SetUp();
        TournamentData::ResetToProgramStart();
    }
    void TearDown() override
    {
        // The pending opponent is static: a test that stops before its battle is built would
        // otherwise pass it on to the next test.
        GameUI::personalityToLoad.reset();
        TournamentData::ResetToProgramStart();
        LevelBattleTest::TearDown();
    }

    /// Sets up the map's battle against `opponent` (null: none pending).
    void BuildAgainst(std::shared_ptr<const Personality> opponent, const char* map = "Tournament/Meadow")
    {
        // The order matters, because building the battle takes the pending opponent and leaves the
        // pointer null.
        GameUI::personalityToLoad = std::move(opponent);
        Build(map);
    }
    // Dereferences without a check, so it is only for battles built against an opponent; with none
    // pending the level's personality is null.
    Personality& Opponent() const { return *CurrentLevel().personality; }

    SpeechScreens screens;
};
} // namespace

// ---- the set-up

TEST_F(PersonalityBattleTest, TheOpponentsRecordChangesTheEnemysSetUpAndNotTheTemplate)
{
    std::vector<std::string> errors;
    // The map is first loaded without an opponent to get its own numbers, so the checks below
    // follow the map's data and need no fixed figures.
    Level* plain = Level::Load("Tournament/Meadow", &errors);
    ASSERT_NE(plain, nullptr);
    // A copy, since the level it comes from is destroyed before the values are compared.
    const TeamVariables map = plain->enemyTeam;
    const std::size_t mapDesperation = plain->desperationSpawnGroup.units.size();
    engine::GameObject::Destroy(&plain->Object());
    RunSeconds(0.02f);

    // The test keeps its own pointer to the template, to compare it with the battle's copy and to
    // read its flags at the end.
    const std::shared_ptr<Personality> opponent = MakeOpponent(Personality::UserControlSkill::PRO);
    BuildAgainst(opponent);
    EXPECT_EQ(GameUI::personalityToLoad, nullptr) << "the pending opponent is taken";
    ASSERT_NE(CurrentLevel().personality, nullptr);
    EXPECT_NE(CurrentLevel().personality.get(), opponent.get()) << "the battle works on a copy";
    EXPECT_EQ(CurrentLevel().GetGameType(), Level::GAME_TYPE::TOURNAMENT);
    EXPECT_TRUE(CurrentLevel().IsPersonalityType(Personality::Type::GOTH));
    EXPECT_FALSE(CurrentLevel().IsPersonalityType(Personality::Type::PRO));

    ASSERT_NE(gameUI->enemyStatue, nullptr);
    EXPECT_EQ(gameUI->enemyStatue->Object().Name(), "StatueObsidian") << "the opponent's own statue";
    // The record's health is a bonus on top of the map's, so the two are summed before the
    // comparison.
    EXPECT_FLOAT_EQ(gameUI->enemyStatue->maxHealth, static_cast<float>(map.statueHealth + 700));
    EXPECT_EQ(Enemy().gold, map.startingGold + 250);
    const TeamVariables& enemy = Enemy().teamVariables;
    EXPECT_EQ(enemy.aiAttackMilitaryPopulationTarget, 9);
    ASSERT_EQ(enemy.customUnits.size(), 1u) << "the opponent's overrides replace the map's";
    EXPECT_FLOAT_EQ(enemy.customUnits[0].healthMultiplier, 2.f);
    ASSERT_EQ(enemy.buildTargets.size(), 1u) << "and its build targets";
    EXPECT_EQ(enemy.buildTargets[0].unitType, UnitType::ARCHER);
    // The groups are looked up on the level, not in the team's variables: the map's own plus the
    // one from the record.
    EXPECT_EQ(CurrentLevel().enemyTeam.spawnGroups.size(), map.spawnGroups.size() + 1) << "groups are added";
    EXPECT_EQ(CurrentLevel().desperationSpawnGroup.units.size(), mapDesperation + 1);
    // The record's unit comes last, which shows that it was appended and the map's units kept
    // their places.
    EXPECT_EQ(CurrentLevel().desperationSpawnGroup.units.back(), UnitType::ZOVUVAZI);
    EXPECT_FLOAT_EQ(Opponent().timeBetweenUnitSelections, 10.f) << "a pro picks every 10 s on average";

    StartPlay();
    EXPECT_EQ(CountKind(Enemy(), UnitType::GIANT), 1) << "its starting units follow the map's";
    // The record lists only a giant. Equal miner counts on both sides show that the map's starting
    // units were kept and not replaced.
    EXPECT_EQ(CountKind(Enemy(), UnitType::MINER), CountKind(Friendly(), UnitType::MINER));
    RunSeconds(1.f);
    // A second of play is enough for the start line. If the flag reached the template, a replay
    // against the same record would begin with the line already said.
    EXPECT_FALSE(opponent->hasSaidStartOfBattle) << "run-time flags stay in the battle's copy";
    EXPECT_TRUE(Opponent().hasSaidStartOfBattle);
}

TEST_F(PersonalityBattleTest, AMapWithoutAnOpponentPlaysItsOwnSetUpAndSaysNothing)
{
    BuildAgainst(nullptr);
    EXPECT_EQ(CurrentLevel().personality, nullptr);
    EXPECT_EQ(CurrentLevel().GetGameType(), Level::GAME_TYPE::TOURNAMENT);
    // The map's own statue object bears this plain name; with the Obsidian record it is
    // StatueObsidian, so the name tells which one was loaded.
    EXPECT_EQ(gameUI->enemyStatue->Object().Name(), "Statue");
    StartPlay();
    RunSeconds(2.f);
    EXPECT_TRUE(screens.lines.empty());
    EXPECT_EQ(Enemy().unitSelected, nullptr);
}

TEST_F(PersonalityBattleTest, AStatueThatDoesNotLoadLeavesTheMapsStatue)
{
    auto opponent = MakeOpponent(Personality::UserControlSkill::LIMITED);
    opponent->statue = "Units/Miner"; // a unit, not a statue
    BuildAgainst(opponent);
    ASSERT_NE(gameUI->enemyStatue, nullptr);
    EXPECT_EQ(gameUI->enemyStatue->Object().Name(), "Statue");
    // The map gives 500 and the record 250, so a statue that fails to load must not stop the later
    // steps of the set-up.
    EXPECT_EQ(Enemy().gold, 500 + 250) << "the rest of the record still applies";
}

// ---- direct control

TEST_F(PersonalityBattleTest, EachSkillPicksAFighterNearTheFrontEveryHalfToOneAndAHalfIntervals)
{
    // The level gets no opponent of its own, so the local records below are the only ones that
    // select enemy units.
    BuildAgainst(nullptr);
    StartPlay();
    RunSeconds(4.f); // out from behind the statue, the army's front
    struct Case
    {
        Personality::UserControlSkill skill;
        float interval;
    };
    for (const Case& c : {Case{Personality::UserControlSkill::LIMITED, 60.f},
                          Case{Personality::UserControlSkill::USES_IT_BUT_NOT_WELL, 30.f},
                          Case{Personality::UserControlSkill::PRO, 10.f}})
    {
        SCOPED_TRACE(c.interval);
        // A copy on the stack, tied to the running level by Init, which also works out the
        // interval from the skill.
        Personality p = *MakeOpponent(c.skill);
        p.Init(CurrentLevel());
        EXPECT_FLOAT_EQ(p.timeBetweenUnitSelections, c.interval);
        // Starts in the mode that UpdateUserControl settles on when no barricade stands, so the
        // draws measure the ordinary picking.
        p.wasInPassiveMode = false;
        // Both start at the far end of what a wait can be, so the first draw replaces them.
        float lowest = 1e9f, highest = 0.f;
        for (int i = 0; i < 200; ++i)
        {
            // A time before the battle began makes a pick due on each call, so 200 waits can be
            // drawn without running the game clock.
            p.timeOfNextUserControlAction = -1.f;
            p.UpdateUserControl();
            // The new due time less the present gives the wait drawn. For a 60 s interval it lies
            // between 30 and 90 s, for a 10 s one between 5 and 15 s.
            const float wait = p.timeOfNextUserControlAction - static_cast<float>(engine::Time::GameTime());
            lowest = std::min(lowest, wait);
            highest = std::max(highest, wait);
        }
        // The small tolerance covers float rounding when the game time is added and taken off
        // again.
        EXPECT_GE(lowest, 0.5f * c.interval - 1e-3f);
        EXPECT_LE(highest, 1.5f * c.interval + 1e-3f);
        // The bounds alone would also pass with a constant wait. With even draws, 200 of them miss
        // the lowest tenth of the range with a chance of 0.9 to the power 200, below one in a
        // billion.
        EXPECT_LT(lowest, 0.6f * c.interval) << "the whole range is drawn";
        EXPECT_GT(highest, 1.4f * c.interval);
        const Unit* picked = Enemy().unitSelected;
        ASSERT_NE(picked, nullptr);
        EXPECT_TRUE(picked->IsMilitaryUnit());
        ASSERT_NE(Enemy().mostForwardUnit, nullptr);
        // Only the distance along x counts: the pick may stand ahead of or behind the most forward
        // unit, but less than 7 away.
        EXPECT_LT(std::fabs(picked->Position().x - Enemy().mostForwardUnit->Position().x), 7.f);
        // Clears the choice so the next skill has to make its own, and its check cannot pass on
        // this one's unit.
        Enemy().SetUnitSelected(nullptr);
    }
}

TEST_F(PersonalityBattleTest,
       WhileABarricadeStandsOnlyASkilledOpponentDrivesAMinerAndTheEndBringsThePickForward)
{
    BuildAgainst(nullptr);
    StartPlay();
    RunSeconds(4.f);
    // Built for the enemy's team, which puts that side into passive mode. The pointer is kept so
    // the barricade can be taken away later.
    Unit* barricade = gameUI->InitBarricade(gameUI->enemyTeam.get());
    for (Personality::UserControlSkill skill :
         {Personality::UserControlSkill::LIMITED, Personality::UserControlSkill::PRO})
    {
        SCOPED_TRACE(static_cast<int>(skill));
        Personality p = *MakeOpponent(skill);
        p.Init(CurrentLevel());
        // Already a second overdue, so if nothing is picked the reason is the skill and not the
        // clock.
        p.timeOfNextUserControlAction = static_cast<float>(engine::Time::GameTime()) - 1.f;
        // Remembered to tell a skipped pick, which leaves the time alone, from one that was made
        // and scheduled the next.
        const float due = p.timeOfNextUserControlAction;
        p.UpdateUserControl();
        EXPECT_TRUE(p.wasInPassiveMode);
        if (skill == Personality::UserControlSkill::LIMITED)
        {
            EXPECT_EQ(Enemy().unitSelected, nullptr) << "a limited opponent leaves the miners alone";
            EXPECT_FLOAT_EQ(p.timeOfNextUserControlAction, due) << "and does not reschedule";
        }
        else
        {
            ASSERT_NE(Enemy().unitSelected, nullptr);
            EXPECT_EQ(Enemy().unitSelected->type, UnitType::MINER);
            EXPECT_GT(p.timeOfNextUserControlAction, static_cast<float>(engine::Time::GameTime()));
        }
        Enemy().SetUnitSelected(nullptr);
    }

    // The barricade goes: a limited opponent that waited picks a fighter on its next look.
    Personality p = *MakeOpponent(Personality::UserControlSkill::LIMITED);
    p.Init(CurrentLevel());
    // The limited opponent does not move this time while it waits, so it is still overdue when the
    // barricade goes and the next call can pick at once.
    p.timeOfNextUserControlAction = static_cast<float>(engine::Time::GameTime()) - 1.f;
    p.UpdateUserControl();
    ASSERT_EQ(Enemy().unitSelected, nullptr);
    // Takes the pointer off the list without destroying the unit, which is enough to end passive
    // mode.
    std::erase(gameUI->barricades, barricade);
    p.UpdateUserControl();
    EXPECT_FALSE(p.wasInPassiveMode);
    ASSERT_NE(Enemy().unitSelected, nullptr);
    EXPECT_TRUE(Enemy().unitSelected->IsMilitaryUnit());
}

TEST_F(PersonalityBattleTest, AControlledUnitIsLetGoWhenDeadOrWhenTooHurtOutsideTheAttack)
{
    BuildAgainst(MakeOpponent(Personality::UserControlSkill::USES_IT_BUT_NOT_WELL));
    StartPlay();
    RunSeconds(4.f);
    Personality& p = Opponent();
    p.wasInPassiveMode = false;
    p.PickAnAttackingUnitToControl();
    Unit* unit = Enemy().unitSelected;
    ASSERT_NE(unit, nullptr);
    // Without this a release could be followed by a fresh pick in the same call, and the null
    // checks below would fail.
    p.timeOfNextUserControlAction = 1e9f; // no new pick in between

    // Low enough to count as too hurt but above zero, so the rule for dead units plays no part
    // yet.
    unit->health = 0.1f * unit->maxHealth;
    Enemy().stance = Team::Stance::ATTACK;
    p.UpdateUserControl();
    EXPECT_EQ(Enemy().unitSelected, unit) << "in the attack it fights on however hurt";
    Enemy().stance = Team::Stance::DEFEND;
    p.UpdateUserControl();
    EXPECT_EQ(Enemy().unitSelected, nullptr) << "holding back, a hurt unit is let go";

    // Back in the attack, where being hurt is no reason to let go, so the release below can only
    // come from the unit's death.
    Enemy().stance = Team::Stance::ATTACK;
    p.PickAnAttackingUnitToControl();
    unit = Enemy().unitSelected;
    ASSERT_NE(unit, nullptr);
    // Only the health is zeroed and no frame is run, so UpdateUserControl has to notice the death
    // by itself.
    unit->health = 0.f;
    p.UpdateUserControl();
    EXPECT_EQ(Enemy().unitSelected, nullptr) << "a dead unit is let go";
}

TEST_F(PersonalityBattleTest, TheOpponentsUnitGetsWhatControlGivesAPlayersUnitAndAProPlaysItSharply)
{
    LiveBattleServices live;
    // Installed before the battle is built; the test later asks this same object whether a pro is
    // in control.
    SetBattleServices(&live);
    BuildAgainst(MakeOpponent(Personality::UserControlSkill::PRO));
    StartPlay();
    RunSeconds(4.f);
    Opponent().wasInPassiveMode = false;
    Opponent().timeOfNextUserControlAction = 1e9f;
    Opponent().PickAnAttackingUnitToControl();
    Unit* unit = Enemy().unitSelected;
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->ai, nullptr);
    EXPECT_TRUE(unit->IsTeamControlledUnit()) << "the same role the player's unit has on its team";
    EXPECT_FALSE(unit->IsPlayerUnit());
    EXPECT_TRUE(live.IsOpponentControlPro());
    EXPECT_TRUE(unit->ai->IsBeingUserControlledByPro());
    // The skill is changed after the unit was picked: the answer follows the opponent's current
    // skill and is not fixed when control begins.
    Opponent().userControlSkill = Personality::UserControlSkill::USES_IT_BUT_NOT_WELL;
    EXPECT_FALSE(unit->ai->IsBeingUserControlledByPro()) << "only a pro's unit is played sharply";
    Opponent().userControlSkill = Personality::UserControlSkill::PRO;

    // The controlled unit heals over time, as the player's does; its neighbours do not.
    Unit* other = nullptr;
    // Keeps the last match, as any other fighter will do for the comparison.
    for (Unit* u : Enemy().units)
        if (u != unit && u->IsMilitaryUnit())
            other = u;
    ASSERT_NE(other, nullptr);
    Enemy().Garrison(); // out of the fight while it heals
    Opponent().userControlSkill = Personality::UserControlSkill::PRO;
    // The garrisoned team is not attacking, so at half health the unit could be released; a
    // threshold of zero rules that out.
    unit->healthPercentageToSkirmishUntil = 0.f; // and not let go for being hurt
    // Both units start from the same half, so a difference after three seconds comes from control
    // and not from their starting health.
    unit->health = 0.5f * unit->maxHealth;
    other->health = 0.5f * other->maxHealth;
    RunSeconds(3.f);
    // A unit that had been let go would make the healing check meaningless, so the selection is
    // confirmed first.
    ASSERT_EQ(Enemy().unitSelected, unit);
    EXPECT_GT(unit->health, 0.5f * unit->maxHealth);
    EXPECT_FLOAT_EQ(other->health, 0.5f * other->maxHealth);
}

TEST_F(PersonalityBattleTest, TheOpponentsFrameAllocatesNothingWhilePickingUnitsAndSpeaking)
{
    BuildAgainst(MakeOpponent(Personality::UserControlSkill::PRO));
    StartPlay();
    RunSeconds(4.f);
    Personality& p = Opponent();
    p.wasInPassiveMode = false;
    GameUI::SetScreens(nullptr); // this test's screens keep what is said; the battle's own do not
    // Counting starts only after the set-up and four seconds of play, so the allocations of
    // building the battle stay out of it.
    alloc_counter::Start();
    for (int i = 0; i < 100; ++i)
    {
        p.timeOfNextUserControlAction = -1.f; // a pick every time
        p.Update();
        // Called directly because the battle says its start line once; this way the speech path
        // runs in all 100 rounds.
        p.Say(p.startOfBattle);
    }
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // Guards against an empty success: a loop that never picked a unit would allocate nothing
    // either.
    EXPECT_NE(Enemy().unitSelected, nullptr);
}

// ---- battle items

TEST_F(PersonalityBattleTest, AnItemIsCastAfterItsFirstFullWaitNeverWhileItRunsAndWithItsLine)
{
    auto caster = MakeOpponent(Personality::UserControlSkill::LIMITED);
    // The first number is the wait of 10 s that the steps below are timed around.
    caster->specialAbilities = {{ShopData::Item::MINER_GOLD_RUSH, 10.f, 0.f}};
    caster->whenUsingGlobalSpells = {"cast"};
    BuildAgainst(caster);
    StartPlay();
    // Counts only the item's own line, as the start line lands in the same list. It reads the list
    // afresh on each call.
    const auto casts = [this] { return std::count(screens.lines.begin(), screens.lines.end(), "cast"); };
    // Half a second short of the 10 s wait; the next step ends half a second past it, so the cast
    // falls between the two.
    RunSeconds(9.5f);
    EXPECT_FALSE(Enemy().IsSpellActive(ShopData::Item::MINER_GOLD_RUSH)) << "no cast before the first wait";
    RunSeconds(1.f);
    ASSERT_TRUE(Enemy().IsSpellActive(ShopData::Item::MINER_GOLD_RUSH));
    EXPECT_EQ(casts(), 1);
    EXPECT_FALSE(Friendly().IsSpellActive(ShopData::Item::MINER_GOLD_RUSH)) << "cast for the opponent's side";
    const float duration = Enemy().GetSpell(ShopData::Item::MINER_GOLD_RUSH)->cooldown;
    // The next wait would end at about 20 s. With a duration above 12 s the check below comes
    // after 21.5 s, when the wait is over and only the running item holds the cast back.
    ASSERT_GT(duration, 12.f) << "the item must outlast one wait for this test";
    // The cast came at about 10 s and the clock is at 10.5 s, so this stops half a second before
    // the item ends. The two seconds after it reach 1.5 s past the end.
    RunSeconds(duration - 1.f);
    EXPECT_EQ(casts(), 1) << "not cast again while it runs, however long the wait has been";
    RunSeconds(2.f);
    EXPECT_EQ(casts(), 2) << "cast again once it has ended";
}

// ---- speech

TEST_F(PersonalityBattleTest, LinesComeOnceEachAtTheirMomentsTheStatueLinesStrictlyBelowFortyPercent)
{
    BuildAgainst(MakeOpponent(Personality::UserControlSkill::LIMITED));
    // Raised before play starts, so the tip is already showing when the start line first comes
    // due.
    screens.isTipShowing = true;
    StartPlay();
    RunSeconds(0.5f);
    EXPECT_TRUE(screens.lines.empty()) << "the first line waits for the tip panel";
    screens.isTipShowing = false;
    RunSeconds(0.1f);
    ASSERT_EQ(screens.lines, std::vector<std::string>{"start"});

    Statue& mine = *gameUI->friendlyStatue;
    Statue& theirs = *gameUI->enemyStatue;
    mine.health = 0.4f * mine.maxHealth;
    theirs.health = 0.4f * theirs.maxHealth;
    RunSeconds(0.1f);
    EXPECT_EQ(screens.lines.size(), 1u) << "exactly 40 % says nothing";
    // The player's statue falls below the limit first and the enemy's a moment later, which fixes
    // the order of the two lines. The player's loss is the opponent's advantage, hence "winning".
    mine.health = 0.39f * mine.maxHealth;
    RunSeconds(0.1f);
    theirs.health = 0.39f * theirs.maxHealth;
    RunSeconds(0.1f);
    // A further drop on both sides must add nothing, since each trigger speaks once per battle.
    mine.health = 0.2f * mine.maxHealth;
    theirs.health = 0.2f * theirs.maxHealth;
    RunSeconds(0.1f);
    EXPECT_EQ(screens.lines, (std::vector<std::string>{"start", "winning", "losing"}));

    // The player loses, so the opponent speaks its winning line, and does so within this call: no
    // frame runs before the check.
    gameUI->Lose();
    EXPECT_EQ(screens.lines.back(), "won") << "the defeat line comes with the fall";
}

TEST_F(PersonalityBattleTest, AnOpponentWithoutLinesOrItemsStillSetsUpAndTakesControl)
{
    // The line for a lost battle is left in on purpose of the last check: if the player's defeat
    // set off the wrong trigger, it would be heard.
    auto quiet = MakeOpponent(Personality::UserControlSkill::PRO);
    quiet->startOfBattle.clear();
    quiet->aiHasAdvantage.clear();
    quiet->aiHasJustLostAFairBitOfStatueHealth.clear();
    quiet->aiWon.clear();
    quiet->specialAbilities.clear();
    BuildAgainst(quiet);
    EXPECT_EQ(Enemy().gold, 500 + 250);
    StartPlay();
    RunSeconds(4.f);
    // Makes a pick due now, as a pro's own wait can last up to 15 s and half a second would not
    // reach it.
    Opponent().timeOfNextUserControlAction = static_cast<float>(engine::Time::GameTime());
    RunSeconds(0.5f);
    EXPECT_NE(Enemy().unitSelected, nullptr);
    gameUI->Lose();
    EXPECT_TRUE(screens.lines.empty());
}

// ---- the HUD's speech box

namespace
{
// Runs the opponent's speech through the real HUD screens in place of the recording ones, to check
// what the player sees.
class SpeechBoxTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        screensToInstall = &hudScreens;
        LevelBattleTest::SetUp();
        TournamentData::ResetToProgramStart();
        hud = Hud::Create("Layouts/BattleHud");
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the HUD
        // and its speech box without checking them again.
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->personalityMessage, nullptr);
    }
    void TearDown() override
    {
        GameUI::personalityToLoad.reset();
        TournamentData::ResetToProgramStart();
        LevelBattleTest::TearDown();
    }
    engine::GameObject& Box() const { return hud->personalityMessage->Object(); }

    BattleHudScreens hudScreens;
    Hud* hud = nullptr;
};
} // namespace

TEST_F(SpeechBoxTest, ALineShowsWithTheOpponentsPortraitForFiveSecondsAndHidesBehindATip)
{
    GameUI::personalityToLoad = MakeOpponent(Personality::UserControlSkill::LIMITED);
    Build("Tournament/Meadow");
    EXPECT_FALSE(Box().IsActiveSelf()) << "hidden until the opponent speaks";
    StartPlay();
    RunSeconds(0.1f);
    ASSERT_TRUE(Box().IsActiveSelf()) << "the start line";
    PersonalityMessage& box = *hud->personalityMessage;
    EXPECT_EQ(box.text->Text(), "start");
    ASSERT_NE(box.nameText, nullptr);
    EXPECT_EQ(box.nameText->Text(), "Test Goth");
    ASSERT_NE(box.personalityImages, nullptr);
    int shown = 0;
    for (const engine::GameObject* portrait : box.personalityImages->Children())
        if (portrait->IsActiveSelf())
        {
            ++shown;
            // Portraits are found by the name of the child object, which for this opponent's type
            // is in lower case.
            EXPECT_EQ(portrait->Name(), "goth");
        }
    EXPECT_EQ(shown, 1) << "the opponent's portrait alone";

    // A tip stops the clock of the line and hides the words; the portrait stays.
    hud->ShowTutorialMessage("tip_attack");
    // Longer than the five seconds a line lasts: if its clock ran on behind the tip, the box would
    // be gone by now.
    RunSeconds(6.f);
    EXPECT_TRUE(Box().IsActiveSelf());
    // The words hang under their own object inside the box, so they can be hidden while the box
    // and its portrait stay active.
    EXPECT_FALSE(box.contents->IsActiveSelf());
    hud->HideTutorialMessage();
    RunSeconds(0.1f);
    EXPECT_TRUE(box.contents->IsActiveSelf());
    // The line has been visible for about 0.1 s before the tip and 0.1 s after it, so this brings
    // it to 4.2 s, still under five. The next second makes it 5.2 s.
    RunSeconds(4.f);
    EXPECT_TRUE(Box().IsActiveSelf());
    RunSeconds(1.f);
    EXPECT_FALSE(Box().IsActiveSelf()) << "five seconds of the line shown";

    // A new line starts the five seconds again.
    CurrentLevel().personality->Say(std::vector<std::string>{"again"});
    // Checked without running a frame: speaking opens the hidden box at once.
    EXPECT_TRUE(Box().IsActiveSelf());
    EXPECT_EQ(box.text->Text(), "again");
    EXPECT_FLOAT_EQ(box.t, 0.f);
}
