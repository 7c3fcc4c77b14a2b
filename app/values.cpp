/*
 * Replaces unsuitable characters in a name one decoded character at a time, and separately maps a
 * zoom factor to an index into zoom_steps.
 */
#include "app/values.h"

#include <cmath>
#include <limits>

#include "core/utf8.h"

namespace app {

namespace {

constexpr std::string_view file_name_forbidden = "<>:\"/\\|?*";

bool is_control(std::uint32_t ch) { return ch < 32 || (ch >= 127 && ch <= 159); }

}  // namespace

std::string clean_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        core::DecodedChar c = core::decode_utf8(name, pos);
        // The < 128 test must precede the cast, which would cut U+012F down to 0x2F, a slash.
        bool forbidden = c.code < 128 && file_name_forbidden.find(static_cast<char>(c.code)) != std::string_view::npos;
        if (forbidden || is_control(c.code)) {
            out += '-';
        } else {
            out.append(name.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

std::size_t nearest_zoom_step(float zoom) {
    // NaN or infinity would never beat best_distance below, leaving index 0.
    if (!std::isfinite(zoom)) return unit_zoom_step;
    std::size_t best = 0;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < zoom_steps.size(); ++i) {
        float distance = std::fabs(zoom - zoom_steps[i]);
        // Strict, so 1.375, equally far from 1.25 and 1.5, stays at index 12.
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace app
