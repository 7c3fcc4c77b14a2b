/*
 * Blurs a rounded rectangle of a four-byte-per-pixel target in place. `blur_backdrop` clips the
 * region, averages blocks of pixels into a small grid of float cells, runs three horizontal and
 * vertical box blurs over that grid, then enlarges it back onto the target with linear
 * interpolation and soft corners. The steps must keep this order: the grid is the only copy of the
 * picture, and the last step overwrites the pixels it was made from. Shrinking and enlarging can
 * be divided among workers by rows, while the box blurs run on the calling thread. The SSE2 and
 * AVX2 branches follow the plain loops operation by operation.
 */
#include "render/blur.h"

#include "render/band.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
// Four pixels at a time where the processor has AVX2; the build compiles
// this file with contraction off, so each product and sum rounds as in the
// one-pixel path.
#define TESSALOO_BLUR_AVX2 1
// Lets a single function use AVX2 instructions while the rest of the file keeps the build's
// baseline, so such a function may run only after `has_avx2` has returned true.
#define TESSALOO_BLUR_WIDE __attribute__((target("avx2")))
#endif

namespace render {
namespace {

// Converting a float outside the range of the integer type is undefined, so NaN becomes 0 and huge
// or infinite values stop at 9.0e18, just inside the 64-bit limit of about 9.22e18.
std::int64_t floor_i(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(std::floor(v), -9.0e18f, 9.0e18f));
}
std::int64_t ceil_i(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(std::ceil(v), -9.0e18f, 9.0e18f));
}

// Adding a half before the truncating cast rounds to nearest: 99.6 becomes 100.1 and then 100. The
// clamp comes after the half, so 255 stays 255 rather than 255.5.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

#if defined(__SSE2__)
// One pixel's four channels between two cells, as `to_byte(l + (h - l) * f)`
// gives each: the same operations lane by lane.
void write_between(std::uint8_t* out, const BlurCell& low, const BlurCell& high, float fraction) {
    const __m128 l = _mm_loadu_ps(low.c), h = _mm_loadu_ps(high.c);
    const __m128 value = _mm_add_ps(l, _mm_mul_ps(_mm_sub_ps(h, l), _mm_set1_ps(fraction)));
    const __m128 clamped =
        _mm_min_ps(_mm_max_ps(_mm_add_ps(value, _mm_set1_ps(0.5f)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    // The conversion truncates, as the cast in `to_byte` does. The values already lie in 0..255,
    // so the saturating packs below only narrow them.
    const __m128i words = _mm_cvttps_epi32(clamped);
    const __m128i zero = _mm_setzero_si128();
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(words, zero), zero));
    std::memcpy(out, &bytes, 4);
}
#endif

#if defined(TESSALOO_BLUR_AVX2)
// Two pixels between their cells, as `write_between` gives each, as words
// in two halves of a register.
TESSALOO_BLUR_WIDE inline __m256i between_pair(const BlurCell* cells, const UpsampleColumn& a, const UpsampleColumn& b) {
    // `_mm256_set_m128` takes the high half first, so `a` lands in the low half and `b` in the
    // high one.
    const __m256 l = _mm256_set_m128(_mm_loadu_ps(cells[b.first].c), _mm_loadu_ps(cells[a.first].c));
    const __m256 h = _mm256_set_m128(_mm_loadu_ps(cells[b.second].c), _mm_loadu_ps(cells[a.second].c));
    const __m256 f = _mm256_set_m128(_mm_set1_ps(b.fraction), _mm_set1_ps(a.fraction));
    const __m256 value = _mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(h, l), f));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(value, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()),
                                             _mm256_set1_ps(255.0f)));
}

// `write_between` for `count` pixels in a row, four at a time; returns how
// many it wrote: a multiple of four.
TESSALOO_BLUR_WIDE std::size_t write_between_fours(std::uint8_t* out, const BlurCell* cells,
                                                  const UpsampleColumn* columns, std::size_t count) {
    // After packing, the pixels' words lie 0 2 0 2 | 1 3 1 3.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    // Packing works within each 128-bit half, so pixels 0 and 2 end up in words 0 and 1, and
    // pixels 1 and 3 in words 4 and 5. Picking words 0, 4, 1, 5 restores the drawing order.
    std::size_t c = 0;
    for (; c + 4 <= count; c += 4) {
        const __m256i first = between_pair(cells, columns[c], columns[c + 1]);
        const __m256i second = between_pair(cells, columns[c + 2], columns[c + 3]);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(first, second), _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
    }
    return c;
}

