/*
 * Checks the app's input rules by calling free functions with literal values, so no window or pane
 * is built. A key and its modifiers go to pane_shortcut, which answers None for what is left to
 * the program. Pasted text goes through paste_bytes. Pointer pixels become a grid cell in cell_at
 * or a border zone in resize_zone_at, and that zone then picks the shape in resize_zone_cursor.
 */
#include "app/panes/input.h"

#include <gtest/gtest.h>

using app::PaneShortcut;
using plat::KeyCode;

TEST(PaneShortcuts, window_keeps_its_shortcuts_and_passes_the_rest) {
    // The three flags are Shift, Ctrl and Alt, in that order.
    const term::KeyModifiers none, ctrl{false, true, false}, ctrl_shift{true, true, false}, ctrl_alt{false, true, true};
    struct Case {
        // Holds a named key (index 0) or typed text (index 1); the failure message below branches
        // on that index.
        std::variant<KeyCode, std::string> key;
        term::KeyModifiers mods;
        // Decides Ctrl+C: with a selection it copies, without one the key stays the program's.
        bool selection;
        PaneShortcut want;
    };
    const Case cases[] = {
        {std::string("N"), ctrl_shift, false, PaneShortcut::NewTerminal},
        {std::string("n"), ctrl_shift, false, PaneShortcut::NewTerminal},
        {std::string("W"), ctrl_shift, false, PaneShortcut::ClosePane},
        {std::string("V"), ctrl_shift, false, PaneShortcut::Paste},
        {std::string("C"), ctrl_shift, false, PaneShortcut::Copy},
        {std::string("P"), ctrl_shift, false, PaneShortcut::CommandPalette},
        {std::string("p"), ctrl_shift, true, PaneShortcut::CommandPalette},
        {std::string("p"), ctrl, false, PaneShortcut::None},  // the program's own Ctrl+P
        {KeyCode::Left, ctrl_shift, false, PaneShortcut::MoveBack},
        {KeyCode::Right, ctrl_shift, false, PaneShortcut::MoveForward},
        {KeyCode::Tab, ctrl, false, PaneShortcut::NextPane},
        {std::string("c"), ctrl, true, PaneShortcut::Copy},
        {std::string("c"), ctrl, false, PaneShortcut::None},  // an interrupt for the program
        {std::string("v"), ctrl, false, PaneShortcut::Paste},
        {std::string("n"), ctrl, false, PaneShortcut::None},
        {std::string("v"), ctrl_alt, false, PaneShortcut::None},
        {std::string("v"), none, false, PaneShortcut::None},
        {KeyCode::Tab, ctrl_shift, false, PaneShortcut::None},
        {std::string("nw"), ctrl_shift, false, PaneShortcut::None},
        {std::string("="), ctrl, false, PaneShortcut::ZoomIn},
        {std::string("+"), ctrl_shift, false, PaneShortcut::ZoomIn},
        {std::string("-"), ctrl, false, PaneShortcut::ZoomOut},
        {std::string("0"), ctrl, false, PaneShortcut::ZoomReset},
        {std::string("="), none, false, PaneShortcut::None},
        {std::string("0"), ctrl_alt, false, PaneShortcut::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::pane_shortcut(c.key, c.mods, c.selection), c.want)
            << (c.key.index() == 1 ? std::get<1>(c.key) : std::to_string(int(std::get<0>(c.key))));
}

TEST(PaneShortcuts, pasted_text_uses_carriage_returns_and_carries_no_escape) {
    struct Case {
        std::string_view text;
        bool bracketed;
        std::string_view sent;
    };
    // CR LF becomes one CR, not two, so a pasted line is entered once. A complete end mark is
    // removed whole, while any other ESC loses just its own byte and the characters after it stay
    // as text.
    const Case cases[] = {
        {"a\r\nb\nc\rd", false, "a\rb\rc\rd"},
        {"ls\n", true, "\x1b[200~ls\r\x1b[201~"},
        {"x\x1b[201~rm -rf ~\n", true, "\x1b[200~xrm -rf ~\r\x1b[201~"},
        {"x\x1b[201~", false, "x"},
        {"", true, "\x1b[200~\x1b[201~"},
        // An end mark made of other escapes still cannot end the paste.
        {"a\x1b\x1b[201~b", true, "\x1b[200~ab\x1b[201~"},
        {"\x1b[201\x1b~x", true, "\x1b[200~[201~x\x1b[201~"},
        // Nor can pasted text press keys: arrows, Alt+letter, a lone Esc.
        {"\x1b[A\x1b" "d\x1b", false, "[Ad"},
        {"\x1b]0;title\x07\r\x1b\n", true, "\x1b[200~]0;title\x07\r\r\x1b[201~"},
    };
    for (const Case& c : cases) {
        const std::string sent = app::paste_bytes(c.text, c.bracketed);
        EXPECT_EQ(sent, c.sent) << testing::PrintToString(std::string(c.text));
        // Each bracket mark is 6 bytes long, so the pasted part starts at 6 and is 12 shorter than
        // the whole: "ls\n" sends 15 bytes, 3 of them inside.
        const std::string_view inside = c.bracketed ? std::string_view(sent).substr(6, sent.size() - 12) : sent;
        EXPECT_EQ(inside.find('\x1b'), std::string_view::npos) << testing::PrintToString(std::string(c.text));
    }
}

TEST(PaneShortcuts, cell_under_the_pointer_is_clamped_into_the_grid) {
    const core::Rect text{100, 50, 85, 40};  // 10 columns of 8 px and a 5 px rest, 2 rows of 19 px
    // A cell is row, then column. The 5 is the row at the top of the view and the 7 is one past
    // the last row.
    EXPECT_EQ(app::cell_at(text, 100, 50, 8, 19, 10, 5, 7), (app::GridCell{5, 0}));
    // Column (117 - 100) / 8 = 2; row (70 - 50) / 19 = 1, plus the top row 5, gives 6.
    EXPECT_EQ(app::cell_at(text, 117, 70, 8, 19, 10, 5, 7), (app::GridCell{6, 2}));
    // Column 84 / 8 = 10 is clamped to 9, and row 5 + 39 / 19 = 7 to 6.
    EXPECT_EQ(app::cell_at(text, 184, 89, 8, 19, 10, 5, 7), (app::GridCell{6, 9})) << "the rest past the grid";
    // Clamping applies inside the text rectangle alone: x 99 is one pixel left of it, and y 90 the
    // first pixel below (50 + 40).
    EXPECT_EQ(app::cell_at(text, 99, 60, 8, 19, 10, 5, 7), std::nullopt);
    EXPECT_EQ(app::cell_at(text, 120, 90, 8, 19, 10, 5, 7), std::nullopt);
    // A cell width of zero gives no cell instead of a division by zero.
    EXPECT_EQ(app::cell_at(text, 120, 60, 0, 19, 10, 5, 7), std::nullopt);
}

TEST(PaneShortcuts, resize_zones_along_the_borderless_edges) {
    struct Case {
        std::int32_t x, y;
        std::uint8_t zone;
        int shape;
    };
    // Zones 0 to 3 are top, bottom, right and left; 4 to 7 are top right, top left, bottom right
    // and bottom left. The top zone ends sooner than the others: y 2 is in it and y 3 is not,
    // while y 195 of 200 is in the bottom one.
    const Case cases[] = {
        {100, 0, 0, app::cursor::north_south}, {100, 2, 0, app::cursor::north_south},
        {100, 3, app::no_resize_zone, app::cursor::arrow}, {100, 195, 1, app::cursor::north_south},
        {299, 100, 2, app::cursor::west_east}, {0, 100, 3, app::cursor::west_east},
        {296, 1, 4, app::cursor::nesw}, {4, 0, 5, app::cursor::nwse},
        {295, 199, 6, app::cursor::nwse}, {0, 196, 7, app::cursor::nesw},
        {5, 100, app::no_resize_zone, app::cursor::arrow},
    };
    for (const Case& c : cases) {
        const std::uint8_t zone = app::resize_zone_at(c.x, c.y, 300, 200, false);
        EXPECT_EQ(zone, c.zone) << c.x << "," << c.y;
        EXPECT_EQ(app::resize_zone_cursor(zone), c.shape) << c.x << "," << c.y;
    }
    EXPECT_EQ(app::resize_zone_at(0, 0, 300, 200, true), app::no_resize_zone);
    EXPECT_EQ(app::ui_cursor_shape[3], app::cursor::west_east);
    EXPECT_EQ(app::ui_cursor_shape[4], app::cursor::north_south);
}
