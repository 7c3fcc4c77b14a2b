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

bool is_env_file_name(std::string_view name) {
    if (name == ".env") return true;
    return name.starts_with(".env.") && !name.ends_with(".example") && !name.ends_with(".sample");
}

std::optional<std::string> is_env_file(const plat::FolderEntry& entry) {
    if (entry.is_folder || entry.is_link || !entry.name_valid) return std::nullopt;
    if (!is_env_file_name(entry.name)) return std::nullopt;
    return entry.name;
}

bool is_chunked(std::string_view value) { return core::ascii_lower(value).find("chunked") != std::string::npos; }

}  // namespace checks
