#include "space/tasks/lifecycle.h"

#include <gtest/gtest.h>

#include "space/agents/hooks.h"
#include "space/tasks/prompts.h"
#include "space/tasks/sheet.h"
#include "space/tasks/station.h"

namespace {

using tasks::Task;
using tasks::TaskStage;

Task task_of(std::uint32_t id, TaskStage stage, std::optional<std::uint32_t> agent, bool auto_run = false,
             bool in_place = false) {
    Task task;
    task.id = id;
    task.title = "t" + std::to_string(id);
    task.stage = stage;
    task.agent = agent;
    task.auto_run = auto_run;
    task.in_place = in_place;
    return task;
}

TEST(Queue, PumpQueuesOneAutoTaskPerAgentAndNoneWhileATaskWaitsForReview) {
    std::vector<Task> list = {task_of(1, TaskStage::Backlog, 1, true), task_of(2, TaskStage::Backlog, 1, true),
                              task_of(3, TaskStage::Backlog, 2, true), task_of(4, TaskStage::Backlog, 3, false)};
    EXPECT_EQ(tasks::pick_auto_queue(list, true, false), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_TRUE(tasks::pick_auto_queue(list, false, false).empty());
    EXPECT_EQ(tasks::pick_auto_queue(list, false, true), (std::vector<std::uint32_t>{1}));  // run all: the first
    list.push_back(task_of(5, TaskStage::Review, 4));
    EXPECT_TRUE(tasks::pick_auto_queue(list, true, true).empty());
    list[0].stage = TaskStage::Working;
    EXPECT_EQ(tasks::pick_auto_queue({list[0], list[1], list[2]}, true, false), (std::vector<std::uint32_t>{3}));
}

TEST(Queue, StartsOneTaskPerAgentAndOneInPlaceTaskAtATime) {
    std::vector<Task> list = {task_of(1, TaskStage::Working, 1),           task_of(2, TaskStage::Queued, 1),
                              task_of(3, TaskStage::Queued, 2, false, true), task_of(4, TaskStage::Queued, 3, false, true),
                              task_of(5, TaskStage::Queued, std::nullopt)};
    EXPECT_EQ(tasks::pick_startable(list, false), (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(tasks::pick_startable({list[2]}, true).empty());  // Git changes the folder
    std::vector<Task> waiting = {task_of(6, TaskStage::Review, 4, false, true), list[2]};
    EXPECT_TRUE(tasks::pick_startable(waiting, false).empty());
    waiting.push_back(task_of(7, TaskStage::Queued, 5));
    EXPECT_EQ(tasks::pick_startable(waiting, false), (std::vector<std::uint32_t>{7}));
}

TEST(Queue, BranchNamesFollowTheSlugRules) {
    EXPECT_EQ(tasks::branch_name("Fix: login (v2)!", 7), "task/fix-login-v2-7");
    EXPECT_EQ(tasks::branch_name("\xC3\xA9\xC3\xA9", 3), "task/3");
    EXPECT_EQ(tasks::branch_name("--Add..the lock.", 2), "task/add-the-lock-2");
    const std::string long_name = tasks::branch_name(std::string(45, 'a') + " b", 1);
    EXPECT_EQ(long_name, "task/" + std::string(40, 'a') + "-1");
    const std::string cut = tasks::branch_name(std::string(39, 'a') + " bcd", 9);
    EXPECT_EQ(cut, "task/" + std::string(39, 'a') + "-9");  // never a trailing "-" before the id
}

TEST(Queue, BranchBaseNeedsARepositoryWithACommit) {
    tasks::ProjectGit git;
    git.loaded = true;
    EXPECT_EQ(tasks::branch_base(git).error(),
              "Each task works on a branch of its own: make this folder a git repository first (in the Git panel).");
    git.repository = true;
    EXPECT_EQ(tasks::branch_base(git).error(),
              "Each task works on a branch of its own: commit something first, so there is a commit to branch from.");
    git.has_commit = true;
    git.branch = "main";
    git.head = "abc";
    EXPECT_EQ(tasks::branch_base(git)->base, "main");
    git.branch = "HEAD";
    EXPECT_EQ(tasks::branch_base(git)->base, "abc");
    // Branches whose names begin with HEAD are branches, not a detached head.
    for (const char* branch : {"HEADS", "HEAD-fix"}) {
        git.branch = branch;
        EXPECT_EQ(tasks::branch_base(git)->base, branch);
    }
}

TEST(RunResult, JobsReportsMakeTheSummary) {
    Task task;
    task.title = "t";
    task.planned = true;
    task.subtasks.resize(2);
    task.subtasks[0].title = "one";
    task.subtasks[1].title = "two";
    EXPECT_TRUE(tasks::record_run_result(task, 0, "  \n", false));  // a blank report still finishes the job
    EXPECT_TRUE(task.subtasks[0].done);
    EXPECT_FALSE(tasks::record_run_result(task, 1, "", true));
    EXPECT_EQ(task.subtasks[1].report, "Stopped before it was done.");
    EXPECT_FALSE(task.subtasks[1].done);
    EXPECT_EQ(task.summary, "**2. two**\n\nStopped before it was done.");
    EXPECT_FALSE(tasks::record_run_result(task, 1, " fixed ", false));
    EXPECT_EQ(task.summary, "**2. two**\n\nfixed");
    Task plain;
    EXPECT_FALSE(tasks::record_run_result(plain, std::nullopt, " as is ", false));
    EXPECT_EQ(plain.summary, " as is ");
}

TEST(RunResult, EditedPathsRelativeToTheProjectOnly) {
    EXPECT_EQ(tasks::relative_to_project("/home/u/app/docs/notes.md", "/home/u/app"), "docs/notes.md");
    EXPECT_EQ(tasks::relative_to_project("/home/u/app/docs/", "/home/u/app/"), "docs");
    EXPECT_EQ(tasks::relative_to_project("./././a/b", "/home/u/app"), "a/b");
    EXPECT_FALSE(tasks::relative_to_project("/home/u/app2/x", "/home/u/app"));
    EXPECT_FALSE(tasks::relative_to_project("/home/u/apple/x", "/home/u/app"));  // a sibling, not a sub-folder
    EXPECT_FALSE(tasks::relative_to_project("/home/u/app/", "/home/u/app/"));    // the folder itself
    EXPECT_FALSE(tasks::relative_to_project("/home/u/app", "/home/u/app"));
    EXPECT_FALSE(tasks::relative_to_project("../outside", "/home/u/app"));
    EXPECT_FALSE(tasks::relative_to_project("/home/u/app/../etc/passwd", "/home/u/app"));
}

TEST(ChangeText, FoldedIntoThePrompt) {
    EXPECT_EQ(tasks::fold_change("  Add login \n", " make it blue "), "Add login\n\nAsked after a review: make it blue");
}

TEST(ManagerTool, EitherToolPrefersTheUsersOne) {
    tasks::AgentTools tools;
    EXPECT_EQ(tasks::choose_agent_tool(tools, agents::AgentKind::None).error(), "No coding agent is installed.");
    tools.located[0] = "/bin/claude";
    tools.preferred = agents::AgentKind::Codex;
    EXPECT_EQ(tasks::choose_agent_tool(tools, agents::AgentKind::None)->kind, agents::AgentKind::ClaudeCode);
    EXPECT_EQ(tasks::choose_agent_tool(tools, agents::AgentKind::Codex).error(), "Codex is not installed.");
    tools.located[1] = "/bin/codex";
    EXPECT_EQ(tasks::choose_agent_tool(tools, agents::AgentKind::None)->path, "/bin/codex");
}

TEST(StartAgent, RefusesTasksNobodyCanRun) {
    tasks::Work work;
    work.project = "/nowhere";
    work.crew = agents::default_crew();
    work.tools.located[0] = "/bin/false";
    tasks::WorkHost host;
    const std::uint32_t planned = tasks::add_task(work.store, tasks::TaskKind::Feature, "x", false, {}, std::nullopt, 0);
    Task* task = work.store.find(planned);
    task->planned = true;
    task->subtasks.resize(1);
    task->subtasks[0].title = "job";
    task->subtasks[0].agent = 9;
    EXPECT_EQ(tasks::start_task_agent(work, host, planned, "/nowhere").error(), "its agent left the team");
    task->subtasks[0].done = true;
    EXPECT_EQ(tasks::start_task_agent(work, host, planned, "/nowhere").error(),
              "nobody can run it: plan it, or give its job an agent");
    EXPECT_EQ(tasks::start_task_agent(work, host, 99, "/nowhere").error(), "that task is gone");
}

TEST(StartAgent, JobSettingsAreNamedByBranchAndJobNumber) {
    agents::JobSettingsFor names{std::string("task/add-login-3"), "SH-03", 1};
    EXPECT_EQ(agents::job_settings_name(names, "/p"), "task-add-login-3-2.json");
}

}  // namespace

namespace {

// A run fed by hand, as its reader threads would feed it.
struct FedRun {
    tasks::Work work;
    tasks::WorkHost host;
    std::vector<agents::JobNotice> notices;
    std::uint32_t id = 0;

    FedRun() {
        work.project = "/home/u/app";
        work.crew = agents::default_crew();
        host.notice = [this](agents::JobNotice n) { notices.push_back(std::move(n)); };
        id = tasks::add_task(work.store, tasks::TaskKind::Feature, "edit docs", false, {}, 1u, 0);
        Task* task = work.store.find(id);
        task->in_place = true;
        task->stage = TaskStage::Working;
        tasks::TaskRun run;
        run.task_id = id;
        run.session = std::make_unique<agents::AgentSession>();
        run.session->key = tasks::kRunKeyTag | 1;
        agents::push_user_message(run.session->conversation, "go");
        work.runs.push_back(std::move(run));
    }
    void line(const std::string& text) {
        tasks::on_agent_event(work, host, tasks::kRunKeyTag | 1, 0, {agents::AgentEvent::Kind::Line, text});
    }
};

TEST(RunEvents, InPlaceEditsPermissionQuestionsAndTheTurnsEnd) {
    FedRun fed;
    fed.line(R"({"type":"assistant","message":{"id":"a","content":[
        {"type":"tool_use","id":"t1","name":"Write","input":{"file_path":"/home/u/app/docs/a.md"}},
        {"type":"tool_use","id":"t2","name":"Edit","input":{"file_path":"/home/u/app2/x.md"}},
        {"type":"tool_use","id":"t3","name":"Edit","input":{"file_path":"./b/c.md"}}]}})");
    EXPECT_EQ(fed.work.store.find(fed.id)->edited, (std::vector<std::string>{"docs/a.md", "b/c.md"}));
    fed.line(R"({"type":"control_request","request_id":"r1","request":{"subtype":"can_use_tool","tool_name":"Bash","input":{"command":"ls"}}})");
    ASSERT_EQ(fed.notices.size(), 1u);
    EXPECT_EQ(fed.notices[0].title, "Needs your answer");
    EXPECT_TRUE(fed.notices[0].text.starts_with("Theo waits for your yes to use "));
    EXPECT_TRUE(fed.notices[0].text.ends_with(" in edit docs. Answer it under the task, in the Workstation."));
    fed.line(R"({"type":"assistant","message":{"id":"b","content":[{"type":"text","text":"  Edited the docs. "}]}})");
    EXPECT_EQ(fed.notices.size(), 1u);  // the same question is told once
    fed.line(R"({"type":"result","subtype":"success","is_error":false})");
    const Task& task = *fed.work.store.find(fed.id);
    EXPECT_EQ(task.stage, TaskStage::Review);
    EXPECT_EQ(task.summary, "Edited the docs.");
    EXPECT_EQ(fed.notices.back().title, "Needs review");
}

TEST(RunEvents, AFailedLastJobGoesToReviewAndAnEarlierOneBackToTheBacklog) {
    for (bool all_done : {true, false}) {
        FedRun fed;
        Task* task = fed.work.store.find(fed.id);
        task->in_place = false;
        task->planned = true;
        task->subtasks.resize(2);
        task->subtasks[0].agent = 1;
        task->subtasks[1].agent = 1;
        task->subtasks[0].done = true;
        task->subtasks[1].done = all_done;
        fed.work.runs[0].job = all_done ? std::nullopt : std::optional<std::size_t>(1);
        fed.line(R"({"type":"result","subtype":"error_during_execution","errors":["out of turns"]})");
        task = fed.work.store.find(fed.id);
        EXPECT_EQ(task->stage, all_done ? TaskStage::Review : TaskStage::Backlog) << all_done;
        if (!all_done) {
            EXPECT_EQ(task->subtasks[1].report, "Stopped before it was done.");
            EXPECT_EQ(fed.notices.back().title, "Stopped");
            EXPECT_FALSE(task->auto_run);
        }
    }
}

}  // namespace

