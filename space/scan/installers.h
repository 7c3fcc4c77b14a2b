#pragma once
// The one command that installs what a tool requirement wants, chosen from
// the version managers and installers found on the PATH. A value taken from
// the project's files (a rust toolchain, a wanted version) reaches a command
// only when it is a plain word, so a project cannot add options or commands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/tool.h"

namespace scan {

struct InstallCommand {
    std::vector<std::string> args;  // the program's bare name first; run as they are, never through a shell
    std::string via;                // who installs: "fnm", "Volta", "winget", ...
    std::string line() const;       // the arguments joined by spaces, as the card shows it
    friend bool operator==(const InstallCommand&, const InstallCommand&) = default;
};

// Letters, digits, ".", "_" and "-", not starting with "-".
bool usable_in_command(std::string_view value);

InstallCommand winget_command(std::string_view package_id);

// The first line of the tool's choices that the installers allow; nothing
// when none does, and nothing when that line would carry a value from the
// project that `usable_in_command` refuses.
std::optional<InstallCommand> install_command(const ToolRequirement& requirement,
                                              const std::vector<std::string>& installers);

// The line that installs the tool with the system's own package manager
// (apt-get, dnf, pacman or Homebrew, the first the installers hold), for the
// user to run: these need a password or a terminal of their own, so the
// program only names them. Nothing when none is there or it has no package.
std::optional<std::string> system_install_line(Tool tool, const std::vector<std::string>& installers);

// Whether the choice that applies was dropped for such a value.
bool install_value_refused(const ToolRequirement& requirement, const std::vector<std::string>& installers);

}  // namespace scan
