#pragma once
// The open project's scan as the window keeps it: the scan state with its
// findings, the file index the brief is built from, and the Stack card's
// runtime probe and install command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/scan/languages.h"
#include "space/scan/requirement.h"
#include "space/scan/result.h"
#include "space/scan/runtimecard.h"
#include "space/scan/state.h"

namespace scan {

struct StackState {
    ScanState scan;
    bool scan_changed = false;  // the scan in flight found something not shown before
    FileIndex file_index;
    std::uint64_t file_index_serial = 0;  // of the newest read asked for
    bool file_index_reading = false;      // that read has not come back
    bool file_index_again = false;        // the files changed while it ran
    // The project's languages by size with its file and folder counts, as
    // the status row shows them; none until the first measure comes back.
    std::optional<LanguageStats> languages;
    std::uint64_t languages_serial = 0;  // of the newest measure asked for
    bool languages_reading = false;
    // What the PATH runs of the tools the apps ask for, and whether an
    // install command the Stack card started still runs.
    RuntimeProbeState runtime_probe;
    bool tool_command_running = false;
    bool stack_scan_started = false;  // the Stack card asked for the scan it shows
    std::string stack_project;        // whose probe and scan request the three above are
    std::vector<std::vector<ToolRequirement>> probed_wants;  // the apps' needs the probe was run for
};

}  // namespace scan
