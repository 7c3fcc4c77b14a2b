// Popups, menus, the tooltip request and the library's own tooltip and
// drag-label layers.
#include "ui/widgets/overlay.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/button.h"
#include "ui/internal.h"

namespace quorl {
namespace {

constexpr float kOpenPeriod = 0.28f;
constexpr float kClosePeriod = 0.16f;
constexpr float kPopupDrop = 6;
constexpr float kItemHeight = 32;
constexpr float kMenuIconColumn = 16; // the icon glyph's size
constexpr float kItemFadeSeconds = 0.1f;
constexpr double kTooltipDelaySeconds = 0.55;
constexpr double kTooltipWarmSeconds = 0.4;
constexpr std::uint32_t kLayerCounterKey = 0x1A7E0C07;
// XORed with a popup's id, so the motion state gets a slot apart from other state kept for the
// same popup.
constexpr std::uint32_t kPopupMotionKey = 0x50504D;

// What a popup keeps beside its record: the spring's velocity, its layer
// order and the opening it last saw (to notice openings by any switch).
struct PopupMotion {
    float velocity = 0;
    std::uint32_t layer_order = 0;
    std::uint64_t seen_opening = 0; // opened frame + 1 of the opening handled
};

// The eased highlight of one menu item, from 0 (plain) to 1 (fully tinted), kept between frames
// under the item's widget id.
struct ItemHighlight {
    float value = 0;
};

// Makes a node the open container, as open_node does (ignored when full).
void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

// A motion scale of 0 or less turns animation off. The first frames jump to the end state too, so
// what is open at the start does not animate in. Callers that divide by motion_scale rely on this
// test having run first.
bool motion_is_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 2; }

PopupRecord* find_record(Ctx& ctx, std::uint32_t id) {
    for (PopupRecord& p : ctx.popups)
        if (p.id == id) return &p;
    return nullptr;
}

// Returns the record of the id, else recycles a dead one, else appends. Null means that kMaxPopups
// records are all in use, so callers have to check.
PopupRecord* find_or_make_record(Ctx& ctx, std::uint32_t id) {
    if (PopupRecord* p = find_record(ctx, id)) return p;
    for (PopupRecord& p : ctx.popups) {
        // A record may be recycled once it is closed, faded out and unshown for more than two
        // frames: last seen in frame 10, it is free from frame 13. Its motion slot is reset as
        // well, or the new popup could start with an old velocity or layer order.
        if (!p.open && p.animation <= 0.001f && p.last_seen + 2 < ctx.frame) {
            p = PopupRecord{};
            p.id = id;
            state<PopupMotion>(ctx, id ^ kPopupMotionKey) = PopupMotion{};
            return &p;
        }
    }
    if (ctx.popups.size() >= std::size_t(kMaxPopups)) return nullptr;
    ctx.popups.push_back(PopupRecord{});
    ctx.popups.back().id = id;
    return &ctx.popups.back();
}

// A popup opened by any switch since the last look gets its layer order and
// a fresh navigation state.
void note_opening(Ctx& ctx, const PopupRecord& record) {
    if (!record.open) return;
    PopupMotion& motion = state<PopupMotion>(ctx, record.id ^ kPopupMotionKey);
    // The opening frame is stored plus one, so that 0 can mean that no opening was handled yet,
    // even for a popup opened in frame 0. An opening already handled keeps its layer order and its
    // selected item.
    if (motion.seen_opening == record.opened_frame + 1) return;
    motion.seen_opening = record.opened_frame + 1;
    motion.layer_order = 0;
    std::uint32_t order = next_layer_order(ctx);
    // The state is looked up again because next_layer_order makes a state lookup of its own; no
    // reference is held across it.
    state<PopupMotion>(ctx, record.id ^ kPopupMotionKey).layer_order = order;
    MenuNav& nav = state<MenuNav>(ctx, record.id ^ kPopupNavKey);
    // -1 selects nothing, so the first Down lands on item 0 and the first Up on the last item.
    nav.selected = -1;
    nav.keyboard = false;
}

// True unless another open popup was opened in a later frame. Popups opened in the same frame both
// count as topmost.
bool is_topmost(const Ctx& ctx, const PopupRecord& record) {
    for (const PopupRecord& p : ctx.popups)
        if (&p != &record && p.open && p.opened_frame > record.opened_frame) return false;
    return true;
}

// True when the pointer is over another open popup that was opened in the same frame or later,
// such as a submenu. A press there must not close the popup it was opened from.
bool press_in_child(const Ctx& ctx, const PopupRecord& record) {
    for (const PopupRecord& p : ctx.popups)
        if (&p != &record && p.open && p.opened_frame >= record.opened_frame && p.id == ctx.hovered_layer)
            return true;
    return false;
}

// Closes an open popup on Escape or on a left or right press outside it. It runs on each
// begin_popup, before the springs, so a popup closed here starts to fade in the same frame.
void apply_closing_rules(Ctx& ctx, PopupRecord& record) {
    if (!record.open) return;
    if (ctx.key_presses[kKeyEscape] && is_topmost(ctx, record)) {
        record.open = false;
        // Escape is used up here, so one press closes one popup and not the whole stack beneath
        // it.
        ctx.key_presses[kKeyEscape] = 0;
        return;
    }
    bool pressed = ctx.buttons_pressed[0] || ctx.buttons_pressed[1];
    if (!pressed || ctx.hovered_layer == record.id || press_in_child(ctx, record)) return;
    bool on_anchor = record.anchor != 0 && record.anchor == ctx.hovered_id;
    // A press on the anchor is left to the anchor's own toggle; closing here first would make that
    // click open the popup again. The press that opened the popup in this very frame must not
    // close it either.
    if (on_anchor || record.opened_frame == ctx.frame) return;
    record.open = false;
}

Colour panel_border(const Ctx& ctx) {
    if (ctx.theme.panel_outline) return *ctx.theme.panel_outline;
    return ctx.dark ? ctx.theme.palette[kBorder] : rgba(0, 0, 0, 18);
}

float text_size(const Ctx& ctx, SizeIndex index) { return ctx.theme.sizes[index] * ctx.theme.text_scale; }

std::int32_t text_node(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour,
                       bool wrap, float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, wrap);
    ctx.nodes[node].line_height = line_height;
    return node;
}

