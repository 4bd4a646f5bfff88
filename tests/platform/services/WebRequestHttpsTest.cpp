/*
 * Runs WebRequest over TLS against a local test server and compares three things: the result
 * handed out by Poll, the requests the server received and the lines captured from the log. The
 * server has to exist before the requester and the address, because Trusting reads its authority
 * file and Url gives its address. PostAndWait then drives one request to its end on the test's own
 * thread. A request that got no answer shows up as status code 0, a non-empty error and HasReply()
 * false, and the failure tests look for those.
 */
#include "platform/services/WebRequest.h"

#include "Deadline.h"
#include "HttpsTestServer.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using engine::WebPost;
using engine::WebRequest;
using engine::WebResponse;
using test_support::HttpsTestServer;

// The requester against a real TLS server on 127.0.0.1: the certificate checks stay on, and only a
// requester told about the test's own authority gets through.

namespace
{

// Only the authority file differs from the default options, so a request that succeeds with these
// does not owe it to some other relaxed setting.
WebRequest::Options Trusting(const HttpsTestServer& server)
{
    WebRequest::Options options;
    options.trustedCertificateAuthorityFileForTests = server.CertificateAuthorityFile();
    return options;
}

/// Posts to `url` and polls until the answer comes. The request's own time limit is generous unless a
/// test asks for less, and the wait outlasts it: what ends either is a hang, not a loaded machine.
std::optional<WebResponse> PostAndWait(WebRequest& requests, const std::string& url,
                                       double timeoutSeconds = test_support::HANG_SECONDS,
                                       std::vector<engine::WebHeader> headers = {{"Content-Type", "application/json"}},
                                       std::string body = R"({"hello":"server"})")
{
    // Filled by the callback through a reference. It stays empty if the wait below gives up, so
    // callers assert has_value() before they look inside.
    std::optional<WebResponse> result;
    WebPost post;
    post.url = url;
    post.body = std::move(body);
    post.headers = std::move(headers);
    post.timeoutSeconds = timeoutSeconds;
    requests.Post(std::move(post), [&result](const WebResponse& response) { result = response; });
    // Poll is passed in as the step to repeat because callbacks run from there; without it the
    // result would stay empty however long the wait.
    test_support::PollUntil([&result] { return result.has_value(); }, [&requests] { requests.Poll(); },
                            2 * test_support::HANG_SECONDS);
    return result;
}

} // namespace

TEST(WebRequestHttps, ARequesterTrustingTheTestAuthorityPostsAndGetsTheReply)
{
    test_support::LogCapture log;
    HttpsTestServer server(HttpsTestServer::JsonReply(200, R"({"confirmation_id":"c-1"})"));
    WebRequest requests(Trusting(server));
    const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/reward/add"));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->HasReply()) << result->error;
    EXPECT_EQ(result->statusCode, 200);
    // The status line is also stored among the headers, under the name STATUS.
    EXPECT_EQ(result->FindHeader("STATUS"), "HTTP/1.1 200 OK");
    EXPECT_EQ(result->body, R"({"confirmation_id":"c-1"})");
    const std::vector<std::string> received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    // rfind with position 0 can match only at the very start, so it works as a "starts with"
    // check: 0 on a match, npos otherwise.
    EXPECT_EQ(received[0].rfind("POST /reward/add HTTP/1.1\r\n", 0), 0u) << received[0];
    // Looking for the blank line together with the body shows that the body follows the headers
    // directly and arrived unchanged.
    EXPECT_NE(received[0].find("\r\n\r\n{\"hello\":\"server\"}"), std::string::npos);
}

