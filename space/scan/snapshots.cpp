/*
 * Takes and compares stamps of a project's files. Only size and modification time are read, not
 * contents, so a file rewritten with the same text still counts as modified once its time moves.
 * diff_snapshots relies on the path order that the map type guarantees.
 */
#include "space/scan/snapshots.h"

#include <filesystem>

#include "core/path.h"
#include "plat/listing.h"
#include "space/scan/files.h"

namespace scan {

FileSnapshot snapshot_files(std::string_view project) {
    std::vector<std::string> paths;
    if (auto listed = git_file_list(project))
        paths = std::move(*listed);
    else
        walk_all_files(project, project, paths);
    const std::filesystem::path root = core::path_from_utf8(project);
    FileSnapshot snapshot;
    for (std::string& path : paths) {
        // The snapshot files themselves live there, and must never count as changes.
        if (path.starts_with(".tessaloo/")) continue;
        // A path can be listed and yet be gone from the disk; it then gets no stamp, and a later
        // diff reports it as deleted.
        const auto facts = plat::entry_facts(core::path_to_utf8(root / core::path_from_utf8(path)));
        if (!facts || facts->is_folder || facts->is_link) continue;
        // The path is moved only here, after its last use; emplace keeps the first stamp if a path
        // is listed twice.
        snapshot.emplace(std::move(path), FileStamp{facts->size, facts->modified_ns});
    }
    return snapshot;
}

std::vector<std::string> diff_snapshots(const FileSnapshot& earlier, const FileSnapshot& later) {
    // Both maps are in path order: one merge gives the changes in that order.
    std::vector<std::string> changes;
    auto before = earlier.begin();
    auto after = later.begin();
    while (before != earlier.end() || after != later.end()) {
        // The end tests come before the comparisons because an end iterator must not be read. With
        // a, b earlier and b, c later, this gives D for a, compares the stamps of b, then gives A
        // for c.
        if (after == later.end() || (before != earlier.end() && before->first < after->first)) {
            changes.push_back("D\t" + before->first);
            ++before;
        } else if (before == earlier.end() || after->first < before->first) {
            changes.push_back("A\t" + after->first);
            ++after;
        } else {
            if (!(before->second == after->second)) changes.push_back("M\t" + after->first);
            ++before;
            ++after;
        }
    }
    return changes;
}

// Only builds the path; nothing is created on the disk.
std::string in_place_snapshot_path(std::string_view project, std::uint64_t number) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "in-place" / std::to_string(number));
}

}  // namespace scan
