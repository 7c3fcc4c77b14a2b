#include "app/panes/paneproc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fstream>

#include "app/app.h"
#include "app/panes/pane.h"
#include "plat/paths.h"

namespace {

// The UI thread's side: wake-ups counted, events drained as the window would.
struct FakeWindow {
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    app::AppChannel channel = app::make_app_channel(flag, [this] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    });

    // Drains until `done` says stop or ten seconds pass; a wake-up for
    // output takes what waits in the pane's buffer.
    template <class Done>
    bool drain(term::PaneOutputBuffer& buffer, std::string& output, int& exits, Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            {
                std::unique_lock lock(mutex);
                woken.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
            }
            flag->store(false);
            while (auto event = channel.events.try_receive()) {
                if (auto* out = std::get_if<app::PaneOutput>(&*event)) {
                    EXPECT_EQ(out->pane, 41u);
                    EXPECT_TRUE(out->bytes.empty());
                    buffer.take(output, 1 << 20);
                } else if (auto* exit = std::get_if<app::PaneExited>(&*event)) {
                    EXPECT_EQ(exit->pane, 41u);
                    ++exits;
                }
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
        return true;
    }
};

app::PaneLaunchInputs sh_inputs() {
    app::PaneLaunchInputs in;
    in.shell_setting = "/bin/sh";
    in.gui_program_path = plat::program_path();
    in.gui_process_id = plat::own_process_id();
    in.terminal_id = 41;
    in.path_value = plat::env("PATH").value_or("/usr/bin:/bin");
    in.folder = "/";
    return in;
}

// The state letter /proc gives a process ('S' sleeping, 'Z' ended but not
// yet reaped); none once it is gone.
std::optional<char> process_state(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
    return line[close + 2];
}

}  // namespace

TEST(PaneProgram, output_and_exit_reach_the_ui_thread) {
    FakeWindow window;
    auto pane = app::start_pane_program(sh_inputs(), window.channel.wake);
    ASSERT_TRUE(pane) << pane.error();
    // The exit may be reported before the last output: wait for both.
    ASSERT_TRUE(pane->input.write("echo \"$TERM\"\"/$TESSALOO_TERM_ID\"; sleep 0.2; exit 3\n"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "xterm-256color/%x-41", plat::own_process_id());
    std::string output;
    int exits = 0;
    EXPECT_TRUE(window.drain(*pane->output.get(), output, exits, [&] { return exits == 1 && output.find(expected) != std::string::npos; }))
        << output << " wants " << expected;
}

TEST(PaneProgram, closing_the_pane_ends_the_program) {
    FakeWindow window;
    auto pane = app::start_pane_program(sh_inputs(), window.channel.wake);
    ASSERT_TRUE(pane) << pane.error();
    std::string output;
    int exits = 0;
    pane->console.close();
    ASSERT_TRUE(window.drain(*pane->output.get(), output, exits, [&] { return exits == 1; }));
}

TEST(PaneProgram, a_missing_shell_is_reported_and_starts_nothing) {
    FakeWindow window;
    auto in = sh_inputs();
    in.shell_setting = "no-such-shell";
    auto pane = app::start_pane_program(in, window.channel.wake);
    ASSERT_FALSE(pane);
    EXPECT_EQ(pane.error(), "could not start no-such-shell: Can't find the program \"no-such-shell\" on PATH.");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(window.channel.events.try_receive());
}

// Closing a pane leaves the ending of its program to another thread: a
// program that ignores the hang-up is still running when the close returns
// (the UI thread does not wait out its grace), and is ended soon after.
TEST(PaneProgram, closing_panes_returns_before_a_stubborn_program_is_ended) {
    FakeWindow window;
    auto started = app::start_pane_program(sh_inputs(), window.channel.wake);
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(started->input.write("trap '' HUP; echo \"pi\"\"d=$$.\"\n"));
    std::string output;
    int exits = 0;
    std::string pid;
    ASSERT_TRUE(window.drain(*started->output.get(), output, exits, [&] {
        const std::size_t at = output.find("pid=");
        const std::size_t end = at == std::string::npos ? at : output.find('.', at);
        if (end == std::string::npos) return false;
        pid = output.substr(at + 4, end - at - 4);
        return true;
    })) << output;

    app::Terminals terminals;
    terminals.panes.emplace_back();
    terminals.panes.back().id = 41;
    terminals.panes.back().program = std::move(*started);
    app::close_panes_before(terminals, UINT64_MAX);
    EXPECT_TRUE(terminals.panes.empty());
    EXPECT_EQ(process_state(pid), std::optional<char>('S')) << "the close waited for the program to be ended";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_state(pid) == std::optional<char>('S') && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(process_state(pid), std::optional<char>('S')) << "the closed pane's program was never ended";
}
