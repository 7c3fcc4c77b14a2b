/*
 * Turns the board record into the text of map.json and back. Loading reads the text through the
 * project reader, builds whatever record it can, and then checks the same text a second time to
 * decide whether a copy must be kept and a message shown. Saving builds the whole text first,
 * checks its size and replaces the file in one atomic write. Features are read before cards, and
 * cards before links are renamed, because each step needs the result of the one before. What the
 * reader drops is gone from the file after the next save.
 */
#include "space/tasks/mapfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/aside.h"
#include "core/file.h"
#include "core/projectfile.h"
#include "core/path.h"
#include "core/toml.h"
#include "core/utf8.h"

namespace tasks {

namespace {

// The number of the enum value picks the name here and in kStageNames, so the order of both lists
// has to follow their enums. The writers hold the index to the last entry.
constexpr std::array<std::string_view, 3> kCardNames = {"lane", "code", "feature"};
constexpr std::array<std::string_view, 4> kStageNames = {"draft", "building", "review", "done"};
// 2^64 as a double: the first value that no longer fits.
constexpr double kPastU64 = 18446744073709551616.0;

// A missing member and one that is no number both give none, so callers need only one fallback for
// the two.
std::optional<double> number_member(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    return value ? json_number(*value) : std::nullopt;
}

// Truncated toward zero and held to 0..2^64-1.
std::uint64_t clamped_u64(double value) {
    // The range is tested before the cast because converting a double outside it to an integer is
    // undefined. So -3 and NaN give 0, 2.9 gives 2 and 1e30 gives the largest value.
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= kPastU64) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

// Elements after the second are ignored: ["a","b","c"] is read as the link from a to b. A pair
// with an end that is no string is refused whole.
std::optional<MapLink> string_pair_from_json(const core::Json& value) {
    const core::JsonArray* pair = value.as_array();
    if (!pair || pair->size() < 2) return std::nullopt;
    const core::JsonText* from = (*pair)[0].as_string();
    const core::JsonText* to = (*pair)[1].as_string();
    if (!from || !to) return std::nullopt;
    return MapLink{*from, *to};
}

// Unusable elements are skipped and the rest keep their order. A missing member and one that is
// not an array both give an empty list.
std::vector<MapLink> string_pairs(const core::Json& root, std::string_view key) {
    std::vector<MapLink> out;
    const core::Json* member = root.get(key);
    const core::JsonArray* list = member ? member->as_array() : nullptr;
    if (!list) return out;
    for (const core::Json& element : *list)
        if (auto pair = string_pair_from_json(element)) out.push_back(std::move(*pair));
    return out;
}

core::Json string_pairs_to_json(const std::vector<MapLink>& pairs) {
    core::Json list = core::Json::array();
    for (const MapLink& pair : pairs) {
        core::Json element = core::Json::array();
        element.push(core::Json::string(pair.from));
        element.push(core::Json::string(pair.to));
        list.push(std::move(element));
    }
    return list;
}

bool is_feature_key(std::string_view key) { return key.size() > 1 && key.starts_with("f:"); }

// The members of a map and the type each must have; one of another type is
// read as missing, so the map built again in its place would lose it.
struct MemberType {
    std::string_view key;
    bool (*fits)(const core::Json&);
};
// These tests must accept whatever code_map_text writes, or a sound file would be reported as
// damaged on each load. That is why "scanned" may be null, which is how a map that was never
// scanned is written. A member that is absent is not tested at all.
constexpr MemberType kMemberTypes[] = {
    {"version", [](const core::Json& v) { return json_number(v).has_value(); }},
    {"scanned", [](const core::Json& v) { return v.is_null() || json_number(v).has_value(); }},
    {"truncated", [](const core::Json& v) { return v.as_bool().has_value(); }},
    {"counts", [](const core::Json& v) { return v.as_array() != nullptr; }},
    {"nodes", [](const core::Json& v) { return v.as_array() != nullptr; }},
    {"tree", [](const core::Json& v) { return v.as_array() != nullptr; }},
    {"imports", [](const core::Json& v) { return v.as_array() != nullptr; }},
    {"links", [](const core::Json& v) { return v.as_array() != nullptr; }},
    {"features", [](const core::Json& v) { return v.as_array() != nullptr; }},
};

// Why the text cannot be read as a map, wholly or in part, or none when it can.
std::optional<std::string> damage_of(std::string_view text) {
    // The tests go from the outside in, as each needs the one before to have passed. Only the
    // types of the members are compared, not the elements of their lists.
    if (!core::is_utf8(text)) return "it is not UTF-8 text";
    const std::optional<core::Json> root = core::json_parse(text);
    if (!root) return "it is not JSON";
    if (!root->is_object()) return "its root is not an object";
    // Collects the quoted names, so that one message tells of them together: `its "counts", "tree"
    // are of the wrong type`. The names hold no comma themselves, so a comma in the text means
    // that there are two or more.
    std::string wrong;
    for (const MemberType& member : kMemberTypes)
        if (const core::Json* value = root->get(member.key); value && !member.fits(*value))
            wrong += (wrong.empty() ? "" : ", ") + ("\"" + std::string(member.key) + "\"");
    if (!wrong.empty()) return "its " + wrong + " " + (wrong.find(',') == std::string::npos ? "is" : "are") + " of the wrong type";
    return std::nullopt;
}

}  // namespace

std::string map_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "map.json");
}

