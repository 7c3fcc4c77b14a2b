#pragma once
// Reading text back out of a terminal: the text of a mouse selection, the
// word under the pointer, the matches of the find bar, the hyperlink under
// the pointer and the raw characters of a row. Positions are absolute rows
// (scrollback first) and cell columns.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "term/cell.h"
#include "term/terminal.h"

namespace term {

// A selection between two cells, either end first; absolute rows
// (scrollback first, then the screen).
struct CellSelection {
    std::size_t start_row = 0;
    int start_col = 0;
    std::size_t end_row = 0;
    int end_col = 0;
};

// The text between two cells, both included, in either order. Rows broken
// by automatic wrapping are joined; so are rows that the program broke
// itself in the middle of a long word (a path, an address) and continued
// indented on the next row.
std::string selection_text(const Terminal& t, std::size_t start_row, int start_col, std::size_t end_row, int end_col);

// The characters of a run of cells, continuation cells skipped and cluster
// codes taken as the characters they are.
std::string row_text(std::span<const Cell> cells);

// The run of non-whitespace characters at the cell, across soft wraps.
std::optional<std::string> word_at(const Terminal& t, std::size_t row, int col);

struct TextMatch {
    std::size_t row = 0;
    int first_col = 0;
    int last_col = 0;

    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// Case-insensitive matches of `needle` (UTF-8), row by row, not overlapping.
std::vector<TextMatch> find_text(const Terminal& t, std::string_view needle);

std::optional<std::string> link_at(const Terminal& t, std::size_t row, int col);

// The first character of the lower-case mapping of `c` (for the scripts
// with case: Latin, Greek, Cyrillic, Armenian, Georgian and full-width
// Latin); other characters map to themselves.
std::uint32_t to_lower(std::uint32_t c);

}  // namespace term
