#include "BattleTestSupport.h"

#include "AllocationCounter.h"

#include "platform/core/FrameLoop.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <gtest/gtest.h>

namespace
{
/// Drives every unit the way a controller does, through the unit's own commands: close in, swing
/// when near, raise the guard now and then.
class Skirmish final : public engine::BehaviourOf<Skirmish>
{
public:
    Team* teams[2] = {};

    void FixedUpdate() override
    {
        ++step;
        for (Team* team : teams)
            for (std::size_t i = 0; i < team->units.size(); ++i)
            {
                Unit* unit = team->units[i];
                const float gap = (team->enemyTeam->units.empty() ? 0.f
                                                                   : team->enemyTeam->units[i % team->enemyTeam->units.size()]->Position().x) -
                                  unit->Position().x;
                if (gap * static_cast<float>(team->direction) > 1.f)
                    unit->Run(unit->runPower * static_cast<float>(team->direction), 0.f, true);
                else if ((step + i) % 7 == 0)
                    unit->Block();
                else
                    unit->Attack();
            }
    }

private:
    std::size_t step = 0;
};

class UnitSkirmishTest : public BattleTest
{
protected:
    /// Twenty a side in a loose block, a few burning, one poisoned, one slowed, one controlled.
    void StartSkirmish()
    {
        for (int i = 0; i < 20; ++i)
        {
            const float y = GameUI::BATTLEFIELD_BOTTOM + 0.1f + 0.12f * static_cast<float>(i);
            for (Team* team : {&Friendly(), &Enemy()})
            {
                Unit* unit =
                    Spawn(*team, -2.f * static_cast<float>(team->direction) - 0.2f * static_cast<float>(i % 5), y);
                unit->maxHealth = unit->health = 1e7f; // nobody dies: the fight goes on
                unit->ai->isAtFrontOfFormation = i % 2 == 0;
                if (i % 5 == 0)
                    unit->Burn();
            }
        }
        Friendly().unitSelected = Friendly().units[0];
        Friendly().units[1]->Poison(3);
        Enemy().units[2]->Slow();
        Skirmish* skirmish = engine::GameObject::Create("Skirmish")->AddComponent<Skirmish>();
        skirmish->teams[0] = &Friendly();
        skirmish->teams[1] = &Enemy();
    }

    /// Every unit's place, health and guard, in team order.
    std::vector<float> State() const
    {
        std::vector<float> state;
        for (const Team* team : {&Friendly(), &Enemy()})
            for (const Unit* u : team->units)
                state.insert(state.end(), {u->Position().x, u->Position().y, u->health, u->blockTime});
        return state;
    }
};
} // namespace

TEST_F(UnitSkirmishTest, FortyUnitsFightingAllocateNothingOnceWarm)
{
    services.isRecording = false;
    StartSkirmish();

    RunGameSeconds(8.f); // warm: pools, animation entries and buffers at their peak
    alloc_counter::Start();
    RunGameSeconds(5.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    int hurt = 0;
    for (const Unit* u : Friendly().units)
        hurt += u->health < u->maxHealth ? 1 : 0;
    EXPECT_GT(hurt, 0); // they really fought
}

TEST_F(UnitSkirmishTest, TheSameSkirmishFromTheSameSeedEndsTheSame)
{
    services.isRecording = false;
    StartSkirmish();
    RunGameSeconds(6.f);
    const std::vector<float> first = State();
    TearDown();
    SetUp();
    services.isRecording = false;
    StartSkirmish();
    RunGameSeconds(6.f);
    EXPECT_EQ(State(), first);
}
