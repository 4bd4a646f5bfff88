/*
 * Runs a chest that is waited for, started, unlocked and collected, and keeps its record in the
 * preference store. Load builds the record; after that GetCurrentState brings the state up to date
 * through UpdateState, which measures both timers against Now and saves. StartUnlocking,
 * SkipUnlocking and Collect ask it first and act only in the one state that suits them. Save
 * compares the record with the snapshot of the last load or save before it writes.
 */
#include "economy/DailyChestData.h"

#include "economy/LootBoxData.h"
#include "economy/ShopData.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace
{

using State = DailyChestData::DAILY_CHEST_STATE;

// Longer than both the 6 h unlock and the 12 h wait, so a time set this far back counts as run out
// for either timer.
constexpr std::int64_t TWO_DAYS_SECONDS = 2 * 24 * 3600;
// .NET's DateTime: 100 ns ticks since 0001-01-01; the Unix epoch is this many ticks; ToBinary() marks a
// UTC time by setting bit 62 (the two top bits are the kind).
constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;
constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999
constexpr std::int64_t UTC_KIND = std::int64_t{1} << 62;
constexpr std::int64_t TICKS_MASK = UTC_KIND - 1;

bool HasStore()
{
    return engine::PreferenceStore::instance != nullptr;
}

void ReadTime(std::string_view key, std::int64_t& field)
{
    if (!engine::Prefs().HasKey(key))
        return;
    const std::string text = engine::Prefs().GetString(key);
    if (!DailyChestData::TimeFromStored(text, field))
        engine::LogWarning(fmt::format("{}: '{}' is no stored time; the daily chest keeps its default", key, text));
}

} // namespace

// ---- the stored form of a time

std::string DailyChestData::TimeToStored(std::int64_t unixSeconds)
{
    // The clamp keeps the count in the range TimeFromStored accepts and clear of bit 62 before the
    // mark is set. 0 seconds is stored as 5233041986427387904.
    const std::int64_t ticks = std::clamp<std::int64_t>(UNIX_EPOCH_TICKS + unixSeconds * TICKS_PER_SECOND, 0, MAX_TICKS);
    return std::to_string(ticks | UTC_KIND);
}

bool DailyChestData::TimeFromStored(std::string_view text, std::int64_t& unixSeconds)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number: empty text, trailing characters and values beyond 64
    // bits fail. A set bit 63 makes the value negative, so kinds 2 and 3 are turned away here.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return false;
    // Kind 0 (unspecified) and 1 (UTC) hold plain ticks; a local time (kind 2) would need the zone it was
    // taken in, which the text does not keep.
    if ((value & ~TICKS_MASK) != 0 && (value & ~TICKS_MASK) != UTC_KIND)
        return false;
    const std::int64_t ticks = value & TICKS_MASK;
    if (ticks > MAX_TICKS)
        return false;
    // Negative before 1970, where plain division would round toward zero: -1 tick becomes -((1 +
    // 9999999) / 10000000) = -1 second, not 0.
    const std::int64_t sinceEpoch = ticks - UNIX_EPOCH_TICKS;
    // Whole seconds, rounded down (also before 1970).
    unixSeconds = sinceEpoch >= 0 ? sinceEpoch / TICKS_PER_SECOND : -((-sinceEpoch + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND);
    return true;
}

// ---- save/load

DailyChestData DailyChestData::Load()
{
    DailyChestData data;
    const std::int64_t now = engine::Time::UtcNowSeconds();
    data.timeOfLastUnlock = now - TWO_DAYS_SECONDS;
    data.timeStartedUnlocking = now - TWO_DAYS_SECONDS;
    data.currentState = State::WAITING;
    data.hasBeenOpened = true;
    data.latestTimeSeen = now;
    if (!HasStore())
        return data;
    engine::PreferenceStore& store = engine::Prefs();
    if (store.HasKey(HAS_BEEN_OPENED_KEY))
        data.hasBeenOpened = store.GetInt(HAS_BEEN_OPENED_KEY, 1) != 0;
    if (store.HasKey(CURRENT_STATE_KEY))
    {
        const std::string name = store.GetString(CURRENT_STATE_KEY);
        if (!engine::EnumFromName<State>(STATE_NAMES, name, data.currentState))
            engine::LogWarning(fmt::format("{}: '{}' is no state of the daily chest; it reads as WAITING",
                                           CURRENT_STATE_KEY, name));
    }
    ReadTime(TIME_OF_LAST_UNLOCK_KEY, data.timeOfLastUnlock);
    ReadTime(TIME_STARTED_UNLOCKING_KEY, data.timeStartedUnlocking);
    ReadTime(LATEST_TIME_KEY, data.latestTimeSeen);
    // Record marks the snapshot as known. The loop below clears that when a key is absent, so the
    // snapshot differs from every Record until Save has written.
    data.stored = data.Record();
    // A key not stored yet is written at the first save, even if nothing changes before it.
    for (const std::string_view key : {HAS_BEEN_OPENED_KEY, CURRENT_STATE_KEY, TIME_OF_LAST_UNLOCK_KEY,
                                       TIME_STARTED_UNLOCKING_KEY, LATEST_TIME_KEY})
        data.stored.isKnown = data.stored.isKnown && store.HasKey(key);
    return data;
}

