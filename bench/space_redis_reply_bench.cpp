// A SCAN answer of 1,000,000 names of three bytes (about 9 MB), sent by a
// server of the bench's own on loopback in pieces of 18 KB, read by the
// browser's connection and, beside it, by redis-cli reading the same answer
// (its output thrown away). The time should grow with the answer's length,
// not with its square: TESSALOO_BENCH_NAMES sets another count.
//
// Run: tools/bench --benchmark_filter=redis

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "plat/captured.h"
#include "plat/search_path.h"
#include "space/redis/client.h"

namespace {

constexpr std::size_t kPiece = 18'000;

std::size_t name_count() {
    const char* names = std::getenv("TESSALOO_BENCH_NAMES");
    return names ? static_cast<std::size_t>(std::atol(names)) : 1'000'000;
}

std::string scan_answer(std::size_t count) {
    std::string out = "*2\r\n$1\r\n0\r\n*" + std::to_string(count) + "\r\n";
    for (std::size_t i = 0; i < count; ++i) out += "$3\r\n" + std::to_string(100 + i % 900) + "\r\n";
    return out;
}

// Answers PING with PONG and SCAN with the answer, for each
// connection in turn, until it is closed.
class AnswerServer {
public:
    explicit AnswerServer(std::string answer) : answer_(std::move(answer)) {
        if (auto listener = plat::TcpListener::open(0)) listener_ = std::move(*listener);
        thread_ = std::thread([this] {
            while (auto stream = listener_.accept()) serve(*stream);
        });
    }
    ~AnswerServer() {
        listener_.close();
        thread_.join();
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    void serve(plat::TcpStream& stream) {
        std::string seen;
        for (;;) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            if (stream.receive_until(seen, deadline) != plat::TcpStream::Received::Data) return;
            for (;;) {
                const std::size_t ping = seen.find("PING\r\n");
                const std::size_t scan = seen.find("SCAN\r\n");
                if (ping != std::string::npos && (scan == std::string::npos || ping < scan)) {
                    if (!stream.write_all("+PONG\r\n")) return;
                    seen.erase(0, ping + 6);
                } else if (scan != std::string::npos) {
                    for (std::size_t at = 0; at < answer_.size(); at += kPiece)
                        if (!stream.write_all(std::string_view(answer_).substr(at, kPiece))) return;
                    seen.erase(0, scan + 6);
                } else {
                    break;
                }
            }
        }
    }

    std::string answer_;
    plat::TcpListener listener_;
    std::thread thread_;
};

void connection_reads_scan_answer(benchmark::State& state) {
    const std::size_t names = name_count();
    AnswerServer server(scan_answer(names));
    auto connection = redis::Connection::open(redis::Endpoint{"127.0.0.1", server.port(), "", std::nullopt, 0},
                                              std::chrono::seconds(120));
    if (!connection) {
        state.SkipWithError(connection.error().message.c_str());
        return;
    }
    for (auto _ : state) {
        auto reply = connection->run(redis::Command{"SCAN"});
        if (!reply || reply->items.size() != 2 || reply->items[1].items.size() != names) {
            state.SkipWithError(reply ? "the answer came back short" : reply.error().message.c_str());
            return;
        }
    }
}
BENCHMARK(connection_reads_scan_answer)->Unit(benchmark::kMillisecond)->UseRealTime();

void redis_cli_reads_scan_answer(benchmark::State& state) {
    const auto program = plat::find_program_on_path("redis-cli");
    if (!program) {
        state.SkipWithError("redis-cli is not installed");
        return;
    }
    AnswerServer server(scan_answer(name_count()));
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = {"-h", "127.0.0.1", "-p", std::to_string(server.port()), "SCAN"};
    for (auto _ : state) {
        auto run = plat::run_captured(plan, std::chrono::seconds(120), plat::CaptureWatch{[](auto, std::string_view) {}, {}});
        if (!run || run->exit_code != 0) {
            state.SkipWithError("redis-cli failed");
            return;
        }
    }
}
BENCHMARK(redis_cli_reads_scan_answer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
