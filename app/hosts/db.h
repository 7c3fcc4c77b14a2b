#pragma once
// The database feature's host: the open project, the program's local
// folder, the editor jobs' threads and their way back through the wake queue.

#include <optional>
#include <string>

#include "space/db/dbstate.h"

namespace app {

struct App;

db::DbHost db_host(App& app);
// The tool that keeps the open project's migrations: the first the project
// scan found (it looks at the dependencies, the migration folders and the
// tools' own files), or nothing before the scan or without one.
std::optional<std::string> project_migration_tool(const App& app);

}  // namespace app
