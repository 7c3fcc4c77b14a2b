#pragma once
// Filling the project's own Postgres with what the user's own holds:
// pg_dump reads the user's database (never writes it) and pg_restore
// replaces what the project's database holds with it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

// The user's URL as pg_dump gets it: only "sslmode=" settings kept of its
// query, and without its password, which goes in `password` (decoded) so
// that no command line shows it.
struct DumpTarget {
    std::string url;
    std::string password;
};
DumpTarget dump_target(std::string_view url);

struct CopyPlan {
    std::string user_url;
    std::string bin_folder;
    std::uint16_t port = 0;   // of the project's own Postgres
    std::string password;     // of the project's own Postgres
    std::string database;
    std::string dump_file;
};

// "Reading yours", "Copying in", then the outcome (the message to show).
using CopySink = std::function<void(std::string_view progress)>;
std::optional<std::string> copy_into_project_db(const CopyPlan& plan, const std::atomic<bool>& cancel,
                                                const CopySink& sink);

}  // namespace pg
