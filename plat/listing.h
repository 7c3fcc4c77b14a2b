#pragma once
// Folder listings that tell links apart: symbolic links, and on Windows
// junctions and other name-surrogate reparse points, which a walk over a
// project tree must never follow.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FolderEntry {
    std::string name;        // on Windows a name that is not valid Unicode holds U+FFFD in its place
    bool is_folder = false;  // a folder, or a link to one
    bool is_link = false;    // symbolic link or junction
    bool hidden = false;     // the hidden or system attribute (Windows; never set on Linux)
    bool name_valid = true;  // the name is valid Unicode
    // A file's size in bytes where the listing was asked for sizes
    // (list_folder_sized); 0 for folders and links.
    std::uint64_t size = 0;
};

// The entries of `folder` (without "." and ".."), in the order the system
// lists them; nothing when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder);

// The same listing with each file's size, taken from the listing itself
// (Windows) or asked of the open folder by name (Linux): a walk needs no
// second look-up of each file by its full path.
std::optional<std::vector<FolderEntry>> list_folder_sized(std::string_view folder);

// Hidden: the hidden or system attribute, or a name that starts with ".".
bool is_hidden_entry(const FolderEntry& entry);
// The entry's name, or nothing when it is not valid Unicode.
std::optional<std::string> entry_name(const FolderEntry& entry);

// The same listing, or why the folder cannot be listed, in plain words
// ("permission denied", "it is not a folder").
std::expected<std::vector<FolderEntry>, std::string> read_folder(std::string_view folder);

// The system's logical drives, bit 0 for A: up to bit 25 for Z:; 0 where
// the system has no drive letters.
std::uint32_t logical_drive_mask();

// What the file system says of one entry itself (a link is never followed).
struct EntryFacts {
    std::uint64_t size = 0;
    // Last modification, in nanoseconds since 1970-01-01 UTC; 0 for a time
    // before that.
    unsigned __int128 modified_ns = 0;
    bool is_folder = false;
    bool is_link = false;  // symbolic link or junction
};

// Nothing when the system cannot answer for `path` (it is gone, or a
// folder on the way may not be searched).
std::optional<EntryFacts> entry_facts(std::string_view path);

}  // namespace plat
