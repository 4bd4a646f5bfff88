#pragma once

#include "platform/data/JsonEnum.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// The daily chest's timer, on the device's UTC clock: once every 12 hours a chest can be started, it
/// unlocks in 6 hours (or at once for gems), and collecting it puts one basic loot box into the
/// inventory.
///
///     WAITING --(12 h after the last collection)--> READY --(start)--> UNLOCKING
///        ^                                                                  | (6 h, or gems)
///        +---------------------------(collect)---------------- COLLECT <---+
///
/// The clock is the player's to move, so the chest counts time by the latest moment it has seen
/// ("dailyChestLatestTime"), never by an earlier one:
/// - a clock moved back stands the timers still until the clock has passed that moment again: the state
///   and the time left are kept, so no chest is lost and none comes twice;
/// - a clock moved forward runs the timers ahead, but only on credit: the chest's times are then in that
///   later time, and when the clock comes back the timers stand still until real time catches up. Over
///   any stretch of real time no more chests come than the timers allow.
///
/// Stored keys: "hasBeenOpened" (int), "currentState" (the state's name), "timeOfLastUnlock",
/// "timeStartedUnlocking" and "dailyChestLatestTime" (UTC times as .NET ticks with the UTC mark, in
/// decimal digits). A new player (no keys) finds the chest READY at once. A key that does not read keeps
/// its default (logged).
///
/// Main thread only.
struct DailyChestData
{
    enum class DAILY_CHEST_STATE
    {
        WAITING = 0,
        READY = 1,
        UNLOCKING = 2,
        COLLECT = 3,
    };
    static constexpr std::array<engine::EnumName<DAILY_CHEST_STATE>, 4> STATE_NAMES = {{
        {DAILY_CHEST_STATE::WAITING, "WAITING"},
        {DAILY_CHEST_STATE::READY, "READY"},
        {DAILY_CHEST_STATE::UNLOCKING, "UNLOCKING"},
        {DAILY_CHEST_STATE::COLLECT, "COLLECT"},
    }};

    static constexpr std::int64_t TIME_TO_UNLOCK_SECONDS = 6 * 3600;
    static constexpr std::int64_t TIME_UNTIL_NEXT_SECONDS = 12 * 3600;
    /// The most gems a skip costs: one per started 10 seconds of the whole unlock.
    static constexpr int MAX_SKIP_GEMS = static_cast<int>(TIME_TO_UNLOCK_SECONDS / 10);

    // stored keys
    static constexpr std::string_view HAS_BEEN_OPENED_KEY = "hasBeenOpened";
    static constexpr std::string_view CURRENT_STATE_KEY = "currentState";
    static constexpr std::string_view TIME_OF_LAST_UNLOCK_KEY = "timeOfLastUnlock";
    static constexpr std::string_view TIME_STARTED_UNLOCKING_KEY = "timeStartedUnlocking";
    static constexpr std::string_view LATEST_TIME_KEY = "dailyChestLatestTime";

    // the record (UTC times in seconds since 1970)
    std::int64_t timeOfLastUnlock = 0;
    std::int64_t timeStartedUnlocking = 0;
    bool hasBeenOpened = true;
    DAILY_CHEST_STATE currentState = DAILY_CHEST_STATE::WAITING;
    std::int64_t latestTimeSeen = 0; ///< the chest's clock never runs before this

    /// The chest as stored: starts from both times two days ago, WAITING and opened, then each stored key
    /// that reads overrides its field. Without a preference store, the defaults.
    static DailyChestData Load();
    /// Writes every key and flushes the store (nothing without one).
    void Save();

    /// The time the chest goes by: the UTC clock, or the latest moment seen when the clock is earlier.
    /// Remembers it.
    std::int64_t Now();
    /// WAITING becomes READY 12 h after the last collection; UNLOCKING becomes COLLECT 6 h after the
    /// start. Saved after every evaluation that changed anything (the panel evaluates every frame; an
    /// unchanged chest costs no write).
    void UpdateState();
    /// `UpdateState`, then the state.
    DAILY_CHEST_STATE GetCurrentState();
    /// From READY: the unlocking starts now. Nothing in another state.
    void StartUnlocking();
    /// Gems a skip costs now: one per started 10 seconds left, at most `MAX_SKIP_GEMS`, 0 when none left.
    int GetGemCostToSkip();
    /// While UNLOCKING: with the gems for it, they are spent and the chest is ready to collect; without,
    /// nothing. Returns whether it skipped.
    bool SkipUnlocking();
    /// From COLLECT: one basic loot box into the inventory, the awarded-chest pop-up, and the wait for the
    /// next begins now. Returns whether a chest was collected.
    bool Collect();
    /// Seconds until the unlocking ends, and until the next chest may be started (negative once past).
    std::int64_t TimeLeftToUnlock();
    std::int64_t TimeLeftToWait();

    /// The panel's time text: whole hours and " Hours" while an hour or more is left, else whole
    /// minutes and " Minutes".
    static std::string FormatTimeLeft(std::int64_t seconds);

private:
    struct Stored
    {
        std::int64_t timeOfLastUnlock = 0, timeStartedUnlocking = 0, latestTimeSeen = 0;
        bool hasBeenOpened = true;
        DAILY_CHEST_STATE currentState = DAILY_CHEST_STATE::WAITING;
        bool isKnown = false; // false until loaded or saved
        bool operator==(const Stored&) const = default;
    };
    Stored Record() const;
    Stored stored; // what the store holds, to skip writes that change nothing

public:

    // the stored form of a time
    /// .NET ticks (100 ns since 0001-01-01 UTC) with the UTC mark (bit 62), as decimal digits.
    static std::string TimeToStored(std::int64_t unixSeconds);
    /// The time of a stored text; false for text that is no such time.
    static bool TimeFromStored(std::string_view text, std::int64_t& unixSeconds);
};