Colour scaled_alpha(Colour c, float factor) {
    // Adding 0.5 rounds to the nearest step: alpha 255 at factor 0.5 is 127.5, which becomes 128.
    // The clamp keeps a factor above 1 from wrapping round in the byte.
    return with_alpha(c, std::uint8_t(std::clamp(float(alpha_of(c)) * factor + 0.5f, 0.0f, 255.0f)));
}

// Springs of the tooltip bubble: semi-implicit Euler in substeps of at most
// 1/240 s, frame time capped at 0.1 s; true once settled on the target.
bool tooltip_spring(Ctx& ctx, float& value, float& velocity, float target, float period, float damping,
                    float value_eps, float velocity_eps) {
    // Without motion the value lands on its target at once and counts as settled.
    if (ctx.theme.motion_scale <= 0 || ctx.frame < 2) {
        value = target;
        velocity = 0;
        return true;
    }
    return step_spring(ctx, value, velocity, target, period, damping, value_eps, velocity_eps);
}

} // namespace

// ---- popups ---------------------------------------------------------------------

std::uint32_t next_layer_order(Ctx& ctx) {
    SingleValue& counter = state<SingleValue>(ctx, kLayerCounterKey);
    std::uint32_t order = counter.v + 1001;
    ++counter.v;
    return order;
}

// The record counts only in the frame that wrote it. A modal that is no longer built drops out by
// itself and the order reads as 0.
std::uint32_t modal_order(Ctx& ctx) {
    const ModalRecord& r = state<ModalRecord>(ctx, kModalKey);
    return r.frame == ctx.frame ? r.order : 0;
}

void record_modal(Ctx& ctx, std::uint32_t scope, std::uint32_t order) {
    set_focus_scope(ctx, scope);
    state<ModalRecord>(ctx, kModalKey) = {ctx.frame, order};
}

// Opening stamps the frame and hands out a layer order through note_opening; opening an open popup
// changes neither. Closing only clears the flag, which leaves the animation value for begin_popup
// to fade out. When no record can be had, the call does nothing.
void set_popup_open(Ctx& ctx, std::uint32_t popup_id, bool open) {
    PopupRecord* record = find_or_make_record(ctx, popup_id);
    if (!record) return;
    if (open && !record->open) {
        record->opened_frame = ctx.frame;
        record->open = true;
        note_opening(ctx, *record);
    }
    record->open = open;
}

// An id without a record reads as closed.
bool popup_open(const Ctx& ctx, std::uint32_t popup_id) {
    for (const PopupRecord& p : ctx.popups)
        if (p.id == popup_id) return p.open;
    return false;
}

void close_all_popups(Ctx& ctx) {
    for (PopupRecord& p : ctx.popups) p.open = false;
}

