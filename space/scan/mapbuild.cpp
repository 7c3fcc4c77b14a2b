/*
 * Turns a project folder into a list of described source files and the import links between them.
 * Paths come from git's list or, without one, from a recursive walk of the disk; both ways use the
 * same name, folder and size filters and the same limit, and gather into one MapWalk. The kept
 * paths are then sorted and their texts read. A file's position in that sorted list is its number
 * in the links, so the order must not change once the path index is built.
 */
#include "space/scan/mapbuild.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/file.h"
#include "core/path.h"
#include "core/text.h"
#include "core/toml.h"
#include "core/utf8.h"
#include "plat/listing.h"
#include "space/scan/files.h"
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

// An empty folder leaves the name as it is, and a folder that already ends in either kind of slash
// gets no second one.
std::string joined(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (!out.ends_with('/') && !out.ends_with('\\')) out += '/';
    out += name;
    return out;
}

// A folder the walk of the disk never enters: a hidden one, or one of build
// output, dependencies, tests and tools.
bool skipped_folder(std::string_view name) {
    if (name.starts_with('.')) return true;
    const std::string lower = core::ascii_lower(name);
    return std::find(kSkippedFolders.begin(), kSkippedFolders.end(), lower) != kSkippedFolders.end();
}

// Whether a path of the project's list lies in a folder the map leaves out.
bool in_skipped_folder(std::string_view path) {
    // Only names followed by a slash are tested, so the file's own name is not: "src/test/a.ts" is
    // dropped at "test", while "src/test.ts" passes here.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        if (skipped_folder(path.substr(0, slash))) return true;
        path.remove_prefix(slash + 1);
    }
    return false;
}

// The order of a walk that enters each folder where its name falls among
// the files beside it: names compared one folder level at a time.
bool walk_order(std::string_view a, std::string_view b) {
    for (;;) {
        const std::size_t slash_a = a.find('/'), slash_b = b.find('/');
        const std::string_view name_a = a.substr(0, slash_a), name_b = b.substr(0, slash_b);
        // Whole names are compared, so "a/b.ts" comes before "a.ts", because "a" is less than
        // "a.ts". Plain byte order would put "a.ts" first, as "." sorts before "/".
        if (name_a != name_b) return name_a < name_b;
        // One path has ended here with equal names. The one that ends is less only when the other
        // goes on; two equal paths give false, as std::sort requires.
        if (slash_a == std::string_view::npos || slash_b == std::string_view::npos) return slash_b != std::string_view::npos;
        a.remove_prefix(slash_a + 1);
        b.remove_prefix(slash_b + 1);
    }
}

// A regular file (never a link) of at most kMaxMapSourceBytes.
bool small_regular_file(const std::string& disk_path) {
    const auto facts = plat::entry_facts(disk_path);
    return facts && !facts->is_folder && !facts->is_link && facts->size <= kMaxMapSourceBytes;
}

// Lists the folder, its entries in byte order of their names, and walks
// each sub-folder where its name falls, so the sources kept are the first
// in the order walk_order sorts a listed project by. `relative` is the
// folder's path below the project, "" or ending in "/". Nothing past the
// last source kept is listed: the map's limit bounds the walk.
bool walk_sources_below(const std::string& folder, std::string& relative, MapWalk& walk) {
    auto entries = plat::list_folder(folder);
    // False means "not full", so a folder that cannot be listed adds nothing and the walk goes on
    // with its siblings.
    if (!entries) return false;
    ++walk.folders_listed;
    std::sort(entries->begin(), entries->end(),
              [](const plat::FolderEntry& a, const plat::FolderEntry& b) { return a.name < b.name; });
    for (const plat::FolderEntry& entry : *entries) {
        if (entry.is_link || !entry.name_valid) continue;
        const std::string disk_path = joined(folder, entry.name);
        if (entry.is_folder) {
            if (skipped_folder(entry.name)) continue;
            // The whole recursion shares one string. It grows from "src/" to "src/api/" for the
            // sub-folder and is cut back to this length afterwards, so the next entry starts from
            // the right prefix.
            const std::size_t kept = relative.size();
            relative += entry.name;
            relative += '/';
            const bool full = walk_sources_below(disk_path, relative, walk);
            relative.resize(kept);
            if (full) return true;
            continue;
        }
        if (!is_map_source(entry.name) || !small_regular_file(disk_path)) continue;
        // Checked only once a further source has been found: exactly 600 sources are not
        // truncated, the 601st ends the walk.
        if (walk.paths.size() >= kMaxMapSources) return true;
        walk.paths.push_back(relative + entry.name);
    }
    return false;
}

}  // namespace

