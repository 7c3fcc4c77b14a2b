#include "ui/widgets/labels.h"

#include <algorithm>

#include "ui/widgets/widget_kit.h"

namespace quorl {
namespace {

constexpr float kDefaultIconSize = 16;
constexpr std::uint32_t kLinkSalt = 0x11AC0009u;
constexpr std::uint32_t kTruncateSpread = 0x9E3779B1u;
constexpr float kTruncateSlack = 0.5f; // pixels a text may exceed its box unnoticed
constexpr float kKeyCapSize = 20;
constexpr float kUnderlineAt = 0.82f;

bool any_button_down(const Ctx& ctx) {
    return std::any_of(ctx.buttons_down.begin(), ctx.buttons_down.end(), [](bool b) { return b; });
}

bool inside(Rect r, float x, float y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

void keep_cross_alignment(Node& n) { n.align_self = Align::Natural; }

} // namespace

std::optional<Size> size_from_kind(float value, std::uint8_t kind) {
    switch (kind) {
    case 1: return fill(value > 0 ? value : 1);
    case 2: return fixed(value);
    case 3: return percent(value);
    default: return std::nullopt;
    }
}

std::int32_t label(Ctx& ctx, std::string_view text, const LabelOptions& options) {
    std::int32_t font = std::int32_t(std::min<std::uint32_t>(options.style, kFontIcons));
    float size = (options.size > 0 ? options.size : ctx.theme.sizes[kTextMd]) * ctx.theme.text_scale;
    Colour colour = given_colour(ctx, options.colour, ctx.theme.palette[kText]);
    std::int32_t node = quorl::text(ctx, text, font, size, colour, !options.truncate);
    Node& n = ctx.nodes[node];
    if (options.line_height > 0) n.line_height = options.line_height;
    if (options.tabular) n.flags |= kTabular;
    std::optional<Size> width = size_from_kind(options.width, options.width_kind);
    if (width) n.width = *width;
    if (options.align != 0) {
        n.text_align = TextAlign(std::min<std::uint8_t>(options.align - 1, 2));
        if (!width) n.align_self = Align::Stretch;
    }
    if (options.truncate && !text.empty()) {
        std::uint32_t id = id_from_label(ctx, text) ^ (std::uint32_t(node + 1) * kTruncateSpread);
        ctx.nodes[node].id = id;
        Rect last = rect_of(ctx, id);
        if (last.width > 0 && !any_button_down(ctx) && inside(last, ctx.mouse_x, ctx.mouse_y) &&
            text_width(ctx, font, size, text, options.tabular) > last.width + kTruncateSlack)
            tooltip_for(ctx, id, text);
    }
    return node;
}

void heading(Ctx& ctx, std::string_view text, int level) {
    static constexpr SizeIndex kLevels[4] = {kTitle1, kTitle2, kTitle3, kTitle4};
    float base = ctx.theme.sizes[kLevels[std::clamp(level, 1, 4) - 1]];
    float size = base * ctx.theme.text_scale;
    bool display = size >= 26;
    text_node(ctx, text, display ? kFontDisplay : kFontMedium, size, ctx.theme.palette[kText], true,
              display ? 1.15f : 1.3f);
}

void wrapped_label(Ctx& ctx, std::string_view text) {
    text_node(ctx, visible_label(text), kFontMedium, text_size(ctx, kTextMd), ctx.theme.palette[kText], true, 1.35f);
}

std::int32_t caption(Ctx& ctx, std::string_view text) {
    return quorl::text(ctx, text, kFontRegular, text_size(ctx, kTextSm), ctx.theme.palette[kTextMuted], true);
}

std::optional<std::int32_t> field_label(Ctx& ctx, std::optional<std::string_view> text, float width,
                                        std::uint8_t width_kind) {
    if (!text) return std::nullopt;
    Style s;
    s.gap = 6;
    s.width = width_kind < 2 ? fill() : size_from_kind(width, width_kind).value_or(fill());
    column(ctx, s);
    std::int32_t wrapper = ctx.parent_stack.empty() ? -1 : ctx.parent_stack.back();
    if (!text->empty())
        text_node(ctx, visible_label(*text), kFontMedium, text_size(ctx, kTextMd), ctx.theme.palette[kText], true, 1.35f);
    return wrapper;
}

std::int32_t icon_glyph(Ctx& ctx, std::string_view glyph, float size, Colour colour) {
    return icon_node(ctx, glyph, size > 0 ? size : kDefaultIconSize, given_colour(ctx, colour, ctx.theme.palette[kText]));
}

void underline_on_hover(Ctx& ctx, std::int32_t node, float amount, Colour colour) {
    if (amount <= 0.01f) return;
    set_paint(ctx, node, [amount, colour](Ctx& c, std::int32_t index) {
        const Node& n = c.nodes[std::size_t(index)];
        float inner = n.w - n.padding[kLeft] - n.padding[kRight];
        fill_rect(c, {n.x + n.padding[kLeft], n.y + n.h * kUnderlineAt, amount * inner, 1}, {}, colour);
    });
    ctx.nodes[std::size_t(node)].flags |= kPaintAfter;
}

bool link(Ctx& ctx, std::string_view text) {
    std::uint32_t id = id_from_label(ctx, text) ^ kLinkSalt;
    Response r = interact(ctx, id, kFocusable);
    float& hover = state<HoverFade>(ctx, id).value;
    approach(ctx, hover, r.hovered ? 1.0f : 0.0f);
    Colour colour = accent_text_colour(ctx);
    std::int32_t node = quorl::text(ctx, visible_label(text), kFontMedium, text_size(ctx, kTextMd), colour, false);
    Node& n = ctx.nodes[node];
    n.id = id;
    n.flags |= kClick;
    for (float& radius : n.radii) radius = 4;
    keep_cross_alignment(n);
    underline_on_hover(ctx, node, hover, colour);
    if (r.focus_visible) focus_ring(ctx, node, 1.0f);
    hand_cursor_if(ctx, r.hovered);
    ctx.last_interactive_id = id;
    ctx.last_node = node;
    return r.clicked;
}

void key_caps(Ctx& ctx, std::string_view text) {
    Style s;
    s.gap = 3;
    row(ctx, s);
    keep_cross_alignment(ctx.nodes[ctx.parent_stack.back()]);
    const auto& p = ctx.theme.palette;
    Colour border = mix(p[kBorder], p[kBorderStrong], 0.5775f);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        std::int32_t cap = new_node(ctx, 0);
        Node& n = ctx.nodes[cap];
        n.direction = Direction::Row;
        n.align = Align::Center;
        n.justify = Justify::Center;
        n.min_w = kKeyCapSize;
        n.height = fixed(kKeyCapSize);
        for (float& radius : n.radii) radius = 5;
        n.background = p[kSurface];
        n.border_colour = border;
        n.border_width = 1;
        set_padding(ctx, n, {}, {0, 5, 0, 5}, 255);
        ctx.parent_stack.push_back(cap);
        text_node(ctx, piece, kFontMedium, text_size(ctx, kTextXs), p[kTextDim], false, 1.2f);
        end_container(ctx);
    }
    end_container(ctx);
}

} // namespace quorl
