/*
 * Checks WebRequest over plain HTTP against a small socket server defined here: delivery,
 * refusals, timeouts, secrets in the log, destruction and allocations. The server answers on its
 * own thread and shares its request list under a mutex and its flags and connection count as
 * atomics; the requester stays on the test's thread and hands out results from Poll. The usual
 * path is to start the server, post to its Url with TestOptions, poll until the callback has set
 * the result, and then compare both sides. Where a test has a server it is declared before the
 * requester, so the requester is destroyed first.
 */
#include "platform/services/WebRequest.h"

#include "AllocationCounter.h"
#include "Deadline.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using engine::WebPost;
using engine::WebRequest;
using engine::WebResponse;
using test_support::LogCapture;

namespace
{

/// A one-connection-at-a-time HTTP server on 127.0.0.1 for the tests. It records each request and
/// answers with `reply`; with `isHoldingReplies` it waits until `Release()` before answering.
class LoopbackServer
{
public:
    // The socket is already listening when the constructor returns, so Url() is valid at once and
    // a client may connect before the worker reaches accept: the system queues the connection.
    explicit LoopbackServer(std::string reply, bool isHoldingReplies = false)
        : reply(std::move(reply)), isHolding(isHoldingReplies)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port, so tests running at the same time don't collide.
        // getsockname below reads back which one it chose.
        address.sin_port = 0;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener, 4), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, because Serve uses the listening socket from its first step.
        worker = std::thread([this] { Serve(); });
    }
    // The order matters. isStopping is set before the hold is lifted, so a worker waiting to
    // answer leaves without sending. The join comes before close, so the worker never polls a
    // closed descriptor, and a thread that was still joinable at destruction would end the
    // program.
    ~LoopbackServer()
    {
        isStopping = true;
        Release();
        worker.join();
        close(listener);
    }

    // The scheme can be swapped while host and port stay real, so a test can offer a forbidden
    // scheme at an address where a server does listen.
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }
    // The worker notices this at its next 10 ms step. The hold does not come back, so later
    // connections are answered straight away.
    void Release() { isHolding = false; }
    // Returns a copy made under the lock, so a test can read it while the worker adds more.
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex);
        return requests;
    }
    int ConnectionCount() const { return connections; }

private:
    // Every wait is a poll with a short timeout that ends when the client hangs up, the server stops
    // or a generous deadline passes, so a broken client can't hang the test.
    void Serve()
    {
        while (!isStopping)
        {
            pollfd waiting{listener, POLLIN, 0};
            // Waking every 20 ms lets the loop see isStopping when nobody connects. A timeout and
            // a failed poll are treated alike: check the flag and try again.
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            int client = accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // Counted before anything is read, so even a client that connects and sends nothing
            // shows up in ConnectionCount().
            ++connections;
            std::string request = ReadRequest(client, isStopping);
            {
                // The request is recorded before the hold below, which lets a test see that it
                // arrived while the answer is still held back. The inner block frees the mutex
                // first; otherwise Requests() would block for the whole hold.
                std::lock_guard lock(mutex);
                requests.push_back(request);
            }
            // Ends on Release(), on shutdown or at the deadline. After a deadline the reply is
            // still sent.
            for (const test_support::Deadline deadline; isHolding && !isStopping && !deadline.HasPassed();)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A client that timed out has already closed its end. MSG_NOSIGNAL makes such a send
            // return an error instead of raising SIGPIPE, which would end the test program.
            if (!isStopping)
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    // Collects bytes until the headers and the announced body are complete. If the client hangs
    // up, the server stops or the deadline passes, it returns whatever has arrived, possibly
    // nothing.
    static std::string ReadRequest(int client, const std::atomic<bool>& isStopping)
    {
        std::string data;
        for (const test_support::Deadline deadline; !deadline.HasPassed() && !isStopping;)
        {
            // Looked for again each round, since the request may arrive in pieces split anywhere,
            // even inside the blank line.
            std::size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos)
            {
                // 16 is the length of "Content-Length: ", and stoul stops at the carriage return
                // after the digits. The match is case-sensitive, and without the header the body
                // counts as empty.
                std::size_t lengthAt = data.find("Content-Length: ");
                std::size_t length =
                    lengthAt == std::string::npos ? 0 : std::stoul(data.substr(lengthAt + 16));
                // The 4 is the blank line itself. With a body of "{}" the request is complete at
                // end + 4 + 2 bytes.
                if (data.size() >= end + 4 + length)
                    break;
            }
            pollfd readable{client, POLLIN, 0};
            if (poll(&readable, 1, 20) <= 0)
                continue;
            char buffer[4096];
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            // Zero means the client closed the connection and a negative value is an error;
            // neither will bring more data.
            if (got <= 0)
                break;
            data.append(buffer, static_cast<std::size_t>(got));
        }
        return data;
    }

    std::string reply;
    // Written by the test's thread and read by the worker, as is isStopping, hence atomic.
    std::atomic<bool> isHolding;
    std::atomic<bool> isStopping{false};
    std::atomic<int> connections{0};
    int listener = -1;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::thread worker;
};

