#pragma once
// Editing the note shown in the notes panel: inserting and replacing text
// in the current style, the formatting commands, caret moves by lines,
// pages and line ends, and what each key does while the notepad has the
// keyboard focus. The line index is repaired after every text edit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plat/events.h"
#include "space/notes/notelayout.h"
#include "space/notes/notetext.h"
#include "term/keys.h"

namespace notes {

// Text sizes the size commands step through.
inline constexpr std::uint8_t note_sizes[] = {10, 12, 14, 16, 18, 20, 24, 28, 32};

// The note's lines as the panel shows them.
struct NotepadLayout {
    NoteLineIndex index;
    bool stale = true;    // to be laid out again before its next use
    float zoom = 1;       // pixels per size unit: the zoom choice times the UI scale
    std::int32_t page = 0;  // the text area's height, for page steps
    bool scroll_to_caret = false;
    bool usable() const { return !stale && index.valid(); }
};

NoteLayoutContext notepad_context(const NoteText& note, NoteMetrics& metrics, float zoom);

// Lays the note out again at `width` when it is stale, the width changed or
// the lines do not reach the text's end; true when it did.
bool refresh_notepad_layout(const NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::int32_t width);

// Replaces [start, start + remove_length) by `text` in the pending style,
// else the style at start. Nothing happens when both are empty; false then.
bool replace_in_notepad(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::uint64_t start,
                        std::uint64_t remove_length, std::string_view text, std::uint8_t kind);
// Cleans the text and puts it in place of the selection; it joins the
// typing step before it only when `typing` and nothing was selected.
bool insert_in_notepad(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, std::string_view text,
                       bool typing);

enum class NoteFormat : std::uint8_t { toggle = 0, colour = 1, smaller = 2, larger = 3, spacing = 4 };
// Toggle's value: 0 bold, 1 italic, 2 underline. Colour's: the highlight
// index, 0 for none.
void format_notepad(NoteText& note, NotepadLayout& layout, NoteFormat command, std::uint8_t value);

// The next listed size above (larger) or below (smaller) a size, else the size itself.
std::uint8_t step_note_size(std::uint8_t size, bool larger);

void move_caret_vertically(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, int delta, bool by_page,
                           bool extend);

// Where Home (end false) and End put the caret: the visual line's ends while
// the layout is usable, else the text line's.
std::uint64_t line_bounds(const NoteText& note, const NotepadLayout& layout, bool end);

struct NotepadKeyResult {
    bool edited = false;  // the text or its styles changed
    bool leave = false;   // the notepad gives up the keyboard
    bool save = false;    // Ctrl+S
    std::optional<std::string> copy;  // for the clipboard
};

using NoteKey = std::variant<plat::KeyCode, std::string>;
NotepadKeyResult notepad_key(NoteText& note, NotepadLayout& layout, NoteMetrics& metrics, const NoteKey& key,
                             term::KeyModifiers mods, const std::function<std::optional<std::string>()>& clipboard);

}  // namespace notes
