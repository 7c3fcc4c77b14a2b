/*
 * Edits a UTF-8 text buffer in place from one frame's keys, typed text, pointer and clipboard, and
 * keeps caret, selection, scroll and undo history in a TextEditState. edit_step is the centre: it
 * handles the pointer, then caret keys, then the steps that change the text, and finally repairs
 * the positions and scrolls. Positions are byte offsets that should rest on character starts. The
 * steps that insert or delete call push_undo first, while the buffer still holds the old text.
 * Widths and rows come through EditMetrics, which FontEditMetrics implements with the glyph
 * stepper and pretty wrapping; the functions at the end bind it all to a Ctx.
 */
#include "ui/textedit.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "core/width.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;

// Two of these in a row form one flag, which cluster_end keeps together.
bool is_regional_indicator(std::uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Code points that attach to the character before them: combining and
// enclosing marks, joiners, variation selectors, emoji modifiers and tags.
// Controls (line feed, tab) and the zero-width space stay on their own.
bool extends_cluster(std::uint32_t c) {
    if (c == kZeroWidthJoiner || c == 0x200C) return true;
    if (c >= 0x1F3FB && c <= 0x1F3FF) return true; // skin tones
    // The characters listed by name stay on their own whatever width char_width reports for them.
    if (c < 0x300 || c == 0x200B || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
        c == core::replacement_char)
        return false;
    return core::char_width(c) == 0;
}

std::uint32_t code_at(std::string_view text, std::size_t pos) {
    return core::decode_utf8(text, pos).code;
}

// The end of the cluster that starts at `pos`.
std::size_t cluster_end(std::string_view text, std::size_t pos) {
    // At or past the end the answer is the text's size. Elsewhere it is at least one character
    // further, so loops over clusters finish.
    if (pos >= text.size()) return text.size();
    std::uint32_t first = code_at(text, pos);
    std::uint32_t previous = first;
    std::size_t q = char_right(text, pos);
    bool paired = false;
    while (q < text.size()) {
        std::uint32_t c = code_at(text, q);
        // A character joins if it extends the one before, follows a zero-width joiner, or
        // completes a flag. After a joiner, ASCII still starts a new cluster. `paired` stops a
        // flag at two indicators, so four in a row make two clusters.
        bool joins = extends_cluster(c) ||
                     (previous == kZeroWidthJoiner && c >= 0x80) ||
                     (!paired && is_regional_indicator(first) && is_regional_indicator(c) &&
                      previous == first);
        if (!joins) break;
        if (is_regional_indicator(c)) paired = true;
        previous = c;
        q = char_right(text, q);
    }
    return q;
}

// A position at or before `pos` that certainly starts a cluster.
std::size_t safe_cluster_start(std::string_view text, std::size_t pos) {
    std::size_t b = std::min(pos, text.size());
    while (b > 0) {
        // At the end of the text there is no character to judge, so the walk first steps back.
        if (b < text.size()) {
            std::uint32_t c = code_at(text, b);
            bool after_joiner = code_at(text, char_left(text, b)) == kZeroWidthJoiner;
            // Regional indicators are walked over to the start of their run, because which two
            // belong together depends on counting from there.
            if (!extends_cluster(c) && !is_regional_indicator(c) && !after_joiner) return b;
        }
        b = char_left(text, b);
    }
    return 0;
}

// The bullet takes three bytes. The count is capped, so a very long masked text costs no more to
// build and measure than one at the cap.
std::string bullets(std::size_t count) {
    std::string s;
    count = std::min(count, kMaxMaskBullets);
    s.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) s += "\xE2\x80\xA2";
    return s;
}

// Counts characters, not clusters, so a masked field shows one bullet per code point.
std::size_t count_chars(std::string_view text, std::size_t end) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < end; p = char_right(text, p)) ++n;
    return n;
}

std::size_t selection_start(const TextEditState& s) { return std::min(s.cursor, s.anchor); }
std::size_t selection_end(const TextEditState& s) { return std::max(s.cursor, s.anchor); }

// With no selection this erases nothing and leaves the caret in place, so the insert steps call it
// without checking.
void remove_selection(TextEditState& s, std::string& buffer) {
    std::size_t a = selection_start(s), b = selection_end(s);
    buffer.erase(a, b - a);
    s.cursor = s.anchor = a;
}

