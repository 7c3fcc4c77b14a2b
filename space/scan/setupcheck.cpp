/*
 * Lends the scan's version matching and tool probes to the project set-up, putting their answers
 * into git's own types.
 */
#include "space/scan/setupcheck.h"

#include <string>

#include "plat/search_path.h"
#include "space/scan/probes.h"
#include "space/scan/version.h"

namespace scan {

git::InstallRules setup_install_rules() {
    // CannotTell leaves the switch and becomes Unreadable, so a range that cannot be judged is not
    // reported as a mismatch.
    auto fits = [](std::string_view range, std::string_view version) {
        switch (satisfies(range, version)) {
            case Satisfaction::Yes: return git::VersionFit::Yes;
            case Satisfaction::No: return git::VersionFit::No;
            case Satisfaction::CannotTell: break;
        }
        return git::VersionFit::Unreadable;
    };
    return {git::this_setup_system(), fits};
}

git::ComputerCheck check_setup_computer() {
    // Read once and used for both the runtimes and the installers, so the two findings describe
    // the same PATH.
    const std::string path = plat::refreshed_path();
    git::ComputerCheck check;
    for (const ProbeResult& found : probe_tools(setup_probe_tools(), path))
        check.runtimes.emplace_back(static_cast<std::uint8_t>(found.tool), found.version);
    check.tools = installers_on_path(path);
    check.online = git::is_online();
    return check;
}

}  // namespace scan
