/*
 * Picks the first usable port from three text sources, with as_port as the single gate: a source
 * whose text fails it does not end the search but lets the next one speak.
 */
#include "space/services/envport.h"

#include <charconv>

#include "core/text.h"
#include "space/pg/url.h"

namespace services {

namespace {

std::optional<std::uint16_t> as_port(std::string_view value) {
    value = core::trim(value);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end check turns away trailing text: "3000" gives 3000, while "3000x" parses 3000 but
    // stops early.
    if (error != std::errc{} || end != value.data() + value.size() || number == 0 || number > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}

}  // namespace

std::optional<std::uint16_t> configured_port(const std::optional<std::string>& from_environment,
                                             std::string_view folder, std::string_view project) {
    if (from_environment)
        if (auto port = as_port(*from_environment)) return port;
    for (std::string_view root : {folder, project})
        if (auto value = pg::env_value(root, "PORT"))
            if (auto port = as_port(*value)) return port;
    return std::nullopt;
}

}  // namespace services
