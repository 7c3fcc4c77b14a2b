#include "render/band.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define TESSALOO_BAND_AVX2 1
// The eight-pixel paths: AVX2 with fused multiply-add for the exact quotient
// alone. Contracting their other products and sums into fused operations
// would round them unlike the one-pixel paths, so the build compiles this
// file with contraction off.
#define TESSALOO_WIDE __attribute__((target("avx2,fma")))
#endif

#include "core/fatal.h"
#include "core/rounding.h"

namespace render {
namespace {

using quorl::DrawVertex;

constexpr float kSqrt2 = 1.41421356f;
constexpr float kShadowCutoff = 2.8f;  // in deviations: past it a shadow is invisible
constexpr float kMinSigma = 0.01f;
constexpr float kOpaque = 0.999f;
constexpr float kDegenerateArea = 1e-8f;

std::int32_t floor_i32(float v) {
    if (std::isnan(v)) return 0;
    const float f = core::floor_float(v);
    if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}
std::int32_t ceil_i32(float v) {
    if (std::isnan(v)) return 0;
    const float c = core::ceil_float(v);
    if (c >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (c <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(c);
}

// clamp(c, 0, 1) * 255 + 0.5, truncated; max(0, NaN) is 0, so NaN gives 0.
std::uint8_t byte_of(float c) {
    return static_cast<std::uint8_t>(std::min(std::max(0.0f, c), 1.0f) * 255.0f + 0.5f);
}

// byte / 255 for every byte value, so blending reads a table instead of dividing.
struct UnitTable {
    float v[256];
    UnitTable() {
        for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
    }
};
const UnitTable kUnit;

struct Straight {
    float r, g, b, a;  // 0..1, straight alpha
};

Straight unpack(std::uint32_t c) {
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

[[gnu::always_inline]] inline void write_opaque_bytes(std::uint8_t* px, float r, float g, float b, bool bgra) {
    px[bgra ? 2 : 0] = byte_of(r);
    px[1] = byte_of(g);
    px[bgra ? 0 : 2] = byte_of(b);
    px[3] = 255;
}

// Four lanes of one pixel, in its byte order; each lane does exactly the
// scalar arithmetic, so results do not depend on the lane width.
using Lanes = float __attribute__((vector_size(16)));
using IntLanes = std::int32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void blend(std::uint8_t* px, const Colour& c, bool bgra) {
    if (!(c.a > 0.0005f)) return;
    if (c.a >= 0.9995f) {
        write_opaque_bytes(px, c.r, c.g, c.b, bgra);
        return;
    }
    const float keep = 1.0f - c.a;
#if defined(__SSE2__)
    // The pixel read and written as one word: the lanes arithmetic below, with
    // byte / 255 divided (the same value the table holds).
    std::int32_t word;
    std::memcpy(&word, px, 4);
    const __m128i zero_i = _mm_setzero_si128();
    const __m128i old_words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero_i), zero_i);
    const __m128 old = _mm_div_ps(_mm_cvtepi32_ps(old_words), _mm_set1_ps(255.0f));
    const __m128 source = bgra ? _mm_setr_ps(c.b, c.g, c.r, c.a) : _mm_setr_ps(c.r, c.g, c.b, c.a);
    __m128 v = _mm_add_ps(source, _mm_mul_ps(_mm_set1_ps(keep), old));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));  // NaN lanes become 0, as in byte_of
    const __m128i bytes = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, zero_i), zero_i));
    std::memcpy(px, &word, 4);
#else
    const Lanes source = bgra ? Lanes{c.b, c.g, c.r, c.a} : Lanes{c.r, c.g, c.b, c.a};
    const Lanes old = {kUnit.v[px[0]], kUnit.v[px[1]], kUnit.v[px[2]], kUnit.v[px[3]]};
    Lanes v = source + keep * old;
    const Lanes zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    v = zero < v ? v : zero;  // NaN lanes become 0, as in byte_of
    v = one < v ? one : v;
    const IntLanes bytes = __builtin_convertvector(v * 255.0f + 0.5f, IntLanes);
    px[0] = static_cast<std::uint8_t>(bytes[0]);
    px[1] = static_cast<std::uint8_t>(bytes[1]);
    px[2] = static_cast<std::uint8_t>(bytes[2]);
    px[3] = static_cast<std::uint8_t>(bytes[3]);
#endif
}

// The last pixel word a run of one colour blended and what it became: the
// same word further on (the next rows of a shape over a plain backdrop)
// becomes the same without arithmetic.
struct RunMemo {
    bool known = false;
    std::uint32_t old_word = 0, new_word = 0;
};

#if defined(__SSE2__)
// Four pixels of a run at once: the lanes arithmetic of `blend` on all
// sixteen bytes (each channel / 255, the source added to what is kept,
// clamped, rounded), so every byte comes out as `blend` gives it.
void blend_four(std::uint8_t* px, __m128 source, __m128 keep) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 zero_f = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    const __m128i low = _mm_unpacklo_epi8(old, zero), high = _mm_unpackhi_epi8(old, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    __m128i out[4];
    for (int i = 0; i < 4; ++i) {
        const __m128 unit = _mm_div_ps(_mm_cvtepi32_ps(words[i]), full);
        __m128 v = _mm_add_ps(source, _mm_mul_ps(keep, unit));
        v = _mm_min_ps(_mm_max_ps(v, zero_f), one);  // NaN lanes become 0, as in `blend`
        out[i] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, full), half));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px), bytes);
}

// Four pixels of one colour at four coverages, each as `blend` draws
// colour * k: nothing where k is not above 0.0005, the colour's bytes where
// k reaches 0.9995 (the lanes arithmetic keeping nothing of the old pixel
// gives exactly those bytes), else the colour over what is there.
void blend_four_coverages(std::uint8_t* px, __m128 colour, const float k[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 zero_f = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
    const __m128i low = _mm_unpacklo_epi8(old, zero), high = _mm_unpackhi_epi8(old, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    __m128i out[4];
    for (int i = 0; i < 4; ++i) {
        const __m128 source = _mm_mul_ps(colour, _mm_set1_ps(k[i]));
        const __m128 keep = _mm_set1_ps(k[i] >= 0.9995f ? 0.0f : 1.0f - k[i]);
        const __m128 unit = _mm_div_ps(_mm_cvtepi32_ps(words[i]), full);
        __m128 v = _mm_add_ps(source, _mm_mul_ps(keep, unit));
        v = _mm_min_ps(_mm_max_ps(v, zero_f), one);
        const __m128i blended = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, full), half));
        out[i] = k[i] > 0.0005f ? blended : words[i];
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px), bytes);
}
#endif

#if defined(TESSALOO_BAND_AVX2)
// byte / 255 for eight bytes without dividing: the product by 1/255 is off
// by one unit in the last place for about half the bytes, and one fused
// correction step lands on the quotient itself (checked for all 256 bytes
// by the tests), so the value is the one `_mm_div_ps` and the table give.
TESSALOO_WIDE inline __m256 unit_of_bytes(__m256i words) {
    const __m256 x = _mm256_cvtepi32_ps(words);
    const __m256 reciprocal = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 q = _mm256_mul_ps(x, reciprocal);
    const __m256 error = _mm256_fnmadd_ps(q, _mm256_set1_ps(255.0f), x);
    return _mm256_fmadd_ps(error, reciprocal, q);
}

// Eight pixels at a time where the processor has AVX2: the lanes arithmetic
// of `blend_four` (the same operations in the same order; the only fused
// multiply-adds are those of the exact quotient), so every byte comes out as
// `blend_four` gives it. A block of eight pixels that all hold the same word
// as the last one blended takes that one's result without arithmetic: over
// a plain background most of a long run does. Returns how many pixels it
// drew: a multiple of eight. `memo` holds the last word blended and its
// result, from before and for after.
TESSALOO_WIDE std::int32_t blend_eights(std::uint8_t* px, std::int32_t count, __m128 source, __m128 keep,
                                        RunMemo& memo) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), full = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f);
    const __m256 source2 = _mm256_set_m128(source, source), keep2 = _mm256_set_m128(keep, keep);
    // Pixels 0 2 4 6 come out in the low half and 1 3 5 7 in the high half.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::int32_t i = 0;
    bool known = memo.known;
    __m256i seen_old = _mm256_set1_epi32(static_cast<std::int32_t>(memo.old_word)),
            seen_new = _mm256_set1_epi32(static_cast<std::int32_t>(memo.new_word));
    for (; i + 8 <= count; i += 8) {
        std::uint8_t* at = px + 4 * i;
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        if (known && _mm256_movemask_epi8(_mm256_cmpeq_epi32(old, seen_old)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), seen_new);
            continue;
        }
        const __m256i first_word = _mm256_permutevar8x32_epi32(old, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(old, first_word)) == -1) {
            // Eight pixels of one word: one pixel's arithmetic serves all.
            const __m256 unit = unit_of_bytes(_mm256_cvtepu8_epi32(_mm256_castsi256_si128(old)));
            __m256 v = _mm256_add_ps(source2, _mm256_mul_ps(keep2, unit));
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
            const __m256i words = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
            const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(words, words), _mm256_packs_epi32(words, words));
            const __m256i bytes = _mm256_permutevar8x32_epi32(packed, _mm256_setzero_si256());
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
            seen_old = first_word;
            seen_new = bytes;
            known = true;
            continue;
        }
        __m256i out[4];
        for (int j = 0; j < 4; ++j) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 8 * j));
            const __m256 unit = unit_of_bytes(_mm256_cvtepu8_epi32(two));
            __m256 v = _mm256_add_ps(source2, _mm256_mul_ps(keep2, unit));
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
            out[j] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
        }
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packs_epi32(out[0], out[1]), _mm256_packs_epi32(out[2], out[3])), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
        // The last pixel's word and result, in every lane.
        const __m256i last = _mm256_set1_epi32(7);
        seen_old = _mm256_permutevar8x32_epi32(old, last);
        seen_new = _mm256_permutevar8x32_epi32(bytes, last);
        known = true;
    }
    memo = {known, static_cast<std::uint32_t>(_mm256_cvtsi256_si32(seen_old)),
            static_cast<std::uint32_t>(_mm256_cvtsi256_si32(seen_new))};
    return i;
}

