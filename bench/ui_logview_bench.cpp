// One frame of the log viewer over a full service log (5000 lines, 1 MiB)
// after different numbers of lines went through it: the frame must cost the
// same however many lines were pushed, since only the rows in view are built.
//
// Run: tools/bench --benchmark_filter=LogView

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/widgets/logview.h"

namespace {

void BM_LogView_Frame(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("GET /api/items/" + std::to_string(i * 37) + " 200 " + std::string(std::size_t(i % 90), 'x'));
    quorl::LogBuffer buffer(5000, 1 << 20);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        buffer.push(quorl::LogLevel(i % 5), lines[std::size_t(i) % lines.size()]);

    quorl::Ctx ctx;
    ctx.window_width = 900;
    ctx.window_height = 600;
    quorl::LogViewOptions options;
    options.height = -1;
    options.show_time = true;
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::log_view(ctx, "log", &buffer, options);
        quorl::end_frame(ctx);
    };
    for (int i = 0; i < 3; ++i) frame(); // the filtered list is built once
    for (auto _ : state) {
        buffer.push(quorl::LogLevel::info, lines[0]);
        frame();
        benchmark::DoNotOptimize(ctx.draw.vertices.size());
    }
    state.counters["nodes"] = double(ctx.nodes.size());
}
BENCHMARK(BM_LogView_Frame)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
