#pragma once
// The scan cache: the last scan's findings in <project>/.tessaloo/scan.json,
// so that a project opens with them before it is scanned again.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "space/scan/result.h"

namespace scan {

std::string scan_cache_path(std::string_view project_folder);
std::string scan_cache_text(const ScanResult& result, std::uint64_t scanned_at);
// The error names the file and says what went wrong.
std::expected<void, std::string> save_scan_cache(std::string_view project_folder, const ScanResult& result,
                                                 std::uint64_t scanned_at);

}  // namespace scan
