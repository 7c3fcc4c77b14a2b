#pragma once
// The words, colours and rules of the services list: a row's status colour
// and state words, the summary line, the hint over a row's name, whether a
// running service offers its address, the icon and folder text of a row,
// and the folder typed in the edit dialog. Colours are theme palette
// indexes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "space/scan/result.h"
#include "space/services/store.h"

namespace services {

struct ColouredWord {
    std::string text;
    std::uint8_t colour = 6;
    bool operator==(const ColouredWord&) const = default;
};

// The badge colour of a row (a Postgres row takes its state word's colour).
std::uint8_t service_status_colour(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres);
// The state word of a Postgres row.
ColouredWord postgres_state_word(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres);

// The state word of a running service that is neither a site nor a
// Postgres, and its hint (empty when none).
struct StatusText {
    ColouredWord word;
    std::string hint;
};
StatusText service_status_text(const services::ServiceEntry& entry, std::optional<std::uint16_t> port);
// Why a service that exited with an error ended, in its own words: the last
// error line of its last run (else its last warning, else its last line),
// the program's own "Exited with code" line left out. Nothing when the run
// wrote nothing.
// A line naming the error (Node's "Error: …", Python's last traceback line,
// "error[E0425]: …") stands before any other error line.
std::optional<std::string> exit_reason_line(const services::ServiceEntry& entry);
// Of a run's lines, oldest first, the last one that names an error, as a
// runtime states it before (or after) its stack frames.
std::optional<std::size_t> error_naming_line(std::span<const std::string_view> lines);
// A stack frame ("at f (file:1:2)", "File \"app.py\", line 3") says where, not what.
bool is_stack_frame(std::string_view line);
// "Exited with code 1" for a service that ended with an error; nothing
// otherwise.
std::optional<std::string> exit_words(const services::ServiceEntry& entry);

// The port a row shows: the known port, else the port of its address.
std::optional<std::uint16_t> shown_port(const services::ServiceEntry& entry);

// A running service with an address offers "Open in the browser": a site
// always, others unless their name says they serve no page.
bool offers_open_button(const services::ServiceEntry& entry);

// The name a row shows: the label of what was detected for the row that
// stands for the user's own Postgres while it keeps its given name ("Your
// Postgres 16 · on this PC"), else the row's own name.
std::string row_title(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres);

// What the pointer resting on a row's name shows.
std::string service_row_hint(const services::ServiceEntry& entry, const services::ProjectPostgres& postgres);

// The row's icon glyph by what the service is.
std::string_view service_icon(const services::ServiceRecord& record);
// "Static site · web/index.html", "web/", "./".
std::string service_folder_text(const services::ServiceRecord& record);
// What the scan found the app in the service's folder built on: its
// framework and UI libraries, each with its version, joined by " · "
// ("Next.js 14.2 · react 18.2.0"); empty without a scan or such an app.
std::string service_detail(const services::ServiceRecord& record, const scan::ScanResult* scan);

// The edit dialog's folder as it is stored: blanks and "/" or "\" trimmed
// from both ends, every "\" turned into "/".
std::string clean_service_dir(std::string_view typed);
// Why the folder cannot be saved ("That folder is outside the project",
// "There is no folder web in the project"),
// or nothing; `dir` is already cleaned.
std::optional<std::string> service_dir_problem(std::string_view project, std::string_view dir);

// "It could not start: {}" from the reason a start failed.
std::string start_problem_text(std::string_view reason);

}  // namespace services
