#pragma once
// The rows that scrolled off the top of the main screen, oldest first.
//
// A row that fills (about) the screen's width keeps the storage it had on
// the screen: the screen hands it over and takes back spare storage of a
// row that left the scrollback earlier, so nothing is copied. A shorter row
// is copied, trimmed to its length, into one ring of cells shared by all
// such rows, where the oldest row's room serves the rows to come. Either
// way streaming output allocates nothing once the scrollback is full.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "term/cell.h"

namespace term {

// One scrollback row as a value: at most as many cells as the screen had
// columns when it was pushed.
struct Row {
    std::vector<Cell> cells;
    bool wrapped = false;  // the row continues on the next row

    friend bool operator==(const Row&, const Row&) = default;
};

// A stored row's cells, which stay valid until the scrollback next changes,
// and how many cells of storage the row takes.
class RowCells : public std::span<const Cell> {
public:
    RowCells(std::span<const Cell> cells, std::size_t held) : std::span<const Cell>(cells), held_(held) {}
    std::size_t capacity() const { return held_; }

private:
    std::size_t held_;
};

struct RowView {
    RowCells cells;
    bool wrapped = false;
};

class Scrollback {
public:
    Scrollback() = default;
    Scrollback(Scrollback&&) noexcept = default;
    Scrollback& operator=(Scrollback&&) noexcept = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    RowView operator[](std::size_t i) const {
        const Entry& e = entries_[entry(i)];
        if (e.kind == Kind::own) return {RowCells({e.own.data(), e.len}, e.own.size()), e.wrapped};
        const Cell* cells = e.kind == Kind::ring ? ring_.get() + e.start : nullptr;
        return {RowCells({cells, e.len}, e.len), e.wrapped};
    }

    // Appends a copy of `cells` as the newest row.
    void push_back(std::span<const Cell> cells, bool wrapped) {
        Entry& e = new_entry();
        e.kind = Kind::none;
        e.len = static_cast<std::uint32_t>(cells.size());
        e.wrapped = wrapped;
        if (cells.empty()) return;
        // Marked as in the ring only once placed, so that a growing ring
        // does not take it for one of its rows.
        e.start = static_cast<std::uint32_t>(place(cells.size()));
        e.kind = Kind::ring;
        std::copy(cells.begin(), cells.end(), ring_.get() + e.start);
        end_ = e.start + cells.size();
        ++ring_rows_;
        prefetch_ring(cells.size());
    }
    void push_back(const Row& row) { push_back(row.cells, row.wrapped); }

    // Takes `storage`, whose first `len` cells are the row, as the newest
    // row without copying it. `storage` comes back holding as many cells as
    // it had, their content unknown, for the caller to reuse.
    void push_back_storage(std::vector<Cell>& storage, std::size_t len, bool wrapped) {
        Entry& e = new_entry();
        e.kind = Kind::own;
        e.len = static_cast<std::uint32_t>(len);
        e.wrapped = wrapped;
        const std::size_t width = storage.size();
        e.own.swap(storage);
        storage.clear();
        while (!spare_.empty() && spare_.back().size() != width) spare_.pop_back();
        if (spare_.empty()) {
            storage.resize(width);
            return;
        }
        storage.swap(spare_.back());
        spare_.pop_back();
    }

    // Drops the oldest row. Its storage is given back with the rows that
    // went before it, a block at a time: one pass over rows stored next to
    // each other instead of a look at far-off memory for each row.
    void pop_front() {
        if (++head_ == entries_.size()) head_ = 0;
        ++gone_;
        if (--size_ == 0) {
            release_gone();
            head_ = 0;
        } else if (gone_ >= drop_block) {
            release_gone();
        }
    }

    // Empties the scrollback and gives its storage back.
    void clear() { *this = Scrollback(); }

    friend bool operator==(const Scrollback& a, const Scrollback& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            RowView x = a[i];
            RowView y = b[i];
            if (x.wrapped != y.wrapped || !std::equal(x.cells.begin(), x.cells.end(), y.cells.begin(), y.cells.end())) {
                return false;
            }
        }
        return true;
    }

private:
    enum class Kind : std::uint8_t { none, ring, own };

    // Rows are at most Terminal::max_cols cells and the ring holds the
    // rows of one scrollback, so 32 bits address every cell.
    struct Entry {
        std::vector<Cell> own;  // the row's own storage (Kind::own)
        std::uint32_t start = 0;  // first cell in the ring (Kind::ring)
        std::uint32_t len = 0;
        bool wrapped = false;
        Kind kind = Kind::none;
    };

    struct FreeCells {
        void operator()(Cell* cells) const { std::free(cells); }
    };

    std::size_t entry(std::size_t i) const {
        std::size_t s = head_ + i;
        return s >= entries_.size() ? s - entries_.size() : s;
    }

    Entry& new_entry() {
        if (size_ + gone_ == entries_.size()) {
            release_gone();
            if (size_ == entries_.size()) grow_entries();
        }
        return entries_[entry(size_++)];
    }

