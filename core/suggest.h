#pragma once
// Folder suggestions while the user types a cd command in a terminal pane:
// whether the cursor's line holds such a command, and its argument so far.

#include <optional>
#include <string_view>

namespace core {

// The text after the first "cd " that starts the line or follows white
// space or a prompt character (> $ # %), unchanged; nothing when none does.
std::optional<std::string_view> cd_argument(std::string_view line);

}  // namespace core
