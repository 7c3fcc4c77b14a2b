#include "space/tasks/build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "plat/pty.h"
#include "term/prompt.h"
#include "term/vt.h"

namespace {

// An agent in a real pane: it reads lines until "quit", saves each, and then
// leaves the pane at a shell prompt (a prompt mark and "$ ").
constexpr const char* kFakeAgent = R"(
import sys
log = sys.argv[1]
sys.stdout.write("agent> "); sys.stdout.flush()
for line in sys.stdin:
    with open(log, "a") as f:
        f.write(line)
    if line.strip() == "quit":
        break
    sys.stdout.write("agent> "); sys.stdout.flush()
sys.stdout.write("\r\n\x1b]133;A\x07$ "); sys.stdout.flush()
import time
time.sleep(30)
)";

TEST(FeatureBuildPane, MultiLineChangeArrivesAsOneLineAndIsRefusedAtTheShellPrompt) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "the stand-in agent needs /usr/bin/python3";
    const auto folder = std::filesystem::temp_directory_path() / "tessaloo-build-pane";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string heard = (folder / "heard").string();
    plat::PaneLaunch launch;
    launch.program = "/usr/bin/python3";
    launch.args = {"-c", kFakeAgent, heard};
    auto pane = plat::open_pseudo_console(launch);
    ASSERT_TRUE(pane) << pane.error();

    std::mutex mutex;
    std::string output;
    std::thread reader([&] {
        char buffer[4096];
        while (std::size_t n = pane->output.read(buffer, sizeof buffer)) {
            std::lock_guard lock(mutex);
            output.append(buffer, n);
        }
    });
    term::Terminal grid = term::new_terminal(80, 24);
    std::size_t fed = 0;
    auto wait_for = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                term::vt_parse(grid, std::string_view(output).substr(fed));
                fed = output.size();
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    auto read_heard = [&] {
        std::ifstream in(heard);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };

    tasks::Builds builds;
    tasks::record_build(builds, 3, 1, {});
    tasks::BuildPane build{&grid, false, [&](std::string_view bytes) { pane->input.write(bytes); }};
    ASSERT_TRUE(wait_for([&] { return output.find("agent> ") != std::string::npos; }));
    ASSERT_TRUE(*tasks::send_to_build(builds, 3, build, "make it blue\nand round", {}));
    ASSERT_TRUE(wait_for([&] { return read_heard() == "make it blue and round\n"; })) << read_heard();
    ASSERT_TRUE(*tasks::send_to_build(builds, 3, build, "quit", {}));
    ASSERT_TRUE(wait_for([&] { return term::at_prompt_line(grid); }));
    EXPECT_EQ(tasks::send_to_build(builds, 3, build, "rm -rf build", {}).error(),
              "The build's agent has stopped: start the build again");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_heard(), "make it blue and round\nquit\n");

    pane->console.close();
    reader.join();
    std::filesystem::remove_all(folder);
}

}  // namespace