// Shows a popup that already has a record; without one it returns an empty result, so something
// must have opened it or made its record before. A visible result leaves a layer, an id scope and
// a shown_popups entry open, and a disabled scope too while the popup fades out. The caller has to
// build the content and then end them.
PopupShown begin_popup(Ctx& ctx, const PopupShow& show) {
    PopupRecord* found = find_record(ctx, show.popup_id);
    if (!found) return {};
    found->last_seen = ctx.frame;
    // The opening is noted before the closing rules run, so that a popup opened by setting its
    // record directly also has its order and a fresh selection.
    note_opening(ctx, *found);
    apply_closing_rules(ctx, *found);

    const std::uint32_t id = show.popup_id;
    float value = found->animation;
    float velocity = state<PopupMotion>(ctx, id ^ kPopupMotionKey).velocity;
    bool open = found->open;
    if (motion_is_off(ctx)) {
        value = open ? 1.0f : 0.0f;
        velocity = 0;
    } else {
        spring_step(ctx, value, velocity, open ? 1.0f : 0.0f, open ? kOpenPeriod : kClosePeriod, 0);
    }
    PopupRecord* record = found;
    // A closing popup stays visible until its value falls to 0.01. Value and velocity are then
    // zeroed, so the next opening starts from rest and find_or_make_record may recycle the record.
    if (!open && value <= 0.01f) {
        record->animation = 0;
        state<PopupMotion>(ctx, id ^ kPopupMotionKey).velocity = 0;
        return {};
    }
    record->animation = value;
    state<PopupMotion>(ctx, id ^ kPopupMotionKey).velocity = velocity;
    // Frames are requested until the value equals its target exactly; without them the animation
    // would stop when input stops.
    if (value != (open ? 1.0f : 0.0f)) ctx.repaint_requested = true;

    // The spring may leave the range 0 to 1, while opacity, scale and shift need a value inside
    // it.
    float v = std::clamp(value, 0.0f, 1.0f);
    record->anchor = show.anchor_id;
    PopupMotion& motion = state<PopupMotion>(ctx, id ^ kPopupMotionKey);
    if (motion.layer_order == 0) motion.layer_order = next_layer_order(ctx);
    std::uint32_t order = state<PopupMotion>(ctx, id ^ kPopupMotionKey).layer_order;

    // The anchor's width is the one remembered from its layout. It stays 0 for an anchor without a
    // valid rectangle, and then sets no minimum width.
    float anchor_width = 0;
    if (show.anchor_id != 0) {
        auto it = ctx.memory.find(show.anchor_id);
        if (it != ctx.memory.end() && it->second.rect_valid) anchor_width = it->second.width;
    }

    std::int32_t layer = open_layer(ctx, id, order, show.anchor_id, show.placement, kPopupGap);
    Node& n = ctx.nodes[layer];
    n.background = ctx.theme.palette[kRaised];
    n.border_colour = panel_border(ctx);
    n.border_width = 1;
    for (float& r : n.radii) r = ctx.theme.sizes[kRadiusMd];
    n.elevation = 3;
    n.shadow_strength = 1;
    std::uint16_t slot = show.menu ? kSlotMenu : kSlotPopup;
    for (int side = 0; side < 4; ++side)
        n.padding[side] = widget_padding(ctx, show.padding, slot, side, show.padding_overrides, show.density);
    n.gap = show.gap;
    n.flags |= kHoverArea;
    // An explicit width wins over everything else. Without it the popup is at least as wide as its
    // anchor, and a menu also at least kMenuMinWidth.
    if (show.width > 0) {
        n.width = fixed(show.width);
    } else {
        n.min_w = anchor_width;
        if (show.menu) n.min_w = std::max(n.min_w, kMenuMinWidth);
    }
    n.max_h = kPopupMaxHeight;
    n.opacity = v;
    n.scale = 0.96f + 0.04f * v;
    bool above = show.placement >= kAboveLeft && show.placement <= kAboveRight;
    // The popup grows and slides into place. Half open, v = 0.5 gives a scale of 0.98 and a shift
    // of 3 pixels, positive for the placements above the anchor and negative for the others.
    n.translate_y = (1 - v) * (above ? kPopupDrop : -kPopupDrop);

    // The entry gives menu_item its popup id and starts the item count at 0. In a full list the
    // last entry is overwritten, so items still find the innermost popup at the back. The third
    // value repeats the condition under which the disabled scope below is opened.
    ShownPopup entry{id, 0, !open};
    if (ctx.shown_popups.size() >= std::size_t(kMaxShownPopups))
        ctx.shown_popups.back() = entry;
    else
        ctx.shown_popups.push_back(entry);
    // While the popup fades out its widgets are still drawn but must not react.
    if (!open) begin_disabled(ctx, true);
    push_id(ctx, id);

    if (!show.menu) return {true, std::nullopt};
    MenuNav& nav = state<MenuNav>(ctx, id ^ kPopupNavKey);
    // Items add themselves to count and icons as they are built, so the totals are known only
    // afterwards. Last frame's totals are kept aside for the arrow keys and the icon column, and
    // the new ones start from zero.
    nav.last_count = nav.count;
    nav.count = 0;
    nav.last_icons = nav.icons;
    nav.icons = false;
    // Arrow keys move only the topmost open menu, and only once its items have been counted, which
    // also keeps the modulo from dividing by 0. With 3 items, Down goes from -1 to 0 and from 2
    // back to 0; Up goes from -1 or 0 to 2.
    if (open && is_topmost(ctx, *find_record(ctx, id)) && nav.last_count > 0) {
        if (ctx.key_presses[kKeyDown]) {
            nav.selected = (nav.selected + 1) % nav.last_count;
            nav.keyboard = true;
        } else if (ctx.key_presses[kKeyUp]) {
            nav.selected = (nav.selected < 1 ? nav.last_count : nav.selected) - 1;
            nav.keyboard = true;
        }
    }
    return {true, nav};
}

