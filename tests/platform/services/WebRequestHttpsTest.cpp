#include "platform/services/WebRequest.h"

#include "Deadline.h"
#include "HttpsTestServer.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using engine::WebPost;
using engine::WebRequest;
using engine::WebResponse;
using test_support::HttpsTestServer;

// The requester against a real TLS server on 127.0.0.1: the certificate checks stay on, and only a
// requester told about the test's own authority gets through.

namespace
{

WebRequest::Options Trusting(const HttpsTestServer& server)
{
    WebRequest::Options options;
    options.trustedCertificateAuthorityFileForTests = server.CertificateAuthorityFile();
    return options;
}

/// Posts to `url` and polls until the answer comes. The request's own time limit is generous, and the
/// wait outlasts it: what ends either is a hang, not a loaded machine.
std::optional<WebResponse> PostAndWait(WebRequest& requests, const std::string& url)
{
    std::optional<WebResponse> result;
    WebPost post;
    post.url = url;
    post.body = R"({"hello":"server"})";
    post.headers.push_back({"Content-Type", "application/json"});
    post.timeoutSeconds = test_support::HANG_SECONDS;
    requests.Post(std::move(post), [&result](const WebResponse& response) { result = response; });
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
    EXPECT_EQ(result->FindHeader("STATUS"), "HTTP/1.1 200 OK");
    EXPECT_EQ(result->body, R"({"confirmation_id":"c-1"})");
    const std::vector<std::string> received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].rfind("POST /reward/add HTTP/1.1\r\n", 0), 0u) << received[0];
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
        WebRequest requests(c.isTestAuthorityTrusted ? Trusting(server) : WebRequest::Options{});
        const std::optional<WebResponse> result = PostAndWait(requests, server.Url("/"));
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->HasReply());
        EXPECT_EQ(result->statusCode, 0);
        EXPECT_FALSE(result->error.empty());
        EXPECT_TRUE(server.Requests().empty()) << "a request went through an unchecked connection";
    }
}
