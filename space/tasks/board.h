#pragma once
// The project map: one lane of cards per side and kind of source file, the
// lane's files laid out under its header card as small trees that follow
// the imports between them, the user's own feature cards and the lines the
// user drew. `build_board` lays the code cards out again after every scan;
// the readers take one card or one feature of map.json.
//
// Canvas units: a lane column is kColumnWidth wide and a row kRowHeight high.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace tasks {

inline constexpr float kColumnWidth = 256;
inline constexpr float kRowHeight = 104;
inline constexpr float kLaneGap = 88;
inline constexpr std::size_t kMaxLaneColumns = 4;
inline constexpr float kFeatureColumnX = -376;
inline constexpr float kFeatureSpacing = 208;

inline constexpr std::uint8_t kSideCount = 3;
inline constexpr std::uint8_t kKindCount = 11;
inline constexpr std::uint8_t kNoKind = 255;
inline constexpr std::uint8_t kNoSide = 255;

enum class CardType : std::uint8_t { Lane = 0, Code = 1, Feature = 2 };

// One scanned source file.
struct CodeFile {
    std::string title;
    std::string path;  // project-relative, unique in the scan
    std::uint32_t lines = 0;
    std::uint8_t side = 0;  // 0 frontend, 1 backend, 2 shared
    std::uint8_t kind = 0;  // 0..10, see kind_id
};

struct CodeMapScan {
    std::vector<CodeFile> files;
    // (from, to): file `from` imports file `to`; both always index `files`.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    bool truncated = false;
};

struct BoardCard {
    std::string key;  // "l:{side}:{kind}", "c:{path}" or "f:{number}"
    std::string title;
    std::string sub;
    CardType card = CardType::Lane;
    std::uint8_t kind = kNoKind;
    std::uint8_t side = kNoSide;
    std::optional<std::uint32_t> number;  // feature cards only
    float x = 0;
    float y = 0;
    std::uint32_t lines = 0;  // code cards
    std::uint8_t span = 0;    // lane cards: their number of columns
    bool operator==(const BoardCard&) const = default;
};

enum class FeatureStage : std::uint8_t { Draft = 0, Building = 1, Review = 2, Done = 3 };

struct BoardFeature {
    std::uint32_t id = 0;
    std::string name;
    std::string desc;
    FeatureStage stage = FeatureStage::Draft;
    bool operator==(const BoardFeature&) const = default;
};

struct MapLink {
    std::string from;
    std::string to;
    bool operator==(const MapLink&) const = default;
};

struct BoardState {
    std::optional<std::uint64_t> scanned;  // unix seconds of the last build
    std::vector<BoardCard> cards;         // in layout order
    std::vector<MapLink> tree;            // each laid-out file's parent to the file
    std::vector<MapLink> imports;         // every import edge of the scan
    std::vector<MapLink> links;           // drawn by the user
    std::vector<BoardFeature> features;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> counts;  // (kind, files)
    bool truncated = false;
    bool relayout = false;  // read from an older map layout: place feature cards again, rebuild soon
    std::uint64_t revision = 0;
};

// "frontend", "backend", "shared" and "Frontend", "Backend", "Shared".
std::string_view side_id(std::uint8_t side);
std::string_view side_name(std::uint8_t side);
// "feature" … "function" and their lane titles "Features" … "Functions".
std::string_view kind_id(std::uint8_t kind);
std::string_view lane_title(std::uint8_t kind);
// kNoKind for any text that is not a kind id.
std::uint8_t kind_from_id(std::string_view text);

// A JSON number's value; nothing for another kind of value.
std::optional<double> json_number(const core::Json& value);
// (kind, files) for every kind that has files, kind order.
std::vector<std::pair<std::uint8_t, std::uint32_t>> kind_counts(const CodeMapScan& scan);

// Lays the board out from a scan: replaces cards, tree, imports, counts,
// scanned and truncated; keeps features and the feature cards; drops the
// user's links whose cards are gone. `now` is 0 when the clock is unknown.
void build_board(BoardState& board, const CodeMapScan& scan, std::int64_t now);

// One element of map.json's "features", or nothing when it is unusable.
std::optional<BoardFeature> feature_from_json(const core::Json& value);
// One element of "nodes". Lane and code cards of an older layout are
// refused (the next scan makes them again); a feature card needs its feature.
std::optional<BoardCard> card_from_json(const core::Json& value, const std::vector<BoardFeature>& features,
                                        bool old_layout);

}  // namespace tasks
