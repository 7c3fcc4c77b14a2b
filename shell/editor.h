#pragma once
// The interactive line editor: one input line on one console row, scrolled
// sideways to keep the cursor visible, painted in colour, with history
// search by what was typed and Tab completion.

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/console.h"
#include "shell/paint.h"

namespace shell {

// Where the editor writes: text collects in `pending` until flush().
struct EditorOutput {
    std::string pending;
    std::function<std::expected<void, plat::SysError>(std::string_view)> sink;  // standard output when empty
    std::expected<void, plat::SysError> flush();
};

struct LineEditor {
    std::string saved_prefix;
    std::string line;
    CommandCache commands;
    plat::Console& console;
    const std::deque<std::string>& history;
    std::size_t history_index = 0;
    std::size_t cursor = 0;  // byte offset on a character boundary
    std::optional<char16_t> pending_high;
    bool pane_mode = false;
};

struct LineOutcome {
    enum class Kind { Line, Interrupted, EndOfInput } kind = Kind::Line;
    std::string text;
};

using EditResult = std::expected<void, plat::SysError>;

std::string_view prompt_text(bool pane_mode);
EditResult write_pane_marks(LineEditor& editor, EditorOutput& out);
void paint_range(LineEditor& editor, EditorOutput& out, std::size_t from, std::size_t to);
EditResult redraw_line(LineEditor& editor, EditorOutput& out);

// Applies one key-down record (not the characters read_line handles itself:
// Ctrl+C, end of input, Tab, Enter, Ctrl+L) once.
void apply_key(LineEditor& editor, const plat::KeyEvent& key);

std::expected<LineOutcome, plat::SysError> read_line(LineEditor& editor, EditorOutput& out);

// Tab: completes the word that ends at the cursor, or lists the choices.
EditResult complete_at_cursor(LineEditor& editor, EditorOutput& out);

}  // namespace shell
