/*
 * Turns a project's file listing and parsed manifests into one ScanResult. scan_project_folder
 * lists and orders the files, then scan_project calls the finders in a fixed sequence over the
 * result they share: apps first, because the port search walks them, and migration tools near the
 * end. Input order carries meaning, since many searches stop at the first hit: the order of files,
 * manifests and table rows decides which evidence wins. Paths are relative to the project with "/"
 * between parts, and an empty folder stands for the project folder itself.
 */
#include "space/scan/pass.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "core/alpha.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "space/scan/detection.h"
#include "space/scan/installstate.h"
#include "space/scan/named.h"
#include "space/scan/relevance.h"
#include "space/scan/tables.h"

namespace scan {

namespace {

// "package.json" gives an empty view and "web/package.json" gives "web". The view points into
// `path` and must not outlive it.
std::string_view folder_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

std::string_view file_name_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Separators plus one: "web" is 1 and "apps/web" is 2. The empty folder needs its own case, or it
// would tie with "web".
std::size_t depth_of(std::string_view folder) {
    return folder.empty() ? 0 : static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) + 1;
}

bool folder_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

const core::Dependency* first_match(const vaults::Manifest& manifest, std::string_view pattern) {
    for (const auto& dependency : manifest.dependencies)
        if (dependency_matches(manifest.ecosystem, dependency.name, pattern)) return &dependency;
    return nullptr;
}

// The manifest folders, the project folder first, then by depth and bytes.
std::vector<std::string> manifest_folders(const std::vector<vaults::Manifest>& manifests) {
    std::vector<std::string> folders;
    for (const auto& manifest : manifests) folders.emplace_back(folder_of(manifest.path));
    // Parents come before their subfolders, which find_framework_apps relies on to spot a
    // framework already reported higher up. The byte comparison puts equal folders side by side,
    // as std::unique needs.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        const std::size_t da = depth_of(a), db = depth_of(b);
        return da != db ? da < db : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

// Expects app.dir to be set. The install check reads app.pm, so it must come after the runtime
// detection has filled it.
void add_runtime_and_install(std::string_view project_folder, const vaults::Manifest& manifest, App& app) {
    RuntimeDetection runtime = detect_runtime(project_folder, manifest);
    app.wants = std::move(runtime.wants);
    app.runtime = std::move(runtime.runtime);
    app.pm = std::move(runtime.pm);
    app.install = check_install(project_folder, app.dir, manifest.ecosystem, app.pm, !manifest.dependencies.empty());
}

std::vector<LibraryUse> folder_libraries(const std::vector<const vaults::Manifest*>& manifests) {
    std::vector<LibraryUse> libs;
    for (const auto& row : library_table())
        for (const auto* manifest : manifests) {
            if (manifest->ecosystem != row.ecosystem) continue;
            const auto* dependency = first_match(*manifest, row.pattern);
            if (!dependency) continue;
            // Several rows or manifests can lead to the same library name. The first hit, in table
            // order and then manifest order, keeps its version and role; later ones are dropped.
            const bool known = std::any_of(libs.begin(), libs.end(), [&](const LibraryUse& l) { return l.name == row.library; });
            if (!known) libs.push_back({std::string(row.library), version_prefix(dependency->version, 1), row.role});
        }
    return libs;
}

void find_framework_apps(std::string_view project_folder, const std::vector<vaults::Manifest>& manifests,
                         std::vector<App>& apps) {
    for (const std::string& folder : manifest_folders(manifests)) {
        std::vector<const vaults::Manifest*> own;
        for (const auto& manifest : manifests)
            if (folder_of(manifest.path) == folder) own.push_back(&manifest);
        const FrameworkRow* framework = nullptr;
        const vaults::Manifest* manifest = nullptr;
        const core::Dependency* matched = nullptr;
        // Table order is the priority: the first row that matches settles the framework, even when
        // a later row would match too. The three pointers are set together, so testing `framework`
        // covers the other two.
        for (const auto& row : framework_table()) {
            auto with_ecosystem = std::find_if(own.begin(), own.end(), [&](const vaults::Manifest* m) { return m->ecosystem == row.ecosystem; });
            if (with_ecosystem == own.end()) continue;
            if (const auto* dependency = first_match(**with_ecosystem, row.pattern)) {
                framework = &row;
                manifest = *with_ecosystem;
                matched = dependency;
                break;
            }
        }
        if (!framework) continue;
        // An app in the project folder covers the same framework in any folder, and another app
        // covers its subfolders. With an app in "web", "web/admin" is repeated because its
        // character at index 3 is "/", while "website" has "s" there and is not. A different
        // framework still gets its own app.
        const bool repeated = std::any_of(apps.begin(), apps.end(), [&](const App& app) {
            return app.framework == framework->framework &&
                   (app.dir.empty() || (folder.size() > app.dir.size() && folder.starts_with(app.dir) && folder[app.dir.size()] == '/'));
        });
        if (repeated) continue;
        App app;
        app.dir = folder;
        app.platform = framework->platform;
        app.framework = std::string(framework->framework);
        app.version = version_prefix(matched->version, 1);
        app.libs = folder_libraries(own);
        const bool has_build = std::any_of(app.libs.begin(), app.libs.end(), [](const LibraryUse& l) { return l.role == LibraryRole::Build; });
        // Turbopack comes with Next.js instead of being a dependency of its own, so a script's
        // flag is what shows it. The substring search takes "--turbopack" as well as "--turbo".
        if (framework->framework == "Next.js" && !has_build) {
            const bool turbo = std::any_of(own.begin(), own.end(), [](const vaults::Manifest* m) {
                return std::any_of(m->scripts.begin(), m->scripts.end(), [](const auto& s) { return s.second.find("--turbo") != std::string::npos; });
            });
            if (turbo) app.libs.push_back({"Turbopack", "", LibraryRole::Build});
        }
        add_runtime_and_install(project_folder, *manifest, app);
        apps.push_back(std::move(app));
    }
}

// Does nothing once a framework app was found or when there is no manifest, which also keeps
// front() below valid. The app it adds has no framework, so add_app_ports passes over it.
void add_fallback_app(std::string_view project_folder, const std::vector<vaults::Manifest>& manifests, std::vector<App>& apps) {
    if (!apps.empty() || manifests.empty()) return;
    auto top = std::find_if(manifests.begin(), manifests.end(), [](const vaults::Manifest& m) { return m.path.find('/') == std::string::npos; });
    const vaults::Manifest& manifest = top != manifests.end() ? *top : manifests.front();
    App app;
    app.dir = std::string(folder_of(manifest.path));
    add_runtime_and_install(project_folder, manifest, app);
    apps.push_back(std::move(app));
}

void add_services_of_dependencies(std::string_view project_folder, const std::vector<vaults::Manifest>& manifests,
                                  ScanResult& result) {
    for (const auto& manifest : manifests) {
        for (const auto& row : cache_client_table())
            if (row.ecosystem == manifest.ecosystem)
                if (const auto* dependency = first_match(manifest, row.pattern))
                    add_cache_use(result.caches, row.kind, std::nullopt, false, dependency->name + " in " + manifest.path);
        for (const auto& row : database_driver_table())
            if (row.ecosystem == manifest.ecosystem)
                if (const auto* dependency = first_match(manifest, row.pattern))
                    add_database_use(result.dbs, row.kind, dependency->name + " in " + manifest.path);
        // Prisma's packages do not tell which database is used, so the kind is read from the
        // schema, which is then given as the evidence. Without a provider, no database is added
        // here.
        if (manifest.ecosystem == "npm" && (first_match(manifest, "prisma") || first_match(manifest, "@prisma/client"))) {
            const std::string_view folder = folder_of(manifest.path);
            if (auto kind = read_prisma_provider(project_folder, folder))
                add_database_use(result.dbs, *kind, prisma_schema_path(folder));
        }
    }
}

void add_services_of_files(std::string_view project_folder, const std::vector<vaults::VaultFile>& files, ScanResult& result) {
    for (const auto& file : files) {
        switch (file.category) {
        case core::VaultCategory::Config: scan_compose_file(project_folder, file.path, result); break;
        case core::VaultCategory::Database: add_database_use(result.dbs, DatabaseKind::Sqlite, file.path); break;
        case core::VaultCategory::Env:
            // Env files that are not templates are passed over here; scan_project calls
            // scan_root_env separately.
            if (is_env_template(file_name_of(file.path))) scan_env_template(project_folder, file.path, result);
            break;
        }
    }
}

// Tries the run scripts in kRunScripts order, in npm manifests of the app's own folder. A script
// that is absent or sets no port gives way to the next. `who` stays empty until add_app_ports
// fills it.
std::optional<PortUse> port_of_scripts(const App& app, const std::vector<vaults::Manifest>& manifests) {
    for (const auto& manifest : manifests) {
        if (manifest.ecosystem != "npm" || folder_of(manifest.path) != app.dir) continue;
        for (std::string_view name : vaults::kRunScripts) {
            const std::string* command = vaults::script_command(manifest, name);
            if (!command) continue;
            if (auto port = script_port(*command))
                return PortUse{*port, "", manifest.path + ", \"" + std::string(name) + "\" script", false};
        }
    }
    return std::nullopt;
}

bool is_port_config_name(std::string_view file_name) {
    const std::string name = core::ascii_lower(file_name);
    // The shortest prefixes, such as "vite.config." and "angular.json", have 12 characters, so a
    // shorter name cannot match. Adding a shorter prefix means lowering this limit.
    if (name.size() < 12) return false;
    static constexpr std::array<std::string_view, 7> prefixes{"vite.config.",   "nuxt.config.", "astro.config.",
                                                              "svelte.config.", "angular.json", "rsbuild.config.",
                                                              "webpack.config."};
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return name.starts_with(p); });
}

