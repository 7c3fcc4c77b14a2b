#pragma once
// What the project scan's background work reports to the window: the scan's
// steps, the file index, and the Stack card's probe and install command.
// Each names the project folder it was started for.

#include <cstdint>
#include <string>
#include <variant>

#include "space/scan/install.h"
#include "space/scan/languages.h"
#include "space/scan/probes.h"
#include "space/scan/result.h"
#include "space/scan/state.h"

namespace scan {

// One step of the project scan of that id: its lists, its routes, or that
// it has finished.
struct ProjectScanDone {
    std::string project;
    std::uint64_t scan_id = 0;
    ScanEvent event;
};
// The project's file index, listed for the read of that serial number.
struct FileIndexDone {
    std::string project;
    std::uint64_t serial = 0;
    FileIndex index;
};
// The project's languages, measured for the read of that serial number.
struct LanguagesDone {
    std::string project;
    std::uint64_t serial = 0;
    LanguageStats stats;
};
// The Stack card's jobs for a project: the runtime probe's report, or a
// tool's install command's output line or end.
struct StackJobReport {
    std::string project;
    std::variant<ProjectProbeReport, std::string, InstallNotice> report;
};

using Event = std::variant<ProjectScanDone, FileIndexDone, LanguagesDone, StackJobReport>;

}  // namespace scan
