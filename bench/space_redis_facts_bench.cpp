// The key list's facts: a real redis-server on loopback holds N keys
// (1,000,000 unless TESSALOO_BENCH_KEYS says otherwise); the browser scans
// them all, asking TYPE, PTTL and MEMORY USAGE of each listed name, and
// fills its record. Beside it, redis-cli --pipe sends the same command
// stream to the same server: the same SCAN steps, with the cursors the
// server gave a first pass over the same unchanging keys, each followed by
// the facts of the step before, as the browser sends them, so that the
// server does the same work for both. The browser's run reports, as
// counters, the heap bytes its record holds for each listed key and the
// names' own bytes; both report the server's own CPU seconds a run and
// how many reads and writes it made on its connections. Each is timed after
// an untimed pass of its own.
//
// Run: tools/bench --benchmark_filter=facts

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "plat/captured.h"
#include "plat/launch.h"
#include "plat/loopback.h"
#include "plat/search_path.h"
#include "space/redis/browser.h"
#include "space/redis/client.h"
#include "space/redis/reads.h"

// Live heap bytes of this process, so that the record's own size can be read
// off (a header in front of each block keeps its size).
namespace {
std::atomic<std::int64_t> g_live_bytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    g_live_bytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return block + kHeader;
}
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    g_live_bytes.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

std::size_t key_count() {
    const char* keys = std::getenv("TESSALOO_BENCH_KEYS");
    return keys ? static_cast<std::size_t>(std::atol(keys)) : 1'000'000;
}

