// The App's side of the floats' keys: which of the main window's shortcuts a
// float answers, and which keys it hands its terminal. The floats' own
// behaviour is tested in tests/space/zen/.
#include "app/hosts/zen.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/panes/termpaint.h"
#include "space/zen/notchpreview.h"
#include "term/vt.h"

namespace {

TEST(ZenHostKeys, a_float_answers_the_shortcuts_it_is_given_and_passes_the_rest_on) {
    using zen::FloatShortcut;
    struct Case {
        const char* what;
        zen::Key key;
        bool control, shift, alt, selection;
        FloatShortcut want;
    };
    const Case cases[] = {
        {"Ctrl+Tab", plat::KeyCode::Tab, true, false, false, false, FloatShortcut::NextPane},
        {"Ctrl+Shift+Tab", plat::KeyCode::Tab, true, true, false, false, FloatShortcut::NextPane},
        {"Ctrl+Alt+Shift+Tab", plat::KeyCode::Tab, true, true, true, false, FloatShortcut::None},
        {"Shift+Tab", plat::KeyCode::Tab, false, true, false, false, FloatShortcut::None},
        {"Ctrl+Shift+C", std::string("c"), true, true, false, false, FloatShortcut::Copy},
        {"Ctrl+C with a selection", std::string("c"), true, false, false, true, FloatShortcut::Copy},
        {"Ctrl+C without one", std::string("c"), true, false, false, false, FloatShortcut::None},
        {"Ctrl+V", std::string("v"), true, false, false, false, FloatShortcut::Paste},
        {"Ctrl+Shift+N", std::string("n"), true, true, false, false, FloatShortcut::NewTerminal},
        {"Ctrl+L", std::string("l"), true, false, false, false, FloatShortcut::None},
        {"Ctrl+Shift+F", std::string("f"), true, true, false, false, FloatShortcut::Other},
    };
    for (const Case& c : cases) {
        app::App app;
        app.terminals.modifiers = {c.shift, c.control, c.alt};
        EXPECT_EQ(app::zen_host(app).shortcut(c.key, c.selection), c.want) << c.what;
    }
}

}  // namespace

namespace {

// What the notch and the floats draw a terminal with: the theme's palettes
// with the accent chosen, and a pane's own colours where it has them.
TEST(ZenHostColours, the_palettes_carry_the_accent_and_a_terminal_its_own_colours) {
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.settings.choices[4] = 3;  // Teal
    const zen::ZenHost host = app::zen_host(app);
    for (const core::TerminalPalette& palette : host.palettes()) EXPECT_EQ(palette.accent, 0x2A9D8Fu);
    app.settings.choices[4] = 0;  // Default: the theme's own again, at the next call
    EXPECT_EQ(host.palettes()[1].accent, app.settings.palettes[1].accent);

    app.terminals.panes.emplace_back();
    app.terminals.panes.back().id = 7;
    app.terminals.panes.back().custom_background = 0x102030u;
    app.terminals.panes.back().custom_foreground = 0xF0E0D0u;
    app.terminals.panes.emplace_back();
    app.terminals.panes.back().id = 8;
    const std::optional<zen::TerminalView> own = host.terminal(7);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->background, 0x102030u);
    EXPECT_EQ(own->foreground, 0xF0E0D0u);
    const std::optional<zen::TerminalView> plain = host.terminal(8);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->background);
    EXPECT_FALSE(plain->foreground);
    app.terminals.panes.clear();
}

}  // namespace

namespace {

// The notch card's preview of a terminal: its bottom lines as the pane
// paints them, the cursor with them unless the program hid it.
TEST(ZenHostPreview, the_card_preview_shows_the_cursor_unless_the_program_hid_it) {
    app::App app;
    app.settings.palettes = core::builtin_palettes();
    app.terminals.pane_fonts.current.pane =
        std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
    const render::SizedFont& font = *app.terminals.pane_fonts.current.pane;
    ASSERT_GT(font.cell_width, 0);
    app.terminals.panes.emplace_back();
    app.terminals.panes.back().id = 7;
    term::Terminal& grid = app.terminals.panes.back().grid;
    grid = term::new_terminal(20, 6);
    term::vt_parse(grid, "$ ls\r\nnotes.txt\r\n$ ");  // the cursor after the last prompt, column 2 of line 3
    const zen::ZenHost host = app::zen_host(app);
    const std::uint32_t cursor = host.palettes()[static_cast<std::size_t>(host.theme())].cursor;

    zen::NotchState notch;
    notch.card_target = 7;
    // The colours of the cursor's cell and of the rest, as the card draws the preview.
    auto draw = [&](std::set<std::uint32_t>& in_cell, std::set<std::uint32_t>& elsewhere) {
        const std::optional<zen::NotchPreview> preview = zen::notch_card_preview(notch, host);
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->size.used_lines, 3);
        const std::int32_t width = 20 * font.cell_width, height = 3 * font.line_height;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
        render::Canvas canvas = render::canvas_over(pixels.data(), width, height);
        preview->draw(canvas, 0, 0, 3);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const bool cell = x / font.cell_width == 2 && y / font.line_height == 2;
                (cell ? in_cell : elsewhere).insert(pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF);
            }
    };
    std::set<std::uint32_t> in_cell, elsewhere;
    draw(in_cell, elsewhere);
    EXPECT_TRUE(in_cell.contains(cursor)) << "the cursor after the prompt";
    EXPECT_FALSE(elsewhere.contains(cursor));

    term::vt_parse(grid, "\x1b[?25l");  // the program hides its cursor
    in_cell.clear();
    elsewhere.clear();
    draw(in_cell, elsewhere);
    EXPECT_FALSE(in_cell.contains(cursor));
    app.terminals.panes.clear();
}

}  // namespace
