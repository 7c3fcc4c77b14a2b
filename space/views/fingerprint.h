#pragma once
// The fingerprint of one frame's input: equal inputs give equal
// fingerprints in every frame and run, so a frame whose fingerprint did not
// change is not built. Time, pointer and keys never enter it; they mark the
// overlay dirty instead.

#include <cstdint>

#include "space/views/frame_input.h"

namespace views {

std::uint64_t fingerprint(const FrameInput& input);

}  // namespace views
