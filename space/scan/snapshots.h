#pragma once
// Change snapshots of a project folder: each listed file's size and
// modification time, so that two snapshots tell which files were added,
// modified or deleted in between. Agents that work in the project folder
// itself keep numbered snapshots in .tessaloo/in-place/.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

struct FileStamp {
    std::uint64_t size = 0;
    unsigned __int128 modified_ns = 0;  // since 1970-01-01 UTC; 0 before it
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Relative path ("/" between names) to its stamp, in byte order of the paths.
using FileSnapshot = std::map<std::string, FileStamp>;

// The project's file list (git's, else a walk) with the stamp of each file;
// files under .tessaloo/, folders, links and paths the system cannot answer
// for are left out.
FileSnapshot snapshot_files(std::string_view project);

// "A", "M" or "D", a tab and the path, for each file added, modified (another
// size or time) or deleted between the two, in byte order of the paths.
std::vector<std::string> diff_snapshots(const FileSnapshot& earlier, const FileSnapshot& later);

// <project>/.tessaloo/in-place/<number>.
std::string in_place_snapshot_path(std::string_view project, std::uint64_t number);

}  // namespace scan
