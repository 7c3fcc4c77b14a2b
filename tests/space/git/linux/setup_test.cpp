/*
 * Runs whole project set-ups with real folders and real shell commands, then checks the result,
 * the reported progress and what is left on disk. Most tests fill a git::SetupJob by hand, pass it
 * to git::run_setup with services::run_setup_command as the command runner, and read the SetupDone
 * or SetupFailed that comes back. Commands work in a staging folder beside the target, and the app
 * reaches the target at the MoveIn step, so the checks look in both places. A failure feeds the
 * next call: its step becomes first_step for a resume, and its names_before goes into the job
 * before undo_setup. The later tests call the file writers directly, without a job.
 */
#include "space/git/setup.h"
#include "space/services/setupcommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file.h"
#include "core/json.h"
#include "repo_fixture.h"

namespace fs = std::filesystem;

namespace {

// Keeps the progress events of a run in the order they arrive. The lock covers the appends alone,
// so read events and lines() after run_setup has returned.
struct Recorder {
    std::mutex lock;
    std::vector<git::SetupProgress> events;
    // The returned function holds a pointer to this Recorder, which must therefore outlive the
    // run. Every sink made from one Recorder appends to the same list, so making a new one per
    // event works too.
    git::SetupProgressSink sink() {
        return [this](git::SetupProgress progress) {
            std::lock_guard hold(lock);
            events.push_back(std::move(progress));
        };
    }
    // Picks the log lines of exactly this level and skips other kinds of event, such as
    // StepStarted.
    std::vector<std::string> lines(std::uint8_t level) {
        std::vector<std::string> out;
        for (const auto& event : events)
            if (auto* line = std::get_if<git::SetupLogLine>(&event); line && line->level == level)
                out.push_back(line->text);
        return out;
    }
};

// The flag is shared: the test keeps one pointer and the run another, so a store(true) here is
// seen by the running command. A new flag per run keeps one cancel from ending the next run.
git::SetupCancel fresh_cancel() { return std::make_shared<std::atomic<bool>>(false); }

// The steps differ in kind and command alone, so the tests tell them apart by their index in
// job.steps.
git::SetupStep step(git::StepKind kind, std::string command = {}) { return {"step", std::move(command), 0, kind}; }

// A file that can't be read gives "<missing>", so a comparison fails with a readable text instead
// of an exception.
std::string read(const std::string& path) { return core::read_file(path).value_or("<missing>"); }

}  // namespace

TEST(SetupRunner, a_job_past_its_last_step_is_done_at_once) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("shop");
    job.steps = {step(git::StepKind::MakeFolder)};
    // The one step has index 0, so starting at 1 leaves nothing to run: no event is sent and
    // MakeFolder doesn't make the folder.
    job.first_step = 1;
    Recorder recorder;
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), recorder.sink());
    EXPECT_TRUE(std::holds_alternative<git::SetupDone>(result));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(fs::exists(box.path("shop")));
}

