#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine
{

/// Remotely tuned values by key. This build has no remote service: values come from a local JSON
/// object file (`remote-settings.json` in the user data folder, or a given path), and every reader
/// passes its default, which is used whenever the file, the key or the right type is missing. So the
/// game behaves the same as when a real service never answers.
class RemoteSettings
{
public:
    static constexpr const char* FILE_NAME = "remote-settings.json";

    /// Called after every `Reload()`; `context` is what was passed to `AddListener`.
    using Listener = void (*)(void* context);

    /// Reads `UserDataFolder()` + "/" + `FILE_NAME`.
    RemoteSettings();
    /// Reads `path`.
    explicit RemoteSettings(std::string path);
    /// Clears `instance` when it points at this object.
    ~RemoteSettings();

    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // values

    /// The int under `key`, or `defaultValue` when missing or not a whole number in int range.
    int GetInt(std::string_view key, int defaultValue) const;
    /// The bool under `key` (a JSON true/false), or `defaultValue`.
    bool GetBool(std::string_view key, bool defaultValue) const;
    /// The string under `key`, or `defaultValue`.
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    /// The file the values come from.
    const std::string& Path() const { return path; }

    // updates

    /// Re-reads the file, then calls every listener in the order they were added. A missing file
    /// means no values (logged as information); a malformed one is logged with its position and
    /// also leaves no values, so every reader gets its default. Returns whether the file was read.
    bool Reload();
    /// Adds a listener; adding the same listener and context twice keeps one.
    void AddListener(Listener listener, void* context);
    /// Removes it; a listener that was never added is fine. Safe to call from inside a listener.
    void RemoveListener(Listener listener, void* context);

    /// The settings the game reads; the app sets it at start. Not owned.
    static RemoteSettings* instance;

private:
    using Value = std::variant<std::int64_t, double, bool, std::string>;

    bool ReadFile();
    const Value* Find(std::string_view key) const;
    void WarnWrongType(std::string_view key, const char* expected) const;

    struct Subscription
    {
        Listener listener;
        void* context;
        bool isRemoved; // removed while listeners were being called
    };

    std::string path;
    std::map<std::string, Value, std::less<>> values; // top-level members of the file
    std::vector<Subscription> listeners;              // in the order they were added
    bool isNotifying = false;
};

} // namespace engine
