#pragma once

#include "platform/core/Math.h"
#include "platform/data/Json.h"
#include "platform/data/JsonEnum.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Saving plain records as JSON objects without reflection: a record lists its fields once, in order, in a
// visitor, and the same list drives both writing and reading, so the two cannot drift apart.
//
//     struct DifficultyModifiers
//     {
//         float health = 1.f;
//         int extraMiners = 0;
//         Team::Stance stance = Team::Stance::DEFEND;
//
//         template <class V>
//         void Visit(V& v)
//         {
//             v("health", health);
//             v("extraMiners", extraMiners);
//             v("stance", stance);
//         }
//     };
//
// Field types: bool, every integer type, float, double, std::string, Vec2 and Vec3 (arrays [x, y] and
// [x, y, z]), enumerations by value name, nested records, and std::vector and std::map (key std::string or a
// named enumeration; written as a JSON object) of any of these.
//
// An enumeration gets its names from a function `JsonEnumNames(E)` found by argument-dependent lookup (a
// namespace-level function beside the enumeration, or a hidden friend of the class it is nested in) that
// returns the table, first value first:
//
//     friend constexpr std::span<const engine::EnumName<Stance>> JsonEnumNames(Stance) { return STANCE_NAMES;
//     }
//
// Reading rules, for records that were saved by an earlier or a later build:
// - members the record does not list are ignored; fields without a member keep their current values;
// - a member of the wrong type rejects the whole read with a message naming the field, and the record is left
//   unchanged (the read goes into a copy);
// - integer fields accept any number and truncate toward zero (older saves stored every number as a float);
//   a value beyond what the field's type holds reads as the nearest value it holds, with a warning (the
//   record's loader then brings it into the range the game plays with, see `RecordClamp`);
// - an unknown enumeration name reads as the table's first value; inside an array or as a map key the entry
//   is dropped. Both log a warning.

namespace engine
{

namespace record_detail
{

struct ProbeVisitor
{
    template <class T> void operator()(std::string_view, T&) {}
};

} // namespace record_detail

/// A type that lists its fields with `template <class V> void Visit(V& v)`.
template <class T>
concept JsonRecord = std::is_class_v<T> && requires(T& record, record_detail::ProbeVisitor& visitor)
{
    record.Visit(visitor);
};

/// An enumeration with a name table reachable as `JsonEnumNames(E)`.
template <class E>
concept JsonNamedEnum = std::is_enum_v<E> && requires(E e)
{
    {
        JsonEnumNames(e)
        } -> std::convertible_to<std::span<const EnumName<E>>>;
};

namespace record_detail
{

template <class T> inline constexpr bool IS_VECTOR = false;
template <class T, class A> inline constexpr bool IS_VECTOR<std::vector<T, A>> = true;

template <class T> inline constexpr bool IS_MAP = false;
template <class K, class V, class C, class A> inline constexpr bool IS_MAP<std::map<K, V, C, A>> = true;

template <class T> inline constexpr bool IS_INTEGER = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T> inline constexpr bool ALWAYS_FALSE = false;

/// Path and messages of one read; the non-template parts live in RecordSerializer.cpp.
class ReadContext
{
public:
    explicit ReadContext(std::string_view nameForErrors) : name(nameForErrors) {}

    void PushKey(std::string_view key);
    void PushIndex(std::size_t index);
    void Pop() { path.pop_back(); }

    /// Records the first error (later ones are usually consequences) and returns false.
    bool Fail(const Json& at, std::string_view message);
    bool FailType(const Json& at, std::string_view expected);
    void Warn(const Json& at, std::string_view message);
    void WarnUnknownName(const Json& at, std::string_view name, std::span<const std::string_view> allowed,
                         std::string_view outcome);

    bool ReadInteger(const Json& value, std::int64_t minimum, std::uint64_t maximum, std::int64_t& out);

    std::string error;

private:
    std::string Where(const Json& at) const;

    std::string_view name;
    std::vector<std::string> path;
};

template <class E> std::vector<std::string_view> EnumNamesOf()
{
    std::vector<std::string_view> names;
    for (const EnumName<E>& row : std::span<const EnumName<E>>(JsonEnumNames(E{})))
        names.push_back(row.name);
    return names;
}

// writing ------------------------------------------------------------------------------------------------

template <class T> Json ToJsonValue(const T& field);

struct WriteVisitor
{
    Json& object;

