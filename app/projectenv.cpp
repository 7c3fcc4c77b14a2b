/*
 * Builds a child's environment from a freshly read PATH and, when the services store yields a
 * database for the open folder, that database's URL and tools.
 */
#include "app/projectenv.h"

#include "app/app.h"
#include "plat/host.h"
#include "plat/search_path.h"
#include "space/services/pgactions.h"

namespace app {

std::optional<agents::ProjectDatabase> project_database(const App& app) {
    if (!app.project.open) return std::nullopt;
    const auto database = services::project_database_env(app.services.work.store, app.project.open->folder);
    if (!database) return std::nullopt;
    return agents::ProjectDatabase{database->bin_folder, {{"DATABASE_URL", database->url}}};
}

ProjectEnv project_env(const App& app) {
    ProjectEnv env;
    env.path = plat::refreshed_path();
    if (auto database = project_database(app)) {
        // The tools folder goes in front, so a search of PATH meets its programs before others of
        // the same name.
        env.path = database->tools_folder + plat::command_rules().path_list_separator + env.path;
        env.variables = std::move(database->variables);
    }
    return env;
}

}  // namespace app
