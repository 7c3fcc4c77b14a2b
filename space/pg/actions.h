#pragma once
// What the user asks of a project's own Postgres rows and their dialogs,
// and the one dialog of them that is open.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "space/pg/url.h"

namespace pg {

enum class PgKind : std::uint8_t {
    OpenInstall = 0,
    DismissInstall = 1,
    Install = 2,
    Cancel = 3,
    OpenConnect = 4,
    AddToEnv = 5,
    CopyUrl = 6,
    OpenCopy = 7,
    CopyData = 8,
    OpenRemove = 9,
    Remove = 10,
    InstallRuntime = 11,  // the Visual C++ runtime Postgres for Windows needs
};

struct PgAction {
    PgKind kind = PgKind::OpenInstall;
    std::uint64_t row = 0;        // the row's service id
    std::uint32_t major = 0;      // Install
    bool delete_data = false;     // Remove
    bool operator==(const PgAction&) const = default;
};

struct InstallDialog {
    std::vector<std::uint32_t> majors;  // offered, newest first
    std::size_t selected = 0;
    std::uint64_t row = 0;
    bool row_added = false;
    bool runtime_present = true;
    std::optional<std::uint32_t> kept_major;
    // The major of the Postgres the project already uses, when it names one
    // (a .env URL or a compose service) and its version is known.
    std::optional<std::uint32_t> yours_major;
    bool from_system = false;  // the programs come from the system's packages, not a download
    std::vector<std::uint16_t> ports_in_use;  // of the project's other Postgres rows
};
struct ConnectDialog {
    std::string masked_url;
    std::uint64_t row = 0;
    EnvCheck env;
};
struct CopyDialog {
    std::string masked_url;  // the user's own
    std::uint64_t row = 0;
    bool ready = false;  // the project's Postgres takes connections
    std::optional<std::uint32_t> yours_major;
    std::optional<std::uint32_t> row_major;  // of the project's own Postgres
};
struct RemoveDialog {
    std::uint64_t row = 0;
    std::uint64_t data_mb = 0;
    bool delete_data = false;
};
using PgDialog = std::variant<std::monostate, InstallDialog, ConnectDialog, CopyDialog, RemoveDialog>;

// The majors the Install dialog offers and the one selected: kept data's
// major alone; else 19, 18, 17 and the user's own major when it has a bundle.
// Where the system's packages bring the programs, `installed` (highest
// first) takes the place of 19, 18, 17 when it holds a major with a bundle.
std::pair<std::vector<std::uint32_t>, std::size_t> offered_majors(std::optional<std::uint32_t> yours,
                                                                  std::optional<std::uint32_t> kept,
                                                                  const std::vector<std::uint32_t>& installed = {});
// The smallest of 0, 1, 2, … not in `numbers`.
std::uint32_t next_free_number(const std::vector<std::uint32_t>& numbers);
// The first port from `start` (200 tried) that is not taken and can be
// bound on 127.0.0.1; else "No free port from {start} to {last}".
std::expected<std::uint16_t, std::string> first_free_port(std::uint16_t start, const std::vector<std::uint16_t>& taken);
// "15.20 · 359 MB download · fixes until 2027-11"; where the system's
// packages bring the programs, "The postgresql-15 package · fixes until 2027-11".
std::string bundle_choice_text(std::uint32_t major, bool from_system = false);

}  // namespace pg
