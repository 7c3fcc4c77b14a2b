#pragma once
// Keeping a damaged file aside before the program writes in its place: the
// file goes (moved, or copied from the bytes that were read) to the first
// free "<stem>.broken-N<extension>" beside it, N from 1, never over an
// earlier copy nor through a link planted at that name.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// Past this many copies the file stays where it is.
inline constexpr std::uint32_t kMaxAsideCopies = 10000;

// "tasks.broken-3.json" for ("tasks", ".json", 3).
std::string aside_name(std::string_view stem, std::string_view extension, std::uint32_t n);

// Renames `file` to the first free name; the name it took, or why not.
std::expected<std::string, std::string> move_aside(const std::filesystem::path& file, std::string_view stem,
                                                   std::string_view extension);

// Writes `bytes` (what `file` held when it was read) under the first free
// name beside it, through the atomic writer; `file` itself stays.
std::expected<std::string, std::string> copy_aside(const std::filesystem::path& file, std::string_view stem,
                                                   std::string_view extension, std::string_view bytes);

}  // namespace core
