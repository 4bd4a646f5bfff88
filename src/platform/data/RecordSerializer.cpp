#include "platform/data/RecordSerializer.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace engine::record_detail
{

void ReadContext::PushKey(std::string_view key)
{
    path.push_back(path.empty() ? std::string(key) : fmt::format(".{}", key));
}

void ReadContext::PushIndex(std::size_t index)
{
    path.push_back(fmt::format("[{}]", index));
}

std::string ReadContext::Where(const Json& at) const
{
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
    std::int64_t result = 0;
    if (value.IsInteger())
        result = value.AsInt();
    else
    {
        const double truncated = std::trunc(value.AsDouble());
        if (truncated < static_cast<double>(minimum) || truncated >= static_cast<double>(upper) + 1.0)
            return Fail(value,
                        fmt::format("{} is out of range ({} to {})", value.AsDouble(), minimum, upper));
        result = static_cast<std::int64_t>(truncated);
    }
    if (result < minimum || result > upper)
        return Fail(value, fmt::format("{} is out of range ({} to {})", result, minimum, upper));
    out = result;
    return true;
}

} // namespace engine::record_detail