// The popup's id comes from its label, and its anchor from the record, so the popup hangs on
// whatever was recorded there. It shows nothing until a record exists.
bool popup(Ctx& ctx, std::string_view label, const PopupOptions& options) {
    std::uint32_t id = id_from_label(ctx, label);
    PopupRecord* record = find_record(ctx, id);
    if (!record) return false;
    PopupShow show;
    show.popup_id = id;
    show.anchor_id = record->anchor;
    show.placement = options.placement;
    show.width = options.width;
    // Zero or less means the default, 6 for a menu and 16 otherwise; the gap below works the same
    // way with 0 and 10.
    show.padding = options.padding > 0 ? options.padding : options.menu ? 6.0f : 16.0f;
    show.gap = options.gap > 0 ? options.gap : options.menu ? 0.0f : 10.0f;
    show.menu = options.menu;
    show.padding_overrides = options.padding_overrides;
    show.density = options.density;
    return begin_popup(ctx, show).visible;
}

// ---- menus -----------------------------------------------------------------------

PopupShown menu_button(Ctx& ctx, std::string_view label, const MenuButtonOptions& options) {
    std::uint32_t id = id_from_label(ctx, label);
    std::uint32_t popup_id = id ^ kMenuButtonPopupKey;
    PopupRecord* record = find_or_make_record(ctx, popup_id);
    bool was_open = record && record->open;

    ButtonOptions b;
    b.variant = options.variant;
    b.size = options.size;
    b.density = options.density;
    b.selected = was_open;
    bool pressed = false;
    if (options.icon_only) {
        b.tooltip = label;
        pressed = icon_button(ctx, options.icon ? *options.icon : kIconEllipsis, b);
    } else {
        b.icon = options.icon;
        b.trailing_icon = kIconChevronDown;
        pressed = label_button(ctx, label, b);
    }
    // Read straight after the button, as each later widget overwrites it.
    const std::uint32_t button_id = ctx.last_interactive_id;

    record = find_record(ctx, popup_id);
    if (record) {
        bool keyboard = ctx.focused_id == button_id && ctx.focus_visible;
        bool enter = ctx.key_presses[kKeyEnter] != 0;
        bool space = ctx.key_presses[kKeySpace] != 0;
        if (pressed) {
            // A mouse press toggles. From the keyboard, Enter or Space opens a closed menu but
            // does not close an open one, because Enter then belongs to the highlighted item.
            // Space on a closed menu passes through the toggle, Enter through the branch below.
            bool toggle = !keyboard || (!enter && !(space && record->open));
            if (toggle) {
                set_popup_open(ctx, popup_id, !record->open);
            } else if (enter && !record->open) {
                set_popup_open(ctx, popup_id, true);
            }
        } else if (keyboard && !record->open && ctx.key_presses[kKeyDown]) {
            set_popup_open(ctx, popup_id, true);
            ctx.key_presses[kKeyDown] = 0; // the menu's first Down is the next frame's
        }
        record = find_record(ctx, popup_id);
        // The anchor has to be set before begin_popup, whose closing rules compare it with the
        // hovered widget to spare presses on this button.
        if (record && record->open) record->anchor = button_id;
    }

    PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = button_id;
    show.placement = options.placement;
    show.width = options.popup_width;
    show.padding = 6;
    show.gap = 0;
    show.menu = true;
    show.padding_overrides = options.padding_overrides;
    show.density = options.density;
    return begin_popup(ctx, show);
}

