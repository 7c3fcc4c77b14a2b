/*
 * Lets the user edit one command line from console key events. `read_line` runs the loop: it
 * handles the keys that end the line, complete it or clear the screen, passes the rest to
 * `apply_key`, which changes only the `LineEditor`, and then has `redraw_line` paint the result.
 * Output gathers in `EditorOutput::pending` and leaves on a flush, so a redraw goes out in one
 * piece. The cursor is a byte offset into UTF-8 text that must stay on a character boundary, and a
 * `history_index` equal to the history's size means the user's own line.
 */
#include "shell/editor.h"

#include "core/width.h"
#include "plat/launch.h"
#include "shell/exec.h"
#include "shell/text.h"

namespace shell {
namespace {

// OSC 133 marks, by which a terminal tells prompts from output: A starts a prompt, C the output of
// a command.
constexpr std::string_view prompt_start_mark = "\x1b]133;A;tessaloo\x07";
constexpr std::string_view command_start_mark = "\x1b]133;C;tessaloo\x07";
constexpr std::string_view clear_screen = "\x1b[2J\x1b[3J\x1b[H";

// Must equal the columns that `prompt_text` takes: three spaces, or the ten characters of
// "tessaloo> ".
std::size_t prompt_width(bool pane_mode) { return pane_mode ? 3 : 10; }

std::size_t width_at(std::string_view text, std::size_t at) { return core::char_width(decode_at(text, at).ch); }

// Two ideas of a word: with the cursor after `cd src/app`, Ctrl+Backspace uses this one and
// deletes "app", while Ctrl+W uses the next and deletes "src/app".
bool is_word_char_punct(char32_t ch) { return ch == '_' || is_alphanumeric(ch); }
bool is_word_char_space(char32_t ch) { return !is_white_space(ch); }

// Skips back over what lies between words, then over the word itself. In "git add  " with the
// cursor at 9 it returns 4, and it returns 0 if no word comes before.
std::size_t previous_word_start(std::string_view line, std::size_t cursor, bool (*word_char)(char32_t)) {
    std::size_t at = cursor;
    while (at > 0) {
        std::size_t before = previous_boundary(line, at);
        if (word_char(decode_at(line, before).ch)) break;
        at = before;
    }
    while (at > 0) {
        std::size_t before = previous_boundary(line, at);
        if (!word_char(decode_at(line, before).ch)) break;
        at = before;
    }
    return at;
}

std::size_t next_word_end(std::string_view line, std::size_t cursor, bool (*word_char)(char32_t)) {
    std::size_t at = cursor;
    while (at < line.size() && !word_char(decode_at(line, at).ch)) at += decode_at(line, at).length;
    while (at < line.size() && word_char(decode_at(line, at).ch)) at += decode_at(line, at).length;
    return at;
}

// Copies the entry, so editing the recalled line leaves the history unchanged.
void take_history(LineEditor& editor, std::size_t index) {
    editor.history_index = index;
    editor.line = editor.history[index];
    editor.cursor = editor.line.size();
}

void history_back(LineEditor& editor) {
    // Saved only when leaving the user's own line, so that further presses keep searching for what
    // was typed and not for the entry now shown.
    if (editor.history_index == editor.history.size()) editor.saved_prefix = editor.line;
    for (std::size_t i = editor.history_index; i-- > 0;) {
        const std::string& entry = editor.history[i];
        // An entry equal to the line is skipped, so each press that finds something changes the
        // text. With history "git a", "ls", "git b" and "git" typed, Up shows "git b", then "git
        // a", and after that nothing changes.
        if (entry.starts_with(editor.saved_prefix) && entry != editor.line) {
            take_history(editor, i);
            return;
        }
    }
}

void history_forward(LineEditor& editor) {
    if (editor.history_index == editor.history.size()) return;
    for (std::size_t i = editor.history_index + 1; i < editor.history.size(); ++i) {
        const std::string& entry = editor.history[i];
        if (entry.starts_with(editor.saved_prefix) && entry != editor.line) {
            take_history(editor, i);
            return;
        }
    }
    // No newer entry matches, so the text the user typed comes back.
    editor.history_index = editor.history.size();
    editor.line = editor.saved_prefix;
    editor.cursor = editor.line.size();
}

void insert_char(LineEditor& editor, char16_t unit) {
    char32_t ch = unit;
    if (ch < 32) return;
    // A character beyond 16 bits arrives as two key events. The first half waits here and nothing
    // is inserted until the second comes.
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        editor.pending_high = unit;
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (!editor.pending_high) return;
        // Joins the halves: D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hexadecimal. A
        // second half without a first was dropped above.
        ch = 0x10000 + ((static_cast<char32_t>(*editor.pending_high) - 0xD800) << 10) + (ch - 0xDC00);
        editor.pending_high.reset();
    } else {
        // An ordinary character means the waiting half will get no partner, so it is forgotten.
        // DEL and the control codes up to 159 are not inserted.
        editor.pending_high.reset();
        if (ch >= 127 && ch <= 159) return;
    }
    std::string bytes;
    append_utf8(bytes, ch);
    editor.line.insert(editor.cursor, bytes);
    editor.cursor += bytes.size();
}

// Needs `from` <= `to` <= the line's size, both on character boundaries.
void delete_range(LineEditor& editor, std::size_t from, std::size_t to) {
    editor.line.erase(from, to - from);
    editor.cursor = from;
}

}  // namespace

