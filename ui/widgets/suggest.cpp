#include "ui/widgets/suggest.h"

#include <algorithm>

#include "ui/widgets/painters.h"
#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kPressedScale = 0.98f;
constexpr float kPressPeriod = 0.26f;
constexpr float kPressBounce = 0.12f; // damping 1.76 ω = 2 (1 − 0.12) ω
constexpr std::string_view kIconArrow = "\xEE\x81\x8D"; // U+E04D
constexpr float kArrowSize = 14;
constexpr float kOverlayRadius = 14;

} // namespace

int suggestion_cards(Ctx& ctx, std::string_view label, std::span<const Suggestion> suggestions, int columns) {
    const auto& p = ctx.theme.palette;
    std::uint32_t id = id_from_label(ctx, label);
    std::int32_t grid = new_node(ctx, id);
    ctx.nodes[grid].direction = Direction::Grid;
    ctx.nodes[grid].grid_columns = std::uint32_t(columns >= 1 ? columns : 2);
    ctx.nodes[grid].gap = 10;
    ctx.nodes[grid].width = fill();
    ctx.parent_stack.push_back(grid);

    int result = -1;
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        const Suggestion& s = suggestions[i];
        std::uint32_t cid = salted_hash(id ^ 0x811C9465u ^ 0x811C9DC5u, {std::uint32_t(i)});
        Response r = interact(ctx, cid, kFocusable);
        if (r.clicked) result = int(i);
        SuggestionState& st = state<SuggestionState>(ctx, cid);
        if (st.scale <= 0) st.scale = 1;
        approach(ctx, st.hover, r.hovered ? 1.0f : 0.0f);
        spring_step(ctx, st.scale, st.scale_velocity, r.held ? kPressedScale : 1.0f, kPressPeriod, kPressBounce);
        float hover = st.hover, scale = st.scale;
        float last_width = rect_of(ctx, cid).width;

        std::int32_t card = new_node(ctx, cid);
        {
            Node& n = ctx.nodes[card];
            n.direction = Direction::Row;
            n.align = Align::Start;
            n.gap = 12;
            set_padding(ctx, n, {}, {12, 14, 12, 14}, 255);
            for (float& radius : n.radii) radius = kOverlayRadius;
            n.background = mix(p[kSurface], p[kText], 0.03f * hover + (ctx.dark ? 0.04f : 0.0f));
            n.border_colour = mix(p[kBorder], p[kBorderStrong], hover);
            n.border_width = 1;
            n.scale = scale;
            n.flags |= kClick;
        }
        hand_cursor_if(ctx, r.hovered);
        ctx.parent_stack.push_back(card);
        if (!s.icon.empty()) {
            std::int32_t box = new_node(ctx, 0);
            Node& b = ctx.nodes[box];
            b.direction = Direction::Stack;
            b.align = Align::Center;
            b.justify = Justify::Center;
            b.width = fixed(18);
            b.height = fixed(20);
            ctx.parent_stack.push_back(box);
            icon_node(ctx, s.icon, 16, p[kTextDim]);
            end_container(ctx);
        }
        std::int32_t column_node = new_node(ctx, 0);
        ctx.nodes[column_node].width = fill();
        ctx.nodes[column_node].gap = 2;
        ctx.parent_stack.push_back(column_node);
        text_node(ctx, s.title, kFontMedium, text_size(ctx, kTextSm), p[kText], true, 1.35f);
        if (!s.description.empty())
            text_node(ctx, s.description, kFontRegular, (ctx.theme.sizes[kTextXs] + 0.5f) * ctx.theme.text_scale,
                      p[kTextMuted], true, 1.4f);
        end_container(ctx);
        float arrow_x = (last_width > 0 ? last_width - 26 : -100) + 3 * hover;
        std::int32_t arrow = absolute_box(ctx, 0, arrow_x, 12 - 3 * hover, kArrowSize, kArrowSize);
        {
            Node& a = ctx.nodes[arrow];
            a.direction = Direction::Stack;
            a.align = Align::Center;
            a.justify = Justify::Center;
            a.opacity = std::max(hover, 0.001f);
        }
        ctx.parent_stack.push_back(arrow);
        icon_node(ctx, kIconArrow, kArrowSize, p[kTextMuted]);
        end_container(ctx);
        end_container(ctx); // card
        if (r.focus_visible) {
            focus_ring(ctx, card, 1.0f);
        }
    }
    end_container(ctx);
    ctx.last_node = grid;
    ctx.last_interactive_id = id;
    return result;
}

} // namespace quorl
