/*
 * Loads a project's processes file into a store of entries, writes it back, and folds the events
 * of running services into the entry they belong to. Loading takes the rows from the file, or from
 * the detector when the file yields none, and leaves `saving_off` set when writing would destroy
 * something unread. Events find their entry by id and count only while it is running under the
 * same run number; output lines, probe answers and the end of output then update its port,
 * readiness and log. There is no locking here, so one thread has to make all the calls.
 */
#include "space/services/store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "plat/clock.h"
#include "space/pg/folders.h"
#include "space/services/lines.h"
#include "space/services/pgrun.h"
#include "space/services/run.h"

namespace services {

namespace fs = std::filesystem;

namespace {

std::string could_not_read(std::string_view reason) {
    return "processes.json could not be read (" + std::string(reason) + ")";
}

std::string kept_aside(std::string_view reason, std::string_view kept_as) {
    return could_not_read(reason) + "; it was kept as " + std::string(kept_as);
}

std::string not_saved(std::string_view reason) {
    return could_not_read(reason) + "; the processes are not saved until it can be read";
}

// Moves the damaged file to the next free processes.broken-N.json; the name
// it now has, or nothing when it could not be moved.
std::optional<std::string> keep_aside(const fs::path& file) {
    // symlink_status looks at the name itself, so a dangling link counts as taken too. The check
    // matters because a rename can replace an existing file, which would lose an earlier broken
    // copy.
    std::error_code ec;
    for (int n = 1; n <= kMaxBrokenCopies; ++n) {
        const std::string name = "processes.broken-" + std::to_string(n) + ".json";
        const fs::path aside = file.parent_path() / core::path_from_utf8(name);
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        if (ec) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

// Returns an empty ProcessesFile on each failure, which makes the caller fall back to detection.
// What differs is the store: a missing file leaves it untouched, an unreadable one turns saving
// off, and a damaged one turns saving off only if it could not be moved away. Once moved, its path
// is free and a later save may write there.
ProcessesFile read_file(std::string_view project, ServicesStore& store) {
    const std::string path = processes_file_path(project);
    auto bytes = core::read_project_file(project, path, kMaxProcessesFileBytes);
    if (!bytes) {
        if (bytes.error().missing) return {};
        store.saving_off = true;
        store.load_problem = not_saved(bytes.error().message);
        return {};
    }
    std::optional<core::Json> document = core::json_parse(*bytes);
    if (document) return processes_from_json(*document);
    if (std::optional<std::string> aside = keep_aside(core::path_from_utf8(path))) {
        store.load_problem = kept_aside("it is not valid JSON", *aside);
    } else {
        store.saving_off = true;
        store.load_problem = not_saved("it is not valid JSON and could not be kept aside");
    }
    return {};
}

double seconds_since_local_midnight() {
    using namespace std::chrono;
    const auto since_epoch = duration<double>(system_clock::now().time_since_epoch()).count();
    const double now = since_epoch > 0 ? since_epoch : 0;
    const auto offset = static_cast<double>(plat::local_utc_offset(static_cast<std::uint64_t>(now)));
    // Adding the offset before the remainder gives the local day: 84600 s into the UTC day (23:30)
    // with an offset of 7200 gives 91800, so 5400, which is 01:30. fmod keeps the sign of its
    // input, so a clock near the epoch with a negative offset needs the extra day added below.
    double time = std::fmod(now + offset, 86400.0);
    if (time < 0) time += 86400.0;
    return time;
}

void apply_line(ServiceEntry& entry, const OutputLine& line) {
    if (entry.record.postgres) {
        if (line.text.find("ready to accept connections") != std::string::npos) entry.ready = true;
    } else {
        if (!entry.url) entry.url = local_url_from_output(line.text);
        if (std::optional<PortFinding> found = port_from_output(line.text)) {
            // Only a strictly higher rank moves the port, so of two equally ranked findings the
            // first stays. A move clears both readiness flags, since they were learned about the
            // old port, and passes the new port to the probe if one is still held.
            if (found->rank > entry.port_rank && entry.known_port != found->port) {
                entry.known_port = found->port;
                entry.port_rank = found->rank;
                if (entry.probe) entry.probe->port.store(found->port);
                entry.ready = false;
                entry.not_answering = false;
            }
        }
    }
    append_log_line(entry, line.level, line.text);
}

// The flag is set before the handle is dropped, because afterwards the entry has no way to reach
// the probe. Calling it again is harmless.
void release_probe(ServiceEntry& entry) {
    if (!entry.probe) return;
    entry.probe->stop.store(true);
    entry.probe.reset();
}

// Drops what was true only of the live run, while the log and the exit code stay for the user to
// read. Leaving Running also makes apply_service_event ignore later events of this run.
void apply_end(ServiceEntry& entry, std::int32_t code) {
    // The reader that sent the end waited for the process; what is left of
    // its tree ends with the job.
    if (entry.process) entry.process->stop();
    entry.process.reset();
    entry.state = RunState::Exited;
    entry.exit_code = code;
    entry.url.reset();
    entry.known_port.reset();
    entry.port_rank = 0;
    entry.ready = false;
    entry.not_answering = false;
    end_managed_postgres(entry);
    release_probe(entry);
    append_log_line(entry, code == 0 ? kLevelNote : kLevelError, "Exited with code " + std::to_string(code));
}

}  // namespace

// The pointer goes into the `entries` vector, so adding or removing an entry can invalidate it;
// null when no entry has the id.
ServiceEntry* ServicesStore::find(std::uint64_t id) {
    auto found = std::ranges::find(entries, id, &ServiceEntry::id);
    return found == entries.end() ? nullptr : &*found;
}

ServicesStore load_services_store(std::string_view project, const DetectServices& detect) {
    ServicesStore store;
    ProcessesFile file = read_file(project, store);
    if (!file.refused.empty()) {
        // Saving would drop the refused rows from the file: it stays as it is.
        store.saving_off = true;
        store.load_problem = file.refused.front();
    }
    const bool from_file = file.processes.has_value();
    std::vector<ServiceRecord> services;
    if (from_file) services = std::move(*file.processes);
    else if (detect) services = detect(project);
    // Detected rows get false here, so the flag marks just the commands that the file supplied.
    for (ServiceRecord& record : services) add_service(store, std::move(record)).from_file = from_file;
    store.caches = std::move(file.caches);
    store.items = std::move(file.items);
    return store;
}

std::expected<void, std::string> save_services_store(const ServicesStore& store, std::string_view project) {
    const std::string path = processes_file_path(project);
    if (store.saving_off)
        return std::unexpected(path + ": " + store.load_problem.value_or(could_not_read("unknown")) + ".");
    // Only the records are gathered: ids, run state and logs are not passed to the writer.
    std::vector<ServiceRecord> records;
    records.reserve(store.entries.size());
    for (const ServiceEntry& entry : store.entries) records.push_back(entry.record);
    if (auto written = core::write_file_atomic(path, processes_to_text(records, store.caches, store.items)); !written)
        return std::unexpected(path + ": " + written.error());
    return {};
}

// Ids start at 1 in a new store and are not reused, so a late event cannot hit a newer row. The
// returned reference lasts only until `entries` grows again.
ServiceEntry& add_service(ServicesStore& store, ServiceRecord record) {
    ServiceEntry& entry = store.entries.emplace_back();
    entry.id = ++store.next_id;
    entry.record = std::move(record);
    ++store.changes;
    return entry;
}

void stop_service_by_id(ServicesStore& store, std::uint64_t id) {
    if (ServiceEntry* entry = store.find(id); entry && entry->state == RunState::Running) {
        stop_service(*entry);
        append_log_line(*entry, kLevelNote, "Stopped");
    }
    // Raised even when nothing was running or the id is unknown.
    ++store.changes;
}

void stop_all_services(ServicesStore& store) {
    for (ServiceEntry& entry : store.entries)
        if (entry.state == RunState::Running) stop_service(entry);
}

bool apply_service_event(ServicesStore& store, std::uint64_t id, std::uint64_t run, const ServiceEventKind& event) {
    ServiceEntry* found = store.find(id);
    if (!found) return false;
    ServiceEntry& entry = *found;
    // An event from an earlier run, or one arriving after the end, is dropped but still returns
    // true, because the row exists. `changes` is not raised for it.
    if (entry.run != run || entry.state != RunState::Running) return true;
    take_postgres_port(entry);
    if (const auto* line = std::get_if<OutputLine>(&event)) {
        apply_line(entry, *line);
    } else if (const auto* answered = std::get_if<Answered>(&event)) {
        // An answer can be about a port since replaced: if the probe reached 3000 and the output
        // has meanwhile named 5173, the answer for 3000 is ignored, unless it reports what the
        // service listens on.
        if (entry.known_port && *entry.known_port != answered->port && !answered->listened) return true;
        entry.ready = true;
        entry.not_answering = false;
        if (answered->listened) {
            // What the service listens on outranks any line of its output.
            entry.known_port = answered->port;
            entry.port_rank = kPortListened;
        }
        if (!entry.known_port) entry.known_port = answered->port;
        release_probe(entry);
    } else if (const auto* silent = std::get_if<NotAnswering>(&event)) {
        // Silence never takes back readiness, and silence on a port other than the known one says
        // nothing about the service.
        if ((entry.known_port && *entry.known_port != silent->port) || entry.ready) return true;
        entry.not_answering = true;
        if (!entry.known_port) entry.known_port = silent->port;
    } else if (const auto* ended = std::get_if<OutputEnded>(&event)) {
        apply_end(entry, ended->exit_code);
    } else if (const auto* browser = std::get_if<BrowserFailed>(&event)) {
        append_log_line(entry, kLevelError, browser_failed_text(browser->words));
    }
    ++store.changes;
    return true;
}

std::string browser_failed_text(std::string_view words) { return "The browser did not start: " + std::string(words); }

void append_log_line(ServiceEntry& entry, std::uint8_t level, std::string_view text) {
    entry.log_time = seconds_since_local_midnight();
    // Levels above kLevelError are lowered to it, which keeps the cast within the levels used
    // here.
    entry.log.push_at(static_cast<quorl::LogLevel>(std::min<std::uint8_t>(level, kLevelError)), entry.log_time, text);
}

// This test and the next two split the Postgres rows without overlap: a version means own, neither
// version nor db means the user's, and a db alone means an install. A row without Postgres
// settings matches none.
bool is_own_postgres(const ServiceEntry& entry) {
    return entry.record.postgres && !entry.record.postgres->version.empty();
}

bool stands_for_users_postgres(const ServiceEntry& entry) {
    return entry.record.postgres && entry.record.postgres->version.empty() && entry.record.postgres->db.empty();
}

bool is_install_row(const ServiceEntry& entry) {
    return entry.record.postgres && entry.record.postgres->version.empty() && !entry.record.postgres->db.empty();
}

bool add_own_postgres_row(ServicesStore& store) {
    if (!store.postgres.names_database) return false;
    const bool listed = std::ranges::any_of(store.entries, stands_for_users_postgres);
    if (listed) return false;
    ServiceRecord row;
    row.name = std::string(kYoursRowName);
    // Default settings, rather than none, make this a Postgres row that stands_for_users_postgres
    // recognises, so a second call adds nothing.
    row.postgres = PostgresSettings{};
    add_service(store, std::move(row));
    return true;
}

std::string postgres_root(const ServicesStore& store) {
    return pg::postgres_root(store.postgres_root_override);
}

}  // namespace services
