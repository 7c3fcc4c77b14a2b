#include "core/cluster.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/utf8.h"
#include "core/width.h"

namespace {

std::string utf8(std::initializer_list<std::uint32_t> codes) {
    std::string out;
    for (std::uint32_t c : codes) core::append_utf8(out, c);
    return out;
}

std::string cell_text(const core::ClusterTable& table, std::uint32_t code) {
    std::string out;
    core::append_cell_text(table, code, out);
    return out;
}

}  // namespace

TEST(ClusterTable, single_code_points_make_no_entry_and_broken_bytes_are_repaired) {
    core::ClusterTable table;
    EXPECT_EQ(table.intern("a"), 0x61u);
    EXPECT_EQ(table.intern(""), 0x20u);
    EXPECT_EQ(table.intern(utf8({0x1F600})), 0x1F600u);
    EXPECT_EQ(table.intern("\xFF"), 0xFFFDu);
    EXPECT_EQ(table.size(), 0u);
    std::uint32_t broken = table.intern("e\xCC");  // cut-off mark
    EXPECT_EQ(cell_text(table, broken), "e\xEF\xBF\xBD");
    EXPECT_FALSE(table.text(0x41));
    EXPECT_FALSE(table.text(core::cluster_code_first + 1));
}

TEST(ClusterTable, clusters_get_stable_codes_in_order) {
    core::ClusterTable table;
    std::string acute = utf8({'e', 0x301});
    EXPECT_EQ(table.intern(acute), 0x100000u);
    EXPECT_EQ(table.intern(acute), 0x100000u);
    EXPECT_EQ(table.intern(utf8({'a', 0x308})), 0x100001u);
    ASSERT_TRUE(table.text(0x100000));
    EXPECT_EQ(*table.text(0x100000), acute);
    EXPECT_FALSE(table.text(0x100002));
    EXPECT_FALSE(table.text(0x10FFFF));
}

TEST(ClusterTable, extend_builds_the_same_cluster_as_interning_it) {
    core::ClusterTable table;
    std::uint32_t acute = core::extend_cluster(table, 'e', 0x301);
    EXPECT_EQ(acute, table.intern(utf8({'e', 0x301})));
    std::uint32_t both = core::extend_cluster(table, acute, 0x302);
    EXPECT_NE(both, acute);
    EXPECT_EQ(cell_text(table, both), utf8({'e', 0x301, 0x302}));
}

TEST(ClusterTable, a_lone_cluster_code_is_stored_not_read_as_an_entry) {
    core::ClusterTable table;
    for (int i = 0; i < 6; ++i) table.intern(utf8({'a', 0x300u + i}));
    std::uint32_t code = table.intern(utf8({0x100005}));
    EXPECT_EQ(code, 0x100006u);
    EXPECT_EQ(cell_text(table, code), utf8({0x100005}));
}

TEST(ClusterTable, full_table_falls_back_to_the_first_code_point) {
    core::ClusterTable table;
    for (std::size_t i = 0; i < core::ClusterTable::max_entries; ++i) {
        std::string text = utf8({static_cast<std::uint32_t>(0x4E00 + i / 100), static_cast<std::uint32_t>(0x300 + i % 100)});
        table.intern(text);
    }
    ASSERT_EQ(table.size(), core::ClusterTable::max_entries);
    EXPECT_EQ(table.intern(utf8({'x', 0x301})), 0x78u);
    EXPECT_EQ(table.intern(utf8({0x100005, 0x301})), 0xFFFDu);
    EXPECT_EQ(table.intern(utf8({0x4E00, 0x300})), 0x100000u);  // already stored
    EXPECT_EQ(table.size(), core::ClusterTable::max_entries);
    ASSERT_TRUE(table.text(core::cluster_code_last));
}

TEST(ClusterTable, endless_combining_marks_stop_growing_the_cell) {
    core::ClusterTable table;
    std::uint32_t code = 'a';
    for (int i = 0; i < 1000; ++i) code = core::extend_cluster(table, code, 0x301);
    std::string expected(1, 'a');
    for (std::size_t i = 1; i < core::ClusterTable::max_chars; ++i) core::append_utf8(expected, 0x301);
    EXPECT_EQ(cell_text(table, code), expected);
    EXPECT_LE(table.size(), core::ClusterTable::max_chars);

    std::string long_text(200, 'z');
    auto stored = table.text(table.intern(long_text));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), core::ClusterTable::max_chars);
}

TEST(ClusterTable, cell_width_of_flags_clusters_and_plain_cells) {
    core::ClusterTable table;
    std::uint32_t flag = table.intern(utf8({0x1F1FA, 0x1F1F8}));
    std::uint32_t lone_indicator = table.intern(utf8({0x1F1FA}));
    std::uint32_t accented = table.intern(utf8({'e', 0x301}));
    std::uint32_t wide_first = table.intern(utf8({0x4E00, 0x301}));
    EXPECT_EQ(core::cell_width(table, flag), 2);
    EXPECT_EQ(core::cell_width(table, lone_indicator), core::char_width(0x1F1FA));
    EXPECT_EQ(core::cell_width(table, accented), 1);
    EXPECT_EQ(core::cell_width(table, wide_first), 2);
    EXPECT_EQ(core::cell_width(table, 0x10ABCD), core::char_width(0x10ABCD));
    EXPECT_EQ(core::cell_width(table, 0x301), 0);
    // a symbol's emoji form (VS16 right after it) is wide; its text form, a
    // letter or a keycap base with VS16 and a later VS16 are not
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({0x2764, 0xFE0F}))), 2);
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({0x00A9, 0xFE0F}))), 2);
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({0x2764, 0xFE0E}))), 1);
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({'a', 0xFE0F}))), 1);
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({'1', 0xFE0F, 0x20E3}))), 1);
    EXPECT_EQ(core::cell_width(table, table.intern(utf8({0x2764, 0x301, 0xFE0F}))), 1);
}

TEST(ClusterTable, threads_interning_the_same_texts_agree_on_codes) {
    core::ClusterTable table;
    constexpr int texts = 200;
    std::vector<std::vector<std::uint32_t>> seen(4, std::vector<std::uint32_t>(texts));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < texts; ++i) {
                seen[t][i] = table.intern(utf8({static_cast<std::uint32_t>('a' + i % 26), static_cast<std::uint32_t>(0x300 + i)}));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(table.size(), static_cast<std::size_t>(texts));
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
}

TEST(ClusterTable, process_wide_functions_share_one_table) {
    std::string text = utf8({'o', 0x308, 0x304});
    std::uint32_t code = core::intern_cluster(text);
    EXPECT_GE(code, core::cluster_code_first);
    EXPECT_EQ(core::extend_cluster(core::intern_cluster(utf8({'o', 0x308})), 0x304), code);
    ASSERT_TRUE(core::cluster_text(code));
    EXPECT_EQ(*core::cluster_text(code), text);
    std::string out(1, 'x');
    core::append_cell_text(code, out);
    core::append_cell_text(0x41, out);
    std::string expected(1, 'x');
    expected += text;
    expected += 'A';
    EXPECT_EQ(out, expected);
    EXPECT_EQ(core::cell_width(code), 1);
}
