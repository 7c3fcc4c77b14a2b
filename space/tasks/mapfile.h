#pragma once
// The code map's file, .tessaloo/map.json in the project folder: the one
// reader and the one writer of the board record. Reading never fails: what
// cannot be used gives an empty record, list or element; a file in an older
// layout keeps its features, their cards and the links between them and is
// marked for a rebuild (`relayout`). A file that is not JSON, whose root is
// no object or whose members are of the wrong types is first kept aside as
// map.broken-N.json. One the project reader refuses (a link that leads out,
// a pipe or a device) is neither read nor copied; one it cannot read is
// moved aside before a new map is saved in its place.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "space/tasks/board.h"

namespace tasks {

inline constexpr int kMapVersion = 2;
// The largest map.json that is read (and written: a larger map is not saved).
inline constexpr std::size_t kMaxMapFileBytes = 64 * 1024 * 1024;

struct MapLoad {
    BoardState map;
    // "map.json could not be read (…); it was kept as map.broken-N.json", or
    // why it was not read at all.
    std::optional<std::string> damaged;
};

// ".../.tessaloo/map.json" of the project folder.
std::string map_file_path(std::string_view project);

MapLoad load_code_map(std::string_view project);
// Reads the file's text (without keeping anything aside).
BoardState read_code_map(std::string_view text);

// The file's text: the indented JSON and one line feed.
std::string code_map_text(const BoardState& map);
// The error of the first step that failed, in plain words.
std::expected<void, std::string> save_code_map(const BoardState& map, std::string_view project);

// A coordinate rounded to one decimal place in 32-bit floating point, in
// the shortest text that reads back as that value ("-376", "12.3").
std::string map_coordinate_text(float value);
core::Json node_to_json(const BoardCard& card);
core::Json feature_to_json(const BoardFeature& feature);
// Drops the feature, its card "f:{id}" and every link from or to that
// card; counts as a change of the map. False when there is no such feature.
bool remove_feature(BoardState& map, std::uint32_t id);

}  // namespace tasks
