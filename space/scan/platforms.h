#pragma once
// The platform choices and set-up answer a project keeps in
// <project>/.tessaloo/project.json: read with the scan state, and the
// platform choice written back without touching the file's other members.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"

namespace scan {

struct ProjectSettings {
    // The whole project's choice first (empty `dir`), then each app's.
    std::vector<PlatformChoice> platforms;
    bool setup_skipped = false;
};

std::string project_settings_path(std::string_view project_folder);

// Never fails: a missing, unreadable or malformed file gives no choices.
ProjectSettings read_project_settings(std::string_view project_folder);
ProjectSettings project_settings_from_text(std::string_view text);

// The choices with `choice` recorded: it replaces the platform of the first
// choice for the same folder, else it is added at the end.
std::vector<PlatformChoice> with_platform_choice(std::vector<PlatformChoice> choices, const PlatformChoice& choice);

// Sets "platform" (the first whole-project choice, else null) and
// "platforms" (the app choices) and keeps every other member in place. A
// file that exists but cannot be read, or does not hold a JSON object, is
// left as it is and the error says so; only a missing file starts empty.
std::expected<void, std::string> save_platforms(std::string_view project_folder,
                                                const std::vector<PlatformChoice>& platforms);

}  // namespace scan
