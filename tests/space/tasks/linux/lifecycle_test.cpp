#include "space/tasks/lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "space/git/identity.h"
#include "space/git/run.h"
#include "space/scan/files.h"
#include "space/tasks/review.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using tasks::Task;
using tasks::TaskKind;
using tasks::TaskStage;

const std::string kFakes = std::string(TESSALOO_SOURCE_DIR) + "/tests/space/tasks/linux/fakes";

struct AgentLine {
    std::uint64_t key;
    std::uint64_t generation;
    agents::AgentEvent event;
};
using Inbox = std::variant<AgentLine, tasks::WorkReport>;

// The App around the lifecycle: a real project repository, the fake agent,
// threads for the Git jobs and one queue standing in for the App events.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "the stand-in agent needs /usr/bin/python3";
        plat::set_env("TESSALOO_DIR", box.path("settings"));
        plat::set_env("FAKE_AGENT_LOG", box.root());
        plat::set_env("FAKE_MANAGER_ANSWER", box.path("manager-answer"));
        work.project = box.project();
        work.settings_dir = box.path("settings");
        work.crew = agents::default_crew();  // Theo is 1, Juno 2
        work.tools.located[0] = kFakes + "/claude";
        host.notice = [this](agents::JobNotice notice) { notices.push_back(std::move(notice)); };
        host.log = [this](std::string line) { log.push_back(std::move(line)); };
        host.start_thread = [this](std::function<void()> body) {
            ++threads;
            std::thread([this, body = std::move(body)] {
                body();
                --threads;
            }).detach();
        };
        host.post = [queue = queue_](tasks::WorkReport report) { queue->push(std::move(report)); };
        host.new_sink = [queue = queue_] {
            return std::make_shared<agents::AgentEventSink>(
                [queue](std::uint64_t key, std::uint64_t generation, agents::AgentEvent event) {
                    queue->push(AgentLine{key, generation, std::move(event)});
                });
        };
        host.now = [] { return std::uint64_t{1700000000}; };
        host.refresh_git = [this] { work.git = tasks::read_project_git(box.project()); };
    }
    void TearDown() override {
        for (tasks::TaskRun& run : work.runs) agents::close_agent(*run.session);
        for (tasks::ManagerRun& run : work.managers) agents::close_agent(*run.session);
        // Job threads hold the queue; wait for them before the folders go.
        for (int i = 0; i < 200 && threads > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plat::set_env("TESSALOO_DIR", std::nullopt);
    }

    void open_repository() {
        box.make_project();
        host.refresh_git();
    }

    // Applies events as the frame driver would until `done` holds.
    bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            auto item = queue_->pop(deadline);
            if (!item) return done();
            if (auto* line = std::get_if<AgentLine>(&*item)) {
                tasks::on_agent_event(work, host, line->key, line->generation, line->event);
            } else {
                tasks::apply_work_report(work, host, std::get<tasks::WorkReport>(std::move(*item)));
            }
        }
        return true;
    }
    bool pump_to_stage(std::uint32_t id, TaskStage stage) {
        return pump_until([&] { return task(id) && task(id)->stage == stage && !work.in_flight.contains(id); });
    }

    Task* task(std::uint32_t id) { return work.store.find(id); }
    std::uint32_t add(std::string text, std::optional<std::uint32_t> agent) {
        return tasks::add_task(work.store, TaskKind::Feature, text, false, {}, agent, 1);
    }
    bool noticed(std::string_view title, std::string_view piece) const {
        for (const auto& n : notices)
            if (n.title == title && n.text.find(piece) != std::string::npos) return true;
        return false;
    }
    bool logged(std::string_view piece) const {
        for (const auto& line : log)
            if (line.find(piece) != std::string::npos) return true;
        return false;
    }

    struct Queue {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Inbox> items;
        void push(Inbox item) {
            std::lock_guard lock(mutex);
            items.push_back(std::move(item));
            arrived.notify_all();
        }
        std::optional<Inbox> pop(std::chrono::steady_clock::time_point deadline) {
            std::unique_lock lock(mutex);
            if (!arrived.wait_until(lock, deadline, [&] { return !items.empty(); })) return std::nullopt;
            Inbox item = std::move(items.front());
            items.pop_front();
            return item;
        }
    };

    GitSandbox box;
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    std::atomic<int> threads{0};
    tasks::Work work;
    tasks::WorkHost host;
    std::vector<agents::JobNotice> notices;
    std::vector<std::string> log;
};

