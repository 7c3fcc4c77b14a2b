// Small painters that controls attach to their layout nodes: focus rings and
// halos, scroll bars, calendar day cells, step circles and the sliding
// highlight of navigation lists; and the text of a date range.
//
// Rectangles are the node's final rectangle in logical units; colours are
// resolved against the context's theme when drawn.
#pragma once

#include <cstdint>
#include <string>

#include "ui/quorl.h"

namespace quorl {

// How far a focus ring reaches outside its widget: a clip around focusable
// widgets keeps at least this much room.
constexpr float kFocusRingReach = 5; // outset 3, width 2
// The keyboard focus ring: a 2-unit stroke 3 units outside the rectangle,
// its alpha times amount (0..1).
void paint_focus_ring(Ctx& ctx, Rect rect, Radii radii, float amount = 1);
// The same stroke just inside the rectangle, for a widget that spans its
// clip edge to edge (a table row), where a ring outside would be cut.
void paint_focus_ring_inside(Ctx& ctx, Rect rect, Radii radii, float amount = 1);

struct ScrollbarPaint {
    float position = 0;          // 0..1, how far the content is scrolled
    float visible_fraction = 1;  // viewport / content, 0..1
    float min_thumb = 24;        // shortest thumb, units
    float hover = 0, drag = 0;   // 0..1
    bool horizontal = false;
    bool scrollable = false;     // false when the content fits
};
void paint_scrollbar(Ctx& ctx, Rect rect, const ScrollbarPaint& bar);
// The thumb's rectangle inside the bar; zero size when nothing scrolls.
Rect scrollbar_thumb(Rect rect, const ScrollbarPaint& bar);

struct DayCellPaint {
    float hover = 0;
    Colour range = 0, selected_colour = 0, hover_colour = 0, today_colour = 0;
    bool in_range = false, range_starts = false, range_ends = false;
    bool selected = false, today = false;
};
void paint_day_cell(Ctx& ctx, Rect rect, const DayCellPaint& cell);

struct DateRange {
    int start_year = 0, start_month = 1, start_day = 1; // start_year 0: no date
    int end_year = 0, end_month = 1, end_day = 1;       // end_year 0: a single date
};
// "Jan 5 – Feb 3, 2025", "Dec 30, 2024 – Jan 2, 2025", "May 7, 2025" or "".
std::string date_range_label(const DateRange& range);

// Step states of a step indicator's circle.
enum StepState : std::int32_t { kStepUpcoming = 0, kStepCurrent = 1, kStepDone = 2 };
void paint_step_circle(Ctx& ctx, Rect rect, std::int32_t step_state);

// A rounded wash (radius 10) at the node's position and height, as wide as
// the anchor node; nothing without an anchor.
void paint_nav_indicator(Ctx& ctx, std::int32_t node, Colour colour);

// A grid's 16 x 16 check box: check and mixed amounts 0..1 (a dash while
// mixed and not checked).
void paint_grid_check(Ctx& ctx, Rect rect, float check, float mixed);

// A faint light across the upper part of a filled shape (0..1 strength).
void top_sheen(Ctx& ctx, Rect rect, Radii radii, float strength);

// A node's final rectangle.
Rect node_rect(const Ctx& ctx, std::int32_t node);

} // namespace quorl
