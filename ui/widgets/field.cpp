/*
 * Builds single-line fields, text areas and search fields, plus thin wrappers for a toggle and an
 * option strip. text_field works through a frame in a fixed order: settle focus and pointer, let
 * the focused field edit the caller's buffer, declare the nodes, then copy text, cursor and
 * colours into a record that paint_edit_text reads later. Cursor, scroll, focus and reveal flags
 * carry over between frames in a per-id TextEditState, while wrapping and caret placement rely on
 * the text area's rectangle from the last frame. string_field wraps text_field to set the capacity
 * and to repair the text afterwards.
 */
#include "ui/widgets/field.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/button.h"
#include "ui/internal.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/spacing.h"

namespace quorl {
namespace {

constexpr float kFadeSeconds = 0.14f;
constexpr float kFocusRingOutset = 3;
constexpr std::string_view kBullet = "\xE2\x80\xA2";

// Exponential approach used by the hover and focus amounts.
void approach(Ctx& ctx, float& value, float target) {
    if (ctx.theme.motion_scale <= 0 || ctx.frame < 2) {
        value = target;
        return;
    }
    // exp(-4.6) is about 0.01, so 99% of the distance is covered in kFadeSeconds times the motion
    // scale, whatever the frame rate; at 0.016 s and scale 1 one step covers about 41%. Repaints
    // are requested until the value snaps to its target, or the fade could stall in an idle
    // interface.
    value += (target - value) * (1 - std::exp(-4.6f * ctx.dt / (kFadeSeconds * ctx.theme.motion_scale)));
    if (std::fabs(value - target) < 0.002f)
        value = target;
    else
        ctx.repaint_requested = true;
}

// One bullet per character, at most kMaxMaskBullets.
std::string masked_text(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < kMaxMaskBullets; ++count)
        i += decode_utf8_char(text.data() + i, text.size() - i).length;
    for (std::size_t i = 0; i < count; ++i) out += kBullet;
    return out;
}

// Malformed sequences become U+FFFD, so the string is valid UTF-8.
std::string repaired_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence; a stray continuation byte, or a byte
        // from 0xF8 up, gives 0 and counts as malformed. So does a sequence cut off by the end of
        // the text.
        std::size_t need = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool good = need > 0 && i + need <= text.size();
        for (std::size_t k = 1; good && k < need; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good && need > 1) {
            // E2 80 A2 has need 3, so the lead byte keeps its low four bits, 2, and cp becomes
            // 0x2022. The table of least values rejects overlong forms: C0 80 decodes to 0, which
            // is below 0x80. Surrogates and values past 0x10FFFF are rejected as well.
            std::uint32_t cp = c & (0x7F >> need);
            for (std::size_t k = 1; k < need; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            static constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
            good = cp >= kLeast[need] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (good) {
            out.append(text.substr(i, need));
            i += need;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives; C0 80 becomes two replacement characters.
            ++i;
        }
    }
    return out;
}

Size width_of(const TextFieldOptions& o) {
    // width_kind is one higher than the SizeKind it selects, so that 0 can mean unset: 1 gives
    // SizeKind 0, and 9 is capped to SizeKind 3.
    if (o.width_kind == 0) return fill(1);
    return {o.width, SizeKind(std::min<std::uint8_t>(o.width_kind - 1, 3))};
}

float field_height(const Ctx& ctx, const TextFieldOptions& o, std::uint8_t density) {
    // An explicit height is final: neither size nor density alters it. Otherwise density 0 lowers
    // the theme's height, 2 raises it, and other values leave it alone.
    if (o.height) return *o.height;
    SizeIndex index = o.size == 1 ? kHeightSm : o.size == 2 ? kHeightLg : kHeightMd;
    float h = ctx.theme.sizes[index];
    if (density == 0) return h - (o.size == 2 ? 8.0f : 6.0f);
    if (density == 2) return h + 4;
    return h;
}

std::int32_t add_text(Ctx& ctx, std::string_view bytes, std::int32_t font, float size, Colour colour, bool wrap,
                      float line_height) {
    std::int32_t node = text(ctx, bytes, font, size, colour, wrap);
    ctx.nodes[node].line_height = line_height;
    return node;
}

void enter(Ctx& ctx, std::int32_t node) {
    if (ctx.parent_stack.size() < std::size_t(kMaxOpenContainers)) ctx.parent_stack.push_back(node);
}

bool present(const std::optional<std::string_view>& s) { return s && !s->empty(); }

} // namespace

