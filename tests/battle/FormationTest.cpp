/*
 * Checks where a team's units are told to stand, first the order of slots inside one group, then
 * the waypoints and links of a whole mixed army. A group's `units` list is read as columns of four
 * lanes, so slot i is column i / 4 and lane i % 4, with column 0 in front. Building, killing and
 * Update change that list; UpdateFormation and the stance calls turn it into positions. The slot
 * fixture makes its teams in SetUp, while each placement test calls MakeTeams itself before it
 * touches a team.
 */
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Type = UnitType;
using Group = Formation::Group;
constexpr float TOP = GameUI::BATTLEFIELD_TOP;
constexpr float BOTTOM = GameUI::BATTLEFIELD_BOTTOM;
} // namespace

class FormationSlots : public TeamTest
{
protected:
    void SetUp() override
    {
        TeamTest::SetUp();
        MakeTeams();
    }
};

TEST_F(FormationSlots, AnEarlierKindTakesTheFrontAndTheDisplacedUnitGoesToTheLastSlot)
{
    Unit* a = Friendly().BuildUnit(Type::RURIDUZUZE, true);
    Unit* b = Friendly().BuildUnit(Type::RURIDUZUZE, true);
    Unit* z = Friendly().BuildUnit(Type::ZOVUVAZI, true);
    // z is built last but its kind stands ahead of the swordsmen, so it takes slot 0 from a. The
    // place behind a would be slot 4, which three units do not reach, so a goes to the end and b
    // keeps its slot. Shifting everyone by one would have given z, a, b.
    EXPECT_EQ(Slots(Friendly(), Group::MEELEE), (std::vector<Unit*>{z, b, a}));
}

TEST_F(FormationSlots, DisplacedUnitsMoveOneColumnBackInTheirLane)
{
    std::vector<Unit*> swordsmen;
    for (int i = 0; i < 6; ++i)
        swordsmen.push_back(Friendly().BuildUnit(Type::RURIDUZUZE, true));
    Unit* z = Friendly().BuildUnit(Type::ZOVUVAZI, true);
    // z takes slot 0; the swordsman of slot 0 moves to slot 4, the one of slot 4 to the last slot.
    const std::vector<Unit*> expected = {
        z, swordsmen[1], swordsmen[2], swordsmen[3], swordsmen[0], swordsmen[5], swordsmen[4]};
    // The swordsman pushed out of slot 4 would belong in slot 8, but seven units end at slot 6, so
    // he lands there and changes lane. Slots 1, 2, 3 and 5 are untouched.
    EXPECT_EQ(Slots(Friendly(), Group::MEELEE), expected);
}

TEST_F(FormationSlots, RemovingAUnitClosesItsLaneUp)
{
    std::vector<Unit*> s;
    for (int i = 0; i < 9; ++i)
        s.push_back(Friendly().BuildUnit(Type::RURIDUZUZE, true));
    // Lane 1 holds slots 1 and 5. Once s[5] has moved up there is nobody at slot 9 to follow, so
    // the gap at 5 is closed by shifting the rest of the list. Those units change lane: s[8] goes
    // from slot 8, lane 0, to slot 7, lane 3.
    s[1]->Kill(false, 1, false);
    // slot 5 moves up into slot 1; the former slots 6, 7, 8 become 5, 6, 7
    const std::vector<Unit*> expected = {s[0], s[5], s[2], s[3], s[4], s[6], s[7], s[8]};
    EXPECT_EQ(Slots(Friendly(), Group::MEELEE), expected);

    Formation& meelee = Friendly().formations[static_cast<std::size_t>(Group::MEELEE)];
    meelee.Remove(s[1]); // not in the group any more: ignored
    EXPECT_EQ(meelee.units.size(), 8u);
}

