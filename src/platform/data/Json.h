#pragma once

#include "platform/core/Log.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine
{

struct JsonMember;
struct JsonResult;

/// What a `Json` value holds.
enum class JsonType
{
    NULL_VALUE,
    BOOLEAN,
    NUMBER,
    STRING,
    ARRAY,
    OBJECT,
};

/// A JSON document or a part of one: null, bool, number, string, array, or object with ordered members.
///
/// Numbers are single precision: every number a parser accepts fits a float, `AsFloat()` is the text
/// correctly rounded to float, and `AsDouble()` keeps the extra precision of the text. A literal written
/// without fraction or exponent that fits 64 bits also keeps its exact integer (`IsInteger()`, `AsInt()`),
/// so counters and timestamps in saved records are exact.
///
/// Objects keep their members in the order they were read or set. Lookup is a linear scan, which is the
/// fastest choice for the small objects of templates and records. Parsed values remember their 1-based
/// source line and column (0 for values built in code), so loaders can point at the text.
///
/// A value owns all of its children. Copying copies the whole tree.
class Json
{
public:
    // construction
    /// Null.
    Json() = default;
    Json(std::nullptr_t);
    Json(bool value);
    /// Any integer type but bool and the character types; the value is kept exactly.
    /// Precondition: an unsigned value fits 63 bits.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>)
        Json(T value)
    {
        if constexpr (std::is_unsigned_v<T>)
            TORVANE_ASSERT(static_cast<std::uint64_t>(value) <= static_cast<std::uint64_t>(INT64_MAX),
                           "Json integer beyond the 64-bit signed range");
        InitInteger(static_cast<std::int64_t>(value));
    }
    /// A non-finite value, or one beyond the float range, cannot be written as JSON that reads back:
    /// it is stored as 0 and a warning is logged.
    Json(float value);
    Json(double value);
    Json(const char* text);
    Json(std::string text);
    Json(std::string_view text);

    /// Parses one JSON document; see `ParseJson`.
    static JsonResult Parse(std::string_view text, std::string_view fileNameForErrors);

    /// An empty object, to fill with `Set`.
    static Json Object();
    /// An empty array, to fill with `Push`.
    static Json Array();

    // type queries
    JsonType GetType() const { return type; }
    bool IsNull() const { return type == JsonType::NULL_VALUE; }
    bool IsBool() const { return type == JsonType::BOOLEAN; }
    bool IsNumber() const { return type == JsonType::NUMBER; }
    /// True for numbers written (or built) as an integer that fits 64 bits, e.g. `42` but not `42.0`.
    bool IsInteger() const { return type == JsonType::NUMBER && isInteger; }
    bool IsString() const { return type == JsonType::STRING; }
    bool IsArray() const { return type == JsonType::ARRAY; }
    bool IsObject() const { return type == JsonType::OBJECT; }
    /// "null", "bool", "number", "string", "array" or "object", for messages.
    std::string_view TypeName() const;

    // scalar access; each asserts the type (check with the queries above or read through `JsonReader`)
    bool AsBool() const;
    /// The number correctly rounded to single precision.
    float AsFloat() const;
    /// The number at the precision of its source text (or of the value it was built from).
    double AsDouble() const;
    /// The exact integer of an integer literal; for other numbers the value truncated toward zero.
    std::int64_t AsInt() const;
    /// Precondition: `IsString()`. The text is UTF-8.
    const std::string& AsString() const;

    // arrays and objects
    /// Elements of an array or members of an object; 0 for other values.
    std::size_t Size() const;
    /// Array elements. Precondition: `IsArray()`.
    const std::vector<Json>& Items() const;
    /// Object members in order. Precondition: `IsObject()`.
    const std::vector<JsonMember>& Members() const;
    /// Element `index` of an array. Precondition: `IsArray()` and index < Size().
    const Json& operator[](std::size_t index) const;
    /// The member called `key`, or null when absent or when this is not an object. The pointer lives as
    /// long as this value is not changed.
    const Json* Find(std::string_view key) const;
    Json* Find(std::string_view key);
    bool HasKey(std::string_view key) const { return Find(key) != nullptr; }

    // building
    /// Sets member `key`: replaces the value in place when present, appends it otherwise, so the member
    /// order is the order of first setting. A null value turns into an object first. Returns the stored
    /// value, valid until this object next changes.
    Json& Set(std::string_view key, Json value);
    /// Appends an element. A null value turns into an array first. Returns the stored element, valid until
    /// this array next changes.
    Json& Push(Json value);
    /// Removes member `key` if present, keeping the order of the others. Returns whether it was there.
    bool Remove(std::string_view key);
    /// Reserves room for `count` elements or members.
    void Reserve(std::size_t count);

    // source position (1-based; 0 when built in code)
    int GetLine() const { return line; }
    int GetColumn() const { return column; }
    void SetPosition(int sourceLine, int sourceColumn);

    /// Deep equality: same type, same members in the same order, same numbers (compared as doubles, and as
    /// integers when both are integers). Source positions are ignored.
    bool operator==(const Json& other) const;

private:
    friend class JsonParser;

    void InitInteger(std::int64_t value);

    JsonType type = JsonType::NULL_VALUE;
    bool boolValue = false;
    bool isInteger = false;
    bool isSinglePrecision = false; // built from a float: written with the shortest text for a float
    float floatValue = 0.f;         // number correctly rounded from its text to float
    double doubleValue = 0.0;
    std::int64_t intValue = 0; // exact only when isInteger
    int line = 0;
    int column = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<JsonMember> members;

    friend class JsonWriter;
};

/// One member of a JSON object, with the position of its key in the source text.
struct JsonMember
{
    std::string key;
    Json value;
    int keyLine = 0;   // 1-based, 0 when built in code
    int keyColumn = 0; // 1-based, 0 when built in code
};

// Defined here, where JsonMember is complete: the members' vector is built in every constructor.
inline Json::Json(std::nullptr_t) {}

/// The outcome of parsing: a value, or an error message "<file>:<line>:<col>: <what is wrong>".
struct JsonResult
{
    Json value;        // null when parsing failed
    std::string error; // empty on success

    bool IsOk() const { return error.empty(); }
};

/// Parses one JSON document. `fileNameForErrors` starts every error message (use the asset path).
///
/// Rejected, with the position and, inside objects, the field path: malformed syntax (trailing commas,
/// comments, single quotes), control characters or invalid UTF-8 in strings, numbers that do not fit a
/// float (e.g. 1e999, 1e39), duplicate keys in one object (a template that sets a key twice is a mistake
/// either way), nesting deeper than 256 levels, and anything after the document. A leading UTF-8 byte
/// order mark is skipped. Underflowing numbers (1e-50) read as 0.
JsonResult ParseJson(std::string_view text, std::string_view fileNameForErrors);

/// Writes `value` as JSON text: members in order, integers exact, floats with the shortest text that reads
/// back to the same float, other numbers with the shortest text for the same double. `isPretty` indents by
/// four spaces, one member or element per line; otherwise the text has no spaces. `isAsciiOnly` escapes
/// every non-ASCII character as \uXXXX (surrogate pairs above U+FFFF), for channels that carry ASCII only.
std::string ToText(const Json& value, bool isPretty = false, bool isAsciiOnly = false);

} // namespace engine