// ---- painting --------------------------------------------------------------------------

bool caret_visible(double t) {
    // Lit during the steady time and again once blinking has stopped. In between, the test holds
    // while the cosine is above -0.3, which is about 60% of each period.
    return t < kCaretSteady || t >= kCaretBlinkStop || 0.5 + 0.5 * std::cos(2 * 3.14159265358979 * t / kCaretPeriod) > 0.35;
}

std::optional<float> caret_repaint_delay(double t) {
    // No value means the caret needs no more timed frames, so a field left alone stops causing
    // repaints.
    if (t >= kCaretBlinkStop) return std::nullopt;
    // One more frame when the blinking ends, to draw the caret lit for good.
    return float(std::min<double>(kCaretRepaint, kCaretBlinkStop - t + 0.01));
}

Colour caret_colour(const Ctx& ctx) {
    return ctx.accent_preset == 0 ? ctx.theme.palette[kText] : ctx.theme.palette[kAccent];
}

Colour selection_colour(const Ctx& ctx) {
    if (ctx.accent_preset == 0) return from_oklab({0.6f, -0.0444626f, -0.12216f}, 71.0f / 255.0f);
    Colour accent = ctx.theme.palette[kAccent];
    return with_alpha(accent, std::uint8_t(std::clamp(0.26f * float(alpha_of(accent)) + 0.5f, 0.0f, 255.0f)));
}

