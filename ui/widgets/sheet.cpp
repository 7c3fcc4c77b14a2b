#include "ui/widgets/sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::uint32_t kSheetStackKey = 0x5EE7;

// The sheets open in this frame, innermost last: whether each is closing.
struct SheetStack {
    std::uint64_t frame = 0;
    std::vector<bool> closing;
    int depth = 0;
};

SheetStack& sheet_stack(Ctx& ctx) {
    SheetStack& s = state<SheetStack>(ctx, kSheetStackKey);
    if (s.frame != ctx.frame) s = SheetStack{ctx.frame, {}, 0};
    return s;
}

} // namespace

bool sheet(Ctx& ctx, std::string_view title, bool& open, const SheetOptions& o) {
    const std::uint32_t id = id_from_label(ctx, title) ^ kSheetKey;
    const std::uint32_t backdrop_id = id ^ kSheetBackdropKey;
    const std::uint32_t panel_id = id ^ kSheetPanelKey;
    const bool no_motion = ctx.theme.motion_scale <= 0 || ctx.frame <= 1;
    {
        SheetState& st = state<SheetState>(ctx, id);
        if (!open) {
            st.was_open = false;
            bool settled = no_motion || step_spring(ctx, st.value, st.velocity, 0, 0.16f, 2, 0.002f, 0.02f);
            if (settled || st.value <= 0.01f) {
                st.value = st.velocity = 0;
                return false;
            }
            ctx.repaint_requested = true;
        } else {
            if (!st.was_open) {
                st.was_open = true;
                st.opened_frame = ctx.frame;
                std::uint32_t order = next_layer_order(ctx);
                state<SheetState>(ctx, id).order = order;
            }
            SheetState& s = state<SheetState>(ctx, id);
            if (no_motion) {
                s.value = 1;
                s.velocity = 0;
            } else {
                step_spring(ctx, s.value, s.velocity, 1, 0.34f, 2, 0.0025f, 0.025f);
            }
        }
    }
    const SheetState st = state<SheetState>(ctx, id);
    const float t = std::clamp(st.value, 0.0f, 1.0f);
    const auto& pal = ctx.theme.palette;

    if (open && !any_popup_open(ctx) && !o.keep_open &&
        (ctx.previous_focus_scope == 0 || ctx.previous_focus_scope == id)) {
        if (ctx.key_presses[kKeyEscape] && !ctx.caret_shown_previous) {
            open = false;
            ctx.key_presses[kKeyEscape] = 0;
        } else if (ctx.buttons_released[0] && ctx.hovered_id == backdrop_id && ctx.active_id == backdrop_id) {
            open = false;
        }
    }
    if (open) {
        SheetClear& clear = state<SheetClear>(ctx, kSheetClearKey);
        if (clear.frame != ctx.frame || st.order >= clear.order) clear = {ctx.frame, rect_of(ctx, panel_id), st.order};
        std::uint32_t recorded = modal_order(ctx);
        if (ctx.focus_scope == 0 || recorded < st.order) {
            record_modal(ctx, id, st.order);
            if (st.opened_frame == ctx.frame && ctx.focus_visible) ctx.focused_id = 0;
        }
    }
    const bool closing = !open;

    interact(ctx, backdrop_id, 0);
    std::int32_t layer = open_layer(ctx, id, st.order, 0, kFullWindow, 0);
    {
        Node& b = ctx.nodes[layer];
        b.id = backdrop_id;
        Colour scrim = pal[kScrim];
        float alpha = o.backdrop_opacity > 0 ? std::min(o.backdrop_opacity, 1.0f) * 255 + 0.5f : float(alpha_of(scrim));
        b.background = with_alpha(scrim, std::uint8_t(std::clamp(alpha * t, 0.0f, 255.0f)));
        if (o.backdrop_blur > 0) b.blur_radius = o.backdrop_blur * t;
        b.flags |= kClick;
        b.align = Align::Center;
        b.justify = Justify::Center;
    }

    std::uint8_t density = effective_density(ctx, o.density);
    std::int32_t panel = new_node(ctx, panel_id);
    {
        Node& p = ctx.nodes[panel];
        float width = o.width > 0 ? o.width : kSheetDefaultWidth;
        p.width = fixed(std::min(width, ctx.window_width - 32));
        p.max_h = ctx.window_height - 48;
        p.background = pal[kRaised];
        p.border_width = 1;
        p.border_colour = ctx.theme.panel_outline ? *ctx.theme.panel_outline : ctx.dark ? pal[kBorder] : rgba(0, 0, 0, 15);
        for (float& r : p.radii) r = ctx.theme.sizes[kRadiusLg];
        p.elevation = 3;
        p.gap = 16;
        float side = density == 0 ? 16.0f : density == 2 ? 30.0f : 24.0f;
        for (int i = 0; i < 4; ++i) p.padding[i] = o.padding[std::size_t(i)] ? *o.padding[std::size_t(i)] : side;
        p.opacity = t;
        p.scale = 0.96f + 0.04f * t;
        p.translate_y = 10 * (1 - t);
        p.flags |= kHoverArea;
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(panel);

    SheetStack& stack = sheet_stack(ctx);
    if (stack.closing.size() >= std::size_t(kMaxModalDepth))
        stack.closing.back() = closing;
    else
        stack.closing.push_back(closing);
    if (stack.depth < kMaxModalDepth) ++stack.depth;
    if (closing) begin_disabled(ctx, true);
    push_id(ctx, id);

    Style header;
    header.gap = 12;
    header.width = fill(1);
    row(ctx, header);
    Style heading;
    heading.gap = 6;
    heading.width = fill(1);
    column(ctx, heading);
    std::int32_t name = text(ctx, visible_label(title), kFontMedium, ctx.theme.sizes[kTitle4] * ctx.theme.text_scale,
                             pal[kText], true);
    ctx.nodes[name].line_height = 1.3f;
    if (o.description) {
        std::int32_t d = text(ctx, *o.description, kFontRegular, ctx.theme.sizes[kTextMd] * ctx.theme.text_scale,
                              pal[kTextDim], true);
        ctx.nodes[d].line_height = 1.5f;
    }
    end_container(ctx);
    if (!o.hide_close) {
        ButtonOptions b;
        b.variant = kButtonGhost;
        b.tooltip = "Close";
        b.text_colour = pal[kTextMuted];
        bool close = icon_button(ctx, kIconClose, b);
        ctx.nodes[ctx.last_node].translate_x = 6;
        ctx.nodes[ctx.last_node].translate_y = -4;
        if (close) open = false;
    }
    end_container(ctx);
    return true;
}

void end_sheet(Ctx& ctx) {
    end_container(ctx); // panel
    end_container(ctx); // backdrop
    pop_id(ctx);
    if (!ctx.layer_id_stack.empty()) {
        ctx.current_layer = ctx.layer_id_stack.back();
        ctx.layer_id_stack.pop_back();
    }
    SheetStack& stack = sheet_stack(ctx);
    if (stack.depth > 0) --stack.depth;
    if (!stack.closing.empty()) {
        bool closing = stack.closing.back();
        stack.closing.pop_back();
        if (closing && !ctx.disabled_scopes.empty()) {
            if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
            ctx.disabled_scopes.pop_back();
        }
    }
}

void sheet_actions(Ctx& ctx) {
    Style actions;
    actions.gap = 8;
    actions.width = fill(1);
    actions.justify = Justify::End;
    std::size_t at = std::size_t(kSlotSheet) + std::size_t(kTop);
    actions.padding_override[kTop] = at < ctx.theme.overrides.size() && ctx.theme.overrides[at]
                                         ? *ctx.theme.overrides[at]
                                         : scale_for_density(8, ctx.theme.density);
    row(ctx, actions);
}

} // namespace quorl
