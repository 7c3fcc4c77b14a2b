#pragma once
// What every child the program starts for the open project gets in its
// environment beyond its own: a PATH read again from the system, and, when
// the project has a Postgres of tessaloo's own that its .env does not
// overrule, that server's DATABASE_URL with its tools' folder first on PATH.
// Terminal panes and the backlog's task agents take it from here; the App
// Manager's services build the same from the services store.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "space/agents/commandline.h"

namespace app {

struct App;

struct ProjectEnv {
    std::string path;
    std::vector<std::pair<std::string, std::string>> variables;  // DATABASE_URL, or nothing
};

ProjectEnv project_env(const App& app);

// The same for a job's agent: the database's tools folder and variables, or
// nothing when the project has none of its own.
std::optional<agents::ProjectDatabase> project_database(const App& app);

}  // namespace app
