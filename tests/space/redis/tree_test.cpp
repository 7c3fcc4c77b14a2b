/*
 * Checks how a list of Redis keys turns into display rows, as a tree split at colons or as a flat
 * list. The tests build keys from bare names and pass them to build_key_tree with the set of open
 * prefixes, or to flat_rows. Except at the depth limit, the rows are compared as short strings
 * that hold order, text, count and depth, so a change in one of these fails the comparison.
 */
#include "space/redis/tree.h"

#include <gtest/gtest.h>

namespace redis {

namespace {

std::vector<KeyRow> keys_named(std::initializer_list<const char*> names) {
    std::vector<KeyRow> keys;
    for (const char* name : names) keys.push_back(KeyRow{std::nullopt, name, {}, -1});
    return keys;
}

// "G prefix count depth" for a group, "K text depth" for a key.
std::vector<std::string> describe(const std::vector<ListRow>& rows) {
    std::vector<std::string> out;
    for (const ListRow& row : rows) {
        if (const auto* group = std::get_if<GroupRow>(&row))
            out.push_back("G " + group->prefix + " " + std::to_string(group->count) + " " + std::to_string(group->depth));
        else {
            const auto& key = std::get<KeyLine>(row);
            out.push_back("K " + key.text + " " + std::to_string(key.depth));
        }
    }
    return out;
}

}  // namespace

TEST(RedisTree, groups_come_before_a_levels_own_keys) {
    // The name a: has nothing after its colon, so it is a key of the top level and no member of
    // the group a:, whose count is 3 (a:b:c, a:b:d and a:x).
    const auto keys = keys_named({"a:b:c", "a:b:d", "a:x", "b", "a:"});
    EXPECT_EQ(describe(build_key_tree(keys, {})), (std::vector<std::string>{"G a: 3 0", "K a: 0", "K b 0"}));
    EXPECT_EQ(describe(build_key_tree(keys, {"a:"})),
              (std::vector<std::string>{"G a: 3 0", "G a:b: 2 1", "K x 1", "K a: 0", "K b 0"}));
    EXPECT_EQ(describe(build_key_tree(keys, {"a:", "a:b:"})),
              (std::vector<std::string>{"G a: 3 0", "G a:b: 2 1", "K c 2", "K d 2", "K x 1", "K a: 0", "K b 0"}));
}

TEST(RedisTree, an_open_group_at_the_depth_limit_stays_shut) {
    std::string name, prefix;
    std::set<std::string> expanded;
    // With the limit at 20 this opens 22 prefixes, and the name below has as many groups, so a
    // group at depth 21 would appear if the limit did not stop it.
    for (int i = 0; i <= kMaxTreeDepth + 1; ++i) {
        prefix += "p:";
        expanded.insert(prefix);
    }
    for (int i = 0; i <= kMaxTreeDepth + 1; ++i) name += "p:";
    name += "leaf";
    const auto rows = build_key_tree(keys_named({name.c_str()}), expanded);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMaxTreeDepth) + 1);  // groups at depths 0 to 20, no key
    const auto& last = std::get<GroupRow>(rows.back());
    EXPECT_EQ(last.depth, kMaxTreeDepth);
    EXPECT_TRUE(last.open);
}

TEST(RedisTree, leaves_sort_by_bytes_with_a_prefix_first) {
    // By bytes, B (0x42) precedes a (0x61), and a: precedes ab because the colon is 0x3A.
    const auto rows = build_key_tree(keys_named({"ab", "a", "B", "a:"}), {});
    EXPECT_EQ(describe(rows), (std::vector<std::string>{"K B 0", "K a 0", "K a: 0", "K ab 0"}));
}

TEST(RedisTree, flat_rows_keep_scan_order) {
    const auto rows = flat_rows(keys_named({"z", "a:b", "m"}));
    EXPECT_EQ(describe(rows), (std::vector<std::string>{"K z 0", "K a:b 0", "K m 0"}));
}

}  // namespace redis