TEST_F(FormationSlots, TheLaneSortMovesAnOvertakerUpOneColumnPerStep)
{
    std::vector<Unit*> s;
    for (int i = 0; i < 9; ++i)
        s.push_back(Friendly().BuildUnit(Type::RURIDUZUZE, true));
    // The division is done on integers before the cast, so slots 4 to 7 all give 1 and stand at x
    // = -1.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i]->SetPosition({-static_cast<float>(i / 4), MIDDLE_Y, 0.f}); // column c stands at x = -c
    s[8]->SetPosition({5.f, MIDDLE_Y, 0.f});                            // lane 0, column 2, far in front
    Formation& meelee = Friendly().formations[static_cast<std::size_t>(Group::MEELEE)];

    // At x = 5, s[8] is ahead of both units in its lane, yet one Update swaps it with its direct
    // neighbour only, from slot 8 to 4. The second call takes it from 4 to 0.
    meelee.Update();
    EXPECT_EQ(meelee.units[4], s[8]);
    EXPECT_EQ(meelee.units[8], s[4]);
    EXPECT_EQ(meelee.units[0], s[0]);
    meelee.Update();
    EXPECT_EQ(meelee.units[0], s[8]);
    EXPECT_EQ(meelee.units[4], s[0]);
    // the other lanes were in order and stay so
    EXPECT_EQ(meelee.units[1], s[1]);
    EXPECT_EQ(meelee.units[5], s[5]);
}

TEST_F(FormationSlots, ASixUnitGroupHasAFullColumnAndAColumnOfTwoLanes)
{
    std::vector<Unit*> s;
    for (int i = 0; i < 6; ++i)
        s.push_back(Friendly().BuildUnit(Type::RURIDUZUZE, true));
    // Six units fill one column of four and leave two, so the count is rounded up.
    EXPECT_EQ(Friendly().formations[static_cast<std::size_t>(Group::MEELEE)].FormationCols(), 2);
    // Lane r of n lies at (r + 0.5) / n of the way from TOP to BOTTOM, which puts four lanes about
    // 0.623 apart. The column of two further down spreads over the same height, at 0.25 and 0.75.
    const float fullLanes[] = {-2.592f, -3.215f, -3.838f, -4.461f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(s[static_cast<std::size_t>(i)]->ai->formationY, fullLanes[i], 1e-3f);
        EXPECT_EQ(s[static_cast<std::size_t>(i)]->ai->unitsInColumn, 4);
        EXPECT_FALSE(s[static_cast<std::size_t>(i)]->ai->unitToFollowInFormation);
    }
    EXPECT_NEAR(s[4]->ai->formationY, TOP + (BOTTOM - TOP) * 0.25f, 1e-4f);
    EXPECT_NEAR(s[5]->ai->formationY, TOP + (BOTTOM - TOP) * 0.75f, 1e-4f);
    EXPECT_EQ(s[4]->ai->unitsInColumn, 2);
    EXPECT_EQ(s[4]->ai->colInFormation, 1);
    // A unit follows the one four slots ahead, in the same lane number. Their heights can still
    // differ, since the two columns here have different numbers of lanes. Units of the first
    // column have nobody to follow.
    EXPECT_EQ(s[4]->ai->unitToFollowInFormation.Get(), s[0]);
    EXPECT_EQ(s[5]->ai->unitToFollowInFormation.Get(), s[1]);
}

class FormationPlacement : public TeamTest
{
protected:
    struct Army
    {
        Unit* general;
        Unit* giants[2];
        Unit* swordsmen[5];
        Unit* archer;
    };

    // Builds the groups from front to back. Five swordsmen make one full column and one man alone
    // behind it, so the army covers columns of one, two and four lanes.
    Army BuildArmy(Team& team)
    {
        Army army{};
        army.general = team.BuildUnit(Type::RURIDUZUZE_GENERAL, true);
        for (Unit*& g : army.giants)
            g = team.BuildUnit(Type::GIANT, true);
        for (Unit*& s : army.swordsmen)
            s = team.BuildUnit(Type::RURIDUZUZE, true);
        army.archer = team.BuildUnit(Type::ARCHER, true);
        return army;
    }
};

