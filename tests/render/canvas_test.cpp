#include "render/canvas.h"

#include <gtest/gtest.h>

#include <vector>

using render::Canvas;
using core::Rect;

namespace {

struct Surface {
    std::int32_t width, height;
    std::vector<std::uint32_t> pixels;
    Canvas canvas;
    Surface(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(std::size_t(w) * h, fill), canvas(render::canvas_over(pixels.data(), w, h)) {}
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

render::CachedGlyph glyph_of(std::int32_t w, std::int32_t h, std::vector<std::uint8_t> coverage) {
    render::CachedGlyph g;
    g.width = w;
    g.height = h;
    g.coverage = std::move(coverage);
    g.bitmap_id = 77;
    return g;
}

}  // namespace

TEST(Canvas, empty_or_clipped_away_fills_change_and_record_nothing) {
    Surface s(8, 8, 0x11223344);
    s.canvas.clip = Rect{2, 2, 4, 4};
    const Rect cases[] = {{3, 3, -2, 2}, {3, 3, 2, 0}, {6, 0, 2, 8}, {0, 0, 2, 2}, {-100, 3, 50, 1}};
    for (const Rect& r : cases) {
        render::fill_rect(s.canvas, r, 0xFFFFFF);
        render::fill_rounded_rect(s.canvas, r, 2, 0xFFFFFF, 255);
    }
    for (std::uint32_t p : s.pixels) EXPECT_EQ(p, 0x11223344u);

    render::Recorder rec;
    Canvas recording = render::canvas_recording(rec, 8, 8);
    recording.clip = Rect{2, 2, 4, 4};
    for (const Rect& r : cases) {
        render::fill_rect(recording, r, 0xFFFFFF);
        render::fill_rounded_rect(recording, r, 2, 0xFFFFFF, 255);
    }
    render::fill_rounded_rect(recording, Rect{2, 2, 2, 2}, 1, 0xFFFFFF, 0);  // alpha 0
    EXPECT_TRUE(rec.commands.empty());
}

TEST(Canvas, fill_is_cut_to_the_clip_and_writes_all_32_bits) {
    Surface s(6, 4);
    s.canvas.clip = Rect{1, 1, 3, 2};
    render::fill_rect(s.canvas, Rect{0, 0, 6, 4}, 0xAA123456);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(s.at(x, y), inside ? 0xAA123456u : 0u) << x << "," << y;
        }
}

TEST(Canvas, rounded_rect_corners_follow_the_arc) {
    Surface s(10, 10);
    render::fill_rounded_rect(s.canvas, Rect{0, 0, 10, 10}, 3, 0xFFFFFF, 255);
    EXPECT_EQ(s.at(0, 0), 0u);         // centre 3.54 from the corner centre: outside
    EXPECT_EQ(s.at(1, 0), 0x959595u);  // 3.5 - 2.9155 = 0.5845 -> level 149, blended over black
    EXPECT_EQ(s.at(0, 1), 0x959595u);
    EXPECT_EQ(s.at(5, 0), 0xFFFFFFu);  // top edge outside the corner boxes
    EXPECT_EQ(s.at(5, 5), 0xFFFFFFu);

    // Radius over half the side makes a circle; radius 0 a plain rectangle.
    Surface circle(8, 8);
    render::fill_rounded_rect(circle.canvas, Rect{0, 0, 8, 8}, 100, 0xFFFFFF, 255);
    EXPECT_EQ(circle.at(0, 0), 0u);
    EXPECT_EQ(circle.at(4, 0), 0xF5F5F5u);  // 4.5 - 3.536 = 0.964 -> level 245
    EXPECT_EQ(circle.at(4, 4), 0xFFFFFFu);
    Surface square(4, 4);
    render::fill_rounded_rect(square.canvas, Rect{0, 0, 4, 4}, 0, 0xFFFFFF, 128);
    for (std::uint32_t p : square.pixels) EXPECT_EQ(p, 0x808080u);  // 255 * 128 / 255 per channel
}

TEST(Canvas, glyph_blend_factor_255_gives_the_colour_and_0_keeps_the_pixel) {
    Surface s(3, 1, 0xFF404040);
    const auto g = glyph_of(3, 1, {255, 0, 128});
    render::blend_glyph(s.canvas, g, 0, 0, 0x00FF8000);
    EXPECT_EQ(s.at(0, 0), 0x00FF8000u);
    EXPECT_EQ(s.at(1, 0), 0xFF404040u);
    // (0x40 * 127 + 0xFF * 128) / 255 = 159, (0x40 * 127 + 0x80 * 128) / 255 = 96, 0x40 * 127 / 255 = 31
    EXPECT_EQ(s.at(2, 0), 0x009F601Fu);

    // Partly outside the clip: the rest of the glyph still lands.
    Surface t(2, 2);
    render::blend_glyph(t.canvas, glyph_of(2, 2, {255, 255, 255, 255}), 1, 1, 0xFFFFFF);
    EXPECT_EQ(t.at(1, 1), 0xFFFFFFu);
    EXPECT_EQ(t.at(0, 0), 0u);
}

TEST(Canvas, image_blit_is_source_over_on_premultiplied_pixels) {
    Surface s(4, 1, 0x00808080);
    const std::uint32_t image[] = {0x00FFFFFF, 0xFF102030, 0x80400000, 0x12345678};
    render::blit_image(s.canvas, image, 3, 3, 0, 0);
    EXPECT_EQ(s.at(0, 0), 0x00808080u);  // alpha 0: untouched despite its colour
    EXPECT_EQ(s.at(1, 0), 0x00102030u);  // opaque replaces
    // alpha 0x80: 0x80 * 127 / 255 = 63 per channel, plus the source
    EXPECT_EQ(s.at(2, 0), 0x007F3F3Fu);
    EXPECT_EQ(s.at(3, 0), 0x00808080u);  // past pixel_count / width rows * width
}

TEST(Recorder, glyph_coverage_is_stored_once_per_id) {
    render::Recorder rec;
    Canvas c = render::canvas_recording(rec, 100, 100);
    const auto g = glyph_of(2, 2, {1, 2, 3, 4});
    for (int i = 0; i < 1000; ++i) render::blend_glyph(c, g, i % 90, 5, 0xFFFFFF);
    EXPECT_EQ(rec.commands.size(), 1000u);
    ASSERT_EQ(rec.bitmaps.size(), 1u);
    EXPECT_EQ(rec.bitmaps.at(77).coverage, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Above the clip but within its columns: recorded, the GPU clips the rows.
    c.clip = Rect{0, 50, 100, 10};
    render::blend_glyph(c, g, 10, 0, 0xFFFFFF);
    EXPECT_EQ(rec.commands.size(), 1001u);
    render::blend_glyph(c, g, 200, 50, 0xFFFFFF);
    EXPECT_EQ(rec.commands.size(), 1001u);
    render::end_recorded_frame(rec);
    EXPECT_TRUE(rec.commands.empty());
    EXPECT_EQ(rec.bitmaps.size(), 1u);  // glyphs outlive the frame
}

TEST(Recorder, one_shot_images_get_fresh_ids_and_leave_with_the_frame) {
    render::Recorder rec;
    Canvas c = render::canvas_recording(rec, 100, 100);
    std::vector<std::uint32_t> pixels(10);
    for (std::uint32_t i = 0; i < 10; ++i) pixels[i] = 0xFF000000 | i;
    std::uint32_t last_id = 0;
    for (int frame = 0; frame < 3; ++frame) {
        render::blit_image(c, pixels.data(), 10, 4, 1, 1);
        ASSERT_EQ(rec.commands.size(), 1u);
        const auto& cmd = std::get<render::ImageCommand>(rec.commands[0]);
        EXPECT_FALSE(cmd.stable);
        EXPECT_NE(cmd.bitmap_id, last_id);
        last_id = cmd.bitmap_id;
        const auto& stored = rec.bitmaps.at(cmd.bitmap_id);
        EXPECT_EQ(stored.width, 4);
        EXPECT_EQ(stored.height, 2);
        EXPECT_EQ(stored.colour, std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + 8));
        render::end_recorded_frame(rec);
        EXPECT_TRUE(rec.bitmaps.empty());
    }
}

TEST(Recorder, too_many_stored_bitmaps_are_dropped_at_frame_end) {
    render::Recorder rec;
    const std::uint8_t cov[1] = {9};
    for (std::uint32_t id = 1; id <= render::Recorder::kMaxStoredBitmaps; ++id)
        render::record_glyph(rec, id, 1, 1, cov, 0, 0, {0, 0, 10, 10}, 0);
    render::end_recorded_frame(rec);
    EXPECT_EQ(rec.bitmaps.size(), render::Recorder::kMaxStoredBitmaps);
    render::record_glyph(rec, 999999, 1, 1, cov, 0, 0, {0, 0, 10, 10}, 0);
    render::end_recorded_frame(rec);
    EXPECT_TRUE(rec.bitmaps.empty());
}

TEST(Recorder, rounded_rect_keeps_the_unclipped_rectangle_and_clamped_values) {
    render::Recorder rec;
    Canvas c = render::canvas_recording(rec, 50, 50);
    c.clip = Rect{10, 10, 20, 20};
    render::fill_rounded_rect(c, Rect{5, 5, 12, 30}, 40, 0x123456, 300);
    render::fill_rect(c, Rect{0, 0, 15, 15}, 0xABCDEF);
    ASSERT_EQ(rec.commands.size(), 2u);
    const auto& r = std::get<render::RoundedCommand>(rec.commands[0]);
    EXPECT_EQ(r.radius, 6);
    EXPECT_EQ(r.alpha, 255);
    EXPECT_EQ((Rect{r.x, r.y, r.width, r.height}), (Rect{5, 5, 12, 30}));
    EXPECT_EQ(r.clip, (Rect{10, 10, 20, 20}));
    const auto& f = std::get<render::FillCommand>(rec.commands[1]);
    EXPECT_EQ((Rect{f.x, f.y, f.width, f.height}), (Rect{10, 10, 5, 5}));
}

TEST(Canvas, draw_text_advances_over_spaces_but_blends_only_glyphs) {
    render::SizedFont mono = render::load_mono_font(10);
    render::Recorder rec;
    Canvas c = render::canvas_recording(rec, 200, 40);
    const std::int32_t advance = render::draw_text(c, mono, "a b", 5, 3, 0xFFFFFF, 0);
    EXPECT_EQ(advance, 18);  // three 6-pixel cells, the space included
    ASSERT_EQ(rec.commands.size(), 2u);
    const auto& a = std::get<render::GlyphCommand>(rec.commands[0]);
    const auto& b = std::get<render::GlyphCommand>(rec.commands[1]);
    const auto& ga = render::cached_glyph(mono, 'a', false, false);
    const auto& gb = render::cached_glyph(mono, 'b', false, false);
    EXPECT_EQ(a.x, 5 + ga.left);
    EXPECT_EQ(b.x, 5 + 12 + gb.left);
    EXPECT_EQ(a.y, 3 + mono.ascent - ga.bottom - std::int32_t(ga.height));
    EXPECT_EQ(render::draw_text(c, mono, "", 0, 0, 0, 0), 0);
    EXPECT_EQ(render::draw_text(c, mono, "ab", 0, 0, 0, 1.5f), 15);  // letter spacing after every character
}
