/*
 * Translates between package manager names and lock files through two constant tables, and tests
 * folders for entries. Both public lookups of a folder end in the same private check, which asks
 * the file system about a path and opens nothing.
 */
#include "space/scan/managers.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/path.h"

namespace scan {

namespace fs = std::filesystem;

std::string_view lock_file_for(std::string_view manager) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> files{{
        {"uv", "uv.lock"},
        {"bun", "bun.lock"},
        {"npm", "package-lock.json"},
        {"pnpm", "pnpm-lock.yaml"},
        {"yarn", "yarn.lock"},
        {"Poetry", "poetry.lock"},
        {"Pipenv", "Pipfile"},
    }};
    for (const auto& [name, file] : files)
        if (name == manager) return file;
    return "requirements.txt";
}

namespace {

// An entry counts when its own attributes can be read: a link that leads
// nowhere is still there, a folder of that name too.
bool entry_exists(const fs::path& path) {
    std::error_code ec;
    // symlink_status describes the link itself and not its target. The error-code form does not
    // throw for a failed lookup, which here reads as "not there".
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::status_known(status) && status.type() != fs::file_type::not_found;
}

}  // namespace

bool entry_exists(std::string_view folder, std::string_view file_name) {
    return entry_exists(core::path_from_utf8(folder) / core::path_from_utf8(file_name));
}

std::optional<std::string> manager_from_lock_files(std::string_view folder) {
    // The order decides between several lock files: a folder with both yarn.lock and
    // package-lock.json gives "yarn". Both of bun's file names lead to "bun".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> locks{{
        {"pnpm-lock.yaml", "pnpm"},
        {"yarn.lock", "yarn"},
        {"bun.lockb", "bun"},
        {"bun.lock", "bun"},
        {"package-lock.json", "npm"},
    }};
    fs::path base = core::path_from_utf8(folder);
    for (const auto& [file, manager] : locks)
        if (entry_exists(base / core::path_from_utf8(file))) return std::string(manager);
    return std::nullopt;
}

}  // namespace scan