DailyChestData::Stored DailyChestData::Record() const
{
    return {timeOfLastUnlock, timeStartedUnlocking, latestTimeSeen, hasBeenOpened, currentState, true};
}

void DailyChestData::Save()
{
    // latestTimeSeen is part of the comparison, so a clock that has moved on by a second counts as
    // a change.
    if (!HasStore() || Record() == stored)
        return;
    stored = Record();
    engine::PreferenceStore& store = engine::Prefs();
    store.SetInt(HAS_BEEN_OPENED_KEY, hasBeenOpened ? 1 : 0);
    store.SetString(CURRENT_STATE_KEY, engine::NameOfEnum<State>(STATE_NAMES, currentState));
    store.SetString(TIME_OF_LAST_UNLOCK_KEY, TimeToStored(timeOfLastUnlock));
    store.SetString(TIME_STARTED_UNLOCKING_KEY, TimeToStored(timeStartedUnlocking));
    store.SetString(LATEST_TIME_KEY, TimeToStored(latestTimeSeen));
    store.Flush();
}

// ---- the timer

std::int64_t DailyChestData::Now()
{
    // With 1000 seen and the clock at 400 this stays at 1000 until the clock passes it. The new
    // value reaches the store only with the next Save.
    latestTimeSeen = std::max(latestTimeSeen, engine::Time::UtcNowSeconds());
    return latestTimeSeen;
}

void DailyChestData::UpdateState()
{
    const std::int64_t now = Now();
    // The comparison is strict: a chest collected at 0 is still WAITING at 43200, with no time
    // left, and READY from 43201.
    if (currentState == State::WAITING && timeOfLastUnlock + TIME_UNTIL_NEXT_SECONDS < now)
        currentState = State::READY;
    if (currentState == State::UNLOCKING && timeStartedUnlocking + TIME_TO_UNLOCK_SECONDS < now)
        currentState = State::COLLECT;
    Save();
}

DailyChestData::DAILY_CHEST_STATE DailyChestData::GetCurrentState()
{
    UpdateState();
    return currentState;
}

void DailyChestData::StartUnlocking()
{
    if (GetCurrentState() != State::READY)
        return;
    timeStartedUnlocking = Now();
    currentState = State::UNLOCKING;
    Save();
}

std::int64_t DailyChestData::TimeLeftToUnlock()
{
    return timeStartedUnlocking + TIME_TO_UNLOCK_SECONDS - Now();
}

std::int64_t DailyChestData::TimeLeftToWait()
{
    return timeOfLastUnlock + TIME_UNTIL_NEXT_SECONDS - Now();
}

int DailyChestData::GetGemCostToSkip()
{
    const std::int64_t left = std::max<std::int64_t>(0, TimeLeftToUnlock());
    // Rounds up to started tens: 21 s cost (21 + 9) / 10 = 3 gems, the full 21600 s cost 2160. The
    // cap is applied in 64 bits, before the cast.
    return static_cast<int>(std::min<std::int64_t>((left + 9) / 10, MAX_SKIP_GEMS));
}

bool DailyChestData::SkipUnlocking()
{
    if (GetCurrentState() != State::UNLOCKING)
        return false;
    const int cost = GetGemCostToSkip();
    if (!ShopData::CanAfford(cost))
        return false;
    ShopData::SpendGems(cost);
    // The state stays UNLOCKING here; with the start 48 h back, the next UpdateState finds the 6 h
    // over and makes it COLLECT.
    timeStartedUnlocking = Now() - TWO_DAYS_SECONDS;
    Save();
    return true;
}

bool DailyChestData::Collect()
{
    if (GetCurrentState() != State::COLLECT)
        return false;
    // State and time change before the item is given and the hook runs, so a nested Collect finds
    // WAITING and returns false.
    currentState = State::WAITING;
    hasBeenOpened = true;
    timeOfLastUnlock = Now();
    ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, 1, false);
    if (LootBoxData::chestAwardedShower)
        LootBoxData::chestAwardedShower();
    Save();
    return true;
}

std::string DailyChestData::FormatTimeLeft(std::int64_t seconds)
{
    // A time already past reads as 0 Minutes. Both units round down: 7199 s give 1 Hours, 3599 s
    // give 59 Minutes.
    seconds = std::max<std::int64_t>(0, seconds);
    const std::int64_t hours = seconds / 3600;
    if (hours > 0)
        return fmt::format("{} Hours", hours);
    return fmt::format("{} Minutes", (seconds % 3600) / 60);
}
