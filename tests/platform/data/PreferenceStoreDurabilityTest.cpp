#include "platform/data/PreferenceStore.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using engine::PreferenceStore;
using test_support::ScratchFolder;

namespace
{

/// Child side: sets and flushes values in a tight loop and writes each flushed counter to `fd`.
/// Never returns; the parent kills it.
[[noreturn]] void WriteUntilKilled(const std::string& path, int fd)
{
    PreferenceStore store(path);
    for (int i = 0; i < 10'000'000; ++i)
    {
        store.SetInt("counter", i);
        store.SetString("record" + std::to_string(i % 16), std::string(100 + i % 300, 'a' + i % 26));
        store.SetObscuredString("items", "{\"gems\":" + std::to_string(i) + "}");
        if (!store.Flush())
            _exit(3);
        if (write(fd, &i, sizeof i) != sizeof i)
            _exit(4);
    }
    _exit(0);
}

} // namespace

TEST(PreferenceStoreDurability, ValuesReportedAsFlushedSurviveAKillMidWrite)
{
    // Kill at a few different depths into the run so the kill lands in different phases of a write.
    for (int killAfter : {1, 37, 250})
    {
        SCOPED_TRACE(killAfter);
        ScratchFolder folder;
        const std::string path = folder / "prefs.db";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(fds[0]);
            WriteUntilKilled(path, fds[1]);
        }
        close(fds[1]);

        int lastFlushed = -1;
        int received = 0;
        int value = 0;
        while (received < killAfter && read(fds[0], &value, sizeof value) == sizeof value)
        {
            lastFlushed = value;
            ++received;
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Anything still in the pipe was flushed before the kill too.
        while (read(fds[0], &value, sizeof value) == sizeof value)
            lastFlushed = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with status " << status;
        ASSERT_GE(lastFlushed, killAfter - 1);

        PreferenceStore store(path);
        EXPECT_TRUE(store.MovedAsidePath().empty()) << "the store was damaged by the kill";
        EXPECT_TRUE(store.IsIntact());
        int counter = store.GetInt("counter", -1);
        // The write in progress at the kill may or may not have landed, never anything older.
        EXPECT_TRUE(counter == lastFlushed || counter == lastFlushed + 1) << counter << " vs " << lastFlushed;
        EXPECT_EQ(store.GetObscuredString("items"), "{\"gems\":" + std::to_string(counter) + "}");
        EXPECT_EQ(store.GetString("record" + std::to_string(counter % 16)),
                  std::string(100 + counter % 300, 'a' + counter % 26));
    }
}
