/*
 * Keeps the values of an endless run in the preference store and does the work behind the typed
 * properties that expose them. A property read goes through the ReadValue specialization for its
 * type, which checks or clamps the stored value; an assignment goes through WriteValue, then a
 * flush, then the property's hook, which may unlock achievements. Operations that change several
 * keys open a SaveTogether, whose shared depth counter holds back flushes and queues unlocks until
 * the outermost one ends. A night's kills and kinds wait in memory until CommitNight moves them
 * into the stored run.
 */
#include "endless_deads/EndlessDeadsData.h"

#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "platform/core/Log.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/RecordClamp.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

// The records keep kinds as their integer values (the form the run's records have always had), so a
// kind's value never changes meaning. On reading, everything is checked: a record that is not the
// expected object, has arrays of different lengths, a kind value out of range or a health loss that
// is negative or not finite reads as its default and is logged; the stored text is left as it was
// until the next night overwrites it.

using Achievement = AchievementsData::AchievementType;

namespace
{
int holdDepth = 0;                    // SaveTogether objects alive
std::vector<Achievement> heldUnlocks; // earned while held, unlocked after the flush

engine::PreferenceStore* Store()
{
    return engine::PreferenceStore::instance;
}

// Inside a SaveTogether this does nothing; the flush then comes from the destructor that brings
// the depth back to 0.
void FlushUnlessHeld()
{
    if (holdDepth == 0 && Store())
        Store()->Flush();
}

// While a commit is held, the achievement is only queued, without duplicates, since several writes
// in one commit can earn the same one. With no commit held it is unlocked at once, but only if
// there is a store.
void Unlock(Achievement achievement)
{
    if (holdDepth > 0)
    {
        if (std::find(heldUnlocks.begin(), heldUnlocks.end(), achievement) == heldUnlocks.end())
            heldUnlocks.push_back(achievement);
        return;
    }
    if (Store())
        AchievementsData::Unlock(achievement);
}

// The range is tested on the 64-bit value before the cast. Narrowed to 32 bits first, 4294967296
// would become 0 and pass as a valid kind. `kind` is untouched on failure.
bool KindFromValue(std::int64_t value, UnitType& kind)
{
    if (value < 0 || value >= UNIT_TYPE_COUNT)
        return false;
    kind = static_cast<UnitType>(value);
    return true;
}

engine::Json KindsToJson(const std::vector<UnitType>& kinds)
{
    engine::Json array = engine::Json::Array();
    array.Reserve(kinds.size());
    for (UnitType kind : kinds)
        array.Push(static_cast<int>(kind));
    return array;
}

/// Reads {"units": [integers]} (and, for the army, "healthLoss") from `text`; false with `problem`
/// set when it is not a sound record.
bool ReadKinds(const engine::Json& object, std::vector<UnitType>& kinds, std::string& problem)
{
    const engine::Json* units = object.Find("units");
    if (!units || !units->IsArray())
    {
        problem = "\"units\" is not an array";
        return false;
    }
    // On a bad element the list stays filled up to that point, so callers must look at the result
    // or `problem` before using it.
    kinds.clear();
    kinds.reserve(units->Size());
    for (std::size_t i = 0; i < units->Size(); ++i)
    {
        const engine::Json& element = (*units)[i];
        UnitType kind{};
        if (!element.IsInteger() || !KindFromValue(element.AsInt(), kind))
        {
            problem = fmt::format("\"units\"[{}] is not a unit kind value (0 to {})", i, UNIT_TYPE_COUNT - 1);
            return false;
        }
        kinds.push_back(kind);
    }
    return true;
}

// An empty `problem` is the sign of success that the callers test; on failure the returned value
// is a default Json and must not be searched.
engine::Json ParseObject(std::string_view key, const std::string& text, std::string& problem)
{
    engine::JsonResult parsed = engine::Json::Parse(text, key);
    if (!parsed.error.empty())
    {
        problem = parsed.error;
        return {};
    }
    if (!parsed.value.IsObject())
    {
        problem = "not a JSON object";
        return {};
    }
    // The move is needed because a member of a local is not moved implicitly on return; without it
    // the whole parsed tree would be copied.
    return std::move(parsed.value);
}

// ---- reading and writing each kind of value

template <class T> T ReadValue(std::string_view key, const T& fallback);
// These two templates have no general body, so a stored type needs its own specializations below,
// or the build fails.
template <class T> void WriteValue(std::string_view key, const T& value);

/// The range a stored number of the run may take: every one is a count, a sum or a night index, none
/// negative; the tops keep later sums and the night's strength finite.
struct KeyRange
{
    std::string_view key;
    double maximum;
};
// A key that is not listed here is read without clamping, so a new numeric property needs a row.
// The best run may be one higher than the night index because a run's length is the index plus 1:
// index 9999 gives 10000.
constexpr KeyRange KEY_RANGES[] = {
    {EndlessDeadsData::CURRENT_DAY_KEY, EndlessDeadsData::MAX_NIGHTS},
    {EndlessDeadsData::BEST_DAYS_SURVIVED_KEY, EndlessDeadsData::MAX_NIGHTS + 1},
    {EndlessDeadsData::GOLD_KEY, EndlessDeadsData::MAX_GOLD},
    {EndlessDeadsData::ZOMBIES_KILLED_KEY, EndlessDeadsData::MAX_KILLS},
    {EndlessDeadsData::TOTAL_ZOMBIES_KILLED_KEY, EndlessDeadsData::MAX_KILLS},
    {EndlessDeadsData::STATUE_HEALTH_LOST_KEY, EndlessDeadsData::MAX_STATUE_HEALTH_LOST},
};

/// Brings a number read from `key` into its range; a value outside it is told once per key and value.
template <class T> T Clamped(std::string_view key, T value)
{
    // Negative values take the lower-bound branch and the rest are held to the row's maximum, so a
    // stored night of 12000 reads as 9999. Only the value read is corrected; nothing is written
    // back to the store.
    for (const KeyRange& range : KEY_RANGES)
        if (range.key == key)
        {
            engine::RecordClamp clamp(key, engine::RecordClamp::Logging::COLLECT);
            if (value < T{0})
                clamp.AtLeast("", value, T{0});
            else
                clamp.Clamp("", value, T{0}, static_cast<T>(range.maximum));
            // Properties are read again and again, so lines already logged are remembered here;
            // otherwise one bad value would fill the log.
            static std::set<std::string> told;
            for (const std::string& line : clamp.Lines())
                if (told.insert(line).second)
                    engine::LogWarning(line);
        }
    return value;
}

template <> int ReadValue<int>(std::string_view key, const int& fallback)
{
    return Store() ? Clamped(key, Store()->GetInt(key, fallback)) : fallback;
}
template <> void WriteValue<int>(std::string_view key, const int& value)
{
    Store()->SetInt(key, value);
}

template <> float ReadValue<float>(std::string_view key, const float& fallback)
{
    if (!Store())
        return fallback;
    const float value = Store()->GetFloat(key, fallback);
    // The finite test has to come before clamping: NaN compares false with every bound and would
    // slip through range checks.
    return std::isfinite(value) ? Clamped(key, value) : fallback;
}
template <> void WriteValue<float>(std::string_view key, const float& value)
{
    Store()->SetFloat(key, value);
}

template <> bool ReadValue<bool>(std::string_view key, const bool& fallback)
{
    if (!Store())
        return fallback;
    // Any number other than 0 and 1 is reported through RecordClamp before the value is turned
    // into a bool.
    int value = Store()->GetInt(key, fallback ? 1 : 0);
    if (value != 0 && value != 1)
        engine::RecordClamp(key).Switch("", value);
    return value == 1;
}
template <> void WriteValue<bool>(std::string_view key, const bool& value)
{
    Store()->SetInt(key, value ? 1 : 0);
}

template <>
EndlessDeadsData::Units ReadValue<EndlessDeadsData::Units>(std::string_view key,
                                                           const EndlessDeadsData::Units& fallback)
{
    // A missing key is the normal state of a fresh run, so it gives the fallback without a
    // warning.
    if (!Store() || !Store()->HasKey(key))
        return fallback;
    std::string problem;
    const engine::Json object = ParseObject(key, Store()->GetString(key), problem);
    EndlessDeadsData::Units army;
    if (problem.empty())
        ReadKinds(object, army.units, problem);
    if (problem.empty())
    {
        // Losses are matched to units by index, so the two arrays must have equal length: 3 units
        // with 2 losses reject the whole record rather than leave a unit without a value.
        const engine::Json* losses = object.Find("healthLoss");
        if (!losses || !losses->IsArray())
            problem = "\"healthLoss\" is not an array";
        else if (losses->Size() != army.units.size())
            problem =
                fmt::format("\"healthLoss\" has {} entries for {} units", losses->Size(), army.units.size());
        else
            for (std::size_t i = 0; i < losses->Size() && problem.empty(); ++i)
            {
                const engine::Json& loss = (*losses)[i];
                if (!loss.IsNumber() || !std::isfinite(loss.AsFloat()) || loss.AsFloat() < 0.f)
                    problem = fmt::format("\"healthLoss\"[{}] is not a health loss >= 0", i);
                else
                    army.healthLoss.push_back(loss.AsFloat());
            }
    }
    // The record is taken whole or not at all; an army filled before a later entry failed is
    // dropped.
    if (problem.empty())
        return army;
    engine::LogWarning(fmt::format("The Zaruduz Urizu army under \"{}\" is damaged ({}): it reads as no army",
                                   key, problem));
    return fallback;
}
template <>
void WriteValue<EndlessDeadsData::Units>(std::string_view key, const EndlessDeadsData::Units& army)
{
    engine::Json object = engine::Json::Object();
    object.Set("units", KindsToJson(army.units));
    engine::Json losses = engine::Json::Array();
    losses.Reserve(army.healthLoss.size());
    for (float loss : army.healthLoss)
        losses.Push(loss);
    object.Set("healthLoss", std::move(losses));
    Store()->SetString(key, engine::ToText(object, false));
}

// This specialization must stay above the reader of the same type, which calls it; C++ requires a
// specialization to be declared before its first use.
template <>
void WriteValue<EndlessDeadsData::UnitsSeen>(std::string_view key, const EndlessDeadsData::UnitsSeen& seen)
{
    engine::Json object = engine::Json::Object();
    object.Set("units", KindsToJson(seen.units));
    Store()->SetString(key, engine::ToText(object, false));
}

template <>
EndlessDeadsData::UnitsSeen
ReadValue<EndlessDeadsData::UnitsSeen>(std::string_view key, const EndlessDeadsData::UnitsSeen& fallback)
{
    if (!Store())
        return fallback;
    if (!Store()->HasKey(key))
    {
        // The seen list is created empty on its first read.
        WriteValue(key, fallback);
        // The empty record is written directly rather than by assigning the property, but its
        // flush still waits if a commit is open.
        FlushUnlessHeld();
        return fallback;
    }
    std::string problem;
    const engine::Json object = ParseObject(key, Store()->GetString(key), problem);
    EndlessDeadsData::UnitsSeen seen;
    if (problem.empty())
        ReadKinds(object, seen.units, problem);
    if (problem.empty())
        return seen;
    engine::LogWarning(fmt::format(
        "The Zaruduz Urizu seen kinds under \"{}\" are damaged ({}): none read as seen", key, problem));
    return fallback;
}
} // namespace

