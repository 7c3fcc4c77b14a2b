// The GPU path against the software renderer: the same frame drawn both ways
// must give the same pixels within a small per-channel tolerance. Under a
// display (the e2e script's virtual X server) SDL's OpenGL renderer draws;
// without one, SDL's off-screen video and its software rasteriser do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plat/gpu.h"
#include "plat/window.h"
#include "render/bitmap_id.h"
#include "render/canvas.h"
#include "render/gpu.h"
#include "render/software.h"

namespace {

using quorl::DrawVertex;

constexpr std::int32_t kWidth = 160, kHeight = 120;
// Per channel, bytes: rounding of straight colours, and SDL's software blender
// divides by 256 where the CPU path divides by 255.
constexpr int kTolerance = 4;

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(g) << 8 | r;
}

struct FrameBuilder {
    quorl::DrawLists lists;

    // A quad of one kind with its box fields; uv spans the texture 0..1 by default.
    void quad(float x, float y, float w, float h, int kind, std::uint32_t colour, float radius = 0,
              float param = 0, std::uint32_t border = 0, float margin = 0, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        const std::uint32_t base = static_cast<std::uint32_t>(lists.vertices.size());
        const float hx = w / 2, hy = h / 2;
        const float xs[4] = {x - margin, x + w + margin, x + w + margin, x - margin};
        const float ys[4] = {y - margin, y - margin, y + h + margin, y + h + margin};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            DrawVertex v{};
            v.pos[0] = xs[k];
            v.pos[1] = ys[k];
            v.uv[0] = us[k];
            v.uv[1] = vs[k];
            v.local[0] = xs[k] - (x + hx);
            v.local[1] = ys[k] - (y + hy);
            v.half[0] = hx;
            v.half[1] = hy;
            for (float& r : v.radii) r = radius;
            v.params[0] = param;
            v.params[1] = static_cast<float>(kind);
            v.colour = colour;
            v.border_colour = border;
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
    }

    void batch(float x, float y, float w, float h, std::uint64_t texture, std::size_t first) {
        quorl::Batch b{};
        b.clip[0] = x;
        b.clip[1] = y;
        b.clip[2] = w;
        b.clip[3] = h;
        b.texture = texture;
        b.first_index = static_cast<std::uint32_t>(first);
        b.index_count = static_cast<std::uint32_t>(lists.indices.size() - first);
        lists.batches.push_back(b);
    }

    void blur(float x, float y, float w, float h, float radius, float corner) {
        quorl::Batch b{};
        b.clip[0] = x;
        b.clip[1] = y;
        b.clip[2] = w;
        b.clip[3] = h;
        b.first_index = static_cast<std::uint32_t>(lists.indices.size());
        b.param[0] = radius;
        b.param[1] = corner;
        lists.batches.push_back(b);
    }
};

struct Gpu : testing::Test {
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window = plat::create_main_window("gpu test", kWidth, kHeight, 1, 1, false).window;
    }

    static plat::WindowHandle window;
};
plat::WindowHandle Gpu::window;

// A frame with every kind and a backdrop blur, over a coverage atlas and an image.
struct TestFrame {
    render::SoftwareRenderer store{1};
    FrameBuilder f;
    std::uint64_t atlas = 0, image = 0;
    quorl::FrameDrawData data;

