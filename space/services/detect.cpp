/*
 * Proposes a project's services by trying a fixed list of folders and, in each, a fixed order of
 * marker files. detect_services asks for a frontend and a backend folder first, falls back on the
 * project's root for whichever is missing, and looks for a static site only when no run command
 * was found at all. run_command_in holds the order of the markers and is shared by the subfolders
 * and the root. unread_run_files walks the same folders separately, to report files the project
 * reader refuses.
 */
#include "space/services/detect.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>
#include <system_error>

#include "core/file.h"
#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "plat/search_path.h"
#include "space/scan/managers.h"
#include "space/services/python.h"
#include "space/vaults/manifest.h"

namespace services {

namespace fs = std::filesystem;

namespace {

using vaults::kMaxManifestBytes;

// The order is the priority: with run commands in both "frontend" and "web", "frontend" is taken
// and "web" is not looked at.
constexpr std::array<std::string_view, 6> kFrontendFolders = {"frontend", "web", "client", "ui", "app", "apps/web"};
constexpr std::array<std::string_view, 5> kBackendFolders = {"backend", "server", "api", "apps/api", "apps/server"};
// The project folder itself comes first.
constexpr std::array<std::string_view, 5> kSiteFolders = {"", "public", "site", "www", "dist"};

fs::path in_folder(std::string_view folder, std::string_view name) {
    return core::path_from_utf8(folder) / core::path_from_utf8(name);
}

bool exists(std::string_view folder, std::string_view name) { return scan::entry_exists(folder, name); }

// There, and not a folder.
bool present(std::string_view folder, std::string_view name) {
    std::error_code error;
    // status() follows links, so a link to a regular file counts as present, while an error counts
    // as absent.
    const fs::file_status status = fs::status(in_folder(folder, name), error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

// The files the detection reads rather than only looks for.
constexpr std::array<std::string_view, 2> kReadFiles = {"package.json", "deno.json"};

// `folder` lies in `project` (or is it): what is read there must really lie inside the project.
std::optional<core::Json> read_json(std::string_view project, std::string_view folder, std::string_view name) {
    auto text = core::read_project_file(project, core::path_to_utf8(in_folder(folder, name)), kMaxManifestBytes);
    if (!text) return std::nullopt;
    return core::json_parse(*text);
}

// "web/package.json" for the project's folder "web"; `folder` is the project or in it.
std::string relative_to(std::string_view project, std::string_view folder, std::string_view name) {
    const fs::path inside = core::path_from_utf8(folder).lexically_relative(core::path_from_utf8(project));
    // The project folder itself comes out as ".", and then the bare file name is the whole
    // relative path.
    if (inside.empty() || inside == ".") return std::string(name);
    // "/" between names, as manifests are named on every system.
    std::string relative = core::path_to_utf8(inside);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return relative + "/" + std::string(name);
}

bool has_string(const core::Json& object, std::string_view key) {
    const core::Json* member = object.get(key);
    return member && member->is_string();
}

// Gives nothing when the manifest can't be read or has no script to run, which lets run_command_in
// go on to the next marker.
std::optional<RunCommand> from_package_json(std::string_view project, std::string_view folder) {
    const auto package = vaults::read_manifest(std::string(project), relative_to(project, folder, "package.json"),
                                               kMaxManifestBytes);
    if (!package) return std::nullopt;
    const std::optional<std::string_view> script = vaults::run_script(*package);
    if (!script) return std::nullopt;
    // The manager is chosen from the lock files of this folder; npm stands in when they name none.
    const std::string manager = scan::manager_from_lock_files(folder).value_or("npm");
    RunCommand command{package_script_command(manager, *script), ""};
    const auto has = [&](std::string_view name) { return vaults::script_command(*package, name) != nullptr; };
    // A production command is offered only for a "dev" script beside a "build" script and
    // something to serve the result. With npm and the scripts dev, build and preview it becomes
    // "npm run build && npm run preview"; a "start" script would win over "preview".
    if (*script == "dev" && has("build")) {
        const char* serve = has("start") ? "start" : has("preview") ? "preview" : nullptr;
        if (serve)
            command.build = package_script_command(manager, "build") + " && " + package_script_command(manager, serve);
    }
    return command;
}

std::optional<RunCommand> from_deno_json(std::string_view project, std::string_view folder) {
    const auto deno = read_json(project, folder, "deno.json");
    // A deno.json that parses to something other than an object, or whose "tasks" is not one,
    // counts as having no task rather than as an error.
    if (!deno || !deno->is_object()) return std::nullopt;
    const core::Json* tasks = deno->get("tasks");
    if (!tasks || !tasks->is_object()) return std::nullopt;
    // "dev" is preferred to "start", and a task counts only when its value is a string.
    for (std::string_view task : {"dev", "start"})
        if (has_string(*tasks, task)) return RunCommand{"deno task " + std::string(task), ""};
    return std::nullopt;
}

std::optional<RunCommand> from_python_entry(std::string_view folder) {
    // A uv.lock means the entry is started through uv; otherwise the Python word is worked out
    // from the refreshed search path.
    const std::string prefix = exists(folder, "uv.lock") ? "uv run" : python_command_word(plat::refreshed_path());
    for (std::string_view entry : {"main.py", "app.py"})
        if (exists(folder, entry)) return RunCommand{prefix + " " + std::string(entry), ""};
    return std::nullopt;
}

std::string joined(std::string_view project, std::string_view relative) {
    if (relative.empty()) return std::string(project);
    return core::path_to_utf8(in_folder(project, relative));
}

// The first marker that gives a command wins, so the order matters where a folder holds several: a
// package.json with a runnable script hides a Cargo.toml beside it, and manage.py comes before
// main.py and app.py.
std::optional<RunCommand> run_command_in(std::string_view project, std::string_view folder) {
    if (auto command = from_package_json(project, folder)) return command;
    if (exists(folder, "Cargo.toml")) return RunCommand{"cargo run", "cargo run --release"};
    if (exists(folder, "go.mod")) return RunCommand{"go run .", ""};
    if (auto command = from_deno_json(project, folder)) return command;
    if (exists(folder, "manage.py"))
        return RunCommand{python_command_word(plat::refreshed_path()) + " manage.py runserver", ""};
    return from_python_entry(folder);
}

// The first folder of the list (relative to the project) with a run command.
std::optional<std::pair<std::string, RunCommand>> first_with_command(std::string_view project,
                                                                     std::span<const std::string_view> folders) {
    for (std::string_view folder : folders)
        if (auto command = run_command_in(project, joined(project, folder)))
            return std::pair{std::string(folder), std::move(*command)};
    // Nothing here means that none of the listed folders had a command, not that the project has
    // none; the root is tried separately by detect_services.
    return std::nullopt;
}

ServiceRecord service(std::string name, std::string dir, RunCommand command) {
    ServiceRecord record;
    record.name = std::move(name);
    record.dir = std::move(dir);
    record.cmd = std::move(command.cmd);
    record.build = std::move(command.build);
    return record;
}

}  // namespace

std::string package_script_command(std::string_view manager, std::string_view script) {
    // "start" has npm's short form, so "npm start" but "npm run dev".
    if (manager == "npm") return script == "start" ? "npm start" : "npm run " + std::string(script);
    // Bun needs the "run" word, as "bun build" is its own bundler and not the script named
    // "build".
    if (manager == "bun") return "bun run " + std::string(script);
    return std::string(manager) + " " + std::string(script);
}

// The folder stands as its own project here, so files read for the command must lie inside that
// folder.
std::optional<RunCommand> detect_run_command(std::string_view folder) { return run_command_in(folder, folder); }

std::vector<std::string> unread_run_files(std::string_view project) {
    std::vector<std::string> unread;
    auto look = [&](std::string_view folder) {
        for (std::string_view name : kReadFiles) {
            const fs::path file = in_folder(joined(project, folder), name);
            std::error_code error;
            // symlink_status doesn't follow the link, so a link whose target is gone is still
            // passed on to the refusal check instead of being taken as absent.
            if (fs::symlink_status(file, error).type() == fs::file_type::not_found) continue;
            const auto refused = core::project_file_refusal(project, core::path_to_utf8(file), kMaxManifestBytes);
            if (!refused) continue;
            const std::string shown = folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
            unread.push_back(shown + " was not read (" + refused->message + "); what runs in the project is found without it");
        }
    };
    // An empty folder name is the project's root, whose files are shown by bare name, such as
    // "deno.json".
    look("");
    for (std::string_view folder : kFrontendFolders) look(folder);
    for (std::string_view folder : kBackendFolders) look(folder);
    return unread;
}

std::vector<ServiceRecord> detect_services(std::string_view project) {
    auto front = first_with_command(project, kFrontendFolders);
    auto back = first_with_command(project, kBackendFolders);
    std::optional<RunCommand> root;
    // With both halves found in their own folders the root's command would have no place, so it
    // isn't looked for.
    if (!(front && back)) root = detect_run_command(project);

    std::vector<ServiceRecord> services;
    if (front && back) {
        services.push_back(service("Frontend", front->first, std::move(front->second)));
        services.push_back(service("Backend", back->first, std::move(back->second)));
    } else if (front) {
        services.push_back(service("Frontend", front->first, std::move(front->second)));
        // The root fills the missing half: a command in "web" and one at the root give "Frontend"
        // in "web" and "Backend" at "". Without a root command the frontend stands alone.
        if (root) services.push_back(service("Backend", "", std::move(*root)));
    } else if (back) {
        if (root) services.push_back(service("Frontend", "", std::move(*root)));
        services.push_back(service("Backend", back->first, std::move(back->second)));
    } else if (root) {
        services.push_back(service("App", "", std::move(*root)));
    } else {
        // The first folder with an index.html is the site and the loop stops there, so at most one
        // is proposed. Its record has no command; the `site` flag marks it instead.
        for (std::string_view folder : kSiteFolders)
            if (present(joined(project, folder), "index.html")) {
                ServiceRecord site;
                site.name = "Site";
                site.dir = std::string(folder);
                site.site = true;
                services.push_back(std::move(site));
                break;
            }
    }
    return services;
}

}  // namespace services