// Content-Length counts the final newline: 26 characters of JSON plus 1 make 27. Change the body
// and the number has to change with it.
const char* OK_REPLY = "HTTP/1.1 200 OK\r\n"
                       "Content-Type: application/json\r\n"
                       "X-Reward: granted\r\n"
                       "Content-Length: 27\r\n"
                       "Connection: close\r\n"
                       "\r\n"
                       "{\"confirmation_id\":\"c-42\"}\n";

WebPost PostTo(const std::string& url)
{
    WebPost post;
    post.url = url;
    post.body = "{}";
    return post;
}

WebRequest::Options TestOptions()
{
    WebRequest::Options options;
    options.isPlainHttpAllowedForTests = true;
    return options;
}

/// Polls until `result` is set (a request that never ends is a hang: the wait gives up after a minute
/// and more than any request's own time limit here).
void PollUntilDone(WebRequest& requests, const std::optional<WebResponse>& result)
{
    const bool isDone =
        test_support::PollUntil([&result] { return result.has_value(); }, [&requests] { requests.Poll(); },
                                2 * test_support::HANG_SECONDS);
    ASSERT_TRUE(isDone) << "no result after " << 2 * test_support::HANG_SECONDS << " s";
}

// Binds to port 0 to get a free port, notes its number and closes the socket, so a connection to
// that port should be refused.
int UnusedLoopbackPort()
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe); // nothing listens there now
    return ntohs(address.sin_port);
}

} // namespace