// The processor is asked once, but the setting is read on every call, so turning the wide paths
// off takes effect at the next row.
bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && wide_paths_allowed();
}
#endif

}  // namespace

// Cells a side for the shrunken grid: a sixth of the radius, rounded down, from 1 up to
// `kMaxBlurDownsample`. Before the cap, radius 20 gives floor(3.33) = 3. The negated test also
// sends NaN to 1.
std::int32_t blur_downsample(float radius) {
    const float s = std::floor(radius / 6.0f);
    if (!(s >= 1)) return 1;
    return static_cast<std::int32_t>(std::min(s, static_cast<float>(kMaxBlurDownsample)));
}

// Chooses k so that three boxes of 2k + 1 cells have together about the variance of a Gaussian
// with this sigma, measured in cells. Radius 20 with factor 3 gives sigma 6.67, then (sqrt(178.8)
// - 1) / 2 = 6.19, so k = 6 and the box is 13 cells wide. The result is at least 1, also for a
// zero or NaN radius.
std::size_t blur_box_radius(float radius, std::int32_t factor) {
    const float sigma = radius / static_cast<float>(factor);
    const float k = std::round((std::sqrt(12.0f * sigma * sigma / 3.0f + 1.0f) - 1.0f) * 0.5f);
    if (!(k >= 1)) return 1;
    return static_cast<std::size_t>(std::min(k, static_cast<float>(kMaxBoxRadius)));
}

// Averages 2k + 1 neighbours along each line with a running sum, so the cost of a cell doesn't
// grow with k. Source and destination must be different vectors, because a cell is still read, to
// be dropped from the sum, after its own result is written. Both `gw` and `gh` must be at least 1.
void box_blur_pass(const std::vector<BlurCell>& source, std::vector<BlurCell>& destination, std::size_t gw,
                   std::size_t gh, std::size_t k, bool horizontal) {
    const std::size_t lines = horizontal ? gh : gw;
    const std::size_t n = horizontal ? gw : gh;
    const float inv = 1.0f / static_cast<float>(2 * k + 1);
    for (std::size_t line = 0; line < lines; ++line) {
        auto index = [&](std::int64_t i) {
            // Positions past either end repeat the edge cell, so the divisor stays 2k + 1
            // everywhere and edges don't darken. With k = 1 the first cell a, followed by b,
            // averages a, a and b.
            const auto p = static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(n) - 1));
            return horizontal ? line * gw + p : p * gw + line;
        };
        const auto kk = static_cast<std::int64_t>(k);
#if defined(__SSE2__)
        // The four channels side by side, each by the same steps.
        __m128 sum = _mm_setzero_ps();
        for (std::int64_t i = -kk; i <= kk; ++i) sum = _mm_add_ps(sum, _mm_loadu_ps(source[index(i)].c));
        const __m128 scale = _mm_set1_ps(inv);
        for (std::size_t i = 0; i < n; ++i) {
            const auto ii = static_cast<std::int64_t>(i);
            _mm_storeu_ps(destination[index(ii)].c, _mm_mul_ps(sum, scale));
            // The window moves on after the write: the cell entering at i + k + 1 is added and the
            // one leaving at i - k is taken out, ready for i + 1.
            const __m128 add = _mm_loadu_ps(source[index(ii + kk + 1)].c), drop = _mm_loadu_ps(source[index(ii - kk)].c);
            sum = _mm_add_ps(sum, _mm_sub_ps(add, drop));
        }
#else
        float sum[4] = {0, 0, 0, 0};
        for (std::int64_t i = -kk; i <= kk; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += source[index(i)].c[c];
        for (std::size_t i = 0; i < n; ++i) {
            const auto ii = static_cast<std::int64_t>(i);
            BlurCell& out = destination[index(ii)];
            const BlurCell& add = source[index(ii + kk + 1)];
            const BlurCell& drop = source[index(ii - kk)];
            for (int c = 0; c < 4; ++c) {
                out.c[c] = sum[c] * inv;
                sum[c] += add.c[c] - drop.c[c];
            }
        }
#endif
    }
}

