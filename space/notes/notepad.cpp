/*
 * Applies keys, text, formatting and undo to a note while keeping its wrapped lines in step. Key
 * handling turns each key into an edit, a format command or a caret move, and hands copying,
 * saving and leaving back to the caller as results. Text changes repair the layout at once when it
 * is usable; changes of size, weight or spacing mark it stale, and the refresh lays it out anew.
 * Caret moves read the layout, so a vertical move does nothing until there is a usable one.
 */
#include "space/notes/notepad.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace notes {

namespace {

// Puts styled pieces over their range and drops the pieces left plain, so
// that equal texts always have equal run lists.
void set_pieces(core::SpanList& runs, const core::SpanList& pieces) {
    // Each piece replaces a range of its own length, so no other run moves. The pieces must be a
    // separate list, since the runs change while they are walked.
    for (const core::Span& piece : pieces) core::replace_range(runs, piece.start, piece.end - piece.start,
                                                               piece.end - piece.start, {piece});
    std::erase_if(runs, [](const core::Span& s) { return s.style.empty() || s.start >= s.end; });
    // Guards size() - 1 against wrapping on an empty list.
    if (!runs.empty()) core::merge_spans(runs, 0, runs.size() - 1);
}

core::Style current_style(const NoteText& note) { return typing_style(note); }

void flip(core::Style& style, std::uint8_t flag) {
    if (flag == 0) style.bold = !style.bold;
    else if (flag == 1) style.italic = !style.italic;
    else style.underline = !style.underline;
}

std::uint8_t stepped(std::uint8_t size, std::uint8_t base, bool larger) {
    const std::uint8_t next = step_note_size(size == 0 ? base : size, larger);
    // A step that lands on the note's own size is stored as 0, so that text has no size of its own
    // again and a run with no other styling can be dropped.
    return next == base ? 0 : next;
}

// Moves the caret; with `extend` the anchor stays put and the selection grows or shrinks. Either
// way the pending typing style is dropped, as it was meant for the old caret position.
void collapse_to(NoteText& note, std::uint64_t offset, bool extend) {
    note.caret = offset;
    if (!extend) note.anchor = offset;
    note.joinable = false;
    note.pending.reset();
}

// The step undo or redo is about to apply, as (position, old length, new
// length) of the text; none for a change of styles.
struct TextChange {
    std::uint64_t position, old_length, new_length;
};
std::optional<TextChange> next_change(const NoteUndo& step, bool undo) {
    // A step that holds other runs changes styles alone, so there is no text range to repair.
    // Otherwise undo swaps the inserted text for the removed text, and redo does the reverse.
    if (step.other_runs) return std::nullopt;
    if (undo) return TextChange{step.position, step.inserted.size(), step.removed.size()};
    return TextChange{step.position, step.removed.size(), step.inserted.size()};
}

bool undo_or_redo(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, bool undo) {
    std::optional<TextChange> change;
    // The change is copied out before undo_note or redo_note runs, because the step it is read
    // from belongs to the history those calls work on.
    if (undo && !note.history.empty()) change = next_change(note.history.back(), true);
    else if (!undo && !note.redo.empty()) change = next_change(note.redo.back(), false);
    else return false;
    if (undo) undo_note(note);
    else redo_note(note);
    if (change && layout.usable()) {
        rewrap(layout.index, notepad_context(note, metrics, layout.zoom), note.text, change->position,
               change->old_length, change->new_length);
    } else {
        // Styles can change widths anywhere in the note, so a styles step needs a full layout.
        layout.stale = true;
    }
    return true;
}

}  // namespace

// The context refers to the note's runs and does not copy them: it sees later edits, and must not
// outlive the note or the metrics.
NoteLayoutContext notepad_context(const NoteText& note, NoteMetrics& metrics, float zoom) {
    return {metrics, note.runs, zoom, spacing_factor(note.spacing), note.size};
}

// Lays out only if the layout is stale, does not reach the end of the text or has another width,
// and returns whether it did. Zoom, spacing and sizes are not compared here, so a change to one of
// them has to set `stale`.
bool refresh_notepad_layout(const NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::int32_t width) {
    const bool covers = layout.index.valid() && layout.index.lines.back().end == note.text.size();
    if (!layout.stale && covers && layout.index.width == width) return false;
    layout_note_index(layout.index, notepad_context(note, metrics, layout.zoom), note.text, width);
    layout.stale = false;
    return true;
}

