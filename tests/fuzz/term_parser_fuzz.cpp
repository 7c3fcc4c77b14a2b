// Random output bytes and random resizes into a terminal. The grid must stay
// consistent (cursor, region and scrollback in bounds), the text queries must
// not fail, and feeding the same bytes whole or one byte at a time must give
// the same screen.
//
// Input: byte 0xFF followed by two bytes resizes to (1 + a % 120) columns and
// (1 + b % 40) rows; every other byte is output.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "term/mouse.h"
#include "term/prompt.h"
#include "term/reflow.h"
#include "term/selection.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace {

constexpr std::uint8_t resize_byte = 0xFF;

void check(bool ok) {
    if (!ok) std::abort();
}

void check_bounds(const term::Terminal& t) {
    check(t.cols >= 1 && t.rows >= 1);
    check(t.screen.cols() == t.cols && t.screen.rows() == t.rows);
    check(t.x >= 0 && t.x < t.cols && t.y >= 0 && t.y < t.rows);
    check(t.top >= 0 && t.top <= t.bottom && t.bottom < t.rows);
    check(t.scrollback.size() <= term::Terminal::max_scrollback);
    check(t.view_offset <= t.scrollback.size());
    check(t.parser.string.size() <= term::ParserState::max_clipboard_string_bytes);
    if (t.saved_main) check(t.saved_main->screen.cols() == t.cols && t.saved_main->screen.rows() == t.rows);
}

void resize(term::Terminal& t, int cols, int rows) {
    term::grid_resize(t, cols, rows);
    // Both terminals must treat a later scrollback clear alike, however long
    // the run takes.
    t.last_resize = term::Clock::now() - std::chrono::hours(1);
}

void query(const term::Terminal& t) {
    const std::size_t last = t.total_rows() - 1;
    (void)term::selection_text(t, 0, 0, last, t.cols);
    (void)term::word_at(t, last, t.x);
    (void)term::find_text(t, "a");
    (void)term::link_at(t, last, 0);
    (void)term::input_line_text(t);
    (void)term::at_prompt_line(t);
    (void)term::mouse_report(t, term::mouse_event::make(term::mouse_event::press, 0), t.x, t.y, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    term::Terminal whole = term::new_terminal(20, 8);
    term::Terminal bytewise = term::new_terminal(20, 8);
    std::size_t i = 0;
    while (i < size) {
        if (data[i] == resize_byte) {
            if (i + 2 >= size) break;
            int cols = 1 + data[i + 1] % 120;
            int rows = 1 + data[i + 2] % 40;
            resize(whole, cols, rows);
            resize(bytewise, cols, rows);
            i += 3;
            continue;
        }
        std::size_t end = i;
        while (end < size && data[end] != resize_byte) ++end;
        std::string_view chunk(reinterpret_cast<const char*>(data + i), end - i);
        term::vt_parse(whole, chunk);
        for (char c : chunk) term::vt_parse(bytewise, std::string_view(&c, 1));
        i = end;
        check_bounds(whole);
        check_bounds(bytewise);
    }
    check(whole.x == bytewise.x && whole.y == bytewise.y && whole.wrap_pending == bytewise.wrap_pending);
    check(whole.scrollback == bytewise.scrollback);
    for (int y = 0; y < whole.rows; ++y) {
        check(whole.screen.wrapped(y) == bytewise.screen.wrapped(y));
        for (int x = 0; x < whole.cols; ++x) check(whole.screen.at(y, x) == bytewise.screen.at(y, x));
    }
    check(whole.reply == bytewise.reply);
    query(whole);
    term::clear_keep_prompt(whole);
    check_bounds(whole);
    return 0;
}
