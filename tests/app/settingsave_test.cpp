/*
 * Checks how the option indexes picked in the settings become key and value pairs for the settings
 * file. The theme index and the two per-window and paging flags travel beside the choices array.
 * One test follows the whole round trip: updates are merged into file text, parsed, and turned
 * back into indexes.
 */
#include "app/settingsave.h"

#include <gtest/gtest.h>

#include <map>

#include "core/config.h"

namespace {

// Allows lookup by key where order does not matter. Indexing a key that was not written gives an
// empty string, so the comparison fails rather than throws.
std::map<std::string, std::string> as_map(const std::vector<core::ConfigUpdate>& updates) {
    return {updates.begin(), updates.end()};
}

}  // namespace

TEST(SettingsSave, writes_the_twelve_keys_in_order) {
    app::SettingChoices choices{};
    // Positions are row numbers, not output order: row 1 holds 2 and gives font_size 100, row 4
    // holds 3 and gives teal, row 7 holds 1 and gives the space view.
    choices = {0, 2, 1, 1, 3, 1, 1, 1, 2, 1, 1, 1};
    auto updates = app::settings_updates(2, choices, false, true);
    std::vector<core::ConfigUpdate> expected = {
        {"theme", "\"friendly\""}, {"default_view", "\"space\""}, {"font", "\"JetBrains Mono\""},
        {"font_size", "100"},      {"line_height", "1.2"},        {"letter_spacing", "0.5"},
        {"accent", "\"teal\""},    {"maximize", "\"window\""},    {"close", "\"quit\""},
        {"render", "\"software\""}, {"per_window", "2"},          {"paging", "\"slider\""},
    };
    EXPECT_EQ(updates, expected);
}

TEST(SettingsSave, numbers_in_their_shortest_form) {
    app::SettingChoices choices{};
    auto zero = as_map(app::settings_updates(1, choices, true, false));
    // A whole number is written without a decimal point, while 1.8 below keeps its one digit.
    EXPECT_EQ(zero["line_height"], "0");
    EXPECT_EQ(zero["letter_spacing"], "0");
    EXPECT_EQ(zero["per_window"], "4");
    EXPECT_EQ(zero["font_size"], "85");
    EXPECT_EQ(zero["accent"], "\"default\"");
    choices[1] = 5;
    choices[2] = 4;
    auto last = as_map(app::settings_updates(1, choices, false, false));
    EXPECT_EQ(last["font_size"], "150");
    EXPECT_EQ(last["line_height"], "1.8");
    EXPECT_EQ(last["per_window"], "2");
}

TEST(SettingsSave, zen_rows_are_not_written) {
    app::SettingChoices a{}, b{};
    // Rows 9 to 11 are written by apply_zen_row one at a time, so changing them must leave these
    // updates identical.
    b[9] = b[10] = b[11] = 1;
    EXPECT_EQ(app::settings_updates(0, a, false, false), app::settings_updates(0, b, false, false));
}

TEST(SettingsSave, written_keys_read_back_through_the_settings_reader) {
    app::SettingChoices choices = {0, 4, 3, 4, 5, 0, 0, 0, 1, 0, 0, 0};
    std::string text = core::apply_config_updates("settings = 2\n", app::settings_updates(0, choices, true, true));
    auto settings = core::parse_settings(text);
    ASSERT_TRUE(settings) << settings.error();
    // Each index must survive as a value: 4 in row 1 is saved as 125 and has to be found again as
    // 4.
    EXPECT_EQ(app::setting_choices(*settings, false)[1], 4u);
    EXPECT_EQ(app::setting_choices(*settings, false)[2], 3u);
    EXPECT_EQ(app::setting_choices(*settings, false)[3], 4u);
    EXPECT_EQ(app::setting_choices(*settings, false)[4], 5u);
    EXPECT_EQ(app::setting_choices(*settings, false)[8], 1u);
    auto derived = app::derive_settings(*settings);
    EXPECT_TRUE(derived.four_per_screen);
    EXPECT_TRUE(derived.slider_paging);
}

TEST(SettingsSaveDeathTest, an_index_out_of_range_is_fatal) {
    app::SettingChoices choices{};
    // Accent has six options, 0 to 5, so 6 is the first index past the end. The death message must
    // name the setting.
    choices[4] = 6;
    EXPECT_DEATH(app::settings_updates(0, choices, false, false), "accent");
    EXPECT_DEATH(app::settings_updates(3, app::SettingChoices{}, false, false), "theme");
}