TEST_F(Lifecycle, ManagersTwoJobPlanRunsOnTheTaskBranchAndApprovalMergesIt) {
    open_repository();
    box.write("manager-answer",
              "Here is the plan:\n{\"plan\": {\"title\": \"Add the two files\", \"kind\": \"feature\", \"approach\": "
              "\"one file each\", \"jobs\": [{\"title\": \"write one.txt\", \"agent\": \"@Theo\", \"touch\": [\"./\"]},"
              "{\"title\": \"write two.txt\", \"agent\": \"juno\", \"after\": [1]}]}}");
    const std::uint32_t id = tasks::ask_manager(work, host, "Add two files", {}, 1);
    ASSERT_TRUE(pump_until([&] { return task(id) && task(id)->planned; }));
    EXPECT_TRUE(noticed(tasks::task_label(work.store, id) + " is planned", "2 jobs: open it to read the plan"));
    EXPECT_EQ(task(id)->title, "Add the two files");
    EXPECT_EQ(task(id)->subtasks[1].after, (std::vector<std::uint64_t>{1}));

    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::string branch = task(id)->branch;
    EXPECT_EQ(branch, "task/add-the-two-files-" + std::to_string(id));
    const std::string worktree = tasks::worktree_path(work.settings_dir, box.project(), branch);
    EXPECT_TRUE(std::filesystem::exists(worktree + "/one.txt"));
    EXPECT_TRUE(std::filesystem::exists(worktree + "/two.txt"));
    EXPECT_FALSE(box.exists("project/one.txt"));
    EXPECT_TRUE(task(id)->subtasks[0].done && task(id)->subtasks[1].done);
    // The fake also heeds the earlier job's title quoted in the second prompt.
    EXPECT_EQ(task(id)->summary, "**1. write one.txt**\n\nDone: one.txt\n\n**2. write two.txt**\n\nDone: two.txt, one.txt");
    // The second job was told of the first, which it builds on.
    EXPECT_NE(box.read("messages.jsonl").find("write one.txt by Theo (you build on it): Done: one.txt"),
              std::string::npos);
    EXPECT_TRUE(logged("Theo started job"));
    EXPECT_TRUE(logged("Juno started job"));
    // Come to review, it has what Approve will bring in read for its sheet.
    ASSERT_TRUE(pump_until([&] {
        const tasks::ReviewChanges* read = tasks::review_changes_of(work, id);
        return read && read->lines;
    }));
    EXPECT_EQ(*tasks::review_changes_of(work, id)->lines, (std::vector<std::string>{"A\tone.txt", "A\ttwo.txt"}));

    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_TRUE(noticed("Approved", " is in your project now. See it in the App Manager card."));
    EXPECT_TRUE(task(id)->merged);
    EXPECT_EQ(task(id)->merge, box.sh("project", "git rev-parse HEAD"));
    EXPECT_EQ(box.sh("project", "git rev-list --parents -n 1 HEAD | wc -w"), "3");
    EXPECT_TRUE(box.exists("project/one.txt") && box.exists("project/two.txt"));
    EXPECT_FALSE(std::filesystem::exists(worktree));
    EXPECT_EQ(task(id)->changes, (std::vector<std::string>{"A\tone.txt", "A\ttwo.txt"}));
    // The saved file holds the done task.
    EXPECT_NE(box.read("project/.tessaloo/tasks.json").find("\"stage\": \"done\""), std::string::npos);
}

// Stopped while its Manager reads it, a task is back in the backlog; Run
// then waits for that Manager instead of starting a second one.
TEST_F(Lifecycle, ATaskWhoseManagerRunsNeverGetsASecondOne) {
    open_repository();
    box.write("manager-answer", "{\"plan\": {\"title\": \"One file\", \"jobs\": [{\"title\": \"write one.txt\", \"agent\": \"@Theo\"}]}}");
    const std::uint32_t id = tasks::ask_manager(work, host, "Add a file", {}, 0);
    ASSERT_EQ(work.managers.size(), 1u);
    tasks::stop_task(work, host, id);
    ASSERT_EQ(task(id)->stage, TaskStage::Backlog);
    tasks::run_task(work, host, id);
    tasks::run_manager(work, host, id, 1);
    EXPECT_EQ(work.managers.size(), 1u);
    ASSERT_TRUE(pump_until([&] { return work.managers.empty(); }));
    const std::string starts = box.read("starts.jsonl");
    EXPECT_EQ(std::count(starts.begin(), starts.end(), '\n'), 1) << starts;
}

