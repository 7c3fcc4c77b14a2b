/*
 * Runs real shells in pseudo terminals and checks what a pane promises: input, output, size, exit
 * codes, activity, and that nothing started in it outlives it. A test fills a PaneLaunch, opens
 * the pane, types into its input and reads its output until a known text shows up. Steps that
 * could block for good go through within_deadline; states that can only be observed, such as a
 * process being gone, are polled from /proc or from the console with a time limit. The last tests
 * share a fixture whose script starts five kinds of stubborn children and ends their pane in three
 * ways.
 */
#include "plat/pty.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "plat/paths.h"

namespace {

// Bounds each blocking step and, in other tests, the polling loops.
constexpr auto kStepDeadline = std::chrono::seconds(20);

// Runs one blocking step (a read or a wait on the pane) on a thread of its
// own. Neither can be called off from here, so a step that outlives its
// deadline fails the test and ends the test program rather than hang it.
template <class Step>
auto within_deadline(const char* what, Step step) {
    // The packaged task carries the step's return value, or an exception it throws, over to the
    // calling thread through the future.
    std::packaged_task<std::invoke_result_t<Step>()> task(std::move(step));
    auto result = task.get_future();
    std::thread runner(std::move(task));
    // After a timeout the runner is still blocked and may hold references to the caller's locals.
    // It can't be joined, and returning would destroy a joinable std::thread, which terminates the
    // program anyway.
    if (result.wait_for(kStepDeadline) == std::future_status::timeout) {
        ADD_FAILURE() << what << " did not finish within " << kStepDeadline.count() << " s";
        // _Exit does not flush stdio, so the failure just reported could be lost without this.
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    runner.join();
    return result.get();
}

// Reads the pane's output until `needle` appears or the output ends.
std::string read_until(plat::PaneOutput& output, const std::string& needle) {
    // The temporary string behind c_str() lives until the end of the whole call, so the deadline
    // message can still use it.
    return within_deadline(("reading the pane's output up to \"" + needle + "\"").c_str(), [&] {
        std::string seen;
        char buffer[4096];
        // Searches all the text so far, not just the last piece, since a read may split the
        // needle: "30 1", then "00". Text that arrives after the needle in the same read is
        // returned too, and the next call won't see it again.
        while (seen.find(needle) == std::string::npos) {
            std::size_t n = output.read(buffer, sizeof buffer);
            // The output has ended; the caller gets what came and must check for the needle
            // itself.
            if (n == 0) break;
            seen.append(buffer, n);
        }
        return seen;
    });
}

// A process that is gone has no stat file, so the text is empty and the answer is false. A zombie
// (state Z) counts as ended too, as it only waits to be collected.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold a ")", so the last one is sought: in "42 (a) b) S 1"
    // the state S is two characters after it.
    auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

}  // namespace

TEST(LinuxPty, runs_a_shell_that_reads_input_resizes_and_ends_with_its_tree) {
    plat::PaneLaunch launch;
    launch.program = "sh";
    launch.env = {{"TESSALOO_TERM_ID", "abc-1"}, {"PS1", "$ "}};
    launch.folder = "/";
    launch.cols = 100;
    launch.rows = 30;
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);

    // stty prints rows before columns, so 100 columns by 30 rows read "30 100". It is the last
    // output of this line, so waiting for it collects the echo's answer as well.
    ASSERT_TRUE(pane.input.write("echo \"id\"\"=$TESSALOO_TERM_ID in $(pwd)\"; stty size\n"));
    std::string seen = read_until(pane.output, "30 100");
    EXPECT_NE(seen.find("id=abc-1 in /"), std::string::npos) << seen;
    EXPECT_NE(seen.find("30 100"), std::string::npos) << seen;

    // Columns come first here, so stty must now answer "43 132".
    pane.console.resize(132, 43);
    ASSERT_TRUE(pane.input.write("stty size\n"));
    seen = read_until(pane.output, "43 132");
    EXPECT_NE(seen.find("43 132"), std::string::npos) << seen;

    // A background child that ignores the hangup must end with the pane too.
    // The quotes keep the typed line, which the terminal echoes, apart from the answer.
    ASSERT_TRUE(pane.input.write("trap '' HUP; sleep 1000 & echo \"bg\"\"=$!;\"\n"));
    // The terminal sends a newline as CR LF. The typed line has a quote between ";" and its end,
    // so only the answer matches, and the ";" shows that the id has arrived whole.
    seen = read_until(pane.output, ";\r\n");
    auto at = seen.find("bg=");
    ASSERT_NE(at, std::string::npos) << seen;
    // Skips the three characters of "bg="; stol stops at the ";".
    pid_t background = static_cast<pid_t>(std::stol(seen.substr(at + 3)));
    EXPECT_TRUE(alive(background));