bool replace_in_notepad(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::uint64_t start,
                        std::uint64_t remove_length, std::string_view text, std::uint8_t kind) {
    if (remove_length == 0 && text.empty()) return false;
    // The style is settled before the edit, while `start` still refers to the old text. A pending
    // style, set by a format command without a selection, wins over the one at the caret.
    const core::Style style = text.empty() ? core::Style{} : (note.pending ? *note.pending : style_at_caret(note, start));
    edit_note(note, start, remove_length, text, kind, style);
    if (layout.usable()) {
        // Must follow edit_note, since rewrap expects the new text and runs together with the old
        // and new lengths. An unusable layout is left for the next refresh.
        rewrap(layout.index, notepad_context(note, metrics, layout.zoom), note.text, start, remove_length, text.size());
    }
    layout.scroll_to_caret = true;
    return true;
}

bool insert_in_notepad(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::string_view text,
                       bool typing) {
    const std::string clean = clean_note_text(text);
    const bool collapsed = note.anchor == note.caret;
    // The edit counts as typing only when nothing was selected; pasting or typing over a selection
    // is a replacement. If cleaning leaves no text, a selection is still removed, and without one
    // nothing happens.
    return replace_in_notepad(note, layout, metrics, note.selection_start(), note.selection_end() - note.selection_start(),
                              clean, collapsed && typing ? edit_typing : edit_replace);
}

// Relies on note_sizes being in ascending order. A size not in the list moves to its nearest
// listed neighbour: if 12, 14 and 18 were listed, 15 would go up to 18 or down to 14. At either
// end the size is returned unchanged.
std::uint8_t step_note_size(std::uint8_t size, bool larger) {
    if (larger) {
        for (std::uint8_t listed : note_sizes)
            if (listed > size) return listed;
        return size;
    }
    for (auto it = std::rbegin(note_sizes); it != std::rend(note_sizes); ++it)
        if (*it < size) return *it;
    return size;
}

// With a selection the runs are changed on a copy, which restyle_note then receives whole. Without
// one, colour and toggles only set the pending style for the next insertion, while size commands
// act on the caret's whole line.
void format_notepad(NoteText& note, NotepadLayout& layout, NoteFormat command, std::uint8_t value) {
    const std::uint64_t start = note.selection_start(), end = note.selection_end();
    if (command != NoteFormat::spacing) note.joinable = false;
    switch (command) {
        case NoteFormat::colour: {
            if (start == end) {
                core::Style style = current_style(note);
                style.colour = value;
                note.pending = style;
                return;
            }
            core::SpanList pieces = core::pieces(note.runs, start, end);
            for (core::Span& piece : pieces) piece.style.colour = value;
            core::SpanList runs = note.runs;
            set_pieces(runs, pieces);
            // No relayout is needed, as colour takes no part in the measures.
            restyle_note(note, std::move(runs));
            return;
        }
        case NoteFormat::toggle: {
            if (start == end) {
                core::Style style = current_style(note);
                flip(style, value);
                note.pending = style;
                return;
            }
            const core::StyleFlag flag = value == 0 ? core::StyleFlag::bold
                                         : value == 1 ? core::StyleFlag::italic
                                                      : core::StyleFlag::underline;
            core::SpanList runs = note.runs;
            core::toggle_flag(runs, start, end, flag);
            // No pieces are passed: the call only drops runs that became plain and merges
            // neighbours.
            set_pieces(runs, {});
            restyle_note(note, std::move(runs));
            note.pending.reset();
            // Bold and italic change the advances. Underline is not among the measured style bits,
            // so the line breaks stay.
            if (value != 2) layout.stale = true;
            return;
        }
        case NoteFormat::smaller:
        case NoteFormat::larger: {
            const bool larger = command == NoteFormat::larger;
            core::SpanList runs = note.runs;
            if (start != end) {
                core::SpanList pieces = core::pieces(note.runs, start, end);
                // Each piece steps from its own size, so a selection of mixed sizes keeps its
                // differences until a piece reaches the end of the list.
                for (core::Span& piece : pieces) piece.style.size = stepped(piece.style.size, note.size, larger);
                set_pieces(runs, pieces);
                note.pending.reset();
            } else {
                // The caret's line, its line feed included.
                const std::size_t before = start == 0 ? std::string::npos : note.text.rfind('\n', start - 1);
                const std::uint64_t from = before == std::string::npos ? 0 : before + 1;
                const std::size_t feed = note.text.find('\n', start);
                const std::uint64_t to = feed == std::string::npos ? note.text.size() : feed + 1;
                // An empty line is either nothing at the end of the text or a lone line feed. The
                // feed takes the new size because layout takes the height of an empty line from
                // it; the pending style gives the same size to the next typed character.
                const bool empty_line = to == from || (to == from + 1 && note.text[from] == '\n');
                if (empty_line) {
                    core::Style style = current_style(note);
                    style.size = stepped(style.size, note.size, larger);
                    core::SpanList pieces = core::pieces(note.runs, from, to);
                    for (core::Span& piece : pieces) piece.style.size = style.size;
                    set_pieces(runs, pieces);
                    note.pending = style;
                } else {
                    core::SpanList pieces = core::pieces(note.runs, from, to);
                    for (core::Span& piece : pieces) piece.style.size = stepped(piece.style.size, note.size, larger);
                    set_pieces(runs, pieces);
                }
            }
            // Saved and put back around restyle_note, so the style for the next typed character
            // survives whatever that call does to it.
            const std::optional<core::Style> pending = note.pending;
            restyle_note(note, std::move(runs));
            note.pending = pending;
            layout.stale = true;
            return;
        }
        case NoteFormat::spacing:
            note.spacing = std::uint8_t((note.spacing + 1) % note_spacings);
            // Spacing belongs to the note and not to its runs, so it does not go through
            // restyle_note and the dirty state is updated here.
            update_note_dirty(note);
            layout.stale = true;
            return;
    }
}

