// The task sheet's details: the history table, the own-branch switch's
// locks and hints, the changed-files section (what Approve brings in, the
// files a folder task changed that are not its own edits), and frames of
// the badge row, the change request, the whole prompt, the review list and
// the running agent log that the body follows.
#include "space/tasks/details.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "space/tasks/rows.h"
#include "space/tasks/sheet.h"
#include "tests/ui/widget_screen.h"

namespace {

using tasks::HistoryEntry;
using tasks::Task;
using tasks::TaskStage;

// A fixed clock, passed in wherever a time is needed, so that texts such as "2 h ago" do not
// depend on when the tests run.
constexpr std::uint64_t kNow = 1'700'000'000;

// The id and the num differ on purpose for lookups: the sheet and its change texts are reached by
// id 1, while the label shows num 7 as "TK-07". Everything not set here keeps its default, which
// several tests rely on.
Task task_in(TaskStage stage) {
    Task task;
    task.id = 1;
    task.num = 7;
    task.title = "Login";
    task.stage = stage;
    return task;
}

TEST(TaskDetails, HistoryEntriesFollowTheTask) {
    Task done = task_in(TaskStage::Done);
    done.done = true;
    // 7200 seconds before kNow, which entries[1] shows as "2 h ago".
    done.finished = kNow - 7200;
    done.created = kNow - 3 * 86400;
    done.branch = "task/tk-07";
    done.changes = {"M\tsrc/a.cpp"};
    done.pr = "https://example.invalid/pr/3";
    done.planned = true;
    const std::vector<std::string> titles = [&] {
        std::vector<std::string> out;
        for (const HistoryEntry& e : tasks::task_history_entries(kNow, done)) out.push_back(e.title);
        return out;
    }();
    // Newest first: the pull request stands above the approval, and creation comes last. The
    // indexes used below depend on this order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Pull request opened", "Approved", "Worked on its own branch", "Created"}));
    const auto entries = tasks::task_history_entries(kNow, done);
    EXPECT_EQ(entries[0].tone, 1);
    EXPECT_EQ(entries[1].detail, std::optional<std::string>("Committed on task/tk-07"));
    EXPECT_EQ(entries[1].time, std::optional<std::string>("2 h ago"));
    EXPECT_EQ(entries[1].tone, 2);
    EXPECT_EQ(entries[3].detail, std::optional<std::string>("Planned by the Manager"));

    // This task has no creation time and no pull request, so only the approval and the work entry
    // remain.
    Task folder = task_in(TaskStage::Done);
    folder.done = true;
    folder.in_place = true;
    folder.finished = kNow;
    folder.changes = {"M\tREADME.md"};
    const auto kept = tasks::task_history_entries(kNow, folder);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].detail, std::optional<std::string>("Kept in the project folder, uncommitted"));
    // The expected icon is taken from the entry itself, so this comparison covers the title, time,
    // detail and tone but not the icon.
    EXPECT_EQ(kept[1], (HistoryEntry{"Worked in the project folder", std::nullopt, "No branch of its own",
                                     kept[1].icon, 0}));
    // Without recorded changes there is nothing that was kept in the folder, so the approval loses
    // its detail line.
    folder.changes.clear();
    EXPECT_EQ(tasks::task_history_entries(kNow, folder)[0].detail, std::nullopt);

    // No entry is made up for a task that has no dates, work or result yet.
    EXPECT_TRUE(tasks::task_history_entries(kNow, task_in(TaskStage::Backlog)).empty());
}

