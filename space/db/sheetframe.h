#pragma once
// The frame every database sheet is drawn in: a dimmed backdrop over the
// window, a panel (centred for level 0, at the right edge for level 1), its
// header with the title, the subtitle and the close button, and the sheet's
// own body. The frame keeps nothing: the open flag and what is shown belong
// to the caller; the frame only decides when the sheet closes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ui/quorl.h"

namespace db {

// The sheets of one page across frames: the window's size in logical pixels
// and how many level-0 sheets the last frame and this one drew (Esc goes to
// a level-0 sheet over a level-1 sheet, never to both).
struct SheetCounts {
    float window_width = 0;
    float window_height = 0;
    std::uint32_t level0_previous = 0;
    std::uint32_t level0_now = 0;
};

// Called once a frame before any sheet is drawn.
void begin_sheets(SheetCounts& counts, const quorl::Ctx& ctx);

// What a sheet's body is given.
struct SheetBody {
    float window_width = 0;
    float window_height = 0;
    int level = 0;
    quorl::Colour border = 0;
};

inline constexpr float sheet_margin = 32;  // the panel keeps this much of the window free

// The panel's width for the requested one in a window this wide.
float sheet_panel_width(float requested, float window_width);

// Draws the sheet while `open` is set and clears it when the sheet is to
// close: Esc (no popup open, and for level 1 only when no level-0 sheet was
// drawn in the last frame), a press on the backdrop outside the panel, or
// the close button. The Esc it takes is used up for the rest of the frame.
void sheet(quorl::Ctx& ctx, SheetCounts& counts, int level, std::string_view title,
           std::optional<std::string_view> subtitle, bool& open, float width,
           const std::function<void(const SheetBody&)>& body);

}  // namespace db
