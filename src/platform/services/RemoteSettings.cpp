/*
 * Loads a flat JSON object of settings into typed values and serves them through getters that fall
 * back to the caller's default. Reload reads the file again and then calls the registered
 * listeners, which can fetch the new values through the getters. Listeners may add or remove
 * listeners, or call Reload again, while being called: removal only marks an entry until the
 * outermost Reload has finished.
 */
#include "platform/services/RemoteSettings.h"

#include "platform/core/FileContents.h"
#include "platform/core/Log.h"
#include "platform/data/UserDataFolder.h"

#include <climits>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine
{

RemoteSettings* RemoteSettings::instance = nullptr;

RemoteSettings::RemoteSettings() : RemoteSettings(UserDataFolder() + "/" + FILE_NAME) {}

RemoteSettings::RemoteSettings(std::string filePath) : path(std::move(filePath))
{
    ReadFile();
}

RemoteSettings::~RemoteSettings()
{
    // Clears the shared pointer only if it refers to this object, so destroying another instance
    // leaves it alone.
    if (instance == this)
        instance = nullptr;
}

bool RemoteSettings::ReadFile()
{
    // Emptied before anything can fail, so after a failed reload the getters return defaults and
    // not values from the previous read.
    values.clear();
    std::error_code missing;
    // With the error code, a path that cannot be examined counts as a missing file and does not
    // throw.
    if (!std::filesystem::exists(path, missing))
    {
        Log(fmt::format("remote settings: no file '{}'; every value keeps its default", path));
        return false;
    }
    // A settings file is a few dozen values; anything near the limit is not one.
    constexpr std::size_t MAX_SETTINGS_BYTES = 256 * 1024;
    std::string text, error;
    if (!ReadFileContents(path, MAX_SETTINGS_BYTES, path, "remote settings file", text, error))
    {
        LogError(fmt::format("remote settings: {}; every value keeps its default", error));
        return false;
    }
    nlohmann::json root;
    try
    {
        root = nlohmann::json::parse(text);
    }
    catch (const nlohmann::json::parse_error& e)
    {
        LogError(fmt::format("remote settings: '{}' is malformed JSON ({}); every value keeps its default",
                             path, e.what()));
        return false;
    }
    if (!root.is_object())
    {
        LogError(
            fmt::format("remote settings: '{}' must hold an object of key to value, found {}; every value "
                        "keeps its default",
                        path, root.type_name()));
        return false;
    }
    // One unsupported value, such as null or a nested array, is skipped with a warning while the
    // rest of the file still loads.
    for (const auto& [key, value] : root.items())
    {
        if (value.is_boolean())
            values.emplace(key, value.get<bool>());
        else if (value.is_number_integer())
            values.emplace(key, value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX
                                    ? Value(value.get<double>())
                                    : Value(value.get<std::int64_t>()));
        else if (value.is_number_float())
            values.emplace(key, value.get<double>());
        else if (value.is_string())
            values.emplace(key, value.get<std::string>());
        else
            LogWarning(
                fmt::format("remote settings: '{}': key \"{}\" holds {}, expected a number, bool or string; "
                            "ignored",
                            path, key, value.type_name()));
    }
    return true;
}

const RemoteSettings::Value* RemoteSettings::Find(std::string_view key) const
{
    auto found = values.find(key);
    // The pointer refers into `values`, so it is valid only until the next ReadFile clears them.
    return found == values.end() ? nullptr : &found->second;
}

void RemoteSettings::WarnWrongType(std::string_view key, const char* expected) const
{
    LogWarning(
        fmt::format("remote settings: '{}': key \"{}\" is not {}; using the default", path, key, expected));
}

int RemoteSettings::GetInt(std::string_view key, int defaultValue) const
{
    const Value* value = Find(key);
    if (!value)
        return defaultValue;
    const std::int64_t* number = std::get_if<std::int64_t>(value);
    // The type must match exactly and the value must fit: 3.0 is stored as a double and 3000000000
    // exceeds a 32-bit INT_MAX, so both give a warning and the default.
    if (!number || *number < INT_MIN || *number > INT_MAX)
    {
        WarnWrongType(key, "a whole number in int range");
        return defaultValue;
    }
    return static_cast<int>(*number);
}

bool RemoteSettings::GetBool(std::string_view key, bool defaultValue) const
{
    const Value* value = Find(key);
    if (!value)
        return defaultValue;
    const bool* flag = std::get_if<bool>(value);
    if (!flag)
    {
        WarnWrongType(key, "true or false");
        return defaultValue;
    }
    return *flag;
}

std::string RemoteSettings::GetString(std::string_view key, std::string_view defaultValue) const
{
    const Value* value = Find(key);
    if (!value)
        return std::string(defaultValue);
    const std::string* text = std::get_if<std::string>(value);
    if (!text)
    {
        WarnWrongType(key, "a string");
        return std::string(defaultValue);
    }
    return *text;
}

// Listeners are called even when the read fails, because the values have then changed too: they
// are gone and defaults apply. The result tells only whether the file was read.
bool RemoteSettings::Reload()
{
    bool isRead = ReadFile();
    // Index loop: a listener may add listeners (they run this time too) or remove any (skipped).
    bool wasNotifying = isNotifying;
    isNotifying = true;
    for (std::size_t i = 0; i < listeners.size(); ++i)
        if (!listeners[i].isRemoved)
            listeners[i].listener(listeners[i].context);
    isNotifying = wasNotifying;
    if (!isNotifying)
        std::erase_if(listeners, [](const Subscription& s) { return s.isRemoved; });
    return isRead;
}

void RemoteSettings::AddListener(Listener listener, void* context)
{
    // A pair of function and context is held once. Adding it again during a notification revives
    // an entry marked as removed, in its old place, and does not append a second one.
    for (Subscription& s : listeners)
        if (s.listener == listener && s.context == context)
        {
            s.isRemoved = false;
            return;
        }
    listeners.push_back({listener, context, false});
}

void RemoteSettings::RemoveListener(Listener listener, void* context)
{
    for (Subscription& s : listeners)
        if (s.listener == listener && s.context == context)
            s.isRemoved = true;
    // Erasing during a notification would shift later entries down and make Reload's loop skip
    // one, so the marked entry then stays until Reload compacts the list.
    if (!isNotifying)
        std::erase_if(listeners, [](const Subscription& s) { return s.isRemoved; });
}

} // namespace engine
