// Hover, press, click, drag and focus, decided from the rectangles the
// previous frame painted; and the label-keyed popup switches.
#include <algorithm>
#include <cmath>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kScrollSlack = 0.5f;
constexpr double kTooltipDelay = 0.7;
constexpr double kTooltipWarmWindow = 0.4;
constexpr std::size_t kMaxTooltipBytes = 255;

bool contains(const HitRect& r, float x, float y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

PopupRecord* find_popup(Ctx& ctx, std::uint32_t id) {
    for (PopupRecord& p : ctx.popups)
        if (p.id == id) return &p;
    return nullptr;
}

const PopupRecord* find_popup(const Ctx& ctx, std::uint32_t id) {
    for (const PopupRecord& p : ctx.popups)
        if (p.id == id) return &p;
    return nullptr;
}

// A popup opened after the one whose layer is being built is open: keys
// belong to it, not to widgets below.
bool later_popup_open(const Ctx& ctx) {
    const PopupRecord* own = find_popup(ctx, ctx.current_layer);
    for (const PopupRecord& p : ctx.popups) {
        if (!p.open || &p == own) continue;
        if (!own || p.opened_frame > own->opened_frame) return true;
    }
    return false;
}

PopupRecord* popup_record_for(Ctx& ctx, std::uint32_t id) {
    if (PopupRecord* p = find_popup(ctx, id)) return p;
    for (PopupRecord& p : ctx.popups) {
        if (!p.open && p.animation <= 0.001f && p.last_seen + 2 < ctx.frame) {
            p = PopupRecord{};
            p.id = id;
            return &p;
        }
    }
    if (ctx.popups.size() >= std::size_t(kMaxPopups)) return nullptr;
    ctx.popups.push_back(PopupRecord{});
    ctx.popups.back().id = id;
    return &ctx.popups.back();
}

void set_popup(Ctx& ctx, std::string_view label, int how) { // 0 close, 1 open, 2 toggle
    PopupRecord* p = popup_record_for(ctx, id_from_label(ctx, label));
    if (!p) return;
    bool open = how == 2 ? !p->open : how == 1;
    if (open && !p->open) p->opened_frame = ctx.frame;
    p->open = open;
    p->last_seen = ctx.frame;
}

} // namespace

void resolve_hover(Ctx& ctx) {
    ctx.hovered_id = 0;
    ctx.hovered_layer = 0;
    ctx.scroll_target = 0;
    if (!ctx.mouse_inside) return;

    float dx = ctx.scroll_dx, dy = ctx.scroll_dy;
    bool horizontal = dx != 0 || (dy != 0 && (ctx.modifiers & kShift));
    bool vertical = dy != 0 && !horizontal;
    bool any_scroll = dx != 0 || dy != 0;
    bool hover_settled = false, scroll_settled = false;

    for (auto it = ctx.previous_hits.rbegin(); it != ctx.previous_hits.rend(); ++it) {
        const HitRect& r = *it;
        if (!contains(r, ctx.mouse_x, ctx.mouse_y)) continue;
        if ((r.flags & (kScrollX | kScrollY)) && !scroll_settled) {
            ScrollState& st = state<ScrollState>(ctx, r.id);
            bool x_room = st.content_width - st.viewport_width > kScrollSlack;
            bool y_room = st.content_height - st.viewport_height > kScrollSlack;
            if (horizontal && (r.flags & kScrollX) && x_room) {
                ctx.scroll_target = r.id;
                scroll_settled = true;
            } else if (!(r.flags & kScrollY) || !vertical) {
                if (ctx.scroll_target == 0) {
                    ctx.scroll_target = r.id;
                    scroll_settled = !any_scroll;
                }
            } else {
                if (ctx.scroll_target == 0 || y_room) ctx.scroll_target = r.id;
                if (y_room) scroll_settled = true;
            }
        }
        if ((r.flags & (kClick | kOpaque | kHoverArea)) && !hover_settled) {
            ctx.hovered_layer = r.layer;
            if (r.flags & kClick) ctx.hovered_id = r.id;
            hover_settled = true;
            if (r.flags & kOpaque) break;
        } else if (r.flags & kOpaque) {
            break;
        }
        if (hover_settled && scroll_settled) break;
    }
}

