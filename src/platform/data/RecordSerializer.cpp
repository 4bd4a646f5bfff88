/*
 * Tracks where a nested read currently is and turns problems into messages that name that place.
 * The templates in the header push a segment before they descend into a member or element and pop
 * it afterwards, so the path is right only while the two stay paired. Errors are kept for the
 * caller, warnings go straight to the log, and integers of every width are read through one shared
 * function.
 */
#include "platform/data/RecordSerializer.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::record_detail
{

void ReadContext::PushKey(std::string_view key)
{
    // The dot is stored inside the segment, so one `Pop` removes both: "units", "[2]" and
    // ".health" join to "units[2].health".
    path.push_back(path.empty() ? std::string(key) : fmt::format(".{}", key));
}

void ReadContext::PushIndex(std::size_t index)
{
    path.push_back(fmt::format("[{}]", index));
}

std::string ReadContext::Where(const Json& at) const
{
    // Without a positive line number the position is left out and the name stands alone.
    std::string where =
        at.GetLine() > 0 ? fmt::format("{}:{}:{}", name, at.GetLine(), at.GetColumn()) : std::string(name);
    if (path.empty())
        return where;
    std::string joined;
    for (const std::string& segment : path)
        joined += segment;
    return fmt::format("{}: field '{}'", where, joined);
}

bool ReadContext::Fail(const Json& at, std::string_view message)
{
    if (error.empty())
        error = fmt::format("{}: {}", Where(at), message);
    // The constant result lets a reader report and give up in a single return statement.
    return false;
}

bool ReadContext::FailType(const Json& at, std::string_view expected)
{
    return Fail(at, fmt::format("expected {}, got {}", expected, at.TypeName()));
}

void ReadContext::Warn(const Json& at, std::string_view message)
{
    LogWarning(fmt::format("{}: {}", Where(at), message));
}

void ReadContext::WarnUnknownName(const Json& at, std::string_view unknown,
                                  std::span<const std::string_view> allowed, std::string_view outcome)
{
    // `outcome` completes the sentence, as in "dropped" or "read as the first value".
    std::string names;
    for (std::string_view allowedName : allowed)
    {
        if (!names.empty())
            names += ", ";
        names += allowedName;
    }
    Warn(at, fmt::format("unknown value '{}' {} (allowed: {})", unknown, outcome, names));
}

bool ReadContext::ReadInteger(const Json& value, std::int64_t minimum, std::uint64_t maximum,
                              std::int64_t& out)
{
    if (!value.IsNumber())
        return FailType(value, "an integer");
    // Clamp the upper bound to the signed range: unsigned 64-bit fields hold what a signed literal can carry.
    const std::int64_t upper =
        maximum > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(maximum);
    // A number beyond what the field can hold is a damaged value, not a damaged record: it reads as the
    // nearest value the field holds, with a warning, and the rest of the record is kept.
    std::int64_t result = 0;
    bool isBeyond = false;
    if (value.IsInteger())
    {
        result = std::clamp(value.AsInt(), minimum, upper);
        isBeyond = result != value.AsInt();
    }
    else
    {
        // Truncating before the range test lets -0.9 become 0 and fit an unsigned field.
        const double truncated = std::trunc(value.AsDouble());
        // The test precedes the cast because converting a double outside the int64 range is
        // undefined. For `upper` 255, 255.9 truncates to 255 and fits, while 256.0 is beyond.
        isBeyond = truncated < static_cast<double>(minimum) || truncated >= static_cast<double>(upper) + 1.0;
        result = isBeyond ? (truncated < 0.0 ? minimum : upper) : static_cast<std::int64_t>(truncated);
    }
    if (isBeyond)
    {
        const std::string read =
            value.IsInteger() ? fmt::format("{}", value.AsInt()) : fmt::format("{}", value.AsDouble());
        Warn(value, fmt::format("{} is beyond the field's range ({} to {}); read as {}", read, minimum, upper,
                                result));
    }
    out = result;
    return true;
}

} // namespace engine::record_detail
