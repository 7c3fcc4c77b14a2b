// Text up to the glyphs: the fonts of a context with their fallbacks, the
// glyph stepper (kerning, letter spacing, tabular digits), measuring and line
// breaking.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/fonts_builtin.h"
#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

constexpr float kLineHeightFactor = 1.45f;

constexpr std::size_t kMinFontBytes = 12;
constexpr float kBorrowedIconScale = 1.15f;
// Added to the wrap width so that a line measured at exactly that width is not broken by rounding
// in the summed advances.
constexpr float kWrapSlack = 0.01f;
constexpr std::uint32_t kPrivateUseFirst = 0xE000, kPrivateUseLast = 0xF8FF;
// The orphan check skips longer texts, as each of its trials wraps the whole text again.
constexpr int kMaxPrettyLines = 96;
constexpr float kBalanceMinSize = 20;
constexpr int kBalanceMaxLines = 4;
// The search starts with an interval of half the width, so nine halvings leave 1/1024 of it: half
// a unit for a width of 512.
constexpr int kBalanceSteps = 9;
// With 3% per step the trial widths run from 97% down to 70% of the full width.
constexpr int kOrphanSteps = 10;

// Glyph 0 stands for "not in this font" throughout. ASCII comes from the table add_font fills, the
// rest from the font's own character map.
std::uint32_t glyph_in(const FontRecord& f, std::uint32_t ch) {
    return ch < 128 ? f.ascii_glyph[ch] : glyph_index(f.font, ch);
}

bool is_digit(std::uint32_t ch) { return ch >= '0' && ch <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Fills the 95 by 95 table for characters 32 to 126, in em units so that one table serves every
// size. The index is (a - 32) * 95 + (b - 32): "AV" is 33 * 95 + 54 = 3189. It is built on first
// use, and a pair with a missing glyph stays 0.
void build_ascii_kerning(FontRecord& f) {
    f.ascii_kerning = std::make_unique<std::array<float, kAsciiKerningPairs>>();
    for (int a = 0; a < 95; ++a) {
        for (int b = 0; b < 95; ++b) {
            std::uint32_t ga = f.ascii_glyph[32 + a], gb = f.ascii_glyph[32 + b];
            float k = 0;
            if (ga && gb) k = float(kern_advance(f.font, ga, gb)) / f.units_per_em;
            (*f.ascii_kerning)[a * 95 + b] = k;
        }
    }
}

} // namespace

// Letter spacing for font size s, in the same unit as s. It loosens small text and tightens large
// text: about +0.19 at size 8, zero near 12.1, about -0.18 at 16.
float tracking(float s) { return s * (0.185f * std::exp(-0.1745f * s) - 0.0223f); }

// Takes over the font bytes and returns a direct handle, or -1 when they are too short or do not
// parse. All metrics are stored per em, so users multiply them by the font size.
std::int32_t add_font(Ctx& ctx, std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kMinFontBytes) return -1;
    std::optional<FontInfo> parsed = parse_font(std::move(bytes));
    if (!parsed) return -1;
    FontRecord f;
    f.font = std::move(*parsed);
    float upem = float(units_per_em(f.font));
    // A font that reports zero units would otherwise make the divisions below divide by zero.
    f.units_per_em = upem > 0 ? upem : 1000;
    float asc, desc;
    if (std::optional<TypoMetrics> typo = typo_metrics(f.font)) {
        asc = float(typo->ascender);
        desc = float(typo->descender);
    } else {
        asc = float(hhea_ascender(f.font));
        desc = float(hhea_descender(f.font));
    }
    f.ascent = asc / f.units_per_em;
    f.descent = desc / f.units_per_em;
    // An estimate that stands when the font has no H or no box for it; otherwise the top of the H
    // replaces it.
    f.cap_height = f.ascent * 0.72f;
    if (std::uint32_t h = glyph_index(f.font, 'H')) {
        if (std::optional<GlyphBox> box = glyph_box(f.font, h)) f.cap_height = float(box->y1) / f.units_per_em;
    }
    // These tables let glyph_in and ascii_prefix skip the font lookups. A missing character gets
    // advance 0.
    for (std::uint32_t c = 0; c < 128; ++c) {
        f.ascii_glyph[c] = glyph_index(f.font, c);
        f.ascii_advance[c] = f.ascii_glyph[c] ? float(advance_width(f.font, f.ascii_glyph[c])) / f.units_per_em : 0;
    }
    // The widest digit sets the column width for tabular digits, so no digit has to be squeezed.
    for (char d = '0'; d <= '9'; ++d) f.digit_advance = std::max(f.digit_advance, f.ascii_advance[std::size_t(d)]);
    ctx.fonts.push_back(std::move(f));
    return kFirstDirectFont + std::int32_t(ctx.fonts.size() - 1);
}