// ---- properties

template <class T> T EndlessDeadsStored<T>::Get() const
{
    return ReadValue<T>(key, defaultValue);
}

// Without a store neither the write nor the hook happens, so no achievement is earned. The hook
// comes after the flush, so outside a commit the new value is flushed before any unlock it earns.
template <class T> EndlessDeadsStored<T>& EndlessDeadsStored<T>::operator=(const T& value)
{
    if (!Store())
        return *this;
    WriteValue<T>(key, value);
    FlushUnlessHeld();
    if (hook)
        hook(value);
    return *this;
}

// The member bodies live in this source file, so each type used for a property must be
// instantiated here, after its specializations, or other sources will not link.
template class EndlessDeadsStored<int>;
template class EndlessDeadsStored<float>;
template class EndlessDeadsStored<bool>;
template class EndlessDeadsStored<EndlessDeadsData::Units>;
template class EndlessDeadsStored<EndlessDeadsData::UnitsSeen>;

EndlessDeadsData::SaveTogether::SaveTogether()
{
    ++holdDepth;
}

// Only the outermost object goes past the first test, so an operation that opens its own commit
// can be nested in a larger one.
EndlessDeadsData::SaveTogether::~SaveTogether()
{
    if (--holdDepth > 0)
        return;
    FlushUnlessHeld();
    // Unlocks save their own record; they wait until the run's commit is on disk.
    std::vector<Achievement> unlocks;
    // Swapping empties the shared queue before the unlocks run, so the loop walks a private list
    // that nothing called from it can change. The depth is 0 by now, so Unlock acts instead of
    // queueing again.
    unlocks.swap(heldUnlocks);
    for (Achievement achievement : unlocks)
        Unlock(achievement);
}

