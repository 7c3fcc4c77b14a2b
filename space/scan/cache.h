#pragma once
// The scan cache: the last scan's findings in <project>/.tessaloo/scan.json,
// so that a project opens with them before it is scanned again.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "space/scan/result.h"
#include "space/scan/state.h"

namespace scan {

std::string scan_cache_path(std::string_view project_folder);
std::string scan_cache_text(const ScanResult& result, std::uint64_t scanned_at);
// The error names the file and says what went wrong.
std::expected<void, std::string> save_scan_cache(std::string_view project_folder, const ScanResult& result,
                                                 std::uint64_t scanned_at);

// The findings of a scan.json text, element by element: nothing (and time
// 0) for a text that is not JSON; empty lists for JSON that is not an
// object. Install hints are taken as they are written; load_scan_state
// works them out again from the project's folders.
struct CacheRead {
    std::optional<ScanResult> result;  // marked from_cache; routes always present
    std::uint64_t scanned_at = 0;
};
CacheRead read_scan_cache_text(std::string_view text);

// The open project's scan state from its scan.json and project.json; never
// fails. A hint read back is never trusted: each app's install hint is
// worked out again from its folder, so the only commands are the fixed
// ones, run inside the project.
ScanState load_scan_state(std::string_view project_folder);

}  // namespace scan
