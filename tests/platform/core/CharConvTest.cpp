// The portable number conversion stands in for std::from_chars / std::to_chars where the standard
// library lacks the floating-point ones (the browser build). Here both exist, so the portable one
// is checked against the standard one.
#include "platform/core/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <system_error>

using engine::PortableFromChars;
using engine::PortableToChars;

namespace
{

// Runs both readers over the same characters and compares error code, stopping point and value.
// The type matters: "1e39" is out of range for float but not for double.
template <typename T>
void ExpectReadsLikeTheStandard(const std::string& text)
{
    // No case reads as -7, so a value written during a failed read would show.
    T portable = T(-7);
    T standard = T(-7);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto p = PortableFromChars(first, last, portable);
    const auto s = std::from_chars(first, last, standard);
    EXPECT_EQ(p.ec, s.ec) << '"' << text << '"';
    // Offsets show how much text was consumed: "1.5abc" stops at 3, and "1e" at 1 because the
    // exponent has no digits.
    EXPECT_EQ(p.ptr - first, s.ptr - first) << '"' << text << '"';
    // NaN never equals itself, so it needs its own check.
    if (s.ec == std::errc() && std::isnan(standard))
        EXPECT_TRUE(std::isnan(portable)) << '"' << text << '"';
    else if (s.ec == std::errc())
        EXPECT_EQ(portable, standard) << '"' << text << '"';
    else
        EXPECT_EQ(portable, T(-7)) << '"' << text << "\" changed the value on an error";
}

} // namespace

TEST(CharConv, PortableReadingMatchesTheStandardOne)
{
    // Besides plain numbers, the list holds values beyond the range of one or both types and text
    // that is refused or read only in part. The standard reader accepts neither a leading plus nor
    // a space, and reads "0x10" as 0, stopping at the x.
    const char* cases[] = {
        "0",    "-0",     "1.5",    "3.14159", "0.1",   "1e10",  "2.5E-3", "123456789.123456789",
        ".5",   "-.25",   "1e39",   "1e309",   "-1e39", "1e-60", "1e-400",
        "+1",   " 1",     "inf",    "-nan",    "",      "-",     "e5",     "0x10",
        "1e",   "1.5abc", "7 8",    "1..2",
    };
    for (const char* text : cases)
    {
        ExpectReadsLikeTheStandard<float>(text);
        ExpectReadsLikeTheStandard<double>(text);
    }
}

TEST(CharConv, PortableWritingIsShortestAndReadsBackExactly)
{
    const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 100.0, 1e16, 1e-7, -2.5e300,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (double value : doubles)
    {
        char portable[64];
        char standard[64];
        const auto p = PortableToChars(portable, portable + sizeof portable, value);
        const auto s = std::to_chars(standard, standard + sizeof standard, value);
        ASSERT_EQ(p.ec, std::errc());
        // The standard length is an upper bound only, so the notation itself may differ.
        EXPECT_LE(p.ptr - portable, s.ptr - standard) << value;
        double back = 1.0;
        ASSERT_EQ(std::from_chars(portable, p.ptr, back).ec, std::errc()) << std::string(portable, p.ptr);
        // 0.0 == -0.0 is true, so a lost minus sign would pass the value check alone.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
        EXPECT_EQ(back, value) << std::string(portable, p.ptr);
    }
    // Floats need their own shortest form: 0.1f is "0.1", though the same value as a double takes
    // many more digits.
    const float floats[] = {0.1f, 100.f, 1e20f, 3.4028235e38f, 1e-7f, -1.17549435e-38f, 0.3f};
    for (float value : floats)
    {
        char portable[32];
        char standard[32];
        const auto p = PortableToChars(portable, portable + sizeof portable, value);
        const auto s = std::to_chars(standard, standard + sizeof standard, value);
        ASSERT_EQ(p.ec, std::errc());
        EXPECT_LE(p.ptr - portable, s.ptr - standard) << value;
        float back = 1.f;
        ASSERT_EQ(std::from_chars(portable, p.ptr, back).ec, std::errc()) << std::string(portable, p.ptr);
        EXPECT_EQ(back, value) << std::string(portable, p.ptr);
    }

    // 3.14159 takes seven characters, so three must give an error, not shortened text.
    char tiny[3];
    EXPECT_EQ(PortableToChars(tiny, tiny + sizeof tiny, 3.14159).ec, std::errc::value_too_large);
}
