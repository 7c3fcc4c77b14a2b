#include "app/values.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Values, clean_file_name_replaces_forbidden_and_control_characters) {
    EXPECT_EQ(app::clean_file_name("a/b:c?"), "a-b-c-");
    EXPECT_EQ(app::clean_file_name("x\ty"), "x-y");
    EXPECT_EQ(app::clean_file_name("<>\"\\|*"), "------");
    EXPECT_EQ(app::clean_file_name("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(app::clean_file_name("a\x7F" "b\xC2\x85" "c"), "a-b-c");  // DEL and U+0085
}

TEST(Values, single_line_turns_line_ends_into_spaces) {
    EXPECT_EQ(app::single_line("a\r\nb\nc"), "a  b c");
    EXPECT_EQ(app::single_line("plain"), "plain");
}

TEST(Values, command_words_strip_quotes_and_ampersands) {
    using W = std::vector<std::string>;
    EXPECT_EQ(app::command_words("npx \"tool\" --x &&"), (W{"npx", "tool", "--x"}));
    EXPECT_EQ(app::command_words("  'a b'\xC2\xA0" "c  "), (W{"a", "b", "c"}));
    EXPECT_EQ(app::command_words(""), W{});
    EXPECT_EQ(app::command_words("don't"), (W{"don't"}));
}

TEST(Values, option_labels_name_zero_default) {
    EXPECT_EQ(app::option_labels({0.0f, 1.0f, 1.5f, 1.2f}), (std::vector<std::string>{"Default", "1", "1.5", "1.2"}));
}

TEST(Values, nearest_zoom_step_cases) {
    struct Case {
        float zoom;
        std::size_t step;
    };
    const Case cases[] = {
        {1.3f, 12}, {3.0f, 15}, {0.125f, 0}, {-4.0f, 0}, {1.0f, 10}, {0.34f, 4},
        {NAN, 10},  {INFINITY, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(app::nearest_zoom_step(c.zoom), c.step) << c.zoom;
}

TEST(Values, tab_index_names_three_tabs) {
    EXPECT_EQ(app::tab_index(" workstation "), 0);
    EXPECT_EQ(app::tab_index("processes"), 1);
    EXPECT_EQ(app::tab_index("git\n"), 2);
    EXPECT_EQ(app::tab_index("Git"), std::nullopt);
    EXPECT_EQ(app::tab_index(""), std::nullopt);
}

TEST(Values, env_name_less_ignores_ascii_case) {
    EXPECT_TRUE(app::env_name_less("Path", "PATHEXT"));
    EXPECT_FALSE(app::env_name_less("PATHEXT", "Path"));
    EXPECT_FALSE(app::env_name_less("path", "PATH"));
    EXPECT_FALSE(app::env_name_less("PATH", "path"));
    EXPECT_TRUE(app::env_name_less("A_B", "a_c"));
    EXPECT_TRUE(app::env_name_less("Z", "_"));  // '_' sorts after the upper-case letters
}

TEST(Values, nearest_colour_keeps_the_earliest_of_equals) {
    EXPECT_EQ(app::colour_distance(0x010203, 0x000000), 2u * 1 + 4u * 4 + 3u * 9);
    // Both candidates are 10 away in red: the first wins; the second list is searched too.
    auto tie = app::nearest_colour(0x808080, {0x8A8080, 0x768080}, {}, 0);
    EXPECT_EQ(tie.colour, 0x8A8080u);
    auto second = app::nearest_colour(0x808080, {0x000000}, {0x818080}, 0);
    EXPECT_EQ(second.colour, 0x818080u);
    EXPECT_EQ(second.distance, 2u);
    // Green weighs more than red: equal steps of green are farther.
    auto weighted = app::nearest_colour(0x000000, {0x000A00, 0x0A0000}, {}, 0);
    EXPECT_EQ(weighted.colour, 0x0A0000u);
    auto none = app::nearest_colour(0x123456, {}, {}, 0xABCDEF);
    EXPECT_EQ(none.colour, 0xABCDEFu);
}

TEST(Values, first_edit_problem_takes_the_first_present_message) {
    app::TableEditCheck check;
    EXPECT_EQ(app::first_edit_problem(check), std::nullopt);
    check.others = {std::nullopt, "other"};
    EXPECT_EQ(app::first_edit_problem(check), "other");
    check.columns = {std::nullopt, "column", "later"};
    EXPECT_EQ(app::first_edit_problem(check), "column");
    check.second = "second";
    EXPECT_EQ(app::first_edit_problem(check), "second");
    check.first = "first";
    EXPECT_EQ(app::first_edit_problem(check), "first");
}

TEST(Values, check_tally_counts_by_status) {
    EXPECT_EQ(app::check_tally({}), (app::CheckTally{0, 0, 0}));
    EXPECT_EQ(app::check_tally({200, 499, 1, 0, 500, 503, std::nullopt}), (app::CheckTally{2, 4, 1}));
    EXPECT_EQ(app::check_tally({399, 400, 401, 404}), (app::CheckTally{1, 3, 0}));
}

TEST(Values, space_search_list_pairs_names_with_lower_case) {
    core::Space a, b;
    a.name = "Work API";
    b.name = "caf\xC3\xA9";
    auto list = app::space_search_list({a, b}, 42);
    ASSERT_EQ(list.names.size(), 2u);
    EXPECT_EQ(list.names[0], (std::pair<std::string, std::string>{"Work API", "work api"}));
    EXPECT_EQ(list.names[1].second, "caf\xC3\xA9");
    EXPECT_TRUE(list.query.empty());
    EXPECT_EQ(list.anchor, 42u);
}
