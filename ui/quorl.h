// quorl, the immediate-mode UI library: what a window and its views call.
//
// A frame: input operations -> begin_frame -> views declare layout nodes and
// ask interact() for last frame's hover and clicks -> end_frame lays out,
// paints into the draw lists and records the hit rectangles of the next frame.
// Everything runs on the UI thread of the window that owns the context.
//
// Sections:
//   context and frames   Ctx, begin_frame, end_frame
//   ids                  id_from_label, push_id, pop_id
//   per-id state         state<T>, rect_of
//   layout               open_node, row, column, text, spacer, ...
//   text                 fonts, glyph_steps, text_width, wrap_text
//   drawing              fill_rect, bordered_rect, shadow_rect, polyline, draw_text, ...
//   input                mouse_button, mouse_move, mouse_wheel, key_press, push_text_input
//   interaction          interact, popups, tooltip_for, scroll_to
//   motion               animate, fade_toward, spinner
//   overlays             ui/overlay.h: popups, menus, tooltips, drags
//                        ui/button.h: push buttons, focus ring, icon cross-fade, toolbar scopes
//                        ui/field.h: text fields, toggle, choice (include these where used)
//                        ui/select.h: select, value column
//                        ui/commands.h: command palette
//                        ui/sheet.h: sheets
//                        ui/pickers.h: date and colour fields, calendar
//                        ui/calendar.h: date range picker, month calendar, picker trigger
//                        ui/time_picker.h: time picker
//                        ui/actions.h: action buttons, split buttons
//                        ui/confirm.h: confirm button, scrollbar
//                        ui/chrome.h: title bar, window buttons, status bar
//                        ui/panes.h: toggle group, split panes, image box
//                        ui/data.h: sections, list items, table rows, virtual list
//   widgets              (include each where used)
//                        ui/labels.h: label, heading, caption, field_label, link, key_caps
//                        ui/badge.h: badges and avatars
//                        ui/card.h: cards and empty states
//                        ui/alert.h: inline alerts
//                        ui/progress.h: progress bars, skeletons, arc spinners
//                        ui/scroll.h: scroll areas, scroll_container, auto_child_id
//                        ui/table.h: table frame, sortable header, cell steps
//                        ui/routines.h: divider, image, canvas, rule and check box paints
//                        ui/meters.h: sparkline, copy button
//                        ui/choice.h: choice cards
//                        ui/people.h: chat messages, avatar stacks
//                        ui/timeline.h: timeline entries, shimmer text, clipboard
//                        ui/status.h: status marks and chips
//                        ui/suggest.h: suggestion cards
//                        ui/fold.h: chevron, folding body, thinking block
//                        ui/agent_cards.h: tool call cards, plan views
//                        ui/model_picker.h: model picker
//                        ui/context_meter.h: context meter
//                        ui/composer.h: prompt composer
//                        ui/controls.h: checkbox, switch, option and tab strips, nav items, chips, steps, breadcrumb
//                        ui/painters.h: focus ring and halo, scroll bar, day cell, step circle, date range text
//                        ui/disclosure.h: canvas with pointer report, stat card, hover card, banner
//                        ui/mdview.h: markdown drawing, link clicks
//                        ui/code.h: code view
//                        ui/jsonview.h: folding JSON tree with its verdict
//                        ui/logview.h: log viewer over a LogBuffer
//                        ui/grid.h: data grid with virtualised rows
//                        ui/sharebar.h: share bar with legend
//                        ui/nodes.h: node editor with edges, minimap and request queues
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ctx.h"

