#pragma once
// The notch's small generated images, premultiplied 0xAARRGGBB, row by row
// from the top.

#include <cstdint>
#include <vector>

namespace zen {

struct Sprite {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// An S x S black shoulder: clear inside the quarter circle of radius S around
// the lower-left corner, opaque beyond it (the concave join to the capsule).
Sprite shoulder_mask(std::int32_t size);
Sprite mirrored(const Sprite& sprite);
Sprite flipped(const Sprite& sprite);

struct FacePose {
    double angle = 0;
    double x_scale = 1, y_scale = 1;
    double blink = 0;  // 0 open, 1 shut
};
// The white face with its two eyes, side ceil(1.5 F) + 2; `look` in -1..1
// moves the eyes sideways.
Sprite face_sprite(std::int32_t face_size, const FacePose& pose, double look);

struct Segment {
    double x0, y0, x1, y1;
};
// Two strokes of `stroke` width on a size x size image.
Sprite stroke_icon(std::int32_t size, Segment a, Segment b, double stroke, std::uint32_t colour);

// The orange ring and halo around a rounded rectangle that wants the user;
// a margin of 2 ceil(7 scale) is added to each dimension.
Sprite attention_glow(std::int32_t width, std::int32_t height, double radius, double pulse, double scale);

}  // namespace zen
