#include "platform/data/JsonReader.h"

#include "platform/core/Log.h"

#include <climits>
#include <fmt/format.h>

#include <cmath>
#include <map>

namespace engine
{

// Everything the readers of one document share: the messages and which members have been read.
struct JsonReader::State
{
    const Json* root = nullptr;
    std::string fileName;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::map<const Json*, std::vector<bool>> readMarks; // per opened object, one flag per member
    Json emptyObject = Json::Object();                  // stands in for missing optional objects
    bool hasWarnedUnknownKeys = false;
};

namespace
{

std::string_view WithArticle(const Json& value)
{
    switch (value.GetType())
    {
    case JsonType::NULL_VALUE:
        return "null";
    case JsonType::BOOLEAN:
        return "a bool";
    case JsonType::NUMBER:
        return "a number";
    case JsonType::STRING:
        return "a string";
    case JsonType::ARRAY:
        return "an array";
    case JsonType::OBJECT:
        return "an object";
    }
    return "?";
}

std::string_view WithArticle(JsonType type)
{
    switch (type)
    {
    case JsonType::NULL_VALUE:
        return "null";
    case JsonType::BOOLEAN:
        return "a bool (true or false)";
    case JsonType::NUMBER:
        return "a number";
    case JsonType::STRING:
        return "a string";
    case JsonType::ARRAY:
        return "an array";
    case JsonType::OBJECT:
        return "an object";
    }
    return "?";
}

std::string FormatMessage(const std::string& fileName, int line, int column, std::string_view path,
                          std::string_view message)
{
    std::string where = line > 0 ? fmt::format("{}:{}:{}", fileName, line, column) : fileName;
    if (path.empty())
        return fmt::format("{}: {}", where, message);
    return fmt::format("{}: field '{}': {}", where, path, message);
}

} // namespace

JsonReader::JsonReader(const Json& document, std::string_view fileName) : state(std::make_shared<State>())
{
    state->root = &document;
    state->fileName = std::string(fileName);
    value = &document;
    anchor = &document;
    if (value->IsObject())
        state->readMarks.try_emplace(value, std::vector<bool>(value->Size(), false));
}

JsonReader::JsonReader(std::shared_ptr<State> sharedState, const Json* object, const Json* positionAnchor,
                       std::string objectPath)
    : state(std::move(sharedState)), value(object), anchor(positionAnchor), path(std::move(objectPath))
{
    if (value->IsObject())
        state->readMarks.try_emplace(value, std::vector<bool>(value->Size(), false));
}

// ---------------------------------------------------------------------------------------------------------
// lookup

std::string JsonReader::FieldPath(std::string_view key) const
{
    if (path.empty())
        return std::string(key);
    if (key.empty())
        return path;
    if (key.front() == '[')
        return fmt::format("{}{}", path, key);
    return fmt::format("{}.{}", path, key);
}

bool JsonReader::CheckIsObject()
{
    if (value->IsObject())
        return true;
    if (!hasReportedNotObject)
    {
        hasReportedNotObject = true;
        AddErrorAtValue(value, "", fmt::format("expected an object, got {}", WithArticle(*value)));
    }
    return false;
}

const Json* JsonReader::FindTyped(std::string_view key, JsonType type, bool isRequired)
{
    if (!CheckIsObject())
        return nullptr;
    const std::vector<JsonMember>& members = value->Members();
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        if (members[i].key != key)
            continue;
        state->readMarks[value][i] = true;
        const Json& found = members[i].value;
        if (found.GetType() != type)
        {
            AddErrorAtValue(&found, key,
                            fmt::format("expected {}, got {}", WithArticle(type), WithArticle(found)));
            return nullptr;
        }
        return &found;
    }
    if (isRequired)
        AddErrorAtValue(value, key, "required field is missing");
    return nullptr;
}

const Json* JsonReader::FindNumber(std::string_view key, bool isRequired)
{
    return FindTyped(key, JsonType::NUMBER, isRequired);
}

bool JsonReader::Has(std::string_view key) const
{
    return value->Find(key) != nullptr;
}

