// Language statistics of a project folder of 20,000 files in 400 folders,
// and of one of 4 times that (no repository, so the folder is walked): the
// walk with each file's size and the sums. Goal: under 200 ms, and at most
// the time of `find` listing the same tree with its sizes, measured beside
// it at each size. The last measures the sums alone, with the sizes given.
//
// Run: tools/bench --benchmark_filter=LanguageStats

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
    explicit TempTree(int files = kFiles) {
        std::random_device random;
        root_ = fs::temp_directory_path() / ("tessaloo-bench-languages-" + std::to_string(random()));
        for (int i = 0; i < files; ++i) {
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

// The trees, made once for both the walk and find.
const TempTree& tree_of(int files) {
    static std::map<int, std::unique_ptr<TempTree>> made;
    auto& tree = made[files];
    if (!tree) tree = std::make_unique<TempTree>(files);
    return *tree;
}

void BM_LanguageStats_Walked(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const TempTree& tree = tree_of(files);
    for (auto _ : state) {
        scan::LanguageStats stats = scan::language_stats(tree.dir());
        benchmark::DoNotOptimize(stats.languages.data());
        if (stats.file_count != static_cast<std::uint64_t>(files)) state.SkipWithError("the walk did not find every file");
    }
}
BENCHMARK(BM_LanguageStats_Walked)->Arg(kFiles)->Arg(4 * kFiles)->Unit(benchmark::kMillisecond);

// The peer: find printing each file's size, its output thrown away.
void BM_FindWithSizes(benchmark::State& state) {
    const TempTree& tree = tree_of(static_cast<int>(state.range(0)));
    const std::string command = "find '" + tree.dir() + "' -type f -printf '%s %p\\n' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindWithSizes)->Arg(kFiles)->Arg(4 * kFiles)->Unit(benchmark::kMillisecond);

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