// Asked for changes after review, the job's agent carries on in a new job:
// what it then says is that job's report, and the earlier jobs keep theirs.
TEST_F(Lifecycle, AChangeAskedInReviewIsReportedInItsOwnJob) {
    open_repository();
    box.write("manager-answer",
              "{\"plan\": {\"title\": \"Add the two files\", \"jobs\": [{\"title\": \"write one.txt\", \"agent\": "
              "\"@Theo\"}, {\"title\": \"write two.txt\", \"agent\": \"@Theo\", \"after\": [1]}]}}");
    const std::uint32_t id = tasks::ask_manager(work, host, "Add two files", {}, 1);
    ASSERT_TRUE(pump_until([&] { return task(id) && task(id)->planned; }));
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::vector<std::string> before = {task(id)->subtasks[0].report, task(id)->subtasks[1].report};
    ASSERT_TRUE(tasks::find_run(work, id)) << "the last job's agent is still there to ask";

    tasks::ask_change(work, host, id, "and write fix.txt");
    ASSERT_EQ(task(id)->subtasks.size(), 3u);
    ASSERT_TRUE(tasks::find_run(work, id));
    EXPECT_EQ(tasks::find_run(work, id)->job, 2u);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_EQ(task(id)->subtasks[0].report, before[0]);
    EXPECT_EQ(task(id)->subtasks[1].report, before[1]);
    EXPECT_TRUE(task(id)->subtasks[2].done);
    EXPECT_NE(task(id)->subtasks[2].report.find("fix.txt"), std::string::npos) << task(id)->subtasks[2].report;
    const std::string worktree = tasks::worktree_path(work.settings_dir, box.project(), task(id)->branch);
    EXPECT_TRUE(std::filesystem::exists(worktree + "/fix.txt"));
}

