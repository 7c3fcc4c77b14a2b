#pragma once
// quorl's CPU renderer: draws one frame's draw lists into a caller-owned
// buffer of 4-byte premultiplied pixels, split into horizontal bands that
// are rasterised on up to eight threads. The record doubles as the window's
// texture store, so the glyph atlas and images live where the bands can
// sample them. Backdrop-blur batches run between two batch ranges.
//
// Texture operations and render calls all come from the UI thread; a texture
// operation during a render (or the reverse) is a programming error.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/band.h"
#include "render/blur.h"
#include "render/workers.h"
#include "ui/drawlist.h"

namespace render {

// Up to this many band threads; small work stays on the calling thread.
inline constexpr std::uint32_t kMaxBandThreads = 8;
inline constexpr std::size_t kThreadedIndexCount = 600;  // fewer indices: one band
inline constexpr std::int32_t kThreadedRows = 64;        // fewer rows: one band
inline constexpr std::int32_t kMinBandRows = 16;
inline constexpr std::uint32_t kBandsPerThread = 4;
inline constexpr std::int32_t kCacheBandRows = 64;  // about the most rows of a band: its pixels stay in cache

// How `rows` rows are cut into bands.
struct BandSplit {
    std::int32_t bands = 1;
    std::int32_t band_height = 0;
};
BandSplit split_bands(std::size_t index_count, std::int32_t rows, std::uint32_t threads);

// The thread count for a machine with `logical` processors (0 when unknown).
std::uint32_t band_thread_count(unsigned logical);

struct RenderTarget {
    std::span<std::uint8_t> buffer;
    std::int32_t width = 0, height = 0;
    std::int64_t stride = 0;  // bytes; callers pass width * 4
    bool bgra = true;         // bytes B, G, R, A; else R, G, B, A
    PixelClip clip;           // whole pixels
};

class SoftwareRenderer {
public:
    // `threads` 0 asks the system for its processor count.
    explicit SoftwareRenderer(std::uint32_t threads = 0);

    std::uint32_t thread_count() const { return threads_; }
    std::uint64_t generation() const { return generation_; }
    const EdgeCache& edges() const { return edges_; }
    const std::vector<TextureSlot>& slots() const { return slots_; }

    // Texture ids are slot index + 1; 0 is no texture. `data` may be null
    // (zero pixels); otherwise it holds width * height * bytes_per_pixel bytes.
    std::uint64_t create_texture(std::uint32_t width, std::uint32_t height, std::uint8_t bytes_per_pixel,
                                 const std::uint8_t* data, std::size_t data_size);
    void update_texture(std::uint64_t id, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                        const std::uint8_t* data, std::uint32_t data_stride);
    void free_texture(std::uint64_t id);

    // Composites the frame over what the target holds.
    void render(const quorl::DrawLists& lists, std::uint64_t atlas_texture, const RenderTarget& target);

private:
    void split_rows(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work);
    void render_range(const quorl::DrawLists& lists, std::uint64_t atlas, const RenderTarget& target,
                      std::size_t first_batch, std::size_t end_batch);

    std::vector<TextureSlot> slots_;
    std::uint64_t generation_ = 0;
    std::uint32_t threads_ = 1;
    std::atomic<int> borrowed_{0};  // > 0: rendering; < 0: a texture operation
    std::unique_ptr<BandWorkers> workers_;  // started by the first frame that splits into bands
    PrimitiveList primitives_;              // of the batch range being drawn; kept for its capacity
    EdgeCache edges_;                       // shapes' shaded edges, kept from frame to frame
};

std::shared_ptr<SoftwareRenderer> create_software_renderer();

}  // namespace render
