/*
 * Sends posts through libcurl and hands each reply, or the reason there is none, to the caller's
 * callback. Post checks and logs a request, fills a Transfer and gives its handle to curl; a
 * refused request goes into the same list already marked done. Poll lets curl work, during which
 * OnBody and OnHeader fill the transfer's response, then marks ended transfers done and delivers
 * them. The list owns a Transfer from Post until delivery, because curl keeps raw pointers into
 * it.
 */
#include "platform/services/WebRequest.h"

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

// All transfers share one curl multi handle. Poll() calls curl_multi_perform, which does only the
// work that is possible without waiting (it never sleeps on a socket), then collects finished
// transfers. Name lookups run on curl's resolver thread, so they don't stall a frame either.

namespace engine
{

WebRequest* WebRequest::instance = nullptr;

namespace
{
/// Where curl delivers a reply, with the limits it is held to.
struct ReplySink
{
    WebResponse* response = nullptr;
    // Raw header bytes of the whole transfer, line ends included. It is not reset when a new
    // header block starts, so interim replies count towards the limit too.
    std::size_t headerBytes = 0;
    bool isTooLarge = false; // the body or the headers passed their limit; the transfer was stopped
    // Points at a string literal, "body" or "headers", so it needs no owner. Poll puts it in the
    // error text and picks the limit by it.
    std::string_view tooLargePart;
};
} // namespace

// What one request needs while curl works on it. Both curl and the sink hold raw pointers to its
// members, so it lives on the heap and is neither copied nor moved.
struct WebRequest::Transfer
{
    int id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body; // curl reads the body from here until the transfer ends
    Callback onDone;
    WebResponse response;
    ReplySink sink;
    bool isDone = false;
    // curl writes its detailed message here. It stays empty when curl has none, and Poll then uses
    // the general text for the result code.
    std::array<char, CURL_ERROR_SIZE> errorText{};

