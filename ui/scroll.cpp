/*
 * Turns wheel steps, presses and thumb drags into the scroll offsets of a container, and opens the
 * layout node that carries them. Both scroll_area forms translate their options into a Style and
 * pass it to scroll_container, which does the work. What lasts between calls is in the ScrollState
 * found by the container's id: the offset shown, the target it eases towards, the drag and the
 * bar's visibility. Within a call input comes first, then clamping and easing, then the node, so
 * the node gets this call's offset. The node is left open on the parent stack for the content that
 * follows.
 */
#include "ui/scroll.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/internal.h"
#include "ui/widgets/labels.h"

namespace quorl {
namespace {

constexpr float kEaseSeconds = 0.14f;
constexpr float kSnapUnits = 0.25f;
constexpr float kShowSeconds = 0.12f;
constexpr float kHideSeconds = 0.3f;
constexpr float kTrackInset = 3; // thumb travel starts this far from the top

// The background of the nearest ancestor painted fully opaque, else bg.
Colour backdrop_colour(const Ctx& ctx) {
    // Walks from the innermost parent outwards; translucent backgrounds are passed over.
    for (auto it = ctx.parent_stack.rbegin(); it != ctx.parent_stack.rend(); ++it) {
        Colour c = ctx.nodes[std::size_t(*it)].background;
        if (alpha_of(c) == 255) return c;
    }
    return ctx.theme.palette[kBg];
}

void mark_scrolled(Ctx& ctx, ScrollState& st) { st.last_scroll = ctx.time; }

// The horizontal bar along the bottom edge, dragged as the vertical one is.
void drag_bar_x(Ctx& ctx, std::uint32_t id, Rect last, float max_x) {
    // The bar needs an id of its own, apart from the container's; mixing a key into the
    // container's id gives the same one on later calls.
    Response bar_x = interact(ctx, id ^ kScrollBarXKey, kDrag | kKeepFocus);
    ScrollState& sx = state<ScrollState>(ctx, id);
    sx.bar_x_hovered = bar_x.hovered;
    float w = last.width;
    if (max_x > 0 && w > 0) {
        // The thumb takes the share of the track that the view takes of the content: width 200 and
        // content 800 give 50, if the minimum is not larger, and a travel of 200 - 50 - 6 = 144.
        float thumb = std::max(kScrollThumbMin, w * w / std::max(sx.content_width, 1.0f));
        float travel = w - thumb - 2 * kTrackInset;
        if (bar_x.held && ctx.buttons_pressed[0]) {
            float thumb_left = sx.offset_x / max_x * travel + kTrackInset + last.x;
            float grab = ctx.mouse_x - thumb_left;
            sx.bar_x_dragging = true;
            // A press on the thumb keeps the distance to its left end, so it does not jump. One on
            // the track uses half the thumb's length, which centres it on the pointer.
            sx.drag_grab_x = grab >= 0 && grab <= thumb ? grab : thumb / 2;
        }
        if (sx.bar_x_dragging && ctx.buttons_down[0]) {
            // The thumb_left formula solved for the offset. With travel 144 and max_x 600, a thumb
            // 72 past the inset gives 300. Travel can shrink to nothing on a short track, hence
            // the lower bound of 1.
            float offset = (ctx.mouse_x - last.x - kTrackInset - sx.drag_grab_x) / std::max(travel, 1.0f) * max_x;
            sx.offset_x = sx.target_x = std::clamp(offset, 0.0f, max_x);
            mark_scrolled(ctx, sx);
        }
    }
    // Outside the size test, so a drag also ends if the content has stopped overflowing meanwhile.
    if (!ctx.buttons_down[0]) sx.bar_x_dragging = false;
}

} // namespace

std::int32_t scroll_container(Ctx& ctx, std::uint32_t id, const Style& style, bool horizontal) {
    ScrollState& st = state<ScrollState>(ctx, id);
    float max_y = std::max(0.0f, st.content_height - st.viewport_height);
    float max_x = std::max(0.0f, st.content_width - st.viewport_width);
    Rect last = rect_of(ctx, id);

    // Wheel input is consumed by the container under the pointer even when it
    // cannot move, so that an outer container does not scroll instead.
    if (ctx.scroll_target == id && (ctx.scroll_dx != 0 || ctx.scroll_dy != 0)) {
        // A wheel's vertical steps count up as positive, its horizontal ones
        // count right as positive: Shift turns a step up into a step left.
        float dx = ctx.scroll_dx, dy = ctx.scroll_dy;
        bool sideways = horizontal && (ctx.modifiers & kShift) && dx == 0;
        if (sideways) {
            dx = -dy;
            dy = 0;
        }
        // Wheel steps move the target and leave the offset to the easing, so quick steps add up.
        // The range is enforced further down.
        if (max_y > 0) st.target_y -= dy;
        if (horizontal && max_x > 0) st.target_x += dx;
        ctx.scroll_dx = ctx.scroll_dy = 0;
        mark_scrolled(ctx, st);
    }

    // A press inside the area ends its easing where it stands: what the
    // pointer pressed stays under it until the release, so the click lands.
    if (ctx.buttons_pressed[0] && ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width &&
        ctx.mouse_y >= last.y && ctx.mouse_y < last.y + last.height) {
        // Comes after the wheel, so a press cancels a step that arrived with it, and before the
        // bars, whose drags set both values anew.
        st.target_x = st.offset_x;
        st.target_y = st.offset_y;
    }

    if (horizontal) drag_bar_x(ctx, id, last, max_x);

    // The vertical bar: dragging its thumb sets the offset directly; a press
    // on the track centres the thumb on the pointer.
    Response bar = interact(ctx, id ^ kScrollBarKey, kDrag | kKeepFocus);
    ScrollState& s = state<ScrollState>(ctx, id);
    s.bar_hovered = bar.hovered;
    float v = last.height;
    if (max_y > 0 && v > 0) {
        float thumb = std::max(kScrollThumbMin, v * v / std::max(s.content_height, 1.0f));
        float travel = v - thumb - 2 * kTrackInset;
        if (bar.held && ctx.buttons_pressed[0]) {
            float thumb_top = s.offset_y / max_y * travel + kTrackInset + last.y;
            float grab = ctx.mouse_y - thumb_top;
            s.bar_dragging = true;
            s.drag_grab = grab >= 0 && grab <= thumb ? grab : thumb / 2;
        }
        if (s.bar_dragging && ctx.buttons_down[0]) {
            float offset = (ctx.mouse_y - last.y - kTrackInset - s.drag_grab) / std::max(travel, 1.0f) * max_y;
            // Offset and target are set together, otherwise the thumb would lag behind the pointer
            // by the easing.
            s.offset_y = s.target_y = std::clamp(offset, 0.0f, max_y);
            mark_scrolled(ctx, s);
        }
    }
    if (!ctx.buttons_down[0]) s.bar_dragging = false;


    // Clamped on each call, not just after input: when the content shrinks, the target is pulled
    // back into range and the offset eases after it.
    s.target_y = std::clamp(s.target_y, 0.0f, max_y);
    s.target_x = std::clamp(s.target_x, 0.0f, max_x);
    for (auto [offset, target] : {std::pair{&s.offset_x, s.target_x}, std::pair{&s.offset_y, s.target_y}}) {
        fade_toward(ctx, *offset, target, kEaseSeconds);
        // Ends the slow tail of the easing: an offset of 99.8 lands on a target of 100.
        if (std::fabs(*offset - target) < kSnapUnits) *offset = target;
    }

    double since = ctx.time - s.last_scroll;
    if (s.last_scroll > 0 && since < kScrollBarLinger) {
        // Asks for a repaint just after the linger time runs out. The extra 0.01 s puts that frame
        // past the limit, where the bar can start to fade without new input.
        lower_repaint_delay(ctx, float(kScrollBarLinger - since) + 0.01f);
        fade_toward(ctx, s.bar_visibility, 1.0f, kShowSeconds);
    } else if (s.bar_hovered || s.bar_dragging || s.bar_x_hovered || s.bar_x_dragging) {
        fade_toward(ctx, s.bar_visibility, 1.0f, kShowSeconds);
    } else {
        fade_toward(ctx, s.bar_visibility, 0.0f, kHideSeconds);
    }

    Style plain = style;
    // The id is already settled and is written to the node below, as are the scroll flags, so the
    // copy carries neither.
    plain.label.reset();
    plain.scroll_x = plain.scroll_y = false;
    open_node(ctx, plain);
    std::int32_t node = ctx.parent_stack.back();
    Node& n = ctx.nodes[std::size_t(node)];
    n.id = id;
    n.flags |= kScrollY | (horizontal ? kScrollX : 0u);
    float scale = std::max(ctx.ui_scale, 0.01f);
    // Rounds to whole device pixels: at scale 1.5 an offset of 10.4 is 15.6 pixels, so 16, and is
    // passed on as 10.67. The state keeps the unrounded value for the easing.
    n.scroll_x = horizontal ? std::round(s.offset_x * scale) / scale : 0.0f;
    n.scroll_y = std::round(s.offset_y * scale) / scale;
    ctx.last_node = node;
    return node;
}

std::int32_t scroll_area(Ctx& ctx, const ScrollAreaOptions& options) {
    // Without a label the id depends on how many nodes exist so far. If that number changes
    // between frames, the area gets another id and with it another scroll state.
    std::uint32_t id = !options.id_label.empty()
                           ? id_from_label(ctx, options.id_label)
                           : id_from_label(ctx, "#scroll" + std::to_string(ctx.nodes.size()));
    Style style;
    for (int side = 0; side < 4; ++side) style.padding_override[side] = options.padding_sides[std::size_t(side)];
    style.width = size_from_kind(options.width, options.width_kind).value_or(fit());
    style.height = size_from_kind(options.height, options.height_kind).value_or(fill());
    style.padding = options.padding;
    style.gap = options.gap;

    // Stays 0, and so gives a fade without alpha, unless edges are wanted. A given colour with
    // zero alpha means none was chosen, and the backdrop is used.
    Colour edge = 0;
    if (options.edges) {
        if (is_theme_marker(options.edge_colour))
            edge = resolve_theme_colour(ctx, options.edge_colour);
        else if (alpha_of(options.edge_colour) != 0)
            edge = options.edge_colour;
        else
            edge = backdrop_colour(ctx);
    }
    ScrollState& st = state<ScrollState>(ctx, id);
    st.fade_rgb = edge & 0x00FFFFFFu;
    st.fade_alpha = alpha_of(edge);
    return scroll_container(ctx, id, style, options.horizontal);
}

std::uint32_t scroll_area(Ctx& ctx, std::uint32_t id, const ScrollOptions& options) {
    Style style;
    style.width = options.width;
    style.height = options.height;
    style.padding = options.padding;
    style.gap = options.gap;
    style.max_height = options.max_height;
    // Pinning counts only together with horizontal scrolling. Unlike the other form, this one
    // returns the id and not the node's index.
    state<ScrollState>(ctx, id).bar_x_pinned = options.scroll_x && options.pin_bar_x;
    scroll_container(ctx, id, style, options.scroll_x);
    return id;
}

// Siblings differ by the number of children opened before them, so the third child hashes a count
// of 2. Inserting a sibling earlier changes the ids after it, and calls without a parent share one
// id per salt.
std::uint32_t auto_child_id(Ctx& ctx, std::uint32_t salt) {
    std::uint32_t parent_id = 0, count = 0;
    if (!ctx.parent_stack.empty()) {
        const Node& p = ctx.nodes[std::size_t(ctx.parent_stack.back())];
        parent_id = p.id;
        count = p.child_count;
    }
    return salted_hash(salt, {parent_id, count});
}

} // namespace quorl