// Eight pixels of one colour at eight coverages, each as
// `blend_four_coverages` draws it, with no branch on a coverage: glyph
// texels are as often empty as not, which no predictor guesses.
TESSALOO_WIDE void blend_eight_coverages(std::uint8_t* px, __m128 colour, __m256 k) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), full = _mm256_set1_ps(255.0f),
                 half = _mm256_set1_ps(0.5f), opaque = _mm256_set1_ps(0.9995f), faint = _mm256_set1_ps(0.0005f);
    const __m256 colour2 = _mm256_set_m128(colour, colour);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i out[4];
    for (int j = 0; j < 4; ++j) {
        // Pixel 2j's coverage in the low four lanes, pixel 2j + 1's in the high four.
        const __m256 kj = _mm256_permutevar8x32_ps(
            k, _mm256_setr_epi32(2 * j, 2 * j, 2 * j, 2 * j, 2 * j + 1, 2 * j + 1, 2 * j + 1, 2 * j + 1));
        const __m256 source = _mm256_mul_ps(colour2, kj);
        const __m256 keep = _mm256_andnot_ps(_mm256_cmp_ps(kj, opaque, _CMP_GE_OQ), _mm256_sub_ps(one, kj));
        const __m256i words = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(px + 8 * j)));
        __m256 v = _mm256_add_ps(source, _mm256_mul_ps(keep, unit_of_bytes(words)));
        v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
        const __m256i blended = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
        out[j] = _mm256_blendv_epi8(words, blended, _mm256_castps_si256(_mm256_cmp_ps(kj, faint, _CMP_GT_OQ)));
    }
    const __m256i bytes = _mm256_permutevar8x32_epi32(
        _mm256_packus_epi16(_mm256_packs_epi32(out[0], out[1]), _mm256_packs_epi32(out[2], out[3])), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), bytes);
}

// A glyph row at one texel a pixel, eight columns at a time from `col`:
// the texel columns by the arithmetic of the four-column path, coverage
// alpha * texel / 255. Returns the first column it left.
struct GlyphRow {
    const std::uint8_t* texels;  // the row's texels; a safe row when `inside` is false
    bool inside;                 // the row lies within the texture
    float pos0, uv0, dudx, width, alpha;
};
TESSALOO_WIDE std::int32_t glyph_eights(std::uint8_t* line, std::int32_t col, std::int32_t end,
                                                              const GlyphRow& g, __m128 colour) {
    const __m256 pos0 = _mm256_set1_ps(g.pos0), uv0 = _mm256_set1_ps(g.uv0), step = _mm256_set1_ps(g.dudx),
                 width = _mm256_set1_ps(g.width), half_texel = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps(),
                 alpha = _mm256_set1_ps(g.alpha);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; col + 8 <= end; col += 8) {
        const __m256 columns = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(col), lanes));
        const __m256 u = _mm256_add_ps(uv0, _mm256_mul_ps(_mm256_sub_ps(_mm256_add_ps(columns, half_texel), pos0), step));
        const __m256 tx = _mm256_mul_ps(u, width);
        __m256i inside = _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(tx, zero, _CMP_GE_OQ), _mm256_cmp_ps(tx, width, _CMP_LT_OQ)));
        if (!g.inside) inside = _mm256_setzero_si256();
        const __m256i index = _mm256_and_si256(_mm256_cvttps_epi32(tx), inside);
        const std::int32_t at0 = _mm256_cvtsi256_si32(index);
        __m256i texels;
        if (_mm256_movemask_epi8(_mm256_and_si256(
                inside, _mm256_cmpeq_epi32(index, _mm256_add_epi32(_mm256_set1_epi32(at0), lanes)))) == -1) {
            // Eight texels side by side in the row, as glyphs at one texel a pixel mostly are.
            texels = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g.texels + at0)));
        } else {
            alignas(32) std::int32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
            texels = _mm256_and_si256(_mm256_setr_epi32(g.texels[at[0]], g.texels[at[1]], g.texels[at[2]],
                                                        g.texels[at[3]], g.texels[at[4]], g.texels[at[5]],
                                                        g.texels[at[6]], g.texels[at[7]]),
                                      inside);
        }
        // No texel covers: every pixel stays as it is.
        if (_mm256_testz_si256(texels, texels)) continue;
        blend_eight_coverages(line + std::int64_t(col) * 4, colour, _mm256_mul_ps(alpha, unit_of_bytes(texels)));
    }
    return col;
}

std::atomic<bool> wide_allowed{true};

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes && wide_allowed.load(std::memory_order_relaxed);
}
#endif

#if defined(TESSALOO_BAND_AVX2)
// `count` pixels of one word, eight a store; returns how many it wrote.
TESSALOO_WIDE std::int32_t fill_eights(std::uint8_t* px, std::int32_t count, std::uint32_t word) {
    const __m256i words = _mm256_set1_epi32(static_cast<std::int32_t>(word));
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + 4 * i), words);
    return i;
}
#endif

// The same colour over a run of pixels; opaque runs are one store a pixel.
// `memo`, where given, carries what was blended from one run of this colour
// to the next.
void blend_run(std::uint8_t* px, std::int32_t count, const Colour& c, bool bgra, RunMemo* memo = nullptr) {
    if (count <= 0 || !(c.a > 0.0005f)) return;
    if (c.a >= 0.9995f) {
        std::uint8_t bytes[4];
        write_opaque_bytes(bytes, c.r, c.g, c.b, bgra);
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        std::int32_t i = 0;
#if defined(TESSALOO_BAND_AVX2)
        if (count >= 8 && has_avx2()) i = fill_eights(px, count, word);
#endif
        for (; i < count; ++i) std::memcpy(px + 4 * i, &word, 4);
        return;
    }
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128 source = bgra ? _mm_setr_ps(c.b, c.g, c.r, c.a) : _mm_setr_ps(c.r, c.g, c.b, c.a);
    const __m128 keep = _mm_set1_ps(1.0f - c.a);
#if defined(TESSALOO_BAND_AVX2)
    RunMemo own;
    if (count >= 8 && has_avx2()) i = blend_eights(px, count, source, keep, memo ? *memo : own);
#endif
    if (memo) {
        for (; i < count; ++i) {
            std::uint8_t* at = px + 4 * i;
            std::uint32_t word;
            std::memcpy(&word, at, 4);
            if (memo->known && word == memo->old_word) {
                std::memcpy(at, &memo->new_word, 4);
                continue;
            }
            blend(at, c, bgra);
            memo->known = true;
            memo->old_word = word;
            std::memcpy(&memo->new_word, at, 4);
        }
        return;
    }
    for (; i + 4 <= count; i += 4) blend_four(px + 4 * i, source, keep);
#endif
    for (; i < count; ++i) blend(px + 4 * i, c, bgra);
}

int mode_of(const DrawVertex& v) {
    const float m = v.params[1] + 0.5f;
    if (!(m >= 0) || m > 1000.0f) return 3;  // not a known kind: a rounded fill
    return static_cast<int>(m);
}


// Signed distance to the rounded box of half extents h, radii by quadrant.
struct BoxShape {
    float hx, hy;
    float radii[4];  // top-left, top-right, bottom-right, bottom-left
    float rmax;
};

BoxShape box_of(const DrawVertex& v) {
    BoxShape s{v.half[0], v.half[1], {v.radii[0], v.radii[1], v.radii[2], v.radii[3]}, 0};
    s.rmax = std::min(std::max({v.radii[0], v.radii[1], v.radii[2], v.radii[3]}), std::min(s.hx, s.hy));
    return s;
}

float distance(const BoxShape& s, float px, float py) {
    float r = px < 0 ? (py < 0 ? s.radii[0] : s.radii[3]) : (py < 0 ? s.radii[1] : s.radii[2]);
    r = std::min(r, std::min(s.hx, s.hy));
    const float qx = std::fabs(px) - s.hx + r, qy = std::fabs(py) - s.hy + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The cross-shaped core of a box, inset by `inset`, where coverage is full.
bool in_core(const BoxShape& s, float px, float py, float inset) {
    const float ax = std::fabs(px), ay = std::fabs(py);
    return (ay <= s.hy - inset && ax <= s.hx - inset - s.rmax) || (ax <= s.hx - inset && ay <= s.hy - inset - s.rmax);
}

const TextureSlot* texture_for(const BandJob& job, const quorl::Batch& batch) {
    const std::uint64_t id = batch.texture != 0 ? batch.texture : job.atlas_texture;
    if (id == 0 || id > job.slots.size()) return nullptr;
    const TextureSlot& slot = job.slots[id - 1];
    if (!slot.present || slot.width < 1 || slot.height < 1) return nullptr;
    if (slot.pixels.size() < std::size_t(slot.width) * std::size_t(slot.height) * slot.bytes_per_pixel) return nullptr;
    return &slot;
}

// Shading shared by quads and triangles for the distance-based modes
// (box, shadow, rounded fill): the premultiplied colour to blend, alpha 0
// for nothing. `c` is the straight fill colour at the pixel; `quad_rules`
// enables the quad path's shadow core and cut-off.
[[gnu::always_inline]] inline Colour shade_colour(int mode, const Straight& c, const DrawVertex& v,
                                                  const BoxShape& shape, float lx, float ly, float u, float vv,
                                                  const TextureSlot* tex, bool quad_rules) {
    const float A = c.a;
    if (mode == 1) {
        const float bw = v.params[0];
        if (in_core(shape, lx, ly, bw + 0.5f)) {
            // Opaque fills are written as they are: blending at alpha 1 does exactly that.
            if (A >= kOpaque) return {c.r, c.g, c.b, 1.0f};
            return {c.r * A, c.g * A, c.b * A, A};
        }
        const float d = distance(shape, lx, ly);
        float outer = 0.5f - d;
        if (outer <= 0) return {};
        outer = std::min(outer, 1.0f);
        const float inner = bw > 0 ? std::clamp(0.5f - (d + bw), 0.0f, 1.0f) : outer;
        const Straight b = unpack(v.border_colour);
        const float w = (outer - inner) * b.a;
        return {b.r * w + c.r * A * inner, b.g * w + c.g * A * inner, b.b * w + c.b * A * inner, w + A * inner};
    }
    if (mode == 2) {
        const float s = std::max(v.params[0], kMinSigma);
        if (quad_rules && in_core(shape, lx, ly, s * kShadowCutoff * kSqrt2)) return {c.r * A, c.g * A, c.b * A, A};
        const float m = distance(shape, lx, ly) / (s * kSqrt2);
        if (quad_rules && m > kShadowCutoff) return {};
        const float alpha = A * 0.5f * (1.0f - erf_approx(m));
        return {c.r * alpha, c.g * alpha, c.b * alpha, alpha};
    }
    // Rounded fill, optionally of an RGBA texture (images with rounded corners).
    float cov = 0.5f - distance(shape, lx, ly);
    if (cov <= 0) return {};
    cov = std::min(cov, 1.0f);
    const float k = cov * A;
    if (tex && tex->bytes_per_pixel == 4) {
        const Colour S = sample_rgba(*tex, u, vv);
        return {k * S.r * c.r, k * S.g * c.g, k * S.b * c.b, k * S.a};
    }
    return {k * c.r, k * c.g, k * c.b, k};
}

[[gnu::always_inline]] inline void shade_shape(std::uint8_t* px, int mode, const Straight& c, const DrawVertex& v,
                                               const BoxShape& shape, float lx, float ly, float u, float vv,
                                               const TextureSlot* tex, bool quad_rules, bool bgra) {
    blend(px, shade_colour(mode, c, v, shape, lx, ly, u, vv, tex, quad_rules), bgra);
}

#if defined(TESSALOO_BAND_AVX2)
// What one row of a box (borders) or rounded fill shades by, for
// `shade_box_columns`: the scalar values `shade_colour` reads, computed once.
struct BoxRow {
    BoxShape shape;
    bool bordered;            // a box with a border; else a rounded fill
    float local0, pos0, ly;   // a column's lx is local0 + col + 0.5 - pos0
    float border_width;
    Straight c, border;       // straight fill colour on this row, border colour
};

// a < b ? b : a and b < a ? b : a, as std::max and std::min choose.
TESSALOO_WIDE inline __m256 max_of(__m256 a, __m256 b) {
    return _mm256_blendv_ps(a, b, _mm256_cmp_ps(a, b, _CMP_LT_OQ));
}
TESSALOO_WIDE inline __m256 min_of(__m256 a, __m256 b) {
    return _mm256_blendv_ps(a, b, _mm256_cmp_ps(b, a, _CMP_LT_OQ));
}

// Lanes whose column is below `limit`.
TESSALOO_WIDE inline __m256i lanes_below(__m256i columns, std::int32_t limit) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(limit), columns);
}

