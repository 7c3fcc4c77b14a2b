// The library's own steps that views never call: the frame start's hover
// resolution, the solver's passes, the node painter, the painter's primitives
// and the glyph cache.
#pragma once

#include <cstdint>

#include "ui/ctx.h"

namespace quorl {

// interact.cpp
void resolve_hover(Ctx& ctx);
void move_focus_by_tab(Ctx& ctx);
// A text the last paint cut with "…" shows its whole text as a tooltip while
// the pointer rests on it, unless a widget there asked for a tooltip of its own.
void tooltip_for_cut_text(Ctx& ctx);

// ctx.cpp
void theme_fade_step(Ctx& ctx);
std::uint32_t finalise_hash(std::uint32_t h);
void lower_repaint_delay(Ctx& ctx, float delay);
// One frame of a damped spring (period in seconds, damping 2 = critical);
// true once settled on the target.
bool step_spring(Ctx& ctx, float& value, float& velocity, float target, float period, float damping,
                 float value_eps, float velocity_eps);

// layout.cpp: node steps the widgets share
// Adds a node under the open parent and makes it the open parent.
std::int32_t open_child(Ctx& ctx, std::uint32_t id);
// A text node with its own line height; an icon glyph centred across its row.
std::int32_t text_line(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour, bool wrap,
                       float line_height);
std::int32_t icon_line(Ctx& ctx, std::string_view glyph, float size, Colour colour);

// solver.cpp
void measure_widths(Ctx& ctx, std::int32_t node);
// text_width of a text node's own text, answered from the last frame when
// the node at that index held the same text in the same font.
float node_text_width(Ctx& ctx, std::int32_t node);
// The longest start of a one-line text whose glyphs end within `room`: its
// end (a byte offset) and the width it takes.
struct TextPrefix {
    std::size_t end = 0;
    float width = 0;
};
TextPrefix text_prefix_within(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular,
                              float room);
// draw_text_fit for a text already measured (`whole_width`) wider than its box.
void draw_cut_text(Ctx& ctx, std::int32_t font, float size, float x, float y, float max_width, Colour colour,
                   std::string_view text, bool tabular, float whole_width);
// Assigns widths top-down and measures heights on the way back up.
void assign_widths(Ctx& ctx, std::int32_t node);
// Assigns heights and places nodes, top-down; the node's own rectangle is known.
void place(Ctx& ctx, std::int32_t node);
void layout_tree(Ctx& ctx, std::int32_t root, float x, float y, float width, float height);

// paint.cpp
struct Rect;
void paint_node(Ctx& ctx, std::int32_t node, float clip_x, float clip_y, float clip_w, float clip_h);

// painter.cpp
std::uint32_t reserve(Ctx& ctx, std::uint32_t vertex_count, std::uint32_t index_count);
// The batch part of `reserve` alone, for a caller that appends its vertices
// whole (each written once, not zeroed first): the index of the next vertex.
std::uint32_t join_batch(Ctx& ctx, std::uint32_t index_count);
std::uint32_t sdf_quad(Ctx& ctx, float cx, float cy, float hw, float hh, float aa,
                       const float radii[4], float border_width, int kind,
                       const Colour colours[4], Colour border_colour, std::uint64_t texture,
                       float u_min, float v_min, float u_max, float v_max);
Colour apply_opacity(const Ctx& ctx, Colour colour);
void reset_draw_state(Ctx& ctx);

// glyphs.cpp
void reset_glyph_atlas(Ctx& ctx);
void upload_glyph_atlas(Ctx& ctx);

// text.cpp
float line_metric(const Ctx& ctx, std::int32_t font_handle, float size);
// note_painted_text for a text drawn cut with "…": `needed` is the width its
// whole text needs, in logical units.
void note_cut_text(Ctx& ctx, Rect rect, std::string_view text, float needed);
// Keeps a text the paint cut with "…", whole, for its tooltip.
void remember_cut_text(Ctx& ctx, Rect rect, std::string_view text);
void load_builtin_fonts(Ctx& ctx);
// The kerning of printable ASCII pairs of font record f, 95 x 95 in em units.
const float* ascii_kerning(Ctx& ctx, std::int32_t f);

// Derived constants shared by several steps.
constexpr std::uint32_t kRootId = 0x0D78DB3B;

} // namespace quorl
