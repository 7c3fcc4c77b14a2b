#pragma once
// Paths are UTF-8 text everywhere in the program; these convert at the edge
// where the standard library wants a std::filesystem::path.

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

std::filesystem::path path_from_utf8(std::string_view text);
// The same, except that where the system's paths are bytes (Linux) a path
// that is not valid UTF-8 keeps its bytes as they are and so names the very
// file a listing gave; UTF-16 paths (Windows) get U+FFFD for them as above.
std::filesystem::path path_from_bytes(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// Whether the UTF-8 path names an existing folder; an empty path does not.
bool is_folder(std::string_view path);

}  // namespace core
