// Text layout with the built-in fonts: stepping, measuring, wrapping, and
// the glyph atlas that text drawing fills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/internal.h"
#include "ui/quorl.h"

namespace quorl {
namespace {

std::vector<WrappedLine> wrap(Ctx& ctx, std::string_view text, float width, float size = 13) {
    std::vector<WrappedLine> lines;
    wrap_text(ctx, kFontRegular, size, text, width, lines);
    return lines;
}

float width_of(Ctx& ctx, std::string_view t, float size = 13) { return text_width(ctx, kFontRegular, size, t, false); }

TEST(Fonts, builtin_fonts_fill_the_roles) {
    Ctx ctx;
    ASSERT_EQ(ctx.fonts.size(), 5u);
    for (int role = 0; role < kFontRoles; ++role) EXPECT_EQ(ctx.font_roles[role], role);
    EXPECT_TRUE(ctx.fonts[kFontIcons].is_icon);
    EXPECT_TRUE(ctx.fonts[kFontDisplay].font.is_cff());
    EXPECT_EQ(ctx.fonts[kFontDisplay].fallbacks, std::vector<std::int32_t>{kFontMedium});
    EXPECT_EQ(ctx.fonts[kFontMono].fallbacks, std::vector<std::int32_t>{kFontRegular});
    EXPECT_GT(ctx.fonts[kFontRegular].ascent, 0.5f);
    EXPECT_LT(ctx.fonts[kFontRegular].descent, 0);
    EXPECT_GT(ctx.fonts[kFontRegular].cap_height, 0.5f);

    // A broken font is refused; handles past the list fall back to font 0.
    EXPECT_EQ(add_font(ctx, std::vector<std::uint8_t>(11, 0)), -1);
    EXPECT_EQ(add_font(ctx, std::vector<std::uint8_t>(64, 0)), -1);
    EXPECT_EQ(resolve_font(ctx, 7), 0);
    EXPECT_EQ(resolve_font(ctx, 16 + 4), 4);
    EXPECT_EQ(resolve_font(ctx, 16 + 5), 0);
    set_font_role(ctx, kFontRegular, 16 + kFontIcons);
    EXPECT_FALSE(ctx.fonts[kFontIcons].is_icon);
}

TEST(Text, tracking_by_size) {
    EXPECT_NEAR(tracking(10), 0.10f, 0.005f);
    EXPECT_NEAR(tracking(12.1f), 0.0f, 0.005f);
    EXPECT_NEAR(tracking(20), -0.33f, 0.01f);
}

TEST(Text, decode_is_lenient) {
    struct Case {
        std::string bytes;
        std::uint32_t length, ch;
    };
    const Case cases[] = {
        {"", 1, 0},
        {"A", 1, 'A'},
        {"\xC3\x28", 1, 0xFFFD},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x80\xA6", 3, 0x2026},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xE2\x80", 1, 0xFFFD}, // cut off
        {"\xC0\x80", 2, 0},      // overlong decodes as it stands
    };
    for (const Case& c : cases) {
        DecodedUtf8 d = decode_utf8_char(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.length, c.length) << c.bytes;
        EXPECT_EQ(d.ch, c.ch) << c.bytes;
    }
}

TEST(Text, stepper_glyph_sources) {
    Ctx ctx;
    // A space stays in the requested font; an icon missing from it comes from
    // the icon font, enlarged, and keeps its size in the icon font itself.
    GlyphSteps s = glyph_steps(ctx, kFontMono, 13, " \xEE\x86\xB2", false);
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.step.font, kFontMono);
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.step.font, kFontIcons);
    EXPECT_NE(s.step.glyph, 0u);
    EXPECT_FLOAT_EQ(s.step.size, 13 * 1.15f);
    GlyphSteps own = glyph_steps(ctx, kFontIcons, 13, "\xEE\x86\xB2", false);
    ASSERT_TRUE(own.next());
    EXPECT_FLOAT_EQ(own.step.size, 13);

    // A tab has no glyph: it advances by the letter spacing only.
    GlyphSteps tab = glyph_steps(ctx, kFontRegular, 10, "\t", false);
    ASSERT_TRUE(tab.next());
    EXPECT_FLOAT_EQ(tab.step.advance, tracking(10));
}

