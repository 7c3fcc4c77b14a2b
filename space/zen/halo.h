#pragma once
// The notch's halo in Zen mode: a faint white line around the capsule and
// its shoulders, shown while a normal window sits behind the notch so that
// the black shape stays readable; it fades in and out. The halo window is
// click-through and sits just below the notch.

#include <cstdint>
#include <optional>
#include <vector>

#include "plat/window_handle.h"

namespace zen {

// The halo's geometry: the capsule width W, height H and corner radius r,
// the shoulder size S, the line width m (ceil of the scale) and the edge.
struct HaloShape {
    std::int32_t width = 0, height = 0, radius = 0, shoulder = 0, line = 1;
    bool bottom = false;
    friend bool operator==(const HaloShape&, const HaloShape&) = default;
};

// The image of IW x IH premultiplied pixels: IW = W + 2 (m + S + 1),
// IH = H + m + 1; rows flipped at the bottom edge.
struct HaloImage {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
HaloImage halo_image(const HaloShape& shape);

// One 60-per-second step of the fade towards `target` (0 or 1).
float fade_halo(float current, float target);

struct Halo {
    std::optional<plat::WindowHandle> window;
    float opacity = 0, target = 0;
    std::optional<HaloShape> shape;  // what `image` was made for
    HaloImage image;
    struct Shown {
        std::int32_t x, y, width, height;
        std::uint8_t opacity;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown;  // the last presentation
};

// One update of the halo around a capsule whose left edge is at `capsule_x`
// on the screen, at the top of the window at `window_y` (or, at the bottom
// edge, whose window ends at `window_bottom`).
void update_halo(Halo& halo, const HaloShape& shape, std::int32_t capsule_x, std::int32_t window_y,
                 std::int32_t window_bottom);
void hide_halo(Halo& halo);

}  // namespace zen
