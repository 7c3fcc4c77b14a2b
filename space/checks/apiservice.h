#pragma once
// Which of the project's services is its API, and the port it answers on:
// the service whose folder holds the most scanned route files, and the port
// it announced, printed in its address, or the scan found for its app.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "space/scan/result.h"

namespace checks {

// What the choice reads of one service of the project.
struct ServiceView {
    std::uint64_t id = 0;
    std::string folder;   // relative to the project; empty for its root
    std::string command;  // the Dev command
    bool site = false;    // the program serves the folder itself
    bool postgres = false;  // the project's own Postgres
    bool running = false;
    std::optional<std::uint16_t> announced_port{};
    std::optional<std::string> url{};  // the first address it printed
};

// The index of the API's service in `services`, or none: the candidate
// (a command, no site, no Postgres) holding the most route files, the deeper
// folder on a tie; none when several candidates hold no route at all.
std::optional<std::size_t> choose_api_service(std::span<const ServiceView> services,
                                              std::span<const scan::Route> routes);

// The API's port when the workspace knows one.
std::optional<std::uint16_t> api_port(const ServiceView& service, const scan::ScanResult* scan);

}  // namespace checks
