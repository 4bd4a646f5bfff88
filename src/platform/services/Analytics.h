#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine
{

/// One named parameter of an analytics event: a text or a number.
struct EventParam
{
    EventParam(std::string_view name, std::string_view text) : key(name), value(std::string(text)) {}
    EventParam(std::string_view name, const char* text) : key(name), value(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) EventParam(std::string_view name, T number)
        : key(name), value(static_cast<std::int64_t>(number))
    {
    }
    EventParam(std::string_view name, double number) : key(name), value(number) {}

    std::string key;
    std::variant<std::int64_t, double, std::string> value;
};

/// Analytics events. This build has no analytics service: each event becomes one line of the
/// local file `analytics.log` in the user data folder, never sent anywhere.
class Analytics
{
public:
    static constexpr const char* FILE_NAME = "analytics.log";

    /// Records the event `name` with its parameters in the given order, as the line
    /// `<UTC time> "<name>" {<params as a JSON object>}`. Returns false (logged) when the file
    /// can't be written; the game carries on either way. Non-finite numbers are written as null.
    static bool ReportEvent(std::string_view name, const std::vector<EventParam>& params);
    static bool ReportEvent(std::string_view name, std::initializer_list<EventParam> params = {})
    {
        return ReportEvent(name, std::vector<EventParam>(params));
    }
};

} // namespace engine
