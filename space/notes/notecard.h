#pragma once
// The note card drawn over the panes while the notes panel is open: what its
// header shows (title, save status, the style at the caret or across the
// selection) and the painting of its bands, text, selection, highlights,
// underlines, caret and scroll bar.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/rect.h"
#include "render/canvas.h"
#include "space/notes/noteface.h"
#include "space/notes/notepad.h"

namespace notes {

inline constexpr std::array<std::uint32_t, 7> note_highlights = {0xFFF2A8, 0xBFF0C0, 0xB3ECF5, 0xFFC2DC,
                                                                 0xFFD3A1, 0xD9CCFF, 0xBCD8FF};

inline constexpr std::string_view workspace_wording = "the workspace";
inline constexpr std::string_view space_wording = "the space";

struct NoteCardModel {
    std::string title;
    std::string size_label;  // "-" when the selection mixes sizes
    std::array<std::uint32_t, 7> highlights = note_highlights;
    std::string spacing_label;
    std::string status;
    std::int64_t pane = -1;  // -1: the workspace note
    core::Rect inner;
    bool bold = false, italic = false, underline = false;
    std::uint8_t highlight = 0;
    std::uint8_t status_kind = 0;  // 0 neutral, 1 saved, 2 warning
};

// The card in its area: 4/5 of its width and height, centred.
core::Rect note_card_rect(const core::Rect& area);

// `warning`: closing or quitting found the note unsaved and saving blocked.
NoteCardModel note_card_model(const NoteText& note, std::string_view owner, std::int64_t pane, core::Rect outer,
                              bool warning, std::string_view wording);

struct NoteCardColours {
    std::uint32_t background = 0, text = 0, border = 0, selection = 0, scrollbar = 0;
};

// What the card keeps between frames: the note's lines, the scroll, and
// where its text and scroll bar were drawn (for the pointer).
struct NoteCardCache {
    NotepadLayout layout;
    std::int32_t line_height = 0;  // of the base face, the layout was made for
    float scroll = 0;
    core::Rect card, text_area, track, thumb;
    bool has_scrollbar = false;
    bool scrollbar_hot = false;  // hovered or dragged
    std::int64_t scroll_range = 0;
    std::uint64_t layouts = 0;  // full layouts made (for tests of when it lays out)
};

struct NoteCardInputs {
    float zoom = 1;   // pixels per size unit
    float scale = 1;  // the UI scale
    core::Rect area;        // the card is centred in it
    NoteCardColours colours;
    const NoteCardModel* header = nullptr;  // its title, status and style state
    bool caret_shown = true;
};

// Paints the card and brings the cache up to date; the text is laid out
// again only when the cache has no lines or the width or line height changed.
void paint_note_card(render::Canvas& canvas, NoteFaceCache& faces, const NoteCardInputs& inputs,
                     const NoteText& note, NoteCardCache& cache);

// The note offset under a point of the text area; none outside a usable layout.
std::optional<std::uint64_t> note_offset_at(const NoteText& note, NoteCardCache& cache, NoteMetrics& metrics,
                                            std::int32_t x, std::int32_t y);

}  // namespace notes