    TestFrame() {
        std::vector<std::uint8_t> coverage(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) coverage[y * 16 + x] = static_cast<std::uint8_t>((x * 16 + y * 7) & 0xFF);
        atlas = store.create_texture(16, 16, 1, coverage.data(), coverage.size());
        std::vector<std::uint8_t> pixels(8 * 8 * 4);
        for (int k = 0; k < 64; ++k) {
            pixels[k * 4 + 0] = static_cast<std::uint8_t>(k * 4);
            pixels[k * 4 + 1] = static_cast<std::uint8_t>(255 - k * 3);
            pixels[k * 4 + 2] = 90;
            pixels[k * 4 + 3] = static_cast<std::uint8_t>(k % 2 ? 255 : 160);
        }
        image = store.create_texture(8, 8, 4, pixels.data(), pixels.size());

        f.quad(10, 10, 60, 40, 4, rgba(200, 40, 40, 255));                       // opaque fill
        f.quad(40, 30, 60, 40, 4, rgba(40, 200, 90, 128));                       // half-transparent over it
        f.quad(20, 60, 48, 32, 1, rgba(30, 60, 220, 230), 8, 2, rgba(250, 250, 250, 255), 1);  // bordered box
        f.quad(90, 70, 40, 30, 2, rgba(0, 0, 0, 200), 6, 5, 0, 15);              // shadow
        f.batch(0, 0, kWidth, kHeight, 0, 0);
        std::size_t first = f.lists.indices.size();
        // Text alone in its batch goes to the device as textured triangles.
        f.quad(100, 8, 16, 16, 0, rgba(255, 230, 120, 255));                     // one-to-one glyph
        f.quad(60, 100, 16, 16, 0, rgba(120, 230, 255, 200), 0, 0, 0, 0, 0.25f, 0.25f, 0.75f, 0.75f);  // scaled
        f.quad(20, 8, 30, 10, 4, rgba(240, 240, 240, 255));                      // a flat line among text
        f.batch(0, 0, kWidth, kHeight, 0, first);
        first = f.lists.indices.size();
        f.quad(120, 40, 32, 32, 3, rgba(255, 255, 255, 255), 10);                // rounded image
        f.batch(0, 0, kWidth, kHeight, image, first);
        first = f.lists.indices.size();
        f.quad(5, 95, 60, 20, 4, rgba(250, 250, 0, 255));                        // cut by its clip
        f.batch(10.5f, 100, 30, 40, 0, first);
        f.blur(60, 20, 50, 40, 8, 6);
        first = f.lists.indices.size();
        f.quad(70, 30, 20, 12, 4, rgba(255, 255, 255, 90));                       // drawn over the glass
        f.batch(0, 0, kWidth, kHeight, 0, first);

        data.lists = &f.lists;
        data.atlas_texture = atlas;
        data.pixel_width = kWidth;
        data.pixel_height = kHeight;
        data.clear_colour = rgba(18, 20, 28, 255);
    }

    std::vector<std::uint32_t> software() {
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight, 0xFF12141Cu);  // the clear colour
        render::RenderTarget target;
        target.buffer = std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(pixels.data()), pixels.size() * 4);
        target.width = kWidth;
        target.height = kHeight;
        target.stride = kWidth * 4;
        target.clip = {0, 0, kWidth, kHeight};
        store.render(f.lists, atlas, target);
        return pixels;
    }
};

int worst_channel_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                             std::size_t* where) {
    int worst = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(int(a[k] >> shift & 0xFF) - int(b[k] >> shift & 0xFF));
            if (d > worst) {
                worst = d;
                *where = k;
            }
        }
    return worst;
}

TEST_F(Gpu, frame_matches_the_software_renderer) {
    auto device = plat::open_gpu(window, {true});
    ASSERT_TRUE(device) << device.error();
    std::printf("drawing with %s\n", (*device)->description().c_str());
    TestFrame frame;
    const std::vector<std::uint32_t> expected = frame.software();

    render::GpuFrameDrawer drawer(**device);
    ASSERT_TRUE(drawer.draw(frame.data, frame.store.slots()));
    const std::vector<std::uint32_t> drawn = (*device)->read_pixels({0, 0, kWidth, kHeight});
    ASSERT_EQ(drawn.size(), expected.size());
    std::size_t where = 0;
    const int worst = worst_channel_difference(drawn, expected, &where);
    EXPECT_LE(worst, kTolerance) << "at x " << where % kWidth << ", y " << where / kWidth << ": gpu " << std::hex
                                 << drawn[where] << ", software " << expected[where];
    // The frame is not trivially uniform: the shapes are there.
    EXPECT_NE(drawn[std::size_t(20) * kWidth + 20], drawn[0]);
    EXPECT_TRUE((*device)->present());
}

TEST_F(Gpu, textures_cross_to_the_device_only_when_they_change) {
    auto device = plat::open_gpu(window, {true});
    ASSERT_TRUE(device) << device.error();
    if (!(*device)->filters_linearly()) GTEST_SKIP() << "text is drawn in patches on SDL's software rasteriser";
    TestFrame frame;
    render::GpuFrameDrawer drawer(**device);
    ASSERT_TRUE(drawer.draw(frame.data, frame.store.slots()));
    ASSERT_TRUE(drawer.draw(frame.data, frame.store.slots()));
    EXPECT_EQ(drawer.texture_uploads(), 1u);  // the atlas; the image is drawn through patches

    const std::uint8_t dark[4] = {255, 255, 255, 255};
    frame.store.update_texture(frame.atlas, 0, 0, 2, 2, dark, 2);
    ASSERT_TRUE(drawer.draw(frame.data, frame.store.slots()));
    EXPECT_EQ(drawer.texture_uploads(), 2u);
    std::size_t where = 0;
    EXPECT_LE(worst_channel_difference((*device)->read_pixels({0, 0, kWidth, kHeight}), frame.software(), &where),
              kTolerance);
}

