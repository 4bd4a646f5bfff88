/*
 * Turns option text into whole numbers, finite numbers and screen sizes. The number readers parse
 * into a local, refuse malformed text first and out-of-range values second, and a screen size is
 * two whole numbers around an 'x'. Outputs are assigned only on success, so a failed call leaves
 * them as they were.
 */
#include "platform/core/CommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace engine
{

namespace
{
// Shown in messages: the value as given, cut short if someone pasted a page into it.
std::string Quoted(std::string_view text)
{
    constexpr std::size_t SHOWN = 40;
    if (text.size() <= SHOWN)
        return fmt::format("'{}'", text);
    return fmt::format("'{}...' ({} characters)", text.substr(0, SHOWN), text.size());
}
} // namespace

bool ParseWholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value,
                      std::string& error)
{
    const std::string expected = fmt::format("expected a whole number from {} to {}", minimum, maximum);
    std::int64_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // Overflow passes this test so that a long run of digits is reported as out of range, not as
    // malformed. "7.0" stops at the '.', short of `end`, and is refused here.
    if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
    {
        error = fmt::format("{}, got {}", expected, Quoted(text));
        return false;
    }
    // On overflow `parsed` is still 0, which may lie within the limits, so `ec` has to be tested
    // too.
    if (ec == std::errc::result_out_of_range || parsed < minimum || parsed > maximum)
    {
        error = fmt::format("{}, got {} (out of range)", expected, Quoted(text));
        return false;
    }
    value = parsed;
    return true;
}

bool ParseFiniteNumber(std::string_view text, double minimum, double maximum, double& value, std::string& error)
{
    const std::string expected = fmt::format("expected a number from {} to {}", minimum, maximum);
    double parsed = 0.0;
    const char* end = text.data() + text.size();
    // from_chars reads "nan" and "inf" too; they are no count of seconds.
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
    // NaN compares false with both limits and would pass the range test below, so it must be
    // caught here.
    if (text.empty() || ptr != end || ec == std::errc::invalid_argument || !std::isfinite(parsed))
    {
        error = fmt::format("{}, got {}", expected, Quoted(text));
        return false;
    }
    if (ec == std::errc::result_out_of_range || parsed < minimum || parsed > maximum)
    {
        error = fmt::format("{}, got {} (out of range)", expected, Quoted(text));
        return false;
    }
    value = parsed;
    return true;
}

bool ParseScreenSize(std::string_view text, int minimumWidthPx, int minimumHeightPx, int maximumPx, int& widthPx,
                     int& heightPx, std::string& error)
{
    const std::string expected =
        fmt::format("expected WIDTHxHEIGHT in pixels, from {}x{} to {}x{}", minimumWidthPx, minimumHeightPx,
                    maximumPx, maximumPx);
    // The first 'x' splits the text: "640x480x2" leaves "480x2" as the height, which
    // ParseWholeNumber refuses, as it does the empty width of "x480".
    const std::size_t x = text.find_first_of("xX");
    std::int64_t w = 0, h = 0;
    std::string partError;
    if (x == std::string_view::npos ||
        !ParseWholeNumber(text.substr(0, x), minimumWidthPx, maximumPx, w, partError) ||
        !ParseWholeNumber(text.substr(x + 1), minimumHeightPx, maximumPx, h, partError))
    {
        // `partError` is dropped in favour of a message quoting the whole text and both limits.
        error = fmt::format("{}, got {}", expected, Quoted(text));
        return false;
    }
    // Both values lie within limits that were themselves int, so the casts lose nothing.
    widthPx = static_cast<int>(w);
    heightPx = static_cast<int>(h);
    return true;
}

} // namespace engine
