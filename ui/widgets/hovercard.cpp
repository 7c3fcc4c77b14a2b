#include "ui/widgets/hovercard.h"

#include <algorithm>

namespace quorl {
namespace {

constexpr float kRowHeight = 18;
constexpr float kSwatch = 14;      // a swatch and its space before the caption
constexpr float kValueGap = 18;    // between a caption and its value
constexpr float kPointerGap = 14;  // between the pointer and the card's side
constexpr float kRadius = 12;
constexpr float kVisible = 0.01f;

float card_size(const Ctx& ctx) { return ctx.theme.sizes[kTextSm]; }

float card_padding(const Ctx& ctx) {
    switch (ctx.theme.density) {
        case 0: return 6.5f;
        case 2: return 12.5f;
        default: return 10;
    }
}

float line_height(Ctx& ctx, float size) {
    const TextBlock block = text_block_size(ctx, kFontMedium, size, "");
    return block.ascent - block.descent;
}

} // namespace

Rect hover_card_rect(Ctx& ctx, const HoverCard& card) {
    const float s = card_size(ctx), pad = card_padding(ctx);
    float content = card.title ? text_width(ctx, kFontMedium, s, *card.title, false) : 0;
    for (const HoverRow& row : card.rows) {
        const float swatch = alpha_of(row.colour) != 0 ? kSwatch : 0;
        content = std::max(content, text_width(ctx, kFontRegular, s, row.caption, false) + swatch + kValueGap +
                                        text_width(ctx, kFontMedium, s, row.value, true));
    }
    Rect r;
    r.width = content + 2 * pad;
    r.height = float(card.rows.size() + 1) * kRowHeight + 2 * pad + (card.rows.empty() ? 0 : 2);
    r.x = card.anchor_x + kPointerGap;
    if (card.area.x + card.area.width + 20 < r.x + r.width) r.x = card.anchor_x - kPointerGap - r.width;
    r.y = card.anchor_y - r.height - 10;
    if (r.y < card.area.y - 30) r.y = card.anchor_y + 18;
    return r;
}

void paint_hover_card(Ctx& ctx, const HoverCard& card) {
    if (!card.title || card.visibility <= kVisible) return;
    const Rect r = hover_card_rect(ctx, card);
    const float s = card_size(ctx), pad = card_padding(ctx), a = line_height(ctx, s);
    if (!push_layer(ctx, 1, 0, 0, card.visibility)) return;
    const ShadowLevel& shadow = ctx.theme.shadows[kShadowMd];
    for (const ShadowLayer* layer : {&shadow[1], &shadow[0]})
        if (layer->opacity > 0)
            shadow_rect(ctx, r, Radii::all(kRadius), layer->blur, layer->spread, 0, layer->offset_y,
                        with_alpha(0, std::uint8_t(std::clamp(layer->opacity, 0.0f, 1.0f) * 255)));
    const Colour border = ctx.dark ? ctx.theme.palette[kBorder] : with_alpha(0, 18);
    bordered_rect(ctx, r, Radii::all(kRadius), ctx.theme.palette[kRaised], border, 1);

    const float text_top = (kRowHeight - a) / 2;
    const Rect title{r.x + pad, r.y + pad + text_top, text_width(ctx, kFontMedium, s, *card.title, false), a};
    draw_text(ctx, kFontMedium, s, title.x, title.y, ctx.theme.palette[kText], *card.title, false);
    note_painted_text(ctx, title, *card.title);
    float y = r.y + pad + 20;
    for (const HoverRow& row : card.rows) {
        float x = r.x + pad;
        if (alpha_of(row.colour) != 0) {
            fill_rect(ctx, {x, y + 5, 8, 8}, Radii::all(2.5f), row.colour);
            x += kSwatch;
        }
        const float caption_w = text_width(ctx, kFontRegular, s, row.caption, false);
        draw_text(ctx, kFontRegular, s, x, y + text_top, ctx.theme.palette[kTextDim], row.caption, false);
        note_painted_text(ctx, {x, y + text_top, caption_w, a}, row.caption);
        const float value_w = text_width(ctx, kFontMedium, s, row.value, true);
        const float value_x = r.x + r.width - pad - value_w;
        draw_text(ctx, kFontMedium, s, value_x, y + text_top, ctx.theme.palette[kText], row.value, true);
        note_painted_text(ctx, {value_x, y + text_top, value_w, a}, row.value);
        y += kRowHeight;
    }
    pop_layer(ctx);
}

} // namespace quorl