// Takes one job through all seven steps. The space and the "!" in the folder's name check that
// paths reach the commands whole and that the package gets a plainer name than the project.
TEST(SetupRunner, runs_every_step_into_the_project_folder) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("My App!");
    job.answers = git::default_setup_answers();
    job.plan.files = {{"src/health.ts", "ok\n"}, {".env", "# secrets\n"}};
    // The scaffolder's package.json has "test" but not "lint". Merging must keep its "test" as
    // "mine" and add "lint" alone.
    job.plan.package_scripts = {{"test", "vitest run"}, {"lint", "biome lint ."}};
    // The "scaffolder" makes a package.json with a test script of its own and
    // a repository of its own, which must stay behind.
    job.steps = {step(git::StepKind::MakeFolder),
                 step(git::StepKind::InstallTool, "echo installing > tool.txt"),
                 step(git::StepKind::MakeApp,
                      "printf '{\"name\": \"x\", \"scripts\": {\"test\": \"mine\"}}' > package.json && git init -q && "
                      "printf 'node_modules' > .gitignore && echo made"),
                 step(git::StepKind::AddTools, "echo tools >> package.txt"),
                 step(git::StepKind::WriteFiles),
                 step(git::StepKind::MoveIn),
                 step(git::StepKind::SaveAnswers)};
    // The staging folder is a sibling of the target, named with a dot before and ".setup" after.
    // The app is made one level deeper, in a folder whose name is the project's in lower case with
    // a dash for the space and no "!".
    const std::string staging = git::setup_staging_folder(job.folder);
    EXPECT_EQ(staging, box.path(".My App!.setup"));
    EXPECT_EQ(git::setup_package_folder(job.folder), box.path(".My App!.setup/my-app"));

    Recorder recorder;
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), recorder.sink());
    // The message is read only when the assertion fails. Reading SetupFailed from a result that
    // holds SetupDone would throw.
    ASSERT_TRUE(std::holds_alternative<git::SetupDone>(result)) << std::get<git::SetupFailed>(result).message;

    std::vector<std::size_t> started;
    for (const auto& event : recorder.events)
        if (auto* s = std::get_if<git::StepStarted>(&event)) started.push_back(s->index);
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    // A command is logged with "$ " before it, at a level of its own, so it can't be mistaken for
    // output.
    EXPECT_EQ(recorder.lines(git::kLogCommand).front(), "$ echo installing > tool.txt");
    // The other commands send their output to files or print nothing, so "made" is the one output
    // line.
    EXPECT_EQ(recorder.lines(git::kLogLine), (std::vector<std::string>{"made"}));

    const fs::path project = job.folder;
    EXPECT_TRUE(fs::exists(project / ".git" / "HEAD"));  // made by the first step
    EXPECT_EQ(read((project / "src/health.ts").string()), "ok\n");
    // The scaffolder's .gitignore ends without a newline. One has to be added before ".env", or
    // the two entries would join into "node_modules.env".
    EXPECT_EQ(read((project / ".gitignore").string()), "node_modules\n.env\n");
    // AddTools runs in the package folder, so the file it makes there moves in with the app.
    EXPECT_EQ(read((project / "package.txt").string()), "tools\n");
    auto package = core::json_parse(read((project / "package.json").string()));
    ASSERT_TRUE(package);
    EXPECT_EQ(core::json_to_compact_text(*package->get("scripts")),
              R"({"test":"mine","lint":"biome lint ."})");
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(project / "tool.txt"));  // the installer's folder is the staging folder

    // The answers are saved under "setup" in the project's own JSON file, with the defaults from
    // default_setup_answers.
    auto saved = core::json_parse(read((project / ".tessaloo/project.json").string()));
    ASSERT_TRUE(saved && saved->get("setup"));
    EXPECT_EQ(core::json_to_compact_text(*saved->get("setup")),
              R"({"platform":"web","interface":"app","language":"ts","framework":"next","runtime":"node",)"
              R"("look":"any","data":"sqlite","hosting":"local","package_manager":"pnpm","orm":"drizzle",)"
              R"("tests":"vitest"})");
}

TEST(SetupRunner, a_failing_command_names_its_last_line_and_stops) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("shop");
    // The command prints "hello", an empty line and a line of spaces. The message must pass over
    // the blank ones and quote "hello". MoveIn follows so that a run that didn't stop would show.
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::MakeApp, "echo hello; echo; echo '   '; exit 3"),
                 step(git::StepKind::MoveIn)};
    job.track_with_git = false;
    Recorder recorder;
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), recorder.sink());
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "echo failed (exit code 3): hello");
    // The index counts from 0 in job.steps: MakeFolder is 0 and the failing MakeApp is 1.
    EXPECT_EQ(failed->step, 1u);
    EXPECT_FALSE(failed->cancelled);
    EXPECT_EQ(recorder.lines(git::kLogError), (std::vector<std::string>{failed->message}));
    // A failure leaves what was made, so the set-up can resume.
    EXPECT_TRUE(fs::exists(git::setup_package_folder(job.folder)));

    // With no output there is nothing to quote, so the message ends in a full stop instead of a
    // colon and a line. The name in it is the command's first word, here the shell's own "exit".
    auto silent = services::run_setup_command("exit 2", box.root(), [](auto, auto) {}, fresh_cancel());
    EXPECT_EQ(silent.error(), "exit failed (exit code 2).");
}

