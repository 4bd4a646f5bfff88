#pragma once

#include "battle/Level.h"

#include <string>
#include <string_view>

namespace engine
{
class GameObject;
}

/// A battle that lasts until sunset: the sun ("LevelBackgrounds/Sun") hangs in the sky over the
/// camera and sinks behind the hills as `timeElapsed` runs toward `timeForSunToSet`. The three sunset
/// levels below share this clock; each decides when it runs and what the sunset means.
///
/// A level file may set "timeForSunToSet" (seconds, above 0; 145 when absent).
class SunsetLevel : public Level
{
public:
    static constexpr float DEFAULT_TIME_FOR_SUN_TO_SET = 145.f;
    static constexpr float SUN_SET_POSITION_Y = -1.65f;
    /// Where the sun hangs over the camera when the battle starts: high in the sky's glow (the
    /// picture itself is drawn about its own position).
    static constexpr engine::Vec3 SUN_START_POSITION = {-3.5f, 2.6f, 0.f};

    SunsetLevel() = default;
    SunsetLevel(const SunsetLevel& other);

    void ReadKindFields(engine::JsonReader& reader) override;
    /// The base layers, then the sun on the camera (tagged "Sun"); `originalSunPosition` is its place
    /// over the camera.
    void LoadBackground() override;
    /// The base layers and the sun go.
    void DestroyBackground() override;
    /// The base pass, then the sun follows the camera at its height on the sunset clock.
    void LateUpdate() override;

    /// Advances the sunset clock by the frame time.
    void UpdateSunset();
    /// The share of the way the sun has gone, 0 at the start to 1 at sunset.
    float SunsetProgress() const;
    /// The sun has set.
    bool IsAfterSunset() const { return timeElapsed > timeForSunToSet; }
    /// The enemy team has no soldier left on the field.
    static bool HasEnemyNoMilitary();
    /// The player's statue has fallen: the battle is lost. True when it has.
    static bool LoseIfStatueFell();

    // authored
    float timeForSunToSet = DEFAULT_TIME_FOR_SUN_TO_SET; // seconds
    float sunSetPositionY = SUN_SET_POSITION_Y;          // the set sun's height over the camera

    // live state
    engine::GameObject* sun = nullptr;  // the picture; the scene owns it
    float timeElapsed = 0.f;            // seconds counted toward sunset
    engine::Vec3 originalSunPosition{}; // the sun's place over the camera when loaded

protected:
    /// Whether the sun shows now (the ambush keeps it hidden through its lesson).
    virtual bool IsSunShown() const { return true; }
};

/// Survive until sunset and clear the field ("levelKind": "LastAmbushLevel"): the enemy attacks all
/// the while; the battle is won once the sun has set and no enemy soldier is left.
class LastAmbushLevel final : public SunsetLevel
{
public:
    LastAmbushLevel() = default;
    LastAmbushLevel(const LastAmbushLevel& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<LastAmbushLevel>(*this);
    }

    /// The base frame, the sunset clock, and the enemy kept in the attack.
    void Update() override;
    /// Lost when the player's statue falls; won after sunset with no enemy soldier left.
    void UpdateWinCondition() override;
};

/// An enemy camped in front of its castle that waits ("levelKind": "SwordmanCounterLevel"): it holds
/// in defence until any of its units is hurt or the sun sets, then attacks for the rest of the battle.
/// Won when every one of its reinforcements has come and none of its soldiers is left.
class SwordmanCounterLevel final : public SunsetLevel
{
public:
    SwordmanCounterLevel() = default;
    SwordmanCounterLevel(const SwordmanCounterLevel& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<SwordmanCounterLevel>(*this);
    }

    void Start() override;
    /// The base frame, the sunset clock, the provocation, and the enemy's stance from it.
    void Update() override;
    /// Lost when the player's statue falls; won when every spawn group has come and no enemy
    /// soldier is left.
    void UpdateWinCondition() override;

    bool hasBeenAgroed = false; // an enemy unit has been hurt
};

/// A battle without the statue win condition ("levelKind": "ArenaLevel"): neither statue decides it;
/// it ends only through the battle's menus. A practice ground.
class ArenaLevel final : public Level
{
public:
    ArenaLevel() = default;
    ArenaLevel(const ArenaLevel& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<ArenaLevel>(*this); }

    /// Nothing: the arena is never decided.
    void UpdateWinCondition() override {}
};

/// The ambush ("levelKind": "AmbushLevel"): a guided lesson on battle items and on sheltering behind
/// the wall, then a survival until sunset. The lesson gives one Miner Gold Rush for free (taken back
/// when the level ends unused), asks for it to be cast, lets the first wave come, asks for the
/// garrison while the wall's archers deal with it, and then the ambush proper starts its sunset
/// clock. While the player hesitates over an asked action, the game slows down; it runs at normal
/// speed again as soon as the action is done.
///
/// A level file may set "beginingAudioLoop", the music of the lesson (the level's own music plays
/// from the ambush on). A player who has been through the lesson once ("hasSeenTheAmbushTutorial")
/// is offered the skip control; a battle with nobody at the controls skips it at once.
class AmbushLevel final : public SunsetLevel
{
public:
    /// A step of the lesson: one of the operations below.
    using State = void (AmbushLevel::*)();
    /// The preference key (0/1) of the finished lesson.
    static constexpr std::string_view HAS_SEEN_KEY = "hasSeenTheAmbushTutorial";
    /// Gold over which the player is told to spend it.
    static constexpr int STOCKPILE_GOLD = 650;
    /// The slowest the game goes while it waits for the player (the game never stops outright, so
    /// taps on the controls are still taken).
    static constexpr float SLOWEST_TIME_SCALE = 0.05f;

    AmbushLevel() = default;
    AmbushLevel(const AmbushLevel& other);
    std::unique_ptr<engine::Behaviour> Clone() const override { return std::make_unique<AmbushLevel>(*this); }

    void ReadKindFields(engine::JsonReader& reader) override;
    /// The lesson's first step and its music.
    void Start() override;
    /// The base frame, then the current step, then `timeInState`.
    void Update() override;
    /// Lost when the player's statue falls; won once the ambush's sunset clock has run out.
    void UpdateWinCondition() override;
    /// The free Miner Gold Rush goes back when it was not used.
    void OnDestroy() override;

    /// Whether "hasSeenTheAmbushTutorial" is 1 in the preference store (false without one).
    static bool HasSeenTheAmbushTutorial();

    // the steps, in order
    void Begin();
    void LetsGatherSomeResources();
    void WhatIsTheInventory();
    void CastMinerHustleToGiveYourWorkersATemproraryBoost();
    void OhNoTheAmbushIsStarting();
    void GarrisonYourTroops();
    void WaitForArchersToKillTheOpponents();
    void EnterAmbush();
    void Ambush();
    /// Sets the step and starts counting its time from 0.
    void Transition(State next);
    /// The skip control: the lesson's help (gold and two Ruriduzuze), every control, and the ambush.
    void SkipTutorial();

    // authored
    std::string beginingAudioLoop; // music of the lesson

    // live state
    State state = &AmbushLevel::Begin;
    float timeInState = 0.f;   // seconds (game time) since the step began
    int hustlesToSubtract = 0; // 1 while the lesson's free Miner Gold Rush is unused
    bool hasShownBuildSomeUnitsTip = false;

protected:
    bool IsSunShown() const override;

private:
    void BaseView();
    void SlowTime();
    void Report(std::string_view event);
};
