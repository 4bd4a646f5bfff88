/*
 * Takes a pending reward redemption from the request to the reply and checks which replies may
 * mark it redeemed. SetUp puts one pending record into the store; Redeem then points the settings
 * and the global WebRequest at a test server, starts ShopData's routine and runs frames until it
 * ends. The outcome is read from three places: the record, the log and what the server received.
 * The last tests leave the network out and give settings or a made-up reply straight to the code.
 * Wherever the token is in play with a log to check, it must not turn up there.
 */
#include "economy/RewardsService.h"
#include "economy/ShopData.h"

#include "Deadline.h"
#include "EngineFixture.h"
#include "HttpsTestServer.h"
#include "LogCapture.h"
#include "ServicesTestSupport.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Routine.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/WebRequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using engine::PreferenceStore;
using test_support::HttpsTestServer;
using test_support::ScopedEnv;
using test_support::ScratchFolder;

// The redemption against a local HTTPS service with a certificate authority of the test's own: what
// the game sends, and what each kind of reply does to the pending record.

namespace
{

// The length is part of the test, because a token that isn't 60 letters and digits is refused
// before sending. Two letters, ten digits, 26 small letters and 22 capitals make 60.
const std::string TOKEN = "Tk0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"; // 60 characters

class RewardRedemptionTest : public EngineTest
{
protected:
    // The store is in place before the record is made, because the redemption is saved to it. The
    // item comes before the email, since an email set with nothing pending is ignored.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        ShopData::ResetToProgramStart();
        ShopData::IntensifyRedeemItem("golden-skin", "tx-77");
        ShopData::IntensifySetEmail("player@example.com");
    }
    void TearDown() override
    {
        engine::WebRequest::instance = nullptr;
        ShopData::ResetToProgramStart();
        // The time limit is static and one test shortens it to half a second, so it is set back
        // for whatever runs next.
        ShopData::redemptionTimeoutSeconds = 20.0;
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
        EngineTest::TearDown();
    }

    /// Sends the pending redemption to `server` and runs frames until the routine is over (a routine
    /// still running after longer than any request's time limit here has hung). Returns whether the
    /// routine ended.
    bool Redeem(HttpsTestServer& server)
    {
        // The test authority's certificate is handed to this one WebRequest, so a server signed by
        // anyone else still fails the handshake.
        engine::WebRequest::Options options;
        options.trustedCertificateAuthorityFileForTests = server.CertificateAuthorityFile();
        engine::WebRequest requests(options);
        engine::WebRequest::instance = &requests;
        ScopedEnv url("TORVANE_REWARDS_URL", server.Url("").c_str());
        ScopedEnv token("TORVANE_REWARDS_TOKEN", TOKEN.c_str());
        const std::uint64_t id = engine::Routines::Start(nullptr, ShopData::ItensifyRequest());
        // The wait is twice HANG_SECONDS, while the requests here are given HANG_SECONDS at the
        // most. A silent server therefore runs into the request's own limit first, and a false
        // result means that the routine itself hung.
        const bool hasEnded = test_support::PollUntil([id] { return !engine::Routines::IsRunning(id); },
                                                      [] { engine::FrameLoop::RunFrame(FRAME_SECONDS); },
                                                      2 * test_support::HANG_SECONDS);
        // `requests` is a local, so the global pointer has to be cleared before it goes out of
        // scope.
        engine::WebRequest::instance = nullptr;
        return hasEnded;
    }

    // Looks through the lines captured since the last Clear, so a test that clears the log for
    // each case has to ask within each case.
    bool IsTokenInTheLog() const
    {
        for (const std::string& line : log.Lines())
            if (line.find(TOKEN) != std::string::npos)
                return true;
        return false;
    }

    // The folder is declared before the variable that names it, because members are built in this
    // order and the second reads the first's path. They go in reverse, so the variable is restored
    // before the folder disappears.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    PreferenceStore store;
};

} // namespace

