// The task sheet: the buttons and tooltips each stage shows, the Run button's
// state, Delete with its branch, and frames of editing and deleting.
#include "space/tasks/sheet.h"

#include <gtest/gtest.h>

#include "tests/ui/widget_screen.h"
#include "ui/widgets/sheet.h"

namespace {

using tasks::ButtonLook;
using tasks::Task;
using tasks::TaskStage;

// Agents 1 and 2 exist, so a task with agent 3 points past the team.
agents::Crew crew_of_two() {
    agents::Crew crew;
    crew.manager.name = "Manager";
    crew.members = {{"backend", "Theo", "Backend", "", "", 1}, {"frontend", "Juno", "Frontend", "", "", 2}};
    return crew;
}

// The facts point at the store and crew of the same object. A copy would keep pointing at the
// first one's members, so each test builds its own and leaves it in place.
struct Facts {
    agents::Crew crew = crew_of_two();
    tasks::TaskStore store;
    tasks::SheetFacts facts;
    Facts() {
        store.prefix = "TK";
        facts.store = &store;
        facts.crew = &crew;
        facts.agent_installed = true;
        facts.gh_ready = true;
    }
};

// The id 1 is what the sheet opens and what the actions carry, while num 7 is what people see:
// with the prefix TK it reads TK-07.
Task task_in(TaskStage stage) {
    Task task;
    task.id = 1;
    task.num = 7;
    task.title = "Login";
    task.stage = stage;
    return task;
}

// The parts of a button that the stage table compares. Whether a button asks for confirmation is
// not among them, so a change there does not fail the table.
struct Shown {
    std::string label;
    ButtonLook look;
    std::string tooltip;
    bool enabled;
};

std::vector<Shown> shown(const tasks::StageRow& row) {
    std::vector<Shown> out;
    for (const tasks::SheetButton& b : row.buttons) out.push_back({b.label, b.look, b.tooltip, b.enabled});
    return out;
}

// EXPECT_EQ on two vectors of Shown needs this to compare their elements.
bool operator==(const Shown& a, const Shown& b) {
    return a.label == b.label && a.look == b.look && a.tooltip == b.tooltip && a.enabled == b.enabled;
}
// Lets a failed comparison print readable buttons. The look appears as its number.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.label << "|" << int(s.look) << "|" << s.tooltip << "|" << s.enabled;
}

