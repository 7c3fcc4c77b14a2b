#pragma once
// The files an upgrade changes (its manifest and every lock file that
// governs it), saved under `.tessaloo/deps-history/<id>/` before the upgrade
// runs, and put back by a rollback, which then removes the entry.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deps {

struct HistoryEntry {
    std::string id;  // the save time in milliseconds since the epoch; the folder's name
    std::string eco;
    std::string name;
    std::string from;      // the manifest's requirement before the upgrade
    std::string to;        // the version the upgrade asked for
    std::string manifest;  // relative to the project root, "/" separated
    std::vector<std::string> files;  // the saved files, manifest first
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// Looked for beside the manifest and in every folder above it, in this order.
inline constexpr std::string_view kLockFiles[] = {
    "package-lock.json", "npm-shrinkwrap.json", "pnpm-lock.yaml", "yarn.lock", "bun.lockb",
    "bun.lock",          "Cargo.lock",          "uv.lock",        "poetry.lock", "go.sum",
    "composer.lock",     "Gemfile.lock",        "pubspec.lock",
};

// "a/b/package.json" gives "a/b", "a", "" (the root).
std::vector<std::string> manifest_folders_up(std::string_view manifest);
// Non-empty, not starting with "/" or "\", no ":" or "\", and no empty,
// "." or ".." part: a path that stays inside the project.
bool is_project_relative(std::string_view path);

std::vector<std::string> files_to_save(const std::filesystem::path& project, std::string_view manifest);
std::filesystem::path history_folder(const std::filesystem::path& project);

std::expected<HistoryEntry, std::string> save_history_entry(const std::filesystem::path& project, HistoryEntry entry,
                                                            std::uint64_t time_ms);
// A failure keeps the entry for another try.
std::expected<void, std::string> restore_history_entry(const std::filesystem::path& project, const HistoryEntry& entry);
std::optional<HistoryEntry> read_history_entry(const std::filesystem::path& item);
// Oldest first; damaged entries, and entries naming paths outside the
// project, are left out.
std::vector<HistoryEntry> load_history(const std::filesystem::path& project);

}  // namespace deps