std::optional<PortUse> port_of_config_files(std::string_view project_folder, const App& app,
                                            const std::vector<vaults::VaultFile>& files) {
    for (const auto& file : files) {
        if (folder_of(file.path) != app.dir || !is_port_config_name(file_name_of(file.path))) continue;
        auto text = read_project_text(project_folder, file.path);
        if (!text) continue;
        if (auto port = config_file_port(*text)) return PortUse{*port, "", file.path, false};
    }
    return std::nullopt;
}

std::optional<PortUse> port_of_templates(std::string_view project_folder, const App& app,
                                         const std::vector<vaults::VaultFile>& files) {
    for (const auto& file : files) {
        if (file.category != core::VaultCategory::Env || folder_of(file.path) != app.dir ||
            !is_env_template(file_name_of(file.path)))
            continue;
        auto text = read_project_text(project_folder, file.path);
        if (!text) continue;
        for (std::string_view line : text_lines(*text)) {
            line = core::trim(line);
            // The trimmed line must begin with exactly "PORT=", so "API_PORT=4000" and "export
            // PORT=4000" are passed over.
            if (!line.starts_with("PORT=")) continue;
            // `PORT="3000"` loses its 5-character prefix and then its quotes, leaving 3000.
            // Trimming comes first so that spaces do not hide the quotes. A value that is no port
            // lets the search go on.
            if (auto port = port_from_text(core::strip_quotes(core::trim(line.substr(5))))) return PortUse{*port, "", file.path, false};
        }
    }
    return std::nullopt;
}

