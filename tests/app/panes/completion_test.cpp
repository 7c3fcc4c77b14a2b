/*
 * Covers what gets typed into the shell when a completion is accepted, which names must be quoted
 * for that, and which folders count as agent configuration. The first two work on plain strings,
 * while the folder check runs against a real temporary tree because it looks inside each entry.
 */
#include "app/panes/completion.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/path.h"
#include "tests/core/temp_folder.h"

namespace {

std::string dels(std::size_t n) { return std::string(n, '\x7F'); }

}  // namespace

TEST(Completion, insert_text_erases_the_typed_part_and_quotes_when_needed) {
    struct Case {
        app::CompletionList list;
        std::string text;
    };
    // Each list gives the names, the selected index, how many typed characters to erase, and
    // whether an opening quote is already typed. In the second case that quote stays in place, so
    // four DELs remove only the typed letters and just the closing quote is added.
    const Case cases[] = {
        {{{"Program Files"}, 0, 3, false}, dels(3) + "\"Program Files\""},
        {{{"Program Files"}, 0, 4, true}, dels(4) + "Program Files\""},
        {{{"main.rs"}, 0, 4, false}, dels(4) + "main.rs"},
        {{{"a", "b&c"}, 1, 0, false}, "\"b&c\""},
        {{{"plain"}, 0, 0, false}, "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::completion_insert_text(c.list), c.text);
}

TEST(Completion, names_that_need_quotes) {
    // The literal is split before "break" because b is a hex digit and would otherwise be read as
    // part of the \xA0 escape.
    for (std::string name : {"a&b", "50%", "x`y", "no\xC2\xA0" "break", "a b", "f(1)", "a=b", "tab\there"}) {
        EXPECT_TRUE(app::completion_needs_quotes(name)) << name;
    }
    for (std::string name : {"file.txt", "my-file_2", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", ""}) {
        EXPECT_FALSE(app::completion_needs_quotes(name)) << name;
    }
}

TEST(Completion, agent_config_dirs_need_the_prefix_and_a_projects_folder) {
    namespace fs = std::filesystem;
    fs::path home = make_unique_temp_folder("tessaloo-agentdirs");
    fs::create_directories(home / ".claude" / "projects");
    fs::create_directories(home / ".claude-empty");
    fs::create_directories(home / ".claude-work" / "projects");
    // Where file names ignore case this is the same folder as .claude, yet the entry keeps the
    // spelling it was given, and that must fail.
    fs::create_directories(home / ".Claude" / "projects");
    fs::create_directories(home / ".claud" / "projects");
    fs::create_directories(home / ".clau" / "projects");
    fs::create_directories(home / "file");
    std::ofstream(home / "file" / ".claude") << "x";
    struct Case {
        fs::path path;
        bool passes;
    };
    const Case cases[] = {
        {home / ".claude", true},        {home / ".claude-empty", false}, {home / ".claude-work", true},
        {home / ".Claude", false},       {home / ".claud", true},         {home / ".clau", false},
        {home / "file" / ".claude", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::is_agent_config_dir(fs::directory_entry(c.path)), c.passes) << core::path_to_utf8(c.path);
    }
    fs::remove_all(home);
}
