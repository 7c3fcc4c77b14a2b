/*
 * Judges from files and folders whether a project's dependencies are installed. check_install
 * answers for one app with at most one hint: a missing environment or, for Node, one older than
 * its lock file. find_absent goes through the manifests and looks up each declared name in the
 * environments it finds. Both consider the app's own folder and the project root, since a
 * workspace may keep a shared environment there. The file probes take error codes instead of
 * throwing, and a failed probe counts as absent or as an unknown time.
 */
#include "space/scan/installstate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "core/path.h"
#include "plat/paths.h"
#include "space/scan/managers.h"

namespace scan {

namespace fs = std::filesystem;

namespace {

bool folder_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Unlike the two tests above, this does not follow links: a link in node_modules counts as present
// even when its target is gone.
bool entry_exists(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::status_known(status) && status.type() != fs::file_type::not_found;
}

std::optional<fs::file_time_type> modified_at(const fs::path& path) {
    std::error_code ec;
    fs::file_time_type when = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return when;
}

fs::path folder_path(std::string_view project_folder, std::string_view folder) {
    fs::path base = core::path_from_utf8(project_folder);
    // Joining an empty path would add a trailing separator, so the root is returned as it is.
    return folder.empty() ? base : base / core::path_from_utf8(folder);
}

// Cuts the version off a label: "pnpm 9" gives "pnpm". No label gives an empty word, which
// node_hint treats as an unknown manager.
std::string manager_word(const std::optional<std::string>& pm) {
    if (!pm) return {};
    std::size_t start = pm->find_first_not_of(" \t");
    if (start == std::string::npos) return *pm;
    std::size_t end = pm->find_first_of(" \t", start);
    return pm->substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::optional<InstallHint> python_hint(std::string_view project_folder, std::string_view folder,
                                       std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> commands{{
        {"uv", "uv sync"},
        {"Poetry", "poetry install"},
        {"Pipenv", "pipenv install --dev"},
    }};
    // The match is exact, capitals included, and a word outside the table gives no hint at all.
    // The command comes from the table, never from the label.
    const auto command = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.first == word; });
    if (command == commands.end()) return std::nullopt;
    if (folder_exists(folder_path(project_folder, folder) / ".venv") ||
        folder_exists(folder_path(project_folder, "") / ".venv"))
        return std::nullopt;
    // Pipenv keeps its environments elsewhere then.
    if (word == "Pipenv" && plat::env("WORKON_HOME")) return std::nullopt;
    return InstallHint{"No .venv yet", std::string(command->second), std::string(folder)};
}

std::optional<InstallHint> node_hint(std::string_view project_folder, std::string_view folder,
                                     const std::string& word) {
    const fs::path app = folder_path(project_folder, folder);
    const fs::path root = folder_path(project_folder, "");
    // Without a manager there is no lock file to compare with, so only the presence of
    // node_modules counts.
    if (word.empty()) {
        if (folder_exists(app / "node_modules") || folder_exists(root / "node_modules")) return std::nullopt;
        return InstallHint{"No node_modules yet", "npm install", std::string(folder)};
    }
    const std::string lock(lock_file_for(word));
    std::string install_dir(folder);
    // In a workspace the lock file may lie only at the root; the install then belongs there. For
    // "apps/web" with just a root lock, `install_dir` becomes "" and the hint names the root. With
    // no lock in either place the app's folder is kept.
    if (!file_exists(app / lock) && file_exists(root / lock)) install_dir.clear();
    const fs::path install = folder_path(project_folder, install_dir);
    static constexpr std::array<std::string_view, 4> managers{"npm", "pnpm", "yarn", "bun"};
    // Only these four words may enter the command; any other label falls back to "npm install".
    const bool known = std::find(managers.begin(), managers.end(), word) != managers.end();
    const std::string cmd = known ? word + " install" : std::string("npm install");

    fs::path modules = app / "node_modules";
    // The app's own node_modules is preferred; otherwise the one in the folder where the install
    // would run is taken.
    if (!folder_exists(modules)) modules = install / "node_modules";
    if (!folder_exists(modules)) return InstallHint{"No node_modules yet", cmd, install_dir};
    // pnpm writes .modules.yaml and npm writes .package-lock.json when they install, so their
    // times tell of the last install better than the folder's, which changes only with its direct
    // entries. The folder's time is the fallback.
    fs::path marker = modules;
    if (entry_exists(modules / ".modules.yaml")) marker = modules / ".modules.yaml";
    else if (entry_exists(modules / ".package-lock.json")) marker = modules / ".package-lock.json";
    const auto lock_time = modified_at(install / lock);
    const auto marker_time = modified_at(marker);
    // With the slack of 2 seconds, a lock file 2 seconds newer than the marker is still fresh and
    // one 3 seconds newer is stale. If either time can't be read, no claim is made.
    if (lock_time && marker_time && *marker_time + std::chrono::seconds(kInstallSlackSeconds) < *lock_time)
        return InstallHint{"node_modules is older than " + lock, cmd, install_dir};
    return std::nullopt;
}

// The site-packages folder of the .venv in `folder`: Windows keeps it in
// Lib/, other systems in lib/python3.N/.
std::optional<fs::path> venv_site_packages(const fs::path& folder) {
    const fs::path venv = folder / ".venv";
    if (folder_exists(venv / "Lib" / "site-packages")) return venv / "Lib" / "site-packages";
    std::error_code ec;
    std::vector<fs::path> found;
    // A missing lib folder or an error while stepping sets `ec` and ends the loop, leaving what
    // was found so far.
    for (fs::directory_iterator it(venv / "lib", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = core::path_to_utf8(it->path().filename());
        if (name.starts_with("python3") && folder_exists(it->path() / "site-packages"))
            found.push_back(it->path() / "site-packages");
    }
    if (found.empty()) return std::nullopt;
    // Directory order is unspecified, so sorting keeps the pick the same from run to run. The
    // order is that of text, not of version numbers.
    std::sort(found.begin(), found.end());
    return found.front();
}

// "apps/web/package.json" gives "apps/web". A path without a slash gives "", which folder_path
// takes as the project root.
std::string_view folder_of(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

void absent_python(std::string_view project_folder, const vaults::Manifest& manifest,
                   std::vector<MissingDependency>& out) {
    auto site = venv_site_packages(folder_path(project_folder, folder_of(manifest.path)));
    // The root's environment is read only when the app has none of its own; the two are not
    // merged, unlike the lookup in absent_node.
    if (!site) site = venv_site_packages(folder_path(project_folder, ""));
    if (!site) return;
    const std::set<std::string> installed = read_site_packages(core::path_to_utf8(*site));
    // Declared and installed names go through the same key, so "Foo-Bar" matches an installed
    // "foo_bar".
    for (const auto& dependency : manifest.dependencies)
        if (!installed.contains(python_package_key(dependency.name))) out.push_back({"pypi", dependency.name});
}

// A declared name looked up as a path must stay inside node_modules.
bool is_package_path(std::string_view name) {
    // The empty name needs its own test because is_inside_relative_path accepts it as the root.
    // Scoped names such as "@scope/name" pass.
    return !name.empty() && name.find('\\') == std::string_view::npos && is_inside_relative_path(name);
}

void absent_node(std::string_view project_folder, const vaults::Manifest& manifest,
                 std::vector<MissingDependency>& out) {
    std::vector<fs::path> folders;
    // For a manifest at the root both entries are the same folder, which merely repeats the
    // lookup.
    for (std::string_view folder : {folder_of(manifest.path), std::string_view{}}) {
        fs::path modules = folder_path(project_folder, folder) / "node_modules";
        if (folder_exists(modules)) folders.push_back(modules);
    }
    // With no node_modules at all, nothing is listed here; otherwise every dependency would be.
    if (folders.empty()) return;
    for (const auto& dependency : manifest.dependencies) {
        if (!is_package_path(dependency.name)) continue;
        const fs::path name = core::path_from_utf8(dependency.name);
        // One hit in either folder is enough, since packages may be hoisted to the root.
        const bool present =
            std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) { return entry_exists(folder / name); });
        if (!present) out.push_back({"npm", dependency.name});
    }
}

}  // namespace

