#pragma once
// Shaded edges of boxes, rounded fills and shadows, kept from frame to frame.
// A shape's coverage depends on its size, its corner radii, its border or
// blur and where its first pixel centre falls inside the shape, never on its
// colours or on where in the window it is drawn: an `EdgeMask` holds that
// coverage for every pixel of one such shape, row by row as stretches (the
// full-coverage core, runs of one coverage, pixels one by one), so a band
// draws the shape with no distance or error function left to evaluate. The
// band rasteriser builds masks (render/band.cpp); `EdgeCache` keeps them.
//
// The cache is changed only between bands (when the primitives are listed
// and when a frame ends); bands read masks only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace render {

// What decides a shape's coverage, pixel for pixel.
struct EdgeKey {
    std::int32_t mode = 0;                 // 1 box with border, 2 shadow, 3 rounded fill
    std::int32_t columns = 0, rows = 0;    // whole pixels the quad covers
    float x = 0, y = 0;                    // the first pixel centre's offset from the shape's centre, less one half
    float half[2] = {0, 0};
    float radii[4] = {0, 0, 0, 0};
    float param = 0;                       // border width, or the shadow's deviation
    bool side_columns = false;             // a shadow of one colour: its side columns shade by column alone
    bool operator==(const EdgeKey& other) const;
};

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& key) const;
};

enum class EdgeKind : std::uint8_t {
    Core,    // full coverage: the shape's own colour
    Run,     // every pixel shades by the one coverage at `at`
    Pixels,  // each pixel by its own coverage, from `at` on
};

// One stretch of a row, in columns counted from the quad's first.
struct EdgePiece {
    std::int32_t first = 0, end = 0;
    std::uint32_t at = 0;  // index into the mask's values
    EdgeKind kind = EdgeKind::Core;
};

// A shape's coverage. The two values of a pixel are, by mode: a box's outer
// and inner coverage (its border between them); a rounded fill's coverage
// (the second unused); a shadow's 1 - erf of its scaled distance (ditto).
// Pixels left out of every piece are not drawn.
struct EdgeMask {
    std::vector<std::uint32_t> row_pattern;    // per row: the pattern it shades by
    std::vector<std::uint32_t> pattern_start;  // pattern p: pieces[pattern_start[p] .. pattern_start[p + 1])
    std::vector<EdgePiece> pieces;
    std::vector<float> first, second;

    std::size_t bytes() const;
};

class EdgeCache {
public:
    // Memory the kept masks may take; past it masks unused in the last frame
    // go, and no new mask is made while the frame's own exceed it.
    static constexpr std::size_t kBudgetBytes = std::size_t(48) << 20;

    // The mask of `key`, marked as used in this frame; null when none is kept.
    const EdgeMask* find(const EdgeKey& key);
    // Keeps `mask` for `key` (used in this frame) and returns where it lives.
    const EdgeMask* keep(const EdgeKey& key, EdgeMask mask);
    // Whether `key`, which has no mask, was looked up before, in this frame
    // or the one before; it is noted for what follows.
    bool seen_before(const EdgeKey& key);
    // Whether a new mask may be kept now.
    bool has_room() const { return bytes_ < kBudgetBytes; }
    // Drops the masks this frame did not use when over budget; starts the next frame.
    void end_frame();

    std::size_t size() const { return masks_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::unique_ptr<EdgeMask> mask;  // held apart so the map may grow without moving masks
        std::uint64_t used = 0;          // the last frame that drew it
    };
    std::unordered_map<EdgeKey, Entry, EdgeKeyHash> masks_;
    // Keys without a mask looked up in the last frame and in this one.
    std::unordered_set<EdgeKey, EdgeKeyHash> seen_last_, seen_now_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
};

}  // namespace render
