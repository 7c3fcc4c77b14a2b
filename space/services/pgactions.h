#pragma once
// The requests on a project's own Postgres rows, applied to the services
// store on the UI thread: the Install dialog and the set-up it starts, the
// set-up's reports, the Connect dialog, the URL on the clipboard or in .env,
// and removal. The set-up and the removal run on threads of their own.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/toast.h"
#include "space/pg/actions.h"
#include "space/pg/events.h"
#include "space/pg/pgstate.h"
#include "space/pg/setup.h"
#include "space/services/launch.h"
#include "space/services/work.h"

namespace services {

// A command run in a terminal of its own, titled for what it does.
struct TerminalCommand {
    std::string title, program;
    std::vector<std::string> args;
};

struct PgHost {
    std::string project;
    // Hands a job's report to the UI thread; false once no one listens.
    std::function<bool(pg::Event)> send;
    std::function<void(const core::Toast&)> toast;
    std::function<void(std::string_view)> copy_text;
    // Opens the terminal; the problem when it did not start.
    std::function<std::optional<std::string>(const TerminalCommand&)> open_terminal;
    std::function<void()> repaint;
    // "https://host/postgresql/" where the programs are downloaded.
    std::string download_base;
};

// How the set-up fetches a Postgres archive: the download helper, its
// reports turned into the set-up's "Downloading" and "Checking".
pg::Fetch postgres_fetch();

// The URL of a Postgres row with its password; nothing when the row is not
// one, has no database or its password cannot be opened.
std::optional<std::string> pg_connection_url(const ServicesStore& store, std::uint64_t row, std::string_view project);

void handle_pg_action(ServicesWork& work, pg::PgState& state, const pg::PgAction& action, const PgHost& host);
// A set-up's report for a row that is still there.
void apply_pg_job(ServicesWork& work, pg::PgState& state, const pg::PostgresJobDone& done, const PgHost& host);

// Looks again for the Postgres the project already uses (its .env, its
// compose file, this PC) and keeps what the rows need of it in the store.
void refresh_yours(ServicesStore& store, std::string_view project);

// The DATABASE_URL a project's children get, and the folder of its tools:
// the first installed row's URL, unless .env sets another.
std::optional<DatabaseEnvironment> project_database_env(const ServicesStore& store, std::string_view project);

}  // namespace services
