#pragma once

#include "battle/Level.h"

#include <memory>
#include <string>
#include <vector>

/// A tournament map ("Levels/Tournament/<name>.json", "levelKind": "TournamentLevel"): a level of the
/// TOURNAMENT game type that attaches the round's opponent when it loads. Its own set-up (teams, spawn
/// groups, build targets, desperation group) is authored per map and then changed by the opponent's
/// personality. A map may name an opponent of its own ("personality": a type name such as "GOTH"),
/// which it fights when no round's opponent is pending; with neither it plays its own set-up.
class TournamentLevel : public Level
{
public:
    TournamentLevel() = default;
    TournamentLevel(const TournamentLevel& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<TournamentLevel>(*this);
    }

    GAME_TYPE GetGameType() const override { return GAME_TYPE::TOURNAMENT; }
    /// Attaches the opponent: a copy of the pending one (`GameUI::personalityToLoad`, then cleared),
    /// else of the map's own; its statue replaces the map's enemy statue and `Personality::Init`
    /// changes the enemy's set-up. A statue template that does not load is logged and the map's is kept.
    void OnLoadLevel() override;
    /// Reads "personality".
    void ReadKindFields(engine::JsonReader& reader) override;
    /// The level's frame, then the opponent's.
    void Update() override;

    /// Type name of the map's own opponent; empty: none.
    std::string ownPersonality;

protected:
    /// Gives the battle a copy of `opponent`: its statue and its changes to the enemy's set-up.
    void AttachPersonality(const Personality& opponent);
};

/// A death-match map ("levelKind": "SuperDeathMatchLevel"): a tournament map that hands both sides
/// scripted gold gifts at set moments of its spawn-group clock, each announced in the tip panel.
class SuperDeathMatchLevel final : public TournamentLevel
{
public:
    /// One scripted gift.
    struct GoldGift
    {
        int friendlyAmount = 0; ///< gold given to the player's team
        int enemyAmount = 0;    ///< gold given to the opponent's team
        int time = 0;           ///< seconds on the spawn-group clock
        std::string message;    ///< localisation key shown with the gift
        bool hasGifted = false; ///< run-time
    };
    /// Seconds a gift's message stays up.
    static constexpr float MESSAGE_SECONDS = 5.f;

    SuperDeathMatchLevel() = default;
    SuperDeathMatchLevel(const SuperDeathMatchLevel& other) = default;
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<SuperDeathMatchLevel>(*this);
    }

    /// Reads "personality" and "goldGifts".
    void ReadKindFields(engine::JsonReader& reader) override;
    /// The tournament map's frame, then every gift now due (time below the spawn-group clock), in
    /// order; the last one's message stays up 5 s.
    void Update() override;
    /// Hides the tip panel unless a later gift's message is still due its time.
    void DelayedHideMessage();

    std::vector<GoldGift> goldGifts;

private:
    double messageHideTime = 0.0; // game time the newest gift's message goes
};
