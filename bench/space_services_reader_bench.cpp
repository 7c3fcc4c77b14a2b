// Feeds 50 MB of typical dev-server output through a pipe into the service
// output reader (lines cut, decoded, stripped of colours and rated), the
// writer on a thread of its own as a child process would write, and shows
// the MB/s the reader keeps up with (the "MB" counter, per second). It must
// keep up with 50 MB/s.
//
// Streams (TESSALOO_BENCH_MB sets another size than 50):
//   plain_lines   log lines of 40 to 160 printable ASCII bytes
//   colour_lines  the same with colour sequences around words, CR LF ends
//   long_lines    lines of 10,000 bytes, cut to their first 4096
//
// Run: tools/bench --benchmark_filter=services

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "plat/piped.h"
#include "space/services/reader.h"

namespace {

std::size_t stream_bytes() {
    const char* mb = std::getenv("TESSALOO_BENCH_MB");
    return static_cast<std::size_t>(mb ? std::atoi(mb) : 50) * 1000 * 1000;
}

std::string make_stream(const std::string& kind) {
    std::mt19937 random(7);
    const std::size_t size = stream_bytes();
    std::string text;
    text.reserve(size + 16384);
    const char* words[] = {"GET",      "/api/items", "200",   "in",     "12ms",
                           "compiled", "warning:",   "ready", "module", "error"};
    while (text.size() < size) {
        if (kind == "long_lines") {
            for (int i = 0; i < 10'000; ++i) text += static_cast<char>('a' + random() % 26);
            text += '\n';
            continue;
        }
        const std::size_t length = 40 + random() % 121;
        std::string line;
        while (line.size() < length) {
            const char* word = words[random() % 10];
            if (kind == "colour_lines") line += "\x1b[3" + std::to_string(random() % 8) + "m" + word + "\x1b[0m ";
            else line += std::string(word) + " ";
        }
        text += line;
        text += kind == "colour_lines" ? "\r\n" : "\n";
    }
    return text;
}

void read_stream(benchmark::State& state, const std::string& kind) {
    const std::string text = make_stream(kind);
    std::size_t lines = 0;
    for (auto _ : state) {
        auto pipe = plat::make_pipe();
        if (!pipe) {
            state.SkipWithError("no pipe");
            return;
        }
        std::thread writer([&, write = std::move(pipe->write)]() mutable {
            (void)plat::write_stream(write, text);
            write.close();
        });
        services::read_output_lines(pipe->read, [&](services::OutputLine line) {
            lines += line.text.size() > 0;
            benchmark::DoNotOptimize(line);
            return true;
        });
        writer.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = benchmark::Counter(static_cast<double>(state.iterations() * text.size()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(read_stream, plain_lines, std::string("plain_lines"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(read_stream, colour_lines, std::string("colour_lines"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(read_stream, long_lines, std::string("long_lines"))->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
