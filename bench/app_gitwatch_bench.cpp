// The open project's watches at rest on a repository of 50,000 committed
// files in 1,000 folders: the folder watch and the Git watch as the App
// starts them, then ten seconds in which nothing changes. Counted: the
// status reads made at rest (goal: none, so no CPU goes to git) and this
// process's own CPU time meanwhile. Beside it, one `git status` of the
// same repository: what each read made on a timer would cost.
//
// Run: tools/bench --benchmark_filter=GitWatch

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/events.h"
#include "app/project/watcher.h"
#include "core/path.h"
#include "plat/paths.h"
#include "plat/usage.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kFiles = 50000;
constexpr int kFolders = 1000;
constexpr auto kRest = 10s;

// Quotes `text` for /bin/sh.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class BigRepository {
public:
    BigRepository() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tessaloo-bench-gitwatch-" + std::to_string(random()));
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file =
                root_ / ("src/part" + std::to_string(i % kFolders / 25)) / ("mod" + std::to_string(i % kFolders)) /
                ("file" + std::to_string(i) + ".txt");
            if (i < kFolders) fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << "line " << i << "\n";
        }
        ok_ = git("init -q && git add -A && git -c user.name=b -c user.email=b@example.invalid commit -qm start");
    }
    ~BigRepository() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    bool ok() const { return ok_; }
    std::string dir() const { return core::path_to_utf8(root_); }
    bool git(const std::string& command) const {
        return std::system(("cd " + quoted(dir()) + " && git " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

private:
    fs::path root_;
    bool ok_ = false;
};

// Made once for both benchmarks; removed at exit.
BigRepository& repository() {
    static BigRepository made;
    return made;
}

std::uint64_t own_cpu_100ns() {
    const auto usage = plat::process_usage(plat::own_process_id());
    return usage ? usage->cpu_time : 0;
}

void BM_GitStatus_50000Files(benchmark::State& state) {
    BigRepository& repo = repository();
    if (!repo.ok()) return state.SkipWithError("the repository could not be made");
    for (auto _ : state)
        if (!repo.git("--no-optional-locks status --porcelain=v1 -b -z --untracked-files=all"))
            return state.SkipWithError("git status failed");
}
BENCHMARK(BM_GitStatus_50000Files)->Unit(benchmark::kMillisecond);

void BM_GitWatchAtRest_50000Files(benchmark::State& state) {
    BigRepository& repo = repository();
    if (!repo.ok()) return state.SkipWithError("the repository could not be made");
    for (auto _ : state) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        app::AppChannel channel = app::make_app_channel(flag, [] {});
        auto shared = std::make_shared<std::atomic<std::uint64_t>>(0);
        auto reads = std::make_shared<std::atomic<int>>(0);
        git::GitWatchReads counted = git::repository_reads();
        counted.status = [real = counted.status, reads](const std::string& folder) {
            ++*reads;
            return real(folder);
        };
        auto opened = std::make_shared<std::atomic<bool>>(false);
        if (!app::start_project_watch(channel.wake, shared, repo.dir(), false, [opened] { *opened = true; }) ||
            !app::start_git_watch(channel.wake, shared, repo.dir(), counted))
            return state.SkipWithError("the watches did not start");
        // Settled: the folder is watched and the first status was sent.
        bool first = false;
        const auto give_up = std::chrono::steady_clock::now() + 120s;
        while (!(first && *opened) && std::chrono::steady_clock::now() < give_up) {
            while (auto event = channel.events.try_receive())
                if (app::event_if<git::GitDone>(*event)) first = true;
            std::this_thread::sleep_for(20ms);
        }
        if (!first) return state.SkipWithError("the first status never came");
        // What the start itself asked (its exclude file) is read before the rest.
        std::this_thread::sleep_for(app::git_longest_settle + 1s);
        const int before = reads->load();
        const std::uint64_t cpu_before = own_cpu_100ns();
        std::this_thread::sleep_for(kRest);
        state.counters["status_reads_at_rest"] = reads->load() - before;
        state.counters["own_cpu_ms_at_rest"] = static_cast<double>(own_cpu_100ns() - cpu_before) / 10000.0;
        app::stop_project_watch(shared);
        while (shared.use_count() > 1) std::this_thread::sleep_for(20ms);
    }
}
BENCHMARK(BM_GitWatchAtRest_50000Files)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
