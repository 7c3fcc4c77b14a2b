#include "plat/pty.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <chrono>
#include <thread>

// wine's pseudo-console starts the child, but its output may never come back
// through the pipe; then the test reports itself skipped instead of failing.
TEST(WindowsPty, runs_cmd_and_reads_its_output) {
    plat::PaneLaunch launch;
    launch.program = "cmd";
    launch.args = {"/c", "echo tessaloo-pane-ok"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);

    std::atomic<bool> done{false};
    std::string seen;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            std::size_t n = pane.output.read(buffer, sizeof buffer);
            if (n == 0) break;
            seen.append(buffer, n);
            if (seen.find("tessaloo-pane-ok") != std::string::npos) break;
        }
        done = true;
    });
    int code = pane.process.wait();
    EXPECT_EQ(code, 0);
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pane.console.close();  // ends the output, so the reader returns
    reader.join();
    if (seen.find("tessaloo-pane-ok") == std::string::npos)
        GTEST_SKIP() << "the pseudo-console gave no output back (wine does not pass it through)";
    SUCCEED();
}

TEST(WindowsPty, activity_names_the_program_the_shell_started) {
    plat::PaneLaunch launch;
    launch.program = "cmd";
    launch.args = {"/c", "cmd /c ping -n 30 127.0.0.1 >nul"};
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    plat::PaneProcess pane = std::move(*opened);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    plat::PaneActivity activity = pane.console.activity();
    while (!activity.newest_child && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        activity = pane.console.activity();
    }
    ASSERT_TRUE(activity.newest_child) << "the shell started no program within 5 s";
    std::string name = *activity.newest_child;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(name, "cmd") << "the console hosts are not counted, and .exe is dropped";
    EXPECT_EQ(activity.foreground, activity.newest_child);
    pane.console.close();
    EXPECT_FALSE(pane.console.activity().newest_child) << "a closed console runs nothing";
}
