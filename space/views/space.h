#pragma once
// The space view: everything drawn around and over a space's terminals once
// a frame (card headers, grid header, strip, empty state, add button, start
// page, Log & Stats, status row, Manager chat, notes). The application lays
// the space out and hands each part's rectangle in window pixels; the view
// places widgets there and reports what the user asked for as actions. The
// Manager chat is the agents' view, drawn through the input's slot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "space/views/actions.h"
#include "space/views/frame_input.h"
#include "space/views/overlay.h"
#include "core/rect.h"
#include "space/views/space_models.h"
#include "ui/ctx.h"

namespace views {

// The space view's root begins below the title bar.
inline constexpr float space_top = 40;
// The canvas holds at most this many terminals.
inline constexpr std::size_t canvas_terminal_limit = 24;

// One widget over a terminal and the rectangle it may claim there: after
// the frame it becomes an input region of the overlay.
struct HitRegion {
    std::uint32_t id = 0;
    core::Rect clip;
};

// What one frame of the space view reads and writes besides the frame input.
struct SpaceFrame {
    const SpaceInput& in;
    const ViewFlags& flags;
    float scale = 1;
    std::vector<OverlayAction>& actions;
    std::vector<HitRegion>& hits;
    std::optional<FolderSearchState>& folder_search;
    SpaceViewState& state;
    bool folder_popup_drawn = false;  // out: the view showed the folder search itself
};

void draw_space(quorl::Ctx& ctx, SpaceFrame& frame);

// Opens a full-size node that puts its content at `rect` (window pixels)
// under the title bar; close it with end_container.
void place_at(quorl::Ctx& ctx, const core::Rect& rect, float scale);

// Registers the widget drawn last with a clipping rectangle.
void hit_last(quorl::Ctx& ctx, std::vector<HitRegion>& hits, const core::Rect& clip);

// The input regions of a frame's hit list: each widget's rectangle in window
// pixels, cut to its clip; empty results are dropped.
std::vector<core::Rect> hit_regions_of(const quorl::Ctx& ctx, const std::vector<HitRegion>& hits, float scale);

void place_empty_state(quorl::Ctx& ctx, const core::Rect& rect, float scale, std::uint8_t kind,
                       std::vector<OverlayAction>& actions, std::vector<HitRegion>& hits);
void place_add_node(quorl::Ctx& ctx, const AddNodeModel& model, float scale, std::vector<OverlayAction>& actions,
                    std::vector<HitRegion>& hits);
void new_terminal_menu(quorl::Ctx& ctx, const AddNodeModel& model, std::vector<OverlayAction>& actions);

// The "folders" popup: consumes the search's open and close requests, shows
// the folder search while open, and reads its open flag back. `placement`
// is quorl's popup placement, hung from the widget drawn just before.
void folder_popup(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions);
void folder_popup_at(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions,
                     std::uint8_t placement);
// The same popup hung from an invisible node of `w` x `h` window pixels.
void folder_anchor(quorl::Ctx& ctx, FolderSearchState& search, std::vector<OverlayAction>& actions, float w, float h,
                   float scale);

// The stock palette of quorl's light or dark look, made once per mode.
const std::array<quorl::Colour, 35>& stock_palette(bool dark);

}  // namespace views