TEST_F(Gpu, window_renderer_draws_in_software_when_the_gpu_is_off) {
    TestFrame frame;
    auto store = std::shared_ptr<render::SoftwareRenderer>(&frame.store, [](render::SoftwareRenderer*) {});
    render::WindowRenderer renderer(window, store, render::GpuChoice::Off);
    EXPECT_FALSE(renderer.on_gpu());
    EXPECT_EQ(renderer.description(), "software");
    renderer.draw(frame.data);
    const std::vector<std::uint32_t> expected = frame.software();
    ASSERT_EQ(renderer.software_pixels().size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), renderer.software_pixels().begin()));
}

TEST_F(Gpu, window_renderer_uses_the_gpu_when_one_starts) {
    TestFrame frame;
    auto store = std::shared_ptr<render::SoftwareRenderer>(&frame.store, [](render::SoftwareRenderer*) {});
    render::WindowRenderer renderer(window, store, render::GpuChoice::AnyAdapter);
    ASSERT_TRUE(renderer.on_gpu()) << renderer.take_notice();
    renderer.draw(frame.data);
    EXPECT_TRUE(renderer.on_gpu());
    EXPECT_EQ(renderer.take_notice(), "");
    EXPECT_TRUE(renderer.software_pixels().empty());
}

}  // namespace

namespace {

// The same painting on a canvas of pixels and on a recording canvas.
struct Painting {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0xFF12141Cu);
    render::Canvas direct = render::canvas_over(pixels.data(), kWidth, kHeight);
    render::Recorder recorder;
    render::Canvas recording = render::canvas_recording(recorder, kWidth, kHeight);

    template <class Paint>
    void both(Paint paint) {
        paint(direct);
        paint(recording);
    }
};

render::CachedGlyph test_glyph(std::int32_t w, std::int32_t h) {
    render::CachedGlyph g;
    g.width = std::uint64_t(w);
    g.height = std::uint64_t(h);
    g.coverage.resize(g.width * g.height);
    for (std::size_t k = 0; k < g.coverage.size(); ++k) g.coverage[k] = static_cast<std::uint8_t>((k * 37) & 0xFF);
    g.bitmap_id = render::next_bitmap_id();
    return g;
}

quorl::FrameDrawData empty_frame() {
    quorl::FrameDrawData f;
    f.pixel_width = kWidth;
    f.pixel_height = kHeight;
    f.clear_colour = rgba(0x12, 0x14, 0x1C, 255);
    return f;
}

std::vector<std::uint32_t> gpu_pixels(plat::GpuDevice& device, render::GpuFrameDrawer& drawer,
                                      const render::Recorder& recorder) {
    EXPECT_TRUE(drawer.draw(empty_frame(), {}, &recorder));
    return device.read_pixels({0, 0, kWidth, kHeight});
}

