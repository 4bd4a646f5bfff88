/*
 * Checks a web address and hands it to the desktop's opener in a detached process. Open runs
 * IsOpenable first, so nothing is forked for a refused address.
 */
#include "platform/services/Links.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace engine
{

bool Links::IsOpenable(std::string_view url, std::string* why)
{
    std::string reason;
    if (url.size() > MAX_LENGTH)
        reason = fmt::format("longer than {} characters", MAX_LENGTH);
    else if (url.rfind("https://", 0) != 0 || url.size() == 8)
        reason = "only https:// addresses are opened";
    else if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; }))
        reason = "it holds a space or a control character";
    if (why)
        *why = reason;
    return reason.empty();
}

bool Links::Open(std::string_view url, std::string* why)
{
    std::string reason;
    if (!IsOpenable(url, &reason))
    {
        LogWarning(fmt::format("Not opening the link: {}", reason));
        if (why)
            *why = reason;
        return false;
    }
    // Gives execvp a null-terminated string, and is built before the fork because allocating
    // memory in the child may not be safe.
    const std::string address(url);
    // Twice forked, so the opener belongs to nobody here and leaves no child to wait for. Between
    // fork and exec only calls that are safe there.
    const pid_t child = fork();
    if (child < 0)
    {
        reason = "no process could be started";
        LogWarning(fmt::format("Not opening the link: {}", reason));
        if (why)
            *why = reason;
        return false;
    }
    if (child == 0)
    {
        setsid();
        if (fork() == 0)
        {
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
            execvp("xdg-open", argv);
        }
        // Ends the first child at once, and the second if execvp fails, without running the game's
        // exit handlers or flushing its copied output buffers.
        _exit(0);
    }
    int status = 0;
    // Reaps the first child, which exits right after its own fork, so this does not wait for the
    // browser.
    waitpid(child, &status, 0);
    Log(fmt::format("Opened a link ({} characters)", address.size()));
    if (why)
        why->clear();
    return true;
}

} // namespace engine
