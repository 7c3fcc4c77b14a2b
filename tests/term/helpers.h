#pragma once
// Small helpers for the terminal tests: feed bytes, read rows back as text.

#include <string>
#include <string_view>

#include "core/cluster.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace term::test {

inline Terminal fed(int cols, int rows, std::string_view bytes) {
    Terminal t = new_terminal(cols, rows);
    vt_parse(t, bytes);
    return t;
}

// A screen row as text, continuation cells skipped, trailing spaces kept.
inline std::string screen_row(const Terminal& t, int y) {
    std::string out;
    for (int x = 0; x < t.cols; ++x) {
        std::uint32_t ch = t.screen.at(y, x).ch;
        if (ch != continuation) core::append_cell_text(ch, out);
    }
    return out;
}

// A screen row without trailing spaces.
inline std::string screen_text(const Terminal& t, int y) {
    std::string s = screen_row(t, y);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::string scrollback_text(const Terminal& t, std::size_t i) {
    std::string out;
    for (const Cell& c : t.scrollback[i].cells) {
        if (c.ch != continuation) core::append_cell_text(c.ch, out);
    }
    return out;
}

// Every screen row without trailing spaces, joined by '|'.
inline std::string screen_lines(const Terminal& t) {
    std::string out;
    for (int y = 0; y < t.rows; ++y) {
        if (y > 0) out += '|';
        out += screen_text(t, y);
    }
    return out;
}

}  // namespace term::test
