/*
 * Passes the child's three standard streams through files in root_, so a command can write any
 * amount without waiting for a reader. SetUp moves the whole test process into root_/work, and the
 * child starts there because run() names no folder in its plan. The stream files lie beside work,
 * so commands don't meet them among a test's own files.
 */
#pragma once
// Runs the built tessaloo_shell program (beside the test program) with
// arguments and standard input, and collects its status and both outputs.
// Each test gets a scratch folder as the child's current folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/launch.h"
#include "plat/paths.h"

namespace shell_test {

namespace fs = std::filesystem;

struct ShellRun {
    // Stays -1 when a stream file can't be opened, the start fails or the wait gives no status.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shell_binary() {
    fs::path self = core::path_from_utf8(plat::program_path());
    fs::path dir = self.parent_path();
    for (const char* name : {"tessaloo_shell", "tessaloo_shell.exe"})
        if (fs::exists(dir / name)) return core::path_to_utf8(dir / name);
    return core::path_to_utf8(dir / "tessaloo_shell");
}

inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_all(const fs::path& path, std::string_view bytes) {
    // A bare name such as "a.txt" has an empty parent, which create_directories would reject;
    // "a/git.cmd" gets its folder made first.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // a caller starts a child that reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

class ShellFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // A random part keeps test runs that overlap on one machine apart.
        root_ = fs::temp_directory_path() /
                ("tessaloo-shell-" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(std::random_device()()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "work");
        fs::current_path(root_ / "work");
    }
    void TearDown() override {
        // Comes before the removal because Windows won't delete a folder that is a process's
        // current one.
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    ShellRun run(const std::vector<std::string>& args, std::string_view input = "",
                 const plat::EnvChanges& env = {}) {
        // Written even for empty input, so the child meets end of file at once.
        write_all(root_ / "stdin.txt", input);
        auto in = plat::open_for_reading(core::path_to_utf8(root_ / "stdin.txt"));
        auto out = plat::open_for_writing(core::path_to_utf8(root_ / "stdout.txt"), false);
        auto err = plat::open_for_writing(core::path_to_utf8(root_ / "stderr.txt"), false);
        EXPECT_TRUE(in && out && err);
        ShellRun result;
        // EXPECT_TRUE only records the failure; this return keeps the empty results from being
        // dereferenced below.
        if (!in || !out || !err) return result;
        plat::LaunchPlan plan;
        plan.program = shell_binary();
        plan.args = args;
        plan.env = env;
        auto child = plat::start_process(plan, {&*in, &*out, &*err});
        EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().message);
        if (!child) return result;
        in->close();
        out->close();
        err->close();
        // The outputs are read only after this wait, when the child has finished writing.
        auto status = child->wait();
        result.status = status ? *status : -1;
        result.out = read_all(root_ / "stdout.txt");
        result.err = read_all(root_ / "stderr.txt");
        return result;
    }

    ShellRun line(std::string_view command, const plat::EnvChanges& env = {}) {
        return run({"-c", std::string(command)}, "", env);
    }

    fs::path previous_;
    fs::path root_;
};

}  // namespace shell_test
