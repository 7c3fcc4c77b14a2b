/*
 * Keeps a note's text and style runs in step through edits, undo and redo. edit_note records a
 * step, or grows the newest one through join_step, before it changes the text; restyle_note
 * records a change of runs alone. undo_note and redo_note move steps between the history and the
 * redo list and let apply_step carry them out. These four recompute the dirty flag against the
 * saved copy after a change, and history_size has to follow the bytes of the steps in the history.
 * The remaining functions build and clean notes, find character and word borders and choose the
 * style for typing.
 */
#include "space/notes/notetext.h"

#include <algorithm>

#include "core/alpha.h"
#include "core/fatal.h"
#include "core/names.h"
#include "core/utf8.h"

namespace notes {

namespace {

enum class CharClass { line_feed, space, word, punctuation };

bool is_numeric(std::uint32_t ch) {
    // Besides ASCII these are the full-width, Arabic-Indic, extended Arabic-Indic and Devanagari
    // digits, so numbers in those scripts move and select as words.
    return (ch >= '0' && ch <= '9') || (ch >= 0xFF10 && ch <= 0xFF19) || (ch >= 0x0660 && ch <= 0x0669) ||
           (ch >= 0x06F0 && ch <= 0x06F9) || (ch >= 0x0966 && ch <= 0x096F);
}

CharClass class_of(std::uint32_t ch, bool line_feed_apart) {
    // Tested before white space in general, so that the caller decides whether line feeds form a
    // class of their own (word_at) or count as space (word_step).
    if (ch == '\n') return line_feed_apart ? CharClass::line_feed : CharClass::space;
    if (core::is_white_space(ch)) return CharClass::space;
    if (ch == '_' || core::is_alphabetic(ch) || is_numeric(ch)) return CharClass::word;
    return CharClass::punctuation;
}

std::uint32_t char_at(std::string_view text, std::uint64_t offset) { return core::decode_utf8(text, offset).code; }

void check_boundary(std::string_view text, std::uint64_t offset) {
    if (offset > text.size() || !core::is_char_boundary(text, offset))
        core::fatal("a note offset is not on a character boundary");
}

// The runs of `list` inside [from, from + length), relative to from.
core::SpanList runs_of(const core::SpanList& list, std::uint64_t from, std::uint64_t length) {
    core::SpanList out = core::slice_spans(list, from, length);
    std::erase_if(out, [](const core::Span& s) { return s.style.empty(); });
    return out;
}

// Appends runs moved by `by` bytes. A run that touches the last one and has the same style extends
// it, so text typed letter by letter in one style keeps a single run.
void append_shifted(core::SpanList& to, const core::SpanList& from, std::uint64_t by) {
    for (core::Span s : from) {
        s.start += by;
        s.end += by;
        if (!to.empty() && to.back().end == s.start && to.back().style == s.style) to.back().end = s.end;
        else to.push_back(s);
    }
}

// Tries to continue the newest step with this one (same kind, adjacent).
bool join_step(NoteUndo& last, std::uint64_t position, std::string_view removed, const core::SpanList& removed_runs,
               std::string_view inserted, const core::SpanList& inserted_runs, std::uint8_t kind) {
    // A step of styles alone has no text to continue, and a change of kind starts a new step.
    if (last.other_runs || last.kind != kind) return false;
    if (kind == edit_typing) {
        // The new text has to start where the last insertion ended: after "ab" typed at 5, only
        // typing at 7 joins. A step that also removed text is not continued.
        if (!last.removed.empty() || last.position + last.inserted.size() != position) return false;
        // A line feed starts a new step, but text typed after it may join that step, so undo goes
        // back about a line at a time.
        if (!removed.empty() || inserted.find('\n') != std::string_view::npos) return false;
        // The runs are shifted by the old length, so this has to come before the text is appended.
        append_shifted(last.inserted_runs, inserted_runs, last.inserted.size());
        last.inserted += inserted;
        return true;
    }
    if (!last.inserted.empty() || !inserted.empty()) return false;
    if (kind == edit_backspace) {
        // Backspace moves left, so the newly removed text must end where the last step began.
        // Removing "c" at 2 and then "b" at 1 gives one step at 1 holding "bc"; the older runs
        // shift right to make room.
        if (position + removed.size() != last.position) return false;
        core::SpanList runs = removed_runs;
        append_shifted(runs, last.removed_runs, removed.size());
        last.removed_runs = std::move(runs);
        last.removed = std::string(removed) + last.removed;
        last.position = position;
        return true;
    }
    // Delete leaves the caret in place, so the position stays the same and the removed text grows
    // at its end.
    if (position != last.position) return false;
    append_shifted(last.removed_runs, removed_runs, last.removed.size());
    last.removed += removed;
    return true;
}

// What a step holds, for the history's cap: the record itself, its texts
// and its run lists, so that many small steps count as well as one large.
std::uint64_t step_bytes(const NoteUndo& step) {
    const std::size_t runs =
        step.removed_runs.size() + step.inserted_runs.size() + (step.other_runs ? step.other_runs->size() : 0);
    return sizeof(NoteUndo) + step.removed.size() + step.inserted.size() + runs * sizeof(core::Span);
}

void push_step(NoteText& note, NoteUndo step) {
    note.history_size += step_bytes(step);
    note.history.push_back(std::move(step));
    // Drops the oldest steps until the total fits. The size is subtracted while the step still
    // exists, and the newest step is kept even when it alone exceeds the cap.
    while (note.history_size > note_history_cap && note.history.size() > 1) {
        const NoteUndo& oldest = note.history.front();
        note.history_size -= step_bytes(oldest);
        note.history.pop_front();
    }
}

// Applies a step forwards (redo) or backwards (undo) to the text and runs.
void apply_step(NoteText& note, NoteUndo& step, bool forwards) {
    if (step.other_runs) {
        // After the swap the step holds the list from the other side, so the same swap serves undo
        // and redo alike. It also means that step_bytes can change here.
        std::swap(note.runs, *step.other_runs);
        note.anchor = forwards ? step.anchor_after : step.anchor;
        note.caret = forwards ? step.caret_after : step.caret;
        return;
    }
    const std::string& out = forwards ? step.removed : step.inserted;
    const std::string& in = forwards ? step.inserted : step.removed;
    const core::SpanList& in_runs = forwards ? step.inserted_runs : step.removed_runs;
    // Text and runs take the same replacement at the same position; doing only one would leave the
    // run offsets pointing at the wrong characters.
    note.text.replace(step.position, out.size(), in);
    core::insert_styled(note.runs, step.position, out.size(), in.size(), in_runs);
    if (forwards) {
        note.anchor = note.caret = step.position + in.size();
    } else {
        note.anchor = step.anchor;
        note.caret = step.caret;
    }
}

}  // namespace

float spacing_factor(std::uint8_t spacing) {
    switch (spacing) {
        case 1: return 1.2f;
        case 2: return 1.5f;
        default: return 1.0f;
    }
}

NoteText note_from_saved(std::string_view text, core::SpanList runs, std::uint8_t size, std::uint8_t spacing) {
    NoteText note;
    note.text = clean_note_text(text);
    const std::uint64_t length = note.text.size();
    core::SpanList kept;
    for (core::Span s : runs) {
        // Runs are expected in ascending order. Each is cut to the text and to the end of the run
        // kept before it: 0-5 and 3-8 become 0-5 and 5-8. What ends up empty, unstyled or off a
        // character boundary is dropped.
        s.end = std::min<std::uint64_t>(s.end, length);
        if (!kept.empty()) s.start = std::max(s.start, kept.back().end);
        if (s.start >= s.end || s.style.empty()) continue;
        if (!core::is_char_boundary(note.text, s.start) || !core::is_char_boundary(note.text, s.end)) continue;
        kept.push_back(s);
    }
    // Without the test, size() - 1 would wrap on an empty list.
    if (!kept.empty()) core::merge_spans(kept, 0, kept.size() - 1);
    note.runs = std::move(kept);
    note.size = size == 0 ? default_note_size : size;
    note.spacing = spacing < note_spacings ? spacing : 0;
    note.anchor = note.caret = length;
    mark_note_saved(note);
    return note;
}

void edit_note(NoteText& note, std::uint64_t position, std::uint64_t removed, std::string_view inserted,
               std::uint8_t kind, core::Style style) {
    check_boundary(note.text, position);
    // The position is known to lie within the text by now, so the subtraction cannot wrap, as
    // position + removed could.
    if (removed > note.text.size() - position) core::fatal("a note edit reaches past the text");
    check_boundary(note.text, position + removed);

    // The removed text and its runs are copied before the change, since undo has no other source
    // for them.
    std::string removed_text = note.text.substr(position, removed);
    core::SpanList removed_runs = runs_of(note.runs, position, removed);
    core::SpanList inserted_runs;
    if (!style.empty() && !inserted.empty()) inserted_runs.push_back({0, inserted.size(), style});

    // A join grows the newest step in place, so its size before is needed to add just the
    // difference to history_size.
    const std::uint64_t last_bytes = note.history.empty() ? 0 : step_bytes(note.history.back());
    bool joined = kind != edit_replace && note.joinable && !note.history.empty() &&
                  join_step(note.history.back(), position, removed_text, removed_runs, inserted, inserted_runs, kind);
    if (joined) {
        note.history_size += step_bytes(note.history.back()) - last_bytes;
    } else {
        push_step(note, NoteUndo{removed_text, std::string(inserted), removed_runs, inserted_runs, position,
                                 note.anchor, note.caret, kind, std::nullopt, 0, 0});
    }
    // A new edit makes the undone steps unusable, because their positions refer to the text as it
    // was.
    note.redo.clear();
    note.joinable = kind != edit_replace;

    note.text.replace(position, removed, inserted);
    core::insert_styled(note.runs, position, removed, inserted.size(), inserted_runs);
    // The pending style was meant for one insertion; from here on the style at the caret continues
    // it.
    note.pending.reset();
    note.anchor = note.caret = position + inserted.size();
    update_note_dirty(note);
}

void restyle_note(NoteText& note, core::SpanList runs) {
    // An unchanged list adds no step and leaves the redo list alone.
    if (runs == note.runs) return;
    NoteUndo step;
    step.anchor = step.anchor_after = note.anchor;
    step.caret = step.caret_after = note.caret;
    step.other_runs = std::move(note.runs);
    note.runs = std::move(runs);
    push_step(note, std::move(step));
    note.redo.clear();
    note.joinable = false;
    update_note_dirty(note);
}

bool undo_note(NoteText& note) {
    if (note.history.empty()) return false;
    NoteUndo step = std::move(note.history.back());
    note.history.pop_back();
    // Subtracted before apply_step, which may swap in a run list of another length; redo_note adds
    // the size after its swap for the same reason.
    note.history_size -= step_bytes(step);
    apply_step(note, step, false);
    note.redo.push_back(std::move(step));
    // Typing after an undo starts its own step instead of growing an older one.
    note.joinable = false;
    note.pending.reset();
    update_note_dirty(note);
    return true;
}

bool redo_note(NoteText& note) {
    if (note.redo.empty()) return false;
    NoteUndo step = std::move(note.redo.back());
    note.redo.pop_back();
    apply_step(note, step, true);
    note.history_size += step_bytes(step);
    note.history.push_back(std::move(step));
    note.joinable = false;
    note.pending.reset();
    update_note_dirty(note);
    return true;
}

void update_note_dirty(NoteText& note) {
    note.dirty = note.text != note.saved_text || note.runs != note.saved_runs || note.spacing != note.saved_spacing ||
                 note.size != note.saved_size;
}

void mark_note_saved(NoteText& note) {
    note.saved_text = note.text;
    note.saved_runs = note.runs;
    note.saved_spacing = note.spacing;
    note.saved_size = note.size;
    note.dirty = false;
}

std::string clean_note_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works on decoded characters, so "a\r\n\tb" becomes "a\n", two spaces and "b". Cleaning the
    // result again changes nothing, which lets callers clean before note_from_saved does.
    for (std::size_t i = 0; i < text.size();) {
        core::DecodedChar c = core::decode_utf8(text, i);
        i += c.length;
        if (c.code == '\r') {
            out += '\n';
            if (i < text.size() && text[i] == '\n') ++i;
        } else if (c.code == '\t') {
            out += "  ";
        } else if (c.code == '\n' || (c.code >= 0x20 && (c.code < 0x7F || c.code > 0x9F))) {
            core::append_utf8(out, c.code);
        }
    }
    return out;
}

