// The guard as Claude Code runs it: the tessaloo program itself, the hook's
// JSON on its standard input.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/json.h"
#include "plat/captured.h"
#include "plat/paths.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string error;
};

Ran run_guard(const fs::path& program, std::vector<std::string> args, const std::string& input) {
    plat::CapturePlan plan;
    plan.program = program.string();
    plan.args = std::move(args);
    plan.input = input;
    auto run = plat::run_captured(plan, std::chrono::minutes(1));  // the guard answers at once
    EXPECT_TRUE(run) << (run ? "" : run.error().message);
    if (!run) return {};
    EXPECT_FALSE(run->timed_out);
    return {run->exit_code, std::move(run->error)};
}

std::string edit(const std::string& path) {
    std::string input = R"({"tool_name":"Edit","tool_input":{"file_path":)";
    core::json_write_string(path, input);
    return input + R"(,"old_string":"a","new_string":"b"}})";
}

}  // namespace

TEST(GuardProgram, refuses_edits_outside_and_shell_under_noshell_and_allows_inside) {
    const fs::path program = fs::path(plat::program_path()).parent_path() / "tessaloo";
    if (!fs::exists(program)) GTEST_SKIP() << "the tessaloo program is not built beside the tests: " << program;
    const fs::path root = make_unique_temp_folder("tessaloo-guard-program");
    fs::create_directories(root / "shop" / "app");
    fs::create_directories(root / "shop" / "app2");
    fs::create_directories(root / "secrets");
    fs::create_directory_symlink(root / "secrets", root / "shop" / "app" / "link");
    fs::create_directory_symlink(root / "secrets", root / "shop" / "app" / "deeplink");
    fs::create_symlink(root / "secrets" / "planted", root / "shop" / "app" / "dangling");
    const std::string project = (root / "shop").string();
    const std::string app = (root / "shop" / "app").string();

    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
    } cases[] = {
        {{"guard", "role", project, "shell", "app"}, edit(app + "/main.c"), 0},
        {{"guard", "role", project, "shell", "app"}, edit(app + "/../../secrets/key"), 2},
        {{"guard", "role", project, "shell", "app"}, edit((root / "secrets" / "key").string()), 2},
        {{"guard", "role", project, "shell", "app"}, edit(app + "/link/key"), 2},
        {{"guard", "role", project, "shell", "app"}, edit(project + "/app2/main.c"), 2},
        {{"guard", "role", project, "shell", "app"}, edit(app + "/deeplink/../key"), 2},
        {{"guard", "role", project, "shell", "app"}, edit(app + "/dangling"), 2},
        {{"guard", "role", project, "noshell", "app"}, R"({"tool_name":"Bash","tool_input":{"command":"rm -rf /"}})", 2},
        {{"guard", "role", project, "shell", "app"}, R"({"tool_name":"Bash","tool_input":{"command":"ls"}})", 0},
        {{"guard", "manager"}, edit(app + "/main.c"), 2},
        {{"guard"}, edit(app + "/main.c"), 2},
        {{"guard", "role", project, "shell", "app"}, "{broken", 2},
    };
    for (const auto& c : cases) {
        const Ran ran = run_guard(program, c.args, c.input);
        EXPECT_EQ(ran.status, c.status) << c.input;
        if (c.status == 2) {
            EXPECT_TRUE(ran.error.starts_with("tessaloo guard: ")) << ran.error;
            EXPECT_EQ(std::count(ran.error.begin(), ran.error.end(), '\n'), 1) << "one line: " << ran.error;
        } else {
            EXPECT_EQ(ran.error, "");
        }
    }
    fs::remove_all(root);
}