    pane.console.close();
    within_deadline("the shell's end after its console closed", [&] { return pane.process.wait(); });
    // Polled for up to 2000 times 10 ms, because the sleep is the shell's child and this program
    // can't wait for it.
    for (int i = 0; i < 2000 && alive(background); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(alive(background));
    EXPECT_EQ(pane.output.read(nullptr, 0), 0u);
}

// The pane keepers this test program has: its children that lead a session.
std::set<pid_t> pane_keepers() {
    std::set<pid_t> keepers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only entries made of digits are processes; /proc holds many other names.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        auto close = text.rfind(')');
        // A process may end between the listing and this read, which leaves the text empty.
        if (close == std::string::npos) continue;
        // After the name come the state, parent, group and session: "4711 (x) S 4700 4711 4711" is
        // a session leader whose parent is 4700.
        std::istringstream fields(text.substr(close + 2));
        char state = 0;
        long parent = 0, group = 0, session = 0;
        fields >> state >> parent >> group >> session;
        const long pid = std::atol(name.c_str());
        if (parent == ::getpid() && session == pid) keepers.insert(static_cast<pid_t>(pid));
    }
    return keepers;
}

// One field of /proc/PID/status ("State", "ShdPnd", ...), as written there.
std::string status_field(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return line.substr(name.size() + 1);
    // Empty when the process is gone or has no such field.
    return {};
}

TEST(LinuxPty, a_pane_outlives_the_thread_that_opened_it) {
    plat::PaneLaunch launch;
    launch.program = "sh";
    launch.env = {{"PS1", "$ "}};
    // Keepers that are already there, so that the new one can be told apart from them.
    const std::set<pid_t> before = pane_keepers();
    std::optional<std::expected<plat::PaneProcess, std::string>> opened;
    pid_t thread_id = 0, keeper = 0;
    std::thread opener([&] {
        // The kernel's own thread id, which is the name of the thread's entry under
        // /proc/self/task; std::thread's id is not that number.
        thread_id = ::gettid();
        opened = plat::open_pseudo_console(launch);
        if (!*opened) return;
        for (pid_t pid : pane_keepers())
            if (!before.count(pid)) keeper = pid;
        // Stopped, the keeper leaves any signal the thread's end sends it
        // pending, where it can be seen.
        if (keeper > 0) ::kill(keeper, SIGSTOP);
        while (keeper > 0 && !status_field(keeper, "State").contains("T")) std::this_thread::yield();
    });
    // The thread ends only after it has seen the keeper's state as T, because kill returns before
    // the stop has surely taken hold.
    opener.join();
    ASSERT_TRUE(*opened) << opened->error();
    plat::PaneProcess pane = std::move(**opened);
    ASSERT_GT(keeper, 0);
    // Once the thread's entry is gone, any signal its end sends has been sent.
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(thread_id);
    // join can return while the kernel is still removing the thread, hence the polling of its
    // entry.
    const auto give_up = std::chrono::steady_clock::now() + kStepDeadline;
    while (std::filesystem::exists(task)) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the opening thread never went";
        std::this_thread::yield();
    }
    // Signals sent to the whole process show in ShdPnd and those sent to one thread in SigPnd,
    // both as hexadecimal masks, so the two are joined. They are read before SIGCONT, since a
    // keeper that runs again would take its pending signals.
    const unsigned long pending = std::stoul(status_field(keeper, "ShdPnd"), nullptr, 16) |
                                  std::stoul(status_field(keeper, "SigPnd"), nullptr, 16);
    ::kill(keeper, SIGCONT);
    // Signal n is bit n - 1; SIGHUP is 1, so the bit tested is the lowest one.
    EXPECT_EQ(pending & (1ul << (SIGHUP - 1)), 0u) << "the pane was hung up when the thread that opened it ended";
    ASSERT_TRUE(pane.input.write("echo \"still\"\"=here\"\n"));
    EXPECT_NE(read_until(pane.output, "still=here").find("still=here"), std::string::npos);
    pane.console.close();
    within_deadline("the shell's end after its console closed", [&] { return pane.process.wait(); });
}

