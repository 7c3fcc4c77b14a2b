/*
 * Turns a scan of the project's code into a board of cards and reads saved features and cards back
 * from JSON. build_board sorts the files into lanes by side and kind, sets the lanes side by side
 * and has lay_out_lane arrange each one as trees that follow the imports inside it. Lane and code
 * cards are made anew on each build, while feature cards and the links whose ends still exist are
 * carried over. Cards refer to each other by string keys, not by index, so links outlive a
 * rebuild. When loading, features have to be read before cards, because a feature card is accepted
 * only if its feature is in the list.
 */
#include "space/tasks/board.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace tasks {

namespace {

// The position in the table is the side's number, and build_board counts on 0 being the frontend
// and 1 the backend. The ids are also matched against saved boards, so renaming one makes saved
// lane and code cards with the old id unreadable.
constexpr std::array<std::string_view, kSideCount> kSideIds = {"frontend", "backend", "shared"};
constexpr std::array<std::string_view, kSideCount> kSideNames = {"Frontend", "Backend", "Shared"};
// The position is the kind's number, shared with kLaneTitles below, and it also sets the order of
// lanes within a side. Both tables have to change together.
constexpr std::array<std::string_view, kKindCount> kKindIds = {
    "feature", "component", "static", "api", "auth", "data", "logic", "lib", "util", "math", "function"};
constexpr std::array<std::string_view, kKindCount> kLaneTitles = {
    "Features", "Components", "Static", "API", "Auth", "Data", "Logic", "Libs", "Utils", "Math", "Functions"};

constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

// "12,345": a comma every three digits.
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For "12345" that
        // is at i = 2, with 3 left, giving "12,345". The test i > 0 keeps "123" from becoming
        // ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Prefixes keep the key spaces apart: "c:" for code, "l:" for lanes and "f:" for features. Since
// the key is built from the path, a file keeps it from one scan to the next.
std::string code_key(const CodeFile& file) { return "c:" + file.path; }

// One visited file of a lane: its index into the lane's files and its
// parent's (kNoParent for a root).
struct Visit {
    std::size_t file;
    std::size_t parent;
};

struct Lane {
    std::vector<std::uint32_t> files;  // scan indexes, scan order
    std::vector<std::pair<std::size_t, std::size_t>> edges;  // lane positions, edge order
};

// Depth first from `root`; children come out in their list order.
void walk_tree(std::size_t root, const std::vector<std::vector<std::size_t>>& children,
               std::vector<char>& visited, std::vector<Visit>& order, std::vector<Visit>& stack) {
    stack.clear();
    stack.push_back({root, kNoParent});
    while (!stack.empty()) {
        Visit at = stack.back();
        stack.pop_back();
        // A file can wait on the stack under several parents, and the first one popped wins. With
        // a importing b and c, and b importing c, the walk takes a, then b, then c as b's child;
        // the older entry of c under a is dropped here. This also ends the walk on cycles.
        if (visited[at.file]) continue;
        visited[at.file] = 1;
        order.push_back(at);
        const auto& list = children[at.file];
        for (auto child = list.rbegin(); child != list.rend(); ++child)
            if (!visited[*child]) stack.push_back({*child, at.file});
    }
}

// Lays one lane out; appends its cards and tree links. Answers its columns.
std::size_t lay_out_lane(const CodeMapScan& scan, const Lane& lane, std::uint8_t side, std::uint8_t kind,
                         bool both_sides, float lane_x, BoardState& board) {
    const std::size_t n = lane.files.size();
    // Aims at a square block: 10 files ask for 4 columns, before the cap. There is at least one
    // column because build_board skips empty lanes, and the divisions by `cols` below depend on
    // that.
    const std::size_t cols =
        std::min<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))), kMaxLaneColumns);
    const auto file = [&](std::size_t at) -> const CodeFile& { return scan.files[lane.files[at]]; };

    BoardCard header;
    header.key = "l:" + std::string(side_id(side)) + ":" + std::string(kind_id(kind));
    header.title = std::string(lane_title(kind));
    header.sub = n == 1 ? std::string("1 file") : grouped(n) + " files";
    if (both_sides) header.sub = std::string(side_name(side)) + " · " + header.sub;
    header.card = CardType::Lane;
    header.kind = kind;
    header.side = side;
    header.x = lane_x;
    header.y = 0;
    // The span has eight bits, so kMaxLaneColumns must not go above 255.
    header.span = static_cast<std::uint8_t>(cols);
    board.cards.push_back(std::move(header));

    // The `from` end of an edge is the parent. An edge that occurs twice lists its child twice,
    // but walk_tree still places the file once.
    std::vector<std::vector<std::size_t>> children(n);
    std::vector<char> has_parent(n, 0);
    for (auto [from, to] : lane.edges) {
        children[from].push_back(to);
        has_parent[to] = 1;
    }
    for (auto& list : children)
        if (list.size() > 1)
            std::stable_sort(list.begin(), list.end(),
                             [&](std::size_t a, std::size_t b) { return file(a).title < file(b).title; });

    // A root is a file that no file of the same lane points to. Edges from other lanes were left
    // out by build_board and do not count here.
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < n; ++i)
        if (!has_parent[i]) roots.push_back(i);
    // The order decides who gets a shared file: it joins the first tree that reaches it. Roots
    // with more direct children go first, and the path settles ties so that the layout does not
    // hang on scan order.
    std::stable_sort(roots.begin(), roots.end(), [&](std::size_t a, std::size_t b) {
        if (children[a].size() != children[b].size()) return children[a].size() > children[b].size();
        return file(a).path < file(b).path;
    });

    std::vector<char> visited(n, 0);
    std::vector<Visit> order;
    std::vector<Visit> stack;
    order.reserve(n);
    std::vector<std::size_t> tree_roots;
    for (std::size_t root : roots) {
        if (visited[root]) continue;
        tree_roots.push_back(root);
        walk_tree(root, children, visited, order, stack);
    }
    // What is left lies on cycles without a root: start each from the file
    // with the most children, the later one on a tie.
    for (std::size_t first = 0;;) {
        while (first < n && visited[first]) ++first;
        // `first` only moves forward over visited files, and each round visits at least the picked
        // one, so the loop ends with each file in exactly one tree.
        if (first == n) break;
        std::size_t pick = first;
        for (std::size_t i = first + 1; i < n; ++i)
            if (!visited[i] && children[i].size() >= children[pick].size()) pick = i;
        tree_roots.push_back(pick);
        walk_tree(pick, children, visited, order, stack);
    }

    std::vector<std::size_t> depth(n, 0);
    std::vector<std::size_t> tree_of(n, 0);
    std::vector<std::size_t> tree_index(n, 0);  // root file -> its place in tree_roots
    for (std::size_t t = 0; t < tree_roots.size(); ++t) tree_index[tree_roots[t]] = t;
    std::vector<std::vector<std::size_t>> members(tree_roots.size());  // walk order
    // The walk puts a parent before its children, so the parent's depth and tree are already known
    // when a child is reached.
    for (const Visit& v : order) {
        if (v.parent == kNoParent) {
            depth[v.file] = 0;
            tree_of[v.file] = tree_index[v.file];
        } else {
            depth[v.file] = depth[v.parent] + 1;
            tree_of[v.file] = tree_of[v.parent];
        }
        members[tree_of[v.file]].push_back(v.file);
    }
    // Sorts tree numbers instead of the trees, largest first. Trees of equal size keep the order
    // in which they were walked.
    std::vector<std::size_t> trees(tree_roots.size());
    for (std::size_t t = 0; t < trees.size(); ++t) trees[t] = t;
    std::stable_sort(trees.begin(), trees.end(),
                     [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

    std::vector<float> column(n, 0);
    std::vector<float> row(n, 0);
    // The next free row, counted in rows and not yet in board units. It takes half steps, because
    // trees are set apart by half a row.
    float r = 0;
    std::vector<std::size_t> singles;
    for (std::size_t t : trees) {
        // Files without tree links are held back and packed into a grid below the trees, instead
        // of each taking a row of its own.
        if (members[t].size() == 1) {
            singles.push_back(members[t].front());
            continue;
        }
        // The stable sort groups a tree by depth and keeps the walk order within a level, so files
        // with the same parent stay near each other.
        std::vector<std::size_t> by_depth = members[t];
        std::stable_sort(by_depth.begin(), by_depth.end(),
                         [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
        std::size_t at = 0;
        while (at < by_depth.size()) {
            std::size_t level_end = at;
            while (level_end < by_depth.size() && depth[by_depth[level_end]] == depth[by_depth[at]]) ++level_end;
            while (at < level_end) {
                const std::size_t k = std::min(cols, level_end - at);
                for (std::size_t i = 0; i < k; ++i) {
                    // Centres a row that is not full. With 4 columns, a level of 6 files fills
                    // columns 0 to 3 and then puts the other 2 at columns 1 and 2; a row of 3
                    // would start at 0.5.
                    column[by_depth[at + i]] = static_cast<float>(i) + static_cast<float>(cols - k) * 0.5f;
                    row[by_depth[at + i]] = r;
                }
                at += k;
                r += 1;
            }
        }
        r += 0.5f;
    }
    for (std::size_t j = 0; j < singles.size(); ++j) {
        column[singles[j]] = static_cast<float>(j % cols);
        // The division is between whole numbers, before the cast. With 3 columns the fifth single
        // (j = 4) lands in column 1, one row below the first.
        row[singles[j]] = static_cast<float>(j / cols) + r;
    }

    for (const Visit& v : order) {
        const CodeFile& f = file(v.file);
        BoardCard card;
        card.key = code_key(f);
        card.title = f.title;
        card.sub = f.path;
        card.card = CardType::Code;
        card.kind = f.kind;
        card.side = f.side;
        card.x = lane_x + column[v.file] * kColumnWidth;
        // One row is added because row 0 belongs to the lane's header card.
        card.y = (row[v.file] + 1) * kRowHeight;
        card.lines = f.lines;
        board.cards.push_back(std::move(card));
    }
    for (const Visit& v : order)
        if (v.parent != kNoParent) board.tree.push_back({code_key(file(v.parent)), code_key(file(v.file))});
    return cols;
}

// An unsigned 32-bit decimal, a leading "+" allowed.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
    // The sign is taken off before the test for emptiness, so "+7" gives 7 and a lone "+" gives
    // nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // "4294967296" is refused at its last digit.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// A number member clamped into 0..top and truncated; 0 when it is no number.
std::uint64_t clamped_number(const core::Json* value, double top) {
    if (!value) return 0;
    auto number = json_number(*value);
    // NaN has to go before the cast, since turning it into an integer is undefined. With a top of
    // 255, -5 gives 0, 3.9 gives 3 and 300 gives 255.
    if (!number || std::isnan(*number)) return 0;
    return static_cast<std::uint64_t>(std::clamp(*number, 0.0, top));
}

// A missing member, one that is no string and an unknown id all give kNoSide; the caller decides
// whether that matters.
std::uint8_t side_from_json(const core::Json* value) {
    const core::JsonText* text = value ? value->as_string() : nullptr;
    if (!text) return kNoSide;
    for (std::uint8_t i = 0; i < kSideCount; ++i)
        if (*text == kSideIds[i]) return i;
    return kNoSide;
}

}  // namespace

// A number past the end of the table gives an empty view, so callers need no range check. The
// three functions below do the same.
std::string_view side_id(std::uint8_t side) { return side < kSideCount ? kSideIds[side] : std::string_view{}; }
std::string_view side_name(std::uint8_t side) { return side < kSideCount ? kSideNames[side] : std::string_view{}; }
std::string_view kind_id(std::uint8_t kind) { return kind < kKindCount ? kKindIds[kind] : std::string_view{}; }
std::string_view lane_title(std::uint8_t kind) { return kind < kKindCount ? kLaneTitles[kind] : std::string_view{}; }

// The reverse of kind_id. The match is exact, upper and lower case included.
std::uint8_t kind_from_id(std::string_view text) {
    for (std::uint8_t i = 0; i < kKindCount; ++i)
        if (text == kKindIds[i]) return i;
    return kNoKind;
}

std::optional<double> json_number(const core::Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.as_double();
}

// Lists the kinds that occur, in kind order. The side is not looked at, so a file that has a kind
// but no valid side is counted although no lane holds it.
std::vector<std::pair<std::uint8_t, std::uint32_t>> kind_counts(const CodeMapScan& scan) {
    std::array<std::uint32_t, kKindCount> counts{};
    for (const CodeFile& file : scan.files)
        if (file.kind < kKindCount) ++counts[file.kind];
    std::vector<std::pair<std::uint8_t, std::uint32_t>> out;
    for (std::uint8_t k = 0; k < kKindCount; ++k)
        if (counts[k] > 0) out.emplace_back(k, counts[k]);
    return out;
}

void build_board(BoardState& board, const CodeMapScan& scan, std::int64_t now) {
    std::vector<BoardCard> kept;
    // Feature cards are moved out before the list is cleared, because the scan knows nothing of
    // them and could not make them again.
    for (BoardCard& card : board.cards)
        if (card.card == CardType::Feature) kept.push_back(std::move(card));
    board.cards.clear();
    board.tree.clear();
    board.imports.clear();

    bool frontend = false;
    bool backend = false;
    std::array<Lane, kSideCount * kKindCount> lanes;
    const auto lane_of = [](const CodeFile& f) -> std::size_t {
        // One slot for each pair of side and kind. Side 1 with kind 3 is slot 1 * 11 + 3 = 14.
        // Both numbers must be in range, which is why files are tested before they get here.
        return std::size_t{f.side} * kKindCount + std::size_t{f.kind};
    };
    std::vector<std::size_t> position(scan.files.size(), 0);
    for (std::uint32_t i = 0; i < scan.files.size(); ++i) {
        const CodeFile& f = scan.files[i];
        frontend = frontend || f.side == 0;
        backend = backend || f.side == 1;
        if (f.side >= kSideCount || f.kind >= kKindCount) continue;  // no lane holds it
        Lane& lane = lanes[lane_of(f)];
        // Edges name files by scan index while a lane counts its own from 0, so the place within
        // the lane is remembered for the translation below.
        position[i] = lane.files.size();
        lane.files.push_back(i);
    }
    for (auto [from, to] : scan.edges) {
        const CodeFile& a = scan.files[from];
        const CodeFile& b = scan.files[to];
        if (a.side >= kSideCount || a.kind >= kKindCount) continue;
        // Edges that cross lanes do not shape a layout. Once both pairs are equal, b is known to
        // be in range too, since a was tested just above.
        if (a.side != b.side || a.kind != b.kind) continue;
        lanes[lane_of(a)].edges.emplace_back(position[from], position[to]);
    }
    const bool both_sides = frontend && backend;

    float lane_x = 0;
    for (std::uint8_t side = 0; side < kSideCount; ++side)
        for (std::uint8_t kind = 0; kind < kKindCount; ++kind) {
            const Lane& lane = lanes[std::size_t{side} * kKindCount + kind];
            // An empty lane is skipped before lane_x moves on, so it leaves no gap.
            if (lane.files.empty()) continue;
            std::size_t cols = lay_out_lane(scan, lane, side, kind, both_sides, lane_x, board);
            lane_x += static_cast<float>(cols) * kColumnWidth + kLaneGap;
        }

    // Features are stacked in their own column on the first build or when a new layout is asked
    // for; otherwise they stay where they were. This has to be read before `scanned` and
    // `relayout` are set at the end.
    const bool place_features = !board.scanned || board.relayout;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (place_features) {
            kept[i].x = kFeatureColumnX;
            kept[i].y = kRowHeight + kFeatureSpacing * static_cast<float>(i);
        }
        board.cards.push_back(std::move(kept[i]));
    }

    // The views point into the cards' own key strings, so the set is built after the last card has
    // been added; a later push_back could move the strings away.
    std::unordered_set<std::string_view> keys;
    keys.reserve(board.cards.size());
    for (const BoardCard& card : board.cards) keys.insert(card.key);
    std::erase_if(board.links, [&](const MapLink& link) { return !keys.contains(link.from) || !keys.contains(link.to); });

    board.imports.reserve(scan.edges.size());
    // Takes in all edges of the scan, also those between lanes that the layout left out.
    for (auto [from, to] : scan.edges) board.imports.push_back({code_key(scan.files[from]), code_key(scan.files[to])});
    board.counts = kind_counts(scan);
    // A time before 0 is held to 0, and 0 means "not scanned yet" to the placing of features
    // above.
    board.scanned = static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0));
    board.truncated = scan.truncated;
    board.relayout = false;
    ++board.revision;
}

