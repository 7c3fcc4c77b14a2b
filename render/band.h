#pragma once
// The band rasteriser: draws every batch of a range of quorl's draw lists
// into one horizontal band of the target. Axis-aligned quads take a fast path
// that walks pixel rows; everything else goes through a general triangle
// path. Shapes are evaluated per pixel (rounded boxes with borders by signed
// distance, Gaussian shadows through an error-function edge, images in
// rounded boxes, atlas glyphs, plain colour), in 32-bit floats on
// premultiplied colour, composited source-over. A box, shadow or rounded
// fill whose shaded edges the renderer keeps (render/edges.h) is drawn from
// them instead, to the same bytes.
//
// Bands of one frame run on several threads at once; each reads the lists and
// textures only and writes only its own rows.

#include <cstdint>
#include <span>
#include <vector>

#include "render/edges.h"
#include "ui/drawlist.h"

namespace render {

// One texture of the software renderer's store.
struct TextureSlot {
    std::vector<std::uint8_t> pixels;  // width * height * bytes_per_pixel, rows back to back
    bool present = false;              // false once freed
    std::uint64_t generation = 0;
    std::int32_t width = 0, height = 0;
    std::uint8_t bytes_per_pixel = 0;  // 1: coverage; 4: RGBA, straight alpha
};

// Premultiplied colour, each channel 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// A quad or triangle of the draw lists and the rows it can reach, listed
// once a frame: each band then passes over those outside its rows without
// reading their vertices.
struct Primitive {
    std::uint32_t at = 0;  // its first index, counted from the batch's first
    std::uint32_t vertex = 0;  // the vertex that index names
    bool quad = false;     // an axis-aligned quad of six indices; else a triangle
    float top = 0, bottom = 0;  // least and greatest y of its vertices
    const EdgeMask* edges = nullptr;  // a box's, shadow's or rounded fill's shaded edges, where kept
};

// The primitives of a range of batches, in drawing order.
struct PrimitiveList {
    std::vector<Primitive> primitives;
    // primitives[starts[k]] .. primitives[starts[k + 1]] belong to the k-th batch of the range.
    std::vector<std::size_t> starts;
};

struct BandJob {
    std::span<const TextureSlot> slots;  // texture id - 1 indexes these
    std::int64_t stride = 0;             // bytes a row of the target
    const quorl::DrawLists* lists = nullptr;
    std::uint64_t atlas_texture = 0;     // what texture 0 of a batch means
    std::size_t first_batch = 0, end_batch = 0;
    std::int32_t width = 0;              // target width in pixels
    std::int32_t first_row = 0, end_row = 0;        // the band, end exclusive
    std::int32_t first_column = 0, end_column = 0;  // the clip's columns, end exclusive
    bool bgra = true;                    // byte order of the target: B, G, R, A; else R, G, B, A
    const PrimitiveList* primitives = nullptr;  // listed by `list_primitives` for these batches; else listed per band
    EdgeCache* edges = nullptr;  // where `list_primitives` finds and keeps quads' shaded edges; none: shaded per frame
};

// Lists the primitives of the job's batches that draw inside its rows and
// columns (a batch clipped away from all of them lists none).
void list_primitives(const BandJob& job, PrimitiveList& list);

// `slice` starts at the band's first row.
void rasterize_band(const BandJob& job, std::span<std::uint8_t> slice);

Colour sample_rgba(const TextureSlot& slot, float u, float v);
float sample_coverage(const TextureSlot& slot, float u, float v);

// Whether the eight-pixel paths may run where the processor has them (they
// do unless turned off); tests turn them off to compare the two. Returns the
// setting before.
bool allow_wide_paths(bool allowed);
// That setting: the backdrop blur's four-pixel path follows it too.
bool wide_paths_allowed();

// byte / 255 for eight bytes as the eight-pixel paths compute it (without
// dividing); false, with nothing written, where the processor lacks them.
bool wide_unit_of_bytes(const std::uint8_t bytes[8], float out[8]);

// The Abramowitz-Stegun 7.1.26 error function in 32-bit floats.
float erf_approx(float x);

}  // namespace render
