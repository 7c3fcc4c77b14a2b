#pragma once
// The notch drawn through the GPU: a window without a redirection surface
// whose frames go into a composition swap chain, so the desktop composes
// the notch with its transparency, and whose region lets clicks through
// around the capsule. Only Windows has this path; elsewhere none opens and
// the notch stays a layered popup. UI thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "plat/present.h"
#include "plat/window_handle.h"

namespace plat {

// The outline of the notch in its window (client pixels): the capsule
// hanging from the top edge (or sitting on the bottom one), the strip of
// its shoulders along that edge, and the card below it with the bridge
// between the two.
struct NotchOutline {
    std::int32_t capsule_left = 0, capsule_width = 0, capsule_height = 0, radius = 0, shoulder = 0;
    bool card = false;
    std::int32_t card_left = 0, card_top = 0, card_width = 0, card_height = 0, card_radius = 0;
    bool bottom = false;
    friend bool operator==(const NotchOutline&, const NotchOutline&) = default;
};

class GpuNotch {
public:
    virtual ~GpuNotch() = default;
    virtual WindowHandle window() const = 0;
    // The adapter it draws on, as the system names it.
    virtual std::string adapter() const = 0;
    // Shows the frame (premultiplied 0xAARRGGBB, width x height) with the
    // window's top-left at `at`, cut to `outline`. False on any GPU failure:
    // the GPU path is then done with and the caller goes on layered.
    virtual bool present(std::span<const std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                         ScreenPoint at, const NotchOutline& outline) = 0;
    virtual void hide() = 0;
};

// The GPU notch on the best adapter (see plat/adapters.h), hidden until its
// first frame; none when there is no window, no usable adapter or no device.
std::unique_ptr<GpuNotch> open_gpu_notch();

}  // namespace plat
