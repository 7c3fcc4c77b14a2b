/*
 * Reads the version file beside a cluster, lists the ports other rows hold, and removes a row's
 * data and unused server programs. The version files are the usage record: programs stay while a
 * folder under "postgres-data" still names their version. Both deletions first pass lies_under,
 * and problems are collected as text instead of stopping the work.
 */
#include "space/pg/removal.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/text.h"
#include "plat/fileio.h"
#include "space/pg/folders.h"

namespace pg {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxVersionFile = 256;

// A missing path is no error and adds nothing to `left`. remove_all deletes a symbolic link itself
// and not its target, so a "bin" linked to the system's Postgres leaves that one untouched.
void remove_tree(const fs::path& path, std::vector<std::string>& left) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) left.push_back(core::path_to_utf8(path) + ": " + ec.message());
}

}  // namespace

std::optional<std::string> read_version_file(std::string_view data_folder) {
    auto text = plat::read_regular_file(core::path_from_utf8(data_folder) / "version", kMaxVersionFile);
    if (!text) return std::nullopt;
    const std::string_view trimmed = core::trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

bool version_in_use(std::string_view data_folder, std::string_view version) {
    const auto found = read_version_file(data_folder);
    return found && *found == version;
}

std::vector<std::uint16_t> taken_postgres_ports(std::span<const RowPort> rows, std::uint64_t this_id,
                                                std::optional<std::uint16_t> extra) {
    std::vector<std::uint16_t> ports;
    // The row's own port does not count as taken, and a row without a version has no server to
    // hold one.
    for (const RowPort& row : rows)
        if (row.id != this_id && !row.version.empty()) ports.push_back(row.port);
    if (extra) ports.push_back(*extra);
    std::ranges::sort(ports);
    // unique drops only neighbouring repeats, so the sort must come first: 5433, 5432, 5432
    // becomes 5432, 5433.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

// Compares whole components of the normalized text and does not touch the disk: "/r/data2" is not
// under "/r/data", and "/r/data/../x" counts as "/r/x".
bool lies_under(std::string_view path, std::string_view folder) {
    const fs::path inner = core::path_from_utf8(path).lexically_normal();
    const fs::path outer = core::path_from_utf8(folder).lexically_normal();
    // An empty folder has no components to compare and would otherwise contain any path.
    if (folder.empty() || inner == outer) return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    // Normalizing keeps a leading ".." of a relative path: "../../x" matches the folder ".." at
    // first and is refused here.
    for (; i != inner.end(); ++i)
        if (*i == "..") return false;
    return true;
}

std::vector<std::string> remove_postgres(std::string_view data_folder, std::string_view root, std::string_view version,
                                         bool delete_data) {
    std::vector<std::string> left;
    const std::string data_root = core::path_to_utf8(core::path_from_utf8(root) / "postgres-data");
    if (delete_data) {
        if (lies_under(data_folder, data_root))
            remove_tree(core::path_from_utf8(data_folder), left);
        else
            left.push_back(std::string(data_folder) + ": it is not in tessaloo's folder, so it was kept");
    }
    if (version.empty()) return left;
    std::error_code ec;
    // Runs after the data is deleted, so the row's own version file no longer counts. With kept
    // data it still does, and the programs stay.
    for (fs::directory_iterator it(core::path_from_utf8(data_root), ec), end; !ec && it != end; it.increment(ec))
        if (version_in_use(core::path_to_utf8(it->path()), version)) return left;
    const std::string programs = core::path_to_utf8(core::path_from_utf8(root) / "postgres" / core::path_from_utf8(version));
    if (lies_under(programs, core::path_to_utf8(core::path_from_utf8(root) / "postgres")))
        remove_tree(core::path_from_utf8(programs), left);
    else
        left.push_back(programs + ": it is not in tessaloo's folder, so it was kept");
    return left;
}

}  // namespace pg