TEST(TaskSheet, EachStageShowsItsButtons) {
    // The fix is the text typed as the reason for a rewound task. The line is optional because "no
    // line" and "an empty line" are different results: nullopt expects none at all.
    struct Case {
        std::string name;
        Task task;
        bool busy;
        std::string fix;
        std::optional<std::string> line;
        std::vector<Shown> buttons;
    };
    Task unplanned = task_in(TaskStage::Backlog);
    Task with_agent = unplanned;
    with_agent.agent = 2;
    Task past = unplanned;
    past.agent = 3;
    // Two jobs, only the first with an agent, so the plan cannot run yet. The copy below gives the
    // second job agent 2 and differs in nothing else.
    Task planned = unplanned;
    planned.planned = true;
    planned.subtasks.resize(2);
    planned.subtasks[0].agent = 1;
    planned.subtasks[0].title = "a";
    planned.subtasks[1].title = "b";
    Task planned_ready = planned;
    planned_ready.subtasks[1].agent = 2;
    Task queued = task_in(TaskStage::Queued);
    queued.agent = 1;
    Task working = task_in(TaskStage::Working);
    working.agent = 2;
    // Working in the folder itself, not on a branch, is what makes the Stop tooltip say that the
    // changes are left in the folder.
    working.in_place = true;
    Task review = task_in(TaskStage::Review);
    review.branch = "task/login-1";
    Task rewound = review;
    rewound.rewound = true;
    Task done_pr = task_in(TaskStage::Done);
    done_pr.branch = "task/login-1";
    done_pr.changes = {"M\ta.cpp"};
    done_pr.pr = "https://example.com/pr/1";
    Task done_merged = task_in(TaskStage::Done);
    done_merged.branch = "task/login-1";
    done_merged.changes = {"M\ta.cpp"};
    // Differs from the task above by being merged where that one has a pull request. Its Rewind
    // button is still shown, but disabled and with the reason as its tooltip.
    done_merged.merged = true;
    Task done_plain = task_in(TaskStage::Done);

    const std::string plan_tip = "Plan: the Manager reads it and the code, then answers it or plans its jobs for the team";
    const std::string again_tip = "The Manager plans it again from its prompt: these jobs go";
    const std::string approve_tip = "Commit its work on task/login-1 and close its agent";
    const std::string back_tip = "Its branch stays: Run carries on from it";
    // Jobs are numbered from 1 in tooltips: the job at index 1 of task 7 is TK-07.2. "Theo first"
    // comes from the agent of the first job. A fix of two spaces counts as no reason, so Fix stays
    // off until there is real text. Approve is filled in a plain review but outlined once the task
    // is rewound, where Fix takes the filled look. A busy sheet keeps its buttons and disables
    // them.
    const Case cases[] = {
        {"unplanned", unplanned, false, "", std::nullopt, {{"Plan", ButtonLook::Filled, plan_tip, true}}},
        {"agent", with_agent, false, "", std::nullopt,
         {{"Run", ButtonLook::Filled, "Run it now: Juno starts it once free", true}}},
        {"past the team", past, false, "", "No agent",
         {{"Run", ButtonLook::Filled, "Its agent is no longer in the team: pick one in Edit first", false}}},
        {"planned, a job without agent", planned, false, "", std::nullopt,
         {{"Plan again", ButtonLook::Plain, again_tip, true},
          {"Run plan", ButtonLook::Filled, "TK-07.2 has no agent: pick one in the plan first", false}}},
        {"planned", planned_ready, false, "", std::nullopt,
         {{"Plan again", ButtonLook::Plain, again_tip, true},
          {"Run plan", ButtonLook::Filled, "Run the plan: its jobs one after another on one branch, Theo first",
           true}}},
        {"queued", queued, false, "", "Waiting for Theo", {{"Cancel", ButtonLook::Outlined, "Back to the backlog", true}}},
        {"working in the folder", working, false, "", "Juno is working",
         {{"Stop", ButtonLook::Outlined,
           "Stop the agent where it is: the task goes back to the backlog, its changes left in the folder", true}}},
        {"review", review, false, "", std::nullopt,
         {{"Back to backlog", ButtonLook::Plain, back_tip, true}, {"Approve", ButtonLook::Filled, approve_tip, true}}},
        {"review, busy", review, true, "", std::nullopt,
         {{"Back to backlog", ButtonLook::Plain, back_tip, false}, {"Approve", ButtonLook::Filled, approve_tip, false}}},
        {"rewound, no reason", rewound, false, "  ", std::nullopt,
         {{"Back to backlog", ButtonLook::Plain, back_tip, true},
          {"Fix", ButtonLook::Filled, "The agent works on its branch again, told what to fix", false},
          {"Approve", ButtonLook::Outlined, approve_tip, true}}},
        {"rewound", rewound, false, "the button", std::nullopt,
         {{"Back to backlog", ButtonLook::Plain, back_tip, true},
          {"Fix", ButtonLook::Filled, "The agent works on its branch again, told what to fix", true},
          {"Approve", ButtonLook::Outlined, approve_tip, true}}},
        {"done with a pull request", done_pr, false, "", std::nullopt,
         {{"Rewind and close PR", ButtonLook::Plain, "Ask for a fix: its changes stay on its branch", true},
          {"Open PR", ButtonLook::Outlined, "https://example.com/pr/1", true}}},
        {"done, merged before rewind", done_merged, false, "", "In your project. See it in the App Manager card.",
         {{"Rewind", ButtonLook::Plain, "Merged before Rewind existed", false}}},
        {"done", done_plain, false, "", "Done.", {}},
    };
    for (const Case& c : cases) {
        // Fresh facts for each case, so that busy or a stored task cannot carry over into the next
        // one.
        Facts f;
        f.facts.busy = c.busy;
        f.store.tasks = {c.task};
        const tasks::StageRow row = tasks::stage_row(c.task, f.facts, c.fix);
        EXPECT_EQ(row.line, c.line) << c.name;
        EXPECT_EQ(shown(row), c.buttons) << c.name;
    }
}

TEST(TaskSheet, WithoutACodingAgentNothingRuns) {
    Facts f;
    f.facts.agent_installed = false;
    // An unplanned task without an agent would normally offer an enabled Plan button, as in the
    // table above. The missing coding agent overrides that and replaces the tooltip.
    const tasks::RunButtonState run = tasks::run_button_state(task_in(TaskStage::Backlog), f.facts);
    EXPECT_FALSE(run.enabled);
    EXPECT_EQ(run.tooltip, "No coding agent is installed: install one first");
}

