/*
 * Builds its widgets by adding nodes to the context's tree each frame and attaching closures that
 * draw later, once layout has set the final rectangles. A size needed during the build, such as
 * the canvas pointer offset or the banner's full height, comes from the rectangle remembered from
 * the last frame. The hover card's timers and the banner's spring live in per-id state between
 * frames. Canvas and banner end by recording themselves as the last widget, and the hover card
 * takes its anchor from that record, so it must directly follow its anchor.
 */
#include "ui/widgets/disclosure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/meters.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kHoverCardWidth = 300;
constexpr float kHoverCardDelay = 0.45f;
constexpr float kSparklineHeight = 36;
constexpr float kValueSize = 28;

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

float scaled_text(const Ctx& ctx, SizeIndex index) {
    return ctx.theme.sizes[index] * ctx.theme.text_scale;
}

Colour banner_tone(const Ctx& ctx, std::uint8_t tone) {
    switch (tone) {
    case 1: return pal(ctx, kHueBlue);
    case 2: return pal(ctx, kSuccess);
    case 3: return pal(ctx, kWarning);
    case 4: return pal(ctx, kDanger);
    case 5: return pal(ctx, kHueViolet);
    case 6: return pal(ctx, kHueTeal);
    case 7: return pal(ctx, kHueMagenta);
    default: return pal(ctx, kAccent);
    }
}

} // namespace

// ---- canvas ------------------------------------------------------------------------

CanvasResponse canvas(Ctx& ctx, std::optional<std::string_view> label, Size width, Size height, CanvasPaint paint) {
    // Canvases without a label all use the label "canvas"; give each its own when several share a
    // scope, since the id ties a canvas to its remembered rectangle and pointer state.
    std::uint32_t id = id_from_label(ctx, label.value_or("canvas"));
    Response r = interact(ctx, id, kDrag);
    CanvasResponse out;
    out.rect = rect_of(ctx, id);
    out.pointer_x = ctx.mouse_x - out.rect.x;
    out.pointer_y = ctx.mouse_y - out.rect.y;
    out.hovered = r.hovered;
    out.held = r.held;
    out.clicked = r.clicked;
    out.double_clicked = r.double_clicked;

    std::int32_t node = new_node(ctx, id);
    Node& n = ctx.nodes[std::size_t(node)];
    n.width = width;
    n.height = height;
    n.flags |= kClick;
    if (paint) {
        // The painter is moved into the closure and runs after this call has returned, so whatever
        // it captured by reference must live until painting. The node is looked up by index at
        // that time, because its rectangle is final only then.
        set_paint(ctx, node, [paint = std::move(paint)](Ctx& c, std::int32_t index) {
            const Node& m = c.nodes[std::size_t(index)];
            Rect rect{m.x, m.y, m.w, m.h};
            push_clip(c, rect);
            paint(c, rect);
            pop_clip(c);
        });
    }
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return out;
}

// ---- stat card ------------------------------------------------------------------

std::string signed_percent(float delta) {
    // 48 bytes hold even the largest float: sign, 39 digits, point, decimal, percent sign and
    // terminator make 44. 12.34 gives "+12.3%" and 0 gives "+0.0%".
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%+.1f%%", double(delta));
    return buffer;
}

void stat_card(Ctx& ctx, std::string_view title, std::string_view value, const StatCardOptions& options) {
    CardOptions card_options;
    card_options.padding = 20;
    card_options.gap = 10;
    card_options.padding_sides = options.padding;
    card_options.density = options.density;
    Size width = options.width.value_or(fill(1));
    card_options.width = width.value;
    card_options.width_kind = std::uint8_t(width.kind); // the layout's kind numbers; Fit leaves the card's own
    card(ctx, card_options);

    std::int32_t header = open_child(ctx, 0);
    ctx.nodes[std::size_t(header)].direction = Direction::Row;
    ctx.nodes[std::size_t(header)].gap = 8;
    ctx.nodes[std::size_t(header)].align = Align::Center;
    if (options.icon) icon_line(ctx, *options.icon, 16, pal(ctx, kTextDim));
    text_line(ctx, visible_label(title), kFontRegular, scaled_text(ctx, kTextMd), pal(ctx, kTextDim), false, 1.3f);
    end_container(ctx);

    std::int32_t value_row = open_child(ctx, 0);
    ctx.nodes[std::size_t(value_row)].direction = Direction::Row;
    ctx.nodes[std::size_t(value_row)].gap = 10;
    ctx.nodes[std::size_t(value_row)].align = Align::End;
    text_line(ctx, value, kFontDisplay, kValueSize * ctx.theme.text_scale, pal(ctx, kText), false, 1.1f);
    // A zero delta without text shows no pill; delta_text brings it out even at zero, which counts
    // as good with or without invert.
    if (options.delta != 0 || options.delta_text) {
        bool good = options.invert ? options.delta <= 0 : options.delta >= 0;
        Colour d = pal(ctx, good ? kSuccess : kWarning);
        std::int32_t pill = open_child(ctx, 0);
        Node& p = ctx.nodes[std::size_t(pill)];
        p.direction = Direction::Row;
        p.gap = 3;
        p.align = Align::Center;
        p.padding[kBottom] = scale_for_density(4, effective_density(ctx, options.density));
        // The arrow follows the sign, the colour follows good: with invert set, a delta of -5 gets
        // the U+E190 arrow in the success colour.
        icon_line(ctx, options.delta >= 0 ? "\xEE\x86\x91" : "\xEE\x86\x90", 14, d); // U+E191 / U+E190
        std::string shown = options.delta_text ? std::string(*options.delta_text) : signed_percent(options.delta);
        text_line(ctx, shown, kFontMedium, scaled_text(ctx, kTextSm), d, false, 1.2f);
        end_container(ctx);
    }
    end_container(ctx);

    // A line needs two points. It turns to the danger colour only for a strictly bad change, so a
    // delta of 0 keeps the series colour.
    if (options.sparkline.size() >= 2) {
        spacer(ctx, 2);
        bool bad = options.invert ? options.delta > 0 : options.delta < 0;
        sparkline(ctx, options.sparkline, 0, 1, kSparklineHeight, pal(ctx, bad ? kDanger : kSeries1));
    }
    end_container(ctx);
}