// Turns a handle into an index into ctx.fonts. Role handles go through font_roles, direct handles
// lose their offset, and anything unknown or empty becomes font 0. With three fonts,
// kFirstDirectFont + 2 gives 2 and kFirstDirectFont + 3 gives 0. The result is -1 only when no
// font is loaded, which callers must test before indexing.
std::int32_t resolve_font(const Ctx& ctx, std::int32_t handle) {
    auto count = std::int32_t(ctx.fonts.size());
    if (count == 0) return -1;
    if (handle >= 0 && handle < kFontRoles) {
        std::int32_t slot = ctx.font_roles[handle];
        return slot >= 0 && slot < count ? slot : 0;
    }
    if (handle >= kFirstDirectFont && handle - kFirstDirectFont < count) return handle - kFirstDirectFont;
    return 0;
}

void set_font_role(Ctx& ctx, std::uint32_t role, std::int32_t handle) {
    if (role >= std::uint32_t(kFontRoles)) return;
    std::int32_t f = resolve_font(ctx, handle);
    if (f < 0) return;
    // Roles hold indices, not handles; resolve_font reads them back that way.
    ctx.font_roles[role] = f;
    // This also clears the flag when the font gets a text role. The flag switches off kerning and
    // letter spacing and keeps the font out of the last search in glyph_for_char.
    ctx.fonts[f].is_icon = role == kFontIcons;
}

void load_builtin_fonts(Ctx& ctx) {
    namespace b = builtin_fonts;
    // Indexed by role number, so the order here must match the order of the font roles.
    const std::span<const std::uint8_t> files[kFontRoles] = {
        b::inter_regular_ttf(), b::inter_medium_ttf(), b::geist_medium_otf(), b::geistmono_regular_ttf(),
        b::lucide_ttf(),
    };
    for (int role = 0; role < kFontRoles; ++role) {
        std::int32_t handle = add_font(ctx, std::vector<std::uint8_t>(files[role].begin(), files[role].end()));
        // A file that fails to load leaves its role at -1, which resolve_font later reads as font
        // 0.
        ctx.font_roles[role] = handle >= 0 ? handle - kFirstDirectFont : -1;
    }
    if (ctx.font_roles[kFontIcons] >= 0) ctx.fonts[ctx.font_roles[kFontIcons]].is_icon = true;
    // A role slot that is empty stands for font 0 here.
    auto slot_or_first = [&](int role) { return ctx.font_roles[role] >= 0 ? ctx.font_roles[role] : 0; };
    // slot_or_first answers 0 even with no fonts, so add_fallback must not run on an empty list.
    if (ctx.fonts.empty()) return;
    auto add_fallback = [&](int role, int to_role) {
        FontRecord& f = ctx.fonts[slot_or_first(role)];
        if (f.fallbacks.size() < std::size_t(kMaxFallbacks)) f.fallbacks.push_back(slot_or_first(to_role));
    };
    add_fallback(kFontDisplay, kFontMedium);
    add_fallback(kFontMono, kFontRegular);
}