// The columns [first, end) of a row of a box or rounded fill, eight at a
// time (not always neighbours), leaving out [skip0, skip1) and [skip2, skip3) (drawn already): each
// pixel comes out as `shade_shape` draws it, the same operations lane by lane
// (the distance, the coverages, then `blend`), with no branch on a pixel.
TESSALOO_WIDE void shade_box_columns(std::uint8_t* line, std::int32_t first, std::int32_t end,
                                                           std::int32_t skip0, std::int32_t skip1, std::int32_t skip2,
                                                           std::int32_t skip3, const BoxRow& row, bool bgra) {
    const BoxShape& s = row.shape;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f),
                 full = _mm256_set1_ps(255.0f), sign = _mm256_set1_ps(-0.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const float ay = std::fabs(row.ly);
    // in_core's tests on this row, with the row's own halves decided once.
    const float inset = row.border_width + 0.5f;
    const bool core_tall = ay <= s.hy - inset, core_short = ay <= s.hy - inset - s.rmax;
    const __m256 core_wide = _mm256_set1_ps(s.hx - inset - s.rmax), core_narrow = _mm256_set1_ps(s.hx - inset);
    // distance's radius by quadrant: the row decides top or bottom.
    const float least_half = std::min(s.hx, s.hy);
    const float left_r = std::min(row.ly < 0 ? s.radii[0] : s.radii[3], least_half);
    const float right_r = std::min(row.ly < 0 ? s.radii[1] : s.radii[2], least_half);
    const __m256 hx = _mm256_set1_ps(s.hx);
    const float A = row.c.a;
    const Straight& c = row.c;
    // Premultiplied colours by byte: the fill inside the core, the fill's
    // and the border's straight colours for the edge.
    const bool opaque_core = A >= kOpaque;
    const float core_colour[3] = {opaque_core ? c.r : c.r * A, opaque_core ? c.g : c.g * A, opaque_core ? c.b : c.b * A};
    const float fill_colour[3] = {c.r * A, c.g * A, c.b * A};
    const float plain_colour[3] = {c.r, c.g, c.b};
    const float border_colour[3] = {row.border.r, row.border.g, row.border.b};
    const int order[4] = {bgra ? 2 : 0, 1, bgra ? 0 : 2, 3};  // colour channel of each byte; 3 is alpha
    alignas(32) std::int32_t picked[8];
    alignas(32) std::int32_t words[8];
    for (std::int32_t col = first;;) {
        // Up to eight columns outside the runs, from both ends of the row at
        // once where the runs leave a few at each.
        int count = 0;
        for (; col < end && count < 8; ++col) {
            if (col >= skip0 && col < skip1) {
                col = skip1 - 1;
                continue;
            }
            if (col >= skip2 && col < skip3) {
                col = skip3 - 1;
                continue;
            }
            picked[count++] = col;
        }
        if (count == 0) break;
        for (int i = count; i < 8; ++i) picked[i] = picked[count - 1];
        // Built lane by lane: a vector read of words just stored one by one
        // would wait for the stores to drain.
        const __m256i columns = _mm256_setr_epi32(picked[0], picked[1], picked[2], picked[3], picked[4], picked[5],
                                                  picked[6], picked[7]);
        const __m256i wanted = lanes_below(lanes, count);
        const __m256 lx = _mm256_sub_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(row.local0), _mm256_cvtepi32_ps(columns)), half),
            _mm256_set1_ps(row.pos0));
        const __m256 ax = _mm256_andnot_ps(sign, lx);
        // distance()
        const __m256 r = _mm256_blendv_ps(_mm256_set1_ps(right_r), _mm256_set1_ps(left_r), _mm256_cmp_ps(lx, zero, _CMP_LT_OQ));
        const __m256 qx = _mm256_add_ps(_mm256_sub_ps(ax, hx), r);
        const __m256 qy = _mm256_add_ps(_mm256_sub_ps(_mm256_set1_ps(ay), _mm256_set1_ps(s.hy)), r);
        const __m256 ox = max_of(qx, zero), oy = max_of(qy, zero);
        const __m256 d = _mm256_sub_ps(
            _mm256_add_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(ox, ox), _mm256_mul_ps(oy, oy))),
                          min_of(max_of(qx, qy), zero)),
            r);
        __m256 colour[4];
        if (row.bordered) {
            const __m256 in_core = _mm256_or_ps(
                core_tall ? _mm256_cmp_ps(ax, core_wide, _CMP_LE_OQ) : zero,
                core_short ? _mm256_cmp_ps(ax, core_narrow, _CMP_LE_OQ) : zero);
            __m256 outer = _mm256_sub_ps(half, d);
            const __m256 shows = _mm256_cmp_ps(outer, zero, _CMP_GT_OQ);  // else nothing: alpha 0
            outer = min_of(outer, one);
            __m256 inner = outer;
            if (row.border_width > 0) {
                const __m256 v = _mm256_sub_ps(half, _mm256_add_ps(d, _mm256_set1_ps(row.border_width)));
                // std::clamp(v, 0, 1): v < 0 ? 0 : 1 < v ? 1 : v
                inner = _mm256_blendv_ps(_mm256_blendv_ps(v, one, _mm256_cmp_ps(one, v, _CMP_LT_OQ)), zero,
                                         _mm256_cmp_ps(v, zero, _CMP_LT_OQ));
            }
            const __m256 w = _mm256_mul_ps(_mm256_sub_ps(outer, inner), _mm256_set1_ps(row.border.a));
            for (int ch = 0; ch < 3; ++ch) {
                const __m256 edge = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(border_colour[ch]), w),
                                                  _mm256_mul_ps(_mm256_set1_ps(fill_colour[ch]), inner));
                colour[ch] = _mm256_blendv_ps(_mm256_and_ps(edge, shows), _mm256_set1_ps(core_colour[ch]), in_core);
            }
            const __m256 edge_alpha = _mm256_add_ps(w, _mm256_mul_ps(_mm256_set1_ps(A), inner));
            colour[3] = _mm256_blendv_ps(_mm256_and_ps(edge_alpha, shows), _mm256_set1_ps(opaque_core ? 1.0f : A), in_core);
        } else {
            __m256 cov = _mm256_sub_ps(half, d);
            const __m256 shows = _mm256_cmp_ps(cov, zero, _CMP_GT_OQ);
            cov = min_of(cov, one);
            const __m256 k = _mm256_and_ps(_mm256_mul_ps(cov, _mm256_set1_ps(A)), shows);
            for (int ch = 0; ch < 3; ++ch) colour[ch] = _mm256_mul_ps(k, _mm256_set1_ps(plain_colour[ch]));
            colour[3] = k;
        }
        // blend(): nothing at alpha up to 0.0005, the colour's bytes from
        // 0.9995, else the colour over what is there.
        const __m256 alpha = colour[3];
        const __m256i touched = _mm256_and_si256(
            wanted, _mm256_castps_si256(_mm256_cmp_ps(alpha, _mm256_set1_ps(0.0005f), _CMP_GT_OQ)));
        if (_mm256_testz_si256(touched, touched)) continue;
        const __m256 opaque = _mm256_cmp_ps(alpha, _mm256_set1_ps(0.9995f), _CMP_GE_OQ);
        const __m256 keep = _mm256_sub_ps(one, alpha);
        const int touched_bits = _mm256_movemask_ps(_mm256_castsi256_ps(touched));
        auto word_at = [line](std::int32_t col) {
            std::int32_t word;
            std::memcpy(&word, line + std::int64_t(col) * 4, 4);
            return word;
        };
        const __m256i old = _mm256_setr_epi32(word_at(picked[0]), word_at(picked[1]), word_at(picked[2]),
                                              word_at(picked[3]), word_at(picked[4]), word_at(picked[5]),
                                              word_at(picked[6]), word_at(picked[7]));
        __m256i word = _mm256_setzero_si256();
        for (int byte = 0; byte < 4; ++byte) {
            const __m256 source = colour[order[byte]];
            const __m256i old_byte = _mm256_and_si256(_mm256_srli_epi32(old, 8 * byte), _mm256_set1_epi32(0xFF));
            __m256 v = _mm256_add_ps(source, _mm256_mul_ps(keep, unit_of_bytes(old_byte)));
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
            const __m256i blended = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
            // write_opaque_bytes: byte_of each colour channel, alpha 255.
            const __m256i written =
                byte == 3 ? _mm256_set1_epi32(255)
                          : _mm256_cvttps_epi32(_mm256_add_ps(
                                _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(source, zero), one), full), half));
            const __m256i value = _mm256_blendv_epi8(blended, written, _mm256_castps_si256(opaque));
            word = _mm256_or_si256(word, _mm256_slli_epi32(value, 8 * byte));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(words), word);
        for (int i = 0; i < count; ++i)
            if ((touched_bits >> i) & 1) std::memcpy(line + std::int64_t(picked[i]) * 4, &words[i], 4);
    }
}
#endif

// The corner-relative offsets of a pixel from the box's straight edges.
std::pair<float, float> edge_offsets(const BoxShape& s, float lx, float ly) {
    const float r0 = lx < 0 ? (ly < 0 ? s.radii[0] : s.radii[3]) : (ly < 0 ? s.radii[1] : s.radii[2]);
    const float r = std::min(r0, std::min(s.hx, s.hy));
    return {std::fabs(lx) - s.hx + r, std::fabs(ly) - s.hy + r};
}

// Away from the corners, beside a straight top or bottom edge, the distance
// depends on the row alone: every such pixel of a row shades alike.
bool along_horizontal_edge(const BoxShape& s, float lx, float ly) {
    const auto [qx, qy] = edge_offsets(s, lx, ly);
    return qx <= std::min(qy, 0.0f);
}

// Beside a straight left or right edge it depends on the column alone.
bool along_vertical_edge(const BoxShape& s, float lx, float ly) {
    const auto [qx, qy] = edge_offsets(s, lx, ly);
    return qy <= std::min(qx, 0.0f);
}

