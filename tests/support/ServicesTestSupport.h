#pragma once

// Helpers shared by the store, localisation and service tests: a scratch folder, a log capture,
// and whole-file reads.

#include "platform/core/Log.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_support
{

/// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
        {
            hadValue = true;
            oldValue = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadValue)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadValue = false;
    std::string oldValue;
};

/// Captures every log line (quietly) while alive.
class LogCapture
{
public:
    LogCapture()
    {
        engine::SetLogQuiet(true);
        engine::SetLogSink([](engine::LogLevel, std::string_view text, void* context)
                           { static_cast<LogCapture*>(context)->lines.emplace_back(text); },
                           this);
    }
    ~LogCapture()
    {
        engine::SetLogSink(nullptr, nullptr);
        engine::SetLogQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Whether some line contains every one of `parts`.
    bool HasLineWith(const std::vector<std::string>& parts) const
    {
        for (const std::string& line : lines)
        {
            bool isMatch = true;
            for (const std::string& part : parts)
                isMatch = isMatch && line.find(part) != std::string::npos;
            if (isMatch)
                return true;
        }
        return false;
    }
    /// Whether any line contains `text`.
    bool Mentions(const std::string& text) const { return HasLineWith({text}); }

    std::vector<std::string> lines;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace test_support