// The cut of a restored text at the capacity, on a character boundary.
void restore(TextEditState& s, std::string& buffer, std::int64_t capacity, const UndoSnapshot& snap) {
    buffer = snap.text;
    // A negative capacity means no cut here.
    if (capacity >= 0 && std::int64_t(buffer.size()) > capacity) {
        std::size_t cut = std::size_t(capacity);
        while (cut > 0 && !core::is_char_boundary(buffer, cut)) --cut;
        buffer.resize(cut);
    }
    // The snapshot stores a caret but no selection. After a cut the caret may lie beyond the text,
    // hence the limit.
    s.cursor = s.anchor = std::min(snap.cursor, buffer.size());
}

// At the limit the oldest snapshot is dropped, which shifts the others down by one. A position
// equal to the size means the buffer is newer than every snapshot and there is nothing to redo.
void append_snapshot(TextEditState& s, std::string_view text) {
    if (s.undo.size() >= kMaxUndoSnapshots) s.undo.erase(s.undo.begin());
    s.undo.push_back({std::string(text), s.cursor});
    s.undo_position = s.undo.size();
}

// The offset in `line` nearest to x by the half-advance rule.
std::size_t line_offset(EditMetrics& m, std::string_view line, float x) {
    // Written as a negation so that NaN also ends up at the start of the line.
    if (!(x > 0)) return 0;
    return std::min(m.offset_at(line, x), line.size());
}

// True when the row ends where the next one starts (a soft wrap).
bool soft_wrapped(const std::vector<EditRow>& rows, std::size_t r) {
    return r + 1 < rows.size() && rows[r + 1].start == rows[r].end;
}

// The position in row r nearest to x; keeps the caret on row r at a soft wrap.
std::size_t position_in_row(EditMetrics& m, std::string_view text, const std::vector<EditRow>& rows,
                            std::size_t r, float x) {
    const EditRow& row = rows[r];
    auto start = std::size_t(row.start), end = std::size_t(row.end);
    std::size_t p = start + line_offset(m, text.substr(start, end - start), x);
    p = std::min(p, end);
    // At a soft wrap the row's end is also the next row's start, and row_of would show the caret
    // there. With rows 0..3 and 3..5 of "ab cd", a hit far to the right of the first row gives 3
    // and is moved to 2.
    if (p == end && end > start && soft_wrapped(rows, r)) p = char_left(text, p);
    return p;
}

// Turns the pointer into a byte offset. Multi-line text picks a row and then a position in it,
// masked text compares bullet widths, and plain single-line text asks the metrics and then moves
// off the inside of a cluster.
std::size_t pointer_position(const TextEditState& s, std::string_view text, const EditOptions& o,
                             const EditInput& in, bool masked, EditMetrics& m,
                             const std::vector<EditRow>& rows) {
    if (o.multiline) {
        float h = o.row_height > 0 ? o.row_height : 1;
        float fr = std::floor((in.pointer_y - o.area.y + s.scroll_y) / h);
        std::size_t r = 0;
        // The value is limited before the conversion, since a float too large for the integer type
        // has no defined result. rows.size() - 1 relies on wrap_rows returning at least one row.
        if (fr > 0) r = std::min(std::size_t(std::min(fr, 1e9f)), rows.size() - 1);
        float x = in.pointer_x - o.area.x;
        return position_in_row(m, text, rows, r, x);
    }
    float x = in.pointer_x - o.area.x + s.scroll_x;
    if (masked) {
        // The boundary whose bullet prefix is nearest; the earlier wins a tie.
        std::size_t best = 0, count = 0;
        // Starts with the boundary before the first character, whose prefix has width 0.
        float best_distance = std::fabs(x);
        float capped_width = -1; // the width of kMaxMaskBullets bullets, once reached
        for (std::size_t p = 0; p < text.size();) {
            p = char_right(text, p);
            ++count;
            // From the cap on, more characters add no bullets, so the width is measured once and
            // reused.
            if (count >= kMaxMaskBullets && capped_width < 0) capped_width = m.line_width(bullets(count));
            float w = capped_width >= 0 ? capped_width : m.line_width(bullets(count));
            if (std::fabs(x - w) < best_distance) {
                best_distance = std::fabs(x - w);
                best = p;
            }
        }
        return best;
    }
    std::size_t p = line_offset(m, text, x);
    // A hit inside a cluster (on a zero-width mark) belongs after the cluster.
    std::size_t start = safe_cluster_start(text, p);
    while (start < p) {
        std::size_t next = cluster_end(text, start);
        if (next >= p) return next;
        start = next;
    }
    return p;
}

