// Building a project page frame whose git column holds the Git card with
// 200 approved tasks waiting to go in (every tenth unfolded to its three
// files), in a headless frame. One frame must stay under 2 ms.
//
// Run: tools/bench --benchmark_filter=GitCard

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "space/tasks/gitslot.h"

namespace {

void BM_GitCard_200Approved(benchmark::State& state) {
    tasks::Work work;
    work.project = "/p";
    // Numbering starts at 1, and id and num are equal, so the unfolded list below can name a task
    // by either.
    for (std::uint32_t i = 1; i <= 200; ++i) {
        tasks::Task task;
        task.id = i;
        task.num = i;
        task.title = "Approved task number " + std::to_string(i);
        task.stage = tasks::TaskStage::Done;
        task.done = true;
        task.branch = "task/approved-" + std::to_string(i);
        task.base = "main";
        // Each change is a status letter, a tab and a path: one file added, one modified, one
        // deleted.
        task.changes = {"A\tsrc/app/new.cpp", "M\tsrc/app/main.cpp", "D\tdocs/old.md"};
        work.store.tasks.push_back(task);
    }
    git::GitStatus status;
    status.branch = "main";
    status.head = "abc123";
    status.upstream = "origin/main";
    status.has_remote = true;
    status.remote = "octo/greeter";
    status.remote_web = "https://github.com/octo/greeter";
    status.ahead = 2;
    const git::StatusRead read = status;
    work.git = tasks::project_git_of(read);
    // The feed keeps a pointer to the status, so that object must stay alive while the card is
    // filled.
    const tasks::GitFeed feed{&read, false, nullptr};

    tasks::GitCardModel model;
    // This gives 1, 11, 21 and so on up to 191: 20 tasks unfolded, which show 60 files between
    // them.
    for (std::uint32_t i = 1; i <= 200; i += 10) model.view.unfolded.push_back(i);
    tasks::CardModel cards;
    tasks::PageState page;
    tasks::ProjectView view;
    view.layout = tasks::page_layout({0, 40, 1280, 760}, 1, false, tasks::kDefaultColumnOrder, 200, false);
    // The card is filled once, ahead of the loop, so the timed part is the page frame and not the
    // making of its contents.
    tasks::fill_git_card(view.cards, work, model, cards, feed, nullptr, 1700000000);
    tasks::PageActions actions;
    std::vector<tasks::CardRegion> regions;
    quorl::Ctx ctx;
    ctx.window_width = 1280;
    ctx.window_height = 800;
    // Both lists are emptied first so that nothing from an earlier frame stays in them, which also
    // lets the check below see just the last warm-up frame.
    const auto frame = [&] {
        regions.clear();
        actions.clear();
        quorl::begin_frame(ctx, 1.0f / 60);
        tasks::project_page(ctx, view, page, 1, actions, regions);
        quorl::end_frame(ctx);
    };
    for (int i = 0; i < 5; ++i) frame();  // fonts loaded, sizes known
    const std::uint32_t control = quorl::id_from_label(ctx, "control");
    const bool drawn = std::any_of(regions.begin(), regions.end(), [&](const auto& r) { return r.node == control; });
    // The card must have a region and its approved list a height above zero; otherwise the loop
    // would time a page without the 200 tasks and report a figure that is too good.
    if (!drawn || quorl::rect_of(ctx, quorl::id_from_label(ctx, "local-approved")).height <= 0) {
        state.SkipWithError("the Git card's approved list was not drawn");
        return;
    }
    for (auto _ : state) frame();
}
BENCHMARK(BM_GitCard_200Approved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
