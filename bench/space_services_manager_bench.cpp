// One frame of the App Manager for a large project: 40 services (a name
// line each standing in for their rows) and 500 declared packages sorted
// into the item kinds, with every kind present. Two frames: the kinds
// folded (what the column shows at first), and every kind's packages
// unfolded. Beside them, the dependency sort alone.
//
// Run: tools/bench --benchmark_filter=AppManager

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/builtin.h"
#include "space/services/manager.h"
#include "ui/quorl.h"

namespace {

constexpr const char* kNames[] = {"react", "zod", "axios", "@sentry/node", "firebase", "next-seo", "nodemailer",
                                  "minio", "lodash", "left-pad", "ioredis", "pg"};

std::vector<services::PackageRef> packages() {
    std::vector<services::PackageRef> list;
    for (int i = 0; i < 500; ++i) {
        std::string name = kNames[i % std::size(kNames)];
        if (i >= int(std::size(kNames))) name += "-" + std::to_string(i);  // the rest land in no kind
        list.push_back({"npm", name, "^1." + std::to_string(i), "package.json"});
    }
    return list;
}

services::ServicesStore store() {
    services::ServicesStore s;
    for (std::uint64_t i = 1; i <= 40; ++i) {
        services::ServiceEntry& entry = s.entries.emplace_back();
        entry.id = i;
        entry.record.name = "service-" + std::to_string(i);
        entry.record.cmd = "npm run dev";
        entry.state = i % 3 == 0 ? services::RunState::Running : services::RunState::Idle;
    }
    s.items = {services::ItemKind::LoadBalancing, services::ItemKind::Caching};
    return s;
}

void load_fonts(quorl::Ctx& ctx) {
    auto bytes = [](std::span<const std::uint8_t> s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const std::int32_t font = quorl::add_font(ctx, bytes(render::builtin::jetbrainsmono_regular_ttf()));
    for (std::uint32_t role = 0; role < 4; ++role) quorl::set_font_role(ctx, role, font);
}

void manager_frames(benchmark::State& state, bool unfolded) {
    const services::ServicesStore s = store();
    const std::vector<services::PackageRef> list = packages();
    quorl::Ctx ctx;
    ctx.window_width = 420;
    ctx.window_height = 900;
    ctx.ui_scale = 1;
    load_fonts(ctx);
    services::AppManagerCard manager;
    if (unfolded) manager.expanded.fill(true);
    services::ManagerInputs in;
    in.store = &s;
    in.packages = &list;
    in.width = 420;
    in.service_rows = [&s](quorl::Ctx& c, services::RowsOf) -> std::optional<std::uint64_t> {
        for (const services::ServiceEntry& entry : s.entries)
            quorl::text(c, entry.record.name, 1, 13, quorl::theme_marker(5), false);
        return std::nullopt;
    };
    services::ManagerAsks asks;
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        services::app_manager_page(ctx, in, manager, asks);
        quorl::end_frame(ctx);
    };
    for (int i = 0; i < 3; ++i) frame();  // glyphs cached, layout settled
    for (auto _ : state) frame();
    state.counters["nodes"] = static_cast<double>(ctx.nodes.size());
}

void BM_AppManager_Frame(benchmark::State& state) { manager_frames(state, false); }
void BM_AppManager_FrameUnfolded(benchmark::State& state) { manager_frames(state, true); }

void BM_AppManager_SortDependencies(benchmark::State& state) {
    const std::vector<services::PackageRef> list = packages();
    for (auto _ : state) benchmark::DoNotOptimize(services::group_dependencies_by_item(list));
}

}  // namespace

BENCHMARK(BM_AppManager_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppManager_FrameUnfolded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppManager_SortDependencies)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
