#include "ui/widgets/logview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text.h"
#include "ui/widgets/button.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/field.h"
#include "ui/internal.h"
#include "ui/widgets/overlay.h"
#include "ui/widgets/painters.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kDefaultFontSize = 12;
constexpr float kDefaultHeight = 320;
constexpr float kMinListHeight = 80;
constexpr float kRingReach = 4; // a focus ring's outer edge lies 3 units out
constexpr float kUnknownViewport = 300;
constexpr int kOverscanRows = 2;
constexpr std::string_view kIconCopy = "\xEE\x82\x9E";  // U+E09E
constexpr std::string_view kIconClear = "\xEE\x86\x8E"; // U+E18E
constexpr std::string_view kCutSample = "  ... 000000 more bytes";
constexpr std::array<std::string_view, kLogLevels> kLevelNames = {"trace", "debug", "info", "warn", "error"};
constexpr std::array<std::string_view, kLogLevels> kChipLabels = {"Trace", "Debug", "Info", "Warn", "Error"};

Colour pal(const Ctx& ctx, PaletteIndex index) { return ctx.theme.palette[index]; }

Colour alpha_times(Colour c, float k) {
    return with_alpha(c, std::uint8_t(std::clamp(float(alpha_of(c)) * k + 0.5f, 0.0f, 255.0f)));
}

// The position of the first folded match at or after from, or npos.
std::size_t find_folded(std::string_view text, std::string_view filter, std::size_t from) {
    if (filter.empty() || filter.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + filter.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < filter.size() && core::ascii_lower(text[i + k]) == core::ascii_lower(filter[k])) ++k;
        if (k == filter.size()) return i;
    }
    return std::string_view::npos;
}

// Valid UTF-8 kept, every other byte replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= bytes.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 2;
        if (ok && n == 2) ok = b >= 0xC2;
        if (ok && n == 3) {
            auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            ok = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 > 0x9F);
        }
        if (ok && n == 4) {
            auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            ok = b <= 0xF4 && !(b == 0xF0 && b1 < 0x90) && !(b == 0xF4 && b1 > 0x8F);
        }
        if (ok) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

float row_height_of(float font_px) { return std::round(1.8f * font_px); }

float padding_y_of(const Ctx& ctx, const LogViewOptions& o) {
    if (o.padding_y) return *o.padding_y;
    std::uint8_t d = effective_density(ctx, o.density);
    return d == 0 ? 4.0f : d == 2 ? 7.5f : 6.0f;
}

float padding_x_of(const Ctx& ctx, const LogViewOptions& o) {
    if (o.padding_x) return *o.padding_x;
    std::uint8_t d = effective_density(ctx, o.density);
    return d == 0 ? 8.0f : d == 2 ? 15.0f : 12.0f;
}

std::shared_ptr<LogRowStyle> row_style(Ctx& ctx, const LogViewState& st, const LogViewOptions& o, float font_px,
                                       float padding_x, Colour list_background) {
    auto s = std::make_shared<LogRowStyle>();
    const bool dark = ctx.dark;
    s->filter = st.applied_filter;
    s->font_px = font_px;
    s->time_x = padding_x;
    float time_width = text_width(ctx, kFontMono, font_px, "00:00:00.000", false);
    s->level_x = o.show_time ? padding_x + time_width + 14 : padding_x;
    s->text_x = s->level_x + text_width(ctx, kFontMono, font_px, "error", false) + 14;
    s->right_padding = padding_x;
    s->text_colour = {pal(ctx, kTextMuted), pal(ctx, kTextDim), pal(ctx, kText),
                      mix(pal(ctx, kText), pal(ctx, kWarning), dark ? 0.45f : 0.35f),
                      mix(pal(ctx, kText), pal(ctx, kDanger), dark ? 0.5f : 0.4f)};
    s->level_colour = {pal(ctx, kTextMuted), pal(ctx, kTextMuted), pal(ctx, kInfo), pal(ctx, kWarning),
                       pal(ctx, kDanger)};
    s->tint = {0, 0, 0, alpha_times(pal(ctx, kWarning), dark ? 0.10f : 0.08f),
               alpha_times(pal(ctx, kDanger), dark ? 0.12f : 0.07f)};
    s->time_colour = pal(ctx, kTextMuted);
    s->hover_colour = pal(ctx, kHoverTint);
    bool accent = ctx.accent_preset != 0;
    s->selection_colour = accent ? mix(list_background, pal(ctx, kAccent), dark ? 0.18f : 0.11f) : pal(ctx, kPressTint);
    Colour c = accent ? pal(ctx, kAccent) : pal(ctx, kText);
    s->match_colour = alpha_times(c, dark ? 0.32f : 0.2f);
    s->caret_colour = c;
    s->show_time = o.show_time;
    s->clip_lines = o.clip_lines;
    return s;
}

