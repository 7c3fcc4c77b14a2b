#include "space/scan/mapbuild.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/toml.h"
#include "core/utf8.h"
#include "plat/listing.h"
#include "space/scan/imports.h"

namespace scan {

namespace {

// Build output, dependencies, tests and tools' folders, compared lower-cased.
constexpr std::array<std::string_view, 22> kSkippedFolders = {
    "out",      "env",      "bin",        "obj",       "e2e",        "dist",         "venv",         "test",
    "spec",     "build",    "tests",      "target",    "vendor",     "public",       "assets",       "coverage",
    "fixtures", "__tests__", "migrations", "__pycache__", "node_modules", "site-packages"};

constexpr std::array<std::string_view, 17> kSourceExtensions = {"rs",  "ts",   "js",   "py",   "go",   "tsx",
                                                                "jsx", "mjs",  "cjs",  "vue",  "htm",  "css",
                                                                "html", "scss", "sass", "less", "svelte"};

std::string joined(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (!out.ends_with('/') && !out.ends_with('\\')) out += '/';
    out += name;
    return out;
}

bool small_enough(const std::string& disk_path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(core::path_from_bytes(disk_path), error);
    return !error && size <= kMaxMapSourceBytes;
}

// `relative` is the folder's path inside the project ("" for the project).
bool walk(const std::string& disk_folder, const std::string& relative, std::vector<std::string>& paths) {
    auto entries = plat::list_folder(disk_folder);
    if (!entries) return false;
    std::sort(entries->begin(), entries->end(),
              [](const plat::FolderEntry& a, const plat::FolderEntry& b) { return a.name < b.name; });
    for (const plat::FolderEntry& entry : *entries) {
        if (entry.is_link) continue;
        const std::string name = core::valid_utf8(entry.name);
        const std::string disk_path = joined(disk_folder, entry.name);
        std::string path = relative.empty() ? name : relative + "/" + name;
        if (!entry.is_folder) {
            if (!is_map_source(name) || !small_enough(disk_path)) continue;
            if (paths.size() >= kMaxMapSources) return true;
            std::replace(path.begin(), path.end(), '\\', '/');
            paths.push_back(std::move(path));
            continue;
        }
        if (name.starts_with('.')) continue;
        const std::string folder = core::ascii_lower(name);
        if (std::find(kSkippedFolders.begin(), kSkippedFolders.end(), folder) != kSkippedFolders.end()) continue;
        if (walk(disk_path, path, paths)) return true;
    }
    return false;
}

}  // namespace

bool is_map_source(std::string_view file_name) {
    const std::string name = core::ascii_lower(file_name);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (std::find(kSourceExtensions.begin(), kSourceExtensions.end(), ext) == kSourceExtensions.end()) return false;
    const std::string_view stem = std::string_view(name).substr(0, dot);
    if (stem.size() >= 2 && stem.ends_with(".d")) return false;
    if (stem.size() == 5 && (stem == "build" || stem == "setup")) return false;
    if (stem.size() >= 5) {
        if (stem.ends_with(".test") || stem.ends_with(".spec") || stem.ends_with("_test")) return false;
        if (name.starts_with("test_")) return false;
        if (stem.size() == 8 && stem == "conftest") return false;
    }
    if (stem.size() >= 7 && stem.ends_with(".config")) return false;
    return true;
}

bool walk_map_sources(std::string_view project, std::string_view folder, std::vector<std::string>& paths) {
    std::string_view relative = folder;
    if (relative.starts_with(project)) relative.remove_prefix(project.size());
    while (relative.starts_with('/') || relative.starts_with('\\')) relative.remove_prefix(1);
    std::string rel(relative);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return walk(std::string(folder), rel, paths);
}

MapSources collect_map_sources(std::string_view project) {
    std::vector<std::string> paths;
    MapSources out;
    out.truncated = walk_map_sources(project, project, paths);
    std::sort(paths.begin(), paths.end());
    out.sources.reserve(paths.size());
    for (std::string& path : paths) {
        auto text = core::read_file(joined(project, path), kMaxMapSourceBytes);
        std::string body = text && core::is_utf8(*text) ? std::move(*text) : std::string();
        out.sources.push_back({std::move(path), std::move(body)});
    }
    return out;
}

CodeFile describe_code_file(std::string_view path, std::string_view text) {
    CodeFile file;
    file.title = file_title(path);
    file.path = std::string(path);
    file.lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++file.lines;
    file.side = file_side(path);
    file.kind = file_kind(path, text);
    return file;
}

CodeMapBuild build_code_map(std::string_view project) {
    MapSources sources = collect_map_sources(project);
    PathIndex index;
    index.reserve(sources.sources.size());
    for (std::uint32_t i = 0; i < sources.sources.size(); ++i) index.emplace(sources.sources[i].path, i);

    CodeMapBuild build;
    build.truncated = sources.truncated;
    std::unordered_set<std::uint64_t> pairs;
    for (std::uint32_t i = 0; i < sources.sources.size(); ++i) {
        const MapSource& source = sources.sources[i];
        for (std::uint32_t to : file_imports(source.path, source.text, index))
            if (to != i && pairs.insert(std::uint64_t{i} << 32 | to).second) build.links.emplace_back(i, to);
        build.files.push_back(describe_code_file(source.path, source.text));
    }
    std::sort(build.links.begin(), build.links.end());
    return build;
}

}  // namespace scan