// The tests are independent, not a chain of else branches, so a jump also earns the lower steps:
// 12 nights unlock the 10, 5 and 1 night achievements. It runs on every assignment, so steps
// already earned are requested again.
void EndlessDeadsData::OnCurrentDaySet(const int& nights)
{
    if (nights >= 20)
        Unlock(Achievement::ENDLESS_DEAD_20_DAY);
    if (nights >= 10)
        Unlock(Achievement::ENDLESS_DEAD_10_DAY);
    if (nights >= 5)
        Unlock(Achievement::ENDLESS_DEAD_5_DAY);
    if (nights >= 1)
        Unlock(Achievement::ENDLESS_DEAD_1_DAY);
}

void EndlessDeadsData::OnTotalZombiesKilledSet(const int& kills)
{
    if (kills >= 1000)
        Unlock(Achievement::ENDLESS_DEAD_KILL_1000);
    if (kills >= 100)
        Unlock(Achievement::ENDLESS_DEAD_KILL_100);
}

// ---- operations

void EndlessDeadsData::SeenUnit(UnitType type)
{
    // The property yields a copy, so the list is changed locally and then assigned back whole;
    // changing the copy alone would store nothing. A kind already present returns early and causes
    // no write.
    UnitsSeen seen = _unitsSeen;
    if (std::find(seen.units.begin(), seen.units.end(), type) != seen.units.end())
        return;
    seen.units.push_back(type);
    _unitsSeen = seen;
}