// Needs app.framework to be set, which add_app_ports checks. The first row with that name decides,
// even when it has no port.
std::optional<PortUse> default_port(const App& app) {
    for (const auto& row : framework_table()) {
        if (row.framework != *app.framework) continue;
        if (!row.port) return std::nullopt;
        return PortUse{*row.port, "", std::string(row.framework) + "'s default", true};
    }
    return std::nullopt;
}

// Adds at most one port per app, going from the most specific source to the most general. A later
// source is asked only when the earlier ones gave nothing, so reordering the steps changes which
// port is reported.
void add_app_ports(std::string_view project_folder, const std::vector<vaults::VaultFile>& files,
                   const std::vector<vaults::Manifest>& manifests, ScanResult& result) {
    for (const auto& app : result.apps) {
        if (!app.framework) continue;
        std::optional<PortUse> port = port_of_scripts(app, manifests);
        if (!port) port = port_of_config_files(project_folder, app, files);
        if (!port) port = port_of_templates(project_folder, app, files);
        if (!port) port = default_port(app);
        if (!port) continue;
        port->who = app.dir.empty() ? *app.framework : app.dir;
        result.ports.push_back(std::move(*port));
    }
}

// A tool is reported on any one of three signs: a dependency, a folder or a file name. `!found` in
// the loop conditions ends the later searches, so a dependency match spares the folder checks on
// disk.
void add_migrations(std::string_view project_folder, const std::vector<vaults::VaultFile>& files,
                    const std::vector<vaults::Manifest>& manifests, ScanResult& result) {
    const std::filesystem::path project = core::path_from_utf8(project_folder);
    std::vector<std::string_view> folders;
    for (const auto& manifest : manifests) folders.push_back(folder_of(manifest.path));
    // The project folder is searched even when it holds no manifest. If it does hold one, the
    // second entry merely repeats the check.
    folders.push_back({});
    for (const auto& row : migration_tool_table()) {
        bool found = std::any_of(row.dependencies.begin(), row.dependencies.end(), [&](const EcosystemPattern& dep) {
            return std::any_of(manifests.begin(), manifests.end(), [&](const vaults::Manifest& m) {
                return m.ecosystem == dep.ecosystem && first_match(m, dep.pattern);
            });
        });
        for (std::size_t i = 0; !found && i < folders.size(); ++i)
            for (std::string_view tool_folder : row.folders) {
                const auto base = folders[i].empty() ? project : project / core::path_from_utf8(folders[i]);
                if (folder_exists(base / core::path_from_utf8(tool_folder))) {
                    found = true;
                    break;
                }
            }
        for (std::size_t i = 0; !found && i < files.size(); ++i) {
            const std::string name = core::ascii_lower(file_name_of(files[i].path));
            found = std::any_of(row.file_names.begin(), row.file_names.end(),
                                [&](std::string_view file_name) { return migration_file_name_matches(name, file_name); });
        }
        if (found) result.migrations.emplace_back(row.tool);
    }
}

