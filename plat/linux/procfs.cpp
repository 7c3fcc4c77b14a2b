#include "plat/linux/procfs.h"

#include <exception>
#include <fstream>
#include <iterator>

namespace plat::procfs {

std::optional<std::string> read_file(std::uint32_t id, const char* name) {
    return read_path("/proc/" + std::to_string(id) + "/" + name);
}

std::optional<std::string> read_path(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // A process that ends while it is read fails the read (ESRCH), which the
    // stream reports by throwing: it is gone, as if it had never been listed.
    try {
        return std::string(std::istreambuf_iterator<char>(file), {});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string_view> stat_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    const auto close = line.rfind(')');
    if (close == std::string_view::npos) return fields;
    std::string_view rest = line.substr(close + 1);
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const auto end = rest.find_first_of(" \n");
        fields.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return fields;
}

std::string_view stat_name(std::string_view line) {
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    return line.substr(open + 1, close - open - 1);
}

}  // namespace plat::procfs
