#pragma once

#include "battle/UnitType.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One value of the Zaruduz Urizu run under its own key of the preference store (see
/// EndlessDeadsData). Reading a missing key gives the default; a write is stored and flushed (held back
/// inside `EndlessDeadsData::SaveTogether`), then the property's hook runs. Defined for int, float,
/// bool and the run's two records.
template <class T> class EndlessDeadsStored
{
public:
    using Hook = void (*)(const T& value);
    EndlessDeadsStored(std::string_view storeKey, T fallback)
        : key(storeKey), defaultValue(std::move(fallback))
    {
    }
    EndlessDeadsStored(std::string_view storeKey, T fallback, Hook onSet)
        : key(storeKey), defaultValue(std::move(fallback)), hook(onSet)
    {
    }
    /// The stored value, or the default.
    operator T() const { return Get(); }
    T Get() const;
    /// Stores `value`, then runs the hook.
    EndlessDeadsStored& operator=(const T& value);
    /// The store key.
    std::string_view Key() const { return key; }

private:
    std::string_view key;
    T defaultValue;
    Hook hook = nullptr;
};

/// The Zaruduz Urizu run, kept in the preference store so that it survives quitting the game: the
/// next night, the surviving army with each unit's wounds, the gold, the damage on the statue, the
/// barricade bought for the next night, the kinds of the dead met in this run, the kill counters and
/// the best run ever. The run also owns campaign save slot 11 (`CampaignData::ENDLESS_DEADS_SAVE_SLOT`)
/// for its unit unlocks, upgrade points and upgrades.
///
/// Every property below reads and writes its own key straight through to the store and flushes at
/// once. The end of a night writes several of them and slot 11's record as one commit (`SaveTogether`),
/// so a program killed at any moment leaves either the night before or the night after, never a mix.
/// Zombies killed during a night and the kinds it brings are held in memory (`nightZombiesKilled`,
/// `nightUnitsSeen`) and join the run when the night is decided, so a night that is played again
/// after a crash or an early quit is played and counted as it was the first time.
///
/// Without a store (`engine::PreferenceStore::instance` null) every property reads its default and
/// writes nothing. Class-level state; main thread only.
class EndlessDeadsData
{
public:
    /// The army carried to the next night: the template kind of each surviving unit and its health
    /// loss (maximum health minus health), index by index. Stored as {"units": [kind values as
    /// integers], "healthLoss": [numbers]}.
    struct Units
    {
        std::vector<UnitType> units;
        std::vector<float> healthLoss;
        bool operator==(const Units&) const = default;
    };
    /// The kinds of the dead met in this run. Stored as {"units": [kind values as integers]}.
    struct UnitsSeen
    {
        std::vector<UnitType> units;
        bool operator==(const UnitsSeen&) const = default;
    };

    template <class T> using Stored = EndlessDeadsStored<T>;

    /// While one of these lives, writes of the run (and of anything else in the store) wait for one
    /// flush when the last of them ends, and the achievements the writes earn are unlocked after it.
    /// `CampaignData::Save` flushes by itself, so a commit that includes slot 11's record saves it last.
    class SaveTogether
    {
    public:
        SaveTogether();
        ~SaveTogether();
        SaveTogether(const SaveTogether&) = delete;
        SaveTogether& operator=(const SaveTogether&) = delete;
    };

    // keys
    static constexpr std::string_view CURRENT_DAY_KEY = "endlessDeads_currentDay";
    static constexpr std::string_view UNITS_KEY = "endlessDeads_units";
    static constexpr std::string_view GOLD_KEY = "endlessDeads_gold";
    static constexpr std::string_view STATUE_HEALTH_LOST_KEY = "endlessDeads_statueHealthLost";
    static constexpr std::string_view HAS_BARRICADE_KEY = "endlessDeads_hasBarricade";
    static constexpr std::string_view UNITS_SEEN_KEY = "endlessDeads_unitsSeen";
    static constexpr std::string_view BEST_DAYS_SURVIVED_KEY = "endlessDeads_bestDaysSurvived";
    static constexpr std::string_view ZOMBIES_KILLED_KEY = "endlessDeads_zombiesKilled";
    static constexpr std::string_view TOTAL_ZOMBIES_KILLED_KEY = "endlessDeads_totalZombiesKilled";
    /// Prefix of a kind's alert key: "EndlessDeadDiscovered_" + the kind's value name; 1 = shown.
    static constexpr std::string_view DISCOVERED_KEY_PREFIX = "EndlessDeadDiscovered_";
    /// 1 once the intro has been shown.
    static constexpr std::string_view HAS_SEEN_INTRO_KEY = "hasSeenEndlessDeadsIntroBefore";
    /// The tops of the run's stored numbers (a larger stored value reads as the top, told once).
    static constexpr int MAX_NIGHTS = 9999;
    static constexpr int MAX_GOLD = 10'000'000;
    static constexpr int MAX_KILLS = 1'000'000'000;
    static constexpr float MAX_STATUE_HEALTH_LOST = 1'000'000.f;
    /// Gold and statue damage read from a store that has none yet.
    static constexpr int DEFAULT_GOLD = 500;
    static constexpr float DEFAULT_STATUE_HEALTH_LOST = 500.f;
    /// Upgrade points a survived night adds to slot 11.
    static constexpr int UPGRADE_POINTS_PER_NIGHT = 2;
    /// Gold a barricade bought in the Armory brings to the run.
    static constexpr int BARRICADE_GOLD = 500;

private:
    // the setters' hooks: the achievements the new values earn
    static void OnCurrentDaySet(const int& nights);
    static void OnTotalZombiesKilledSet(const int& kills);

public:
    // the run, in the store
    /// Nights survived in this run, which is also the index of the next night. Setting it unlocks the
    /// night achievements (1, 5, 10 and 20 nights).
    static inline Stored<int> _currentDay{CURRENT_DAY_KEY, 0, &OnCurrentDaySet};
    /// The army carried to the next night. A damaged record reads as no army (logged).
    static inline Stored<Units> _units{UNITS_KEY, Units{}};
    /// Gold carried to the next night.
    static inline Stored<int> _gold{GOLD_KEY, DEFAULT_GOLD};
    /// Health the statue has lost, carried to the next night.
    static inline Stored<float> _statueHealthLost{STATUE_HEALTH_LOST_KEY, DEFAULT_STATUE_HEALTH_LOST};
    /// A barricade has been bought for the next night.
    static inline Stored<bool> _hasBarricade{HAS_BARRICADE_KEY, false};
    /// Kinds met in this run. A missing record reads as empty and is written so on the first read.
    static inline Stored<UnitsSeen> _unitsSeen{UNITS_SEEN_KEY, UnitsSeen{}};
    /// Best run length ever, in nights.
    static inline Stored<int> _bestDaysSurvived{BEST_DAYS_SURVIVED_KEY, 0};
    /// Zombies killed in this run (the nights that have ended).
    static inline Stored<int> _zombiesKilled{ZOMBIES_KILLED_KEY, 0};
    /// Zombies killed in every run. Setting it unlocks the kill achievements (100, 1000).
    static inline Stored<int> _totalZombiesKilled{TOTAL_ZOMBIES_KILLED_KEY, 0, &OnTotalZombiesKilledSet};

