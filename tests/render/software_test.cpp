#include "render/software.h"
#include "render/texture_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using quorl::DrawVertex;
using render::RenderTarget;
using render::SoftwareRenderer;

namespace {

constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

DrawVertex vertex(float x, float y, std::uint32_t colour, float mode) {
    DrawVertex v{};
    v.pos[0] = x;
    v.pos[1] = y;
    v.colour = colour;
    v.params[1] = mode;
    return v;
}

// Builds draw lists one shape at a time, each in a batch of its own.
struct Lists {
    quorl::DrawLists lists;
    float clip[4] = {0, 0, 10000, 10000};

    void batch(std::uint32_t first, std::uint64_t texture = 0) {
        lists.batches.push_back({{clip[0], clip[1], clip[2], clip[3]},
                                 texture, first, std::uint32_t(lists.indices.size()) - first, {0, 0}});
    }
    // An axis-aligned quad; `shape` fills local, half, radii and params of every vertex.
    void quad(float x0, float y0, float x1, float y1, std::uint32_t top, std::uint32_t bottom, float mode,
              const DrawVertex& shape = {}, std::uint64_t texture = 0, std::uint32_t right_top = 0) {
        const auto base = std::uint32_t(lists.vertices.size());
        const std::uint32_t first = std::uint32_t(lists.indices.size());
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            DrawVertex v = shape;
            v.pos[0] = corners[i][0];
            v.pos[1] = corners[i][1];
            v.uv[0] = uv[i][0];
            v.uv[1] = uv[i][1];
            v.local[0] = corners[i][0] - cx + shape.local[0];
            v.local[1] = corners[i][1] - cy + shape.local[1];
            v.colour = i < 2 ? top : bottom;
            if (i == 1 && right_top) v.colour = right_top;
            v.params[1] = mode;
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
        batch(first, texture);
    }
    void triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
        const std::uint32_t first = std::uint32_t(lists.indices.size());
        // A leading index of its own keeps three-index runs from looking like quads.
        for (const DrawVertex* v : {&a, &b, &c}) {
            lists.indices.push_back(std::uint32_t(lists.vertices.size()));
            lists.vertices.push_back(*v);
        }
        batch(first);
    }
    void blur(float x, float y, float w, float h, float radius, float corner) {
        lists.batches.push_back({{x, y, w, h}, 0, std::uint32_t(lists.indices.size()), 0, {radius, corner}});
    }
};

// What one pixel becomes under a premultiplied colour, source over, worked
// out here as the renderer is meant to: nothing below alpha 0.0005, the
// colour's own bytes from 0.9995, else colour + (1 - alpha) * pixel per
// byte, clamped and rounded to the nearest byte.
void source_over(std::uint8_t* px, float r, float g, float b, float a, bool bgra) {
    if (!(a > 0.0005f)) return;
    const float colour[4] = {bgra ? b : r, g, bgra ? r : b, a};
    auto to_byte = [](float v) {
        v = v > 0.0f ? v : 0.0f;  // NaN too
        v = v < 1.0f ? v : 1.0f;
        return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    if (a >= 0.9995f) {
        for (int i = 0; i < 3; ++i) px[i] = to_byte(colour[i]);
        px[3] = 255;
        return;
    }
    const float keep = 1.0f - a;
    for (int i = 0; i < 4; ++i) {
        const float old = static_cast<float>(px[i]) / 255.0f;
        px[i] = to_byte(colour[i] + keep * old);
    }
}

struct Image {
    std::int32_t width, height;
    std::vector<std::uint8_t> bytes;
    Image(std::int32_t w, std::int32_t h, std::uint8_t fill = 0) : width(w), height(h), bytes(std::size_t(w) * h * 4, fill) {}
    RenderTarget target(bool bgra = true) { return {bytes, width, height, width * 4, bgra, {0, 0, width, height}}; }
    const std::uint8_t* at(int x, int y) const { return &bytes[(std::size_t(y) * width + x) * 4]; }
};

DrawVertex box_shape(float hw, float hh, float radius, float border, std::uint32_t border_colour) {
    DrawVertex v{};
    v.half[0] = hw;
    v.half[1] = hh;
    for (float& r : v.radii) r = radius;
    v.params[0] = border;
    v.border_colour = border_colour;
    return v;
}

}  // namespace

TEST(BlendPixel, source_over_on_premultiplied_bytes) {
    // The test's own reference against bytes worked out by hand.
    std::uint8_t px[4] = {10, 20, 30, 40};
    source_over(px, 0.0002f, 0.0002f, 0.0002f, 0.0004f, true);
    EXPECT_EQ(std::vector<std::uint8_t>(px, px + 4), (std::vector<std::uint8_t>{10, 20, 30, 40}));
    source_over(px, 1.0f, 0.5f, 0.0f, 1.0f, true);  // red into byte 2 in B, G, R, A order
    EXPECT_EQ(std::vector<std::uint8_t>(px, px + 4), (std::vector<std::uint8_t>{0, 128, 255, 255}));
    std::uint8_t half[4] = {200, 100, 0, 255};
    source_over(half, 0.5f, 0.0f, 0.0f, 0.5f, false);  // R, G, B, A order
    // 0.5 + 0.5 * 200 / 255 = 0.892 -> 228; 0.5 * 100 / 255 -> 50; alpha stays 1
    EXPECT_EQ(std::vector<std::uint8_t>(half, half + 4), (std::vector<std::uint8_t>{228, 50, 0, 255}));
    EXPECT_FLOAT_EQ(render::erf_approx(0), 0.0f);
    EXPECT_NEAR(render::erf_approx(1), 0.8427f, 1e-4);
    EXPECT_NEAR(render::erf_approx(-1), -0.8427f, 1e-4);
}