    void grow_entries() {
        std::vector<Entry> bigger(entries_.empty() ? 64 : entries_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(entries_[entry(i)]);
        entries_ = std::move(bigger);
        head_ = 0;
    }

    // Gives back the storage of the dropped rows that still hold it, oldest
    // first: full rows' storage to the spares, short rows' room in the ring.
    void release_gone() {
        const std::size_t count = entries_.size();
        std::size_t at = (head_ + count - gone_) % (count == 0 ? 1 : count);
        for (; gone_ > 0; --gone_) {
            Entry& e = entries_[at];
            if (e.kind == Kind::own) {
                if (spare_.size() < max_spare) spare_.push_back(std::move(e.own));
                e.own = {};
            } else if (e.kind == Kind::ring) {
                drop_ring_row(e);
            }
            e.kind = Kind::none;
            if (++at == count) at = 0;
        }
    }

    // The ring's rows lie in order from first_ to end_, or, once the end of
    // the ring had no room, from first_ to wrap_at_ and then from 0 to end_.
    void drop_ring_row(const Entry& e) {
        if (--ring_rows_ == 0) {
            first_ = end_ = wrap_at_ = 0;
            wrapped_round_ = false;
            return;
        }
        first_ = e.start + e.len;
        if (wrapped_round_ && first_ == wrap_at_) {
            first_ = 0;
            wrapped_round_ = false;
        }
    }

    // Where a new row of `len` cells goes in the ring: after the newest row,
    // else at the start of the ring when the oldest row has left room
    // enough before it, else at the end of a grown ring.
    std::size_t place(std::size_t len) {
        if (ring_rows_ == 0) {
            first_ = end_ = wrap_at_ = 0;
            wrapped_round_ = false;
            if (ring_cells_ < len) grow_ring(len);
            return 0;
        }
        if (!wrapped_round_) {
            if (ring_cells_ - end_ >= len) return end_;
            if (len <= first_) {
                wrapped_round_ = true;
                wrap_at_ = end_;
                return 0;
            }
        } else if (first_ - end_ >= len) {
            return end_;
        }
        // Dropped rows may still hold the room needed.
        if (gone_ > 0) {
            release_gone();
            return place(len);
        }
        grow_ring(len);
        return end_;
    }

    // Copies the ring's rows in order to the start of a larger ring with
    // room for `len` more cells after them.
    void grow_ring(std::size_t len) {
        std::size_t used = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const Entry& e = entries_[entry(i)];
            if (e.kind == Kind::ring) used += e.len;
        }
        const std::size_t cells = std::max({min_ring_cells, ring_cells_ + ring_cells_ / 2, used + len});
        // Cells are plain bytes, so the ring needs no constructing: every
        // cell is written before it is read.
        std::unique_ptr<Cell[], FreeCells> bigger(static_cast<Cell*>(std::malloc(cells * sizeof(Cell))));
        if (!bigger) throw std::bad_alloc();
        std::size_t at = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            Entry& e = entries_[entry(i)];
            if (e.kind != Kind::ring) continue;
            std::copy_n(ring_.get() + e.start, e.len, bigger.get() + at);
            e.start = static_cast<std::uint32_t>(at);
            at += e.len;
        }
        ring_ = std::move(bigger);
        ring_cells_ = cells;
        first_ = 0;
        end_ = at;
        wrap_at_ = 0;
        wrapped_round_ = false;
    }

    // The next short row most likely goes right after this one, into cells
    // last written thousands of rows ago.
    void prefetch_ring(std::size_t len) const {
        prefetch(ring_.get() + end_, std::min(len, ring_cells_ - end_));
    }

    static void prefetch(const Cell* cells, std::size_t count) {
        const auto* bytes = reinterpret_cast<const char*>(cells);
        for (std::size_t at = 0; at < count * sizeof(Cell); at += 64) __builtin_prefetch(bytes + at, 1);
    }

    static constexpr std::size_t min_ring_cells = 1024;
    // Dropped rows give their storage back this many at a time.
    static constexpr std::size_t drop_block = 32;
    // Storage of rows that left, kept for the screen rows that come next:
    // room for a whole block of them and a few more.
    static constexpr std::size_t max_spare = drop_block + 16;

    std::vector<Entry> entries_;  // a ring of rows
    std::size_t head_ = 0;        // entry of the oldest row
    std::size_t size_ = 0;
    std::size_t gone_ = 0;  // dropped rows just before head_ whose storage is not given back yet
    std::vector<std::vector<Cell>> spare_;

    std::unique_ptr<Cell[], FreeCells> ring_;  // the ring of the short rows' cells
    std::size_t ring_cells_ = 0;
    std::size_t ring_rows_ = 0;
    std::size_t first_ = 0;    // first cell of the oldest row in the ring
    std::size_t end_ = 0;      // one past the newest row's cells
    std::size_t wrap_at_ = 0;  // end of the older rows once newer ones started again at 0
    bool wrapped_round_ = false;
};

}  // namespace term
