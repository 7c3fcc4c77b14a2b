// Display width of mixed terminal text: char_width against the C library's
// wcwidth on the same code points, and the cost of a cluster seen again.

#include <benchmark/benchmark.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <vector>

#include "core/cluster.h"
#include "core/width.h"

namespace {

// Mostly ASCII with accented Latin, CJK, Hangul, emoji and combining marks,
// roughly as a busy terminal shows them.
std::vector<std::uint32_t> sample() {
    std::mt19937 random(7);
    const std::uint32_t ranges[][2] = {{0x20, 0x7E}, {0x20, 0x7E}, {0x20, 0x7E}, {0x20, 0x7E}, {0xC0, 0x17F},
                                       {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0x1F300, 0x1F64F}, {0x300, 0x36F}};
    std::vector<std::uint32_t> codes(1 << 16);
    for (auto& c : codes) {
        const auto& r = ranges[random() % std::size(ranges)];
        c = r[0] + random() % (r[1] - r[0] + 1);
    }
    return codes;
}

void char_width_mixed(benchmark::State& state) {
    auto codes = sample();
    for (auto _ : state) {
        unsigned columns = 0;
        for (std::uint32_t c : codes) columns += core::char_width(c);
        benchmark::DoNotOptimize(columns);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(char_width_mixed);

void libc_wcwidth_mixed(benchmark::State& state) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    auto codes = sample();
    for (auto _ : state) {
        int columns = 0;
        for (std::uint32_t c : codes) columns += wcwidth(static_cast<wchar_t>(c));
        benchmark::DoNotOptimize(columns);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(libc_wcwidth_mixed);

void cluster_seen_again(benchmark::State& state) {
    std::uint32_t base = core::intern_cluster("e\xCC\x81");
    for (auto _ : state) benchmark::DoNotOptimize(core::extend_cluster('e', 0x301) == base);
}
BENCHMARK(cluster_seen_again);

}  // namespace

BENCHMARK_MAIN();