void move_caret_vertically(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, int delta, bool by_page,
                           bool extend) {
    if (!layout.usable()) return;
    const NoteLayoutContext context = notepad_context(note, metrics, layout.zoom);
    const NoteLineIndex& index = layout.index;
    const std::size_t line = line_of_offset(index.lines, note.caret);
    // The column is measured from the caret on each call and not remembered between moves.
    const float x = std::round(x_of_offset(note.text, index.lines[line], note.caret, context));
    std::size_t target = line;
    if (by_page) {
        const std::int64_t y = index.tops[line] + std::int64_t(std::max(layout.page, 1)) * delta;
        target = delta < 0 && y < 0 ? 0 : line_at_y(index, y);
    } else {
        const std::int64_t wanted = std::int64_t(line) + delta;
        target = std::size_t(std::clamp<std::int64_t>(wanted, 0, std::int64_t(index.lines.size()) - 1));
    }
    std::uint64_t offset = 0;
    // Up on the first line goes to the start of the text, and Down on the last line to its end.
    if (target == line) offset = delta < 0 ? 0 : note.text.size();
    else offset = offset_at_x(note.text, index.lines[target], x, context);
    collapse_to(note, offset, extend);
    layout.scroll_to_caret = true;
}

std::uint64_t line_bounds(const NoteText& note, const NotepadLayout& layout, bool end) {
    if (layout.usable()) {
        const NoteLine& line = layout.index.lines[line_of_offset(layout.index.lines, note.caret)];
        if (!end) return line.start;
        // The end of a soft line is also the start of the next one, where line_of_offset would
        // place the caret, so End stops one character earlier.
        if (!line.hard && line.start != line.end) return prev_char(note.text, line.end);
        return line.end;
    }
    // Without a usable layout the bounds are those of the paragraph, found by its line feeds.
    if (!end) {
        const std::size_t feed = note.caret == 0 ? std::string::npos : note.text.rfind('\n', note.caret - 1);
        return feed == std::string::npos ? 0 : feed + 1;
    }
    const std::size_t feed = note.text.find('\n', note.caret);
    return feed == std::string::npos ? note.text.size() : feed;
}