std::expected<void, plat::SysError> EditorOutput::flush() {
    if (pending.empty()) return {};
    // Emptied before writing, so bytes from a failed write are not sent again by the next flush.
    // The `clear` is needed because a moved-from string has no specified content.
    std::string bytes = std::move(pending);
    pending.clear();
    if (sink) return sink(bytes);
    return plat::write_std(plat::StdStream::Output, bytes);
}

std::string_view prompt_text(bool pane_mode) { return pane_mode ? "   " : "tessaloo> "; }

namespace {

// Marks reach the terminal in their place among what the editor writes, also
// through a console that would keep them as text.
EditResult write_marks(LineEditor& editor, EditorOutput& out, std::string_view marks) {
    if (!editor.console.keeps_escapes_as_text()) {
        out.pending += marks;
        return {};
    }
    // These marks go around `pending`, so what is waiting there has to be written first to keep
    // the order.
    if (auto flushed = out.flush(); !flushed) return flushed;
    return editor.console.pass_to_terminal(marks);
}

EditResult write_command_start_mark(LineEditor& editor, EditorOutput& out) {
    if (!editor.pane_mode) return {};
    return write_marks(editor, out, command_start_mark);
}

}  // namespace

EditResult write_pane_marks(LineEditor& editor, EditorOutput& out) {
    if (!editor.pane_mode) return {};
    std::string marks;
    // OSC 9;9 tells the terminal the current folder; it is left out when the folder cannot be
    // read.
    if (auto here = current_folder()) marks += "\x1b]9;9;\"" + valid_utf8(*here) + "\"\x1b\\";
    marks += prompt_start_mark;
    return write_marks(editor, out, marks);
}

void paint_range(LineEditor& editor, EditorOutput& out, std::size_t from, std::size_t to) {
    // Colours are worked out for the whole line and then cut to the range, so a part that begins
    // left of the visible text keeps its colour. Only text inside a span is written, which means
    // the spans have to cover the line.
    for (const ColourSpan& span : colour_spans(editor.line, editor.commands)) {
        std::size_t start = std::max(span.start, from);
        std::size_t end = std::min(span.end, to);
        if (start >= end) continue;
        out.pending += colour_escape(span.colour);
        out.pending.append(editor.line, start, end - start);
    }
    out.pending += "\x1b[39m";
}

