/*
 * Runs install actions against fake shell script installers and checks the log, the notice at the
 * end and the cases where nothing starts. Seen supplies the InstallHost callbacks and keeps what
 * they report, while the test waits on a future for the notice. The notice can arrive before its
 * thread has finished, so the threads are joined before the log is read.
 */
#include "space/scan/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "tests/space/scan/linux/fakes.h"

namespace scan {
namespace {

using test::FakeFolder;

// Records what one run reports. The callbacks made by host() hold a pointer to this object, so it
// must outlive the threads they start.
struct Seen {
    std::mutex lock;
    std::vector<std::string> log;
    // A promise can be fulfilled once and gives out its future once, so each run that starts needs
    // a Seen of its own.
    std::promise<InstallNotice> ended;
    std::vector<std::thread> threads;
    InstallHost host() {
        InstallHost made;
        made.log = [this](std::string line) {
            // Lines may come from the job's thread while the test's thread is still busy.
            std::lock_guard hold(lock);
            log.push_back(std::move(line));
        };
        made.notice = [this](InstallNotice notice) { ended.set_value(std::move(notice)); };
        made.start_thread = [this](std::function<void()> job) { threads.emplace_back(std::move(job)); };
        return made;
    }
    // Destroying a thread that is still joinable ends the process. The joins run before the
    // members that the callbacks use are destroyed.
    ~Seen() {
        for (std::thread& t : threads) t.join();
    }
};

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RunInstallAction, runs_the_chosen_command_with_whole_arguments_and_tells_its_end) {
    FakeFolder fakes;
    // Each argument is written in brackets on its own line, so one that was split or merged would
    // show. The script then prints one line on each stream, and both must reach the log.
    fakes.program("npm", "for a in \"$@\"; do echo \"[$a]\"; done > \"" + fakes.file("args") +
                             "\"\necho added 1 package\necho 'npm warn deprecated' >&2");
    Seen seen;
    ASSERT_TRUE(run_install_action({Tool::Pnpm, "^9.1.0", "package.json"}, {"npm"}, fakes.first_on_path(), seen.host()));
    auto ended = seen.ended.get_future().get();
    EXPECT_EQ(ended, (InstallNotice{"Installing pnpm 9.1.0 with npm finished", "npm install -g pnpm@9.1.0", false}));
    EXPECT_EQ(read_text(fakes.file("args")), "[install]\n[-g]\n[pnpm@9.1.0]\n");
    // After the join the log is complete and can be read without the lock. Clearing the list keeps
    // the destructor from joining the same threads again.
    for (std::thread& t : seen.threads) t.join();
    seen.threads.clear();
    ASSERT_FALSE(seen.log.empty());
    EXPECT_EQ(seen.log.front(), "Installing pnpm 9.1.0 with npm: npm install -g pnpm@9.1.0");
    EXPECT_NE(std::find(seen.log.begin(), seen.log.end(), "added 1 package"), seen.log.end());
    EXPECT_NE(std::find(seen.log.begin(), seen.log.end(), "npm warn deprecated"), seen.log.end());
}

TEST(RunInstallAction, tells_a_failed_installer_and_one_not_found) {
    FakeFolder fakes;
    fakes.program("rustup", "echo 'error: toolchain not found' >&2\nexit 2");
    Seen failing;
    // The fake folder is the whole PATH: the script needs only shell built-ins, and an fnm
    // installed on the machine can't be found below.
    ASSERT_TRUE(run_install_action({Tool::Rust, "nightly-2024-01-02", "rust-toolchain"}, {"rustup"}, fakes.text(),
                                   failing.host()));
    EXPECT_EQ(failing.ended.get_future().get(),
              (InstallNotice{"Installing rust 2024 with rustup failed",
                             "rustup toolchain install nightly-2024-01-02 ended with exit code 2.", true}));

    Seen absent;
    // A missing program still returns true. The action was accepted, and its failure arrives
    // through the notice, just as an exit code does.
    ASSERT_TRUE(run_install_action({Tool::Node, "20", ".nvmrc"}, {"fnm"}, fakes.text(), absent.host()));
    EXPECT_EQ(absent.ended.get_future().get(),
              (InstallNotice{"Installing node 20 with fnm didn't start", "fnm was not found on PATH.", true}));
}

TEST(RunInstallAction, runs_nothing_for_a_value_that_is_not_a_plain_word) {
    FakeFolder fakes;
    fakes.program("rustup", "touch \"" + fakes.file("ran") + "\"");
    Seen seen;
    // The test must not wait on the future here, since no notice comes when nothing starts. It
    // looks instead for a started thread and for the file the script would leave.
    EXPECT_FALSE(run_install_action({Tool::Rust, "stable & calc", "rust-toolchain"}, {"rustup"}, fakes.first_on_path(),
                                    seen.host()));
    // Refused for another reason: the range is empty, but Npm has no install command.
    EXPECT_FALSE(run_install_action({Tool::Npm, "", "package.json"}, {"npm"}, fakes.first_on_path(), seen.host()));
    EXPECT_TRUE(seen.threads.empty());
    EXPECT_FALSE(std::filesystem::exists(fakes.file("ran")));
}

}  // namespace
}  // namespace scan