// Keeps the caret between the left edge and kCaretMargin before the right edge.
void scroll_single_line(TextEditState& s, std::string_view text, const EditOptions& o, bool masked,
                        EditMetrics& m) {
    float w = o.area.width;
    // Without a usable width the old scroll position is kept.
    if (!(w > 0)) return;
    float c = measure_prefix(m, masked, text, s.cursor);
    float e = measure_prefix(m, masked, text, text.size());
    if (c - s.scroll_x > w - kCaretMargin) s.scroll_x = c - w + kCaretMargin;
    if (c < s.scroll_x) s.scroll_x = c;
    // After deletions the text may end well before the right edge. This scrolls back until the end
    // of the text sits at the margin, or to 0 if all of it fits.
    if (w - kCaretMargin > e - s.scroll_x) s.scroll_x = std::max(0.0f, e - w + kCaretMargin);
}

void scroll_multi_line(TextEditState& s, const EditOptions& o, const std::vector<EditRow>& rows,
                       bool follow_cursor) {
    float h = o.row_height, a = o.area.height;
    // Following is left to the caller: doing it in each frame would undo a wheel scroll that moved
    // the caret out of view.
    if (follow_cursor) {
        float y = float(row_of(rows, s.cursor)) * h;
        // Brings the caret's row fully into view from below. With rows 20 high, an area of 100 and
        // the caret on row 7, y = 140 exceeds 80 and scroll_y becomes 60.
        if (y - s.scroll_y > a - h) s.scroll_y = y - a + h;
        if (y < s.scroll_y) s.scroll_y = y;
    }
    // Applied even when not following, as the text may have become shorter. The lower bound of 0
    // keeps the clamp's limits in order.
    float limit = std::max(0.0f, float(rows.size()) * h - a);
    s.scroll_y = std::clamp(s.scroll_y, 0.0f, limit);
}

} // namespace

// ---- text rules -------------------------------------------------------------------

bool is_word_byte(unsigned char b) {
    // Bytes from 0x80 up count as word bytes, so word steps run through non-ASCII characters
    // without decoding them.
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
           b >= 0x80;
}

// Skips separators to the left, then the word before them: in "foo, bar" position 5 goes to 0.
std::size_t word_left(std::string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos > 0 && !is_word_byte(text[pos - 1])) --pos;
    while (pos > 0 && is_word_byte(text[pos - 1])) --pos;
    return pos;
}

// Skips separators first and stops at the end of the word, not at the next start: in "foo, bar"
// position 3 goes to 8.
std::size_t word_right(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !is_word_byte(text[pos])) ++pos;
    while (pos < text.size() && is_word_byte(text[pos])) ++pos;
    return std::min(pos, text.size());
}

std::size_t word_start_before(std::string_view text, std::size_t pos) { return word_left(text, pos); }

// Steps back at least one byte, then over continuation bytes to the start of the character.
// Malformed bytes thus still let the caret move.
std::size_t char_left(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    pos = std::min(pos, text.size());
    --pos;
    while (pos > 0 && pos < text.size() && is_continuation(text[pos])) --pos;
    return pos;
}

// The last byte leads straight to the text's size, so loops that step with this reach the end
// exactly.
std::size_t char_right(std::string_view text, std::size_t pos) {
    if (pos + 1 >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && is_continuation(text[pos])) ++pos;
    return pos;
}

// Clusters cannot be told apart walking backwards, so this starts from a certain cluster start
// further left and walks forward to the one that reaches pos. With two flags of 8 bytes each,
// position 16 starts at 0, passes the cluster ending at 8, and returns 8.
std::size_t grapheme_left(std::string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    if (pos == 0) return 0;
    std::size_t start = safe_cluster_start(text, char_left(text, pos));
    for (;;) {
        std::size_t next = cluster_end(text, start);
        if (next >= pos) return start;
        start = next;
    }
}

std::size_t grapheme_right(std::string_view text, std::size_t pos) { return cluster_end(text, pos); }

// Unlike char_left it leaves a good position alone: in a text of one two-byte character, 1 becomes
// 0 and 2 stays 2.
std::size_t repair_position(std::string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (pos > 0 && pos < text.size() && is_continuation(text[pos])) --pos;
    return pos;
}