// A redis-server of the bench's own, in a temporary folder, filled with
// key:0 … key:N-1 by DEBUG POPULATE.
class FilledServer {
public:
    explicit FilledServer(std::size_t keys) {
        const auto program = plat::find_program_on_path("redis-server");
        if (!program) {
            error_ = "redis-server is not installed";
            return;
        }
        auto listener = plat::TcpListener::open(0);
        if (!listener) {
            error_ = listener.error();
            return;
        }
        port_ = listener->port();
        listener->close();
        folder_ = std::filesystem::temp_directory_path() / ("tessaloo-facts-bench-" + std::to_string(port_));
        std::filesystem::create_directories(folder_);
        auto null = plat::open_null_device();
        if (!null) {
            error_ = null.error().message;
            return;
        }
        plat::LaunchPlan plan;
        plan.program = *program;
        plan.args = {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                     "--dir", folder_.string(), "--enable-debug-command", "yes"};
        auto child = plat::start_process(plan, plat::ChildStreams{nullptr, &*null, &*null});
        if (!child) {
            error_ = child.error().message;
            return;
        }
        child_ = std::move(*child);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && !child_.has_ended()) {
            auto connection = redis::Connection::open(endpoint(), std::chrono::seconds(120));
            if (!connection) {
                std::this_thread::yield();
                continue;
            }
            auto filled = connection->run(redis::Command{"DEBUG", "POPULATE", std::to_string(keys), "key"});
            if (!filled || filled->is_error()) error_ = filled ? filled->text : filled.error().message;
            return;
        }
        error_ = "redis-server did not start";
    }
    ~FilledServer() {
        if (child_.native() != -1) {
            child_.terminate();
            (void)child_.wait();
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    redis::Endpoint endpoint() const { return redis::Endpoint{"127.0.0.1", port_, "", std::nullopt, 0}; }

private:
    std::string error_;
    std::uint16_t port_ = 0;
    std::filesystem::path folder_;
    plat::Child child_;
};

// The server's own CPU seconds so far (user and system), from INFO.
// A figure of the server's INFO section, 0 where it is not there.
double info_figure(const redis::Endpoint& endpoint, const char* section, std::string_view field) {
    auto connection = redis::Connection::open(endpoint, std::chrono::seconds(10));
    if (!connection) return 0;
    auto info = connection->run(redis::Command{"INFO", section});
    if (!info || info->is_error()) return 0;
    const std::size_t at = info->text.find(field);
    return at == std::string::npos ? 0 : std::atof(info->text.c_str() + at + field.size());
}

// The server's own CPU seconds so far (user and system).
double server_cpu_seconds(const redis::Endpoint& endpoint) {
    return info_figure(endpoint, "cpu", "used_cpu_user:") + info_figure(endpoint, "cpu", "used_cpu_sys:");
}

redis::Command scan_command(const std::string& cursor) {
    return {"SCAN", cursor, "MATCH", "*", "COUNT", std::to_string(redis::kScanCount)};
}

// One step of a scan: the cursor it was asked with and the names it listed.
struct ScanStep {
    std::string cursor;
    std::vector<std::string> names;
};

// The steps of a whole scan, one at a time, as the server answers them.
std::expected<std::vector<ScanStep>, std::string> scan_steps(const redis::Endpoint& endpoint) {
    auto connection = redis::Connection::open(endpoint, std::chrono::seconds(120));
    if (!connection) return std::unexpected(connection.error().message);
    std::vector<ScanStep> steps;
    std::string cursor = "0";
    do {
        auto reply = connection->run(scan_command(cursor));
        if (!reply) return std::unexpected(reply.error().message);
        if (reply->kind != redis::Reply::Kind::Array || reply->items.size() != 2)
            return std::unexpected("the server's SCAN reply is not a cursor and names");
        ScanStep& step = steps.emplace_back();
        step.cursor = cursor;
        for (redis::Reply& name : reply->items[1].items) step.names.push_back(std::move(name.text));
        cursor = reply->items[0].text;
    } while (cursor != "0");
    return steps;
}

FilledServer& server() {
    static FilledServer filled(key_count());
    return filled;
}

// One whole scan by the browser's own reads, its facts applied to its
// record, as the worker and the view do it; the record's listed names and
// their bytes are read off before it goes.
struct Browsed {
    std::size_t listed = 0;
    double heap_bytes_per_key = 0;
    double name_bytes_per_key = 0;
};

std::expected<Browsed, std::string> browse_all(redis::Connection& connection, benchmark::State* timed) {
    const std::int64_t before = g_live_bytes.load();
    redis::RedisBrowser browser;
    browser.link = redis::Link{[](const redis::RedisRequest&) { return true; }, nullptr, 1};
    redis::rescan(browser);
    std::string cursor = "0";
    for (;;) {
        auto batch = redis::scan_batch(connection, redis::Scan{cursor, "*", std::nullopt, browser.scan_generation});
        if (!batch) return std::unexpected(batch.error().message);
        const bool last = !batch->cursor;
        if (!last) cursor = *batch->cursor;
        redis::apply_event(browser, redis::Event{1, std::move(*batch)});
        browser.outbox.clear();  // the bench drives the scan itself
        if (last) break;
    }
    if (timed) timed->PauseTiming();
    Browsed browsed;
    browsed.listed = browser.keys.size();
    double names = 0;
    for (const redis::KeyRow& key : browser.keys) names += static_cast<double>(key.name.size());
    const double listed = static_cast<double>(std::max<std::size_t>(browsed.listed, 1));
    browsed.name_bytes_per_key = names / listed;
    browsed.heap_bytes_per_key = static_cast<double>(g_live_bytes.load() - before) / listed;
    if (timed) timed->ResumeTiming();
    return browsed;
}

// How many reads and writes the server made on its connections so far.
struct ServerEvents {
    double reads = 0;
    double writes = 0;
};

ServerEvents server_events(const redis::Endpoint& endpoint) {
    return {info_figure(endpoint, "stats", "total_reads_processed:"), info_figure(endpoint, "stats", "total_writes_processed:")};
}

void count_server_work(benchmark::State& state, double cpu_before, const ServerEvents& before) {
    const double runs = static_cast<double>(state.iterations());
    const ServerEvents after = server_events(server().endpoint());
    state.counters["server_cpu_s"] = (server_cpu_seconds(server().endpoint()) - cpu_before) / runs;
    state.counters["server_reads"] = (after.reads - before.reads) / runs;
    state.counters["server_writes"] = (after.writes - before.writes) / runs;
}

void browser_lists_key_facts(benchmark::State& state) {
    if (!server().error().empty()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    auto connection = redis::Connection::open(server().endpoint(), std::chrono::seconds(120));
    if (!connection) {
        state.SkipWithError(connection.error().message.c_str());
        return;
    }
    // A first pass untimed, as the pipe's is, so that both are timed over
    // a server that has been through its keys once.
    if (auto warm = browse_all(*connection, nullptr); !warm) {
        state.SkipWithError(warm.error().c_str());
        return;
    }
    Browsed browsed;
    const double cpu_before = server_cpu_seconds(server().endpoint());
    const ServerEvents events_before = server_events(server().endpoint());
    for (auto _ : state) {
        auto pass = browse_all(*connection, &state);
        if (!pass) {
            state.SkipWithError(pass.error().c_str());
            return;
        }
        if (pass->listed != key_count()) {
            state.SkipWithError("the browser listed another number of keys");
            return;
        }
        browsed = *pass;
    }
    count_server_work(state, cpu_before, events_before);
    state.counters["keys"] = static_cast<double>(browsed.listed);
    state.counters["heap_bytes_per_key"] = browsed.heap_bytes_per_key;
    state.counters["name_bytes_per_key"] = browsed.name_bytes_per_key;
}
BENCHMARK(browser_lists_key_facts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void redis_cli_pipe_sends_key_facts(benchmark::State& state) {
    if (!server().error().empty()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    const auto program = plat::find_program_on_path("redis-cli");
    if (!program) {
        state.SkipWithError("redis-cli is not installed");
        return;
    }
    plat::CapturePlan plan;
    plan.program = *program;
    plan.args = {"-h", "127.0.0.1", "-p", std::to_string(server().port()), "--pipe"};
    auto steps = scan_steps(server().endpoint());
    if (!steps) {
        state.SkipWithError(steps.error().c_str());
        return;
    }
    // The browser's order: the first step alone, then each next step's
    // SCAN ahead of the facts of the names the step before listed.
    std::size_t names = 0;
    plan.input += redis::encode_command(scan_command(steps->front().cursor));
    for (std::size_t i = 0; i < steps->size(); ++i) {
        if (i + 1 < steps->size()) plan.input += redis::encode_command(scan_command((*steps)[i + 1].cursor));
        for (const std::string& name : (*steps)[i].names) {
            plan.input += redis::encode_command(std::vector<std::string>{"TYPE", name});
            plan.input += redis::encode_command(std::vector<std::string>{"PTTL", name});
            plan.input += redis::encode_command(std::vector<std::string>{"MEMORY", "USAGE", name});
            ++names;
        }
    }
    if (names != key_count()) {
        state.SkipWithError("the first pass listed another number of keys");
        return;
    }
    if (auto warm = plat::run_captured(plan, std::chrono::seconds(300)); !warm || warm->exit_code != 0) {
        state.SkipWithError("redis-cli --pipe failed");
        return;
    }
    const double cpu_before = server_cpu_seconds(server().endpoint());
    const ServerEvents events_before = server_events(server().endpoint());
    for (auto _ : state) {
        auto run = plat::run_captured(plan, std::chrono::seconds(300));
        if (!run || run->exit_code != 0) {
            state.SkipWithError("redis-cli --pipe failed");
            return;
        }
    }
    count_server_work(state, cpu_before, events_before);
}
BENCHMARK(redis_cli_pipe_sends_key_facts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