TEST(TaskDetails, OwnBranchLocksOnceWorkWasDone) {
    Task task = task_in(TaskStage::Backlog);
    EXPECT_FALSE(tasks::own_branch_locked(task));
    EXPECT_EQ(tasks::own_branch_hint(task, true, false),
              "Works on a branch of its own, in a worktree beside the project. Approve commits it there");
    task.in_place = true;
    EXPECT_EQ(tasks::own_branch_hint(task, true, false),
              "Works in the project folder, on the branch checked out, one such task at a time. Approve leaves its "
              "changes uncommitted");
    // The last argument drops the "one such task at a time" part of the hint. It makes no
    // difference in a folder without git, where the next check passes true as well and still reads
    // "one at a time".
    EXPECT_EQ(tasks::own_branch_hint(task, true, true),
              "Works in the project folder, on the branch checked out. Approve leaves its changes uncommitted");
    EXPECT_EQ(tasks::own_branch_hint(task, false, true),
              "This folder has no git: its tasks run in it, one at a time, and their changes stay as they are");
    struct Case {
        const char* what;
        void (*change)(Task&);
    };
    // Each case sets one sign of work on an otherwise untouched Backlog task, so each must lock
    // the switch by itself. The lambdas capture nothing, which lets them convert to the plain
    // function pointer in Case.
    const Case locks[] = {
        {"queued", [](Task& t) { t.stage = TaskStage::Queued; }},
        {"summary", [](Task& t) { t.summary = "did it"; }},
        {"a report", [](Task& t) { t.subtasks.resize(1), t.subtasks[0].report = "r"; }},
        {"a done job", [](Task& t) { t.subtasks.resize(1), t.subtasks[0].done = true; }},
    };
    for (const Case& c : locks) {
        Task locked = task_in(TaskStage::Backlog);
        c.change(locked);
        EXPECT_TRUE(tasks::own_branch_locked(locked)) << c.what;
    }
}

TEST(TaskDetails, FilesNotItsOwnEditsAndTheTextsAroundThem) {
    Task task = task_in(TaskStage::Done);
    task.in_place = true;
    task.changes = {"M\tsrc/a.cpp", "A\tpackage-lock.json"};
    // Nothing is recorded as edited yet, so both changed files count as foreign. The status letter
    // and the tab are cut off, because edited holds bare paths.
    EXPECT_EQ(tasks::foreign_files(task), (std::vector<std::string>{"src/a.cpp", "package-lock.json"}));
    task.edited = {"src/a.cpp"};
    EXPECT_EQ(tasks::foreign_files(task), (std::vector<std::string>{"package-lock.json"}));
    // On a branch of its own a task has no foreign files, even though package-lock.json is still
    // missing from edited.
    task.in_place = false;
    task.branch = "task/tk-07";
    EXPECT_TRUE(tasks::foreign_files(task).empty());
    EXPECT_EQ(tasks::changed_files_heading(1), "1 file changed");
    EXPECT_EQ(tasks::changed_files_heading(3), "3 files changed");

    // The whole prompt, even where the title was made of its start.
    task.prompt = "Login  \n and the reset page";
    EXPECT_EQ(tasks::shown_prompt(task), "Login  \n and the reset page");
    // Trimmed, this prompt equals the title "Login", so showing it would only repeat the title. A
    // prompt that merely begins with the title, as above, is shown whole with its inner spacing.
    task.prompt = " Login ";
    EXPECT_EQ(tasks::shown_prompt(task), "");
    // Ignoring the outer spaces, this matches both the title and the prompt, so there is no
    // different wording to show.
    task.prompted = " Login ";
    EXPECT_FALSE(tasks::shows_prompted(task));
    task.prompted = "log me in";
    EXPECT_TRUE(tasks::shows_prompted(task));

    task.subtasks.resize(3);
    task.subtasks[0].done = true;
    task.stage = TaskStage::Working;
    // 2 is a done job, 1 the job being worked on and 0 a waiting one. Only the first job that is
    // not done becomes 1, and only while the task is Working; in Backlog the same jobs give 2, 0,
    // 0.
    EXPECT_EQ(tasks::subtask_states(task), (std::vector<std::uint8_t>{2, 1, 0}));
    task.stage = TaskStage::Backlog;
    EXPECT_EQ(tasks::subtask_states(task), (std::vector<std::uint8_t>{2, 0, 0}));
}