const Json* JsonReader::Raw(std::string_view key)
{
    if (!CheckIsObject())
        return nullptr;
    const std::vector<JsonMember>& members = value->Members();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].key == key)
        {
            state->readMarks[value][i] = true;
            return &members[i].value;
        }
    return nullptr;
}

std::vector<std::string> JsonReader::Keys()
{
    std::vector<std::string> keys;
    if (!CheckIsObject())
        return keys;
    std::vector<bool>& marks = state->readMarks[value];
    for (std::size_t i = 0; i < value->Members().size(); ++i)
    {
        marks[i] = true;
        keys.push_back(value->Members()[i].key);
    }
    return keys;
}

// ---------------------------------------------------------------------------------------------------------
// scalars

bool JsonReader::ReadInt64(const Json& number, std::string_view key, std::int64_t minimum,
                           std::int64_t maximum, std::int64_t& out)
{
    std::int64_t result = 0;
    if (number.IsInteger())
        result = number.AsInt();
    else
    {
        const double d = number.AsDouble();
        if (d != std::trunc(d))
        {
            AddErrorAtValue(&number, key, fmt::format("expected an integer, got {}", d));
            return false;
        }
        if (d < static_cast<double>(minimum) || d > static_cast<double>(maximum))
        {
            AddErrorAtValue(&number, key, fmt::format("{} is out of range ({} to {})", d, minimum, maximum));
            return false;
        }
        result = static_cast<std::int64_t>(d);
    }
    if (result < minimum || result > maximum)
    {
        AddErrorAtValue(&number, key, fmt::format("{} is out of range ({} to {})", result, minimum, maximum));
        return false;
    }
    out = result;
    return true;
}

float JsonReader::Float(std::string_view key, float defaultValue)
{
    const Json* found = FindNumber(key, false);
    return found ? found->AsFloat() : defaultValue;
}

float JsonReader::RequireFloat(std::string_view key)
{
    const Json* found = FindNumber(key, true);
    return found ? found->AsFloat() : 0.f;
}

double JsonReader::Double(std::string_view key, double defaultValue)
{
    const Json* found = FindNumber(key, false);
    return found ? found->AsDouble() : defaultValue;
}

double JsonReader::RequireDouble(std::string_view key)
{
    const Json* found = FindNumber(key, true);
    return found ? found->AsDouble() : 0.0;
}

int JsonReader::Int(std::string_view key, int defaultValue)
{
    const Json* found = FindNumber(key, false);
    std::int64_t result = defaultValue;
    if (found)
        ReadInt64(*found, key, INT_MIN, INT_MAX, result);
    return static_cast<int>(result);
}

int JsonReader::RequireInt(std::string_view key)
{
    const Json* found = FindNumber(key, true);
    std::int64_t result = 0;
    if (found)
        ReadInt64(*found, key, INT_MIN, INT_MAX, result);
    return static_cast<int>(result);
}

std::int64_t JsonReader::Int64(std::string_view key, std::int64_t defaultValue)
{
    const Json* found = FindNumber(key, false);
    std::int64_t result = defaultValue;
    if (found)
        ReadInt64(*found, key, INT64_MIN, INT64_MAX, result);
    return result;
}

std::int64_t JsonReader::RequireInt64(std::string_view key)
{
    const Json* found = FindNumber(key, true);
    std::int64_t result = 0;
    if (found)
        ReadInt64(*found, key, INT64_MIN, INT64_MAX, result);
    return result;
}

bool JsonReader::Bool(std::string_view key, bool defaultValue)
{
    const Json* found = FindTyped(key, JsonType::BOOLEAN, false);
    return found ? found->AsBool() : defaultValue;
}

bool JsonReader::RequireBool(std::string_view key)
{
    const Json* found = FindTyped(key, JsonType::BOOLEAN, true);
    return found ? found->AsBool() : false;
}

std::string JsonReader::String(std::string_view key, std::string_view defaultValue)
{
    const Json* found = FindTyped(key, JsonType::STRING, false);
    return found ? found->AsString() : std::string(defaultValue);
}

std::string JsonReader::RequireString(std::string_view key)
{
    const Json* found = FindTyped(key, JsonType::STRING, true);
    return found ? found->AsString() : std::string();
}

