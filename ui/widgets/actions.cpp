#include "ui/widgets/actions.h"
#include "ui/widgets/painters.h"

#include <algorithm>
#include <cmath>

#include "ui/internal.h"

namespace quorl {
namespace {

struct SizeRow {
    SizeIndex height;
    float compact_step;
    float face_padding;
    float icon;
    float split_padding;
};
constexpr SizeRow kSizes[3] = {
    {kHeightMd, -6, 30, 16, 13},
    {kHeightSm, -6, 24, 14, 10},
    {kHeightLg, -8, 40, 18, 18},
};

const SizeRow& size_row(std::uint8_t size) { return kSizes[size < 3 ? size : 0]; }

float label_size(const Ctx& ctx, std::uint8_t size) {
    float s = size == 1 ? ctx.theme.sizes[kTextSm] : size == 2 ? ctx.theme.sizes[kTextLg] - 1 : ctx.theme.sizes[kTextMd];
    return s * ctx.theme.text_scale;
}

bool motion_off(const Ctx& ctx) { return ctx.theme.motion_scale <= 0 || ctx.frame <= 2; }

void fade(Ctx& ctx, float& value, float target) {
    if (motion_off(ctx)) {
        value = target;
        return;
    }
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (0.14f * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

Colour scaled_alpha(Colour c, float factor) {
    return with_alpha(c, std::uint8_t(std::clamp(float(alpha_of(c)) * factor + 0.5f, 0.0f, 255.0f)));
}

} // namespace

float action_height(const Ctx& ctx, std::uint8_t size, std::uint8_t density) {
    const SizeRow& row = size_row(size);
    float h = ctx.theme.sizes[row.height];
    std::uint8_t d = density == 255 ? ctx.theme.density : density;
    if (d == 0) return h + row.compact_step;
    if (d >= 2) return h + 4;
    return h;
}

float face_width(Ctx& ctx, const ActionFace& face, std::uint8_t size) {
    const SizeRow& row = size_row(size);
    float width = row.face_padding;
    bool measured = false;
    if (face.label) {
        std::string_view shown = visible_label(*face.label);
        if (!shown.empty()) {
            float ts = label_size(ctx, size);
            float widest = 0;
            std::size_t start = 0;
            for (;;) {
                std::size_t nl = shown.find('\n', start);
                std::string_view line = shown.substr(start, nl == std::string_view::npos ? nl : nl - start);
                GlyphSteps steps = glyph_steps(ctx, kFontMedium, ts, line, false);
                steps.letter_spacing = tracking(ts);
                float pen = 0;
                while (steps.next()) pen = steps.step.pen_x + steps.step.advance;
                widest = std::max(widest, pen);
                if (nl == std::string_view::npos) break;
                start = nl + 1;
            }
            width += widest;
            measured = true;
        }
    }
    if (face.icon) width += row.icon + (measured ? 6.0f : 0.0f);
    return width;
}

void action_face(Ctx& ctx, const ActionFace& face, std::uint8_t size, Colour colour, float opacity, float offset) {
    const SizeRow& row = size_row(size);
    std::int32_t node = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Row;
        n.width = fill(1);
        n.height = fill(1);
        n.align = Align::Center;
        n.justify = Justify::Center;
        n.gap = 6;
        n.opacity = std::max(0.001f, opacity);
        n.translate_y = offset;
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    if (face.icon && *face.icon == kSpinFace) {
        std::int32_t spin = new_node(ctx, 0);
        ctx.nodes[spin].width = fixed(row.icon - 2);
        ctx.nodes[spin].height = fixed(row.icon - 2);
        set_paint(ctx, spin, [colour](Ctx& c, std::int32_t index) {
            const Node& n = c.nodes[std::size_t(index)];
            float m = std::min(n.w, n.h);
            arc_spinner(c, n.x + n.w / 2, n.y + n.h / 2, m / 2 - 1, std::max(1.5f, 0.22f * m / 2), colour);
        });
        ctx.repaint_requested = true;
    } else if (face.icon) {
        std::int32_t glyph = text(ctx, *face.icon, kFontIcons, row.icon, colour, false);
        ctx.nodes[glyph].line_height = 1;
        ctx.nodes[glyph].align_self = Align::Center;
    }
    if (face.label && !visible_label(*face.label).empty()) {
        std::int32_t t = text(ctx, visible_label(*face.label), kFontMedium, label_size(ctx, size), colour, false);
        ctx.nodes[t].line_height = 1.2f;
    }
    end_container(ctx);
}

void action_button(Ctx& ctx, std::uint32_t id, ActionButtonState& st, const Response& r, const ActionFace& a,
                   const ActionFace& b, float blend, bool target_b, std::uint8_t size, float progress) {
    const float h = action_height(ctx, size, 255);
    const float W = face_width(ctx, target_b ? b : a, size);
    if (!st.initialised) {
        st.width = W;
        st.press = 1;
        st.initialised = true;
    }
    float press_target = r.held ? 0.97f : 1.0f;
    if (ctx.theme.motion_scale <= 0) {
        st.width = W;
        st.width_velocity = 0;
        st.press = press_target;
        st.press_velocity = 0;
    } else {
        spring_step(ctx, st.width, st.width_velocity, W, 0.42f, 0.16f);
        spring_step(ctx, st.press, st.press_velocity, press_target, 0.26f, 0.12f);
    }
    fade(ctx, st.hover, r.hovered ? 1.0f : 0.0f);
    fade(ctx, st.focus, r.focus_visible ? 1.0f : 0.0f);

    Colour rest_a = mix(a.background, a.hovered, st.hover), rest_b = mix(b.background, b.hovered, st.hover);
    Colour fill_colour = r.held ? mix(a.pressed, b.pressed, blend) : mix(rest_a, rest_b, blend);
    Colour border = mix(a.border, b.border, blend);

    std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Stack;
        n.width = fixed(std::max(h, st.width));
        n.height = fixed(h);
        for (float& radius : n.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], h / 2);
        n.background = fill_colour;
        n.border_colour = border;
        n.border_width = alpha_of(border) > 0 ? 1.0f : 0.0f;
        n.scale = st.press;
        n.align_self = Align::Natural;
        n.flags |= kClip | kClick;
    }
    if (r.hovered) set_cursor(ctx, kCursorHand);
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
    if (blend < 0.999f) action_face(ctx, a, size, a.content, 1 - blend, -10 * blend);
    if (blend > 0.001f) action_face(ctx, b, size, b.content, blend, 10 * (1 - blend));
    end_container(ctx);
    // One after-children callback draws the progress line and the focus ring.
    Colour line = scaled_alpha(b.content, 0.45f);
    Colour ring = scaled_alpha(ctx.theme.palette[kFocusRing], st.focus);
    bool ringed = st.focus > 0.01f;
    if (progress > 0 || ringed) {
        ctx.nodes[node].flags |= kPaintAfter;
        set_paint(ctx, node, [progress, line, ring, ringed](Ctx& c, std::int32_t index) {
            const Node& n = c.nodes[std::size_t(index)];
            if (progress > 0)
                fill_rect(c, {n.x, n.y + n.h - 2, std::min(progress, 1.0f) * n.w, 2}, Radii::all(1), line);
            if (ringed) {
                Radii radii{n.radii[0] + 2, n.radii[1] + 2, n.radii[2] + 2, n.radii[3] + 2};
                bordered_rect(c, {n.x - 2, n.y - 2, n.w + 4, n.h + 4}, radii, 0, ring, 2);
            }
        });
    }
    ctx.last_interactive_id = id;
    ctx.last_node = node;
}

std::int32_t split_button(Ctx& ctx, std::string_view label, std::span<const std::string_view> items,
                          const SplitButtonOptions& o) {
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t popup_id = id ^ kSplitPopupKey;
    const std::uint32_t group_id = id ^ kSplitGroupKey;
    if (!popup_open(ctx, popup_id)) set_popup_open(ctx, popup_id, false); // finds or makes the record
    bool have_record = false;
    for (const PopupRecord& p : ctx.popups) have_record |= p.id == popup_id;

    const float h = action_height(ctx, o.size, o.density);
    const std::uint8_t variant = o.variant == 0 ? std::uint8_t(kButtonPrimary) : o.variant;
    ButtonColours colours = button_colours(ctx, variant, false);
    const auto& pal = ctx.theme.palette;
    Colour outline = mix(pal[kBorder], pal[kBorderStrong], 0.35f);
    bool filled = variant == kButtonPrimary || variant == kButtonDanger;
    Colour divider = filled ? scaled_alpha(colours.text, 0.28f) : outline;

    std::int32_t group = new_node(ctx, group_id);
    {
        Node& g = ctx.nodes[group];
        g.direction = Direction::Row;
        g.align_self = Align::Natural;
        for (float& radius : g.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], h / 2);
        g.flags |= kClip | kPaintAfter;
        // The clip rounds the halves' press; the halves' focus rings reach out.
        g.clip_outset_x = g.clip_outset_y = kFocusRingReach;
        if (variant == kButtonGhost) {
            g.border_width = 1;
            g.border_colour = outline;
        }
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(group);
    push_label_id(ctx, label);

    ButtonOptions main_options;
    main_options.icon = o.icon;
    main_options.size = o.size;
    main_options.variant = variant;
    main_options.disabled = o.disabled;
    const bool main_clicked = label_button(ctx, label, main_options);
    const float main_ring = take_focus_ring(ctx, ctx.last_node, ctx.last_interactive_id);
    {
        Node& n = ctx.nodes[ctx.last_node];
        n.radii[1] = n.radii[2] = 0;
        n.scale = 1;
        n.border_width = 0;
        n.height = fixed(h);
        n.padding[kRight] = widget_padding(ctx, size_row(o.size).split_padding, kSlotButton, kRight,
                                           o.padding_overrides, o.density);
    }
    bool open = popup_open(ctx, popup_id);
    ButtonOptions chevron_options;
    chevron_options.tooltip = "More options";
    chevron_options.size = o.size;
    chevron_options.variant = variant;
    chevron_options.disabled = o.disabled;
    chevron_options.selected = open;
    const bool chevron_clicked = icon_button(ctx, kIconChevronDown, chevron_options);
    const std::uint32_t chevron_id = ctx.last_interactive_id;
    {
        Node& n = ctx.nodes[ctx.last_node];
        n.radii[0] = n.radii[3] = 0;
        n.scale = 1;
        n.border_width = 0;
        n.width = fixed(h - 4);
        n.height = fixed(h);
        if (open && variant != kButtonGhost && variant != kButtonOutline) n.background = colours.background_pressed;
    }
    const float chevron_ring = take_focus_ring(ctx, ctx.last_node, chevron_id);
    pop_id(ctx);
    end_container(ctx);
    // The halves' rings are drawn after both halves, so that the chevron
    // half does not paint over the main half's ring.
    set_paint(ctx, group, [divider, main_ring, chevron_ring](Ctx& c, std::int32_t index) {
        const Node& g = c.nodes[std::size_t(index)];
        if (g.first_child < 0 || c.nodes[g.first_child].next_sibling < 0) return;
        const std::int32_t halves[2] = {g.first_child, c.nodes[g.first_child].next_sibling};
        const Node& second = c.nodes[halves[1]];
        fill_rect(c, {second.x - 0.5f, g.y + 0.22f * g.h, 1, 0.56f * g.h}, Radii{}, divider);
        const float rings[2] = {main_ring, chevron_ring};
        for (int k = 0; k < 2; ++k)
            if (rings[k] > 0.01f) {
                const Node& n = c.nodes[halves[k]];
                paint_focus_ring(c, node_rect(c, halves[k]), {n.radii[0], n.radii[1], n.radii[2], n.radii[3]}, rings[k]);
            }
    });

    if (have_record) {
        if (chevron_clicked) {
            set_popup_open(ctx, popup_id, !open);
        } else if (!open && ctx.focused_id == chevron_id && ctx.focus_visible && ctx.key_presses[kKeyDown]) {
            set_popup_open(ctx, popup_id, true);
            ctx.key_presses[kKeyDown] = 0;
        }
        for (PopupRecord& p : ctx.popups)
            if (p.id == popup_id && p.open) p.anchor = group_id;
    }

    std::int32_t result = main_clicked ? 0 : -1;
    PopupShow show;
    show.popup_id = popup_id;
    show.anchor_id = group_id;
    show.placement = kBelowRight;
    show.padding = 6;
    show.gap = 0;
    show.menu = true;
    if (begin_popup(ctx, show).visible) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            push_id(ctx, std::uint32_t(k));
            MenuItemOptions item;
            if (k < o.item_icons.size()) item.icon = o.item_icons[k];
            if (menu_item(ctx, std::string(items[k]) + "##item", item)) result = std::int32_t(k) + 1;
            pop_id(ctx);
        }
        end_popup(ctx);
    }
    ctx.last_interactive_id = group_id;
    ctx.last_node = group;
    return result;
}

} // namespace quorl