    Transfer() { sink.response = &response; }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle must be out of the multi handle by now; Poll and ~WebRequest remove it
    // before they let go of the transfer.
    ~Transfer()
    {
        curl_slist_free_all(headerList);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

namespace
{

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test has to come first: std::equal gets no end for `text` and would read past a
    // shorter one.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) {
                          // The casts are needed because std::tolower is undefined for negative
                          // values, which bytes above 0x7F have where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool IsControl(unsigned char c)
{
    // Bytes from 0x80 up are not control characters here, so UTF-8 text passes. A signed char
    // would make them negative and so smaller than 0x20, hence the unsigned parameter.
    return c < 0x20 || c == 0x7F;
}

/// Control characters anywhere (line breaks included); a tab is allowed where `isTabAllowed`.
bool HasControlCharacter(std::string_view text, bool isTabAllowed)
{
    return std::any_of(text.begin(), text.end(),
                       [isTabAllowed](char c)
                       { return IsControl(static_cast<unsigned char>(c)) && !(isTabAllowed && c == '\t'); });
}

/// `text` with its control characters escaped, so it stays inside the one log line it is put in.
std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A line feed becomes the two characters \n and byte 0x1B becomes \x1B. A backslash already in
    // the text stays as it is, so the result cannot be turned back without doubt.
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (IsControl(byte))
            out += fmt::format("\\x{:02X}", byte);
        else
            out += c;
    }
    return out;
}

/// Why `post` cannot be sent, or empty. The reasons quote nothing the caller gave but a header's
/// name when it is plain, so they can be logged as they are.
std::string CheckPost(const WebPost& post, bool isPlainHttpAllowed)
{
    if (HasControlCharacter(post.url, false) || post.url.find(' ') != std::string::npos)
        return "refused: the address has a space or a control character";
    const bool isHttps = StartsWithNoCase(post.url, "https://");
    const bool isHttp = StartsWithNoCase(post.url, "http://");
    // The scheme is matched in any letter case. Whatever is neither https nor, with the test
    // option, http ends here, an empty address included.
    if (!isHttps && !(isHttp && isPlainHttpAllowed))
        return "refused: only https:// addresses are allowed";
    for (std::size_t i = 0; i < post.headers.size(); ++i)
    {
        const WebHeader& header = post.headers[i];
        const bool isNameBad = header.name.empty() || HasControlCharacter(header.name, false) ||
                               header.name.find_first_of(": ") != std::string::npos;
        // A bad name is not quoted, only its position counted from 1, so the first header is
        // reported as header 1.
        if (isNameBad)
            return fmt::format("refused: header {} has an empty name, a ':' or a space in its name, or a "
                               "control character",
                               i + 1);
        // The name has passed the test above and can be quoted; the value is left out of the
        // reason.
        if (HasControlCharacter(header.value, true))
            return fmt::format("refused: header \"{}\" has a line break or a control character in its value",
                               header.name);
    }
    return {};
}

// The result is a view into `text` and lives no longer than it. Text of nothing but whitespace
// gives an empty view.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Returning less than was given stops the transfer (curl reports a write error, which Poll names).
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* sink = static_cast<ReplySink*>(context);
    const std::size_t bytes = size * count;
    // Tested before the append, so the body never grows past the limit. With 1,048,000 bytes
    // stored, a chunk of 576 still fits (1,048,576 in all), while one of 577 stops the transfer.
    if (sink->response->body.size() + bytes > WebRequest::MAX_REPLY_BYTES)
    {
        sink->isTooLarge = true;
        sink->tooLargePart = "body";
        sink->response->body.clear();
        return 0;
    }
    sink->response->body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* sink = static_cast<ReplySink*>(context);
    WebResponse* response = sink->response;
    sink->headerBytes += size * count;
    if (sink->headerBytes > WebRequest::MAX_REPLY_HEADER_BYTES)
    {
        sink->isTooLarge = true;
        sink->tooLargePart = "headers";
        return 0;
    }
    std::string_view line = Trim(std::string_view(data, size * count));
    if (StartsWithNoCase(line, "HTTP/"))
    {
        // A new header block (after "100 Continue" or a proxy's reply): only the last one counts.
        response->statusLine = std::string(line);
        response->headers.clear();
        response->headers.emplace_back("STATUS", response->statusLine);
    }
    else if (std::size_t colon = line.find(':'); colon != std::string_view::npos)
    {
        // Split at the first colon, so a value may hold more of them: "Date: 10:30" gives "Date"
        // and "10:30". Lines without a colon, such as the blank one that ends a block, are
        // skipped.
        response->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                       std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
}

void InitCurlOnce()
{
    // curl's global setup must come before its other calls. The flag is shared by all WebRequest
    // objects, so making a second one, even on another thread, does not run it again.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only for a post that passed CheckPost: its header names are plain.
std::string DescribeForLog(int id, const WebPost& post)
{
    std::string text = fmt::format("web request {}: POST {} ({} bytes{})", id, WebRequest::RedactedUrl(post.url),
                                   post.body.size(), post.isBodySecret ? ", secret body not shown" : "");
    // A body over 200 bytes is described by its size alone, which bounds the length of the log
    // line.
    if (!post.isBodySecret && !post.body.empty() && post.body.size() <= 200)
        text += fmt::format(" body {}", Printable(post.body));
    for (const WebHeader& header : post.headers)
        text += fmt::format("; {}: {}", header.name, header.isSecret ? "<secret>" : Printable(header.value));
    return text;
}

double TimeoutSeconds(double asked)
{
    // Written as a negated comparison so that NaN takes the default along with zero and negative
    // values. So -5 gives 30, 10 stays 10 and 500 is capped at 120; infinity is capped as well.
    if (!(asked > 0.0))
        return WebPost().timeoutSeconds;
    return std::min(asked, WebRequest::MAX_TIMEOUT_SECONDS);
}

} // namespace

// Works without a URL parser: it finds where the authority, the path and the query begin and
// copies the parts between them. "u:p@host/a?k=1" becomes "***@host/a?***".
std::string WebRequest::RedactedUrl(std::string_view url)
{
    std::string out;
    std::size_t authority = url.find("://");
    authority = authority == std::string_view::npos ? 0 : authority + 3;
    // A failed search gives npos, which is larger than any size, so std::min turns it into the end
    // of the text.
    const std::size_t pathStart = std::min(url.find_first_of("/?#", authority), url.size());
    // The last '@' of the authority counts, so a password that contains one is still hidden whole.
    // An '@' in the path is not looked at.
    const std::size_t at = url.substr(authority, pathStart - authority).rfind('@');
    if (at != std::string_view::npos)
        out = fmt::format("{}***@{}", url.substr(0, authority), url.substr(authority + at + 1, pathStart - authority - at - 1));
    else
        out = std::string(url.substr(0, pathStart));
    const std::size_t end = std::min(url.find_first_of("?#", pathStart), url.size());
    out += url.substr(pathStart, end - pathStart);
    if (end < url.size())
        out += url[end] == '?' ? "?***" : "#***";
    return Printable(out);
}

std::string_view WebResponse::FindHeader(std::string_view name) const
{
    // With equal sizes, the prefix test amounts to a comparison of whole names. The returned view
    // points into `headers` and is valid only while they are unchanged.
    for (const auto& [headerName, value] : headers)
        if (headerName.size() == name.size() && StartsWithNoCase(headerName, name))
            return value;
    return {};
}

WebRequest::WebRequest() : WebRequest(Options{}) {}

WebRequest::WebRequest(Options requestOptions) : options(requestOptions)
{
    InitCurlOnce();
    multi = curl_multi_init();
    // The object stays usable without a multi handle: Post turns each request into a refusal, so
    // callers still hear of it through their callback.
    if (!multi)
        LogError("web requests: cannot start the transfer engine; every request will fail");
}

WebRequest::~WebRequest()
{
    // The order matters to curl: easy handles leave the multi handle first, then they are freed
    // with their transfers, and the multi handle goes last. Transfers marked done are skipped, as
    // Poll has removed them or they were never running.
    for (auto& transfer : transfers)
        if (transfer->easy && !transfer->isDone && multi)
            curl_multi_remove_handle(static_cast<CURLM*>(multi), transfer->easy);
    transfers.clear();
    if (multi)
        curl_multi_cleanup(static_cast<CURLM*>(multi));
    if (instance == this)
        instance = nullptr;
}

// Only marks the transfer; the second half of Poll delivers it. HasReply() takes an empty `error`
// as a reply, so a failure must pass a text.
void WebRequest::Finish(Transfer& transfer, std::string error)
{
    transfer.isDone = true;
    transfer.response.error = std::move(error);
}

int WebRequest::Post(WebPost post, Callback onDone)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->id = nextId++;
    transfer->onDone = std::move(onDone);
    // Puts the transfer into the list already done, so the refusal reaches the callback through a
    // later Poll like other results. It moves `transfer` away, so Post must return right after
    // calling it.
    auto refuse = [&](std::string why)
    {
        Finish(*transfer, std::move(why));
        transfers.push_back(std::move(transfer));
        return transfers.back()->id;
    };
    // Checked before anything is logged: a refused request shows only why (Poll logs it).
    if (std::string problem = CheckPost(post, options.isPlainHttpAllowedForTests); !problem.empty())
        return refuse(std::move(problem));
    // Must come before the body is moved out of `post` below, or the log would show 0 bytes.
    Log(DescribeForLog(transfer->id, post));
    if (!multi)
        return refuse("the transfer engine could not be started");

