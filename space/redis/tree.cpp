/*
 * Lays the scanned keys out as list rows, either one per key or nested by the ":" in their names.
 * build_key_tree starts add_level with the indices of all keys, and add_level calls itself for the
 * groups that are open. Rows refer to keys by index, so they are valid only as long as the key
 * vector keeps its order.
 */
#include "space/redis/tree.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace redis {

std::vector<ListRow> flat_rows(const std::vector<KeyRow>& keys) {
    std::vector<ListRow> rows;
    rows.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) rows.emplace_back(KeyLine{keys[i].name, i, 0});
    return rows;
}

namespace {

// Precondition: the name of each key in indices starts with prefix, as the substr below cuts by
// length alone. The recursion keeps this, since a group's members share its full prefix.
void add_level(const std::vector<KeyRow>& keys, const std::vector<std::size_t>& indices, const std::string& prefix,
               std::uint8_t depth, const std::set<std::string>& expanded, std::vector<ListRow>& rows) {
    std::map<std::string, std::vector<std::size_t>> groups;  // byte order of segments
    std::vector<std::size_t> leaves;
    for (std::size_t index : indices) {
        const std::string_view rest = std::string_view(keys[index].name).substr(prefix.size());
        const std::size_t colon = rest.find(':');
        // A colon at the very end opens no group, because nothing would be left to show inside it.
        // At the top level "user:1" goes to group "user", while "user:" and "user" are leaves.
        if (colon != std::string_view::npos && colon + 1 < rest.size())
            groups[std::string(rest.substr(0, colon))].push_back(index);
        else
            leaves.push_back(index);
    }
    for (const auto& [segment, members] : groups) {
        // The full prefix with its colon, such as "app:user:", is what expanded holds, so equal
        // segments under different parents open separately.
        std::string full = prefix + segment + ":";
        const bool open = expanded.contains(full);
        rows.emplace_back(GroupRow{full, segment, members.size(), open, depth});
        // A closed group costs one row and no descent. The depth test bounds the recursion even
        // when every prefix is in expanded.
        if (open && depth < kMaxTreeDepth) add_level(keys, members, full, static_cast<std::uint8_t>(depth + 1), expanded, rows);
    }
    // Compares full names, which sorts like the shown tails because the prefix is shared.
    std::stable_sort(leaves.begin(), leaves.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].name < keys[b].name; });
    for (std::size_t index : leaves) rows.emplace_back(KeyLine{keys[index].name.substr(prefix.size()), index, depth});
}

}  // namespace

std::vector<ListRow> build_key_tree(const std::vector<KeyRow>& keys, const std::set<std::string>& expanded) {
    std::vector<std::size_t> all(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) all[i] = i;
    std::vector<ListRow> rows;
    add_level(keys, all, "", 0, expanded, rows);
    return rows;
}

}  // namespace redis
