/*
 * Runs the dependency jobs with small fake tools in place of real package managers, and checks the
 * log, the status, the files and the notices. A bench gives each test its own folders and a host
 * whose callbacks lead back to the bench. A started tool posts its events from a detached thread
 * into a queue, and wait_for_end applies them to the state on the test thread. The tests of
 * refusals never wait, because no run comes about.
 */
#include "space/deps/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/file.h"
#include "space/deps/jobs.h"
#include "plat/host.h"
#include "tests/core/temp_folder.h"

namespace {

// Fake tools are shell scripts in a folder of their own; the host finds
// them there and hands the runner's events over as they come.
struct RunBench {
    // Must stay the first member: bin and project are built from it, and members are initialised
    // in the order of their declaration.
    std::filesystem::path root = make_unique_temp_folder("tessaloo-deps-run");
    std::filesystem::path bin = root / "bin";
    std::filesystem::path project = root / "project";
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<deps::RunEvent> events;
    deps::UpdatesState state;
    std::vector<core::Toast> notices;

    RunBench() {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(project);
    }
    ~RunBench() {
        // Ends a tool that a failed assertion may have left running, before its folder is taken
        // away.
        deps::stop_run(state, 0);
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the whole test program.
        std::filesystem::remove_all(root, ignored);
    }
    void tool(const std::string& name, const std::string& script) {
        std::ofstream(bin / name) << "#!/bin/sh\n" << script << "\n";
        // A new file is not executable, and the runner starts the script by its path, so the
        // permission is needed.
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    }
    void put(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((project / path).parent_path());
        // Binary, so the line ends reach the disk as given and can be compared byte for byte.
        std::ofstream(project / path, std::ios::binary) << text;
    }
    std::string read(const std::filesystem::path& path) { return core::read_file(path.string()).value_or("?"); }

    deps::RunHost run_host() {
        deps::RunHost host;
        host.project = project.string();
        host.post = [this](deps::RunEvent event) {
            std::lock_guard hold(lock);
            events.push_back(std::move(event));
            arrived.notify_all();
        };
        host.start_thread = [](std::function<void()> body) {
            std::thread(std::move(body)).detach();
            return true;
        };
        // Looks only in the bench's own bin folder, so an installed npm or python cannot be picked
        // up by accident.
        host.find_tool = [this](const std::string& name) -> std::optional<std::string> {
            if (!std::filesystem::exists(bin / name)) return std::nullopt;
            return (bin / name).string();
        };
        host.local_seconds_of_day = [] { return 0.0; };
        return host;
    }
    deps::JobHost job_host() {
        deps::JobHost host;
        host.run = run_host();
        host.notice = [this](core::Toast toast) { notices.push_back(std::move(toast)); };
        host.rescan = [] {};
        // The counter is reached through a pointer, so copies of the host go on counting together
        // and do not each start again at 1000.
        std::uint64_t* clock = &ms;
        host.now_ms = [clock] { return ++*clock; };
        return host;
    }
    // Applies events as they arrive until the run of `id` has its end.
    bool wait_for_end(std::uint64_t id) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            std::unique_lock hold(lock);
            if (!arrived.wait_until(hold, give_up, [&] { return !events.empty(); })) return false;
            deps::RunEvent event = std::move(events.front());
            events.pop_front();
            hold.unlock();
            // Decided before the event is applied, and by the run's id, so the end of another run
            // that is still in the queue is applied but does not stop the wait.
            const bool end = event.run == id && std::holds_alternative<deps::RunEnd>(event.payload);
            deps::apply_run_event(state, event, 0);
            if (end) return true;
        }
    }
    // Needs a run in the state; after clear_run there is no log to read.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < static_cast<std::size_t>(state.run->log.count); ++i) lines.push_back(*state.run->log.line_text(i));
        return lines;
    }
    std::uint64_t ms = 1000;
};

}  // namespace

// The fake tools are POSIX shell scripts.
#define NEEDS_SH() \
    if (plat::command_rules().windows_lookup) GTEST_SKIP() << "the fake tools are shell scripts"

TEST(DependencyRun, logs_the_command_its_lines_and_how_it_ended) {
    NEEDS_SH();
    // The first log line is the command, with quotes around an argument that contains a space. In
    // the second row the bare echo prints an empty line, which is not logged, and the text sent to
    // stderr appears beside that of stdout. An exit code of 0 reads "Done", any other is named.
    const struct {
        const char* script;
        std::vector<std::string> log;
        std::int32_t code;
    } cases[] = {
        {"exit 0", {"$ tool a \"b c\"", "Done"}, 0},
        {"echo one; echo; echo 'error: two' >&2; exit 1", {"$ tool a \"b c\"", "one", "error: two", "Exited with code 1"}, 1},
    };
    for (const auto& c : cases) {
        RunBench bench;
        bench.tool("tool", c.script);
        ASSERT_EQ(deps::start_run(bench.state, "x", "X", deps::UpdateJob::Install, {"tool", {"a", "b c"}},
                                  bench.project.string(), bench.run_host()),
                  std::nullopt);
        ASSERT_TRUE(bench.wait_for_end(bench.state.run->id));
        EXPECT_EQ(bench.state.run->status, deps::RunStatus::Finished);
        EXPECT_EQ(bench.state.run->exit_code, c.code);
        EXPECT_EQ(bench.log(), c.log) << c.script;
    }
    EXPECT_EQ(deps::line_level("npm WARN deprecated"), quorl::LogLevel::warn);
    EXPECT_EQ(deps::line_level("thread 'main' panicked"), quorl::LogLevel::error);
}

