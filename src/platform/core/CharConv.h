#pragma once

// Floating-point text conversion with std::from_chars / std::to_chars semantics. The browser
// build's standard library (libc++ 13) has them for integers only; there, FromChars and ToChars are
// the portable versions below (the C library's correctly rounded parser, fmt's shortest round-trip
// formatting). Elsewhere they are the standard ones.

#include <charconv>
#include <version>

namespace engine
{

/// A decimal number, "inf" or "nan" (no leading space or '+', no hexadecimal), read as
/// std::from_chars reads it: on overflow or underflow `ec` is result_out_of_range and `value` is
/// left as it was.
std::from_chars_result PortableFromChars(const char* first, const char* last, float& value);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value);
/// The shortest text that reads back as exactly `value`.
std::to_chars_result PortableToChars(char* first, char* last, float value);
std::to_chars_result PortableToChars(char* first, char* last, double value);

#ifdef __cpp_lib_to_chars
inline std::from_chars_result FromChars(const char* first, const char* last, float& value)
{
    return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value)
{
    return std::from_chars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value)
{
    return std::to_chars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, double value)
{
    return std::to_chars(first, last, value);
}
#else
inline std::from_chars_result FromChars(const char* first, const char* last, float& value)
{
    return PortableFromChars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value)
{
    return PortableFromChars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value)
{
    return PortableToChars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, double value)
{
    return PortableToChars(first, last, value);
}
#endif

} // namespace engine
