// The backlog with 2,000 tasks: reading tasks.json and writing it back
// (asked to stay under 20 ms together), and one frame of the backlog's rows
// in a headless window (under 1 ms). Beside the read, RapidJSON parses the
// same file into its DOM, the cost of the parse alone in a well-known reader.
//
// Load and write together is the figure that counts: each half measured
// alone finds the caches warm from its own last turn, while together each
// half runs after the other has filled them, and the load then costs more.
// The wall time is above the CPU time by the atomic write's waits on the
// disk: the sync of the new file, the removal of the old one by the rename,
// and the sync of the folder.
//
// Run: tools/bench --benchmark_filter=Backlog

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/file.h"
#include "core/json.h"
#include "space/tasks/rows.h"
#include "space/tasks/store.h"

namespace {

constexpr std::size_t kTasks = 2000;

tasks::TaskStore big_store() {
    tasks::TaskStore store;
    store.prefix = "BK";
    for (std::size_t i = 0; i < kTasks; ++i) {
        const std::uint32_t id =
            tasks::add_task(store, tasks::TaskKind(i % 4), "Task number " + std::to_string(i) + ": make the report page faster",
                            i % 3 == 0, {"docs/plan.md"}, i % 5 == 0 ? std::nullopt : std::optional<std::uint32_t>(1 + i % 4),
                            1700000000 + i);
        tasks::Task& task = *store.find(id);
        task.stage = tasks::TaskStage(i % 6);
        task.branch = i % 2 ? "task/report-" + std::to_string(i) : "";
        if (i % 4 == 0) {
            task.planned = true;
            for (int j = 0; j < 3; ++j) {
                tasks::Job job;
                job.title = "Job " + std::to_string(j);
                job.prompt = "Change the query and its tests";
                job.touch = {"src/report.cpp"};
                job.agent = 1 + j;
                task.subtasks.push_back(job);
            }
        }
    }
    return store;
}

// A project folder of its own, so that two runs at once do not share one.
struct Project {
    std::filesystem::path dir;
    Project() {
        const std::string name = "backlog-project-" + std::to_string(std::random_device()());
        dir = std::filesystem::path(TESSALOO_BENCH_DISK_FOLDER) / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (!tasks::write_tasks(big_store(), dir.string())) std::abort();
    }
    ~Project() { std::filesystem::remove_all(dir); }
};

void BM_Backlog_LoadAndWrite(benchmark::State& state) {
    Project project;
    for (auto _ : state) {
        tasks::LoadedTasks loaded = tasks::load_tasks(project.dir.string());
        if (loaded.store.tasks.size() != kTasks) state.SkipWithError("the tasks did not load");
        if (!tasks::write_tasks(loaded.store, project.dir.string())) state.SkipWithError("the tasks were not written");
    }
}
BENCHMARK(BM_Backlog_LoadAndWrite)->Unit(benchmark::kMillisecond);

// The two halves, to tell the reader from the writer and its disk.
void BM_Backlog_Load(benchmark::State& state) {
    Project project;
    for (auto _ : state) benchmark::DoNotOptimize(tasks::load_tasks(project.dir.string()).store.tasks.size());
}
BENCHMARK(BM_Backlog_Load)->Unit(benchmark::kMillisecond);

void BM_Backlog_Write(benchmark::State& state) {
    Project project;
    const tasks::TaskStore store = big_store();
    for (auto _ : state)
        if (!tasks::write_tasks(store, project.dir.string())) state.SkipWithError("the tasks were not written");
}
BENCHMARK(BM_Backlog_Write)->Unit(benchmark::kMillisecond);

void BM_Backlog_Text(benchmark::State& state) {
    const tasks::TaskStore store = big_store();
    for (auto _ : state) benchmark::DoNotOptimize(tasks::tasks_to_text(store).size());
}
BENCHMARK(BM_Backlog_Text)->Unit(benchmark::kMillisecond);

// The general JSON writer laying out the same tree: what the file's own
// writer is measured against.
void BM_Backlog_TextThroughTree(benchmark::State& state) {
    const auto tree = core::json_parse(tasks::tasks_to_text(big_store()));
    if (!tree) {
        state.SkipWithError("the written text did not read back");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize((core::json_to_text(*tree) + "\n").size());
}
BENCHMARK(BM_Backlog_TextThroughTree)->Unit(benchmark::kMillisecond);

void BM_Backlog_RapidJsonParse(benchmark::State& state) {
    Project project;
    const std::string text = *core::read_file(tasks::tasks_file_path(project.dir.string()));
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_Backlog_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_Backlog_Frame(benchmark::State& state) {
    const tasks::TaskStore store = big_store();
    agents::Crew crew;
    crew.manager.name = "Manager";
    for (const char* name : {"Theo", "Juno", "Otto", "Nadia"}) crew.members.push_back({"backend", name, "", "", "", 1});
    tasks::TaskSheetState sheet;
    tasks::PageActions actions;
    quorl::Ctx ctx;
    ctx.window_width = 900;
    ctx.window_height = 700;
    auto frame = [&] {
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::BacklogInputs in;
        in.store = &store;
        in.crew = &crew;
        in.facts.store = &store;
        in.facts.crew = &crew;
        in.facts.agent_installed = true;
        in.now = 1700100000;
        tasks::backlog_list(ctx, in, sheet, actions);
        quorl::end_frame(ctx);
    };
    frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_Backlog_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