namespace quorl {

// ---- context and frames -------------------------------------------------------

// Opens a frame; dt is the frame's duration in seconds (clamped to 0..0.25).
void begin_frame(Ctx& ctx, float dt);
// Lays out, paints and publishes the frame; returns the clear colour.
// Nothing happens when no frame is open.
Colour end_frame(Ctx& ctx);
// The draw data of the last ended frame, valid until the next begin_frame.
FrameDrawData frame_draw_data(const Ctx& ctx);

// Closes the popup shown last: its id, its container and its layer; returns
// the layer id it goes back to (0 when no popup was shown).
std::uint32_t end_popup(Ctx& ctx);

void set_platform_hook(Ctx& ctx, std::unique_ptr<PlatformHook> hook);
void set_clipboard_hook(Ctx& ctx, std::unique_ptr<ClipboardHook> hook);

// The 35 first palette colours of a default context of the mode.
const std::array<Colour, 35>& default_palette(bool dark);
// Starts the cross-fade to the other mode's theme; nothing when unchanged.
void set_dark(Ctx& ctx, bool dark);

struct CalendarDate {
    int year = 0, month = 0, day = 0;
};
CalendarDate today();
// A copy cut back to the last character boundary at or below max_bytes.
std::string truncate_text(std::string_view text, std::size_t max_bytes);

// ---- ids --------------------------------------------------------------------------

// 32-bit hash of a label (from its first "###" on) under the top of the id
// stack; never 0.
std::uint32_t id_from_label(const Ctx& ctx, std::string_view label);
void push_id(Ctx& ctx, std::uint32_t n);
std::uint32_t push_label_id(Ctx& ctx, std::string_view label);
void pop_id(Ctx& ctx);
// An id for a container without a label, stable while declarations keep
// their order.
std::uint32_t auto_id(Ctx& ctx);
// The part of a label that is shown: everything before the first "##".
std::string_view visible_label(std::string_view label);

// ---- per-id state --------------------------------------------------------------

StateEntry& state_entry(Ctx& ctx, std::uint32_t id);

// The id's state of type T, created with T's default on first use. The
// reference is valid until the next call into the store.
template <class T>
T& state(Ctx& ctx, std::uint32_t id) {
    StateEntry& entry = state_entry(ctx, id);
    const void* tag = state_type_tag<T>();
    for (StateObject& o : entry.objects)
        if (o.tag == tag) return *static_cast<T*>(o.object.get());
    entry.objects.push_back({tag, std::make_shared<T>()});
    return *static_cast<T*>(entry.objects.back().object.get());
}

// The rectangle the last layout gave the id; zeros when it has none.
Rect rect_of(const Ctx& ctx, std::uint32_t id);

// Keys of second state objects of one id.
constexpr std::uint32_t kSpringKey = 0xA11A11;
constexpr std::uint32_t kScrollBarKey = 0x5C5C5C5C;
constexpr std::uint32_t kScrollBarXKey = 0x5C5C5C5D;
// The band along a scroll area's edge that its bar takes (and answers clicks in).
constexpr float kScrollBarBand = 12;
constexpr std::uint32_t kPopupNavKey = 0x4E4156;

// ---- layout -------------------------------------------------------------------

// Opens a container; returns its id (0 for an unlabelled plain container).
std::uint32_t open_node(Ctx& ctx, const Style& style);
std::uint32_t column(Ctx& ctx, Style style);
std::uint32_t row(Ctx& ctx, Style style);
// Closes the innermost container; had_disabled_scope pops the scope that a
// begin_disabled opened with it.
void end_container(Ctx& ctx, bool had_disabled_scope = false);
void begin_disabled(Ctx& ctx, bool disabled);

std::int32_t new_node(Ctx& ctx, std::uint32_t id);
std::int32_t spacer(Ctx& ctx, float size);
std::int32_t fill_spacer(Ctx& ctx);
std::int32_t separator(Ctx& ctx);
std::int32_t text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                  bool wrap);
std::int32_t absolute_box(Ctx& ctx, std::uint32_t id, float x, float y, float width, float height);
std::int32_t open_layer(Ctx& ctx, std::uint32_t layer_id, std::uint32_t order_key,
                        std::uint32_t anchor_id, std::uint8_t placement, float gap);
std::uint32_t canvas(Ctx& ctx, std::uint32_t id, Size width, Size height, PaintFn paint,
                     bool on_top);
// Replaces a node's custom paint (or text paint) callback.
void set_paint(Ctx& ctx, std::int32_t node, PaintFn paint);
void set_text_paint(Ctx& ctx, std::int32_t node, TextPaintFn paint);
Node& node_at(Ctx& ctx, std::int32_t index);

// A scroll container: opens its content node; close it with end_container.
struct ScrollOptions {
    Size width = fill(), height = fill();
    float padding = 0;
    float gap = 0;
    float max_height = 0;
    bool scroll_x = false;
    bool pin_bar_x = false; // the horizontal bar shows whenever the content is wider
};
std::uint32_t scroll_area(Ctx& ctx, std::uint32_t id, const ScrollOptions& options);
// Sets the vertical scroll target of the scroll container with that label.
void scroll_to(Ctx& ctx, std::string_view label, float y);

// Layer placement codes.
enum Placement : std::uint8_t {
    kBelowLeft = 0, kBelowCentre, kBelowRight, kAboveLeft, kAboveCentre, kAboveRight,
    kRightTop, kLeftTop, kRightCentre, kLeftCentre,
    kFullWindow = 100, kWindowCentre = 101, kAtPosition = 102,
};

// ---- text ---------------------------------------------------------------------------