void EndlessDeadsData::SeenUnitTonight(UnitType type)
{
    if (std::find(nightUnitsSeen.begin(), nightUnitsSeen.end(), type) == nightUnitsSeen.end())
        nightUnitsSeen.push_back(type);
}

// Only the stored list is consulted. Kinds noted by SeenUnitTonight do not count until CommitNight
// has run.
bool EndlessDeadsData::HasSeenUnit(UnitType type)
{
    const UnitsSeen seen = _unitsSeen;
    return std::find(seen.units.begin(), seen.units.end(), type) != seen.units.end();
}

void EndlessDeadsData::SwitchToEndlessDeadsMode()
{
    CampaignData::SetSaveSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
    if (Store())
        CampaignData::Load();
}

// The length of the old run is read before its keys are deleted; after that `_currentDay` would
// read 0 and the length would be 1.
void EndlessDeadsData::StartNewEndlessDeadsCampaign()
{
    SwitchToEndlessDeadsMode();
    daysSurvivedInLastRun = _currentDay + 1;
    ForgetNight();
    if (!Store())
        return;
    SaveTogether commit;
    if (daysSurvivedInLastRun > _bestDaysSurvived)
        _bestDaysSurvived = daysSurvivedInLastRun;
    // Deleting the keys brings back each property's default, such as 500 gold and night 0, and
    // runs no hooks.
    for (std::string_view key : {UNITS_KEY, CURRENT_DAY_KEY, GOLD_KEY, ZOMBIES_KILLED_KEY, UNITS_SEEN_KEY})
        Store()->DeleteKey(key);
    for (UnitType kind : ALERT_KINDS)
        SetShownAlert(kind, false);
    CampaignData::ResetSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
    CampaignData::level = static_cast<int>(CampaignData::levels.size());
    CampaignData::Save(); // last: it flushes the whole commit
}

