#include "space/scan/cache.h"

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"

namespace scan {

namespace {

using core::Json;

Json text_or_null(const std::optional<std::string>& text) { return text ? Json::string(*text) : Json::null(); }

std::string_view platform_word(Platform platform) {
    switch (platform) {
    case Platform::Web: return "web";
    case Platform::Api: return "api";
    case Platform::Mobile: return "mobile";
    case Platform::Desktop: return "desktop";
    case Platform::Unknown: break;
    }
    return "unknown";
}

}  // namespace

std::string scan_cache_path(std::string_view project_folder) {
    return core::path_to_utf8(core::path_from_utf8(project_folder) / ".tessaloo" / "scan.json");
}

std::string scan_cache_text(const ScanResult& result, std::uint64_t scanned_at) {
    core::JsonArray apps, dbs, caches, ports, migrations;
    for (const auto& app : result.apps)
        apps.push_back(Json::object({{"dir", Json::string(app.dir)},
                                     {"framework", text_or_null(app.framework)},
                                     {"version", Json::string(app.version)},
                                     {"runtime", text_or_null(app.runtime)},
                                     {"pm", text_or_null(app.pm)},
                                     {"platform", Json::string(std::string(platform_word(app.platform)))}}));
    for (auto kind : result.dbs) dbs.push_back(Json::number(static_cast<std::int64_t>(kind)));
    for (const auto& cache : result.caches)
        caches.push_back(Json::object({{"kind", Json::number(static_cast<std::int64_t>(cache.kind))},
                                       {"port", cache.port ? Json::number(std::int64_t{*cache.port}) : Json::null()}}));
    for (const auto& port : result.ports)
        ports.push_back(Json::object({{"port", Json::number(std::int64_t{port.port})},
                                      {"who", Json::string(port.who)},
                                      {"at", Json::string(port.at)}}));
    for (const auto& tool : result.migrations) migrations.push_back(Json::string(tool));
    core::JsonObject members = {{"scanned", Json::number(static_cast<std::int64_t>(scanned_at))},
                                {"apps", Json::array(std::move(apps))},
                                {"dbs", Json::array(std::move(dbs))},
                                {"caches", Json::array(std::move(caches))},
                                {"ports", Json::array(std::move(ports))},
                                {"migrations", Json::array(std::move(migrations))}};
    if (result.routes) {
        core::JsonArray routes;
        for (const auto& route : *result.routes)
            routes.push_back(Json::object({{"method", Json::string(route.method)},
                                           {"path", Json::string(route.path)},
                                           {"file", Json::string(route.file)},
                                           {"line", Json::number(static_cast<std::int64_t>(route.line))}}));
        members.push_back({"routes", Json::array(std::move(routes))});
    }
    return core::json_to_text(Json::object(std::move(members))) + "\n";
}

std::expected<void, std::string> save_scan_cache(std::string_view project_folder, const ScanResult& result,
                                                 std::uint64_t scanned_at) {
    const std::string path = scan_cache_path(project_folder);
    if (auto written = core::write_file_atomic(path, scan_cache_text(result, scanned_at)); !written)
        return std::unexpected(path + ": " + written.error());
    return {};
}

}  // namespace scan