std::uint64_t next_char(std::string_view text, std::uint64_t offset) {
    if (offset >= text.size()) return text.size();
    return offset + core::decode_utf8(text, offset).length;
}

std::uint64_t prev_char(std::string_view text, std::uint64_t offset) {
    if (offset == 0) return 0;
    offset = std::min<std::uint64_t>(offset, text.size());
    // Steps back over continuation bytes: from the end of a three-byte character it passes two of
    // them and stops at the first byte.
    do --offset;
    while (offset > 0 && !core::is_char_boundary(text, offset));
    return offset;
}

std::uint64_t word_step(std::string_view text, std::uint64_t offset, bool forward) {
    auto cls = [&](std::uint64_t at) { return class_of(char_at(text, at), false); };
    if (!forward) {
        while (offset > 0 && cls(prev_char(text, offset)) == CharClass::space) offset = prev_char(text, offset);
        if (offset == 0) return 0;
        // In "foo  bar", going back from 5 first skips the spaces to 3 and then the word to 0.
        CharClass run = cls(prev_char(text, offset));
        while (offset > 0 && cls(prev_char(text, offset)) == run) offset = prev_char(text, offset);
        return offset;
    }
    if (offset >= text.size()) return text.size();
    CharClass run = cls(offset);
    // Forwards the order is reversed, the run first and then the space after it: from 0 in "foo
    // bar" it stops at 5, the start of the next word.
    if (run != CharClass::space) {
        while (offset < text.size() && cls(offset) == run) offset = next_char(text, offset);
    }
    while (offset < text.size() && cls(offset) == CharClass::space) offset = next_char(text, offset);
    return offset;
}

