// The torvane command's front door: each bad option, name and file gets its exit code from the one
// table (engine::ExitCode) and a message that says what was wrong.

#include "CommandRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using test_support::CommandRun;
using test_support::Has;

// Runs the program once per table row and compares the exit code and a piece of the output. The
// rows share one scratch folder, which holds the files they name and the user data, and which
// outlives them all.
TEST(GameCommand, EveryBadOptionNameAndFileExitsWithItsCodeAndSaysWhy)
{
    const test_support::ScratchFolder folder("game-doors");
    std::filesystem::create_directories(folder / "empty-data");
    // A tap with one number instead of two, on the first line, which is why the matching row
    // expects ":1:" after the file name.
    std::ofstream(folder / "bad-script.txt") << "0.5 tap 10\n";
    // The / binds tighter than + and gives a string, so this joins the option and the path.
    const std::string user = " --user-data " + folder / "user";
    // Quick runs: a few frames of the Sandbox, headless.
    const std::string run = " --headless --frames 2 --scene Sandbox" + user;
    // The message is looked up as a substring, so a row can hold just the telling part.
    struct Case
    {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    // The large numbers sit on integer edges: 4294967616 is 2^32 + 320, which cut to 32 bits would
    // pass as the valid width 320, and 9223372036854775808 is 2^63, one past the largest seed.
    // That largest seed itself is the last row and must run. Rows that test --frames, --scene or
    // --level spell out their options instead of adding the common ones, so the tested option is
    // not given twice.
    const Case cases[] = {
        {"--help", 0, "Exit codes: 0 ok"},
        {"--version", 0, "torvane "},
        {"--bogus" + run, 2, "--bogus"},
        {"--size 4294967616x480" + run, 2,
         "--size: expected WIDTHxHEIGHT in pixels, from 320x240 to 8192x8192, got '4294967616x480'"},
        {"--size 640x480junk" + run, 2, "got '640x480junk'"},
        {"--size 10x10" + run, 2, "--size"},
        {"--size 800" + run, 2, "--size"},
        {"--seed -1" + run, 2, "--seed: expected a whole number from 0 to 9223372036854775807, got '-1'"},
        {"--seed 9223372036854775808" + run, 2, "got '9223372036854775808' (out of range)"},
        {"--seed 1.5" + run, 2, "--seed"},
        {"--frames -1 --headless --scene Sandbox" + user, 2, "--frames: expected a whole number from 0"},
        {"--frames 1e3 --headless --scene Sandbox" + user, 2, "--frames"},
        {"--scene Nowhere --headless" + user, 2, "There is no scene named 'Nowhere'"},
        {"--level Nowhere --headless" + user, 2, "There is no level named 'Nowhere'"},
        {"--data /no/such/folder" + run, 2, "--data"},
        {"--input /no/such/script.txt" + run, 2, "--input"},
        {"--input " + folder / "bad-script.txt" + run, 3, "bad-script.txt:1: \"tap\" takes 2 numbers"},
        {"--input /dev/zero" + run, 3, "/dev/zero: the input script is larger than 4 MiB (the limit)"},
        {"--data " + folder / "empty-data" + run, 3,
         "does not hold the game's data (no Units/, Levels/, Layouts/, Locale/)"},
        {"--screenshot /no/such/folder/shot.png --frames 1 --scene Sandbox" + user, 1,
         "Cannot write the screenshot"},
        {"--seed 9223372036854775807" + run, 0, "Ran 2 frames headless"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // The leading assignments are read by the shell and reach this one program, leaving the
        // test's own environment as it was.
        const CommandRun result = test_support::RunCommand(
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TORVANE_DATA_HOME=" + folder / "user" + " " +
                TORVANE_EXE,
            c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE(Has(result.output, c.message)) << result.output;
    }
}
