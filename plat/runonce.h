#pragma once
// A command the system runs once at the user's next sign-in, for a set-up
// that goes on after a restart. Systems without such a list say false.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Stores the command to run at the next sign-in, or (none) removes it; a
// missing one removed is no failure. False when it could not be stored.
bool set_runonce_command(std::optional<std::string_view> command);

// The command stored, if any.
std::optional<std::string> runonce_command();

}  // namespace plat
