// The source-file readers of the code map over texts already in memory:
// the imports of 16,000 sources (Python, TypeScript, JavaScript and Rust,
// 40 to 400 lines each, with comments, strings and docstrings) looked up
// among their own paths, and the routes the same sources declare. The disk
// is not read: this is the cost of reading the texts as their languages do.
// The last reads 4,000 sources that each call a cache's get, so that no file
// can be passed over. Goal: each under 1 s.
//
// Run: tools/bench --benchmark_filter=Read

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "space/scan/imports.h"
#include "space/scan/routes.h"

namespace {

constexpr int kSources = 16000;
constexpr const char* kFolders[] = {"src/components", "src/api", "server/routes", "app/models", "app/views",
                                    "crates/core/src"};

struct Corpus {
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    scan::PathIndex index;

    // `calls`: every source also calls a method named like a route's on
    // something that is no framework's object (a cache's get), the case
    // where the route reader must read every file.
    Corpus(int count, bool calls) {
        std::uint32_t seed = 2024;
        const auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int i = 0; i < count; ++i) {
            const std::string folder = kFolders[i % 6];
            const bool rust = folder.starts_with("crates");
            const bool python = folder.starts_with("app");
            const bool server = folder.starts_with("server");
            const std::string ext = rust ? ".rs" : python ? ".py" : server ? ".js" : ".ts";
            std::string text;
            if (python) text += "\"\"\"The module's words.\n\nimport nothing from here\n\"\"\"\n";
            for (int k = 0; k < 4; ++k) {
                const int to = static_cast<int>(next() % static_cast<std::uint32_t>(count));
                const std::string name = "m" + std::to_string(to);
                if (rust)
                    text += "use crate::" + name + "::Thing; // the thing\n";
                else if (python)
                    text += k % 2 ? "from ." + name + " import (Thing,\n    Other)\n" : "import os, sys  # stdlib\n";
                else if (server)
                    text += "const " + name + " = require('../" + std::string(kFolders[to % 6]).substr(4) + "/" + name +
                            "')\n";
                else
                    text += "import { Thing } from '../" + std::string(kFolders[to % 6]).substr(4) + "/" + name +
                            "' /* why */\n";
            }
            // One source in eight declares a route, which keeps the list below its cap.
            const bool route = (i / 6) % 8 == 0;
            if (python) text += "app = Flask(__name__)\n";
            if (python && route) text += "\n@app.route('/items/" + std::to_string(i) + "')\n";
            if (server) text += "const router = express.Router()\n";
            if (server && route) text += "router.get('/items/" + std::to_string(i) + "', h)\n";
            if (calls) text += python ? "    hit = cache.get(key)\n" : "  const hit = cache.get(key);\n";
            const std::uint32_t lines = 40 + next() % 360;
            for (std::uint32_t l = 0; l < lines; ++l) {
                if (python)
                    text += "    value" + std::to_string(l) + " = compute(a, 'b')  # note\n";
                else
                    text += "  const value" + std::to_string(l) + " = compute(a, \"b\"); // note\n";
            }
            paths.push_back(folder + "/m" + std::to_string(i) + ext);
            texts.push_back(std::move(text));
        }
        paths.push_back("crates/core/src/lib.rs");
        texts.push_back("pub mod m5;\n");
        for (std::uint32_t i = 0; i < paths.size(); ++i) index.emplace(paths[i], i);
    }
};

const Corpus& corpus() {
    static const Corpus made(kSources, false);
    return made;
}

void BM_ReadImports_16000Sources(benchmark::State& state) {
    const Corpus& c = corpus();
    std::size_t links = 0;
    for (auto _ : state) {
        links = 0;
        for (std::size_t i = 0; i < c.paths.size(); ++i) links += scan::file_imports(c.paths[i], c.texts[i], c.index).size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_ReadImports_16000Sources)->Unit(benchmark::kMillisecond);

void BM_ReadRoutes_16000Sources(benchmark::State& state) {
    const Corpus& c = corpus();
    std::vector<scan::RouteSource> sources;
    for (std::size_t i = 0; i < c.paths.size(); ++i) sources.push_back({c.paths[i], c.texts[i]});
    std::size_t routes = 0;
    for (auto _ : state) {
        routes = scan::extract_api_routes(sources).size();
        benchmark::DoNotOptimize(routes);
    }
    state.counters["routes"] = static_cast<double>(routes);
}
BENCHMARK(BM_ReadRoutes_16000Sources)->Unit(benchmark::kMillisecond);

void BM_ReadRoutes_4000SourcesAllCalling(benchmark::State& state) {
    static const Corpus c(4000, true);
    std::vector<scan::RouteSource> sources;
    for (std::size_t i = 0; i < c.paths.size(); ++i) sources.push_back({c.paths[i], c.texts[i]});
    std::size_t routes = 0;
    for (auto _ : state) {
        routes = scan::extract_api_routes(sources).size();
        benchmark::DoNotOptimize(routes);
    }
    state.counters["routes"] = static_cast<double>(routes);
}
BENCHMARK(BM_ReadRoutes_4000SourcesAllCalling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
