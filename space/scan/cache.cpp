/*
 * Writes a scan's findings as JSON text and reads that text back, for a project that is opened
 * before a new scan. Saving goes from the result through one JSON object to an atomic file write.
 * Loading parses the text leniently, so a malformed element costs that element and not the rest of
 * the cache. After parsing, loading drops apps whose folder is not a relative path inside the
 * project and works out the remaining install hints again from the manifests on disk. Platforms
 * and the skipped set-up flag come from the project settings, not from the cache.
 */
#include "space/scan/cache.h"

#include <limits>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"
#include "space/scan/installstate.h"
#include "space/scan/platforms.h"
#include "space/scan/tables.h"
#include "space/scan/words.h"
#include "space/vaults/manifest.h"

namespace scan {

namespace {

using core::Json;

// An absent text becomes null rather than "", so string_or_none can tell the two apart when the
// cache is read back.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json::string(*text) : Json::null(); }

// The number goes in as decimal text, so the upper half of the 64-bit range is not forced through
// a signed integer.
Json unsigned_number(std::uint64_t value) { return Json::number_text(std::to_string(value)); }

Json strings(const std::vector<std::string>& texts) {
    core::JsonArray out;
    for (const auto& text : texts) out.push_back(Json::string(text));
    return Json::array(std::move(out));
}

// The keys and words written here are the ones read_app looks up, so a change to either has to be
// made in both.
Json app_json(const App& app) {
    core::JsonArray libs, wants;
    for (const auto& lib : app.libs)
        libs.push_back(Json::object({{"role", Json::string(library_role_word(lib.role))},
                                     {"name", Json::string(lib.name)},
                                     {"version", Json::string(lib.version)}}));
    for (const auto& want : app.wants)
        wants.push_back(Json::object({{"tool", Json::string(tool_word(want.tool))},
                                      {"range", Json::string(want.range)},
                                      {"from", Json::string(want.from)}}));
    Json install = app.install ? Json::object({{"why", Json::string(app.install->why)},
                                               {"cmd", Json::string(app.install->cmd)},
                                               {"dir", Json::string(app.install->dir)}})
                               : Json::null();
    // An unknown platform is written as null. On reading, null is not a string, so read_app leaves
    // the platform of a new App untouched.
    return Json::object({{"dir", Json::string(app.dir)},
                         {"platform", app.platform == Platform::Unknown ? Json::null()
                                                                        : Json::string(platform_word(app.platform))},
                         {"framework", text_or_null(app.framework)},
                         {"version", Json::string(app.version)},
                         {"libs", Json::array(std::move(libs))},
                         {"runtime", text_or_null(app.runtime)},
                         {"pm", text_or_null(app.pm)},
                         {"wants", Json::array(std::move(wants))},
                         {"install", std::move(install)}});
}

// A JSON number whose text is an unsigned decimal integer (at most one
// leading "+") no larger than `max`.
std::optional<std::uint64_t> whole_number(const Json* value, std::uint64_t max) {
    // A missing member arrives here as a null pointer, so callers can pass the result of get()
    // straight in.
    if (!value || !value->is_number()) return std::nullopt;
    auto text = value->as_number_text();
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (char c : digits) {
        // This also turns away "-1", "1.5" and "1e3", which are valid JSON numbers but not plain
        // digits.
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With number at 1844674407370955161, a digit of 5
        // passes and gives exactly the 64-bit maximum, while a digit of 6 lowers the bound to
        // 1844674407370955160 and is refused.
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    if (number > max) return std::nullopt;
    return number;
}

// The limit is checked before the cast, so 65535 is accepted and 65536 gives nothing instead of
// wrapping to 0. Zero itself passes.
std::optional<std::uint16_t> port_number(const Json* value) {
    auto number = whole_number(value, std::numeric_limits<std::uint16_t>::max());
    if (!number) return std::nullopt;
    return static_cast<std::uint16_t>(*number);
}

// Null stands for both a missing member and one of another type, so callers need a single test
// before they use the text.
const core::JsonText* string_member(const Json& object, std::string_view key) {
    const Json* value = object.get(key);
    return value ? value->as_string() : nullptr;
}

// For members whose absence does not matter: a missing or mistyped one reads as "".
std::string string_or_empty(const Json& object, std::string_view key) {
    const auto* text = string_member(object, key);
    return text ? text->str() : std::string();
}

// Unlike string_or_empty, this keeps "not known" apart from an empty text, which the optional
// fields of App need.
std::optional<std::string> string_or_none(const Json& object, std::string_view key) {
    const auto* text = string_member(object, key);
    if (!text) return std::nullopt;
    return text->str();
}

// The elements of the array member `key`; none when it is no array.
const core::JsonArray* array_member(const Json& object, std::string_view key) {
    const Json* value = object.get(key);
    return value ? value->as_array() : nullptr;
}

// Elements that are not strings are skipped and the others keep their order. A null array, as
// array_member returns for a missing key, gives an empty list.
std::vector<std::string> string_elements(const core::JsonArray* array) {
    std::vector<std::string> out;
    if (!array) return out;
    for (const auto& element : *array)
        if (const auto* text = element.as_string()) out.push_back(text->str());
    return out;
}

// Only "dir" is required, since it says which app this is. Other missing members fall back to
// empty or unset values, and an unusable library or tool entry is left out alone.
std::optional<App> read_app(const Json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto* dir = string_member(element, "dir");
    if (!dir) return std::nullopt;
    App app;
    app.dir = dir->str();
    app.version = string_or_empty(element, "version");
    if (const auto* libs = array_member(element, "libs"))
        for (const auto& lib : *libs) {
            if (!lib.is_object()) continue;
            const auto* role = string_member(lib, "role");
            const auto* name = string_member(lib, "name");
            auto parsed = role ? library_role_from_word(*role) : std::nullopt;
            // A role word that library_role_from_word does not know drops the library, because
            // there is no neutral role to store in its place.
            if (!parsed || !name) continue;
            app.libs.push_back({name->str(), string_or_empty(lib, "version"), *parsed});
        }
    if (const auto* wants = array_member(element, "wants"))
        for (const auto& want : *wants) {
            if (!want.is_object()) continue;
            const auto* word = string_member(want, "tool");
            auto tool = word ? tool_from_word(*word) : std::nullopt;
            if (!tool) continue;
            app.wants.push_back({*tool, string_or_empty(want, "range"), string_or_empty(want, "from")});
        }
    app.framework = string_or_none(element, "framework");
    app.runtime = string_or_none(element, "runtime");
    app.pm = string_or_none(element, "pm");
    if (const auto* word = string_member(element, "platform"))
        app.platform = platform_from_word(*word).value_or(Platform::Unknown);
    // A hint counts only with a command. Its reason and folder may be missing and then become
    // empty texts.
    if (const Json* install = element.get("install"); install && install->is_object())
        if (const auto* cmd = string_member(*install, "cmd"))
            app.install = InstallHint{string_or_empty(*install, "why"), cmd->str(), string_or_empty(*install, "dir")};
    return app;
}

// Each list is read on its own: a missing or mistyped one stays empty and does not stop the lists
// after it.
void read_lists(const Json& root, ScanResult& result) {
    if (const auto* apps = array_member(root, "apps"))
        for (const auto& element : *apps)
            if (auto app = read_app(element)) result.apps.push_back(std::move(*app));
    if (const auto* dbs = array_member(root, "dbs"))
        for (const auto& element : *dbs) {
            if (!element.is_object()) continue;
            const auto* word = string_member(element, "kind");
            auto kind = word ? database_from_word(*word) : std::nullopt;
            const auto* from = array_member(element, "from");
            // The "from" member must be an array, but it may be empty: {"kind": ..., "from": []}
            // is kept if the kind is known.
            if (kind && from) result.dbs.push_back({*kind, string_elements(from)});
        }
    if (const auto* caches = array_member(root, "caches"))
        for (const auto& element : *caches) {
            if (!element.is_object()) continue;
            const auto* word = string_member(element, "kind");
            auto kind = word ? cache_from_word(*word) : std::nullopt;
            const auto* from = array_member(element, "from");
            // The port is optional here, so a null or out-of-range port leaves the entry in place
            // without one. In the "ports" list below, the same value drops the whole entry.
            if (kind && from) result.caches.push_back({*kind, port_number(element.get("port")), string_elements(from)});
        }
    if (const auto* ports = array_member(root, "ports"))
        for (const auto& element : *ports) {
            if (!element.is_object()) continue;
            auto port = port_number(element.get("port"));
            const auto* who = string_member(element, "who");
            const auto* at = string_member(element, "at");
            if (!port || !who || !at) continue;
            const Json* is_default = element.get("default");
            // A missing "default" counts as false, so it is not a reason to drop the port.
            result.ports.push_back({*port, who->str(), at->str(), is_default && is_default->as_bool() == true});
        }
    result.migrations = string_elements(array_member(root, "migrations"));
    if (const auto* absent = array_member(root, "absent"))
        for (const auto& element : *absent) {
            const auto* pair = element.as_array();
            // The size is checked before the two indexed reads below. Elements after the second
            // are ignored.
            if (!pair || pair->size() < 2) continue;
            const auto* ecosystem = (*pair)[0].as_string();
            const auto* name = (*pair)[1].as_string();
            if (ecosystem && name) result.absent.push_back({ecosystem->str(), name->str()});
        }
    result.mail = string_elements(array_member(root, "mail"));
    // Set before the key is looked up, so routes are present even when the text has none. A result
    // saved without routes therefore comes back with an empty list.
    result.routes.emplace();
    if (const auto* routes = array_member(root, "routes"))
        for (const auto& element : *routes) {
            if (!element.is_object()) continue;
            const auto* method = string_member(element, "method");
            const auto* path = string_member(element, "path");
            const auto* file = string_member(element, "file");
            auto line = whole_number(element.get("line"), std::numeric_limits<std::uint64_t>::max());
            if (method && path && file && line) result.routes->push_back({method->str(), path->str(), file->str(), *line});
        }
}

// The manifest whose dependencies an app's install state depends on: a
// Python app's Python manifest, any other app's package.json first.
std::optional<vaults::Manifest> app_manifest(std::string_view project_folder, const App& app) {
    // The runtime is a label such as "Python 3.12", so the test looks at its beginning and not at
    // the whole text.
    const bool python = app.runtime && app.runtime->starts_with("Python");
    static constexpr std::string_view node_first[] = {"package.json", "pyproject.toml", "requirements.txt"};
    static constexpr std::string_view python_first[] = {"pyproject.toml", "requirements.txt", "package.json"};
    // The first manifest that can be read wins. A Python app that also has a package.json is thus
    // judged by its Python dependencies.
    for (std::string_view name : python ? python_first : node_first) {
        // An empty dir means the project folder itself. Joining it with "/" would give
        // "/package.json" instead of a relative path.
        std::string path = app.dir.empty() ? std::string(name) : app.dir + "/" + std::string(name);
        if (auto manifest = vaults::read_manifest(std::string(project_folder), path)) return manifest;
    }
    return std::nullopt;
}

// Replaces the hints that came from the cache text. The platforms, versions and libraries read
// from it stay as they were.
void recheck_install(std::string_view project_folder, ScanResult& result) {
    // This must come first, because the loop below builds file paths from app.dir. An app whose
    // folder fails the test is removed whole, not just its hint.
    std::erase_if(result.apps, [](const App& app) { return !is_inside_relative_path(app.dir); });
    for (auto& app : result.apps) {
        // An app cached without a hint is passed over, so this step can keep, change or clear a
        // hint but does not add one. A new scan is needed for that.
        if (!app.install) continue;
        auto manifest = app_manifest(project_folder, app);
        // The command comes from check_install, not from the cached text. Without a readable
        // manifest there is nothing to judge by, and the hint is cleared.
        app.install = manifest ? check_install(project_folder, app.dir, manifest->ecosystem, app.pm,
                                               !manifest->dependencies.empty())
                               : std::nullopt;
    }
}

}  // namespace

std::string scan_cache_path(std::string_view project_folder) {
    return core::path_to_utf8(core::path_from_utf8(project_folder) / ".tessaloo" / "scan.json");
}

// The result's platforms list and its from_cache mark are not written: loading sets both itself.
std::string scan_cache_text(const ScanResult& result, std::uint64_t scanned_at) {
    core::JsonArray apps, dbs, caches, ports, absent, routes;
    for (const auto& app : result.apps) apps.push_back(app_json(app));
    for (const auto& db : result.dbs)
        dbs.push_back(Json::object({{"kind", Json::string(database_word(db.kind))}, {"from", strings(db.from)}}));
    for (const auto& cache : result.caches)
        caches.push_back(Json::object({{"kind", Json::string(cache_word(cache.kind))},
                                       {"port", cache.port ? unsigned_number(*cache.port) : Json::null()},
                                       {"from", strings(cache.from)}}));
    for (const auto& port : result.ports)
        ports.push_back(Json::object({{"port", unsigned_number(port.port)},
                                      {"who", Json::string(port.who)},
                                      {"at", Json::string(port.at)},
                                      {"default", Json::boolean(port.is_default)}}));
    for (const auto& missing : result.absent)
        absent.push_back(Json::array({Json::string(missing.ecosystem), Json::string(missing.name)}));
    // An unset route list and an empty one are both written as [].
    if (result.routes)
        for (const auto& route : *result.routes)
            routes.push_back(Json::object({{"method", Json::string(route.method)},
                                           {"path", Json::string(route.path)},
                                           {"file", Json::string(route.file)},
                                           {"line", unsigned_number(route.line)}}));
    Json root = Json::object({{"version", Json::number(std::int64_t{1})},
                              {"when", unsigned_number(scanned_at)},
                              {"apps", Json::array(std::move(apps))},
                              {"dbs", Json::array(std::move(dbs))},
                              {"caches", Json::array(std::move(caches))},
                              {"ports", Json::array(std::move(ports))},
                              {"migrations", strings(result.migrations)},
                              {"absent", Json::array(std::move(absent))},
                              {"mail", strings(result.mail)},
                              {"routes", Json::array(std::move(routes))}});
    std::string text;
    core::json_write_value(root, 0, text);
    return text + "\n";
}

// The atomic write means that a failed save does not leave half a JSON text in place of the
// earlier cache.
std::expected<void, std::string> save_scan_cache(std::string_view project_folder, const ScanResult& result,
                                                 std::uint64_t scanned_at) {
    const std::string path = scan_cache_path(project_folder);
    if (auto written = core::write_file_atomic(path, scan_cache_text(result, scanned_at)); !written)
        return std::unexpected(path + ": " + written.error());
    return {};
}

// There are three outcomes. Text that is not UTF-8 or not JSON gives no result, JSON such as []
// gives a result with empty lists and time 0, and an object is read member by member.
CacheRead read_scan_cache_text(std::string_view text) {
    CacheRead read;
    if (!core::is_utf8(text)) return read;
    auto root = core::json_parse(text);
    if (!root) return read;
    read.result.emplace();
    read.result->from_cache = true;
    if (!root->is_object()) {
        read.result->routes.emplace();
        return read;
    }
    read_lists(*root, *read.result);
    // A missing or malformed time becomes 0 but does not discard the findings.
    read.scanned_at = whole_number(root->get("when"), std::numeric_limits<std::uint64_t>::max()).value_or(0);
    return read;
}

// The state is filled in even without a usable cache: the result is then unset and the settings
// are still read.
ScanState load_scan_state(std::string_view project_folder) {
    ScanState state;
    if (auto text = core::read_project_file(project_folder, scan_cache_path(project_folder))) {
        CacheRead read = read_scan_cache_text(*text);
        state.result = std::move(read.result);
        state.scanned_at = read.scanned_at;
    }
    ProjectSettings settings = read_project_settings(project_folder);
    state.platforms = settings.platforms;
    state.setup_skipped = settings.setup_skipped;
    if (state.result) {
        recheck_install(project_folder, *state.result);
        // The cache text holds a platform for each app but not this list, so it is copied from the
        // settings. This waits until after the test above, as there may be no result to copy into.
        state.result->platforms = state.platforms;
    }
    return state;
}

}  // namespace scan
