/*
 * Draws a frame's batches into a caller's pixel buffer on the CPU and holds the textures they
 * sample. render walks the batches in order and stops at each backdrop blur, because the blur
 * reads the pixels drawn so far. For the batches in between, render_range lists the primitives
 * once, cuts the clipped rows into bands and has them rasterised, on worker threads when there is
 * enough to share. Textures live in slots named by index + 1, and a Borrow at the top of each
 * texture operation and of render ends the program when the two overlap.
 */
#include "render/software.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include "core/fatal.h"

namespace render {
namespace {

// Exclusive (texture operation) or shared (render) use of the record.
class Borrow {
public:
    // Takes the count from 0 to -1 for exclusive use, or one up for shared use. This is a check
    // and not a lock: a conflict ends the program instead of waiting.
    Borrow(std::atomic<int>& count, bool exclusive) : count_(count), exclusive_(exclusive) {
        int seen = count_.load();
        if (exclusive ? seen != 0 : seen < 0) core::fatal("software renderer used during a render or texture update");
        count_.store(exclusive ? -1 : seen + 1);
    }
    ~Borrow() { count_.store(exclusive_ ? 0 : count_.load() - 1); }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

private:
    std::atomic<int>& count_;
    bool exclusive_;
};

}  // namespace

std::uint32_t band_thread_count(unsigned logical) {
    if (logical <= 1) return 1;
    return std::min<std::uint32_t>(logical, kMaxBandThreads);
}

// Small work gets one band; otherwise as many as asked for, while the bands average at least 16
// rows. With 600 indices, 100 rows and 8 threads, 100 / 16 allows 6 bands of 17 rows, and the last
// one has 15.
BandSplit split_bands(std::size_t index_count, std::int32_t rows, std::uint32_t threads) {
    BandSplit split;
    if (rows <= 0) return split;
    std::uint32_t t = index_count < kThreadedIndexCount ? 1 : threads;
    if (rows < kThreadedRows) t = 1;
    std::int32_t bands = static_cast<std::int32_t>(std::max<std::uint32_t>(t, 1));
    if (rows / kMinBandRows < bands) bands = rows / kMinBandRows;
    split.bands = std::max(bands, 1);
    split.band_height = (rows + split.bands - 1) / split.bands;
    return split;
}

SoftwareRenderer::SoftwareRenderer(std::uint32_t threads)
    : threads_(threads != 0 ? std::min(threads, kMaxBandThreads) : band_thread_count(std::thread::hardware_concurrency())) {}

std::shared_ptr<SoftwareRenderer> create_software_renderer() { return std::make_shared<SoftwareRenderer>(); }

std::uint64_t SoftwareRenderer::create_texture(std::uint32_t width, std::uint32_t height, std::uint8_t bytes_per_pixel,
                                               const std::uint8_t* data, std::size_t data_size) {
    Borrow borrow(borrowed_, true);
    const std::size_t bytes = std::size_t(width) * height * bytes_per_pixel;
    if (data && data_size < bytes) core::fatal("texture data shorter than its size");
    TextureSlot slot;
    slot.pixels.assign(bytes, 0);
    if (data) std::memcpy(slot.pixels.data(), data, bytes);
    slot.present = true;
    // Slots and ids are reused, so the generation is what tells new contents from old under the
    // same id.
    slot.generation = ++generation_;
    slot.width = static_cast<std::int32_t>(std::min<std::uint32_t>(width, INT32_MAX));
    slot.height = static_cast<std::int32_t>(std::min<std::uint32_t>(height, INT32_MAX));
    slot.bytes_per_pixel = bytes_per_pixel;
    // Freed slots are refilled but not removed, since removing one would shift the index behind
    // the other ids.
    auto free_slot = std::find_if(slots_.begin(), slots_.end(), [](const TextureSlot& s) { return !s.present; });
    if (free_slot != slots_.end()) {
        *free_slot = std::move(slot);
        return static_cast<std::uint64_t>(free_slot - slots_.begin()) + 1;
    }
    slots_.push_back(std::move(slot));
    return slots_.size();
}

void SoftwareRenderer::update_texture(std::uint64_t id, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                      std::uint32_t height, const std::uint8_t* data, std::uint32_t data_stride) {
    Borrow borrow(borrowed_, true);
    if (id == 0 || id > slots_.size() || !slots_[id - 1].present) return;
    TextureSlot& slot = slots_[id - 1];
    slot.generation = ++generation_;
    const std::size_t bpp = slot.bytes_per_pixel;
    // Columns past the texture's right edge are a caller's error; cut them
    // rather than write into the next row.
    if (x >= std::uint32_t(slot.width)) return;
    // For a texture 100 wide, x = 90 and width = 20 leave 10 pixels to copy.
    const std::size_t row_bytes = std::min<std::size_t>(width, std::size_t(slot.width) - x) * bpp;
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint64_t ty = std::uint64_t(y) + r;
        if (ty >= std::uint64_t(slot.height)) continue;
        std::memcpy(slot.pixels.data() + (ty * std::size_t(slot.width) + x) * bpp, data + std::size_t(r) * data_stride,
                    row_bytes);
    }
}

void SoftwareRenderer::free_texture(std::uint64_t id) {
    Borrow borrow(borrowed_, true);
    if (id == 0 || id > slots_.size()) return;
    TextureSlot& slot = slots_[id - 1];
    slot.pixels = {};
    slot.present = false;
}