bool recent_copy(const Ctx& ctx, const LogViewState& st) {
    return st.copy_time > 0 && ctx.time - st.copy_time < kLogCopiedSeconds;
}

void copy_lines(Ctx& ctx, LogViewState& st, const LogBuffer& buffer, bool show_time) {
    if (ctx.clipboard_hook && !st.filtered.empty()) ctx.clipboard_hook->set_clipboard_text(log_copy_text(st, buffer, show_time));
    st.copy_time = std::max(ctx.time, 1e-9);
}

// An icon-only button whose id does not change with its glyph.
bool tool_button(Ctx& ctx, std::string_view name, std::string_view glyph, std::string_view tip, bool disabled,
                 std::optional<Colour> colour = std::nullopt) {
    ButtonOptions b;
    b.variant = kButtonGhost;
    b.icon = glyph;
    b.text_colour = colour.value_or(0);
    b.disabled = disabled;
    b.size = kSizeSmall;
    b.tooltip = tip;
    bool clicked = button(ctx, name, std::nullopt, b);
    Node& n = ctx.nodes[std::size_t(ctx.last_node)];
    n.padding[kLeft] = n.padding[kRight] = 6;
    n.gap = 0;
    return clicked;
}

} // namespace

std::string log_time_text(double seconds) {
    double ms_real = std::round(seconds * 1000);
    std::uint64_t ms = seconds >= 0 && seconds <= 1e12 ? std::uint64_t(ms_real) : 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%03u", unsigned(ms / 3600000 % 24), unsigned(ms / 60000 % 60),
                  unsigned(ms / 1000 % 60), unsigned(ms % 1000));
    return buffer;
}

bool contains_folded(std::string_view text, std::string_view filter) {
    return filter.empty() || find_folded(text, filter, 0) != std::string_view::npos;
}

std::size_t refresh_filter(LogViewState& st, const LogBuffer& buffer, std::uint64_t identity) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kLogLevels; ++i)
        if (st.level_on[i]) mask |= 1u << i;
    const std::uint64_t total = buffer.total;
    const std::uint64_t oldest = buffer.first_number();
    std::size_t dropped = 0;
    if (identity != st.buffer_identity || mask != st.level_mask || st.filter != st.applied_filter || total < st.scanned) {
        st.buffer_identity = identity;
        st.level_mask = mask;
        st.applied_filter = st.filter;
        st.filtered.clear();
        st.scanned = oldest;
        st.widest = 0;
    } else {
        auto keep = std::lower_bound(st.filtered.begin(), st.filtered.end(), oldest);
        dropped = std::size_t(keep - st.filtered.begin());
        st.filtered.erase(st.filtered.begin(), keep);
        st.scanned = std::max(st.scanned, oldest);
    }
    for (std::uint64_t n = st.scanned; n < total; ++n) {
        std::optional<LogLine> line = buffer.line_number(n);
        if (!line) continue;
        if (!(mask & (1u << unsigned(line->entry->level)))) continue;
        if (!contains_folded(line->text, st.applied_filter)) continue;
        st.filtered.push_back(n);
    }
    st.scanned = total;
    return dropped;
}

