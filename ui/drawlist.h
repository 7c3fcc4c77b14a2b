// The draw lists a frame hands to its renderer: vertices, 32-bit indices and
// batches. This is the renderer's input format; its layout is fixed.
//
// Positions and clips are physical pixels of the window's client area, origin
// top-left, y downwards. Colours are 32-bit values with red in the low byte
// (A << 24 | B << 16 | G << 8 | R), straight alpha; in memory on a
// little-endian machine that is the byte sequence R, G, B, A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorl {

// What a renderer draws for a vertex's shape; stored as a float in
// DrawVertex::params[1] (read it as the nearest integer).
enum class DrawKind : std::uint8_t {
    Textured = 0,     // texture sample x colour; a one-channel atlas scales alpha
    RoundedBox = 1,   // rounded box from local/half/radii, 1 px anti-aliasing, inner border
    Shadow = 2,       // rounded box blurred by a Gaussian of sigma params[0]
    RoundedImage = 3, // texture sample x colour, cut to the rounded box
    Flat = 4,         // interpolated vertex colour alone (lines, polygons, meshes)
};

// One vertex: 64 bytes. (Named apart from the font reader's outline Vertex.)
struct DrawVertex {
    float pos[2];      // POS: physical pixels
    float uv[2];       // UV: 0..1 across the texture; 0 where nothing is sampled
    float local[2];    // LOCAL: position relative to the shape's centre, pixels
    float half[2];     // HALF: half width and height of the shape, without margin
    float radii[4];    // RADII: top-left, top-right, bottom-right, bottom-left
    float params[2];   // PARAMS: x border width (shadow: sigma), y kind
    std::uint32_t colour;        // COLOR: R, G, B, A bytes
    std::uint32_t border_colour; // BCOLOR: R, G, B, A bytes
};
static_assert(sizeof(DrawVertex) == 64);
static_assert(offsetof(DrawVertex, uv) == 8);
static_assert(offsetof(DrawVertex, local) == 16);
static_assert(offsetof(DrawVertex, half) == 24);
static_assert(offsetof(DrawVertex, radii) == 32);
static_assert(offsetof(DrawVertex, params) == 48);
static_assert(offsetof(DrawVertex, colour) == 56);
static_assert(offsetof(DrawVertex, border_colour) == 60);

// A run of indices drawn with one scissor rectangle and one texture: 40 bytes.
// A batch whose param[0] is not 0 is a blur request: it draws no triangles and
// asks the renderer to blur what was drawn so far inside clip, cut to a rounded
// rectangle of radius param[1].
struct Batch {
    float clip[4];              // x, y, width, height in physical pixels
    std::uint64_t texture;      // 0 = the glyph atlas, else a texture handle
    std::uint32_t first_index;  // position in the index list
    std::uint32_t index_count;
    float param[2];             // blur radius and corner radius in pixels, or 0, 0
};
static_assert(sizeof(Batch) == 40);
static_assert(offsetof(Batch, texture) == 16);
static_assert(offsetof(Batch, first_index) == 24);
static_assert(offsetof(Batch, index_count) == 28);
static_assert(offsetof(Batch, param) == 32);

// The three lists of one frame. Indices count vertices from the start of the
// frame's vertex list, three per triangle; a quad's vertices are top-left,
// top-right, bottom-right, bottom-left, indexed 0,1,2, 0,2,3.
struct DrawLists {
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Batch> batches;
};

// Everything a window's renderer needs after end_frame; valid until the next
// begin_frame.
struct FrameDrawData {
    const DrawLists* lists = nullptr;
    std::uint64_t atlas_texture = 0; // handle of the glyph atlas (texture 0 of batches)
    std::uint32_t pixel_width = 0;
    std::uint32_t pixel_height = 0;
    std::uint32_t clear_colour = 0;
};

} // namespace quorl
