#pragma once
// The services list of the App Manager: one row per service of the open
// project (its icon in the status colour, its name, state, port and folder,
// Run / Stop / Preview / Open in the browser and its menu of Rename, Show
// logs, Edit command… and Remove), the logs window, the edit dialog and the
// question before a command of processes.json first runs. The rows change
// only a record they rename or edit; all else goes back as actions.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/pg/actions.h"
#include "space/scan/result.h"
#include "space/services/work.h"
#include "ui/quorl.h"

namespace services {

struct ServiceRename {
    bool open = false;
    std::uint64_t id = 0;
    std::string text;
};
struct ServiceEdit {
    bool open = false;
    std::uint64_t id = 0;
    std::string dir, cmd, build;
};
struct ServiceLogs {
    bool open = false;
    std::uint64_t id = 0;
};
// What the rows keep between frames.
struct ServiceRowsState {
    ServiceRename rename;
    ServiceEdit edit;
    ServiceLogs logs;
    // The Postgres requests the rows raised this frame, for the host to take.
    std::vector<pg::PgAction> pg_asks;
};

// The rows, in the store's order; answers the entry whose "Remove" was
// chosen (at most one a frame): the page removes it.
// `scan` (may be null) gives each row what its app is built on.
// `rows` picks the Postgres rows, the others, or all.
std::optional<std::uint64_t> draw_service_rows(quorl::Ctx& ctx, services::ServicesStore& store,
                                               ServiceRowsState& state, std::vector<services::ServiceAction>& actions,
                                               const scan::ScanResult* scan = nullptr, RowsOf rows = RowsOf::All);

// The logs window, the edit dialog and the question, while open; the edit
// dialog refuses a folder outside `project`.
void draw_service_windows(quorl::Ctx& ctx, services::ServicesWork& work, std::string_view project,
                          ServiceRowsState& state, std::vector<services::ServiceAction>& actions);

// What the edit dialog stores on a confirm: the cleaned folder and the
// trimmed commands. Answers the commands the user changed (they need no
// question before they run), or why the folder is refused.
std::expected<std::vector<std::string>, std::string> apply_service_edit(services::ServiceEntry& entry,
                                                                        const ServiceEdit& edit,
                                                                        std::string_view project);

}  // namespace services