TEST(Text, widths_measured_again_match_a_first_measure) {
    // One context measures many texts, so remembered widths are displaced and
    // looked up under every size and digit setting; each answer must be what
    // a context that never measured that text gives.
    Ctx busy, fresh;
    auto label = [](int i) { return "Row " + std::to_string(i) + " of the 1234 list"; };
    for (int i = 0; i < 20000; ++i) text_width(busy, kFontRegular, 13, label(i), false);
    struct Case {
        float size;
        bool tabular;
    };
    const Case cases[] = {{13, false}, {13, true}, {14, false}, {11.5f, true}};
    for (int i = 0; i < 20000; i += 997) {
        for (const Case& c : cases) {
            const float first = text_width(fresh, kFontRegular, c.size, label(i), c.tabular);
            EXPECT_EQ(text_width(busy, kFontRegular, c.size, label(i), c.tabular), first) << label(i) << " " << c.size;
            EXPECT_EQ(text_width(busy, kFontRegular, c.size, label(i), c.tabular), first) << label(i) << " " << c.size;
        }
    }
    EXPECT_NE(width_of(busy, label(1111)), width_of(busy, label(1112) + "0"));
}

TEST(Text, a_text_node_is_measured_anew_when_its_text_size_or_font_changes) {
    // Frames that build the same nodes take the last frame's widths; every
    // change to the node at that index must give what a fresh context gives.
    struct Frame {
        std::string text;
        std::int32_t font;
        float size;
    };
    const Frame frames[] = {
        {"Row 1 of the task list", kFontRegular, 13}, {"Row 1 of the task list", kFontRegular, 13},
        {"Row 2 of the task list", kFontRegular, 13}, {"Row 2 of the task list", kFontRegular, 14},
        {"Row 2 of the task list", kFontMedium, 14},  {"Row 2 of the task lis\xC3\xA9", kFontMedium, 14},
        {"Row 2 of the task list", kFontMedium, 14},
    };
    Ctx ctx;
    for (const Frame& f : frames) {
        begin_frame(ctx, 0.016f);
        const std::int32_t node = text(ctx, f.text, f.font, f.size, theme_marker(kText), false);
        end_frame(ctx);
        Ctx fresh;
        EXPECT_EQ(ctx.nodes[std::size_t(node)].pref_w, std::ceil(4 * text_width(fresh, f.font, f.size, f.text, false)) / 4)
            << f.text << " " << f.size;
    }
}

TEST(Text, tabular_digits_share_one_width) {
    Ctx ctx;
    EXPECT_FLOAT_EQ(text_width(ctx, kFontRegular, 13, "11", true), text_width(ctx, kFontRegular, 13, "88", true));
    EXPECT_NE(width_of(ctx, "11"), width_of(ctx, "88"));
    EXPECT_FLOAT_EQ(width_of(ctx, "ab\nabcd\nx"), width_of(ctx, "abcd"));
}

TEST(Text, wrap_cases) {
    Ctx ctx;
    auto lines = wrap(ctx, "", 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(lines[0].end, 0u);
    EXPECT_EQ(lines[0].width, 0);

    lines = wrap(ctx, "a\n", 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end, 1u);
    EXPECT_FLOAT_EQ(lines[0].width, width_of(ctx, "a"));
    EXPECT_EQ(lines[1].start, 2u);
    EXPECT_EQ(lines[1].end, 2u);

    lines = wrap(ctx, "   ", 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].end, 0u);

    // A word wider than the width breaks between characters.
    float w = width_of(ctx, "abcdefgh");
    lines = wrap(ctx, "abcdefghabcdefgh", w);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end, 8u);
    EXPECT_EQ(lines[1].start, 8u);
    // A line exactly the width plus 0.01 is not broken.
    EXPECT_EQ(wrap(ctx, "abcdefgh", w - 0.005f).size(), 1u);
    // A single character wider than the width stays alone on its line.
    lines = wrap(ctx, "WW", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end, 1u);

    // Two spaces before an overflowing word: the line ends at the second
    // space and its width includes the first.
    float room = width_of(ctx, "one  two") + 1;
    lines = wrap(ctx, "one  two three", room);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end, 8u);
    EXPECT_EQ(lines[1].start, 9u);
    lines = wrap(ctx, "one  twoth", width_of(ctx, "one  tw"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].end, 4u);
    EXPECT_FLOAT_EQ(lines[0].width, width_of(ctx, "one "));
    EXPECT_EQ(lines[1].start, 5u);
}

