#pragma once

#include <concepts>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// One value put into a `{n}` placeholder of a localised text: a string or a number, already
/// turned into its text.
class TextArg
{
public:
    TextArg(std::string_view value) : text(value) {}
    TextArg(const char* value) : text(value) {}
    TextArg(const std::string& value) : text(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TextArg(T value) : text(std::to_string(value))
    {
    }
    /// Shortest text that reads back as the same number ("2.5", "0.1").
    TextArg(double value);

    const std::string& Text() const { return text; }

private:
    std::string text;
};

/// What `Localization::CheckAgainstEnglish` found for one language.
struct LocaleCheck
{
    std::string error; ///< a table failed to load (file and position); empty when both loaded
    std::vector<std::string> missingKeys; ///< in English but not in the language, sorted
    std::vector<std::string> unknownKeys; ///< in the language but not in English (typos), sorted
    /// keys whose text uses other `{n}` placeholders than the English text, sorted
    std::vector<std::string> placeholderMismatches;
};

/// The texts of every screen in the chosen language.
///
/// Tables are JSON objects of key → text in `<dataFolder>/Locale/<language>.json`. English is the
/// reference and must hold every key. `Get` falls back from the chosen language to English and then
/// to the key itself, warning once per key at each step down.
class Localization
{
public:
    /// The reference language; its table must hold every key.
    static constexpr const char* FALLBACK_LANGUAGE = "English";

    // loading

    /// Loads English and `language` from `dataFolder`/Locale/. Replaces what was loaded before.
    /// Returns false when a table is missing or malformed (the reason, naming the file and the
    /// position, is logged and kept in `LastError()`); whatever did load stays usable. A language
    /// name must be letters, digits, '-' or '_' (it becomes part of a path).
    bool Load(const std::string& dataFolder, std::string_view language);
    /// The chosen language of the last `Load`.
    const std::string& Language() const { return language; }
    /// What went wrong in the last `Load`, empty when nothing did.
    const std::string& LastError() const { return lastError; }

    // texts

    /// Whether `key` has a text in the chosen language or in English.
    bool HasText(std::string_view key) const;
    /// The text for `key` in the chosen language, else in English, else `key` itself.
    std::string Get(std::string_view key) const;
    /// `Get(key)` with each `{n}` replaced by `args[n]`; "{{" and "}}" give literal braces.
    /// A placeholder without a matching argument is left as written and logged.
    std::string Format(std::string_view key, std::initializer_list<TextArg> args) const;
    template <typename... Args> std::string Format(std::string_view key, const Args&... args) const
    {
        return Format(key, {TextArg(args)...});
    }
    /// The placeholder rule of `Format`, applied to `pattern` itself.
    static std::string FormatText(std::string_view pattern, std::span<const TextArg> args);

    // checks over the authored tables

    /// Language names that have a table in `dataFolder`/Locale/, sorted.
    static std::vector<std::string> AvailableLanguages(const std::string& dataFolder);
    /// Compares `language`'s table with English: keys missing from it, keys English lacks, and
    /// texts whose `{n}` placeholders differ from the English ones (a lost `{1}` drops a number).
    static LocaleCheck CheckAgainstEnglish(const std::string& dataFolder, std::string_view language);

    // process-wide access

    /// The localisation the screens use; the app sets it at start. Not owned. Cleared when the
    /// object it points at is destroyed.
    static Localization* instance;

    ~Localization();

private:
    using Table = std::map<std::string, std::string, std::less<>>;

    // loaded tables
    Table chosen;  // the chosen language (empty when it is English)
    Table english; // the reference table
    std::string language;
    std::string lastError;

    // not saved: keys already warned about, so each warns once
    mutable std::set<std::string, std::less<>> warnedFallback;
    mutable std::set<std::string, std::less<>> warnedMissing;
};

} // namespace engine