TEST(BandRaster, solid_quad_writes_exact_bytes_and_thin_quads_draw_nothing) {
    Lists l;
    l.quad(1, 1, 3, 2, rgba(10, 20, 30, 255), rgba(10, 20, 30, 255), 4);
    l.quad(5.55f, 0, 5.95f, 4, rgba(255, 255, 255, 255), rgba(255, 255, 255, 255), 4);  // 0.4 px between centres
    Image img(8, 4, 7);
    SoftwareRenderer r(1);
    r.render(l.lists, 0, img.target(true));
    EXPECT_EQ(std::vector<std::uint8_t>(img.at(1, 1), img.at(1, 1) + 4), (std::vector<std::uint8_t>{30, 20, 10, 255}));
    EXPECT_EQ(img.at(2, 1)[2], 10);
    EXPECT_EQ(img.at(3, 1)[0], 7);
    EXPECT_EQ(img.at(1, 2)[0], 7);
    for (int y = 0; y < 4; ++y)
        for (int x = 5; x < 7; ++x) EXPECT_EQ(img.at(x, y)[0], 7) << x;
    Image rgba_img(8, 4, 7);
    r.render(l.lists, 0, rgba_img.target(false));
    EXPECT_EQ(rgba_img.at(1, 1)[0], 10);
}

TEST(BandRaster, triangles_sharing_an_edge_cover_each_centre_once) {
    // The diagonal runs through pixel centres; half-transparent grey shows any double cover.
    const std::uint32_t grey = rgba(255, 255, 255, 128);
    Lists l;
    l.triangle(vertex(0, 0, grey, 4), vertex(8, 0, grey, 4), vertex(8, 8, grey, 4));
    l.triangle(vertex(0, 0, grey, 4), vertex(8, 8, grey, 4), vertex(0, 8, grey, 4));
    Image img(8, 8);
    SoftwareRenderer(1).render(l.lists, 0, img.target());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(img.at(x, y)[3], 128) << x << "," << y;
}

TEST(BandRaster, quad_with_unequal_top_colours_is_drawn_as_interpolated_triangles) {
    Lists l;
    l.quad(0, 0, 8, 2, rgba(255, 0, 0, 255), rgba(255, 0, 0, 255), 4, {}, 0, rgba(0, 0, 255, 255));
    Image img(8, 2);
    SoftwareRenderer(1).render(l.lists, 0, img.target(false));
    EXPECT_GT(img.at(0, 0)[0], img.at(6, 0)[0]);  // red fades to the right along the top
    EXPECT_LT(img.at(0, 0)[2], img.at(6, 0)[2]);
}

TEST(BandRaster, glyph_quad_at_texel_scale_copies_the_atlas) {
    SoftwareRenderer r(1);
    const std::uint8_t atlas[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 255};
    const std::uint64_t id = r.create_texture(4, 4, 1, atlas, 16);
    const std::uint8_t rgba_pixels[4 * 4 * 4] = {};
    const std::uint64_t colour_tex = r.create_texture(4, 4, 4, rgba_pixels, sizeof rgba_pixels);
    Lists l;
    l.quad(2, 1, 6, 5, rgba(255, 255, 255, 255), rgba(255, 255, 255, 255), 0);
    l.quad(0, 6, 4, 8, rgba(0, 255, 0, 255), rgba(0, 255, 0, 255), 0, {}, colour_tex);  // 4-byte texture: ignored
    Image img(8, 8);
    r.render(l.lists, id, img.target(false));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.at(2 + x, 1 + y)[3], atlas[y * 4 + x]) << x << "," << y;
    EXPECT_EQ(img.at(1, 6)[1], 255);
}

TEST(BandRaster, border_inner_edge_lies_border_width_inside) {
    const std::uint32_t fill = rgba(0, 0, 255, 255), border = rgba(255, 0, 0, 255);
    struct Case {
        float radius, width;
        int probe;  // offset from the box's top-left corner along the diagonal
        bool border_there;
    };
    const Case cases[] = {
        {16, 4, 5, true},    // inner corners of radius 12: still border at (5.5, 5.5)
        {4, 10, 10, false},  // radius 4, border 10: the inner corner is square
        {0, 0, 1, false},    // no border: fill only
    };
    for (const Case& c : cases) {
        Lists l;
        l.quad(0, 0, 40, 40, fill, fill, 1, box_shape(20, 20, c.radius, c.width, border));
        Image img(40, 40);
        SoftwareRenderer(1).render(l.lists, 0, img.target(false));
        const std::uint8_t* p = img.at(c.probe, c.probe);
        EXPECT_EQ(p[0], c.border_there ? 255 : 0) << c.radius;
        EXPECT_EQ(p[2], c.border_there ? 0 : 255) << c.radius;
    }
}

TEST(BandRaster, corner_radius_is_capped_at_half_the_shorter_side) {
    // A box of 40x20: no corner can be rounder than 10.
    struct Case {
        float mode, border;
        float margin;  // room around the box, for the shadow's blur
    };
    const Case cases[] = {{1, 3, 0}, {1, 0, 0}, {2, 2, 8}, {3, 0, 0}};
    for (const Case& c : cases) {
        auto draw = [&](float radius) {
            Lists l;
            l.quad(8 - c.margin, 6 - c.margin, 48 + c.margin, 26 + c.margin, rgba(30, 90, 200, 255),
                   rgba(30, 90, 200, 255), c.mode, box_shape(20, 10, radius, c.border, rgba(250, 20, 20, 255)));
            Image img(56, 32);
            SoftwareRenderer(1).render(l.lists, 0, img.target());
            return img.bytes;
        };
        const std::vector<std::uint8_t> capped = draw(10);
        EXPECT_TRUE(capped != Image(56, 32).bytes) << "mode " << c.mode;
        EXPECT_TRUE(draw(1000) == capped) << "mode " << c.mode;
        EXPECT_TRUE(draw(6) != capped) << "mode " << c.mode;  // a smaller radius does show
    }
}