// The run [first, end) of columns around `seed` where `inside` holds;
// `inside` must hold on one contiguous run. Empty when it fails at the seed.
// Each end is tried first at its guess (a guess holds when `inside` holds
// there and not one column further out), else found by halving, so a good
// guess costs two tests where halving costs a dozen; any guess gives the
// same run.
template <class Inside>
std::pair<std::int32_t, std::int32_t> run_around(std::int32_t seed, std::int32_t lo, std::int32_t hi, Inside inside,
                                                 std::int32_t guess_first, std::int32_t guess_end) {
    if (seed < lo || seed >= hi || !inside(seed)) return {hi, hi};
    std::int32_t first;
    if (guess_first >= lo && guess_first <= seed && inside(guess_first) && (guess_first == lo || !inside(guess_first - 1))) {
        first = guess_first;
    } else {
        std::int32_t a = lo, b = seed;  // first inside column lies in (a - 1, b]
        if (inside(a)) b = a;
        while (b - a > 1) {
            const std::int32_t m = a + (b - a) / 2;
            (inside(m) ? b : a) = m;
        }
        first = inside(a) ? a : b;
    }
    const std::int32_t guess_last = guess_end - 1;
    if (guess_last >= seed && guess_last < hi && inside(guess_last) && (guess_last == hi - 1 || !inside(guess_last + 1)))
        return {first, guess_end};
    std::int32_t c = seed, d = hi;  // last inside column lies in [c, d)
    while (d - c > 1) {
        const std::int32_t m = c + (d - c) / 2;
        (inside(m) ? c : d) = m;
    }
    return {first, c + 1};
}

// The columns whose |lx| is at most `reach` on each side (left, right), as
// a guess for `run_around`: lx of a column is local0 + col + 0.5 - pos0.
std::pair<std::int32_t, std::int32_t> columns_within(float local0, float pos0, float reach_left, float reach_right) {
    const float shift = pos0 - local0 - 0.5f;
    return {ceil_i32(shift - reach_left), floor_i32(shift + reach_right) + 1};
}

bool is_quad(const std::vector<DrawVertex>& verts, const std::uint32_t* i) {
    const std::uint32_t i0 = i[0];
    if (i[1] != i0 + 1 || i[2] != i0 + 2 || i[3] != i0 || i[4] != i0 + 2 || i[5] != i0 + 3) return false;
    if (std::size_t(i0) + 3 >= verts.size()) return false;
    const DrawVertex &v0 = verts[i0], &v1 = verts[i0 + 1], &v2 = verts[i0 + 2], &v3 = verts[i0 + 3];
    return v0.pos[1] == v1.pos[1] && v1.pos[0] == v2.pos[0] && v2.pos[1] == v3.pos[1] && v3.pos[0] == v0.pos[0] &&
           v3.pos[1] > v0.pos[1] && v1.pos[0] > v0.pos[0] && v0.colour == v1.colour && v2.colour == v3.colour;
}

struct PixelRect {
    std::int32_t x0, x1, y0, y1;
};

// The core's run [run0, run1) and the straight edge's [straight0, straight1)
// of the row at `ly` within columns [cx0, cx1); empty runs start at cx1.
std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t> row_runs(const BoxShape& shape, const DrawVertex& v0,
                                                                            float ly, float core_inset, std::int32_t cx0,
                                                                            std::int32_t cx1) {
    auto lx_of = [&](std::int32_t col) { return v0.local[0] + static_cast<float>(col) + 0.5f - v0.pos[0]; };
    const std::int32_t seed = std::clamp(ceil_i32(-lx_of(0) - 0.5f), cx0, cx1 - 1);  // nearest lx = 0
    // The core's half width on this row, and the straight edge's on
    // each side (its corner radius by quadrant), guess where the runs end.
    const float ay = std::fabs(ly);
    const float core_reach = ay <= shape.hy - core_inset - shape.rmax ? shape.hx - core_inset
                             : ay <= shape.hy - core_inset            ? shape.hx - core_inset - shape.rmax
                                                                      : -1.0f;
    const auto [core_first, core_end] = columns_within(v0.local[0], v0.pos[0], core_reach, core_reach);
    auto straight_reach = [&](float radius) {
        const float r = std::min(radius, std::min(shape.hx, shape.hy));
        return shape.hx - r + std::min(ay - shape.hy + r, 0.0f);
    };
    const bool upper = ly < 0;
    const auto [edge_first, edge_end] =
        columns_within(v0.local[0], v0.pos[0], straight_reach(upper ? shape.radii[0] : shape.radii[3]),
                       straight_reach(upper ? shape.radii[1] : shape.radii[2]));
    const auto [run0, run1] = run_around(
        seed, cx0, cx1, [&](std::int32_t col) { return in_core(shape, lx_of(col), ly, core_inset); }, core_first,
        core_end);
    const auto [straight0, straight1] = run_around(
        seed, cx0, cx1, [&](std::int32_t col) { return along_horizontal_edge(shape, lx_of(col), ly); }, edge_first,
        edge_end);
    return {run0, run1, straight0, straight1};
}

// ---- Shaded edges kept from frame to frame (render/edges.h) ----

// A pixel's coverage by the rule `shade_colour` applies for `mode` (1 box,
// 2 shadow, 3 rounded fill): nothing, the core, or the two values of
// `EdgeMask`.
struct PixelCoverage {
    bool drawn = false;
    bool core = false;
    float first = 0, second = 0;
};

template <int mode>
PixelCoverage coverage_at(const DrawVertex& v, const BoxShape& shape, float lx, float ly) {
    if constexpr (mode == 1) {
        const float bw = v.params[0];
        if (in_core(shape, lx, ly, bw + 0.5f)) return {true, true, 0, 0};
        const float d = distance(shape, lx, ly);
        float outer = 0.5f - d;
        if (outer <= 0) return {};
        outer = std::min(outer, 1.0f);
        const float inner = bw > 0 ? std::clamp(0.5f - (d + bw), 0.0f, 1.0f) : outer;
        return {true, false, outer, inner};
    } else if constexpr (mode == 2) {
        const float s = std::max(v.params[0], kMinSigma);
        if (in_core(shape, lx, ly, s * kShadowCutoff * kSqrt2)) return {true, true, 0, 0};
        const float m = distance(shape, lx, ly) / (s * kSqrt2);
        if (m > kShadowCutoff) return {};
        return {true, false, 1.0f - erf_approx(m), 0};
    } else {
        float cov = 0.5f - distance(shape, lx, ly);
        if (cov <= 0) return {};
        cov = std::min(cov, 1.0f);
        // Full coverage shades as the core does: cov * A is A.
        if (cov == 1.0f) return {true, true, 0, 0};
        return {true, false, cov, 0};
    }
}