// Finds the font that can show a character. The order is: the font itself, its fallbacks, the icon
// font for private-use characters, then the other non-icon fonts in load order. Fallbacks of
// fallbacks are not followed. If nothing has it, the answer is glyph 0 of the requested font; a
// bad font index gives font -1.
GlyphChoice glyph_for_char(Ctx& ctx, std::int32_t f, std::uint32_t ch) {
    auto count = std::int32_t(ctx.fonts.size());
    if (f < 0 || f >= count) return {-1, 0};
    const FontRecord& font = ctx.fonts[f];
    std::uint32_t g = glyph_in(font, ch);
    // A space is accepted even without a glyph, so it keeps the requested font instead of
    // borrowing one and breaking the run.
    if (g != 0 || ch == ' ') return {f, g};
    for (std::int32_t fb : font.fallbacks) {
        if (fb < 0 || fb >= count) continue;
        if (std::uint32_t gg = glyph_in(ctx.fonts[fb], ch)) return {fb, gg};
    }
    std::int32_t icons = ctx.font_roles[kFontIcons];
    if (ch >= kPrivateUseFirst && ch <= kPrivateUseLast && icons >= 0 && icons < count && icons != f) {
        if (std::uint32_t gg = glyph_in(ctx.fonts[icons], ch)) return {icons, gg};
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // Icon fonts are skipped so that ordinary characters do not turn into symbols.
        if (i == f || ctx.fonts[i].is_icon) continue;
        if (std::uint32_t gg = glyph_in(ctx.fonts[i], ch)) return {i, gg};
    }
    return {f, 0};
}

// The index must be valid. The table lives on the heap, apart from the record, so the pointer
// survives growth of ctx.fonts.
const float* ascii_kerning(Ctx& ctx, std::int32_t f) {
    FontRecord& font = ctx.fonts[f];
    if (!font.ascii_kerning) build_ascii_kerning(font);
    return font.ascii_kerning->data();
}

// Kerning in em units between two neighbours in font f. Printable ASCII pairs use the table,
// indexed by character; other pairs ask the font by glyph, which is why both are passed.
float kern_pair(Ctx& ctx, std::int32_t f, std::uint32_t ch1, std::uint32_t ch2, std::uint32_t g1, std::uint32_t g2) {
    FontRecord& font = ctx.fonts[f];
    if (font.is_icon) return 0;
    if (ch1 >= 32 && ch1 <= 126 && ch2 >= 32 && ch2 <= 126) {
        if (!font.ascii_kerning) build_ascii_kerning(font);
        return (*font.ascii_kerning)[(ch1 - 32) * 95 + (ch2 - 32)];
    }
    return float(kern_advance(font.font, g1, g2)) / font.units_per_em;
}

// Decodes one character and reports at least one byte, so callers that add the length always move
// on. A broken or cut-off sequence yields U+FFFD for its first byte alone, and decoding resumes at
// the next byte. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
DecodedUtf8 decode_utf8_char(const char* bytes, std::size_t length) {
    if (length == 0) return {1, 0};
    auto b0 = std::uint8_t(bytes[0]);
    if (b0 < 0x80) return {1, b0};
    auto continuation = [&](std::size_t i) { return i < length && (std::uint8_t(bytes[i]) & 0xC0) == 0x80; };
    auto low6 = [&](std::size_t i) { return std::uint32_t(std::uint8_t(bytes[i]) & 0x3F); };
    if ((b0 & 0xE0) == 0xC0 && continuation(1)) return {2, (std::uint32_t(b0 & 0x1F) << 6) | low6(1)};
    if ((b0 & 0xF0) == 0xE0 && continuation(1) && continuation(2))
        return {3, (std::uint32_t(b0 & 0x0F) << 12) | (low6(1) << 6) | low6(2)};
    if ((b0 & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3))
        return {4, (std::uint32_t(b0 & 0x07) << 18) | (low6(1) << 12) | (low6(2) << 6) | low6(3)};
    return {1, 0xFFFD};
}