TEST(BandRaster, zero_sigma_shadow_has_half_alpha_on_its_edge) {
    Lists l;
    const DrawVertex shape = box_shape(5, 5, 0, 0, 0);
    // Centred at 5.5, the box spans 0.5 .. 10.5: pixel 10's centre is on its edge.
    l.quad(-4.5f, -4.5f, 15.5f, 15.5f, rgba(0, 0, 0, 255), rgba(0, 0, 0, 255), 2, shape);
    Image img(16, 16);
    SoftwareRenderer(1).render(l.lists, 0, img.target());
    EXPECT_EQ(img.at(10, 5)[3], 128);
    EXPECT_EQ(img.at(5, 5)[3], 255);
    EXPECT_EQ(img.at(12, 5)[3], 0);
}

TEST(SoftwareRenderer, texture_slots_are_reused_and_updates_stay_inside) {
    SoftwareRenderer r(1);
    const std::uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(r.create_texture(2, 2, 1, four, 4), 1u);
    EXPECT_EQ(r.create_texture(2, 2, 1, nullptr, 0), 2u);
    EXPECT_EQ(r.create_texture(2, 2, 1, four, 4), 3u);
    r.free_texture(2);
    const std::uint64_t gen = r.generation();
    r.update_texture(2, 0, 0, 1, 1, four, 1);
    EXPECT_EQ(r.generation(), gen);
    EXPECT_EQ(r.create_texture(1, 1, 4, nullptr, 0), 2u);
    EXPECT_EQ(r.slots()[1].pixels, std::vector<std::uint8_t>(4, 0));

    const std::uint8_t rows[6] = {9, 9, 8, 8, 7, 7};  // three rows of two
    r.update_texture(1, 0, 1, 2, 3, rows, 2);  // only the first row fits
    EXPECT_EQ(r.slots()[0].pixels, (std::vector<std::uint8_t>{1, 2, 9, 9}));
    EXPECT_EQ(r.slots()[0].generation, r.generation());
    r.free_texture(99);
    r.update_texture(0, 0, 0, 1, 1, four, 1);
}

TEST(SoftwareRenderer, bands_and_threads_follow_the_frame_size) {
    struct Case {
        std::size_t indices;
        std::int32_t rows;
        std::uint32_t threads;
        std::int32_t bands, height;
    };
    const Case cases[] = {
        {599, 1000, 8, 1, 1000}, {600, 63, 8, 1, 63}, {600, 100, 8, 6, 17}, {600, 1000, 8, 8, 125},
        {5000, 64, 8, 4, 16},    {5000, 1, 8, 1, 1},
    };
    for (const Case& c : cases) {
        const render::BandSplit s = render::split_bands(c.indices, c.rows, c.threads);
        EXPECT_EQ(s.bands, c.bands) << c.indices << " " << c.rows;
        EXPECT_EQ(s.band_height, c.height) << c.indices << " " << c.rows;
    }
    EXPECT_EQ(render::band_thread_count(0), 1u);
    EXPECT_EQ(render::band_thread_count(1), 1u);
    EXPECT_EQ(render::band_thread_count(2), 2u);
    EXPECT_EQ(render::band_thread_count(32), 8u);
}

TEST(SoftwareRenderer, one_and_eight_threads_give_the_same_pixels) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 300), size(1, 80), unit(0, 1);
    Lists l;
    for (int i = 0; i < 400; ++i) {
        const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        const auto colour = rgba(rng() % 256, rng() % 256, rng() % 256, rng() % 256);
        const int kind = int(rng() % 5);
        l.quad(x, y, x + w, y + h, colour, kind == 4 ? colour : rgba(0, 0, 0, 200), float(kind),
               box_shape(w / 2, h / 2, unit(rng) * 20, unit(rng) * 6, rgba(255, 255, 255, 255)));
        l.triangle(vertex(x, y, colour, 4), vertex(x + w, y + h / 3, colour, 4), vertex(x + w / 2, y + h, colour, 4));
    }
    l.blur(40, 40, 150, 120, 18, 12);
    l.quad(60, 60, 120, 90, rgba(255, 255, 255, 180), rgba(255, 255, 255, 180), 1, box_shape(30, 15, 8, 2, rgba(0, 0, 0, 255)));
    Image one(256, 256, 30);
    SoftwareRenderer(1).render(l.lists, 0, one.target());
    EXPECT_NE(one.bytes, Image(256, 256, 30).bytes);
    // The same renderer's threads serve frame after frame.
    SoftwareRenderer eight_threads(8);
    for (int frame = 0; frame < 3; ++frame) {
        Image eight(256, 256, 30);
        eight_threads.render(l.lists, 0, eight.target());
        EXPECT_EQ(one.bytes, eight.bytes) << frame;
    }
}