// Returns how many bytes went in, which can be fewer than given. Callers must move the caret by
// this count and not by the length of the input.
std::size_t insert_text(std::string& buffer, std::int64_t capacity, std::size_t at,
                        std::string_view bytes, bool multiline) {
    std::string filtered;
    filtered.reserve(bytes.size());
    for (char c : bytes) {
        // Turns CR LF line ends into plain line feeds. The filter runs before the room is worked
        // out, so dropped bytes use up no capacity.
        if (c == '\r') continue;
        if (!multiline && (c == '\t' || c == '\n')) c = ' ';
        filtered.push_back(c);
    }
    // Zero or negative when the buffer is full or already longer than the capacity; then nothing
    // is inserted.
    std::int64_t room = capacity - std::int64_t(buffer.size());
    if (room <= 0 || filtered.empty()) return 0;
    // The cut backs up to a character boundary. With room for 2 bytes, a one-byte character
    // followed by a two-byte one inserts just the first.
    std::size_t take = std::min(filtered.size(), std::size_t(room));
    while (take > 0 && !core::is_char_boundary(filtered, take)) --take;
    if (take == 0) return 0;
    buffer.insert(std::min(at, buffer.size()), filtered, 0, take);
    return take;
}

// ---- undo ----------------------------------------------------------------------------

void push_undo(TextEditState& s, double now, std::string_view text, EditKind kind) {
    // Call this before the edit, with the old text and the caret still in place. An edit of the
    // same kind that follows soon, at the caret the last one left, adds no snapshot, so a run of
    // typing is undone as a whole. Replacing edits do not group.
    bool nothing_to_redo = s.undo_position != 0 && s.undo_position == s.undo.size();
    if (now - s.last_edit_time < kUndoGroupSeconds && nothing_to_redo) {
        if (kind != kEditReplacing && kind == s.last_edit_kind && s.cursor == s.cursor_after_edit) {
            // Renewing the time lets a run go on as long as the pauses between its edits are
            // short.
            s.last_edit_time = now;
            return;
        }
    } else {
        // A new edit after an undo discards the snapshots that redo could have reached.
        s.undo.resize(std::min(s.undo.size(), s.undo_position));
    }
    s.last_edit_time = now;
    s.last_edit_kind = kind;
    append_snapshot(s, text);
}

bool undo(TextEditState& s, std::string& buffer, std::int64_t capacity) {
    // The present text is not in the history yet, so it is added for redo to return to. With the
    // snapshot "a" and the buffer "ab", the history becomes "a", "ab"; the position goes from 1 to
    // 0, restoring "a", and redo brings back "ab".
    if (s.undo_position == s.undo.size()) {
        append_snapshot(s, buffer);
        s.last_edit_kind = kEditReplacing;
        // Computed from the size afterwards, as adding the snapshot may have dropped the oldest
        // one.
        s.undo_position = s.undo.size() - 1;
        s.last_edit_time = 0;
    }
    // With an empty history the text just added is the sole entry, so there is nothing to go back
    // to.
    if (s.undo_position == 0) return false;
    --s.undo_position;
    restore(s, buffer, capacity, s.undo[s.undo_position]);
    return true;
}

bool redo(TextEditState& s, std::string& buffer, std::int64_t capacity) {
    // The last snapshot is the text from which the undoing began; beyond it there is nothing.
    if (s.undo_position + 1 >= s.undo.size()) return false;
    ++s.undo_position;
    restore(s, buffer, capacity, s.undo[s.undo_position]);
    return true;
}

// ---- measuring ----------------------------------------------------------------------

float measure_prefix(EditMetrics& m, bool masked, std::string_view text, std::size_t end) {
    // For plain text this is the width of the widest line up to `end`, so callers who want a
    // caret's x within a row pass a view that starts at that row.
    end = std::min(end, text.size());
    if (masked) return m.line_width(bullets(count_chars(text, end)));
    float widest = 0;
    std::string_view shown = text.substr(0, end);
    std::size_t line_start = 0;
    for (;;) {
        std::size_t nl = shown.find('\n', line_start);
        std::string_view line = shown.substr(line_start, nl == std::string_view::npos ? nl : nl - line_start);
        widest = std::max(widest, m.line_width(line));
        if (nl == std::string_view::npos) break;
        line_start = nl + 1;
    }
    return widest;
}