TEST(TaskSheet, DeleteNamesTheBranchItTakes) {
    Task task = task_in(TaskStage::Review);
    EXPECT_EQ(tasks::delete_button(task, false).label, "Delete");
    task.branch = "task/login-1";
    const tasks::SheetButton b = tasks::delete_button(task, false);
    EXPECT_EQ(b.label, "Delete with its branch");
    EXPECT_EQ(b.confirm_text, "Delete the task and its branch task/login-1");
    EXPECT_TRUE(b.confirm);
    // The branch is still set, yet a done task is deleted without it, so the label goes back to
    // the short one.
    task.done = true;
    EXPECT_EQ(tasks::delete_button(task, false).label, "Delete");
    EXPECT_FALSE(tasks::delete_button(task, true).enabled);
    EXPECT_FALSE(tasks::edit_button(task_in(TaskStage::Working)).enabled);
}

// A whole sheet drawn in a test screen. The draw function reads the facts, state and actions
// through this, so the screen is the last member, built after all it uses, and the object must not
// be copied or moved.
struct Sheet {
    Facts f;
    tasks::TaskSheetState state;
    tasks::PageActions actions;
    quorl::testing::WidgetScreen screen;
    Sheet()
        : screen([this](quorl::Ctx& ctx) { tasks::open_task_sheet(ctx, state, f.store, f.facts, actions); }) {
        // Tall enough for the whole edit form without scrolling.
        screen.ctx.window_width = 900;
        screen.ctx.window_height = 1200;
        // The facts carry a page height of their own, so it is set along with the window's.
        f.facts.page_height = 1200;
        f.store.tasks = {task_in(TaskStage::Backlog)};
        // The task must be in the store before the first frame: a sheet whose task cannot be found
        // closes itself.
        tasks::open_sheet(state, 1);
        screen.frames(20);  // the sheet slides in
    }
    // Finds a text in the last drawn frame, clicks its middle and draws three more frames so that
    // the result shows. The assertion leaves only this helper: the test is marked as failed but
    // carries on after the call.
    void click_text(std::string_view text) {
        const quorl::Node* node = screen.text_node(text);
        ASSERT_TRUE(node) << text;
        screen.click_centre(quorl::testing::rect(*node));
        screen.frames(3);
    }
};

TEST(TaskSheetFrames, DeleteTakesTwoClicks) {
    Sheet sheet;
    sheet.click_text("Delete");
    // The first click only arms the button, whose text changes to "Click to confirm". No action is
    // queued and the sheet stays open.
    EXPECT_TRUE(sheet.actions.empty());
    EXPECT_TRUE(sheet.state.open);
    const quorl::Node* armed = sheet.screen.text_node("Click to confirm");
    ASSERT_TRUE(armed);
    // Clicks directly, without the helper's extra frames: the action is there and the sheet closed
    // as soon as the click returns.
    sheet.screen.click_centre(quorl::testing::rect(*armed));
    ASSERT_EQ(sheet.actions.size(), 1u);
    EXPECT_EQ(std::get<tasks::page::DeleteTask>(sheet.actions[0]).task, 1u);
    EXPECT_FALSE(sheet.state.open);
}

TEST(TaskSheetFrames, EditSavesATrimmedTitleAndNotABlankOne) {
    Sheet sheet;
    sheet.click_text("Edit");
    ASSERT_TRUE(sheet.state.working);
    // Writes into the working copy in place of typing. The frames that follow let the form redraw,
    // so that Save has its new state before it is clicked.
    sheet.state.working->title = "   ";
    sheet.screen.frames(2);
    sheet.click_text("Save");
    EXPECT_TRUE(sheet.state.working);  // Save is off
    EXPECT_EQ(sheet.f.store.tasks[0].title, "Login");
    sheet.state.working->title = "  Sign in  ";
    sheet.screen.frames(2);
    // Read just before the click, so the increase checked below comes from this save and not from
    // opening the form or from the refused attempt.
    const std::uint64_t before = sheet.f.store.revision;
    sheet.click_text("Save");
    EXPECT_FALSE(sheet.state.working);
    EXPECT_EQ(sheet.f.store.tasks[0].title, "Sign in");
    EXPECT_GT(sheet.f.store.revision, before);
    ASSERT_FALSE(sheet.actions.empty());
    // The page is told about the change through the last action queued. Whether others came before
    // it is left open.
    EXPECT_TRUE(std::holds_alternative<tasks::page::TasksChanged>(sheet.actions.back()));
}