// Shows the part of the line around the cursor that fits on a single row, so erasing that one row
// is enough to repaint.
EditResult redraw_line(LineEditor& editor, EditorOutput& out) {
    std::size_t width = static_cast<std::size_t>(std::max(1, editor.console.width()));
    std::size_t prompt = prompt_width(editor.pane_mode);
    bool show_prompt = width >= prompt + 3;
    if (!show_prompt) prompt = 0;
    // One column stays free so that the cursor at the end of the text does not wrap: 80 columns
    // less a prompt of 10 leave 69.
    std::size_t room = width > prompt + 1 ? width - prompt - 1 : 0;

    const std::string& line = editor.line;
    std::size_t start = editor.cursor;
    std::size_t used = 0;
    // Goes back from the cursor until the row is full, then forward from there. With room for 69
    // and the cursor after 100 narrow characters, painting starts at 31; near the start of the
    // line, the second loop fills the row with text after the cursor.
    while (start > 0) {
        std::size_t before = previous_boundary(line, start);
        std::size_t w = width_at(line, before);
        if (used + w > room) break;
        used += w;
        start = before;
    }
    std::size_t end = start;
    used = 0;
    std::size_t after_cursor = 0;
    while (end < line.size()) {
        std::size_t w = width_at(line, end);
        if (used + w > room) break;
        used += w;
        if (end >= editor.cursor) after_cursor += w;
        end += decode_at(line, end).length;
    }

    out.pending += "\r\x1b[2K";
    if (show_prompt) out.pending += prompt_text(editor.pane_mode);
    paint_range(editor, out, start, end);
    // Painting leaves the cursor after the last character shown, so it is moved back. Zero is
    // skipped because terminals take a count of 0 as 1.
    if (after_cursor != 0) out.pending += "\x1b[" + std::to_string(after_cursor) + "D";
    return out.flush();
}

// Changes the editor's state and draws nothing; the caller redraws. Ctrl combinations not handled
// in the first switch go on to the later ones, where Ctrl with a letter arrives as a control code
// in `key.ch`.
void apply_key(LineEditor& editor, const plat::KeyEvent& key) {
    std::string& line = editor.line;
    std::size_t& cursor = editor.cursor;
    if (key.ctrl) {
        switch (key.virtual_key) {
            case plat::vk::back:
                delete_range(editor, previous_word_start(line, cursor, is_word_char_punct), cursor);
                return;
            case plat::vk::left:
                if (key.ch == 0) {
                    cursor = previous_word_start(line, cursor, is_word_char_punct);
                    return;
                }
                break;
            case plat::vk::right:
                if (key.ch == 0) {
                    cursor = next_word_end(line, cursor, is_word_char_punct);
                    return;
                }
                break;
            case plat::vk::del: {
                std::size_t end = next_word_end(line, cursor, is_word_char_punct);
                // The cursor already stands where the deleted text began, so it does not move.
                line.erase(cursor, end - cursor);
                return;
            }
            default: break;
        }
    }
    if (key.ch == 0) {
        switch (key.virtual_key) {
            case plat::vk::home: cursor = 0; break;
            case plat::vk::end: cursor = line.size(); break;
            case plat::vk::left:
                if (cursor > 0) cursor = previous_boundary(line, cursor);
                break;
            case plat::vk::right:
                if (cursor < line.size()) cursor += decode_at(line, cursor).length;
                break;
            case plat::vk::up: history_back(editor); break;
            case plat::vk::down: history_forward(editor); break;
            case plat::vk::del:
                if (cursor < line.size()) line.erase(cursor, decode_at(line, cursor).length);
                break;
            default: break;
        }
        return;
    }
    // Control codes: 1 is Ctrl+A, 5 is Ctrl+E, and so on through the alphabet to 23 for Ctrl+W; 8
    // and 127 are both Backspace and 27 is Esc.
    switch (key.ch) {
        case 1: cursor = 0; break;
        case 5: cursor = line.size(); break;
        case 2:
            if (cursor > 0) cursor = previous_boundary(line, cursor);
            break;
        case 6:
            if (cursor < line.size()) cursor += decode_at(line, cursor).length;
            break;
        case 16: history_back(editor); break;
        case 14: history_forward(editor); break;
        // `read_line` takes Ctrl+D on an empty line as the end of input, so here it deletes the
        // character at the cursor.
        case 4:
            if (cursor < line.size()) line.erase(cursor, decode_at(line, cursor).length);
            break;
        case 8:
        case 127:
            if (cursor > 0) delete_range(editor, previous_boundary(line, cursor), cursor);
            break;
        case 11: line.erase(cursor); break;
        case 21: delete_range(editor, 0, cursor); break;
        case 23: delete_range(editor, previous_word_start(line, cursor, is_word_char_space), cursor); break;
        case 27:
            line.clear();
            cursor = 0;
            // Esc leaves the history as well, so the next Up starts a new search from whatever has
            // been typed by then.
            editor.history_index = editor.history.size();
            break;
        default: insert_char(editor, key.ch); break;
    }
}