// The premultiplied colour of a pixel of coverage (first, second), by the
// arithmetic of `shade_colour`.
template <int mode>
[[gnu::always_inline]] inline Colour colour_of(const Straight& c, const Straight& border, float first, float second) {
    const float A = c.a;
    if constexpr (mode == 1) {
        const float w = (first - second) * border.a;
        return {border.r * w + c.r * A * second, border.g * w + c.g * A * second, border.b * w + c.b * A * second,
                w + A * second};
    } else if constexpr (mode == 2) {
        const float alpha = A * 0.5f * first;
        return {c.r * alpha, c.g * alpha, c.b * alpha, alpha};
    } else {
        const float k = first * A;
        return {k * c.r, k * c.g, k * c.b, k};
    }
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs of fewer pixels than this are shaded pixel by pixel.
constexpr std::int32_t kEdgeRunMin = 8;
// Values after a mask's last: a group of eight lanes may start at any value.
constexpr std::size_t kEdgePad = 8;

// The mask of the quad v0..v3 over columns [c0, c1) and rows [r0, r1).
// `side_columns`: beside a shadow's straight sides a column's coverage is
// worked out once for all its rows, as a shadow of one colour is drawn.
template <int mode>
EdgeMask build_edges(const DrawVertex& v0, std::int32_t c0, std::int32_t c1, std::int32_t r0, std::int32_t r1,
                     bool side_columns) {
    const BoxShape shape = box_of(v0);
    const float core_inset = mode == 1   ? v0.params[0] + 0.5f
                             : mode == 2 ? std::max(v0.params[0], kMinSigma) * kShadowCutoff * kSqrt2
                                         : 0.5f + 1e-3f;
    auto lx_of = [&](std::int32_t col) { return v0.local[0] + static_cast<float>(col) + 0.5f - v0.pos[0]; };
    EdgeMask mask;
    mask.row_pattern.reserve(std::size_t(r1 - r0));
    mask.pattern_start.push_back(0);
    // The row being made: its pieces and values, `at` counted from the row's first value.
    std::vector<EdgePiece> pieces;
    std::vector<float> first, second;
    std::vector<PixelCoverage> column_coverage;
    std::vector<char> column_known;
    // The last row's runs, straight coverage, and whether every other column
    // of it lay beside a straight side.
    std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t> last_runs{c1, c1, c1, c1};
    PixelCoverage last_straight;
    bool last_all_side = false;
    if (side_columns) {
        column_coverage.resize(std::size_t(c1 - c0));
        column_known.assign(std::size_t(c1 - c0), 0);
    }
    for (std::int32_t row = r0; row < r1; ++row) {
        const float ly = v0.local[1] + static_cast<float>(row) + 0.5f - v0.pos[1];
        const auto [run0, run1, straight0, straight1] = row_runs(shape, v0, ly, core_inset, c0, c1);
        pieces.clear();
        first.clear();
        second.clear();
        bool open = false;          // the last piece takes more pixels
        std::int32_t pending = 0;   // undrawn pixels after it, drawn as nothing if more follow
        auto close = [&] {
            open = false;
            pending = 0;
        };
        auto add = [&](const PixelCoverage& p, std::int32_t from, std::int32_t count) {
            const std::int32_t at = from - c0;
            if (!p.drawn) {
                if (open) pending += count;
                return;
            }
            if (p.core) {
                close();
                if (!pieces.empty() && pieces.back().kind == EdgeKind::Core && pieces.back().end == at) {
                    pieces.back().end += count;
                } else {
                    pieces.push_back({at, at + count, 0, EdgeKind::Core});
                }
                return;
            }
            if (count >= kEdgeRunMin) {
                close();
                pieces.push_back({at, at + count, std::uint32_t(first.size()), EdgeKind::Run});
                first.push_back(p.first);
                second.push_back(p.second);
                return;
            }
            if (!open) {
                pieces.push_back({at, at, std::uint32_t(first.size()), EdgeKind::Pixels});
                open = true;
            }
            for (; pending > 0; --pending) {
                first.push_back(0);
                second.push_back(0);
            }
            for (std::int32_t i = 0; i < count; ++i) {
                first.push_back(p.first);
                second.push_back(p.second);
            }
            pieces.back().end = at + count;
        };
        // Columns of one coverage in a row are gathered so that long ones become runs.
        PixelCoverage held;
        std::int32_t held_from = c0, held_count = 0;
        auto push = [&](const PixelCoverage& p, std::int32_t from, std::int32_t count) {
            if (held_count > 0 && held.drawn == p.drawn && held.core == p.core && same_bits(held.first, p.first) &&
                same_bits(held.second, p.second)) {
                held_count += count;
                return;
            }
            if (held_count > 0) add(held, held_from, held_count);
            held = p;
            held_from = from;
            held_count = count;
        };
        const std::int32_t probe = run0 < run1 && straight0 >= run0 && straight0 < run1 ? run1 : straight0;
        const PixelCoverage straight =
            probe < straight1 ? coverage_at<mode>(v0, shape, lx_of(probe), ly) : PixelCoverage{};
        // A shadow's rows between its corners: where the runs and the straight
        // coverage are the last row's and every other column still lies
        // beside a straight side, each column takes its one coverage again,
        // so the row is the last one.
        const bool same_runs = std::tie(run0, run1, straight0, straight1) == last_runs &&
                               straight.drawn == last_straight.drawn && straight.core == last_straight.core &&
                               same_bits(straight.first, last_straight.first) &&
                               same_bits(straight.second, last_straight.second);
        if (side_columns && last_all_side && same_runs && !mask.row_pattern.empty()) {
            bool all_side = true;
            for (std::int32_t col = c0; col < c1 && all_side; ++col) {
                if (col >= run0 && col < run1) col = run1 - 1;
                else if (col >= straight0 && col < straight1) col = straight1 - 1;
                else all_side = along_vertical_edge(shape, lx_of(col), ly);
            }
            if (all_side) {
                mask.row_pattern.push_back(mask.row_pattern.back());
                continue;
            }
        }
        last_runs = {run0, run1, straight0, straight1};
        last_straight = straight;
        last_all_side = true;
        for (std::int32_t col = c0; col < c1;) {
            if (col >= run0 && col < run1) {
                push({true, true, 0, 0}, col, run1 - col);
                col = run1;
            } else if (col >= straight0 && col < straight1) {
                // Every straight column outside the core shades like the probe.
                const std::int32_t end = run0 < run1 && col < run0 ? std::min(run0, straight1) : straight1;
                push(straight, col, end - col);
                col = end;
            } else if (side_columns && along_vertical_edge(shape, lx_of(col), ly)) {
                const std::size_t k = std::size_t(col - c0);
                if (!column_known[k]) {
                    column_coverage[k] = coverage_at<mode>(v0, shape, lx_of(col), ly);
                    column_known[k] = 1;
                }
                push(column_coverage[k], col, 1);
                ++col;
            } else {
                push(coverage_at<mode>(v0, shape, lx_of(col), ly), col, 1);
                last_all_side = false;
                ++col;
            }
        }
        if (held_count > 0) add(held, held_from, held_count);
        // Rows alike (the straight middle of a box) share one pattern.
        const std::size_t patterns = mask.pattern_start.size() - 1;
        if (patterns > 0) {
            const std::size_t p0 = mask.pattern_start[patterns - 1], p1 = mask.pattern_start[patterns];
            bool alike = p1 - p0 == pieces.size();
            const std::uint32_t base = alike && p1 > p0 ? mask.pieces[p0].at : 0;
            for (std::size_t i = 0; alike && i < pieces.size(); ++i) {
                const EdgePiece& a = mask.pieces[p0 + i];
                const EdgePiece& b = pieces[i];
                alike = a.first == b.first && a.end == b.end && a.kind == b.kind;
            }
            const std::size_t values_before = p1 > p0 ? mask.first.size() - base : 0;
            alike = alike && values_before == first.size() &&
                    (first.empty() || (std::memcmp(&mask.first[base], first.data(), first.size() * sizeof(float)) == 0 &&
                                       std::memcmp(&mask.second[base], second.data(), second.size() * sizeof(float)) == 0));
            if (alike) {
                mask.row_pattern.push_back(std::uint32_t(patterns - 1));
                continue;
            }
        }
        const auto base = std::uint32_t(mask.first.size());
        for (EdgePiece& piece : pieces) {
            piece.at += base;
            mask.pieces.push_back(piece);
        }
        mask.first.insert(mask.first.end(), first.begin(), first.end());
        mask.second.insert(mask.second.end(), second.begin(), second.end());
        mask.pattern_start.push_back(std::uint32_t(mask.pieces.size()));
        mask.row_pattern.push_back(std::uint32_t(patterns));
    }
    // Eight values past the last, so that eight lanes may be read from any.
    mask.first.resize(mask.first.size() + kEdgePad, 0.0f);
    mask.second.resize(mask.second.size() + kEdgePad, 0.0f);
    mask.first.shrink_to_fit();
    mask.second.shrink_to_fit();
    mask.pieces.shrink_to_fit();
    return mask;
}

#if defined(TESSALOO_BAND_AVX2)
// Eight pixels' words from px[0] .. px[last], the lanes past `last` repeating px[last].
TESSALOO_WIDE inline __m256i words_up_to(const std::uint8_t* px, int last) {
    std::int32_t w[8];
    for (int i = 0; i < 8; ++i) std::memcpy(&w[i], px + 4 * std::min(i, last), 4);
    return _mm256_setr_epi32(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// Pixels [first, end) of a row of `width`, each by its own coverage from
// `a` and `b` (each readable eight values past `end`), eight at a time: the
// arithmetic of `colour_of` and `blend` lane by lane.
template <int mode>
TESSALOO_WIDE void shade_pixel_eights(std::uint8_t* line, std::int32_t first, std::int32_t end, std::int32_t width,
                                      const float* a, const float* b, const Straight& c, const Straight& border,
                                      bool bgra) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f),
                 full = _mm256_set1_ps(255.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const float A = c.a;
    const float plain[3] = {c.r, c.g, c.b};
    const float fill[3] = {c.r * A, c.g * A, c.b * A};
    const float edge[3] = {border.r, border.g, border.b};
    const int order[4] = {bgra ? 2 : 0, 1, bgra ? 0 : 2, 3};  // colour channel of each byte; 3 is alpha
    alignas(32) std::int32_t tail_new[8];
    for (std::int32_t col = first; col < end; col += 8) {
        const std::int32_t at = col - first;
        const std::int32_t count = std::min(end - col, 8);
        std::uint8_t* px = line + std::int64_t(col) * 4;
        const __m256i wanted = lanes_below(lanes, count);
        // Eight pixels are read and written whole where the row has them
        // (those past the group written back as they were); else the group
        // is read lane by lane (lanes past its end repeat its last pixel) and
        // written pixel by pixel: masked stores are slow on some processors.
        const bool whole = col + 8 <= width;
        const __m256 va = _mm256_loadu_ps(a + at);
        __m256 colour[4];
        if constexpr (mode == 1) {
            const __m256 vb = _mm256_loadu_ps(b + at);
            const __m256 w = _mm256_mul_ps(_mm256_sub_ps(va, vb), _mm256_set1_ps(border.a));
            for (int ch = 0; ch < 3; ++ch)
                colour[ch] = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(edge[ch]), w),
                                           _mm256_mul_ps(_mm256_set1_ps(fill[ch]), vb));
            colour[3] = _mm256_add_ps(w, _mm256_mul_ps(_mm256_set1_ps(A), vb));
        } else if constexpr (mode == 2) {
            const __m256 alpha = _mm256_mul_ps(_mm256_set1_ps(A * 0.5f), va);
            for (int ch = 0; ch < 3; ++ch) colour[ch] = _mm256_mul_ps(_mm256_set1_ps(plain[ch]), alpha);
            colour[3] = alpha;
        } else {
            const __m256 k = _mm256_mul_ps(va, _mm256_set1_ps(A));
            for (int ch = 0; ch < 3; ++ch) colour[ch] = _mm256_mul_ps(k, _mm256_set1_ps(plain[ch]));
            colour[3] = k;
        }
        // blend(): nothing at alpha up to 0.0005, the colour's bytes from
        // 0.9995, else the colour over what is there.
        const __m256 alpha = colour[3];
        const __m256i touched = _mm256_and_si256(
            wanted, _mm256_castps_si256(_mm256_cmp_ps(alpha, _mm256_set1_ps(0.0005f), _CMP_GT_OQ)));
        if (_mm256_testz_si256(touched, touched)) continue;
        const __m256 opaque = _mm256_cmp_ps(alpha, _mm256_set1_ps(0.9995f), _CMP_GE_OQ);
        const __m256 keep = _mm256_sub_ps(one, alpha);
        const __m256i old =
            whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px)) : words_up_to(px, count - 1);
        __m256i word = _mm256_setzero_si256();
        for (int byte = 0; byte < 4; ++byte) {
            const __m256 source = colour[order[byte]];
            const __m256i old_byte = _mm256_and_si256(_mm256_srli_epi32(old, 8 * byte), _mm256_set1_epi32(0xFF));
            __m256 v = _mm256_add_ps(source, _mm256_mul_ps(keep, unit_of_bytes(old_byte)));
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
            const __m256i blended = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
            // write_opaque_bytes: byte_of each colour channel, alpha 255.
            const __m256i written =
                byte == 3 ? _mm256_set1_epi32(255)
                          : _mm256_cvttps_epi32(_mm256_add_ps(
                                _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(source, zero), one), full), half));
            const __m256i value = _mm256_blendv_epi8(blended, written, _mm256_castps_si256(opaque));
            word = _mm256_or_si256(word, _mm256_slli_epi32(value, 8 * byte));
        }
        if (whole) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), _mm256_blendv_epi8(old, word, touched));
            continue;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(tail_new), word);
        const int touched_bits = _mm256_movemask_ps(_mm256_castsi256_ps(touched));
        for (int i = 0; i < count; ++i)
            if ((touched_bits >> i) & 1) std::memcpy(px + 4 * i, &tail_new[i], 4);
    }
}
#endif

// Asks for the pixels [first, end) of a row ahead of their blending: rows of
// a shape lie a stride apart, further than the processor looks ahead alone.
inline void fetch_row(const std::uint8_t* line, std::int32_t first, std::int32_t end) {
    constexpr std::int64_t kLine = 64;
    const std::uint8_t* from = line + std::int64_t(first) * 4;
    const std::uint8_t* to = line + std::int64_t(end) * 4;
    for (const std::uint8_t* p = from; p < to; p += kLine) __builtin_prefetch(p, 1, 3);
    __builtin_prefetch(to - 1, 1, 3);
}

