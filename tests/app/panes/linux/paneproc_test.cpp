#include "app/panes/paneproc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
