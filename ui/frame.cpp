// The frame end: closes what the views left open, lays out the base tree and
// every layer, places the layers on the window, paints everything in layer
// order, hands the cursor and the glyph atlas to the window and publishes
// the draw data.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/internal.h"
#include "ui/widgets/field.h"
#include "ui/widgets/overlay.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

// Runs the last half of a frame as a fixed sequence inside end_frame, with everything shared
// through Ctx. Popup scopes are unwound first, the toasts, tooltip and drag label are finished
// next, and only then is the tree laid out. Each layer gets its size and position in place_layer,
// starting from its anchor or the window, before painting begins. Painting must come before the
// atlas upload, because drawing text is what adds glyphs to the atlas.
constexpr float kWindowMargin = 8;
constexpr float kLayerInset = 16; // a layer is at most the window less this
constexpr double kCaretBlinkSeconds = 0.53;

// Rounds half up, so 801 at scale 1.25 gives 1001. The range tests come before the cast because
// converting an out-of-range float to an integer is undefined.
std::uint32_t pixel_extent(float logical, float scale) {
    float v = logical * scale + 0.5f;
    if (!(v == v)) return 0; // not a number
    if (v >= float(std::numeric_limits<std::int32_t>::max())) return std::uint32_t(std::numeric_limits<std::int32_t>::max());
    if (v <= 0) return 0;
    return std::uint32_t(v);
}

// Unwinds from the innermost popup outwards, undoing for each one its id, disabled scope, parent
// and layer, so the stacks stay in step.
void close_left_open_popups(Ctx& ctx) {
    while (!ctx.shown_popups.empty()) {
        ShownPopup entry = ctx.shown_popups.back();
        ctx.shown_popups.pop_back();
        pop_id(ctx);
        if (entry.closing && !ctx.disabled_scopes.empty()) {
            if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
            ctx.disabled_scopes.pop_back();
        }
        if (!ctx.parent_stack.empty()) ctx.parent_stack.pop_back();
        if (!ctx.layer_id_stack.empty()) {
            ctx.current_layer = ctx.layer_id_stack.back();
            ctx.layer_id_stack.pop_back();
        }
    }
}

// Width is settled before height: assign_widths runs on the chosen width, and only then is pref_h
// read. The position needs both.
void place_layer(Ctx& ctx, std::int32_t index) {
    const float W = ctx.window_width, H = ctx.window_height;
    measure_widths(ctx, index);
    Node& n = ctx.nodes[index];
    bool full = n.placement == kFullWindow;
    float width, bound;
    if (full) {
        width = W;
        bound = W;
    } else {
        switch (n.width.kind) {
        case SizeKind::Fit: width = std::min(n.pref_w, W - kLayerInset); break;
        case SizeKind::Fixed: width = n.width.value; break;
        case SizeKind::Percent: width = n.width.value * W / 100; break;
        default: width = W; break;
        }
        bound = W - kLayerInset;
    }
    // min_w is applied last and wins: with min_w 400 and a bound of 300 the layer is 400 wide.
    n.w = std::max(n.min_w, std::min({n.max_w, bound, width}));
    assign_widths(ctx, index);

    Node& m = ctx.nodes[index];
    float height;
    if (full) {
        height = H - m.layer_top_offset;
    } else {
        switch (m.height.kind) {
        case SizeKind::Fill: height = H; break;
        case SizeKind::Fixed: height = m.height.value; break;
        case SizeKind::Percent: height = m.height.value * H / 100; break;
        default: height = m.pref_h; break;
        }
        height = std::min({height, m.max_h, H - kLayerInset});
    }
    m.h = height;
    float w = m.w, h = m.h, g = m.layer_gap;

    float x = kWindowMargin, y = kWindowMargin;
    std::uint8_t code = m.placement;
    // The range tests and the subtraction below depend on the numeric order of the placement
    // codes; horizontal() takes the below codes directly as 0, 1 and 2.
    if (code <= kLeftCentre) {
        StateEntry& anchor = state_entry(ctx, m.layer_anchor);
        float ax = anchor.x, ay = anchor.y, aw = anchor.width, ah = anchor.height;
        auto horizontal = [&](int alignment) { // 0 left, 1 centre, 2 right
            return alignment == 0 ? ax : alignment == 1 ? ax + (aw - w) / 2 : ax + aw - w;
        };
        if (code <= kBelowRight) {
            x = horizontal(code);
            y = ay + ah + g;
            float flipped = ay - g - h;
            // Flips only when the other side has room. With H 600, an anchor at y 500 of height
            // 30, gap 4 and h 100, y is 534 and would end at 634, past 592, so it becomes 396.
            if (y + h > H - kWindowMargin && flipped >= kWindowMargin) y = flipped;
        } else if (code <= kAboveRight) {
            x = horizontal(code - kAboveLeft);
            y = ay - g - h;
            float below = ay + ah + g;
            if (y < kWindowMargin && below + h <= H - kWindowMargin) y = below;
        } else {
            bool to_right = code == kRightTop || code == kRightCentre;
            bool centred = code == kRightCentre || code == kLeftCentre;
            y = centred ? ay + (ah - h) / 2 : ay;
            float right = ax + aw + g, left = ax - g - w;
            if (to_right)
                x = (right + w > W - kWindowMargin && left >= kWindowMargin) ? left : right;
            else
                x = (left < kWindowMargin && right + w <= W - kWindowMargin) ? right : left;
        }
    } else if (code == kFullWindow) {
        x = 0;
        y = m.layer_top_offset;
    } else if (code == kWindowCentre) {
        x = (W - w) / 2;
        y = (H - h) / 2;
    } else if (code == kAtPosition) {
        x = m.abs_x;
        y = m.abs_y;
    }
    bool keep_inside = code <= kLeftCentre || code == kWindowCentre || code == kAtPosition;
    if (keep_inside) {
        // When the layer is too large for both margins the left one wins: W 300 and w 290 give x
        // 8, not 2.
        x = x < kWindowMargin ? kWindowMargin : std::min(x, std::max(kWindowMargin, W - kWindowMargin - w));
        y = y < kWindowMargin ? kWindowMargin : std::min(y, std::max(kWindowMargin, H - kWindowMargin - h));
    }
    Node& final_node = ctx.nodes[index];
    final_node.x = std::round(x);
    final_node.y = std::round(y);
    place(ctx, index);
}

