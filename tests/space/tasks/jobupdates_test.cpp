// The page's job updates written into the task store: plan changes of tasks
// still in the backlog, a stale one dropped, and the store saved either way.
#include "space/tasks/jobupdates.h"

#include <gtest/gtest.h>

namespace {

using namespace tasks;

Task plan(std::uint32_t id, std::vector<std::optional<std::uint32_t>> agents) {
    Task t;
    t.id = id;
    t.num = id;
    t.planned = true;
    for (const auto& agent : agents) {
        Job job;
        job.agent = agent;
        t.subtasks.push_back(job);
    }
    return t;
}

struct Updates {
    TaskStore store;
    PageModel page;
    PageActions actions;
    JobUpdates pending;
    bool apply() { return apply_job_updates(pending, store, page, actions); }
};

TEST(JobUpdates, nothing_pending_changes_nothing) {
    Updates u;
    u.store.tasks = {plan(1, {2})};
    const std::uint64_t revision = u.store.revision;
    EXPECT_FALSE(u.apply());
    EXPECT_TRUE(u.actions.empty());
    EXPECT_EQ(u.store.revision, revision);
}

TEST(JobUpdates, a_stale_update_is_dropped_but_the_store_is_still_saved) {
    Updates u;
    u.store.tasks = {plan(1, {2, 2})};
    u.store.tasks[0].stage = TaskStage::Working;  // it left the backlog since it was asked
    const Task before = u.store.tasks[0];
    u.pending = {{1, kSetJobAgent, 0, 3}, {1, kAddJob, 0, 0}, {9, kSetJobAgent, 0, 3}};
    const std::uint64_t revision = u.store.revision;
    EXPECT_TRUE(u.apply());
    EXPECT_EQ(u.store.tasks[0], before);
    EXPECT_TRUE(u.pending.empty());
    ASSERT_EQ(u.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<page::TasksChanged>(u.actions[0]));
    EXPECT_GT(u.store.revision, revision);
}

TEST(JobUpdates, an_agent_change_replaces_the_job_s_agent_within_the_plan_only) {
    Updates u;
    u.store.tasks = {plan(1, {std::nullopt, 2})};
    u.pending = {{1, kSetJobAgent, 0, 3}, {1, kSetJobAgent, 5, 1}};
    EXPECT_TRUE(u.apply());
    EXPECT_EQ(u.store.tasks[0].subtasks[0].agent, 3u);
    EXPECT_EQ(u.store.tasks[0].subtasks[1].agent, 2u);
    EXPECT_EQ(u.store.tasks[0].subtasks.size(), 2u);
}

TEST(JobUpdates, an_added_job_takes_the_last_job_s_agent_and_opens_its_page) {
    Updates u;
    u.store.tasks = {plan(1, {std::nullopt, 3}), plan(2, {3, std::nullopt}), plan(3, {})};
    u.page.contract_editor.copy = JobEditCopy{};
    u.page.contract_editor.copy_task = 9;
    u.pending = {{1, kAddJob, 0, 0}};
    EXPECT_TRUE(u.apply());
    ASSERT_EQ(u.store.tasks[0].subtasks.size(), 3u);
    EXPECT_EQ(u.store.tasks[0].subtasks[2].agent, 3u);
    EXPECT_EQ(u.page.state.contract, (ContractRef{1, 2}));
    EXPECT_FALSE(u.page.contract_editor.copy.has_value());

    u.pending = {{2, kAddJob, 0, 0}, {3, kAddJob, 0, 0}};
    EXPECT_TRUE(u.apply());
    EXPECT_EQ(u.store.tasks[1].subtasks.back().agent, 1u);  // the last job has no agent
    EXPECT_EQ(u.store.tasks[2].subtasks.back().agent, 1u);  // nor is there one
    EXPECT_EQ(u.page.state.contract, (ContractRef{3, 0}));
}

}  // namespace
