#pragma once
// The code map build: the project's sources, taken from the project's file
// list (links never followed), each with its title, side, kind and line count, and the
// import links between them. Runs on a thread of its own; it keeps nothing
// between runs and never fails (what cannot be read contributes nothing, or
// empty text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "space/scan/titles.h"

namespace scan {

inline constexpr std::size_t kMaxMapSources = 600;
inline constexpr std::uint64_t kMaxMapSourceBytes = 1'048'576;  // a file of exactly this size counts

struct CodeFile {
    std::string title;
    std::string path;  // relative to the project folder, "/" between names
    std::uint64_t lines = 0;
    Side side = Side::Shared;
    NodeKind kind = NodeKind::Logic;
    bool operator==(const CodeFile&) const = default;
};

struct CodeMapBuild {
    std::vector<CodeFile> files;  // byte order of their paths
    // (importing, imported) positions in `files`: never a file with itself,
    // never twice, ascending.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    bool truncated = false;  // more than kMaxMapSources sources were found
};

struct MapSource {
    std::string path;
    std::string text;  // empty when unreadable or not UTF-8
};

struct MapSources {
    std::vector<MapSource> sources;
    bool truncated = false;
};

// Whether a file name is one of the code map's sources, by its extension and
// leaving out declarations, tests and configuration.
bool is_map_source(std::string_view file_name);

// The paths a walk for the map's sources keeps, and how many folders it
// listed to find them.
struct MapWalk {
    std::vector<std::string> paths;  // relative to the project folder, "/" between names
    std::size_t folders_listed = 0;
};

// Appends the sources under `folder` (a folder of `project`, or the project
// itself) to `walk`, in the order of a depth-first walk that enters each
// folder where its name falls among its siblings in byte order; never
// following links nor entering hidden folders or those of build output,
// dependencies, tests and tools. Stops, and says true, at the first source
// past kMaxMapSources, listing nothing further.
bool walk_map_sources(std::string_view project, std::string_view folder, MapWalk& walk);
// The same sources taken from the project's files: git's list when the
// folder lies in a repository (the list the language statistics measure),
// else walk_map_sources; true when it stopped at kMaxMapSources.
bool map_source_paths(std::string_view project, MapWalk& walk);
MapSources collect_map_sources(std::string_view project);
CodeFile describe_code_file(std::string_view path, std::string_view text);
CodeMapBuild build_code_map(std::string_view project);

}  // namespace scan
