#pragma once
// The port a service is told to use before it runs: PORT in its
// environment, else in the .env of its folder, else in the project's .env
// (the order in which a dotenv loader lets them win).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// `from_environment` is PORT of the environment the service inherits, when
// set. A value that is not a port (1 to 65535, digits only) is passed over.
std::optional<std::uint16_t> configured_port(const std::optional<std::string>& from_environment,
                                             std::string_view folder, std::string_view project);

}  // namespace services