BoardState read_code_map(std::string_view text) {
    BoardState map;
    if (!core::is_utf8(text)) return map;
    const std::optional<core::Json> root = core::json_parse(text);
    if (!root) return map;
    if (!root->is_object()) {
        map.relayout = true;  // a rebuild is due
        return map;
    }

    const std::optional<double> version = number_member(*root, "version");
    // A file without a usable version number counts as old, the same as one with a version below
    // 2.
    const bool old_layout = !version || *version < 2.0;

    // The features come first because card_from_json is given them for the cards that follow.
    if (const core::Json* features = root->get("features"); features && features->as_array())
        for (const core::Json& element : *features->as_array())
            if (auto feature = feature_from_json(element)) map.features.push_back(std::move(*feature));
    if (const core::Json* nodes = root->get("nodes"); nodes && nodes->as_array())
        for (const core::Json& element : *nodes->as_array())
            if (auto card = card_from_json(element, map.features, old_layout)) map.cards.push_back(std::move(*card));

    map.links = string_pairs(*root, "links");
    // "f:+7" names feature 7: its card and links take the key "f:7".
    for (BoardCard& card : map.cards) {
        // The links are changed while card.key still holds the old spelling, since that is what
        // they are compared with; the card gets its new key last. Without this step
        // remove_feature, which builds its key from the plain number, would miss the card and its
        // links.
        if (card.card != CardType::Feature || !card.number) continue;
        std::string key = "f:" + std::to_string(*card.number);
        if (key == card.key) continue;
        for (MapLink& link : map.links) {
            if (link.from == card.key) link.from = key;
            if (link.to == card.key) link.to = key;
        }
        card.key = std::move(key);
    }
    if (old_layout) {
        // With both ends required to be features, "f:1" to "f:2" stays and "f:1" to "c:main" goes.
        // The function returns before the counts, the tree, the imports and the scan time are
        // read, as the rebuild supplies them.
        std::erase_if(map.links, [](const MapLink& link) { return !is_feature_key(link.from) || !is_feature_key(link.to); });
        map.relayout = true;
        return map;
    }

    // An entry is a kind's id and its number of files. One with an unknown id or without a number
    // is skipped, so the list may come out shorter than in the file, but its order stays.
    if (const core::Json* counts = root->get("counts"); counts && counts->as_array())
        for (const core::Json& element : *counts->as_array()) {
            const core::JsonArray* entry = element.as_array();
            if (!entry || entry->size() < 2) continue;
            const core::JsonText* name = (*entry)[0].as_string();
            const std::uint8_t kind = name ? kind_from_id(*name) : kNoKind;
            const std::optional<double> count = json_number((*entry)[1]);
            if (kind == kNoKind || !count) continue;
            // No build has more files than a 32-bit count holds.
            const std::uint64_t n = std::min<std::uint64_t>(clamped_u64(*count), std::numeric_limits<std::uint32_t>::max());
            map.counts.emplace_back(kind, static_cast<std::uint32_t>(n));
        }
    map.tree = string_pairs(*root, "tree");
    map.imports = string_pairs(*root, "imports");
    if (const std::optional<double> scanned = number_member(*root, "scanned")) map.scanned = clamped_u64(*scanned);
    const core::Json* truncated = root->get("truncated");
    // Only a real true sets the flag; a missing member and one of another type both leave it
    // false.
    map.truncated = truncated && truncated->as_bool() == std::optional<bool>(true);
    return map;
}

