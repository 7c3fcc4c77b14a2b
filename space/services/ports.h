#pragma once
// The port a service row shows and who else wants it. A row shows the port
// it runs on once known, else the one of the address it printed, else the
// one the project scan expects of the app in its folder; a Postgres row of
// tessaloo's own shows its own port, the user's own Postgres the port of its
// .env URL. A port is flagged when the scan or another row names it too.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "space/scan/result.h"
#include "space/services/store.h"

namespace services {

struct ServicePort {
    std::string label;  // who the row is to the scan: the app's folder, its framework, or the row's name
    std::optional<std::uint16_t> port;
};
ServicePort service_port(const ServiceEntry& entry, const scan::ScanResult* scan, const ProjectPostgres& postgres);

// Another row of the list and its port, as service_port found them.
struct PortUser {
    std::string label;  // as the scan knows it
    std::string name;   // as the list shows it
    std::uint16_t port = 0;
};
// The others that want `port` besides `label`: the scan's users of the port
// (only when two or more use it, if the scan counts `label` among them) and
// the other rows on it, by their names; sorted, each once. `label` is left
// out, and so is a scan's user that another row stands for.
std::vector<std::string> port_sharers(std::uint16_t port, std::string_view label, const scan::ScanResult* scan,
                                      std::span<const PortUser> others);

// What service_port finds for every row but `entry`'s, with a port.
std::vector<PortUser> other_port_users(const ServiceEntry& entry, std::span<const ServiceEntry> all,
                                       const scan::ScanResult* scan, const ProjectPostgres& postgres);

}  // namespace services