TEST_F(FormationPlacement, AMixedArmyStandsGroupBehindGroupWithTheSlantAndTheGeneralsOffset)
{
    MakeTeams();
    const Army friendly = BuildArmy(Friendly());
    const Army enemy = BuildArmy(Enemy());
    Friendly().UpdateFormation();
    Enemy().UpdateFormation();

    // Friendly goal in DEFEND: castle x + 15 = -5. Slant of lane r of 4 lanes: 0.875 - 0.25 r; of
    // one lane 0.5; of two lanes 0.75 and 0.25. Groups behind the general stand 2 further back.
    struct Slot
    {
        const char* name;
        Unit* friendlyUnit;
        Unit* enemyUnit;
        float x;
        int row;
        int col;
        bool isAtFront;
    };
    // Giant 0: his group stands 0.9 behind the goal, so -5 - 0.9 + 0.75 - 2 = -7.15. Swordsman 4
    // is alone in his column and takes the one-lane slant: -7.8 + 0.5 - 2 = -9.3. Columns are
    // counted through the whole army, not per group. A unit is at the front when no earlier column
    // has a unit in its row, so giant 1 leads row 1 and swordsmen 2 and 3 lead rows 2 and 3.
    const Slot slots[] = {
        {"general", friendly.general, enemy.general, -4.5f, 0, 0, true},
        {"giant 0", friendly.giants[0], enemy.giants[0], -5.9f + 0.75f - 2.f, 0, 1, false},
        {"giant 1", friendly.giants[1], enemy.giants[1], -5.9f + 0.25f - 2.f, 1, 1, true},
        {"swordsman 0", friendly.swordsmen[0], enemy.swordsmen[0], -6.8f + 0.875f - 2.f, 0, 2, false},
        {"swordsman 1", friendly.swordsmen[1], enemy.swordsmen[1], -6.8f + 0.625f - 2.f, 1, 2, false},
        {"swordsman 2", friendly.swordsmen[2], enemy.swordsmen[2], -6.8f + 0.375f - 2.f, 2, 2, true},
        {"swordsman 3", friendly.swordsmen[3], enemy.swordsmen[3], -6.8f + 0.125f - 2.f, 3, 2, true},
        {"swordsman 4", friendly.swordsmen[4], enemy.swordsmen[4], -7.8f + 0.5f - 2.f, 0, 3, false},
        {"archer", friendly.archer, enemy.archer, -8.6f + 0.5f - 2.f, 0, 4, false},
    };
    for (const Slot& s : slots)
    {
        SCOPED_TRACE(s.name);
        const BaseAIController& f = *s.friendlyUnit->ai;
        const BaseAIController& e = *s.enemyUnit->ai;
        EXPECT_NEAR(f.waypoint.x, s.x, 1e-4f);
        EXPECT_EQ(f.rowInFormation, s.row);
        EXPECT_EQ(f.colInFormation, s.col);
        EXPECT_EQ(f.isAtFrontOfFormation, s.isAtFront);
        // the enemy's block is the mirror image about mid-field
        EXPECT_NEAR(e.waypoint.x, -s.x, 1e-4f);
        EXPECT_FLOAT_EQ(e.waypoint.y, f.waypoint.y);
        EXPECT_EQ(e.colInFormation, s.col);
        EXPECT_FALSE(s.friendlyUnit->isGarrisoned);
    }
    // Despite the name, the entry is the rearmost unit of its row. Row 0 runs from the general
    // back to the archer; row 3 has just one swordsman.
    EXPECT_EQ(Friendly().rowLeaders[0], friendly.archer);
    EXPECT_EQ(Friendly().rowLeaders[3], friendly.swordsmen[3]);
}

TEST_F(FormationPlacement, EachStanceSetsItsGoalMirroredBetweenTheTeams)
{
    MakeTeams();
    const Army friendly = BuildArmy(Friendly());
    const Army enemy = BuildArmy(Enemy());
    for (Unit* u : enemy.swordsmen)
        u->SetPosition({8.f, MIDDLE_Y, 0.f});
    for (Unit* u : friendly.swordsmen)
        u->SetPosition({-8.f, MIDDLE_Y, 0.f});
    // The two loops above placed the swordsmen; this one brings the other military units to the
    // same x, -8 for friends and 8 for enemies. With each army on one line its mean is exact.
    for (Team* team : {&Friendly(), &Enemy()})
        for (Unit* u : team->units)
            if (u->IsMilitaryUnit() && u->type != Type::RURIDUZUZE)
                u->SetPosition({team->direction * -8.f, MIDDLE_Y, 0.f});
    // The units were moved by hand and no frame runs, so the means that the ATTACK goal is read
    // from are refreshed here.
    Friendly().UpdateAverageMilitaryUnitPosition();
    Enemy().UpdateAverageMilitaryUnitPosition();

    struct Case
    {
        Team::Stance stance;
        float friendlyGoalX;
    };
    const Case cases[] = {
        {Team::Stance::ATTACK, 8.f},  // the enemy army's mean x
        {Team::Stance::DEFEND, -5.f}, // 15 in front of the castle
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.stance));
        Friendly().stance = c.stance;
        Enemy().stance = c.stance;
        EXPECT_NEAR(Friendly().GetFormationPositionX(), c.friendlyGoalX, 1e-4f);
        EXPECT_NEAR(Enemy().GetFormationPositionX(), -c.friendlyGoalX, 1e-4f);
        Friendly().UpdateFormation();
        Enemy().UpdateFormation();
        EXPECT_NEAR(Friendly().lastAttackX, c.friendlyGoalX, 1e-4f);
        // The general is alone in his column, so his slant is 0.5 toward the enemy: 8.5 in ATTACK
        // and -4.5 in DEFEND.
        EXPECT_NEAR(friendly.general->ai->waypoint.x, c.friendlyGoalX + 0.5f, 1e-4f);
        EXPECT_NEAR(enemy.general->ai->waypoint.x, -(c.friendlyGoalX + 0.5f), 1e-4f);
    }
}

