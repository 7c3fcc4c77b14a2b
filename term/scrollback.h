#pragma once
// The rows that scrolled off the top of the main screen, oldest first. A
// ring of rows: when the scrollback is full, the oldest row's slot (and its
// cell storage) becomes the newest row, so streaming output moves no rows
// and allocates nothing.

#include <cstddef>
#include <utility>
#include <vector>

#include "term/cell.h"

namespace term {

// One scrollback row: at most as many cells as the screen had columns when
// it was pushed.
struct Row {
    std::vector<Cell> cells;
    bool wrapped = false;  // the row continues on the next row

    friend bool operator==(const Row&, const Row&) = default;
};

class Scrollback {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Row& operator[](std::size_t i) { return slots_[slot(i)]; }
    const Row& operator[](std::size_t i) const { return slots_[slot(i)]; }
    Row& front() { return slots_[head_]; }
    Row& back() { return slots_[slot(size_ - 1)]; }

    void push_back(Row row) {
        if (size_ == slots_.size()) grow();
        slots_[slot(size_)] = std::move(row);
        ++size_;
    }

    // Drops the oldest row and its storage.
    void pop_front() {
        slots_[head_] = Row{};
        advance_head();
        --size_;
    }

    // Makes the oldest row the newest one, contents and storage as they
    // were, for the caller to overwrite. The scrollback must not be empty.
    Row& recycle_oldest() {
        if (size_ == slots_.size()) {
            Row& row = slots_[head_];
            advance_head();
            return row;
        }
        Row& newest = slots_[slot(size_)];
        newest = std::move(slots_[head_]);
        slots_[head_] = Row{};
        advance_head();
        return newest;
    }

    void clear() {
        slots_.clear();
        head_ = 0;
        size_ = 0;
    }

    friend bool operator==(const Scrollback& a, const Scrollback& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    std::size_t slot(std::size_t i) const {
        std::size_t s = head_ + i;
        return s >= slots_.size() ? s - slots_.size() : s;
    }

    void advance_head() {
        if (++head_ == slots_.size()) head_ = 0;
    }

    void grow() {
        std::vector<Row> bigger(slots_.empty() ? 64 : slots_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(slots_[slot(i)]);
        slots_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<Row> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace term
