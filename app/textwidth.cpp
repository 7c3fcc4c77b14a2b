#include "app/textwidth.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"

namespace app {

std::int32_t widest_text(render::SizedFont& font, std::span<const std::string> texts, std::int32_t minimum) {
    std::int32_t widest = minimum;
    for (const std::string& text : texts) widest = std::max(widest, render::measure_text(font, text));
    return widest;
}

std::size_t nearest_boundary(render::SizedFont& font, std::string_view text, std::span<const std::size_t> boundaries,
                             float x) {
    std::size_t best = 0;
    double best_distance = INFINITY;
    // Advances are summed in text order, as measure_text sums them, so each
    // prefix gets the width the line was drawn with.
    float sum = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const std::size_t end = std::min(boundaries[i], text.size());
        while (at < end) {
            const core::DecodedChar ch = core::decode_utf8(text, at);
            at += std::max<std::size_t>(ch.length, 1);
            sum += render::cached_glyph(font, ch.code, false, false).advance;
        }
        const double distance = std::fabs(double(render::round_to_i32(sum)) - double(x));
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace app