// Sets up a stepper over `text`. It holds a pointer to the context and a view of the text, so both
// must outlive it. The font is resolved here once; without fonts it is -1 and next() returns false
// at once.
GlyphSteps glyph_steps(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular) {
    GlyphSteps s;
    s.ctx = &ctx;
    s.text = text;
    s.font = resolve_font(ctx, font);
    s.size = size;
    s.letter_spacing = tracking(size);
    s.tabular = tabular;
    return s;
}

// Moves to the next character, fills `step` and advances the pen. The step keeps the pen from
// before its own advance, so pen_x is where the glyph starts and pen_x + advance where it ends.
bool GlyphSteps::next() {
    if (font < 0 || position >= text.size()) return false;
    DecodedUtf8 d = decode_utf8_char(text.data() + position, text.size() - position);
    std::uint32_t start = position;
    position += d.length;
    GlyphChoice choice = glyph_for_char(*ctx, font, d.ch);
    if (choice.font < 0) return false;
    const FontRecord& f = ctx->fonts[choice.font];
    // An icon borrowed by text in another font is enlarged; text set in the icon font itself keeps
    // its size.
    float glyph_size = choice.font != font && f.is_icon ? size * kBorrowedIconScale : size;

    // Kerning needs two real glyphs of one font. Tabular mode skips pairs that touch a digit, as
    // kerning would shift the columns. The kern goes into the pen before the step is recorded, so
    // it moves this glyph and leaves the earlier step's advance alone.
    if (choice.font == previous_font && choice.glyph != 0 && previous_glyph != 0 &&
        !(tabular && (is_digit(d.ch) || is_digit(previous_ch))))
        pen += kern_pair(*ctx, choice.font, previous_ch, d.ch, previous_glyph, choice.glyph) * glyph_size;

    float a = d.ch < 128 && choice.glyph == f.ascii_glyph[d.ch]
                  ? f.ascii_advance[d.ch]
                  : float(advance_width(f.font, choice.glyph)) / f.units_per_em;
    a *= glyph_size;
    float o = 0;
    // Centres the digit in the common width. At size 20, an advance of 0.4 and a digit_advance of
    // 0.6 give a = 8, t = 12 and an offset of 2.
    if (tabular && is_digit(d.ch) && f.digit_advance > 0) {
        float t = f.digit_advance * glyph_size;
        o = (t - a) / 2;
        a = t;
    }
    // Half the letter spacing goes before the glyph and half after, while the advance carries the
    // whole. Icons get none.
    if (!f.is_icon) {
        o += letter_spacing / 2;
        a += letter_spacing;
    }
    step = {d.ch, choice.glyph, choice.font, start, position, pen, glyph_size, a, o};
    pen += a;
    previous_ch = d.ch;
    previous_glyph = choice.glyph;
    previous_font = choice.font;
    return true;
}

