#pragma once

#include "battle/Level.h"

#include <string_view>

class Miner;
class Unit;

/// The campaign's first battle, on rails ("levelKind": "Tutorial"): build a Miner, take it over and
/// mine, let it go, build two Ruriduzuze, attack, look at the enemy statue, and later, when the attack
/// goes badly, fall back to defend. Each step shows its message, points the tutorial arrow at the
/// control it needs (which flashes) and leaves only that control taking taps; otherwise the battle is
/// an ordinary one, won and lost by the statues.
///
/// The steps run each physics step, as the operation `state` names. A player who has finished the
/// tutorial once ("hasSeenTheTutorial") is offered the skip control at the start. A battle with nobody
/// at the controls (no HUD, or the computer commanding the player's side) skips the lesson at once.
class Tutorial final : public Level
{
public:
    /// A step of the lesson: one of the operations below.
    using State = void (Tutorial::*)();

    /// The preference key (0/1) of the finished tutorial.
    static constexpr std::string_view HAS_SEEN_KEY = "hasSeenTheTutorial";
    /// The build buttons' kinds the lesson asks for.
    static constexpr UnitType MINER_BUTTON = UnitType::MINER;
    static constexpr UnitType RURIDUZUZE_BUTTON = UnitType::RURIDUZUZE;

    Tutorial() = default;
    Tutorial(const Tutorial& other) : Level(other) {}
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<Tutorial>(*this); }

    /// Binds the skip control and reports "tutorial_start".
    void Start() override;
    /// The base commander set-up; on normal difficulty the item bar is hidden for this battle.
    void LoadAi() override;
    /// The base frame, then the miner's block button kept hidden.
    void Update() override;
    /// The current step, then the enemy's gold held at 0 while it has more than one soldier.
    void FixedUpdate() override;

    /// Whether "hasSeenTheTutorial" is 1 in the preference store (false without one).
    static bool HasSeenTheTutorial();

    // the steps, in order
    void Begin();
    void BuildMiner();
    void SelectMiner();
    void MineGold();
    void DeselectMiner();
    void BuildTwoRuriduzuze();
    void Attack();
    void SwipeToMoveScreenAndLookAtEnemyCastle();
    void KillTheStatue();
    void WaitToShowTipForBuildingUnits();
    void HideBolsterArmyMessage();
    void TipDefend();
    void HideDefend();
    void PrepareToFinish();
    void Finish();
    /// The skip control: both sides get their armies at once, every control takes taps, and the
    /// lesson ends (`Finish`); the stance tips stay off.
    void SkipTutorial();
    /// Gives `graphic` its plain colour back.
    static void StopButtonFlashing(engine::GameObject* graphic);

    // live state
    State state = &Tutorial::Begin;
    Miner* minerSelected = nullptr; // the Miner the player took over
    float stateChangeTime = 0.f;    // game time of the last timed transition
    int originalAmountMinedPerHit = 0;

private:
    void GoTo(State next, std::string_view analyticsEvent = {});
    float SinceStateChange() const;
    Miner* FirstMiner() const;
    bool isDefendTipShown = false; // the defend step holds back attack and garrison
};
