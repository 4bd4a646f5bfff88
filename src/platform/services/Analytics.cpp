/*
 * Turns an analytics event into one line of text, a quoted name followed by a JSON object, and
 * appends it through the shared service log writer.
 */
#include "platform/services/Analytics.h"

#include "platform/services/ServicesInternal.h"

#include <nlohmann/json.hpp>

namespace engine
{

bool Analytics::ReportEvent(std::string_view name, const std::vector<EventParam>& params)
{
    // The ordered variant keeps parameters in the caller's order; a repeated key keeps its first
    // place but takes the last value.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const EventParam& param : params)
        std::visit([&](const auto& value) { fields[param.key] = value; }, param.value);
    const std::string line = services_internal::Quote(name) + " " +
                             fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return services_internal::AppendServiceLine(FILE_NAME, line);
}

} // namespace engine
