/*
 * Rebuilds a terminal's rows for a new size in three passes: rows are joined into logical lines,
 * the lines are cut at the new width, and the cut rows are shared out between scrollback and
 * screen. The cursor goes through them first as a line number and an offset in that line, then as
 * an output row and column. The resize stores the result in the terminal, trims the scrollback,
 * and then brings the view offset, cursor and prompt mark into the new bounds.
 */
#include "term/reflow.h"

#include <algorithm>
#include <vector>

namespace term {

namespace {

bool row_is_blank(std::span<const Cell> cells) {
    return std::all_of(cells.begin(), cells.end(), [](const Cell& c) { return is_default_blank(c); });
}

std::size_t trimmed_length(std::span<const Cell> cells) {
    std::size_t len = cells.size();
    while (len > 0 && is_default_blank(cells[len - 1])) --len;
    return len;
}

struct Line {
    std::vector<Cell> cells;
};

}  // namespace

// `y` must be a row of `screen`, and `cols` and `rows` at least 1, since `width - 1` serves as the
// last column; grid_resize clamps both sizes before calling.
Reflowed reflow_screen(Scrollback& scrollback, const Screen& screen, int x, int y, int cols, int rows) {
    // Rows below the cursor holding only default blanks take no part.
    int last_used = y;
    for (int r = screen.rows() - 1; r > y; --r) {
        if (!row_is_blank(screen.row_span(r))) {
            last_used = r;
            break;
        }
    }

    // Join soft-wrapped rows into logical lines.
    std::vector<Line> lines;
    std::size_t cursor_line = 0;
    std::size_t cursor_offset = 0;
    std::size_t first_screen_line = 0;
    bool open = false;
    // A wrapped row gives all its cells, because blanks at its end lie inside the line, and leaves
    // the line open for the next row. An unwrapped row is trimmed and closes the line: an
    // 80-column row holding `ls` adds 2 cells.
    auto add_row = [&](std::span<const Cell> cells, bool wrapped) {
        if (!open) {
            lines.emplace_back();
            open = true;
        }
        std::vector<Cell>& line = lines.back().cells;
        std::size_t len = wrapped ? cells.size() : trimmed_length(cells);
        line.insert(line.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(len));
        if (!wrapped) open = false;
    };
    for (std::size_t i = 0; i < scrollback.size(); ++i) {
        RowView row = scrollback[i];
        add_row(row.cells, row.wrapped);
    }
    scrollback.clear();
    for (int r = 0; r <= last_used; ++r) {
        // When the last scrollback row was wrapped, its line is still open and screen row 0
        // continues it, so the screen's first line is the one already in the list.
        if (r == 0) first_screen_line = open ? lines.size() - 1 : lines.size();
        if (r == y) {
            cursor_line = open ? lines.size() - 1 : lines.size();
            // Cells joined from earlier rows count too: with 80 of them and x = 5 the offset is
            // 85, which at width 40 becomes column 5 of the line's third row.
            cursor_offset = (open ? lines.back().cells.size() : 0) + static_cast<std::size_t>(x);
        }
        add_row(screen.row_span(r), screen.wrapped(r));
    }

    // Cut the lines at the new width.
    const auto width = static_cast<std::size_t>(cols);
    std::vector<Row> out;
    std::size_t cursor_out = 0;
    int cursor_col = 0;
    std::size_t first_screen_out = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<Cell>& cells = lines[i].cells;
        if (i == first_screen_line) first_screen_out = out.size();
        const bool has_cursor = i == cursor_line;
        // The cursor's line goes through the loop even when it fits, because its output row and
        // column are worked out there.
        if (!has_cursor && cells.size() <= width) {
            out.push_back(Row{std::move(cells), false});
            continue;
        }
        std::size_t s = 0;
        bool cursor_placed = false;
        for (;;) {
            // At width 1 the cut stays where it is even before a continuation cell: moving it back
            // would give an empty piece, and `s` would never advance.
            std::size_t e = s + width;
            bool last = e >= cells.size();
            if (last) {
                e = cells.size();
            } else if (cells[e].ch == continuation && e > s + 1) {
                --e;  // a double-width character moves whole to the next row
            }
            // Trimming can leave the cursor past the end of its line, so the last piece takes it
            // if no earlier one did: with 2 cells, offset 7 and width 4 it lands in column 3.
            if (has_cursor && !cursor_placed && ((s <= cursor_offset && cursor_offset < e) || last)) {
                cursor_placed = true;
                cursor_out = out.size();
                cursor_col = static_cast<int>(std::min(cursor_offset - std::min(cursor_offset, s), width - 1));
            }
            // Pieces before the last are flagged as wrapped, so that the next resize can join them
            // again.
            out.push_back(Row{std::vector<Cell>(cells.begin() + static_cast<std::ptrdiff_t>(s),
                                                cells.begin() + static_cast<std::ptrdiff_t>(e)),
                              !last});
            if (last) break;
            s = e;
        }
    }

