// tessaloo_shell run end to end in -c and standard-input mode, with real
// programs from /bin.

#include <sys/stat.h>

#include "tests/shell/shell_runner.h"

namespace shell_test {
namespace {

using Exec = ShellFolder;

// Status 2 stands for wrong usage or a line that does not parse, 127 for a command not found, and
// 1 for a command that failed or that the shell refused.
TEST_F(Exec, exit_statuses_of_modes_and_lines) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    // Mode words are matched by exact case, so NOTIFY is wrong usage while notify works; command
    // names are not, so CD counts as cd. 2147483648 is one more than a 32-bit signed integer
    // holds, and exit -1 shows as 255 because a process reports the low 8 bits.
    const Case cases[] = {
        {{"-c", "exit 3"}, 3, ""},
        {{"-c", "false"}, 1, ""},
        {{"-c", "true"}, 0, ""},
        {{"-c"}, 2, "usage: tessaloo-shell [-c COMMAND]\n"},
        {{"-c", "a", "b"}, 2, "usage: tessaloo-shell [-c COMMAND]\n"},
        {{"NOTIFY"}, 2, "usage: tessaloo-shell [-c COMMAND]\n"},
        {{"--help", "x"}, 2, "usage: tessaloo-shell [-c COMMAND]\n"},
        {{"-c", "echo \"unclosed"}, 2, "unclosed quote\n"},
        {{"-c", "nosuch"}, 127, "command not found: nosuch\n"},
        {{"-c", "exit 1x"}, 1, "exit status must be an integer\n"},
        {{"-c", "exit 2147483648"}, 1, "exit status must be an integer\n"},
        {{"-c", "exit -1"}, 255, ""},
        {{"-c", "$UNSET"}, 1, "expected a command (it expanded to nothing)\n"},
        {{"-c", "cd src | cat"}, 1, "cd must be used without pipes or redirects\n"},
        {{"-c", "CD src > x"}, 1, "cd must be used without pipes or redirects\n"},
        {{"-c", "cd -"}, 1, "cd: no previous directory\n"},
        {{"-c", "cd a b"}, 1, "invalid arguments for cd\n"},
        {{"-c", "set A=1 B C=3"}, 1, "set: expected NAME=value, got B\n"},
        {{"-c", "unset"}, 1, "invalid arguments for unset\n"},
        {{"-c", "clear now"}, 1, "invalid arguments for clear\n"},
        {{"--builtin", "cd"}, 1, "invalid arguments for cd\n"},
        {{"--builtin", "pwd", "x"}, 1, "invalid arguments for pwd\n"},
        {{"notify"}, 0, ""},
    };
    for (const Case& c : cases) {
        ShellRun r = run(c.args);
        std::string shown = c.args.empty() ? "" : c.args.back();
        EXPECT_EQ(r.status, c.status) << shown;
        EXPECT_EQ(r.err, c.err) << shown;
    }
}

// The joiners || and && have equal rank and go left to right by the last status. After true || the
// echo a is skipped, the status stays 0, and && still runs echo b.
TEST_F(Exec, joiners_variables_and_expansion) {
    struct Case {
        const char* line;
        const char* out;
    };
    // An unquoted word that expands to nothing vanishes, while a quoted one stays as an empty
    // argument, so the echo with two empty words prints two spaces before x. Values are neither
    // split nor globbed: the two spaces in X survive and the star in A stays a star. Variable
    // names ignore case, so set path changes where sh is looked up. A line enters history before
    // it runs and so lists itself.
    const Case cases[] = {
        {"false; echo $?", "1\n"},
        {"nosuch; echo $?", "127\n"},
        {"false || echo a && echo b", "a\nb\n"},
        {"true || echo a && echo b", "b\n"},
        {"exit 3; echo no", ""},
        {"echo $UNSET x", "x\n"},
        {"printf '[%s]' '' \"\" \"$UNSET\" x", "[][][][x]"},
        {"echo '' \"$UNSET\" x", "  x\n"},
        {"echo -n a b; echo", "a b\n"},
        {"echo a -n", "a -n\n"},
        {"echo *.nomatch '*'", "*.nomatch *\n"},
        {"set A=* B=a=b; echo $A $B ${b}", "* a=b a=b\n"},
        {"set X=\"a  b\"; echo $X", "a  b\n"},
        {"set path=/nowhere; sh -c true; echo $?", "127\n"},
        {"unset HOME; echo $HOME", "/home/shell-test\n"},
        {"echo ~ ~/x a~", "/home/shell-test /home/shell-test/x a~\n"},
        {"set A=1; sh -c 'echo $A'", "1\n"},
        {"unset SHELL_TEST_VAR; sh -c 'echo [$SHELL_TEST_VAR]'", "[]\n"},
        {"echo $env:SHELL_TEST_VAR", "inherited\n"},
        {"history", "   1  history\n"},
        {"echo a; echo a; history", "a\na\n   1  echo a; echo a; history\n"},
        {"set ProgramFiles(x86)=x; echo ${PROGRAMFILES(X86)}", "x\n"},
    };
    plat::EnvChanges env = {{"HOME", "/home/shell-test"}, {"SHELL_TEST_VAR", "inherited"}};
    for (const Case& c : cases) {
        ShellRun r = line(c.line, env);
        EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
    }
}

TEST_F(Exec, set_lists_the_environment_with_the_shells_changes) {
    // An inherited name keeps its spelling in the listing, a new one is shown in capitals, as zz_t
    // is, and setting an inherited one anew under other case lists the new spelling.
    plat::EnvChanges env = {{"Shell_Test_Var", "inherited"}, {"SHELL_TEST_GONE", "x"}};
    std::string listing = line("set zz_t=1; unset SHELL_TEST_GONE; export", env).out;
    EXPECT_NE(listing.find("\nShell_Test_Var=inherited\n"), std::string::npos);
    EXPECT_NE(listing.find("\nZZ_T=1\n"), std::string::npos);
    EXPECT_EQ(listing.find("SHELL_TEST_GONE"), std::string::npos);
    // Sorted without regard to ASCII case: S... before Z...
    EXPECT_LT(listing.find("Shell_Test_Var="), listing.find("ZZ_T="));

    listing = line("set SHELL_TEST_VAR=mine; set", env).out;
    EXPECT_NE(listing.find("\nSHELL_TEST_VAR=mine\n"), std::string::npos);
}

TEST_F(Exec, pipelines_and_redirections_of_real_programs) {
    write_all("in.txt", "b\na\nc\n");
    struct Case {
        const char* line;
        const char* out;
        int status;
    };
    // A pipeline has the status of its last stage. Redirections apply left to right: in 2>&1 >
    // only.txt, error output copies the old standard output before that moves to the file, so err
    // is printed and only out is stored. A redirect also wins over the pipe, which leaves cat with
    // nothing to read. Exit 300 becomes 300 - 256 = 44, and signal 15 becomes 128 + 15 = 143.
    const Case cases[] = {
        {"sort < in.txt | head -n 2", "a\nb\n", 0},
        {"false | true", "", 0},
        {"true | false", "", 1},
        {"echo hi > out.txt; echo again >> out.txt; cat out.txt", "hi\nagain\n", 0},
        {"sh -c 'echo out; echo err >&2' > both.txt 2>&1; cat both.txt", "out\nerr\n", 0},
        {"sh -c 'echo out; echo err >&2' &> both.txt; cat both.txt", "out\nerr\n", 0},
        {"sh -c 'echo err >&2' 2>&1 | tr a-z A-Z", "ERR\n", 0},
        {"sh -c 'echo out; echo err >&2' 2>&1 > only.txt; cat only.txt", "err\nout\n", 0},
        {"echo to-f > f.txt | cat; cat f.txt", "to-f\n", 0},
        {"sort < missing.txt", "", 1},
        {"yes | head -n 2", "y\ny\n", 0},
        {"sh -c 'exit 300'", "", 44},
        {"sh -c 'kill -TERM $$'", "", 143},
    };
    for (const Case& c : cases) {
        ShellRun r = line(c.line);
        EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
        EXPECT_EQ(r.status, c.status) << c.line;
    }
    ShellRun to_error = line("sh -c 'echo moved' >&2");
    EXPECT_EQ(to_error.out, "");
    EXPECT_EQ(to_error.err, "moved\n");
    ShellRun missing = line("echo x | sort < missing.txt");
    EXPECT_TRUE(missing.err.starts_with("missing.txt: No such file or directory (os error 2)")) << missing.err;
    EXPECT_EQ(missing.out, "");
}

TEST_F(Exec, builtins_list_copy_and_answer_which) {
    fs::create_directories("src/.git");
    write_all("src/b", "");
    write_all("src/A", "");
    write_all("file.txt", "text");
    write_all("a.txt", "one\n");
    write_all("b.txt", "two\n");
    // 4 MiB is far more than a pipe buffers by default, so cat is still writing when head leaves
    // after one byte.
    write_all("big.txt", std::string(4 << 20, 'x'));
    struct Case {
        const char* line;
        const char* out;
        int status;
    };
    // With several arguments ls puts a heading over the folder, even when the other argument is
    // missing. cat stops at the first file it cannot open, so the text of b.txt is not printed.
    const Case cases[] = {
        {"cd src; ls", ".git/\nA\nb\n", 0},
        {"ls src", ".git/\nA\nb\n", 0},
        {"ls file.txt src", "file.txt\n\nsrc:\n.git/\nA\nb\n", 0},
        {"ls nothere src", "\nsrc:\n.git/\nA\nb\n", 1},
        {"cat a.txt missing.txt b.txt", "one\n", 1},
        {"type a.txt b.txt", "one\ntwo\n", 0},
        {"echo piped | cat", "piped\n", 0},
        {"which ls LS cd", "ls: shell builtin\nLS: shell builtin\ncd: shell builtin\n", 0},
        {"which sh", "/usr/bin/sh\n", 0},
        {"which nosuch", "", 1},
        {"true x; false x; echo $?", "1\n", 0},
        {"ls src | head -c 1", ".", 0},
        {"cat big.txt | head -c 1", "x", 0},
    };
    for (const Case& c : cases) {
        ShellRun r = line(c.line, {{"PATH", "/usr/bin:/bin"}});
        EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
        EXPECT_EQ(r.status, c.status) << c.line;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << c.line;  // a reader that went away is no error
        }
    }
    // A reader that goes away ends a built-in quietly with status 0.
    ShellRun broken = line("bash -c '\"$0\" --builtin cat big.txt | head -c 1 > /dev/null; echo ${PIPESTATUS[0]}' " +
                           shell_binary());
    EXPECT_EQ(broken.out, "0\n");
    EXPECT_EQ(broken.err, "");
    EXPECT_EQ(line("ls nothere").err, "ls: nothere: not found\n");
    EXPECT_EQ(line("which nosuch").err, "command not found: nosuch\n");
    EXPECT_TRUE(line("cat missing.txt").err.starts_with("cat: missing.txt: No such file or directory"));
}

