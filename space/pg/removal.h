#pragma once
// What the program keeps of a Postgres row beside its cluster (the version
// file), the ports its rows hold, and the removal of a row's data and of a
// server version no row uses any more.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

// The data folder's "version" file, trimmed; nothing when unreadable or empty.
std::optional<std::string> read_version_file(std::string_view data_folder);
// Whether that file says exactly `version`.
bool version_in_use(std::string_view data_folder, std::string_view version);

struct RowPort {
    std::uint64_t id = 0;
    std::string version;  // empty: not installed
    std::uint16_t port = 0;
};
// The ports of the other installed rows, with `extra` (5432 when a compose
// service of the user's own has it), ascending and without repeats.
std::vector<std::uint16_t> taken_postgres_ports(std::span<const RowPort> rows, std::uint64_t this_id,
                                                std::optional<std::uint16_t> extra);

// Deletes the row's data folder when `delete_data`, then the server programs
// of `version` when no data folder under the root names that version any
// more. Both must lie under `root` (a version or folder name read from a
// project file never leads elsewhere); what cannot be deleted stays, and the
// answer says what, in plain words (empty when all went).
std::vector<std::string> remove_postgres(std::string_view data_folder, std::string_view root, std::string_view version,
                                         bool delete_data);

// Whether `path` lies strictly inside `folder` as written (".." never
// counted as staying inside).
bool lies_under(std::string_view path, std::string_view folder);

}  // namespace pg