bool is_inside_relative_path(std::string_view path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The "<=" lets a trailing slash show up as an empty last part: for "a/" the second round
    // starts at 2, the size, finds "" and refuses the path.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == ".." || part.empty() || part == ".") return false;
        start = end + 1;
    }
    return true;
}

std::optional<InstallHint> check_install(std::string_view project_folder, std::string_view folder,
                                         std::string_view ecosystem, const std::optional<std::string>& pm,
                                         bool has_dependencies) {
    // The folder is checked before any path is built from it, so nothing outside the project is
    // probed through it.
    if (!has_dependencies || !is_inside_relative_path(folder)) return std::nullopt;
    const std::string word = manager_word(pm);
    if (ecosystem == "pypi") return python_hint(project_folder, folder, word);
    if (ecosystem == "npm") return node_hint(project_folder, folder, word);
    return std::nullopt;
}

std::string python_package_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '-' || c == '.') c = '_';
    }
    return key;
}

std::set<std::string> read_site_packages(std::string_view folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(core::path_from_utf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = core::path_to_utf8(it->path().filename());
        for (std::string_view ending : {".dist-info", ".egg-info"}) {
            if (!name.ends_with(ending)) continue;
            // "Flask_Cors-4.0.0.dist-info" loses its ending, is cut at the first "-" and is kept
            // as "flask_cors". A name without "-" is kept whole.
            name.resize(name.size() - ending.size());
            names.insert(python_package_key(name.substr(0, name.find('-'))));
            break;
        }
    }
    return names;
}

std::vector<MissingDependency> find_absent(std::string_view project_folder,
                                           const std::vector<vaults::Manifest>& manifests) {
    std::vector<MissingDependency> out;
    for (const auto& manifest : manifests) {
        if (manifest.ecosystem == "pypi") absent_python(project_folder, manifest, out);
        else if (manifest.ecosystem == "npm") absent_node(project_folder, manifest, out);
    }
    // std::unique drops only neighbours that are equal, so the sort must come first. A package
    // missing for two manifests is then listed once.
    std::sort(out.begin(), out.end(), [](const MissingDependency& a, const MissingDependency& b) {
        return std::tie(a.ecosystem, a.name) < std::tie(b.ecosystem, b.name);
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace scan