TEST(Text, pretty_wrap_balances_headings_and_avoids_orphans) {
    Ctx ctx;
    std::string heading = "Balanced headings read better";
    float full = text_width(ctx, kFontRegular, 24, heading, false);
    float width = full * 0.85f;
    std::vector<WrappedLine> plain;
    wrap_text(ctx, kFontRegular, 24, heading, width, plain);
    ASSERT_EQ(plain.size(), 2u);
    std::vector<WrappedLine> pretty = wrap_text_pretty(ctx, kFontRegular, 24, heading, width);
    ASSERT_EQ(pretty.size(), 2u);
    // Balanced: the first line is shorter than the greedy one.
    EXPECT_LT(pretty[0].end, plain[0].end);

    std::string paragraph = "this is a paragraph of words that ends with one lonely word";
    float w13 = text_width(ctx, kFontRegular, 13, "this is a paragraph of words that ends with one lonely", false) + 2;
    std::vector<WrappedLine> greedy;
    wrap_text(ctx, kFontRegular, 13, paragraph, w13, greedy);
    ASSERT_EQ(greedy.size(), 2u);
    std::vector<WrappedLine> fixed_lines = wrap_text_pretty(ctx, kFontRegular, 13, paragraph, w13);
    ASSERT_EQ(fixed_lines.size(), 2u);
    std::string_view last(paragraph.data() + fixed_lines[1].start, fixed_lines[1].end - fixed_lines[1].start);
    EXPECT_NE(last.find(' '), std::string_view::npos);
}

TEST(Glyphs, cache_keys_on_size_and_subpixel) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    draw_text(ctx, kFontRegular, 12, 10, 10, hex(0x000000), "A", false);
    ASSERT_EQ(ctx.atlas.entries.size(), 1u);
    EXPECT_EQ(ctx.atlas.entries[0].ax, 1u);
    EXPECT_EQ(ctx.atlas.entries[0].ay, 1u);
    EXPECT_EQ(ctx.atlas.entries[0].size_q, 48u);
    draw_text(ctx, kFontRegular, 12, 10, 40, hex(0x000000), "A", false);
    draw_text(ctx, kFontRegular, 12.1f, 10, 40, hex(0x000000), "A", false);
    EXPECT_EQ(ctx.atlas.entries.size(), 1u);
    draw_text(ctx, kFontRegular, 12.2f, 10, 40, hex(0x000000), "A", false);
    EXPECT_EQ(ctx.atlas.entries.size(), 2u);
    EXPECT_EQ(ctx.atlas.entries[1].size_q, 49u);
    EXPECT_EQ(ctx.atlas.entries[1].ax, 1 + ctx.atlas.entries[0].w + 1);
    draw_text(ctx, kFontRegular, 12, 10.34f, 10, hex(0x000000), "A", false);
    EXPECT_EQ(ctx.atlas.entries.size(), 3u);
    EXPECT_EQ(ctx.atlas.entries[2].subpixel, 1u);
    EXPECT_EQ(ctx.draw.vertices.size(), 5u * 4);
    EXPECT_TRUE(ctx.atlas.changed);
}

TEST(Glyphs, blanks_move_the_pen_without_quads) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0x000000), "a\nb \t", false);
    ASSERT_EQ(ctx.draw.vertices.size(), 8u);
    float b_left = ctx.draw.vertices[4].pos[0];
    EXPECT_GT(b_left, width_of(ctx, "a") - 2);
    // Hidden and moved glyphs through the text paint callback, at scale 1.5.
    ctx.ui_scale = 1.5f;
    TextPaintFn paint = [](Ctx&, std::uint32_t byte, float, float, float& dy, Colour c) {
        if (byte == 0) return Colour(0);
        dy = 2;
        return c;
    };
    ctx.text_paint = &paint;
    std::size_t before = ctx.draw.vertices.size();
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0x000000), "xx", false);
    ctx.text_paint = nullptr;
    ASSERT_EQ(ctx.draw.vertices.size(), before + 4);
    float moved_top = ctx.draw.vertices[before].pos[1];
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0x000000), "x", false);
    EXPECT_FLOAT_EQ(moved_top - ctx.draw.vertices[before + 4].pos[1], 3);
}