namespace {

TEST(FolderRule, AddToProjectAndRewindWaitWhileAnInPlaceTaskWorks) {
    FedRun fed;  // its task works in place
    int threads = 0;
    fed.host.start_thread = [&](std::function<void()>) { ++threads; };
    fed.work.git = {true, true, true, "main", "abc"};
    const std::uint32_t done = tasks::add_task(fed.work.store, tasks::TaskKind::Feature, "x", false, {}, 2u, 0);
    Task* task = fed.work.store.find(done);
    tasks::set_stage(*task, TaskStage::Done, 5);
    task->branch = "task/x-2";
    task->base = "main";
    task->changes = {"A\tx.txt"};
    tasks::add_to_project(fed.work, fed.host, done);
    tasks::rewind_task(fed.work, fed.host, done);
    ASSERT_EQ(fed.notices.size(), 2u);
    for (const auto& notice : fed.notices) {
        EXPECT_EQ(notice.title, "Not yet");
        EXPECT_EQ(notice.text, "A task without a branch is working in the project folder: add this once it is approved.");
        EXPECT_EQ(notice.kind, agents::NoticeKind::Warning);
    }
    EXPECT_EQ(threads, 0);
    EXPECT_TRUE(fed.work.in_flight.empty());
    // Once the in-place task is done, the job starts.
    tasks::set_stage(*fed.work.store.find(fed.id), TaskStage::Done, 5);
    tasks::add_to_project(fed.work, fed.host, done);
    EXPECT_EQ(threads, 1);
    EXPECT_TRUE(fed.work.in_flight.contains(done) && fed.work.folder_busy.contains(done));
    tasks::add_to_project(fed.work, fed.host, done);  // in flight: no second job
    EXPECT_EQ(threads, 1);
}

}  // namespace