// Wraps the text into rows fit for a caret. Display wrapping leaves out blanks at breaks and at
// the end; here they belong to a row, so the caret can stand on them. Afterwards a row that ends
// where the next starts is a soft wrap, and a gap between them is a line feed, which soft_wrapped
// and row_of rely on.
std::vector<EditRow> wrap_rows(EditMetrics& m, std::string_view text, float wrap_width) {
    if (!(wrap_width > 0)) wrap_width = 1.0f;
    std::vector<EditRow> rows = m.wrap_lines(text, wrap_width);
    auto length = std::int32_t(text.size());
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        // "ab cd" broken at the blank arrives as 0..2 and 3..5 and becomes 0..3 and 3..5.
        if (rows[i].end < rows[i + 1].start && text[std::size_t(rows[i].end)] != '\n')
            rows[i].end = rows[i + 1].start;
    }
    // A stray continuation byte after a line feed would start a row inside a
    // character; rows start on the next character instead (in order still).
    const auto onto_character = [&](std::int32_t& pos) {
        while (pos > 0 && pos < length && is_continuation(text[std::size_t(pos)])) ++pos;
    };
    for (EditRow& row : rows) {
        onto_character(row.start);
        onto_character(row.end);
    }
    // Callers index the rows without testing for none, so there is at least one.
    if (rows.empty()) rows.push_back({0, 0, 0});
    // After a final line feed the caret needs an empty row to stand on.
    if (!text.empty() && text.back() == '\n' && rows.back().start != length)
        rows.push_back({length, length, 0});
    // Takes in the trailing blanks that wrapping trimmed from the last line.
    rows.back().end = length;
    return rows;
}

// The row that shows the caret at pos. At a soft wrap the shared offset belongs to the later row:
// with 0..3 and 3..5, position 3 is on row 1. Before a line feed it stays on the earlier row: with
// 0..2 and 3..5, position 2 is on row 0.
std::size_t row_of(const std::vector<EditRow>& rows, std::size_t pos) {
    if (rows.empty()) return 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto end = std::size_t(rows[i].end);
        if (pos < end) return i;
        if (pos == end && (i + 1 == rows.size() || pos < std::size_t(rows[i + 1].start))) return i;
    }
    return rows.size() - 1;
}

// ---- the editing step ------------------------------------------------------------------

void repair_state(TextEditState& s, std::string_view text) {
    s.cursor = repair_position(text, s.cursor);
    s.anchor = repair_position(text, s.anchor);
}

