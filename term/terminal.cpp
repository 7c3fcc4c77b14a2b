#include "term/terminal.h"

#include <algorithm>
#include <utility>

#include "term/width_cache.h"

namespace term {

namespace {

constexpr std::uint32_t first_wide_code = 0x1100;  // nothing below it is treated as wide

void clear_mark(PromptMark& mark) {
    mark.valid = false;
    mark.kind = PromptMark::plain;
}

}  // namespace

Terminal new_terminal(int cols, int rows) {
    Terminal t;
    t.cols = std::clamp(cols, 1, Terminal::max_cols);
    t.rows = std::clamp(rows, 1, Terminal::max_rows);
    t.screen = Screen(t.cols, t.rows);
    t.bottom = t.rows - 1;
    return t;
}

bool is_wide(const Cell& cell) { return cell.ch >= first_wide_code && cell_width_fast(cell.ch) == 2; }

void erase_cells(Terminal& t, std::size_t start, std::size_t end) {
    if (start >= end) return;
    const auto cols = static_cast<std::size_t>(t.cols);
    Cell blank = blank_cell;
    blank.bg = t.pen.bg;
    for (std::size_t i = start; i < end;) {
        auto y = static_cast<int>(i / cols);
        std::size_t x = i % cols;
        std::size_t stop = std::min(end, (i / cols + 1) * cols);
        const bool to_row_end = stop == (i / cols + 1) * cols;
        if (is_default_blank(blank)) {
            // Cells from used(y) on are default blanks already.
            const auto used = static_cast<std::size_t>(t.screen.used(y));
            std::size_t fill_end = std::max(x, std::min(x + (stop - i), used));
            fill_cells(t.screen.row_in_place(y) + x, fill_end - x, blank);
            if (to_row_end) t.screen.blank_from(y, static_cast<int>(x));
        } else {
            fill_cells(t.screen.write(y, static_cast<int>(x + (stop - i))) + x, stop - i, blank);
        }
        if (end >= (i / cols + 1) * cols) t.screen.set_wrapped(y, false);
        i = stop;
    }
    repair_wide(t, static_cast<int>(start / cols), static_cast<int>(start % cols));
    repair_wide(t, static_cast<int>((end - 1) / cols), static_cast<int>((end - 1) % cols + 1));
}

void repair_wide(Terminal& t, int row, int col) {
    if (t.cols < 2) return;
    // Only halves of double-width pairs become spaces here, never a blank
    // anything else.
    Cell* cells = t.screen.row_in_place(row);
    if (col < t.cols && cells[col].ch == continuation) {
        if (col == 0 || !is_wide(cells[col - 1])) cells[col].ch = U' ';
    }
    if (col == 0) return;
    if (is_wide(cells[col - 1]) && (col == t.cols || cells[col].ch != continuation)) cells[col - 1].ch = U' ';
}

namespace {

// The oldest scrollback row is going: a mark keeps pointing at its text, or
// goes with the row it was on.
void drop_oldest_row_from_mark(PromptMark& mark) {
    if (!mark.valid) return;
    if (mark.row == 0) {
        clear_mark(mark);
    } else {
        --mark.row;
    }
}

}  // namespace

void trim_scrollback(Terminal& t) {
    while (t.scrollback.size() > Terminal::max_scrollback) {
        t.scrollback.pop_front();
        drop_oldest_row_from_mark(t.mark);
    }
}

namespace {

std::size_t trimmed_length(const Cell* cells, std::size_t len) {
    while (len > 0 && is_default_blank(cells[len - 1])) --len;
    return len;
}

// Rows whose trailing blanks are at most this fraction of the width go to
// the scrollback in the screen's storage; shorter ones are copied into
// storage of their length.
constexpr std::size_t full_row_slack_eighths = 1;

// Appends a screen row to the scrollback, trimmed of trailing default
// blanks unless it is soft-wrapped. At the limit the oldest row goes first.
// A full row hands its storage over, and the screen row gets spare storage
// whose content the caller must erase.
void push_scrollback_row(Terminal& t, Screen::Slot row) {
    if (t.scrollback.size() >= Terminal::max_scrollback) {
        t.scrollback.pop_front();
        drop_oldest_row_from_mark(t.mark);
    }
    const auto cols = static_cast<std::size_t>(t.cols);
    const bool wrapped = row.wrapped != 0;
    std::size_t len = wrapped ? cols : trimmed_length(row.cells.data(), static_cast<std::size_t>(row.used));
    if (len > 0 && (cols - len) * 8 <= cols * full_row_slack_eighths) {
        t.scrollback.push_back_storage(row.cells, len, wrapped);
        row.used = t.cols;
    } else {
        t.scrollback.push_back(std::span<const Cell>(row.cells.data(), len), wrapped);
    }
}

// The row becomes blanks with the pen's background and loses its wrap flag.
void blank_row(Terminal& t, Screen::Slot row) {
    Cell blank = blank_cell;
    blank.bg = t.pen.bg;
    // Copying a ready row of blanks is one block move with the widest
    // stores, which matters when the row's storage is not in the cache.
    thread_local std::vector<Cell> blanks;
    const auto cols = static_cast<std::size_t>(t.cols);
    if (blanks.size() < cols || blanks.front() != blank) {
        blanks.resize(std::max(cols, blanks.size()));
        fill_cells(blanks.data(), blanks.size(), blank);
    }
    if (is_default_blank(blank)) {
        // Cells from `used` on are default blanks already.
        std::copy_n(blanks.data(), row.used, row.cells.data());
        row.used = 0;
    } else {
        std::copy_n(blanks.data(), cols, row.cells.data());
        row.used = t.cols;
    }
    row.wrapped = 0;
}

std::size_t row_start(const Terminal& t, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(t.cols); }

}  // namespace

void scroll_up(Terminal& t, int top, int bottom, int count, bool to_scrollback) {
    int n = std::min(count, bottom - top + 1);
    if (n <= 0) return;
    const bool whole_screen = top == 0 && bottom == t.rows - 1;
    if (to_scrollback && top == 0 && !t.alt_screen()) {
        for (int y = 0; y < n; ++y) {
            Screen::Slot row = t.screen.slot(y);
            push_scrollback_row(t, row);
            // The rows that come round to the bottom are erased whole, which
            // breaks no double-width pair.
            if (whole_screen) blank_row(t, row);
        }
        if (t.view_offset > 0) t.view_offset += static_cast<std::size_t>(n);
        t.view_offset = std::min(t.view_offset, t.scrollback.size());
        if (whole_screen) {
            t.screen.rotate_up(n);
            return;
        }
    }
    if (whole_screen) {
        t.screen.rotate_up(n);
    } else {
        t.screen.rotate_rows(top, bottom, n);
    }
    erase_cells(t, row_start(t, bottom - n + 1), row_start(t, bottom + 1));
}

void scroll_down(Terminal& t, int top, int bottom, int count) {
    int n = std::min(count, bottom - top + 1);
    if (n <= 0) return;
    if (top == 0 && bottom == t.rows - 1) {
        t.screen.rotate_down(n);
    } else {
        t.screen.rotate_rows(top, bottom, -n);
    }
    erase_cells(t, row_start(t, top), row_start(t, top + n));
}

void set_alt_screen(Terminal& t, bool on) {
    if (on == t.alt_screen()) return;
    if (on) {
        t.saved_main = SavedMain{std::move(t.screen), t.x, t.y};
        t.screen = Screen(t.cols, t.rows);
    } else {
        t.screen = std::move(t.saved_main->screen);
        t.x = std::min(t.saved_main->x, t.cols - 1);
        t.y = std::min(t.saved_main->y, t.rows - 1);
        t.saved_main.reset();
    }
    t.wrap_pending = false;
    t.top = 0;
    t.bottom = t.rows - 1;
}

void save_cursor(Terminal& t) {
    SavedCursor& s = t.saved[t.alt_screen() ? 1 : 0];
    s.x = t.x;
    s.y = t.y;
    s.fg = t.pen.fg;
    s.bg = t.pen.bg;
    s.flags = t.pen.flags;
    s.reverse = t.pen.reverse;
    s.dim = t.pen.dim;
    s.origin = t.modes.origin;
}

void restore_cursor(Terminal& t) {
    const SavedCursor& s = t.saved[t.alt_screen() ? 1 : 0];
    t.x = std::min(s.x, t.cols - 1);
    t.y = std::min(s.y, t.rows - 1);
    t.pen.fg = s.fg;
    t.pen.bg = s.bg;
    t.pen.flags = s.flags;
    t.pen.reverse = s.reverse;
    t.pen.dim = s.dim;
    t.modes.origin = s.origin;
    t.wrap_pending = false;
}

std::span<const Cell> row_cells(const Terminal& t, std::size_t row) {
    if (row < t.scrollback.size()) return t.scrollback[row].cells;
    return t.screen.row_span(static_cast<int>(row - t.scrollback.size()));
}

bool row_is_wrapped(const Terminal& t, std::size_t row) {
    if (row < t.scrollback.size()) return t.scrollback[row].wrapped;
    return t.screen.wrapped(static_cast<int>(row - t.scrollback.size()));
}

std::size_t logical_line_start(const Terminal& t, std::size_t row) {
    while (row > 0 && row_is_wrapped(t, row - 1)) --row;
    return row;
}

std::size_t logical_line_end(const Terminal& t, std::size_t row) {
    while (row + 1 < t.total_rows() && row_is_wrapped(t, row)) ++row;
    return row;
}

}  // namespace term
