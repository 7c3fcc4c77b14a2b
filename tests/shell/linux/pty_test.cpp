// The interactive shell in a real terminal: tmux runs tessaloo_shell in a
// pane of 80x24, keys are sent to it and the screen is read back.

#include <unistd.h>

#include <chrono>
#include <random>
#include <cstdio>
#include <thread>

#include "tests/shell/shell_runner.h"

namespace shell_test {
namespace {

constexpr auto screen_wait = std::chrono::seconds(15);

std::string run_capture(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::string sh_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

class Terminal : public ShellFolder {
protected:
    void SetUp() override {
        ShellFolder::SetUp();
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        socket_ = "tessaloo-shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()());
        std::string start = "cd " + sh_quote(core::path_to_utf8(fs::current_path())) + " && HOME=" +
                            sh_quote(core::path_to_utf8(root_)) + " PATH=/usr/bin:/bin tmux -L " + socket_ +
                            " -f /dev/null new-session -d -x 80 -y 24 -s t " +
                            sh_quote(sh_quote(shell_binary()) + (pane_mode() ? " --tessaloo" : "") + "; echo $? > " +
                                     sh_quote(core::path_to_utf8(root_ / "status.txt")));
        ASSERT_EQ(std::system(start.c_str()), 0);
        tmux("set-option -t t remain-on-exit on");
        if (pane_mode()) {
            // The prompt is only spaces: ready once the cursor stands after it.
            auto until = std::chrono::steady_clock::now() + screen_wait;
            while (tmux("display-message -p -t t '#{cursor_x}'") != "3\n" && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_EQ(tmux("display-message -p -t t '#{cursor_x}'"), "3\n")
                << "no prompt within " << screen_wait.count() << " s\n" << screen();
        } else {
            ASSERT_TRUE(wait_for("tessaloo>")) << screen();
        }
    }
    void TearDown() override {
        if (!socket_.empty()) tmux("kill-server");
        ShellFolder::TearDown();
    }

    std::string tmux(const std::string& args) {
        return run_capture("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }
    void keys(const std::string& keys) { tmux("send-keys -t t " + keys); }
    void type(std::string_view text) { tmux("send-keys -t t -l " + sh_quote(text)); }
    std::string screen() { return tmux("capture-pane -p -t t"); }

    // Waits until the screen holds `text` (the shell answers asynchronously).
    bool wait_for(std::string_view text) {
        auto until = std::chrono::steady_clock::now() + screen_wait;
        while (std::chrono::steady_clock::now() < until) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until the screen, trailing spaces and rows left out, ends with `text`.
    bool wait_for_end(std::string_view text) {
        auto until = std::chrono::steady_clock::now() + screen_wait;
        while (std::chrono::steady_clock::now() < until) {
            std::string joined;
            for (const std::string& row : rows()) joined += row + "\n";
            if (joined.ends_with(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The screen's rows with trailing spaces removed, empty rows at the end dropped.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        std::string text = screen();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string row = text.substr(start, end - start);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            out.push_back(row);
            start = end + 1;
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }

    virtual bool pane_mode() const { return false; }

    std::string socket_;
};

// In a GUI pane the prompt is three spaces; the marks around it are read by
// the GUI's terminal and never shown.
class PaneTerminal : public Terminal {
protected:
    bool pane_mode() const override { return true; }
};

TEST_F(PaneTerminal, shows_the_short_prompt) {
    type("echo hi");
    ASSERT_TRUE(wait_for("   echo hi")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for("   echo hi\nhi\n")) << screen();
    EXPECT_EQ(rows(), (std::vector<std::string>{"   echo hi", "hi"}));
}

TEST_F(Terminal, runs_a_line_and_shows_the_next_prompt) {
    type("echo hello");
    keys("Enter");
    ASSERT_TRUE(wait_for("hello\ntessaloo>")) << screen();
    EXPECT_EQ(rows(), (std::vector<std::string>{"tessaloo> echo hello", "hello", "tessaloo>"}));
}

TEST_F(Terminal, editing_keys_change_the_line) {
    type("echo wrong");
    keys("C-w");
    type("abd");
    keys("Left");
    type("c");
    keys("End");
    type(" zz");
    keys("BSpace C-a Right Right Right Right Right C-k");
    type(" ok");
    keys("C-e");
    type(" end");
    keys("Enter");
    ASSERT_TRUE(wait_for("\nok end\n")) << screen();
}

TEST_F(Terminal, alt_keys_and_escape) {
    type("echo keep");
    keys("M-x");  // Alt with a key never empties the line
    keys("Enter");
    ASSERT_TRUE(wait_for_end("\nkeepx\ntessaloo>\n")) << screen();
    type("echo gone");
    keys("Escape");
    // A key that follows Esc at once reads as Alt with that key, as in
    // every terminal; a person's next key comes later.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    type("echo fresh");
    keys("Enter");
    ASSERT_TRUE(wait_for("\nfresh\n")) << screen();
}

TEST_F(Terminal, history_search_by_what_was_typed) {
    // Each line is typed once the previous one has run, as a person would:
    // keys typed while a program runs are the program's to read.
    const std::pair<const char*, std::string> lines[] = {
        {"echo one", "one"}, {"echo two", "two"}, {"pwd", core::path_to_utf8(fs::current_path())}};
    for (const auto& [text, output] : lines) {
        type(text);
        keys("Enter");
        ASSERT_TRUE(wait_for_end(output + "\ntessaloo>\n")) << screen();
    }
    type("ec");
    keys("Up");
    ASSERT_TRUE(wait_for("tessaloo> echo two\n")) << screen();
    keys("Up");
    ASSERT_TRUE(wait_for("tessaloo> echo one\n")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for_end("tessaloo> echo one\none\ntessaloo>\n")) << screen();
    type("x");
    keys("Escape Up");  // Esc empties the line; Up then takes the newest entry
    keys("Enter");
    ASSERT_TRUE(wait_for_end("tessaloo> echo one\none\ntessaloo> echo one\none\ntessaloo>\n")) << screen();
}

TEST_F(Terminal, tab_completes_files_and_lists_choices) {
    write_all("alpha-file.txt", "alpha contents\n");
    write_all("beta-one.txt", "");
    write_all("beta-two.txt", "");
    type("cat alp");
    keys("Tab");
    ASSERT_TRUE(wait_for("tessaloo> cat alpha-file.txt")) << screen();
    keys("Enter");
    ASSERT_TRUE(wait_for_end("alpha contents\ntessaloo>\n")) << screen();
    type("ls bet");
    keys("Tab");
    ASSERT_TRUE(wait_for("tessaloo> ls beta-")) << screen();
    keys("Tab");
    ASSERT_TRUE(wait_for("beta-one.txt  beta-two.txt\ntessaloo> ls beta-")) << screen();
}

TEST_F(Terminal, ctrl_c_drops_the_line_or_stops_the_program_but_not_the_shell) {
    type("git sta");
    keys("C-c");
    ASSERT_TRUE(wait_for_end("tessaloo> git sta^C\ntessaloo>\n")) << screen();
    type("echo $?");
    keys("Enter");
    ASSERT_TRUE(wait_for_end("\n130\ntessaloo>\n")) << screen();
    type("sleep 30; echo after");
    keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("C-c");
    ASSERT_TRUE(wait_for_end("after\ntessaloo>\n")) << screen();
    type("echo alive");
    keys("Enter");
    ASSERT_TRUE(wait_for("\nalive\n")) << screen();
    // A built-in runs inside the shell and stops on Ctrl+C as a program would.
    type("cat /dev/zero; echo stopped=$?");
    keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("C-c");
    ASSERT_TRUE(wait_for_end("stopped=130\ntessaloo>\n")) << screen();
}

TEST_F(Terminal, a_resized_window_redraws_the_line_around_the_cursor) {
    std::string long_line = "echo ";
    for (int i = 0; i < 12; ++i) long_line += "word" + std::to_string(i) + " ";
    type(long_line + "end");
    ASSERT_TRUE(wait_for("end")) << screen();
    tmux("resize-window -t t -x 40 -y 24");
    // 40 columns: the prompt, then the last 29 characters up to the cursor.
    ASSERT_TRUE(wait_for("tessaloo> " + (long_line + "end").substr(long_line.size() + 3 - 29) + "\n")) << screen();
}

TEST_F(Terminal, exit_ends_the_shell_with_its_status) {
    type("exit 3");
    keys("Enter");
    auto until = std::chrono::steady_clock::now() + screen_wait;
    while (!fs::exists(root_ / "status.txt") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(read_all(root_ / "status.txt"), "3\n");
}

}  // namespace
}  // namespace shell_test
