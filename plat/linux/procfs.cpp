#include "plat/linux/procfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace plat::procfs {

std::optional<std::string> read_file(std::uint32_t id, const char* name) {
    return read_path("/proc/" + std::to_string(id) + "/" + name);
}

namespace {

std::optional<std::string> read_to_end(const std::string& path, bool short_read_ends) {
    // Read with the system's calls: the samples read a few small files a
    // second, where a stream's set-up would cost more than the reads.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            if (short_read_ends && static_cast<std::size_t>(got) < sizeof buffer) break;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // A process that ends while it is read fails the read (ESRCH): it
        // is gone, as if it had never been listed.
        if (got < 0) {
            ::close(file);
            return std::nullopt;
        }
        break;
    }
    ::close(file);
    return text;
}

}  // namespace

std::optional<std::string> read_path(const std::string& path) { return read_to_end(path, false); }

std::optional<std::string> read_record(std::uint32_t id, const char* name) {
    return read_to_end("/proc/" + std::to_string(id) + "/" + name, true);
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