EditResult edit_step(TextEditState& s, std::string& buffer, const EditOptions& o, const EditInput& in,
                     EditMetrics& m, ClipboardHook* clipboard) {
    EditResult result;
    // The buffer belongs to the caller and may have changed since the last step, so old positions
    // could lie past the end or inside a character.
    repair_state(s, buffer);
    const bool shift = in.modifiers & kShift, ctrl = in.modifiers & kCtrl, alt = in.modifiers & kAlt;
    const bool masked = o.password && !s.revealed;
    const auto presses = [&](Key k) { return int(in.key_presses[k]); };
    const auto pressed = [&](Key k) { return in.key_presses[k] > 0; };
    const auto has_selection = [&] { return s.cursor != s.anchor; };
    std::vector<EditRow> rows;
    // These rows describe the text before this frame's edits. The pointer and caret keys use them,
    // so those must come before the steps that change the buffer.
    if (o.multiline) rows = wrap_rows(m, buffer, o.area.width);

    bool moved = false, changed = false, keep_preferred = false;
    const auto move_to = [&](std::size_t c, bool extend) {
        s.cursor = c;
        if (!extend) s.anchor = c;
        moved = true;
    };
    const auto mark_changed = [&] { changed = true; };

    // Pointer selection.
    if (in.active && (in.pointer_pressed || in.pointer_down) && o.area.width > 0) {
        std::size_t p = pointer_position(s, buffer, o, in, masked, m, rows);
        if (in.pointer_pressed) {
            if (in.double_clicked || in.click_count >= 2) {
                // On a word byte, p + 1 makes the leftward walk include that byte. In "foo bar" a
                // double click at 4 looks left from 5 and finds 4; looking from 4 would have found
                // 0 and taken in the word before.
                s.anchor = p < buffer.size() && is_word_byte(buffer[p]) ? word_start_before(buffer, p + 1)
                                                                         : word_left(buffer, p);
                s.cursor = word_right(buffer, p);
                if (in.click_count >= 3) {
                    s.anchor = 0;
                    s.cursor = buffer.size();
                }
            } else {
                s.cursor = p;
                // With Shift the old anchor stays, so the click extends the selection.
                if (!shift) s.anchor = p;
            }
            s.dragging = true;
            moved = true;
        } else if (s.dragging && in.click_count < 2) {
            s.cursor = p;
            moved = true;
        }
    }
    // Runs even when the field is not active, so a release elsewhere ends the drag.
    if (!in.pointer_down) s.dragging = false;

    // Left and Right: an unshifted plain press with a selection collapses it,
    // and the frame's further plain presses stay there.
    for (Key key : {kKeyLeft, kKeyRight}) {
        bool left = key == kKeyLeft;
        bool collapsed = false;
        for (int i = 0; i < presses(key); ++i) {
            if (ctrl) {
                move_to(left ? word_left(buffer, s.cursor) : word_right(buffer, s.cursor), shift);
            } else if (shift) {
                move_to(left ? grapheme_left(buffer, s.cursor) : grapheme_right(buffer, s.cursor), true);
            } else if (has_selection() || collapsed) {
                if (!collapsed) move_to(left ? selection_start(s) : selection_end(s), false);
                collapsed = true;
            } else {
                move_to(left ? grapheme_left(buffer, s.cursor) : grapheme_right(buffer, s.cursor), false);
            }
        }
    }

    if (o.multiline) {
        for (Key key : {kKeyUp, kKeyDown}) {
            if (!pressed(key)) continue;
            std::size_t r = row_of(rows, s.cursor);
            // A negative preferred_x means unset. It is measured once and kept through a run of Up
            // and Down, so passing a short row does not pull the caret left for the rows after it.
            if (s.preferred_x < 0) {
                auto start = std::size_t(rows[r].start);
                std::size_t upto = std::max(start, s.cursor);
                s.preferred_x = measure_prefix(m, false, std::string_view(buffer).substr(start), upto - start);
            }
            // Up on the first row goes to the start of the text, and Down on the last row to its
            // end.
            if (key == kKeyUp && r == 0) {
                move_to(0, shift);
            } else if (key == kKeyDown && r + 1 >= rows.size()) {
                move_to(buffer.size(), shift);
            } else {
                std::size_t t = key == kKeyUp ? r - 1 : r + 1;
                move_to(position_in_row(m, buffer, rows, t, s.preferred_x), shift);
            }
            // Keeps the column from being cleared at the end of the step.
            keep_preferred = true;
        }
    }

    if (pressed(kKeyHome)) {
        std::size_t to = 0;
        // With Ctrl, or in a single line, Home goes to the start of the whole text.
        if (o.multiline && !ctrl) to = std::size_t(rows[row_of(rows, s.cursor)].start);
        move_to(to, shift);
        keep_preferred = false;
    }
    if (pressed(kKeyEnd)) {
        std::size_t to = buffer.size();
        if (o.multiline && !ctrl) {
            std::size_t r = row_of(rows, s.cursor);
            to = std::size_t(rows[r].end);
            // The end of a soft-wrapped row is the next row's start, where the caret would be
            // shown one row down. Stopping before the space keeps it on this row: for 0..3 in "ab
            // cd" the target is 2.
            if (rows[r].end > rows[r].start && soft_wrapped(rows, r) && buffer[to - 1] == ' ') --to;
        }
        move_to(to, shift);
        keep_preferred = false;
    }
    if (pressed(kKeyA) && ctrl) {
        s.anchor = 0;
        s.cursor = buffer.size();
        moved = true;
        keep_preferred = false;
    }

    const bool shortcut = ctrl || alt;
    // Copy and cut: a masked field hands out nothing and keeps its text.
    bool copy = shortcut && pressed(kKeyC), cut = shortcut && pressed(kKeyX);
    if ((copy || cut) && has_selection() && !masked) {
        std::string_view selected = std::string_view(buffer).substr(selection_start(s), selection_end(s) - selection_start(s));
        if (clipboard) clipboard->set_clipboard_text(core::valid_utf8(selected));
        if (cut && o.editable) {
            push_undo(s, in.now, buffer, kEditReplacing);
            remove_selection(s, buffer);
            mark_changed();
        }
    }

    if (shortcut && pressed(kKeyV) && o.editable && clipboard) {
        std::optional<std::string> text = clipboard->get_clipboard_text();
        if (text && !text->empty()) {
            push_undo(s, in.now, buffer, kEditReplacing);
            remove_selection(s, buffer);
            std::size_t at = s.cursor;
            // Capacity may cut the pasted text, so the caret moves by what was really inserted.
            std::size_t n = insert_text(buffer, o.capacity, at, *text, o.multiline);
            s.cursor = s.anchor = at + n;
            s.last_edit_time = 0;
            mark_changed();
        }
    }

    if (shortcut && o.editable) {
        bool wants_redo = (pressed(kKeyZ) && shift) || pressed(kKeyY);
        bool wants_undo = pressed(kKeyZ) && !shift;
        if (wants_undo) {
            if (undo(s, buffer, o.capacity)) mark_changed();
        } else if (wants_redo) {
            if (redo(s, buffer, o.capacity)) mark_changed();
        }
    }

    if (o.editable) {
        for (Key key : {kKeyBackspace, kKeyDelete}) {
            for (int i = 0; i < presses(key); ++i) {
                // The selection decides the kind, so this must run before it is removed. Deleting
                // a selection gets its own undo step, while single deletions group.
                push_undo(s, in.now, buffer, has_selection() ? kEditReplacing : kEditDeleting);
                if (has_selection()) {
                    remove_selection(s, buffer);
                } else {
                    std::size_t a, b;
                    if (key == kKeyBackspace) {
                        // Backspace removes a whole cluster, so a letter goes together with its
                        // combining marks. At the start of the text the range is empty.
                        a = ctrl ? word_left(buffer, s.cursor) : grapheme_left(buffer, s.cursor);
                        b = s.cursor;
                    } else {
                        a = s.cursor;
                        b = ctrl ? word_right(buffer, s.cursor) : grapheme_right(buffer, s.cursor);
                    }
                    buffer.erase(a, b - a);
                    s.cursor = s.anchor = a;
                }
                // Presses of one frame group like presses of separate frames.
                s.cursor_after_edit = s.cursor;
                mark_changed();
            }
        }
    }

    if (pressed(kKeyEnter)) {
        // Enter submits a single-line field, and Ctrl+Enter submits a multi-line one. That works
        // for a field that is not editable too.
        if (!o.multiline || ctrl) {
            result.submitted = true;
        } else if (o.editable) {
            push_undo(s, in.now, buffer, kEditReplacing);
            remove_selection(s, buffer);
            std::size_t at = s.cursor;
            // Passes true for multiline, as the line feed would otherwise become a space.
            s.cursor = s.anchor = at + insert_text(buffer, o.capacity, at, "\n", true);
            mark_changed();
        }
    }

    // Ctrl alone makes shortcuts; Ctrl with Alt is how AltGr characters arrive.
    if (!in.typed.empty() && !(ctrl && !alt) && o.editable) {
        // Compares the caret with cursor_after_edit to group typing, so it has to run before the
        // caret moves.
        push_undo(s, in.now, buffer, has_selection() ? kEditReplacing : kEditTyping);
        remove_selection(s, buffer);
        std::size_t at = s.cursor;
        s.cursor = s.anchor = at + insert_text(buffer, o.capacity, at, in.typed, o.multiline);
        mark_changed();
    }

    if (pressed(kKeyEscape)) {
        // The first Escape drops the selection; one without a selection gives up the focus.
        if (has_selection()) {
            s.anchor = s.cursor;
            moved = true;
        } else {
            result.give_up_focus = true;
        }
    }

    // Word walks and edits next to stray continuation bytes can land on one.
    repair_state(s, buffer);
    // Taken after the repair, so the next push_undo compares with the position the caret really
    // has.
    if (changed) s.cursor_after_edit = s.cursor;
    // An edit or a sideways move makes the remembered column stale; the next Up or Down measures
    // it again.
    if (changed || (moved && !keep_preferred)) s.preferred_x = -1;
    result.changed = changed;
    result.caret_reset = moved || changed;

    if (o.multiline) {
        // The edits made the earlier rows out of date, and both the scrolling and the result need
        // rows that match the buffer.
        if (changed) rows = wrap_rows(m, buffer, o.area.width);
        // Follows the caret only in frames where it acted, so wheel scrolling stays put otherwise.
        scroll_multi_line(s, o, rows, changed || moved || s.dragging);
        result.rows = std::move(rows);
    } else {
        scroll_single_line(s, buffer, o, masked, m);
    }
    return result;
}