// A project whose git settings name programs (a file system monitor, hooks,
// filters, ...): reading it at open runs none of them, and a task's run,
// approval and rewind run its hooks as git would for the user but never
// its monitor.
TEST_F(Lifecycle, AProjectsGitProgramsRunOnlyWhereTheUserAskedForAChange) {
    box.make_hostile_project();
    host.refresh_git();
    EXPECT_TRUE(work.git.repository && work.git.has_commit);
    EXPECT_EQ(work.git.branch, "main");
    const std::vector<std::string> files = scan::project_files(box.project());
    EXPECT_NE(std::find(files.begin(), files.end(), "a.txt"), files.end());
    EXPECT_EQ(box.markers(), "") << "reading the project at open";

    const std::uint32_t id = add("write asked.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    ASSERT_TRUE(task(id)->merged) << box.markers();
    ASSERT_TRUE(box.exists("project/asked.txt"));
    tasks::rewind_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_FALSE(box.exists("project/asked.txt"));
    const std::string markers = " " + box.markers() + " ";
    EXPECT_EQ(markers.find(" fsmonitor "), std::string::npos) << markers;
    EXPECT_EQ(markers.find(" sub-fsmonitor "), std::string::npos) << markers;
    EXPECT_NE(markers.find(" hook-pre-commit "), std::string::npos) << markers;
    EXPECT_NE(markers.find(" hook-post-merge "), std::string::npos) << markers;
}

TEST_F(Lifecycle, EditingAgentsStartWithTheGuardAndARewindNoteGoesOnce) {
    open_repository();
    const std::uint32_t id = add("Tidy up", 1u);
    task(id)->fix_reason = "  the colour is wrong ";
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_TRUE(task(id)->fix_reason.empty());
    const std::string starts = box.read("starts.jsonl");
    EXPECT_NE(starts.find("\"--settings\""), std::string::npos);
    const std::string settings = box.read("settings/jobs/task-tidy-up-" + std::to_string(id) + "-0.json");
    EXPECT_NE(settings.find("\"guard\""), std::string::npos);
    EXPECT_NE(settings.find("Edit|Write|MultiEdit|NotebookEdit"), std::string::npos);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::string messages = box.read("messages.jsonl");
    const std::string note = "This was approved, then rewound. Fix this: the colour is wrong";
    const std::size_t first = messages.find(note);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(messages.find(note, first + 1), std::string::npos);
}

TEST_F(Lifecycle, ATasksAgentGetsTheProjectsDatabaseAndItsTools) {
    open_repository();
    const std::string url = "postgresql://postgres:Secret24@127.0.0.1:5433/app";
    host.project_database = [url] {
        return std::optional<agents::ProjectDatabase>({"/opt/pg/17/bin", {{"DATABASE_URL", url}}});
    };
    const std::uint32_t id = add("Tidy up", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::string starts = box.read("starts.jsonl");
    EXPECT_NE(starts.find("\"database_url\": \"" + url + "\""), std::string::npos) << starts;
    EXPECT_NE(starts.find("\"path\": \"/opt/pg/17/bin:"), std::string::npos) << starts;

    // A project without a database of its own hands none on.
    host.project_database = [] { return std::optional<agents::ProjectDatabase>(); };
    const std::uint32_t second = add("Tidy up again", 1u);
    tasks::run_task(work, host, second);
    ASSERT_TRUE(pump_to_stage(second, TaskStage::Review));
    const std::string again = box.read("starts.jsonl");
    EXPECT_NE(again.rfind("\"database_url\": null"), std::string::npos) << again;
}

TEST_F(Lifecycle, GitFailureAtApprovalKeepsTheTaskInReview) {
    open_repository();
    const std::uint32_t id = add("write a2.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    task(id)->base = "no-such-base";
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_until([&] { return noticed("The task could not be committed", ""); }));
    EXPECT_EQ(task(id)->stage, TaskStage::Review);
    EXPECT_FALSE(work.in_flight.contains(id));  // it may be tried again
    EXPECT_TRUE(work.folder_busy.empty());
    for (const auto& n : notices)
        if (n.title == "The task could not be committed") {
            EXPECT_EQ(n.kind, agents::NoticeKind::Error);
            EXPECT_EQ(n.text.find('\n'), std::string::npos);
        }
}

// Approval on a machine where git was never told who commits: the task asks
// for the name and e-mail address, waits in review, and goes on with them.
struct IdentityCase {
    const char* name;
    bool project_identity;                    // the project's own git settings name someone
    std::optional<git::IdentityScope> given;  // where the answer goes when it is asked
};

class ApprovalIdentity : public Lifecycle, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(ApprovalIdentity, AsksForTheIdentityOnlyWhereGitHasNone) {
    const IdentityCase& c = GetParam();
    open_repository();
    box.write("gitconfig", "[init]\n\tdefaultBranch = main\n");
    if (c.project_identity)
        box.sh("project", "git config user.name 'Pat Project' && git config user.email pat@example.com");
    const std::uint32_t id = add("write a2.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    tasks::approve_task(work, host, id);
    if (c.given) {
        ASSERT_TRUE(pump_until([&] { return work.needs_identity.contains(id) && !work.in_flight.contains(id); }));
        EXPECT_EQ(task(id)->stage, TaskStage::Review);
        EXPECT_EQ(work.identity_sheet, id);
        EXPECT_FALSE(noticed("The task could not be committed", ""));
        // A half-filled answer starts nothing.
        tasks::approve_with_identity(work, host, id, {"Ada Lovelace", " "}, *c.given);
        EXPECT_FALSE(work.in_flight.contains(id));
        tasks::approve_with_identity(work, host, id, {"Ada Lovelace", "ada@example.com"}, *c.given);
    }
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_TRUE(task(id)->merged);
    EXPECT_TRUE(work.needs_identity.empty());
    EXPECT_TRUE(box.exists("project/a2.txt"));
    // The task's commit, the merge's second parent, carries the identity.
    EXPECT_EQ(box.sh("project", "git log -1 --format='%an <%ae>' HEAD^2"),
              c.given ? "Ada Lovelace <ada@example.com>" : "Pat Project <pat@example.com>");
    const bool for_project = c.given == git::IdentityScope::Project;
    const bool for_all = c.given == git::IdentityScope::User;
    EXPECT_EQ(box.sh("project", "git config --local user.name"), c.project_identity ? "Pat Project"
                                                                 : for_project     ? "Ada Lovelace"
                                                                                   : "");
    EXPECT_EQ(box.read("gitconfig").find("Ada Lovelace") != std::string::npos, for_all);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, ApprovalIdentity,
    ::testing::Values(IdentityCase{"ProjectIdentityCommitsWithoutAsking", true, std::nullopt},
                      IdentityCase{"NoIdentityAsksAndSetsItForTheProject", false, git::IdentityScope::Project},
                      IdentityCase{"NoIdentityAsksAndSetsItForAllProjects", false, git::IdentityScope::User}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, UnreadablePlanSaysSoAndTheTaskWaits) {
    open_repository();
    box.write("manager-answer", "I could not decide.");
    const std::uint32_t id = tasks::ask_manager(work, host, "Something", {}, 0);
    ASSERT_TRUE(pump_until([&] { return work.managers.empty(); }));
    EXPECT_EQ(task(id)->stage, TaskStage::Backlog);
    EXPECT_TRUE(noticed(tasks::task_label(work.store, id) + " was not planned",
                        "Its answer held no plan tessaloo could read. The task waits, not planned: Plan it again."));
}

TEST_F(Lifecycle, WithARemoteApprovalCommitsOnTheBranchThenPullRequestAndRewind) {
    open_repository();
    box.make_origin();
    box.install_fake_gh();
    box.write("bin/gh-pr-create.out", "https://github.com/u/p/pull/4\n");
    box.write("bin/gh-pr-view.out", "OPEN\n");
    const std::uint32_t id = add("Publish it: write pr.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    const std::string branch = task(id)->branch;
    EXPECT_TRUE(noticed("Approved", " is committed on " + branch + ". Create its pull request in the Git panel."));
    EXPECT_FALSE(box.exists("project/pr.txt"));

    tasks::create_pull_request(work, host, id);
    ASSERT_TRUE(pump_until([&] { return !task(id)->pr.empty() || noticed("The pull request was not created", ""); }));
    EXPECT_EQ(task(id)->pr, "https://github.com/u/p/pull/4");
    EXPECT_EQ(box.sh("origin.git", "git rev-parse " + branch), box.sh("project", "git rev-parse " + branch));

    tasks::rewind_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_TRUE(task(id)->pr.empty());
    EXPECT_TRUE(task(id)->rewound);
    EXPECT_TRUE(noticed("Rewound", "'s pull request is closed."));
    EXPECT_NE(box.read("gh-calls").find("pr close " + branch + " --delete-branch"), std::string::npos);
    EXPECT_EQ(box.sh("project", "git rev-parse --abbrev-ref " + branch), branch);
}

TEST_F(Lifecycle, MergedTaskRewindsByRevertAndAFixRunsOnItsBranchAgain) {
    open_repository();
    const std::uint32_t id = add("write merged.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    ASSERT_TRUE(box.exists("project/merged.txt"));
    tasks::rewind_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_FALSE(box.exists("project/merged.txt"));
    EXPECT_FALSE(task(id)->merged);
    EXPECT_TRUE(noticed("Rewound", "'s changes are out of your project (an undo commit on main)."));
    EXPECT_EQ(box.sh("project", "git log -1 --format=%s"), "Revert \"Merge branch '" + task(id)->branch + "'\"");

    // Asking for a fix folds it into the prompt and runs again on the remade branch.
    tasks::ask_change(work, host, id, "and write fix.txt");
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::string worktree = tasks::worktree_path(work.settings_dir, box.project(), task(id)->branch);
    EXPECT_TRUE(std::filesystem::exists(worktree + "/merged.txt"));
    EXPECT_TRUE(std::filesystem::exists(worktree + "/fix.txt"));
    EXPECT_NE(task(id)->prompt.find("Asked after a review: and write fix.txt"), std::string::npos);
}

TEST_F(Lifecycle, TaskThatChangedNothingLeavesNoBranch) {
    open_repository();
    const std::uint32_t id = add("Look around", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_TRUE(noticed("Approved", "Look around changed no file, so its branch went."));
    EXPECT_TRUE(logged("Task Look around: approved"));
    EXPECT_EQ(box.sh("project", "git branch --list 'task/*'"), "");
}

TEST_F(Lifecycle, InPlaceTaskReportsTheFilesItsAgentChanged) {
    host.refresh_git();  // not a repository: tasks start in the folder itself
    box.write("project/keep.txt", "old\n");
    const std::uint32_t id = add("write notes/in.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    EXPECT_TRUE(task(id)->in_place);
    EXPECT_TRUE(task(id)->branch.empty());
    EXPECT_EQ(task(id)->edited, (std::vector<std::string>{"notes/in.txt"}));
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_EQ(task(id)->changes, (std::vector<std::string>{"notes/in.txt"}));
    EXPECT_TRUE(noticed("Approved", " changed 1 file in your project folder, kept as they are."));

    // Two tasks of two agents in a folder without Git run one after the other.
    const std::uint32_t third = add("write c.txt", 1u);
    const std::uint32_t fourth = add("write d.txt", 2u);
    tasks::run_task(work, host, third);
    tasks::run_task(work, host, fourth);
    EXPECT_EQ(task(third)->stage, TaskStage::Working);
    EXPECT_EQ(task(fourth)->stage, TaskStage::Queued);
    ASSERT_TRUE(pump_to_stage(third, TaskStage::Review));
    tasks::approve_task(work, host, third);
    ASSERT_TRUE(pump_to_stage(fourth, TaskStage::Review));
    tasks::approve_task(work, host, fourth);
    ASSERT_TRUE(pump_to_stage(fourth, TaskStage::Done));
    EXPECT_EQ(task(fourth)->changes, (std::vector<std::string>{"d.txt"}));

    // A file its agent did not write counts apart.
    const std::uint32_t second = add("write b.txt", 1u);
    tasks::run_task(work, host, second);
    ASSERT_TRUE(pump_to_stage(second, TaskStage::Review));
    box.write("project/keep.txt", "changed by hand\n");
    tasks::approve_task(work, host, second);
    ASSERT_TRUE(pump_to_stage(second, TaskStage::Done));
    EXPECT_TRUE(noticed("Approved", " changed 2 files in your project folder. 1 file its agents didn't edit"));
}

TEST_F(Lifecycle, StopDuringARunSaysStoppedAndAnIdleStopAddsNothing) {
    open_repository();
    const std::uint32_t id = add("take your time", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_until([&] {
        const tasks::TaskRun* run = tasks::find_run(work, id);
        return run && tasks::last_answer_text(run->session->conversation) == "Working on it";
    }));
    tasks::stop_task(work, host, id);
    EXPECT_EQ(task(id)->stage, TaskStage::Backlog);
    const auto& messages = tasks::find_run(work, id)->session->conversation.messages;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::get<agents::ErrorMessage>(messages.back()).text, "Stopped.");
    EXPECT_EQ(task(id)->summary, "Working on it");
    const std::size_t count = messages.size();
    tasks::stop_task(work, host, id);
    EXPECT_EQ(tasks::find_run(work, id)->session->conversation.messages.size(), count);
    EXPECT_TRUE(logged("stopped: back in the backlog"));
}

TEST_F(Lifecycle, DeletingAnUnfinishedTaskKeepsABranchThatHoldsWork) {
    open_repository();
    const std::uint32_t id = add("write kept.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::string branch = task(id)->branch;
    const std::string worktree = tasks::worktree_path(work.settings_dir, box.project(), branch);
    ASSERT_TRUE(git::run_git(git::GitKind::Change, worktree, {"add", "-A"}));
    ASSERT_TRUE(git::run_git(git::GitKind::Change, worktree, {"commit", "-q", "-m", "agent's commit"}));
    tasks::delete_task(work, host, id);
    EXPECT_FALSE(task(id));
    ASSERT_TRUE(pump_until([&] { return logged("was kept: it holds work not added to the project"); }));
    EXPECT_TRUE(logged("Task write kept.txt: its branch " + branch + " was kept"));
    EXPECT_EQ(box.sh("project", "git rev-parse --abbrev-ref " + branch), branch);
    EXPECT_FALSE(std::filesystem::exists(worktree));
}

TEST_F(Lifecycle, LineOfAClosedRunsGenerationChangesNothing) {
    open_repository();
    const std::uint32_t id = add("take your time", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_until([&] { return tasks::find_run(work, id) != nullptr; }));
    tasks::TaskRun& run = *tasks::find_run(work, id);
    const std::uint64_t old_generation = run.session->generation;
    tasks::stop_task(work, host, id);
    const std::size_t count = run.session->conversation.messages.size();
    agents::AgentEvent line{agents::AgentEvent::Kind::Line,
                            R"({"type":"assistant","message":{"id":"x","content":[{"type":"text","text":"late"}]}})"};
    EXPECT_TRUE(tasks::on_agent_event(work, host, run.session->key, old_generation, line));
    EXPECT_EQ(run.session->conversation.messages.size(), count);
    EXPECT_EQ(task(id)->stage, TaskStage::Backlog);
    EXPECT_FALSE(tasks::on_agent_event(work, host, 12345, 1, line));
}

}  // namespace

namespace {

// An approval that does not merge leaves a done task out of the project,
// saved so, and Add to project brings it in later; once merged, Add to
// project starts nothing.
TEST_F(Lifecycle, AnApprovalThatClashesLeavesTheTaskUnmergedUntilAddToProject) {
    open_repository();
    const std::uint32_t id = add("write clash.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    box.sh("project", "echo mine > clash.txt && git add clash.txt && git commit -qm mine");
    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_TRUE(noticed("Approved", " is approved but not in your project yet. It clashes with changes already in your "
                                    "project (clash.txt). Nothing was changed. Then use Add to project in the Git panel."));
    EXPECT_FALSE(task(id)->merged);
    EXPECT_TRUE(task(id)->merge.empty());
    EXPECT_EQ(box.read("project/clash.txt"), "mine\n");
    const tasks::TaskStore saved = tasks::load_tasks(box.project()).store;
    ASSERT_EQ(saved.tasks.size(), 1u);
    EXPECT_EQ(saved.tasks[0].stage, TaskStage::Done);
    EXPECT_FALSE(saved.tasks[0].merged);

    box.sh("project", "git rm -q clash.txt && git commit -qm gone");
    tasks::add_to_project(work, host, id);
    ASSERT_TRUE(pump_until([&] { return task(id)->merged || noticed("It was not added to your project", ""); }));
    EXPECT_TRUE(task(id)->merged);
    EXPECT_EQ(box.read("project/clash.txt"), "written by the agent\n");
    EXPECT_TRUE(tasks::load_tasks(box.project()).store.tasks[0].merged);
    const std::size_t told = notices.size();
    tasks::add_to_project(work, host, id);
    EXPECT_TRUE(work.in_flight.empty());
    EXPECT_EQ(notices.size(), told);
}

TEST_F(Lifecycle, AnApprovalWhileATaskWorksInTheFolderCommitsOnlyAndAddToProjectWaitsForIt) {
    open_repository();
    const std::uint32_t id = add("write late.txt", 1u);
    tasks::run_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Review));
    const std::uint32_t here = add("write here.txt", 2u);
    task(here)->in_place = true;
    tasks::run_task(work, host, here);
    ASSERT_TRUE(pump_to_stage(here, TaskStage::Review));

    tasks::approve_task(work, host, id);
    ASSERT_TRUE(pump_to_stage(id, TaskStage::Done));
    EXPECT_TRUE(noticed("Approved", " is approved but not in your project yet. A task without a branch is working in "
                                    "the project folder: add this once it is approved."));
    EXPECT_FALSE(task(id)->merged);
    EXPECT_FALSE(box.exists("project/late.txt"));
    tasks::add_to_project(work, host, id);
    EXPECT_TRUE(noticed("Not yet", ""));
    EXPECT_TRUE(work.in_flight.empty());

    tasks::approve_task(work, host, here);
    ASSERT_TRUE(pump_to_stage(here, TaskStage::Done));
    tasks::add_to_project(work, host, id);
    ASSERT_TRUE(pump_until([&] { return task(id)->merged || noticed("It was not added to your project", ""); }));
    EXPECT_TRUE(task(id)->merged);
    EXPECT_TRUE(box.exists("project/late.txt"));
}

}  // namespace
