#pragma once
// Folder listings that tell links apart: symbolic links, and on Windows
// junctions and other name-surrogate reparse points, which a walk over a
// project tree must never follow.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FolderEntry {
    std::string name;
    bool is_folder = false;  // a folder, or a link to one
    bool is_link = false;    // symbolic link or junction
};

// The entries of `folder` (without "." and ".."), in the order the system
// lists them; nothing when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder);

}  // namespace plat