std::string log_copy_text(const LogViewState& st, const LogBuffer& buffer, bool show_time) {
    std::uint64_t from = 0, to = ~std::uint64_t(0);
    if (st.selection_shown) {
        from = std::min(st.anchor, st.caret);
        to = std::max(st.anchor, st.caret);
    }
    std::string out;
    for (std::uint64_t n : st.filtered) {
        if (n < from || n > to) continue;
        std::optional<LogLine> line = buffer.line_number(n);
        if (!line) continue;
        if (show_time) out += log_time_text(line->entry->time) + " ";
        std::string_view name = kLevelNames[std::size_t(line->entry->level)];
        out += name;
        out.append(5 - name.size(), ' ');
        out += ' ';
        out += line->text;
        out += '\n';
    }
    if (!out.empty()) out.pop_back();
    return valid_utf8(out);
}

void paint_log_row(Ctx& ctx, Rect r, const LogRowStyle& s, const LogRowPaint& row) {
    const auto level = std::size_t(row.level);
    if (row.selected) {
        fill_rect(ctx, r, {}, s.selection_colour);
    } else {
        if (alpha_of(s.tint[level]) > 0) fill_rect(ctx, r, {}, s.tint[level]);
        if (row.hover > 0) fill_rect(ctx, r, {}, alpha_times(s.hover_colour, row.hover));
    }
    if (row.caret) fill_rect(ctx, {r.x, r.y, 2, r.height}, {}, s.caret_colour);

    float line_height = s.font_px;
    std::int32_t font = resolve_font(ctx, kFontMono);
    if (font >= 0) {
        const FontRecord& f = ctx.fonts[std::size_t(font)];
        line_height = (f.ascent - f.descent) * s.font_px;
    }
    float text_y = r.y + (r.height - line_height) / 2;
    if (s.show_time) draw_text(ctx, kFontMono, s.font_px, r.x + s.time_x, text_y, s.time_colour, row.time_text, false);
    draw_text(ctx, kFontMono, s.font_px, r.x + s.level_x, text_y, s.level_colour[level], kLevelNames[level], false);

    float left = r.x + s.text_x;
    float available = r.width - s.text_x - s.right_padding;
    if (!s.filter.empty() && !row.text.empty()) {
        std::size_t from = 0;
        for (;;) {
            std::size_t at = find_folded(row.text, s.filter, from);
            if (at == std::string_view::npos) break;
            std::size_t end = at + s.filter.size();
            float x0 = text_width(ctx, kFontMono, s.font_px, std::string_view(row.text).substr(0, at), false);
            float x1 = text_width(ctx, kFontMono, s.font_px,
                                  std::string_view(row.text).substr(0, std::min(end, row.text.size())), false);
            if (s.clip_lines) {
                if (x0 >= available) break;
                x1 = std::min(x1, available);
            }
            fill_rect(ctx, {left + x0 - 1, r.y + 3, x1 - x0 + 2, r.height - 6}, Radii::all(3), s.match_colour);
            from = std::max(end, at + 1);
        }
    }
    if (s.clip_lines) {
        // draw_text_fit names the line, and whether it was cut, itself.
        draw_text_fit(ctx, kFontMono, s.font_px, left, text_y, available, s.text_colour[level], row.text, false);
        return;
    }
    const float text_w = text_width(ctx, kFontMono, s.font_px, row.text, false);
    note_painted_text(ctx, {left, r.y, text_w, r.height}, row.text);
    draw_text(ctx, kFontMono, s.font_px, left, text_y, s.text_colour[level], row.text, false);
    if (row.cut > 0) {
        const float w = text_w;
        std::string suffix = "  ... " + std::to_string(row.cut) + " more bytes";
        draw_text(ctx, kFontMono, s.font_px, left + w, text_y, s.time_colour, suffix, false);
    }
}

