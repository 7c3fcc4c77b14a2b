#include "space/agents/guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "core/path.h"

namespace fs = std::filesystem;

namespace {

std::string edit(const std::string& tool, const std::string& path) {
    const char* member = tool == "NotebookEdit" ? "notebook_path" : "file_path";
    std::string input = R"({"session_id":"s","tool_name":")" + tool + R"(","tool_input":{")" + member + R"(":)";
    core::json_write_string(path, input);
    return input + "}}";
}

std::string call(const std::string& tool) { return R"({"tool_name":")" + tool + R"(","tool_input":{"command":"ls"}})"; }

}  // namespace

TEST(Guard, allows_edits_only_inside_the_listed_folders) {
    const fs::path root = fs::temp_directory_path() / "tessaloo-guard-table";
    fs::remove_all(root);
    fs::create_directories(root / "shop" / "app");
    fs::create_directories(root / "shop" / "app2");
    fs::create_directories(root / "shop" / "docs");
    const std::string project = core::path_to_utf8(root / "shop");
    const std::string app = core::path_to_utf8(root / "shop" / "app");
    const struct {
        std::vector<std::string> args;
        std::string input;
        bool allow;
    } cases[] = {
        {{"role", project, "shell", "app"}, edit("Edit", app + "/main.c"), true},
        {{"role", project, "shell", "app"}, edit("Write", app + "/new/deep/file.c"), true},
        {{"role", project, "shell", "app"}, edit("NotebookEdit", app + "/n.ipynb"), true},
        {{"role", project, "shell", "app"}, edit("Edit", app + "/../docs/a.md"), false},
        {{"role", project, "shell", "app"}, edit("Edit", project + "/app2/main.c"), false},
        {{"role", project, "shell", "app"}, edit("MultiEdit", "/etc/passwd"), false},
        {{"role", project, "shell", app}, edit("Edit", app + "/x.c"), true},  // an absolute folder
        {{"role", project, "shell"}, edit("Edit", project + "/docs/a.md"), true},
        {{"role", project, "shell"}, edit("Edit", project + "/../outside.c"), false},
        {{"role", project, "shell", "app"}, call("Bash"), true},
        {{"role", project, "noshell", "app"}, call("Bash"), false},
        {{"role", project, "noshell", "app"}, call("PowerShell"), false},
        {{"role", project, "noshell", "app"}, call("Read"), true},
        {{"role", project, "shell", "app"}, R"({"tool_name":"Edit","tool_input":{}})", false},
        {{"role", project, "shell", "app"}, "not json", false},
        {{"role", project, "shell", "app"}, "", false},
        {{"manager"}, call("Read"), false},
        {{}, call("Read"), false},
        {{"role", project}, edit("Edit", app + "/main.c"), false},
        {{"role", project, "maybe"}, edit("Edit", app + "/main.c"), false},
    };
    for (const auto& c : cases) {
        const agents::GuardVerdict verdict = agents::guard_decision(c.args, c.input);
        EXPECT_EQ(verdict.allow, c.allow) << c.input << " with " << c.args.size() << " words";
        if (!verdict.allow) {
            EXPECT_FALSE(verdict.reason.empty());
            EXPECT_EQ(verdict.reason.find('\n'), std::string::npos) << "one line";
        }
    }
    fs::remove_all(root);
}

TEST(Guard, a_link_out_of_the_folder_is_followed) {
    const fs::path root = fs::temp_directory_path() / "tessaloo-guard-link";
    fs::remove_all(root);
    fs::create_directories(root / "shop" / "app");
    fs::create_directories(root / "elsewhere");
    std::error_code error;
    fs::create_directory_symlink(root / "elsewhere", root / "shop" / "app" / "out", error);
    if (error) GTEST_SKIP() << "this system would not make a folder link: " << error.message();
    const std::string project = core::path_to_utf8(root / "shop");
    const agents::GuardVerdict verdict = agents::guard_decision(
        {"role", project, "shell", "app"}, edit("Write", core::path_to_utf8(root / "shop" / "app" / "out" / "x.c")));
    EXPECT_FALSE(verdict.allow) << "the link leads outside app";
    fs::remove_all(root);
}

TEST(Guard, the_mode_answers_with_its_exit_status_and_one_line) {
    std::string written;
    term::ModeIo io;
    io.read_input = [](std::size_t) { return std::optional<std::string>(call("Bash")); };
    io.write_error = [&](std::string_view text) { written += text; };
    EXPECT_EQ(agents::guard_command({"role", "/p", "noshell"}, io), 2);
    EXPECT_EQ(written, "tessaloo guard: Shell commands are turned off for this worker.\n");
    written.clear();
    EXPECT_EQ(agents::guard_command({"role", "/p", "shell"}, io), 0);
    EXPECT_EQ(written, "");
    io.read_input = [](std::size_t) { return std::optional<std::string>(); };
    EXPECT_EQ(agents::guard_command({"role", "/p", "shell"}, io), 2) << "unreadable input refuses";
}