bool JsonReader::ReadVector(std::string_view key, bool isRequired, int count, float* out)
{
    const Json* found = FindTyped(key, JsonType::ARRAY, isRequired);
    if (!found)
        return false;
    if (found->Size() != static_cast<std::size_t>(count))
    {
        AddErrorAtValue(found, key,
                        fmt::format("expected an array of {} numbers {}, got {} elements", count,
                                    count == 2 ? "[x, y]" : "[x, y, z]", found->Size()));
        return false;
    }
    bool isOk = true;
    for (int i = 0; i < count; ++i)
    {
        const Json& element = (*found)[static_cast<std::size_t>(i)];
        if (!element.IsNumber())
        {
            AddErrorAtValue(&element, fmt::format("{}[{}]", key, i),
                            fmt::format("expected a number, got {}", WithArticle(element)));
            isOk = false;
            continue;
        }
        out[i] = element.AsFloat();
    }
    return isOk;
}

engine::Vec2 JsonReader::Vec2(std::string_view key, engine::Vec2 defaultValue)
{
    float v[2];
    return ReadVector(key, false, 2, v) ? engine::Vec2(v[0], v[1]) : defaultValue;
}

engine::Vec2 JsonReader::RequireVec2(std::string_view key)
{
    float v[2];
    return ReadVector(key, true, 2, v) ? engine::Vec2(v[0], v[1]) : engine::Vec2();
}

engine::Vec3 JsonReader::Vec3(std::string_view key, engine::Vec3 defaultValue)
{
    float v[3];
    return ReadVector(key, false, 3, v) ? engine::Vec3(v[0], v[1], v[2]) : defaultValue;
}

engine::Vec3 JsonReader::RequireVec3(std::string_view key)
{
    float v[3];
    return ReadVector(key, true, 3, v) ? engine::Vec3(v[0], v[1], v[2]) : engine::Vec3();
}

void JsonReader::ReportUnknownName(std::string_view key, std::span<const std::string_view> names,
                                   bool isError)
{
    const Json* found = value->Find(key);
    std::string allowed;
    for (std::string_view name : names)
    {
        if (!allowed.empty())
            allowed += ", ";
        allowed += name;
    }
    if (isError)
        AddErrorAtValue(found, key,
                        fmt::format("unknown value '{}' (allowed: {})", found->AsString(), allowed));
    else
        AddWarningAtValue(found, key,
                          fmt::format("unknown value '{}' read as '{}' (allowed: {})", found->AsString(),
                                      names.front(), allowed));
}

// ---------------------------------------------------------------------------------------------------------
// nested values

std::vector<JsonReader> JsonReader::Array(std::string_view key)
{
    std::vector<JsonReader> children;
    const Json* found = FindTyped(key, JsonType::ARRAY, false);
    if (!found)
        return children;
    children.reserve(found->Size());
    for (std::size_t i = 0; i < found->Size(); ++i)
        children.push_back(
            JsonReader(state, &(*found)[i], &(*found)[i], FieldPath(fmt::format("{}[{}]", key, i))));
    return children;
}

std::vector<JsonReader> JsonReader::RequireArray(std::string_view key)
{
    if (!Has(key))
    {
        FindTyped(key, JsonType::ARRAY, true);
        return {};
    }
    return Array(key);
}

std::vector<float> JsonReader::FloatArray(std::string_view key)
{
    std::vector<float> result;
    const Json* found = FindTyped(key, JsonType::ARRAY, false);
    if (!found)
        return result;
    for (std::size_t i = 0; i < found->Size(); ++i)
    {
        const Json& element = (*found)[i];
        if (element.IsNumber())
            result.push_back(element.AsFloat());
        else
            AddErrorAtValue(&element, fmt::format("{}[{}]", key, i),
                            fmt::format("expected a number, got {}", WithArticle(element)));
    }
    return result;
}

std::vector<int> JsonReader::IntArray(std::string_view key)
{
    std::vector<int> result;
    const Json* found = FindTyped(key, JsonType::ARRAY, false);
    if (!found)
        return result;
    for (std::size_t i = 0; i < found->Size(); ++i)
    {
        const Json& element = (*found)[i];
        const std::string elementKey = fmt::format("{}[{}]", key, i);
        std::int64_t v = 0;
        if (!element.IsNumber())
            AddErrorAtValue(&element, elementKey,
                            fmt::format("expected an integer, got {}", WithArticle(element)));
        else if (ReadInt64(element, elementKey, INT_MIN, INT_MAX, v))
            result.push_back(static_cast<int>(v));
    }
    return result;
}

