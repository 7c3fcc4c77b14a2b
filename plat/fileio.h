#pragma once
// The file-system calls behind reads and atomic saves that the standard
// library does not offer: a read that never waits on a pipe or a device, a
// new file made without following any link at its name, flushing a file and
// its folder to the disk, and telling links (and, on Windows, junctions)
// apart from real folders and reading where they lead.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Why a read gave no bytes.
enum class ReadRefusal {
    missing,      // nothing of that name
    folder,       // a folder
    not_regular,  // a pipe, a device, a socket: nothing a file read may wait on
    too_large,    // more than the reader's limit
    failed,       // the system refused it (the message says why)
};

struct ReadFailure {
    ReadRefusal why = ReadRefusal::failed;
    std::string message;  // the system's text, for `failed`
};

// The bytes of the regular file at `path` (links followed), never more than
// `max_bytes`. What is not a regular file is refused without waiting on it:
// the open itself never blocks (a pipe with no writer, say).
std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

// Creates `path`, which must not exist yet (a link at that name counts as
// existing and is never followed), writes `bytes`, gives it `mode` (the
// permission bits, where the system has them; the umask does not apply; with
// no mode the file gets the system's usual permissions for a new file) and
// flushes it to the disk. On failure a file this call made is removed again.
std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes,
                                                std::optional<std::filesystem::perms> mode);

// Flushes the folder's entries (a rename just made in it) to the disk, where
// the system can; otherwise a no-op.
void sync_folder(const std::filesystem::path& folder);

// Whether `path` itself is a symbolic link or a junction (never followed).
bool is_link(const std::filesystem::path& path);

// The target stored in the link at `path` (a symbolic link, or on Windows a
// junction), as written in it: a relative one is relative to the link's
// folder. Nothing when `path` is no link or does not exist; an error when
// the system cannot tell (a folder on the way that may not be searched).
std::expected<std::optional<std::filesystem::path>, std::string> read_link(const std::filesystem::path& path);

// Whether names that differ only in letter case name the same file here
// (Windows), so that paths are compared that way.
bool file_names_fold_case();

// Makes one folder, readable only by its owner where the system has modes.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& path);

// Takes every other user's access away from the file at `path` (a link is
// followed) when other users may read it, before a secret is written into
// it. True when its access was narrowed, false when it was private already.
// On Linux the group's and others' permission bits are cleared. On Windows
// a file's access is what its folder's inherited ACL gives, which a
// program's write does not widen: nothing is changed there (false).
std::expected<bool, std::string> make_file_private(const std::filesystem::path& path);

}  // namespace plat
