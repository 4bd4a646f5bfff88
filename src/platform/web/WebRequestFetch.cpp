// Web requests in the browser build: the browser's own fetch (emscripten_fetch) takes the place of
// libcurl. The browser checks certificates and host names itself; it also applies its cross-origin
// rules, so a service answers this page only when it allows the page's origin.

#include "platform/services/WebRequest.h"

#include "platform/core/Log.h"

#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine
{

WebRequest* WebRequest::instance = nullptr;

namespace
{

/// What one fetch fills in from the browser's callbacks.
struct FetchState
{
    emscripten_fetch_t* fetch = nullptr; // in flight; closed when it ends
    WebResponse response;
    bool isDone = false;
};

} // namespace

struct WebRequest::Transfer
{
    int id = 0;
    std::vector<std::string> headerTexts; // what the header pointers below point into
    std::vector<const char*> headerPointers;
    std::string body; // read by the browser until the request ends
    Callback onDone;
    FetchState state;

    ~Transfer()
    {
        if (state.fetch)
        {
            state.fetch->userData = nullptr; // closing an unfinished fetch calls back: nobody is there
            emscripten_fetch_close(state.fetch);
        }
    }
};

namespace
{

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string DescribeForLog(int id, const WebPost& post)
{
    std::string text = fmt::format("web request {}: POST {} ({} bytes{})", id, post.url, post.body.size(),
                                   post.isBodySecret ? ", secret body not shown" : "");
    if (!post.isBodySecret && !post.body.empty() && post.body.size() <= 200)
        text += fmt::format(" body {}", post.body);
    for (const WebHeader& header : post.headers)
        text += fmt::format("; {}: {}", header.name, header.isSecret ? "<secret>" : header.value);
    return text;
}

/// Copies what the browser received into the transfer's response and closes the fetch.
void OnFetchEnded(emscripten_fetch_t* fetch)
{
    auto* state = static_cast<FetchState*>(fetch->userData);
    if (state == nullptr)
        return; // closed by the requester's destructor
    WebResponse& response = state->response;
    response.statusCode = fetch->status;
    if (fetch->status == 0)
    {
        // The browser does not say why: a refused address, no network, a timeout, or a service
        // that does not allow this page's origin all look the same from here.
        response.error = "no reply (no connection, a timeout, or the service does not allow this page's "
                         "origin)";
    }
    else
    {
        response.statusLine = fmt::format("HTTP/1.1 {} {}", fetch->status, fetch->statusText);
        response.headers.emplace_back("STATUS", response.statusLine);
        const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
        std::string raw(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
        raw.resize(std::strlen(raw.c_str()));
        std::string_view rest = raw;
        while (!rest.empty())
        {
            const std::size_t end = rest.find('\n');
            const std::string_view line = Trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (const std::size_t colon = line.find(':'); colon != std::string_view::npos)
                response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                              std::string(Trim(line.substr(colon + 1))));
        }
        if (fetch->data != nullptr && fetch->numBytes > 0)
            response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    state->isDone = true;
    state->fetch = nullptr;
    emscripten_fetch_close(fetch);
}

} // namespace

std::string_view WebResponse::FindHeader(std::string_view name) const
{
    for (const auto& [headerName, value] : headers)
        if (headerName.size() == name.size() && StartsWithNoCase(headerName, name))
            return value;
    return {};
}

WebRequest::WebRequest() : WebRequest(Options{}) {}

WebRequest::WebRequest(Options requestOptions) : options(requestOptions) {}

WebRequest::~WebRequest()
{
    multi = nullptr; // the desktop's transfer engine; the browser is its own
    transfers.clear();
    if (instance == this)
        instance = nullptr;
}

void WebRequest::Finish(Transfer& transfer, std::string error)
{
    transfer.state.isDone = true;
    transfer.state.response.error = std::move(error);
}

int WebRequest::Post(WebPost post, Callback onDone)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->id = nextId++;
    transfer->onDone = std::move(onDone);
    Log(DescribeForLog(transfer->id, post));

    const bool isHttps = StartsWithNoCase(post.url, "https://");
    const bool isHttp = StartsWithNoCase(post.url, "http://");
    auto refuse = [&](std::string why)
    {
        Finish(*transfer, std::move(why));
        transfers.push_back(std::move(transfer));
        return transfers.back()->id;
    };
    if (!isHttps && !(isHttp && options.isPlainHttpAllowedForTests))
        return refuse("refused: only https:// addresses are allowed");
    for (const WebHeader& header : post.headers)
        if (header.name.empty() || HasLineBreak(header.name) || HasLineBreak(header.value) ||
            header.name.find(':') != std::string::npos)
            return refuse(
                fmt::format("refused: header \"{}\" has an empty name, a ':' in its name or a line break",
                            HasLineBreak(header.name) ? "?" : header.name));

    for (const WebHeader& header : post.headers)
    {
        transfer->headerTexts.push_back(header.name);
        transfer->headerTexts.push_back(header.value);
    }
    for (const std::string& text : transfer->headerTexts)
        transfer->headerPointers.push_back(text.c_str());
    transfer->headerPointers.push_back(nullptr);
    transfer->body = std::move(post.body);

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "POST");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.requestHeaders = transfer->headerPointers.data();
    attributes.requestData = transfer->body.data();
    attributes.requestDataSize = transfer->body.size();
    attributes.timeoutMSecs = static_cast<unsigned long>(std::max(0.001, post.timeoutSeconds) * 1000.0);
    attributes.onsuccess = OnFetchEnded;
    attributes.onerror = OnFetchEnded;
    attributes.userData = &transfer->state;
    // A request the browser refuses at once (a malformed address) ends inside this call.
    emscripten_fetch_t* fetch = emscripten_fetch(&attributes, post.url.c_str());
    if (!transfer->state.isDone)
    {
        if (fetch == nullptr)
            return refuse("the browser refused to start the request");
        transfer->state.fetch = fetch;
    }
    transfers.push_back(std::move(transfer));
    return transfers.back()->id;
}

void WebRequest::Poll()
{
    // The browser moves the transfers along between frames; here the finished ones are delivered.
    // Take them out before calling back, so a callback may start new requests.
    std::vector<std::unique_ptr<Transfer>> finished;
    for (auto& transfer : transfers)
        if (transfer->state.isDone)
            finished.push_back(std::move(transfer));
    std::erase(transfers, nullptr);
    for (auto& transfer : finished)
    {
        const WebResponse& response = transfer->state.response;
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
    return transfers.size();
}

} // namespace engine