// Adds a font file; 16 + its number, or -1 when it is not a font.
std::int32_t add_font(Ctx& ctx, std::vector<std::uint8_t> bytes);
void set_font_role(Ctx& ctx, std::uint32_t role, std::int32_t handle);
// Font number of a handle; -1 when the context has no font.
std::int32_t resolve_font(const Ctx& ctx, std::int32_t handle);

struct GlyphChoice {
    std::int32_t font = -1;
    std::uint32_t glyph = 0;
};
GlyphChoice glyph_for_char(Ctx& ctx, std::int32_t font, std::uint32_t ch);
float kern_pair(Ctx& ctx, std::int32_t font, std::uint32_t ch1, std::uint32_t ch2,
                std::uint32_t glyph1, std::uint32_t glyph2);
float tracking(float size);

struct DecodedUtf8 {
    std::uint32_t length = 1;
    std::uint32_t ch = 0;
};
DecodedUtf8 decode_utf8_char(const char* bytes, std::size_t length);

struct GlyphStep {
    std::uint32_t ch = 0;
    std::uint32_t glyph = 0;
    std::int32_t font = -1;
    std::uint32_t start = 0, end = 0;
    float pen_x = 0;
    float size = 0;
    float advance = 0;
    float glyph_offset = 0;
};

// Walks a text glyph by glyph with kerning, letter spacing and optional
// tabular digits: while (steps.next()) use steps.step.
struct GlyphSteps {
    Ctx* ctx = nullptr;
    std::string_view text;
    std::uint32_t position = 0;
    std::int32_t font = -1;
    float size = 0;
    float pen = 0;
    std::uint32_t previous_ch = 0;
    std::uint32_t previous_glyph = 0;
    std::int32_t previous_font = -1;
    float letter_spacing = 0;
    bool tabular = false;
    GlyphStep step;

    bool next();
    // After a line feed, for callers that lay out lines themselves.
    void new_line() {
        pen = 0;
        previous_glyph = 0;
    }
};
GlyphSteps glyph_steps(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular);
struct TextBlock {
    float width = 0, height = 0, ascent = 0, descent = 0, line_height = 0;
};
TextBlock text_block_size(Ctx& ctx, std::int32_t font, float size, std::string_view text);

float text_width(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular);

std::uint32_t wrap_text(Ctx& ctx, std::int32_t font, float size, std::string_view text,
                        float max_width, std::vector<WrappedLine>& lines);
std::vector<WrappedLine> wrap_text_pretty(Ctx& ctx, std::int32_t font, float size,
                                          std::string_view text, float max_width);

// ---- drawing (logical units; colours may be theme colour markers) --------------

struct Radii {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static constexpr Radii all(float r) { return {r, r, r, r}; }
};
struct Point {
    float x = 0, y = 0;
};
struct MeshVertex {
    float x = 0, y = 0;
    Colour colour = 0;
};

Colour resolve_theme_colour(const Ctx& ctx, Colour colour);
void push_clip(Ctx& ctx, Rect rect);
void pop_clip(Ctx& ctx);
// Pushes a layer combined with the top one; ignored when the stack is full
// (returns false then, and the caller must not pop).
bool push_layer(Ctx& ctx, float scale, float offset_x, float offset_y, float opacity);
void pop_layer(Ctx& ctx);

// A paint callback that draws a text itself (not by a text node) notes it
// with its logical rectangle, so painted_texts name it where it shows: moved
// and scaled by the layers around it and cut to the clip.
void note_painted_text(Ctx& ctx, Rect rect, std::string_view text);
// The text of one of painted_texts.
std::string_view painted_text(const Ctx& ctx, const PaintedText& painted);
// The whole text of one of cut_texts.
std::string_view cut_text_of(const Ctx& ctx, const CutText& cut);

void fill_rect(Ctx& ctx, Rect rect, Radii radii, Colour colour);
void bordered_rect(Ctx& ctx, Rect rect, Radii radii, Colour fill, Colour border, float border_width);
void gradient_rect(Ctx& ctx, Rect rect, Radii radii, Colour top, Colour bottom);
void shadow_rect(Ctx& ctx, Rect rect, Radii radii, float blur, float spread, float dx, float dy,
                 Colour colour);