bool is_map_source(std::string_view file_name) {
    const std::string name = core::ascii_lower(file_name);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // A view into `name`, the lower-cased copy, which must stay alive and unchanged while `ext`
    // and `stem` are used.
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (std::find(kSourceExtensions.begin(), kSourceExtensions.end(), ext) == kSourceExtensions.end()) return false;
    const std::string_view stem = std::string_view(name).substr(0, dot);
    // Only the last extension was cut off, so "api.d.ts" has the stem "api.d" and is left out as a
    // declaration.
    if (stem.size() >= 2 && stem.ends_with(".d")) return false;
    // These must be the whole stem: "build.ts" is left out, "rebuild.ts" is kept.
    if (stem.size() == 5 && (stem == "build" || stem == "setup")) return false;
    if (stem.size() >= 5) {
        if (stem.ends_with(".test") || stem.ends_with(".spec") || stem.ends_with("_test")) return false;
        if (name.starts_with("test_")) return false;
        if (stem.size() == 8 && stem == "conftest") return false;
    }
    if (stem.size() >= 7 && stem.ends_with(".config")) return false;
    return true;
}

bool walk_map_sources(std::string_view project, std::string_view folder, MapWalk& walk) {
    std::string relative;
    // Paths are kept relative to the project even when the walk starts lower: project "/p" and
    // folder "/p/src" give the prefix "src/". When both are the same the prefix stays empty.
    if (folder.size() > project.size() && folder.starts_with(project)) {
        relative = folder.substr(project.size());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        while (relative.starts_with('/')) relative.erase(0, 1);
        if (!relative.empty() && !relative.ends_with('/')) relative += '/';
    }
    return walk_sources_below(std::string(folder), relative, walk);
}

bool map_source_paths(std::string_view project, MapWalk& walk) {
    auto listed = git_file_list(project);
    if (!listed) return walk_map_sources(project, project, walk);
    // Filtering by name first spares the rejected paths the sort and the look at the disk below.
    std::erase_if(*listed, [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return !is_map_source(std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1)) ||
               in_skipped_folder(path);
    });
    // Sorted before the limit applies, so a cut list keeps its sources by the same order as the
    // walk of the disk.
    std::sort(listed->begin(), listed->end(), walk_order);
    for (std::string& path : *listed) {
        if (!small_regular_file(joined(project, path))) continue;
        if (walk.paths.size() >= kMaxMapSources) return true;
        walk.paths.push_back(std::move(path));
    }
    return false;
}

MapSources collect_map_sources(std::string_view project) {
    MapWalk walk;
    MapSources out;
    out.truncated = map_source_paths(project, walk);
    // The limit has been applied in walk order; from here on plain byte order holds, which the
    // positions in the build rely on.
    std::sort(walk.paths.begin(), walk.paths.end());
    out.sources.reserve(walk.paths.size());
    for (std::string& path : walk.paths) {
        auto text = core::read_file(joined(project, path), kMaxMapSourceBytes);
        // A text that cannot be used becomes empty but its source stays, so other files can still
        // link to it.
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
    // A last line without a newline counts too: "a\nb" has 2 lines, "a\n" has 1 and an empty text
    // 0.
    if (!text.empty() && text.back() != '\n') ++file.lines;
    file.side = file_side(path);
    file.kind = file_kind(path, text);
    return file;
}

CodeMapBuild build_code_map(std::string_view project) {
    MapSources sources = collect_map_sources(project);
    PathIndex index;
    index.reserve(sources.sources.size());
    // The index must be complete before the first file_imports call, since a file may import one
    // that comes later in the list.
    for (std::uint32_t i = 0; i < sources.sources.size(); ++i) index.emplace(sources.sources[i].path, i);

    CodeMapBuild build;
    build.truncated = sources.truncated;
    // The links already added, with the importing position in the upper 32 bits and the imported
    // one in the lower: 1 to 2 is 4294967298. A second import of the same file fails the insert
    // and adds no link.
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