std::vector<std::string> JsonReader::StringArray(std::string_view key)
{
    std::vector<std::string> result;
    const Json* found = FindTyped(key, JsonType::ARRAY, false);
    if (!found)
        return result;
    for (std::size_t i = 0; i < found->Size(); ++i)
    {
        const Json& element = (*found)[i];
        if (element.IsString())
            result.push_back(element.AsString());
        else
            AddErrorAtValue(&element, fmt::format("{}[{}]", key, i),
                            fmt::format("expected a string, got {}", WithArticle(element)));
    }
    return result;
}

JsonReader JsonReader::Object(std::string_view key)
{
    const Json* found = FindTyped(key, JsonType::OBJECT, false);
    return JsonReader(state, found ? found : &state->emptyObject, found ? found : anchor, FieldPath(key));
}

JsonReader JsonReader::RequireObject(std::string_view key)
{
    const Json* found = FindTyped(key, JsonType::OBJECT, true);
    return JsonReader(state, found ? found : &state->emptyObject, found ? found : anchor, FieldPath(key));
}

// ---------------------------------------------------------------------------------------------------------
// messages

void JsonReader::AddErrorAtValue(const Json* at, std::string_view key, std::string_view message)
{
    const Json* where = (at && at->GetLine() > 0) ? at : anchor;
    state->errors.push_back(
        FormatMessage(state->fileName, where->GetLine(), where->GetColumn(), FieldPath(key), message));
}

void JsonReader::AddWarningAtValue(const Json* at, std::string_view key, std::string_view message)
{
    const Json* where = (at && at->GetLine() > 0) ? at : anchor;
    state->warnings.push_back(
        FormatMessage(state->fileName, where->GetLine(), where->GetColumn(), FieldPath(key), message));
}

void JsonReader::AddError(std::string_view message)
{
    AddErrorAtValue(value, "", message);
}

void JsonReader::AddError(std::string_view key, std::string_view message)
{
    AddErrorAtValue(value->Find(key), key, message);
}

namespace
{

void CollectUnknownKeys(const Json& node, const std::string& path,
                        const std::map<const Json*, std::vector<bool>>& readMarks,
                        const std::string& fileName, std::vector<std::string>& warnings)
{
    if (node.IsArray())
    {
        for (std::size_t i = 0; i < node.Size(); ++i)
            CollectUnknownKeys(node[i], fmt::format("{}[{}]", path, i), readMarks, fileName, warnings);
        return;
    }
    if (!node.IsObject())
        return;
    const auto marks = readMarks.find(&node);
    if (marks == readMarks.end())
        return;
    const std::vector<JsonMember>& members = node.Members();
    for (std::size_t i = 0; i < members.size(); ++i)
    {
        const std::string childPath =
            path.empty() ? members[i].key : fmt::format("{}.{}", path, members[i].key);
        if (!marks->second[i])
            warnings.push_back(FormatMessage(fileName, members[i].keyLine, members[i].keyColumn, childPath,
                                             "unknown key, ignored"));
        else
            CollectUnknownKeys(members[i].value, childPath, readMarks, fileName, warnings);
    }
}

} // namespace

void JsonReader::WarnUnknownKeys()
{
    if (state->hasWarnedUnknownKeys)
        return;
    state->hasWarnedUnknownKeys = true;
    CollectUnknownKeys(*state->root, "", state->readMarks, state->fileName, state->warnings);
}

bool JsonReader::HasErrors() const
{
    return !state->errors.empty();
}
const std::vector<std::string>& JsonReader::GetErrors() const
{
    return state->errors;
}
const std::vector<std::string>& JsonReader::GetWarnings() const
{
    return state->warnings;
}

void JsonReader::LogMessages() const
{
    for (const std::string& warning : state->warnings)
        LogWarning(warning);
    for (const std::string& error : state->errors)
        LogError(error);
}

} // namespace engine