MapLoad load_code_map(std::string_view project) {
    MapLoad loaded;
    const std::string path = map_file_path(project);
    auto text = core::read_project_file(project, path, kMaxMapFileBytes);
    if (!text) {
        const core::FileError& error = text.error();
        // A project without the file is the normal first start, so it gives an empty map and no
        // message.
        if (error.missing) return loaded;
        if (error.outside_project || error.not_regular) {
            // Nothing of it is the project's: neither read nor copied, and
            // the next save puts the map in its place (the link itself, not
            // what it leads to).
            loaded.damaged = "map.json was not read (" + error.message + "); the map is built again";
            return loaded;
        }
        // A file of the project that cannot be read is never written over;
        // anything else there (a folder) stays, and the save says why not.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(core::path_from_utf8(path), ec)) {
            loaded.damaged = "map.json could not be read (" + error.message + "); it is left as it is";
            return loaded;
        }
        // Moving the file away frees its name, so the next save cannot write over content that
        // nobody could read. When the move fails, the message carries that error as well.
        auto kept = core::move_aside(core::path_from_utf8(path), "map", ".json");
        loaded.damaged = kept ? "map.json could not be read (" + error.message + "); it was kept as " + *kept
                              : "map.json could not be read (" + error.message + "), nor kept aside (" + kept.error() + ")";
        return loaded;
    }
    // The usable part is taken first, and the check then decides whether to keep a copy. The copy
    // is made from the text already in memory, so it matches what was judged, and the original
    // stays in place until a save replaces it.
    loaded.map = read_code_map(*text);
    if (const std::optional<std::string> damage = damage_of(*text)) {
        auto kept = core::copy_aside(core::path_from_utf8(path), "map", ".json", *text);
        loaded.damaged = kept ? "map.json could not be read (" + *damage + "); it was kept as " +
                                    core::path_to_utf8(core::path_from_utf8(*kept).filename())
                              : "map.json could not be read (" + *damage + "), nor kept aside (" + kept.error() + ")";
    }
    return loaded;
}

// 12.34 gives "12.3" and -376 gives "-376". Infinity and NaN have no form in JSON and become "0".
// The fixed format avoids exponents, and the 64 characters hold even the largest float, which has
// 39 digits.
std::string map_coordinate_text(float value) {
    if (!std::isfinite(value)) return "0";
    // From 2^23 on a float holds whole numbers only, and ten times the
    // largest ones is past its range.
    float rounded = std::fabs(value) >= 8388608.0f ? value : std::round(value * 10.0f) / 10.0f;
    // -0.04 rounds to minus zero, which compares equal to 0 and is replaced here by plain zero.
    if (rounded == 0.0f) rounded = 0.0f;  // no "-0"
    std::array<char, 64> buffer{};
    const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded, std::chars_format::fixed);
    return std::string(buffer.data(), done.ptr);
}