// A positive delta scrolls towards the start. Ten rows of 20 in an area of 100 allow scroll_y from
// 0 to 100. Returns true for a nonzero delta even at a limit, so the wheel counts as used there.
bool wheel_scroll_rows(TextEditState& s, std::size_t row_count, float row_height, float area_height,
                       float delta) {
    if (delta == 0 || !(area_height > 0)) return false;
    float limit = std::max(0.0f, float(row_count) * row_height - area_height);
    s.scroll_y = std::max(0.0f, std::min(s.scroll_y - kWheelStep * delta, limit));
    return true;
}

// ---- frame context binding -------------------------------------------------------------

float FontEditMetrics::line_width(std::string_view line) {
    // Stepping itself moves the pen, so the loop needs no body. The result includes kerning and
    // letter spacing.
    GlyphSteps steps = glyph_steps(ctx, font, size, line, false);
    while (steps.next()) {
    }
    return steps.pen;
}

std::size_t FontEditMetrics::offset_at(std::string_view line, float x) {
    GlyphSteps steps = glyph_steps(ctx, font, size, line, false);
    // The middle of a glyph decides: for one from 10 to 20, x = 14 gives its start and x = 16
    // moves on to the next. Past the last middle the answer is the line's end.
    while (steps.next())
        if (x < steps.step.pen_x + steps.step.advance * 0.5f) return steps.step.start;
    return line.size();
}

