// Appends a million service log lines to a log line buffer of the service
// capacity (5000 lines, 1 MiB), and reads the window of lines a log view
// shows after different numbers of lines have been pushed: the read must
// cost the same however many lines went through.
//
// Run: tools/bench --benchmark_filter=LogBuffer

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/widgets/logbuf.h"

namespace {

std::vector<std::string> make_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("2026-12-31T01:00:" + std::to_string(i % 60) + " INFO server: GET /api/items/" +
                        std::to_string(i * 37) + " 200 " + std::string(std::size_t(i % 90), 'x') + "\r\n");
    return lines;
}

void BM_LogBuffer_PushMillion(benchmark::State& state) {
    const std::vector<std::string> lines = make_lines();
    for (auto _ : state) {
        quorl::LogBuffer buffer(5000, 1 << 20);
        for (int i = 0; i < 1'000'000; ++i) buffer.push(quorl::LogLevel(i % 5), lines[std::size_t(i) % lines.size()]);
        benchmark::DoNotOptimize(buffer.total);
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_LogBuffer_PushMillion)->Unit(benchmark::kMillisecond);

// Reads the last 60 lines as text, the way a view of that height does.
void BM_LogBuffer_VisibleWindow(benchmark::State& state) {
    const std::vector<std::string> lines = make_lines();
    quorl::LogBuffer buffer(5000, 1 << 20);
    for (std::int64_t i = 0; i < state.range(0); ++i) buffer.push(quorl::LogLevel::info, lines[std::size_t(i) % lines.size()]);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t i = std::size_t(buffer.count) - 60; i < std::size_t(buffer.count); ++i)
            bytes += buffer.line_text(i)->size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_LogBuffer_VisibleWindow)->Arg(10'000)->Arg(1'000'000);

} // namespace

BENCHMARK_MAIN();
