// What a child receives when a command goes through cmd.exe: a batch file's
// arguments, quoted by cmd.exe's rules, reach the program it hands them to
// unchanged, and a command text of several lines runs every line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/path.h"
#include "plat/paths.h"
#include "plat/piped.h"
#include "tests/core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Everything the child printed, carriage returns dropped, and its status.
struct Ran {
    std::string out;
    std::string err;
    int status = -1;
};

Ran run(const plat::PipedLaunch& launch) {
    auto child = plat::start_piped(launch);
    EXPECT_TRUE(child) << (child ? "" : child.error().message);
    if (!child) return {};
    child->input.close();
    Ran ran;
    for (char c : plat::read_to_end(child->output))
        if (c != '\r') ran.out += c;
    ran.err = plat::read_to_end(child->error);
    auto status = child->process.wait();
    ran.status = status ? *status : -1;
    return ran;
}

class CmdLine : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = make_unique_temp_folder("tessaloo-cmdline");
        const fs::path show_args = core::path_from_utf8(plat::program_path()).parent_path() / "show_args.exe";
        ASSERT_TRUE(fs::exists(show_args)) << show_args;
        // The way the npm tools' scripts hand their arguments on to node.
        std::ofstream(folder_ / "tool.cmd") << "@\"" << core::path_to_utf8(show_args) << "\" %*\r\n";
        // A script of its own reads them as %1 ... %9.
        std::ofstream(folder_ / "count.cmd") << "@echo off\r\n"
                                                ":next\r\n"
                                                "if [%1]==[] goto :eof\r\n"
                                                "echo one\r\n"
                                                "shift\r\n"
                                                "goto next\r\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string script(const char* name) const { return core::path_to_utf8(folder_ / name); }

    fs::path folder_;
};

TEST_F(CmdLine, a_batch_file_hands_on_every_argument_unchanged) {
    const std::vector<std::string> cases = {
        "plain",
        "two words",
        "",
        "say \"hi there\"",
        "sandbox_mode=\"read-only\"",
        "\"",
        "\"\"",
        "a\\\"b",
        "C:\\Program Files\\",
        "trailing\\\\",
        "x=1,y=2;z",
        "(grouped) !bang! a!b",
        "caf\xC3\xA9 \xE6\x97\xA5",
        "tab\there",
    };
    for (const std::string& arg : cases) {
        plat::PipedLaunch launch;
        launch.program = script("tool.cmd");
        launch.args = {arg, "end"};
        // Under load, wine's cmd.exe now and then fails to start the program
        // a script names, and prints nothing; a wrong quoting fails every time.
        Ran ran = run(launch);
        for (int again = 0; again < 3 && ran.out.empty(); ++again) ran = run(launch);
        EXPECT_EQ(ran.out, "<" + arg + ">\n<end>\n") << arg << "\nstatus " << ran.status << ", errors: " << ran.err;

        // The script itself sees one argument for each.
        launch.program = script("count.cmd");
        EXPECT_EQ(run(launch).out, "one\none\n") << arg;
    }
}

TEST_F(CmdLine, a_batch_file_is_refused_what_no_quoting_carries_through) {
    for (const std::string& arg : {std::string("50%"), std::string("%PATH%"), std::string("a&calc"),
                                   std::string("x|y"), std::string("a^b"), std::string("<in"),
                                   std::string("line\nbreak"), std::string("cr\rhere")}) {
        plat::PipedLaunch launch;
        launch.program = script("tool.cmd");
        launch.args = {arg};
        auto child = plat::start_piped(launch);
        ASSERT_FALSE(child) << arg;
        EXPECT_EQ(child.error().message, "an argument holds a character the command processor would act on");
    }
}

TEST_F(CmdLine, a_command_text_runs_every_line_as_written) {
    struct Case {
        std::string text;
        std::string out;
    };
    const Case cases[] = {
        {"echo one", "one\n"},
        {"echo one\necho two", "one\ntwo\n"},
        {"echo one\r\necho two\r\n", "one\ntwo\n"},
        {"echo one\n\n  \necho two", "one\ntwo\n"},
        {"echo \"a b\"\necho \"c & d\"", "\"a b\"\n\"c & d\"\n"},
        {"echo \"open\necho next", "\"open\"\nnext\n"},
        {"\"" + script("tool.cmd") + "\" \"x y\" \"say \"\"hi\"\"\"", "<x y>\n<say \"hi\">\n"},
    };
    for (const Case& c : cases) {
        plat::PipedLaunch launch;
        launch.command_line = c.text;
        EXPECT_EQ(run(launch).out, c.out) << testing::PrintToString(c.text);
    }
}

}  // namespace
