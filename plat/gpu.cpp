#include "plat/gpu.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace plat {

bool names_software_rasteriser(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 4> rasterisers = {"llvmpipe", "softpipe", "swiftshader",
                                                                     "software rasterizer"};
    return std::any_of(rasterisers.begin(), rasterisers.end(),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace plat