TEST(SoftwareRenderer, blur_batches_blur_what_was_drawn_before_them) {
    auto base = [] {
        Image img(64, 64);
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x) std::fill_n(const_cast<std::uint8_t*>(img.at(x, y)), 4, 255);
        return img;
    };
    Lists l;
    l.blur(0, 0, 64, 64, 12, 0);
    l.quad(0, 0, 4, 4, rgba(0, 255, 0, 255), rgba(0, 255, 0, 255), 4);
    l.blur(0, 0, 32, 64, 6, 0);
    l.quad(60, 60, 64, 64, rgba(0, 0, 255, 255), rgba(0, 0, 255, 255), 4);
    Image drawn = base();
    SoftwareRenderer(1).render(l.lists, 0, drawn.target(false));
    // With threads the blur's rows are shared out; the pixels stay the same.
    Image threaded = base();
    SoftwareRenderer(8).render(l.lists, 0, threaded.target(false));
    EXPECT_EQ(threaded.bytes, drawn.bytes);

    Image expected = base();
    const render::PixelClip all{0, 0, 64, 64};
    render::blur_backdrop(expected.bytes, 64, 64, 256, all, {0, 0, 64, 64, 12, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = const_cast<std::uint8_t*>(expected.at(x, y));
            p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
        }
    render::blur_backdrop(expected.bytes, 64, 64, 256, all, {0, 0, 32, 64, 6, 0});
    for (int y = 60; y < 64; ++y)
        for (int x = 60; x < 64; ++x) {
            auto* p = const_cast<std::uint8_t*>(expected.at(x, y));
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    EXPECT_EQ(drawn.bytes, expected.bytes);
    EXPECT_NE(drawn.at(1, 1)[1], 255);  // the second blur softened the green square
}

TEST(SoftwareRenderer, clip_outside_the_target_draws_nothing) {
    Lists l;
    l.quad(0, 0, 64, 64, rgba(255, 255, 255, 255), rgba(255, 255, 255, 255), 4);
    Image img(16, 16);
    RenderTarget t = img.target();
    t.clip = {20, 0, 10, 16};
    SoftwareRenderer(8).render(l.lists, 0, t);
    EXPECT_EQ(img.bytes, Image(16, 16).bytes);
}

TEST(BandRaster, quad_fast_path_matches_the_triangle_path) {
    // The same boxes drawn once as quads and once as two three-index batches
    // (which never take the quad path) agree to within rounding.
    struct Case {
        float x0, y0, x1, y1, radius, border, mode;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {3.3f, 2.7f, 60.2f, 31.6f, 9, 2, 1, rgba(200, 120, 40, 230)},
        {1, 1, 50, 40, 0, 0, 1, rgba(20, 220, 140, 255)},
        {5.5f, 4, 58, 36.5f, 14, 0, 3, rgba(90, 30, 250, 128)},
        {0, 0, 64, 40, 20, 5, 1, rgba(250, 250, 250, 255)},
    };
    for (const Case& c : cases) {
        const DrawVertex shape = box_shape((c.x1 - c.x0) / 2, (c.y1 - c.y0) / 2, c.radius, c.border, rgba(10, 10, 10, 200));
        Lists as_quad;
        as_quad.quad(c.x0, c.y0, c.x1, c.y1, c.colour, c.colour, c.mode, shape);
        Lists as_triangles = as_quad;
        as_triangles.lists.batches = {
            {{0, 0, 1000, 1000}, 0, 0, 3, {0, 0}},
            {{0, 0, 1000, 1000}, 0, 3, 3, {0, 0}},
        };
        Image quad_img(64, 40, 60), tri_img(64, 40, 60);
        SoftwareRenderer(1).render(as_quad.lists, 0, quad_img.target());
        SoftwareRenderer(1).render(as_triangles.lists, 0, tri_img.target());
        int worst = 0;
        for (std::size_t i = 0; i < quad_img.bytes.size(); ++i)
            worst = std::max(worst, std::abs(int(quad_img.bytes[i]) - int(tri_img.bytes[i])));
        EXPECT_LE(worst, 1) << c.radius << " " << c.border << " " << c.mode;
        EXPECT_NE(quad_img.bytes, Image(64, 40, 60).bytes);
    }
}

TEST(SoftwareRenderer, serves_as_the_frame_context_texture_store) {
    auto renderer = render::create_software_renderer();
    auto store = render::software_texture_store(renderer);
    const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::uint64_t id = store->create_texture(2, 1, 4, pixels);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(renderer->slots().size(), 1u);
    EXPECT_EQ(renderer->slots()[0].pixels, std::vector<std::uint8_t>(pixels, pixels + 8));
    const std::uint8_t patch[4] = {9, 9, 9, 9};
    store->update_texture(id, 1, 0, 1, 1, patch, 4);
    EXPECT_EQ(renderer->slots()[0].pixels[4], 9);
    store->destroy_texture(id);
    EXPECT_FALSE(renderer->slots()[0].present);
}

TEST(BandRaster, shadow_runs_match_the_per_pixel_rule) {
    // Reference: every pixel by the shadow rule, with its core and cut-off.
    const float hx = 30, hy = 20, radius = 8, sigma = 4;
    const float cx = 40.5f, cy = 32, alpha = 160.0f / 255.0f;
    Lists l;
    l.quad(cx - hx - 12, cy - hy - 12, cx + hx + 12, cy + hy + 12, rgba(0, 0, 0, 160), rgba(0, 0, 0, 160), 2,
           box_shape(hx, hy, radius, sigma, 0));
    Image img(84, 64, 200);
    SoftwareRenderer(1).render(l.lists, 0, img.target());
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 84; ++x) {
            const float px = x + 0.5f - cx, py = y + 0.5f - cy;
            const float r = std::min(radius, std::min(hx, hy));
            const float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
            const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
            const float e = sigma * 2.8f * std::sqrt(2.0f);
            const bool core = (std::fabs(py) <= hy - e && std::fabs(px) <= hx - e - r) ||
                              (std::fabs(px) <= hx - e && std::fabs(py) <= hy - e - r);
            const float m = d / (sigma * std::sqrt(2.0f));
            float a = core ? alpha : m > 2.8f ? 0 : alpha * 0.5f * (1 - std::erf(m));
            const bool inside_quad = x >= int(cx - hx - 12) && x < int(cx + hx + 12) && y >= 0;
            if (!inside_quad) a = 0;
            const int expected = a <= 0.0005f ? 200 : int(std::clamp((1 - a) * 200 / 255.0f, 0.0f, 1.0f) * 255 + 0.5f);
            worst = std::max(worst, std::abs(int(img.at(x, y)[0]) - expected));
        }
    EXPECT_LE(worst, 1);
}