    // process state (not stored)
    /// The length of the run that just ended, in nights, for the end-of-run screen.
    static inline int daysSurvivedInLastRun = 0;
    /// Kinds the night now being played has brought, not yet in the seen list.
    static inline std::vector<UnitType> nightUnitsSeen;
    /// Zombies killed for good in the night now being played, not yet in the counters.
    static inline int nightZombiesKilled = 0;
    /// The same by kind (the night's report).
    static inline std::array<int, UNIT_TYPE_COUNT> nightKillsByKind{};

    // operations
    /// Adds `type` to the seen list when it is not there yet.
    static void SeenUnit(UnitType type);
    /// Notes that the night now being played brings `type`; it joins the seen list when the night
    /// ends (`CommitNight`), so a night played again after a crash or an early quit brings the same
    /// kinds again.
    static void SeenUnitTonight(UnitType type);
    /// Whether `type` is in the seen list.
    static bool HasSeenUnit(UnitType type);
    /// Campaign slot 11, loaded (`CampaignData::SetSaveSlot(11)`, then `CampaignData::Load`).
    static void SwitchToEndlessDeadsMode();
    /// Closes the old run (counting its length, `_currentDay` + 1, toward the best run and into
    /// `daysSurvivedInLastRun`) and sets up a fresh one in one commit: the run's army, night, gold,
    /// kills and seen kinds gone, every alert key 0, slot 11 reset at level 12 (everything unlocked, no
    /// points, no upgrades). The statue damage, the barricade, the all-time kills and the best run stay.
    static void StartNewEndlessDeadsCampaign();
    /// Reports the ended run: the score `_currentDay` + 1 to the mode's leaderboard and the analytics
    /// event "endlessDeadsNightsSurvived" with "nights".
    static void Finish();

    // the night's kills and kinds
    /// A zombie of kind `type` has died for good this night.
    static void CountZombieKill(UnitType type)
    {
        ++nightZombiesKilled;
        ++nightKillsByKind[static_cast<std::size_t>(type)];
    }
    /// Adds the night's kills to the run's and the all-time counters and the night's kinds to the seen
    /// list, and forgets them. One commit.
    static void CommitNight();
    /// Forgets the night's kills and kinds (a night started afresh, or left early to be played again).
    static void ForgetNight();

    /// The Armory's barricade for the next night: when none is pending and slot 11 has a point, one
    /// commit sets the barricade, adds `BARRICADE_GOLD` to the run's gold and spends the point. False,
    /// and nothing changes, otherwise.
    static bool BuyBarricade();

    // alerts for newly met kinds
    /// The kinds that raise an alert when first met in a run, in the order the alerts check them (the
    /// crawling riser has none: it is a riser that lost its legs).
    static constexpr std::array<UnitType, 8> ALERT_KINDS = {
        UnitType::ZOMBIE,      UnitType::ZOMBIE_RISER, UnitType::ZOMBIE_THROWER, UnitType::ZOMBIE_RUNNER,
        UnitType::ZOMBIE_TANK, UnitType::ZOMBIE_ZAD,   UnitType::ZOMBIE_LEADER,  UnitType::ZOMBIE_TANK_LEADER,
    };
    /// The alert key of `type`: "EndlessDeadDiscovered_" + its value name.
    static std::string DiscoveredKey(UnitType type);
    /// The alert for `type` has been shown in this run.
    static bool HasShownAlert(UnitType type);
    static void SetShownAlert(UnitType type, bool isShown);

    // tests
    /// Zeroes the process state (not the store).
    static void ResetToProgramStart();
};
