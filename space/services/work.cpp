#include "space/services/work.h"

#include <algorithm>
#include <cstdio>

#include "core/text.h"
#include "plat/cacheserver.h"
#include "plat/paths.h"
#include "space/services/approval.h"
#include "space/services/cacherun.h"
#include "space/services/items.h"
#include "space/services/notify.h"
#include "space/services/pgactions.h"
#include "space/services/site.h"

namespace services {

namespace {

// Whether a detected service is one the list already keeps: a site in the
// same folder, or a program of which two of folder, name and command agree,
// so a row whose command, folder or name the user changed is still the one
// detected (and keeps the user's words).
bool duplicates(const ServiceRecord& listed, const ServiceRecord& found) {
    if (listed.site != found.site || listed.postgres.has_value()) return false;
    if (listed.site) return listed.dir == found.dir;
    const int agree = int(listed.dir == found.dir) + int(listed.name == found.name) + int(listed.cmd == found.cmd);
    return agree >= 2;
}

bool idle_blank(const ServiceEntry& entry) {
    return !entry.record.site && core::is_blank(entry.record.cmd, core::line_blanks) && entry.state != RunState::Running &&
           !entry.record.postgres;
}

void append_visible(std::string_view text, std::string& out) {
    for (unsigned char ch : text) {
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (ch == '\t') out += "\\t";
        else if (ch < 0x20 || ch == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", ch);
            out += escape;
        } else out += static_cast<char>(ch);
    }
}

std::optional<core::Toast> start_now(ServicesWork& work, std::uint64_t id, bool build, const ServicesHost& host) {
    auto started = start_service(work.store, id, host.project, build, host.notifier);
    ServiceEntry* entry = work.store.find(id);
    if (entry) entry->start_problem = started ? std::string() : started.error();
    if (started) return std::nullopt;
    return core::Toast{"The process did not start", started.error(), core::ToastLevel::Error};
}

// Whether the program's own reading of the project's files gives this
// command for the row's folder: then the program wrote it into the file.
bool scan_finds(const ServiceRecord& row, std::string_view command, const ServicesHost& host) {
    if (!host.detect) return false;
    for (const ServiceRecord& found : host.detect(host.project))
        if (found.dir == row.dir && (found.cmd == command || found.build == command)) return true;
    return false;
}

std::optional<core::Toast> start_row(ServicesWork& work, const StartServiceRow& start, const ServicesHost& host) {
    const ServiceEntry* entry = work.store.find(start.id);
    if (entry && entry->from_file) {
        const std::string& command = start.build ? entry->record.build : entry->record.cmd;
        if (!core::is_blank(command, core::line_blanks) && !command_approved(host.settings_dir, host.project, command)) {
            work.question = FileCommandQuestion{start.id, start.build, command,
                                                command_shown_whole(entry->record, start.build),
                                                scan_finds(entry->record, command, host)};
            return std::nullopt;
        }
    }
    return start_now(work, start.id, start.build, host);
}

std::optional<core::Toast> answer(ServicesWork& work, bool yes, const ServicesHost& host) {
    std::optional<FileCommandQuestion> question = std::move(work.question);
    work.question.reset();
    if (!question || !yes) return std::nullopt;
    const ServiceEntry* entry = work.store.find(question->id);
    // The command asked about is the one that runs, or nothing runs.
    if (!entry || (question->build ? entry->record.build : entry->record.cmd) != question->command)
        return std::nullopt;
    if (auto kept = approve_command(host.settings_dir, host.project, question->command); !kept)
        return core::Toast{"The process did not start", "Your yes could not be kept: " + kept.error(),
                           core::ToastLevel::Error};
    return start_now(work, question->id, question->build, host);
}

void stop_row(ServicesStore& store, const StopServiceRow& stop) {
    stop_service_by_id(store, stop.id);
    if (stop.remove) std::erase_if(store.entries, [&](const ServiceEntry& entry) { return entry.id == stop.id; });
}

}  // namespace

std::optional<core::Toast> find_services_again(ServicesStore& store, const std::vector<ServiceRecord>& detected,
                                               bool report) {
    std::size_t count = add_own_postgres_row(store) ? 1 : 0;
    for (const ServiceRecord& found : detected) {
        if (!found.site && core::is_blank(found.cmd, core::line_blanks)) continue;
        if (std::ranges::any_of(store.entries, [&](const ServiceEntry& e) { return duplicates(e.record, found); }))
            continue;
        auto blank = std::ranges::find_if(store.entries, idle_blank);
        if (blank != store.entries.end()) {
            stop_service(*blank);
            store.entries.erase(blank);
        }
        add_service(store, found);
        ++count;
    }
    if (count > 0)
        return core::Toast{"Found what runs", "Run them, or preview the site, from their rows in the App Manager.",
                           core::ToastLevel::Information};
    if (report)
        return core::Toast{"Nothing new found", "Nothing else to run was found in the project's files.",
                           core::ToastLevel::Information};
    return std::nullopt;
}

std::optional<core::Toast> save_processes(const ServicesStore& store, std::string_view project) {
    auto saved = save_services_store(store, project);
    if (saved) return std::nullopt;
    return core::Toast{"The processes were not saved", saved.error(), core::ToastLevel::Error};
}

std::optional<core::Toast> save_processes_if_changed(ServicesWork& work, std::string_view project) {
    std::string text = processes_text(work.store);
    if (text == work.saved_text) return std::nullopt;
    if (auto problem = save_processes(work.store, project)) return problem;
    work.saved_text = std::move(text);
    return std::nullopt;
}

std::string processes_text(const ServicesStore& store) {
    std::vector<ServiceRecord> records;
    records.reserve(store.entries.size());
    for (const ServiceEntry& entry : store.entries) records.push_back(entry.record);
    return processes_to_text(records, store.caches, store.items);
}

std::string_view file_command_reason(bool from_scan) {
    if (from_scan)
        return "tessaloo wrote it there from the project's own files (its scripts and manifests): run it only if you "
               "trust what it does.";
    return "It came with the project, not from you: run it only if you trust what it does.";
}

ServicesWork open_services(std::string_view project, const DetectServices& detect) {
    ServicesWork work;
    work.store = load_services_store(project, detect);
    // An install's row left by a run that ended before its install did has
    // nothing to run; it would only hide the way to add one.
    std::erase_if(work.store.entries, is_install_row);
    refresh_yours(work.store, project);
    // The user's own Postgres is listed from the start; it is saved with the
    // next change, not merely because the project opened.
    add_own_postgres_row(work.store);
    work.saved_text = processes_text(work.store);
    return work;
}

std::string command_shown_whole(const ServiceRecord& record, bool build) {
    std::string text;
    append_visible(build ? record.build : record.cmd, text);
    text += "  (in ";
    append_visible(record.dir.empty() ? std::string_view("the project folder") : std::string_view(record.dir), text);
    text += ")";
    return text;
}

namespace {

// The browser is sent to the site through a page that only this user can
// read, so that its one-use ticket never stands in a command line, where
// every user of the machine could read it and take it first.
std::optional<core::Toast> open_preview(ServicesStore& store, ServiceEntry& entry, const ServicesHost& host) {
    if (!host.open_page || !entry.static_server) return std::nullopt;
    auto not_opened = [&](const std::string& text) {
        append_log_line(entry, kLevelError, text);
        ++store.changes;
        return core::Toast{"The preview was not opened", text, core::ToastLevel::Error};
    };
    auto folder = plat::user_runtime_folder();
    if (!folder) return not_opened("There is no folder of this user's own for the browser's page: " + folder.error());
    auto page = write_handoff_page(*entry.static_server, *folder);
    if (!page) return not_opened(page.error());
    auto failed = [notifier = host.notifier, id = entry.id, run = entry.run](std::string words) {
        (void)notify(notifier, id, run, BrowserFailed{std::move(words)});
    };
    if (auto opened = host.open_page(*page, std::move(failed)); !opened) {
        entry.static_server->access->page()->remove();
        return not_opened(browser_failed_text(opened.error()));
    }
    return std::nullopt;
}

}  // namespace

std::vector<core::Toast> apply_service_action(ServicesWork& work, const ServiceAction& action,
                                              const ServicesHost& host) {
    std::optional<core::Toast> toast;
    if (const auto* find = std::get_if<FindWhatRuns>(&action)) {
        refresh_yours(work.store, host.project);
        toast = find_services_again(work.store, host.detect ? host.detect(host.project) : std::vector<ServiceRecord>{},
                                    find->report);
    } else if (const auto* start = std::get_if<StartServiceRow>(&action)) {
        toast = start_row(work, *start, host);
    } else if (const auto* stop = std::get_if<StopServiceRow>(&action)) {
        stop_row(work.store, *stop);
    } else if (const auto* answered = std::get_if<AnswerFileCommand>(&action)) {
        toast = answer(work, answered->yes, host);
    }
    std::vector<core::Toast> toasts;
    if (const auto* save = std::get_if<SaveRows>(&action)) {
        // What the user typed is theirs: it never asks before it runs.
        for (const std::string& command : save->typed_commands)
            if (auto kept = approve_command(host.settings_dir, host.project, command); !kept)
                toasts.push_back({"The command was not kept as yours", kept.error(), core::ToastLevel::Warning});
        ++work.store.changes;
    } else if (const auto* item = std::get_if<AddItem>(&action)) {
        if (static_cast<std::size_t>(item->kind) < kItemKinds) add_item_kind(work.store, item->kind);
    } else if (const auto* cache = std::get_if<AddCacheServer>(&action)) {
        const CacheKind kind = cache->kind == CacheKind::Redis ? CacheKind::Redis : CacheKind::Valkey;
        // Where the system's packages bring the server, a row runs the
        // installed one; elsewhere the Linux pack runs the listed server.
        if (plat::cache_servers_from_system_packages()) {
            const std::size_t before = work.store.entries.size();
            toast = add_cache_service(work.store, kind, system_cache_world());
            // The user's own click made its command: it never asks before it runs.
            if (work.store.entries.size() > before)
                if (auto kept = approve_command(host.settings_dir, host.project, work.store.entries.back().record.cmd);
                    !kept)
                    toasts.push_back({"The command was not kept as yours", kept.error(), core::ToastLevel::Warning});
        } else
            add_cache_server(work.store, kind);
    } else if (const auto* open = std::get_if<OpenAddress>(&action)) {
        if (ServiceEntry* site = site_showing(work.store, open->address)) {
            toast = open_preview(work.store, *site, host);
        } else if (host.open_address) {
            // A row's page: a browser that fails later is said in its log and a toast.
            std::function<void(std::string)> failed;
            for (const ServiceEntry& entry : work.store.entries)
                if (entry.url && *entry.url == open->address) {
                    failed = [notifier = host.notifier, id = entry.id, run = entry.run](std::string words) {
                        (void)notify(notifier, id, run, BrowserFailed{std::move(words)});
                    };
                    break;
                }
            toast = host.open_address(open->address, std::move(failed));
        }
    } else if (const auto* not_built = std::get_if<NotBuilt>(&action)) {
        toast = core::Toast{not_built->name + ": not built yet", not_built->text, core::ToastLevel::Information};
    } else if (const auto* start = std::get_if<StartServiceRow>(&action)) {
        ServiceEntry* entry = work.store.find(start->id);
        if (entry && entry->record.site && entry->state == RunState::Running && entry->static_server)
            if (auto problem = open_preview(work.store, *entry, host)) toasts.push_back(std::move(*problem));
    }
    if (toast) toasts.push_back(std::move(*toast));
    if (auto unsaved = save_processes_if_changed(work, host.project)) toasts.push_back(std::move(*unsaved));
    return toasts;
}

}  // namespace services
