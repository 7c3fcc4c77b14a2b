#pragma once
// The orb: a white glass ball with drifting light bands, and when lit a
// coloured ball circled by two tilted rings. Square images of N x N
// premultiplied 0xAARRGGBB pixels, row by row from the top; pixels outside
// the disc are 0. Made afresh on every call (the white orb keeps what
// depends on N alone for the N last asked for on the thread): callers keep
// N small.

#include <cstdint>
#include <vector>

namespace zen {

// The white orb at time `t` seconds.
std::vector<std::uint32_t> render_orb(std::int32_t size, double t);

// The lit orb, fading in from the white one over its first 0.7 s; the white
// orb when `lit` is false.
std::vector<std::uint32_t> render_busy_orb(std::int32_t size, double t, bool lit, double seconds_lit);

}  // namespace zen