// On Windows a package manager is often a batch file: it runs through cmd.exe
// with its words quoted, and its lines and exit code come back as a program's do.
TEST(DependencyRun, a_batch_file_tool_runs_through_the_command_processor) {
    if (!plat::command_rules().windows_lookup) GTEST_SKIP() << "batch files are Windows programs";
    RunBench bench;
    // Written in binary, as text mode on Windows would turn each "\r\n" into "\r\r\n".
    std::ofstream(bench.bin / "tool.cmd", std::ios::binary) << "@echo off\r\necho got %1 %2\r\nexit /b 3\r\n";
    deps::RunHost host = bench.run_host();
    // Replaces the bench's lookup, which takes the bare name, because this file carries the .cmd
    // ending.
    host.find_tool = [&bench](const std::string& name) -> std::optional<std::string> {
        if (name != "tool") return std::nullopt;
        return (bench.bin / "tool.cmd").string();
    };
    ASSERT_EQ(deps::start_run(bench.state, "x", "X", deps::UpdateJob::Install, {"tool", {"a", "b c"}},
                              bench.project.string(), host),
              std::nullopt);
    ASSERT_TRUE(bench.wait_for_end(bench.state.run->id));
    EXPECT_EQ(bench.state.run->status, deps::RunStatus::Finished);
    EXPECT_EQ(bench.state.run->exit_code, 3);
    // The quotes around "b c" come back from echo because %2 keeps them, which shows that the two
    // words arrived as one argument.
    EXPECT_EQ(bench.log(), (std::vector<std::string>{"$ tool a \"b c\"", "got a \"b c\"", "Exited with code 3"}));
}

TEST(DependencyRun, a_missing_tool_finishes_at_once_with_its_reason) {
    RunBench bench;
    // The error is returned by the call itself. The run is there all the same, already finished
    // and with the reason as its last log line, so there is no event to wait for.
    auto error = deps::start_run(bench.state, "x", "X", deps::UpdateJob::Install, {"nowhere", {}},
                                 bench.project.string(), bench.run_host());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->starts_with("nowhere could not start: ")) << *error;
    EXPECT_EQ(bench.state.run->status, deps::RunStatus::Finished);
    EXPECT_EQ(bench.log().back(), *error);
}

TEST(DependencyRun, stopped_stays_stopped_when_its_late_lines_and_end_arrive) {
    NEEDS_SH();
    RunBench bench;
    // It closes its pipes and goes on running: the start and the stop return all the same.
    bench.tool("tool", "echo started; exec >/dev/null 2>&1; sleep 30");
    ASSERT_EQ(deps::start_run(bench.state, "x", "X", deps::UpdateJob::Update, {"tool", {}}, bench.project.string(),
                              bench.run_host()),
              std::nullopt);
    const std::uint64_t id = bench.state.run->id;
    {
        // Waits until an event is there but leaves it in the queue, so that at least one is
        // applied only after the stop.
        std::unique_lock hold(bench.lock);
        ASSERT_TRUE(bench.arrived.wait_for(hold, std::chrono::seconds(30), [&] { return !bench.events.empty(); }));
    }
    EXPECT_TRUE(deps::run_busy(bench.state));
    deps::stop_run(bench.state, 0);
    ASSERT_TRUE(bench.wait_for_end(id));  // the job is ended, the thread posts its end
    // The queued line and the end were applied after stop_run, and neither may turn the status
    // into Finished or add a line after "Stopped".
    EXPECT_EQ(bench.state.run->status, deps::RunStatus::Stopped);
    EXPECT_EQ(bench.log().back(), "Stopped");
    deps::clear_run(bench.state);
    EXPECT_FALSE(bench.state.run);
}

