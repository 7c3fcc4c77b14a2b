#pragma once
// One process-wide counter names every bitmap that may cross to the GPU: each
// rendered glyph, each image the recorder stores and each text bitmap. An id
// is never reused within a run, so the recorder and the GPU atlas may key
// their copies by it.

#include <cstdint>

namespace render {

// The next id; the first is 1. Safe from any thread.
std::uint32_t next_bitmap_id();

}  // namespace render
