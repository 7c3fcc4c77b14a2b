#include "app/settingsrows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/config.h"
#include "core/file.h"
#include "tempdir.h"

namespace {

std::vector<std::uint64_t> sheet_order() {
    return {std::begin(app::settings_sheet_order), std::end(app::settings_sheet_order)};
}

// A file that cannot be read gives empty text, so the assertions on its contents fail instead of
// the helper.
std::string config_text(const TempDir& dir) {
    auto text = core::read_file(core::config_path(dir.text()));
    return text ? *text : std::string();
}

}  // namespace

TEST(SettingsRows, the_sheet_shows_seven_rows_in_order_with_their_choices) {
    // The choices are set by row number, while the sheet shows them in its own order: row 4,
    // Accent, comes first and row 1, Size, second.
    app::SettingChoices choices{};
    choices[4] = 2;
    choices[1] = 3;
    choices[2] = 1;
    choices[3] = 4;
    choices[9] = 1;
    choices[11] = 1;
    auto rows = app::settings_rows(sheet_order(), choices);
    ASSERT_EQ(rows.size(), 7u);
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    for (const auto& r : rows) seen.emplace_back(r.label, r.current);
    std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"Accent", 2}, {"Size", 3}, {"Line height", 1}, {"Letter spacing", 4}, {"Start with Windows", 1}, {"Idle glow hooks", 0},
        {"Notch position", 1}};
    EXPECT_EQ(seen, expected);
    // `index` keeps the row number in the choices array, which differs from the position on the
    // sheet.
    EXPECT_EQ(rows[0].index, 4u);
    EXPECT_EQ(rows[1].index, 1u);
    EXPECT_EQ(rows[6].index, 11u);
}

TEST(SettingsRows, option_labels_in_their_shortest_form) {
    struct Case {
        std::uint64_t row;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {0, {"JetBrains Mono"}},
        {1, {"85%", "90%", "100%", "110%", "125%", "150%"}},
        {2, {"Default", "1.2", "1.4", "1.6", "1.8"}},
        {3, {"0px", "0.5px", "1px", "1.5px", "2px"}},
        {4, {"Default", "Terracotta", "Blue", "Teal", "Violet", "Rose"}},
        {5, {"Borderless fullscreen", "Maximized window"}},
        {6, {"Terminal", "Software"}},
        {7, {"Terminal", "Space"}},
        {8, {"Zen mode", "Keep in tray", "Quit"}},
        {9, {"On", "Off"}},
        {10, {"On", "Off"}},
        {11, {"Top", "Bottom"}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::row_options(c.row), c.options) << "row " << c.row;
}

TEST(SettingsRows, rows_come_in_the_given_order) {
    app::SettingChoices choices{};
    // Rows 0 and 5 are dropped because the sheet does not show them, leaving 11 and 2 in the order
    // asked.
    auto rows = app::settings_rows({11, 0, 2, 5}, choices);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Notch position");
    EXPECT_EQ(rows[1].label, "Line height");
}

TEST(ZenRows, each_row_writes_its_key_and_reaches_its_effect) {
    TempDir dir;
    std::vector<std::string> calls;
    // Atomic because the hooks effect may run on another thread. It also stays out of `calls`,
    // which has no lock.
    std::atomic<int> hook_calls = 0;
    std::atomic<bool> hook_install = false;
    app::ZenRowEffects effects;
    effects.zen_cleanup = [&](bool on) { calls.push_back(on ? "autostart on" : "autostart off"); };
    effects.strip_agent_hooks = [&](bool install) {
        // Stored before the count goes up, so a reader that sees the count also sees the value.
        hook_install = install;
        ++hook_calls;
    };
    effects.move_notch = [&](bool bottom) { calls.push_back(bottom ? "notch bottom" : "notch top"); };

    app::SettingChoices choices{};
    // Option 0 is On and 1 is Off, so this turns autostart off and the next change turns it back
    // on.
    choices[9] = 1;
    ASSERT_TRUE(app::apply_zen_row(choices, 9, dir.text(), effects));
    choices[9] = 0;
    ASSERT_TRUE(app::apply_zen_row(choices, 9, dir.text(), effects));
    choices[10] = 1;
    ASSERT_TRUE(app::apply_zen_row(choices, 10, dir.text(), effects));
    choices[11] = 1;
    ASSERT_TRUE(app::apply_zen_row(choices, 11, dir.text(), effects));

    std::vector<std::string> expected = {"autostart off", "autostart on", "notch bottom"};
    EXPECT_EQ(calls, expected);
    // Waits up to 20 seconds, 2000 rounds of 10 ms, for the hooks effect, which need not have run
    // when apply_zen_row returns.
    for (int i = 0; i < 2000 && hook_calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(hook_calls, 1);
    EXPECT_FALSE(hook_install);

    auto settings = core::parse_settings(config_text(dir));
    ASSERT_TRUE(settings) << settings.error();
    // Row 9 was written twice, and the later On must win.
    EXPECT_EQ(settings->zen_startup, true);
    EXPECT_EQ(settings->zen_hooks, false);
    EXPECT_EQ(settings->notch_position, "bottom");
}

TEST(ZenRows, a_row_outside_the_zen_rows_writes_nothing) {
    TempDir dir;
    int calls = 0;
    app::ZenRowEffects effects;
    effects.zen_cleanup = [&](bool) { ++calls; };
    effects.strip_agent_hooks = [&](bool) { ++calls; };
    effects.move_notch = [&](bool) { ++calls; };
    app::SettingChoices choices{};
    choices.fill(1);
    // Rows outside 9 to 11 succeed without doing anything. 12 and 1000 lie beyond the choices
    // array, so the row has to be checked before it is used as an index.
    for (std::uint64_t row : {0u, 4u, 8u, 12u, 1000u}) EXPECT_TRUE(app::apply_zen_row(choices, row, dir.text(), effects));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(std::filesystem::exists(core::config_path(dir.text())));
}

TEST(ZenRows, keeps_the_rest_of_the_settings_file) {
    TempDir dir;
    ASSERT_TRUE(core::write_file_atomic(core::config_path(dir.text()),
                                        "settings = 2\ntheme = \"light\" # mine\nnotch_position = \"top\"\n"));
    app::SettingChoices choices{};
    choices[11] = 1;
    // With no effects set, the key still has to be written.
    ASSERT_TRUE(app::apply_zen_row(choices, 11, dir.text(), {}));
    std::string text = config_text(dir);
    // The trailing comment must survive too, so the file is edited in place rather than rebuilt
    // from parsed settings.
    EXPECT_NE(text.find("theme = \"light\" # mine"), std::string::npos) << text;
    EXPECT_NE(text.find("notch_position = \"bottom\""), std::string::npos) << text;
}
