#pragma once
// Backdrop blur of the software renderer: blurs what has been drawn under a
// region so far, with rounded corners. A cheap Gaussian: block-average down
// by a factor, three separable box passes on the small grid, bilinear back up.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace render {

struct BlurRegion {
    float x = 0, y = 0, width = 0, height = 0;  // pixels
    float radius = 0;         // blur radius, > 0
    float corner_radius = 0;  // of the region's rounded rectangle
};

struct PixelClip {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// The largest downsampling factor; blurs past 96 px radius stay this coarse.
inline constexpr std::int32_t kMaxBlurDownsample = 16;
// Box radii past this (blur radii in the millions) are held here: the first
// running sum of a line costs 2k + 1 reads.
inline constexpr std::size_t kMaxBoxRadius = 4096;

// One cell: the four bytes of a pixel as floats, in the target's byte order.
struct BlurCell {
    float c[4] = {0, 0, 0, 0};
};

// Runs work(first, end) over ranges that together cover 0..count once each,
// possibly on several threads at a time, and returns when all are done.
using SplitRun = std::function<void(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work)>;

// Blurs `region` in place in a buffer of 4-byte pixels, `stride` bytes a row,
// reading and writing only pixels inside both the clip and the target. The
// rows of the downsampling and of the upsampling go through `split`, which
// may spread them over threads: each row's arithmetic is the same either way.
void blur_backdrop(std::span<std::uint8_t> target, std::int32_t width, std::int32_t height, std::int64_t stride,
                   const PixelClip& clip, const BlurRegion& region, const SplitRun& split = nullptr);

// Averages 2k + 1 cells along each line, clamping at the ends.
void box_blur_pass(const std::vector<BlurCell>& source, std::vector<BlurCell>& destination, std::size_t gw,
                   std::size_t gh, std::size_t k, bool horizontal);

struct UpsampleColumn {
    std::uint64_t first = 0, second = 0;
    float fraction = 0;
};
std::vector<UpsampleColumn> upsample_columns(std::size_t columns, std::int32_t factor, std::size_t gw);

// The downsampling factor and box radius a blur radius gives.
std::int32_t blur_downsample(float radius);
std::size_t blur_box_radius(float radius, std::int32_t factor);

}  // namespace render