TEST(BandRaster, long_translucent_runs_blend_as_short_ones) {
    // A run blends four pixels at a time; single pixels blend one by one.
    // Row 0 is one long run, row 1 the same colour one pixel at a time, over
    // the same 256 different old values.
    constexpr int kWidth = 256;
    Image img(kWidth, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* px = &img.bytes[(std::size_t(y) * kWidth + x) * 4];
            px[0] = std::uint8_t(x);
            px[1] = std::uint8_t(255 - x);
            px[2] = std::uint8_t(x * 7);
            px[3] = std::uint8_t(x * 13);
        }
    for (std::uint32_t colour : {rgba(30, 140, 220, 100), rgba(255, 0, 90, 3), rgba(0, 0, 0, 250)}) {
        Image run = img;
        Lists l;
        l.quad(0, 0, kWidth, 1, colour, colour, 4);
        for (int x = 0; x < kWidth; ++x) l.quad(float(x), 1, float(x + 1), 2, colour, colour, 4);
        SoftwareRenderer(1).render(l.lists, 0, run.target());
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(std::vector<std::uint8_t>(run.at(x, 0), run.at(x, 0) + 4),
                      std::vector<std::uint8_t>(run.at(x, 1), run.at(x, 1) + 4))
                << "x " << x << " colour " << colour;
    }
}

TEST(BandRaster, glyph_rows_blend_each_coverage_as_a_single_pixel) {
    // Glyph rows at one texel a pixel blend four pixels at a time; each must
    // come out as blending colour * coverage into that pixel alone: untouched
    // at coverage 0, the colour's bytes when opaque, else source-over.
    constexpr int kSide = 14;  // rows of three groups of four and two pixels
    std::uint8_t atlas[kSide * kSide];
    for (int i = 0; i < kSide * kSide; ++i) atlas[i] = std::uint8_t(i * 37 + (i / kSide) * 11);
    atlas[5] = 0;
    atlas[6] = 255;
    for (std::uint32_t colour : {rgba(200, 120, 40, 255), rgba(30, 220, 160, 190), rgba(255, 255, 255, 2)}) {
        SoftwareRenderer r(1);
        const std::uint64_t id = r.create_texture(kSide, kSide, 1, atlas, sizeof atlas);
        Image img(kSide + 3, kSide);
        for (std::size_t i = 0; i < img.bytes.size(); ++i) img.bytes[i] = std::uint8_t(i * 13 + 7);
        const Image before = img;
        Lists l;
        l.quad(1, 0, 1 + kSide, kSide, colour, colour, 0);
        r.render(l.lists, id, img.target(true));
        const float cr = float(colour & 0xFF) / 255.0f, cg = float((colour >> 8) & 0xFF) / 255.0f,
                    cb = float((colour >> 16) & 0xFF) / 255.0f, ca = float(colour >> 24) / 255.0f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide + 3; ++x) {
                std::uint8_t expected[4];
                std::memcpy(expected, before.at(x, y), 4);
                const int tx = x - 1;
                if (tx >= 0 && tx < kSide && atlas[y * kSide + tx] != 0) {
                    const float k = ca * (float(atlas[y * kSide + tx]) / 255.0f);
                    source_over(expected, cr * k, cg * k, cb * k, k, true);
                }
                EXPECT_EQ(std::vector<std::uint8_t>(expected, expected + 4),
                          std::vector<std::uint8_t>(img.at(x, y), img.at(x, y) + 4))
                    << x << "," << y << " colour " << colour;
            }
    }
}

TEST(BandRaster, wide_paths_divide_every_byte_exactly) {
    // The eight-pixel paths find byte / 255 without dividing; each of the
    // 256 quotients must be the divided one, bit for bit.
    for (int first = 0; first < 256; first += 8) {
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(first + i);
        float units[8];
        if (!render::wide_unit_of_bytes(bytes, units)) GTEST_SKIP() << "this processor has no AVX2 with FMA";
        for (int i = 0; i < 8; ++i) {
            const float divided = float(first + i) / 255.0f;
            EXPECT_EQ(std::memcmp(&units[i], &divided, sizeof divided), 0) << first + i;
        }
    }
}