// A box, shadow or rounded fill drawn from its mask: rows [ry0, ry1) and
// columns [cx0, cx1) of the quad whose first column and row are c0 and r0.
template <int mode>
void draw_edges(const BandJob& job, std::span<std::uint8_t> slice, const EdgeMask& mask, const DrawVertex& v0,
                const DrawVertex& v3, std::int32_t c0, std::int32_t r0, std::int32_t cx0, std::int32_t cx1,
                std::int32_t ry0, std::int32_t ry1) {
    const Straight top = unpack(v0.colour), bottom = unpack(v3.colour), border = unpack(v0.border_colour);
    const bool flat = v0.colour == v3.colour;
    const float qh = v3.pos[1] - v0.pos[1];
    RunMemo core_memo;  // of the core's one colour, where the shape has one
#if defined(TESSALOO_BAND_AVX2)
    const bool wide = has_avx2();
#endif
    for (std::int32_t row = ry0; row < ry1; ++row) {
        Straight c = top;
        if (!flat) {
            const float t = (static_cast<float>(row) + 0.5f - v0.pos[1]) / qh;
            c = {top.r + t * (bottom.r - top.r), top.g + t * (bottom.g - top.g), top.b + t * (bottom.b - top.b),
                 top.a + t * (bottom.a - top.a)};
        }
        std::uint8_t* line = slice.data() + std::int64_t(row - job.first_row) * job.stride;
        if (row + 1 < ry1) fetch_row(line + job.stride, cx0, cx1);
        const std::uint32_t pattern = mask.row_pattern[std::size_t(row - r0)];
        for (std::uint32_t i = mask.pattern_start[pattern]; i < mask.pattern_start[pattern + 1]; ++i) {
            const EdgePiece& piece = mask.pieces[i];
            const std::int32_t from = std::max(c0 + piece.first, cx0), to = std::min(c0 + piece.end, cx1);
            if (from >= to) continue;
            std::uint8_t* px = line + std::int64_t(from) * 4;
            if (piece.kind == EdgeKind::Core) {
                RunMemo* memo = flat ? &core_memo : nullptr;
                if (mode == 1 && c.a >= kOpaque) blend_run(px, to - from, {c.r, c.g, c.b, 1.0f}, job.bgra, memo);
                else blend_run(px, to - from, {c.r * c.a, c.g * c.a, c.b * c.a, c.a}, job.bgra, memo);
            } else if (piece.kind == EdgeKind::Run) {
                blend_run(px, to - from, colour_of<mode>(c, border, mask.first[piece.at], mask.second[piece.at]),
                          job.bgra);
            } else {
                const std::size_t at = piece.at + std::size_t(from - (c0 + piece.first));
                const float* a = mask.first.data() + at;
                const float* b = mask.second.data() + at;
#if defined(TESSALOO_BAND_AVX2)
                // A pixel or two (a box's side border) is quicker alone.
                if (wide && to - from > 2) {
                    shade_pixel_eights<mode>(line, from, to, job.width, a, b, c, border, job.bgra);
                    continue;
                }
#endif
                for (std::int32_t col = from; col < to; ++col, ++a, ++b)
                    blend(line + std::int64_t(col) * 4, colour_of<mode>(c, border, *a, *b), job.bgra);
            }
        }
    }
}

// Where a quad's pixel centres fall on a grid of 1/256 pixel within these
// bounds, every offset of a pixel from the shape's centre is computed
// exactly, so the same shape drawn anywhere shades alike and one mask serves.
constexpr float kEdgeGrid = 256.0f;
constexpr float kEdgeReach = 8192.0f;

bool on_edge_grid(float v) {
    const float scaled = v * kEdgeGrid;
    return std::fabs(v) <= kEdgeReach && scaled == core::floor_float(scaled);
}

// The mask of a quad (v0, v1, v3) of a box, shadow or rounded fill, found or
// made; null where the quad is drawn without one.
const EdgeMask* edges_for(EdgeCache& cache, const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v3,
                          const TextureSlot* tex) {
    int mode = mode_of(v0);
    if (mode == 0 || mode == 4) return nullptr;
    if (mode != 1 && mode != 2) {
        if (tex && tex->bytes_per_pixel == 4) return nullptr;  // an image in a rounded box
        mode = 3;
    }
    if (!on_edge_grid(v0.pos[0]) || !on_edge_grid(v0.pos[1]) || !on_edge_grid(v0.local[0]) ||
        !on_edge_grid(v0.local[1]) || !(std::fabs(v1.pos[0]) <= kEdgeReach) || !(std::fabs(v3.pos[1]) <= kEdgeReach))
        return nullptr;
    const std::int32_t c0 = ceil_i32(v0.pos[0] - 0.5f), c1 = ceil_i32(v1.pos[0] - 0.5f);
    const std::int32_t r0 = ceil_i32(v0.pos[1] - 0.5f), r1 = ceil_i32(v3.pos[1] - 0.5f);
    if (c0 >= c1 || r0 >= r1) return nullptr;
    EdgeKey key;
    key.mode = mode;
    key.columns = c1 - c0;
    key.rows = r1 - r0;
    key.x = v0.local[0] - v0.pos[0] + static_cast<float>(c0);
    key.y = v0.local[1] - v0.pos[1] + static_cast<float>(r0);
    std::copy(v0.half, v0.half + 2, key.half);
    std::copy(v0.radii, v0.radii + 4, key.radii);
    key.param = v0.params[0];
    key.side_columns = mode == 2 && v0.colour == v3.colour;
    if (const EdgeMask* found = cache.find(key)) return found;
    // A shape seen for the first time (one being resized, say) is shaded as
    // it is drawn; one seen again, in this frame or the last, gets its mask.
    if (!cache.seen_before(key) || !cache.has_room()) return nullptr;
    switch (mode) {
    case 1: return cache.keep(key, build_edges<1>(v0, c0, c1, r0, r1, false));
    case 2: return cache.keep(key, build_edges<2>(v0, c0, c1, r0, r1, key.side_columns));
    default: return cache.keep(key, build_edges<3>(v0, c0, c1, r0, r1, false));
    }
}