TEST(TaskDetails, TheChangedFilesSectionShowsWhatApproveBringsInOnceTheTaskWaitsForReview) {
    using tasks::ChangedFileRow;
    tasks::ReviewChanges read;
    read.lines = std::vector<std::string>{"A\tfarewell.txt", "M\tgreeter.py"};

    Task review = task_in(TaskStage::Review);
    review.branch = "task/tk-07";
    // A null pointer means nothing has been read yet. The section still appears, with a note in
    // place of its rows.
    EXPECT_EQ(tasks::changed_files_section(review, nullptr)->note, "Reading the files it changed\xE2\x80\xA6");
    auto listed = tasks::changed_files_section(review, &read);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->note);
    EXPECT_EQ(listed->heading, "2 files changed");
    EXPECT_FALSE(listed->warning);
    // The last field of a row marks a file that the agents did not edit themselves. It stays false
    // here because the task has its own branch.
    EXPECT_EQ(listed->rows, (std::vector<ChangedFileRow>{{"A", "farewell.txt", false}, {"M", "greeter.py", false}}));
    // The list read last stays while it is read again; a failed read says so.
    read.reading = true;
    EXPECT_EQ(tasks::changed_files_section(review, &read)->rows.size(), 2u);
    // The old lines are still present and reading is still true, yet the error decides the note.
    read.error = "git could not run";
    EXPECT_EQ(tasks::changed_files_section(review, &read)->note,
              "The files it changed could not be read: git could not run");
    read.error.reset();
    // An empty list is a finished read that found no files, unlike lines without a value, so it
    // gets a heading with a count of 0.
    read.lines = std::vector<std::string>{};
    EXPECT_EQ(tasks::changed_files_section(review, &read)->heading, "0 files changed");

    // A folder task's files that its agents did not write are marked.
    Task folder = task_in(TaskStage::Review);
    folder.in_place = true;
    folder.edited = {"greeter.py"};
    read.lines = std::vector<std::string>{"A\tfarewell.txt", "M\tgreeter.py"};
    listed = tasks::changed_files_section(folder, &read);
    // The warning counts only the foreign files, one of the two listed: farewell.txt is missing
    // from edited and greeter.py is not.
    EXPECT_TRUE(listed->warning->starts_with("1 file changed that its agents didn't edit themselves:"));
    EXPECT_EQ(listed->rows, (std::vector<ChangedFileRow>{{"A", "farewell.txt", true}, {"M", "greeter.py", false}}));

    // Done: what Approve recorded, whatever was read before.
    Task done = task_in(TaskStage::Done);
    done.done = true;
    done.branch = "task/tk-07";
    // read still holds two files, but a Done task is described by its recorded changes alone, so
    // without any there is no section at all.
    EXPECT_FALSE(tasks::changed_files_section(done, &read));
    done.changes = {"A\tfarewell.txt"};
    EXPECT_EQ(tasks::changed_files_section(done, &read)->heading, "1 file changed");
    // Before review there is no section either, even when a list has been read.
    for (TaskStage stage : {TaskStage::Backlog, TaskStage::Queued, TaskStage::Working})
        EXPECT_FALSE(tasks::changed_files_section(task_in(stage), &read));
}