// Builds one row and returns true in the frame it is chosen. Its index is its place in the call
// order, which ties it to the selection that begin_popup moves. Outside a popup the index stays
// -1: the item can still be clicked but never becomes highlighted.
bool menu_item(Ctx& ctx, std::string_view label, const MenuItemOptions& options) {
    std::int32_t index = -1;
    std::uint32_t popup_id = 0;
    bool icon_column = options.icon.has_value();
    if (!ctx.shown_popups.empty()) {
        ShownPopup& top = ctx.shown_popups.back();
        index = std::int32_t(top.item_counter++);
        popup_id = top.id;
        MenuNav& nav = state<MenuNav>(ctx, popup_id ^ kPopupNavKey);
        ++nav.count;
        nav.icons = nav.icons || icon_column;
        // An icon in any item of the last frame reserves the column here. If only the last item
        // has an icon, the items above it follow one frame later.
        icon_column = icon_column || nav.last_icons;
    }

    std::uint32_t id = id_from_label(ctx, label);
    bool disabled = options.disabled || ctx.disabled_depth > 0;
    std::size_t scopes = ctx.disabled_scopes.size();
    // The disabled scope covers only the interaction test and is undone by hand right after it.
    // The size is compared because begin_disabled may have pushed nothing, and popping then would
    // end a scope of the caller.
    if (options.disabled) begin_disabled(ctx, true);
    Response r = interact(ctx, id, 0);
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }

    bool highlighted = false;
    if (index >= 0) {
        MenuNav& nav = state<MenuNav>(ctx, popup_id ^ kPopupNavKey);
        bool moved = ctx.mouse_x != ctx.previous_mouse_x || ctx.mouse_y != ctx.previous_mouse_y;
        // After an arrow key the hovered item takes the selection back only when the mouse moves.
        // Otherwise a pointer resting on the menu would undo each key press.
        if (r.hovered && !disabled && (moved || !nav.keyboard)) {
            nav.selected = index;
            nav.keyboard = false;
        }
        highlighted = !disabled && nav.selected == index;
    }

    ItemHighlight& glow = state<ItemHighlight>(ctx, id);
    float target = highlighted ? 1.0f : 0.0f;
    if (motion_is_off(ctx)) {
        glow.value = target;
    } else {
        // Exponential easing that does not depend on the frame rate. At motion scale 1 a hundredth
        // of the distance is left after 0.1 s, as exp(-4.6) is about 0.01. The last 0.002 is
        // skipped, or the value would creep on and request frames for far longer.
        glow.value += (target - glow.value) *
                      (1 - std::exp(-4.6f * ctx.dt / (kItemFadeSeconds * ctx.theme.motion_scale)));
        if (std::fabs(glow.value - target) < 0.002f)
            glow.value = target;
        else
            ctx.repaint_requested = true;
    }
    float strength = glow.value;

    const auto& palette = ctx.theme.palette;
    Colour tint = options.danger ? scaled_alpha(palette[kDanger], 0.1f) : palette[kPressTint];
    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[node];
    n.direction = Direction::Row;
    n.width = fill(1);
    n.height = fixed(kItemHeight);
    n.align = Align::Center;
    n.align_self = Align::Stretch;
    n.gap = 10;
    const float defaults[4] = {0, 10, 0, 10};
    for (int side = 0; side < 4; ++side)
        n.padding[side] =
            widget_padding(ctx, defaults[side], kSlotMenuItem, side, options.padding_overrides, options.density);
    for (float& radius : n.radii) radius = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
    n.background = scaled_alpha(tint, strength);
    if (disabled) n.flags |= kDisabledLook;
    n.flags |= kClick;
    enter(ctx, node);
    if (r.hovered && !disabled) set_cursor(ctx, kCursorHand);

    Colour main = options.danger ? palette[kDanger] : palette[kText];
    // Labels line up: when any item of the menu has an icon, every item
    // keeps the icon's column.
    if (icon_column) {
        std::int32_t icon = options.icon ? text_node(ctx, *options.icon, kFontIcons, 16,
                                                     options.danger ? palette[kDanger] : palette[kTextDim], false, 1.3f)
                                         : new_node(ctx, 0);
        ctx.nodes[icon].width = fixed(kMenuIconColumn);
    }
    std::int32_t name = text_node(ctx, visible_label(label), kFontRegular, text_size(ctx, kTextMd), main, false, 1.3f);
    // The label takes the free width, which pushes the shortcut and the check mark to the right
    // end.
    ctx.nodes[name].width = fill(1);
    tooltip_when_cut(ctx, id, name, r.hovered);
    if (options.shortcut)
        text_node(ctx, *options.shortcut, kFontRegular, text_size(ctx, kTextSm), palette[kTextMuted], false, 1.3f);
    if (options.checked) text_node(ctx, kIconCheck, kFontIcons, 16, palette[kText], false, 1.3f);
    end_container(ctx);
    // The children have changed these, so they are set back to the row. A tooltip call that
    // follows then belongs to the item.
    ctx.last_node = node;
    ctx.last_interactive_id = id;

    if (disabled) return false;
    // Enter chooses the highlighted item even when the focus is still on the menu's button. Each
    // open popup closes, parents included, and Enter is used up so that nothing built later in the
    // frame acts on it.
    bool chosen = r.clicked || (highlighted && ctx.key_presses[kKeyEnter]);
    if (!chosen) return false;
    close_all_popups(ctx);
    ctx.key_presses[kKeyEnter] = 0;
    return true;
}