void SoftwareRenderer::render(const quorl::DrawLists& lists, std::uint64_t atlas, const RenderTarget& target) {
    Borrow borrow(borrowed_, false);
    std::size_t start = 0;
    for (std::size_t k = 0; k < lists.batches.size(); ++k) {
        const quorl::Batch& b = lists.batches[k];
        // Written as a negation so that a NaN counts as no blur and the batch is drawn like the
        // others.
        if (!(b.param[0] > 0)) continue;
        render_range(lists, atlas, target, start, k);
        blur_backdrop(target.buffer, target.width, target.height, target.stride, target.clip,
                      BlurRegion{b.clip[0], b.clip[1], b.clip[2], b.clip[3], b.param[0], b.param[1]},
                      [this](std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
                          split_rows(count, work);
                      });
        // With a blur at batch 2 of 5, batches 0 and 1 are drawn, then the blur runs, then 3 and 4
        // follow; the blur batch itself is not rasterised.
        start = k + 1;
    }
    render_range(lists, atlas, target, start, lists.batches.size());
    // Once a frame, after the last range: a frame with blurs runs render_range several times
    // against the same cache.
    edges_.end_frame();
}

// The band workers share the blur's rows out too, in as many ranges as
// there are threads; a blur of few rows stays on the calling thread.
void SoftwareRenderer::split_rows(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    constexpr std::size_t kMinRowsEach = 16;
    // 100 rows on 8 threads make 100 / 16 = 6 ranges of 17 rows, the last cut to 15.
    const std::size_t ranges = std::min<std::size_t>(threads_, count / kMinRowsEach);
    if (ranges <= 1) {
        work(0, count);
        return;
    }
    if (!workers_) workers_ = std::make_unique<BandWorkers>(threads_ - 1);
    const std::size_t each = (count + ranges - 1) / ranges;
    // One range a thread; the threads past the last range have none.
    workers_->run_each([&](std::size_t share) {
        if (share >= ranges) return;
        work(std::min(count, share * each), std::min(count, (share + 1) * each));
    });
}

void SoftwareRenderer::render_range(const quorl::DrawLists& lists, std::uint64_t atlas, const RenderTarget& target,
                                    std::size_t first_batch, std::size_t end_batch) {
    if (first_batch >= end_batch) return;
    const std::int64_t x0 = std::max<std::int64_t>(target.clip.x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(target.clip.x) + target.clip.width, target.width);
    const std::int64_t y0 = std::max<std::int64_t>(target.clip.y, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(target.clip.y) + target.clip.height, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    // The slices taken below lie within the first y1 rows, so this one test covers them all.
    if (target.stride < x1 * 4 || std::uint64_t(y1) * std::uint64_t(target.stride) > target.buffer.size())
        core::fatal("render target buffer shorter than its rows");

    const auto rows = static_cast<std::int32_t>(y1 - y0);
    // Bands a few times as many as the threads, and at most a few hundred
    // kilobytes of rows each: a thread keeps its band in its own cache while
    // every batch is drawn into it, and the threads that finish first take
    // the bands that are left.
    const std::uint32_t wanted = std::max<std::uint32_t>(threads_ * kBandsPerThread, std::uint32_t(rows / kCacheBandRows));
    const BandSplit split = split_bands(lists.indices.size(), rows, wanted);
    auto job_for = [&](std::int32_t band) {
        BandJob job;
        job.slots = slots_;
        job.stride = target.stride;
        job.lists = &lists;
        job.atlas_texture = atlas;
        job.first_batch = first_batch;
        job.end_batch = end_batch;
        job.width = target.width;
        // Rounding the band height up can use up the rows early: 289 rows in 18 bands of 17 leave
        // the last one empty, and the clamp to y1 keeps its range valid.
        job.first_row = static_cast<std::int32_t>(std::min<std::int64_t>(y0 + std::int64_t(band) * split.band_height, y1));
        job.end_row = static_cast<std::int32_t>(std::min<std::int64_t>(y0 + std::int64_t(band + 1) * split.band_height, y1));
        job.first_column = static_cast<std::int32_t>(x0);
        job.end_column = static_cast<std::int32_t>(x1);
        job.bgra = target.bgra;
        job.primitives = &primitives_;
        return job;
    };
    // The primitives are listed once for all bands.
    BandJob whole = job_for(0);
    whole.first_row = static_cast<std::int32_t>(y0);
    whole.end_row = static_cast<std::int32_t>(y1);
    whole.edges = &edges_;
    list_primitives(whole, primitives_);
    // Bands cover separate whole rows, so the threads write to slices that do not overlap.
    auto slice_for = [&](const BandJob& job) {
        return target.buffer.subspan(std::size_t(job.first_row) * std::size_t(target.stride),
                                     std::size_t(job.end_row - job.first_row) * std::size_t(target.stride));
    };
    if (split.bands == 1 || threads_ == 1) {
        for (std::int32_t band = 0; band < split.bands; ++band) {
            const BandJob job = job_for(band);
            rasterize_band(job, slice_for(job));
        }
        return;
    }
    if (!workers_) workers_ = std::make_unique<BandWorkers>(threads_ - 1);
    // Each thread draws its own run of bands, the same rows every frame.
    const auto teams = static_cast<std::int64_t>(threads_);
    workers_->run_each([&](std::size_t team) {
        const auto t = static_cast<std::int64_t>(team);
        // Team t takes the bands from t * bands / teams up to the next team's first: 18 bands on 8
        // threads give team 0 bands 0-1 and team 3 bands 6-8. The runs meet exactly, so no band is
        // skipped or drawn twice.
        for (auto band = static_cast<std::int32_t>(t * split.bands / teams); band < (t + 1) * split.bands / teams; ++band) {
            const BandJob job = job_for(band);
            rasterize_band(job, slice_for(job));
        }
    });
}

}  // namespace render
