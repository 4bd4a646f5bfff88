/*
 * Puts a recording unit under the player's control, feeds scripted touches and keys to the
 * controls, and checks what reaches the unit or its gauges. TakeStandIn gives a StandInKind the
 * wanted UnitType and selects it, which brings up the set for that type; a test then runs input
 * through Frame, Idle or RunScript. Requests from the controls end up in the unit's counters,
 * while its readiness fields supply the answers the gauges show.
 */
#include "ControlTestSupport.h"

#include "control/PlayerControls.h"
#include "control/UserInterface.h"
#include "platform/core/Time.h"
#include "platform/ui/UiWidgets.h"

#include <cmath>
#include <memory>

// The mage's and the spear-thrower's sets reach their units only through the base unit's
// direct-control operations (ThrowSpear, CastSummon, StunCooldown, SummonCooldown). Stand-in kinds
// that answer those operations show what the sets ask of them.

using engine::TouchAction;
using engine::Vec2;

namespace
{
/// A unit of any kind that records the direct-control operations asked of it.
class StandInKind final : public Unit
{
public:
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<StandInKind>(*this); }

    bool ThrowSpear() override
    {
        // Counts the request before answering, so a refused throw still shows up as asked for.
        ++spearThrows;
        return canThrow;
    }
    void CastSummon() override { ++summons; }
    float StunCooldown() const override { return stunReadiness; }
    float SummonCooldown() const override { return summonReadiness; }

    int spearThrows = 0;
    int summons = 0;
    bool canThrow = true;
    float stunReadiness = 1.f;
    float summonReadiness = 1.f;
};

class SpecialKindControlsTest : public ControlTest
{
protected:
    /// A stand-in of `kind` on the friendly team at x, taken under control.
    StandInKind* TakeStandIn(UnitType kind, float x)
    {
        engine::GameObject* object = engine::GameObject::Create("StandIn");
        auto* unit = object->AddComponent<StandInKind>();
        // The kind is written before AddUnit, Init and Select, so each of them already sees the
        // requested one.
        unit->type = kind;
        unit->prefabType = kind;
        unit->SetPosition({x, MIDDLE_Y, 0.f});
        Friendly().AddUnit(unit, true);
        unit->Init(&Friendly());
        Select(*unit);
        return unit;
    }
};
} // namespace

TEST_F(SpecialKindControlsTest, TheMagesGaugesShowHowFarFromReadyItsCastsAre)
{
    StandInKind* mage = TakeStandIn(UnitType::ZAVAZEZO, -7.f);
    ASSERT_EQ(controls.currentControls, controls.zavazezoControls);
    mage->stunReadiness = 0.25f;
    mage->summonReadiness = 0.75f;
    Frame();
    // A gauge fills by one minus the readiness: 0.25 ready to stun gives 0.75 here, and 0.75 ready
    // to summon gives 0.25 on the secondary gauge.
    EXPECT_FLOAT_EQ(controls.zavazezoControls->primaryCooldown->FillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(controls.zavazezoControls->secondaryCooldown->FillAmount(), 0.25f);
}

TEST_F(SpecialKindControlsTest, TheMagesSecondButtonAndQSummon)
{
    StandInKind* mage = TakeStandIn(UnitType::ZAVAZEZO, -7.f);
    const Vec2 block = CentreOf(*controls.zavazezoControls->blockButton);
    Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::DOWN, block); });
    Idle(0.1f);
    EXPECT_GT(mage->summons, 0) << "held second button";
    Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::UP, block); });
    Idle(0.1f);
    // Read after the finger has lifted and another 0.1 s has run, so a late summon from the button
    // is not credited to the key.
    const int byButton = mage->summons;
    RunScript("0 key Q\n", 0.05f);
    EXPECT_GT(mage->summons, byButton) << "the Q key";
}

TEST_F(SpecialKindControlsTest, FThrowsTheSpearAndEarnsTheAchievementOnlyForAThrow)
{
    // The refused throw goes first: nothing here clears the achievement between passes, so one
    // earned earlier could spoil the refused case.
    for (const bool canThrow : {false, true})
    {
        SCOPED_TRACE(canThrow ? "a throw" : "no throw");
        StandInKind* spearman = TakeStandIn(UnitType::ZOVUVAZI, -7.f);
        spearman->canThrow = canThrow;
        RunScript("0 key F\n", 0.05f);
        EXPECT_EQ(spearman->spearThrows, 1);
        EXPECT_EQ(controlServices.HasAchievement("THROW_A_SPEAR"), canThrow);
        ui->DeselectUnit();
        spearman->RemoveWithoutKilling();
        Idle(0.1f);
    }
}

TEST_F(SpecialKindControlsTest, AFlickThenTheAttackButtonThrowsTheSpearOnce)
{
    StandInKind* spearman = TakeStandIn(UnitType::ZOVUVAZI_DOVIREZ, -7.f);
    ASSERT_EQ(controls.currentControls, controls.ruriduzuzeControls) << "the Dovirez uses the Ruriduzuze set";
    const PlayerControls& set = *controls.ruriduzuzeControls;
    const Vec2 centre = CentreOf(*set.joystick->Parent());
    const Vec2 attack = CentreOf(*set.attackButton);
    // Turns an angle into a point 60 pixels from the joystick's centre. Screen y grows downward,
    // hence the minus: at(0) lies 60 pixels to the right, at(-45) about 42 right and 42 down.
    auto at = [&](float degrees) {
        const float a = degrees * engine::DEG_TO_RAD;
        return centre + Vec2{60.f * std::cos(a), -60.f * std::sin(a)};
    };
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::DOWN, at(-45.f)); });
    Idle(0.1f);
    Frame([&](engine::Input& in) { in.OnTouch(5, TouchAction::MOVE, at(0.f)); });
    Idle(0.1f);
    Frame([&](engine::Input& in) { in.OnTouch(6, TouchAction::DOWN, attack); });
    // Neither finger lifts during this half second, so a throw repeated by holding would raise the
    // count above one.
    Idle(0.5f);
    EXPECT_EQ(spearman->spearThrows, 1) << "one gesture, one throw, however long the button is held";
}
