#pragma once

#include <cstddef>
#include <string>

/// Where the outside rewards service is and the access token the game presents to it. Both are
/// configuration, never part of the game: the environment variables `TORVANE_REWARDS_URL` and
/// `TORVANE_REWARDS_TOKEN`, or else the members "rewardsServiceUrl" and "rewardsServiceToken" of the
/// file `settings.json` in the user data folder. The token is a secret: it is never logged or shown,
/// and nothing in this class prints it.
struct RewardsService
{
    /// Name of the settings file inside the user data folder.
    static constexpr const char* SETTINGS_FILE_NAME = "settings.json";
    /// Length of a token: 60 letters and digits.
    static constexpr std::size_t TOKEN_LENGTH = 60;

    std::string url;   ///< the service's base address, "https://..." (no trailing "/reward/add")
    std::string token; ///< the access token

    /// The settings as they stand now (the environment first, then the file). A malformed file is
    /// logged (without its values) and reads as no settings.
    static RewardsService FromSettings();
    /// Whether a request can be made with these settings; otherwise `why` says what is missing or
    /// wrong, naming the setting but never the token's value.
    bool IsUsable(std::string& why) const;
    /// The address of the redemption endpoint: `url` + "/reward/add".
    std::string RedeemUrl() const;
};