TEST(SetupRunner, a_cancel_ends_the_command_and_undoes_the_setup) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("shop");
    fs::create_directories(job.folder);
    box.write("shop/notes.txt", "mine");
    // The names that were in the folder before the set-up began. Undoing keeps these and removes
    // the rest, so notes.txt stays and made-by-setup.txt goes.
    job.names_before = std::vector<std::string>{"notes.txt"};
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::MakeApp, "echo ready; sleep 30"),
                 step(git::StepKind::MoveIn)};
    box.write("shop/made-by-setup.txt", "x");  // as if an earlier step had made it
    auto cancel = fresh_cancel();
    Recorder recorder;
    auto sink = [&](git::SetupProgress progress) {
        // The cancel is raised by the command's own output, not by a timer, so the command is
        // certain to be running. The event must be looked at before the next line moves it away.
        if (auto* line = std::get_if<git::SetupLogLine>(&progress); line && line->text == "ready") cancel->store(true);
        recorder.sink()(std::move(progress));
    };
    const auto start = std::chrono::steady_clock::now();
    auto result = git::run_setup(job, services::run_setup_command, cancel, sink);
    // The command would sleep for 30 seconds. Ending within 20 shows that it was stopped, not
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "Cancelled.");
    EXPECT_EQ(failed->step, 1u);
    EXPECT_TRUE(failed->cancelled);
    // A cancel is reported in the result but not logged as an error, unlike a failing command.
    EXPECT_TRUE(recorder.lines(git::kLogError).empty());
    EXPECT_FALSE(fs::exists(git::setup_staging_folder(job.folder)));
    EXPECT_TRUE(fs::exists(box.path("shop/notes.txt")));
    EXPECT_FALSE(fs::exists(box.path("shop/made-by-setup.txt")));

    // A set-up in a folder of its own (made by its first step) is removed whole.
    fs::remove_all(job.folder);
    // No names and no folder: this time MakeFolder makes the target itself, so the undo may remove
    // all of it.
    job.names_before.reset();
    // The flag is still up from the first run. It is lowered so that step 0 can finish and the
    // sink can raise it again during step 1.
    cancel->store(false);
    result = git::run_setup(job, services::run_setup_command, cancel, sink);
    EXPECT_EQ(std::get<git::SetupFailed>(result).step, 1u);
    EXPECT_FALSE(fs::exists(job.folder));
}

// names_before is left unset although the folder holds a file. The run has to find out for itself
// what was there, or the undo would take notes.txt for its own work.
TEST(SetupRunner, a_cancel_keeps_a_folder_that_was_there_although_the_job_names_nothing_in_it) {
    GitSandbox box;
    box.write("shop/notes.txt", "mine");
    git::SetupJob job;
    job.folder = box.path("shop");
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::InstallTool, "echo ready; sleep 30")};
    auto cancel = fresh_cancel();
    auto sink = [&](git::SetupProgress progress) {
        if (auto* line = std::get_if<git::SetupLogLine>(&progress); line && line->text == "ready") cancel->store(true);
    };
    auto result = git::run_setup(job, services::run_setup_command, cancel, sink);
    EXPECT_TRUE(std::get<git::SetupFailed>(result).cancelled);
    EXPECT_EQ(read(box.path("shop/notes.txt")), "mine");
    EXPECT_FALSE(fs::exists(git::setup_staging_folder(job.folder)));
}

