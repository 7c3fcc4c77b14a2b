#include "space/agents/guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <utility>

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

TEST(Guard, a_write_is_judged_where_the_walk_of_its_path_lands) {
    const fs::path root = fs::temp_directory_path() / ("tessaloo-guard-walk-" + std::to_string(std::random_device()()));
    fs::create_directories(root / "shop" / "app" / "sub" / "deeper");
    fs::create_directories(root / "shop" / "docs");
    fs::create_directories(root / "elsewhere" / "inner");
    const fs::path shop = root / "shop";
    const fs::path app = shop / "app";
    const fs::path out = root / "elsewhere";
    const std::pair<fs::path, fs::path> links[] = {
        {out / "inner", app / "deeplink"},          // a folder outside
        {out / "new.c", app / "dangling"},          // a file outside that a write would make
        {"../../elsewhere/rel.c", app / "dangling-relative"},
        {"sub/made.c", app / "dangling-inside"},    // a file inside that a write would make
        {"chain2", app / "chain1"},                 // a chain that ends outside
        {out, app / "chain2"},
        {"hop2", app / "hop1"},                     // a chain that ends inside
        {"sub", app / "hop2"},
        {"loop2", app / "loop1"},
        {"loop1", app / "loop2"},
        {"sub/deeper", app / "inward"},             // a link that stays inside
        {"../docs", app / "todocs"},                // inside the project, outside app
    };
    for (const auto& [target, at] : links) {
        std::error_code error;
        fs::create_symlink(target, at, error);
        if (error) {
            fs::remove_all(root);
            GTEST_SKIP() << "this system would not make a link: " << error.message();
        }
    }
    const std::string project = core::path_to_utf8(shop);
    auto in = [](const fs::path& path) { return core::path_to_utf8(path); };
    const struct {
        std::string file;
        bool in_app;      // allowed for a worker limited to app
        bool in_project;  // allowed for one limited to the project
    } cases[] = {
        {in(app / "deeplink" / ".." / "x.c"), false, false},  // the system writes elsewhere/x.c
        {in(app / "deeplink" / "y.c"), false, false},
        {in(app / "dangling"), false, false},                  // the write makes elsewhere/new.c
        {in(app / "dangling-relative"), false, false},
        {in(app / "dangling-inside"), true, true},
        {in(app / "sub" / ".." / "main.c"), true, true},       // ".." after a real folder
        {in(app / "chain1" / "z.c"), false, false},
        {in(app / "hop1" / "z.c"), true, true},
        {in(app / "loop1" / "z.c"), false, false},             // a loop is refused, never followed for ever
        {in(app / "inward" / "w.c"), true, true},
        {in(app / "todocs" / "a.md"), false, true},
        // Inside after the links, outside once ".." is taken off the text
        // (app/x.c against shop/x.c): a tool that tidies the path first
        // would write the other one.
        {in(app / "inward" / ".." / ".." / "x.c"), false, true},
    };
    for (const auto& c : cases) {
        for (const bool whole_project : {false, true}) {
            std::vector<std::string> args = {"role", project, "shell"};
            if (!whole_project) args.push_back("app");
            const agents::GuardVerdict verdict = agents::guard_decision(args, edit("Write", c.file));
            EXPECT_EQ(verdict.allow, whole_project ? c.in_project : c.in_app)
                << c.file << (whole_project ? " for the project" : " for app") << ": " << verdict.reason;
            if (!verdict.allow) {
                EXPECT_EQ(verdict.reason.find('\n'), std::string::npos) << "one line";
            }
        }
    }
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