void move_focus_by_tab(Ctx& ctx) {
    if (ctx.key_presses[kKeyTab] == 0 || (ctx.modifiers & kCtrl)) return;
    std::vector<std::uint32_t> list;
    for (std::size_t i = 0; i < ctx.previous_focusables.size(); ++i) {
        if (ctx.previous_focus_scope != 0 && ctx.previous_focusable_layers[i] != ctx.previous_focus_scope)
            continue;
        list.push_back(ctx.previous_focusables[i]);
    }
    if (list.empty()) return;
    bool back = (ctx.modifiers & kShift) != 0;
    auto found = std::find(list.begin(), list.end(), ctx.focused_id);
    std::size_t n = list.size();
    if (ctx.focused_id == 0 || found == list.end()) {
        ctx.focused_id = back ? list.back() : list.front();
    } else {
        std::size_t at = std::size_t(found - list.begin());
        ctx.focused_id = list[back ? (at + n - 1) % n : (at + 1) % n];
    }
    ctx.focus_visible = true;
    ctx.key_presses[kKeyTab] = 0;
}

Response interact(Ctx& ctx, std::uint32_t id, std::uint32_t sense) {
    Response r;
    if (ctx.disabled_depth > 0) {
        if (ctx.focused_id == id) ctx.focused_id = 0;
        if (ctx.active_id == id) ctx.active_id = 0;
        ctx.disabled_ids.push_back(id);
        return r;
    }
    if (sense & kFocusable) {
        ctx.focusables.push_back(id);
        ctx.focusable_layers.push_back(ctx.current_layer);
        if (ctx.focus_request == id) {
            ctx.focused_id = id;
            ctx.focus_request = 0;
        }
    }
    r.hovered = id == ctx.hovered_id && (ctx.active_id == 0 || ctx.active_id == id);
    if (r.hovered && ctx.buttons_pressed[0]) {
        ctx.active_id = id;
        if (sense & kFocusable) {
            ctx.focused_id = id;
            ctx.focus_visible = false;
        } else if (!(sense & kKeepFocus)) {
            ctx.focused_id = 0;
        }
        r.double_clicked = ctx.click_count >= 2;
    }
    r.secondary_clicked = r.hovered && ctx.buttons_pressed[1];
    r.active = ctx.active_id == id;
    if (r.active) {
        r.held = (ctx.buttons_down[0] || ctx.buttons_pressed[0]) && (r.hovered || (sense & kDrag));
        r.released = ctx.buttons_released[0];
        r.clicked = r.released && r.hovered;
    }
    r.focused = ctx.focused_id == id;
    if (r.focused) {
        bool key_activates = !(sense & kNoKeyActivate);
        if (!ctx.focus_visible && key_activates && !later_popup_open(ctx)) {
            for (Key k : {kKeyEnter, kKeySpace, kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyHome, kKeyEnd})
                if (ctx.key_presses[k]) ctx.focus_visible = true;
        }
        r.focus_visible = ctx.focus_visible;
        if (ctx.focus_visible && key_activates && (ctx.key_presses[kKeyEnter] || ctx.key_presses[kKeySpace])) {
            r.clicked = true;
            r.key_activated = true;
        }
    }
    if (r.hovered && ctx.active_id == 0) ctx.hot_id = id;
    return r;
}

void request_focus(Ctx& ctx, std::uint32_t id) { ctx.focus_request = id; }

void set_focus_scope(Ctx& ctx, std::uint32_t layer_id) { ctx.focus_scope = layer_id; }

bool drawn_disabled(const Ctx& ctx, std::uint32_t id) {
    return std::find(ctx.disabled_ids.begin(), ctx.disabled_ids.end(), id) != ctx.disabled_ids.end();
}

