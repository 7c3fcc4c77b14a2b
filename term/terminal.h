#pragma once
// The emulator state of one terminal pane: the screen, the scrollback, the
// cursor, modes, pen and the outputs the pane's owner collects after each
// chunk of output. Rows are addressed as absolute rows, scrollback first:
// absolute row r is scrollback row r while r < scrollback.size(), else screen
// row r - scrollback.size().
//
// The primitive grid operations here are what printing, the control
// sequences and the shell-integration commands are built on.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "term/cell.h"
#include "term/parser.h"
#include "term/screen.h"
#include "term/scrollback.h"

namespace term {

using Clock = std::chrono::steady_clock;

struct Pen {
    Colour fg = Colour::default_fg();
    Colour bg = Colour::default_bg();
    std::uint8_t flags = 0;
    bool reverse = false;
    bool dim = false;
    std::uint16_t link = 0;
};

struct SavedCursor {
    int x = 0;
    int y = 0;
    Colour fg = Colour::default_fg();
    Colour bg = Colour::default_bg();
    std::uint8_t flags = 0;
    bool reverse = false;
    bool dim = false;
    bool origin = false;
};

// Where the shell's prompt, and so the user's input line, begins.
struct PromptMark {
    static constexpr std::uint8_t plain = 0;
    static constexpr std::uint8_t own_shell = 1;  // follows the cursor row until the line is ended
    static constexpr std::uint8_t pinned = 2;     // follows the start of the cursor's logical line

    bool valid = false;
    std::size_t row = 0;  // absolute
    int col = 0;
    std::uint8_t kind = plain;
    int pinned_col = 0;
};

namespace mouse_tracking {
inline constexpr std::uint8_t off = 0;
inline constexpr std::uint8_t clicks = 1;
inline constexpr std::uint8_t drags = 2;
inline constexpr std::uint8_t motion = 3;
}  // namespace mouse_tracking

namespace cursor_shape {
inline constexpr std::uint8_t block = 0;
inline constexpr std::uint8_t underline = 1;
inline constexpr std::uint8_t bar = 2;
}  // namespace cursor_shape

struct Modes {
    bool cursor_visible = true;
    bool app_cursor_keys = false;
    bool synchronized_output = false;
    bool bracketed_paste = false;
    bool sgr_mouse = false;
    bool focus_reports = false;
    bool alternate_scroll = true;
    bool auto_wrap = true;
    bool origin = false;
    bool insert = false;
    std::uint8_t mouse_tracking = mouse_tracking::off;
    std::uint8_t cursor_shape = cursor_shape::block;
};

// The main screen while the alternate screen is shown, with the cursor
// position at the moment of entry.
struct SavedMain {
    Screen screen;
    int x = 0;
    int y = 0;
};

// The last character printed: combining marks and joiners that follow it
// join its cell while nothing has moved since.
struct LastPrint {
    std::size_t index = 0;  // y * cols + x of the cell written
    std::uint32_t code = 0;
    int y = 0;
    int x = 0;
    bool wrap_pending = false;
};

// The two character sets a program can switch between: G0 (shifted in by
// SI, the start-up state) and G1 (shifted in by SO), each plain ASCII or the
// line-drawing set that ESC ( 0 and ESC ) 0 designate.
struct Charsets {
    std::array<bool, 2> line_drawing{};
    std::uint8_t shifted = 0;  // 0 G0, 1 G1
    bool drawing() const { return line_drawing[shifted]; }
};

struct Terminal {
    static constexpr std::size_t max_scrollback = 10000;
    // Pane sizes beyond any screen; they keep a hostile resize from
    // allocating without bound.
    static constexpr int max_cols = 4096;
    static constexpr int max_rows = 4096;

    int cols = 1;
    int rows = 1;
    Screen screen;
    Scrollback scrollback;  // oldest first
    std::size_t view_offset = 0;  // rows scrolled back from the live screen

    int x = 0;
    int y = 0;
    bool wrap_pending = false;
    int top = 0;  // scroll region, inclusive screen rows
    int bottom = 0;

    Modes modes;
    Pen pen;
    Charsets charsets;
    std::array<SavedCursor, 2> saved{};  // 0 main screen, 1 alternate screen
    std::optional<SavedMain> saved_main;

    ParserState parser;
    std::optional<LastPrint> last_print;
    std::optional<std::uint32_t> repeat_char;

    std::vector<std::string> links;  // id i names links[i - 1]
    std::unordered_map<std::string, std::uint16_t> link_ids;
    std::size_t link_bytes = 0;  // total length of the URIs in `links`

    // Outputs the owner takes after each chunk of output.
    std::string reply;  // bytes for the pane's input
    bool bell = false;
    std::optional<std::string> clipboard_text;
    std::optional<std::string> folder;
    PromptMark mark;
    // The system's own shell marks its prompts here: the mark is then absent
    // exactly while a command runs.
    bool own_shell_marks = false;

    std::optional<Clock::time_point> sync_started;
    std::optional<Clock::time_point> last_resize;

    bool alt_screen() const { return saved_main.has_value(); }
    std::size_t total_rows() const { return scrollback.size() + static_cast<std::size_t>(rows); }
};

// Sizes below 1 become 1, sizes above the maxima the maxima.
Terminal new_terminal(int cols, int rows);

// Screen cells start (inclusive) to end (exclusive), counted row by row,
// become blanks with the pen's background.
void erase_cells(Terminal& t, std::size_t start, std::size_t end);
// Repairs double-width pairs broken at the boundary just before column
// `col` (which may equal cols) of screen row `row`.
void repair_wide(Terminal& t, int row, int col);
void scroll_up(Terminal& t, int top, int bottom, int count, bool to_scrollback);
void scroll_down(Terminal& t, int top, int bottom, int count);
void set_alt_screen(Terminal& t, bool on);
void save_cursor(Terminal& t);
void restore_cursor(Terminal& t);

// A cell holding the left half of a double-width character.
bool is_wide(const Cell& cell);

// The cells and soft-wrap flag of an absolute row (scrollback or screen).
std::span<const Cell> row_cells(const Terminal& t, std::size_t row);
bool row_is_wrapped(const Terminal& t, std::size_t row);
// First and last absolute rows of the logical line (rows joined by soft
// wraps) around `row`.
std::size_t logical_line_start(const Terminal& t, std::size_t row);
std::size_t logical_line_end(const Terminal& t, std::size_t row);

// Drops the oldest scrollback rows above the limit, moving the prompt mark
// with the text it points at.
void trim_scrollback(Terminal& t);

}  // namespace term
