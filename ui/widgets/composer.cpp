#include "ui/widgets/composer.h"

#include <algorithm>
#include <vector>

#include "core/utf8.h"
#include "ui/widgets/button.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/field.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/progress.h"
#include "ui/textedit.h"

namespace quorl {
namespace {

constexpr std::string_view kIconFile = "\xEE\x83\x8C";   // U+E0CC
constexpr std::string_view kIconRemove = "\xEE\x86\xB2"; // U+E1B2
constexpr std::string_view kIconAttach = "\xEE\x84\xBD"; // U+E13D
constexpr std::string_view kIconSend = "\xEE\x81\x8A";   // U+E04A
constexpr std::int32_t kDefaultMaxRows = 8;
constexpr float kButtonSide = 32;
constexpr float kPressedScale = 0.88f;
constexpr float kChipNameMax = 160;

std::int32_t open_node_as(Ctx& ctx, std::uint32_t id, Direction direction, float gap) {
    std::int32_t node = new_node(ctx, id);
    ctx.nodes[node].direction = direction;
    ctx.nodes[node].gap = gap;
    ctx.parent_stack.push_back(node);
    return node;
}

} // namespace

bool composer_text_blank(std::string_view text) { return text.find_first_not_of(" \t\n") == std::string_view::npos; }

std::uint32_t prompt_composer(Ctx& ctx, std::string_view label, std::string& text, const ComposerOptions& options) {
    const auto& p = ctx.theme.palette;
    std::uint32_t flags = 0;
    std::uint32_t id = id_from_label(ctx, label);
    std::uint32_t area_id = id ^ kComposerAreaKey;
    std::uint32_t button_id = id ^ kComposerButtonKey;

    bool blank = composer_text_blank(text);
    bool can_send = !options.disabled && !options.pending &&
                    (!blank || (options.send_attachments_alone && !options.attachments.empty()));
    bool focused = ctx.focused_id == area_id;
    if (focused && ctx.key_presses[kKeyEnter] && !(ctx.modifiers & (kShift | kCtrl))) {
        ctx.key_presses[kKeyEnter] = 0;
        if (can_send && !options.streaming) flags |= kComposerSend;
    }
    if (focused && options.keep_arrow_keys) ctx.key_presses[kKeyUp] = ctx.key_presses[kKeyDown] = 0;

    {
        ComposerState& s = state<ComposerState>(ctx, id);
        approach(ctx, s.focus, focused ? 1.0f : 0.0f);
        if (options.drop_target) {
            Rect last = rect_of(ctx, id);
            bool inside = ctx.mouse_x >= last.x && ctx.mouse_x < last.x + last.width && ctx.mouse_y >= last.y &&
                          ctx.mouse_y < last.y + last.height;
            approach(ctx, s.drop_hover, inside ? 1.0f : 0.0f);
        }
    }
    ComposerState look = state<ComposerState>(ctx, id);

    std::int32_t frame = open_node_as(ctx, id, Direction::Column, 4);
    {
        Node& f = ctx.nodes[frame];
        bool given = options.width != 0 || options.width_kind != 0;
        f.width = given ? size_from_kind(options.width, options.width_kind).value_or(fill()) : fill();
        set_padding(ctx, f, options.padding, {16, 16, 16, 16}, options.density);
        for (float& radius : f.radii) radius = ctx.theme.sizes[kRadiusLg];
        f.border_width = 1;
        if (options.drop_target) {
            f.background = given_colour(ctx, options.drop_background, p[kSurface]);
            f.border_colour = mix(given_colour(ctx, options.drop_border, p[kBorder]),
                                  given_colour(ctx, options.drop_border_hover, p[kAccent]), std::max(look.focus, look.drop_hover));
            if (options.drop_glow > 0) {
                // A soft ring of the border colour around the frame.
                float glow = options.drop_glow;
                Colour ring = scale_alpha(f.border_colour, 0.35f);
                set_paint(ctx, frame, [glow, ring](Ctx& c, std::int32_t index) {
                    const Node& n = c.nodes[std::size_t(index)];
                    Radii radii{n.radii[0] + glow, n.radii[1] + glow, n.radii[2] + glow, n.radii[3] + glow};
                    bordered_rect(c, {n.x - glow, n.y - glow, n.w + 2 * glow, n.h + 2 * glow}, radii, 0, ring, glow);
                });
            }
        } else {
            f.background = ctx.dark ? mix(p[kSurface], p[kText], 0.04f) : p[kSurface];
            f.border_colour = mix(p[kBorder], p[kBorderStrong], look.focus);
            f.elevation = 2;
            f.shadow_strength = 0.6f + 0.4f * look.focus;
        }
    }
    push_id(ctx, id);

    if (!options.attachments.empty()) {
        std::int32_t chips = open_node_as(ctx, 0, Direction::Row, 6);
        ctx.nodes[chips].flags |= kWrap;
        ctx.nodes[chips].width = fill();
        set_padding(ctx, ctx.nodes[chips], {}, {0, 2, 4, 2}, options.density);
        for (std::size_t i = 0; i < options.attachments.size(); ++i) {
            std::int32_t chip = open_node_as(ctx, 0, Direction::Row, 6);
            {
                Node& c = ctx.nodes[chip];
                c.align = Align::Center;
                set_padding(ctx, c, {}, {4, 4, 4, 6}, options.density);
                for (float& radius : c.radii) radius = 8;
                c.background = ctx.dark ? mix(p[kSurface], p[kText], 0.08f) : p[kSunken];
                c.border_colour = p[kDivider];
                c.border_width = 1;
            }
            std::int32_t thumb = open_node_as(ctx, 0, Direction::Stack, 0);
            {
                Node& t = ctx.nodes[thumb];
                t.align = Align::Center;
                t.justify = Justify::Center;
                t.width = fixed(24);
                t.height = fixed(24);
                for (float& radius : t.radii) radius = 6;
                t.background = p[kSurface];
            }
            std::uint64_t picture = i < options.thumbnails.size() ? options.thumbnails[i] : 0;
            if (picture != 0) {
                std::int32_t img = new_node(ctx, 0);
                ctx.nodes[img].width = fixed(24);
                ctx.nodes[img].height = fixed(24);
                for (float& radius : ctx.nodes[img].radii) radius = 6;
                set_paint(ctx, img, [picture](Ctx& c, std::int32_t index) {
                    const Node& n = c.nodes[std::size_t(index)];
                    image(c, picture, {n.x, n.y, n.w, n.h}, {0, 0, 1, 1}, Radii::all(6), rgba(255, 255, 255));
                });
            } else {
                icon_node(ctx, kIconFile, 14, p[kTextDim]);
            }
            end_container(ctx);
            std::int32_t name = text_node(ctx, options.attachments[i], kFontMedium,
                                          (ctx.theme.sizes[kTextXs] + 0.5f) * ctx.theme.text_scale, p[kText], false, 1.3f);
            ctx.nodes[name].max_w = kChipNameMax;
            tooltip_when_cut(ctx, id, name, std::nullopt, std::uint32_t(i) + 1);
            push_id(ctx, std::uint32_t(i));
            ButtonOptions remove;
            remove.tooltip = "Remove";
            remove.size = kSizeSmall;
            remove.variant = kButtonGhost;
            bool removed = icon_button(ctx, kIconRemove, remove);
            Node& cross = ctx.nodes[ctx.last_node];
            cross.width = fixed(22);
            cross.height = fixed(22);
            cross.padding[kLeft] = cross.padding[kRight] = 0;
            pop_id(ctx);
            if (removed) {
                flags |= kComposerRemove;
                if (options.removed_attachment) *options.removed_attachment = std::int32_t(i);
            }
            end_container(ctx); // chip
        }
        end_container(ctx); // chips
    }

    // The area grows with its wrapped lines, measured at last frame's width.
    std::int32_t max_rows = options.max_rows >= 1 ? options.max_rows : kDefaultMaxRows;
    std::int32_t min_rows = std::min(options.min_rows >= 1 ? options.min_rows : 1, max_rows);
    float line = text_size(ctx, kTextMd);
    std::int32_t lines = 1;
    Rect last_area = rect_of(ctx, area_id);
    if (last_area.width > 0 && !text.empty()) {
        std::vector<WrappedLine> wrapped;
        lines = std::int32_t(std::max<std::uint32_t>(1, wrap_text(ctx, kFontRegular, line, text, last_area.width, wrapped)));
    }
    std::int32_t rows = std::clamp(lines, min_rows, max_rows);
    TextFieldOptions field;
    field.placeholder = options.placeholder;
    field.max_length = options.max_chars;
    field.area_height = float(rows) * 1.5f * line + 12;
    std::int64_t capacity = options.max_chars == 0 ? kUnlimitedCapacity
                                                   : std::int64_t(std::min<std::uint64_t>(options.max_chars, kUnlimitedCapacity));
    text_field(ctx, area_id, text, capacity, field, true, true, std::nullopt);
    text = core::valid_utf8(text);

    std::int32_t bar = open_node_as(ctx, 0, Direction::Row, 6);
    ctx.nodes[bar].width = fill();
    ctx.nodes[bar].align = Align::Center;
    if (!options.hide_attach) {
        ButtonOptions attach;
        attach.tooltip = "Attach files";
        attach.size = kSizeSmall;
        attach.variant = kButtonOutline;
        bool attach_clicked = icon_button(ctx, kIconAttach, attach);
        for (float& radius : ctx.nodes[ctx.last_node].radii) radius = ctx.theme.sizes[kRadiusLg] - 10;
        if (attach_clicked) flags |= kComposerAttach;
    }
    if (!options.models.empty()) {
        PickerStyle quiet;
        quiet.quiet = true;
        if (model_picker(ctx, "model", options.models, options.selected_model, quiet)) flags |= kComposerModelChanged;
    }
    fill_spacer(ctx);

    bool active = options.streaming || can_send;
    Response r = interact(ctx, button_id, kFocusable);
    {
        ComposerState& s = state<ComposerState>(ctx, id);
        if (s.button_scale <= 0) s.button_scale = 1;
        spring_step(ctx, s.button_scale, s.button_scale_velocity, r.held ? kPressedScale : 1.0f, 0.26f, 0.12f);
        look.button_scale = s.button_scale;
    }
    Colour ink = has_accent(ctx) ? p[kOnAccent] : p[kBg];
    Colour base = has_accent(ctx) ? p[kAccent] : p[kText];
    std::int32_t round = open_node_as(ctx, button_id, Direction::Stack, 0);
    {
        Node& b = ctx.nodes[round];
        b.align = Align::Center;
        b.justify = Justify::Center;
        b.width = fixed(kButtonSide);
        b.height = fixed(kButtonSide);
        for (float& radius : b.radii) radius = ctx.theme.sizes[kRadiusLg] - 10;
        b.flags |= kClick;
        if (active) {
            b.background = r.hovered ? mix(base, p[kBg], 0.12f) : base;
            b.elevation = 1;
            b.scale = look.button_scale;
        } else {
            b.background = p[kTrack];
        }
    }
    if (active) hand_cursor_if(ctx, r.hovered);
    if (options.streaming) {
        std::int32_t stop = new_node(ctx, 0);
        ctx.nodes[stop].width = fixed(10);
        ctx.nodes[stop].height = fixed(10);
        for (float& radius : ctx.nodes[stop].radii) radius = 2.5f;
        ctx.nodes[stop].background = ink;
    } else if (options.pending) {
        spinner(ctx, 14, p[kTextMuted]);
    } else {
        icon_node(ctx, kIconSend, 16, active ? ink : p[kTextMuted]);
    }
    end_container(ctx);
    if (r.focus_visible) {
        focus_ring(ctx, round, 1.0f);
    }
    // Asked for only under the pointer: asking every frame took the tooltip
    // from every other part of the composer (and showed it unpointed).
    if (r.hovered) tooltip_for(ctx, button_id, options.streaming ? std::string_view("Stop") : options.send_label);
    if (r.clicked && active) flags |= options.streaming ? kComposerStop : kComposerSend;
    end_container(ctx); // toolbar

    pop_id(ctx);
    end_container(ctx); // frame
    // The text reached by Tab rings the whole composer, as a button is ringed.
    if (ctx.focused_id == area_id && ctx.focus_visible && ctx.disabled_depth == 0) focus_ring(ctx, frame, 1.0f);
    ctx.last_node = frame;
    ctx.last_interactive_id = id;
    return flags;
}

bool composer_has_focus(const Ctx& ctx, std::string_view label) {
    return ctx.focused_id == (id_from_label(ctx, label) ^ kComposerAreaKey);
}

std::optional<std::pair<std::size_t, std::size_t>> composer_selection(Ctx& ctx, std::string_view label) {
    std::uint32_t area = id_from_label(ctx, label) ^ kComposerAreaKey;
    auto it = ctx.memory.find(area);
    if (it == ctx.memory.end()) return std::nullopt;
    const TextEditState& s = state<TextEditState>(ctx, area);
    if (!s.initialised) return std::nullopt;
    return std::pair{s.anchor, s.cursor};
}

void set_composer_selection(Ctx& ctx, std::string_view label, std::size_t anchor, std::size_t caret) {
    std::uint32_t area = id_from_label(ctx, label) ^ kComposerAreaKey;
    TextEditState& s = state<TextEditState>(ctx, area);
    s.anchor = anchor;
    s.cursor = caret;
    s.preferred_x = -1;
    s.last_edit_kind = 0;
    request_focus(ctx, area);
    ctx.focused_id = area;
    ctx.caret_reset_time = ctx.time;
}

} // namespace quorl
