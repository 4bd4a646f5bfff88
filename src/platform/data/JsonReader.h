#pragma once

#include "platform/core/Math.h"
#include "platform/data/Json.h"
#include "platform/data/JsonEnum.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Typed, path-tracking reads from a parsed JSON document, for loading templates, levels and records.
///
/// Each read names a member of the object this reader stands on. A missing optional member gives the
/// default; a present member of the wrong type, or a missing required one, is an error. Errors and warnings
/// are collected (reading goes on after the first) in messages that name the file, the position and the
/// field path, for example
///     Units/Miner.json:14:17: field 'runPower': expected a number, got a string
///     Levels/Level3.json:20:9: field 'spawnGroups[2].delay': expected a number, got a string
/// A failed read returns the default (or a zero value for required reads), so a loader can read every field
/// and then check `HasErrors()` once.
///
/// The reader remembers which members were read; `WarnUnknownKeys()` then reports every other member of every
/// object that was opened, which catches misspelt keys.
///
/// Vectors are JSON arrays of numbers: [x, y] for `Vec2`, [x, y, z] for `Vec3`. Every number is finite:
/// the parser refuses literals beyond the float range, and values built in code cannot hold NaN or infinity.
///
/// The document must outlive the reader and all its child readers and must not change while they are used.
/// Child readers share the root's message lists; they are cheap to copy.
class JsonReader
{
public:
    /// A reader on the root of `document`. `fileName` starts every message (use the asset path).
    JsonReader(const Json& document, std::string_view fileName);
    /// A temporary document would be gone before the first read.
    JsonReader(Json&& document, std::string_view fileName) = delete;

    // optional members: missing gives `defaultValue`
    float Float(std::string_view key, float defaultValue);
    double Double(std::string_view key, double defaultValue);
    /// An integral number that fits an int: 3 and 3.0 are accepted, 3.5 is an error.
    int Int(std::string_view key, int defaultValue);
    std::int64_t Int64(std::string_view key, std::int64_t defaultValue);
    bool Bool(std::string_view key, bool defaultValue);
    std::string String(std::string_view key, std::string_view defaultValue);
    engine::Vec2 Vec2(std::string_view key, engine::Vec2 defaultValue);
    engine::Vec3 Vec3(std::string_view key, engine::Vec3 defaultValue);
    /// A value stored by name. An unknown name is an error naming the allowed names, or, with
    /// `READS_AS_FIRST`, a warning and the table's first value.
    /// `table` is any span of the name table, e.g. `std::span(STANCE_NAMES)`.
    template <class E, std::size_t N>
    E Enum(std::string_view key, std::span<const EnumName<E>, N> table, E defaultValue,
           UnknownEnumName unknown = UnknownEnumName::IS_ERROR);

    // required members: missing is an error
    float RequireFloat(std::string_view key);
    double RequireDouble(std::string_view key);
    int RequireInt(std::string_view key);
    std::int64_t RequireInt64(std::string_view key);
    bool RequireBool(std::string_view key);
    std::string RequireString(std::string_view key);
    engine::Vec2 RequireVec2(std::string_view key);
    engine::Vec3 RequireVec3(std::string_view key);
    template <class E, std::size_t N>
    E RequireEnum(std::string_view key, std::span<const EnumName<E>, N> table,
                  UnknownEnumName unknown = UnknownEnumName::IS_ERROR);

    // nested values
    /// One child reader per element of array `key`, with paths `key[0]`, `key[1]`, ... Missing gives an
    /// empty list. A child whose element is not an object reports an error on its first read.
    std::vector<JsonReader> Array(std::string_view key);
    std::vector<JsonReader> RequireArray(std::string_view key);
    /// Arrays of numbers or strings; a wrong element is an error naming its index.
    std::vector<float> FloatArray(std::string_view key);
    std::vector<int> IntArray(std::string_view key);
    std::vector<std::string> StringArray(std::string_view key);
    /// A child reader on object `key`. Missing gives a reader on an empty object, whose reads give defaults
    /// (and whose required reads report errors under this path).
    JsonReader Object(std::string_view key);
    JsonReader RequireObject(std::string_view key);
    /// Member names of this object in order, for map-like objects ("upgrades"); marks them all as read.
    std::vector<std::string> Keys();
    /// Whether member `key` is present (does not count as reading it).
    bool Has(std::string_view key) const;
    /// The raw member, or null when absent; counts as read. Lives as long as the document.
    const Json* Raw(std::string_view key);

    // messages
    /// Adds an error at this reader's object, e.g. for a range check: "<file>:<l>:<c>: field '<path>':
    /// <message>".
    void AddError(std::string_view message);
    /// Adds an error at member `key` (or at this object when it is absent).
    void AddError(std::string_view key, std::string_view message);
    /// Adds a warning for every member that no reader has read, in every object a reader was opened on
    /// (whole document, in document order). Call once, after loading. Members of objects that were never
    /// opened are not listed separately: the member holding them already is.
    void WarnUnknownKeys();
    bool HasErrors() const;
    const std::vector<std::string>& GetErrors() const;
    const std::vector<std::string>& GetWarnings() const;
    /// Writes every warning and error to the debug log.
    void LogMessages() const;
    /// The field path of this reader's object ("" for the root, "spawnGroups[2]" for an element).
    const std::string& GetPath() const { return path; }

private:
    struct State;

    JsonReader(std::shared_ptr<State> state, const Json* value, const Json* anchor, std::string path);

    // Finds `key`, marks it read and checks its type; null when absent or (after an error) of the wrong type.
    const Json* FindNumber(std::string_view key, bool isRequired);
    const Json* FindTyped(std::string_view key, JsonType type, bool isRequired);
    bool CheckIsObject();
    std::string FieldPath(std::string_view key) const;
    void AddErrorAtValue(const Json* value, std::string_view key, std::string_view message);
    void AddWarningAtValue(const Json* value, std::string_view key, std::string_view message);
    void ReportUnknownName(std::string_view key, std::span<const std::string_view> names, bool isError);
    bool ReadInt64(const Json& value, std::string_view key, std::int64_t minimum, std::int64_t maximum,
                   std::int64_t& out);
    bool ReadVector(std::string_view key, bool isRequired, int count, float* out);

    std::shared_ptr<State> state;
    const Json* value = nullptr; // object this reader stands on (or a non-object array element)
    const Json* anchor =
        nullptr; // where messages point when a value has no position: the parent of a missing object
    std::string path;
    bool hasReportedNotObject = false;
};

template <class E, std::size_t N>
E JsonReader::Enum(std::string_view key, std::span<const EnumName<E>, N> table, E defaultValue,
                   UnknownEnumName unknown)
{
    const Json* found = FindTyped(key, JsonType::STRING, false);
    if (!found)
        return defaultValue;
    E result = defaultValue;
    if (EnumFromName(std::span<const EnumName<E>>(table), std::string_view(found->AsString()), result))
        return result;
    std::vector<std::string_view> names;
    for (const EnumName<E>& row : table)
        names.push_back(row.name);
    const bool isError = unknown == UnknownEnumName::IS_ERROR || table.empty();
    ReportUnknownName(key, names, isError);
    return isError ? defaultValue : table.front().value;
}

template <class E, std::size_t N>
E JsonReader::RequireEnum(std::string_view key, std::span<const EnumName<E>, N> table,
                          UnknownEnumName unknown)
{
    if (!Has(key))
    {
        FindTyped(key, JsonType::STRING, true); // reports the missing field
        return table.empty() ? E{} : table.front().value;
    }
    return Enum(key, table, table.empty() ? E{} : table.front().value, unknown);
}

} // namespace engine
