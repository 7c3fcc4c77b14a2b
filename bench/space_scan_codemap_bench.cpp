// The code map build of a project of 600 sources (TypeScript, Python and
// Rust, 40 to 400 lines each, every file importing a few others) in a
// temporary folder: the walk, the reads, the import graph and the files'
// titles, sides and kinds. Goal: under 50 ms.
//
// Run: tools/bench --benchmark_filter=BuildCodeMap

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/file.h"
#include "core/path.h"
#include "space/scan/mapbuild.h"

namespace {

struct Project {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tessaloo-bench-codemap";
    Project() {
        std::filesystem::remove_all(root);
        std::uint32_t seed = 12345;
        const auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        const char* folders[] = {"src/components", "src/api", "src/lib", "server/routes", "app/models", "crates/core/src"};
        for (int i = 0; i < 599; ++i) {  // and lib.rs: 600 in all
            const std::string folder = folders[i % 6];
            const bool rust = folder.starts_with("crates");
            const bool python = folder.starts_with("app");
            const std::string ext = rust ? ".rs" : python ? ".py" : ".ts";
            std::string text;
            for (int k = 0; k < 3; ++k) {
                const int to = static_cast<int>(next() % 600);
                if (rust)
                    text += "use crate::m" + std::to_string(to) + "::Thing;\n";
                else if (python)
                    text += "from .m" + std::to_string(to) + " import Thing, Other\n";
                else
                    text += "import { Thing } from '../" + std::string(folders[to % 6]).substr(4) + "/m" +
                            std::to_string(to) + "'\n";
            }
            const std::uint32_t lines = 40 + next() % 360;
            for (std::uint32_t l = 0; l < lines; ++l) text += "  const value" + std::to_string(l) + " = compute(a, b);\n";
            const std::string path = folder + "/m" + std::to_string(i) + ext;
            (void)core::write_file_atomic(core::path_to_utf8(root / path), text);
        }
        (void)core::write_file_atomic(core::path_to_utf8(root / "crates/core/src/lib.rs"), "pub mod m0;\n");
    }
    ~Project() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void BM_BuildCodeMap_600Sources(benchmark::State& state) {
    const Project project;
    const std::string folder = core::path_to_utf8(project.root);
    scan::CodeMapBuild build;
    for (auto _ : state) {
        build = scan::build_code_map(folder);
        benchmark::DoNotOptimize(build.files.data());
    }
    state.counters["files"] = static_cast<double>(build.files.size());
    state.counters["links"] = static_cast<double>(build.links.size());
    state.counters["truncated"] = build.truncated ? 1 : 0;
}
BENCHMARK(BM_BuildCodeMap_600Sources)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
