#pragma once
// Which services a project runs, proposed from the files its folders hold:
// a frontend and a backend in the usual folders, one app at the project's
// root, or a folder of static files. Looks at files only; starts and writes
// nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/services/service.h"

namespace services {

// The run command of one folder and the command that builds and serves its
// production form (often empty).
struct RunCommand {
    std::string cmd;
    std::string build;
    bool operator==(const RunCommand&) const = default;
};

// The run command of the first thing in the folder that is recognised:
// a package.json script (dev, start, serve), Cargo.toml, go.mod, a deno.json
// task, manage.py, then main.py or app.py. Nothing when none is there.
std::optional<RunCommand> detect_run_command(std::string_view folder);

// The command line that runs a package.json script with a Node package
// manager ("npm", "pnpm", "yarn" or "bun").
std::string package_script_command(std::string_view manager, std::string_view script);

// Zero, one or two services of the project: "Frontend" and "Backend", or
// "App", or a "Site" of static files. Unreadable files count as absent.
std::vector<ServiceRecord> detect_services(std::string_view project);

// For each file the detection reads that the project reader refuses (a link
// that leads out of the project, a pipe or a device, one past the limit of
// manifests): "web/package.json was not read (why); …", for a notice.
std::vector<std::string> unread_run_files(std::string_view project);

}  // namespace services
