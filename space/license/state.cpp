/*
 * Keeps the shown report in step with the scans: start_license_scan walks the manifests and scans
 * on its own thread, sends the result, and apply_event puts it into the state.
 */
#include "space/license/state.h"

#include <utility>

#include "space/vaults/vault.h"

namespace license {

void apply_event(LicenseState& state, Event& event) {
    LicenseScanDone& done = std::get<LicenseScanDone>(event);
    // With tag 5 shown, 4 is dropped, while 5 or 6 replaces it.
    if (state.report && done.tag < state.tag) return;
    state.report = std::move(done.report);
    state.tag = done.tag;
    ++state.revision;
}

void forget_report(LicenseState& state) {
    state.report.reset();
    state.tag = 0;
    ++state.revision;
}

void license_scan_thread(const LicenseSend& send, const std::string& project, std::uint64_t tag,
                         const std::vector<vaults::Manifest>& manifests, const ScanOptions& options) {
    LicenseReport report = scan_licenses(project, manifests, options);
    send(LicenseScanDone{project, tag, std::move(report)});
}

std::vector<vaults::Manifest> project_manifests(const std::string& project) {
    return vaults::vault_scan(project).manifests;
}

bool start_license_scan(const LicenseHost& host, const std::string& project, std::uint64_t tag) {
    if (!host.try_start_thread || !host.send) return false;
    // Captures copies, since the job can outlive the host and the caller's strings.
    return host.try_start_thread([send = host.send, options = host.options, project, tag] {
        license_scan_thread(send, project, tag, project_manifests(project), options);
    });
}

}  // namespace license
