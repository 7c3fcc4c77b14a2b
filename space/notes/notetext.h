#pragma once
// A note: the rich text of one pane's notepad or of the workspace note. Plain
// UTF-8 text with style runs, a base size and a line spacing, the one edit
// operation with its undo history (typing, Backspace and Delete join into
// one step each), and the caret and word steps that the editor moves by.
//
// All offsets are byte offsets on character boundaries of the text.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rich.h"

namespace notes {

// Edit kinds: a replacement never joins the step before it; typing,
// Backspace and Delete each join a run of their own kind.
inline constexpr std::uint8_t edit_replace = 0;
inline constexpr std::uint8_t edit_typing = 1;
inline constexpr std::uint8_t edit_backspace = 2;
inline constexpr std::uint8_t edit_delete = 3;

// Removed plus inserted bytes the history keeps at most (the newest step
// always stays, however large).
inline constexpr std::uint64_t note_history_cap = 32ull * 1024 * 1024;

inline constexpr std::uint8_t default_note_size = 14;  // pixels at 100 % and scale 1
inline constexpr std::uint8_t note_spacings = 3;       // 1.0, 1.2 and 1.5 times the line
float spacing_factor(std::uint8_t spacing);

struct NoteUndo {
    std::string removed, inserted;
    core::SpanList removed_runs, inserted_runs;  // relative to the position
    std::uint64_t position = 0;
    std::uint64_t anchor = 0, caret = 0;  // before the step
    std::uint8_t kind = edit_replace;
    // A change of styles alone: the run list on the other side of the step,
    // swapped with the note's on undo and redo, and the selection after it.
    std::optional<core::SpanList> other_runs;
    std::uint64_t anchor_after = 0, caret_after = 0;
};

struct NoteText {
    std::string text;
    core::SpanList runs;
    std::uint64_t anchor = 0, caret = 0;
    std::uint8_t spacing = 0;  // index into the spacing factors
    std::uint8_t size = default_note_size;
    // The style for the next typed text; none: the style at the caret.
    std::optional<core::Style> pending;
    bool dirty = false;
    bool joinable = false;  // the last edit may be continued by the next

    std::string saved_text;
    core::SpanList saved_runs;
    std::uint8_t saved_spacing = 0;
    std::uint8_t saved_size = default_note_size;

    std::deque<NoteUndo> history;  // oldest first
    std::vector<NoteUndo> redo;
    std::uint64_t history_size = 0;  // bytes the history holds

    std::uint64_t selection_start() const { return std::min(anchor, caret); }
    std::uint64_t selection_end() const { return std::max(anchor, caret); }
};

// A note holding `text` as saved, with the caret at its end. The text is
// cleaned first; runs are clipped to it.
NoteText note_from_saved(std::string_view text, core::SpanList runs, std::uint8_t size, std::uint8_t spacing);

// Replaces [position, position + removed) by `inserted` styled by `style`,
// records the step and puts the caret after the inserted text. Offsets off a
// character boundary or past the text stop the program.
void edit_note(NoteText& note, std::uint64_t position, std::uint64_t removed, std::string_view inserted,
               std::uint8_t kind, core::Style style);

// Sets the run list as one undoable step (formatting), keeping the selection.
void restyle_note(NoteText& note, core::SpanList runs);

// Undo and redo of one step; false (nothing changes) with nothing to take.
bool undo_note(NoteText& note);
bool redo_note(NoteText& note);

// Recomputes the dirty flag from the saved copy.
void update_note_dirty(NoteText& note);
// The note as it is now becomes the saved copy.
void mark_note_saved(NoteText& note);

// Cleans what enters a note: CR LF and a lone CR become LF, a tab two
// spaces, other control characters (below U+0020 but LF, U+007F to U+009F)
// go. Broken UTF-8 bytes become U+FFFD.
std::string clean_note_text(std::string_view text);

std::uint64_t next_char(std::string_view text, std::uint64_t offset);
std::uint64_t prev_char(std::string_view text, std::uint64_t offset);
// Ctrl+Left (forward false) and Ctrl+Right.
std::uint64_t word_step(std::string_view text, std::uint64_t offset, bool forward);
// What a double click selects: a run of one character class.
std::pair<std::uint64_t, std::uint64_t> word_at(std::string_view text, std::uint64_t offset);

// The style typing at `offset` continues.
core::Style style_at_caret(const NoteText& note, std::uint64_t offset);
// The style the next typed text takes: the pending one, else the text's.
core::Style typing_style(const NoteText& note);

// Whether the text holds nothing but white space.
bool note_is_blank(std::string_view text);

}  // namespace notes
