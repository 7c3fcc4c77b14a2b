#pragma once
// A 1920 x 1080 frame of a typical UI as quorl draw lists: a few thousand
// boxes and fills, a few thousand glyph quads from an 8-pixel glyph atlas,
// two large shadows and one backdrop blur. Shared by the renderer benchmarks
// so that they measure the same frame.

#include <cstdint>
#include <random>

#include "ui/drawlist.h"

namespace bench {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;
constexpr std::uint32_t kAtlasSide = 512;
constexpr int kGlyphSide = 8;

inline std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

struct FrameBuilder {
    quorl::DrawLists lists;

    void quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float mode, float radius, float border,
              float sigma, const float uv[4] = nullptr) {
        const auto base = std::uint32_t(lists.vertices.size());
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            quorl::DrawVertex v{};
            v.pos[0] = corners[i][0];
            v.pos[1] = corners[i][1];
            if (uv) {
                v.uv[0] = i == 1 || i == 2 ? uv[2] : uv[0];
                v.uv[1] = i >= 2 ? uv[3] : uv[1];
            }
            v.local[0] = corners[i][0] - cx;
            v.local[1] = corners[i][1] - cy;
            v.half[0] = (x1 - x0) / 2 - (mode == 2 ? 3 * sigma : 0);
            v.half[1] = (y1 - y0) / 2 - (mode == 2 ? 3 * sigma : 0);
            for (float& r : v.radii) r = radius;
            v.params[0] = mode == 2 ? sigma : border;
            v.params[1] = mode;
            v.colour = colour;
            v.border_colour = rgba(90, 90, 110, 255);
            lists.vertices.push_back(v);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(base + i);
    }
    void batch(std::uint32_t first, std::uint64_t texture = 0, float blur = 0) {
        lists.batches.push_back({{0, 0, float(kWidth), float(kHeight)}, texture, first,
                                 std::uint32_t(lists.indices.size()) - first, {blur, blur > 0 ? 14.0f : 0.0f}});
    }
};

inline quorl::DrawLists typical_frame() {
    std::mt19937 rng(42);
    FrameBuilder f;
    // Window background, two shadowed panels.
    f.quad(0, 0, kWidth, kHeight, rgba(24, 26, 30, 255), 4, 0, 0, 0);
    f.quad(80, 80, 980, 780, rgba(0, 0, 0, 140), 2, 12, 0, 16);
    f.quad(1000, 120, 1860, 900, rgba(0, 0, 0, 140), 2, 12, 0, 16);
    f.batch(0);
    // A frosted panel over what is drawn so far.
    f.batch(std::uint32_t(f.lists.indices.size()), 0, 24);
    // Boxes with borders, rounded fills and solid rows: a few thousand, the
    // sizes of buttons, fields and list rows, about one screen's area in all.
    std::uint32_t first = std::uint32_t(f.lists.indices.size());
    for (int i = 0; i < 3000; ++i) {
        const float x = float(rng() % (kWidth - 200)), y = float(rng() % (kHeight - 40));
        const float w = 16 + float(rng() % 100), h = 12 + float(rng() % 16);
        const int kind = i % 3;
        f.quad(x, y, x + w, y + h, rgba(40 + rng() % 60, 44 + rng() % 60, 52 + rng() % 60, kind == 2 ? 255 : 230),
               kind == 0 ? 1.0f : kind == 1 ? 3.0f : 4.0f, 6, 1, 0);
    }
    f.batch(first);
    // Text: glyph quads at one texel per pixel, in lines of 80 characters
    // spread over the window as paragraphs and labels are.
    first = std::uint32_t(f.lists.indices.size());
    const float texel = 1.0f / kAtlasSide;
    for (int i = 0; i < 6000; ++i) {
        const int line = i / 80, column = i % 80;
        const float x = 40 + float((line % 2) * 960 + column * kGlyphSide);
        const float y = 40 + float((line / 2) * 3 * kGlyphSide);
        const float gx = float(rng() % (kAtlasSide / kGlyphSide)) * kGlyphSide * texel;
        const float gy = float(rng() % (kAtlasSide / kGlyphSide)) * kGlyphSide * texel;
        const float uv[4] = {gx, gy, gx + kGlyphSide * texel, gy + kGlyphSide * texel};
        f.quad(x, y, x + kGlyphSide, y + kGlyphSide, rgba(220, 222, 228, 255), 0, 0, 0, 0, uv);
    }
    f.batch(first);
    f.lists.batches[1].clip[0] = 300;
    f.lists.batches[1].clip[1] = 200;
    f.lists.batches[1].clip[2] = 600;
    f.lists.batches[1].clip[3] = 400;
    return f.lists;
}

}  // namespace bench
