#include "space/agents/settingsfiles.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/path.h"
#include "core/utf8.h"
#include "plat/listing.h"
#include "plat/paths.h"

namespace agents {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kConfigPrefix = ".claud";

std::optional<std::string> set_variable(std::string_view name) {
    auto value = plat::env(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// One spelling of each folder, so that "x/" and "x" count once.
fs::path folder_path(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
    return normal;
}

}  // namespace

std::vector<std::string> agent_settings_files() {
    std::vector<fs::path> folders;
    std::optional<std::string> home = set_variable("USERPROFILE");
    if (!home) home = set_variable("HOME");
    if (home) {
        for (const plat::FolderEntry& entry : plat::list_folder(*home).value_or(std::vector<plat::FolderEntry>{})) {
            const std::string name = core::valid_utf8(entry.name);
            if (!name.starts_with(kConfigPrefix)) continue;
            const fs::path folder = core::path_from_utf8(*home) / core::path_from_utf8(entry.name);
            std::error_code error;
            if (fs::is_directory(folder / "projects", error)) folders.push_back(folder_path(folder));
        }
    }
    if (auto config = set_variable("CLAUDE_CONFIG_DIR")) folders.push_back(folder_path(core::path_from_utf8(*config)));
    std::ranges::sort(folders);
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::string> files;
    for (const fs::path& folder : folders) files.push_back(core::path_to_utf8(folder / "settings.json"));
    return files;
}

}  // namespace agents