// Maps the centre of each pixel column to a position between cell centres. With factor 3, column 2
// lies at 2.5 / 3 - 0.5 = 0.33, between cells 0 and 1, and column 4 exactly on cell 1. Columns
// beyond the outer cell centres are held to the edge cell. `gw` must be at least 1, or `gw - 1`
// wraps.
std::vector<UpsampleColumn> upsample_columns(std::size_t columns, std::int32_t factor, std::size_t gw) {
    std::vector<UpsampleColumn> table(columns);
    const float s = static_cast<float>(factor);
    const float last = static_cast<float>(gw - 1);
    for (std::size_t c = 0; c < columns; ++c) {
        const float j = std::clamp((static_cast<float>(c) + 0.5f) / s - 0.5f, 0.0f, last);
        const auto j0 = static_cast<std::uint64_t>(std::floor(j));
        table[c] = {j0, std::min<std::uint64_t>(j0 + 1, gw - 1), j - static_cast<float>(j0)};
    }
    return table;
}

void blur_backdrop(std::span<std::uint8_t> target, std::int32_t width, std::int32_t height, std::int64_t stride,
                   const PixelClip& clip, const BlurRegion& region, const SplitRun& split) {
    // Without a `split` the whole range runs here. A `split` has to finish all its work before
    // returning, since the work refers to locals and the next step reads the whole grid.
    auto each_range = [&split](std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
        if (split)
            split(count, work);
        else
            work(0, count);
    };
    // The region is rounded outwards to whole pixels, then cut to the clip and the target.
    const std::int64_t x0 = std::max<std::int64_t>(std::max(floor_i(region.x), std::int64_t(clip.x)), 0);
    const std::int64_t x1 = std::min({ceil_i(region.x + region.width), std::int64_t(clip.x) + clip.width,
                                      std::int64_t(width)});
    const std::int64_t y0 = std::max<std::int64_t>(std::max(floor_i(region.y), std::int64_t(clip.y)), 0);
    const std::int64_t y1 = std::min({ceil_i(region.y + region.height), std::int64_t(clip.y) + clip.height,
                                      std::int64_t(height)});
    if (x0 >= x1 || y0 >= y1) return;
    // The last row needs only its bytes up to `x1`, not a full stride. A target too small for that
    // is left untouched.
    if (std::uint64_t(y1 - 1) * std::uint64_t(stride) + std::uint64_t(x1) * 4 > target.size()) return;
    const auto cols = static_cast<std::size_t>(x1 - x0), rows = static_cast<std::size_t>(y1 - y0);

    const std::int32_t s = blur_downsample(region.radius);
    // Rounded up, so a partial block at the right or bottom still gets a cell: 10 columns with
    // factor 3 make 4 cells, the last one pixel wide. After the early returns both sizes are at
    // least 1.
    const std::size_t gw = (cols + s - 1) / s, gh = (rows + s - 1) / s;
    std::vector<BlurCell> grid(gw * gh), pass(gw * gh);
    auto pixel = [&](std::int64_t x, std::int64_t y) { return target.data() + y * stride + x * 4; };

    each_range(gh, [&](std::size_t first_cell_row, std::size_t end_cell_row) {
        for (std::size_t cy = first_cell_row; cy < end_cell_row; ++cy) {
            const std::int64_t py0 = y0 + std::int64_t(cy) * s, py1 = std::min<std::int64_t>(py0 + s, y1);
            for (std::size_t cx = 0; cx < gw; ++cx) {
                const std::int64_t px0 = x0 + std::int64_t(cx) * s, px1 = std::min<std::int64_t>(px0 + s, x1);
                // Counts the pixels really in the block, so narrower edge cells are true averages
                // too.
                const float count = static_cast<float>((py1 - py0) * (px1 - px0));
#if defined(__SSE2__)
                // The four channels side by side, added in the same order.
                const __m128i zero = _mm_setzero_si128();
                __m128 sum = _mm_setzero_ps();
                for (std::int64_t y = py0; y < py1; ++y)
                    for (std::int64_t x = px0; x < px1; ++x) {
                        std::int32_t word;
                        std::memcpy(&word, pixel(x, y), 4);
                        const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
                        sum = _mm_add_ps(sum, _mm_cvtepi32_ps(bytes));
                    }
                _mm_storeu_ps(grid[cy * gw + cx].c, _mm_div_ps(sum, _mm_set1_ps(count)));
#else
                float sum[4] = {0, 0, 0, 0};
                for (std::int64_t y = py0; y < py1; ++y)
                    for (std::int64_t x = px0; x < px1; ++x) {
                        const std::uint8_t* p = pixel(x, y);
                        for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    }
                for (int c = 0; c < 4; ++c) grid[cy * gw + cx].c[c] = sum[c] / count;
#endif
            }
        }
    });

    const std::size_t k = blur_box_radius(region.radius, s);
    // Each round goes from `grid` to `pass` and back, so the result always ends in `grid`.
    for (int i = 0; i < 3; ++i) {
        box_blur_pass(grid, pass, gw, gh, k, true);
        box_blur_pass(pass, grid, gw, gh, k, false);
    }

    const std::vector<UpsampleColumn> columns = upsample_columns(cols, s, gw);
    // Holding the radius to half the shorter side keeps the corner centres from crossing, which
    // the clamps for `qx` and `qy` rely on.
    const float R = std::max(0.0f, std::min({region.corner_radius, region.width / 2, region.height / 2}));
    const float fs = static_cast<float>(s);
    each_range(rows, [&](std::size_t first_row, std::size_t end_row) {
        // One buffer for each range, so workers running together never share it.
        std::vector<BlurCell> row_buffer(gw);
        for (std::size_t r = first_row; r < end_row; ++r) {
            // The same centre mapping as in `upsample_columns`, here for rows. Blending the two
            // cell rows once per pixel row leaves only the horizontal blend for each pixel.
            const float t = std::clamp((static_cast<float>(r) + 0.5f) / fs - 0.5f, 0.0f, static_cast<float>(gh - 1));
            const auto i0 = static_cast<std::size_t>(std::floor(t));
            const std::size_t i1 = std::min(i0 + 1, gh - 1);
            const float fy = t - static_cast<float>(i0);
            for (std::size_t c = 0; c < gw; ++c)
                for (int ch = 0; ch < 4; ++ch) {
                    const float a = grid[i0 * gw + c].c[ch], b = grid[i1 * gw + c].c[ch];
                    row_buffer[c].c[ch] = a + (b - a) * fy;
                }
            const float centre_y = static_cast<float>(y0 + std::int64_t(r)) + 0.5f;
            // Only rows within `R` of the top or bottom can touch a rounded corner; the others
            // skip the distance work.
            const bool corner_row = R > 0 && (centre_y < region.y + R || centre_y > region.y + region.height - R);
            std::uint8_t* out = pixel(x0, y0 + std::int64_t(r));
            std::size_t c = 0;
#if defined(TESSALOO_BLUR_AVX2)
            // The wide path overwrites pixels without regard to coverage, so corner rows stay out
            // of it. The loop below finishes the remaining zero to three pixels.
            if (!corner_row && has_avx2()) {
                c = write_between_fours(out, row_buffer.data(), columns.data(), cols);
                out += 4 * c;
            }
#endif
            for (; c < cols; ++c, out += 4) {
                float a = 1;
                if (corner_row) {
                    const float cx = static_cast<float>(x0 + std::int64_t(c)) + 0.5f;
                    // The nearest point of the region shrunk by `R` on each side. The distance to
                    // it gives a one-pixel soft edge: with R = 8, a pixel centre 8.2 away has
                    // coverage 8 - 8.2 + 0.5 = 0.3.
                    const float qx = std::clamp(cx, region.x + R, region.x + region.width - R);
                    const float qy = std::clamp(centre_y, region.y + R, region.y + region.height - R);
                    a = R - std::hypot(cx - qx, centre_y - qy) + 0.5f;
                    if (a <= 0) continue;
                    a = std::min(a, 1.0f);
                }
                const UpsampleColumn& col = columns[c];
#if defined(__SSE2__)
                if (a >= 1) {
                    write_between(out, row_buffer[col.first], row_buffer[col.second], col.fraction);
                    continue;
                }
#endif
                for (int ch = 0; ch < 4; ++ch) {
                    const float l = row_buffer[col.first].c[ch], h = row_buffer[col.second].c[ch];
                    const float value = l + (h - l) * col.fraction;
                    // Partly covered pixels mix the blur with the byte still in the target, which
                    // is unblurred because each pixel is written once.
                    out[ch] = a >= 1 ? to_byte(value) : to_byte(out[ch] + a * (value - out[ch]));
                }
            }
        }
    });
}

}  // namespace render