TEST_F(Gpu, recorded_commands_match_the_canvas) {
    Painting p;
    const render::CachedGlyph glyph = test_glyph(14, 12);
    std::vector<std::uint32_t> image(10 * 6);
    for (std::size_t k = 0; k < image.size(); ++k) {
        const std::uint32_t a = k % 3 ? 255 : 120;
        image[k] = a << 24 | ((a * 200 / 255) << 16) | ((a * (k * 9 % 256) / 255) << 8) | (a * 40 / 255);
    }
    p.both([&](render::Canvas& c) {
        render::fill_rect(c, {5, 5, 70, 50}, 0x3060C0);
        render::fill_rounded_rect(c, {20, 20, 60, 40}, 9, 0xE0A020, 200);
        render::fill_rounded_rect(c, {90, 10, 50, 50}, 25, 0x20C080, 255);
        render::blend_glyph(c, glyph, 100, 70, 0xFFFFFF);
        render::blit_image(c, image.data(), image.size(), 10, 30, 80);  // one-shot
        // A glyph cut in half by the clip, and a rounded rectangle cut by it.
        const core::Rect whole = c.clip;
        c.clip = {0, 0, 127, kHeight};
        render::blend_glyph(c, glyph, 120, 90, 0xFF4040);
        render::fill_rounded_rect(c, {110, 60, 40, 30}, 8, 0x808080, 255);
        c.clip = whole;
    });
    render::record_image(p.recorder, true, render::next_bitmap_id(), image.data(), image.size(), 10, 60, 95,
                         p.recording.clip);
    render::blit_image(p.direct, image.data(), image.size(), 10, 60, 95);

    auto device = plat::open_gpu(window, {true});
    ASSERT_TRUE(device) << device.error();
    render::GpuFrameDrawer drawer(**device);
    const std::vector<std::uint32_t> drawn = gpu_pixels(**device, drawer, p.recorder);
    ASSERT_EQ(drawn.size(), p.pixels.size());
    std::size_t where = 0;
    EXPECT_LE(worst_channel_difference(drawn, p.pixels, &where), kTolerance)
        << "at x " << where % kWidth << ", y " << where / kWidth << std::hex << ": gpu " << drawn[where]
        << ", canvas " << p.pixels[where];
    EXPECT_EQ(drawer.single_images(), 1u);  // the one-shot image

    // In software the recorded frame is the canvas's own picture.
    auto store = std::make_shared<render::SoftwareRenderer>(1);
    render::WindowRenderer software(window, store, render::GpuChoice::Off);
    software.draw(empty_frame(), &p.recorder);
    EXPECT_TRUE(p.recorder.commands.empty());
    ASSERT_EQ(software.software_pixels().size(), p.pixels.size());
    EXPECT_LE(worst_channel_difference({software.software_pixels().begin(), software.software_pixels().end()},
                                       p.pixels, &where),
              0);
}

TEST_F(Gpu, a_full_atlas_is_emptied_and_filled_again) {
    auto device = plat::open_gpu(window, {true});
    ASSERT_TRUE(device) << device.error();
    render::GpuFrameDrawer drawer(**device);
    Painting p;
    // 51 x 51 glyphs of 40 x 40 fill the atlas (its first shelf also holds
    // the white texel); the last ones start it again.
    // Each lights one pixel of its own, so each pixel blends once or twice.
    std::vector<render::CachedGlyph> glyphs;
    for (int k = 0; k < 51 * 51 + 3; ++k) {
        render::CachedGlyph g = test_glyph(40, 40);
        std::fill(g.coverage.begin(), g.coverage.end(), 0);
        g.coverage[std::size_t(k) % g.coverage.size()] = 255;
        glyphs.push_back(std::move(g));
    }
    p.both([&](render::Canvas& c) {
        for (std::size_t k = 0; k < glyphs.size(); ++k)
            render::blend_glyph(c, glyphs[k], 10, 10, 0x10F0F0 + std::uint32_t(k));
    });
    const std::vector<std::uint32_t> drawn = gpu_pixels(**device, drawer, p.recorder);
    EXPECT_EQ(drawer.atlas_resets(), 1u);
    std::size_t where = 0;
    EXPECT_LE(worst_channel_difference(drawn, p.pixels, &where), kTolerance);
    // What was placed after the reset stays for the next frame.
    EXPECT_TRUE(drawer.atlas().find(glyphs.back().bitmap_id).has_value());
    EXPECT_FALSE(drawer.atlas().find(glyphs.front().bitmap_id).has_value());
}

TEST_F(Gpu, a_bitmap_larger_than_the_atlas_draws_from_its_own_texture) {
    auto device = plat::open_gpu(window, {true});
    ASSERT_TRUE(device) << device.error();
    render::GpuFrameDrawer drawer(**device);
    Painting p;
    const render::CachedGlyph tall = test_glyph(3, 2100);
    p.both([&](render::Canvas& c) { render::blend_glyph(c, tall, 50, -1000, 0xFFFFFF); });
    const std::vector<std::uint32_t> drawn = gpu_pixels(**device, drawer, p.recorder);
    EXPECT_EQ(drawer.single_images(), 1u);
    std::size_t where = 0;
    EXPECT_LE(worst_channel_difference(drawn, p.pixels, &where), kTolerance);
}

}  // namespace

