#include "term/scrollback.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "helpers.h"
#include "term/reflow.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace term {
namespace {

using test::fed;

std::vector<Cell> numbered_cells(std::size_t len, std::uint32_t seed) {
    std::vector<Cell> cells(len);
    for (std::size_t i = 0; i < len; ++i) cells[i].ch = U'a' + (seed + static_cast<std::uint32_t>(i)) % 26;
    return cells;
}

void expect_same_rows(const Scrollback& s, const std::deque<Row>& model, int step) {
    ASSERT_EQ(s.size(), model.size()) << "step " << step;
    for (std::size_t i = 0; i < model.size(); ++i) {
        RowView row = s[i];
        ASSERT_EQ(row.wrapped, model[i].wrapped) << "step " << step << " row " << i;
        ASSERT_TRUE(std::equal(row.cells.begin(), row.cells.end(), model[i].cells.begin(), model[i].cells.end()))
            << "step " << step << " row " << i;
    }
}

// Rows copied into the ring and rows handed over in their storage, of every
// length, pushed and dropped in a random order that wraps the ring round
// and makes it grow many times: every row reads back as it was pushed.
TEST(Scrollback, rows_read_back_as_pushed_through_ring_wraps_and_growth) {
    constexpr std::size_t width = 40;
    std::mt19937 random(7);
    Scrollback s;
    std::deque<Row> model;
    std::vector<Cell> storage(width);
    for (int step = 0; step < 20000; ++step) {
        const auto pick = random() % 10;
        if (pick < 3 && !model.empty()) {
            s.pop_front();
            model.pop_front();
        } else if (pick < 5) {
            // a full row in its own storage; the storage that comes back is reused
            const std::size_t len = width - random() % 4;
            std::vector<Cell> cells = numbered_cells(width, static_cast<std::uint32_t>(step));
            ASSERT_EQ(storage.size(), width);
            std::copy(cells.begin(), cells.end(), storage.begin());
            const bool wrapped = random() % 2 == 0;
            s.push_back_storage(storage, len, wrapped);
            model.push_back(Row{std::vector<Cell>(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(len)), wrapped});
        } else {
            const std::size_t len = random() % width;
            Row row{numbered_cells(len, static_cast<std::uint32_t>(step)), random() % 3 == 0};
            s.push_back(row.cells, row.wrapped);
            model.push_back(std::move(row));
        }
        if (step % 97 == 0) expect_same_rows(s, model, step);
        // Now and then the scrollback drains to a few rows, so that the ring
        // starts again from its beginning.
        if (step % 5000 == 4999) {
            while (model.size() > 2) {
                s.pop_front();
                model.pop_front();
            }
        }
    }
    expect_same_rows(s, model, -1);
    s.clear();
    EXPECT_TRUE(s.empty());
    s.push_back(numbered_cells(3, 0), false);
    EXPECT_EQ(s[0].cells.size(), 3u);
}

// Scrolling at a fixed size, as a full scrollback does (one row in, the
// oldest out), with full and short rows in turn or in runs: the rows that
// stay read back as pushed after every step, whatever the dropped rows'
// storage is doing, and the storage handed back is always a row's width.
TEST(Scrollback, a_full_scrollback_scrolling_keeps_its_rows_whatever_the_mix) {
    constexpr std::size_t width = 24;
    struct Case {
        const char* name;
        std::size_t kept;  // rows held while scrolling
        int full_every;    // every n-th row is handed over whole; 0: none
    };
    const Case cases[] = {{"all short", 50, 0}, {"all full", 50, 1}, {"alternating", 7, 2},
                          {"runs of full", 100, 3}, {"fewer than a block", 5, 1}, {"one row", 1, 2}};
    for (const Case& c : cases) {
        Scrollback s;
        std::deque<Row> model;
        std::vector<Cell> storage(width);
        for (int step = 0; step < 3000; ++step) {
            const bool full = c.full_every > 0 && step % c.full_every == 0;
            if (full) {
                const std::vector<Cell> cells = numbered_cells(width, static_cast<std::uint32_t>(step));
                ASSERT_EQ(storage.size(), width) << c.name << " step " << step;
                std::copy(cells.begin(), cells.end(), storage.begin());
                s.push_back_storage(storage, width, false);
                model.push_back(Row{cells, false});
            } else {
                Row row{numbered_cells(static_cast<std::size_t>(step) % width, static_cast<std::uint32_t>(step)), true};
                s.push_back(row.cells, row.wrapped);
                model.push_back(std::move(row));
            }
            if (model.size() > c.kept) {
                s.pop_front();
                model.pop_front();
            }
            expect_same_rows(s, model, step);
            if (HasFatalFailure()) return ADD_FAILURE() << c.name;
        }
    }
}

// Line i of the stream: its number, padded with letters to a length that
// cycles through short, full-width and soft-wrapping lines.
std::string stream_line(std::size_t i, int cols) {
    std::string line = std::to_string(i) + ':';
    const std::size_t lengths[] = {1, 5, static_cast<std::size_t>(cols), static_cast<std::size_t>(cols) + 3, 0, 12};
    const std::size_t want = lengths[i % 6];
    while (line.size() < want) line += static_cast<char>('a' + line.size() % 26);
    return line;
}

// The text of absolute rows joined into logical lines.
std::vector<std::string> logical_lines(const Terminal& t) {
    std::vector<std::string> lines(1);
    for (std::size_t r = 0; r < t.total_rows(); ++r) {
        for (const Cell& c : row_cells(t, r)) {
            if (c.ch != continuation) core::append_cell_text(c.ch, lines.back());
        }
        if (!row_is_wrapped(t, r)) {
            while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
            lines.emplace_back();
        }
    }
    return lines;
}

// Far more lines than the scrollback holds, of mixed lengths: the newest
// rows stay, in order, each with its text, and a reflow after all those
// scrolls joins and breaks them as lines.
TEST(Scrollback, limit_keeps_the_newest_lines_in_order_and_reflow_after_many_scrolls) {
    constexpr int cols = 20;
    Terminal t = new_terminal(cols, 5);
    const std::size_t count = Terminal::max_scrollback + 2500;
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += stream_line(i, cols) + "\r\n";
    vt_parse(t, bytes);
    ASSERT_EQ(t.scrollback.size(), Terminal::max_scrollback);

    auto check_tail = [&](const char* when) {
        std::vector<std::string> lines = logical_lines(t);
        // the newest thousand lines, above the cursor's empty line
        ASSERT_GT(lines.size(), 1000u) << when;
        std::size_t last = count - 1;
        std::size_t at = lines.size() - 1;
        while (at > 0 && lines[at].empty()) --at;
        for (std::size_t k = 0; k < 1000; ++k, --at) {
            const std::size_t i = last - k;
            ASSERT_EQ(lines[at], stream_line(i, cols)) << when << ", line " << i;
        }
    };
    check_tail("after scrolling");
    grid_resize(t, 13, 5);
    check_tail("after narrowing");
    grid_resize(t, 47, 7);
    check_tail("after widening");
}

TEST(Scrollback, full_rows_handed_over_leave_rows_erased_to_the_pen_background) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t full_row;  // the scrollback row that holds the x's
        int first_blank;       // screen rows first_blank..last_blank came in blank
        int last_blank;
    };
    const Case cases[] = {
        {"whole screen", "\x1b[44m" + std::string(3 * 6, 'x') + "\r\n\r\n", 0, 1, 2},
        {"region from the top", "\x1b[1;2r\x1b[44m\x1b[2;1H" + std::string(2 * 6, 'x') + "\r\n", 1, 1, 1},
    };
    for (const Case& c : cases) {
        Terminal t = fed(6, 3, c.bytes);
        ASSERT_GT(t.scrollback.size(), c.full_row) << c.name;
        EXPECT_EQ(test::scrollback_text(t, c.full_row), "xxxxxx") << c.name;
        for (int y = c.first_blank; y <= c.last_blank; ++y) {
            for (int x = 0; x < 6; ++x) {
                const Cell& cell = t.screen.at(y, x);
                EXPECT_EQ(cell.ch, U' ') << c.name << " row " << y << " col " << x;
                EXPECT_EQ(cell.bg, Colour::palette(4)) << c.name << " row " << y << " col " << x;
            }
            EXPECT_FALSE(t.screen.wrapped(y)) << c.name << " row " << y;
        }
    }
    // Default blanks after full rows went: the rows read as empty again.
    Terminal t = fed(4, 2, "abcd\r\nefgh\r\n\r\n");
    EXPECT_EQ(test::screen_lines(t), "|");
    EXPECT_EQ(test::scrollback_text(t, 0), "abcd");
    EXPECT_EQ(test::scrollback_text(t, 1), "efgh");
    EXPECT_EQ(t.scrollback[0].cells.size(), 4u);
}

}  // namespace
}  // namespace term