// A heading inside a menu. It does not touch the item counter, so the arrow keys pass over it and
// the indices of the items stay consecutive.
void menu_label(Ctx& ctx, std::string_view label) {
    std::int32_t node = new_node(ctx, 0);
    Node& n = ctx.nodes[node];
    const float defaults[4] = {8, 0, 4, 10};
    for (int side = 0; side < 4; ++side) n.padding[side] = widget_padding(ctx, defaults[side], kSlotMenuLabel, side, {}, 255);
    enter(ctx, node);
    text_node(ctx, label, kFontMedium, text_size(ctx, kTextSm), ctx.theme.palette[kTextMuted], false, 1.3f);
    end_container(ctx);
    ctx.last_node = node;
}

// A line one pixel high inside a padded box. Like menu_label it is not counted as an item.
void menu_separator(Ctx& ctx) {
    std::int32_t outer = new_node(ctx, 0);
    Node& n = ctx.nodes[outer];
    n.width = fill(1);
    for (int side = 0; side < 4; ++side) n.padding[side] = widget_padding(ctx, 4, kSlotSeparator, side, {}, 255);
    enter(ctx, outer);
    std::int32_t line = new_node(ctx, 0);
    ctx.nodes[line].width = fill(1);
    ctx.nodes[line].height = fixed(1);
    ctx.nodes[line].background = ctx.theme.palette[kBorder];
    end_container(ctx);
    ctx.last_node = outer;
}

// ---- tooltips and drags -------------------------------------------------------------

void tooltip_when_cut(Ctx& ctx, std::uint32_t widget_id, std::int32_t text_node, std::optional<bool> hovered,
                      std::uint32_t salt) {
    constexpr std::uint32_t kCutTextKey = 0xC07E7u;
    constexpr float kCutSlack = 0.5f; // as the painter's: a text this much wider is not cut
    if (widget_id == 0 || text_node < 0) return;
    const std::uint32_t id = (widget_id ^ kCutTextKey) * 0x9E3779B1u + salt * 0x85EBCA6Bu;
    ctx.nodes[std::size_t(text_node)].id = id;
    const Rect last = rect_of(ctx, id);
    // Without a hover result from the caller, the pointer is tested against the text's rectangle
    // of the last layout.
    const bool over = hovered ? *hovered
                              : ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width && ctx.mouse_y >= last.y &&
                                    ctx.mouse_y < last.y + last.height;
    if (!over) return;
    const Node& n = ctx.nodes[std::size_t(text_node)];
    // The text is copied out of the arena, so it does not depend on the arena staying unchanged
    // during the calls below.
    const std::string text(std::string_view(ctx.text_arena).substr(n.text_start, n.text_length));
    // A width of 0 means there is no layout yet, and then nothing is shown. For a laid-out width
    // of 120, a text 120.4 wide still fits and one 121 wide is cut.
    if (last.width > 0 && text_width(ctx, n.font, n.font_size, text, (n.flags & kTabular) != 0) > last.width + kCutSlack)
        tooltip_for(ctx, hovered ? widget_id : id, text);
}

// Belongs to the widget built just before it and has to be called in each frame, since
// finish_tooltip clears the request. Nothing is shown for a disabled widget or for one whose popup
// is open, which the bubble would cover or crowd.
void tooltip(Ctx& ctx, std::string_view text) {
    std::uint32_t target = ctx.last_interactive_id;
    if (target == 0 || drawn_disabled(ctx, target)) return;
    for (const PopupRecord& p : ctx.popups)
        if (p.open && p.anchor == target) return;
    TooltipState& candidate = ctx.tooltip; // shared with tooltip_for
    if (target == ctx.hovered_id && ctx.active_id == 0 && !ctx.buttons_down[0]) {
        candidate.asked_frame = ctx.frame;
        // The hover time restarts only when the target changes, so repeated calls for the same
        // widget let it add up.
        if (candidate.target != target) {
            candidate.target = target;
            candidate.hover_start = ctx.time;
        }
        TooltipBubble& bubble = state<TooltipBubble>(ctx, kTooltipStateKey);
        // Within 0.4 s of the last visible bubble the next one comes at once, so moving along a
        // toolbar does not wait 0.55 s at each button.
        double delay = ctx.time - bubble.last_visible < kTooltipWarmSeconds ? 0.0 : kTooltipDelaySeconds;
        double elapsed = ctx.time - candidate.hover_start;
        if (elapsed >= delay) {
            bubble.text = truncate_text(text, kMaxTooltipText);
            bubble.target = target;
            bubble.requested = true;
            bubble.sticky = false;
        } else {
            // With the mouse at rest no frame might come, so one is asked for just after the delay
            // ends: 0.2 s into a 0.55 s wait it is due in 0.36 s.
            lower_repaint_delay(ctx, float(std::max(0.0, delay - elapsed) + 0.01));
        }
    } else if (candidate.target == target) {
        candidate.target = 0;
    }
}

