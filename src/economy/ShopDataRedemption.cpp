#include "economy/RewardsService.h"
#include "economy/ShopData.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/data/Json.h"
#include "platform/data/UserDataFolder.h"
#include "platform/services/WebRequest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

// The reward redemption talks to a service outside the game. What goes out is the pending record's
// e-mail and transaction id, the platform name and the access token; the token makes the body a
// secret, so the web request logs only its size. What comes back is trusted for nothing but the one
// field it is asked for.

namespace
{

std::string Setting(const char* environmentName, const engine::Json* file, std::string_view member)
{
    if (const char* value = std::getenv(environmentName); value && *value)
        return value;
    if (file)
        if (const engine::Json* found = file->Find(member); found && found->IsString())
            return found->AsString();
    return {};
}

bool IsTokenShaped(const std::string& token)
{
    return token.size() == RewardsService::TOKEN_LENGTH &&
           std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

/// The second space-separated word of a status line as a number ("HTTP/1.1 200 OK" -> 200); false
/// when there is none or it is not a whole number.
bool ParseStatusCode(std::string_view statusLine, int& code)
{
    const std::size_t first = statusLine.find(' ');
    if (first == std::string_view::npos)
        return false;
    std::string_view rest = statusLine.substr(first + 1);
    rest = rest.substr(0, rest.find(' '));
    if (rest.empty())
        return false;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
    return error == std::errc() && end == rest.data() + rest.size();
}

} // namespace

// the service's settings -------------------------------------------------------------------------------

RewardsService RewardsService::FromSettings()
{
    engine::Json file;
    const std::string path = engine::UserDataFolder() + "/" + SETTINGS_FILE_NAME;
    if (std::ifstream in(path); in)
    {
        std::stringstream text;
        text << in.rdbuf();
        engine::JsonResult parsed = engine::ParseJson(text.str(), SETTINGS_FILE_NAME);
        // The file holds a secret: its text is never quoted back, only where it went wrong.
        if (!parsed.IsOk())
            engine::LogWarning(fmt::format("{} is not readable JSON; its settings are not used", path));
        else if (!parsed.value.IsObject())
            engine::LogWarning(fmt::format("{} is not a JSON object; its settings are not used", path));
        else
            file = std::move(parsed.value);
    }
    const engine::Json* settings = file.IsObject() ? &file : nullptr;
    RewardsService service;
    service.url = Setting("TORVANE_REWARDS_URL", settings, "rewardsServiceUrl");
    service.token = Setting("TORVANE_REWARDS_TOKEN", settings, "rewardsServiceToken");
    while (!service.url.empty() && service.url.back() == '/')
        service.url.pop_back();
    return service;
}

bool RewardsService::IsUsable(std::string& why) const
{
    if (url.empty())
        why = "no rewards service is set (TORVANE_REWARDS_URL or \"rewardsServiceUrl\" in settings.json)";
    else if (url.rfind("https://", 0) != 0)
        why = "the rewards service address must start with https://";
    else if (token.empty())
        why = "no rewards token is set (TORVANE_REWARDS_TOKEN or \"rewardsServiceToken\" in settings.json)";
    else if (!IsTokenShaped(token))
        why = fmt::format("the rewards token is not {} letters and digits", TOKEN_LENGTH);
    else
    {
        why.clear();
        return true;
    }
    return false;
}

std::string RewardsService::RedeemUrl() const
{
    return url + "/reward/add";
}

// the request ------------------------------------------------------------------------------------------

engine::Routine ShopData::ItensifyRequest()
{
    Load();
    if (!HasPendingRedemption())
        co_return;
    engine::WebRequest* requests = engine::WebRequest::instance;
    const RewardsService service = RewardsService::FromSettings();
    std::string why;
    if (!requests)
        why = "this run makes no web requests";
    else if (!service.IsUsable(why))
    {
    }
    if (!why.empty())
    {
        engine::LogWarning(fmt::format("The reward is not redeemed now: {}", why));
        co_return;
    }

    engine::Json body = engine::Json::Object();
    body.Set("authtoken", service.token);
    body.Set("email", intensifyItemToRedeem->email);
    body.Set("transaction_id", intensifyItemToRedeem->transactionId);
    body.Set("transaction_platform", getPlatform());
    engine::WebPost post;
    post.url = service.RedeemUrl();
    post.body = engine::ToText(body, false, true);
    post.isBodySecret = true;
    post.headers.push_back({"Content-Type", "application/json"});
    post.timeoutSeconds = redemptionTimeoutSeconds;

    // Shared with the callback: it may run after this routine was stopped (its screen closed).
    auto isDone = std::make_shared<bool>(false);
    requests->Post(std::move(post),
                   [isDone](const engine::WebResponse& response)
                   {
                       HandleRedemptionReply(response);
                       *isDone = true;
                   });
    // A named awaiter, not a temporary in the co_await: g++ 12 destroys a temporary's captures twice
    // there (the shared flag's count was released twice under the address sanitizer).
    engine::WaitUntil untilReplied{[requests, isDone]
                                   {
                                       if (engine::WebRequest::instance == requests)
                                           requests->Poll();
                                       return *isDone || engine::WebRequest::instance != requests;
                                   }};
    co_await untilReplied;
}

bool ShopData::HandleRedemptionReply(const engine::WebResponse& response)
{
    if (!response.HasReply())
    {
        engine::LogWarning(fmt::format("The reward redemption got no reply ({}); it stays pending", response.error));
        return false;
    }
    int status = 0;
    if (!ParseStatusCode(response.FindHeader("STATUS"), status))
    {
        engine::LogWarning("The rewards service's reply has no readable status line; the reward stays pending");
        return false;
    }
    // A refusal is no confirmation, whatever its body says.
    if (status < 200 || status > 299)
    {
        engine::LogWarning(fmt::format("The rewards service answered {}; the reward stays pending", status));
        return false;
    }
    engine::JsonResult parsed = engine::ParseJson(response.body, "reward reply");
    const engine::Json* id = parsed.IsOk() && parsed.value.IsObject() ? parsed.value.Find("confirmation_id") : nullptr;
    if (!id || id->IsNull())
    {
        engine::LogWarning("confirmation_id was not in return json");
        return false;
    }
    const std::string idText = id->IsString() ? id->AsString() : engine::ToText(*id);
    engine::Log(fmt::format("Sucess!! Transaction complete - {}", idText));
    IntensifyFinalizeRequest();
    return true;
}