TEST(SetupRunner, a_failure_hands_back_the_names_that_were_there_so_an_undo_keeps_them) {
    GitSandbox box;
    box.write("shop/notes.txt", "mine");
    git::SetupJob job;
    job.folder = box.path("shop");
    job.track_with_git = false;
    // The tool command runs in .shop.setup, so ../shop is the target. It leaves a file there
    // before failing, which gives the undo something to remove beside the user's file.
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::InstallTool, "echo made > ../shop/made.txt; exit 1")};
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), [](auto) {});
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->names_before, (std::vector<std::string>{"notes.txt"}));
    // The job starts without names, so the ones the failed run found must be copied into it before
    // undo_setup. They are what separates notes.txt from made.txt.
    job.names_before = failed->names_before;
    git::undo_setup(job);
    EXPECT_EQ(read(box.path("shop/notes.txt")), "mine");
    EXPECT_FALSE(fs::exists(box.path("shop/made.txt")));
    EXPECT_FALSE(fs::exists(git::setup_staging_folder(job.folder)));
}

TEST(SetupRunner, resuming_starts_at_the_failed_step) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("shop");
    job.track_with_git = false;
    // MakeApp runs in .shop.setup/shop, so the ../ready it looks for is .shop.setup/ready. It is
    // missing in the first run and written before the second.
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::InstallTool, "echo once >> ran.txt"),
                 step(git::StepKind::MakeApp, "test -f ../ready || { echo 'not ready'; exit 3; }; echo '{}' > package.json"),
                 step(git::StepKind::MoveIn)};
    Recorder first;
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), first.sink());
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "test failed (exit code 3): not ready");
    ASSERT_EQ(failed->step, 2u);

    box.write(".shop.setup/ready", "");
    // The staging folder from the first run is still there, so the second can begin at index 2 and
    // report steps 2 and 3 alone.
    job.first_step = failed->step;
    Recorder again;
    result = git::run_setup(job, services::run_setup_command, fresh_cancel(), again.sink());
    ASSERT_TRUE(std::holds_alternative<git::SetupDone>(result)) << std::get<git::SetupFailed>(result).message;
    std::vector<std::size_t> started;
    for (const auto& event : again.events)
        if (auto* s = std::get_if<git::StepStarted>(&event)) started.push_back(s->index);
    EXPECT_EQ(started, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(read(box.path("shop/package.json")), "{}\n");
    EXPECT_FALSE(fs::exists(box.path(".shop.setup")));
}

TEST(SetupRunner, a_target_that_cannot_be_listed_is_refused_before_any_step) {
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder, so no folder is unreadable here";
    GitSandbox box;
    box.write("shop/notes.txt", "mine");
    // With no permissions the folder exists but its names can't be listed, so the run can't know
    // what an undo would have to keep.
    fs::permissions(box.path("shop"), fs::perms::none);
    git::SetupJob job;
    job.folder = box.path("shop");
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::InstallTool, "echo ran > ran.txt")};
    Recorder recorder;
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), recorder.sink());
    // Access is given back before any assertion, since a failed ASSERT leaves the test at once and
    // would leave the folder closed.
    fs::permissions(box.path("shop"), fs::perms::owner_all);
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, job.folder + " can't be read: permission denied");
    EXPECT_FALSE(failed->cancelled);
    EXPECT_EQ(recorder.lines(git::kLogError), (std::vector<std::string>{failed->message}));
    // The refusal is logged as an error, yet no step is announced, not even MakeFolder.
    for (const auto& event : recorder.events) EXPECT_FALSE(std::holds_alternative<git::StepStarted>(event));
    EXPECT_FALSE(fs::exists(git::setup_staging_folder(job.folder)));
    EXPECT_EQ(read(box.path("shop/notes.txt")), "mine");

    // Removing "what was made" afterwards, with no names known, leaves what is at the path.
    fs::permissions(box.path("shop"), fs::perms::none);
    git::undo_setup(job);
    fs::permissions(box.path("shop"), fs::perms::owner_all);
    EXPECT_EQ(read(box.path("shop/notes.txt")), "mine");
    // The same holds when the path is a file and not a folder: the undo must leave it.
    box.write("file-shop", "a file");
    job.folder = box.path("file-shop");
    git::undo_setup(job);
    EXPECT_EQ(read(box.path("file-shop")), "a file");
}

