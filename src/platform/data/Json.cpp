// JSON values, a recursive-descent parser and the writer.
//
// The parser is hand-written rather than built on a library so that every value carries its own line and
// column, and so that each kind of mistake gets a message in the words an asset author needs ("trailing
// comma before '}'"). Columns count characters (UTF-8 code points), not bytes, as editors do.
//
// Numbers: the literal is converted twice, once to float and once to double, both correctly rounded from
// the text. Rounding the double to float instead could round twice and land one float away from the
// nearest, which would break the bit-exact round trip of saved floats.

#include "platform/data/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace engine
{

namespace
{

// Deepest nesting of arrays and objects the parser accepts. Parsing recurses once per level, so
// this also bounds the call stack a document can use. The outermost container counts as 1: 256
// nested arrays pass, a 257th is refused.
constexpr int MAX_DEPTH = 256;
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

bool IsFiniteFloatRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLOAT_MAX;
}

// Whether a valid number literal is too large (rather than too small) for its value to be represented:
// the decimal exponent of its first significant digit is positive.
bool IsOverflow(std::string_view literal)
{
    // The literal must be a number that ParseNumber has already accepted: this code skips the
    // syntax checks and reads the character after 'e' without a length test. For "0.001e5" the two
    // zeros before the 1 give magnitude -3, plus 5 is 2, so the result is true; "12e-400" gives 1
    // - 400, so false.
    std::size_t i = literal.front() == '-' ? 1 : 0;
    long magnitude = 0;
    bool hasSignificant = false;
    long integerDigits = 0;
    long leadingFractionZeros = 0;
    for (; i < literal.size() && std::isdigit(static_cast<unsigned char>(literal[i])); ++i)
    {
        if (literal[i] != '0')
            hasSignificant = true;
        if (hasSignificant)
            ++integerDigits;
    }
    if (i < literal.size() && literal[i] == '.')
    {
        for (++i; i < literal.size() && std::isdigit(static_cast<unsigned char>(literal[i])); ++i)
        {
            if (!hasSignificant && literal[i] == '0')
                ++leadingFractionZeros;
            else
                hasSignificant = true;
        }
    }
    // The value is zero whatever its exponent is, so it cannot be too large.
    if (!hasSignificant)
        return false;
    // Three integer digits as in 123 mean 10^2, hence the - 1; in 0.05 one zero follows the point,
    // so the first significant digit stands at 10^-2.
    magnitude = integerDigits > 0 ? integerDigits - 1 : -leadingFractionZeros - 1;
    long exponent = 0;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E'))
    {
        ++i;
        const bool isNegative = literal[i] == '-';
        if (literal[i] == '+' || literal[i] == '-')
            ++i;
        for (; i < literal.size(); ++i)
            exponent =
                std::min(exponent * 10 + (literal[i] - '0'), 1000000L); // saturate: only the sign matters
        if (isNegative)
            exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

// Decodes one UTF-8 sequence at `at`; returns its length, or 0 when it is malformed, overlong, a surrogate or
// beyond U+10FFFF.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // Smallest code point that needs this length. A smaller result is an overlong form: C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t minimum = 0;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// The inverse of DecodeUtf8, without its checks: the caller must pass a code point that is neither
// a surrogate nor above U+10FFFF. U+00E9 takes two bytes, 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// values

Json::Json(bool value) : type(JsonType::BOOLEAN), boolValue(value) {}

// Fills in all three forms so that AsInt, AsFloat and AsDouble need no conversion later. The
// integer is exact while the other two may round: 16777217 becomes 16777216 as a float.
void Json::InitInteger(std::int64_t value)
{
    type = JsonType::NUMBER;
    isInteger = true;
    intValue = value;
    floatValue = static_cast<float>(value);
    doubleValue = static_cast<double>(value);
}

// isSinglePrecision records that the value came from a float. WriteNumber then prints the shortest
// text for that float, and operator== compares it as a float.
Json::Json(float value) : type(JsonType::NUMBER), isSinglePrecision(true)
{
    if (!std::isfinite(value))
    {
        LogWarning("JSON: a non-finite number was written as 0");
        value = 0.f;
    }
    floatValue = value;
    doubleValue = value;
}

Json::Json(double value) : type(JsonType::NUMBER)
{
    // NaN fails this test as well as values that are too large. After it the cast to float below
    // cannot overflow, though it may round or reach zero: 1e-60 stays in doubleValue and is 0 as a
    // float.
    if (!IsFiniteFloatRange(value))
    {
        LogWarning(fmt::format("JSON: the number {} is outside the float range and was written as 0", value));
        value = 0.0;
    }
    floatValue = static_cast<float>(value);
    doubleValue = value;
}

// A pointer converts to bool more readily than to a string class, so without this overload a
// string literal would become a boolean. The pointer must lead to NUL-terminated text and not be
// null.
Json::Json(const char* value) : type(JsonType::STRING), text(value) {}
Json::Json(std::string value) : type(JsonType::STRING), text(std::move(value)) {}
Json::Json(std::string_view value) : type(JsonType::STRING), text(value) {}

JsonResult Json::Parse(std::string_view source, std::string_view fileNameForErrors)
{
    return ParseJson(source, fileNameForErrors);
}

Json Json::Object()
{
    Json value;
    value.type = JsonType::OBJECT;
    return value;
}

Json Json::Array()
{
    Json value;
    value.type = JsonType::ARRAY;
    return value;
}

std::string_view Json::TypeName() const
{
    switch (type)
    {
    case JsonType::NULL_VALUE:
        return "null";
    case JsonType::BOOLEAN:
        return "bool";
    case JsonType::NUMBER:
        return "number";
    case JsonType::STRING:
        return "string";
    case JsonType::ARRAY:
        return "array";
    case JsonType::OBJECT:
        return "object";
    }
    return "?";
}

bool Json::AsBool() const
{
    TORVANE_ASSERT(IsBool(), "Json::AsBool on a value that is not a bool");
    return boolValue;
}

float Json::AsFloat() const
{
    TORVANE_ASSERT(IsNumber(), "Json::AsFloat on a value that is not a number");
    return floatValue;
}

double Json::AsDouble() const
{
    TORVANE_ASSERT(IsNumber(), "Json::AsDouble on a value that is not a number");
    return doubleValue;
}

std::int64_t Json::AsInt() const
{
    TORVANE_ASSERT(IsNumber(), "Json::AsInt on a value that is not a number");
    if (isInteger)
        return intValue;
    // Every accepted number fits a float, which can exceed the 64-bit range: clamp rather than overflow.
    if (doubleValue >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (doubleValue <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    // In range by now, the value loses its fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(doubleValue);
}

const std::string& Json::AsString() const
{
    TORVANE_ASSERT(IsString(), "Json::AsString on a value that is not a string");
    return text;
}

std::size_t Json::Size() const
{
    if (type == JsonType::ARRAY)
        return items.size();
    if (type == JsonType::OBJECT)
        return members.size();
    // Scalars have no elements; a string also gives 0, not its length.
    return 0;
}

const std::vector<Json>& Json::Items() const
{
    TORVANE_ASSERT(IsArray(), "Json::Items on a value that is not an array");
    return items;
}

const std::vector<JsonMember>& Json::Members() const
{
    TORVANE_ASSERT(IsObject(), "Json::Members on a value that is not an object");
    return members;
}

const Json& Json::operator[](std::size_t index) const
{
    TORVANE_ASSERT(IsArray() && index < items.size(), "Json array index out of range");
    return items[index];
}

// Walks the members in order, so a lookup costs time in proportion to their number. Both a missing
// key and a value that is not an object give null. The pointer refers into the member list and can
// go stale when a member is added or removed.
const Json* Json::Find(std::string_view key) const
{
    if (type != JsonType::OBJECT)
        return nullptr;
    for (const JsonMember& member : members)
        if (member.key == key)
            return &member.value;
    return nullptr;
}

Json* Json::Find(std::string_view key)
{
    return const_cast<Json*>(std::as_const(*this).Find(key));
}

// Replaces in place when the key exists, so the member keeps its place in the order, and appends
// otherwise. Keys therefore stay unique in an object built through Set. The reference returned
// points into the member list, so a later Set that appends may invalidate it.
Json& Json::Set(std::string_view key, Json value)
{
    if (type == JsonType::NULL_VALUE)
        type = JsonType::OBJECT;
    TORVANE_ASSERT(IsObject(), "Json::Set on a value that is not an object");
    if (Json* existing = Find(key))
    {
        *existing = std::move(value);
        return *existing;
    }
    members.push_back(JsonMember{std::string(key), std::move(value)});
    return members.back().value;
}

// The array counterpart of Set: a null value becomes an array, and the reference returned may go
// stale at the next Push.
Json& Json::Push(Json value)
{
    if (type == JsonType::NULL_VALUE)
        type = JsonType::ARRAY;
    TORVANE_ASSERT(IsArray(), "Json::Push on a value that is not an array");
    items.push_back(std::move(value));
    return items.back();
}

bool Json::Remove(std::string_view key)
{
    if (type != JsonType::OBJECT)
        return false;
    auto it = std::find_if(members.begin(), members.end(), [&](const JsonMember& m) { return m.key == key; });
    if (it == members.end())
        return false;
    members.erase(it);
    return true;
}

// Does nothing on a null value, whose kind is not settled yet; start from Array() or Object() for
// the reservation to count.
void Json::Reserve(std::size_t count)
{
    if (type == JsonType::ARRAY)
        items.reserve(count);
    else if (type == JsonType::OBJECT)
        members.reserve(count);
}

void Json::SetPosition(int sourceLine, int sourceColumn)
{
    line = sourceLine;
    column = sourceColumn;
}

// Source positions take no part, so two documents that differ in layout can be equal.
bool Json::operator==(const Json& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case JsonType::NULL_VALUE:
        return true;
    case JsonType::BOOLEAN:
        return boolValue == other.boolValue;
    case JsonType::NUMBER:
        // Two integers compare by their exact values, as neighbouring ones above 2^53 can round to
        // the same double. An integer against a parsed 1.0 falls through to the double comparison,
        // so 1 equals 1.0.
        if (isInteger && other.isInteger)
            return intValue == other.intValue;
        // A float-built value only knows its float; compare at the lower precision of the two.
        if (isSinglePrecision || other.isSinglePrecision)
            return floatValue == other.floatValue;
        // Reached when neither side was built from a float. A value built from 0.1f does not come
        // here: its double is about 0.10000000149, unlike a parsed 0.1, though their floats agree.
        return doubleValue == other.doubleValue;
    case JsonType::STRING:
        return text == other.text;
    case JsonType::ARRAY:
        return items == other.items;
    case JsonType::OBJECT:
        // Members are compared position by position, so the same keys in another order make two
        // objects unequal.
        if (members.size() != other.members.size())
            return false;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].key != other.members[i].key || !(members[i].value == other.members[i].value))
                return false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// parser

class JsonParser
{
public:
    // Keeps views of both texts without copying them, so they must outlive the parser. The result
    // owns its strings.
    JsonParser(std::string_view source, std::string_view fileName) : source(source), fileName(fileName) {}

    // Parses one document from start to end. The Parse methods return false on the first mistake,
    // after Fail or FailInField has stored the message, and each caller passes that false straight
    // up. An instance is good for one Run, as the position is not reset.
    JsonResult Run()
    {
        JsonResult result;
        // Editors on some systems start UTF-8 files with a byte order mark; it is not part of the document.
        if (source.substr(0, 3) == "\xEF\xBB\xBF")
            pos = 3;
        // A byte order mark was skipped by setting pos rather than through Advance, so the first
        // real character is still column 1.
        SkipWhitespace();
        if (ParseValue(result.value, 0))
        {
            SkipWhitespace();
            if (pos < source.size())
                Fail(line, column,
                     fmt::format("unexpected {} after the end of the document", DescribeNext()));
        }
        // The tree may be half built when an error occurs; dropping it keeps callers from using
        // part of a document.
        if (!error.empty())
        {
            result.value = Json();
            result.error = std::move(error);
        }
        return result;
    }

private:
    // One step on the way from the root to the value being parsed, kept for error messages. The
    // key is a view of the name held in the parent object's member, so that member must stay put
    // while the segment is on the path.
    struct PathSegment
    {
        std::string_view key; // empty for an array element
        std::size_t index = 0;
        bool isIndex = false;
    };

    bool Fail(int atLine, int atColumn, std::string_view message)
    {
        // The first message wins, as later ones would be consequences of it. Returning false lets
        // callers write the report and the return in one statement.
        if (error.empty())
            error = fmt::format("{}:{}:{}: {}", fileName, atLine, atColumn, message);
        return false;
    }

    // Value errors (range, duplicates) name the field; syntax errors only need the position.
    bool FailInField(int atLine, int atColumn, std::string_view message)
    {
        std::string path = FormatPath();
        if (path.empty())
            return Fail(atLine, atColumn, message);
        return Fail(atLine, atColumn, fmt::format("field '{}': {}", path, message));
    }

    // Keys are joined with dots and indices attach directly: key units, index 2, key name gives
    // units[2].name.
    std::string FormatPath() const
    {
        std::string out;
        for (const PathSegment& segment : path)
        {
            if (segment.isIndex)
                out += fmt::format("[{}]", segment.index);
            else
            {
                if (!out.empty())
                    out += '.';
                out += segment.key;
            }
        }
        return out;
    }

    bool IsAtEnd() const { return pos >= source.size(); }
    // The '\0' given at the end matches none of the characters the grammar looks for, so callers
    // can test Peek without a length check. A real NUL byte looks the same here; DescribeNext
    // tells the two apart.
    char Peek() const { return IsAtEnd() ? '\0' : source[pos]; }

    // Must not be called at the end of the text, as it reads without a check. Each move of pos
    // after the byte order mark goes through here, which keeps line and column in step. UTF-8
    // continuation bytes (10xxxxxx) add nothing, so a two-byte character moves the column by 1.
    void Advance()
    {
        const unsigned char c = static_cast<unsigned char>(source[pos++]);
        if (c == '\n')
        {
            ++line;
            column = 1;
        }
        else if ((c & 0xC0) != 0x80)
            ++column;
    }

    std::string DescribeNext() const
    {
        if (IsAtEnd())
            return "end of text";
        const unsigned char c = static_cast<unsigned char>(source[pos]);
        if (c >= 0x20 && c < 0x7F)
            return fmt::format("'{}'", static_cast<char>(c));
        return fmt::format("byte 0x{:02X}", c);
    }

    void SkipWhitespace()
    {
        while (!IsAtEnd())
        {
            const char c = source[pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            Advance();
        }
    }

    // Chooses by the first character. The target must be a fresh value, because strings, items and
    // members are appended to it. Containers get depth + 1 while scalars ignore depth; the
    // position is noted first, so it marks the start of the value.
    bool ParseValue(Json& out, int depth)
    {
        out.line = line;
        out.column = column;
        switch (Peek())
        {
        case '{':
            return ParseObject(out, depth + 1);
        case '[':
            return ParseArray(out, depth + 1);
        case '"':
            out.type = JsonType::STRING;
            return ParseString(out.text);
        case 't':
            return ParseLiteral(out, "true", JsonType::BOOLEAN, true);
        case 'f':
            return ParseLiteral(out, "false", JsonType::BOOLEAN, false);
        case 'n':
            return ParseLiteral(out, "null", JsonType::NULL_VALUE, false);
        default:
            break;
        }
        const char c = Peek();
        if (c == '-' || (c >= '0' && c <= '9'))
            return ParseNumber(out);
        if (c == '\'')
            return Fail(line, column, "strings must be in double quotes");
        if (c == '/')
            return Fail(line, column, "comments are not allowed in JSON");
        return Fail(line, column, fmt::format("expected a value, got {}", DescribeNext()));
    }

    bool ParseLiteral(Json& out, std::string_view word, JsonType literalType, bool value)
    {
        const int startLine = line;
        const int startColumn = column;
        std::size_t end = pos;
        // Takes the whole run of letters and digits, so "trueish" is refused as one word instead
        // of reading as true with something after it.
        while (end < source.size() && std::isalnum(static_cast<unsigned char>(source[end])))
            ++end;
        if (source.substr(pos, end - pos) != word)
            return Fail(startLine, startColumn,
                        fmt::format("expected a value, got '{}'",
                                    source.substr(pos, std::min<std::size_t>(end - pos, 20))));
        while (pos < end)
            Advance();
        out.type = literalType;
        out.boolValue = value;
        return true;
    }

    bool ParseObject(Json& out, int depth)
    {
        if (depth > MAX_DEPTH)
            return Fail(line, column, fmt::format("nesting deeper than {} levels", MAX_DEPTH));
        out.type = JsonType::OBJECT;
        Advance(); // '{'
        SkipWhitespace();
        // An empty object is settled here, so the loop below may insist on a member name, and a
        // '}' after a comma is an error.
        if (Peek() == '}')
        {
            Advance();
            return true;
        }
        while (true)
        {
            if (Peek() != '"')
                return Fail(line, column,
                            fmt::format("expected a member name in double quotes, got {}", DescribeNext()));
            JsonMember member;
            member.keyLine = line;
            member.keyColumn = column;
            if (!ParseString(member.key))
                return false;
            SkipWhitespace();
            if (Peek() != ':')
                return Fail(line, column,
                            fmt::format("expected ':' after member name, got {}", DescribeNext()));
            Advance();
            SkipWhitespace();
            // Stored before its value is parsed, so that the path segment below can view a name
            // that will not move. The member list does not grow while the child is parsed, so the
            // reference and the view hold until pop_back.
            out.members.push_back(std::move(member));
            JsonMember& stored = out.members.back();
            path.push_back(PathSegment{stored.key});
            const bool isOk = ParseValue(stored.value, depth);
            path.pop_back();
            if (!isOk)
                return false;
            SkipWhitespace();
            if (Peek() == ',')
            {
                // The comma's own place is kept because the mistake is found after it, perhaps
                // lines later.
                const int commaLine = line;
                const int commaColumn = column;
                Advance();
                SkipWhitespace();
                if (Peek() == '}')
                    return Fail(commaLine, commaColumn, "trailing comma before '}'");
                continue;
            }
            if (Peek() == '}')
            {
                Advance();
                // Runs once the object is complete, so a syntax error inside it is reported ahead
                // of a repeated key, and an inner object is checked before the one around it.
                return CheckDuplicateKeys(out);
            }
            return Fail(line, column,
                        fmt::format("expected ',' or '}}' after object member, got {}", DescribeNext()));
        }
    }

    // Sorting indices keeps this O(n log n) for large objects; the earliest repeated key in the text is
    // reported.
    bool CheckDuplicateKeys(const Json& object)
    {
        const std::vector<JsonMember>& members = object.members;
        if (members.size() < 2)
            return true;
        std::vector<std::size_t> order(members.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // A stable sort leaves equal keys in text order, so within a run of equals the first index
        // is the first use.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; });
        std::size_t repeat = members.size();
        std::size_t first = 0;
        for (std::size_t i = 1; i < order.size(); ++i)
        {
            // With keys a, b, b, a the order is 0, 3, 1, 2. The pair of a's gives repeat = 3, then
            // the pair of b's gives repeat = 2 and first = 1, so the second b is reported: it
            // comes earliest in the text.
            if (members[order[i]].key == members[order[i - 1]].key && order[i] < repeat)
            {
                repeat = order[i];
                std::size_t j = i - 1;
                while (j > 0 && members[order[j - 1]].key == members[order[i]].key)
                    --j;
                first = order[j];
            }
        }
        if (repeat == members.size())
            return true;
        const JsonMember& again = members[repeat];
        path.push_back(PathSegment{again.key});
        FailInField(again.keyLine, again.keyColumn,
                    fmt::format("duplicate key (first set at {}:{})", members[first].keyLine,
                                members[first].keyColumn));
        path.pop_back();
        return false;
    }

    bool ParseArray(Json& out, int depth)
    {
        if (depth > MAX_DEPTH)
            return Fail(line, column, fmt::format("nesting deeper than {} levels", MAX_DEPTH));
        out.type = JsonType::ARRAY;
        Advance(); // '['
        SkipWhitespace();
        if (Peek() == ']')
        {
            Advance();
            return true;
        }
        while (true)
        {
            path.push_back(PathSegment{{}, out.items.size(), true});
            out.items.emplace_back();
            const bool isOk = ParseValue(out.items.back(), depth);
            path.pop_back();
            if (!isOk)
                return false;
            SkipWhitespace();
            if (Peek() == ',')
            {
                const int commaLine = line;
                const int commaColumn = column;
                Advance();
                SkipWhitespace();
                if (Peek() == ']')
                    return Fail(commaLine, commaColumn, "trailing comma before ']'");
                continue;
            }
            if (Peek() == ']')
            {
                Advance();
                return true;
            }
            return Fail(line, column,
                        fmt::format("expected ',' or ']' after array element, got {}", DescribeNext()));
        }
    }

    // Reads exactly four digits, most significant first: "00e9" runs 0, 0, 14, 233. Each digit is
    // consumed as it is accepted, so an error points at the offending character.
    bool ParseHex4(unsigned& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = Peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return Fail(line, column,
                            fmt::format("expected a hex digit in \\u escape, got {}", DescribeNext()));
            value = value * 16 + digit;
            Advance();
        }
        return true;
    }

    // Expects the opening quote at the cursor and appends the decoded text to the target, which
    // the callers pass empty. An unterminated string is reported at that quote, since the place
    // where the text ran out says little.
    bool ParseString(std::string& out)
    {
        const int startLine = line;
        const int startColumn = column;
        Advance(); // opening quote
        while (true)
        {
            if (IsAtEnd())
                return Fail(startLine, startColumn, "unterminated string");
            const unsigned char c = static_cast<unsigned char>(source[pos]);
            if (c == '"')
            {
                Advance();
                return true;
            }
            if (c == '\n')
                return Fail(startLine, startColumn, "unterminated string (line break inside a string)");
            if (c < 0x20)
                return Fail(line, column,
                            fmt::format("control character 0x{:02X} in a string must be escaped", c));
            if (c == '\\')
            {
                if (!ParseEscape(out))
                    return false;
                continue;
            }
            if (c < 0x80)
            {
                out += static_cast<char>(c);
                Advance();
                continue;
            }
            char32_t codePoint = 0;
            // Characters beyond ASCII are checked but copied byte for byte, so text keeps the form
            // it has in the source.
            const std::size_t length = DecodeUtf8(source, pos, codePoint);
            if (length == 0)
                return Fail(line, column, "invalid UTF-8 in a string");
            out.append(source.substr(pos, length));
            for (std::size_t i = 0; i < length; ++i)
                Advance();
        }
    }

    bool ParseEscape(std::string& out)
    {
        const int escapeLine = line;
        const int escapeColumn = column;
        Advance(); // backslash
        const char c = Peek();
        switch (c)
        {
        case '"':
        case '\\':
        case '/':
            out += c;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u':
        {
            Advance();
            unsigned unit = 0;
            if (!ParseHex4(unit))
                return false;
            char32_t codePoint = unit;
            // Code points above U+FFFF are written as two units, high then low. D83D followed by
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Half a pair is refused, as it
            // has no UTF-8 form.
            if (unit >= 0xD800 && unit <= 0xDBFF)
            {
                if (source.substr(pos, 2) != "\\u")
                    return Fail(escapeLine, escapeColumn, "unpaired surrogate in \\u escape");
                Advance();
                Advance();
                unsigned low = 0;
                if (!ParseHex4(low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return Fail(escapeLine, escapeColumn, "unpaired surrogate in \\u escape");
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            else if (unit >= 0xDC00 && unit <= 0xDFFF)
                return Fail(escapeLine, escapeColumn, "unpaired surrogate in \\u escape");
            AppendUtf8(out, codePoint);
            // ParseHex4 has already moved past the digits, so this returns before the shared
            // Advance below, which steps over single-character escapes.
            return true;
        }
        default:
            return Fail(escapeLine, escapeColumn, fmt::format("unknown escape '\\{}' in a string", c));
        }
        Advance();
        return true;
    }

    // Requires at least one digit, which is what refuses "-", "1." and "1e".
    bool ParseDigits()
    {
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            return Fail(line, column, fmt::format("bad number: expected a digit, got {}", DescribeNext()));
        while (std::isdigit(static_cast<unsigned char>(Peek())))
            Advance();
        return true;
    }

    // Walks the literal by the JSON grammar first and converts it afterwards, because from_chars
    // would accept forms that JSON does not, such as "01" or "1.".
    bool ParseNumber(Json& out)
    {
        const int startLine = line;
        const int startColumn = column;
        const std::size_t start = pos;
        bool isIntegral = true;
        if (Peek() == '-')
            Advance();
        if (Peek() == '0')
        {
            Advance();
            if (std::isdigit(static_cast<unsigned char>(Peek())))
                return Fail(startLine, startColumn, "bad number: leading zeros are not allowed");
        }
        else if (!ParseDigits())
            return false;
        if (Peek() == '.')
        {
            isIntegral = false;
            Advance();
            if (!ParseDigits())
                return false;
        }
        if (Peek() == 'e' || Peek() == 'E')
        {
            isIntegral = false;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            if (!ParseDigits())
                return false;
        }
        // Caught here so that 12px or 1.2.3 is reported as a bad number at the character that
        // spoils it, not as a missing comma.
        if (std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '.')
            return Fail(line, column, fmt::format("bad number: unexpected {} in a number", DescribeNext()));

        const char* first = source.data() + start;
        const char* last = source.data() + pos;
        const std::string_view literal(first, static_cast<std::size_t>(last - first));
        out.type = JsonType::NUMBER;

        // from_chars reports both overflow and underflow as out of range and leaves the value untouched, so
        // the literal's decimal magnitude tells them apart: overflow is an error, underflow reads as zero.
        double doubleValue = 0.0;
        float floatValue = 0.f;
        const bool isDoubleOk = std::from_chars(first, last, doubleValue).ec == std::errc();
        const bool isFloatOk = std::from_chars(first, last, floatValue).ec == std::errc();
        // 1e39 fits a double but not a float and ends as an error, its magnitude being 39. 1e-60
        // also fails just as a float: it keeps its double and gets 0 for the float.
        if (!isDoubleOk || !isFloatOk)
        {
            if (IsOverflow(literal))
                return FailInField(
                    startLine, startColumn,
                    fmt::format("number {} is out of range (numbers must fit a float, up to about 3.4e38)",
                                literal));
            // Keeps the sign of a number that shrank to zero, so -1e-400 reads as -0.
            const bool isNegative = literal.front() == '-';
            if (!isDoubleOk)
                doubleValue = isNegative ? -0.0 : 0.0;
            if (!isFloatOk)
                floatValue = isNegative ? -0.f : 0.f;
        }
        out.doubleValue = doubleValue;
        out.floatValue = floatValue;

        if (isIntegral)
        {
            std::int64_t intValue = 0;
            const auto intResult = std::from_chars(first, last, intValue);
            // An integer outside 64 bits, such as 9223372036854775808, fails here and stays a
            // plain number; AsInt then clamps it. 1.0 and 1e3 are not tried, as isIntegral is
            // false for them.
            if (intResult.ec == std::errc() && intResult.ptr == last)
            {
                out.isInteger = true;
                out.intValue = intValue;
            }
        }
        return true;
    }

    std::string_view source;
    std::string_view fileName;
    std::size_t pos = 0;
    int line = 1;
    int column = 1;
    std::string error;
    std::vector<PathSegment> path;
};

JsonResult ParseJson(std::string_view text, std::string_view fileNameForErrors)
{
    return JsonParser(text, fileNameForErrors).Run();
}

// ---------------------------------------------------------------------------------------------------------
// writer

class JsonWriter
{
public:
    JsonWriter(bool isPretty, bool isAsciiOnly) : isPretty(isPretty), isAsciiOnly(isAsciiOnly) {}

    // Appends the value's text to out, calling itself for children. The depth serves the
    // indentation alone. The closing bracket uses the container's own depth, so it lines up with
    // the line that opened it.
    void Write(const Json& value, int depth)
    {
        switch (value.type)
        {
        case JsonType::NULL_VALUE:
            out += "null";
            break;
        case JsonType::BOOLEAN:
            out += value.boolValue ? "true" : "false";
            break;
        case JsonType::NUMBER:
            WriteNumber(value);
            break;
        case JsonType::STRING:
            WriteString(value.text);
            break;
        case JsonType::ARRAY:
            if (value.items.empty())
            {
                out += "[]";
                break;
            }
            out += '[';
            for (std::size_t i = 0; i < value.items.size(); ++i)
            {
                if (i > 0)
                    out += ',';
                NewLine(depth + 1);
                Write(value.items[i], depth + 1);
            }
            NewLine(depth);
            out += ']';
            break;
        case JsonType::OBJECT:
            if (value.members.empty())
            {
                out += "{}";
                break;
            }
            out += '{';
            for (std::size_t i = 0; i < value.members.size(); ++i)
            {
                if (i > 0)
                    out += ',';
                NewLine(depth + 1);
                WriteString(value.members[i].key);
                out += isPretty ? ": " : ":";
                Write(value.members[i].value, depth + 1);
            }
            NewLine(depth);
            out += '}';
            break;
        }
    }

    std::string out;

private:
    void NewLine(int depth)
    {
        // Doing nothing in compact mode lets Write use one loop for both layouts. Pretty text
        // indents four spaces per level.
        if (!isPretty)
            return;
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 4, ' ');
    }

    // to_chars without a format gives the shortest text that reads back as the same value, so the
    // type passed matters: 0.1f prints as 0.1 from the float but as 0.10000000149011612 from the
    // double. The buffer is ample, since the shortest form of a double takes at most 24
    // characters.
    void WriteNumber(const Json& value)
    {
        char buffer[64];
        std::to_chars_result result{};
        if (value.isInteger)
            result = std::to_chars(buffer, buffer + sizeof buffer, value.intValue);
        else if (value.isSinglePrecision)
            result = std::to_chars(buffer, buffer + sizeof buffer, value.floatValue);
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, value.doubleValue);
        out.append(buffer, result.ptr);
    }

    // Takes one UTF-16 unit; a larger code point would print more than four digits and must be
    // split first.
    void WriteEscape(char32_t unit) { out += fmt::format("\\u{:04x}", static_cast<unsigned>(unit)); }

    void WriteString(std::string_view text)
    {
        out += '"';
        std::size_t i = 0;
        while (i < text.size())
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80)
            {
                switch (c)
                {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20)
                        WriteEscape(c);
                    else
                        out += static_cast<char>(c);
                }
                ++i;
                continue;
            }
            char32_t codePoint = 0;
            std::size_t length = DecodeUtf8(text, i, codePoint);
            if (length == 0)
            {
                // Text that is not UTF-8 would make a document no parser accepts; keep the rest readable.
                codePoint = 0xFFFD;
                // One byte is skipped for each failure, so decoding picks up again at the next
                // byte that starts a valid sequence.
                length = 1;
            }
            // In the branches below, a replaced byte is told from a genuine U+FFFD by its length:
            // the real one takes three bytes and is copied like other text.
            if (isAsciiOnly)
            {
                if (codePoint >= 0x10000)
                {
                    // Undoes the sum in ParseEscape: U+1F600 leaves v = 0xF600, whose upper bits
                    // 0x3D give D83D and lower bits 0x200 give DE00.
                    const char32_t v = codePoint - 0x10000;
                    WriteEscape(0xD800 + (v >> 10));
                    WriteEscape(0xDC00 + (v & 0x3FF));
                }
                else
                    WriteEscape(codePoint);
            }
            else if (codePoint == 0xFFFD && length == 1)
                AppendUtf8(out, codePoint);
            else
                out.append(text.substr(i, length));
            i += length;
        }
        out += '"';
    }

    bool isPretty;
    bool isAsciiOnly;
};

std::string ToText(const Json& value, bool isPretty, bool isAsciiOnly)
{
    JsonWriter writer(isPretty, isAsciiOnly);
    writer.Write(value, 0);
    // The text is a member of the writer, so without std::move the return would copy all of it.
    return std::move(writer.out);
}

} // namespace engine