TEST(TaskSheetFrames, SubtasksAreAddedAndRemovedInTheCopyOnly) {
    Sheet sheet;
    sheet.click_text("Edit");
    ASSERT_TRUE(sheet.state.working);
    sheet.click_text("Add subtask");
    sheet.click_text("Add subtask");
    ASSERT_EQ(sheet.state.working->subtasks.size(), 2u);
    // The title keeps its spaces in the working copy and is trimmed on saving: "  first " is
    // stored as "first".
    sheet.state.working->subtasks[0].title = "  first ";
    sheet.state.working->subtasks[1].title = "second";
    EXPECT_TRUE(sheet.f.store.tasks[0].subtasks.empty());  // nothing saved yet
    sheet.click_text("Save");
    ASSERT_EQ(sheet.f.store.tasks[0].subtasks.size(), 2u);
    EXPECT_EQ(sheet.f.store.tasks[0].subtasks[0].title, "first");
}

// An approval that found no git identity: the sheet asks for it, says what
// is missing, and Approve carries the two and the switch.
TEST(TaskSheetFrames, ApproveWithoutAGitIdentityAsksForItFirst) {
    Sheet sheet;
    sheet.f.store.tasks[0].stage = TaskStage::Review;
    sheet.f.store.tasks[0].branch = "task/login-1";
    // Empty strings mean that git knows neither value, so both fields start blank. The facts hold
    // only a pointer that the frames read, so this has to live until the pointer is reset further
    // down.
    const git::Identity known{"", ""};
    sheet.f.facts.identity_asked = &known;
    sheet.screen.frames(3);
    for (const char* text : {"Name", "E-mail", "For all my projects"}) EXPECT_TRUE(sheet.screen.text_node(text)) << text;
    // With both fields blank the click queues nothing and the message names both. Once the name is
    // filled in, the next attempt asks for the e-mail address alone.
    sheet.click_text("Approve");
    EXPECT_TRUE(sheet.actions.empty());
    EXPECT_TRUE(sheet.screen.text_node("Give your name and e-mail address"));
    sheet.state.identity.name = "Ada";
    sheet.screen.frames(2);
    sheet.click_text("Approve");
    EXPECT_TRUE(sheet.actions.empty());
    EXPECT_TRUE(sheet.screen.text_node("Give your e-mail address"));
    sheet.state.identity.email = " ada@example.com ";
    sheet.screen.frames(2);
    // Clicking the text of the switch is enough to turn it on.
    sheet.click_text("For all my projects");
    EXPECT_TRUE(sheet.state.identity.for_all);
    sheet.click_text("Approve");
    ASSERT_EQ(sheet.actions.size(), 1u);
    const auto* approval = std::get_if<tasks::page::ApproveWithIdentity>(&sheet.actions[0]);
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->task, 1u);
    EXPECT_EQ(approval->name, "Ada");
    EXPECT_EQ(approval->email, "ada@example.com");
    EXPECT_TRUE(approval->for_all);

    // Without the question Approve is the plain one.
    sheet.actions.clear();
    // Actions are only collected here and never carried out, so the task is still in Review and
    // Approve can be clicked again. A null pointer removes the question, and the action becomes
    // ApproveTask, without a name or address.
    sheet.f.facts.identity_asked = nullptr;
    sheet.screen.frames(2);
    EXPECT_FALSE(sheet.screen.text_node("For all my projects"));
    sheet.click_text("Approve");
    ASSERT_EQ(sheet.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tasks::page::ApproveTask>(sheet.actions[0]));
}

