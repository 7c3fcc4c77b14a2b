#pragma once
// The commands of a project's processes.json that the user said yes to. A
// cloned project may ship that file, so its commands run only once the user
// has seen them whole and agreed; the yes is kept in the settings folder
// (never in the project, which could otherwise say yes for itself), one per
// project folder and command text.

#include <expected>
#include <string>
#include <string_view>

namespace services {

// <settings>/file-commands.json
std::string approvals_file_path(std::string_view settings_dir);

bool command_approved(std::string_view settings_dir, std::string_view project, std::string_view command);
std::expected<void, std::string> approve_command(std::string_view settings_dir, std::string_view project,
                                                 std::string_view command);

}  // namespace services