namespace {

bool any_line_with(const std::vector<std::string>& lines, std::string_view piece) {
    for (const std::string& line : lines)
        if (line.find(piece) != std::string::npos) return true;
    return false;
}

// A job whose agent failed after writing part of its report goes back to the
// backlog with that report; neither its end nor the next pass queues it again.
TEST(RunEvents, AJobThatFailsWithAReportIsNotQueuedAgainByItself) {
    FedRun fed;
    std::vector<std::string> log;
    fed.host.log = [&](std::string line) { log.push_back(std::move(line)); };
    fed.work.store.auto_run = true;
    Task* task = fed.work.store.find(fed.id);
    task->in_place = false;
    task->auto_run = true;
    task->planned = true;
    task->subtasks.resize(2);
    task->subtasks[0].title = "one";
    task->subtasks[1].title = "two";
    task->subtasks[0].agent = 1;
    task->subtasks[1].agent = 1;
    fed.work.runs[0].job = 0;
    fed.line(R"({"type":"assistant","message":{"id":"a","content":[{"type":"text","text":"Half of it is written."}]}})");
    fed.line(R"({"type":"result","subtype":"error_during_execution","errors":["out of turns"]})");
    task = fed.work.store.find(fed.id);
    EXPECT_EQ(task->stage, TaskStage::Backlog);
    EXPECT_FALSE(task->auto_run);
    EXPECT_FALSE(task->subtasks[0].done);
    EXPECT_EQ(task->subtasks[0].report, "Half of it is written.");
    EXPECT_EQ(task->summary, "**1. one**\n\nHalf of it is written.");
    ASSERT_FALSE(fed.notices.empty());
    EXPECT_EQ(fed.notices.back().title, "Stopped");
    tasks::pump_tasks(fed.work, fed.host);
    EXPECT_EQ(fed.work.store.find(fed.id)->stage, TaskStage::Backlog);
    EXPECT_FALSE(any_line_with(log, "queued")) << "a failed job waits for Run";
}

// Stop turns the task's auto-run off: the pump, with the backlog's auto
// switch on, leaves it where Stop put it.
TEST(RunEvents, StoppingAnAutoTaskKeepsItOutOfTheNextPass) {
    FedRun fed;
    std::vector<std::string> log;
    fed.host.log = [&](std::string line) { log.push_back(std::move(line)); };
    fed.work.store.auto_run = true;
    fed.work.run_all = true;
    Task* task = fed.work.store.find(fed.id);
    task->in_place = false;
    task->auto_run = true;
    tasks::stop_task(fed.work, fed.host, fed.id);
    task = fed.work.store.find(fed.id);
    EXPECT_FALSE(task->auto_run);
    EXPECT_FALSE(fed.work.run_all);
    EXPECT_EQ(task->stage, TaskStage::Backlog);
    tasks::pump_tasks(fed.work, fed.host);
    EXPECT_EQ(fed.work.store.find(fed.id)->stage, TaskStage::Backlog);
    EXPECT_FALSE(any_line_with(log, "queued by itself"));
    EXPECT_TRUE(any_line_with(log, "stopped: back in the backlog"));
}

// A task on its branch in review, in a repository without a remote; the
// Git jobs are counted, never run.
struct ReviewedTask : FedRun {
    int threads = 0;
    ReviewedTask() {
        host.start_thread = [this](std::function<void()>) { ++threads; };
        work.git = {true, true, true, "main", "abc"};
        Task* task = work.store.find(id);
        task->in_place = false;
        task->branch = "task/edit-docs-1";
        task->base = "main";
        task->stage = TaskStage::Review;
    }
    tasks::WorkReport approval(std::uint8_t outcome, std::string text) {
        tasks::WorkReport report = tasks::make_report(tasks::WorkReport::Kind::Approval, id, *work.project);
        report.changes = {"A\tdocs/a.md"};
        report.outcome = outcome;
        report.outcome_text = std::move(text);
        if (outcome == 0) report.merge_commit = "m1";
        return report;
    }
};

TEST(Approval, ApprovePressedAgainWhileItsCommitRunsStartsNothingMore) {
    ReviewedTask t;
    tasks::approve_task(t.work, t.host, t.id);
    EXPECT_EQ(t.threads, 1);
    EXPECT_TRUE(t.work.in_flight.contains(t.id) && t.work.folder_busy.contains(t.id));
    tasks::approve_task(t.work, t.host, t.id);
    tasks::approve_task(t.work, t.host, t.id);
    EXPECT_EQ(t.threads, 1);
    EXPECT_EQ(t.work.store.find(t.id)->stage, TaskStage::Review) << "it waits for its report";
}

// An approval that did not merge (a clash, or a task working in the project
// folder) leaves a done task that is not in the project, and Add to project
// still takes it; once it is merged, Add to project does nothing.
TEST(Approval, AnApprovalThatDidNotMergeLeavesAddToProjectAndAMergedTaskTakesNoSecond) {
    const std::string texts[] = {"It clashes with changes already in your project (docs/a.md). Nothing was changed.",
                                 "A task without a branch is working in the project folder: add this once it is approved."};
    for (const std::string& text : texts) {
        ReviewedTask t;
        tasks::approve_task(t.work, t.host, t.id);
        tasks::apply_work_report(t.work, t.host, t.approval(1, text));
        const Task& task = *t.work.store.find(t.id);
        EXPECT_EQ(task.stage, TaskStage::Done) << text;
        EXPECT_FALSE(task.merged) << text;
        EXPECT_TRUE(task.merge.empty()) << text;
        EXPECT_TRUE(t.work.in_flight.empty() && t.work.folder_busy.empty()) << text;
        EXPECT_EQ(t.notices.back().text, "edit docs is approved but not in your project yet. " + text +
                                             " Then use Add to project in the Git panel.");
        tasks::SheetFacts facts;
        facts.store = &t.work.store;
        facts.crew = &t.work.crew;
        EXPECT_EQ(tasks::stage_row(task, facts, "").line,
                  "Approved. Add it to your project, or open its pull request, in Git.")
            << text;
        ASSERT_TRUE(tasks::done_banner(task)) << text;
        EXPECT_EQ(tasks::done_banner(task)->title, "Done, not in your project yet") << text;

        tasks::add_to_project(t.work, t.host, t.id);
        EXPECT_EQ(t.threads, 2) << text;
        EXPECT_TRUE(t.work.in_flight.contains(t.id)) << text;
        tasks::WorkReport added = tasks::make_report(tasks::WorkReport::Kind::AddToProject, t.id, *t.work.project);
        added.merge_commit = "m2";
        tasks::apply_work_report(t.work, t.host, added);
        EXPECT_TRUE(t.work.store.find(t.id)->merged) << text;
        EXPECT_EQ(t.work.store.find(t.id)->merge, "m2") << text;
        const std::size_t told = t.notices.size();
        tasks::add_to_project(t.work, t.host, t.id);
        EXPECT_EQ(t.threads, 2) << "a merged task is merged once: " << text;
        EXPECT_TRUE(t.work.in_flight.empty()) << text;
        EXPECT_EQ(t.notices.size(), told) << text;
    }
}

}  // namespace