DragState& drag_state(Ctx& ctx) { return state<DragState>(ctx, kDragStateKey); }

// Called in each frame for a widget that can be dragged; it acts only while that widget is active.
// The first call records payload, label and press point, and later ones measure the distance from
// there. Once the threshold is reached the drag stays on, even if the pointer returns.
void drag_source(Ctx& ctx, std::uint32_t id, std::string_view payload, std::string_view label) {
    if (id == 0 || ctx.active_id != id) return;
    DragState& drag = drag_state(ctx);
    if (drag.source == id) {
        // A cancelled drag keeps its source until the button is released, so the same press cannot
        // start it again.
        if (drag.dragging || drag.cancelled) return;
    } else {
        drag = DragState{};
        drag.payload = payload;
        drag.label = label;
        drag.press_x = ctx.mouse_x;
        drag.press_y = ctx.mouse_y;
        drag.source = id;
    }
    float dx = ctx.mouse_x - drag.press_x, dy = ctx.mouse_y - drag.press_y;
    if (std::sqrt(dx * dx + dy * dy) >= kDragThreshold) drag.dragging = true;
}

// Reports a drag over the widget's last rectangle. With the button up and the drag still recorded,
// this is the frame of the release. Targets therefore have to run before finish_drag_label, which
// clears the drag.
Drop drop_target(Ctx& ctx, std::uint32_t id) {
    const DragState& drag = drag_state(ctx);
    if (!drag.dragging) return {};
    Rect r = rect_of(ctx, id);
    bool inside = ctx.mouse_x >= r.x && ctx.mouse_x < r.x + r.width && ctx.mouse_y >= r.y && ctx.mouse_y < r.y + r.height;
    if (!inside) return {};
    if (ctx.buttons_down[0]) return {Drop::kHovering, {}};
    return {Drop::kDropped, drag.payload};
}