TEST_F(RewardRedemptionTest, AConfirmedReplyMarksTheRecordRedeemedAndTheTokenStaysOutOfTheLog)
{
    HttpsTestServer server(HttpsTestServer::JsonReply(200, R"({"confirmation_id":"c-42"})"));
    ASSERT_TRUE(Redeem(server));
    EXPECT_FALSE(ShopData::HasPendingRedemption());
    EXPECT_TRUE(ShopData::intensifyItemToRedeem->hasBeenRedeemed);
    EXPECT_TRUE(log.Has("Sucess!! Transaction complete - c-42"));
    // The flag must be in the stored text as well, or the next run would send the same redemption
    // again.
    EXPECT_NE(store.GetString(ShopData::REDEEM_KEY).find("\"hasBeenRedeemed\":true"), std::string::npos);

    const std::vector<std::string> received = server.Requests();
    // Exactly one request: a confirmed redemption isn't repeated.
    ASSERT_EQ(received.size(), 1u);
    const std::string& request = received[0];
    // rfind with position 0 can match at the very start alone, so this asks whether the request
    // begins with that line.
    EXPECT_EQ(request.rfind("POST /reward/add HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
    // The blank line ends the headers, so the match pins the body from its first byte, including
    // the order of its members.
    EXPECT_NE(request.find("\r\n\r\n{\"authtoken\":\"" + TOKEN +
                           R"(","email":"player@example.com","transaction_id":"tx-77","transaction_platform":"android"})"),
              std::string::npos)
        << request;
    EXPECT_FALSE(IsTokenInTheLog());
}

TEST_F(RewardRedemptionTest, EveryOtherReplyLeavesTheRecordPendingAndTheGameRunning)
{
    struct Case
    {
        const char* what;
        std::string reply;
        HttpsTestServer::Certificate certificate;
        bool isHeld;
        const char* logged;
    };
    // Most replies carry a confirmation id, so the fault named in the row is what must keep the
    // record pending. In the bad status line the code is a 2 and two letters O; its body is whole,
    // 25 characters and a line feed for the stated 26.
    const Case cases[] = {
        {"no confirmation id", HttpsTestServer::JsonReply(200, R"({"status":"queued"})"),
         HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY, false,
         "confirmation_id was not in return json"},
        {"garbage instead of JSON", HttpsTestServer::JsonReply(200, "<html>busy</html>"),
         HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY, false,
         "confirmation_id was not in return json"},
        {"a refusal that carries an id",
         HttpsTestServer::JsonReply(500, R"({"confirmation_id":"c-1"})", "Oops"),
         HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY, false, "answered 500"},
        {"a bad status line", "HTTP/1.1 2OO OK\r\nContent-Length: 26\r\n\r\n{\"confirmation_id\":\"c-2\"}\n",
         HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY, false, "reward"},
        {"an untrusted certificate", HttpsTestServer::JsonReply(200, R"({"confirmation_id":"c-3"})"),
         HttpsTestServer::Certificate::SIGNED_BY_STRANGER, false, "got no reply"},
        {"no reply in time", HttpsTestServer::JsonReply(200, R"({"confirmation_id":"c-4"})"),
         HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY, true, "got no reply"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        // Only the held reply is meant to come too late; the others get all the time a loaded machine
        // may need for the handshake.
        ShopData::redemptionTimeoutSeconds = c.isHeld ? 0.5 : test_support::HANG_SECONDS;
        HttpsTestServer server(c.reply, c.certificate, c.isHeld);
        // The record made in SetUp serves all the cases, because none of them may redeem it.
        // Redeem must also come back each time: a failed request ends the routine instead of
        // leaving it waiting.
        ASSERT_TRUE(Redeem(server));
        EXPECT_TRUE(ShopData::HasPendingRedemption());
        EXPECT_FALSE(log.Has("Sucess!!"));
        EXPECT_TRUE(log.Has(c.logged));
        EXPECT_FALSE(IsTokenInTheLog());
        // The game went on: frames still run after the failure.
        engine::FrameLoop::RunFrames(3);
    }
}

TEST_F(RewardRedemptionTest, NothingIsSentWithoutAUsableServiceSetting)
{
    // This server would confirm a redemption if it were reached, so the count of 0 connections at
    // the end shows that every case stopped before the network.
    HttpsTestServer server(HttpsTestServer::JsonReply(200, R"({"confirmation_id":"c-5"})"));
    struct Case
    {
        const char* url;
        const char* token;
        const char* logged;
    };
    // Kept in a named string because the cases hold bare pointers into it.
    const std::string url = server.Url("");
    const Case cases[] = {
        {"", TOKEN.c_str(), "no rewards service is set"},
        {url.c_str(), "", "no rewards token is set"},
        {url.c_str(), "short-token", "not 60 letters and digits"},
        {"http://127.0.0.1:9/", TOKEN.c_str(), "must start with https://"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        log.Clear();
        engine::WebRequest requests;
        engine::WebRequest::instance = &requests;
        ScopedEnv urlEnv("TORVANE_REWARDS_URL", c.url);
        ScopedEnv tokenEnv("TORVANE_REWARDS_TOKEN", c.token);
        // No frame is run after the start, so the routine has to check its settings and log the
        // refusal before its first wait.
        engine::Routines::Start(nullptr, ShopData::ItensifyRequest());
        EXPECT_EQ(requests.PendingCount(), 0u);
        EXPECT_TRUE(log.Has(c.logged));
        EXPECT_TRUE(ShopData::HasPendingRedemption());
        engine::WebRequest::instance = nullptr;
    }
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(RewardRedemptionTest, TheSettingsFileIsReadWhenTheEnvironmentIsSilentAndNeverQuoted)
{
    // A null value takes the variable out of the environment, which leaves the settings file as
    // the source.
    ScopedEnv url("TORVANE_REWARDS_URL", nullptr);
    ScopedEnv token("TORVANE_REWARDS_TOKEN", nullptr);
    const std::string path = dataHome / RewardsService::SETTINGS_FILE_NAME;
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before FromSettings reads it.
    std::ofstream(path) << R"({"rewardsServiceUrl": "https://rewards.test/", "rewardsServiceToken": ")" << TOKEN
                        << "\"}";
    const RewardsService service = RewardsService::FromSettings();
    std::string why;
    EXPECT_TRUE(service.IsUsable(why)) << why;
    // The base address ends in a slash, and the joined one must not have two.
    EXPECT_EQ(service.RedeemUrl(), "https://rewards.test/reward/add");
    EXPECT_EQ(service.token, TOKEN);

    // Opening the file again empties it first. The token now stands in a broken document, so it
    // must not be picked out of it, and the complaint has to name the file without quoting its
    // text.
    std::ofstream(path) << R"({"rewardsServiceToken": ")" << TOKEN << "\", oops";
    EXPECT_TRUE(RewardsService::FromSettings().token.empty());
    EXPECT_TRUE(log.Has("settings.json is not readable JSON"));
    EXPECT_FALSE(IsTokenInTheLog());
}

TEST_F(RewardRedemptionTest, TheStatusLineMustCarryAWholeNumberAsItsSecondWord)
{
    struct Case
    {
        const char* statusLine;
        bool isConfirmed;
    };
    // The whole second word must be a number, so 200abc fails although it starts with one. The
    // accepted rows show that 201 confirms as well as 200, and that the words after the number may
    // be absent.
    const Case cases[] = {{"HTTP/1.1", false},         {"HTTP/1.1 ", false},    {"HTTP/1.1 2OO OK", false},
                          {"HTTP/1.1 200abc OK", false}, {"HTTP/2 201", true}, {"HTTP/1.1 200 OK", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statusLine);
        // The record is made afresh for each line, because an accepted one leaves it redeemed and
        // the next case would have nothing pending.
        ShopData::IntensifyRedeemItem("golden-skin", "tx-77");
        engine::WebResponse response;
        response.statusLine = c.statusLine;
        // The status line is given in both places where a response carries it, so the two can't
        // disagree.
        response.headers = {{"STATUS", c.statusLine}};
        response.body = R"({"confirmation_id":"c-9"})";
        EXPECT_EQ(ShopData::HandleRedemptionReply(response), c.isConfirmed);
        EXPECT_EQ(ShopData::HasPendingRedemption(), !c.isConfirmed);
    }
}
