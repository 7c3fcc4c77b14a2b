// Building the Workstation card for a backlog of 500 tasks (a few at work,
// the rest spread over the three tabs) in a headless frame. One frame must
// stay under 1 ms; the list draws only the rows in view.
//
// Run: tools/bench --benchmark_filter=StationCard

#include <benchmark/benchmark.h>

#include <string>

#include "space/tasks/stationview.h"

namespace {

void BM_StationCard_500Tasks(benchmark::State& state) {
    tasks::TaskStore store;
    store.prefix = "TK";
    const tasks::TaskStage stages[] = {tasks::TaskStage::Backlog, tasks::TaskStage::Review, tasks::TaskStage::Done};
    for (std::uint32_t i = 1; i <= 500; ++i) {
        tasks::Task task;
        task.id = i;
        task.num = i;
        task.title = "Task number " + std::to_string(i) + " of the big backlog";
        task.stage = i <= 3 ? tasks::TaskStage::Working : stages[i % 3];
        task.agent = 1 + i % 2;
        task.finished = i * 10;
        store.tasks.push_back(task);
    }
    agents::Crew crew = agents::default_crew();
    tasks::StationView view;
    view.store = &store;
    view.crew = &crew;
    view.default_agent = "Claude Code";
    tasks::StationState station;
    tasks::CardActions actions;
    quorl::Ctx ctx;
    ctx.window_width = 900;
    ctx.window_height = 800;
    const auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::station_card(ctx, view, station, actions);
        quorl::end_frame(ctx);
    };
    for (int i = 0; i < 5; ++i) frame();  // fonts loaded, heights known
    for (auto _ : state) frame();
}
BENCHMARK(BM_StationCard_500Tasks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
