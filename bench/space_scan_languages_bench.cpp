// Language statistics of a project folder of 20,000 files in 400 folders
// (no repository, so the folder is walked): the walk, one size query per
// file and the sums. Goal: under 200 ms. The second measures the sums
// alone, with the sizes given.
//
// Run: tools/bench --benchmark_filter=LanguageStats

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "space/scan/languages.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;
constexpr int kFolders = 400;
constexpr const char* kExtensions[] = {"ts", "tsx", "py", "rs", "go", "css", "html", "png", "svg", "md", "json", "c"};

std::string relative_path(int i) {
    return "src/part" + std::to_string(i % kFolders / 20) + "/mod" + std::to_string(i % kFolders) + "/file" +
           std::to_string(i) + "." + kExtensions[i % std::size(kExtensions)];
}

class TempTree {
public:
    TempTree() {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tessaloo-bench-languages-" + std::to_string(random()));
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = root_ / relative_path(i);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << std::string(static_cast<std::size_t>(i % 300), 'x');
        }
    }
    ~TempTree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string dir() const { return root_.string(); }

private:
    fs::path root_;
};

void BM_LanguageStats_20000FilesWalked(benchmark::State& state) {
    const TempTree tree;
    for (auto _ : state) {
        scan::LanguageStats stats = scan::language_stats(tree.dir());
        benchmark::DoNotOptimize(stats.languages.data());
        if (stats.file_count != kFiles) state.SkipWithError("the walk did not find every file");
    }
}
BENCHMARK(BM_LanguageStats_20000FilesWalked)->Unit(benchmark::kMillisecond);

void BM_LanguageStats_20000FilesMeasured(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) paths.push_back(relative_path(i));
    for (auto _ : state) {
        scan::LanguageStats stats = scan::measure_files(
            paths, [](const std::string& path) -> std::optional<std::uint64_t> { return path.size(); });
        benchmark::DoNotOptimize(stats.languages.data());
    }
}
BENCHMARK(BM_LanguageStats_20000FilesMeasured)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
