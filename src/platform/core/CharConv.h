#pragma once

// Floating-point text conversion with std::from_chars / std::to_chars semantics, for a standard
// library that has them for integers only: the browser build's (libc++ 13). Its compiler includes
// this header in every file, and the std overloads at the end make std::from_chars and
// std::to_chars work for float and double there as they do on the desktop.

#include <charconv>
#include <version>

namespace engine
{

/// A decimal number, "inf" or "nan" (no leading space or '+', no hexadecimal), read as
/// std::from_chars reads it in the general format: on overflow or underflow `ec` is
/// result_out_of_range and `value` is left as it was.
std::from_chars_result PortableFromChars(const char* first, const char* last, float& value);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value);
/// The shortest text that reads back as exactly `value` (the C library's correctly rounded parser
/// reads it back; fmt writes it).
std::to_chars_result PortableToChars(char* first, char* last, float value);
std::to_chars_result PortableToChars(char* first, char* last, double value);

} // namespace engine

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
namespace std
{
// Only the general format: the game reads and writes no other.
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general)
{
    return engine::PortableFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general)
{
    return engine::PortableFromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value)
{
    return engine::PortableToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value)
{
    return engine::PortableToChars(first, last, value);
}
} // namespace std
#endif
