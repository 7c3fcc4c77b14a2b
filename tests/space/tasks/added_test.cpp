/*
 * Checks what happens when a finished task is added to the project. A fixture owns a temporary
 * folder, a store with one Done task and a host whose callbacks only record. The tests call
 * added_to_project, then compare the task in memory, the recorded calls and what was written to
 * the folder; an unknown id must leave no trace in them.
 */
#include "space/tasks/added.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path.h"
#include "space/tasks/store.h"
#include "tests/core/temp_folder.h"

namespace {

// The callbacks hold this, so a DoneTask has to stay where it was built: a copy's callbacks would
// still write into the first one's log and counters.
struct DoneTask {
    std::filesystem::path folder = make_unique_temp_folder("tessaloo-added");
    tasks::Work work;
    tasks::WorkHost host;
    std::vector<std::string> log;
    std::vector<agents::JobNotice> notices;
    int git_reads = 0;
    int language_reads = 0;
    int service_finds = 0;
    std::uint32_t id = 0;

    DoneTask() {
        work.project = core::path_to_utf8(folder);
        host.log = [this](std::string line) { log.push_back(std::move(line)); };
        host.notice = [this](agents::JobNotice notice) { notices.push_back(std::move(notice)); };
        host.refresh_git = [this] { ++git_reads; };
        host.read_languages = [this] { ++language_reads; };
        host.find_what_runs = [this] { ++service_finds; };
        id = tasks::add_task(work.store, tasks::TaskKind::Feature, "edit docs", false, {}, 1u, 0);
        work.store.find(id)->stage = tasks::TaskStage::Done;
    }
    ~DoneTask() {
        std::error_code ec;
        // The error_code form reports a failed removal through ec; an exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

TEST(AddedToProject, the_task_keeps_the_merge_text_says_so_and_is_saved) {
    DoneTask t;
    tasks::added_to_project(t.work, t.host, t.id, "m7");
    const tasks::Task& task = *t.work.store.find(t.id);
    EXPECT_TRUE(task.merged);
    EXPECT_EQ(task.merge, "m7");
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0], "Task edit docs: added to the project");
    EXPECT_EQ(t.git_reads, 1);
    EXPECT_EQ(t.language_reads, 1);
    EXPECT_EQ(t.service_finds, 1);
    EXPECT_TRUE(t.notices.empty());
    // Reading the tasks from disk again shows that they were saved; the checks above see only the
    // copy in memory.
    const tasks::LoadedTasks saved = tasks::load_tasks(*t.work.project);
    const tasks::Task* written = saved.store.find(t.id);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->merged);
    EXPECT_EQ(written->merge, "m7");
}

TEST(AddedToProject, a_task_that_is_gone_changes_nothing) {
    DoneTask t;
    // The store holds a single task, so the id after it finds nothing.
    tasks::added_to_project(t.work, t.host, t.id + 1, "m7");
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(t.git_reads, 0);
    EXPECT_EQ(t.language_reads, 0);
    EXPECT_EQ(t.service_finds, 0);
    EXPECT_FALSE(t.work.store.find(t.id)->merged);
    EXPECT_FALSE(std::filesystem::exists(t.folder / ".tessaloo" / "tasks.json"));
}
