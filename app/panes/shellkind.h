#pragma once
// Text typed into a pane on the user's behalf (a change of folder, an
// argument for an agent) must suit the shell the pane runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class ShellKind : std::uint8_t { OwnShell = 0, Cmd = 1, PowerShell = 2, PosixShell = 3 };

// `setting` is the configured shell command; nothing means the own shell.
ShellKind shell_kind(const std::optional<std::string>& setting);

// The command that changes the shell's folder, ending in a carriage return.
std::string cd_command(const std::optional<std::string>& setting, std::string_view folder);

// `text` as one argument for the shell, on one line.
std::string shell_quote(const std::optional<std::string>& setting, std::string_view text);

}  // namespace app
