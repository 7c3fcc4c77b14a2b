#pragma once
// Widths of text in the monospace font: the widest of several texts, and the
// character boundary nearest to a pointer's x within a line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "render/fonts.h"

namespace app {

// The largest rounded advance of the texts, at least `minimum`.
std::int32_t widest_text(render::SizedFont& font, std::span<const std::string> texts, std::int32_t minimum);

// `boundaries` are byte offsets of character boundaries of `text` in
// increasing order, ending with its length. Returns the index of the one
// whose width of text before it is nearest to x; on a tie the earlier one.
// 0 when there are none.
std::size_t nearest_boundary(render::SizedFont& font, std::string_view text, std::span<const std::size_t> boundaries,
                             float x);

}  // namespace app
