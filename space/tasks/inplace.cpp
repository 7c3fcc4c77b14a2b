/*
 * Records the state of a project folder before a task works in it, later lists the paths that
 * differ, and works out which paths a job may change. A repository leaves its snapshot to the git
 * functions; another folder gets a table of path, size and hash, which is compared with a fresh
 * walk. Both kinds are keyed by the task's number, and the snapshot has to be taken before the
 * work starts, or there is nothing to compare with. The scope functions judge paths by their text
 * alone.
 */
#include "space/tasks/inplace.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/classify.h"
#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "space/git/branches.h"
#include "space/git/merge.h"
#include "space/scan/files.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace fs = std::filesystem;

namespace {

using FileStates = std::map<std::string, std::string>;  // path -> "size\thash"

// A file larger than this is told apart by its size and time of change, not
// read to be hashed.
constexpr std::size_t kMaxHashedFileBytes = 64 * 1024 * 1024;

fs::path snapshot_file(std::string_view project, std::uint32_t num) {
    return core::path_from_utf8(project) / ".tessaloo" / "in-place" / (std::to_string(num) + ".tsv");
}

bool in_repository(std::string_view project) { return core::git_branch(std::string(project)).has_value(); }

std::string content_hash(const std::string& bytes) {
    // Each byte is XORed in before the multiply, which wraps modulo 2^64. The result is stored in
    // snapshots, so a changed formula would make every hashed file in an existing table look
    // modified.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
    // Sixteen hex digits and the closing zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Every file the project walk lists (it leaves out the program's own folder,
// Git's, and the folders that tools and package installs fill), each told
// by its size and a hash of its bytes.
FileStates snapshot_files(std::string_view project) {
    FileStates states;
    std::vector<std::string> files;
    scan::walk_all_files(project, project, files);
    const fs::path root = core::path_from_utf8(project);
    for (std::string& path : files) {
        // Keeps the snapshot tables, which lie in this folder themselves, from being reported as
        // files the task added.
        if (path.starts_with(".tessaloo/")) continue;
        const fs::path full = root / core::path_from_utf8(path);
        std::error_code ec;
        // symlink_status looks at the link and not at its target, so symbolic links are left out,
        // as are other entries that are not regular files.
        if (!fs::is_regular_file(fs::symlink_status(full, ec))) continue;
        auto bytes = core::read_file(core::path_to_utf8(full), kMaxHashedFileBytes);
        if (!bytes && bytes.error().too_large) {
            const auto changed = fs::last_write_time(full, ec).time_since_epoch().count();
            // The word "changed" keeps this form apart from a hash. A file that grows past the
            // limit between two snapshots therefore always differs.
            states[path] = std::to_string(fs::file_size(full, ec)) + "\tchanged " + std::to_string(changed);
            continue;
        }
        // A file that cannot be read still gets an entry; leaving it out would make it look
        // removed.
        states[std::move(path)] = bytes ? std::to_string(bytes->size()) + "\t" + content_hash(*bytes) : "unreadable";
    }
    return states;
}

std::string states_text(const FileStates& states) {
    std::string text;
    for (const auto& [path, state] : states) text += path + "\t" + state + "\n";
    return text;
}

// nullopt means there is no readable table, while an empty map is a valid snapshot of a folder
// without files, against which every present file counts as added.
std::optional<FileStates> read_states(std::string_view project, const fs::path& file) {
    auto text = core::read_project_file(project, core::path_to_utf8(file));
    if (!text) return std::nullopt;
    FileStates states;
    std::size_t from = 0;
    while (from < text->size()) {
        std::size_t end = text->find('\n', from);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(from, end - from);
        from = end + 1;
        // Splits at the first tab only, since the state holds one itself: "a.txt\t5\t<hash>" gives
        // the key "a.txt" and the state "5\t<hash>".
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        states[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return states;
}

}  // namespace

std::expected<void, std::string> take_in_place_snapshot(std::string_view project, std::uint32_t num) {
    if (in_repository(project)) {
        auto saved = git::save_in_place_snapshot(project, num);
        if (!saved) return std::unexpected(saved.error());
        return {};
    }
    const fs::path file = snapshot_file(project, num);
    std::error_code ec;
    // The first snapshot wins: taking it again after work has begun would hide the changes made so
    // far.
    if (fs::exists(file, ec)) return {};
    const std::string path = core::path_to_utf8(file);
    if (auto written = core::write_file_atomic(path, states_text(snapshot_files(project))); !written)
        return std::unexpected(path + ": " + written.error());
    return {};
}

std::vector<std::string> in_place_changes(std::string_view project, std::uint32_t num) {
    std::vector<std::string> changed;
    if (in_repository(project)) {
        auto lines = git::changes_since_snapshot(project, num);
        // A failed call or an empty optional falls through to the table, which may exist from a
        // time when the folder was no repository.
        if (lines && *lines) {
            for (const std::string& line : **lines) changed.push_back(git::name_status_path(line));
            return changed;
        }
    }
    auto before = read_states(project, snapshot_file(project, num));
    if (!before) return changed;
    const FileStates now = snapshot_files(project);
    for (const auto& [path, state] : now) {
        auto was = before->find(path);
        if (was == before->end() || was->second != state) changed.push_back(path);
    }
    // The first pass finds added and changed paths, this one the removed ones. No path can be in
    // both, so the list has no duplicates; it is sorted because removed paths were appended last.
    for (const auto& [path, state] : *before)
        if (!now.contains(path)) changed.push_back(path);
    std::sort(changed.begin(), changed.end());
    return changed;
}

void drop_in_place_snapshot(std::string_view project, std::uint32_t num) {
    // Both kinds are removed whatever the folder is now, as it may have become a repository since
    // the snapshot. A missing table is no error.
    git::delete_in_place_snapshot(project, num);
    std::error_code ec;
    fs::remove(snapshot_file(project, num), ec);
}

bool is_contained_relative_path(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive, or an alternate stream
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find_first_of("/\\", from);
        if (end == std::string_view::npos) end = path.size();
        // Only a whole piece counts: "a..b/c" passes, while "src/../lib" is refused even though it
        // would end up inside the folder.
        if (path.substr(from, end - from) == "..") return false;
        from = end + 1;
    }
    return true;
}

std::vector<std::string> contained_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (const std::string& path : paths)
        if (is_contained_relative_path(path)) kept.push_back(path);
    return kept;
}

std::vector<std::string> job_scope(const Task& task, std::optional<std::size_t> job, std::string_view member_scope) {
    // A non-empty touch list decides alone: if none of its entries pass the filter, the result is
    // empty and the member's scope is not used instead. An index past the last subtask falls back
    // to that scope.
    if (job && *job < task.subtasks.size() && !task.subtasks[*job].touch.empty())
        return contained_paths(task.subtasks[*job].touch);
    std::vector<std::string> scope;
    std::size_t from = 0;
    // "src,,../x,docs" splits into "src", "../x" and "docs", the empty piece being dropped; the
    // filter then leaves "src" and "docs".
    while (from <= member_scope.size()) {
        std::size_t comma = member_scope.find(',', from);
        if (comma == std::string_view::npos) comma = member_scope.size();
        if (std::string piece = trim_text(member_scope.substr(from, comma - from)); !piece.empty())
            scope.push_back(std::move(piece));
        from = comma + 1;
    }
    return contained_paths(scope);
}

}  // namespace tasks