TEST(DependencyJobs, a_requirements_update_runs_in_its_folder_and_rollback_puts_the_file_back) {
    NEEDS_SH();
    RunBench bench;
    const auto record = bench.root / "calls.txt";
    // The fake python notes its working folder and its arguments, one line per call, so the
    // commands can be compared at the end.
    bench.tool("python", "echo \"$(pwd) $*\" >> '" + record.string() + "'");
    const std::string before = "flask==3.0\nrequests>=2.0\n";
    bench.put("api/requirements.txt", before);
    const std::vector<deps::Declared> declared = {{"pypi", "requests", ">=2.0", "api/requirements.txt", false}};
    const auto host = bench.job_host();

    deps::update_dependency(bench.state, declared, "pypi", "requests", "2.31.0", host);
    ASSERT_TRUE(bench.state.run);
    EXPECT_EQ(bench.state.run->title, "Updating requests to 2.31.0");
    // A second job while one runs is not started.
    deps::rollback_dependency(bench.state, "pypi", "requests", host);
    // The refused rollback must not use up the record that the update has just made; the real
    // rollback below needs it.
    EXPECT_EQ(bench.state.history.size(), 1u);
    ASSERT_TRUE(bench.wait_for_end(bench.state.run->id));
    EXPECT_EQ(bench.state.run->exit_code, 0);
    EXPECT_EQ(bench.read(bench.project / "api/requirements.txt"), "flask==3.0\nrequests==2.31.0\n");

    deps::rollback_dependency(bench.state, "pypi", "requests", host);
    ASSERT_TRUE(bench.state.run);
    // The title shows the requirement as it was declared, ">=2.0", not a version number.
    EXPECT_EQ(bench.state.run->title, "Rolling requests back to >=2.0");
    ASSERT_TRUE(bench.wait_for_end(bench.state.run->id));
    EXPECT_EQ(bench.read(bench.project / "api/requirements.txt"), before);
    // A rollback that succeeds takes its record out of the history, so the same update cannot be
    // undone twice.
    EXPECT_TRUE(bench.state.history.empty());
    const std::string api = (bench.project / "api").string();
    // The update installs just the one pinned package, while the rollback installs from the
    // restored file. That file is named without "api/", because the command already runs in its
    // folder.
    EXPECT_EQ(bench.read(record), api + " -m pip install requests==2.31.0\n" + api + " -m pip install -r requirements.txt\n");
    // The rollback that was turned down while the update ran left no notice either.
    EXPECT_TRUE(bench.notices.empty());
}

TEST(DependencyJobs, refuse_unsafe_words_and_hashed_pins_before_any_change) {
    RunBench bench;
    bench.tool("npm", "exit 0");
    bench.tool("python", "exit 0");
    bench.put("package.json", "{}");
    const std::string hashed = "requests==2.0 \\\n    --hash=sha256:abc\n";
    bench.put("requirements.txt", hashed);
    // One row for each kind of refusal: a name that a command would take for an option, a version
    // with shell characters in it (passed in the call below), and a requirement pinned by hashes.
    // The tools exist, so a missing program cannot be what stops the jobs.
    const std::vector<deps::Declared> declared = {
        {"npm", "--all", "1.0.0", "package.json", false},
        {"npm", "lib", "1.0.0", "package.json", false},
        {"pypi", "requests", "==2.0", "requirements.txt", false},
    };
    const auto host = bench.job_host();
    deps::update_dependency(bench.state, declared, "npm", "--all", "2.0.0", host);
    deps::update_dependency(bench.state, declared, "npm", "lib", "2.0.0 && calc", host);
    deps::update_dependency(bench.state, declared, "pypi", "requests", "2.31.0", host);
    EXPECT_FALSE(bench.state.run);
    EXPECT_TRUE(bench.state.history.empty());
    // Not even the folder for the saved files is made, so the checks come before the first write.
    EXPECT_FALSE(std::filesystem::exists(deps::history_folder(bench.project)));
    EXPECT_EQ(bench.read(bench.project / "requirements.txt"), hashed);
    // One notice per call, in the order of the calls, which the indexes below rely on.
    ASSERT_EQ(bench.notices.size(), 3u);
    EXPECT_EQ(bench.notices[0].detail, "--all: not a name tessaloo will pass to a command");
    EXPECT_EQ(bench.notices[2].title, "requests was not updated");
    EXPECT_EQ(bench.notices[2].detail, "requirements.txt pins it with hashes: update them with your own tool");
}

TEST(DependencyJobs, a_name_carrying_an_address_is_refused_with_its_reason) {
    RunBench bench;
    bench.tool("npm", "exit 0");
    bench.tool("python", "exit 0");
    bench.put("package.json", "{}");
    bench.put("pyproject.toml", "[project]\n");
    // Both names are declared exactly as they are asked for, so the refusal comes from the form of
    // the name and not from a package that is not listed. After the "@" a package manager would
    // read a source to fetch from.
    const std::vector<deps::Declared> declared = {
        {"npm", "x@http:/127.0.0.1/x.tgz", "1.0.0", "package.json", false},
        {"pypi", "y@http:/127.0.0.1/y.whl", "1.0", "pyproject.toml", false},
    };
    const auto host = bench.job_host();
    deps::update_dependency(bench.state, declared, "npm", "x@http:/127.0.0.1/x.tgz", "1.0.0", host);
    deps::update_dependency(bench.state, declared, "pypi", "y@http:/127.0.0.1/y.whl", "1.0", host);
    // No run and no history record: the job ends before any command is started, and the notice is
    // its only trace.
    EXPECT_FALSE(bench.state.run);
    EXPECT_TRUE(bench.state.history.empty());
    ASSERT_EQ(bench.notices.size(), 2u);
    EXPECT_EQ(bench.notices[0].title, "x@http:/127.0.0.1/x.tgz was not updated");
    EXPECT_EQ(bench.notices[0].detail, "x@http:/127.0.0.1/x.tgz: not a name tessaloo will pass to a command");
    EXPECT_EQ(bench.notices[1].detail, "y@http:/127.0.0.1/y.whl: not a name tessaloo will pass to a command");
}
