#include "platform/data/UserDataFolder.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using test_support::LogCapture;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;

namespace
{

// A final line break adds no empty entry: "a\nb\n" gives two lines, so the size equals the number
// of records written.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The line without its leading "YYYY-MM-DDTHH:MM:SSZ " (checked).
std::string WithoutTimestamp(const std::string& line)
{
    static const std::regex stamp(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z )");
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    // The stamp takes 10 characters for the date, 1 for T, 8 for the time, 1 for Z and 1 for the
    // space, 21 in all. The length check is needed because a failed EXPECT does not stop the
    // function, and substr throws when its start lies past the end.
    return line.size() > 21 ? line.substr(21) : line;
}

} // namespace

TEST(UserDataFolder, OverrideThenXdgThenHomeAndTheFolderIsCreated)
{
    ScratchFolder folder;
    struct Case
    {
        const char* own;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::string root = folder.Path();
    const Case cases[] = {
        {"own", "xdg", "home", "own"},
        {nullptr, "xdg", "home", "xdg/torvane"},
        {nullptr, "relative/xdg", "home", "home/.local/share/torvane"}, // relative XDG is ignored
        {nullptr, nullptr, "home", "home/.local/share/torvane"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Named strings, declared before the ScopedEnv objects, so the buffers behind c_str()
        // outlive them.
        std::string own = c.own ? root + "/" + c.own : "";
        // A value starting with 'r' is passed on as a relative path and others are placed under
        // the scratch root. A new case whose absolute folder name starts with 'r' would therefore
        // be taken for a relative one.
        std::string xdg = c.xdg ? (c.xdg[0] == 'r' ? std::string(c.xdg) : root + "/" + c.xdg) : "";
        std::string home = root + "/" + c.home;
        ScopedEnv ownEnv("TORVANE_DATA_HOME", c.own ? own.c_str() : nullptr);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
        ScopedEnv homeEnv("HOME", home.c_str());
        // Must come before the directory check, because this call creates the folder. The last two
        // cases expect the same path, so the final one finds it already there.
        EXPECT_EQ(engine::UserDataFolder(), root + "/" + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(root + "/" + c.expected));
    }
}

TEST(Adverts, NothingIsEverReadyAndEveryShowClosesAtOnceWithoutAReward)
{
    LogCapture log;
    EXPECT_FALSE(engine::Adverts::IsFullScreenReady("BetweenNights"));
    EXPECT_FALSE(engine::Adverts::IsRewardedReady());
    int closed = 0;
    int rewarded = 0;
    engine::Adverts::ShowFullScreen("BetweenNights", [&] { ++closed; });
    // The callback has to run before ShowFullScreen returns, as nothing here waits for it.
    EXPECT_EQ(closed, 1);
    engine::Adverts::ShowRewarded([&] { ++rewarded; }, [&] { ++closed; });
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(rewarded, 0);
    // Callbacks are optional: both calls must return normally without one.
    engine::Adverts::ShowFullScreen("BetweenNights", nullptr);
    engine::Adverts::ShowRewarded(nullptr, nullptr);
}

TEST(Adverts, BannerCallsLogOnceEach)
{
    LogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        engine::Adverts::ShowBanner();
        engine::Adverts::HideBanner();
    }
    int bannerLines = 0;
    // Three rounds make six calls, but showing and hiding are each logged once, which leaves two
    // lines.
    for (const std::string& line : log.lines)
        bannerLines += line.find("banner") != std::string::npos;
    EXPECT_EQ(bannerLines, 2);
}

TEST(Analytics, EachEventIsOneLineWithTimeNameAndOrderedParams)
{
    ScratchFolder folder;
    ScopedEnv home("TORVANE_DATA_HOME", folder.Path().c_str());
    EXPECT_TRUE(engine::Analytics::ReportEvent("Chest Received", {{"chests", 2}}));
    EXPECT_TRUE(engine::Analytics::ReportEvent("Gems", {{"origin", "win"}, {"amount", 7}, {"ratio", 0.5}}));
    EXPECT_TRUE(engine::Analytics::ReportEvent("Tutorial Started"));
    // Hard input for the log format: quotes and a line break in the name, a number that JSON
    // cannot express, and two bytes that are not valid UTF-8. The view's length is given
    // explicitly.
    EXPECT_TRUE(engine::Analytics::ReportEvent(
        "Odd \"name\"\nwith a break",
        {{"bad", std::numeric_limits<double>::quiet_NaN()}, {"bytes", std::string_view("\xff\xfe", 2)}}));

    std::vector<std::string> lines = Lines(ReadWholeFile(folder / "analytics.log"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(WithoutTimestamp(lines[0]), R"("Chest Received" {"chests":2})");
    // The parameters come out as they were passed in; sorted by key, "amount" would come first.
    EXPECT_EQ(WithoutTimestamp(lines[1]), R"("Gems" {"origin":"win","amount":7,"ratio":0.5})");
    EXPECT_EQ(WithoutTimestamp(lines[2]), R"("Tutorial Started" {})");
    // The break is escaped, so the record stays on one line. NaN becomes null, and each invalid
    // byte becomes U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(WithoutTimestamp(lines[3]),
              "\"Odd \\\"name\\\"\\nwith a break\" {\"bad\":null,\"bytes\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

TEST(Analytics, UnwritableLogIsReportedAndTheGameCarriesOn)
{
    ScratchFolder folder;
    // A directory in the file's place makes opening fail even for a privileged user, whom plain
    // permission bits would not stop.
    std::filesystem::create_directories(folder / "data/analytics.log"); // a folder where the file should be
    ScopedEnv home("TORVANE_DATA_HOME", (folder / "data").c_str());
    LogCapture log;
    EXPECT_FALSE(engine::Analytics::ReportEvent("Gems", {{"amount", 1}}));
    EXPECT_TRUE(log.HasLineWith({"analytics.log", "cannot write"}));
}

TEST(GameServices, SignInAndReportsAreRecordedLocally)
{
    ScratchFolder folder;
    ScopedEnv home("TORVANE_DATA_HOME", folder.Path().c_str());
    EXPECT_TRUE(engine::GameServices::SignIn());
    EXPECT_TRUE(engine::GameServices::IsSignedIn());
    EXPECT_TRUE(engine::GameServices::ReportAchievement("achievement_first_win"));
    EXPECT_TRUE(engine::GameServices::ReportEvent("event_gems", 12));
    // Above the 32-bit limit of 2147483647, so the score must be carried in 64 bits all the way to
    // the log.
    EXPECT_TRUE(engine::GameServices::ReportScore("leaderboard_nights", 9'000'000'000LL));

    std::vector<std::string> lines = Lines(ReadWholeFile(folder / "game-services.log"));
    // Five calls but four lines: IsSignedIn only answers and records nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(WithoutTimestamp(lines[0]), "sign-in");
    EXPECT_EQ(WithoutTimestamp(lines[1]), R"(achievement "achievement_first_win")");
    EXPECT_EQ(WithoutTimestamp(lines[2]), R"(event "event_gems" 12)");
    EXPECT_EQ(WithoutTimestamp(lines[3]), R"(score "leaderboard_nights" 9000000000)");
}
