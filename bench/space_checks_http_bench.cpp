// The checks' HTTP client reading awkward answers piece by piece, beside
// curl reading the same bytes from the same loopback server: a chunked
// body of almost 1 MiB sent as 1-byte chunks. Without a socket, the answer
// reader alone on the same bytes in the client's 16 KiB read pieces, and on
// a run of "100 Continue" heads that never ends (read until it is refused).
// Each cost must grow with the bytes, not with their square.
//
// Run: tools/bench --benchmark_filter=Http

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "plat/launch.h"
#include "plat/loopback.h"
#include "space/checks/http.h"

namespace {

// Chunks of one byte each, "1\r\nx\r\n", up to just under the body limit.
const std::string& one_byte_chunks() {
    static const std::string answer = [] {
        std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        while (out.size() + 16 < checks::kBodyLimit) out += "1\r\nx\r\n";
        return out + "0\r\n\r\n";
    }();
    return answer;
}

const std::string& endless_interim() {
    static const std::string run = [] {
        std::string out;
        while (out.size() < checks::kBodyLimit) out += "HTTP/1.1 100 Continue\r\n\r\n";
        return out;
    }();
    return run;
}

// Answers every connection with `reply` once its request head is in.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply) : reply_(std::move(reply)) {
        if (auto listener = plat::TcpListener::open(0)) listener_ = std::move(*listener);
        thread_ = std::thread([this] {
            while (auto stream = listener_.accept()) {
                std::string got;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (got.find("\r\n\r\n") == std::string::npos)
                    if (stream->receive_until(got, deadline) != plat::TcpStream::Received::Data) break;
                stream->write_all(reply_);
            }
        });
    }
    ~LoopbackServer() {
        listener_.close();
        thread_.join();
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    std::string reply_;
    plat::TcpListener listener_;
    std::thread thread_;
};

void feed_in_pieces(benchmark::State& state, const std::string& bytes) {
    std::size_t fed = 0;
    for (auto _ : state) {
        checks::AnswerReader reader(false);
        bool done = false;
        for (std::size_t at = 0; at < bytes.size() && !done; at += checks::kReadPiece, fed += checks::kReadPiece) {
            reader.feed(std::string_view(bytes).substr(at, checks::kReadPiece));
            auto polled = reader.poll(false);
            done = !polled || *polled;
        }
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(fed));
}

void reader_one_byte_chunks(benchmark::State& state) { feed_in_pieces(state, one_byte_chunks()); }
void reader_endless_interim(benchmark::State& state) { feed_in_pieces(state, endless_interim()); }

void client_one_byte_chunks(benchmark::State& state) {
    LoopbackServer server(one_byte_chunks());
    for (auto _ : state) {
        auto answer = checks::send_http("127.0.0.1", server.port(), "/", {"GET", "/"}, std::chrono::seconds(30));
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(answer->body.size());
    }
}

void curl_one_byte_chunks(benchmark::State& state) {
    LoopbackServer server(one_byte_chunks());
    auto null_out = plat::open_for_writing("/dev/null", true);
    auto null_in = plat::open_null_device();
    if (!null_out || !null_in) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    for (auto _ : state) {
        plat::LaunchPlan plan;
        plan.program = "curl";
        plan.search_path = true;
        plan.args = {"-s", "-o", "/dev/null", url};
        auto child = plat::start_process(plan, {&*null_in, &*null_out, &*null_out});
        if (!child) {
            state.SkipWithError(child.error().message.c_str());
            return;
        }
        auto status = child->wait();
        if (!status || *status != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
}

BENCHMARK(reader_one_byte_chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(reader_endless_interim)->Unit(benchmark::kMicrosecond);
BENCHMARK(client_one_byte_chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(curl_one_byte_chunks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