TEST(LinuxPty, exit_code_and_missing_programs) {
    plat::PaneLaunch launch;
    launch.program = "/bin/sh";
    struct Case {
        const char* script;
        // The code a shell would report: the program's own, or 128 plus the signal number, so
        // SIGTERM (15) gives 143.
        int code;
    };
    const Case cases[] = {
        {"exit 7", 7},
        {"kill -TERM $$", 128 + SIGTERM},  // ended by a signal
    };
    for (const Case& c : cases) {
        launch.args = {"-c", c.script};
        auto opened = plat::open_pseudo_console(launch);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(within_deadline(c.script, [&] { return opened->process.wait(); }), c.code) << c.script;
    }

    launch.program = "no-such-program-anywhere";
    auto missing = plat::open_pseudo_console(launch);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Can't find the program \"no-such-program-anywhere\" on PATH.");

    // A program that exists again, so that the folder is the only thing wrong.
    launch.program = "/bin/sh";
    launch.folder = "/no/such/folder";
    auto bad_folder = plat::open_pseudo_console(launch);
    ASSERT_FALSE(bad_folder);
    EXPECT_NE(bad_folder.error().find("/no/such/folder"), std::string::npos);
}

TEST(LinuxPty, bare_names_are_not_run_from_the_current_folder) {
    // An empty PATH entry would mean the current folder to a careless lookup.
    std::string folder = ::testing::TempDir() + "/tessaloo-pty-cwd";
    std::filesystem::create_directories(folder);
    std::string tool = folder + "/cwdtool";
    std::ofstream(tool) << "#!/bin/sh\necho ran\n";
    // Made executable, so that the tool can fail to start only because the lookup passes it by.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const char* old_path = ::getenv("PATH");
    // Copied, because changing PATH may invalidate the pointer getenv returned.
    std::string kept = old_path ? old_path : "";
    // The leading ":" makes the first entry empty, which Unix lookups traditionally take as the
    // current folder.
    plat::set_env("PATH", (":" + kept).c_str());
    plat::PaneLaunch launch;
    launch.program = "cwdtool";
    auto opened = plat::open_pseudo_console(launch);
    // PATH and the folder are put back before the check, so later tests run with the old ones
    // whatever the result.
    plat::set_env("PATH", kept.c_str());
    std::filesystem::current_path(old_cwd);
    EXPECT_FALSE(opened);
    std::filesystem::remove_all(folder);
}

TEST(LinuxPty, pane_job_ends_what_outlives_the_wait) {
    plat::PaneLaunch launch;
    launch.program = "/bin/sh";
    // An ignored signal stays ignored in the programs a shell starts, so neither sh nor sleep
    // reacts to HUP or TERM; only SIGKILL is left, which gives 128 + 9 = 137.
    launch.args = {"-c", "trap '' HUP TERM; sleep 1000"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    // Runs beside the wait below, because this thread is busy watching for the program's end.
    std::thread waiter([&] { plat::wait_pane_job(std::chrono::milliseconds(50)); });
    // Ends only because the job ended the program.
    EXPECT_EQ(within_deadline("the program's end by the pane job", [&] { return opened->process.wait(); }), 128 + SIGKILL);
    waiter.join();
}

// Polls the pane's activity until `done` holds for it, at most until the
// step deadline.
template <typename Done>
plat::PaneActivity activity_when(const plat::PaneConsole& console, Done done) {
    // When the deadline passes, the last reading is returned although done does not hold for it,
    // so callers check the result again.
    const auto deadline = std::chrono::steady_clock::now() + kStepDeadline;
    plat::PaneActivity now = console.activity();
    while (!done(now) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        now = console.activity();
    }
    return now;
}

namespace {

// An interactive sh with a plain "$ " prompt, whose children the activity
// tests watch.
plat::PaneLaunch interactive_sh() {
    plat::PaneLaunch launch;
    launch.program = "sh";
    launch.args = {"-i"};
    launch.env = {{"PS1", "$ "}};
    return launch;
}

}  // namespace

TEST(LinuxPty, activity_names_the_foreground_program_and_the_newest_child) {
    auto opened = plat::open_pseudo_console(interactive_sh());
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);
    // The prompt shows that the shell has started and is waiting for input.
    read_until(pane.output, "$ ");
    EXPECT_FALSE(pane.console.activity().foreground) << "the shell itself has the terminal";

    // The shell's fork is named "sh" until it has started the program: the
    // wait is for the program's own name.
    const auto names_sleep = [](const std::optional<std::string>& name) { return name && *name == "sleep"; };
    ASSERT_TRUE(pane.input.write("sleep 30\n"));
    // Both names are asked of the same reading, as the foreground program and the newest child
    // could otherwise come from different moments.
    plat::PaneActivity running = activity_when(pane.console, [&](const plat::PaneActivity& a) {
        return names_sleep(a.foreground) && names_sleep(a.newest_child);
    });
    // Stops here if there is no name, since the next line dereferences it.
    ASSERT_TRUE(running.foreground) << "no foreground program";
    EXPECT_EQ(*running.foreground, "sleep");
    EXPECT_EQ(running.newest_child, "sleep");

    // Ctrl+C: the terminal turns this byte into SIGINT for the foreground program.
    ASSERT_TRUE(pane.input.write("\x03"));
    plat::PaneActivity back = activity_when(pane.console, [](const plat::PaneActivity& a) { return !a.foreground; });
    EXPECT_FALSE(back.foreground) << "the interrupted program still has the terminal";

    ASSERT_TRUE(pane.input.write("sleep 31 &\n"));
    plat::PaneActivity job =
        activity_when(pane.console, [&](const plat::PaneActivity& a) { return names_sleep(a.newest_child); });
    EXPECT_EQ(job.newest_child, "sleep");
    EXPECT_FALSE(job.foreground) << "a background job does not take the terminal";

    // A console that never had a pane must answer with no names.
    plat::PaneConsole closed;
    EXPECT_FALSE(closed.activity().foreground);
    EXPECT_FALSE(closed.activity().newest_child);
}