// One instance per shape mode, so the per-pixel work has no mode tests left.
template <int mode>
void draw_quad_as(const BandJob& job, std::span<std::uint8_t> slice, const PixelRect& area, const DrawVertex& v0,
               const DrawVertex& v1, const DrawVertex& v3, const TextureSlot* tex, const EdgeMask* edges) {
    const std::int32_t cx0 = std::max(ceil_i32(v0.pos[0] - 0.5f), area.x0);
    const std::int32_t cx1 = std::min(ceil_i32(v1.pos[0] - 0.5f), area.x1);
    const std::int32_t ry0 = std::max(ceil_i32(v0.pos[1] - 0.5f), area.y0);
    const std::int32_t ry1 = std::min(ceil_i32(v3.pos[1] - 0.5f), area.y1);
    if (cx0 >= cx1 || ry0 >= ry1) return;
    if constexpr (mode == 1 || mode == 2 || mode == 3) {
        if (edges) {
            draw_edges<mode>(job, slice, *edges, v0, v3, ceil_i32(v0.pos[0] - 0.5f), ceil_i32(v0.pos[1] - 0.5f), cx0,
                             cx1, ry0, ry1);
            return;
        }
    }
    const Straight top = unpack(v0.colour), bottom = unpack(v3.colour);
    const bool flat = v0.colour == v3.colour;
    const float qh = v3.pos[1] - v0.pos[1];
    const float dudx = (v1.uv[0] - v0.uv[0]) / (v1.pos[0] - v0.pos[0]);
    const float dvdy = (v3.uv[1] - v0.uv[1]) / qh;
    const TextureSlot* coverage_tex = tex && tex->bytes_per_pixel == 1 ? tex : nullptr;
    const bool one_to_one = coverage_tex && std::fabs(static_cast<float>(coverage_tex->width) * dudx - 1.0f) < 0.001f &&
                            std::fabs(dvdy * static_cast<float>(coverage_tex->height) - 1.0f) < 0.001f;
    const BoxShape shape = box_of(v0);

    // Inside this inset from the edge, coverage is full and the shape's
    // colour is the same for every pixel of a row, so those runs skip the
    // distance. Rounded fills get a hair more inset so rounding in the
    // distance can never make such a pixel partial.
    const float core_inset = mode == 1 ? v0.params[0] + 0.5f : mode == 2 ? std::max(v0.params[0], kMinSigma) * kShadowCutoff * kSqrt2
                                                                          : 0.5f + 1e-3f;
    // Shadows are wide: their side columns shade alike on every row of one colour.
    // And over a plain backdrop each such column blends the same word into the
    // same word row after row: the last one seen and its result are kept.
    std::vector<Colour> shadow_columns;
    std::vector<char> shadow_ready;  // 1: colour known; 2: also a word and its result
    std::vector<std::uint32_t> shadow_old, shadow_new;
    if (mode == 2 && flat) {
        shadow_columns.resize(std::size_t(cx1 - cx0));
        shadow_ready.assign(std::size_t(cx1 - cx0), 0);
        shadow_old.resize(std::size_t(cx1 - cx0));
        shadow_new.resize(std::size_t(cx1 - cx0));
    }
    const bool core_runs = mode == 1 || mode == 2 || (mode >= 3 && mode != 4 && !(tex && tex->bytes_per_pixel == 4));
    RunMemo fill_memo;  // of a plain fill's one colour

    for (std::int32_t row = ry0; row < ry1; ++row) {
        Straight c = top;
        if (!flat) {
            const float t = (static_cast<float>(row) + 0.5f - v0.pos[1]) / qh;
            c = {top.r + t * (bottom.r - top.r), top.g + t * (bottom.g - top.g), top.b + t * (bottom.b - top.b),
                 top.a + t * (bottom.a - top.a)};
        }
        const float vv = v0.uv[1] + (static_cast<float>(row) + 0.5f - v0.pos[1]) * dvdy;
        std::uint8_t* line = slice.data() + std::int64_t(row - job.first_row) * job.stride;
        const float ly = v0.local[1] + static_cast<float>(row) + 0.5f - v0.pos[1];
        const Colour solid{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        if (mode == 4) {
            if (row + 1 < ry1) fetch_row(line + job.stride, cx0, cx1);
            if (c.a >= kOpaque) {
                const Colour opaque{c.r, c.g, c.b, 1.0f};
                blend_run(line + std::int64_t(cx0) * 4, cx1 - cx0, opaque, job.bgra);
            } else {
                blend_run(line + std::int64_t(cx0) * 4, cx1 - cx0, solid, job.bgra, flat ? &fill_memo : nullptr);
            }
            continue;
        }
#if defined(__SSE2__)
        if (mode == 0 && one_to_one) {
            // Glyphs at one texel a pixel: coverages looked up pixel by pixel,
            // blended four pixels at a time.
            const float tw = static_cast<float>(coverage_tex->width), th = static_cast<float>(coverage_tex->height);
            const float ty = vv * th;
            const bool row_inside = ty >= 0 && ty < th;
            const std::uint8_t* texels = coverage_tex->pixels.data() + (row_inside ? std::size_t(ty) * std::size_t(coverage_tex->width) : 0);
            const __m128 colour = job.bgra ? _mm_setr_ps(c.b, c.g, c.r, 1.0f) : _mm_setr_ps(c.r, c.g, c.b, 1.0f);
            auto coverage = [&](std::int32_t col) {
                const float u = v0.uv[0] + (static_cast<float>(col) + 0.5f - v0.pos[0]) * dudx;
                const float tx = u * tw;
                if (!(row_inside && tx >= 0 && tx < tw)) return 0.0f;
                const std::uint8_t texel = texels[std::size_t(tx)];
                return texel == 0 ? 0.0f : c.a * kUnit.v[texel];
            };
            // Four columns' texel positions at once, by the lambda's arithmetic.
            const __m128 pos0 = _mm_set1_ps(v0.pos[0]), uv0 = _mm_set1_ps(v0.uv[0]), step = _mm_set1_ps(dudx),
                         width = _mm_set1_ps(tw), half_texel = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
            std::int32_t col = cx0;
#if defined(TESSALOO_BAND_AVX2)
            if (has_avx2())
                col = glyph_eights(line, col, cx1, {texels, row_inside, v0.pos[0], v0.uv[0], dudx, tw, c.a}, colour);
#endif
            for (; col + 4 <= cx1; col += 4) {
                const __m128 columns = _mm_cvtepi32_ps(_mm_setr_epi32(col, col + 1, col + 2, col + 3));
                const __m128 u = _mm_add_ps(uv0, _mm_mul_ps(_mm_sub_ps(_mm_add_ps(columns, half_texel), pos0), step));
                const __m128 tx = _mm_mul_ps(u, width);
                const int inside = row_inside ? _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(tx, zero), _mm_cmplt_ps(tx, width))) : 0;
                alignas(16) std::int32_t at[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_cvttps_epi32(tx));
                float k[4];
                for (int j = 0; j < 4; ++j) {
                    const std::uint8_t texel = (inside >> j) & 1 ? texels[std::size_t(at[j])] : 0;
                    k[j] = texel == 0 ? 0.0f : c.a * kUnit.v[texel];
                }
                blend_four_coverages(line + std::int64_t(col) * 4, colour, k);
            }
            for (; col < cx1; ++col) {
                const float k = coverage(col);
                blend(line + std::int64_t(col) * 4, {c.r * k, c.g * k, c.b * k, k}, job.bgra);
            }
            continue;
        }
#endif
        auto lx_of = [&](std::int32_t col) { return v0.local[0] + static_cast<float>(col) + 0.5f - v0.pos[0]; };
        // Columns [run0, run1) lie in the shape's core on this row, and
        // [straight0, straight1) where its edge is straight.
        std::int32_t run0 = cx1, run1 = cx1, straight0 = cx1, straight1 = cx1;
        if (core_runs) std::tie(run0, run1, straight0, straight1) = row_runs(shape, v0, ly, core_inset, cx0, cx1);
        if (run0 < run1) {
            if (mode == 1 && c.a >= kOpaque) blend_run(line + std::int64_t(run0) * 4, run1 - run0, {c.r, c.g, c.b, 1.0f}, job.bgra);
            else blend_run(line + std::int64_t(run0) * 4, run1 - run0, solid, job.bgra);
        }
        if (straight0 < straight1) {
            // Every straight column outside the core shades like this one.
            const std::int32_t probe = run0 < run1 && straight0 >= run0 && straight0 < run1 ? run1 : straight0;
            if (probe < straight1) {
                const Colour edge_colour = shade_colour(mode, c, v0, shape, lx_of(probe), ly, 0, vv, tex, true);
                const std::int32_t left_end = run0 < run1 ? std::min(run0, straight1) : straight1;
                if (straight0 < left_end) blend_run(line + std::int64_t(straight0) * 4, left_end - straight0, edge_colour, job.bgra);
                const std::int32_t right_start = run0 < run1 ? std::max(run1, straight0) : straight1;
                if (right_start < straight1) blend_run(line + std::int64_t(right_start) * 4, straight1 - right_start, edge_colour, job.bgra);
            }
        }
#if defined(TESSALOO_BAND_AVX2)
        if constexpr (mode == 1 || mode == 3) {
            if (core_runs && has_avx2()) {
                const BoxRow box_row{shape, mode == 1, v0.local[0], v0.pos[0], ly, v0.params[0], c, unpack(v0.border_colour)};
                shade_box_columns(line, cx0, cx1, run0, run1, straight0, straight1, box_row, job.bgra);
                continue;
            }
        }
#endif
        for (std::int32_t col = cx0; col < cx1; ++col) {
            // The runs are drawn already: step over each to its end.
            if (col >= run0 && col < run1) {
                col = run1 - 1;
                continue;
            }
            if (col >= straight0 && col < straight1) {
                col = straight1 - 1;
                continue;
            }
            std::uint8_t* px = line + std::int64_t(col) * 4;
            const float u = v0.uv[0] + (static_cast<float>(col) + 0.5f - v0.pos[0]) * dudx;
            if (mode == 0) {
                float cov = 1;
                if (coverage_tex) {
                    if (one_to_one) {
                        const float tx = u * static_cast<float>(coverage_tex->width);
                        const float ty = vv * static_cast<float>(coverage_tex->height);
                        if (!(tx >= 0 && ty >= 0 && tx < static_cast<float>(coverage_tex->width) &&
                              ty < static_cast<float>(coverage_tex->height)))
                            continue;
                        const std::uint8_t texel =
                            coverage_tex->pixels[std::size_t(ty) * std::size_t(coverage_tex->width) + std::size_t(tx)];
                        if (texel == 0) continue;
                        cov = kUnit.v[texel];
                    } else {
                        cov = sample_coverage(*coverage_tex, u, vv);
                    }
                }
                const float k = c.a * cov;
                blend(px, {c.r * k, c.g * k, c.b * k, k}, job.bgra);
            } else {
                const float lx = lx_of(col);
                if (!shadow_columns.empty() && along_vertical_edge(shape, lx, ly)) {
                    // Beside a straight vertical edge the shadow depends on the column alone.
                    const std::size_t k = std::size_t(col - cx0);
                    if (!shadow_ready[k]) {
                        shadow_columns[k] = shade_colour(mode, c, v0, shape, lx, ly, u, vv, tex, true);
                        shadow_ready[k] = 1;
                    }
                    std::uint32_t word;
                    std::memcpy(&word, px, 4);
                    if (shadow_ready[k] == 2 && shadow_old[k] == word) {
                        std::memcpy(px, &shadow_new[k], 4);
                    } else {
                        blend(px, shadow_columns[k], job.bgra);
                        shadow_old[k] = word;
                        std::memcpy(&shadow_new[k], px, 4);
                        shadow_ready[k] = 2;
                    }
                } else {
                    shade_shape(px, mode, c, v0, shape, lx, ly, u, vv, tex, true, job.bgra);
                }
            }
        }
    }
}

void draw_quad(const BandJob& job, std::span<std::uint8_t> slice, const PixelRect& area, const DrawVertex& v0,
               const DrawVertex& v1, const DrawVertex& v3, const TextureSlot* tex, const EdgeMask* edges) {
    switch (mode_of(v0)) {
    case 0: draw_quad_as<0>(job, slice, area, v0, v1, v3, tex, nullptr); break;
    case 1: draw_quad_as<1>(job, slice, area, v0, v1, v3, tex, edges); break;
    case 2: draw_quad_as<2>(job, slice, area, v0, v1, v3, tex, edges); break;
    case 4: draw_quad_as<4>(job, slice, area, v0, v1, v3, tex, nullptr); break;
    default: draw_quad_as<3>(job, slice, area, v0, v1, v3, tex, edges); break;
    }
}

float edge(float ax, float ay, float bx, float by, float px, float py) {
    return (py - ay) * (bx - ax) - (px - ax) * (by - ay);
}

void draw_triangle(const BandJob& job, std::span<std::uint8_t> slice, const PixelRect& area, const DrawVertex& A,
                   const DrawVertex& B, const DrawVertex& C, const TextureSlot* tex) {
    const float D = edge(A.pos[0], A.pos[1], B.pos[0], B.pos[1], C.pos[0], C.pos[1]);
    if (!(std::fabs(D) >= kDegenerateArea)) return;
    const float o = D > 0 ? 1.0f : -1.0f;
    auto owns = [o](const DrawVertex& p, const DrawVertex& q) {
        const float dx = q.pos[0] - p.pos[0], dy = q.pos[1] - p.pos[1];
        return dy * o < 0 || (dy * o == 0 && dx * o > 0);
    };
    const bool own_ab = owns(A, B), own_bc = owns(B, C), own_ca = owns(C, A);

    const float minx = std::min({A.pos[0], B.pos[0], C.pos[0]}), maxx = std::max({A.pos[0], B.pos[0], C.pos[0]});
    const float miny = std::min({A.pos[1], B.pos[1], C.pos[1]}), maxy = std::max({A.pos[1], B.pos[1], C.pos[1]});
    const std::int32_t ry0 = std::max(floor_i32(miny), area.y0), ry1 = std::min(ceil_i32(maxy), area.y1);
    const std::int32_t bx0 = std::max(floor_i32(minx), area.x0), bx1 = std::min(ceil_i32(maxx), area.x1);
    if (ry0 >= ry1 || bx0 >= bx1) return;

    const int mode = mode_of(A);
    const bool flat = A.colour == B.colour && B.colour == C.colour;
    const Straight ca = unpack(A.colour), cb = unpack(B.colour), cc = unpack(C.colour);
    const BoxShape shape = box_of(A);
    const TextureSlot* coverage_tex = tex && tex->bytes_per_pixel == 1 ? tex : nullptr;
    const DrawVertex* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
    const float inv = 1.0f / D;

    for (std::int32_t row = ry0; row < ry1; ++row) {
        const float y = static_cast<float>(row) + 0.5f;
        float xmin = 1e30f, xmax = -1e30f;
        for (const auto& e : edges) {
            const float x0 = e[0]->pos[0], y0 = e[0]->pos[1], x1 = e[1]->pos[0], y1 = e[1]->pos[1];
            if (y0 == y1) {
                if (y == y0) {
                    xmin = std::min({xmin, x0, x1});
                    xmax = std::max({xmax, x0, x1});
                }
                continue;
            }
            if (y < std::min(y0, y1) || y > std::max(y0, y1)) continue;
            const float x = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        if (xmin > xmax) continue;
        // One column of slack each side; 64-bit so saturated ends cannot overflow.
        const auto cx0 = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(floor_i32(xmin)) - 1, bx0));
        const auto cx1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(ceil_i32(xmax)) + 2, bx1));
        std::uint8_t* line = slice.data() + std::int64_t(row - job.first_row) * job.stride;
        for (std::int32_t col = cx0; col < cx1; ++col) {
            const float x = static_cast<float>(col) + 0.5f;
            const float wa = edge(B.pos[0], B.pos[1], C.pos[0], C.pos[1], x, y) * inv;
            const float wb = edge(C.pos[0], C.pos[1], A.pos[0], A.pos[1], x, y) * inv;
            const float wc = edge(A.pos[0], A.pos[1], B.pos[0], B.pos[1], x, y) * inv;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            if ((wa == 0 && !own_bc) || (wb == 0 && !own_ca) || (wc == 0 && !own_ab)) continue;
            Straight c = ca;
            if (!flat) {
                c = {wa * ca.r + wb * cb.r + wc * cc.r, wa * ca.g + wb * cb.g + wc * cc.g,
                     wa * ca.b + wb * cb.b + wc * cc.b, wa * ca.a + wb * cb.a + wc * cc.a};
            }
            const float u = wa * A.uv[0] + wb * B.uv[0] + wc * C.uv[0];
            const float v = wa * A.uv[1] + wb * B.uv[1] + wc * C.uv[1];
            std::uint8_t* px = line + std::int64_t(col) * 4;
            if (mode == 0 || mode == 4) {
                const float cov = mode == 0 && coverage_tex ? sample_coverage(*coverage_tex, u, v) : 1.0f;
                const float k = c.a * cov;
                blend(px, {c.r * k, c.g * k, c.b * k, k}, job.bgra);
            } else {
                const float lx = wa * A.local[0] + wb * B.local[0] + wc * C.local[0];
                const float ly = wa * A.local[1] + wb * B.local[1] + wc * C.local[1];
                shade_shape(px, mode, c, A, shape, lx, ly, u, v, tex, false, job.bgra);
            }
        }
    }
}

}  // namespace