TEST_F(Exec, folders_change_by_cd_and_typed_alone) {
    fs::create_directories("a/b");
    std::string start = core::path_to_utf8(fs::current_path());
    ShellRun r = line("cd a; pwd; cd -; a/b; pwd; ..; pwd; cd -; pwd; cd nosuch; pwd; ~; pwd", {{"HOME", start}});
    // cd - prints the folder it returns to; a folder typed alone changes silently. Of the three
    // a/b lines in a row, one is printed by the second cd - and two by pwd before and after the
    // failed cd, which must not move the shell.
    EXPECT_EQ(r.out, start + "/a\n" + start + "\n" + start + "/a/b\n" + start + "/a\n" + start + "/a/b\n" + start +
                         "/a/b\n" + start + "/a/b\n" + start + "\n");
    EXPECT_TRUE(r.err.starts_with("cd: nosuch: No such file or directory")) << r.err;
    // A path that is not a folder runs as a command.
    EXPECT_EQ(line("a/nosuch").status, 127);
}

TEST_F(Exec, a_stage_that_cannot_start_stops_the_pipeline) {
    // The file is there and may be executed, but Linux reports no such file for its interpreter.
    // Hence status 1 with the system's message, not 127.
    write_all("broken", "#!/nonexistent/interpreter\n");
    ::chmod("broken", 0755);
    // The first stage would run for 20 seconds, so a shell that waited for it after the second
    // failed would hold up the test.
    ShellRun r = line("sleep 20 | ./broken");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "./broken: No such file or directory (os error 2)\n");
}

