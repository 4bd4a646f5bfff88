/*
 * Loads key-to-text JSON tables, looks texts up with a fallback, fills numbered placeholders and
 * compares tables with the English one. Load fills the two member tables through LoadTable, Get
 * searches them, and Format hands what Get returns to FormatText. AvailableLanguages and
 * CheckAgainstEnglish are static and read the disk themselves, so they neither need nor change a
 * loaded object. FormatText and PlaceholdersOf scan braces by the same rules and have to change
 * together, or the check would disagree with what is shown. Get is const but still records the
 * keys it has warned about.
 */
#include "platform/data/Localization.h"

#include "platform/core/FileContents.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine
{

Localization* Localization::instance = nullptr;

namespace
{

// The name becomes part of a path, so '/', '\' and '.' are refused: "../x" cannot lead out of the
// Locale folder. The empty test is needed because all_of is true for an empty range.
bool IsValidLanguageName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c)
                                        {
                                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                   (c >= '0' && c <= '9') || c == '-' || c == '_';
                                        });
}

std::string TablePath(const std::string& dataFolder, std::string_view language)
{
    return fmt::format("{}/Locale/{}.json", dataFolder, language);
}

/// Reads one table; on failure returns false with `error` naming the file and what is wrong.
bool LoadTable(const std::string& dataFolder, std::string_view language,
               std::map<std::string, std::string, std::less<>>& table, std::string& error)
{
    // Cleared before any check, so a failed load never leaves entries from an earlier table
    // behind.
    table.clear();
    if (!IsValidLanguageName(language))
    {
        error =
            fmt::format("language name '{}' is not valid: expected letters, digits, '-' or '_'", language);
        return false;
    }
    const std::string path = TablePath(dataFolder, language);
    std::string text;
    if (!ReadFileContents(path, Assets::MAX_FILE_BYTES, path, "language table", text, error))
        return false;
    nlohmann::json root;
    try
    {
        root = nlohmann::json::parse(text);
    }
    catch (const nlohmann::json::parse_error& e)
    {
        // The library's message already says "at line L, column C".
        error = fmt::format("{}: malformed JSON: {}", path, e.what());
        return false;
    }
    // A bare array or number is valid JSON too, so parsing alone does not prove there are keys to
    // read.
    if (!root.is_object())
    {
        error = fmt::format("{}: expected an object of key to text at the top level, found {}", path,
                            root.type_name());
        return false;
    }
    for (const auto& [key, value] : root.items())
    {
        if (!value.is_string())
        {
            error =
                fmt::format("{}: key \"{}\": expected a text string, found {}", path, key, value.type_name());
            // Entries read before the bad one are dropped, so the caller gets a whole table or an
            // empty one.
            table.clear();
            return false;
        }
        table.emplace(key, value.get<std::string>());
    }
    return true;
}

/// The distinct `{n}` indices used by `text`, skipping escaped braces.
std::set<int> PlaceholdersOf(std::string_view text)
{
    // "{{0}} {1} {1}" gives the set {1}: both doubled braces are skipped, which leaves 0 as plain
    // text, and the repeated 1 is stored once.
    std::set<int> indices;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i])
        {
            ++i;
            continue;
        }
        if (text[i] != '{')
            continue;
        std::size_t close = text.find('}', i + 1);
        // Four digits at most, the same limit as in FormatText; it also keeps stoi below from
        // overflowing. Only the brace is passed over here, so in "{a{1}" the inner placeholder is
        // still found.
        if (close == std::string_view::npos || close == i + 1 || close - i - 1 > 4)
            continue;
        std::string_view inside = text.substr(i + 1, close - i - 1);
        if (std::all_of(inside.begin(), inside.end(), [](char d) { return d >= '0' && d <= '9'; }))
        {
            indices.insert(std::stoi(std::string(inside)));
            i = close;
        }
    }
    return indices;
}

} // namespace

TextArg::TextArg(double value) : text(fmt::format("{}", value)) {}

Localization::~Localization()
{
    // Another object may have become the instance since, and its pointer must survive this one's
    // destruction.
    if (instance == this)
        instance = nullptr;
}