NotepadKeyResult notepad_key(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, const NoteKey& key,
                             term::KeyModifiers mods, const std::function<std::optional<std::string>()>& clipboard) {
    NotepadKeyResult result;
    // Taken once, before any edit. The helpers below rely on these bounds, so the selected text
    // has to be read before it is removed.
    const std::uint64_t start = note.selection_start(), end = note.selection_end();
    const auto selected = [&] { return note.text.substr(start, end - start); };
    const auto insert = [&](std::string_view text, bool typing) {
        result.edited = insert_in_notepad(note, layout, metrics, text, typing) || result.edited;
    };
    const auto remove = [&](std::uint64_t from, std::uint64_t to, std::uint8_t kind) {
        result.edited = replace_in_notepad(note, layout, metrics, from, to - from, "", kind) || result.edited;
    };
    const auto format = [&](NoteFormat command, std::uint8_t value) {
        const core::SpanList runs = note.runs;
        const std::uint8_t spacing = note.spacing;
        format_notepad(note, layout, command, value);
        // Compares with copies made beforehand, because a command may leave the text's styling
        // alone: Ctrl+B without a selection only sets the pending style and does not count as an
        // edit.
        result.edited = note.runs != runs || note.spacing != spacing;
    };

    if (const auto* text = std::get_if<std::string>(&key)) {
        // Control alone makes a shortcut. Text that comes with Alt, with or without Control, is
        // ignored.
        if (mods.control && !mods.alt) {
            if (text->size() != 1) return result;
            // Lower-cased so that shortcuts also work with Shift or Caps Lock; the cast avoids
            // passing a negative char to tolower.
            const char c = char(std::tolower(static_cast<unsigned char>((*text)[0])));
            switch (c) {
                case '+': case '=': format(NoteFormat::larger, 0); break;
                case '-': case '_': format(NoteFormat::smaller, 0); break;
                case 'b': format(NoteFormat::toggle, 0); break;
                case 'i': format(NoteFormat::toggle, 1); break;
                case 'u': format(NoteFormat::toggle, 2); break;
                case 'a':
                    note.anchor = 0;
                    note.caret = note.text.size();
                    note.joinable = false;
                    break;
                case 'c':
                    if (start != end) result.copy = selected();
                    break;
                case 'x':
                    if (start != end) {
                        result.copy = selected();
                        remove(start, end, edit_replace);
                    }
                    break;
                case 'v':
                    // The callback may be unset or return nothing, and then the note stays as it
                    // is.
                    if (auto pasted = clipboard ? clipboard() : std::nullopt) insert(*pasted, false);
                    break;
                case 'z': result.edited = undo_or_redo(note, layout, metrics, true); break;
                case 'y': result.edited = undo_or_redo(note, layout, metrics, false); break;
                case 's': result.save = true; break;
                default: break;
            }
            layout.scroll_to_caret = true;
            return result;
        }
        if (!mods.alt) insert(*text, true);
        return result;
    }

    const plat::KeyCode code = std::get<plat::KeyCode>(key);
    const bool extend = mods.shift;
    switch (code) {
        case plat::KeyCode::Enter: insert("\n", true); break;
        case plat::KeyCode::Tab: insert("  ", true); break;
        case plat::KeyCode::Space: insert(" ", true); break;
        case plat::KeyCode::Escape: result.leave = true; break;
        case plat::KeyCode::Backspace:
            // A selection is removed as a whole and Control has no effect on it. Otherwise one
            // character goes, or with Control everything back to the word step; at the start of
            // the text nothing happens.
            if (start != end) remove(start, end, edit_replace);
            else if (note.caret > 0)
                remove(mods.control ? word_step(note.text, note.caret, false) : prev_char(note.text, note.caret),
                       note.caret, edit_backspace);
            break;
        case plat::KeyCode::Delete:
            if (start != end) remove(start, end, edit_replace);
            else if (note.caret < note.text.size())
                remove(note.caret, mods.control ? word_step(note.text, note.caret, true) : next_char(note.text, note.caret),
                       edit_delete);
            break;
        case plat::KeyCode::Left:
        case plat::KeyCode::Right: {
            const bool right = code == plat::KeyCode::Right;
            // Without Shift, an arrow on a selection goes to the edge on its side and no further,
            // even with Control held. With Shift the caret moves on and the anchor stays.
            if (start != end && !extend) collapse_to(note, right ? end : start, false);
            else if (mods.control) collapse_to(note, word_step(note.text, note.caret, right), extend);
            else collapse_to(note, right ? next_char(note.text, note.caret) : prev_char(note.text, note.caret), extend);
            break;
        }
        case plat::KeyCode::Home:
        case plat::KeyCode::End: {
            const bool to_end = code == plat::KeyCode::End;
            // Control goes to the bounds of the whole text, otherwise the bounds are those of the
            // visual line.
            collapse_to(note, mods.control ? (to_end ? note.text.size() : 0) : line_bounds(note, layout, to_end), extend);
            break;
        }
        case plat::KeyCode::Up: move_caret_vertically(note, layout, metrics, -1, false, extend); break;
        case plat::KeyCode::Down: move_caret_vertically(note, layout, metrics, 1, false, extend); break;
        case plat::KeyCode::PageUp: move_caret_vertically(note, layout, metrics, -1, true, extend); break;
        case plat::KeyCode::PageDown: move_caret_vertically(note, layout, metrics, 1, true, extend); break;
        default: break;  // Insert and the function keys do nothing here
    }
    layout.scroll_to_caret = true;
    return result;
}

}  // namespace notes