// Draws the task sheet for a single task. facts points at the sibling members store and crew, and
// the frame callback captures this, so a Sheet must not be moved or copied. The task is moved into
// the store: after construction, tests have to change store.tasks[0], since their own variable no
// longer reaches the sheet.
struct Sheet {
    agents::Crew crew;
    tasks::TaskStore store;
    tasks::SheetFacts facts;
    tasks::TaskSheetState state;
    tasks::PageActions actions;
    quorl::testing::WidgetScreen screen;
    explicit Sheet(Task task)
        : screen([this](quorl::Ctx& ctx) { tasks::open_task_sheet(ctx, state, store, facts, actions); }) {
        crew.manager.name = "Manager";
        // The 1 at the end is the number a task or job names in its agent field; with agent = 1
        // the sheet says "Theo is working".
        crew.members = {{"backend", "Theo", "Backend", "", "", 1}};
        store.prefix = "TK";
        store.tasks = {std::move(task)};
        facts.store = &store;
        facts.crew = &crew;
        facts.agent_installed = true;
        facts.now = kNow;
        facts.today = tasks::local_day(kNow, 0);
        screen.ctx.window_width = 900;
        screen.ctx.window_height = 700;
        // Opens by the id that task_in gives its tasks. The frames that follow draw the sheet
        // before a test looks for text.
        tasks::open_sheet(state, 1);
        screen.frames(20);
    }
    bool shows(std::string_view text) { return screen.text_node(text) != nullptr; }
};

TEST(TaskDetailsFrames, BadgeRowShowsLabelKindStageAndMarks) {
    Task task = task_in(TaskStage::Backlog);
    task.auto_run = true;
    task.end = {2000, 1, 1};
    task.files = {"https://example.invalid/brief", "/tmp/shot.JPG"};
    Sheet sheet(task);
    // A link is shown without its scheme and a file by its name without the folder. The last text
    // appears because the prompt is empty.
    for (const char* text : {"Manager", "TK-07", "Feature", "Backlog", "Not planned", "Auto", "Own branch",
                             "example.invalid/brief", "shot.JPG", "No prompt: the agent works from the title and the attachments."})
        EXPECT_TRUE(sheet.shows(text)) << text;

    sheet.store.tasks[0].stage = TaskStage::Planning;
    sheet.screen.frames(2);
    // A task being read closes its sheet; the badge row is the same for any
    // other stage but names the stage.
    sheet.store.tasks[0].stage = TaskStage::Review;
    // Planning closed the sheet in the frames above, so it has to be opened again before the
    // Review stage can be seen.
    tasks::open_sheet(sheet.state, 1);
    sheet.screen.frames(20);
    EXPECT_TRUE(sheet.shows("Needs review"));
    EXPECT_FALSE(sheet.shows("Not planned"));
}

TEST(TaskDetailsFrames, ChangeRequestSendsItsTrimmedTextOnEnterOnly) {
    Task task = task_in(TaskStage::Review);
    task.branch = "task/tk-07";
    task.base = "main";
    Sheet sheet(task);
    EXPECT_TRUE(sheet.shows("task/tk-07  from main"));
    EXPECT_FALSE(sheet.shows("Own branch"));
    // Into the one-line field, just above the row of buttons.
    const quorl::Node* buttons = sheet.screen.text_node("Delete with its branch");
    ASSERT_TRUE(buttons);
    // The field is found by its offset from the button's text, so a change to the layout of this
    // row can make the click miss it. Without the focus from this click, Enter would not reach the
    // field.
    sheet.screen.click(buttons->x + 120, buttons->y - 36);
    sheet.screen.frames(2);
    // Keyed by the task's id, not its num. Text of spaces only must send nothing.
    sheet.state.change_texts[1] = "   ";
    sheet.screen.frames(2);
    quorl::key_press(sheet.screen.ctx, quorl::kKeyEnter, 0);
    sheet.screen.frame();
    quorl::key_release(sheet.screen.ctx, quorl::kKeyEnter, 0);
    sheet.screen.frame();
    // All actions are searched, since a sheet in review also raises others, such as ReadChanges.
    for (const tasks::PageRaised& a : sheet.actions) EXPECT_FALSE(std::holds_alternative<tasks::page::AskChanges>(a));
    sheet.state.change_texts[1] = "  use the new logo ";
    sheet.screen.frames(2);
    quorl::key_press(sheet.screen.ctx, quorl::kKeyEnter, 0);
    sheet.screen.frame();
    quorl::key_release(sheet.screen.ctx, quorl::kKeyEnter, 0);
    sheet.screen.frame();
    ASSERT_FALSE(sheet.actions.empty());
    const auto* asked = std::get_if<tasks::page::AskChanges>(&sheet.actions.back());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text, "use the new logo");
    // Sending empties the field, so another Enter does not send the same request twice.
    EXPECT_TRUE(sheet.state.change_texts[1].empty());
}

