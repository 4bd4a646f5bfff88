#pragma once

#include <string_view>

namespace engine
{

/// Severity of a debug-log line. The log is an aid for people; no rule of the game reads it.
enum class LogLevel
{
    INFO,
    WARNING,
    ERROR,
};

/// Appends one plain-text line to the debug log (standard error, and the log file when one is set).
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogAt(LogLevel level, std::string_view text);

/// Also writes every later line to `path` (appending). An empty path stops writing to a file.
/// Returns false, and keeps logging to standard error only, when the file cannot be opened.
bool SetLogFile(std::string_view path);

/// Silences standard-error output (tests that provoke many warnings use it); the file still gets lines.
void SetLogQuiet(bool isQuiet);

/// Observer for tests and the in-game console: called with every line after it is written.
/// Pass null to remove. Not owned.
using LogSink = void (*)(LogLevel level, std::string_view text, void* context);
void SetLogSink(LogSink sink, void* context);
/// The observer set now (null when none), so that one set for a while can hand lines on and be put back.
void GetLogSink(LogSink& sink, void*& context);

/// Programmer-error check that stays on in every build: logs the message with file and line, then aborts.
[[noreturn]] void AssertFailed(const char* expression, const char* message, const char* file, int line);

} // namespace engine

#define TORVANE_ASSERT(cond, msg)                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            ::engine::AssertFailed(#cond, msg, __FILE__, __LINE__);                                          \
    } while (false)