void image(Ctx& ctx, std::uint64_t texture, Rect rect, Rect texture_rect, Radii radii, Colour tint);
void fill_circle(Ctx& ctx, float cx, float cy, float r, Colour colour);
void fill_polygon(Ctx& ctx, std::span<const Point> points, Colour colour);
void polyline(Ctx& ctx, std::span<const Point> points, float width, Colour colour, bool closed);
void arc(Ctx& ctx, float cx, float cy, float r, float start, float end, float width, Colour colour);
void arc_spinner(Ctx& ctx, float cx, float cy, float r, float width, Colour colour);
void check_mark(Ctx& ctx, Rect rect, float progress, float width, Colour colour);
void edge_highlight(Ctx& ctx, Rect rect, Radii radii, float strength);
void mesh(Ctx& ctx, std::span<const MeshVertex> vertices, std::span<const std::uint32_t> indices);
void blur_region(Ctx& ctx, Rect rect, float blur, float radius);

// One line of text with its top-left corner at (x, y).
void draw_text(Ctx& ctx, std::int32_t font, float size, float x, float y, Colour colour,
               std::string_view text, bool tabular);
// The text, or its longest prefix that fits followed by "…".
void draw_text_fit(Ctx& ctx, std::int32_t font, float size, float x, float y, float max_width,
                   Colour colour, std::string_view text, bool tabular);

// ---- input (between frames) ------------------------------------------------------

// Button 0 left, 1 right, 2 middle; x, y in physical pixels.
void mouse_button(Ctx& ctx, int button, bool down, std::int32_t x, std::int32_t y, float scale);
void mouse_move(Ctx& ctx, std::int32_t x, std::int32_t y, float scale);
void mouse_leave(Ctx& ctx);
// Wheel steps (positive dy: towards the top of the content); 44 units a step.
void mouse_wheel(Ctx& ctx, float dx, float dy);
void key_press(Ctx& ctx, Key key, std::uint32_t modifiers);
void key_release(Ctx& ctx, Key key, std::uint32_t modifiers);
// Typed text; Ctrl or Alt turn letters and digits into key presses.
void text_typed(Ctx& ctx, std::string_view text, std::uint32_t modifiers);
void push_text_input(Ctx& ctx, std::string_view bytes);
// Whether typed text waits for the next frame's text field to take it.
bool text_waiting(const Ctx& ctx);

// ---- interaction ----------------------------------------------------------------

Response interact(Ctx& ctx, std::uint32_t id, std::uint32_t sense);
// Focuses the widget when it next calls interact as focusable.
void request_focus(Ctx& ctx, std::uint32_t id);
// Limits the next frame's Tab moves to the focusables of one layer (a modal).
void set_focus_scope(Ctx& ctx, std::uint32_t layer_id);
void tooltip_for(Ctx& ctx, std::uint32_t id, std::string_view text);
// True when the widget called interact in a disabled scope this frame; such a
// widget shows no tooltip.
bool drawn_disabled(const Ctx& ctx, std::uint32_t id);

void open_popup(Ctx& ctx, std::string_view label);
void close_popup(Ctx& ctx, std::string_view label);
void toggle_popup(Ctx& ctx, std::string_view label);
bool is_popup_open(const Ctx& ctx, std::string_view label);
bool any_popup_open(const Ctx& ctx);

// Cursor shapes a widget may ask for during a frame.
enum Cursor : std::uint8_t {
    kCursorArrow, kCursorHand, kCursorText, kCursorResizeX, kCursorResizeY,
    kCursorResizeDiagonal, kCursorResizeAntiDiagonal, kCursorMove, kCursorNotAllowed,
};
void set_cursor(Ctx& ctx, Cursor cursor);

// ---- motion ----------------------------------------------------------------------

// A spring toward target (period duration seconds, bounce 0..1).
float animate(Ctx& ctx, std::uint32_t id, float target, float duration, float bounce);
// Spring step on a widget's own value and velocity.
float spring_step(Ctx& ctx, float& value, float& velocity, float target, float duration,
                  float bounce);
void fade_toward(Ctx& ctx, float& value, float target, float time_constant);

struct Shimmer {
    std::int32_t node = 0;
    float half_width = 0;
    float phase = 0;
    Colour highlight = 0;
    Colour at(const Ctx& ctx, float x, Colour base) const;
};
Shimmer shimmer(std::int32_t node, float half_width, float phase, Colour highlight);

struct SpinnerOptions {
    float size = 0; // 0 or less: 24
    Colour colour = 0; // alpha 0 and not a marker: text_dim
    std::uint8_t style = 0; // 0..4
};
std::int32_t spinner(Ctx& ctx, const SpinnerOptions& options);
void draw_spinner(Ctx& ctx, std::int32_t node, std::uint8_t style, float time, Colour colour);

} // namespace quorl

// Overlay widgets, built on the operations above.
#include "ui/widgets/button.h"
#include "ui/widgets/overlay.h"
