// The pointer over a program that asked for mouse reports, with the
// report bytes read back from the pane's input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "app/layout.h"
#include "app/app.h"
#include "app/frame.h"
#include "app/route.h"
#include "term/vt.h"

namespace {

// One pane in a 1280 x 800 window whose input is a pipe the test reads.
struct ReportingPane {
    app::App app;
    int read_end = -1;
    std::int32_t cell_w = 0, cell_h = 0;
    core::Rect text;

    explicit ReportingPane(std::string_view modes) {
        app.settings.palettes = core::builtin_palettes();
        app.screen.frame_width = 1280;
        app.screen.frame_height = 800;
        app.terminals.pane_fonts.current.pane =
            std::make_unique<render::SizedFont>(app::terminal_font(app::SettingChoices{0, 2, 0, 0}, 1));
        cell_w = app.terminals.pane_fonts.current.pane->cell_width;
        cell_h = app.terminals.pane_fonts.current.pane->line_height;
        app::Pane pane;
        pane.id = 10;
        pane.grid = term::new_terminal(80, 24);
        int ends[2];
        if (pipe(ends) == 0) {
            fcntl(ends[0], F_SETFL, O_NONBLOCK);
            read_end = ends[0];
            pane.program.input = plat::PaneInput(ends[1]);
        }
        term::vt_parse(pane.grid, modes);
        app.terminals.panes.push_back(std::move(pane));
        for (const app::PaneCard& card : app::app_pane_cards(app)) text = card.text;
    }
    ~ReportingPane() {
        if (read_end >= 0) close(read_end);
    }

    // What the program was sent since the last call.
    std::string sent() {
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = read(read_end, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }
    // The pointer at a pixel of a cell (0-based column and row).
    void move(int col, int row, int dx = 1, int dy = 1) {
        app::route_pointer_move(app, text.x + col * cell_w + dx, text.y + row * cell_h + dy);
    }
};

}  // namespace

TEST(MouseReports, shift_takes_the_pointer_back_from_the_program_for_a_selection) {
    ReportingPane p("\x1b[?1002h\x1b[?1006h");  // button-event tracking, SGR reports
    ASSERT_GE(p.read_end, 0);
    ASSERT_GT(p.cell_w, 0);

    // Without Shift the press, the drag and the release are the program's.
    p.move(2, 3);
    app::route_button(p.app, 0, false);
    p.move(5, 3);
    app::route_button(p.app, 0, true);
    EXPECT_EQ(p.sent(), "\x1b[<0;3;4M\x1b[<32;6;4M\x1b[<0;6;4m");
    EXPECT_FALSE(p.app.terminals.panes[0].selection);

    // With Shift they select text and the program hears nothing.
    p.app.terminals.modifiers.shift = true;
    p.move(2, 3);
    app::route_button(p.app, 0, false);
    p.move(7, 4);
    app::route_button(p.app, 0, true);
    EXPECT_EQ(p.sent(), "");
    ASSERT_TRUE(p.app.terminals.panes[0].selection);
    const app::CellSelection& s = *p.app.terminals.panes[0].selection;
    EXPECT_EQ(std::pair(s.start_col, s.end_col), std::pair(2, 7));
    EXPECT_EQ(s.end_row - s.start_row, 1u);
}

TEST(MouseReports, a_move_or_drag_is_reported_once_per_cell) {
    ReportingPane p("\x1b[?1003h\x1b[?1006h");  // any-event tracking
    ASSERT_GE(p.read_end, 0);
    ASSERT_GT(p.cell_w, 2);

    // Every pixel of one cell, then the next cell.
    for (int dx = 0; dx < p.cell_w; ++dx) p.move(4, 2, dx);
    EXPECT_EQ(p.sent(), "\x1b[<35;5;3M");
    p.move(5, 2);
    p.move(5, 2, 2);
    EXPECT_EQ(p.sent(), "\x1b[<35;6;3M");

    // A drag is a move of its own: the press's cell is reported again as a
    // drag only once the pointer reaches another cell and comes back.
    app::route_button(p.app, 0, false);
    p.move(5, 2, 0);
    p.move(6, 2);
    p.move(6, 2, 1, 2);
    p.move(5, 2);
    app::route_button(p.app, 0, true);
    EXPECT_EQ(p.sent(), "\x1b[<0;6;3M\x1b[<32;7;3M\x1b[<32;6;3M\x1b[<0;6;3m");
}
