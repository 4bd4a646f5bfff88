#pragma once

#include "tournament/Personality.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
}

/// The tournament: a knock-out ladder of 16 entrants, four rounds against computer opponents, crowns
/// per difficulty, avatars unlocked by crowns, and a three-hour real-time wait between tournaments.
///
/// Class-level state, loaded by every tournament screen and before each round (`Load`) and written
/// through at once on every change (`Save`, the preference-store key "tournament"). The authored part
/// (avatars, maps, one personality template per type) comes from the asset "TournamentData" and the
/// folder "Personalities" and is read once per process.
///
/// The ladder (`tournamentTree`) has five lists indexed by tier: [0] the champion, [1] the two
/// finalists, [2] four semi-finalists, [3] eight quarter-finalists, [4] the 16 entrants. Entries 2k and
/// 2k+1 of a list are one match whose winner is entry k of the list below it. The whole ladder is
/// fixed at generation; only the player's own matches are played.
///
/// The wait: three hours after a tournament ends, measured on the device's running clock while the
/// device has not restarted (so setting the date forward does not shorten it), and on the UTC clock
/// across a restart. A UTC clock found before the last finish (set back) restarts the wait from that
/// moment: never more than three hours, so the mode is never locked for longer.
///
/// Main thread only.
class TournamentData
{
public:
    /// What the hub shows.
    enum class STATE
    {
        WAITING = 0,        ///< the wait after the last tournament is running
        READY_TO_START = 1, ///< a new tournament may start
        IN_PROGRESS = 2,    ///< a tournament is running
        WIN_LOSS = 3,       ///< the end-of-tournament screen is pending
    };

    /// The player's avatar perk in tournament battles.
    enum class AvatarType
    {
        NONE = 0,
        MINER = 1,
        RURIDUZUZE = 2,
        DUDIDARI = 3,
        ZOVUVAZI = 4,
        ZAVAZEZO = 5,
        GIANT = 6,
    };

    /// One avatar (authored).
    struct AvatarData
    {
        int crownsRequired = 0;  ///< total crowns needed to unlock
        std::string name;        ///< "Miner" ... "Giant"; also the localisation key of its title
        std::string description; ///< localisation key of its description
    };

    /// One battle map (authored).
    struct LevelData
    {
        std::string levelTitle;       ///< localisation key
        std::string levelName;        ///< the level file under "Levels/Tournament/"
        int upgradePoints = 0;        ///< armory points granted before the battle
        std::string levelDescription; ///< localisation key
    };

    /// The authored asset and the personality templates.
    struct Asset
    {
        std::vector<AvatarData> avatars;
        std::vector<LevelData> levels;
        /// One template per type, from the "Personalities" folder (a later file of a type replaces an
        /// earlier one).
        std::map<Personality::Type, std::shared_ptr<const Personality>> personalities;
    };

    // constants
    static constexpr std::int64_t SECONDS_TO_WAIT = 10800;
    /// Ladder lists (tiers 0 to 4).
    static constexpr int NUM_ROUNDS = 5;
    /// Tier of the first round.
    static constexpr int FIRST_ROUND_TIER = 4;
    /// The store key of the record.
    static constexpr std::string_view RECORD_KEY = "tournament";
    static constexpr std::array<std::string_view, 6> AVATAR_NAMES = {"Miner",    "Ruriduzuze", "Dudidari",
                                                                     "Zovuvazi", "Zavazezo",   "Giant"};

    // saved state
    static inline int crownsNormal = 0;
    static inline int crownsHard = 0;
    static inline int crownsInsane = 0;
    static inline std::string avatar = "Miner"; ///< the chosen avatar's name
    /// Current round: 4 first round, 3 quarter finals, 2 semi finals, 1 finals, 0 won; never below -1.
    static inline int tier = NUM_ROUNDS;
    static inline bool hasStarted = false;
    /// UTC seconds when the last tournament ended (0: never).
    static inline std::int64_t lastTournamentFinishTime = 0;
    /// The device's running clock at that moment and the id of its boot (empty: not known), which
    /// measure the wait while the device has not restarted.
    static inline std::int64_t lastTournamentFinishUptime = 0;
    static inline std::string lastTournamentFinishBootId;
    static inline bool shouldShowWinLoss = false;
    static inline int difficulty = 0; ///< 0 normal, 1 hard, 2 insane
    static inline std::vector<std::vector<Personality::Type>> tournamentTree;
    static inline std::vector<std::string> roundLevels; ///< the maps by tier