    template <class T> void operator()(std::string_view key, const T& field)
    {
        object.Set(key, ToJsonValue(field));
    }
};

template <class E> std::string_view EnumToName(E value)
{
    const std::span<const EnumName<E>> table = JsonEnumNames(value);
    const std::string_view name = NameOfEnum(table, value);
    // A value missing from the table is a programmer error; store the first name so the record stays
    // readable.
    TORVANE_ASSERT(!table.empty(), "enumeration name table is empty");
    return name.empty() ? table.front().name : name;
}

template <class T> Json ToJsonValue(const T& field)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, double>)
        return Json(field);
    else if constexpr (IS_INTEGER<T>)
        return Json(static_cast<std::int64_t>(field));
    else if constexpr (std::is_same_v<T, std::string>)
        return Json(field);
    else if constexpr (std::is_same_v<T, Vec2>)
    {
        Json array = Json::Array();
        array.Push(field.x);
        array.Push(field.y);
        return array;
    }
    else if constexpr (std::is_same_v<T, Vec3>)
    {
        Json array = Json::Array();
        array.Push(field.x);
        array.Push(field.y);
        array.Push(field.z);
        return array;
    }
    else if constexpr (JsonNamedEnum<T>)
        return Json(EnumToName(field));
    else if constexpr (IS_VECTOR<T>)
    {
        Json array = Json::Array();
        array.Reserve(field.size());
        for (const auto& element : field)
            array.Push(ToJsonValue(element));
        return array;
    }
    else if constexpr (IS_MAP<T>)
    {
        using Key = typename T::key_type;
        static_assert(std::is_same_v<Key, std::string> || JsonNamedEnum<Key>,
                      "record maps need std::string or named-enumeration keys");
        Json object = Json::Object();
        object.Reserve(field.size());
        for (const auto& [key, element] : field)
        {
            if constexpr (std::is_same_v<Key, std::string>)
                object.Set(key, ToJsonValue(element));
            else
                object.Set(EnumToName(key), ToJsonValue(element));
        }
        return object;
    }
    else if constexpr (JsonRecord<T>)
    {
        Json object = Json::Object();
        WriteVisitor visitor{object};
        // Visit only reads through the visitor here; the same member function serves both directions.
        const_cast<T&>(field).Visit(visitor);
        return object;
    }
    else
        static_assert(ALWAYS_FALSE<T>, "this field type cannot be saved in a record");
}

// reading ------------------------------------------------------------------------------------------------

template <class T> bool FromJsonValue(const Json& value, T& field, ReadContext& context);

struct ReadVisitor
{
    const Json& object;
    ReadContext& context;
    bool isOk = true;

    template <class T> void operator()(std::string_view key, T& field)
    {
        if (!isOk)
            return;
        const Json* member = object.Find(key);
        if (!member)
            return;
        context.PushKey(key);
        isOk = FromJsonValue(*member, field, context);
        context.Pop();
    }
};

// Reads an enumeration name; `isKnown` is false for a name the table lacks (the caller decides what follows).
template <class E> bool EnumFromJson(const Json& value, E& field, ReadContext& context, bool& isKnown)
{
    if (!value.IsString())
        return context.FailType(value, "a string (a value name)");
    isKnown = EnumFromName(std::span<const EnumName<E>>(JsonEnumNames(E{})),
                           std::string_view(value.AsString()), field);
    return true;
}

template <class T> bool ReadVectorElement(const Json& element, std::vector<T>& out, ReadContext& context)
{
    T item{};
    if constexpr (JsonNamedEnum<T>)
    {
        bool isKnown = false;
        if (!EnumFromJson(element, item, context, isKnown))
            return false;
        if (!isKnown)
        {
            const auto names = EnumNamesOf<T>();
            context.WarnUnknownName(element, element.AsString(), names, "dropped");
            return true;
        }
    }
    else if (!FromJsonValue(element, item, context))
        return false;
    out.push_back(std::move(item));
    return true;
}

