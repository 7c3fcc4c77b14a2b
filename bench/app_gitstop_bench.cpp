// The open project's Git watch stopped by a project switch: the time from
// moving the watch generation on to the watch's thread letting go of it,
// over a real repository, with the watch waiting to be asked for its next
// read as it does almost all the time. The goal is under 200 ms.
//
// Run: tools/bench --benchmark_filter=GitWatchStop

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/project/watcher.h"

namespace {

using Clock = std::chrono::steady_clock;

// A repository with one commit in a temporary folder, gone with the bench.
struct Repository {
    std::filesystem::path folder;
    bool made = false;
    Repository() {
        folder = std::filesystem::temp_directory_path() / ("tessaloo-gitwatch-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "a.txt") << "one\n";
        const std::string in = "cd '" + folder.string() + "' && ";
        made = std::system((in + "git init -q && git add a.txt && git -c user.name=b -c user.email=b@b.invalid "
                                 "commit -qm one").c_str()) == 0;
    }
    ~Repository() { std::filesystem::remove_all(folder); }
};

void BM_GitWatchStop(benchmark::State& state) {
    Repository repo;
    if (!repo.made) {
        state.SkipWithError("git could not make the repository");
        return;
    }
    for (auto _ : state) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        app::AppChannel channel = app::make_app_channel(flag, [] {});
        app::WatchGeneration shared = std::make_shared<std::atomic<std::uint64_t>>(1);
        if (!app::start_git_watch(channel.wake, shared, repo.folder.string())) {
            state.SkipWithError("the watch's thread did not start");
            return;
        }
        // Its first read is sent; it then waits to be asked again.
        const auto give_up = Clock::now() + std::chrono::seconds(20);
        bool read = false;
        while (!read && Clock::now() < give_up) {
            while (auto event = channel.events.try_receive()) read = read || app::event_if<git::GitDone>(*event);
            if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!read) {
            state.SkipWithError("the watch sent no status");
            return;
        }
        const auto switched = Clock::now();
        app::stop_project_watch(shared);
        while (shared.use_count() > 1) std::this_thread::yield();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - switched).count());
    }
}
BENCHMARK(BM_GitWatchStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