    // process state
    static inline bool isLoaded = false; ///< the asset and the templates have been read
    static Asset data;

    // loading and saving
    /// Reads the asset and the templates once per process, then the saved record over the state in
    /// memory (absent fields keep their values). A missing or damaged ladder is generated afresh (and
    /// saved); crowns, avatar and flags that could be read stay. Returns false when the record was
    /// damaged (logged). Precondition: a preference store is set.
    static bool Load();
    /// Reads the asset "TournamentData" and every record of "Personalities" into `data`, once per
    /// process (later calls do nothing). Faults are logged and the faulty parts skipped. Returns
    /// whether everything read cleanly (true on the later calls too).
    static bool LoadTemplates();
    /// Parses the asset document into `result`; false with messages in `errors` (file, field).
    static bool ReadAsset(const engine::Json& document, std::string_view fileName, Asset& result,
                          std::vector<std::string>& errors);
    /// Writes the record and flushes the store.
    static void Save();
    /// The record as stored (fields in their stored order).
    static std::string RecordText();

    // the ladder
    /// A new ladder at tier 4 with new maps, saved. Needs at least 2 TOP, 4 MID and 2 BOTTOM named
    /// personalities, 7 fillers and 5 maps; with fewer the missing entrants are skipped (logged).
    static void GenerateTournament();
    static void Reset() { GenerateTournament(); }
    /// Starts a tournament at difficulty `d` (0..2) on a new ladder. No gems are charged.
    static void StartTournament(int d);
    /// One round won: tier - 1 (not below -1), saved.
    static void ProgressToNextRound();
    static bool HasWonTournament() { return tier <= 0; }
    /// Ends the running tournament: crowns and achievements when won, the finish time and the end
    /// screen won or lost. Without a running tournament only clears the flag and saves.
    static void FinishTournament();
    /// Plays the lost round again (same tier, same opponent, same map), saved.
    static void ContinueTournament();
    static STATE GetTournamentState();
    /// The player's opponent at tier `tier` + `offset` (0 the current round, 1 the previous), or null.
    static std::shared_ptr<const Personality> GetOpponent(int offset);
    /// Localised title of the current round ("First Round" ... "Finals", "Finished"); empty otherwise.
    static std::string GetTournamentRound();
    /// The template of `type`, or null when there is none.
    static std::shared_ptr<const Personality> GetPersonality(Personality::Type type);
    /// The type named exactly `s`; FILLER when none is.
    static Personality::Type personalityTypeFromString(std::string_view s)
    {
        return Personality::TypeFromName(s);
    }

    // the round
    /// The current round's map: the stored one for this tier when `data.levels` has it, else one
    /// chosen at random. Null without maps.
    static const LevelData* GetRoundLevel();
    /// Prepares the current round's battle: the tournament save slot (10) reset with the map's
    /// upgrade points, level 12 and the tournament's difficulty; the battle's level
    /// ("Tournament/" + map) and its opponent. Returns the scene to load: "Armory" when the map grants
    /// points, else "Game"; empty (and nothing changed) when there is no opponent or no map.
    static std::string StartRound();

    // the wait
    /// Whole seconds since 1970-01-01 UTC now.
    static std::int64_t UnixTimeNow();
    /// Seconds since the last finish on the most trustworthy clock (see the class comment). A UTC clock
    /// found before the finish restarts the wait at now (saved) and gives 0.
    static std::int64_t SecondsSinceFinish();
    /// Seconds still to wait, 0 to 10800.
    static std::int64_t SecondsToWait();
    /// Ends the wait now, saved.
    static void SkipWaiting();
    /// One gem per whole minute still to wait (0 to 180).
    static int GemCostToSkip() { return static_cast<int>(SecondsToWait() / 60); }

    // crowns and avatars
    static int TotalCrowns() { return crownsNormal + crownsHard + crownsInsane; }
    /// The avatar named `a`, or null.
    static const AvatarData* GetAvatarData(std::string_view a);
    static bool IsAvatarUnlocked(std::string_view a);
    /// Chooses the avatar `a` (the unlock is the screen's to check), reported and saved; an unknown
    /// name logs "Avatar set failed" and changes nothing.
    static void SetAvatar(std::string_view a);
    static AvatarType GetAvatarType();

    // tests
    /// Every class-level field back to its program-start value (the asset is read again on next use).
    static void ResetToProgramStart();

private:
    static void MarkFinishedNow();
};