// Draws whatever the editor holds on entry and does not reset the line, cursor or history position
// on return. An error from the console or the output ends it at once.
std::expected<LineOutcome, plat::SysError> read_line(LineEditor& editor, EditorOutput& out) {
    // Earlier output may have stopped in the middle of a row, which the redraw would erase, so the
    // prompt moves to a new one.
    if (auto column = editor.console.cursor_column(); column && *column != 0) out.pending += "\r\n";
    if (auto marks = write_pane_marks(editor, out); !marks) return std::unexpected(marks.error());
    if (auto drawn = redraw_line(editor, out); !drawn) return std::unexpected(drawn.error());

    // Everything painted must reach the terminal before the caller acts on the outcome.
    const auto end_prompt = [&](LineOutcome outcome) -> std::expected<LineOutcome, plat::SysError> {
        if (auto flushed = out.flush(); !flushed) return std::unexpected(flushed.error());
        return outcome;
    };

    for (;;) {
        auto event = editor.console.read_event();
        if (!event) return std::unexpected(event.error());
        if (event->kind == plat::InputEvent::Kind::Resize) {
            if (auto drawn = redraw_line(editor, out); !drawn) return std::unexpected(drawn.error());
            continue;
        }
        if (event->kind != plat::InputEvent::Kind::Key || !event->key.down) continue;
        const plat::KeyEvent& key = event->key;
        switch (key.ch) {
            case 3: {
                if (auto mark = write_command_start_mark(editor, out); !mark) return std::unexpected(mark.error());
                if (auto drawn = redraw_line(editor, out); !drawn) return std::unexpected(drawn.error());
                out.pending += "^C\r\n";
                return end_prompt({LineOutcome::Kind::Interrupted, {}});
            }
            case 4:
            case 26:
                // With text in the line both keys go on to `apply_key`, where Ctrl+D deletes a
                // character and Ctrl+Z is ignored as a control code.
                if (editor.line.empty()) {
                    if (auto mark = write_command_start_mark(editor, out); !mark) return std::unexpected(mark.error());
                    out.pending += "\r\n";
                    return end_prompt({LineOutcome::Kind::EndOfInput, {}});
                }
                break;
            case 9:
                if (auto done = complete_at_cursor(editor, out); !done) return std::unexpected(done.error());
                continue;
            case 10:
            case 13:
                if (auto mark = write_command_start_mark(editor, out); !mark) return std::unexpected(mark.error());
                out.pending += "\r\x1b[2K";
                out.pending += prompt_text(editor.pane_mode);
                // Paints the whole line, which may wrap over several rows, because `redraw_line`
                // would leave only the part that fits on one.
                paint_range(editor, out, 0, editor.line.size());
                out.pending += "\r\n";
                return end_prompt({LineOutcome::Kind::Line, editor.line});
            case 12:
                out.pending += clear_screen;
                // The clearing removed the marked prompt, so the new one needs its own marks.
                if (auto marks = write_pane_marks(editor, out); !marks) return std::unexpected(marks.error());
                if (auto drawn = redraw_line(editor, out); !drawn) return std::unexpected(drawn.error());
                continue;
            default: break;
        }
        // A held key can arrive as one event with a count; it is applied that many times, at least
        // once, and painted once.
        for (int i = 0; i < std::max<int>(1, key.repeat); ++i) apply_key(editor, key);
        if (auto drawn = redraw_line(editor, out); !drawn) return std::unexpected(drawn.error());
    }
}

}  // namespace shell
