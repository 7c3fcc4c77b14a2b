#pragma once
// Internal to the Windows platform layer: the region of the GPU notch's
// window, outside which clicks pass through to what lies behind it.

#include <windows.h>

#include <cstdint>

#include "plat/gpunotch.h"

namespace plat::win32 {

// The capsule with only its lower corners round (the upper ones lie outside
// the window), the shoulder strip along the edge it hangs from, and the card
// with the bridge to it; mirrored when the notch sits on the bottom edge.
// The caller owns the region.
HRGN notch_region(std::int32_t width, std::int32_t height, const NotchOutline& o);

}  // namespace plat::win32
