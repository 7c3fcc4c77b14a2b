#pragma once
// Whole-file reads and atomic writes: every file the program saves is written
// beside its target with ".tmp" appended and then renamed over it, so a
// reader never sees half a file and a failed save leaves the old one intact.

#include <expected>
#include <string>
#include <string_view>

namespace core {

struct FileError {
    bool missing = false;  // the file does not exist (as opposed to unreadable)
    std::string message;   // the system's error text
};

// The whole file as bytes.
std::expected<std::string, FileError> read_file(std::string_view path);

// Creates the parent folders, writes `bytes` to "<path>.tmp" and renames it
// over `path`. The error is the system's text for the step that failed.
std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes);

}  // namespace core