// This reads the stored night index, so it must run before StartNewEndlessDeadsCampaign deletes
// it. A score that could not be reported is only logged, and the analytics event is still sent.
void EndlessDeadsData::Finish()
{
    const int nights = _currentDay + 1;
    if (!engine::GameServices::ReportScore("endlessDeadsNightsSurvived", nights))
        engine::Log("Zaruduz Urizu: the night count was not reported to the leaderboard");
    engine::Analytics::ReportEvent("endlessDeadsNightsSurvived", {{"nights", nights}});
}

void EndlessDeadsData::CommitNight()
{
    // The night's figures are copied and cleared before anything is written, so a second call
    // finds nothing and cannot count them twice.
    const int kills = nightZombiesKilled;
    const std::vector<UnitType> seen = nightUnitsSeen;
    ForgetNight();
    SaveTogether commit;
    if (kills > 0)
    {
        // With 95 kills in all runs and 7 tonight, the total becomes 102 and earns the 100-kill
        // achievement, which waits until the commit ends.
        _zombiesKilled = _zombiesKilled + kills;
        _totalZombiesKilled = _totalZombiesKilled + kills;
    }
    for (UnitType type : seen)
        SeenUnit(type);
}

// The counts by kind in `nightKillsByKind` are not cleared here, so they outlast CommitNight.
void EndlessDeadsData::ForgetNight()
{
    nightZombiesKilled = 0;
    nightUnitsSeen.clear();
}

// The key is built from the kind's name, not its number, so renaming a kind would orphan its
// stored alert flag.
std::string EndlessDeadsData::DiscoveredKey(UnitType type)
{
    return fmt::format("{}{}", DISCOVERED_KEY_PREFIX, UnitTypeName(type));
}

bool EndlessDeadsData::HasShownAlert(UnitType type)
{
    return Store() && Store()->GetInt(DiscoveredKey(type), 0) == 1;
}

// Each call flushes by itself; inside a commit, as when a new run clears every alert kind, the
// writes share one flush.
void EndlessDeadsData::SetShownAlert(UnitType type, bool isShown)
{
    if (!Store())
        return;
    Store()->SetInt(DiscoveredKey(type), isShown ? 1 : 0);
    FlushUnlessHeld();
}

void EndlessDeadsData::ResetToProgramStart()
{
    daysSurvivedInLastRun = 0;
    ForgetNight();
    nightKillsByKind.fill(0);
    holdDepth = 0;
    heldUnlocks.clear();
}

bool EndlessDeadsData::BuyBarricade()
{
    // A pending barricade ends the purchase before any point or gold is touched.
    if (_hasBarricade)
        return false;
    // The points are loaded afresh before the check. The save slot is not selected here, so slot
    // 11 must already be the current one.
    CampaignData::Load();
    if (CampaignData::upgradePoints <= 0)
        return false;
    SaveTogether commit;
    _hasBarricade = true;
    // A run with no stored gold starts from the default, so the first purchase gives 500 + 500 =
    // 1000.
    _gold = _gold + BARRICADE_GOLD;
    // Last, since it saves slot 11 and flushes the whole commit.
    return CampaignData::SpendUpgradePoint();
}
