#pragma once
// The names a project's own Postgres is given, and the checks on the values
// that come back from processes.json (a project file anyone may have
// written) before they reach SQL, folder paths or a command line.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

// The longest database name Postgres keeps whole.
inline constexpr std::size_t kMaxDatabaseName = 63;

// The database of the project's Postgres row `number`: the folder's last
// component lower-cased, each run of other characters one "_", "_" trimmed;
// "app" when nothing is left, "db_" before a leading digit; at most 63
// characters, and "_{number + 1}" after at most 58 of them for a further row.
std::string database_name(std::string_view project_folder, std::uint32_t number);

// A name database_name could have made: 1 to 63 of a-z, 0-9 and "_", no
// leading digit.
bool valid_database_name(std::string_view name);
// A version as the rows store it: digits with at most one "." between them.
bool valid_version(std::string_view version);
// The number before the first "." ("17.12" gives 17); nothing when there is none.
std::optional<std::uint32_t> major_of(std::string_view version);

// Checks a row's stored version and database: the first bad value in the
// message "processes.json names an invalid Postgres version or database: {value}".
// An empty version (a row that is not installed) and an empty database pass.
std::expected<void, std::string> check_stored_row(std::string_view version, std::string_view database);

}  // namespace pg
