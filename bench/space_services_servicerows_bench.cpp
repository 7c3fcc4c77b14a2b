// One frame of the App Manager's services list: 40 services (running,
// ready, stopped, exited, sites, with build commands) in a scrolling column
// of 520 x 800, laid out and painted each iteration. It must stay under 1 ms.
//
// Run: tools/bench --benchmark_filter=ServiceRows

#include <benchmark/benchmark.h>

#include <string>

#include "space/views/overlay.h"
#include "space/services/servicerows.h"
#include "ui/quorl.h"

namespace {

services::ServicesStore forty_services() {
    services::ServicesStore store;
    for (int i = 0; i < 40; ++i) {
        services::ServiceRecord r;
        r.name = (i % 5 == 0 ? "API server " : "web ") + std::to_string(i);
        r.dir = i % 3 == 0 ? "" : "apps/service-" + std::to_string(i);
        r.site = i % 7 == 0;
        if (!r.site) r.cmd = "npm run dev -- --port " + std::to_string(3000 + i);
        if (i % 4 == 0) r.build = "npm run build && npm start";
        services::ServiceEntry& e = services::add_service(store, r);
        if (i % 2 == 0) {
            e.state = services::RunState::Running;
            e.ready = i % 4 == 0;
            e.known_port = std::uint16_t(3000 + i % 10);
            e.url = "http://localhost:" + std::to_string(3000 + i % 10) + "/";
        } else if (i % 3 == 0) {
            e.state = services::RunState::Exited;
            e.exit_code = 1;
        }
    }
    return store;
}

void BM_ServiceRows40(benchmark::State& bench) {
    quorl::Ctx ctx;
    ctx.window_width = 1280;
    ctx.window_height = 800;
    ctx.ui_scale = 1;
    views::load_ui_fonts(ctx);
    services::ServicesStore store = forty_services();
    services::ServiceRowsState state;
    std::vector<services::ServiceAction> actions;
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        quorl::Style column;
        column.label = "proc-list";
        column.width = quorl::fixed(520);
        column.height = quorl::fixed(800);
        column.scroll_y = true;
        quorl::open_node(ctx, column);
        benchmark::DoNotOptimize(services::draw_service_rows(ctx, store, state, actions));
        quorl::end_container(ctx);
        quorl::end_frame(ctx);
        actions.clear();
    };
    for (int i = 0; i < 3; ++i) frame();  // glyphs rasterised, layout settled
    for (auto _ : bench) frame();
}
BENCHMARK(BM_ServiceRows40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
