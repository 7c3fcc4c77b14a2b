#include "space/agents/processes.h"

#include <algorithm>
#include <cstdio>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"

namespace agents {

namespace {

constexpr std::string_view kCacheWords[] = {"redis", "valkey", "memcached"};
constexpr std::uint16_t kMemcachedPort = 11211;
constexpr std::uint16_t kRedisPort = 6379;

std::string string_or_empty(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    const core::JsonText* text = value ? value->as_string() : nullptr;
    return text ? std::string(*text) : std::string();
}

template <class Number>
std::optional<Number> whole_number(const core::Json* value) {
    std::optional<std::int64_t> number = value ? value->as_int() : std::nullopt;
    if (!number || *number < 0 || static_cast<std::uint64_t>(*number) > static_cast<std::uint64_t>(Number(~Number(0))))
        return std::nullopt;
    return static_cast<Number>(*number);
}

core::Json entry_to_json(const ProcessEntry& entry) {
    core::Json object = core::Json::object();
    object.set("name", core::Json::string(entry.name));
    object.set("dir", core::Json::string(entry.dir));
    object.set("cmd", core::Json::string(entry.cmd));
    if (!entry.build.empty()) object.set("build", core::Json::string(entry.build));
    if (entry.site) object.set("site", core::Json::boolean(true));
    if (entry.postgres) {
        core::Json block = core::Json::object();
        block.set("version", core::Json::string(entry.postgres->version));
        block.set("port", core::Json::number(std::int64_t{entry.postgres->port}));
        block.set("db", core::Json::string(entry.postgres->db));
        if (entry.postgres->slot != 0) block.set("slot", core::Json::number(std::int64_t{entry.postgres->slot}));
        object.set("postgres", std::move(block));
    }
    return object;
}

std::optional<ProcessEntry> entry_from_json(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    ProcessEntry entry;
    entry.name = string_or_empty(value, "name");
    entry.dir = string_or_empty(value, "dir");
    entry.cmd = string_or_empty(value, "cmd");
    entry.build = string_or_empty(value, "build");
    const core::Json* site = value.get("site");
    entry.site = site && site->as_bool() == true;
    const core::Json* postgres = value.get("postgres");
    if (postgres && postgres->is_object()) {
        PostgresBlock block;
        block.version = string_or_empty(*postgres, "version");
        block.port = whole_number<std::uint16_t>(postgres->get("port")).value_or(0);
        block.db = string_or_empty(*postgres, "db");
        block.slot = whole_number<std::uint32_t>(postgres->get("slot")).value_or(0);
        entry.postgres = std::move(block);
    }
    entry.from_file = true;
    return entry;
}

bool is_blank(std::string_view text) {
    return std::ranges::all_of(text, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; });
}

bool duplicates(const ProcessEntry& entry, const DetectedService& service) {
    if (entry.dir != service.dir || entry.site != service.site || entry.postgres.has_value()) return false;
    return entry.site || entry.cmd == service.cmd;
}

}  // namespace

ProcessEntry& ProcessList::add(ProcessEntry entry) {
    entry.id = next_id++;
    entries.push_back(std::move(entry));
    ++changes;
    return entries.back();
}

ProcessEntry* ProcessList::find(std::uint64_t id) {
    auto found = std::ranges::find(entries, id, &ProcessEntry::id);
    return found == entries.end() ? nullptr : &*found;
}

std::string processes_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "processes.json");
}

std::string processes_to_text(const ProcessList& list) {
    core::Json document = core::Json::object();
    core::Json entries = core::Json::array();
    for (const ProcessEntry& entry : list.entries) entries.push(entry_to_json(entry));
    document.set("processes", std::move(entries));
    if (!list.caches.empty()) {
        core::Json caches = core::Json::array();
        for (const CacheServer& cache : list.caches) {
            core::Json object = core::Json::object();
            object.set("kind", core::Json::string(std::string(kCacheWords[static_cast<std::size_t>(cache.kind)])));
            const std::uint16_t fallback = cache.kind == CacheKind::Memcached ? kMemcachedPort : kRedisPort;
            object.set("port", core::Json::number(std::int64_t{cache.port.value_or(fallback)}));
            caches.push(std::move(object));
        }
        document.set("caches", std::move(caches));
    }
    if (!list.items.empty()) {
        core::Json items = core::Json::array();
        for (std::uint8_t item : list.items) {
            if (item < std::size(kItemWords)) items.push(core::Json::string(std::string(kItemWords[item])));
        }
        document.set("items", std::move(items));
    }
    std::string text = core::json_to_text(document);
    text += '\n';
    return text;
}

