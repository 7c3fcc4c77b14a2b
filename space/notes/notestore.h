#pragma once
// How notes are kept in the workspace file: the workspace note in its "note"
// member, a pane's note in its card's "note" key, each as its text, its
// styles in their one-line form, its base size and its line spacing factor.
// A pane note of the older form (a plain string) still reads, and damaged
// styles fall back to plain text: nothing the user wrote is dropped.

#include <optional>

#include "core/json.h"
#include "core/spaces.h"
#include "core/workspace.h"
#include "space/notes/notetext.h"

namespace notes {

// The spacing index of a saved line factor (1.0, 1.2, 1.5; others read as 1.0).
std::uint8_t spacing_of_factor(float factor);

// Reads a saved styles string for `text`, clipping entries that reach past it.
core::SpanList read_note_styles(std::string_view text, std::string_view styles);

// A saved space's terminal note and back: the text cleaned, damaged styles
// dropped, a size outside 1 to 255 the default.
NoteText note_from_space(const core::SpaceNote& saved);
core::SpaceNote space_note(const NoteText& note);

// None for an empty note; a plain string for a note without styles.
std::optional<core::Json> pane_note_json(const NoteText& note);
NoteText pane_note_from_json(const core::Json& value);

// Keeps the unknown keys of `before`; none for an empty note.
std::optional<core::WorkspaceNote> workspace_note_record(const NoteText& note,
                                                         const std::optional<core::WorkspaceNote>& before);
NoteText workspace_note_from_record(const std::optional<core::WorkspaceNote>& record);

// After the workspace was written, with `written` its note record: the
// workspace note is saved when the record holds it as it is now.
void mark_workspace_note_written(NoteText& note, const std::optional<core::WorkspaceNote>& written);
// The same for a pane's note and the value its card was written with
// (none: the card holds no note).
void mark_pane_note_written(NoteText& note, const core::Json* written);

}  // namespace notes
