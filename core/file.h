#pragma once
// Whole-file reads and atomic writes: every file the program saves is written
// beside its target under a new temporary name and then renamed over it, so a
// reader never sees half a file and a failed save leaves the old one intact.
// Saves never write through a link planted where the program expects its own
// files: the temporary file is made new (a link at its name is refused, never
// followed) and a project's `.tessaloo` folder, or a folder in it, that is a
// link is refused.

#include <cstddef>
#include <expected>
#include <limits>
#include <string>
#include <string_view>

namespace core {


struct FileError {
    bool missing = false;    // the file does not exist (as opposed to unreadable)
    bool too_large = false;  // it holds more than the reader's limit, and was not read
    std::string message;     // the system's error text, or the limit in plain words
    bool outside_project = false;  // a link leads it outside its project, and it was not read
    bool not_regular = false;      // a pipe, a device or a socket, which was not read
};

// The refusal's words for what is not a regular file, after the file's name.
inline constexpr std::string_view kNotRegularFile = "it is a pipe, a device or a socket, not a regular file";

// The whole file as bytes. A file larger than `max_bytes` is not read (nor
// is more than that read of one that grows meanwhile), and neither is one
// that is not a regular file: the read never waits on a pipe or a device.
std::expected<std::string, FileError> read_file(std::string_view path,
                                                std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// "it is larger than 1 MiB", for a limit in bytes.
std::string too_large_text(std::size_t max_bytes);
// "1 MiB" (or "1000 bytes" when not whole MiB), for a limit in bytes.
std::string byte_limit_text(std::size_t max_bytes);

// Creates the missing parent folders (readable by the owner only), writes
// `bytes` to a new file beside `path`, flushes it, renames it over `path`
// and flushes the folder. A new file is readable by the owner only; a file
// that is replaced keeps its mode. A link at `path` itself is replaced by the
// file, never written through. The error is a plain-words message. Once
// saved, the temporaries that earlier saves of `path` left when they were
// killed before their rename (only those of its own name, and only once
// too old to be a save still under way) are removed.
std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes);

// Who may read a file, and the folders for it, that a save makes new.
enum class NewFileAccess {
    owner_only,  // the program's own records
    usual,       // the user's own work (a new project's sources): the system's usual permissions
    // A secret kept in a folder others share (a project's .env): readable by
    // the owner only, and its temporary is a file of the target's own name
    // in a private folder of its own beside it ("<name>.tmp-<hex>/<name>"),
    // so that a save killed before its rename leaves nothing that the ignore
    // rule keeping the file out of a repository (".env", "*.env", ".env*")
    // does not keep out too, and nothing another user can read. Such
    // leftovers, and temporaries of the usual kind, are removed at the next
    // save whatever their age: a save of a secret never runs two at once.
    secret,
};

// The same, with the access of what the save makes new chosen.
std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes,
                                                   NewFileAccess access);

// The same for a file of the settings folder: a link at `path` is written
// through when it leads to a file inside `settings_dir` (a user who keeps the
// file elsewhere in that folder keeps the link), and refused otherwise.
std::expected<void, std::string> write_settings_file(std::string_view settings_dir, std::string_view path,
                                                     std::string_view bytes);

}  // namespace core