// A feature needs a numeric id and a name, or it is dropped. The description and the stage may be
// missing, and an unknown stage leaves the default.
std::optional<BoardFeature> feature_from_json(const core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const core::Json* id = value.get("id");
    if (!id) return std::nullopt;
    auto number = json_number(*id);
    if (!number || std::isnan(*number)) return std::nullopt;
    const core::JsonText* name = value.get("name") ? value.get("name")->as_string() : nullptr;
    if (!name) return std::nullopt;
    BoardFeature feature;
    feature.id = static_cast<std::uint32_t>(std::clamp(*number, 0.0, 4294967295.0));
    feature.name = *name;
    if (const core::Json* desc = value.get("desc"); desc && desc->as_string()) feature.desc = *desc->as_string();
    const core::JsonText* stage = value.get("stage") ? value.get("stage")->as_string() : nullptr;
    // A feature saved while it was being built comes back in review: the
    // build that ran it is gone.
    if (stage && *stage == "done")
        feature.stage = FeatureStage::Done;
    else if (stage && (*stage == "review" || *stage == "building"))
        feature.stage = FeatureStage::Review;
    return feature;
}

// One bad card gives nullopt and leaves the others unaffected. Key, type, title and both
// coordinates are required; `sub`, `lines` and `span` fall back to empty or 0.
std::optional<BoardCard> card_from_json(const core::Json& value, const std::vector<BoardFeature>& features,
                                        bool old_layout) {
    if (!value.is_object()) return std::nullopt;
    const core::JsonText* key = value.get("key") ? value.get("key")->as_string() : nullptr;
    if (!key) return std::nullopt;
    BoardCard card;
    card.key = *key;
    card.side = side_from_json(value.get("side"));
    const core::JsonText* kind = value.get("kind") ? value.get("kind")->as_string() : nullptr;
    card.kind = kind ? kind_from_id(*kind) : kNoKind;

    const core::JsonText* type = value.get("card") ? value.get("card")->as_string() : nullptr;
    if (!type) return std::nullopt;
    if (*type == "feature") {
        // The feature's number is read from the key: "f:12" gives 12. A card whose feature is not
        // in the list is refused, so no card is left without one.
        if (!key->starts_with("f:") || key->size() <= 2) return std::nullopt;
        auto number = parse_u32(std::string_view(*key).substr(2));
        if (!number) return std::nullopt;
        if (std::none_of(features.begin(), features.end(), [&](const BoardFeature& f) { return f.id == *number; }))
            return std::nullopt;
        card.card = CardType::Feature;
        card.number = *number;
    } else if (*type == "lane" || *type == "code") {
        // Under the old layout lane and code cards are dropped, and the next build_board makes
        // them from the scan. Feature cards are kept in either case.
        if (old_layout || card.side == kNoSide || card.kind == kNoKind) return std::nullopt;
        card.card = *type == "lane" ? CardType::Lane : CardType::Code;
    } else {
        return std::nullopt;
    }

    card.lines = static_cast<std::uint32_t>(clamped_number(value.get("lines"), 4294967295.0));
    card.span = static_cast<std::uint8_t>(clamped_number(value.get("span"), 255.0));
    const core::JsonText* title = value.get("title") ? value.get("title")->as_string() : nullptr;
    if (!title) return std::nullopt;
    card.title = *title;
    if (const core::Json* sub = value.get("sub"); sub && sub->as_string()) card.sub = *sub->as_string();
    const core::Json* x = value.get("x");
    const core::Json* y = value.get("y");
    auto x_value = x ? json_number(*x) : std::nullopt;
    auto y_value = y ? json_number(*y) : std::nullopt;
    if (!x_value || !y_value) return std::nullopt;
    // A double past a float's range has no float value: it is held to the largest.
    constexpr double kMostFloat = std::numeric_limits<float>::max();
    card.x = static_cast<float>(std::clamp(*x_value, -kMostFloat, kMostFloat));
    card.y = static_cast<float>(std::clamp(*y_value, -kMostFloat, kMostFloat));
    return card;
}

}  // namespace tasks
