// Windows rules of the shell, run under the system's own programs: program
// extensions, batch files and cmd's own commands through cmd.exe.

#include "shell/names.h"

#include "tests/shell/shell_runner.h"

namespace shell_test {
namespace {

using WindowsRules = ShellFolder;

std::string text(const fs::path& path) { return core::path_to_utf8(fs::absolute(path).lexically_normal()); }

TEST_F(WindowsRules, lookup_tries_program_extensions_in_order) {
    write_all(root_ / "a/git.cmd", "");
    write_all(root_ / "b/git.exe", "");
    write_all(root_ / "b/git.cmd", "");
    write_all(root_ / "b/git", "");
    write_all(root_ / "b/deploy.sh", "");
    write_all(root_ / "b/tool.EXE", "");
    std::string path = text(root_ / "a") + ";\"" + text(root_ / "b") + "\"";
    EXPECT_EQ(shell::find_program("git", path), text(root_ / "a/git.cmd"));
    EXPECT_EQ(shell::find_program("git", text(root_ / "b")), text(root_ / "b/git.exe"));
    EXPECT_EQ(shell::find_program("deploy.sh", path), text(root_ / "b/deploy.sh"));
    EXPECT_EQ(shell::find_program("TOOL.exe", path), text(root_ / "b/TOOL.exe"));
    write_all("local.bat", "");
    EXPECT_EQ(shell::find_program("local", path), text("local.bat"));
    EXPECT_EQ(shell::find_program(".\\local.bat", std::nullopt), text("local.bat"));
    EXPECT_FALSE(shell::find_program("sub\\local", path));
    EXPECT_EQ(shell::split_search_path("c:\\a;;\"c:\\b;c\""), (std::vector<std::string>{"c:\\a", "c:\\b;c"}));
}

// Words with a % are left to the pure test of the quoting: wine's cmd.exe
// expands the value of a variable once more, where Windows' does not.
TEST_F(WindowsRules, cmd_commands_take_hostile_words_literally) {
    ShellRun r = line("mkdir \"a&b c^d\" \"x)(y\" x=1 'q\"&echo INJECTED&\"'");
    EXPECT_EQ(r.out.find("INJECTED"), std::string::npos) << r.out;
    // What the shell and cmd said, should a folder be missing.
    const std::string said = "status " + std::to_string(r.status) + ", out: " + r.out + ", err: " + r.err;
    EXPECT_TRUE(fs::is_directory("a&b c^d")) << said;
    EXPECT_TRUE(fs::is_directory("x)(y")) << said;
    EXPECT_TRUE(fs::is_directory("x=1")) << said;
}

TEST_F(WindowsRules, batch_files_get_their_arguments) {
    write_all("show.cmd", "@echo [%1] [%2]\r\n");
    ShellRun r = line("show \"a b\" x&y", {});
    EXPECT_EQ(r.out, "");  // & ends nothing: it is refused by the parser
    r = line("show \"a b\" \"x&y\"");
    EXPECT_EQ(r.out, "[\"a b\"] [\"x&y\"]\r\n") << r.err;
    r = line("show '' \"$UNSET\"");  // empty words still reach the program
    EXPECT_EQ(r.out, "[\"\"] [\"\"]\r\n") << r.err;
    r = line("show \"100%\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "show: batch file arguments are invalid\n");
}

TEST_F(WindowsRules, scripts_need_their_interpreter) {
    write_all("deploy.sh", "echo hi\n");
    write_all("build.py", "print(1)\n");
    write_all("notes.txt", "plain\n");
    std::string here = text(".");
    struct Case {
        const char* line;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"deploy.sh", 1, here + "\\deploy.sh: needs bash; install Git for Windows (gitforwindows.org)\n"},
        {"build.py", 127, "command not found: py\n"},
        {"notes.txt", 1,
         here + "\\notes.txt: not a program, and no #! line or known script extension says what runs it\n"},
    };
    for (const Case& c : cases) {
        ShellRun r = line(c.line, {{"PATH", "C:\\windows\\system32"}});
        EXPECT_EQ(r.status, c.status) << c.line;
        EXPECT_EQ(r.err, c.err) << c.line;
    }
}

TEST_F(WindowsRules, a_drive_letter_alone_goes_to_its_root) {
    EXPECT_EQ(line("c:; pwd").out, "C:\\\n");
    EXPECT_EQ(line("cd C:; pwd").out, "C:\\\n");
}

TEST_F(WindowsRules, builtins_pipes_and_statuses) {
    write_all("a.txt", "one\n");
    EXPECT_EQ(line("type a.txt | cat").out, "one\n");
    EXPECT_EQ(line("echo x > o.txt; cat o.txt; nosuch; echo $?").out, "x\n127\n");
    EXPECT_EQ(line("exit 7").status, 7);
    EXPECT_EQ(line("echo '' \"$UNSET\" x").out, "  x\n");
    EXPECT_EQ(line("which del").out, "del: cmd builtin\n");
}

}  // namespace
// The command line reaches the shell as UTF-16 and its words as UTF-8.
TEST_F(WindowsRules, arguments_outside_the_code_page_arrive_whole) {
    ShellRun r = line("echo caf\xC3\xA9 \xF0\x9F\x98\x80 \xE6\x97\xA5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE6\x97\xA5\n");
}

}  // namespace shell_test