void paint_edit_text(Ctx& ctx, std::int32_t index, const EditPaint& p) {
    const Node n = ctx.nodes.at(std::size_t(index));
    push_clip(ctx, {n.x, n.y, n.w, n.h});
    float g = line_metric(ctx, p.font, p.size);
    FontEditMetrics metrics(ctx, p.font, p.size);
    float scale = ctx.ui_scale > 0 ? ctx.ui_scale : 1.0f;
    // Rounds to a device pixel, then moves half a unit left. At scale 2, x = 10.3 becomes
    // round(20.6) / 2 - 0.5 = 10.
    auto snap = [&](float x) { return std::round(x * scale) / scale - 0.5f; };
    bool lit = p.focused && p.cursor == p.anchor && caret_visible(p.since_reset);
    std::size_t sel_start = std::min(p.cursor, p.anchor), sel_end = std::max(p.cursor, p.anchor);
    bool selecting = p.focused && sel_start != sel_end;

    if (p.text.empty() && p.placeholder && p.multiline) {
        // A text area's placeholder wraps over its rows, as typed text does;
        // only a last row that does not fit ends in an ellipsis.
        const std::vector<WrappedLine> lines = wrap_text_pretty(ctx, p.font, p.size, *p.placeholder, n.w);
        const auto fit = static_cast<std::size_t>(std::max(1.0f, std::floor(n.h / p.row_height)));
        for (std::size_t i = 0; i < lines.size() && i < fit; ++i) {
            // The last row that fits is given all the remaining text instead of just its own line,
            // so that draw_text_fit finds it too wide and adds the ellipsis. fit is at least 1, so
            // a very low node still shows one row.
            const bool last = i + 1 == fit && i + 1 < lines.size();
            const std::string_view shown =
                std::string_view(*p.placeholder).substr(lines[i].start, last ? std::string_view::npos : lines[i].end - lines[i].start);
            draw_text_fit(ctx, p.font, p.size, n.x, n.y + float(i) * p.row_height + (p.row_height - g) * 0.5f, n.w,
                          p.placeholder_colour, shown, false);
        }
    } else if (p.text.empty() && p.placeholder) {
        // One line: a placeholder wider than the field ends in an ellipsis.
        draw_text_fit(ctx, p.font, p.size, n.x, n.y + (n.h - g) * 0.5f, n.w, p.placeholder_colour, *p.placeholder,
                      false);
    }

    if (!p.multiline) {
        float tx = n.x - p.scroll_x, ty = n.y + (n.h - g) * 0.5f;
        if (selecting) {
            // measure_prefix gets the masked flag because the highlight has to match the bullets
            // that are drawn, not the characters they hide.
            float a = measure_prefix(metrics, p.masked, p.text, sel_start);
            float b = measure_prefix(metrics, p.masked, p.text, sel_end);
            fill_rect(ctx, {tx + a, ty - 1, b - a, g + 2}, Radii::all(3), p.selection_colour);
        }
        std::string shown = p.masked ? masked_text(p.text) : p.text;
        draw_text(ctx, p.font, p.size, tx, ty, p.text_colour, shown, false);
        if (lit) {
            float at = measure_prefix(metrics, p.masked, p.text, p.cursor);
            float x = snap(tx + at - (p.cursor == 0 ? 1.0f : 0.0f));
            fill_rect(ctx, {x, ty, 1.5f, g}, Radii::all(0.75f), p.caret_colour);
        }
        pop_clip(ctx);
        return;
    }

    std::string_view text = p.text;
    const float H = p.row_height;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        const EditRow& row = p.rows[i];
        float top = n.y - p.scroll_y + float(i) * H;
        if (top >= n.y + n.h || top + H <= n.y) continue;
        auto start = std::size_t(row.start), end = std::size_t(row.end);
        auto width_to = [&](std::size_t pos) {
            return metrics.line_width(text.substr(start, std::min(pos, text.size()) - start));
        };
        bool last = i + 1 == p.rows.size();
        if (selecting) {
            std::size_t s = std::max(sel_start, start), e = std::min(sel_end, end);
            // A row that the selection runs past gets 4 more units at its right end, so a selected
            // line break can be seen. For "ab\ncd" in rows 0 to 3 and 3 to 5 with bytes 1 to 4
            // selected, the first row covers 1 to 3 plus the extra and the second covers 3 to 4.
            bool goes_on = !last && end < sel_end;
            if (s < e || (goes_on && end >= s)) {
                float a = width_to(s), b = width_to(std::max(s, e));
                fill_rect(ctx, {n.x + a, top, b - a + (goes_on ? 4.0f : 0.0f), H}, Radii::all(2), p.selection_colour);
            }
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        draw_text(ctx, p.font, p.size, n.x, top + (H - g) * 0.5f, p.text_colour, line, false);
        if (lit) {
            // A position on the border of two rows belongs to the lower one, so only one caret is
            // drawn: with rows 0 to 3 and 3 to 5, cursor 3 shows in the second. The upper row
            // keeps it when it is the last, or when the next row starts later, as for cursor 5
            // with rows 0 to 5 and 6 to 9.
            bool here = (start <= p.cursor && p.cursor < end) ||
                        (p.cursor == end && (last || std::size_t(p.rows[i + 1].start) > end));
            if (here)
                fill_rect(ctx, {snap(n.x + width_to(p.cursor)), top + (H - g) * 0.5f, 1.5f, g}, Radii::all(0.75f),
                          p.caret_colour);
        }
    }
    pop_clip(ctx);
}

PaintFn edit_paint_closure(std::shared_ptr<const EditPaint> paint) {
    // The closure shares ownership of the record, which keeps it alive until painting and lets the
    // closure be copied without copying the text.
    return [paint = std::move(paint)](Ctx& ctx, std::int32_t node) { paint_edit_text(ctx, node, *paint); };
}

// ---- fields ----------------------------------------------------------------------------