void log_view(Ctx& ctx, std::string_view label, LogBuffer* buffer_in, const LogViewOptions& o) {
    static const LogBuffer kEmpty(0, 0);
    const LogBuffer& buffer = buffer_in ? *buffer_in : kEmpty;
    const std::uint64_t identity = buffer_in ? std::uint64_t(reinterpret_cast<std::uintptr_t>(buffer_in)) : 0;
    const std::uint32_t id = id_from_label(ctx, label);
    const std::uint32_t body_id = id ^ kLogBodyKey, area_id = id ^ kLogScrollKey;
    const float font_px = (o.font_size > 0 ? o.font_size : kDefaultFontSize) * ctx.theme.text_scale;
    const float row_h = row_height_of(font_px);
    const float pad_y = padding_y_of(ctx, o), pad_x = padding_x_of(ctx, o);

    {
        LogViewState& st = state<LogViewState>(ctx, id ^ kLogStateKey);
        if (!st.initialised) {
            st.level_on.fill(true);
            st.follow = true;
            st.initialised = true;
        }
    }

    std::int32_t outer = open_child(ctx, id);
    {
        Node& n = ctx.nodes[std::size_t(outer)];
        n.gap = 8;
        n.width = o.width_kind == 0 ? fill(1) : Size{o.width, SizeKind(std::min<std::uint8_t>(o.width_kind - 1, 3))};
        n.height = o.height < 0 ? fill(1) : fixed(o.height > 0 ? o.height : kDefaultHeight);
        if (n.width.kind == SizeKind::Fill) n.align_self = Align::Stretch;
        // A box shorter than the wrapped toolbar still draws nothing below
        // itself; the outset leaves room for the focus rings at its edges.
        n.flags |= kClip;
        n.clip_outset_x = n.clip_outset_y = kRingReach;
    }
    push_label_id(ctx, label);

    // Toolbar.
    if (!o.compact) {
        LogViewState& st = state<LogViewState>(ctx, id ^ kLogStateKey);
        std::array<bool, kLogLevels> levels = st.level_on;
        bool follow = st.follow;
        std::string filter = st.filter;
        bool applied = !st.filter.empty() && st.filter == st.applied_filter;
        std::size_t found = st.filtered.size();
        bool copied = recent_copy(ctx, st);
        if (copied) lower_repaint_delay(ctx, float(kLogCopiedSeconds - (ctx.time - st.copy_time)) + 0.01f);
        Rect last = rect_of(ctx, id);
        bool narrow = last.width > 0 && last.width < kLogNarrowWidth;

        std::int32_t bar = open_child(ctx, 0);
        {
            Node& n = ctx.nodes[std::size_t(bar)];
            n.direction = Direction::Row;
            n.width = fill(1);
            n.align_self = Align::Stretch;
            n.gap = 8;
            n.align = Align::Center;
            n.flags |= kWrap;
        }
        push_label_id(ctx, "levels");
        std::int32_t chips = open_child(ctx, 0);
        ctx.nodes[std::size_t(chips)].direction = Direction::Row;
        ctx.nodes[std::size_t(chips)].gap = 4;
        for (std::size_t i = 0; i < kLogLevels; ++i) {
            std::string text = narrow ? std::string(kChipLabels[i].substr(0, 1)) : std::string(kChipLabels[i]);
            std::int32_t count = i == 3 ? buffer.level_count(LogLevel::warn) : i == 4 ? buffer.level_count(LogLevel::error) : 0;
            if (count > 0) text += " " + std::to_string(count);
            text += "###" + std::string(kLevelNames[i]);
            chip(ctx, text, &levels[i]);
        }
        end_container(ctx);
        pop_id(ctx);

        TextFieldOptions f;
        f.placeholder = "Filter lines";
        f.icon = kIconSearch;
        f.max_length = 127;
        f.width = 140;
        f.width_kind = std::uint8_t(SizeKind::Fixed) + 1;
        std::string suffix = std::to_string(found) + " found";
        if (applied) f.suffix = suffix;
        text_input(ctx, "search", filter, f);

        std::int32_t tools = open_child(ctx, 0);
        ctx.nodes[std::size_t(tools)].direction = Direction::Row;
        ctx.nodes[std::size_t(tools)].gap = 4;
        ctx.nodes[std::size_t(tools)].align = Align::Center;
        push_label_id(ctx, "follow");
        bool follow_clicked = chip(ctx, "Follow", &follow);
        pop_id(ctx);
        bool copy = tool_button(ctx, "##copy", copied ? kIconCheck : kIconCopy, "Copy lines", found == 0,
                                copied ? std::optional<Colour>(pal(ctx, kSuccess)) : std::nullopt);
        bool clear = tool_button(ctx, "##clear", kIconClear, "Clear log", !buffer_in || buffer.count == 0);
        end_container(ctx);
        end_container(ctx);

        LogViewState& after = state<LogViewState>(ctx, id ^ kLogStateKey);
        after.level_on = levels;
        after.filter = filter;
        if (follow_clicked) {
            after.follow = follow;
            if (follow) state<ScrollState>(ctx, area_id).target_y = 1e9f;
        }
        if (copy) copy_lines(ctx, after, buffer, o.show_time);
        if (clear && buffer_in) {
            buffer_in->clear();
            after.selection_shown = after.caret_set = false;
        }
    }

    LogViewState& st = state<LogViewState>(ctx, id ^ kLogStateKey);
    std::size_t dropped = refresh_filter(st, buffer, identity);
    if (!st.filtered.empty() && st.selection_shown && st.anchor < st.filtered.front() && st.caret < st.filtered.front())
        st.selection_shown = false;
    ScrollState& scroll = state<ScrollState>(ctx, area_id);
    if (dropped > 0 && !st.follow) {
        float shift = float(dropped) * row_h;
        scroll.offset_y = std::max(0.0f, scroll.offset_y - shift);
        scroll.target_y = std::max(0.0f, scroll.target_y - shift);
    }
    const std::size_t count = st.filtered.size();
    const float viewport_h = scroll.viewport_height > 0 ? scroll.viewport_height : kUnknownViewport;

    // Pointer.
    Response r = interact(ctx, body_id, kFocusable | kDrag);
    Rect body_rect = rect_of(ctx, body_id);
    float local_y = ctx.mouse_y - body_rect.y - pad_y;
    std::optional<std::size_t> under;
    if (local_y >= 0 && r.hovered) {
        auto row = std::size_t(std::floor(local_y / row_h));
        if (row < count) under = row;
    }
    std::size_t drag_row = count == 0 ? 0 : std::size_t(std::clamp(std::floor(local_y / row_h), 0.0f, float(count - 1)));
    if (r.hovered && ctx.buttons_pressed[0]) {
        if (!under) {
            st.selection_shown = false;
        } else {
            std::uint64_t line = st.filtered[*under];
            bool extend = (ctx.modifiers & kShift) && st.caret_set;
            if (extend) {
                if (!st.selection_shown) st.anchor = st.caret;
            } else {
                st.anchor = line;
            }
            st.caret = line;
            st.selection_shown = st.caret_set = st.dragging = true;
        }
    }
    if (r.active && st.dragging && ctx.buttons_down[0] && count > 0) {
        std::uint64_t line = st.filtered[drag_row];
        if (line != st.caret) {
            st.caret = line;
            st.selection_shown = true;
        }
    }
    if (!ctx.buttons_down[0]) st.dragging = false;

    // Keyboard.
    bool key_moved_off_end = false, end_pressed = false;
    if (r.focused && count > 0) {
        std::size_t p = st.caret_set ? std::size_t(std::lower_bound(st.filtered.begin(), st.filtered.end(), st.caret) -
                                                   st.filtered.begin())
                                     : count;
        std::int64_t v = std::int64_t(std::min(p, count - 1));
        const auto& keys = ctx.key_presses;
        bool any = keys[kKeyDown] || keys[kKeyUp] || keys[kKeyPageDown] || keys[kKeyPageUp] || keys[kKeyHome] ||
                   keys[kKeyEnd];
        if (any) {
            std::int64_t page = std::max<std::int64_t>(1, std::int64_t(std::floor(viewport_h / row_h)) - 1);
            if (keys[kKeyDown] && !keys[kKeyUp]) v += 1;
            if (keys[kKeyUp]) v -= 1;
            if (keys[kKeyPageDown]) v += page;
            if (keys[kKeyPageUp]) v -= page;
            if (keys[kKeyHome]) v = 0;
            if (keys[kKeyEnd]) {
                v = std::int64_t(count) - 1;
                end_pressed = true;
            }
            auto t = std::size_t(std::clamp<std::int64_t>(v, 0, std::int64_t(count) - 1));
            std::uint64_t old_caret = st.caret;
            bool had_caret = st.caret_set;
            st.caret = st.filtered[t];
            if (ctx.modifiers & kShift) {
                if (!st.selection_shown) st.anchor = had_caret ? old_caret : st.caret;
            } else {
                st.anchor = st.caret;
            }
            st.selection_shown = st.caret_set = true;
            if (t + 1 != count) key_moved_off_end = true;
            float top = float(t) * row_h, bottom = top + row_h + 2 * pad_y;
            float m = std::min(top, scroll.target_y);
            if (top < scroll.target_y || bottom > m + viewport_h)
                scroll.target_y = bottom > m + viewport_h ? bottom - viewport_h : top;
            ctx.repaint_requested = true;
            for (Key k : {kKeyDown, kKeyUp, kKeyPageDown, kKeyPageUp, kKeyHome, kKeyEnd}) ctx.key_presses[k] = 0;
        }
        if (keys[kKeyA] && (ctx.modifiers & kCtrl)) {
            st.anchor = st.filtered.front();
            st.caret = st.filtered.back();
            st.selection_shown = st.caret_set = true;
        }
        if (keys[kKeyEscape] && st.selection_shown) {
            st.selection_shown = false;
            ctx.key_presses[kKeyEscape] = 0;
        }
        if (keys[kKeyC] && (ctx.modifiers & kCtrl)) copy_lines(ctx, st, buffer, o.show_time);
    }

    fade_toward(ctx, st.hover, under && !r.active ? 1.0f : 0.0f, 0.1f);

    // The list's frame and scroll area. The wheel is read before the area
    // opens, since opening it spends the frame's scroll.
    const Colour list_background = ctx.dark ? mix(pal(ctx, kSurface), pal(ctx, kBg), 0.4f) : pal(ctx, kSunken);
    std::int32_t container = open_child(ctx, 0);
    {
        Node& n = ctx.nodes[std::size_t(container)];
        n.width = fill(1);
        n.height = fill(1);
        n.align_self = Align::Stretch;
        // In a box of its own height the list takes what the toolbar leaves;
        // a minimum would push it past the box.
        n.min_h = o.height < 0 ? kMinListHeight : 0;
        for (float& radius : n.radii) radius = ctx.theme.sizes[kRadiusMd];
        n.border_colour = pal(ctx, kBorder);
        n.border_width = 1;
        n.background = list_background;
        n.flags |= kClip;
    }
    bool wheel_up = ctx.scroll_target == area_id && ctx.scroll_dy > 0;
    bool wheel_down = ctx.scroll_target == area_id && ctx.scroll_dy < 0;
    float previous_bottom = std::max(0.0f, scroll.content_height - scroll.viewport_height) - 1;
    ScrollOptions so;
    so.width = fill();
    so.height = fill();
    so.scroll_x = !o.clip_lines;
    scroll_area(ctx, area_id, so);
    // The lines reached by Tab: the ring goes round what is seen of them.
    if (r.focus_visible && !ctx.parent_stack.empty()) focus_ring(ctx, ctx.parent_stack.back(), 1.0f);

    ScrollState& sc = state<ScrollState>(ctx, area_id);
    LogViewState& s2 = state<LogViewState>(ctx, id ^ kLogStateKey);
    if (s2.follow) {
        if (wheel_up || key_moved_off_end || (sc.bar_dragging && sc.target_y < previous_bottom)) s2.follow = false;
    } else if ((wheel_down || end_pressed || sc.bar_dragging) && sc.target_y >= previous_bottom) {
        s2.follow = true;
    }
    const float content_h = 2 * pad_y + float(count) * row_h;
    if (s2.follow) {
        float target = std::max(0.0f, content_h - viewport_h);
        if (target != sc.target_y) ctx.repaint_requested = true;
        sc.target_y = target;
    }

    std::int32_t body = open_child(ctx, body_id);
    {
        Node& n = ctx.nodes[std::size_t(body)];
        n.width = fill(1);
        n.height = fixed(std::max(content_h, viewport_h));
        n.flags |= kClick;
    }
    auto style = row_style(ctx, s2, o, font_px, pad_x, list_background);
    if (count == 0) {
        std::int32_t empty = open_child(ctx, 0);
        Node& n = ctx.nodes[std::size_t(empty)];
        n.width = fill(1);
        n.height = fill(1);
        n.align = Align::Center;
        n.justify = Justify::Center;
        text(ctx, buffer.count > 0 ? "No lines match the filter" : "No log lines yet", kFontRegular,
             ctx.theme.sizes[kTextMd] * ctx.theme.text_scale, pal(ctx, kTextMuted), false);
        end_container(ctx);
    } else {
        float scroll_y = sc.offset_y;
        auto first = std::size_t(std::max(0.0f, std::floor((scroll_y - pad_y) / row_h) - kOverscanRows));
        auto end = std::min(count, std::size_t(std::max(0.0f, std::ceil((viewport_h + scroll_y) / row_h) + kOverscanRows)));
        first = std::min(first, count);
        std::int32_t top = new_node(ctx, 0);
        ctx.nodes[std::size_t(top)].width = fill(1);
        ctx.nodes[std::size_t(top)].height = fixed(pad_y + float(first) * row_h);
        const bool caret_visible = r.focused && r.focus_visible && s2.caret_set;
        const std::uint64_t low = std::min(s2.anchor, s2.caret), high = std::max(s2.anchor, s2.caret);
        for (std::size_t j = first; j < end; ++j) {
            std::uint64_t n = s2.filtered[j];
            std::optional<LogLine> line = buffer.line_number(n);
            if (!line) continue;
            LogRowPaint row;
            row.text = truncate_text(line->text, kLogRowTextBytes);
            row.cut = std::int32_t(line->text.size() - row.text.size());
            if (o.show_time) row.time_text = log_time_text(line->entry->time);
            row.level = line->entry->level;
            row.hover = under && *under == j ? s2.hover : 0;
            row.selected = s2.selection_shown && n >= low && n <= high;
            row.caret = caret_visible && n == s2.caret;
            row.style = style;
            if (!o.clip_lines) {
                float w = text_width(ctx, kFontMono, font_px, row.text, false);
                if (row.cut > 0) w += text_width(ctx, kFontMono, font_px, kCutSample, false);
                s2.widest = std::max(s2.widest, w);
            }
            std::int32_t leaf = new_node(ctx, 0);
            ctx.nodes[std::size_t(leaf)].width = fill(1);
            ctx.nodes[std::size_t(leaf)].height = fixed(row_h);
            set_paint(ctx, leaf, [row = std::move(row)](Ctx& c, std::int32_t index) {
                paint_log_row(c, node_rect(c, index), *row.style, row);
            });
        }
    }
    if (!o.clip_lines) ctx.nodes[std::size_t(body)].min_w = pad_x + style->text_x + s2.widest;
    if (r.focused && r.focus_visible) {
        focus_ring(ctx, container, 1.0f);
    }
    end_container(ctx); // body
    end_container(ctx); // scroll area
    end_container(ctx); // container
    pop_id(ctx);
    end_container(ctx); // outer
    ctx.last_interactive_id = id;
    ctx.last_node = outer;
}

} // namespace quorl
