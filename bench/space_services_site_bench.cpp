// The time the site server takes to answer a GET of a small file while 70
// clients hold their connections open with heads that never end (more than
// it has connection threads), against the same GET with no such clients.
// Each must stay well under 1 s; both are about a millisecond when the
// heads are read by one loop.
//
// Run: tools/bench --benchmark_filter=site

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/loopback.h"
#include "space/services/site.h"

namespace {

constexpr int kHolders = 70;

void answer_time(benchmark::State& state, int holders) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessaloo-site-bench-" + std::to_string(holders));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "index.html", std::ios::binary) << "<h1>bench</h1>";
    auto server = services::start_static_server(core::path_to_utf8(folder));
    if (!server) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::vector<plat::TcpStream> held;
    for (int i = 0; i < holders; ++i) {
        auto stream = plat::connect_loopback(server->port, std::chrono::seconds(5));
        if (!stream || !stream->write_all("GET /")) {
            state.SkipWithError("a holding client could not connect");
            return;
        }
        held.push_back(std::move(*stream));
    }
    const std::string request = "GET /" + server->prefix + "/ HTTP/1.1\r\nHost: localhost\r\n\r\n";
    for (auto _ : state) {
        auto stream = plat::connect_loopback(server->port, std::chrono::seconds(5));
        if (!stream) {
            state.SkipWithError("the client could not connect");
            break;
        }
        stream->set_receive_timeout(std::chrono::seconds(30));
        stream->write_all(request);
        auto reply = stream->read_to_end(1 << 20);
        if (!reply || !reply->starts_with("HTTP/1.1 200 OK")) {
            state.SkipWithError("no answer came");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    services::stop_static_server(*server);
    std::filesystem::remove_all(folder);
}

// Iterations are bounded: the holders' heads are dropped 10 s after their accept.
void BM_site_answer_alone(benchmark::State& state) { answer_time(state, 0); }
void BM_site_answer_with_held_heads(benchmark::State& state) { answer_time(state, kHolders); }

}  // namespace

BENCHMARK(BM_site_answer_alone)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_site_answer_with_held_heads)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