std::uint32_t text_field(Ctx& ctx, std::uint32_t id, std::string& buffer, std::int64_t capacity,
                         const TextFieldOptions& o, bool multiline, bool bare, std::optional<std::string_view> icon) {
    {
        TextEditState& s = state<TextEditState>(ctx, id);
        if (!s.initialised) {
            s.initialised = true;
            s.preferred_x = -1;
        }
        // A field that shows again (a dialog opened anew) takes the keyboard
        // as it did the first time.
        if (o.autofocus && s.drawn_through < ctx.frame) {
            ctx.focused_id = id;
            if (o.select_on_autofocus) {
                s.anchor = 0;
                s.cursor = buffer.size();
            }
        }
        s.drawn_through = ctx.frame + 1;
    }
    bool disabled = o.disabled || ctx.disabled_depth > 0;
    std::size_t scopes = ctx.disabled_scopes.size();
    begin_disabled(ctx, disabled);
    Response r = interact(ctx, id, kFocusable | kDrag | kNoKeyActivate);
    // The disabled scope covers interact alone and is closed by hand. The size is compared because
    // popping is right only if begin_disabled added an entry, and the depth drops only if that
    // entry is set.
    if (ctx.disabled_scopes.size() > scopes) {
        if (ctx.disabled_scopes.back()) --ctx.disabled_depth;
        ctx.disabled_scopes.pop_back();
    }
    if (r.hovered) set_cursor(ctx, kCursorText);
    if (o.icon) icon = o.icon;

    const std::uint8_t density = effective_density(ctx, o.density);
    const float s = (o.size == 1 ? ctx.theme.sizes[kTextSm] : ctx.theme.sizes[kTextMd]) * ctx.theme.text_scale;
    const float H = s <= 18 ? 1.5f * s : 1.3f * s;
    Rect area = rect_of(ctx, id ^ kTextAreaKey);

    std::uint32_t response = 0;
    std::vector<EditRow> rows;
    // Remembered before the edit step overwrites had_focus, so that the gain and loss tests below
    // can compare with the last frame. repair_state then runs before the cursor is used, since the
    // caller may have replaced the buffer between frames.
    bool had_focus_at_start = state<TextEditState>(ctx, id).had_focus;
    repair_state(state<TextEditState>(ctx, id), buffer);
    // Decided before the reveal button is declared, so a click on that button changes the drawn
    // text from the next frame on.
    bool masked = o.password && !state<TextEditState>(ctx, id).revealed;
    bool focused_at_start = ctx.focused_id == id;
    bool escaped = false;
    if (focused_at_start) {
        state<TextEditState>(ctx, id).had_focus = true;
        EditOptions eo;
        eo.capacity = capacity;
        eo.multiline = multiline;
        eo.password = o.password;
        eo.editable = !(o.read_only || disabled);
        eo.row_height = H;
        EditResult step = edit_focused_field(ctx, id, r, buffer, eo, kFontRegular, s);
        if (step.changed) response |= kFieldChanged;
        if (step.submitted) response |= kFieldSubmitted;
        escaped = step.give_up_focus;
        rows = std::move(step.rows);
    } else {
        TextEditState& st = state<TextEditState>(ctx, id);
        st.dragging = false;
        st.had_focus = false;
    }
    bool focused = ctx.focused_id == id;
    if (focused && !had_focus_at_start) {
        response |= kFieldFocusGained;
        ctx.caret_reset_time = ctx.time;  // a field that takes the keyboard starts its caret's blink anew
    }
    // When another widget takes the focus, had_focus is still true from the last frame and raises
    // the flag; it is cleared in this same frame, so the loss is reported once. focused_at_start
    // covers a field that gained the focus and gave it up within one frame.
    if ((!focused && (had_focus_at_start || focused_at_start)) || escaped) response |= kFieldFocusLost;
    if (!focused) state<TextEditState>(ctx, id).had_focus = false;

    if (multiline && r.hovered) {
        // An unfocused area has no rows from the editor, but the wheel must scroll it too. Until
        // the area has a measured width, the text is wrapped at 200.
        if (rows.empty()) rows = wrap_rows(ctx, kFontRegular, s, buffer, area.width > 0 ? area.width : 200);
        edit_wheel(ctx, id, r, rows.size(), H);
    }
    {
        TextEditState& st = state<TextEditState>(ctx, id);
        approach(ctx, st.hover_amount, r.hovered ? 1.0f : 0.0f);
        approach(ctx, st.focus_amount, focused ? 1.0f : 0.0f);
    }

    // ---- nodes ----
    const auto& pal = ctx.theme.palette;
    // An empty error string still brings the column but does not count as an error: the border
    // keeps its usual colour and a hint can show.
    bool has_error = present(o.error);
    bool column_wanted = !bare && (o.label || o.hint || o.error);
    // A negative area_height lets the area fill the height its parent offers, 0 gives the default
    // and a positive value is used as it is.
    bool growing = multiline && o.area_height < 0;
    float height = multiline ? (o.area_height > 0 ? o.area_height : kAreaDefaultHeight) : field_height(ctx, o, density);

    std::int32_t column_node = -1;
    if (column_wanted) {
        // A hint or an error without a label still gets the column.
        column_node = field_label(ctx, o.label ? *o.label : std::string_view(), 0, 0).value_or(-1);
        Node& c = ctx.nodes[column_node];
        c.width = width_of(o);
        if (growing) c.height = fill(1);
    }

    std::int32_t frame = new_node(ctx, id);
    {
        Node& f = ctx.nodes[frame];
        f.direction = Direction::Row;
        f.align = multiline ? Align::Start : Align::Center;
        f.gap = 8;
        f.min_w = kFieldMinWidth;
        f.width = column_wanted ? fill(1) : width_of(o);
        if (growing) {
            f.height = fill(1);
            f.min_h = kAreaMinHeight;
        } else {
            f.height = fixed(height);
        }
        f.flags |= kClick;
    }
    const std::array<std::optional<float>, 4> side_options{o.padding_top, o.padding_right, o.padding_bottom,
                                                           o.padding_left};
    auto pad = [&](float base, int side) { return widget_padding(ctx, base, kSlotField, side, side_options, o.density); };
    if (!bare) {
        TextEditState& st = state<TextEditState>(ctx, id);
        // The edge at rest reaches 3:1 against the page, so the field is seen.
        Colour base = mix(pal[kBorderStrong], pal[kTextMuted], 0.7f * st.hover_amount);
        Colour focus = ctx.accent_preset != 0 ? pal[kAccent] : mix(pal[kTextDim], pal[kBorderStrong], 0.4f);
        Node& f = ctx.nodes[frame];
        for (float& radius : f.radii) radius = std::min(ctx.theme.sizes[kRadiusSm], height / 2);
        float side = multiline ? 16.0f : 0.0f, across = multiline ? 16.0f : 12.0f;
        f.padding[kTop] = pad(side, kTop);
        f.padding[kBottom] = pad(side, kBottom);
        f.padding[kRight] = pad(across, kRight);
        f.padding[kLeft] = pad(icon ? 10.0f : across, kLeft);
        f.background = disabled ? pal[kSunken] : pal[kSurface];
        f.border_width = 1;
        f.border_colour = has_error ? pal[kDanger] : mix(base, focus, st.focus_amount);
        if (disabled) f.flags |= kDisabledLook;
    }
    enter(ctx, frame);

    if (o.prefix) {
        std::int32_t t = add_text(ctx, *o.prefix, kFontRegular, s, pal[kTextMuted], false, 1.3f);
        ctx.nodes[t].align_self = Align::Center;
        ctx.nodes[frame].gap = 4;
    }
    if (icon) {
        std::int32_t holder = new_node(ctx, 0);
        // Centres the 16-unit icon on the first row instead of the whole area: a row height of 21
        // gives 2.5.
        if (multiline) ctx.nodes[holder].padding[kTop] = (H - 16) / 2;
        enter(ctx, holder);
        std::int32_t t = add_text(ctx, *icon, kFontIcons, 16, pal[kTextMuted], false, 1.0f);
        ctx.nodes[t].align_self = Align::Center;
        end_container(ctx);
    }

    std::int32_t text_area_node = new_node(ctx, id ^ kTextAreaKey);
    {
        Node& t = ctx.nodes[text_area_node];
        t.width = fill(1);
        t.height = multiline ? fill(1) : fixed(H);
        t.align_self = multiline ? Align::Stretch : Align::Center;
    }

    if (o.suffix) {
        std::int32_t t = add_text(ctx, *o.suffix, kFontRegular, s, pal[kTextMuted], false, 1.3f);
        ctx.nodes[t].align_self = Align::Center;
    }
    if (o.clearable && !disabled && !o.read_only && !buffer.empty()) {
        push_id(ctx, id);
        ButtonOptions b;
        b.variant = kButtonGhost;
        b.text_colour = pal[kTextMuted];
        bool clear = icon_button(ctx, kIconClose, b);
        pop_id(ctx);
        ctx.nodes[ctx.last_node].width = fixed(22);
        ctx.nodes[ctx.last_node].height = fixed(22);
        if (!bare) ctx.nodes[frame].padding[kRight] = pad(8, kRight);
        if (clear) {
            TextEditState& st = state<TextEditState>(ctx, id);
            // The old text goes on the undo stack before the buffer is emptied, or nothing would
            // be left to restore. If the field had no focus, the click gives it one, and
            // kFieldFocusGained follows in the next frame, where had_focus is still false.
            push_undo(st, ctx.time, buffer, kEditReplacing);
            st.last_edit_time = 0;
            buffer.clear();
            st.cursor = st.anchor = 0;
            st.scroll_x = 0;
            ctx.focused_id = id;
            focused = true;
            response |= kFieldChanged;
        }
    }
    if (o.password) {
        bool revealed = state<TextEditState>(ctx, id).revealed;
        push_id(ctx, id);
        ButtonOptions b;
        b.variant = kButtonGhost;
        b.text_colour = pal[kTextMuted];
        b.tooltip = revealed ? "Hide password" : "Show password";
        bool eye = icon_button(ctx, revealed ? kIconEyeOff : kIconEye, b);
        pop_id(ctx);
        ctx.nodes[ctx.last_node].width = fixed(26);
        ctx.nodes[ctx.last_node].height = fixed(26);
        // With a clear button present as well, this line runs last, so the right padding starts
        // from 6 and not 8.
        if (!bare) ctx.nodes[frame].padding[kRight] = pad(6, kRight);
        if (eye) state<TextEditState>(ctx, id).revealed = !revealed;
    }
    end_container(ctx);

    if (!bare && state<TextEditState>(ctx, id).focus_amount > 0.01f) {
        Colour accent = pal[kAccent];
        // An opaque accent gives an alpha of 20. The closure captures only this colour and reads
        // position and radii from the node at paint time, when the layout is done.
        Colour ring = with_alpha(accent, std::uint8_t(std::clamp(0.08f * float(alpha_of(accent)) + 0.5f, 0.0f, 255.0f)));
        ctx.nodes[frame].flags |= kPaintAfter;
        set_paint(ctx, frame, [ring](Ctx& c, std::int32_t node) {
            const Node& f = c.nodes[std::size_t(node)];
            float k = kFocusRingOutset;
            Radii radii{f.radii[0] + k, f.radii[1] + k, f.radii[2] + k, f.radii[3] + k};
            bordered_rect(c, {f.x - k, f.y - k, f.w + 2 * k, f.h + 2 * k}, radii, 0, ring, k);
        });
    }
    // Reached by Tab: the buttons' ring too, not after a click.
    if (!bare && focused && ctx.focus_visible && !disabled) focus_ring(ctx, frame, 1.0f);

    if (column_wanted) {
        std::optional<std::string_view> below = has_error ? o.error : present(o.hint) ? o.hint : std::nullopt;
        if (below)
            add_text(ctx, *below, kFontRegular, ctx.theme.sizes[kTextSm] * ctx.theme.text_scale,
                     has_error ? pal[kDanger] : pal[kTextDim], true, 1.4f);
        end_container(ctx);
    }

    // ---- the paint record ----
    const TextEditState& st = state<TextEditState>(ctx, id);
    auto paint = std::make_shared<EditPaint>();
    // Text and placeholder are copied because painting happens after this call, when the caller's
    // strings may have changed or gone.
    paint->text = buffer;
    paint->placeholder = o.placeholder ? std::optional<std::string>(std::string(*o.placeholder)) : std::nullopt;
    paint->cursor = st.cursor;
    paint->anchor = st.anchor;
    paint->since_reset = ctx.time - ctx.caret_reset_time;
    paint->scroll_x = st.scroll_x;
    paint->scroll_y = st.scroll_y;
    paint->font = kFontRegular;
    paint->size = s;
    paint->text_colour = pal[kText];
    paint->placeholder_colour = pal[kTextMuted];
    paint->caret_colour = caret_colour(ctx);
    paint->selection_colour = selection_colour(ctx);
    paint->row_height = H;
    paint->focused = focused && !disabled;
    paint->masked = masked;
    paint->multiline = multiline;
    if (multiline) {
        // Rows are byte ranges into the buffer, so those from earlier in the frame serve only
        // while the text is unchanged; after an edit or a clear they are made anew.
        paint->rows = !rows.empty() && (response & kFieldChanged) == 0
                          ? std::move(rows)
                          : wrap_rows(ctx, kFontRegular, s, buffer, area.width > 0 ? area.width : 200);
    }
    if (paint->focused) {
        ctx.caret_shown = true;
        if (auto delay = caret_repaint_delay(paint->since_reset)) lower_repaint_delay(ctx, *delay);
        if (ctx.clipboard_hook) {
            float x = multiline ? area.x : area.x + measure_prefix(ctx, kFontRegular, s, masked, buffer, st.cursor) - st.scroll_x;
            ctx.clipboard_hook->set_text_caret(x, area.y, 1, area.height);
        }
    }
    set_paint(ctx, text_area_node, edit_paint_closure(std::move(paint)));
    ctx.last_interactive_id = id;
    // Code that adjusts the last widget has to reach its outermost node, which is the column when
    // there is one.
    ctx.last_node = column_node >= 0 ? column_node : frame;
    return response;
}