// A subshell is a fork of the shell: it counts as the program it runs, and
// not at all while it runs only builtins and is bound to end.
TEST(LinuxPty, activity_looks_through_a_fork_of_the_shell) {
    auto opened = plat::open_pseudo_console(interactive_sh());
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);
    read_until(pane.output, "$ ");

    // The marker is worked out by the subshell, so its echo of the typed line does not match.
    ASSERT_TRUE(pane.input.write("( echo in-$((40+2))-sub; read answer )\n"));
    read_until(pane.output, "in-42-sub");
    // One reading is enough: the marker has shown that the subshell is running, and read holds it
    // there.
    const plat::PaneActivity builtins = pane.console.activity();
    EXPECT_FALSE(builtins.foreground) << "a subshell running a builtin counted as " << *builtins.foreground;
    EXPECT_FALSE(builtins.newest_child) << "a subshell running a builtin counted as " << *builtins.newest_child;
    // Answers the subshell's read, so it ends and the shell prompts again.
    ASSERT_TRUE(pane.input.write("done\n"));
    read_until(pane.output, "$ ");

    const auto names_sleep = [](const std::optional<std::string>& name) { return name && *name == "sleep"; };
    // The echo after sleep gives the subshell more to do, so it stays as sleep's parent instead of
    // being replaced by it.
    ASSERT_TRUE(pane.input.write("( sleep 30; echo after )\n"));
    plat::PaneActivity inside = activity_when(pane.console, [&](const plat::PaneActivity& a) {
        return names_sleep(a.foreground) && names_sleep(a.newest_child);
    });
    EXPECT_EQ(inside.foreground, "sleep") << "the program the subshell runs";
    EXPECT_EQ(inside.newest_child, "sleep");
    ASSERT_TRUE(pane.input.write("\x03"));
}

