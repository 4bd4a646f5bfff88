/*
 * Converts float and double to and from text through strtof, strtod and fmt, reporting in the
 * result types of from_chars and to_chars. Each direction has one template that both widths share.
 * Reading filters the first character, cuts off hexadecimal, converts a copy and maps the stop
 * position back into the caller's range.
 */
#include "platform/core/CharConv.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace engine
{
namespace
{

template <typename T>
std::from_chars_result ParseDecimal(const char* first, const char* last, T& value)
{
    // strtod also takes leading spaces, a '+' and hexadecimal; from_chars takes none of these, so
    // neither does this. Both read "inf" and "nan".
    const std::string text(first, last);
    // For "-5" the character tested is '5'; a lone "-" leaves '\0', which is refused.
    const std::size_t digitsAt = !text.empty() && text[0] == '-' ? 1 : 0;
    const char c = digitsAt < text.size() ? text[digitsAt] : '\0';
    const bool isDigit = (c >= '0' && c <= '9') || c == '.';
    if (!isDigit && c != 'i' && c != 'I' && c != 'n' && c != 'N')
        return {first, std::errc::invalid_argument};
    // "0x1p3" would read as hexadecimal; from_chars stops after the "0".
    const std::size_t hexAt = isDigit ? text.find_first_of("xX") : std::string::npos;
    const std::string number = hexAt == std::string::npos ? text : text.substr(0, hexAt);
    // strtof and strtod set errno on a range error but never clear it, so an old ERANGE would
    // spoil a good number.
    errno = 0;
    char* end = nullptr;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(number.c_str(), &end);
    else
        parsed = std::strtod(number.c_str(), &end);
    // Text such as "." or "nothing" passes the first-character test yet converts nothing.
    if (end == number.c_str())
        return {first, std::errc::invalid_argument};
    const char* stop = first + (end - number.c_str());
    if (errno == ERANGE)
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

template <typename T>
std::to_chars_result FormatShortest(char* first, char* last, T value)
{
    const auto room = static_cast<std::size_t>(last - first);
    const auto result = fmt::format_to_n(first, room, "{}", value);
    // format_to_n writes at most `room` characters but counts the full length: five characters
    // into room for three give size 5.
    if (result.size > room)
        return {last, std::errc::value_too_large};
    return {result.out, std::errc()};
}

} // namespace

std::from_chars_result PortableFromChars(const char* first, const char* last, float& value)
{
    return ParseDecimal(first, last, value);
}

std::from_chars_result PortableFromChars(const char* first, const char* last, double& value)
{
    return ParseDecimal(first, last, value);
}

std::to_chars_result PortableToChars(char* first, char* last, float value)
{
    return FormatShortest(first, last, value);
}

std::to_chars_result PortableToChars(char* first, char* last, double value)
{
    return FormatShortest(first, last, value);
}

} // namespace engine
