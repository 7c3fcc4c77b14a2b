/*
 * Checks the two readings of one settings record. One turns each setting into the number of the
 * option shown for it, in a fixed list of twelve; the other turns the texts into typed values for
 * the program to act on. Both accept missing or unknown values and fall back to a default instead
 * of failing, so the tests mix good values with near misses.
 */
#include "app/choices.h"

#include <gtest/gtest.h>

namespace {

// The second argument says that the sign-in entry exists, so slot 9 is 0, On. Slot 1, the font
// size, is the one whose default is not the first option.
TEST(SettingChoices, AnEmptyRecordGivesTheDefaults) {
    EXPECT_EQ(app::setting_choices({}, true), (app::SettingChoices{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    app::DerivedSettings d = app::derive_settings({});
    EXPECT_EQ(d.gpu, app::GpuUse::HardwareOnly);
    EXPECT_EQ(d.agent, app::CodingAgent::ClaudeCode);
    EXPECT_EQ(d.columns, (app::ColumnOrder{0, 1, 2}));
    EXPECT_FALSE(d.setup_wording);
    EXPECT_TRUE(d.setup_questions);
}

// "Start when I sign in" tells whether the entry is there: Off on a fresh
// settings folder (no entry, nothing in config.toml), On for an entry made
// outside the program even where config.toml says false.
TEST(SettingChoices, StartWithTheSystemFollowsTheEntry) {
    // The entry alone decides: true in the record without an entry still shows 1, Off.
    struct Case {
        std::optional<bool> zen_startup;
        bool entry;
        std::uint64_t shown;
    } cases[] = {{std::nullopt, false, 1}, {std::nullopt, true, 0}, {false, true, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases) {
        core::Settings s;
        s.zen_startup = c.zen_startup;
        EXPECT_EQ(app::setting_choices(s, c.entry)[9], c.shown) << c.zen_startup.value_or(2) << " " << c.entry;
    }
}

// A number that is no option's exact value shows the default, not the nearest option: sizes 95 and
// 100.5 both give 2, and a line height of 1.3 gives 0. These slots cannot tell a default from an
// exact match.
TEST(SettingChoices, NumbersMustMatchExactly) {
    struct Case {
        std::optional<float> font_size, line_height, letter_spacing;
        std::uint64_t size, height, spacing;
    } cases[] = {
        {85, 1.2f, 0.5f, 0, 1, 1}, {150, 1.8f, 2, 5, 4, 4}, {95, 1.3f, 0.25f, 2, 0, 0},
        {100.5f, 0, 1.5f, 2, 0, 3}, {110, 1.6f, 1, 3, 3, 2},
    };
    for (const Case& c : cases) {
        core::Settings s;
        s.font_size = c.font_size;
        s.line_height = c.line_height;
        s.letter_spacing = c.letter_spacing;
        app::SettingChoices got = app::setting_choices(s, true);
        EXPECT_EQ(got[1], c.size) << *c.font_size;
        EXPECT_EQ(got[2], c.height) << *c.line_height;
        EXPECT_EQ(got[3], c.spacing) << *c.letter_spacing;
    }
}

TEST(SettingChoices, WordsIgnoreAsciiCaseButNeedTheWholeValue) {
    core::Settings s;
    s.accent = "TEAL";
    s.maximize = "Window";
    // The trailing blank makes this an unknown word, so the render choice stays at its default.
    s.render = "software ";
    s.default_view = "space";
    s.close = "Tray";
    s.notch_position = "BOTTOM";
    s.zen_startup = false;
    s.zen_hooks = true;
    EXPECT_EQ(app::setting_choices(s, false), (app::SettingChoices{0, 2, 0, 0, 3, 1, 0, 1, 1, 1, 0, 1}));
    s.close = "quit";
    s.accent = "rose";
    EXPECT_EQ(app::setting_choices(s, false)[8], 2u);
    EXPECT_EQ(app::setting_choices(s, false)[4], 5u);
}

// The GPU words are case-sensitive: "On" is unknown and ends at HardwareOnly, the same as "auto".
TEST(DerivedSettings, GpuAgentPagingAndWording) {
    struct Case {
        const char* gpu;
        app::GpuUse use;
    } gpus[] = {{"off", app::GpuUse::None},        {"cpu", app::GpuUse::None},
                {"on", app::GpuUse::AnyAdapter},   {"gpu", app::GpuUse::AnyAdapter},
                {"On", app::GpuUse::HardwareOnly}, {"auto", app::GpuUse::HardwareOnly}};
    for (const Case& c : gpus) {
        core::Settings s;
        s.gpu = c.gpu;
        EXPECT_EQ(app::derive_settings(s).gpu, c.use) << c.gpu;
    }
    core::Settings s;
    // Blanks around the agent's name are ignored, unlike those around the render word in the
    // choices.
    s.agent = "  Codex ";
    s.per_window = 4;
    s.paging = "Slider";
    s.setup_wording = "Tech";  // case counts here
    s.setup_questions = false;
    s.shell = "pwsh";
    app::DerivedSettings d = app::derive_settings(s);
    EXPECT_EQ(d.agent, app::CodingAgent::Codex);
    EXPECT_TRUE(d.four_per_screen);
    EXPECT_TRUE(d.slider_paging);
    EXPECT_FALSE(d.setup_wording);
    EXPECT_FALSE(d.setup_questions);
    EXPECT_EQ(d.shell, std::optional<std::string>("pwsh"));
    s.setup_wording = "plain";
    // Four is a yes or no question here; three does not round up to it.
    s.per_window = 3;
    EXPECT_EQ(app::derive_settings(s).setup_wording, app::SetupWording::Plain);
    EXPECT_FALSE(app::derive_settings(s).four_per_screen);
}

// The result lists column numbers in the order written, with workstation 0, processes 1 and git 2,
// so "git, workstation, processes" becomes {2, 0, 1}. Unknown words go first, then exactly the
// three different ones must remain; a repeated or missing word gives the default order for the
// whole setting, not a partly applied one.
TEST(DerivedSettings, ColumnOrderNeedsThreeDistinctKnownWords) {
    struct Case {
        const char* text;
        app::ColumnOrder order;
    } cases[] = {
        {"git, workstation, processes", {2, 0, 1}},
        {"processes,git,Tasks,workstation", {1, 2, 0}},  // unknown words are dropped
        {"git, git, workstation", {0, 1, 2}},
        {"git, workstation", {0, 1, 2}},
        {"Git, workstation, processes", {0, 1, 2}},  // the words are case-sensitive
        {"", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        core::Settings s;
        s.columns = c.text;
        EXPECT_EQ(app::derive_settings(s).columns, c.order) << c.text;
    }
}

}  // namespace
