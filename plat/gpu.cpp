#include "plat/gpu.h"

#include <algorithm>
#include <array>

#include "core/text.h"

namespace plat {

bool names_software_rasteriser(std::string_view renderer) {
    const std::string lower = core::ascii_lower(renderer);
    static constexpr std::array<std::string_view, 4> rasterisers = {"llvmpipe", "softpipe", "swiftshader",
                                                                     "software rasterizer"};
    return std::any_of(rasterisers.begin(), rasterisers.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace plat