namespace {

// The stepper's arithmetic for a text whose every character is printable
// ASCII with a glyph in the requested (non-icon) font, without its lookups:
// the longest start of the text whose glyphs end within `room`. False when
// the text needs the general path.
bool ascii_prefix(Ctx& ctx, std::int32_t f, float size, std::string_view text, bool tabular, float room,
                  TextPrefix& prefix) {
    FontRecord& font = ctx.fonts[f];
    if (font.is_icon) return false;
    for (char c : text) {
        auto ch = std::uint8_t(c);
        // Control characters fail here, so texts with line feeds or tabs take the general path. A
        // space may lack a glyph, as in glyph_for_char.
        if (ch < 32 || ch > 126 || (font.ascii_glyph[ch] == 0 && ch != ' ')) return false;
    }
    if (!font.ascii_kerning) build_ascii_kerning(font);
    const float* kerning = font.ascii_kerning->data();
    const float spacing = tracking(size);
    float pen = 0;
    std::uint32_t previous = 0, previous_glyph = 0;
    prefix = {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = std::uint8_t(text[i]);
        std::uint32_t g = font.ascii_glyph[ch];
        // The same kerning and digit rules as in GlyphSteps::next. Change both together, or a
        // text's width would depend on which path measured it.
        if (g != 0 && previous_glyph != 0 && !(tabular && (is_digit(ch) || is_digit(previous))))
            pen += kerning[(previous - 32) * 95 + (ch - 32)] * size;
        float a = font.ascii_advance[ch] * size;
        if (tabular && is_digit(ch) && font.digit_advance > 0) a = font.digit_advance * size;
        // The pen may already hold the kerning towards the rejected character, so the result is
        // taken from `prefix`, which was last set for an accepted one.
        if (pen + a + spacing > room) break;
        pen += a + spacing;
        prefix = {i + 1, pen};
        previous = ch;
        previous_glyph = g;
    }
    return true;
}

// With infinite room nothing is cut off, so the prefix is the whole text. Empty text succeeds with
// width 0.
bool ascii_text_width(Ctx& ctx, std::int32_t f, float size, std::string_view text, bool tabular, float& width) {
    TextPrefix whole;
    if (!ascii_prefix(ctx, f, size, text, tabular, std::numeric_limits<float>::infinity(), whole)) return false;
    width = whole.width;
    return true;
}

// text_width, saying whether the width came from the ASCII fast path (and so
// depends only on the font record `f`, the size and the text).
float measure_text(Ctx& ctx, std::int32_t font, std::int32_t f, float size, std::string_view text, bool tabular,
                   bool& from_ascii) {
    from_ascii = false;
    WidthMemoEntry* memo = nullptr;
    // Icon fonts measure through the general path, which is not remembered
    // (a font can become the icon font after its texts were measured).
    if (text.size() >= kWidthMemoMinLength && !ctx.fonts[f].is_icon) {
        FontRecord& record = ctx.fonts[f];
        if (!record.width_memo) record.width_memo = std::make_unique<WidthMemo>();
        // The hash picks a single slot, and a newer text simply replaces the old one. The full
        // comparison below keeps two texts that share a slot from getting each other's width.
        memo = &(*record.width_memo)[std::hash<std::string_view>{}(text) % kWidthMemoEntries];
        if (memo->size == size && memo->tabular == tabular && memo->text == text) {
            // Only fast-path widths are stored below, so a hit counts as one.
            from_ascii = true;
            return memo->width;
        }
    }
    float fast = 0;
    if (ascii_text_width(ctx, f, size, text, tabular, fast)) {
        from_ascii = true;
        if (memo) {
            memo->text.assign(text);
            memo->size = size;
            memo->tabular = tabular;
            memo->width = fast;
        }
        return fast;
    }
    GlyphSteps s = glyph_steps(ctx, font, size, text, tabular);
    float widest = 0;
    while (s.next()) {
        // A text with line feeds is as wide as its widest line; the last line is compared after
        // the loop.
        if (s.step.ch == '\n') {
            widest = std::max(widest, s.step.pen_x);
            s.new_line();
        }
    }
    return std::max(widest, s.pen);
}

} // namespace

// The longest start of the text that ends within `room`, cut between characters, with its width.
// It is empty when there is no font or the first character does not fit.
TextPrefix text_prefix_within(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular,
                              float room) {
    TextPrefix prefix;
    const std::int32_t f = resolve_font(ctx, font);
    // When ascii_prefix declines, it has not touched `prefix`, so the general path starts from an
    // empty one.
    if (f < 0 || ascii_prefix(ctx, f, size, text, tabular, room, prefix)) return prefix;
    GlyphSteps s = glyph_steps(ctx, font, size, text, tabular);
    while (s.next()) {
        if (s.step.pen_x + s.step.advance > room) break;
        prefix = {s.step.end, s.step.pen_x + s.step.advance};
    }
    return prefix;
}

float text_width(Ctx& ctx, std::int32_t font, float size, std::string_view text, bool tabular) {
    std::int32_t f = resolve_font(ctx, font);
    if (f < 0) return 0;
    bool from_ascii = false;
    return measure_text(ctx, font, f, size, text, tabular, from_ascii);
}

