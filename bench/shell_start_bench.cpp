// Whole-process time of tessaloo_shell beside dash and bash: starting with
// -c true, and running a script of 1,000 built-in lines read from standard
// input. Each iteration starts the program once and waits for it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/launch.h"

namespace {

// Each benchmark hands run_once a program, its arguments and an input path, where an empty path
// means the null device. The script is written once, on the first call of script_path, and shared
// by the three script benchmarks.
constexpr int script_lines = 1000;

const std::string& script_path() {
    // The stream closes when the lambda returns, so the text is fully written before a shell opens
    // it.
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "tessaloo-shell-bench-script.txt").string();
        // Even i exports and odd i changes directory: 12 gives "export X2=v", 13 gives "cd .".
        // Only five names occur, X0 to X8, so the environment stays small.
        std::ofstream out(file);
        // State built-ins that every one of the three shells runs in-process.
        for (int i = 0; i < script_lines; ++i) out << (i % 2 ? "cd ." : "export X" + std::to_string(i % 10) + "=v") << "\n";
        return file;
    }();
    return path;
}

void run_once(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
              const std::string& input) {
    auto null_out = plat::open_for_writing("/dev/null", true);
    if (!null_out) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        // Opened anew for each run: a shell reads the script to its end, and a handle used again
        // would start there.
        auto in = input.empty() ? plat::open_null_device() : plat::open_for_reading(input);
        plat::LaunchPlan plan;
        plan.program = program;
        plan.args = args;
        auto child = plat::start_process(plan, {&*in, &*null_out, &*null_out});
        if (!child) {
            state.SkipWithError(child.error().message.c_str());
            return;
        }
        // Waiting inside the loop counts the child's whole life, and a failed run ends the
        // benchmark instead of passing as a fast one.
        auto status = child->wait();
        if (!status || *status != 0) {
            state.SkipWithError("the shell failed");
            return;
        }
    }
}

const std::string shell = TESSALOO_SHELL_PROGRAM;

void tessaloo_c_true(benchmark::State& s) { run_once(s, shell, {"-c", "true"}, ""); }
void dash_c_true(benchmark::State& s) { run_once(s, "/usr/bin/dash", {"-c", "true"}, ""); }
void bash_c_true(benchmark::State& s) { run_once(s, "/usr/bin/bash", {"-c", "true"}, ""); }
void tessaloo_script(benchmark::State& s) { run_once(s, shell, {}, script_path()); }
void dash_script(benchmark::State& s) { run_once(s, "/usr/bin/dash", {}, script_path()); }
void bash_script(benchmark::State& s) { run_once(s, "/usr/bin/bash", {}, script_path()); }

// The work is done in a child process, so wall time is measured, not this process's own CPU time.
BENCHMARK(tessaloo_c_true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(dash_c_true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(bash_c_true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(tessaloo_script)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(dash_script)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(bash_script)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
