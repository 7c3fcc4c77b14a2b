// The own shell in a pane as the pane's terminal shows it: its output read
// from the pseudo-console and applied to a Terminal, whatever console host
// runs the pseudo-console (the system's, or wine's, which keeps escape
// sequences as text in its cells).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/pty.h"
#include "tests/term/helpers.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace term {
namespace {

namespace fs = std::filesystem;

// A pane's program with its output applied to a Terminal on the test's
// thread, as the pane applies it on the UI thread, answers included.
class ShownPane {
public:
    ShownPane(plat::PaneProcess opened, int cols, int rows)
        : pane_(std::move(opened)), terminal(new_terminal(cols, rows)) {
        reader_ = std::thread([this] {
            char buffer[8192];
            for (std::size_t n; (n = pane_.output.read(buffer, sizeof buffer)) > 0;) {
                std::lock_guard hold(lock_);
                chunks_.emplace_back(buffer, n);
                arrived_.notify_all();
            }
            std::lock_guard hold(lock_);
            ended_ = true;
            arrived_.notify_all();
        });
    }
    ~ShownPane() {
        type("exit\r");
        plat::wait_pane_job(std::chrono::seconds(10));
        pane_.console.close();  // ends the output, so the reader returns
        reader_.join();
    }

    void type(std::string_view keys) { pane_.input.write(keys); }

    // Applies output as it comes until `shown` holds; false when it did not
    // within `limit` or the output ended first.
    bool wait_until(const std::function<bool(const Terminal&)>& shown, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (shown(terminal)) return true;
            std::deque<std::string> taken;
            {
                std::unique_lock hold(lock_);
                if (!arrived_.wait_until(hold, deadline, [&] { return !chunks_.empty() || ended_; })) return false;
                if (chunks_.empty()) return false;
                taken.swap(chunks_);
            }
            for (const std::string& chunk : taken) {
                vt_parse(terminal, chunk);
                if (!terminal.reply.empty()) pane_.input.write(terminal.reply);
                terminal.reply.clear();
            }
        }
    }

private:
    plat::PaneProcess pane_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::string> chunks_;
    bool ended_ = false;
    std::thread reader_;

public:
    Terminal terminal;
};

// The row that shows `text` (trailing spaces aside), or -1.
int row_showing(const Terminal& t, std::string_view text) {
    for (int y = 0; y < t.rows; ++y)
        if (test::screen_text(t, y) == text) return y;
    return -1;
}

// The pane learns the shell's folder from the prompt's mark, the prompt's
// row holds nothing but what the shell draws there, and `echo hi` shows its
// output on the row under the command, with the next prompt under that.
TEST(OwnShellPane, echo_output_goes_under_the_command_and_the_folder_is_the_shells) {
    const fs::path shell = core::path_from_utf8(plat::program_path()).parent_path() / "tessaloo_shell.exe";
    if (!fs::exists(shell)) GTEST_SKIP() << "tessaloo_shell.exe is not built beside the tests";
    const fs::path folder = fs::temp_directory_path() / "tessaloo-pane-rows";
    fs::create_directories(folder);

    plat::PaneLaunch launch;
    launch.program = core::path_to_utf8(shell);
    launch.args = {"--tessaloo"};
    launch.folder = core::path_to_utf8(folder);
    auto opened = plat::open_pseudo_console(launch);
    ASSERT_TRUE(opened) << opened.error();
    ShownPane pane(std::move(*opened), 80, 24);
    const auto screen = [&] { return test::screen_lines(pane.terminal); };

    const auto folder_reported = [](const Terminal& t) { return t.folder.has_value(); };
    ASSERT_TRUE(pane.wait_until(folder_reported, std::chrono::seconds(30)))
        << "the prompt reported no folder: " << screen();
    EXPECT_EQ(test::screen_text(pane.terminal, pane.terminal.y), "") << screen();
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(core::path_from_utf8(*pane.terminal.folder), folder, ec))
        << *pane.terminal.folder << " is not " << folder.string();

    pane.type("echo hi\r");
    const auto answered = [](const Terminal& t) {
        const int command = row_showing(t, "   echo hi");
        return command >= 0 && command + 1 < t.rows && test::screen_text(t, command + 1) == "hi" && t.y == command + 2;
    };
    EXPECT_TRUE(pane.wait_until(answered, std::chrono::seconds(30))) << screen();
    EXPECT_EQ(test::screen_text(pane.terminal, pane.terminal.y), "") << screen();
}

}  // namespace
}  // namespace term
