/*
 * Walks a project folder and gathers the files that core::vault_category recognises, with paths
 * relative to the project. vault_scan puts them in order, reads the manifests among them and
 * merges their dependencies into one list; unread_manifests tells which manifests the project
 * reader refuses, and collect_vault_files gives the paths of the environment files. Each of the
 * three makes its own walk and keeps nothing between calls. The order of files matters in
 * vault_scan, where the first manifest to name a package decides its version.
 */
#include "space/vaults/vault.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "plat/listing.h"

namespace vaults {

namespace {

namespace fs = std::filesystem;

// Compared exactly: case matters.
constexpr std::string_view skipped_folders[] = {
    "out",   ".git",   "dist",     "venv",      "build",       ".next",       ".nuxt", ".venv",
    "target", ".cache", "vendor",  ".turbo",    "coverage",    ".tessaloo",   "__pycache__", "node_modules",
};

// Tested on the names of subfolders at every depth, but not on the project folder itself, so a
// project in a folder called "build" is still walked.
bool skipped(std::string_view name) {
    return std::find(std::begin(skipped_folders), std::end(skipped_folders), name) != std::end(skipped_folders);
}

struct Walk {
    std::string project;
    // Results go straight into the caller's scan, which must outlive the walk.
    VaultScan& scan;

    // Lists one folder: its own files first, then its subfolders in path order.
    void folder(const std::string& relative, int depth) {
        std::string path = relative.empty() ? project : core::path_to_utf8(core::path_from_utf8(project) / core::path_from_utf8(relative));
        auto entries = plat::list_folder(path);
        // A folder that cannot be listed adds nothing, and the walk goes on with the others.
        if (!entries) return;
        std::vector<std::string> noted;
        for (const plat::FolderEntry& e : *entries) {
            std::string child = relative.empty() ? e.name : relative + "/" + e.name;
            // A link to a folder is judged by its name like a file and not entered, so links can
            // neither lead the walk in circles nor out of the project.
            if (!e.is_folder || e.is_link) {
                auto category = core::vault_category(e.name);
                if (!category) continue;
                // Tested once a further recognised file turns up, so exactly max_files files do
                // not count as truncated. Folders already noted higher up are still entered, but
                // each stops at its first recognised file.
                if (scan.files.size() >= VaultScan::max_files) {
                    scan.truncated = true;
                    return;
                }
                // The project folder has depth 0 and a folder at max_depth still notes its
                // subfolders, so the deepest ones listed are at max_depth + 1: with a limit of 3,
                // depth 4.
                scan.files.push_back({child, *category});
            } else if (depth <= VaultScan::max_depth && !skipped(e.name)) {
                noted.push_back(std::move(child));
            }
        }
        // Siblings: ordering by name orders them by path component by component.
        std::sort(noted.begin(), noted.end());
        // Going down after this folder's files are stored means that the file limit is spent on
        // them before anything below.
        for (const std::string& sub : noted) folder(sub, depth + 1);
    }
};

std::size_t slashes(const std::string& path) { return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')); }

std::uint64_t file_size_or_zero(const fs::path& path) {
    // The error_code form does not throw; a file that is missing and one that is empty both give
    // 0.
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// Environment files first, then by depth and path.
void order_files(std::vector<VaultFile>& files) {
    std::stable_sort(files.begin(), files.end(), [](const VaultFile& a, const VaultFile& b) {
        // An environment file two folders down comes before a config file at the root. Within each
        // group fewer slashes win, so "b.json" precedes "a/c.json".
        bool a_env = a.category == core::VaultCategory::Env, b_env = b.category == core::VaultCategory::Env;
        if (a_env != b_env) return a_env;
        std::size_t da = slashes(a.path), db = slashes(b.path);
        if (da != db) return da < db;
        return a.path < b.path;
    });
}

}  // namespace

VaultScan vault_scan(const std::string& project_folder) {
    VaultScan scan;
    Walk{project_folder, scan}.folder("", 0);
    // Must come before the manifests are read: it puts those nearest the root first, and they win
    // when names repeat below.
    order_files(scan.files);

    fs::path root = core::path_from_utf8(project_folder);
    scan.claude_md_size = file_size_or_zero(root / "CLAUDE.md");
    scan.agents_md_size = file_size_or_zero(root / "AGENTS.md");

    for (const VaultFile& file : scan.files) {
        if (file.category != core::VaultCategory::Config) continue;
        // Config files that are not manifests give nothing here and are passed over.
        if (auto manifest = read_manifest(project_folder, file.path)) scan.manifests.push_back(std::move(*manifest));
    }

    // Keyed by ecosystem and exact name. If the root package.json asks for react 18 and
    // web/package.json for 17, the list keeps 18 with the root's path; a pypi package of the same
    // name is listed separately.
    std::set<std::pair<std::string, std::string>> taken;
    for (const Manifest& m : scan.manifests) {
        for (const core::Dependency& d : m.dependencies) {
            if (!taken.emplace(m.ecosystem, d.name).second) continue;
            scan.dependencies.push_back({d.name, d.version, d.dev, m.path, m.ecosystem});
        }
    }
    // Names that differ just in case compare equal here, and the stable sort keeps them in the
    // order they were found.
    std::stable_sort(scan.dependencies.begin(), scan.dependencies.end(), [](const VaultDependency& a, const VaultDependency& b) {
        if (a.ecosystem != b.ecosystem) return a.ecosystem < b.ecosystem;
        return core::ascii_lower(a.name) < core::ascii_lower(b.name);
    });
    return scan;
}

std::vector<std::string> unread_manifests(const std::string& project_folder) {
    VaultScan scan;
    Walk{project_folder, scan}.folder("", 0);
    std::vector<std::string> unread;
    const fs::path root = core::path_from_utf8(project_folder);
    for (const VaultFile& file : scan.files) {
        if (file.category != core::VaultCategory::Config) continue;
        const std::size_t slash = file.path.rfind('/');
        const std::string name = core::ascii_lower(slash == std::string::npos ? file.path : file.path.substr(slash + 1));
        // Other config files are not parsed for dependencies, so a refusal of one is not worth
        // telling.
        if (!manifest_ecosystem(name)) continue;
        const std::string path = core::path_to_utf8(root / core::path_from_utf8(file.path));
        // The limit has to match the default of read_manifest, or this list would disagree with
        // what vault_scan read.
        if (auto refused = core::project_file_refusal(project_folder, path, kMaxManifestBytes))
            unread.push_back(file.path + " was not read (" + refused->message + "); its dependencies are not listed");
    }
    return unread;
}

VaultFiles collect_vault_files(const std::string& project_folder) {
    VaultScan scan;
    Walk{project_folder, scan}.folder("", 0);
    order_files(scan.files);
    VaultFiles found;
    // The file limit counts recognised files of every category, so this can be true even when few
    // environment files were found.
    found.truncated = scan.truncated;
    for (VaultFile& file : scan.files)
        if (file.category == core::VaultCategory::Env) found.env_paths.push_back(std::move(file.path));
    return found;
}

}  // namespace vaults
