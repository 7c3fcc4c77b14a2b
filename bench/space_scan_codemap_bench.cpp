// The code map build of a project of 600 sources (TypeScript, Python and
// Rust, 40 to 400 lines each, every file importing a few others) in a
// temporary folder: the walk, the reads, the import graph and the files'
// titles, sides and kinds. Goal: under 50 ms.
//
// Then the same over 600 real Python files (the first 600 modules of the
// system's Python library under /usr/lib/python3*, copied into a temporary
// project): goal under 30 ms, beside universal-ctags indexing the same
// copy (`ctags -R`), when both are present.
//
// Then trees of 20,000 and 200,000 files (folders of 100 files, one in ten a
// Python source importing its neighbour, the rest text), where the map
// fills long before the walk could see every file: its cost is bounded by
// the map's 600 sources, not by the tree. Beside it, the peer: `find`
// listing the same tree whole.
//
// Run: tools/bench --benchmark_filter=BuildCodeMap

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>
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

// A tree of `files` files in folders of 100, made once for each size and
// removed at exit.
struct BigTree {
    std::filesystem::path root;
    explicit BigTree(std::size_t files)
        : root(std::filesystem::temp_directory_path() / ("tessaloo-bench-codemap-" + std::to_string(files))) {
        std::filesystem::remove_all(root);
        for (std::size_t d = 0; d * 100 < files; ++d) {
            const std::filesystem::path folder = root / ("pkg" + std::to_string(10000 + d));
            std::filesystem::create_directories(folder);
            for (std::size_t f = 0; f < 100 && d * 100 + f < files; ++f) {
                if (f % 10 == 0) {
                    std::ofstream(folder / ("m" + std::to_string(f) + ".py"))
                        << "import os\nfrom pkg" << 10000 + (d + 1) % (files / 100 + 1) << " import m" << f
                        << "\n\ndef run_" << f << "():\n    return " << f << "\n";
                } else {
                    std::ofstream(folder / ("note" + std::to_string(f) + ".txt")) << "line " << d << " " << f << "\n";
                }
            }
        }
    }
    ~BigTree() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const BigTree& big_tree(std::size_t files) {
    static std::map<std::size_t, std::unique_ptr<BigTree>> made;
    auto& tree = made[files];
    if (!tree) tree = std::make_unique<BigTree>(files);
    return *tree;
}

void BM_BuildCodeMap_BigTree(benchmark::State& state) {
    const BigTree& tree = big_tree(static_cast<std::size_t>(state.range(0)));
    const std::string folder = core::path_to_utf8(tree.root);
    scan::CodeMapBuild build;
    for (auto _ : state) {
        build = scan::build_code_map(folder);
        benchmark::DoNotOptimize(build.files.data());
    }
    state.counters["files"] = static_cast<double>(build.files.size());
    state.counters["links"] = static_cast<double>(build.links.size());
    state.counters["truncated"] = build.truncated ? 1 : 0;
}
BENCHMARK(BM_BuildCodeMap_BigTree)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The peer: find(1) listing the whole tree, its output thrown away.
void BM_Find_BigTree(benchmark::State& state) {
    const BigTree& tree = big_tree(static_cast<std::size_t>(state.range(0)));
    if (std::system("find --version >/dev/null 2>&1") != 0) return state.SkipWithError("find is not installed");
    const std::string command = "find '" + core::path_to_utf8(tree.root) + "' -type f >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("find failed");
}
BENCHMARK(BM_Find_BigTree)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The first kPythonFiles .py files under the system's Python library, in
// path order, copied with their folders; empty when there is none.
struct PythonProject {
    static constexpr std::size_t kPythonFiles = 600;
    std::filesystem::path root = std::filesystem::temp_directory_path() / "tessaloo-bench-codemap-python";
    std::size_t files = 0;
    PythonProject() {
        namespace fs = std::filesystem;
        fs::remove_all(root);
        fs::path library;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib", ec))
            if (entry.path().filename().string().starts_with("python3.") && fs::exists(entry.path() / "os.py", ec))
                library = entry.path();
        if (library.empty()) return;
        std::vector<fs::path> found;
        for (fs::recursive_directory_iterator it(library, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().string();
            if (name.find("site-packages") != std::string::npos || name.find("dist-packages") != std::string::npos ||
                name.find("__pycache__") != std::string::npos) {
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec) && it->path().extension() == ".py") found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        if (found.size() > kPythonFiles) found.resize(kPythonFiles);
        for (const fs::path& from : found) {
            const fs::path to = root / "lib" / from.lexically_relative(library);
            fs::create_directories(to.parent_path(), ec);
            if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) ++files;
        }
    }
    ~PythonProject() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Made once for both benchmarks; removed at exit.
const PythonProject& python_project() {
    static const PythonProject made;
    return made;
}

void BM_BuildCodeMap_600PythonFiles(benchmark::State& state) {
    const PythonProject& project = python_project();
    if (project.files < PythonProject::kPythonFiles) return state.SkipWithError("fewer than 600 Python files here");
    const std::string folder = core::path_to_utf8(project.root);
    scan::CodeMapBuild build;
    for (auto _ : state) {
        build = scan::build_code_map(folder);
        benchmark::DoNotOptimize(build.files.data());
    }
    state.counters["files"] = static_cast<double>(build.files.size());
    state.counters["links"] = static_cast<double>(build.links.size());
}
BENCHMARK(BM_BuildCodeMap_600PythonFiles)->Unit(benchmark::kMillisecond);

// The peer: universal-ctags over the same copy, its tags thrown away.
void BM_Ctags_600PythonFiles(benchmark::State& state) {
    const PythonProject& project = python_project();
    if (project.files < PythonProject::kPythonFiles) return state.SkipWithError("fewer than 600 Python files here");
    if (std::system("ctags --version >/dev/null 2>&1") != 0) return state.SkipWithError("ctags is not installed");
    const std::string command = "ctags -R -f /dev/null '" + core::path_to_utf8(project.root) + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ctags failed");
}
BENCHMARK(BM_Ctags_600PythonFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
