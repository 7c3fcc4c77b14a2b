#include "space/services/records.h"

#include <algorithm>
#include <limits>

#include "core/path.h"
#include "space/pg/names.h"

namespace services {

namespace {

std::string string_or_empty(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    const core::JsonText* text = value ? value->as_string() : nullptr;
    return text ? text->str() : std::string();
}

// A number member is usable when its text is an optional "+" and decimal
// digits only, and its value is at most `most`.
std::optional<std::uint64_t> plain_number(const core::Json* value, std::uint64_t most) {
    std::optional<std::string_view> text = value ? value->as_number_text() : std::nullopt;
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(ch - '0');
        if (number > (most - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

template <class Items, class Read>
auto read_array(const core::Json& document, std::string_view key, Read read) {
    Items items;
    const core::Json* list = document.get(key);
    if (const core::JsonArray* array = list ? list->as_array() : nullptr) {
        for (const core::Json& value : *array)
            if (auto item = read(value)) items.push_back(std::move(*item));
    }
    return items;
}

std::optional<ItemKind> item_from_json(const core::Json& value) {
    const core::JsonText* text = value.as_string();
    if (!text) return std::nullopt;
    auto word = std::ranges::find(kItemWords, text->view());
    if (word == kItemWords.end()) return std::nullopt;
    return static_cast<ItemKind>(word - kItemWords.begin());
}

}  // namespace

std::uint16_t default_cache_port(CacheKind kind) {
    return kind == CacheKind::Memcached ? 11211 : 6379;
}

std::optional<ServiceRecord> process_entry_from_json(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const core::Json* name = value.get("name");
    if (!name || !name->is_string()) return std::nullopt;
    ServiceRecord record;
    record.name = name->as_string()->str();
    record.dir = string_or_empty(value, "dir");
    record.cmd = string_or_empty(value, "cmd");
    record.build = string_or_empty(value, "build");
    const core::Json* site = value.get("site");
    record.site = site && site->as_bool().value_or(false);
    const core::Json* postgres = value.get("postgres");
    if (postgres && postgres->is_object()) {
        PostgresSettings settings;
        settings.version = string_or_empty(*postgres, "version");
        settings.db = string_or_empty(*postgres, "db");
        settings.port = static_cast<std::uint16_t>(
            plain_number(postgres->get("port"), std::numeric_limits<std::uint16_t>::max()).value_or(0));
        settings.slot = static_cast<std::uint32_t>(
            plain_number(postgres->get("slot"), std::numeric_limits<std::uint32_t>::max()).value_or(0));
        record.postgres = std::move(settings);
    }
    return record;
}

std::optional<CacheEntry> cache_entry_from_json(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const core::Json* kind = value.get("kind");
    const core::JsonText* word = kind ? kind->as_string() : nullptr;
    if (!word) return std::nullopt;
    auto found = std::ranges::find(kCacheWords, word->view());
    if (found == kCacheWords.end()) return std::nullopt;
    CacheEntry cache;
    cache.kind = static_cast<CacheKind>(found - kCacheWords.begin());
    if (auto port = plain_number(value.get("port"), std::numeric_limits<std::uint16_t>::max()))
        cache.port = static_cast<std::uint16_t>(*port);
    return cache;
}

core::Json service_to_json(const ServiceRecord& record) {
    core::Json object = core::Json::object();
    object.set("name", core::Json::string(record.name));
    object.set("dir", core::Json::string(record.dir));
    object.set("cmd", core::Json::string(record.cmd));
    if (!record.build.empty()) object.set("build", core::Json::string(record.build));
    if (record.site) object.set("site", core::Json::boolean(true));
    if (record.postgres) {
        core::Json postgres = core::Json::object();
        postgres.set("version", core::Json::string(record.postgres->version));
        postgres.set("port", core::Json::number(std::int64_t{record.postgres->port}));
        postgres.set("db", core::Json::string(record.postgres->db));
        if (record.postgres->slot != 0) postgres.set("slot", core::Json::number(std::int64_t{record.postgres->slot}));
        object.set("postgres", std::move(postgres));
    }
    return object;
}

core::Json cache_to_json(const CacheEntry& cache) {
    core::Json object = core::Json::object();
    object.set("kind", core::Json::string(kCacheWords[static_cast<std::size_t>(cache.kind)]));
    object.set("port", core::Json::number(std::int64_t{cache.port.value_or(default_cache_port(cache.kind))}));
    return object;
}

ProcessesFile processes_from_json(const core::Json& document) {
    ProcessesFile file;
    if (!document.is_object()) {
        file.processes.emplace();
        return file;
    }
    file.processes = read_array<std::vector<ServiceRecord>>(document, "processes", process_entry_from_json);
    std::erase_if(*file.processes, [&file](const ServiceRecord& record) {
        if (!record.postgres) return false;
        auto checked = pg::check_stored_row(record.postgres->version, record.postgres->db);
        if (checked) return false;
        file.refused.push_back(checked.error());
        return true;
    });
    file.caches = read_array<std::vector<CacheEntry>>(document, "caches", cache_entry_from_json);
    file.items = read_array<std::vector<ItemKind>>(document, "items", item_from_json);
    return file;
}

std::string processes_to_text(const std::vector<ServiceRecord>& services, const std::vector<CacheEntry>& caches,
                              const std::vector<ItemKind>& items) {
    core::Json document = core::Json::object();
    core::Json list = core::Json::array();
    for (const ServiceRecord& record : services) list.push(service_to_json(record));
    document.set("processes", std::move(list));
    if (!caches.empty()) {
        core::Json array = core::Json::array();
        for (const CacheEntry& cache : caches) array.push(cache_to_json(cache));
        document.set("caches", std::move(array));
    }
    if (!items.empty()) {
        core::Json array = core::Json::array();
        for (ItemKind item : items) array.push(core::Json::string(kItemWords[static_cast<std::size_t>(item)]));
        document.set("items", std::move(array));
    }
    std::string text;
    core::json_write_value(document, 0, text);
    text += '\n';
    return text;
}

std::string processes_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "processes.json");
}

}  // namespace services