void clear_frame_input(Ctx& ctx) {
    ctx.key_presses.fill(0);
    ctx.buttons_pressed.fill(false);
    ctx.buttons_released.fill(false);
    ctx.scroll_dx = ctx.scroll_dy = 0;
    ctx.text_input.clear();
    ctx.input_received = false;
}

} // namespace

Colour end_frame(Ctx& ctx) {
    if (!ctx.frame_open) return ctx.clear_colour;
    close_left_open_popups(ctx);
    finish_toasts(ctx);
    finish_tooltip(ctx);
    finish_drag_label(ctx);

    ctx.previous_mouse_x = ctx.mouse_x;
    ctx.previous_mouse_y = ctx.mouse_y;
    ctx.parent_stack.clear();

    const float W = ctx.window_width, H = ctx.window_height;
    layout_tree(ctx, 0, 0, 0, W, H);
    for (std::int32_t root : ctx.layer_roots) place_layer(ctx, root);

    ctx.current_layer = 0;
    ctx.cut_texts.clear();
    ctx.cut_text_store.clear();
    paint_node(ctx, 0, 0, 0, W, H);
    std::vector<std::int32_t> order = ctx.layer_roots;
    // The sort is stable, so layers of equal order paint in the order they stand in layer_roots,
    // later ones on top.
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return ctx.nodes[a].layer_order < ctx.nodes[b].layer_order;
    });
    for (std::int32_t root : order) {
        ctx.current_layer = ctx.nodes[root].layer_id;
        paint_node(ctx, root, 0, 0, W, H);
    }
    ctx.current_layer = 0;

    ctx.caret_shown_previous = ctx.caret_shown;
    // A caret that has stopped blinking (a while without edits) asks for no frame.
    if (const double since = ctx.time - ctx.caret_reset_time; ctx.caret_shown && since < kCaretBlinkStop) {
        // Asks for a frame at the next blink change: 1.3 s after a reset the phase is 0.24, so the
        // delay is 0.29 s. The extra 0.01 puts the final frame just past kCaretBlinkStop, where
        // the test above fails.
        double phase = std::fmod(since, kCaretBlinkSeconds);
        lower_repaint_delay(ctx, float(std::min(std::max(0.0, kCaretBlinkSeconds - phase), kCaretBlinkStop - since + 0.01)));
    }

    // Input that belongs to one frame is dropped only now, after the painting code has had its
    // chance to read it.
    clear_frame_input(ctx);
    if (ctx.clipboard_hook) ctx.clipboard_hook->set_cursor(ctx.cursor_code);
    // Per-id memory is never swept: widgets may rely on state surviving any
    // number of frames in which they are not declared.
    upload_glyph_atlas(ctx);

    ctx.pixel_width = pixel_extent(W, ctx.ui_scale);
    ctx.pixel_height = pixel_extent(H, ctx.ui_scale);
    ctx.clear_colour = ctx.theme.palette[kBg];
    ctx.frame_open = false;
    return ctx.clear_colour;
}

} // namespace quorl
