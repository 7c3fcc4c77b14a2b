#include "core/roles.h"

#include "core/file.h"
#include "core/path.h"
#include "core/toml.h"

namespace core {

std::optional<std::pair<std::string, std::string>> read_role_entry(const std::filesystem::directory_entry& entry) {
    std::string file_name;
    try {
        // A Windows name that is not valid UTF-16 does not convert.
        file_name = path_to_utf8(entry.path().filename());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!is_utf8(file_name) || file_name.size() < 3 || !file_name.ends_with(".md")) return std::nullopt;
    auto text = read_file(path_to_utf8(entry.path()));
    if (!text || !is_utf8(*text)) return std::nullopt;
    return std::pair{file_name.substr(0, file_name.size() - 3), std::move(*text)};
}

}  // namespace core
