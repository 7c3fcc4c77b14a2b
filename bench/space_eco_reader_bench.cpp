// The agents' session log reader: a poll that finds 50 MB of new lines in a
// Claude Code log (each line parsed once), and a poll that finds nothing new
// (the log's size is compared with its offset, nothing is opened).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/path.h"
#include "space/eco/logreader.h"

namespace {

namespace fs = std::filesystem;

// Writes a synthetic session log into a temporary folder and times the log reader on it in two
// states. A fresh reader in each iteration has the whole log ahead of it, which gives the cost of
// parsing. A single reader that has read the log before timing starts finds it unchanged at each
// poll, which gives the idle cost. The folder lives as long as the benchmark function that made it
// and is deleted with it.
struct LogFolder {
    fs::path root = fs::temp_directory_path() / "tessaloo-eco-bench";
    std::string project = "/work/shop";
    fs::path log;

    explicit LogFolder(std::size_t bytes) {
        fs::remove_all(root);
        const fs::path folder = root / "projects" / eco::claude_folder_name(project);
        fs::create_directories(folder);
        log = folder / "session.jsonl";
        const std::string line =
            R"({"type":"assistant","sessionId":"s1","timestamp":"2026-12-20T11:00:00Z","message":{"id":"m)";
        const std::string rest =
            R"(","model":"claude-sonnet","usage":{"input_tokens":1200,"output_tokens":80},"content":[{"type":"text","text":"Reading the handlers and the tests of the order module before changing them."}]}})"
            "\n";
        // Binary mode keeps each newline one byte, so `written` matches the file's size. The
        // stream closes when the constructor ends, so the lines are flushed before a reader opens
        // the log.
        std::ofstream out(log, std::ios::binary);
        std::size_t written = 0;
        // The index completes the message id (m0, m1, ...), so no two lines are the same. The last
        // line is written whole, so the log may pass `bytes` by less than one line.
        for (std::size_t i = 0; written < bytes; ++i) {
            const std::string one = line + std::to_string(i) + rest;
            out << one;
            written += one.size();
        }
    }
    ~LogFolder() { fs::remove_all(root); }
    eco::LogReader reader() const { return eco::new_log_reader(project, "", {core::path_to_utf8(root), std::nullopt}); }
};

std::uint64_t now_seconds() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
}

void BM_ReadNewLines(benchmark::State& state) {
    const LogFolder folder(std::size_t(state.range(0)) << 20);
    for (auto _ : state) {
        // A reader kept across iterations would have nothing left to parse after the first.
        eco::LogReader reader = folder.reader();
        auto records = eco::read_agent_logs(reader, now_seconds());
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_ReadNewLines)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_PollWithNothingNew(benchmark::State& state) {
    const LogFolder folder(1 << 20);
    eco::LogReader reader = folder.reader();
    // This read takes in the whole 1 MiB; without it the first timed poll would parse the log.
    eco::read_agent_logs(reader, now_seconds());
    for (auto _ : state) {
        auto records = eco::read_agent_logs(reader, now_seconds());
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_PollWithNothingNew)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