    // Choose the first output row of the new screen: where the screen began
    // before when everything fits, lower when the content grew, higher when
    // it shrank, and always so that the cursor is on it.
    const std::size_t total = out.size();
    const auto height = static_cast<std::size_t>(rows);
    std::size_t overflow = total > height ? total - height : 0;
    // With 30 rows out, height 24, the old screen starting at 10 and the cursor at 12, overflow is
    // 6 and start is 10. With 40 rows out, overflow is 16 and the cursor limits start to 12.
    std::size_t start = std::min(std::max(std::min(first_screen_out, total), overflow), cursor_out);

    Reflowed result{Screen(cols, rows), 0, 0};
    for (std::size_t r = 0; r < start; ++r) scrollback.push_back(out[r]);
    for (std::size_t r = start; r < total && r < start + height; ++r) {
        int sy = static_cast<int>(r - start);
        std::copy(out[r].cells.begin(), out[r].cells.end(), result.screen.row(sy));
        result.screen.set_wrapped(sy, out[r].wrapped);
    }
    result.x = cursor_col;
    result.y = static_cast<int>(cursor_out - start);
    return result;
}

void grid_resize(Terminal& t, int cols, int rows) {
    cols = std::clamp(cols, 1, Terminal::max_cols);
    rows = std::clamp(rows, 1, Terminal::max_rows);
    t.last_resize = Clock::now();
    if (!t.alt_screen()) {
        // Mark rows count from the top of the scrollback, so this is taken before the rewrap
        // changes its size.
        const std::size_t cursor_row = t.scrollback.size() + static_cast<std::size_t>(t.y);
        bool keep_mark = t.mark.valid && (t.mark.kind == PromptMark::own_shell ||
                                          t.mark.row == logical_line_start(t, cursor_row));
        int mark_col = t.mark.col;
        Reflowed r = reflow_screen(t.scrollback, t.screen, t.x, t.y, cols, rows);
        t.screen = std::move(r.screen);
        t.x = r.x;
        t.y = r.y;
        t.cols = cols;
        t.rows = rows;
        if (keep_mark) {
            // The rewrap renumbers the rows, so the mark is looked up again from the new cursor
            // row, after the new screen and size are stored.
            t.mark.row = logical_line_start(t, t.scrollback.size() + static_cast<std::size_t>(t.y));
            t.mark.col = std::min(mark_col, cols - 1);
        } else {
            t.mark.valid = false;
        }
    } else {
        // The hidden main screen is rewrapped together with the scrollback, since one logical line
        // can span both. `saved_main` must be set whenever alt_screen() is true.
        SavedMain& main = *t.saved_main;
        Reflowed r = reflow_screen(t.scrollback, main.screen, main.x, main.y, cols, rows);
        main.screen = std::move(r.screen);
        main.x = r.x;
        main.y = r.y;
        Screen alt(cols, rows);
        // `t.rows` and `t.cols` still hold the old size here. Going from 80 × 24 to 100 × 20 keeps
        // 80 cells of each of the top 20 rows.
        int keep_rows = std::min(rows, t.rows);
        int keep_cols = std::min(cols, t.cols);
        for (int y = 0; y < keep_rows; ++y) std::copy_n(t.screen.row(y), keep_cols, alt.row(y));
        t.screen = std::move(alt);
        t.cols = cols;
        t.rows = rows;
    }
    trim_scrollback(t);
    t.view_offset = std::min(t.view_offset, t.scrollback.size());
    // This matters for the alternate screen, whose cursor has not been touched so far; the rewrap
    // already returns one within range.
    t.x = std::min(t.x, cols - 1);
    t.y = std::min(t.y, rows - 1);
    t.top = 0;
    t.bottom = rows - 1;
    t.wrap_pending = false;
    const bool main_shown = !t.alt_screen();
    if (t.mark.kind == PromptMark::own_shell) {
        // Computed after the trim, because the row number includes the scrollback's size.
        t.mark.row = t.scrollback.size() + static_cast<std::size_t>(t.y);
        t.mark.col = 0;
        t.mark.valid = main_shown;
    } else if (t.mark.kind == PromptMark::pinned) {
        t.mark.row = logical_line_start(t, t.scrollback.size() + static_cast<std::size_t>(t.y));
        // Starts from `pinned_col`, not from the clamped `col`, so narrowing loses nothing: a pin
        // at 30 moves to 19 at 20 columns and returns to 30 at 80.
        t.mark.col = std::min(t.mark.pinned_col, cols - 1);
        t.mark.valid = main_shown;
    }
}

}  // namespace term