// ---- hover card -----------------------------------------------------------------

bool hover_card(Ctx& ctx, std::string_view label, const HoverCardOptions& options) {
    std::uint32_t label_id = id_from_label(ctx, label);
    std::uint32_t popup = label_id ^ kHoverCardPopupKey;
    std::uint32_t anchor = ctx.last_interactive_id;
    float width = options.width > 0 ? options.width : kHoverCardWidth;
    double delay = options.open_delay > 0 ? options.open_delay : kHoverCardDelay;

    bool open = popup_open(ctx, popup);
    if (!open) set_popup_open(ctx, popup, false); // makes the record when there is room
    bool anchor_hovered = anchor != 0 && ctx.hovered_id == anchor;
    bool card_hovered = open && ctx.hovered_layer == popup;
    bool button_held = ctx.buttons_down[0] || ctx.buttons_down[1] || ctx.buttons_down[2];

    HoverCardState& st = state<HoverCardState>(ctx, label_id ^ kHoverCardStateKey);
    if (options.open_now) {
        set_popup_open(ctx, popup, true);
        open = popup_open(ctx, popup);
        st.held = open;
    }
    if (!open) st.held = false;
    // 0 means "none", so a time of exactly 0 is nudged.
    double now = std::max(ctx.time, 1e-9);
    // Just one of the two clocks runs at a time: hover_start while the pointer is on the anchor or
    // the card, left_at while it is on neither. Hovering also clears held, which hands a card
    // opened by open_now over to the normal closing rule.
    if (anchor_hovered || card_hovered) {
        st.held = false;
        if (st.hover_start == 0) st.hover_start = now;
        st.left_at = 0;
    } else {
        st.hover_start = 0;
        if (st.left_at == 0) st.left_at = now;
    }

    // With a delay of 0.45 and a hover that began at 10.00, a frame at 10.30 asks for a repaint in
    // 0.16 s; without it an idle interface might draw no frame in which to open the card. The
    // extra 0.01 lands that frame past the limit. A held mouse button blocks opening, so a drag
    // across the anchor shows nothing.
    if (anchor_hovered && !open && !button_held) {
        double elapsed = now - st.hover_start;
        if (elapsed >= delay) {
            set_popup_open(ctx, popup, true);
            open = popup_open(ctx, popup);
        } else {
            lower_repaint_delay(ctx, float(delay - elapsed + 0.01));
        }
    }
    // The pointer gets 0.2 s to cross the gap between anchor and card. If it left at 10.00, a
    // frame at 10.05 keeps the card and repaints after 0.16 s.
    if (open && !st.held && !anchor_hovered && !card_hovered) {
        double away = now - st.left_at;
        if (away > kHoverCardCloseDelay) {
            set_popup_open(ctx, popup, false);
        } else {
            lower_repaint_delay(ctx, float(kHoverCardCloseDelay - away + 0.01));
        }
    }
    if (open && anchor_hovered && (ctx.buttons_pressed[0] || ctx.buttons_pressed[1] || ctx.buttons_pressed[2]))
        set_popup_open(ctx, popup, false);

    // begin_popup runs in every frame, and the caller must go by its answer: the local open may be
    // out of date after the closing steps above.
    PopupShow show;
    show.popup_id = popup;
    show.anchor_id = anchor;
    show.placement = options.placement;
    show.width = width;
    show.padding = 16;
    show.gap = 10;
    show.padding_overrides = options.padding;
    show.density = options.density;
    return begin_popup(ctx, show).visible;
}