std::uint32_t string_field(Ctx& ctx, std::uint32_t id, std::string& text, const TextFieldOptions& options,
                           bool multiline, std::optional<std::string_view> icon) {
    // 0 means no limit. The comparison is done unsigned, so a huge max_length is capped before it
    // becomes a signed number.
    std::int64_t capacity = options.max_length == 0 ? kUnlimitedCapacity
                                                    : std::int64_t(std::min<std::uint64_t>(options.max_length, kUnlimitedCapacity));
    std::uint32_t response = text_field(ctx, id, text, capacity, options, multiline, false, icon);
    // Runs in every frame, also when nothing was typed, so text set by the caller is repaired too.
    text = repaired_utf8(text);
    return response;
}

std::uint32_t text_input(Ctx& ctx, std::string_view label, std::string& text, const TextFieldOptions& options) {
    return string_field(ctx, id_from_label(ctx, label), text, options, false, std::nullopt);
}

std::uint32_t text_area(Ctx& ctx, std::string_view label, std::string& text, const TextFieldOptions& options) {
    return string_field(ctx, id_from_label(ctx, label), text, options, true, std::nullopt);
}

bool toggle(Ctx& ctx, std::string_view label, bool& value, const ToggleOptions& options) {
    // The salt keeps the switch's id apart from the plain id of its label.
    std::uint32_t id = id_from_label(ctx, label) ^ kSwitchSalt;
    ToggleResult r = toggle_control(ctx, id, kToggleSwitch, value, label, options);
    if (!r.response.clicked || r.disabled) return false;
    value = !value;
    return true;
}

bool choice(Ctx& ctx, std::string_view label, std::span<const std::string_view> items, std::int32_t& selected,
            const OptionStripArgs& options) {
    return option_strip(ctx, label, items, selected, options);
}

std::uint32_t search_input(Ctx& ctx, std::string_view label, std::string& text, TextFieldOptions options) {
    // options is a copy, so the caller's settings stay as they were. The search icon is only a
    // default: options.icon replaces it in text_field.
    options.clearable = true;
    if (!options.placeholder) options.placeholder = "Search";
    return string_field(ctx, id_from_label(ctx, label), text, options, false, kIconSearch);
}

} // namespace quorl
