// The API bench's map on a frame where nothing changed: 500 routes (100
// resources, each suggesting a flow), 50 flows of 5 steps and 20 checks, the map rebuilt and the endpoint statuses brought up to
// date as the view does each frame; the fingerprints are equal, so the cost
// is the hashing (it must stay well under 1 ms). Beside it, the full rebuild
// the same input costs when a fingerprint differs (under 5 ms).
//
// Run: tools/bench --benchmark_filter=ApiMap

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "space/checks/apimap.h"
#include "space/checks/mapstatus.h"

namespace {

struct Input {
    std::vector<scan::Route> routes;
    std::vector<checks::Flow> flows;
    std::vector<checks::Check> checks;
    std::vector<checks::Request> requests;
};

Input big_input() {
    Input in;
    for (int i = 0; i < 100; ++i) {
        const std::string base = "/api/v1/resource" + std::to_string(i);
        for (const char* method : {"GET", "POST"}) in.routes.push_back({method, base, "routes/r.js", std::uint64_t(i)});
        for (const char* method : {"GET", "PATCH", "DELETE"})
            in.routes.push_back({method, base + "/:id", "routes/r.js", std::uint64_t(i)});
    }
    for (int f = 0; f < 50; ++f) {
        checks::Flow flow{"flow " + std::to_string(f)};
        const std::string base = "/api/v1/resource" + std::to_string(f);
        flow.steps = {{"POST", base, "", "{}", "id = $.id"}, {"GET", base + "/{{id}}"}, {"PATCH", base + "/{{id}}"},
                      {"DELETE", base + "/{{id}}"}, {"GET", base}};
        flow.last = checks::FlowRun{1700000000, 40, std::vector<checks::StepResult>(5, {"", "", {}, 8, 200})};
        in.flows.push_back(std::move(flow));
    }
    for (int i = 0; i < 20; ++i) {
        checks::Check check{{"GET", "/api/v1/resource" + std::to_string(i)}};
        check.last = checks::LastRun{200, "OK", 3, 1700000000, ""};
        in.requests.push_back(check.request);
        in.checks.push_back(std::move(check));
    }
    return in;
}

void BM_ApiMap_UnchangedFrame(benchmark::State& state) {
    const Input in = big_input();
    checks::ApiMap map;
    checks::BenchLayout layout;
    checks::rebuild_api_map(map, layout, in.routes, in.flows, in.requests);
    checks::endpoint_statuses(map, in.checks, in.flows, std::nullopt);
    for (auto _ : state) {
        checks::rebuild_api_map(map, layout, in.routes, in.flows, in.requests);
        benchmark::DoNotOptimize(checks::endpoint_statuses(map, in.checks, in.flows, std::nullopt).data());
    }
}
BENCHMARK(BM_ApiMap_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_ApiMap_FullRebuild(benchmark::State& state) {
    const Input in = big_input();
    checks::ApiMap map;
    checks::BenchLayout layout;
    for (auto _ : state) {
        map.fingerprint = 0;
        map.status_fingerprint = 0;
        checks::rebuild_api_map(map, layout, in.routes, in.flows, in.requests);
        benchmark::DoNotOptimize(checks::endpoint_statuses(map, in.checks, in.flows, std::nullopt).data());
    }
}
BENCHMARK(BM_ApiMap_FullRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
