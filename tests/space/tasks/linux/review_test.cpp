#include "space/tasks/review.h"

#include <gtest/gtest.h>

#include "space/git/branches.h"
#include "space/tasks/details.h"
#include "space/tasks/inplace.h"
#include "space/tasks/lifecycle.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using tasks::ChangedFileRow;
using tasks::Task;
using tasks::TaskStage;
using Lines = std::vector<std::string>;

Task review_task(std::uint32_t id) {
    Task task;
    task.id = id;
    task.num = id;
    task.title = "Add a farewell";
    task.stage = TaskStage::Review;
    return task;
}

class ReviewReads : public ::testing::Test {
protected:
    void SetUp() override {
        work.project = box.project();
        work.settings_dir = box.path("settings");
        host.start_thread = [](std::function<void()> body) { body(); };
        host.post = [this](tasks::WorkReport report) { posted.push_back(std::move(report)); };
    }
    Lines read(const Task& task) {
        auto lines = tasks::read_review_changes(tasks::review_source(work, task));
        EXPECT_TRUE(lines) << lines.error();
        return lines.value_or(Lines{});
    }

    GitSandbox box;
    tasks::Work work;
    tasks::WorkHost host;
    std::vector<tasks::WorkReport> posted;
};

TEST_F(ReviewReads, AFolderTaskShowsCommitsOnItsBranchThatAreNotItsEditsWithTheWarning) {
    box.make_project();
    ASSERT_TRUE(tasks::take_in_place_snapshot(box.project(), 4));
    Task task = review_task(4);
    task.in_place = true;
    // The agent edits a.txt; meanwhile someone commits b.txt on the branch
    // the folder has checked out.
    box.write("project/a.txt", "the agent's\n");
    task.edited = {"a.txt"};
    box.sh("project", "echo theirs > b.txt && git add b.txt && git commit -qm 'not the agent'");
    const Lines lines = read(task);
    EXPECT_EQ(lines, (Lines{"M\ta.txt", "A\tb.txt"}));

    tasks::ReviewChanges review;
    review.lines = lines;
    const auto section = tasks::changed_files_section(task, &review);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->heading, "2 files changed");
    EXPECT_EQ(section->warning, "1 file changed that its agents didn't edit themselves: a command they ran (an "
                                "install, a formatter) or you, working in the folder meanwhile. Check them before "
                                "you commit.");
    EXPECT_EQ(section->rows, (std::vector<ChangedFileRow>{{"M", "a.txt", false}, {"A", "b.txt", true}}));
}

TEST_F(ReviewReads, ATaskOnItsOwnBranchListsItsWorktreeAndNeverWarns) {
    box.make_project();
    Task task = review_task(2);
    task.branch = "task/add-a-farewell-2";
    task.base = "main";
    const std::string worktree = tasks::worktree_path(work.settings_dir, box.project(), task.branch);
    ASSERT_TRUE(git::add_task_worktree(box.project(), worktree, task.branch, "main"));
    // A commit on the branch that no edit tool of its agents made, and the
    // agent's own file still uncommitted.
    box.sh("settings", "cd \"" + worktree + "\" && echo x > setup.cfg && git add . && git commit -qm by-hand && "
                       "echo bye > farewell.txt");
    const Lines lines = read(task);
    EXPECT_EQ(lines, (Lines{"A\tfarewell.txt", "A\tsetup.cfg"}));
    tasks::ReviewChanges review;
    review.lines = lines;
    const auto section = tasks::changed_files_section(task, &review);
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->warning);
    EXPECT_EQ(section->rows, (std::vector<ChangedFileRow>{{"A", "farewell.txt", false}, {"A", "setup.cfg", false}}));
}

TEST_F(ReviewReads, AFolderWithoutGitListsTheChangedPaths) {
    box.write("project/notes.txt", "one\n");
    ASSERT_TRUE(tasks::take_in_place_snapshot(box.project(), 3));
    box.write("project/notes.txt", "two\n");
    box.write("project/new.txt", "new\n");
    Task task = review_task(3);
    task.in_place = true;
    EXPECT_EQ(read(task), (Lines{"new.txt", "notes.txt"}));
}

TEST_F(ReviewReads, OnlyTheNewestReadOfATaskStillInReviewCounts) {
    box.make_project();
    ASSERT_TRUE(tasks::take_in_place_snapshot(box.project(), 1));
    Task task = review_task(1);
    task.in_place = true;
    work.store.tasks = {task, review_task(9)};
    work.store.tasks[1].stage = TaskStage::Backlog;

    tasks::refresh_review_changes(work, host, 9, true);  // not in review: nothing is read
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(tasks::review_changes_of(work, 9));

    box.write("project/a.txt", "first\n");
    tasks::refresh_review_changes(work, host, 1, true);
    box.write("project/z.txt", "second\n");
    tasks::refresh_review_changes(work, host, 1, false);
    ASSERT_EQ(posted.size(), 2u);
    const std::uint64_t revision = work.reviews_revision;
    tasks::apply_work_report(work, host, posted[0]);  // an older read
    ASSERT_TRUE(tasks::review_changes_of(work, 1));
    EXPECT_TRUE(tasks::review_changes_of(work, 1)->reading);
    EXPECT_FALSE(tasks::review_changes_of(work, 1)->lines);
    EXPECT_EQ(work.reviews_revision, revision);
    tasks::apply_work_report(work, host, posted[1]);
    EXPECT_FALSE(tasks::review_changes_of(work, 1)->reading);
    EXPECT_EQ(tasks::review_changes_of(work, 1)->lines, (Lines{"M\ta.txt", "A\tz.txt"}));
    EXPECT_GT(work.reviews_revision, revision);

    // A read that comes back once the review is over shows nowhere.
    tasks::refresh_review_changes(work, host, 1, false);
    work.store.tasks[0].stage = TaskStage::Working;
    tasks::apply_work_report(work, host, posted.back());
    work.store.tasks[0].stage = TaskStage::Review;
    EXPECT_FALSE(tasks::review_changes_of(work, 1)->lines);
    // One for another project than the open one changes nothing.
    tasks::refresh_review_changes(work, host, 1, false);
    tasks::WorkReport elsewhere = posted.back();
    elsewhere.project = box.path("other");
    tasks::apply_work_report(work, host, elsewhere);
    EXPECT_TRUE(tasks::review_changes_of(work, 1)->reading);
}

TEST_F(ReviewReads, AFailedReadSaysWhyInPlaceOfTheList) {
    box.make_project();
    Task task = review_task(5);
    task.branch = "task/gone-5";
    task.base = "main";
    work.store.tasks = {task};
    tasks::refresh_review_changes(work, host, 5, true);
    ASSERT_EQ(posted.size(), 1u);
    tasks::apply_work_report(work, host, posted[0]);
    const tasks::ReviewChanges* review = tasks::review_changes_of(work, 5);
    ASSERT_TRUE(review);
    const auto section = tasks::changed_files_section(work.store.tasks[0], review);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->note, "The files it changed could not be read: The branch task/gone-5 is not there any more.");
    EXPECT_TRUE(section->rows.empty());
}

}  // namespace