TEST(WebRequestHttps, CertificatesAreCheckedWhateverTheRequesterTrusts)
{
    test_support::LogCapture log;
    struct Case
    {
        const char* what;
        HttpsTestServer::Certificate certificate;
        bool isTestAuthorityTrusted;
    };
    // Each case breaks one thing. The first has a good certificate but a requester that was not
    // told about its authority; the other two have the authority trusted and fail on the signer or
    // on the host name.
    const Case cases[] = {
        {"the game's requester does not know the test authority", HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY,
         false},
        {"a certificate from a stranger", HttpsTestServer::Certificate::SIGNED_BY_STRANGER, true},
        {"a certificate for another host", HttpsTestServer::Certificate::FOR_ANOTHER_HOST, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HttpsTestServer server(HttpsTestServer::JsonReply(200, "{}"), c.certificate);
        // Default options carry no test authority, which is how the first case differs from the
        // requester in the test above.
        WebRequest requests(c.isTestAuthorityTrusted ? Trusting(server) : WebRequest::Options{});
        const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/"));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->HasReply());
        EXPECT_EQ(result->statusCode, 0);
        EXPECT_FALSE(result->error.empty());
        // Certificates are checked during the handshake, before any HTTP is sent, so the server
        // must not have recorded a request at all.
        EXPECT_TRUE(server.Requests().empty()) << "a request went through an unchecked connection";
    }
}

TEST(WebRequestHttps, CredentialsAndQueriesNeverReachTheLogAndNoRequestWritesALineOfItsOwn)
{
    test_support::LogCapture log;
    HttpsTestServer server(HttpsTestServer::JsonReply(200, "{}"));
    WebRequest requests(Trusting(server));
    std::string url = server.Url("/reward/add?token=TOKEN-123&user=me#frag-456");
    url.insert(url.find("127.0.0.1"), "player:PASSWORD-789@");
    // The body holds a real line break. Logged as it is, its second half would look like a
    // separate log entry.
    const std::optional<WebResponse> sent =
        PostAndWait(requests, url, test_support::HANG_SECONDS, {{"Content-Type", "application/json"}}, "line one\nFORGED: line two");
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(sent->HasReply()) << sent->error;
    for (const char* secret : {"TOKEN-123", "PASSWORD-789", "frag-456", "player"})
        EXPECT_FALSE(log.Mentions(secret)) << secret;
    // The user name and password shrink to one ***, and everything after the question mark,
    // fragment included, to another. Host and path stay readable.
    EXPECT_TRUE(log.HasLineWith({"POST https://***@127.0.0.1:", "/reward/add?***"}));
    EXPECT_TRUE(log.Mentions("line one\\nFORGED: line two")) << "the body's line break is escaped";

    // Refused before anything is logged: the forged line never appears, nor the value that carried it.
    log.lines.clear();
    // The log is emptied first because the accepted request above rightly left an escaped FORGED
    // in it, which the check after the loop would find. In the expected errors a header with a bad
    // value is quoted by name, while one with a bad name is given by its position, counted from 1,
    // so the bad name is not repeated.
    const struct
    {
        std::string url;
        std::vector<engine::WebHeader> headers;
        const char* reason;
    } refused[] = {
        {server.Url("/"), {{"X-Note", "ok\r\nwarning: FORGED"}}, "header \"X-Note\" has a line break"},
        {server.Url("/"), {{"X-\nFORGED", "ok"}}, "header 1 has an empty name"},
        {server.Url("/\nFORGED"), {}, "the address has a space or a control character"},
    };
    for (const auto& c : refused)
    {
        const std::optional<WebResponse> result = PostAndWait(requests, c.url, test_support::HANG_SECONDS, c.headers);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->HasReply());
        EXPECT_NE(result->error.find(c.reason), std::string::npos) << result->error;
    }
    EXPECT_FALSE(log.Mentions("FORGED"));
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(WebRequestHttps, AReplyBeyondItsSizeLimitIsCutOffAndNamesTheLimit)
{
    test_support::LogCapture log;
    // One byte over the limit, the smallest body that must be refused; the end of the test sends
    // exactly the limit.
    const std::string big(WebRequest::MAX_REPLY_BYTES + 1, 'x');
    // With its length announced, and without (the server's reply ends with the connection).
    const std::string announced = HttpsTestServer::JsonReply(200, big);
    const std::string unannounced = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
    // The header name alone fills the whole header allowance, so the status line and the rest of
    // the header push the block over it.
    const std::string manyHeaders =
        "HTTP/1.1 200 OK\r\n" + std::string(WebRequest::MAX_REPLY_HEADER_BYTES, 'h') + ": x\r\n\r\n";
    for (const auto& [reply, part] : {std::pair{announced, "body"}, std::pair{unannounced, "body"},
                                      std::pair{manyHeaders, "headers"}})
    {
        SCOPED_TRACE(part);
        HttpsTestServer server(reply);
        WebRequest requests(Trusting(server));
        const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/"));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->HasReply());
        // The part that did arrive is dropped, so a caller can't mistake a cut-off body for a
        // whole one.
        EXPECT_TRUE(result->body.empty());
        EXPECT_NE(result->error.find(std::string("the reply's ") + part + " is larger than"), std::string::npos)
            << result->error;
    }
    // At the limit it is taken whole.
    HttpsTestServer server(HttpsTestServer::JsonReply(200, std::string(WebRequest::MAX_REPLY_BYTES, 'y')));
    WebRequest requests(Trusting(server));
    const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/"));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->HasReply()) << result->error;
    EXPECT_EQ(result->body.size(), WebRequest::MAX_REPLY_BYTES);
}

TEST(WebRequestHttps, EveryRequestEndsByItsTimeoutWhateverItAskedFor)
{
    test_support::LogCapture log;
    HttpsTestServer server(HttpsTestServer::JsonReply(200, "{}"), HttpsTestServer::Certificate::SIGNED_BY_TEST_AUTHORITY,
                           true);
    WebRequest requests(Trusting(server));
    const auto started = std::chrono::steady_clock::now();
    // Half a second replaces the default HANG_SECONDS, so the request has to end by its own limit,
    // long before the helper's wait gives up.
    const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/"), 0.5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->HasReply());
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(result->error.find("imed out"), std::string::npos) << result->error;
    // Ten times the limit: loose enough for a slow machine, yet it still shows that the limit
    // given here was the one applied.
    EXPECT_LT(seconds, 5.0);
    server.Release();
}
