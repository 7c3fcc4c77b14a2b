#pragma once
// The visible grid of a terminal: rows × cols cells plus one soft-wrap flag
// per row. Rows are kept in a ring so that scrolling the whole screen, the
// common case of streaming output, turns the ring instead of moving cells.
// Row y is always addressed logically (0 = top of the screen).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "term/cell.h"

namespace term {

// Fills `count` cells with `cell`. Copying the cell as one 16-byte block
// lets the compiler use wide stores; a field-by-field fill is several times
// slower, and erasing rows is the commonest grid operation.
inline void fill_cells(Cell* dst, std::size_t count, const Cell& cell) {
    for (std::size_t i = 0; i < count; ++i) std::memcpy(dst + i, &cell, sizeof(Cell));
}

class Screen {
public:
    Screen() : Screen(1, 1) {}
    Screen(int cols, int rows)
        : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(rows)),
          wrapped_(static_cast<std::size_t>(rows), 0), used_(static_cast<std::size_t>(rows), 0) {
        for (auto& r : cells_) r.assign(static_cast<std::size_t>(cols), blank_cell);
    }

    int cols() const { return cols_; }
    int rows() const { return rows_; }

    // Every row knows a column from which on all its cells are default
    // blanks (`used`), so that trimming a row for the scrollback need not
    // look at them. Writing through row() or at() gives up that knowledge
    // for the row; the printing paths say what they write instead.
    Cell* row(int y) {
        used_[physical(y)] = cols_;
        return cells_[physical(y)].data();
    }
    // Row y for writing cells before column `to` only.
    Cell* write(int y, int to) {
        int& used = used_[physical(y)];
        used = std::max(used, to);
        return cells_[physical(y)].data();
    }
    // Row y for changes that cannot make a default blank at or after used(y)
    // into anything else: changing characters of cells that are not blank,
    // or writing default blanks.
    Cell* row_in_place(int y) { return cells_[physical(y)].data(); }
    // Cells from..cols-1 of row y were just made default blanks.
    void blank_from(int y, int from) {
        int& used = used_[physical(y)];
        used = std::min(used, from);
    }
    int used(int y) const { return used_[physical(y)]; }

    const Cell* row(int y) const { return cells_[physical(y)].data(); }
    std::span<Cell> row_span(int y) { return {row(y), static_cast<std::size_t>(cols_)}; }
    std::span<const Cell> row_span(int y) const { return {row(y), static_cast<std::size_t>(cols_)}; }
    Cell& at(int y, int x) { return row(y)[x]; }
    const Cell& at(int y, int x) const { return row(y)[x]; }

    // 1 when the row's last column was passed by automatic wrapping.
    bool wrapped(int y) const { return wrapped_[physical(y)] != 0; }
    void set_wrapped(int y, bool on) { wrapped_[physical(y)] = on ? 1 : 0; }

    // Turns the ring so that row n becomes row 0; the old rows 0..n-1 come
    // back as rows rows-n..rows-1 with their old content.
    void rotate_up(int n) {
        if (n >= rows_) n %= rows_;  // no division for the usual scroll of fewer rows than the screen
        base_ += n;
        if (base_ >= rows_) base_ -= rows_;
    }
    void rotate_down(int n) { base_ = (base_ + rows_ - n % rows_) % rows_; }

    // Rows top..bottom move up by n (down when n is negative); the n rows
    // pushed out come back at the other end of the range with their old
    // content. Rows are exchanged, not copied, so the cost does not grow with
    // the width.
    void rotate_rows(int top, int bottom, int n) {
        if (n > 0) {
            for (int y = top; y + n <= bottom; ++y) swap_rows(y, y + n);
        } else if (n < 0) {
            for (int y = bottom; y + n >= top; --y) swap_rows(y, y + n);
        }
    }

    void fill_row(int y, const Cell& cell) {
        fill_cells(cells_[physical(y)].data(), static_cast<std::size_t>(cols_), cell);
        used_[physical(y)] = is_default_blank(cell) ? 0 : cols_;
    }

    // Row y's storage, used column and wrap flag together, for moving the
    // row out whole. Its storage may be exchanged for other storage of cols
    // cells, which hands the row over without copying; the caller then sets
    // `used` to what the new cells are. Valid until the screen is replaced.
    struct Slot {
        std::vector<Cell>& cells;
        int& used;
        std::uint8_t& wrapped;
    };
    Slot slot(int y) {
        const std::size_t p = physical(y);
        return {cells_[p], used_[p], wrapped_[p]};
    }

private:
    void swap_rows(int a, int b) {
        std::size_t pa = physical(a);
        std::size_t pb = physical(b);
        cells_[pa].swap(cells_[pb]);
        std::swap(wrapped_[pa], wrapped_[pb]);
        std::swap(used_[pa], used_[pb]);
    }

    std::size_t physical(int y) const {
        int p = base_ + y;
        if (p >= rows_) p -= rows_;
        return static_cast<std::size_t>(p);
    }

    int cols_;
    int rows_;
    int base_ = 0;
    std::vector<std::vector<Cell>> cells_;  // one block per row, so rows can be handed out
    std::vector<std::uint8_t> wrapped_;
    std::vector<int> used_;
};

}  // namespace term
