#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

/// One request header. A secret header (an access token) is sent but never written to the log.
struct WebHeader
{
    std::string name;
    std::string value;
    bool isSecret = false;
};

/// What to send: an HTTPS POST of `body` with `headers`.
struct WebPost
{
    std::string url;                ///< must start with "https://"
    std::string body;               ///< sent as is
    bool isBodySecret = false;      ///< the body holds a secret: the log shows only its size
    std::vector<WebHeader> headers; ///< sent in order; names and values may not contain line breaks
    /// The whole request, connection included; a value that is not a number above 0 reads as the
    /// default, and more than `WebRequest::MAX_TIMEOUT_SECONDS` as that.
    double timeoutSeconds = 30.0;
};

/// What came back.
struct WebResponse
{
    /// HTTP status of the reply, 0 when no reply arrived (see `error`).
    long statusCode = 0;
    /// The reply's status line, e.g. "HTTP/1.1 200 OK".
    std::string statusLine;
    /// Reply headers in arrival order. The first entry is the pseudo-header "STATUS" holding
    /// `statusLine`, as the game's reward code expects.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Why no reply arrived (refused address, no connection, timeout, TLS failure); empty when a
    /// reply arrived, whatever its status code.
    std::string error;

    /// Whether a reply arrived (any status code).
    bool HasReply() const { return error.empty(); }
    /// The value of the first header named `name` (any letter case), empty when there is none.
    std::string_view FindHeader(std::string_view name) const;
};

/// Web requests that never block a frame. `Post` starts a transfer and returns at once; `Poll`,
/// called once per frame on the main thread, moves every transfer along without waiting and calls
/// the callbacks of the finished ones. Certificate and host-name checks are always on, and only
/// https:// addresses are accepted.
///
/// The log: a request is checked before anything about it is logged (an address or header with a
/// control character is refused, and the refusal quotes neither); addresses are logged without their
/// user, password, query and fragment, where tokens travel; secret headers and bodies show only that
/// they are there; the text of a body is logged with its control characters escaped, so no request
/// can write a line of its own into the log.
///
/// Limits: a reply larger than `MAX_REPLY_BYTES` (body) or `MAX_REPLY_HEADER_BYTES` (headers) is
/// cut off and reported as an error naming the limit; every request ends by its timeout at the latest.
class WebRequest
{
public:
    /// The largest reply body taken (the game's services answer in a few hundred bytes).
    static constexpr std::size_t MAX_REPLY_BYTES = 1024 * 1024;
    /// The largest block of reply headers taken.
    static constexpr std::size_t MAX_REPLY_HEADER_BYTES = 64 * 1024;
    /// The longest a request may take, connection included.
    static constexpr double MAX_TIMEOUT_SECONDS = 120.0;

    /// `url` as the log shows it: no user or password, no query and no fragment ("https://host/path?…").
    static std::string RedactedUrl(std::string_view url);
    /// Called from `Poll()` on the caller's thread with the result; the response is only valid
    /// during the call.
    using Callback = std::function<void(const WebResponse&)>;

    struct Options
    {
        /// Also accept http:// addresses. Only for tests against a server on 127.0.0.1; the game
        /// never sets it.
        bool isPlainHttpAllowedForTests = false;
        /// A PEM file of certificate authorities this requester trusts in place of the system's
        /// (a test's own authority for its local HTTPS server). Certificates are checked exactly as
        /// always; empty (the game) uses the system's authorities.
        std::string trustedCertificateAuthorityFileForTests;
    };

    WebRequest();
    explicit WebRequest(Options options);
    /// Cancels unfinished transfers without calling their callbacks.
    ~WebRequest();

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// Starts `post`. Returns the request's number (for the log). The callback always runs from a
    /// later `Poll()`, never from inside `Post`, even when the request is refused at once (a
    /// non-https address, a header with a line break).
    int Post(WebPost post, Callback onDone);
    /// Advances every transfer without waiting and runs the callbacks of those that finished,
    /// in the order they were started. A callback may call `Post` but must not destroy this object.
    void Poll();
    /// Requests started and not yet delivered.
    std::size_t PendingCount() const;

    /// The requester the game uses; the app sets it at start. Not owned. Cleared on destruction.
    static WebRequest* instance;

private:
    struct Transfer;

    void Finish(Transfer& transfer, std::string error);

    Options options;
    void* multi = nullptr;                            // the curl multi handle
    std::vector<std::unique_ptr<Transfer>> transfers; // started, not delivered; in start order
    int nextId = 1;
};

} // namespace engine
