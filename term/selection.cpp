/*
 * Reads text, words, links and search hits back out of a terminal's rows of cells. Callers name
 * places by row and column, while the text is built from characters, so each function skips
 * continuation cells and those that report columns or start from one translate between the two.
 * Copying a selection and picking a word both cross row ends: a selection follows the wrap flag
 * and also guesses at words the program broke itself, a word follows only the logical line. A
 * search stays within one row. Nothing is kept between calls and the terminal is only read.
 */
#include "term/selection.h"

#include <algorithm>

#include "core/cluster.h"
#include "core/text.h"
#include "core/utf8.h"

namespace term {

namespace {

// An index into the result is a character position, not a column: it falls behind the column by
// one for each continuation cell before it.
std::u32string row_chars(std::span<const Cell> cells) {
    std::u32string out;
    out.reserve(cells.size());
    for (const Cell& c : cells) {
        if (c.ch != continuation) out.push_back(c.ch);
    }
    return out;
}

void trim_trailing_white_space(std::u32string& s) {
    while (!s.empty() && core::is_white_space(s.back())) s.pop_back();
}

// Counts cells, so a double-width character adds two. Only default blanks are cut; any other blank
// at the end still counts as content.
std::size_t trimmed_length(std::span<const Cell> cells) {
    std::size_t len = cells.size();
    while (len > 0 && is_default_blank(cells[len - 1])) --len;
    return len;
}

// Whether a row that was not soft-wrapped reads on in the next row: the
// program broke a word at the right edge and went on after an indent.
bool program_broke_word(const Terminal& t, std::size_t row) {
    // The second test also keeps the look at row + 1 below within the rows.
    if (row_is_wrapped(t, row) || row + 1 >= t.total_rows()) return false;
    std::span<const Cell> cells = row_cells(t, row);
    const std::size_t n = trimmed_length(cells);
    std::u32string a = row_chars(cells);
    trim_trailing_white_space(a);
    const std::u32string b = row_chars(row_cells(t, row + 1));
    // True for an empty row as well, so a blank row never continues a word.
    if (std::all_of(b.begin(), b.end(), [](char32_t c) { return core::is_white_space(c); })) return false;
    std::size_t indent = 0;
    while (indent < b.size() && b[indent] == U' ') ++indent;
    std::size_t last_space = a.rfind(U' ');
    std::size_t last_word = last_space == std::u32string::npos ? a.size() : a.size() - last_space - 1;
    std::size_t word_start = 0;
    while (word_start < b.size() && core::is_white_space(b[word_start])) ++word_start;
    std::size_t word_end = b.find(U' ', word_start);
    std::size_t first_word = (word_end == std::u32string::npos ? b.size() : word_end) - word_start;
    // The row must reach to within two columns of the edge, the next must be indented, and the two
    // word pieces together must be too long for the room between indent and row end. With 80
    // columns, n = 80 and indent = 2 the room is 78: pieces of 50 and 40 characters count as one
    // broken word, pieces of 10 and 12 as two words. Testing indent < n first keeps the unsigned
    // subtraction from wrapping round.
    return n + 2 >= static_cast<std::size_t>(t.cols) && indent >= 1 && indent < n && last_word >= 1 &&
           n - indent < last_word + first_word;
}

void strip_leading_white_space(std::string& s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        core::DecodedChar c = core::decode_utf8(s, pos);
        if (!core::is_white_space(c.code)) break;
        pos += c.length;
    }
    s.erase(0, pos);
}

void strip_trailing_white_space(std::string& s) {
    while (!s.empty()) {
        // Steps back from the last byte to the start of its character, since white space may take
        // several bytes in UTF-8.
        std::size_t pos = s.size() - 1;
        while (pos > 0 && !core::is_char_boundary(s, pos)) --pos;
        if (!core::is_white_space(core::decode_utf8(s, pos).code)) break;
        s.erase(pos);
    }
}

}  // namespace

std::string row_text(std::span<const Cell> cells) {
    std::string out;
    out.reserve(cells.size());
    for (const Cell& c : cells) {
        if (c.ch != continuation) core::append_utf8(out, c.ch);
    }
    return out;
}

// Both ends are inclusive and may come in either order. A double-width character belongs to the
// column of its left half: a selection starting on the right half leaves it out, one ending on the
// left half takes it whole.
std::string selection_text(const Terminal& t, std::size_t start_row, int start_col, std::size_t end_row, int end_col) {
    if (end_row < start_row || (end_row == start_row && end_col < start_col)) {
        std::swap(start_row, end_row);
        std::swap(start_col, end_col);
    }
    const std::size_t last = t.total_rows() - 1;
    start_row = std::min(start_row, last);
    end_row = std::min(end_row, last);
    std::string out;
    bool joined_above = false;
    for (std::size_t r = start_row; r <= end_row; ++r) {
        std::span<const Cell> cells = row_cells(t, r);
        std::string text;
        for (std::size_t x = 0; x < cells.size(); ++x) {
            auto col = static_cast<long>(x);
            if (r == start_row && col < start_col) continue;
            if (r == end_row && col > end_col) break;
            if (cells[x].ch != continuation) core::append_cell_text(cells[x].ch, text);
        }
        // The indent of a continued row is the program's layout, not part of the broken word.
        if (joined_above) strip_leading_white_space(text);
        joined_above = false;
        if (r == end_row) {
            strip_trailing_white_space(text);
            out += text;
        } else if (row_is_wrapped(t, r)) {
            // Spaces at the end of a soft-wrapped row are kept, as they may separate words of the
            // one line.
            out += text;
        } else if (program_broke_word(t, r)) {
            // The test looks at the whole rows, even where only part of them is selected.
            out += text;
            joined_above = true;
        } else {
            strip_trailing_white_space(text);
            out += text;
            out += '\n';
        }
    }
    return out;
}