    transfer->easy = curl_easy_init();
    if (!transfer->easy)
        return refuse("cannot create a transfer");
    for (const WebHeader& header : post.headers)
        transfer->headerList =
            curl_slist_append(transfer->headerList, fmt::format("{}: {}", header.name, header.value).c_str());
    // Without this, curl waits for a "100 Continue" before sending larger bodies.
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    transfer->body = std::move(post.body);

    CURL* easy = transfer->easy;
    const char* protocols = options.isPlainHttpAllowedForTests ? "http,https" : "https";
    const long timeoutMs = static_cast<long>(TimeoutSeconds(post.timeoutSeconds) * 1000.0);
    // curl copies string options such as this one, so `post` may end with this call. It does not
    // copy the body or the header list, which is why the transfer holds those.
    curl_easy_setopt(easy, CURLOPT_URL, post.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // Redirects are not followed: a 302 is delivered as the reply, and the headers and body are
    // not sent on to another address.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl require that the certificate names the host asked for.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.trustedCertificateAuthorityFileForTests.empty())
    {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.trustedCertificateAuthorityFileForTests.c_str());
        // Without this, a certificate directory built into curl could still be trusted beside the
        // given file.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    // With the size given, the body may contain zero bytes; curl would otherwise measure it as a C
    // string.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for its timeouts, which don't go well with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->sink);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->sink);
    // A reply that announces its size is refused before its body comes; one that doesn't is counted.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_REPLY_BYTES));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data());
    // Lets Poll get from a finished easy handle back to its Transfer. The address stays good when
    // the list grows, since only the unique_ptr moves.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (CURLMcode code = curl_multi_add_handle(static_cast<CURLM*>(multi), easy); code != CURLM_OK)
        return refuse(fmt::format("cannot start the transfer: {}", curl_multi_strerror(code)));
    transfers.push_back(std::move(transfer));
    return transfers.back()->id;
}

void WebRequest::Poll()
{
    if (multi)
    {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Read before the handle is removed: curl's message does not survive that call.
            CURLcode result = message->data.result;
            curl_multi_remove_handle(static_cast<CURLM*>(multi), message->easy_handle);
            if (!transfer)
                continue;
            // This means a complete reply, whatever its status: a 404 or 500 also ends here with
            // an empty error.
            if (result == CURLE_OK)
            {
                curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.statusCode);
                Finish(*transfer, "");
            }
            else if (transfer->sink.isTooLarge || result == CURLE_FILESIZE_EXCEEDED)
            {
                // When curl itself refuses an announced size, the sink has noted nothing, and the
                // part can only be the body. The text then names 1024 KiB; for headers it names 64
                // KiB.
                const std::string_view part = transfer->sink.isTooLarge ? transfer->sink.tooLargePart : "body";
                const std::size_t limit = part == "headers" ? MAX_REPLY_HEADER_BYTES : MAX_REPLY_BYTES;
                transfer->response.statusCode = 0;
                transfer->response.body.clear();
                Finish(*transfer, fmt::format("the reply's {} is larger than {} KiB (the limit)", part, limit / 1024));
            }
            else
            {
                std::string why =
                    transfer->errorText[0] ? transfer->errorText.data() : curl_easy_strerror(result);
                transfer->response.statusCode = 0;
                Finish(*transfer, Printable(why));
            }
        }
    }

    // Take the finished transfers out before calling back, so a callback may start new requests.
    std::vector<std::unique_ptr<Transfer>> finished;
    for (auto& transfer : transfers)
        if (transfer->isDone)
            finished.push_back(std::move(transfer));
    // The entries moved out are null now. Erasing them keeps the rest in start order, and a
    // callback that asks PendingCount() no longer counts the batch being delivered.
    std::erase(transfers, nullptr);
    for (auto& transfer : finished)
    {
        const WebResponse& response = transfer->response;
        if (response.HasReply())
            Log(fmt::format("web request {}: {} ({} bytes)", transfer->id, response.statusLine,
                            response.body.size()));
        else
            LogWarning(fmt::format("web request {} failed: {}", transfer->id, response.error));
        if (transfer->onDone)
            transfer->onDone(response);
    }
}

std::size_t WebRequest::PendingCount() const
{
    // Refused requests count too until Poll takes them out.
    return transfers.size();
}

} // namespace engine