namespace {

// Five ways a pane's program starts a child meant to outlive the pane.
constexpr const char* kEscaperNames[] = {"&", "nohup", "setsid", "trap '' HUP", "double fork"};

// Each child writes its number, which is its index in kEscaperNames, and its process id. The
// backslashes keep the pane's shell from filling in its own id for $$, and exec keeps the id the
// same when sleep takes over. The last sleep keeps the pane's program itself running.
std::string escaper_script(const std::string& pids) {
    return "sh -c \"echo 0 \\$\\$ >> " + pids + "; exec sleep 1000\" &\n"
           "nohup sh -c \"echo 1 \\$\\$ >> " + pids + "; exec sleep 1000\" >/dev/null 2>&1 &\n"
           "setsid sh -c \"echo 2 \\$\\$ >> " + pids + "; exec sleep 1000\" &\n"
           "sh -c \"trap '' HUP; echo 3 \\$\\$ >> " + pids + "; exec sleep 1000\" &\n"
           "sh -c \"sh -c 'echo 4 \\$\\$ >> " + pids + "; exec sleep 1000' &\" &\n"
           "sleep 1000\n";
}

// The five children's ids, once each has written its line (10 s at most).
std::vector<pid_t> wait_for_escapers(const std::string& pids) {
    // 0 marks a child that has not reported.
    std::vector<pid_t> found(5, 0);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Opened anew on each round and read from the start, so seen counts all the lines written
        // so far.
        std::ifstream in(pids);
        int which = 0;
        long pid = 0;
        int seen = 0;
        while (in >> which >> pid)
            if (which >= 0 && which < 5) found[static_cast<std::size_t>(which)] = static_cast<pid_t>(pid), ++seen;
        // After the time limit the list goes back with its zeros, and started() reports which
        // children are missing.
        if (seen >= 5 || std::chrono::steady_clock::now() > give_up) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The names of the children still alive 5 s after the pane was ended.
std::string survivors(const std::vector<pid_t>& pids) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string alive_names;
    for (;;) {
        // Cleared on each round, so the result names only those alive at the last look.
        alive_names.clear();
        for (std::size_t i = 0; i < pids.size(); ++i)
            if (alive(pids[i])) alive_names += std::string(alive_names.empty() ? "" : ", ") + kEscaperNames[i];
        if (alive_names.empty() || std::chrono::steady_clock::now() > give_up) return alive_names;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Gives each test its own file for the children's ids, and kills whatever children a failed test
// leaves behind.
class EscapingChildren : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs running side by side out of each
        // other's file.
        pids_ = ::testing::TempDir() + "/tessaloo-escapers-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The script appends, so lines left from an earlier run would pass for this one's
        // children.
        std::filesystem::remove(pids_);
    }
    void TearDown() override {
        // An id of 0 must be left out: kill with pid 0 would signal this program's whole process
        // group.
        for (pid_t pid : started_)
            if (pid > 0 && alive(pid)) ::kill(pid, SIGKILL);
        std::filesystem::remove(pids_);
    }
    plat::PaneLaunch launch() const {
        plat::PaneLaunch l;
        l.program = "/bin/sh";
        l.args = {"-c", escaper_script(pids_)};
        return l;
    }
    std::vector<pid_t> started() {
        // Stored before the checks, so TearDown knows the children even when one of them did not
        // start.
        started_ = wait_for_escapers(pids_);
        for (std::size_t i = 0; i < started_.size(); ++i)
            EXPECT_TRUE(started_[i] > 0 && alive(started_[i])) << kEscaperNames[i] << " did not start";
        return started_;
    }

    std::string pids_;
    std::vector<pid_t> started_;
};

TEST_F(EscapingChildren, none_outlives_closing_its_pane) {
    auto opened = plat::open_pseudo_console(launch());
    ASSERT_TRUE(opened) << opened.error();
    auto pids = started();
    // The program is waited for on another thread while this one closes the console.
    std::thread waiter([&] { opened->process.wait(); });
    opened->console.close();
    waiter.join();
    EXPECT_EQ(survivors(pids), "");
}

TEST_F(EscapingChildren, none_outlives_the_pane_job_at_quit) {
    auto opened = plat::open_pseudo_console(launch());
    ASSERT_TRUE(opened) << opened.error();
    auto pids = started();
    std::thread waiter([&] { opened->process.wait(); });
    // Ends the pane by way of the job, with its console still open.
    plat::wait_pane_job(std::chrono::milliseconds(50));
    waiter.join();
    EXPECT_EQ(survivors(pids), "");
}

TEST_F(EscapingChildren, none_outlives_the_program_killed_outright) {
    // The program is a child process here, so that it can be killed with -9.
    pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        auto opened = plat::open_pseudo_console(launch());
        // _exit leaves at once, without running the exit handlers this copy of the test program
        // inherited.
        if (!opened) ::_exit(1);
        // The copy must never return from here, or it would go on to run the remaining tests; it
        // holds the pane open until it is killed.
        for (;;) ::pause();
    }
    // Works from the parent because both processes have the same pids_, set before the fork.
    auto pids = started();
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    // The program has been collected by waitpid, so the children are looked for only once it is
    // certainly dead.
    EXPECT_EQ(survivors(pids), "");
}

}  // namespace