// Measures a node's text, reusing the width recorded under the same index in
// previous_measured_texts if font, size, digit mode and text all match. Comparing the text itself
// makes the reuse hold even if the index now belongs to another node.
float node_text_width(Ctx& ctx, std::int32_t index) {
    const Node& n = ctx.nodes[std::size_t(index)];
    const std::string_view text = std::string_view(ctx.text_arena).substr(n.text_start, n.text_length);
    const bool tabular = (n.flags & kTabular) != 0;
    const std::int32_t f = resolve_font(ctx, n.font);
    if (f < 0) return 0;
    const bool icon = ctx.fonts[f].is_icon;
    if (std::size_t(index) < ctx.previous_measured_texts.size() && !icon) {
        const MeasuredText& last = ctx.previous_measured_texts[std::size_t(index)];
        if (last.font == f && last.size == n.font_size && last.tabular == tabular && last.length == text.size() &&
            std::string_view(ctx.previous_text_arena).substr(last.start, last.length) == text) {
            if (ctx.measured_texts.size() < ctx.nodes.size()) ctx.measured_texts.resize(ctx.nodes.size());
            MeasuredText& now = ctx.measured_texts[std::size_t(index)];
            now = last;
            // The width carries over, but the text sits at its own offset in the present arena.
            now.start = n.text_start;
            return last.width;
        }
    }
    bool from_ascii = false;
    const float width = measure_text(ctx, n.font, f, n.font_size, text, tabular, from_ascii);
    // Widths from the general path are not recorded, as they can depend on fallback fonts and not
    // just on f.
    if (from_ascii && !icon) {
        if (ctx.measured_texts.size() < ctx.nodes.size()) ctx.measured_texts.resize(ctx.nodes.size());
        ctx.measured_texts[std::size_t(index)] = {n.text_start, n.text_length, f, n.font_size, tabular, width};
    }
    return width;
}

TextBlock text_block_size(Ctx& ctx, std::int32_t font, float size, std::string_view text) {
    TextBlock b;
    b.line_height = kLineHeightFactor * size;
    // A trailing line feed counts as one more line: "a\n" at size 20 is 58 high.
    b.height = float(std::count(text.begin(), text.end(), '\n') + 1) * b.line_height;
    std::int32_t f = resolve_font(ctx, font);
    if (f < 0) {
        b.ascent = size;
        return b;
    }
    b.width = text_width(ctx, font, size, text, false);
    b.ascent = size * ctx.fonts[f].ascent;
    b.descent = size * ctx.fonts[f].descent;
    return b;
}

float line_metric(const Ctx& ctx, std::int32_t font_handle, float size) {
    std::int32_t f = resolve_font(ctx, font_handle);
    if (f < 0) return size;
    const FontRecord& r = ctx.fonts[f];
    // Descent is negative below the baseline, so subtracting it adds: 0.95 and -0.25 at size 20
    // give 24. Icons take the bare size.
    return r.is_icon ? size : (r.ascent - r.descent) * size;
}