std::pair<std::uint64_t, std::uint64_t> word_at(std::string_view text, std::uint64_t offset) {
    if (text.empty()) return {0, 0};
    offset = std::min<std::uint64_t>(offset, text.size());
    const bool at_end = offset == text.size();
    // At the end of the text no character follows, so the last one decides: offset 7 in "foo bar"
    // gives 4 to 7.
    std::uint64_t at = at_end ? prev_char(text, offset) : offset;
    auto cls = [&](std::uint64_t pos) { return class_of(char_at(text, pos), true); };
    const CharClass run = cls(at);
    std::uint64_t start = at;
    while (start > 0 && cls(prev_char(text, start)) == run) start = prev_char(text, start);
    std::uint64_t end = next_char(text, at);
    if (!at_end) {
        while (end < text.size() && cls(end) == run) end = next_char(text, end);
    }
    return {start, end};
}

core::Style style_at_caret(const NoteText& note, std::uint64_t offset) {
    const std::string& text = note.text;
    const bool line_start = offset == 0 || (offset <= text.size() && text[offset - 1] == '\n');
    // On an empty line the line feed itself is asked for the style, not the text of the line
    // before.
    if (line_start && offset < text.size() && text[offset] == '\n') return core::typing_style(note.runs, offset, offset + 1);
    return core::style_before(note.runs, offset);
}

core::Style typing_style(const NoteText& note) {
    return note.pending ? *note.pending : style_at_caret(note, note.caret);
}

bool note_is_blank(std::string_view text) { return core::trim_white_space(text).empty(); }

}  // namespace notes
