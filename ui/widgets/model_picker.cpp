#include "ui/widgets/model_picker.h"

#include <cmath>
#include <string>

#include "ui/widgets/badge.h"
#include "ui/widgets/fold.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"

namespace quorl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTriggerHeight = 30;

} // namespace

bool model_picker(Ctx& ctx, std::string_view label, std::span<const ModelChoice> models,
                  std::int32_t* selected_model, const PickerStyle& style) {
    const auto& p = ctx.theme.palette;
    std::int32_t count = std::int32_t(models.size());
    std::int32_t selected = selected_model ? *selected_model : 0;
    if (selected < 1 || selected >= count) selected = 0;
    std::int32_t before = selected;
    bool changed = false;

    std::uint32_t id = id_from_label(ctx, label);
    std::uint32_t menu_id = id ^ kModelMenuKey;
    bool open = popup_open(ctx, menu_id);
    Response r = interact(ctx, id, kFocusable);
    if (r.clicked) {
        bool enter = r.key_activated && ctx.key_presses[kKeyEnter];
        bool space = r.key_activated && ctx.key_presses[kKeySpace];
        // Enter belongs to the open menu's rows; Space never closes it.
        if (!open || !(enter || space)) {
            open = !open;
            set_popup_open(ctx, menu_id, open);
        }
    }
    HoverFade& hover_state = state<HoverFade>(ctx, id);
    approach(ctx, hover_state.value, r.hovered || open ? 1.0f : 0.0f);
    float hover = hover_state.value;

    std::int32_t trigger = new_node(ctx, id);
    {
        Node& t = ctx.nodes[trigger];
        t.direction = Direction::Row;
        t.align = Align::Center;
        t.gap = 6;
        t.height = fixed(kTriggerHeight);
        set_padding(ctx, t, style.padding, {0, 8, 0, 10}, style.density);
        for (float& radius : t.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], 15.0f);
        t.align_self = Align::Natural;
        t.flags |= kClick;
        if (style.quiet) {
            t.background = scale_alpha(p[kHoverTint], 1.4f * hover);
        } else {
            t.background = mix(p[kSunken], p[kText], 0.04f * hover);
            t.border_colour = p[kBorder];
            t.border_width = 1;
        }
    }
    hand_cursor_if(ctx, r.hovered);
    ctx.parent_stack.push_back(trigger);
    const ModelChoice* chosen = count > 0 ? &models[std::size_t(selected)] : nullptr;
    if (chosen && !chosen->icon.empty()) icon_node(ctx, chosen->icon, 14, p[kTextDim]);
    std::string_view name = chosen && !chosen->name.empty() ? chosen->name : std::string_view("Model");
    text_node(ctx, name, kFontMedium, text_size(ctx, kTextSm), p[kText], false, 1.3f);
    chevron(ctx, open ? kPi : 0, 13, p[kTextMuted]);
    end_container(ctx);
    if (r.focus_visible) {
        focus_ring(ctx, trigger, 1.0f);
    }

    PopupShow show;
    show.popup_id = menu_id;
    show.anchor_id = id;
    show.placement = style.placement == 0 ? std::uint8_t(kAboveLeft) : style.placement;
    show.width = kModelMenuWidth;
    show.gap = 6;
    show.menu = true;
    PopupShown shown = begin_popup(ctx, show);
    if (shown.visible) {
        MenuNav& nav = state<MenuNav>(ctx, menu_id ^ kPopupNavKey);
        bool moved = ctx.mouse_x != ctx.previous_mouse_x || ctx.mouse_y != ctx.previous_mouse_y;
        push_id(ctx, menu_id);
        for (std::int32_t i = 0; i < count; ++i) {
            const ModelChoice& m = models[std::size_t(i)];
            std::uint32_t row_id = id_from_label(ctx, "#model" + std::to_string(i));
            Response row = interact(ctx, row_id, kNoKeyActivate);
            if (row.hovered && (moved || !nav.keyboard)) {
                nav.selected = i;
                nav.keyboard = false;
            }
            bool lit = nav.selected == i;
            HoverFade& highlight = state<HoverFade>(ctx, row_id);
            approach(ctx, highlight.value, lit ? 1.0f : 0.0f, 0.1f);
            std::int32_t node = new_node(ctx, row_id);
            {
                Node& n = ctx.nodes[node];
                n.direction = Direction::Row;
                n.align = Align::Center;
                n.gap = 10;
                n.width = fill();
                n.align_self = Align::Stretch;
                set_padding(ctx, n, {}, {8, 10, 8, 10}, 255);
                for (float& radius : n.radii) radius = 8;
                n.background = scale_alpha(p[kPressTint], highlight.value);
                n.flags |= kClick;
            }
            hand_cursor_if(ctx, row.hovered);
            ctx.parent_stack.push_back(node);
            if (!m.icon.empty()) icon_node(ctx, m.icon, 16, p[kTextDim]);
            std::int32_t texts = new_node(ctx, 0);
            ctx.nodes[texts].width = fill();
            ctx.nodes[texts].gap = 1;
            ctx.parent_stack.push_back(texts);
            std::int32_t line = new_node(ctx, 0);
            ctx.nodes[line].direction = Direction::Row;
            ctx.nodes[line].align = Align::Center;
            ctx.nodes[line].gap = 6;
            ctx.parent_stack.push_back(line);
            text_node(ctx, m.name, kFontMedium, text_size(ctx, kTextSm), p[kText], false, 1.35f);
            if (!m.badge.empty()) {
                BadgeOptions b;
                b.size = 1;
                b.tone = kToneAccent;
                badge(ctx, m.badge, b);
            }
            end_container(ctx);
            if (!m.description.empty())
                text_node(ctx, m.description, kFontRegular, text_size(ctx, kTextXs), p[kTextMuted], true, 1.4f);
            end_container(ctx);
            if (i == selected) icon_node(ctx, kIconCheck, 16, p[kText]);
            end_container(ctx);
            bool enter = lit && ctx.key_presses[kKeyEnter];
            if (row.clicked || enter) {
                if (enter) ctx.key_presses[kKeyEnter] = 0;
                close_all_popups(ctx);
                selected = i;
                changed = i != before;
            }
        }
        pop_id(ctx);
        end_popup(ctx);
    }
    if (selected_model) *selected_model = selected;
    ctx.last_node = trigger;
    ctx.last_interactive_id = id;
    return changed;
}

} // namespace quorl
