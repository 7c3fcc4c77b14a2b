#include "space/scan/computer.h"

#include "plat/search_path.h"
#include "space/scan/probes.h"

namespace scan {

git::ComputerCheck check_this_computer() {
    const std::string path = plat::refreshed_path();
    git::ComputerCheck check;
    // The tools' numbers are the runtime kinds the set-up steps name.
    for (const ProbeResult& result : probe_tools(setup_probe_tools(), path))
        check.runtimes.emplace_back(static_cast<std::uint8_t>(result.tool), result.version);
    check.tools = installers_on_path(path);
    check.online = git::is_online();
    return check;
}

}  // namespace scan
