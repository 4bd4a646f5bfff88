#pragma once

#include <span>
#include <string_view>

namespace engine
{

/// One row of an enumeration's name table: a value and the name it is stored under in JSON.
/// Tables list every value once, first value first: "reads as the first value" means row 0.
template <class E> struct EnumName
{
    E value;
    std::string_view name;
};

/// The name of `value` in `table`, or empty when the table lacks it.
template <class E> constexpr std::string_view NameOfEnum(std::span<const EnumName<E>> table, E value)
{
    for (const EnumName<E>& row : table)
        if (row.value == value)
            return row.name;
    return {};
}

/// The value called `name` in `table`; false when no row has that name (value untouched).
template <class E>
constexpr bool EnumFromName(std::span<const EnumName<E>> table, std::string_view name, E& value)
{
    for (const EnumName<E>& row : table)
        if (row.name == name)
        {
            value = row.value;
            return true;
        }
    return false;
}

/// How a reader treats a stored name that the table does not know.
enum class UnknownEnumName
{
    IS_ERROR,       // authored data: a typo must be fixed
    READS_AS_FIRST, // persisted records: an old or damaged name falls back to the first value, with a warning
};

} // namespace engine
