/*
 * Checks that a log sink is handed each line in order with its level as a number, even while quiet
 * mode is on.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, SinkSeesEveryLineWithItsLevel)
{
    std::vector<std::string> lines;
    engine::SetLogQuiet(true);
    engine::SetLogSink(
        [](engine::LogLevel level, std::string_view text, void* ctx)
        {
            static_cast<std::vector<std::string>*>(ctx)->push_back(std::to_string(static_cast<int>(level)) +
                                                                   ":" + std::string(text));
        },
        &lines);
    engine::Log("a");
    engine::LogWarning("b");
    engine::LogError("c");
    // Taken out before lines goes out of scope, since the sink was given a pointer to it.
    engine::SetLogSink(nullptr, nullptr);
    engine::SetLogQuiet(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"0:a", "1:b", "2:c"}));
}