template <class T> bool FromJsonValue(const Json& value, T& field, ReadContext& context)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        if (!value.IsBool())
            return context.FailType(value, "a bool (true or false)");
        field = value.AsBool();
        return true;
    }
    else if constexpr (IS_INTEGER<T>)
    {
        std::int64_t result = 0;
        if (!context.ReadInteger(value, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                 static_cast<std::uint64_t>(std::numeric_limits<T>::max()), result))
            return false;
        field = static_cast<T>(result);
        return true;
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        if (!value.IsNumber())
            return context.FailType(value, "a number");
        field = value.AsFloat();
        return true;
    }
    else if constexpr (std::is_same_v<T, double>)
    {
        if (!value.IsNumber())
            return context.FailType(value, "a number");
        field = value.AsDouble();
        return true;
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        if (!value.IsString())
            return context.FailType(value, "a string");
        field = value.AsString();
        return true;
    }
    else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>)
    {
        constexpr std::size_t count = std::is_same_v<T, Vec2> ? 2 : 3;
        if (!value.IsArray() || value.Size() != count)
            return context.FailType(value, count == 2 ? "an array of 2 numbers [x, y]"
                                                      : "an array of 3 numbers [x, y, z]");
        float v[3] = {};
        for (std::size_t i = 0; i < count; ++i)
        {
            if (!value[i].IsNumber())
            {
                context.PushIndex(i);
                context.FailType(value[i], "a number");
                context.Pop();
                return false;
            }
            v[i] = value[i].AsFloat();
        }
        if constexpr (count == 2)
            field = Vec2(v[0], v[1]);
        else
            field = Vec3(v[0], v[1], v[2]);
        return true;
    }
    else if constexpr (JsonNamedEnum<T>)
    {
        bool isKnown = false;
        T result = field;
        if (!EnumFromJson(value, result, context, isKnown))
            return false;
        if (!isKnown)
        {
            const auto names = EnumNamesOf<T>();
            context.WarnUnknownName(value, value.AsString(), names, "read as the first value");
            result = JsonEnumNames(T{})[0].value;
        }
        field = result;
        return true;
    }
    else if constexpr (IS_VECTOR<T>)
    {
        if (!value.IsArray())
            return context.FailType(value, "an array");
        T result;
        result.reserve(value.Size());
        for (std::size_t i = 0; i < value.Size(); ++i)
        {
            context.PushIndex(i);
            const bool isOk = ReadVectorElement(value[i], result, context);
            context.Pop();
            if (!isOk)
                return false;
        }
        field = std::move(result);
        return true;
    }
    else if constexpr (IS_MAP<T>)
    {
        using Key = typename T::key_type;
        static_assert(std::is_same_v<Key, std::string> || JsonNamedEnum<Key>,
                      "record maps need std::string or named-enumeration keys");
        if (!value.IsObject())
            return context.FailType(value, "an object");
        T result;
        for (const JsonMember& member : value.Members())
        {
            Key key{};
            if constexpr (std::is_same_v<Key, std::string>)
                key = member.key;
            else if (!EnumFromName(std::span<const EnumName<Key>>(JsonEnumNames(Key{})),
                                   std::string_view(member.key), key))
            {
                const auto names = EnumNamesOf<Key>();
                context.PushKey(member.key);
                context.WarnUnknownName(member.value, member.key, names, "dropped");
                context.Pop();
                continue;
            }
            typename T::mapped_type element{};
            context.PushKey(member.key);
            const bool isOk = FromJsonValue(member.value, element, context);
            context.Pop();
            if (!isOk)
                return false;
            result.insert_or_assign(std::move(key), std::move(element));
        }
        field = std::move(result);
        return true;
    }
    else if constexpr (JsonRecord<T>)
    {
        if (!value.IsObject())
            return context.FailType(value, "an object");
        ReadVisitor visitor{value, context};
        field.Visit(visitor);
        return visitor.isOk;
    }
    else
        static_assert(ALWAYS_FALSE<T>, "this field type cannot be read from a record");
}

} // namespace record_detail

/// The record as a JSON object, members in the order its `Visit` lists them.
template <JsonRecord R> Json RecordToJson(const R& record)
{
    return record_detail::ToJsonValue(record);
}

/// Reads `json` into `record` by the rules at the top of this file. On failure returns false, sets `error`
/// ("<nameForErrors>[:line:col]: field '<path>': expected ..., got ...") and leaves `record` unchanged.
template <JsonRecord R>
bool RecordFromJson(const Json& json, R& record, std::string& error,
                    std::string_view nameForErrors = "record")
{
    record_detail::ReadContext context(nameForErrors);
    R copy = record;
    if (!record_detail::FromJsonValue(json, copy, context))
    {
        error = std::move(context.error);
        return false;
    }
    record = std::move(copy);
    error.clear();
    return true;
}

/// The record as JSON text (see `ToText` for the options).
template <JsonRecord R>
std::string RecordToText(const R& record, bool isPretty = false, bool isAsciiOnly = false)
{
    return ToText(RecordToJson(record), isPretty, isAsciiOnly);
}

/// Parses `text` and reads it into `record`; a parse error is reported like a read error. The record is left
/// unchanged on failure.
template <JsonRecord R>
bool RecordFromText(std::string_view text, R& record, std::string& error,
                    std::string_view nameForErrors = "record")
{
    JsonResult parsed = ParseJson(text, nameForErrors);
    if (!parsed.IsOk())
    {
        error = std::move(parsed.error);
        return false;
    }
    return RecordFromJson(parsed.value, record, error, nameForErrors);
}

} // namespace engine