LoadedProcesses load_processes(std::string_view project) {
    const std::string path = processes_file_path(project);
    LoadedProcesses loaded;
    auto damaged = [&](std::string why) {
        loaded.list.file_damaged = true;
        loaded.problem = JobNotice{NoticeKind::Warning, "The processes could not be read",
                                   path + why + " The list starts empty; the file is left as it is."};
        return std::move(loaded);
    };
    auto bytes = core::read_project_file(project, path, kMaxProcessesFileBytes);
    if (!bytes) {
        if (bytes.error().missing) return loaded;
        return damaged(": " + bytes.error().message + ".");
    }
    std::optional<core::Json> document = core::json_parse(*bytes);
    if (!document) return damaged(" is not valid JSON.");

    ProcessList& list = loaded.list;
    const core::Json* entries = document->get("processes");
    if (const core::JsonArray* array = entries ? entries->as_array() : nullptr) {
        for (const core::Json& value : *array) {
            if (auto entry = entry_from_json(value)) list.add(std::move(*entry));
        }
    }
    const core::Json* caches = document->get("caches");
    if (const core::JsonArray* array = caches ? caches->as_array() : nullptr) {
        for (const core::Json& value : *array) {
            const std::string kind = value.is_object() ? string_or_empty(value, "kind") : std::string();
            auto word = std::ranges::find(kCacheWords, kind);
            if (word == std::ranges::end(kCacheWords)) continue;
            list.caches.push_back({static_cast<CacheKind>(word - std::ranges::begin(kCacheWords)),
                                   whole_number<std::uint16_t>(value.get("port"))});
        }
    }
    const core::Json* items = document->get("items");
    if (const core::JsonArray* array = items ? items->as_array() : nullptr) {
        for (const core::Json& value : *array) {
            const core::JsonText* text = value.as_string();
            auto word = text ? std::ranges::find(kItemWords, text->view()) : std::ranges::end(kItemWords);
            if (word == std::ranges::end(kItemWords)) continue;
            const auto item = static_cast<std::uint8_t>(word - std::ranges::begin(kItemWords));
            if (std::ranges::find(list.items, item) == list.items.end()) list.items.push_back(item);
        }
    }
    list.changes = 0;
    return loaded;
}

std::optional<JobNotice> save_processes(const ProcessList& list, std::string_view project) {
    const std::string path = processes_file_path(project);
    if (list.file_damaged) {
        return JobNotice{NoticeKind::Error, "The processes were not saved",
                         path + ": the file could not be read when the project opened, so it is left as it is."};
    }
    if (auto written = core::write_file_atomic(path, processes_to_text(list)); !written) {
        return JobNotice{NoticeKind::Error, "The processes were not saved", path + ": " + written.error()};
    }
    return std::nullopt;
}

std::optional<JobNotice> find_what_runs(ProcessList& list, const std::vector<DetectedService>& detected,
                                        std::optional<PostgresBlock> own_postgres, bool report,
                                        const StopEntry& stop) {
    std::size_t count = 0;
    if (own_postgres && own_postgres->version.empty()) {
        const bool listed = std::ranges::any_of(
            list.entries, [](const ProcessEntry& entry) { return entry.postgres && entry.postgres->version.empty(); });
        if (!listed) {
            ProcessEntry entry;
            entry.name = "Your Postgres";
            entry.postgres = std::move(own_postgres);
            list.add(std::move(entry));
            count = 1;
        }
    }
    for (const DetectedService& service : detected) {
        if (!service.site && is_blank(service.cmd)) continue;
        if (std::ranges::any_of(list.entries, [&](const ProcessEntry& entry) { return duplicates(entry, service); }))
            continue;
        auto idle_blank = std::ranges::find_if(list.entries, [](const ProcessEntry& entry) {
            return !entry.site && is_blank(entry.cmd) && entry.state != 1 && !entry.postgres;
        });
        if (idle_blank != list.entries.end()) {
            if (stop) stop(*idle_blank);
            list.entries.erase(idle_blank);
        }
        ProcessEntry entry;
        entry.name = service.name;
        entry.dir = service.dir;
        entry.cmd = service.cmd;
        entry.build = service.build;
        entry.site = service.site;
        entry.site_address = service.site_address;
        list.add(std::move(entry));
        ++count;
    }
    if (count > 0)
        return JobNotice{NoticeKind::Information, "Found what runs",
                         "Run them, or preview the site, from their rows in the App Manager."};
    if (report)
        return JobNotice{NoticeKind::Information, "Nothing new found", "Nothing else to run was found in the project's files."};
    return std::nullopt;
}

namespace {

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

}  // namespace

std::string command_shown_whole(const ProcessEntry& entry) {
    std::string text;
    if (!entry.build.empty()) {
        append_visible(entry.build, text);
        text += " && ";
    }
    append_visible(entry.cmd, text);
    text += "  (in ";
    append_visible(entry.dir.empty() ? std::string_view("the project folder") : std::string_view(entry.dir), text);
    text += ")";
    return text;
}

std::optional<JobNotice> start_process(ProcessList& list, std::uint64_t id, bool shown, const StartEntry& start) {
    ProcessEntry* entry = list.find(id);
    if (!entry) return std::nullopt;
    if (entry->from_file && !shown) {
        return JobNotice{NoticeKind::Warning, "The process did not start",
                         "Its command comes from processes.json and runs only once it has been shown: " +
                             command_shown_whole(*entry)};
    }
    auto started = start(*entry);
    if (!started) return JobNotice{NoticeKind::Error, "The process did not start", started.error()};
    entry->state = 1;
    entry->from_file = false;  // shown and started by the user: it is theirs now
    ++list.changes;
    return std::nullopt;
}

void stop_process(ProcessList& list, std::uint64_t id, bool remove, const StopEntry& stop) {
    ProcessEntry* entry = list.find(id);
    if (!entry) return;
    if (entry->state == 1) {
        if (stop) stop(*entry);
        entry->state = 0;
    }
    if (remove) std::erase_if(list.entries, [id](const ProcessEntry& e) { return e.id == id; });
    ++list.changes;
}

void add_item(ProcessList& list, std::uint8_t item) {
    if (item >= std::size(kItemWords) || std::ranges::find(list.items, item) != list.items.end()) return;
    list.items.push_back(item);
    ++list.changes;
}

void remove_cache(ProcessList& list, std::size_t index) {
    if (index >= list.caches.size()) return;
    list.caches.erase(list.caches.begin() + static_cast<std::ptrdiff_t>(index));
    ++list.changes;
}

}  // namespace agents