TEST_F(FormationPlacement, InGarrisonEveryoneButTheGiantsShelterAndGiantsHoldInFrontOfTheCastle)
{
    MakeTeams();
    const Army friendly = BuildArmy(Friendly());
    const Army enemy = BuildArmy(Enemy());
    // No UpdateFormation follows, so Garrison itself must set the flags and waypoints checked
    // below.
    ASSERT_TRUE(Friendly().Garrison());
    ASSERT_TRUE(Enemy().Garrison());

    for (const Army* army : {&friendly, &enemy})
    {
        const float dir = static_cast<float>(army->general->team->direction);
        const float castleX = dir > 0 ? LEFT_EDGE_X : RIGHT_EDGE_X;
        EXPECT_TRUE(army->general->isGarrisoned);
        EXPECT_TRUE(army->archer->isGarrisoned);
        for (Unit* s : army->swordsmen)
            EXPECT_TRUE(s->isGarrisoned);
        // general: goal castle x - dir, one lane, no offset for the general itself
        EXPECT_NEAR(army->general->ai->waypoint.x, castleX - dir + 0.5f * dir, 1e-4f);
        for (int i = 0; i < 2; ++i)
        {
            Unit* giant = army->giants[i];
            EXPECT_FALSE(giant->isGarrisoned);
            const float slant = (i == 0 ? 0.75f : 0.25f) * dir;
            // Friendly giant 0 gets -20 + 15 + 0.75 - 2 = -6.25. That is 0.9 further forward than
            // in DEFEND, because the giants now stand at the goal itself and not one group behind
            // it.
            EXPECT_NEAR(giant->ai->waypoint.x, castleX + 15.f * dir + slant - 2.f * dir, 1e-4f);
        }
    }
    ASSERT_TRUE(Friendly().Defend());
    EXPECT_FALSE(friendly.swordsmen[0]->isGarrisoned);
}

TEST_F(FormationPlacement, TheSlantLeansTheBackEdgeTowardTheEnemy)
{
    MakeTeams();
    const struct
    {
        float y;
        float friendlyOffset;
    } cases[] = {{BOTTOM, 0.f}, {TOP, 1.f}, {(TOP + BOTTOM) / 2.f, 0.5f}};
    for (const auto& c : cases)
    {
        // The first argument is arbitrary and must not affect the result: what comes back is the
        // offset alone, not a shifted x. It grows from 0 at BOTTOM to 1 at TOP and takes the sign
        // of the team's direction.
        EXPECT_NEAR(Friendly().GetXOffsetFromY(123.f, c.y), c.friendlyOffset, 1e-5f);
        EXPECT_NEAR(Enemy().GetXOffsetFromY(-7.f, c.y), -c.friendlyOffset, 1e-5f);
    }
}

TEST_F(FormationPlacement, GroupsStandBehindTheLastUnitOfTheGroupInFrontThatReachedFormation)
{
    MakeTeams();
    const Army friendly = BuildArmy(Friendly());
    // Set by hand in place of a walk to the formation. Giant 1 has not arrived and is passed over,
    // so the swordsmen stay behind giant 0. The archer looks just one group ahead: no swordsman
    // has arrived, and giant 0 further forward does not count for him.
    friendly.giants[0]->ai->hasMadeItToFormationAfterSpawn = true;
    Friendly().UpdateFormation();
    EXPECT_EQ(friendly.swordsmen[0]->ai->unitToStayBehind.Get(), friendly.giants[0]);
    // no archer-group predecessor arrived among the swordsmen: nothing to stay behind
    EXPECT_FALSE(friendly.archer->ai->unitToStayBehind);
    EXPECT_FALSE(friendly.giants[0]->ai->unitToStayBehind); // the general has not arrived
}