// Both tables are tried even if the first fails, and both errors are joined with "; ". The
// language name is kept even when its table fails, so Get then serves English and names that
// language in its warnings. Clearing the warned sets lets each key warn again after a reload.
bool Localization::Load(const std::string& dataFolder, std::string_view chosenLanguage)
{
    language = std::string(chosenLanguage);
    lastError.clear();
    chosen.clear();
    warnedFallback.clear();
    warnedMissing.clear();

    std::string error;
    bool isOk = LoadTable(dataFolder, FALLBACK_LANGUAGE, english, error);
    if (!isOk)
        lastError = error;
    if (language != FALLBACK_LANGUAGE && !LoadTable(dataFolder, language, chosen, error))
    {
        isOk = false;
        lastError = lastError.empty() ? error : lastError + "; " + error;
    }
    if (!isOk)
        LogError(fmt::format("localisation: {}", lastError));
    return isOk;
}

bool Localization::HasText(std::string_view key) const
{
    return chosen.find(key) != chosen.end() || english.find(key) != english.end();
}

std::string Localization::Get(std::string_view key) const
{
    // An empty text counts as found, so it is returned as it is and does not fall back.
    if (auto found = chosen.find(key); found != chosen.end())
        return found->second;
    if (auto found = english.find(key); found != english.end())
    {
        // emplace reports true only for a key not yet in the set, which limits the warning to the
        // first time. With English chosen, finding the text here is no fallback and nothing is
        // logged.
        if (language != FALLBACK_LANGUAGE && warnedFallback.emplace(key).second)
            LogWarning(fmt::format("localisation: \"{}\" has no {} text; using English", key, language));
        return found->second;
    }
    if (warnedMissing.emplace(key).second)
        LogWarning(fmt::format("localisation: \"{}\" has no text in any language; showing the key", key));
    return std::string(key);
}

std::string Localization::Format(std::string_view key, std::initializer_list<TextArg> args) const
{
    return FormatText(Get(key), std::span<const TextArg>(args.begin(), args.size()));
}

// One pass from left to right: "{0}/{1} {{x}}" with 3 and 10 gives "3/10 {x}". Inserted argument
// text is not scanned again, so braces inside an argument stay as they are.
std::string Localization::FormatText(std::string_view pattern, std::span<const TextArg> args)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size())
    {
        char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c)
        {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{')
        {
            std::size_t close = pattern.find('}', i + 1);
            std::string_view inside =
                close == std::string_view::npos ? std::string_view() : pattern.substr(i + 1, close - i - 1);
            bool isIndex =
                !inside.empty() && inside.size() <= 4 &&
                std::all_of(inside.begin(), inside.end(), [](char d) { return d >= '0' && d <= '9'; });
            if (isIndex)
            {
                std::size_t index = std::stoul(std::string(inside));
                if (index < args.size())
                {
                    out += args[index].Text();
                    i = close + 1;
                    continue;
                }
                // Control falls through to the plain copy below, so "{5}" with two arguments comes
                // out as "{5}".
                LogWarning(fmt::format("localisation: text \"{}\" wants argument {{{}}} but got {} arguments",
                                       pattern, index, args.size()));
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::vector<std::string> Localization::AvailableLanguages(const std::string& dataFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code overload a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder + "/Locale", error))
    {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".json" && IsValidLanguageName(file.stem().string()))
            names.push_back(file.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// If either table fails to load, only the error is filled and the lists stay empty. The lists come
// out sorted because the maps are walked in key order.
LocaleCheck Localization::CheckAgainstEnglish(const std::string& dataFolder, std::string_view language)
{
    LocaleCheck check;
    Table reference;
    Table table;
    std::string error;
    if (!LoadTable(dataFolder, FALLBACK_LANGUAGE, reference, error) ||
        !LoadTable(dataFolder, language, table, error))
    {
        check.error = error;
        return check;
    }
    for (const auto& entry : reference)
    {
        auto found = table.find(entry.first);
        if (found == table.end())
            check.missingKeys.push_back(entry.first);
        else if (PlaceholdersOf(found->second) != PlaceholdersOf(entry.second))
            check.placeholderMismatches.push_back(entry.first);
    }
    for (const auto& entry : table)
        if (reference.find(entry.first) == reference.end())
            check.unknownKeys.push_back(entry.first);
    return check;
}

} // namespace engine
