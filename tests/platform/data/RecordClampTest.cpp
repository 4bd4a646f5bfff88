/*
 * Runs RecordClamp over local variables: its calls take a value by reference, correct it in place
 * and keep one line of text per correction. The first test has the lines logged as they arise, the
 * second leaves them to the caller. The record name given at construction starts the lines in
 * both.
 */
#include "platform/data/RecordClamp.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using engine::RecordClamp;
using test_support::LogCapture;

TEST(RecordClamp, ValuesOutsideTheirRangeTakeTheNearestBoundWithOneLineEachAndValidOnesAreUntouched)
{
    LogCapture log;
    RecordClamp clamp("campaign0");
    int difficulty = 99, negative = -5, level = 7, points = 2000000000;
    clamp.Clamp("difficulty", difficulty, 0, 2);
    clamp.Clamp("level", level, 1, 12);
    clamp.Clamp("upgradePoints", negative, 0, 99);
    clamp.Clamp("upgrades.statue_health", points, 0, 3);
    float time = 12.5f, nan = std::nanf(""), below = -3.f, infinite = std::numeric_limits<float>::infinity();
    clamp.AtLeast("time", time, 0.f);
    clamp.AtLeast("totalTime", nan, 0.f);
    clamp.AtLeast("bestTime", below, 0.f);
    // Infinity lies above the bound but is still replaced by it, as NaN is: AtLeast lets only
    // finite values through.
    clamp.AtLeast("lastTime", infinite, 0.f);
    std::int64_t unlockedAt = -1;
    clamp.AtLeast("timeOfLastUnlock", unlockedAt, std::int64_t{0});
    double ratio = 1.5;
    clamp.Clamp("ratio", ratio, 0.0, 1.0);

    EXPECT_EQ(difficulty, 2);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(points, 3);
    EXPECT_EQ(time, 12.5f);
    EXPECT_EQ(nan, 0.f);
    EXPECT_EQ(below, 0.f);
    EXPECT_EQ(infinite, 0.f);
    EXPECT_EQ(unlockedAt, 0);
    EXPECT_EQ(ratio, 1.0);
    // The lines follow the order of the calls. The level 7 and the time 12.5 were in range and
    // have no line.
    const std::vector<std::string> expected = {
        "campaign0: 'difficulty' was 99, outside 0 to 2; read as 2",
        "campaign0: 'upgradePoints' was -5, outside 0 to 99; read as 0",
        "campaign0: 'upgrades.statue_health' was 2000000000, outside 0 to 3; read as 3",
        "campaign0: 'totalTime' was not a number, below 0; read as 0",
        "campaign0: 'bestTime' was -3, below 0; read as 0",
        "campaign0: 'lastTime' was inf, below 0; read as 0",
        "campaign0: 'timeOfLastUnlock' was -1, below 0; read as 0",
        "campaign0: 'ratio' was 1.5, outside 0 to 1; read as 1",
    };
    EXPECT_EQ(clamp.Lines(), expected);
    EXPECT_EQ(log.lines, expected) << "logged at once, as warnings";
    EXPECT_FALSE(clamp.IsClean());
}

TEST(RecordClamp, SwitchesReadAnythingButOneAsOffAndCollectedLinesAreLeftToTheCaller)
{
    LogCapture log;
    RecordClamp clamp("isMusicEnabled", RecordClamp::Logging::COLLECT);
    int on = 1, off = 0, five = 5, minus = -1;
    // With an empty field name the line goes straight from the record name to the value, with no
    // quoted field between.
    clamp.Switch("", on);
    clamp.Switch("", off);
    // 0 and 1 are the accepted values, so nothing has been recorded so far.
    EXPECT_TRUE(clamp.IsClean());
    clamp.Switch("", five);
    clamp.Switch("", minus);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(five, 0);
    EXPECT_EQ(minus, 0);
    EXPECT_EQ(clamp.Lines(), (std::vector<std::string>{"isMusicEnabled: was 5, not 0 or 1; read as 0",
                                                        "isMusicEnabled: was -1, not 0 or 1; read as 0"}));
    EXPECT_TRUE(log.lines.empty());
}
