/*
 * Lists a project's files, asking git first and walking the folder when git gives no answer.
 * project_files makes that choice, then drops the paths under .tessaloo/ and cuts the list to its
 * limit. git_file_list looks for a .git entry and checks the work tree before it asks for the
 * listing. Both walks pass over links and share one list of folder names to skip.
 */
#include "space/scan/files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "plat/listing.h"
#include "space/git/run.h"
#include "space/git/toplevel.h"

namespace scan {

namespace fs = std::filesystem;

namespace {

// Compared after lower-casing.
constexpr std::string_view kSkippedFolders[] = {
    "out",    ".vs",    ".git",  "dist",     "venv",      "build",       ".next",       ".nuxt",  ".venv",
    ".idea",  "target", ".cache", "vendor",  ".turbo",    "coverage",    ".tessaloo",   "__pycache__", "node_modules"};

// `name` is one folder's name, not a path. The list must stay in lower case, since only the name
// is lowered: "Node_Modules" matches, but an entry with a capital never would.
bool skipped_folder(std::string_view name) {
    const std::string lower = core::ascii_lower(name);
    return std::find(std::begin(kSkippedFolders), std::end(kSkippedFolders), lower) != std::end(kSkippedFolders);
}

bool inside_repository(const fs::path& folder) {
    std::error_code ec;
    fs::path at = fs::absolute(folder, ec);
    if (ec) return false;
    for (;;) {
        // A .git file counts as well as a folder, since linked work trees and submodules have one.
        if (fs::exists(at / ".git", ec)) return true;
        fs::path parent = at.parent_path();
        // The parent of a file system's root is the root itself, which ends the climb.
        if (parent == at || parent.empty()) return false;
        at = parent;
    }
}

// `relative` is the folder's path below the walk's root, "" or ending in "/".
void walk_sized(const std::string& full, std::string& relative, std::vector<SizedFile>& files) {
    auto entries = plat::list_folder_sized(full);
    if (!entries) return;
    for (plat::FolderEntry& entry : *entries) {
        if (entry.is_link || !entry.name_valid) continue;
        if (entry.is_folder) {
            if (skipped_folder(entry.name)) continue;
            const std::size_t kept = relative.size();
            relative += entry.name;
            relative += '/';
            walk_sized(full + "/" + entry.name, relative, files);
            // One string serves the whole walk, so it is cut back for the next entry: "src/" grows
            // to "src/scan/" and returns to its 4 characters.
            relative.resize(kept);
            continue;
        }
        files.push_back({relative + entry.name, entry.size});
    }
}

}  // namespace

std::optional<std::vector<std::string>> git_file_list(std::string_view folder) {
    if (!inside_repository(core::path_from_utf8(folder))) return std::nullopt;
    // A work tree set elsewhere (core.worktree) is not listed: the walk of
    // the folder itself stands in for it.
    if (!git::checked_work_tree(folder)) return std::nullopt;
    // With -z each name ends in a NUL and is not quoted, so spaces and non-ASCII letters arrive as
    // they are. --cached also names tracked files deleted from the disk, so a listed path need not
    // exist.
    auto listed =
        git::run_git(git::GitKind::Read, folder, {"ls-files", "-z", "--cached", "--others", "--exclude-standard"});
    if (!listed) return std::nullopt;
    std::vector<std::string> files;
    std::size_t from = 0;
    while (from < listed->size()) {
        std::size_t end = listed->find('\0', from);
        if (end == std::string::npos) end = listed->size();
        std::string path = listed->substr(from, end - from);
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!path.empty()) files.push_back(std::move(path));
        from = end + 1;
    }
    // A folder its repository ignores lists nothing there: git's rules do not
    // describe it, and the walk gives its files.
    if (files.empty() && git::run_git(git::GitKind::Read, folder, {"check-ignore", "-q", "."})) return std::nullopt;
    // An empty list that gets here still counts as an answer: project_files takes it and does not
    // walk.
    return files;
}

void walk_all_files(std::string_view project, std::string_view folder, std::vector<std::string>& files) {
    auto entries = plat::list_folder(folder);
    if (!entries) return;
    const fs::path root = core::path_from_utf8(project);
    for (const plat::FolderEntry& entry : *entries) {
        if (entry.is_link || !entry.name_valid) continue;
        const fs::path path = core::path_from_utf8(folder) / core::path_from_utf8(entry.name);
        if (entry.is_folder) {
            if (!skipped_folder(entry.name)) walk_all_files(project, core::path_to_utf8(path), files);
            continue;
        }
        // lexically_relative compares only the written paths, so `folder` must begin with
        // `project` spelled the same way. The recursion keeps that by passing `project` on
        // unchanged.
        std::string relative = core::path_to_utf8(path.lexically_relative(root));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        files.push_back(std::move(relative));
    }
}

void walk_sized_files(std::string_view folder, std::vector<SizedFile>& files) {
    std::string relative;
    walk_sized(std::string(folder), relative, files);
}

std::vector<std::string> project_files(std::string_view project) {
    std::vector<std::string> files;
    if (auto listed = git_file_list(project))
        files = std::move(*listed);
    else
        walk_all_files(project, project, files);
    // Done before the cut, so these paths do not use up places in the limit.
    std::erase_if(files, [](const std::string& path) { return path.starts_with(".tessaloo/"); });
    if (files.size() > kMaxListedFiles) files.resize(kMaxListedFiles);
    return files;
}

}  // namespace scan
