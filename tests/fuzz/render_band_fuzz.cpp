// Arbitrary vertex values through the software renderer: positions, radii,
// sigmas and colours of any float (NaN and infinities included) must never
// write outside the target or fault. Indices are kept inside the lists, as
// quorl guarantees.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/software.h"

namespace {

constexpr std::int32_t kSide = 48;
constexpr std::size_t kMaxVertices = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(quorl::DrawVertex)) return 0;
    quorl::DrawLists lists;
    std::size_t at = 0;
    while (lists.vertices.size() < kMaxVertices && size - at >= sizeof(quorl::DrawVertex)) {
        quorl::DrawVertex v;
        std::memcpy(&v, data + at, sizeof v);
        lists.vertices.push_back(v);
        at += sizeof v;
    }
    const auto count = static_cast<std::uint32_t>(lists.vertices.size());
    // The remaining bytes pick indices; quads come from runs of 0,1,2,0,2,3.
    for (std::uint32_t i = 0; i + 3 < count; i += 4)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) lists.indices.push_back(i + k);
    for (; at < size; ++at) lists.indices.push_back(data[at] % count);
    const auto n = static_cast<std::uint32_t>(lists.indices.size());
    const float clip = static_cast<float>(data[0] % kSide);
    lists.batches.push_back({{-clip, clip, float(kSide), float(kSide)}, 1, 0, n / 2, {0, 0}});
    lists.batches.push_back({{0, 0, float(kSide), float(kSide)}, 2, n / 2, n - n / 2, {float(data[1] % 40), 5}});
    lists.batches.push_back({{4, 4, 30, 30}, 0, 0, n, {0, 0}});

    render::SoftwareRenderer renderer(1);
    const std::uint8_t coverage[16] = {0, 40, 80, 120, 160, 200, 240, 255, 255, 240, 200, 160, 120, 80, 40, 0};
    renderer.create_texture(4, 4, 1, coverage, sizeof coverage);
    std::uint8_t rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
    renderer.create_texture(2, 2, 4, rgba, sizeof rgba);
    std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 4, 77);
    renderer.render(lists, 1, {pixels, kSide, kSide, kSide * 4, (data[0] & 1) != 0, {0, 0, kSide, kSide}});
    return 0;
}
