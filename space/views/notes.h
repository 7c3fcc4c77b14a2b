#pragma once
// The panel around a note's text: a header with its title and close button,
// a formatting toolbar (bold, italic, underline, text size, highlight, line
// height) and a footer with the save state and "Save". The text itself is
// edited by the application; every control here is a request.

#include <cstdint>
#include <vector>

#include "space/views/actions.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

struct HitRegion;

inline constexpr std::uint32_t default_highlight = 0xFFF2A8;

// `palette_request` is set when "A" is clicked; the popup "note_palette"
// opens from it.
void notes_editor(quorl::Ctx& ctx, const NotesModel& model, float scale, std::vector<OverlayAction>& actions,
                  std::vector<HitRegion>& hits, bool& palette_request);
void highlight_palette(quorl::Ctx& ctx, const NotesModel& model, std::vector<OverlayAction>& actions);

// The colour of the bar under "A": the selection's highlight, else the first.
std::uint32_t current_highlight(const NotesModel& model);
// The theme colour of the footer's status text by its kind.
std::uint8_t status_colour(std::uint8_t kind);

}  // namespace views