TEST(TaskSheet, TheIdentityFormStartsFromWhatGitHasForEachTask) {
    tasks::IdentityForm form;
    // For a task the form has not just shown, the fields are filled from what git has. One known
    // value is enough for the missing one to be named at once.
    tasks::prepare_identity_form(form, 1, {"Ada", ""});
    EXPECT_EQ(form.name, "Ada");
    EXPECT_EQ(tasks::identity_form_problem(form), "Give your e-mail address");
    // Another task replaces both fields, so Ada does not linger from task 1.
    tasks::prepare_identity_form(form, 3, {"", ""});
    EXPECT_FALSE(tasks::identity_form_problem(form));  // nothing there, nothing tried: no reproach yet
    // Coming back to task 1 fills the form again, since it had moved on to task 3 in between.
    tasks::prepare_identity_form(form, 1, {"Ada", ""});
    form.email = "typed";
    tasks::prepare_identity_form(form, 1, {"Other", ""});
    EXPECT_EQ(form.email, "typed");  // the same task keeps what was typed
    // A new task id discards the typed address too, and now the name is the missing half.
    tasks::prepare_identity_form(form, 2, {"", "b@example.com"});
    EXPECT_EQ(form.name, "");
    EXPECT_EQ(form.email, "b@example.com");
    EXPECT_EQ(tasks::identity_form_problem(form), "Give your name");
}

TEST(TaskSheetFrames, AVanishedTaskClosesTheSheet) {
    Sheet sheet;
    // The sheet holds only the task's id and looks it up when drawn, so one frame after the store
    // is emptied is enough to close it.
    sheet.f.store.tasks.clear();
    sheet.screen.frame();
    EXPECT_FALSE(sheet.state.open);
}

}  // namespace

namespace {

TEST(TaskSheet, DatesGoIntoThePickerAndBack) {
    Task task;
    task.start = {2025, 3, 5};
    task.end = {2025, 4, 1};
    const quorl::DateRange range = tasks::task_date_range(task);
    EXPECT_EQ(range.start_year, 2025);
    // April is 4 on both sides: months count from 1 in the task and in the picker, so nothing is
    // shifted on the way.
    EXPECT_EQ(range.end_month, 4);
    Task back;
    tasks::set_task_dates(back, range);
    EXPECT_EQ(back.start, task.start);
    EXPECT_EQ(back.end, task.end);
    // A range with only its first day picked. The end set just before must be cleared, not kept,
    // or the task would retain the 1 April end from the earlier range.
    quorl::DateRange single;
    single.start_year = 2025;
    single.start_month = 6;
    single.start_day = 2;
    tasks::set_task_dates(back, single);
    EXPECT_EQ(back.start, (tasks::TaskDate{2025, 6, 2}));
    EXPECT_FALSE(back.end.present());
    tasks::set_task_dates(back, quorl::DateRange{});
    EXPECT_FALSE(back.start.present());
    // Year 0 is how the picker's range says there is no date.
    EXPECT_EQ(tasks::task_date_range(Task{}).start_year, 0);
}

TEST(TaskSheetFrames, EditFormHasDatesAndSwitchesAndClearEmptiesBothDates) {
    Sheet sheet;
    sheet.f.store.tasks[0].start = {2025, 3, 5};
    sheet.f.store.tasks[0].end = {2025, 3, 9};
    sheet.click_text("Edit");
    ASSERT_TRUE(sheet.state.working);
    for (const char* text : {"Start and end", "AI fills in the context", "Own branch", "Agent"})
        EXPECT_TRUE(sheet.screen.text_node(text)) << text;
    // Empties both dates in the working copy only. With nothing left to clear, the button itself
    // disappears.
    sheet.click_text("Clear");
    EXPECT_FALSE(sheet.state.working->start.present());
    EXPECT_FALSE(sheet.state.working->end.present());
    EXPECT_FALSE(sheet.screen.text_node("Clear"));
    EXPECT_TRUE(sheet.f.store.tasks[0].start.present());  // until Save

    // A planned task: the switch, no agent select, and the note.
    sheet.click_text("Cancel");
    // The store is changed after Cancel because Edit takes its copy when clicked: a form already
    // open would still show the unplanned task.
    sheet.f.store.tasks[0].planned = true;
    sheet.f.store.tasks[0].subtasks.resize(1);
    sheet.screen.frames(2);
    sheet.click_text("Edit");
    ASSERT_TRUE(sheet.state.working);
    EXPECT_TRUE(sheet.screen.text_node("AI fills in the context"));
    // In a plan each job has its own agent, so the form offers no single one for the task and
    // points to the jobs instead.
    EXPECT_FALSE(sheet.screen.text_node("Agent"));
    EXPECT_TRUE(sheet.screen.text_node("Its jobs are changed in its plan: Cancel, then click a job."));
}

}  // namespace