// Splits at white space without regard to quotes, then strips them from each piece: "next dev -p
// 4000" gives four tokens, while a quoted phrase with a space gives several. The tokens are views
// into `command`.
std::vector<std::string_view> tokens_of(std::string_view command) {
    std::vector<std::string_view> tokens;
    constexpr std::string_view space = " \t\r\n\f\v";
    std::size_t start = command.find_first_not_of(space);
    while (start != std::string_view::npos) {
        std::size_t end = command.find_first_of(space, start);
        tokens.push_back(core::strip_quotes(command.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        start = end == std::string_view::npos ? end : command.find_first_not_of(space, end);
    }
    return tokens;
}

// Whether the character that ends just before `at` is a letter (of any
// script), a digit or "_".
bool word_character_before(std::string_view text, std::size_t at) {
    // `at` must be above 0, or this would wrap around. The walk back over continuation bytes
    // covers at most four bytes, the longest UTF-8 character: for "é" it goes from A9 to C3.
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const core::DecodedChar ch = core::decode_utf8(text, start);
    // The decoded character must end exactly at `at`; a broken sequence does not count as a word
    // character.
    if (start + ch.length != at) return false;
    return ch.code == '_' || (ch.code >= '0' && ch.code <= '9') || core::is_alphabetic(ch.code);
}

}  // namespace

// "--port=4000" and "--port 4000" both give 4000. The first value that port_from_text accepts
// wins, and a rejected one lets later tokens be tried.
std::optional<std::uint16_t> script_port(std::string_view command) {
    const std::vector<std::string_view> tokens = tokens_of(command);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token = tokens[i];
        std::optional<std::string_view> value;
        for (std::string_view prefix : {"--port=", "-p=", "PORT="})
            if (token.size() > prefix.size() && token.starts_with(prefix)) value = token.substr(prefix.size());
        if (!value && (token == "--port" || token == "-p") && i + 1 < tokens.size()) value = tokens[i + 1];
        if (value)
            if (auto port = port_from_text(*value)) return port;
    }
    return std::nullopt;
}

