/*
 * Checks numbers against a range, replaces those outside it and builds one line of text for each
 * replacement. The public overloads hand their bounds to a single template that works out the kept
 * value, while the 0-or-1 check stands on its own. Both report through `Note`, which appends to
 * the list that `IsClean` and `Lines` read, so a value that passes leaves no trace there.
 */
#include "platform/data/RecordClamp.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace engine
{

RecordClamp::RecordClamp(std::string_view name, Logging loggingMode) : recordName(name), logging(loggingMode)
{
}

// The result is worked out in a copy so that the message can still quote the value as read: 99 in
// a range of 0 to 2 gives a `kept` of 2, and `value` changes last.
template <class T>
void RecordClamp::ClampValue(std::string_view key, T& value, T minimum, T maximum, bool hasMaximum)
{
    TORVANE_ASSERT(!(maximum < minimum), "RecordClamp: the range is empty");
    T kept = value;
    if constexpr (std::is_floating_point_v<T>)
    {
        // NaN compares false with both bounds and would pass the tests below, so it is caught
        // here.
        if (std::isnan(value) || (!hasMaximum && std::isinf(value)))
            kept = minimum;
    }
    if (kept < minimum)
        kept = minimum;
    else if (hasMaximum && kept > maximum)
        kept = maximum;
    // Bit-equal floats are unchanged values; -0 against 0 is no clamp either.
    if (kept == value)
        return;
    const std::string range =
        hasMaximum ? fmt::format("outside {} to {}", minimum, maximum) : fmt::format("below {}", minimum);
    const std::string what = std::isnan(static_cast<double>(value)) ? std::string("not a number")
                                                                     : fmt::format("{}", value);
    Note(key, fmt::format("was {}, {}; read as {}", what, range, kept));
    value = kept;
}

void RecordClamp::Switch(std::string_view key, int& value)
{
    if (value == 0 || value == 1)
        return;
    // The line quotes the old value, so it is built before the reset.
    Note(key, fmt::format("was {}, not 0 or 1; read as 0", value));
    value = 0;
}

void RecordClamp::Note(std::string_view key, std::string_view what)
{
    std::string line = key.empty() ? fmt::format("{}: {}", recordName, what)
                                   : fmt::format("{}: '{}' {}", recordName, key, what);
    // Logging comes before the push, which moves the text out of `line`.
    if (logging == Logging::AT_ONCE)
        LogWarning(line);
    lines.push_back(std::move(line));
}

void RecordClamp::Clamp(std::string_view key, int& value, int minimum, int maximum)
{
    ClampValue(key, value, minimum, maximum, true);
}

void RecordClamp::Clamp(std::string_view key, std::int64_t& value, std::int64_t minimum, std::int64_t maximum)
{
    ClampValue(key, value, minimum, maximum, true);
}

void RecordClamp::Clamp(std::string_view key, float& value, float minimum, float maximum)
{
    ClampValue(key, value, minimum, maximum, true);
}

void RecordClamp::Clamp(std::string_view key, double& value, double minimum, double maximum)
{
    ClampValue(key, value, minimum, maximum, true);
}

void RecordClamp::AtLeast(std::string_view key, int& value, int minimum)
{
    // The largest int only fills the parameter and keeps the range assertion true; `false`
    // switches the upper test off.
    ClampValue(key, value, minimum, std::numeric_limits<int>::max(), false);
}

void RecordClamp::AtLeast(std::string_view key, std::int64_t& value, std::int64_t minimum)
{
    ClampValue(key, value, minimum, std::numeric_limits<std::int64_t>::max(), false);
}

void RecordClamp::AtLeast(std::string_view key, float& value, float minimum)
{
    ClampValue(key, value, minimum, std::numeric_limits<float>::max(), false);
}

void RecordClamp::AtLeast(std::string_view key, double& value, double minimum)
{
    ClampValue(key, value, minimum, std::numeric_limits<double>::max(), false);
}

} // namespace engine
