#pragma once

#include "platform/core/Log.h"

#include <string>
#include <string_view>
#include <vector>

/// Keeps every debug-log line written while it lives, and keeps them off standard error.
class LogCapture
{
public:
    LogCapture()
    {
        engine::SetLogQuiet(true);
        engine::SetLogSink([](engine::LogLevel, std::string_view text, void* ctx)
                           { static_cast<std::vector<std::string>*>(ctx)->emplace_back(text); },
                           &lines);
    }
    ~LogCapture()
    {
        engine::SetLogSink(nullptr, nullptr);
        engine::SetLogQuiet(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// True when some line contains `part`.
    bool Has(std::string_view part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    void Clear() { lines.clear(); }
    const std::vector<std::string>& Lines() const { return lines; }

private:
    std::vector<std::string> lines;
};