// Members without a value are left out: a kind or side outside its range, and lines or span of 0.
// The coordinates are added as ready text, so that the short form made by map_coordinate_text
// reaches the file unchanged.
core::Json node_to_json(const BoardCard& card) {
    core::Json node = core::Json::object();
    node.set("key", core::Json::string(card.key));
    node.set("title", core::Json::string(card.title));
    node.set("sub", core::Json::string(card.sub));
    node.set("card", core::Json::string(kCardNames[std::min<std::size_t>(static_cast<std::size_t>(card.card), 2)]));
    if (card.kind < kKindCount) node.set("kind", core::Json::string(kind_id(card.kind)));
    if (card.side < kSideCount) node.set("side", core::Json::string(side_id(card.side)));
    node.set("x", core::Json::number_text(map_coordinate_text(card.x)));
    node.set("y", core::Json::number_text(map_coordinate_text(card.y)));
    if (card.lines != 0) node.set("lines", core::Json::number(std::int64_t{card.lines}));
    if (card.span != 0) node.set("span", core::Json::number(std::int64_t{card.span}));
    return node;
}

core::Json feature_to_json(const BoardFeature& feature) {
    core::Json object = core::Json::object();
    object.set("id", core::Json::number(std::int64_t{feature.id}));
    object.set("name", core::Json::string(feature.name));
    object.set("desc", core::Json::string(feature.desc));
    object.set("stage", core::Json::string(kStageNames[std::min<std::size_t>(static_cast<std::size_t>(feature.stage), 3)]));
    return object;
}

std::string code_map_text(const BoardState& map) {
    core::Json root = core::Json::object();
    root.set("version", core::Json::number(std::int64_t{kMapVersion}));
    // The time is an unsigned 64-bit value and is therefore written as text, because the upper
    // half of its range does not fit the signed number used for the other members.
    root.set("scanned", map.scanned ? core::Json::number_text(std::to_string(*map.scanned)) : core::Json::null());
    root.set("truncated", core::Json::boolean(map.truncated));
    core::Json counts = core::Json::array();
    for (const auto& [kind, count] : map.counts) {
        core::Json entry = core::Json::array();
        // A kind outside the range is written as the last one. The entry could not go without an
        // id, as read_code_map skips entries whose id it does not know.
        entry.push(core::Json::string(kind < kKindCount ? kind_id(kind) : kind_id(kKindCount - 1)));
        entry.push(core::Json::number(std::int64_t{count}));
        counts.push(std::move(entry));
    }
    root.set("counts", std::move(counts));
    core::Json nodes = core::Json::array();
    for (const BoardCard& card : map.cards) nodes.push(node_to_json(card));
    root.set("nodes", std::move(nodes));
    root.set("tree", string_pairs_to_json(map.tree));
    root.set("imports", string_pairs_to_json(map.imports));
    root.set("links", string_pairs_to_json(map.links));
    core::Json features = core::Json::array();
    for (const BoardFeature& feature : map.features) features.push(feature_to_json(feature));
    root.set("features", std::move(features));
    std::string text;
    core::json_write_value(root, 0, text);
    text += '\n';
    return text;
}

std::expected<void, std::string> save_code_map(const BoardState& map, std::string_view project) {
    // The size is compared before anything is written, and a text of exactly the limit is still
    // saved.
    const std::string text = code_map_text(map);
    // The next open would not read it: the file that reads stays.
    if (text.size() > kMaxMapFileBytes)
        return std::unexpected("the map would be larger than " + core::byte_limit_text(kMaxMapFileBytes) +
                               ", more than is read back, so the file was left as it is");
    return core::write_file_atomic(map_file_path(project), text);
}

// For id 7 the key is "f:7", compared in full, so "f:70" is not touched. The three counts are
// added up, so a card or link left over without its feature is also removed and reported as a
// change. The revision goes up once, however many entries went.
bool remove_feature(BoardState& map, std::uint32_t id) {
    const std::string key = "f:" + std::to_string(id);
    const std::size_t removed = std::erase_if(map.features, [&](const BoardFeature& f) { return f.id == id; }) +
                                std::erase_if(map.cards, [&](const BoardCard& card) { return card.key == key; }) +
                                std::erase_if(map.links, [&](const MapLink& link) { return link.from == key || link.to == key; });
    if (removed == 0) return false;
    ++map.revision;
    return true;
}

}  // namespace tasks