// Turns the frame's tooltip requests into the bubble, so it has to run after the widgets that make
// them. One bubble serves all targets and keeps its text while it fades out.
void finish_tooltip(Ctx& ctx) {
    tooltip_for_cut_text(ctx);
    TooltipBubble& bubble = state<TooltipBubble>(ctx, kTooltipStateKey);
    // A tooltip_for request of this frame names its own target and made its
    // own hover test.
    if (ctx.tooltip.shown_frame == ctx.frame && ctx.tooltip.shown_id != 0) {
        bubble.text = ctx.tooltip.text;
        bubble.target = ctx.tooltip.shown_id;
        bubble.requested = true;
        bubble.sticky = true;
    }
    // A plain request also needs its target to be hovered still; a sticky one has passed its own
    // test already.
    bool wanted = bubble.requested && (bubble.sticky || ctx.hovered_id == bubble.target);
    if (!wanted) {
        tooltip_spring(ctx, bubble.value, bubble.velocity, 0, 0.12f, 2, 0.002f, 0.02f);
    } else {
        tooltip_spring(ctx, bubble.value, bubble.velocity, 1, 0.2f, 2, 0.0025f, 0.025f);
        bubble.last_visible = ctx.time;
        ctx.tooltip.last_visible = ctx.time;
    }
    bubble.requested = false;

    if (bubble.value <= 0.01f || bubble.target == 0) {
        // Once hidden, the bubble forgets its target and its slide, so the next one appears in
        // place instead of travelling from the old spot.
        bubble.previous_target = 0;
        bubble.slide_x = bubble.slide_y = bubble.slide_x_velocity = bubble.slide_y_velocity = 0;
        return;
    }
    // When the target changes under a visible bubble, the offset between the two anchors is added
    // to the slide. With centres at 100 and 180, slide_x drops by 80, so the bubble starts where
    // it was and springs over. Adding, not assigning, keeps what is left of an unfinished slide.
    if (bubble.target != bubble.previous_target) {
        auto old_it = ctx.memory.find(bubble.previous_target);
        auto new_it = ctx.memory.find(bubble.target);
        if (bubble.value > 0.3f && bubble.previous_target != 0 && old_it != ctx.memory.end() &&
            new_it != ctx.memory.end() && old_it->second.rect_valid && new_it->second.rect_valid) {
            const StateEntry& o = old_it->second;
            const StateEntry& t = new_it->second;
            bubble.slide_x += (o.x + o.width / 2) - (t.x + t.width / 2);
            bubble.slide_y += o.y - t.y;
        }
        bubble.previous_target = bubble.target;
    }
    tooltip_spring(ctx, bubble.slide_x, bubble.slide_x_velocity, 0, 0.32f, 1.84f, 0.002f, 0.02f);
    tooltip_spring(ctx, bubble.slide_y, bubble.slide_y_velocity, 0, 0.32f, 1.84f, 0.002f, 0.02f);

    float a = std::clamp(bubble.value, 0.0f, 1.0f);
    std::string shown = bubble.text; // the layer's text is copied into the arena
    float sx = bubble.slide_x, sy = bubble.slide_y;
    std::int32_t layer = open_layer(ctx, kTooltipLayer, kTooltipOrder, bubble.target, kAboveCentre, kPopupGap);
    // The bubble contrasts with the theme: light with dark ink in dark mode, dark with light ink
    // otherwise.
    Colour fill_colour = from_oklab({ctx.dark ? 0.93f : 0.2f, 0, 0}, 1);
    Colour ink = from_oklab({ctx.dark ? 0.18f : 0.98f, 0, 0}, 1);
    {
        Node& n = ctx.nodes[layer];
        n.background = fill_colour;
        for (float& r : n.radii) r = std::max(6.0f, ctx.theme.sizes[kRadiusMd] - 6);
        const float defaults[4] = {5, 9, 5, 9};
        for (int side = 0; side < 4; ++side) n.padding[side] = widget_padding(ctx, defaults[side], kSlotTooltip, side, {}, 255);
        n.opacity = a;
        n.scale = 0.96f + 0.04f * a;
        n.translate_x = sx;
        n.translate_y = (1 - a) * 3 + sy;
        n.max_w = kTooltipMaxWidth;
        n.elevation = 2;
    }
    float t = text_size(ctx, kTextSm), k = text_size(ctx, kTextXs);
    // The text before the separator is the label. The rest is split at spaces and each word gets
    // its own key cap, so "Ctrl S" makes two.
    std::size_t at = shown.find(kShortcutSeparator);
    if (at == std::string::npos) {
        text_node(ctx, shown, kFontMedium, t, ink, true, 1.35f);
    } else {
        Node& n = ctx.nodes[layer];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 8;
        n.padding[kRight] = widget_padding(ctx, 5, kSlotTooltip, kRight, {}, 255);
        n.padding[kLeft] = widget_padding(ctx, 8, kSlotTooltip, kLeft, {}, 255);
        text_node(ctx, std::string_view(shown).substr(0, at), kFontMedium, t, ink, false, 1.35f);
        Style caps;
        caps.gap = 3;
        row(ctx, caps);
        Colour cap_fill = scaled_alpha(ink, 0.14f), cap_ink = scaled_alpha(ink, 0.75f);
        std::string_view rest = std::string_view(shown).substr(at + kShortcutSeparator.size());
        while (!rest.empty()) {
            std::size_t space = rest.find(' ');
            std::string_view word = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            // Two spaces in a row give an empty word, which must not become an empty cap.
            if (word.empty()) continue;
            Style cap;
            cap.align = Align::Center;
            cap.justify = Justify::Center;
            cap.padding_top = cap.padding_bottom = 1;
            cap.padding_left = cap.padding_right = 5;
            cap.corner_radius = 4;
            cap.min_width = 18;
            cap.background = cap_fill;
            row(ctx, cap);
            text_node(ctx, word, kFontMedium, k, cap_ink, false, 1.4f);
            end_container(ctx);
        }
        end_container(ctx);
    }
    end_container(ctx);
    // Restores the layer that was current before the bubble, so later widgets are not assigned to
    // it.
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
}

// Ends the frame for a drag: Escape cancels it, a release clears it, and a running one gets its
// label beside the pointer.
void finish_drag_label(Ctx& ctx) {
    DragState& drag = drag_state(ctx);
    if (drag.dragging && ctx.key_presses[kKeyEscape]) {
        drag.dragging = false;
        drag.cancelled = true;
        ctx.key_presses[kKeyEscape] = 0;
    }
    // Runs whether or not the drag passed the threshold, so the next press starts with a fresh
    // press point and without the cancelled mark.
    if (drag.source != 0 && !ctx.buttons_down[0]) {
        drag = DragState{};
        return;
    }
    if (!drag.dragging) return;
    set_cursor(ctx, kCursorMove);
    std::string label = drag.label;
    std::int32_t layer = open_layer(ctx, kDragLabelLayer, kDragLabelOrder, 0, kAtPosition, 0);
    Node& n = ctx.nodes[layer];
    n.abs_x = ctx.mouse_x + 12;
    n.abs_y = ctx.mouse_y + 10;
    n.direction = Direction::Row;
    n.padding[kTop] = n.padding[kBottom] = 6;
    n.padding[kLeft] = n.padding[kRight] = 10;
    n.max_w = kTooltipMaxWidth;
    n.background = ctx.theme.palette[kRaised];
    n.border_colour = ctx.theme.palette[kBorder];
    n.border_width = 1;
    for (float& r : n.radii) r = ctx.theme.sizes[kRadiusSm];
    n.elevation = 2;
    text_node(ctx, label, kFontMedium, text_size(ctx, kTextSm), ctx.theme.palette[kText], false, 1.45f);
    end_container(ctx);
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
}

} // namespace quorl
