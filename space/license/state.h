#pragma once
// The open project's licence report as the window holds it, and the scan
// thread that makes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "space/license/events.h"
#include "space/license/scan.h"
#include "space/vaults/manifest.h"

namespace license {

struct LicenseState {
    std::optional<LicenseReport> report;  // none until the first scan of this project is back
    std::uint64_t tag = 0;                // the project scan the report followed
    std::uint64_t revision = 0;           // changes with each report shown
};

// A report replaces the shown one unless it follows an older project scan
// than the shown one's (scans may finish out of order).
void apply_event(LicenseState& state, Event& event);
// Another project opened: its report is not the old one's.
void forget_report(LicenseState& state);

// Hands one event to the UI thread; false once no one takes it.
using LicenseSend = std::function<bool(Event)>;

// The scan thread's body: scans and sends one report for `tag`. A report
// no one takes is dropped.
void license_scan_thread(const LicenseSend& send, const std::string& project, std::uint64_t tag,
                         const std::vector<vaults::Manifest>& manifests, const ScanOptions& options = {});

// The project's manifests as the vault walk finds them.
std::vector<vaults::Manifest> project_manifests(const std::string& project);

// What the scan needs of the rest: a thread, and the way back.
struct LicenseHost {
    // Runs a job off the UI thread; false when no thread could be made.
    std::function<bool(std::function<void()>)> try_start_thread;
    LicenseSend send;
    ScanOptions options;
};

// Starts the licence scan of `project` for the project scan `tag` on a
// thread of its own (callable from any thread); false when it did not start.
bool start_license_scan(const LicenseHost& host, const std::string& project, std::uint64_t tag);

}  // namespace license