TEST(BandRaster, runs_over_repeated_pixels_blend_as_single_pixels) {
    // A long run takes the last blended pixel's result where the pixels
    // repeat it. Over a plain row with odd pixels here and there (one alone,
    // a pair across two groups of eight, a stretch of a second plain value,
    // the run's last pixel), each run must equal blending pixel by pixel.
    constexpr int kWidth = 203;
    Image img(kWidth, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* px = &img.bytes[(std::size_t(y) * kWidth + x) * 4];
            const bool odd = x == 13 || x == 23 || x == 24 || x == kWidth - 1;
            const bool second = x >= 64 && x < 128;
            px[0] = odd ? std::uint8_t(x) : second ? 200 : 24;
            px[1] = odd ? std::uint8_t(x * 3) : second ? 10 : 26;
            px[2] = second ? 77 : 30;
            px[3] = 255;
        }
    for (std::uint32_t colour : {rgba(0, 0, 0, 140), rgba(250, 240, 10, 1), rgba(30, 140, 220, 254), rgba(9, 9, 9, 255)})
        for (int start : {0, 3}) {
            Image run = img;
            Lists l;
            l.quad(float(start), 0, kWidth, 1, colour, colour, 4);
            for (int x = start; x < kWidth; ++x) l.quad(float(x), 1, float(x + 1), 2, colour, colour, 4);
            SoftwareRenderer(1).render(l.lists, 0, run.target());
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(std::vector<std::uint8_t>(run.at(x, 0), run.at(x, 0) + 4),
                          std::vector<std::uint8_t>(run.at(x, 1), run.at(x, 1) + 4))
                    << "x " << x << " start " << start << " colour " << colour;
        }
}

TEST(BandRaster, glyph_rows_reaching_past_the_texture_draw_only_texels_inside) {
    // A glyph quad at one texel a pixel whose texture columns start left of
    // the texture and end right of it, at a fractional position, with rows
    // above and below the texture: columns outside draw nothing, the others
    // blend the texel they fall on, eight columns at a time or fewer.
    constexpr int kSide = 16;
    std::uint8_t atlas[kSide * kSide];
    for (int i = 0; i < kSide * kSide; ++i) atlas[i] = std::uint8_t(i % 3 == 0 ? 0 : i * 29 + 5);
    const std::uint32_t colour = rgba(230, 200, 90, 210);
    const float x0 = 2.3f, width = 30, u0 = -5.0f / kSide;
    const float v0 = -2.0f / kSide, height = 20;
    SoftwareRenderer r(1);
    const std::uint64_t id = r.create_texture(kSide, kSide, 1, atlas, sizeof atlas);
    Image img(36, 22);
    for (std::size_t i = 0; i < img.bytes.size(); ++i) img.bytes[i] = std::uint8_t(i * 11 + 3);
    const Image before = img;
    Lists l;
    l.quad(x0, 0, x0 + width, height, colour, colour, 0);
    const std::size_t first = l.lists.vertices.size() - 4;
    for (std::size_t i = first; i < first + 4; ++i) {
        quorl::DrawVertex& v = l.lists.vertices[i];
        v.uv[0] = u0 + (v.pos[0] - x0) / kSide;
        v.uv[1] = v0 + v.pos[1] / kSide;
    }
    r.render(l.lists, id, img.target(true));
    const quorl::DrawVertex& left = l.lists.vertices[first];
    const float dudx = (l.lists.vertices[first + 1].uv[0] - left.uv[0]) / width;
    const float dvdy = (l.lists.vertices[first + 3].uv[1] - left.uv[1]) / height;
    const float cr = 230 / 255.0f, cg = 200 / 255.0f, cb = 90 / 255.0f, ca = 210 / 255.0f;
    int drawn = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 36; ++x) {
            std::uint8_t expected[4];
            std::memcpy(expected, before.at(x, y), 4);
            const float tx = (left.uv[0] + (float(x) + 0.5f - x0) * dudx) * kSide;
            const float ty = (left.uv[1] + (float(y) + 0.5f) * dvdy) * kSide;
            const bool in_quad = x >= 2 && x < 32 && y < 20;
            if (in_quad && tx >= 0 && tx < kSide && ty >= 0 && ty < kSide) {
                const std::uint8_t texel = atlas[int(ty) * kSide + int(tx)];
                if (texel != 0) {
                    const float k = ca * (float(texel) / 255.0f);
                    source_over(expected, cr * k, cg * k, cb * k, k, true);
                    ++drawn;
                }
            }
            EXPECT_EQ(std::vector<std::uint8_t>(expected, expected + 4),
                      std::vector<std::uint8_t>(img.at(x, y), img.at(x, y) + 4))
                << x << "," << y;
        }
    EXPECT_GT(drawn, 100);
}