TEST(SetupRunner, a_staging_folder_it_did_not_make_is_neither_used_nor_removed) {
    GitSandbox box;
    // This is the very folder the app would be made in, so using it would mix the user's file into
    // the project and clearing it would lose the file.
    box.write(".shop.setup/shop/keep.txt", "the user's");
    git::SetupJob job;
    job.folder = box.path("shop");
    job.track_with_git = false;
    job.steps = {step(git::StepKind::MakeFolder), step(git::StepKind::MakeApp, "echo made > made.txt")};
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), [](auto) {});
    auto* failed = std::get_if<git::SetupFailed>(&result);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, box.path(".shop.setup") + " is there already and this set-up didn't make it.");
    // An undo after the refusal must not remove the staging folder either, though it has the
    // expected name.
    git::undo_setup(job);
    EXPECT_EQ(read(box.path(".shop.setup/shop/keep.txt")), "the user's");
    EXPECT_FALSE(fs::exists(box.path("shop")));
}

TEST(SetupRunner, a_program_left_holding_the_output_does_not_keep_the_step_waiting) {
    GitSandbox box;
    std::vector<std::string> lines;
    // Each line is copied into a string, because a string_view doesn't own the text it shows.
    auto log = [&](std::uint8_t, std::string_view line) { lines.emplace_back(line); };
    // The shell exits at once; the sleep it left behind holds its output open.
    auto done = services::run_setup_command("sleep 300 & echo started", box.root(), log, fresh_cancel());
    // The step ends with the shell, not with the end of its output, which the sleep would hold
    // open for 300 seconds. What was printed before that must still arrive.
    EXPECT_TRUE(done) << done.error();
    EXPECT_EQ(lines, (std::vector<std::string>{"started"}));
}

TEST(SetupRunner, a_command_that_cannot_start_says_so) {
    GitSandbox box;
    // The working folder doesn't exist, so there is no exit code to report. The message says
    // "didn't start" and then the reason, which the test leaves open.
    auto missing = services::run_setup_command("echo hi", box.path("no/such/folder"), [](auto, auto) {}, fresh_cancel());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("echo didn't start: ")) << missing.error();
}

TEST(ScaffoldFiles, keep_secrets_and_extend_the_tool_files_once) {
    GitSandbox box;
    const std::string folder = box.path("app");
    box.write("app/.env", "KEY=1\n");
    box.write("app/main.py", "old\n");
    // The entry has spaces around it and must still count as ".env", so no second one is added.
    box.write("app/.gitignore", "a\n  .env  \nb\n");
    git::SetupPlan plan;
    plan.files = {{".env", "# new\n"}, {"main.py", "new\n"}, {"tests/test_health.py", "t\n"}};
    ASSERT_TRUE(git::write_scaffold_files(plan, folder));
    // The second call must change nothing more: the pytest section and the .gitignore entry are
    // added once, not once per call.
    ASSERT_TRUE(git::write_scaffold_files(plan, folder));
    // An .env that exists is kept, as it may hold the user's keys, while main.py is replaced by
    // the plan's text.
    EXPECT_EQ(read(box.path("app/.env")), "KEY=1\n");
    EXPECT_EQ(read(box.path("app/main.py")), "new\n");
    EXPECT_EQ(read(box.path("app/.gitignore")), "a\n  .env  \nb\n");
    // The plan's tests/test_health.py is what calls for this section. The file didn't exist, so
    // the blank line that sets the section off from earlier text comes first.
    EXPECT_EQ(read(box.path("app/pyproject.toml")), "\n[tool.pytest.ini_options]\npythonpath = [\".\"]\n");

    plan.files = {{"main.py", "x\n"}};
    box.write("app2/pyproject.toml", "[project]\n");
    ASSERT_TRUE(git::write_scaffold_files(plan, box.path("app2")));
    EXPECT_EQ(read(box.path("app2/pyproject.toml")), "[project]\n");  // no health test: left alone
    // The entry is added even though this plan has no .env file.
    EXPECT_EQ(read(box.path("app2/.gitignore")), ".env\n");

    plan.package_scripts = {{"test", "vitest run"}};
    box.write("app3/package.json", "{ not json");
    // The scripts can't be merged into a package.json that doesn't parse. The call fails and
    // leaves the text as it was.
    auto bad = git::write_scaffold_files(plan, box.path("app3"));
    EXPECT_EQ(bad.error(), "package.json isn't valid JSON");
    EXPECT_EQ(read(box.path("app3/package.json")), "{ not json");
}