TEST(Glyphs, opacity_and_colour_rules) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    draw_text(ctx, kFontRegular, 13, 0, 0, theme_marker(35), "x", false);
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0x000000, 0), "x", false);
    EXPECT_TRUE(ctx.draw.vertices.empty());
    push_layer(ctx, 1, 0, 0, 0.5f);
    draw_text(ctx, kFontRegular, 13, 0, 0, hex(0x102030), "x", false);
    pop_layer(ctx);
    ASSERT_EQ(ctx.draw.vertices.size(), 4u);
    EXPECT_EQ(alpha_of(ctx.draw.vertices[0].colour), 128);
    EXPECT_EQ(ctx.draw.vertices[0].params[1], 0.0f);
}

TEST(Glyphs, fit_cuts_with_an_ellipsis) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    float ellipsis = width_of(ctx, "\xE2\x80\xA6");
    draw_text_fit(ctx, kFontRegular, 13, 0, 0, ellipsis - 0.1f, hex(0), "Hello world", false);
    EXPECT_TRUE(ctx.draw.vertices.empty());
    // Room for "Hello " but not the "w": "Hello" and the ellipsis right after it.
    float room = width_of(ctx, "Hello ") + ellipsis + 0.01f;
    draw_text_fit(ctx, kFontRegular, 13, 0, 0, room, hex(0), "Hello world", false);
    EXPECT_EQ(ctx.draw.vertices.size(), 6u * 4);
    GlyphSteps s = glyph_steps(ctx, kFontRegular, 13, "\xE2\x80\xA6", false);
    ASSERT_TRUE(s.next());
}

TEST(Glyphs, atlas_grows_then_fills) {
    Ctx ctx;
    begin_frame(ctx, 0.016f);
    // Large glyphs fill the 1024 atlas quickly.
    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int size = 100;
    draw_text(ctx, kFontRegular, float(size++), 0, 0, hex(0), letters, false);
    const GlyphEntry first = ctx.atlas.entries[0];
    std::vector<std::uint8_t> first_pixels;
    for (int row = 0; row < first.h; ++row)
        for (int col = 0; col < first.w; ++col)
            first_pixels.push_back(ctx.atlas.image[std::size_t(first.ay + row) * 1024 + first.ax + col]);
    while (ctx.atlas.width == 1024 && size < 400) draw_text(ctx, kFontRegular, float(size++), 0, 0, hex(0), letters, false);
    ASSERT_EQ(ctx.atlas.width, 2048);
    std::size_t k = 0;
    for (int row = 0; row < first.h; ++row)
        for (int col = 0; col < first.w; ++col)
            ASSERT_EQ(ctx.atlas.image[std::size_t(first.ay + row) * 2048 + first.ax + col], first_pixels[k++]);
    EXPECT_EQ(ctx.atlas.changed_x0, 0);
    EXPECT_EQ(ctx.atlas.changed_x1, 2048);
    EXPECT_EQ(ctx.atlas.changed_y1, 2048);
    while (!ctx.atlas.full && size < 2000) draw_text(ctx, kFontRegular, float(size++), 0, 0, hex(0), letters, false);
    ASSERT_TRUE(ctx.atlas.full);
    EXPECT_EQ(ctx.atlas.width, 4096);
    end_frame(ctx);
    begin_frame(ctx, 0.016f);
    EXPECT_FALSE(ctx.atlas.full);
    EXPECT_TRUE(ctx.atlas.entries.empty());
    EXPECT_EQ(ctx.atlas.width, 4096);
    EXPECT_EQ(ctx.atlas.cursor_x, 1);
}

} // namespace
} // namespace quorl