TEST(WebRequest, PostSendsBodyAndHeadersAndPollDeliversTheReply)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    // A default id stands for no thread, so the comparison below can't pass unless the callback
    // really ran.
    std::thread::id callbackThread;
    WebPost post;
    post.url = server.Url("/reward/add");
    post.body = R"({"email":"a@b.c","transaction_id":"t-1"})";
    post.headers = {{"Content-Type", "application/json"}};
    // Passed as a copy, not moved, because post.body is compared with what the server received at
    // the end.
    requests.Post(post,
                  [&](const WebResponse& response)
                  {
                      result = response;
                      callbackThread = std::this_thread::get_id();
                  });
    EXPECT_FALSE(result) << "the callback must wait for Poll";
    EXPECT_EQ(requests.PendingCount(), 1u);

    PollUntilDone(requests, result);
    // The callback runs on the thread that calls Poll, which is why it can write to the test's
    // locals without a lock.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(requests.PendingCount(), 0u);
    EXPECT_TRUE(result->HasReply()) << result->error;
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->statusLine, "HTTP/1.1 200 OK");
    ASSERT_FALSE(result->headers.empty());
    // The status line comes first in the list, ahead of the headers the server sent.
    EXPECT_EQ(result->headers.front(), (std::pair<std::string, std::string>{"STATUS", "HTTP/1.1 200 OK"}));
    // Names are matched without regard to case: the server sent X-Reward. A header that is absent
    // gives an empty string, as the next line checks.
    EXPECT_EQ(result->FindHeader("x-reward"), "granted");
    EXPECT_EQ(result->FindHeader("X-Missing"), "");
    EXPECT_EQ(result->body, "{\"confirmation_id\":\"c-42\"}\n");

    std::vector<std::string> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("POST /reward/add HTTP/1.1\r\n", 0), 0u) << seen[0];
    EXPECT_NE(seen[0].find("\r\nContent-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(seen[0].find("\r\n\r\n" + post.body), std::string::npos);
}

TEST(WebRequest, ErrorStatusIsAReplyNotAnError)
{
    LogCapture log;
    LoopbackServer server(
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbusy");
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    requests.Post(PostTo(server.Url("/reward/add")), [&](const WebResponse& response) { result = response; });
    PollUntilDone(requests, result);
    // HasReply() says that the server answered, not that it agreed. A caller has to look at
    // statusCode to tell a 503 from a success.
    EXPECT_TRUE(result->HasReply());
    EXPECT_EQ(result->statusCode, 503);
    EXPECT_EQ(result->FindHeader("STATUS"), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(result->body, "busy");
}

TEST(WebRequest, OnlyHttpsIsAcceptedUnlessTheTestOptionIsSet)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests; // production options
    // The first three point at the live server, with the scheme in lower case, in capitals and as
    // ftp. The last has no scheme at all.
    const std::string urls[] = {server.Url("/reward/add"), server.Url("/reward/add", "HTTP"),
                                server.Url("/reward/add", "ftp"), "file:///etc/passwd",
                                "127.0.0.1/reward/add"};
    for (const std::string& url : urls)
    {
        SCOPED_TRACE(url);
        std::optional<WebResponse> result;
        requests.Post(PostTo(url), [&](const WebResponse& response) { result = response; });
        EXPECT_FALSE(result) << "even a refusal is delivered by Poll";
        // One Poll is enough, since a refusal waits for nothing from the network.
        requests.Poll();
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->HasReply());
        EXPECT_EQ(result->statusCode, 0);
        EXPECT_NE(result->error.find("https://"), std::string::npos) << result->error;
    }
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(WebRequest, HeadersWithLineBreaksAreRefusedBeforeSending)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests(TestOptions());
    // The first value would add a second header to the request. The colon matters in the same way:
    // "Bad:Name: v" would be read as a header Bad with the value "Name: v".
    const engine::WebHeader bad[] = {
        {"X-Email", "a@b.c\r\nX-Injected: 1"},
        {"X-Bad\nName", "v"},
        {"", "v"},
        {"Bad:Name", "v"},
    };
    for (const engine::WebHeader& header : bad)
    {
        std::optional<WebResponse> result;
        WebPost post = PostTo(server.Url("/reward/add"));
        post.headers = {header};
        requests.Post(post, [&](const WebResponse& response) { result = response; });
        requests.Poll();
        ASSERT_TRUE(result);
        EXPECT_NE(result->error.find("refused"), std::string::npos) << result->error;
    }
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(WebRequest, UnreachablePortReportsAnErrorWithoutAReply)
{
    LogCapture log;
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    WebPost post = PostTo("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/reward/add");
    post.timeoutSeconds = 5.0;
    requests.Post(post, [&](const WebResponse& response) { result = response; });
    PollUntilDone(requests, result);
    EXPECT_FALSE(result->HasReply());
    EXPECT_EQ(result->statusCode, 0);
    EXPECT_FALSE(result->error.empty());
    // The text handed to the callback is also in the log line, so the two can be matched.
    EXPECT_TRUE(log.HasLineWith({"failed", result->error}));
}

TEST(WebRequest, PollReturnsWhileTheServerIsStillThinking)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY, /*isHoldingReplies=*/true);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    requests.Post(PostTo(server.Url("/reward/add")), [&](const WebResponse& response) { result = response; });
    // If Poll waited for the reply, these frames would never end: the server answers only after
    // this thread releases it.
    test_support::PollUntil([&server] { return !server.Requests().empty(); },
                            [&requests] { requests.Poll(); });
    // The server records a request before it starts to hold, so from here on the transfer can only
    // be waiting for the reply.
    ASSERT_EQ(server.Requests().size(), 1u);
    for (int frame = 0; frame < 10; ++frame)
        requests.Poll();
    EXPECT_FALSE(result);
    EXPECT_EQ(requests.PendingCount(), 1u);
    server.Release();
    PollUntilDone(requests, result);
    EXPECT_EQ(result->statusCode, 200);
}

