#pragma once
// The draw-command recorder: a canvas that carries one draws no pixels and
// appends one command per drawing operation instead, so the same painting
// code can run on the GPU path. Bitmaps that glyph and image commands name are
// stored once per bitmap id; glyphs keep their ids across frames, so their
// coverage crosses to the GPU only once.
//
// UI thread only; the bitmap id counter is the only state shared across threads.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/rect.h"

namespace render {

// Kind 0: colour over an already clipped rectangle.
struct FillCommand {
    std::uint32_t colour;
    std::int32_t x, y, width, height;
};
// Kind 1: the unclipped rectangle and the clip it is cut to.
struct RoundedCommand {
    std::int32_t radius;  // already clamped
    std::uint32_t colour;
    std::int32_t alpha;   // 0..255
    std::int32_t x, y, width, height;
    core::Rect clip;
};
// Kind 2: a coverage bitmap at its top-left corner; its size is the stored bitmap's.
struct GlyphCommand {
    std::int32_t x, y;
    std::uint32_t bitmap_id;
    std::uint32_t colour;
    core::Rect clip;
};
// Kind 3: a premultiplied image; `stable` is false when the id was made for
// this command alone.
struct ImageCommand {
    bool stable;
    std::int32_t x, y;
    std::uint32_t bitmap_id;
    core::Rect clip;
};
// The variant index is the command's kind.
using DrawCommand = std::variant<FillCommand, RoundedCommand, GlyphCommand, ImageCommand>;

struct StoredBitmap {
    enum class Format : std::uint8_t { Coverage, Colour };
    Format format = Format::Coverage;
    std::vector<std::uint8_t> coverage;  // Coverage: one byte a pixel
    std::vector<std::uint32_t> colour;   // Colour: premultiplied, alpha in bits 24-31
    std::int32_t width = 0, height = 0;
};

struct Recorder {
    // Past this many stored bitmaps at the end of a frame, all are dropped
    // and stored again on their next use.
    static constexpr std::size_t kMaxStoredBitmaps = 16384;

    std::vector<DrawCommand> commands;
    std::vector<std::uint32_t> one_shot_ids;
    std::unordered_map<std::uint32_t, StoredBitmap> bitmaps;
};

// The canvas clips and tests for emptiness before these two.
void record_fill(Recorder& recorder, std::uint32_t colour, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height);
void record_rounded(Recorder& recorder, std::int32_t radius, std::uint32_t colour, std::int32_t alpha,
                    const core::Rect& rect, const core::Rect& clip);

void record_glyph(Recorder& recorder, std::uint32_t bitmap_id, std::int32_t width, std::int32_t height,
                  std::span<const std::uint8_t> coverage, std::int32_t x, std::int32_t y, const core::Rect& clip,
                  std::uint32_t colour);
// With `stable` false the given id is ignored and a fresh one is taken.
void record_image(Recorder& recorder, bool stable, std::uint32_t bitmap_id, const std::uint32_t* pixels,
                  std::uint64_t pixel_count, std::int32_t width, std::int32_t x, std::int32_t y,
                  const core::Rect& clip);

// After the GPU has drawn the commands: empties the list and forgets the
// frame's one-shot images.
void end_recorded_frame(Recorder& recorder);

}  // namespace render
