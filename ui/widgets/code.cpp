#include "ui/widgets/code.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/widgets/badge.h"
#include "ui/widgets/button.h"
#include "ui/widgets/highlight.h"
#include "ui/internal.h"
#include "ui/widgets/meters.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr std::string_view kIconTitle = "\xEE\x83\x8C"; // U+E0CC
constexpr std::string_view kIconCode = "\xEE\x82\x93";  // U+E093
constexpr float kReadableContrast = 4.5f; // line numbers are text to read

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

// Alpha times k, rounded half up and clamped.
Colour alpha_times(Colour c, float k) {
    float a = std::clamp(float(alpha_of(c)) * k + 0.5f, 0.0f, 255.0f);
    return with_alpha(c, std::uint8_t(a));
}

// A translucent colour laid over an opaque one, byte by byte as the
// renderer blends.
Colour over(Colour top, Colour below) {
    const float a = float(alpha_of(top)) / 255;
    auto blend = [a](std::uint8_t t, std::uint8_t b) { return std::uint8_t(float(t) * a + float(b) * (1 - a) + 0.5f); };
    return rgba(blend(red_of(top), red_of(below)), blend(green_of(top), green_of(below)),
                blend(blue_of(top), blue_of(below)), 255);
}

float code_padding(const Ctx& ctx, const CodeViewOptions& o) {
    if (o.padding_given) return o.padding;
    std::uint8_t d = effective_density(ctx, o.density);
    return d == 0 ? 10.5f : d == 2 ? 20.0f : 16.0f;
}

// The colour behind a scroll area's edge fades: the nearest opaque parent.
Colour opaque_backdrop(const Ctx& ctx) {
    for (auto it = ctx.parent_stack.rbegin(); it != ctx.parent_stack.rend(); ++it) {
        Colour b = ctx.nodes[std::size_t(*it)].background;
        if (alpha_of(b) == 255) return b;
    }
    return pal(ctx, kBg);
}

} // namespace

std::int32_t code_line_count(std::string_view text) {
    std::int32_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() == '\n') --lines;
    return std::max(lines, 1);
}

