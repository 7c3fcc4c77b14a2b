#include "plat/runonce.h"

namespace plat {

// Linux keeps no list of commands for the next sign-in; the pack that needs
// one runs on Windows only.
bool set_runonce_command(std::optional<std::string_view> command) { return !command; }

std::optional<std::string> runonce_command() { return std::nullopt; }

}  // namespace plat
