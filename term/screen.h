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
          wrapped_(static_cast<std::size_t>(rows), 0) {
        for (auto& r : cells_) r.assign(static_cast<std::size_t>(cols), blank_cell);
    }

    int cols() const { return cols_; }
    int rows() const { return rows_; }

    Cell* row(int y) { return cells_[physical(y)].data(); }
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
    void rotate_up(int n) { base_ = (base_ + n % rows_) % rows_; }
    void rotate_down(int n) { base_ = (base_ + rows_ - n % rows_) % rows_; }

    void copy_row(int from, int to) {
        std::copy_n(row(from), cols_, row(to));
        wrapped_[physical(to)] = wrapped_[physical(from)];
    }

    void fill_row(int y, const Cell& cell) { fill_cells(row(y), static_cast<std::size_t>(cols_), cell); }

    // Hands out row y's storage and gives the row `cells` instead, which must
    // hold exactly cols cells. Moving a row into the scrollback this way
    // costs no copy.
    void exchange_row(int y, std::vector<Cell>& cells) { cells_[physical(y)].swap(cells); }

private:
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
};

}  // namespace term