std::uint32_t code_view(Ctx& ctx, std::string_view label, std::string_view code, const CodeViewOptions& options) {
    std::uint32_t id = id_from_label(ctx, label);
    const float s = (options.font_size > 0 ? options.font_size : kCodeFontSize) * ctx.theme.text_scale;
    const float line_height = 1.6f * s;

    const float space = text_width(ctx, kFontMono, s, " ", false);
    float content_width = 0;
    for (std::string_view rest = code;;) {
        std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        float tabs = float(std::count(line.begin(), line.end(), '\t'));
        content_width = std::max(content_width, text_width(ctx, kFontMono, s, line, false) + 3 * space * tabs);
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    const std::int32_t lines = code_line_count(code);
    const float p = code_padding(ctx, options);
    float gutter = 0;
    if (options.line_numbers) gutter = text_width(ctx, kFontMono, s, lines > 99 ? "000" : "00", false) + 20;

    std::int32_t frame = new_node(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(frame)];
        n.width = fill(1);
        n.align_self = Align::Stretch;
        n.background = ctx.dark ? mix(pal(ctx, kSurface), pal(ctx, kBg), 0.4f) : pal(ctx, kSunken);
        n.border_colour = pal(ctx, kBorder);
        n.border_width = 1;
        for (float& r : n.radii) r = ctx.theme.sizes[kRadiusMd];
        n.flags |= kClip;
    }
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(frame);

    if ((options.language || options.title) && !options.no_header) {
        std::int32_t header = new_node(ctx, 0);
        {
            Node& n = ctx.nodes[std::size_t(header)];
            n.direction = Direction::Row;
            n.width = fill(1);
            n.height = fixed(40);
            n.gap = 8;
            n.align = Align::Center;
            std::uint8_t d = ctx.theme.density;
            n.padding[kLeft] = scale_for_density(14, d);
            n.padding[kRight] = scale_for_density(6, d);
        }
        if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(header);
        std::int32_t icon = text(ctx, options.title ? kIconTitle : kIconCode, kFontIcons, 14, pal(ctx, kTextMuted), false);
        ctx.nodes[std::size_t(icon)].line_height = 1.0f;
        ctx.nodes[std::size_t(icon)].align_self = Align::Center;
        std::int32_t title = text(ctx, options.title ? *options.title : *options.language, kFontMedium,
                                  ctx.theme.sizes[kTextSm] * ctx.theme.text_scale, pal(ctx, kTextDim), false);
        ctx.nodes[std::size_t(title)].line_height = 1.3f;
        ctx.nodes[std::size_t(title)].width = fill(1);
        tooltip_when_cut(ctx, id, title, std::nullopt);
        if (options.title && options.language) badge(ctx, *options.language);
        push_id(ctx, id);
        copy_button(ctx, "copy", code);
        pop_id(ctx);
        // The frame's border is drawn after its children and would cover the
        // copy button's ring, which reaches past it: the frame draws the ring.
        const std::int32_t copy = ctx.last_node;
        const float ring = take_focus_ring(ctx, copy, ctx.last_interactive_id);
        if (ring > 0.01f) {
            ctx.nodes[std::size_t(frame)].flags |= kPaintAfter;
            set_paint(ctx, frame, [copy, ring](Ctx& c, std::int32_t) {
                const Node& n = c.nodes[std::size_t(copy)];
                paint_focus_ring(c, node_rect(c, copy), {n.radii[0], n.radii[1], n.radii[2], n.radii[3]}, ring);
            });
        }
        end_container(ctx);

        std::int32_t rule = new_node(ctx, 0);
        Node& r = ctx.nodes[std::size_t(rule)];
        r.width = fill(1);
        r.align_self = Align::Stretch;
        r.height = fixed(1);
        r.background = pal(ctx, kBorder);
    }

    const float h = float(lines) * line_height + 2 * p;
    const std::uint32_t area = id ^ kCodeScrollKey;
    ScrollState& scroll = state<ScrollState>(ctx, area);
    Colour backdrop = opaque_backdrop(ctx);
    scroll.fade_rgb = backdrop & 0x00FFFFFFu;
    scroll.fade_alpha = alpha_of(backdrop);
    ScrollOptions so;
    so.scroll_x = true;
    so.width = fill();
    so.height = options.max_height > 0 && options.max_height < h ? fixed(options.max_height) : fit();
    scroll_area(ctx, area, so);

    std::int32_t body = new_node(ctx, 0);
    {
        Node& n = ctx.nodes[std::size_t(body)];
        n.width = fill(1);
        n.height = fixed(h);
        n.min_w = 2 * p + content_width + gutter + 8;
    }
    auto paint = std::make_shared<CodePaint>();
    paint->text = std::string(code);
    std::string_view language = options.language.value_or("");
    paint->json_mode = language == "json";
    paint->rules = paint->json_mode ? LanguageRules{} : language_rules(language);
    paint->palette = syntax_palette(ctx);
    paint->first_highlight = options.first_highlight;
    paint->last_highlight = options.last_highlight;
    paint->font_size = s;
    paint->line_height = line_height;
    paint->gutter_width = gutter;
    paint->padding = p;
    const float tint = ctx.dark ? 0.12f : 0.08f;
    paint->highlight_colour = alpha_times(pal(ctx, kText), tint);
    // Opaque and readable at 4.5:1, on a highlighted line too, whose tint
    // darkens (light) or lightens (dark) the frame under the numbers.
    const Colour frame_colour = ctx.nodes[std::size_t(frame)].background;
    const Colour under_numbers =
        options.first_highlight > 0 ? over(paint->highlight_colour, frame_colour) : frame_colour;
    paint->line_number_colour = ensure_contrast(pal(ctx, kTextMuted), under_numbers, kReadableContrast);
    paint->line_numbers = options.line_numbers;
    set_paint(ctx, body, [paint](Ctx& c, std::int32_t index) { paint_code(c, index, *paint); });

    end_container(ctx); // scroll area
    end_container(ctx); // frame
    ctx.last_interactive_id = id;
    ctx.last_node = frame;
    return id;
}

} // namespace quorl
