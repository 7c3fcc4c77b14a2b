#include "space/checks/helpers.h"

#include <algorithm>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"

namespace checks {

std::uint8_t method_class(std::string_view method) {
    if (method == "GET" || method == "HEAD") return 1;
    if (method == "POST") return 2;
    if (method == "PUT" || method == "PATCH") return 3;
    if (method == "DELETE") return 4;
    return 0;
}

std::size_t method_index(std::string_view method) {
    for (std::size_t i = 0; i < std::size(kMethods); ++i)
        if (kMethods[i] == method) return i;
    return 0;
}

std::vector<std::string_view> path_segments(std::string_view path) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        path.remove_prefix(slash + 1);
    }
}

bool path_has_word(std::string_view path, std::span<const std::string_view> words) {
    for (std::string_view segment : path_segments(path)) {
        const std::string lowered = core::ascii_lower(segment);
        for (std::string_view word : words)
            if (lowered == word) return true;
    }
    return false;
}

bool is_path_parameter(std::string_view segment) {
    return !segment.empty() && std::string_view("{[:*<").find(segment.front()) != std::string_view::npos;
}

std::optional<std::size_t> find_item_route(std::span<const scan::Route> routes, std::span<const std::string_view> methods,
                                           std::span<const std::string_view> base) {
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const scan::Route& route = routes[i];
        if (std::find(methods.begin(), methods.end(), route.method) == methods.end()) continue;
        const std::vector<std::string_view> segments = path_segments(route.path);
        if (segments.size() != base.size() + 1 || !is_path_parameter(segments.back())) continue;
        bool same = true;
        for (std::size_t s = 0; s < base.size() && same; ++s) same = core::ascii_iequals(segments[s], base[s]);
        if (same) return i;
    }
    return std::nullopt;
}

std::vector<std::size_t> routes_in_group(std::span<const std::string> groups, std::size_t start, std::size_t end,
                                         std::string_view group) {
    std::vector<std::size_t> out;
    for (std::size_t i = start; i < std::min(end, groups.size()); ++i)
        if (groups[i] == group) out.push_back(i);
    return out;
}

bool is_env_file_name(std::string_view name) {
    if (name == ".env") return true;
    return name.starts_with(".env.") && !name.ends_with(".example") && !name.ends_with(".sample");
}

std::optional<std::string> is_env_file(const plat::FolderEntry& entry) {
    if (entry.is_folder || entry.is_link || !entry.name_valid) return std::nullopt;
    if (!is_env_file_name(entry.name)) return std::nullopt;
    return entry.name;
}

std::optional<core::Json> read_project_json(std::string_view project, std::string_view name) {
    const std::string path = core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / core::path_from_utf8(name));
    auto bytes = core::read_project_file(project, path);
    if (!bytes || core::valid_utf8(*bytes) != *bytes) return std::nullopt;
    return core::json_parse_first_keys(*bytes);  // a repeated key: its first value counts
}

std::size_t count_routes_under(std::span<const scan::Route> routes, std::string_view folder) {
    std::string base(folder);
    std::replace(base.begin(), base.end(), '\\', '/');
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return routes.size();
    base += '/';
    return static_cast<std::size_t>(std::count_if(routes.begin(), routes.end(), [&](const scan::Route& route) {
        std::string file = route.file;
        std::replace(file.begin(), file.end(), '\\', '/');
        return file.starts_with(base);
    }));
}

bool is_chunked(std::string_view value) { return core::ascii_lower(value).find("chunked") != std::string::npos; }

}  // namespace checks
