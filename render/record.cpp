/*
 * Appends drawing operations to a Recorder's command list and keeps the bitmaps they name in a map
 * keyed by id. A glyph or stable image is copied on the first use of its id and later only
 * referred to; an unstable image gets an id of its own that lasts until end_recorded_frame. That
 * call must come after the commands have been used, because it drops both them and the one-shot
 * bitmaps.
 */
#include "render/record.h"

#include <algorithm>
#include <atomic>

#include "render/bitmap_id.h"

namespace render {

std::uint32_t next_bitmap_id() {
    static std::atomic<std::uint32_t> counter{1};
    return counter.fetch_add(1, std::memory_order_seq_cst);
}

namespace {

// Length of the stretch two spans share, zero or negative when they only touch or lie apart: (0,
// 10) and (8, 5) share 2. In 64 bits the sums of 32-bit values cannot overflow.
std::int64_t overlap(std::int64_t a, std::int64_t a_len, std::int64_t b, std::int64_t b_len) {
    return std::min(a + a_len, b + b_len) - std::max(a, b);
}

}  // namespace

void record_fill(Recorder& recorder, std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height) {
    recorder.commands.push_back(FillCommand{colour, x, y, width, height});
}

void record_rounded(Recorder& recorder, std::int32_t radius, std::uint32_t colour, std::int32_t alpha,
                    const core::Rect& rect, const core::Rect& clip) {
    recorder.commands.push_back(RoundedCommand{radius, colour, alpha, rect.x, rect.y, rect.w, rect.h, clip});
}

void record_glyph(Recorder& recorder, std::uint32_t bitmap_id, std::int32_t width, std::int32_t height,
                  std::span<const std::uint8_t> coverage, std::int32_t x, std::int32_t y, const core::Rect& clip,
                  std::uint32_t colour) {
    if (width <= 0 || height <= 0) return;
    // Rows are left to the GPU's scissor; only the columns are tested here.
    if (overlap(x, width, clip.x, clip.w) <= 0) return;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    if (coverage.size() < count) return;  // a bitmap shorter than its size is not drawable
    if (!recorder.bitmaps.contains(bitmap_id)) {
        StoredBitmap stored;
        stored.format = StoredBitmap::Format::Coverage;
        stored.coverage.assign(coverage.begin(), coverage.begin() + static_cast<std::ptrdiff_t>(count));
        stored.width = width;
        stored.height = height;
        recorder.bitmaps.emplace(bitmap_id, std::move(stored));
    }
    recorder.commands.push_back(GlyphCommand{x, y, bitmap_id, colour, clip});
}

void record_image(Recorder& recorder, bool stable, std::uint32_t bitmap_id, const std::uint32_t* pixels,
                  std::uint64_t pixel_count, std::int32_t width, std::int32_t x, std::int32_t y,
                  const core::Rect& clip) {
    if (width < 1) return;
    // The height follows from the pixel count, and an incomplete last row is dropped: 10 pixels at
    // width 4 make 2 rows.
    const std::uint64_t rows = pixel_count / static_cast<std::uint64_t>(width);
    if (rows == 0 || rows > static_cast<std::uint64_t>(INT32_MAX)) return;
    const auto height = static_cast<std::int32_t>(rows);
    if (overlap(x, width, clip.x, clip.w) <= 0 || overlap(y, height, clip.y, clip.h) <= 0) return;
    if (!stable) {
        // A fresh id makes the pixels be stored anew, even when the caller reuses one buffer for
        // changing content.
        bitmap_id = next_bitmap_id();
        recorder.one_shot_ids.push_back(bitmap_id);
    }
    if (!recorder.bitmaps.contains(bitmap_id)) {
        StoredBitmap stored;
        stored.format = StoredBitmap::Format::Colour;
        stored.colour.assign(pixels, pixels + std::uint64_t(width) * rows);
        stored.width = width;
        stored.height = height;
        recorder.bitmaps.emplace(bitmap_id, std::move(stored));
    }
    recorder.commands.push_back(ImageCommand{stable, x, y, bitmap_id, clip});
}

void end_recorded_frame(Recorder& recorder) {
    recorder.commands.clear();
    for (std::uint32_t id : recorder.one_shot_ids) recorder.bitmaps.erase(id);
    recorder.one_shot_ids.clear();
    // Tested after the one-shot bitmaps are gone, so that they do not count towards the limit;
    // with the commands cleared, none still names a dropped id.
    if (recorder.bitmaps.size() > Recorder::kMaxStoredBitmaps) recorder.bitmaps.clear();
}

}  // namespace render
