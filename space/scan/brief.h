#pragma once
// The project brief: .tessaloo/brief.md, a short Markdown text that tells a
// coding agent what the project is made of, written from the project scan and
// the file index.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "space/scan/result.h"

namespace scan {

inline constexpr std::size_t brief_route_limit = 40;
inline constexpr std::size_t brief_language_limit = 4;
inline constexpr std::size_t brief_folder_limit = 12;

std::string build_brief(std::string_view project_name, const std::optional<scan::ScanResult>& scan,
                        const scan::FileIndex& index);

struct BriefWriteError {
    std::string path;
    std::string message;
};

// Writes brief.md (atomically) unless it holds exactly `text` already; true
// when it was written. A brief.md that cannot be read is not replaced.
std::expected<bool, BriefWriteError> write_brief(std::string_view project_folder, std::string_view text);

// "The project brief was not written: {path}: {message}"
std::string brief_problem(const BriefWriteError& error);

}  // namespace scan
