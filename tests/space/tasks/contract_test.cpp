// The contract page: criteria to text and back, what counts as an unsaved
// edit, what Save and Remove write, the page's sizes, and frames of it.
#include "space/tasks/contract.h"

#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"

namespace {

using tasks::Job;
using tasks::JobEditCopy;

// A criterion of nothing but spaces is dropped just like an empty one, so joining never leaves a
// blank line. normalised_done_when also strips list markers such as "-", "*", "1." and "2)", so
// the same criteria typed as different kinds of list give the same text.
TEST(Contract, CriteriaJoinTrimmedWithoutEmptyOnes) {
    const std::vector<std::string> criteria = {"  the tests pass ", "   ", "", "it builds"};
    EXPECT_EQ(tasks::join_criteria(criteria), "the tests pass\nit builds");
    EXPECT_EQ(tasks::normalised_done_when("- a\n* b\n"), "a\nb");
    EXPECT_EQ(tasks::normalised_done_when("1. a\n2) b"), "a\nb");
}

// Edits are judged by the criteria, not by the raw text, so splitting one line into two sentences
// is no change by itself. has_unsaved_edits is given the copy alone, so the copy has to carry the
// state it started from as well as the edited one.
TEST(Contract, AnotherLayoutOfTheSameCriteriaIsNoEdit) {
    Job job;
    job.title = "Tests";
    job.done_when = "The tests pass. It builds on Windows.";  // one line, two sentences
    JobEditCopy copy = tasks::make_edit_copy(job);
    EXPECT_EQ(copy.criteria, (std::vector<std::string>{"The tests pass.", "It builds on Windows."}));
    EXPECT_FALSE(tasks::has_unsaved_edits(copy));
    copy.criteria.emplace_back();  // a new, still empty criterion
    EXPECT_FALSE(tasks::has_unsaved_edits(copy));
    copy.criteria.back() = "   ";
    EXPECT_FALSE(tasks::has_unsaved_edits(copy));
    copy.criteria.back() = "No warnings.";
    EXPECT_TRUE(tasks::has_unsaved_edits(copy));
    // A fresh copy discards the criteria edits above, which leaves the agent as the only
    // difference.
    copy = tasks::make_edit_copy(job);
    copy.edited.agent = 2;
    EXPECT_TRUE(tasks::has_unsaved_edits(copy));
}

TEST(Contract, SaveWritesTheEditedFieldsAndKeepsTheRest) {
    tasks::Task task;
    task.planned = true;
    task.subtasks.resize(2);
    // This reference is read again after save_job, so the save has to write into the existing
    // element of subtasks rather than rebuild the vector.
    Job& job = task.subtasks[1];
    job.title = "Old";
    job.read = {"a.cpp"};
    job.touch = {"b.cpp"};
    job.after = {1};
    job.report = "done it";
    job.done = true;
    JobEditCopy copy = tasks::make_edit_copy(job);
    // A blank title falls back to the first line of the trimmed prompt. Trimming touches only the
    // ends of the prompt, so its inner blank line survives.
    copy.edited.title = "   ";
    copy.edited.prompt = "  Add the export button to the report page\n\nthen test it ";
    copy.criteria = {"it exports", " "};
    tasks::save_job(task, 1, copy);
    EXPECT_EQ(job.title, "Add the export button to the report page");
    EXPECT_EQ(job.prompt, "Add the export button to the report page\n\nthen test it");
    EXPECT_EQ(job.done_when, "it exports");
    EXPECT_EQ(job.read, (std::vector<std::string>{"a.cpp"}));
    EXPECT_EQ(job.touch, (std::vector<std::string>{"b.cpp"}));
    EXPECT_EQ(job.after, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(job.report, "done it");
    EXPECT_TRUE(job.done);
}

TEST(Contract, EditCopyFollowsTheJobOnlyWhileItHasNoEdits) {
    tasks::Task task;
    task.id = 4;
    task.subtasks.resize(1);
    task.subtasks[0].title = "a";
    tasks::ContractEditor editor;
    tasks::sync_edit_copy(editor, task, 0);
    ASSERT_TRUE(editor.copy);
    task.subtasks[0].title = "b";  // rewritten elsewhere
    tasks::sync_edit_copy(editor, task, 0);
    EXPECT_EQ(editor.copy->edited.title, "b");
    // From here the copy has an edit and is kept as a whole, not merged field by field: the job's
    // title becomes "c", yet the copy still says "b".
    editor.copy->edited.prompt = "mine";
    task.subtasks[0].title = "c";
    tasks::sync_edit_copy(editor, task, 0);
    EXPECT_EQ(editor.copy->edited.prompt, "mine");
    EXPECT_EQ(editor.copy->edited.title, "b");
}

TEST(Contract, SizesFromThePage) {
    // 852 is 900 less 48. With the same margin the wide layout starts at a width of 860, which is
    // why 908 is wide and 907 is not. The width stops growing at 1440, and the prompt's height
    // does not shrink in proportion to the page: 700 gives 326.4, but 300 still gives 280.
    const tasks::ContractSizes narrow = tasks::contract_sizes(900, 700);
    EXPECT_FLOAT_EQ(narrow.width, 852);
    EXPECT_FALSE(narrow.wide);
    EXPECT_FLOAT_EQ(narrow.side, 340);
    EXPECT_FLOAT_EQ(narrow.prompt_height, 326.4f);
    EXPECT_TRUE(tasks::contract_sizes(908, 700).wide);
    EXPECT_FALSE(tasks::contract_sizes(907, 700).wide);
    EXPECT_FLOAT_EQ(tasks::contract_sizes(3000, 300).width, 1440);
    EXPECT_FLOAT_EQ(tasks::contract_sizes(3000, 300).side, 460);
    EXPECT_FLOAT_EQ(tasks::contract_sizes(3000, 300).prompt_height, 280);
}

// Runs the contract page on a store with one planned task and one job. The frame callback captures
// this, so a Page must stay where it was built; screen is declared last so that everything the
// callback uses is constructed before it and destroyed after it.
struct Page {
    agents::Crew crew;
    tasks::TaskStore store;
    tasks::PageState state;
    tasks::ContractEditor editor;
    tasks::PageActions actions;
    quorl::testing::WidgetScreen screen;
    Page()
        : screen([this](quorl::Ctx& ctx) {
              tasks::contract_page_host(ctx, state, editor, store, crew, 900, 700, actions);
          }) {
        screen.ctx.window_width = 900;
        screen.ctx.window_height = 700;
        store.prefix = "CP";
        const std::uint32_t id = tasks::add_task(store, tasks::TaskKind::Feature, "t", false, {}, std::nullopt, 1);
        tasks::Task& task = *store.find(id);
        task.planned = true;
        task.subtasks.resize(1);
        task.subtasks[0].title = "Only job";
        task.subtasks[0].done_when = "It builds. The tests pass.";
        // Setting the reference is what opens the page. It holds the task's id and the job's index
        // from zero, while the heading counts jobs from one: "CP-01.1".
        state.contract = tasks::ContractRef{id, 0};
        // Drawing fills editor.copy, which tests dereference right after construction.
        screen.frames(2);
    }
    void click_text(std::string_view text) {
        // The node is looked up and its rectangle taken before new frames are drawn. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        const quorl::Node* node = screen.text_node(text);
        ASSERT_TRUE(node) << text;
        screen.click_centre(quorl::testing::rect(*node));
        screen.frames(2);
    }
};

TEST(ContractFrames, OpensWithoutEditsAndEscapeClosesIt) {
    Page page;
    ASSERT_TRUE(page.screen.text_node("CP-01.1 \xC2\xB7 Contract"));
    EXPECT_FALSE(page.screen.text_node("Not saved yet"));
    page.editor.copy->criteria[0] = "It builds on Windows.";
    page.screen.frame();
    EXPECT_TRUE(page.screen.text_node("Not saved yet"));
    quorl::key_press(page.screen.ctx, quorl::kKeyEscape, 0);
    page.screen.frame();
    EXPECT_TRUE(page.state.contract);  // unsaved edits keep it open
    page.click_text("Save");
    EXPECT_FALSE(page.state.contract);
    // The job began as one line with two sentences; saving writes one criterion per line,
    // including the one that was not edited.
    EXPECT_EQ(page.store.tasks[0].subtasks[0].done_when, "It builds on Windows.\nThe tests pass.");
    ASSERT_FALSE(page.actions.empty());
    EXPECT_TRUE(std::holds_alternative<tasks::page::TasksChanged>(page.actions.back()));
}

TEST(ContractFrames, RemovingTheOnlyJobLeavesTheTaskUnplanned) {
    Page page;
    // The first click only asks for confirmation, so the page must still be open before "Remove
    // it" is clicked.
    page.click_text("Remove job");
    EXPECT_TRUE(page.state.contract);
    page.click_text("Remove it");
    EXPECT_FALSE(page.state.contract);
    EXPECT_TRUE(page.store.tasks[0].subtasks.empty());
    EXPECT_FALSE(page.store.tasks[0].planned);
}

// The form's fields draw with borders and dividers swapped; the page after
// them, and every later frame, has the theme's own colours again.
TEST(ContractFrames, FieldColoursAreTheThemesAgainAfterTheForm) {
    Page page;
    const auto palette = page.screen.ctx.theme.palette;
    // If the two colours were equal, a swap left in place would go unnoticed by the comparisons
    // below.
    ASSERT_NE(palette[8], palette[9]);
    page.screen.frame();
    EXPECT_EQ(page.screen.ctx.theme.palette, palette);
    page.store.tasks[0].stage = tasks::TaskStage::Done;  // the read-only form
    page.screen.frames(2);
    EXPECT_EQ(page.screen.ctx.theme.palette, palette);
    EXPECT_TRUE(page.screen.text_node("Done when"));
    EXPECT_TRUE(page.screen.text_node("No agent"));
}

TEST(ContractFrames, AGoneJobClosesThePage) {
    Page page;
    // The page still refers to index 0, which no longer exists, so the index has to be checked
    // before the job is read.
    page.store.tasks[0].subtasks.clear();
    page.screen.frame();
    EXPECT_FALSE(page.state.contract);
}

}  // namespace