// Looks for lower-case "port", then ":" or "=", then digits. In `"port": 4000,` it steps over the
// closing quote, the colon and the space, and reads 4000 up to the comma. An occurrence that fails
// a step sends the search on to the next.
std::optional<std::uint16_t> config_file_port(std::string_view text) {
    for (std::size_t at = text.find("port"); at != std::string_view::npos; at = text.find("port", at + 1)) {
        // Leaves out longer names such as "support" and "my_port". The `at > 0` test is the
        // helper's precondition.
        if (at > 0 && word_character_before(text, at)) continue;
        std::size_t i = at + 4;
        while (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= text.size() || (text[i] != ':' && text[i] != '=')) continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // An expression such as `port: process.env.PORT` has no digits at this point and is passed
        // over.
        if (end == i) continue;
        if (auto port = port_from_text(text.substr(i, end - i))) return port;
    }
    return std::nullopt;
}

ScanResult scan_project(std::string_view project_folder, const std::vector<vaults::VaultFile>& files,
                        const std::vector<vaults::Manifest>& manifests) {
    ScanResult result;
    // The fallback acts only on an empty app list, so it must follow the framework search, and
    // both must precede add_app_ports.
    find_framework_apps(project_folder, manifests, result.apps);
    add_fallback_app(project_folder, manifests, result.apps);
    add_services_of_dependencies(project_folder, manifests, result);
    add_services_of_files(project_folder, files, result);
    scan_root_env(project_folder, result);
    // Sorting waits until dependencies, files and the root env have been read. Being stable, it
    // keeps the order of discovery within one kind.
    std::stable_sort(result.dbs.begin(), result.dbs.end(), [](const DatabaseUse& a, const DatabaseUse& b) { return a.kind < b.kind; });
    std::stable_sort(result.caches.begin(), result.caches.end(), [](const Cache& a, const Cache& b) { return a.kind < b.kind; });
    add_app_ports(project_folder, files, manifests, result);
    add_migrations(project_folder, files, manifests, result);
    result.absent = find_absent(project_folder, manifests);
    return result;
}

// Depth counts before the alphabet: "z.db" sorts ahead of "a/b.db", and an env file at any depth
// ahead of both. The port searches take the first file that fits, so this order decides between
// rivals.
void sort_project_files(std::vector<vaults::VaultFile>& files) {
    std::stable_sort(files.begin(), files.end(), [](const vaults::VaultFile& a, const vaults::VaultFile& b) {
        const bool env_a = a.category == core::VaultCategory::Env, env_b = b.category == core::VaultCategory::Env;
        if (env_a != env_b) return env_a;
        const auto slashes_a = std::count(a.path.begin(), a.path.end(), '/');
        const auto slashes_b = std::count(b.path.begin(), b.path.end(), '/');
        if (slashes_a != slashes_b) return slashes_a < slashes_b;
        return a.path < b.path;
    });
}

ScanResult scan_project_folder(const std::string& project_folder) {
    vaults::VaultScan vault = vaults::vault_scan(project_folder);
    sort_project_files(vault.files);
    // Manifests follow their files; one the listing does not hold goes last.
    auto position = [&](const vaults::Manifest& manifest) {
        auto file = std::find_if(vault.files.begin(), vault.files.end(), [&](const vaults::VaultFile& f) { return f.path == manifest.path; });
        // For an unlisted manifest find_if returns end(), so its position equals the file count,
        // above any real index.
        return file - vault.files.begin();
    };
    std::stable_sort(vault.manifests.begin(), vault.manifests.end(),
                     [&](const vaults::Manifest& a, const vaults::Manifest& b) { return position(a) < position(b); });
    return scan_project(project_folder, vault.files, vault.manifests);
}

}  // namespace scan