// ---- banner -------------------------------------------------------------------------

bool banner(Ctx& ctx, std::string_view message, bool* visible, const BannerOptions& options) {
    bool shown = visible ? *visible : true;
    std::uint32_t label_id = id_from_label(ctx, message);
    BannerState& st = state<BannerState>(ctx, label_id ^ kBannerKey);
    // The first frame starts at the target, so a banner visible from the outset appears at full
    // size and only later changes slide.
    if (!st.initialised) {
        st.presence = shown ? 1.0f : 0.0f;
        st.initialised = true;
    }
    spring_step(ctx, st.presence, st.velocity, shown ? 1.0f : 0.0f, 0.32f, 0.0f);
    // Should the spring overshoot, the clamp keeps height and opacity in range. While it is still
    // closing, the banner goes on being built although shown is already false.
    float h = std::clamp(st.presence, 0.0f, 1.0f);
    if (h <= 0.002f && !shown) return false;
    Rect measured = rect_of(ctx, label_id ^ kBannerRowKey);
    // Measured on the inner row, whose height is not forced, rather than on the outer node, which
    // shrinks. With a full height of 40 and h at 0.25 the outer node is 10 high and clips the
    // rest.
    if (measured.height > 0) st.full_height = measured.height;
    float full_height = st.full_height;

    Colour c = banner_tone(ctx, options.tone);
    bool accent_tone = options.tone == 0 || options.tone == 8 || options.tone > 8;
    float t = ctx.dark ? 0.25f : 0.35f;
    float u = ctx.dark ? 0.16f : 0.09f;
    if (accent_tone && ctx.accent_preset == 0) u = ctx.dark ? 0.1f : 0.045f;
    Colour background = mix(pal(ctx, kSurface), c, u);
    Colour line = mix(pal(ctx, kBorder), c, 0.25f);
    Colour message_colour = mix(pal(ctx, kText), c, t);

    std::int32_t outer = open_child(ctx, label_id ^ kBannerKey);
    {
        Node& n = ctx.nodes[std::size_t(outer)];
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.flags |= kClip;
        if (h < 0.999f && full_height > 0) n.height = fixed(full_height * h);
    }
    std::int32_t row_node = open_child(ctx, label_id ^ kBannerRowKey);
    {
        Node& n = ctx.nodes[std::size_t(row_node)];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.gap = 10;
        n.width = fill(1);
        n.align_self = Align::Stretch;
        std::uint8_t density = effective_density(ctx, options.density);
        const float bases[4] = {9, 10, 9, 16};
        for (int side = 0; side < 4; ++side)
            n.padding[side] =
                options.padding[std::size_t(side)].value_or(scale_for_density(bases[side], density));
        n.background = background;
        n.opacity = std::max(h, 0.001f);
        n.flags |= kPaintAfter;
    }
    set_paint(ctx, row_node, [line](Ctx& cx, std::int32_t index) {
        const Node& m = cx.nodes[std::size_t(index)];
        fill_rect(cx, {m.x, m.y + m.h - 1, m.w, 1}, {}, line);
    });

    fill_spacer(ctx);
    if (options.icon) icon_line(ctx, *options.icon, 16, c);
    text_line(ctx, visible_label(message), kFontMedium, scaled_text(ctx, kTextSm), message_colour, true, 1.35f);
    bool acted = false;
    if (options.action) {
        // The message wraps to make room; the action keeps its whole label.
        std::int32_t action = open_child(ctx, 0);
        ctx.nodes[std::size_t(action)].flags |= kNoShrinkW;
        push_id(ctx, label_id);
        ButtonOptions b;
        b.size = kSizeSmall;
        b.variant = kButtonGhost;
        b.text_colour = c;
        b.trailing_icon = "\xEE\x81\x89"; // U+E049, an arrow
        b.density = options.density;
        acted = label_button(ctx, *options.action, b);
        if (options.action_height) ctx.nodes[std::size_t(ctx.last_node)].height = fixed(*options.action_height);
        pop_id(ctx);
        end_container(ctx);
    }
    fill_spacer(ctx);
    // The button writes through visible, so it needs the pointer as well as dismissible. shown was
    // read at the top, so the slide starts in the next frame.
    if (visible && options.dismissible) {
        push_id(ctx, label_id);
        ButtonOptions b;
        b.variant = kButtonGhost;
        b.tooltip = "Dismiss";
        bool dismissed = icon_button(ctx, kIconClose, b);
        {
            Node& n = ctx.nodes[std::size_t(ctx.last_node)];
            n.width = fixed(24);
            n.height = fixed(24);
            n.padding[kLeft] = n.padding[kRight] = 0;
        }
        if (dismissed) *visible = false;
        pop_id(ctx);
    }
    end_container(ctx);
    end_container(ctx);
    ctx.last_interactive_id = label_id ^ kBannerKey;
    ctx.last_node = outer;
    return acted;
}

} // namespace quorl
