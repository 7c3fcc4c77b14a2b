// Laying out the project map after a scan of 5,000 files spread over both
// sides and every kind, each file importing two or three others (a third
// of them in its own lane, some forming cycles). Must stay under 50 ms.
//
// Run: tools/bench --benchmark_filter=BuildBoard

#include <benchmark/benchmark.h>

#include <string>

#include "space/tasks/board.h"

namespace {

tasks::CodeMapScan big_scan(std::uint32_t files) {
    tasks::CodeMapScan scan;
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (std::uint32_t i = 0; i < files; ++i) {
        tasks::CodeFile file;
        file.path = "src/module" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".ts";
        file.title = "file" + std::to_string(i) + ".ts";
        file.lines = 20 + next() % 800;
        file.side = static_cast<std::uint8_t>(next() % 3);
        file.kind = static_cast<std::uint8_t>(next() % 11);
        scan.files.push_back(std::move(file));
    }
    for (std::uint32_t i = 0; i < files; ++i) {
        const std::uint32_t imports = 2 + next() % 2;
        for (std::uint32_t k = 0; k < imports; ++k) {
            // Near neighbours share lanes more often than far ones.
            std::uint32_t to = k == 0 ? (i + 33 * (1 + next() % 4)) % files : next() % files;
            if (to != i) scan.edges.emplace_back(i, to);
        }
    }
    return scan;
}

void BM_BuildBoard_5000Files(benchmark::State& state) {
    const tasks::CodeMapScan scan = big_scan(5000);
    tasks::BoardState board;
    board.links = {{"c:src/module1/file1.ts", "c:src/module2/file2.ts"}};
    for (auto _ : state) {
        tasks::build_board(board, scan, 1700000000);
        benchmark::DoNotOptimize(board.cards.data());
    }
    state.counters["cards"] = static_cast<double>(board.cards.size());
    state.counters["edges"] = static_cast<double>(scan.edges.size());
}
BENCHMARK(BM_BuildBoard_5000Files)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
