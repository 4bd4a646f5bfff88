/*
 * Sends each log line to standard error, an optional file and an optional observer, in that order.
 * The logging calls meet in LogAt, which reads one shared LogState that the setters change, so a
 * new setting counts from the next line on. A failed assertion takes the same path before it ends
 * the process.
 */
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine
{

namespace
{

struct LogState
{
    std::FILE* file = nullptr;
    bool isQuiet = false;
    LogSink sink = nullptr;
    void* sinkContext = nullptr;
};

// A function-local static is built on first use, so constructors of other globals can log too.
LogState& State()
{
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level)
{
    switch (level)
    {
    case LogLevel::WARNING:
        return "warning: ";
    case LogLevel::ERROR:
        return "error: ";
    default:
        return "";
    }
}

} // namespace

void LogAt(LogLevel level, std::string_view text)
{
    LogState& s = State();
    if (!s.isQuiet)
        fmt::print(stderr, "{}{}\n", Prefix(level), text);
    if (s.file)
    {
        fmt::print(s.file, "{}{}\n", Prefix(level), text);
        // Flushing after each line keeps the text if the process aborts, as AssertFailed does
        // right after logging.
        std::fflush(s.file);
    }
    // The sink gets the level and the bare text, without the prefix.
    if (s.sink)
        s.sink(level, text, s.sinkContext);
}

void Log(std::string_view text)
{
    LogAt(LogLevel::INFO, text);
}
void LogWarning(std::string_view text)
{
    LogAt(LogLevel::WARNING, text);
}
void LogError(std::string_view text)
{
    LogAt(LogLevel::ERROR, text);
}

bool SetLogFile(std::string_view path)
{
    LogState& s = State();
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
    if (path.empty())
        return true;
    // A string_view need not end in a null character, which fopen requires, hence the copy.
    s.file = std::fopen(std::string(path).c_str(), "a");
    return s.file != nullptr;
}

void SetLogQuiet(bool isQuiet)
{
    State().isQuiet = isQuiet;
}

void SetLogSink(LogSink sink, void* context)
{
    State().sink = sink;
    State().sinkContext = context;
}

void GetLogSink(LogSink& sink, void*& context)
{
    sink = State().sink;
    context = State().sinkContext;
}

void AssertFailed(const char* expression, const char* message, const char* file, int line)
{
    LogAt(LogLevel::ERROR, fmt::format("{}:{}: assertion '{}' failed: {}", file, line, expression, message));
    std::abort();
}

} // namespace engine
