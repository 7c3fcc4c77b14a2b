#pragma once
// Where the program keeps its own Postgres servers: one base folder holding
// the server programs of each version and one data folder per managed
// Postgres of a project; and the clean stop of a running server.
//
//   <root>/postgres/<version>/bin      the server programs of one version
//   <root>/postgres-data/<name>/data   the cluster of one project's Postgres

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

// The base folder: `override` when given (tests and a configured folder);
// else "tessaloo/services" in the user's local application-data folder, or
// in "local" inside the settings folder when that folder is not known.
std::string postgres_root(const std::optional<std::string>& override = std::nullopt);

// The folder that holds the server programs (postgres, pg_ctl) of `version`.
std::string postgres_bin_folder(std::string_view root, std::string_view version);

// The folder of a project's managed Postgres: a name made of the project
// folder's last component and a hash of its whole path, so that two projects
// never share one. Slot 0 is the project's first Postgres; any other slot
// gives a further folder of the same project ("-2" for slot 1). The cluster
// itself is the folder's "data" sub-folder (postgres_cluster_folder).
std::string postgres_data_folder(std::uint32_t slot, std::string_view root, std::string_view project_folder);
std::string postgres_cluster_folder(std::string_view data_folder);

// The name postgres_data_folder uses under "postgres-data".
std::string data_folder_name(std::uint32_t slot, std::string_view project_folder);

// Asks the server of the cluster to stop with a fast shutdown and waits for
// it, at most 20 seconds: pg_ctl of `program_folder` with "stop", "-D", the
// cluster, "-m", "fast", "-w", "-t", "20". Its outcome is ignored: the caller
// ends the server's process afterwards in any case.
void stop_postgres_cleanly(std::string_view program_folder, std::string_view cluster_folder);

}  // namespace pg
