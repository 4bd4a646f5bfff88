#pragma once

// Runs one of the project's programs as a player or a script would, for the tests of its command line.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace test_support
{
struct CommandRun
{
    int exitCode = -1;  // -1 when the program did not exit normally (a crash)
    std::string output; // standard output and standard error together
};

inline CommandRun RunCommand(const std::string& executable, const std::string& arguments)
{
    const std::string command = executable + " " + arguments + " 2>&1";
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace test_support