TEST(TaskDetailsFrames, ALiveRunShowsItsLogAndOneEntryShowsTheSummary) {
    Task task = task_in(TaskStage::Working);
    task.summary = "Added the page";
    agents::Conversation log;
    // A single thinking message is not enough to replace the summary; the error message pushed
    // below brings up the log instead.
    agents::push_message(log, agents::ThinkingMessage{"", true, 2.0f, {}});
    Sheet sheet(task);
    sheet.facts.conversation = &log;
    sheet.screen.frames(2);
    EXPECT_TRUE(sheet.shows("What the agent did"));
    EXPECT_FALSE(sheet.shows("Agent log"));
    agents::push_message(log, agents::ErrorMessage{"Stopped."});
    sheet.screen.frames(2);
    EXPECT_TRUE(sheet.shows("Agent log"));
    EXPECT_FALSE(sheet.shows("What the agent did"));
    // This conversation is not busy, so the test opens the log by hand.
    sheet.state.details.log_open = true;
    sheet.screen.frames(10);
    EXPECT_TRUE(sheet.shows("Stopped"));
}

// The y of the text node, or a large number when it is not drawn.
float y_of(const Sheet& sheet, std::string_view text) {
    // A text that is not drawn counts as below everything: "less than" checks on it fail, while
    // "greater than" checks pass. To prove that a line is visible, a test therefore compares it
    // with both the top and the bottom.
    const quorl::Node* node = sheet.screen.text_node(text);
    return node ? node->y : 1e9f;
}