TEST(WebRequest, SlowServerTimesOutWithAnError)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY, /*isHoldingReplies=*/true);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    WebPost post = PostTo(server.Url("/reward/add"));
    post.timeoutSeconds = 0.2;
    requests.Post(post, [&](const WebResponse& response) { result = response; });
    // Nothing releases the server during this wait, so the 0.2 second limit is what ends the
    // request.
    PollUntilDone(requests, result);
    EXPECT_FALSE(result->HasReply());
    EXPECT_NE(result->error.find("imed out"), std::string::npos) << result->error;
}

TEST(WebRequest, SecretHeadersAndBodiesNeverReachTheLog)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    const std::string token = "TOKEN0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
    WebPost post;
    post.url = server.Url("/reward/add");
    post.body = R"({"authtoken":")" + token + R"(","email":"a@b.c"})";
    // Hides the whole body from the log. For a header the third field does the same to the value,
    // while its name is still logged with <secret> in its place.
    post.isBodySecret = true;
    post.headers = {{"Content-Type", "application/json"}, {"X-Access-Token", token, true}};
    requests.Post(post, [&](const WebResponse& response) { result = response; });
    PollUntilDone(requests, result);

    EXPECT_NE(server.Requests().at(0).find("X-Access-Token: " + token), std::string::npos) << "still sent";
    EXPECT_TRUE(
        log.HasLineWith({"/reward/add", "Content-Type: application/json", "X-Access-Token: <secret>"}));
    for (const std::string& line : log.lines)
    {
        // The token travels in both the header and the body, so this covers both markings; the
        // address on the next line occurs in the body alone.
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("a@b.c"), std::string::npos) << line;
    }
}

TEST(WebRequest, ACallbackMayStartTheNextRequest)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> second;
    // This callback runs inside Poll and calls Post, so Poll has to cope with a new request being
    // added while it delivers a finished one. Only the inner callback sets the value waited for
    // below.
    requests.Post(PostTo(server.Url("/first")),
                  [&](const WebResponse&) {
                      requests.Post(PostTo(server.Url("/second")),
                                    [&](const WebResponse& response) { second = response; });
                  });
    PollUntilDone(requests, second);
    EXPECT_EQ(second->statusCode, 200);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(WebRequest, DestroyingWithTransfersInFlightCallsNoCallback)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY, /*isHoldingReplies=*/true);
    bool isCalled = false;
    {
        // The inner block ends the requester while the server still holds its reply. The flag
        // lives outside it, so a callback made during destruction would be seen.
        WebRequest requests(TestOptions());
        requests.Post(PostTo(server.Url("/reward/add")), [&](const WebResponse&) { isCalled = true; });
        requests.Poll();
    }
    EXPECT_FALSE(isCalled);
}

TEST(WebRequest, IdlePollAllocatesNothing)
{
    LogCapture log;
    LoopbackServer server(OK_REPLY);
    WebRequest requests(TestOptions());
    std::optional<WebResponse> result;
    requests.Post(PostTo(server.Url("/reward/add")), [&](const WebResponse& response) { result = response; });
    PollUntilDone(requests, result);
    // One more Poll after delivery, so that any tidying left over from the finished request falls
    // outside the counted stretch.
    requests.Poll();

    alloc_counter::Start();
    for (int frame = 0; frame < 100; ++frame)
        requests.Poll();
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}
