#include "ui/widgets/alert.h"

#include "ui/widgets/button.h"

namespace quorl {
namespace {

constexpr std::string_view kIconInfo = "\xEE\x83\xB9";    // U+E0F9
constexpr std::string_view kIconSuccess = "\xEE\x88\xA6"; // U+E226
constexpr std::string_view kIconWarning = "\xEE\x86\x93"; // U+E193
constexpr std::string_view kIconDanger = "\xEE\x81\xB7";  // U+E077
constexpr std::string_view kIconDismiss = "\xEE\x86\xB2"; // U+E1B2
constexpr float kIconSize = 16;
constexpr float kDismissSize = 24;

std::string_view kind_icon(std::uint8_t kind) {
    switch (kind) {
    case kToneSuccess: return kIconSuccess;
    case kToneWarning: return kIconWarning;
    case kToneDanger: return kIconDanger;
    default: return kIconInfo;
    }
}

} // namespace

bool alert(Ctx& ctx, std::string_view title, const AlertOptions& options) {
    std::uint32_t id = id_from_label(ctx, title) ^ kAlertKey;
    if (state<AlertState>(ctx, id).dismissed) return false;

    const auto& p = ctx.theme.palette;
    bool neutral = options.kind == kToneNeutral || options.kind > kToneAccent;
    Colour k = tone_colour(ctx, options.kind);
    Colour background = neutral ? p[kSunken] : mix(p[kSurface], k, ctx.dark ? 0.12f : 0.07f);
    Colour border = neutral ? p[kBorder] : mix(p[kBorder], k, ctx.dark ? 0.2f : 0.12f);

    std::int32_t node = new_node(ctx, id);
    {
        Node& n = ctx.nodes[node];
        n.direction = Direction::Row;
        n.align = Align::Start;
        n.gap = 12;
        for (float& radius : n.radii) radius = ctx.theme.sizes[kRadiusSm];
        n.background = background;
        n.border_colour = border;
        n.border_width = 1;
        set_padding(ctx, n, options.padding, {14, 14, 14, 16}, options.density);
    }
    ctx.parent_stack.push_back(node);

    std::int32_t wrapper = new_node(ctx, 0);
    ctx.nodes[wrapper].padding[kTop] = 1;
    ctx.parent_stack.push_back(wrapper);
    icon_node(ctx, options.icon.empty() ? kind_icon(options.kind) : options.icon, kIconSize, k);
    end_container(ctx);

    std::int32_t column_node = new_node(ctx, 0);
    ctx.nodes[column_node].width = fill();
    ctx.nodes[column_node].gap = 3;
    ctx.parent_stack.push_back(column_node);
    float size = text_size(ctx, kTextMd);
    text_node(ctx, visible_label(title), kFontMedium, size, p[kText], true, 1.4f);
    if (!options.body.empty()) {
        Colour body = neutral ? p[kTextDim] : mix(p[kTextDim], k, ctx.dark ? 0.18f : 0.22f);
        text(ctx, options.body, kFontRegular, size, body, true);
    }
    end_container(ctx);

    bool shown = true;
    if (options.dismissible) {
        push_label_id(ctx, title);
        ButtonOptions b;
        b.tooltip = "Dismiss";
        b.size = kSizeSmall;
        b.variant = kButtonGhost;
        bool cross = icon_button(ctx, kIconDismiss, b);
        Node& c = ctx.nodes[ctx.last_node];
        c.width = fixed(kDismissSize);
        c.height = fixed(kDismissSize);
        c.padding[kLeft] = c.padding[kRight] = 0;
        pop_id(ctx);
        if (cross) {
            state<AlertState>(ctx, id).dismissed = true;
            shown = false;
        }
    }
    end_container(ctx);
    ctx.last_node = node;
    return shown;
}

} // namespace quorl