std::vector<EditRow> FontEditMetrics::wrap_lines(std::string_view text, float width) {
    std::vector<EditRow> rows;
    // The same wrapping as wrap_text_pretty gives elsewhere, so an edited text breaks where it
    // would when measured that way.
    for (const WrappedLine& l : wrap_text_pretty(ctx, font, size, text, width))
        rows.push_back({std::int32_t(l.start), std::int32_t(l.end), l.width});
    return rows;
}

float measure_prefix(Ctx& ctx, std::int32_t font, float size, bool masked, std::string_view text,
                     std::size_t end) {
    FontEditMetrics metrics(ctx, font, size);
    return measure_prefix(metrics, masked, text, end);
}

std::vector<EditRow> wrap_rows(Ctx& ctx, std::int32_t font, float size, std::string_view text,
                               float wrap_width) {
    FontEditMetrics metrics(ctx, font, size);
    return wrap_rows(metrics, text, wrap_width);
}

// Collects one frame's input. Pointer coordinates are passed unchanged; pointer_position subtracts
// the field's area and adds the scroll.
EditInput edit_input(const Ctx& ctx, const Response& response) {
    EditInput in;
    in.key_presses = ctx.key_presses;
    in.modifiers = ctx.modifiers;
    in.typed = ctx.text_input;
    in.active = response.active;
    in.pointer_pressed = ctx.buttons_pressed[0];
    in.pointer_down = ctx.buttons_down[0];
    in.double_clicked = response.double_clicked;
    in.click_count = ctx.click_count;
    in.pointer_x = ctx.mouse_x;
    in.pointer_y = ctx.mouse_y;
    in.now = ctx.time;
    return in;
}

// Runs one editing step for the field `id`, with its state kept in the context under that id, and
// carries the result back into the caret timer and the focus.
EditResult edit_focused_field(Ctx& ctx, std::uint32_t id, const Response& response, std::string& buffer,
                              EditOptions options, std::int32_t font, float size) {
    TextEditState& s = state<TextEditState>(ctx, id);
    if (!s.initialised) {
        s.initialised = true;
        // Column 0 is a real place for the caret, so "unset" has to be marked with a negative
        // value before the first step.
        s.preferred_x = -1;
    }
    // Replaces whatever area the caller passed. edit_wheel looks up the text area under the same
    // key, so the two must agree.
    options.area = rect_of(ctx, id ^ kTextAreaKey);
    FontEditMetrics metrics(ctx, font, size);
    EditResult result =
        edit_step(s, buffer, options, edit_input(ctx, response), metrics, ctx.clipboard_hook.get());
    if (result.caret_reset) ctx.caret_reset_time = ctx.time;
    // Focus is cleared just when this field still holds it, so another field's focus is left
    // alone.
    if (result.give_up_focus && ctx.focused_id == id) ctx.focused_id = 0;
    // Read after the line above, so a field that just gave up its focus records that.
    s.had_focus = ctx.focused_id == id;
    return result;
}

// Scrolls the field under the pointer, focused or not. Returns true when it used the wheel.
bool edit_wheel(Ctx& ctx, std::uint32_t id, const Response& response, std::size_t row_count,
                float row_height) {
    if (!response.hovered) return false;
    TextEditState& s = state<TextEditState>(ctx, id);
    Rect area = rect_of(ctx, id ^ kTextAreaKey);
    if (!wheel_scroll_rows(s, row_count, row_height, area.height, ctx.scroll_dy)) return false;
    // Marks the wheel movement as used, so whatever reads scroll_dy later does not scroll by it as
    // well.
    ctx.scroll_dy = 0;
    return true;
}

} // namespace quorl