TEST_F(Exec, scripts_run_by_their_first_line_or_extension) {
    // Each file takes another route: tool.sh has no #! line and goes by its extension, tagged has
    // no extension and goes by its #! line, and notes.txt has neither. All are executable, so
    // permission is not what stops the last.
    write_all("tool.sh", "echo from-sh \"$@\"\n");
    write_all("tagged", "#!/bin/sh\necho tagged \"$1\"\n");
    write_all("notes.txt", "plain\n");
    for (const char* name : {"tool.sh", "tagged", "notes.txt"}) ::chmod(name, 0755);
    EXPECT_EQ(line("./tool.sh a").out, "from-sh a\n");
    EXPECT_EQ(line("./tagged b").out, "tagged b\n");
    ShellRun text = line("./notes.txt");
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("notes.txt: not a program, and no #! line or known script extension says what runs it"),
              std::string::npos);
}

TEST_F(Exec, standard_input_lines_run_in_order_and_children_read_nothing) {
    ShellRun r = run({}, "echo a\r\nexit 4\necho b\n");
    EXPECT_EQ(r.out, "a\n");
    EXPECT_EQ(r.status, 4);

    // If cat inherited standard input it would swallow the lines after it; it reads an empty input
    // instead. The last line runs although no newline ends it, and X lasts from one line to the
    // next.
    r = run({}, "cat\necho after\nset X=1\necho $X");
    EXPECT_EQ(r.out, "after\n1\n");
    EXPECT_EQ(r.status, 0);

    write_all("f.txt", "from-file\n");
    r = run({}, "cat < f.txt\n");
    EXPECT_EQ(r.out, "from-file\n");

    r = run({}, "echo \xff\xfe\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "standard input is not UTF-8 text\n");
}

TEST_F(Exec, builtins_run_inside_the_shell_and_take_arguments_of_any_length) {
    // Longer than any one argument a program may be handed on Linux.
    const std::string big(200'000, 'a');
    struct Case {
        std::string line;
        std::string out;
    };
    // The added lengths are those of the messages: for ls, 4 bytes before the name, 11 after it
    // and a newline make 16; for which, 19 before the name and a newline make 20.
    const Case cases[] = {
        {"echo " + big, big + "\n"},
        {"echo -n " + big + " | wc -c", "200000\n"},
        {"echo " + big + " > big.txt; cat big.txt | wc -c", "200001\n"},
        {"ls " + big + " 2>&1 | wc -c", std::to_string(big.size() + 16) + "\n"},  // "ls: ...: not found"
        {"which " + big + " 2>&1 | wc -c", std::to_string(big.size() + 20) + "\n"},
    };
    for (const Case& c : cases) {
        // The line goes in through standard input because as a -c argument it would itself be too
        // long to start the shell.
        ShellRun r = run({}, c.line + "\n", {{"PATH", "/usr/bin:/bin"}});
        // Compared whole but never printed whole: the texts are 200 kB long.
        EXPECT_TRUE(r.out == c.out) << c.line.substr(0, 40) << "... gave " << r.out.size() << " bytes: "
                                    << r.out.substr(0, 40) << "\n" << r.err.substr(0, 200);
    }
}

TEST_F(Exec, a_nul_in_a_line_is_refused_plainly_not_cut) {
    const auto with_nul = [](std::string before, std::string after) { return before + '\0' + after; };
    ShellRun r = run({}, with_nul("echo a", "b; echo c\necho after\n"));
    EXPECT_EQ(r.out, "after\n");
    EXPECT_EQ(r.err, "the line holds a NUL character, which no command can receive\n");
    // Just the one line is refused, so the status is that of echo after; below, the refused line
    // is the last and its 2 remains.
    EXPECT_EQ(r.status, 0);
    r = run({}, with_nul("printf '%s' 'a", "b' > cut.txt\n"));
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists("cut.txt")) << "the line ran cut short";
}

TEST_F(Exec, bytes_that_are_not_utf8_reach_programs_as_they_are) {
    const std::string odd = "x\xff\xfe\xc3y";  // no valid UTF-8 sequence
    fs::create_directories(odd + "-dir");
    write_all(odd + ".txt", "inside\n");
    const std::string folder = core::path_to_utf8(fs::current_path()) + "/" + odd + "-dir";
    struct Case {
        std::string line;
        std::string out;
    };
    // The rows share one folder and run in order. By the grep row there are three odd names, the
    // folder, the .txt and the .out made two rows earlier, so the count is 3. tail -c 10 takes 5
    // odd bytes, 4 of -dir and the newline.
    const Case cases[] = {
        {"printf '[%s]' " + odd, "[" + odd + "]"},
        {"printf '[%s]' \"" + odd + "\"", "[" + odd + "]"},
        {"printf '[%s]' $ODD", "[" + odd + "]"},
        {"printf '[%s]' x*.txt", "[" + odd + ".txt]"},
        {"echo x*.txt", odd + ".txt\n"},
        {"cat x*.txt", "inside\n"},
        {"cat " + odd + ".txt", "inside\n"},
        {"cd " + odd + "-dir; pwd | tail -c 10", odd + "-dir\n"},
        {"cd " + odd + "-dir; cd ..; cd -; pwd", folder + "\n" + folder + "\n"},
        {"echo hi > " + odd + ".out; cat x*.out", "hi\n"},
        // What a listing shows is text: the odd bytes show as U+FFFD there.
        {"ls x*.txt", odd + ".txt\n"},
        {"ls . | grep -c '\xef\xbf\xbd'", "3\n"},
    };
    for (const Case& c : cases) {
        ShellRun r = line(c.line, {{"PATH", "/usr/bin:/bin"}, {"ODD", odd}});
        EXPECT_EQ(r.out, c.out) << c.line << "\n" << r.err;
    }
}

TEST_F(Exec, help_and_usage) {
    ShellRun r = run({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: tessaloo-shell [-c COMMAND]\n\nTessaloo Shell\n"));
    EXPECT_TRUE(r.out.ends_with("word, Ctrl+U / Ctrl+K delete to the start / end, Esc clears the line.\n"));
    EXPECT_NE(r.out.find("\npowershell -c \"...\".\n"), std::string::npos);
    EXPECT_EQ(line("help").out, r.out.substr(std::string("Usage: tessaloo-shell [-c COMMAND]\n\n").size()));
}

TEST_F(Exec, interactive_mode_needs_a_console) {
    // Error 25 is ENOTTY on Linux: the shell started by the test has no terminal to edit on.
    ShellRun r = run({"--tessaloo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(os error 25)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace shell_test