namespace {

// The tooltip of a target the pointer rests on, once the pointer stayed its
// delay (none while another tooltip was just shown).
void show_tooltip_in_time(Ctx& ctx, std::uint32_t id, std::string_view text) {
    TooltipState& t = ctx.tooltip;
    t.asked_frame = ctx.frame;
    if (id != t.target) {
        t.target = id;
        t.hover_start = ctx.time;
    }
    double delay = ctx.time - t.last_visible < kTooltipWarmWindow ? 0.0 : kTooltipDelay;
    double elapsed = ctx.time - t.hover_start;
    if (elapsed >= delay) {
        t.shown_id = id;
        t.text = truncate_text(text, kMaxTooltipBytes);
        t.shown_frame = ctx.frame;
        t.last_visible = ctx.time;
    } else {
        lower_repaint_delay(ctx, float(std::max(0.0, delay - elapsed) + 0.01));
    }
}

bool pointer_on(const Ctx& ctx, float x, float y, float width, float height) {
    return ctx.mouse_inside && width > 0 && height > 0 && ctx.mouse_x >= x && ctx.mouse_x < x + width &&
           ctx.mouse_y >= y && ctx.mouse_y < y + height;
}

// Cut texts are told apart by their text and where they stand.
constexpr std::uint32_t kCutTextSeed = 0xC0715E7u;

} // namespace

void tooltip_for(Ctx& ctx, std::uint32_t id, std::string_view text) {
    if (ctx.active_id != 0 || ctx.hovered_layer != ctx.current_layer || drawn_disabled(ctx, id)) return;
    // The pointer rests on the target as the last frame painted it: an owner
    // that asks every frame gets its tooltip only while the pointer is there,
    // and none once the pointer has left the window.
    const Rect at = rect_of(ctx, id);
    if (!pointer_on(ctx, at.x, at.y, at.width, at.height)) return;
    show_tooltip_in_time(ctx, id, text);
}

void tooltip_for_cut_text(Ctx& ctx) {
    if (ctx.tooltip.asked_frame == ctx.frame || ctx.active_id != 0) return;
    for (bool down : ctx.buttons_down)
        if (down) return;
    // The last one painted is the one on top.
    for (auto it = ctx.cut_texts.rbegin(); it != ctx.cut_texts.rend(); ++it) {
        const CutText& cut = *it;
        if (cut.layer != ctx.hovered_layer || !pointer_on(ctx, cut.x, cut.y, cut.width, cut.height)) continue;
        const std::string_view text = cut_text_of(ctx, cut);
        std::uint32_t h = kCutTextSeed;
        for (unsigned char c : text) h = (h ^ c) * 16777619u;
        for (float v : {cut.x, cut.y}) h = (h ^ std::uint32_t(std::lround(v))) * 16777619u;
        const std::uint32_t id = finalise_hash(h) | 1u;
        // The bubble is placed by its target's rectangle.
        StateEntry& entry = state_entry(ctx, id);
        entry.x = cut.x;
        entry.y = cut.y;
        entry.width = cut.width;
        entry.height = cut.height;
        entry.rect_valid = true;
        show_tooltip_in_time(ctx, id, text);
        return;
    }
}

void open_popup(Ctx& ctx, std::string_view label) { set_popup(ctx, label, 1); }
void close_popup(Ctx& ctx, std::string_view label) { set_popup(ctx, label, 0); }
void toggle_popup(Ctx& ctx, std::string_view label) { set_popup(ctx, label, 2); }

bool is_popup_open(const Ctx& ctx, std::string_view label) {
    const PopupRecord* p = find_popup(ctx, id_from_label(ctx, label));
    return p && p->open;
}

bool any_popup_open(const Ctx& ctx) {
    for (const PopupRecord& p : ctx.popups)
        if (p.open && p.last_seen + 2 >= ctx.frame) return true;
    return false;
}

} // namespace quorl
