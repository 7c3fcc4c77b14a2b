#include "term/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;

TEST(Selection, same_text_in_either_direction) {
    Terminal t = fed(10, 4, "one two\r\nthree four\r\nfive");
    const std::string forward = selection_text(t, 0, 4, 2, 2);
    EXPECT_EQ(forward, "two\nthree four\nfiv");
    EXPECT_EQ(selection_text(t, 2, 2, 0, 4), forward);
    EXPECT_EQ(selection_text(t, 1, 4, 1, 0), "three");
}

TEST(Selection, soft_wrapped_rows_join_and_keep_their_spaces) {
    Terminal t = fed(5, 3, "ab   cd");
    EXPECT_EQ(selection_text(t, 0, 0, 1, 4), "ab   cd");
}

TEST(Selection, trailing_spaces_of_last_row_are_dropped) {
    Terminal t = fed(10, 3, "abc\r\n\x1b[44m          \x1b[0m");
    EXPECT_EQ(selection_text(t, 0, 0, 1, 9), "abc\n");
    // rows past the end are clamped to the last row
    EXPECT_EQ(selection_text(t, 0, 0, 99, 0), "abc\n\n");
}

TEST(Selection, joins_a_word_the_program_broke_at_the_edge) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        // a path cut at the right edge and continued after an indent
        {"/usr/local\r\n  /bin/to", "/usr/local/bin/to"},
        {"see /usr/l\r\n  ocal/bin", "see /usr/local/bin"},
        // ordinary lines ending and starting with short words keep their break
        {"hello you\r\n  and me", "hello you\n  and me"},
        // a short first row is no sign of a broken word
        {"/usr\r\n  /bin", "/usr\n  /bin"},
        // no indent: kept apart
        {"/usr/local\r\n/bin/to", "/usr/local\n/bin/to"},
    };
    for (const Case& c : cases) {
        Terminal t = fed(10, 4, c.bytes);
        EXPECT_EQ(selection_text(t, 0, 0, 1, 9), c.text) << c.bytes;
    }
}

TEST(Selection, wide_characters_and_clusters_copy_once) {
    Terminal t = fed(10, 2, "a\xe4\xb8\xad" "b e\xcc\x81");
    EXPECT_EQ(selection_text(t, 0, 0, 0, 9), "a\xe4\xb8\xad" "b e\xcc\x81");
    EXPECT_EQ(selection_text(t, 0, 2, 0, 2), "");  // only the right half: nothing
    EXPECT_EQ(row_text(t.screen.row_span(0)).substr(0, 5), "a\xe4\xb8\xad" "b");
}

TEST(Selection, word_at_pointer) {
    Terminal t = fed(6, 3, "ab \xe4\xb8\xad" "cdefgh ij");  // "ab 中c" | "defgh " | "ij"
    EXPECT_EQ(word_at(t, 0, 0), "ab");
    EXPECT_FALSE(word_at(t, 0, 2));
    // the right half of the double-width character, and a word split by a soft wrap
    EXPECT_EQ(word_at(t, 0, 4), "\xe4\xb8\xad" "cdefgh");
    EXPECT_EQ(word_at(t, 1, 2), "\xe4\xb8\xad" "cdefgh");
    EXPECT_EQ(word_at(t, 2, 1), "ij");
    EXPECT_FALSE(word_at(t, 9, 0));
    EXPECT_FALSE(word_at(t, 0, 6));
    // Spaces on both sides: either half gives the character alone.
    Terminal alone = fed(10, 1, "ab \xe4\xb8\xad cd");
    EXPECT_EQ(word_at(alone, 0, 3), "\xe4\xb8\xad");
    EXPECT_EQ(word_at(alone, 0, 4), "\xe4\xb8\xad");
    EXPECT_FALSE(word_at(alone, 0, 5));
}

TEST(Selection, find_text_ignores_case_and_stays_in_rows) {
    Terminal t = fed(10, 4, "error x\r\nan Error\r\naaaa\r\nsplitwo");
    vt_parse(t, "rd");  // "splitwo" + "rd" wraps: "splitword" crosses a soft wrap
    const std::vector<TextMatch> errors = find_text(t, "ERROR");
    EXPECT_EQ(errors, (std::vector<TextMatch>{{0, 0, 4}, {1, 3, 7}}));
    EXPECT_EQ(find_text(t, "aa"), (std::vector<TextMatch>{{2, 0, 1}, {2, 2, 3}}));
    EXPECT_TRUE(find_text(t, "").empty());
    Terminal wrapped = fed(5, 3, "splitword");
    EXPECT_TRUE(find_text(wrapped, "split").size() == 1);
    EXPECT_TRUE(find_text(wrapped, "tword").empty());
    // columns count cells, so a double-width character takes two
    Terminal wide = fed(10, 1, "\xe4\xb8\xad" "\xc3\x89t\xc3\xa9");
    EXPECT_EQ(find_text(wide, "\xc3\xa9T\xc3\x89"), (std::vector<TextMatch>{{0, 2, 4}}));
}

TEST(Selection, link_under_pointer) {
    Terminal t = fed(10, 2, "\x1b]8;;https://a.example\x07" "ab\x1b]8;;\x07" "c");
    EXPECT_EQ(link_at(t, 0, 1), "https://a.example");
    EXPECT_FALSE(link_at(t, 0, 2));
    EXPECT_FALSE(link_at(t, 0, 10));
    EXPECT_FALSE(link_at(t, 5, 0));
}

TEST(Selection, lower_case_mapping) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {'A', 'a'},       {'z', 'z'},       {0xC9, 0xE9},    {0xD7, 0xD7},    {0x100, 0x101}, {0x101, 0x101},
        {0x139, 0x13A},   {0x178, 0xFF},    {0x391, 0x3B1},  {0x3A3, 0x3C3},  {0x410, 0x430}, {0x401, 0x451},
        {0x531, 0x561},   {0x1E9E, 0x1E9E}, {0xFF21, 0xFF41}, {0x4E2D, 0x4E2D},
    };
    for (auto [upper, lower] : cases) EXPECT_EQ(to_lower(upper), lower) << upper;
}

}  // namespace
}  // namespace term