TEST(BandRaster, wide_paths_give_the_bytes_of_the_one_pixel_paths) {
    // One frame drawn with the eight-pixel paths and again without them must
    // agree byte for byte: boxes with and without borders and rounded fills
    // of radii 0 to past half their size at fractional positions, alpha 0,
    // between and 255, gradients, clips cutting through corners, over a
    // background that is plain in places and noisy in others; shadows and
    // glyphs too; on one band and on many bands that split shapes.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-10, 180), size(1, 90), unit(0, 1);
    const float radii[] = {0, 0.5f, 3, 6.3f, 20, 200};
    const std::uint32_t alphas[] = {0, 1, 128, 230, 254, 255};
    Lists l;
    const float whole[4] = {0, 0, 10000, 10000};
    for (int i = 0; i < 240; ++i) {
        const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        const std::uint32_t a = alphas[i % 6];
        const auto top = rgba(rng() % 256, rng() % 256, rng() % 256, a);
        const auto bottom = i % 5 == 0 ? rgba(rng() % 256, rng() % 256, rng() % 256, alphas[(i / 6) % 6]) : top;
        const float border = i % 4 == 0 ? 0.0f : unit(rng) * 4;
        const float mode = i % 7 == 0 ? 2.0f : i % 2 == 0 ? 1.0f : 3.0f;
        if (i % 9 == 0) {  // a clip through the shape's corners
            l.clip[0] = x + w * 0.1f, l.clip[1] = y + h * 0.15f, l.clip[2] = w * 0.7f, l.clip[3] = h * 0.6f;
        } else {
            std::copy(whole, whole + 4, l.clip);
        }
        DrawVertex shape = box_shape(w / 2, h / 2, radii[i % 6], mode == 2 ? unit(rng) * 5 : border,
                                     rgba(rng() % 256, rng() % 256, rng() % 256, alphas[(i + 2) % 6]));
        if (i % 11 == 0) shape.radii[1] = 2, shape.radii[3] = 9;
        l.quad(x, y, x + w, y + h, top, bottom, mode, shape);
    }
    std::copy(whole, whole + 4, l.clip);
    constexpr int kSide = 32;
    std::uint8_t atlas[kSide * kSide];
    for (int i = 0; i < kSide * kSide; ++i) atlas[i] = std::uint8_t(rng() % 3 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng());
    for (int i = 0; i < 60; ++i) {
        const float x = pos(rng), y = pos(rng);
        l.quad(x, y, x + kSide, y + kSide, rgba(rng() % 256, rng() % 256, rng() % 256, alphas[i % 6]),
               rgba(0, 0, 0, 0), 0, {}, 0);
        l.lists.vertices[l.lists.vertices.size() - 2].colour = l.lists.vertices[l.lists.vertices.size() - 4].colour;
        l.lists.vertices[l.lists.vertices.size() - 1].colour = l.lists.vertices[l.lists.vertices.size() - 4].colour;
    }
    auto background = [] {
        Image img(200, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                std::uint8_t* p = const_cast<std::uint8_t*>(img.at(x, y));
                const bool plain = (x / 50 + y / 40) % 2 == 0;
                for (int c = 0; c < 4; ++c) p[c] = plain ? std::uint8_t(40 + 30 * c) : std::uint8_t(x * 7 + y * 13 + c * 61);
            }
        return img;
    };
    for (bool bgra : {true, false})
        for (std::uint32_t threads : {1u, 8u}) {
            SoftwareRenderer narrow(1), wide(threads);
            const std::uint64_t narrow_atlas = narrow.create_texture(kSide, kSide, 1, atlas, sizeof atlas);
            const std::uint64_t wide_atlas = wide.create_texture(kSide, kSide, 1, atlas, sizeof atlas);
            Image one = background(), eight = background();
            const bool was = render::allow_wide_paths(false);
            narrow.render(l.lists, narrow_atlas, one.target(bgra));
            render::allow_wide_paths(true);
            wide.render(l.lists, wide_atlas, eight.target(bgra));
            render::allow_wide_paths(was);
            EXPECT_NE(one.bytes, background().bytes);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    ASSERT_EQ(std::vector<std::uint8_t>(one.at(x, y), one.at(x, y) + 4),
                              std::vector<std::uint8_t>(eight.at(x, y), eight.at(x, y) + 4))
                        << x << "," << y << " bgra " << bgra << " threads " << threads;
        }
}

TEST(BandRaster, shadow_side_columns_over_repeated_pixels_blend_as_alone) {
    // Beside a shadow's straight sides each column keeps the word it last
    // blended and its result for the rows that follow. The same shadow drawn
    // as one quad a row (nothing kept from row to row) must give the same
    // bytes, over rows that repeat, rows that change and a noisy stretch.
    const float x0 = 4, y0 = 3, x1 = 96, y1 = 75, sigma = 5;
    DrawVertex shape = box_shape((x1 - x0) / 2 - 3 * sigma, (y1 - y0) / 2 - 3 * sigma, 7, sigma, 0);
    const std::uint32_t colour = rgba(10, 0, 40, 150);
    auto backdrop = [] {
        Image img(100, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                std::uint8_t* p = const_cast<std::uint8_t*>(img.at(x, y));
                const bool noisy = y >= 30 && y < 40;
                for (int c = 0; c < 4; ++c)
                    p[c] = noisy ? std::uint8_t(x * 31 + y * 17 + c * 5) : std::uint8_t(y < 50 ? 60 + c : 200 - c);
            }
        return img;
    };
    Lists whole;
    whole.quad(x0, y0, x1, y1, colour, colour, 2, shape);
    Lists rows;
    for (float y = y0; y < y1; ++y) {
        rows.quad(x0, y, x1, y + 1, colour, colour, 2, shape);
        // Each row's place in the shape, as in the whole quad.
        for (std::size_t i = rows.lists.vertices.size() - 4; i < rows.lists.vertices.size(); ++i)
            rows.lists.vertices[i].local[1] = rows.lists.vertices[i].pos[1] - (y0 + y1) / 2;
    }
    Image drawn = backdrop(), by_rows = backdrop();
    SoftwareRenderer(1).render(whole.lists, 0, drawn.target());
    SoftwareRenderer(1).render(rows.lists, 0, by_rows.target());
    EXPECT_NE(drawn.bytes, backdrop().bytes);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(std::vector<std::uint8_t>(drawn.at(x, y), drawn.at(x, y) + 4),
                      std::vector<std::uint8_t>(by_rows.at(x, y), by_rows.at(x, y) + 4))
                << x << "," << y;
}