TEST(ScaffoldFiles, an_unreadable_gitignore_is_never_rewritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file, so no file is unreadable here";
    GitSandbox box;
    box.write("app/.gitignore", "node_modules\n");
    fs::permissions(box.path("app/.gitignore"), fs::perms::none);
    // Even an empty plan adds .env to .gitignore, so the file has to be read. Taking an unreadable
    // file for an empty one would replace the user's entries.
    auto written = git::write_scaffold_files({}, box.path("app"));
    fs::permissions(box.path("app/.gitignore"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), ".gitignore can't be read: Permission denied");
    EXPECT_EQ(read(box.path("app/.gitignore")), "node_modules\n");
}

// Writing through a link would change a file outside the project. The writer must put a new file
// at the name instead, whether the link is symbolic or hard.
TEST(ScaffoldFiles, replace_links_and_never_rewrite_a_file_in_place) {
    GitSandbox box;
    box.write("outside/secret", "user's own file\n");
    const fs::path outside = box.path("outside/secret");
    const fs::path app = box.path("app");
    fs::create_directories(app);
    // What a scaffolder (or a copied template) may leave at a file's name.
    struct Case {
        const char* name;
        // A plain function pointer takes the lambdas because they capture nothing, which is why
        // the outside path is passed in.
        void (*plant)(const fs::path& at, const fs::path& outside);
    };
    const Case cases[] = {
        {"main.py", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }},
        {".gitignore", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }},
        {"pyproject.toml", [](const fs::path& at, const fs::path& o) { fs::create_hard_link(o, at); }},
        {"tests/test_health.py", [](const fs::path& at, const fs::path& o) {
             // The link needs its folder to exist. The other names lie directly in the app folder,
             // which is already made.
             fs::create_directories(at.parent_path());
             fs::create_hard_link(o, at);
         }},
    };
    for (const Case& c : cases) c.plant(app / c.name, outside);
    git::SetupPlan plan;
    plan.files = {{"main.py", "print('ok')\n"}, {"tests/test_health.py", "def test(): pass\n"}};
    ASSERT_TRUE(git::write_scaffold_files(plan, app.string()));

    EXPECT_EQ(read(outside.string()), "user's own file\n");
    for (const Case& c : cases) {
        EXPECT_FALSE(fs::is_symlink(app / c.name)) << c.name;
        // A count of 1 means the name no longer shares its file with the one outside. A hard link
        // looks like an ordinary file, so is_symlink alone wouldn't show it.
        EXPECT_EQ(fs::hard_link_count(app / c.name), 1u) << c.name;
    }
    EXPECT_EQ(read((app / "main.py").string()), "print('ok')\n");
    // The text found through the link is kept and the section added after it, but in the project's
    // own copy.
    EXPECT_EQ(read((app / "pyproject.toml").string()),
              "user's own file\n\n[tool.pytest.ini_options]\npythonpath = [\".\"]\n");
}