TEST(TaskDetailsFrames, ASheetInReviewAsksOnceForItsChangesAndListsThem) {
    Task task = task_in(TaskStage::Review);
    task.branch = "task/tk-07";
    task.base = "main";
    Sheet sheet(task);
    // The sheet has already drawn its frames with no answer in facts.review, so a request raised
    // per frame would be counted many times here.
    const auto asked = std::count_if(sheet.actions.begin(), sheet.actions.end(), [](const tasks::PageRaised& a) {
        return std::holds_alternative<tasks::page::ReadChanges>(a);
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sheet.shows("Reading the files it changed\xE2\x80\xA6"));
    tasks::ReviewChanges read;
    read.lines = std::vector<std::string>{"A\tfarewell.txt"};
    sheet.facts.review = &read;
    sheet.screen.frames(4);
    EXPECT_TRUE(sheet.shows("1 file changed"));
    EXPECT_TRUE(sheet.shows("A  farewell.txt"));
    EXPECT_FALSE(sheet.shows("Not all of these are its edits"));
    // The file list has to come before the button that accepts it; a smaller y is higher up.
    EXPECT_LT(y_of(sheet, "A  farewell.txt"), y_of(sheet, "Approve"));
}

TEST(TaskDetailsFrames, ThePromptIsShownWholeUnderATitleMadeOfItsStart) {
    Task task = task_in(TaskStage::Backlog);
    task.title = "Add a farewell";
    task.prompt = "Add a farewell to the greeter";
    Sheet sheet(task);
    EXPECT_TRUE(sheet.shows("Add a farewell to the greeter"));
    // Text nodes are matched by their whole text, not by a part of it. This would therefore find a
    // prompt that had been cut to what follows the title.
    EXPECT_FALSE(sheet.shows("to the greeter"));
}

TEST(TaskDetailsFrames, APlannedTaskKeepsItsSheetWhileItsJobRuns) {
    Task task = task_in(TaskStage::Working);
    task.planned = true;
    task.subtasks.resize(1);
    task.subtasks[0].title = "Write it";
    // Only the job names an agent, not the task, so the name in "Theo is working" comes from the
    // job under way.
    task.subtasks[0].agent = 1;
    Sheet sheet(task);
    EXPECT_TRUE(sheet.state.open);
    EXPECT_TRUE(sheet.shows("Theo is working"));
    sheet.store.tasks[0].stage = TaskStage::Planning;
    sheet.screen.frames(2);
    EXPECT_FALSE(sheet.state.open);
}

TEST(TaskDetailsFrames, TheRunningLogIsOpenAndFollowsItsNewestLineUnlessScrolledUp) {
    Task task = task_in(TaskStage::Working);
    task.agent = 1;
    agents::Conversation log;
    Sheet sheet(task);
    // Closed explicitly after the first frames, so that the check for an open log below can only
    // pass if the sheet opens it.
    sheet.state.details.log_open = false;
    sheet.facts.conversation = &log;
    // Appends numbered lines and then draws 30 frames, so positions are read after the scrolling
    // has had time to settle. The blocks are parsed here because the message is built by hand.
    auto say = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            agents::AssistantMessage line;
            line.text = "line " + std::to_string(i);
            line.blocks = quorl::parse_markdown(line.text);
            agents::push_message(log, std::move(line));
        }
        sheet.screen.frames(30);
    };
    say(0, 2);
    EXPECT_FALSE(sheet.state.details.log_open);  // no run under way yet
    log.busy = true;
    say(2, 40);
    EXPECT_TRUE(sheet.state.details.log_open);
    // The label above the body and the button below it bound the visible part of the log. Both are
    // measured once and reused as plain numbers, so they still serve after the Stop button is
    // gone.
    const float top = y_of(sheet, "TK-07"), bottom = y_of(sheet, "Stop");
    EXPECT_GT(y_of(sheet, "line 39"), top);
    EXPECT_LT(y_of(sheet, "line 39"), bottom);
    EXPECT_LT(y_of(sheet, "line 0"), top);  // scrolled out above

    // The user scrolls up: new lines no longer move the log.
    const quorl::Node* line = sheet.screen.text_node("line 30");
    ASSERT_TRUE(line);
    // The wheel acts on what is under the pointer, so the pointer is first placed on a log line. A
    // positive amount scrolls up and a negative one scrolls down.
    sheet.screen.move(line->x + 10, line->y + line->h / 2);
    quorl::mouse_wheel(sheet.screen.ctx, 0, 3);
    sheet.screen.frames(30);
    // Scrolling away from the end is what turns following off; the ten lines added next must then
    // stay out of view below.
    EXPECT_FALSE(sheet.state.details.follow_log);
    say(40, 50);
    EXPECT_GT(y_of(sheet, "line 49"), bottom);

    // Back at the end, it follows again.
    quorl::mouse_wheel(sheet.screen.ctx, 0, -200);
    sheet.screen.frames(30);
    EXPECT_TRUE(sheet.state.details.follow_log);
    // Only new lines show that following works again, since the scroll itself had already reached
    // the old end.
    say(50, 60);
    EXPECT_LT(y_of(sheet, "line 59"), bottom);
    EXPECT_GT(y_of(sheet, "line 59"), top);

    // The run is over and the task waits for review: the files it changed
    // come into view under the log's end.
    log.busy = false;
    sheet.store.tasks[0].stage = TaskStage::Review;
    tasks::ReviewChanges read;
    read.lines = std::vector<std::string>{"A\tfarewell.txt"};
    sheet.facts.review = &read;
    sheet.screen.frames(30);
    // follow_log is on again at this point, so the view moves on to the file list once the run has
    // ended, without any further scrolling.
    EXPECT_GT(y_of(sheet, "A  farewell.txt"), top);
    EXPECT_LT(y_of(sheet, "A  farewell.txt"), y_of(sheet, "Approve"));
}

}  // namespace