TEST(BandRaster, kept_edges_give_the_bytes_of_shading_every_pixel) {
    // Boxes, rounded fills and shadows whose pixel centres fall on a quarter
    // pixel are shaded the first frame, and from then on drawn from shaded
    // edges the renderer keeps; the same lists drawn by a band with nothing kept must give
    // the same bytes: borders 0 to past the radius, radii 0 to past half the
    // size and unequal by corner, alpha 0 to 255, gradients, clips through
    // corners, over a background plain in places and noisy in others, on one
    // band and on many, with and without the eight-pixel paths.
    std::mt19937 rng(5);
    const float radii[] = {0, 0.5f, 3, 6.25f, 20, 200};
    const float borders[] = {0, 1, 2.5f, 7};
    const std::uint32_t alphas[] = {0, 1, 128, 230, 254, 255};
    Lists l;
    const float whole[4] = {0, 0, 10000, 10000};
    for (int i = 0; i < 240; ++i) {
        const float x = float(int(rng() % 760) - 40) / 4, y = float(int(rng() % 760) - 40) / 4;
        const float w = 1 + float(rng() % 360) / 4, h = 1 + float(rng() % 360) / 4;
        const std::uint32_t a = alphas[i % 6];
        const auto top = rgba(rng() % 256, rng() % 256, rng() % 256, a);
        const auto bottom = i % 5 == 0 ? rgba(rng() % 256, rng() % 256, rng() % 256, alphas[(i / 6) % 6]) : top;
        const float mode = i % 7 == 0 ? 2.0f : i % 2 == 0 ? 1.0f : 3.0f;
        if (i % 9 == 0) {
            l.clip[0] = x + w * 0.1f, l.clip[1] = y + h * 0.15f, l.clip[2] = w * 0.7f, l.clip[3] = h * 0.6f;
        } else {
            std::copy(whole, whole + 4, l.clip);
        }
        const float param = mode == 2 ? float(1 + rng() % 20) / 4 : borders[i % 4];
        DrawVertex shape = box_shape(mode == 2 ? w / 2 - 3 * param : w / 2, mode == 2 ? h / 2 - 3 * param : h / 2,
                                     radii[i % 6], param, rgba(rng() % 256, rng() % 256, rng() % 256, alphas[(i + 2) % 6]));
        if (i % 11 == 0) shape.radii[1] = 2, shape.radii[3] = 9;
        l.quad(x, y, x + w, y + h, top, bottom, mode, shape);
    }
    auto background = [] {
        Image img(200, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                std::uint8_t* p = const_cast<std::uint8_t*>(img.at(x, y));
                const bool plain = (x / 50 + y / 40) % 2 == 0;
                for (int c = 0; c < 4; ++c) p[c] = plain ? std::uint8_t(40 + 30 * c) : std::uint8_t(x * 7 + y * 13 + c * 61);
            }
        return img;
    };
    const bool was = render::allow_wide_paths(true);
    for (bool wide : {true, false})
        for (bool bgra : {true, false})
            for (std::uint32_t threads : {1u, 8u}) {
                render::allow_wide_paths(wide);
                Image expected = background();
                render::BandJob job;
                job.stride = expected.width * 4;
                job.lists = &l.lists;
                job.end_batch = l.lists.batches.size();
                job.width = expected.width;
                job.end_row = expected.height;
                job.end_column = expected.width;
                job.bgra = bgra;
                render::rasterize_band(job, expected.bytes);
                SoftwareRenderer renderer(threads);
                for (int frame = 0; frame < 3; ++frame) {
                    Image drawn = background();
                    renderer.render(l.lists, 0, drawn.target(bgra));
                    if (frame > 0) {
                        EXPECT_GT(renderer.edges().size(), 100u);
                    }
                    for (int y = 0; y < 200; ++y)
                        for (int x = 0; x < 200; ++x)
                            ASSERT_EQ(std::vector<std::uint8_t>(drawn.at(x, y), drawn.at(x, y) + 4),
                                      std::vector<std::uint8_t>(expected.at(x, y), expected.at(x, y) + 4))
                                << x << "," << y << " wide " << wide << " bgra " << bgra << " threads " << threads
                                << " frame " << frame;
                }
            }
    render::allow_wide_paths(was);
}

TEST(BandRaster, one_kept_edge_serves_a_shape_wherever_it_is_drawn) {
    // The same box at whole-pixel offsets shades alike: one mask serves all,
    // made as soon as the box is seen twice, and a box a quarter pixel off,
    // or of another size, has its own, made when it is seen in the next frame.
    struct Case {
        float dx, dy;
        bool same;
    };
    const Case cases[] = {{0, 0, true}, {7, 0, true}, {0, 13, true}, {31, 29, true}, {0.25f, 0, false}, {0, 0.5f, false}};
    const DrawVertex shape = box_shape(10, 6, 4, 1, rgba(1, 2, 3, 255));
    for (const Case& c : cases) {
        Lists l;
        l.quad(2, 3, 22, 15, rgba(200, 100, 50, 200), rgba(200, 100, 50, 200), 1, shape);
        l.quad(2 + c.dx, 3 + c.dy, 22 + c.dx, 15 + c.dy, rgba(9, 9, 9, 255), rgba(9, 9, 9, 255), 1, shape);
        SoftwareRenderer renderer(1);
        Image img(64, 64, 30);
        renderer.render(l.lists, 0, img.target());
        EXPECT_EQ(renderer.edges().size(), c.same ? 1u : 0u) << c.dx << "," << c.dy;
        renderer.render(l.lists, 0, img.target());
        EXPECT_EQ(renderer.edges().size(), c.same ? 1u : 2u) << c.dx << "," << c.dy;
    }
    Lists sizes;
    sizes.quad(2, 3, 22, 15, rgba(200, 100, 50, 200), rgba(200, 100, 50, 200), 1, shape);
    sizes.quad(30, 3, 51, 15, rgba(200, 100, 50, 200), rgba(200, 100, 50, 200), 1, box_shape(10.5f, 6, 4, 1, 0));
    SoftwareRenderer renderer(1);
    Image img(64, 64, 30);
    renderer.render(sizes.lists, 0, img.target());
    renderer.render(sizes.lists, 0, img.target());
    EXPECT_EQ(renderer.edges().size(), 2u);
}