std::optional<std::string> word_at(const Terminal& t, std::size_t row, int col) {
    if (row >= t.total_rows() || col < 0) return std::nullopt;
    std::span<const Cell> here = row_cells(t, row);
    if (static_cast<std::size_t>(col) >= here.size()) return std::nullopt;
    const std::size_t first = logical_line_start(t, row);
    const std::size_t end = logical_line_end(t, row);
    std::u32string chars;
    // An index into chars, which can run ahead of the columns too, because one cell's text may
    // decode to several characters. With "ab" and then a double-width character in columns 2 and
    // 3, both columns give index 2.
    std::size_t chosen = 0;
    for (std::size_t r = first; r <= end; ++r) {
        std::span<const Cell> cells = row_cells(t, r);
        for (std::size_t x = 0; x < cells.size(); ++x) {
            if (r == row && x == static_cast<std::size_t>(col)) {
                // On the right half of a double-width character: that character.
                chosen = cells[x].ch == continuation && !chars.empty() ? chars.size() - 1 : chars.size();
            }
            if (cells[x].ch == continuation) continue;
            std::string text;
            core::append_cell_text(cells[x].ch, text);
            for (std::size_t pos = 0; pos < text.size();) {
                core::DecodedChar c = core::decode_utf8(text, pos);
                chars.push_back(c.code);
                pos += c.length;
            }
        }
    }
    if (chosen >= chars.size() || core::is_white_space(chars[chosen])) return std::nullopt;
    std::size_t from = chosen;
    while (from > 0 && !core::is_white_space(chars[from - 1])) --from;
    std::size_t to = chosen;
    while (to < chars.size() && !core::is_white_space(chars[to])) ++to;
    std::string out;
    for (std::size_t i = from; i < to; ++i) core::append_utf8(out, chars[i]);
    return out;
}

// Ignores case as far as to_lower does. Matches don't overlap: "aa" in "aaaa" is found at columns
// 0-1 and 2-3.
std::vector<TextMatch> find_text(const Terminal& t, std::string_view needle) {
    std::u32string pattern;
    for (std::size_t pos = 0; pos < needle.size();) {
        core::DecodedChar c = core::decode_utf8(needle, pos);
        pattern.push_back(to_lower(c.code));
        pos += c.length;
    }
    std::vector<TextMatch> matches;
    // An empty pattern would match at every position without moving i on, so the loop below would
    // not end.
    if (pattern.empty()) return matches;
    std::u32string chars;
    // The column each entry of chars came from; a match ending in a double-width character reports
    // that character's left half as its last column.
    std::vector<int> columns;
    for (std::size_t r = 0; r < t.total_rows(); ++r) {
        std::span<const Cell> cells = row_cells(t, r);
        chars.clear();
        columns.clear();
        for (std::size_t x = 0; x < cells.size(); ++x) {
            if (cells[x].ch == continuation) continue;
            chars.push_back(to_lower(cells[x].ch));
            columns.push_back(static_cast<int>(x));
        }
        for (std::size_t i = 0; i + pattern.size() <= chars.size();) {
            if (chars.compare(i, pattern.size(), pattern) == 0) {
                matches.push_back(TextMatch{r, columns[i], columns[i + pattern.size() - 1]});
                i += pattern.size();
            } else {
                ++i;
            }
        }
    }
    return matches;
}

std::optional<std::string> link_at(const Terminal& t, std::size_t row, int col) {
    if (row >= t.total_rows() || col < 0) return std::nullopt;
    std::span<const Cell> cells = row_cells(t, row);
    if (static_cast<std::size_t>(col) >= cells.size()) return std::nullopt;
    std::uint16_t id = cells[static_cast<std::size_t>(col)].link;
    // Link ids count from 1, with 0 for no link: id 1 is links[0].
    if (id == 0 || id > t.links.size()) return std::nullopt;
    return t.links[id - 1];
}

// Maps one code point to exactly one, so a lowered row keeps its character count and the columns
// still line up. Whatever no range covers comes back unchanged.
std::uint32_t to_lower(std::uint32_t c) {
    // For blocks where capital and small letters alternate; even_upper says which parity the
    // capitals have. With true, 0x100 becomes 0x101 and 0x101 stays; with false, 0x139 becomes
    // 0x13A. Nothing is returned only outside the range, so a small letter inside it ends the
    // search too.
    auto pair = [c](std::uint32_t first, std::uint32_t last, bool even_upper) -> std::optional<std::uint32_t> {
        if (c < first || c > last) return std::nullopt;
        bool upper = ((c & 1) == 0) == even_upper;
        return upper ? c + 1 : c;
    };
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if (auto v = pair(0x100, 0x12F, true)) return *v;
    if (auto v = pair(0x132, 0x137, true)) return *v;
    if (auto v = pair(0x139, 0x148, false)) return *v;
    if (auto v = pair(0x14A, 0x177, true)) return *v;
    if (auto v = pair(0x179, 0x17E, false)) return *v;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (auto v = pair(0x460, 0x481, true)) return *v;
    if (auto v = pair(0x48A, 0x4BF, true)) return *v;
    if (auto v = pair(0x4D0, 0x52F, true)) return *v;
    if (c >= 0x531 && c <= 0x556) return c + 48;
    if (c >= 0x10A0 && c <= 0x10C5) return c + 7264;
    if (auto v = pair(0x1E00, 0x1E95, true)) return *v;
    if (auto v = pair(0x1EA0, 0x1EFF, true)) return *v;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

}  // namespace term
