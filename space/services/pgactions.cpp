/*
 * Carries out what the user asks of the project's Postgres rows: install, connect, copy data in,
 * write .env and remove. handle_pg_action picks the step; installs, copies and removals then run
 * on detached threads that work on copied values and leave the store alone. Installs and copies
 * report through host.send, and apply_pg_job takes the reports in. The store's activities entry
 * marks a row as busy from the start of such a job until its finish is applied. What refresh_yours
 * detects about the user's own Postgres is kept in the store and steers which row an install uses.
 */
#include "space/services/pgactions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/detached.h"
#include "plat/pgserver.h"
#include "plat/paths.h"
#include "plat/search_path.h"
#include "plat/threadname.h"
#include "space/pg/copy.h"
#include "space/pg/detect.h"
#include "space/pg/folders.h"
#include "space/pg/names.h"
#include "space/pg/removal.h"
#include "space/pg/results.h"
#include "space/pg/setup.h"
#include "space/pg/url.h"
#include "space/services/download.h"
#include "space/services/items.h"
#include "space/services/pgrun.h"

namespace services {

namespace {

namespace fs = std::filesystem;

// PostgreSQL's default port: the search for a free port starts here, a compose service is assumed
// to use it, and it is the fallback when no port is free.
constexpr std::uint16_t kFirstPort = 5432;
constexpr std::uint64_t kMegabyte = 1024 * 1024;
// What installs the Visual C++ runtime that Postgres for Windows needs.
TerminalCommand runtime_install() {
    return {"Visual C++ runtime",
            "winget",
            {"install", "-e", "--id", "Microsoft.VCRedist.2015+.x64", "--accept-source-agreements",
             "--accept-package-agreements"}};
}

bool is_postgres(const ServiceEntry* entry) { return entry && entry->record.postgres; }
// A Postgres row without a version does not count as installed: it stands for the user's own
// server, or its install has not finished.
bool installed(const ServiceEntry& entry) { return entry.record.postgres && !entry.record.postgres->version.empty(); }
// Reads what refresh_yours last stored and detects nothing itself, so the answer is as old as that
// call.
bool has_yours(const ServicesStore& store) {
    return store.postgres.names_database || !store.postgres.compose_service.empty();
}

// Reads record.postgres without a check, so the caller must know that the entry is a Postgres row.
std::string data_folder(const ServicesStore& store, const ServiceEntry& entry, std::string_view project) {
    return pg::postgres_data_folder(entry.record.postgres->slot, postgres_root(store), project);
}

void password_lost(const PgHost& host) {
    host.toast({"The database's password is gone",
                "tessaloo can't open this project's password. Remove the row with its data, then install again.",
                core::ToastLevel::Error});
}

void save(ServicesWork& work, const PgHost& host) {
    if (auto problem = save_processes_if_changed(work, host.project)) host.toast(*problem);
}

std::vector<pg::RowPort> row_ports(const ServicesStore& store) {
    std::vector<pg::RowPort> rows;
    for (const ServiceEntry& entry : store.entries)
        if (entry.record.postgres) rows.push_back({entry.id, entry.record.postgres->version, entry.record.postgres->port});
    return rows;
}

std::optional<std::uint16_t> compose_port(const ServicesStore& store) {
    if (store.postgres.compose_service.empty()) return std::nullopt;
    return kFirstPort;
}

std::optional<std::uint16_t> own_port(const ServicesStore& store) {
    for (const ServiceEntry& entry : store.entries)
        if (installed(entry)) return entry.record.postgres->port;
    return std::nullopt;
}

// The version the Install dialog proposes: that of the Postgres the project
// names (its .env URL or its compose service), when it is known.
std::optional<std::uint32_t> yours_major(const ServicesStore& store, std::string_view project) {
    const auto yours = pg::detect_yours(project, own_port(store), plat::installed_postgres_majors());
    if (!yours || !yours->major) return std::nullopt;
    // A Postgres that is merely found on the machine proposes nothing: only a .env URL or a
    // compose service tells which version this project uses.
    if (!yours->env_url && yours->source != pg::YoursInfo::Source::Compose) return std::nullopt;
    return yours->major;
}

// Opens the Install dialog on an idle row without a version, or adds one. Such a row is reused
// only when the project names no Postgres of its own, because otherwise it may be the row that
// stands for the user's server.
void open_install(ServicesWork& work, pg::PgState& state, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = nullptr;
    bool added = false;
    if (!has_yours(store))
        for (ServiceEntry& entry : store.entries)
            if (entry.record.postgres && !installed(entry) && !store.postgres.activities.contains(entry.id)) {
                row = &entry;
                break;
            }
    if (!row) {
        // Only installed or busy rows hold a number. The number counts from 0 and the name from 1,
        // so number 1 is called Postgres 2.
        std::vector<std::uint32_t> numbers;
        for (const ServiceEntry& entry : store.entries)
            if (entry.record.postgres && (installed(entry) || store.postgres.activities.contains(entry.id)))
                numbers.push_back(entry.record.postgres->slot);
        const std::uint32_t number = pg::next_free_number(numbers);
        ServiceRecord record;
        record.name = number == 0 ? "Postgres" : "Postgres " + std::to_string(std::uint64_t{number} + 1);
        record.postgres = PostgresSettings{"", pg::database_name(host.project, number), 0, number};
        row = &add_service(store, std::move(record));
        added = true;
        refresh_yours(store, host.project);
    }
    pg::InstallDialog dialog;
    dialog.row = row->id;
    dialog.row_added = added;
    // Read from the folder and not from the row, whose version is still empty: data of an earlier
    // install may have been kept there.
    dialog.kept_major = pg::read_pg_version(data_folder(store, *row, host.project));
    dialog.yours_major = yours_major(store, host.project);
    std::tie(dialog.majors, dialog.selected) =
        pg::offered_majors(dialog.yours_major, dialog.kept_major, plat::system_postgres_majors());
    dialog.runtime_present = plat::postgres_runtime_present();
    dialog.from_system = plat::postgres_from_system_packages();
    for (const ServiceEntry& entry : store.entries)
        if (entry.id != row->id && entry.record.postgres && entry.record.postgres->port != 0)
            dialog.ports_in_use.push_back(entry.record.postgres->port);
    state.dialog = std::move(dialog);
    ++store.changes;
    if (added) save(work, host);
}

// An install's row that came to nothing goes: a row without a version is
// otherwise taken for the user's own Postgres, and hides the way to add one.
// The row that stands for the user's own stays while the project names it.
bool drop_install_row(ServicesWork& work, std::uint64_t id, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = store.find(id);
    // A row that has a version or a running job is left alone. After a true result the entry is
    // gone, and pointers into the entries must not be used.
    if (!is_postgres(row) || installed(*row) || store.postgres.activities.contains(id)) return false;
    if (stands_for_users_postgres(*row) && has_yours(store)) return false;
    std::erase_if(store.entries, [id](const ServiceEntry& entry) { return entry.id == id; });
    ++store.changes;
    save(work, host);
    return true;
}

void dismiss_install(ServicesWork& work, std::uint64_t id, const PgHost& host) { drop_install_row(work, id, host); }

void install(ServicesWork& work, pg::PgState& state, const pg::PgAction& action, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = store.find(action.row);
    const pg::PostgresBundle* bundle = pg::bundle_of(action.major);
    if (!is_postgres(row) || !bundle || store.postgres.activities.contains(action.row)) return;
    // Checked before the row is marked as busy, because drop_install_row refuses a row with an
    // activity.
    if (plat::running_as_administrator()) {
        host.toast({"Postgres was not installed",
                    "Postgres can't run as the administrator (root): start tessaloo as your own user.",
                    core::ToastLevel::Error});
        drop_install_row(work, action.row, host);
        return;
    }
    // The worker and state.cancels share the flag, so Cancel and Remove can reach the worker, and
    // the flag lives as long as either holds it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    state.cancels[row->id] = cancel;
    store.postgres.activities[row->id] = "Starting";
    ++store.changes;

    pg::SetupPlan plan;
    plan.root = postgres_root(store);
    plan.data_folder = data_folder(store, *row, host.project);
    // The row may have no database name yet. apply_pg_job fills it in by the same rule after the
    // install, so the two must stay alike.
    plan.database = row->record.postgres->db.empty() ? pg::database_name(host.project, row->record.postgres->slot)
                                                     : row->record.postgres->db;
    plan.bundle = bundle;
    plan.download_base = host.download_base;
    plan.fetch = postgres_fetch();
    plan.tar_program = [] { return system32_program("tar.exe"); };
    // The thread gets the row's id and not the row: the entry can be removed while it runs, and
    // apply_pg_job looks the id up again.
    plat::start_detached([plan = std::move(plan), cancel, send = host.send, project = host.project, id = row->id] {
        plat::name_this_thread("pg-setup");
        auto report = [&](auto job) { (void)send(pg::PostgresJobDone{project, id, std::move(job)}); };
        auto outcome = pg::setup_postgres(plan, *cancel, [&](const pg::SetupProgress& progress) {
            std::string line = progress.label;
            // The cast cuts off the decimals: the label Downloading with a fraction of 0.426
            // becomes Downloading 42%.
            if (progress.fraction) line += " " + std::to_string(static_cast<int>(*progress.fraction * 100)) + "%";
            report(pg::PostgresInstallProgress{std::move(line)});
        });
        report(pg::PostgresInstallFinished{std::move(outcome)});
    });
}

void open_connect(ServicesWork& work, pg::PgState& state, std::uint64_t id, const PgHost& host) {
    const auto url = pg_connection_url(work.store, id, host.project);
    if (!url) return password_lost(host);
    // The dialog gets the masked URL, while check_env needs the full one to compare it with what
    // .env holds.
    state.dialog = pg::ConnectDialog{pg::mask_password(*url), id, pg::check_env(host.project, *url)};
    ++work.store.changes;
}

void add_to_env(ServicesWork& work, std::uint64_t id, const PgHost& host) {
    const auto url = pg_connection_url(work.store, id, host.project);
    if (!url) return password_lost(host);
    // .gitignore is touched only in this state: the URL about to be written holds the password,
    // and .env is not ignored yet.
    const bool gitignore = pg::check_env(host.project, *url).state == pg::EnvState::NoUrlNotIgnored;
    auto added = pg::add_to_env(host.project, *url, gitignore);
    if (!added) {
        host.toast({".env was not changed", added.error(), core::ToastLevel::Error});
        return;
    }
    std::string body = gitignore ? "DATABASE_URL is in .env, and .env is in .gitignore." : "DATABASE_URL is in .env.";
    if (added->made_private) body += " .env is now readable only by you: it holds the database password.";
    host.toast({"Added to .env", std::move(body), core::ToastLevel::Success});
}

// Links are left out of the sum. A folder that cannot be opened gives 0, and a step that fails
// ends the walk with the total so far.
std::uint64_t folder_bytes(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        if (!it->is_symlink(ec) && it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

// The .env URL of the user's own Postgres, never the program's own.
std::optional<std::string> yours_url(const ServicesStore& store, std::string_view project) {
    // Only the .env URL is wanted, so no installed versions are passed in; the program's own port
    // lets the detection tell its server from the user's.
    const auto yours = pg::detect_yours(project, own_port(store), {});
    return yours ? yours->env_url : std::nullopt;
}

void open_copy(ServicesWork& work, pg::PgState& state, std::uint64_t id, const PgHost& host) {
    ServiceEntry* row = work.store.find(id);
    const auto url = yours_url(work.store, host.project);
    // Both ends must be there: an installed row to copy into and a .env URL to copy from.
    // Otherwise no dialog opens.
    if (!is_postgres(row) || !installed(*row) || !url) return;
    pg::CopyDialog dialog;
    dialog.masked_url = pg::mask_password(*url);
    dialog.row = id;
    dialog.ready = row->state == RunState::Running && row->ready;
    dialog.yours_major = yours_major(work.store, host.project);
    dialog.row_major = pg::major_of(row->record.postgres->version);
    state.dialog = std::move(dialog);
    ++work.store.changes;
}

void copy_data(ServicesWork& work, pg::PgState& state, std::uint64_t id, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = store.find(id);
    // Checked afresh, since the row, its job or .env may have changed while the dialog was open.
    if (!is_postgres(row) || store.postgres.activities.contains(id)) return;
    const auto password = pg::read_pg_password(data_folder(store, *row, host.project));
    if (!password) return password_lost(host);
    const auto url = yours_url(store, host.project);
    if (!url || !installed(*row)) return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    state.cancels[id] = cancel;
    store.postgres.activities[id] = "Starting";
    ++store.changes;
    const std::string root = postgres_root(store);
    std::error_code ec;
    fs::create_directories(core::path_from_utf8(root) / "downloads", ec);
    pg::CopyPlan plan;
    plan.user_url = *url;
    plan.bin_folder = pg::postgres_bin_folder(root, row->record.postgres->version);
    plan.port = row->record.postgres->port;
    plan.password = *password;
    plan.database = row->record.postgres->db;
    // The process id and the row id keep the dumps of two running programs or two rows apart:
    // process 4120 and row 7 give copy-4120-7.dump.
    plan.dump_file = core::path_to_utf8(core::path_from_utf8(root) / "downloads" /
                                        ("copy-" + std::to_string(plat::own_process_id()) + "-" + std::to_string(id) + ".dump"));
    plat::start_detached([plan = std::move(plan), cancel, send = host.send, project = host.project, id] {
        plat::name_this_thread("pg-copy");
        auto report = [&](auto job) { (void)send(pg::PostgresJobDone{project, id, std::move(job)}); };
        const auto failed = pg::copy_into_project_db(plan, *cancel, [&](std::string_view progress) {
            report(pg::PostgresInstallProgress{std::string(progress)});
        });
        // The copy returns its error text, or nothing when it succeeded; here that becomes an
        // expected, which holds no value but an error on failure.
        report(pg::PostgresCopyFinished{failed ? std::expected<void, std::string>(std::unexpected(*failed))
                                               : std::expected<void, std::string>()});
    });
}

void remove_row(ServicesWork& work, pg::PgState& state, const pg::PgAction& action, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = store.find(action.row);
    if (!is_postgres(row)) return;
    if (row->state == RunState::Running) stop_service_by_id(store, row->id);
    // Taken after the stop was asked for. The shared pointer keeps the object alive for the thread
    // once the entry is erased.
    std::shared_ptr<PostgresStopped> stopping = row->postgres_stopping;
    // Copied out now, because erasing the entry below leaves row dangling.
    const std::string folder = data_folder(store, *row, host.project);
    const std::string root = postgres_root(store);
    const std::string version = row->record.postgres->version;
    // A running install or copy is told to stop; apply_pg_job finds no row for its late reports
    // and drops them.
    if (auto cancel = state.cancels.find(row->id); cancel != state.cancels.end()) cancel->second->store(true);
    std::erase_if(store.entries, [&](const ServiceEntry& entry) { return entry.id == action.row; });
    store.postgres.activities.erase(action.row);
    // Detection runs after the entry is gone, so that its port no longer counts as the program's
    // own.
    refresh_yours(store, host.project);
    // The server's clean stop runs on a thread of its own: the data goes
    // only after it.
    plat::start_detached([folder, root, version, stopping, delete_data = action.delete_data] {
        plat::name_this_thread("pg-remove");
        if (stopping) stopping->wait_for(kPostgresStopWait);
        (void)pg::remove_postgres(folder, root, version, delete_data);
    });
    save(work, host);
}

}  // namespace

// Gives nothing when the row is gone or is not a Postgres row, when it has no database name, or
// when its password cannot be read. The URL holds the password in clear, so pass it through
// pg::mask_password before showing it.
std::optional<std::string> pg_connection_url(const ServicesStore& store, std::uint64_t row, std::string_view project) {
    const ServiceEntry* entry = const_cast<ServicesStore&>(store).find(row);
    if (!is_postgres(entry) || entry->record.postgres->db.empty()) return std::nullopt;
    const auto password = pg::read_pg_password(data_folder(store, *entry, project));
    if (!password) return std::nullopt;
    return pg::connection_url(*password, entry->record.postgres->port, entry->record.postgres->db);
}

void handle_pg_action(ServicesWork& work, pg::PgState& state, const pg::PgAction& action, const PgHost& host) {
    // The data folders and .env are found from the project's folder, so without one no request can
    // be carried out.
    if (host.project.empty()) return;
    switch (action.kind) {
        case pg::PgKind::OpenInstall: open_install(work, state, host); break;
        case pg::PgKind::DismissInstall: dismiss_install(work, action.row, host); break;
        case pg::PgKind::Install: install(work, state, action, host); break;
        case pg::PgKind::Cancel:
            if (auto cancel = state.cancels.find(action.row); cancel != state.cancels.end()) {
                // This only raises the flag. The activity entry stays until the worker's finish
                // reaches apply_pg_job, so no other install or copy can start on the row in
                // between.
                cancel->second->store(true);
                work.store.postgres.activities[action.row] = std::string(kCancellingActivity);
                ++work.store.changes;
            }
            break;
        case pg::PgKind::OpenConnect: open_connect(work, state, action.row, host); break;
        case pg::PgKind::AddToEnv: add_to_env(work, action.row, host); break;
        case pg::PgKind::CopyUrl:
            if (auto url = pg_connection_url(work.store, action.row, host.project)) {
                host.copy_text(*url);
                host.toast({"Copied", "The connection URL, with its password, is on the clipboard.",
                            core::ToastLevel::Information});
            } else {
                password_lost(host);
            }
            break;
        case pg::PgKind::InstallRuntime:
            // Postgres for Windows needs the Visual C++ runtime; winget brings it
            // in a terminal that shows its progress. The dialog stays for the
            // user's return.
            if (!host.open_terminal) break;
            if (!plat::find_program_on_path(plat::refreshed_path(), "winget")) {
                host.toast({"winget is not on this PC",
                            "Install the Visual C++ Redistributable (x64) from Microsoft's page "
                            "https://learn.microsoft.com/cpp/windows/latest-supported-vc-redist, then open Install "
                            "Postgres again.",
                            core::ToastLevel::Warning});
                break;
            }
            if (std::optional<std::string> failed = host.open_terminal(runtime_install()))
                host.toast({"A terminal did not start", *failed, core::ToastLevel::Error});
            break;
        case pg::PgKind::OpenCopy: open_copy(work, state, action.row, host); break;
        case pg::PgKind::CopyData: copy_data(work, state, action.row, host); break;
        case pg::PgKind::OpenRemove:
            if (ServiceEntry* row = work.store.find(action.row); is_postgres(row)) {
                const std::uint64_t bytes = folder_bytes(core::path_from_utf8(data_folder(work.store, *row, host.project)));
                // Rounded up to whole megabytes: 0 bytes stay 0, 1 byte gives 1 and 1048577 bytes
                // give 2.
                state.dialog = pg::RemoveDialog{action.row, (bytes + kMegabyte - 1) / kMegabyte, false};
                ++work.store.changes;
            }
            break;
        case pg::PgKind::Remove: remove_row(work, state, action, host); break;
    }
    if (host.repaint) host.repaint();
}

void apply_pg_job(ServicesWork& work, pg::PgState& state, const pg::PostgresJobDone& done, const PgHost& host) {
    ServicesStore& store = work.store;
    ServiceEntry* row = store.find(done.service);
    if (!row) return;
    if (const auto* progress = std::get_if<pg::PostgresInstallProgress>(&done.job)) {
        store.postgres.activities[row->id] = progress->line;
        ++store.changes;
        return;
    }
    // The row stops being busy before the outcome is looked at: drop_install_row leaves a row with
    // an activity in place, so the row of a failed install would otherwise stay.
    store.postgres.activities.erase(row->id);
    state.cancels.erase(row->id);
    ++store.changes;
    if (const auto* copied = std::get_if<pg::PostgresCopyFinished>(&done.job)) {
        host.toast(pg::data_copy_toast(copied->outcome));
        return;
    }
    const auto& outcome = std::get<pg::PostgresInstallFinished>(done.job).outcome;
    host.toast(pg::install_finished_toast(outcome));
    if (!outcome) {
        // The call may erase the entry that row points to, so the function ends right after it.
        drop_install_row(work, row->id, host);
        return;
    }
    if (!row->record.postgres) return;
    PostgresSettings& settings = *row->record.postgres;
    settings.version = *outcome;
    if (settings.db.empty()) settings.db = pg::database_name(host.project, settings.slot);
    auto port = pg::first_free_port(kFirstPort, pg::taken_postgres_ports(row_ports(store), row->id, compose_port(store)));
    if (!port) host.toast({"No free port for Postgres", port.error(), core::ToastLevel::Warning});
    // After the warning the row still gets the default port, so that a URL can be built for it.
    settings.port = port.value_or(kFirstPort);
    // Needs the version and port set above: own_port skips a row without a version, and detection
    // uses that port to recognise the program's own server.
    refresh_yours(store, host.project);
    save(work, host);
    open_connect(work, state, row->id, host);
}

pg::Fetch postgres_fetch() {
    return [](std::string_view url, std::string_view destination, std::uint64_t size, std::string_view sha256,
              const std::atomic<bool>& flag, const pg::SetupSink& sink) {
        // The callback borrows sink, which must therefore live until the download returns. The
        // checking stage carries no fraction.
        return download_with_curl(url, destination, size, sha256, flag, [&sink](const DownloadProgress& progress) {
            if (progress.stage == DownloadProgress::Stage::Downloading)
                sink({progress.fraction, "Downloading"});
            else
                sink({std::nullopt, "Checking"});
        });
    };
}

void refresh_yours(ServicesStore& store, std::string_view project) {
    const auto yours = pg::detect_yours(project, own_port(store), plat::installed_postgres_majors());
    // has_yours reads this flag and the compose name below. The name is emptied when the source is
    // not a compose file, so that an old one does not linger.
    store.postgres.names_database = yours && yours->env_url;
    store.postgres.compose_service =
        yours && yours->source == pg::YoursInfo::Source::Compose ? yours->compose_service : std::string();
    store.postgres.yours = yours;
    ++store.changes;
}

std::optional<DatabaseEnvironment> project_database_env(const ServicesStore& store, std::string_view project) {
    for (const ServiceEntry& entry : store.entries) {
        // The first installed row decides. If its password cannot be read or .env names another
        // database, the answer is none and later rows are not tried.
        if (!installed(entry)) continue;
        const auto url = pg_connection_url(store, entry.id, project);
        if (!url) return std::nullopt;
        // The texts are compared exactly: a different DATABASE_URL in .env wins over this row,
        // while the same URL or none lets the row's own through.
        if (auto set = pg::env_value(project, "DATABASE_URL"); set && *set != *url) return std::nullopt;
        return DatabaseEnvironment{*url, pg::postgres_bin_folder(postgres_root(store), entry.record.postgres->version)};
    }
    return std::nullopt;
}

}  // namespace services