float erf_approx(float x) {
    const float sign = x < 0 ? -1.0f : 1.0f;
    x = std::fabs(x);
    const float t = 1.0f / (1.0f + 0.3275911f * x);
    const float poly = t * (0.2548296f + t * (-0.28449672f + t * (1.4214138f + t * (-1.4531521f + t * 1.0614054f))));
    return sign * (1.0f - poly * std::exp(-x * x));
}

#if defined(TESSALOO_BAND_AVX2)
namespace {
TESSALOO_WIDE void store_wide_units(const std::uint8_t bytes[8], float out[8]) {
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    _mm256_storeu_ps(out, unit_of_bytes(_mm256_cvtepu8_epi32(packed)));
}
}  // namespace
#endif

bool wide_paths_allowed() {
#if defined(TESSALOO_BAND_AVX2)
    return wide_allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool allow_wide_paths(bool allowed) {
#if defined(TESSALOO_BAND_AVX2)
    return wide_allowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

bool wide_unit_of_bytes(const std::uint8_t bytes[8], float out[8]) {
#if defined(TESSALOO_BAND_AVX2)
    if (!has_avx2()) return false;
    store_wide_units(bytes, out);
    return true;
#else
    (void)bytes;
    (void)out;
    return false;
#endif
}

namespace {

struct Bilinear {
    std::size_t x0, x1, y0, y1;
    float fx, fy;
};

Bilinear bilinear(const TextureSlot& s, float u, float v) {
    const float x = static_cast<float>(s.width) * u - 0.5f, y = static_cast<float>(s.height) * v - 0.5f;
    const float fx0 = core::floor_float(x), fy0 = core::floor_float(y);
    auto clampi = [](float p, std::int32_t n) {
        if (!(p >= 0)) return std::size_t{0};
        return static_cast<std::size_t>(std::min(p, static_cast<float>(n - 1)));
    };
    Bilinear b;
    b.x0 = clampi(fx0, s.width);
    b.x1 = clampi(fx0 + 1, s.width);
    b.y0 = clampi(fy0, s.height);
    b.y1 = clampi(fy0 + 1, s.height);
    b.fx = std::isfinite(x) ? x - fx0 : 0;
    b.fy = std::isfinite(y) ? y - fy0 : 0;
    return b;
}

}  // namespace

Colour sample_rgba(const TextureSlot& s, float u, float v) {
    const Bilinear b = bilinear(s, u, v);
    Colour out;
    auto add = [&](std::size_t x, std::size_t y, float w) {
        const std::uint8_t* t = s.pixels.data() + (y * std::size_t(s.width) + x) * 4;
        const float a = w * static_cast<float>(t[3]) / 255.0f;
        out.r += a * static_cast<float>(t[0]) / 255.0f;
        out.g += a * static_cast<float>(t[1]) / 255.0f;
        out.b += a * static_cast<float>(t[2]) / 255.0f;
        out.a += a;
    };
    add(b.x0, b.y0, (1 - b.fx) * (1 - b.fy));
    add(b.x1, b.y0, b.fx * (1 - b.fy));
    add(b.x0, b.y1, (1 - b.fx) * b.fy);
    add(b.x1, b.y1, b.fx * b.fy);
    return out;
}

float sample_coverage(const TextureSlot& s, float u, float v) {
    const Bilinear b = bilinear(s, u, v);
    auto at = [&](std::size_t x, std::size_t y) { return static_cast<float>(s.pixels[y * std::size_t(s.width) + x]); };
    const float top = at(b.x0, b.y0) + (at(b.x1, b.y0) - at(b.x0, b.y0)) * b.fx;
    const float bottom = at(b.x0, b.y1) + (at(b.x1, b.y1) - at(b.x0, b.y1)) * b.fx;
    return (top + (bottom - top) * b.fy) / 255.0f;
}

namespace {

// The batch's pixels inside the job's rows and columns.
PixelRect batch_area(const BandJob& job, const quorl::Batch& batch) {
    PixelRect area;
    area.x0 = std::max(floor_i32(batch.clip[0]), job.first_column);
    area.x1 = std::min(ceil_i32(batch.clip[0] + batch.clip[2]), job.end_column);
    area.y0 = std::max(floor_i32(batch.clip[1]), job.first_row);
    area.y1 = std::min(ceil_i32(batch.clip[1] + batch.clip[3]), job.end_row);
    return area;
}

bool draws_in(const PixelRect& area, const quorl::Batch& batch) {
    return area.x0 < area.x1 && area.y0 < area.y1 && batch.index_count >= 3;
}

}  // namespace

void list_primitives(const BandJob& job, PrimitiveList& list) {
    list.primitives.clear();
    list.starts.clear();
    if (!job.lists) return;
    const quorl::DrawLists& lists = *job.lists;
    const std::size_t end_batch = std::min(job.end_batch, lists.batches.size());
    for (std::size_t bi = job.first_batch; bi < end_batch; ++bi) {
        list.starts.push_back(list.primitives.size());
        const quorl::Batch& batch = lists.batches[bi];
        const PixelRect area = batch_area(job, batch);
        if (!draws_in(area, batch)) continue;
        const TextureSlot* tex = job.edges ? texture_for(job, batch) : nullptr;
        if (std::uint64_t(batch.first_index) + batch.index_count > lists.indices.size())
            core::fatal("draw list batch runs past the index list");
        const std::uint32_t* idx = lists.indices.data() + batch.first_index;
        const std::uint32_t count = batch.index_count;
        for (std::uint32_t at = 0; at + 3 <= count;) {
            const std::uint32_t a = idx[at], b = idx[at + 1], c = idx[at + 2];
            if (std::max({a, b, c}) >= lists.vertices.size()) core::fatal("draw list index past the vertex list");
            const float ya = lists.vertices[a].pos[1], yb = lists.vertices[b].pos[1], yc = lists.vertices[c].pos[1];
            Primitive p;
            p.at = at;
            p.vertex = a;
            // A quad's first triangle spans all its rows. A position that is
            // not a number leaves the primitive to the drawing code.
            const bool numbers = !std::isnan(ya) && !std::isnan(yb) && !std::isnan(yc);
            p.top = numbers ? std::min({ya, yb, yc}) : -std::numeric_limits<float>::infinity();
            p.bottom = numbers ? std::max({ya, yb, yc}) : std::numeric_limits<float>::infinity();
            p.quad = count - at >= 6 && is_quad(lists.vertices, idx + at);
            if (p.quad && job.edges) {
                const DrawVertex &v0 = lists.vertices[a], &v1 = lists.vertices[a + 1], &v3 = lists.vertices[a + 3];
                // A mask only for a quad that shows: one scrolled out of the clip costs nothing.
                const bool shows = ceil_i32(v0.pos[0] - 0.5f) < area.x1 && ceil_i32(v1.pos[0] - 0.5f) > area.x0 &&
                                   ceil_i32(v0.pos[1] - 0.5f) < area.y1 && ceil_i32(v3.pos[1] - 0.5f) > area.y0;
                if (shows) p.edges = edges_for(*job.edges, v0, v1, v3, tex);
            }
            list.primitives.push_back(p);
            at += p.quad ? 6 : 3;
        }
    }
    list.starts.push_back(list.primitives.size());
}

void rasterize_band(const BandJob& job, std::span<std::uint8_t> slice) {
    if (!job.lists || job.first_row >= job.end_row) return;
    PrimitiveList own;
    const PrimitiveList* list = job.primitives;
    if (!list) {
        list_primitives(job, own);
        list = &own;
    }
    const quorl::DrawLists& lists = *job.lists;
    const std::size_t end_batch = std::min(job.end_batch, lists.batches.size());
    for (std::size_t bi = job.first_batch; bi < end_batch; ++bi) {
        const quorl::Batch& batch = lists.batches[bi];
        const PixelRect area = batch_area(job, batch);
        if (!draws_in(area, batch)) continue;
        const TextureSlot* tex = texture_for(job, batch);
        const std::uint32_t* idx = lists.indices.data() + batch.first_index;
        const float band_top = static_cast<float>(area.y0), band_end = static_cast<float>(area.y1);
        const std::size_t k = bi - job.first_batch;
        // The primitives that reach the band, listed first so that their
        // vertices can be fetched a few primitives ahead of their drawing.
        thread_local std::vector<std::uint32_t> reaching;
        reaching.clear();
        for (std::size_t i = list->starts[k]; i < list->starts[k + 1]; ++i) {
            const Primitive& p = list->primitives[i];
            // Wholly above or below the band: nothing of it is drawn here.
            if (p.bottom <= band_top || p.top >= band_end) continue;
            reaching.push_back(static_cast<std::uint32_t>(i));
        }
        constexpr std::size_t kFetchAhead = 8, kFetchMaskAhead = 3;
        for (std::size_t n = 0; n < reaching.size(); ++n) {
            if (n + kFetchAhead < reaching.size()) {
                const Primitive& ahead = list->primitives[reaching[n + kFetchAhead]];
                if (ahead.vertex < lists.vertices.size()) __builtin_prefetch(&lists.vertices[ahead.vertex]);
                if (ahead.quad && std::size_t(ahead.vertex) + 3 < lists.vertices.size())
                    __builtin_prefetch(&lists.vertices[ahead.vertex + 3]);
                if (ahead.edges) __builtin_prefetch(ahead.edges);
            }
            if (n + kFetchMaskAhead < reaching.size()) {
                if (const EdgeMask* mask = list->primitives[reaching[n + kFetchMaskAhead]].edges) {
                    __builtin_prefetch(mask->pieces.data());
                    __builtin_prefetch(mask->first.data());
                }
            }
            const Primitive& p = list->primitives[reaching[n]];
            const std::uint32_t* at = idx + p.at;
            if (p.quad) {
                draw_quad(job, slice, area, lists.vertices[at[0]], lists.vertices[at[0] + 1], lists.vertices[at[0] + 3], tex,
                          p.edges);
            } else {
                draw_triangle(job, slice, area, lists.vertices[at[0]], lists.vertices[at[1]], lists.vertices[at[2]], tex);
            }
        }
    }
}

}  // namespace render