TEST(ScaffoldFiles, new_files_get_the_usual_permissions_and_old_ones_keep_theirs) {
    GitSandbox box;
    // The mask decides the mode of new files: 0666 becomes 0644 and 0777 becomes 0755 under 022.
    // It belongs to the whole process, so it is set here for known numbers and put back before the
    // first assertion can leave the test.
    const ::mode_t old_mask = ::umask(022);
    box.write("app/run.sh", "old\n");
    // 0740 is neither of the usual modes, so finding it afterwards shows that it was carried over
    // to the new text.
    fs::permissions(box.path("app/run.sh"), fs::perms::owner_all | fs::perms::group_read);
    git::SetupPlan plan;
    plan.files = {{"src/app/page.tsx", "page\n"}, {"run.sh", "new\n"}};
    const bool written = bool(git::write_scaffold_files(plan, box.path("app")));
    ::umask(old_mask);
    ASSERT_TRUE(written);
    const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const auto folder = rw | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    EXPECT_EQ(fs::status(box.path("app/src/app/page.tsx")).permissions(), rw);
    EXPECT_EQ(fs::status(box.path("app/.gitignore")).permissions(), rw);
    // Both folders on the way to page.tsx are new, and each must get the usual folder mode, not
    // just the last.
    EXPECT_EQ(fs::status(box.path("app/src")).permissions(), folder);
    EXPECT_EQ(fs::status(box.path("app/src/app")).permissions(), folder);
    EXPECT_EQ(fs::status(box.path("app/run.sh")).permissions(), fs::perms::owner_all | fs::perms::group_read);
    EXPECT_EQ(read(box.path("app/run.sh")), "new\n");
}

TEST(SetupRunner, moving_in_refuses_a_name_the_project_has) {
    GitSandbox box;
    git::SetupJob job;
    job.folder = box.path("shop");
    job.steps = {step(git::StepKind::MoveIn)};
    box.write("shop/README.md", "mine");
    // The staging folder is filled by hand, as if the earlier steps had run, since the job has
    // MoveIn alone.
    box.write(".shop.setup/shop/README.md", "theirs");
    box.write(".shop.setup/shop/a.txt", "a");
    auto result = git::run_setup(job, services::run_setup_command, fresh_cancel(), [](auto) {});
    EXPECT_EQ(std::get<git::SetupFailed>(result).message, "README.md is already in the project's folder.");
    EXPECT_EQ(read(box.path("shop/README.md")), "mine");
    // a.txt clashes with nothing, yet it must stay out too: one taken name refuses the move, so
    // the project isn't left with half an app.
    EXPECT_FALSE(fs::exists(box.path("shop/a.txt")));
}

TEST(SetupMember, replaces_setup_in_place_and_keeps_the_rest) {
    GitSandbox box;
    box.write("p/.tessaloo/project.json", R"({"a": 1, "setup": {"old": true}, "z": 2})");
    // The new value takes the place of the old one between "a" and "z", whatever its type: an
    // object becomes a string here.
    ASSERT_TRUE(git::write_setup_member(box.path("p"), core::Json::string("new")));
    EXPECT_EQ(core::json_to_compact_text(*core::json_parse(read(box.path("p/.tessaloo/project.json")))),
              R"({"a":1,"setup":"new","z":2})");
    // An array has no members to keep, so the file is replaced by an object that holds "setup"
    // alone.
    box.write("q/.tessaloo/project.json", "[1, 2]");
    ASSERT_TRUE(git::write_setup_member(box.path("q"), core::Json::boolean(true)));
    EXPECT_EQ(read(box.path("q/.tessaloo/project.json")), "{\n  \"setup\": true\n}\n");

    // A question with one answer is written as a string and one with several as an array, in the
    // order given.
    auto answers = git::setup_answers_json({{"platform", {"desktop"}}, {"os", {"windows", "linux"}}});
    EXPECT_EQ(core::json_to_compact_text(answers), R"({"platform":"desktop","os":["windows","linux"]})");
}