namespace {

TEST_F(Gpu, hardware_only_refuses_the_software_rasteriser) {
    // Only SDL's software rasteriser on offer: refused unless software is allowed.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto refused = plat::open_gpu(window, {false});
    auto allowed = plat::open_gpu(window, {true});
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().rfind("the GPU is unavailable: ", 0), 0u) << refused.error();
    ASSERT_TRUE(allowed.has_value()) << allowed.error();
    EXPECT_EQ((*allowed)->description(), "SDL renderer software");

    // The window renderer then draws in software and says why, once.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto store = std::make_shared<render::SoftwareRenderer>(1);
    render::WindowRenderer renderer(window, store, render::GpuChoice::Hardware);
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_FALSE(renderer.on_gpu());
    EXPECT_NE(renderer.take_notice().find("frames are drawn in software"), std::string::npos);
    EXPECT_EQ(renderer.take_notice(), "");
    quorl::FrameDrawData frame;
    frame.pixel_width = 8;
    frame.pixel_height = 4;
    frame.clear_colour = rgba(10, 20, 30, 255);
    renderer.draw(frame);
    ASSERT_EQ(renderer.software_pixels().size(), 32u);
    EXPECT_EQ(renderer.software_pixels()[0], 0xFF0A141Eu);
}

}  // namespace

namespace {

TEST_F(Gpu, an_off_screen_device_draws_the_same_frame) {
    auto device = plat::open_gpu({}, {true});
    ASSERT_TRUE(device) << device.error();
    TestFrame frame;
    render::GpuFrameDrawer drawer(**device);
    ASSERT_TRUE(drawer.draw(frame.data, frame.store.slots()));
    EXPECT_TRUE((*device)->present());  // nothing to show: the frame stays in the target
    std::size_t where = 0;
    EXPECT_LE(worst_channel_difference((*device)->read_pixels({0, 0, kWidth, kHeight}), frame.software(), &where),
              kTolerance);
    // Reading outside the target gives nothing.
    EXPECT_TRUE((*device)->read_pixels({kWidth - 4, 0, 8, 8}).empty());
}

TEST_F(Gpu, hardware_only_refuses_an_opengl_driver_that_rasterises_on_the_cpu) {
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    auto allowed = plat::open_gpu(window, {true});
    const std::string description = allowed ? (*allowed)->description() : std::string();
    allowed = std::unexpected(std::string());  // one renderer a window: this one goes first
    auto refused = plat::open_gpu(window, {false});
    unsetenv("SDL_RENDER_DRIVER");
    if (description.empty()) GTEST_SKIP() << "no OpenGL renderer starts here";
    if (!plat::names_software_rasteriser(description))
        GTEST_SKIP() << "OpenGL runs on a hardware GPU here: " << description;
    ASSERT_FALSE(refused.has_value()) << (*refused)->description();
    EXPECT_NE(refused.error().find("software rasteriser"), std::string::npos) << refused.error();
}

TEST_F(Gpu, cpu_frames_send_only_their_dirty_part_and_keep_the_rest) {
    auto store = std::make_shared<render::SoftwareRenderer>(1);
    render::WindowRenderer renderer({}, store, render::GpuChoice::AnyAdapter);
    ASSERT_TRUE(renderer.on_gpu()) << renderer.take_notice();
    constexpr std::int32_t w = 16, h = 8;
    std::vector<std::uint32_t> first(std::size_t(w) * h, 0x00112233), second(std::size_t(w) * h, 0x00445566);
    renderer.show_pixels(first, w, h, {0, 0, 1, 1});  // a new frame texture takes all of the frame
    EXPECT_EQ(renderer.frame_texels_sent(), std::uint64_t(w) * h);
    renderer.show_pixels(second, w, h, {4, 2, 3, 2});
    EXPECT_EQ(renderer.frame_texels_sent(), std::uint64_t(w) * h + 6);
    ASSERT_TRUE(renderer.on_gpu());
    const std::vector<std::uint32_t> shown = renderer.device()->read_pixels({0, 0, w, h});
    ASSERT_EQ(shown.size(), std::size_t(w) * h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 2 && y < 4;
            EXPECT_EQ(shown[std::size_t(y) * w + x], inside ? 0xFF445566u : 0xFF112233u) << x << "," << y;
        }
}

}  // namespace
