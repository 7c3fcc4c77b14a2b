#include "ui/widgets/choice.h"

#include <algorithm>

#include "ui/widgets/badge.h"
#include "ui/widgets/painters.h"

namespace quorl {
namespace {

constexpr float kSelectionSeconds = 0.18f;
constexpr float kRadioSize = 18;
constexpr float kRadioDot = 3.5f;

std::uint32_t card_id(std::uint32_t group, std::uint32_t index) {
    // FNV-1a seeded with the group id XOR the offset basis: salted_hash
    // XORs the basis in itself, so hand it the group id alone.
    return salted_hash(group, {index});
}

} // namespace

void paint_radio_dot(Ctx& ctx, std::int32_t node, float hover, float selection) {
    const auto& p = ctx.theme.palette;
    const Node& n = ctx.nodes[std::size_t(node)];
    float a = std::clamp(hover, 0.0f, 1.0f);
    Colour ring = mix(mix(p[kBorderStrong], p[kBorder], 0.5f), p[kBorderStrong], 0.7f * a);
    bordered_rect(ctx, {n.x, n.y, n.w, n.h}, Radii::all(n.w / 2), mix(p[kSurface], p[kSolid], selection),
                  mix(ring, p[kSolid], selection), 1);
    if (selection > 0.02f) fill_circle(ctx, n.x + n.w / 2, n.y + n.h / 2, kRadioDot * selection, p[kOnSolid]);
}

bool choice_cards(Ctx& ctx, std::string_view label, std::span<const ChoiceCard> cards, std::uint32_t& selected,
                  const ChoiceCardsOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t before = selected;
    std::uint32_t id = id_from_label(ctx, label);
    push_id(ctx, id);

    std::int32_t grid = new_node(ctx, id);
    {
        Node& g = ctx.nodes[grid];
        g.direction = Direction::Grid;
        g.width = fill();
        g.gap = 12;
        std::int32_t count = std::int32_t(cards.size());
        g.grid_columns = std::uint32_t(options.columns >= 1 ? options.columns : count < 4 ? std::max(count, 1) : 2);
        g.grid_cell_width = kChoiceMinColumn;
    }
    ctx.parent_stack.push_back(grid);

    Colour accent = has_accent(ctx) ? p[kAccent] : p[kText];
    for (std::uint32_t g = 0; g < cards.size(); ++g) {
        const ChoiceCard& card = cards[g];
        std::uint32_t cid = card_id(id, g);
        Response r = interact(ctx, cid, kFocusable);
        if (r.clicked) selected = g;
        if (r.focus_visible) {
            bool forward = ctx.key_presses[kKeyRight] || ctx.key_presses[kKeyDown];
            bool back = ctx.key_presses[kKeyLeft] || ctx.key_presses[kKeyUp];
            // Consumed here, or the card focused next would move on again.
            for (Key k : {kKeyRight, kKeyDown, kKeyLeft, kKeyUp}) ctx.key_presses[k] = 0;
            if (forward && g + 1 < cards.size()) {
                selected = g + 1;
                request_focus(ctx, card_id(id, g + 1));
            } else if (back && g > 0) {
                selected = g - 1;
                request_focus(ctx, card_id(id, g - 1));
            }
        }
        ChoiceCardState& s = state<ChoiceCardState>(ctx, cid);
        if (!s.initialised) {
            s.initialised = true;
            s.selection = g == selected ? 1.0f : 0.0f;
        }
        approach(ctx, s.selection, g == selected ? 1.0f : 0.0f, kSelectionSeconds);
        approach(ctx, s.hover, r.hovered ? 1.0f : 0.0f);
        float selection = s.selection, hover = s.hover;

        std::int32_t node = new_node(ctx, cid);
        {
            Node& n = ctx.nodes[node];
            n.direction = Direction::Row;
            n.align = Align::Start;
            n.gap = 12;
            set_padding(ctx, n, options.padding, {16, 16, 16, 16}, options.density);
            for (float& radius : n.radii) radius = ctx.theme.sizes[kRadiusSm];
            n.background = mix(p[kSurface], p[kAccentSoft], 0.6f * selection);
            n.border_colour = mix(mix(p[kBorder], p[kBorderStrong], hover), accent, selection);
            n.border_width = 1 + 0.5f * selection;
            n.flags |= kClick;
        }
        hand_cursor_if(ctx, r.hovered);
        ctx.parent_stack.push_back(node);
        if (!card.icon.empty()) {
            std::int32_t box = new_node(ctx, 0);
            Node& b = ctx.nodes[box];
            b.direction = Direction::Stack;
            b.align = Align::Center;
            b.justify = Justify::Center;
            b.width = fixed(20);
            b.height = fixed(22);
            ctx.parent_stack.push_back(box);
            icon_node(ctx, card.icon, 18, g == selected ? p[kText] : p[kTextDim]);
            end_container(ctx);
        }
        std::int32_t body = new_node(ctx, 0);
        ctx.nodes[body].width = fill();
        ctx.nodes[body].gap = 3;
        ctx.parent_stack.push_back(body);
        std::int32_t heading_row = new_node(ctx, 0);
        ctx.nodes[heading_row].direction = Direction::Row;
        ctx.nodes[heading_row].align = Align::Start;
        ctx.nodes[heading_row].width = fill();
        ctx.nodes[heading_row].gap = 8;
        ctx.parent_stack.push_back(heading_row);
        std::int32_t title = text_node(ctx, card.title, kFontMedium, text_size(ctx, kTextMd), p[kText], true, 1.35f);
        ctx.nodes[title].width = fill();
        if (!card.badge.empty()) badge(ctx, card.badge);
        end_container(ctx);
        if (!card.description.empty())
            text(ctx, card.description, kFontRegular, text_size(ctx, kTextSm), p[kTextDim], true);
        end_container(ctx);
        std::int32_t dot = new_node(ctx, 0);
        ctx.nodes[dot].width = fixed(kRadioSize);
        ctx.nodes[dot].height = fixed(kRadioSize);
        set_paint(ctx, dot, [hover, selection](Ctx& c, std::int32_t index) { paint_radio_dot(c, index, hover, selection); });
        end_container(ctx);
        if (r.focus_visible) {
            focus_ring(ctx, node, 1.0f);
        }
    }
    end_container(ctx);
    pop_id(ctx);
    ctx.last_node = grid;
    return selected != before;
}

} // namespace quorl