// Greedy line breaking. Appends to `lines` without clearing it and returns how many were added. h
// is the start of the current line, b the latest blank, bw the line's width up to that blank, and
// origin the pen position where the line begins, so a width is always a pen position minus origin.
std::uint32_t wrap_text(Ctx& ctx, std::int32_t font, float size, std::string_view text, float max_width,
                        std::vector<WrappedLine>& lines) {
    if (resolve_font(ctx, font) < 0) return 0;
    std::size_t before = lines.size();
    std::uint32_t h = 0;
    bool have_break = false;
    std::uint32_t b = 0;
    float bw = 0, origin = 0;
    float limit = max_width + kWrapSlack;
    GlyphSteps s = glyph_steps(ctx, font, size, text, false);
    while (s.next()) {
        const GlyphStep& st = s.step;
        float x = st.pen_x;
        if (st.ch == '\n') {
            lines.push_back({h, st.start, x - origin});
            h = st.end;
            have_break = false;
            origin = x + st.advance;
            // Stops kerning between the line feed and the first glyph of the next line.
            s.previous_glyph = 0;
        } else if (st.ch == ' ' || st.ch == '\t') {
            // A blank does not trigger a break itself, so it may hang over the limit; the next
            // visible character decides.
            have_break = true;
            b = st.start;
            bw = x - origin;
        } else if (x + st.advance - origin > limit && st.start > h) {
            if (have_break && b > h) {
                lines.push_back({h, b, bw});
                std::uint32_t p = b;
                while (p < text.size() && is_blank(text[p])) ++p;
                // The word begun after the blank moves to the new line. Its width so far sets
                // origin back, so the current glyph lands right behind it: with x = 130 and w =
                // 30, origin becomes 100.
                float w = text_width(ctx, font, size, text.substr(p, st.start - p), false);
                origin = x - w;
                h = p;
            } else {
                // No usable blank: the word is cut before the character that does not fit.
                lines.push_back({h, st.start, x - origin});
                h = st.start;
                origin = x;
            }
            have_break = false;
        }
    }
    auto e = std::uint32_t(text.size());
    while (e > h && is_blank(text[e - 1])) --e;
    // The last line is pushed even when empty, so empty text gives one line and a final line feed
    // gives an empty one. Its trailing blanks are left out.
    lines.push_back({h, e, text_width(ctx, font, size, text.substr(h, e - h), false)});
    return std::uint32_t(lines.size() - before);
}

// Wraps greedily, then looks for a narrower width with the same number of lines that looks better.
// Large short texts get lines of similar length; otherwise a lone last word gets company if
// possible. The line count does not grow over the greedy result.
std::vector<WrappedLine> wrap_text_pretty(Ctx& ctx, std::int32_t font, float size, std::string_view text,
                                          float max_width) {
    std::vector<WrappedLine> lines;
    wrap_text(ctx, font, size, text, max_width, lines);
    auto n = int(lines.size());
    auto line_text = [&](const WrappedLine& l) { return text.substr(l.start, l.end - l.start); };

    bool orphan = false;
    if (n >= 2 && n <= kMaxPrettyLines) {
        const WrappedLine& P = lines[n - 2];
        const WrappedLine& L = lines[n - 1];
        std::string_view between = text.substr(P.end, L.start - P.end);
        std::string_view last = line_text(L);
        std::string_view previous = line_text(P);
        // An orphan is a single word on the last line that got there by wrapping, not by a line
        // feed. The line above needs two spaces, so that it can give up a word and still keep two.
        orphan = between.find('\n') == std::string_view::npos && !last.empty() &&
                 last.find_first_of(" \t") == std::string_view::npos &&
                 std::count(previous.begin(), previous.end(), ' ') >= 2;
    }

    std::vector<WrappedLine> trial;
    // Leaves its lines in `trial`; the returns below hand out the lines of the latest call.
    auto count_at = [&](float width) {
        trial.clear();
        return int(wrap_text(ctx, font, size, text, width, trial));
    };

    if (size >= kBalanceMinSize && n >= 2 && n <= kBalanceMaxLines && text.find('\n') == std::string_view::npos) {
        // Bisects for the narrowest width that still gives n lines. hi starts at a width that gave
        // n lines and moves only to others that did.
        float lo = max_width / 2, hi = max_width;
        for (int i = 0; i < kBalanceSteps; ++i) {
            float mid = (lo + hi) / 2;
            if (count_at(mid) == n)
                hi = mid;
            else
                lo = mid;
        }
        // The last probe may have been a failed one, so this call refills `trial` at the chosen
        // width, with a little room added. If hi never moved, there is nothing to gain.
        if (hi < max_width && count_at(hi + 0.5f) == n) return trial;
    }

    if (orphan) {
        for (int i = 1; i <= kOrphanSteps; ++i) {
            int c = count_at((1.0f - 0.03f * float(i)) * max_width);
            // A further line would cost more than the orphan, and narrower widths would not bring
            // the count back.
            if (c != n) break;
            std::string_view last = line_text(trial.back());
            if (last.find_first_of(" \t") != std::string_view::npos) return trial;
        }
    }
    return lines;
}

} // namespace quorl
