#pragma once

// Runs one of the project's programs as a player or a script would, for the tests of its command line.

#include "Deadline.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support
{
struct CommandRun
{
    int exitCode = -1;  // -1 when the program did not exit normally (a crash, or killed as hung)
    std::string output; // standard output and standard error together
};

/// A whole run of a program (a battle simulated to its end) may take seconds of its own.
constexpr double COMMAND_HANG_SECONDS = 5 * HANG_SECONDS;

/// Runs `executable arguments` through the shell and collects what it writes. A program still running
/// after `limitSeconds` of wall-clock time is taken as hung: it is killed (with everything it started)
/// and the output says so.
inline CommandRun RunCommand(const std::string& executable, const std::string& arguments,
                             double limitSeconds = COMMAND_HANG_SECONDS)
{
    const std::string command = executable + " " + arguments + " 2>&1";
    CommandRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const pid_t child = fork();
    if (child < 0)
    {
        close(out[0]);
        close(out[1]);
        return run;
    }
    if (child == 0)
    {
        setpgid(0, 0); // its own group, so that a hung program goes with its shell
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    close(out[1]);
    const Deadline deadline(limitSeconds);
    bool isHung = false;
    std::array<char, 4096> buffer{};
    for (;;)
    {
        if (deadline.HasPassed())
        {
            isHung = true;
            kill(-child, SIGKILL);
            break;
        }
        pollfd readable{out[0], POLLIN, 0};
        const int ready = poll(&readable, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0)
        {
            const ssize_t n = read(out[0], buffer.data(), buffer.size());
            if (n <= 0)
                break; // every writer has closed: the program has ended
            run.output.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = !isHung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (isHung)
        run.output +=
            "\n[killed: still running after " + std::to_string(static_cast<int>(limitSeconds)) + " s]\n";
    return run;
}

inline bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace test_support
