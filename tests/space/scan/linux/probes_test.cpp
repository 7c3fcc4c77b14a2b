/*
 * Checks how tools are found on a PATH, asked for their version and given up on when they hang,
 * and how the installers there are listed. Most tests write fake programs into a FakeFolder and
 * hand it over as the whole PATH or the front of it, so the machine's own tools don't decide the
 * result. The RealRuntime tests use the machine's PATH instead and skip programs it lacks.
 */
#include "space/scan/probes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "plat/search_path.h"
#include "space/scan/version.h"
#include "tests/space/scan/linux/fakes.h"

namespace scan {
namespace {

using test::FakeFolder;

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the process is gone (or only waits to be reaped, so runs no more).
bool process_ended(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    // No stat entry means the process has ended and been reaped.
    if (!stat) return true;
    std::string text(std::istreambuf_iterator<char>(stat), {});
    // The program's name stands in parentheses and may hold a ')' itself, so the last one is
    // searched for. The state letter follows two characters on: in "42 (sh) Z 1" the ')' is at 6
    // and the Z at 8.
    std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(Probes, find_a_program_on_a_messy_path) {
    FakeFolder early, fakes;
    early.program("node", "echo v1.0.0", false);  // not executable: passed over
    fakes.program("node", "echo v20.11.1");
    // Holds empty entries, a relative folder, and spaces and a tab around the real ones. The
    // search must get past all this to the last folder.
    const std::string path = " :relative/bin::  " + early.text() + " :\t" + fakes.text() + "  :";
    EXPECT_EQ(plat::find_program_on_path(path, "node"), fakes.file("node"));
    EXPECT_EQ(probe_tool(path, Tool::Node), (ProbeResult{Tool::Node, "20.11.1"}));
    // A tool that isn't found still gives a result, with no version in it.
    EXPECT_EQ(probe_tool(path, Tool::Deno), (ProbeResult{Tool::Deno, std::nullopt}));
}

TEST(Probes, find_python_under_the_name_a_stock_system_gives_it) {
    FakeFolder only_python3, both;
    only_python3.program("python3", "echo Python 3.11.2");
    EXPECT_EQ(probe_tool(only_python3.text(), Tool::Python), (ProbeResult{Tool::Python, "3.11.2"}));
    both.program("python", "echo Python 2.7.18");
    both.program("python3", "echo Python 3.12.1");
    // python3 wins where both names exist, since plain python may be Python 2: here 3.12.1 is
    // expected and not 2.7.18.
    EXPECT_EQ(probe_tool(both.text(), Tool::Python), (ProbeResult{Tool::Python, "3.12.1"}));
}

TEST(Probes, read_what_a_tool_prints_on_either_stream) {
    FakeFolder fakes;
    // This line holds two versions, and the first, pip's own, must win over the 3.12 of Python.
    fakes.program("pip", "echo 'pip 24.0 from /usr/lib/python3/dist-packages/pip (python 3.12)'");
    fakes.program("go", "echo 'go version go1.22.1 linux/amd64' >&2");
    // A bare 1 has no dot and isn't taken for a version. deno fails and uv has no program, so all
    // three end without a version, yet each keeps its place in the order asked for.
    fakes.program("bun", "echo 1");
    fakes.program("deno", "exit 3");
    auto results = probe_tools({Tool::Pip, Tool::Go, Tool::Bun, Tool::Deno, Tool::Uv}, fakes.text());
    EXPECT_EQ(results, (std::vector<ProbeResult>{{Tool::Pip, "24.0"},
                                                 {Tool::Go, "1.22.1"},
                                                 {Tool::Bun, std::nullopt},
                                                 {Tool::Deno, std::nullopt},
                                                 {Tool::Uv, std::nullopt}}));
}

TEST(Probes, give_the_tool_our_path_and_no_colour) {
    FakeFolder fakes;
    // The script writes down the environment it was given, so the test can check that PATH is
    // exactly the one passed in and NO_COLOR is 1.
    fakes.program("uv", "echo \"$PATH|$NO_COLOR\" > \"" + fakes.file("seen") + "\"; echo uv 0.4.1");
    EXPECT_EQ(probe_tool(fakes.text(), Tool::Uv).version, "0.4.1");
    EXPECT_EQ(read_text(fakes.file("seen")), fakes.text() + "|1\n");
}

TEST(Probes, read_a_tool_that_writes_a_megabyte_first) {
    FakeFolder fakes;
    // Far more than a pipe holds, on both streams: unread, the tool would
    // block until the probe gave up on it.
    fakes.program("yarn", "head -c 1048576 /dev/zero | tr '\\0' a; head -c 1048576 /dev/zero | tr '\\0' b >&2; echo; echo 4.1.0");
    // head and tr come from the system folders, hence first_on_path(). The bare echo ends the long
    // line of letters, so 4.1.0 stands on a line of its own.
    EXPECT_EQ(probe_tool(fakes.first_on_path(), Tool::Yarn), (ProbeResult{Tool::Yarn, "4.1.0"}));
}

TEST(Probes, kill_a_hung_tool_and_what_it_started) {
    FakeFolder fakes;
    // The script starts a sleeping child, notes both process ids, prints a valid version and then
    // waits for the child, which outlasts the time limit.
    fakes.program("poetry", "sleep 600 &\necho $! > \"" + fakes.file("child") + "\"\necho $$ > \"" + fakes.file("self") +
                                "\"\necho Poetry 1.8.2\nwait");
    const auto started = std::chrono::steady_clock::now();
    // The version was already printed but must not count, because the tool never ended by itself.
    EXPECT_EQ(probe_tool(fakes.first_on_path(), Tool::Poetry), (ProbeResult{Tool::Poetry, std::nullopt}));
    // Shows that the probe waited out the full limit and didn't fail early for another reason.
    EXPECT_GE(std::chrono::steady_clock::now() - started, kProbeTimeLimit);

    std::string child = read_text(fakes.file("child")), self = read_text(fakes.file("self"));
    while (!child.empty() && child.back() == '\n') child.pop_back();
    while (!self.empty() && self.back() == '\n') self.pop_back();
    // With an empty id process_ended would open /proc/stat, which describes no process, so both
    // ids must be there first.
    ASSERT_FALSE(child.empty());
    ASSERT_FALSE(self.empty());
    // The tool itself must have ended when the probe returns, so it is checked once. Its child
    // gets time below.
    EXPECT_TRUE(process_ended(self));
    // The kill is sent before the probe returns; the child's end follows it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!process_ended(child) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(process_ended(child)) << "the tool's child " << child << " still runs";
}

TEST(Probes, list_the_installers_on_the_path_in_their_order) {
    FakeFolder one, two;
    one.program("npm", "exit 0");
    one.program("winget", "exit 0", false);
    two.program("fnm", "exit 0");
    two.program("rustup", "exit 0");
    two.program("python3", "exit 0");
    two.program("apt-get", "exit 0");
    // The order is the installers' own and not that of the PATH: npm lies in the first folder but
    // comes after fnm and rustup from the second. winget is left out because its file isn't
    // executable.
    EXPECT_EQ(installers_on_path(one.text() + ":" + two.text()),
              (std::vector<std::string>{"fnm", "rustup", "npm", "apt-get", "python3"}));
}

// The real runtimes of this machine, where it has them.
struct RealCase {
    const char* program;
    // Part of each case because go takes "version" without dashes.
    const char* argument;
};

class RealRuntime : public testing::TestWithParam<RealCase> {};

TEST_P(RealRuntime, reports_a_dotted_version) {
    const std::string path = plat::refreshed_path();
    auto program = plat::find_program_on_path(path, GetParam().program);
    // GTEST_SKIP returns from the test, so *program below is reached only when it holds a path.
    if (!program) GTEST_SKIP() << GetParam().program << " is not on PATH here";
    auto output = run_for_output(*program, {GetParam().argument}, path, kProbeTimeLimit);
    ASSERT_TRUE(output) << GetParam().program << " did not answer";
    auto version = version_in_output(*output);
    ASSERT_TRUE(version) << *output;
    EXPECT_TRUE(parse_version(*version)) << *version;
    // A low floor on purpose: the point is that real output can be read and compared, whichever
    // release is installed.
    EXPECT_EQ(satisfies(">=0.1", *version), Satisfaction::Yes) << *version;
}

// The last argument names each case after its program. GoogleTest allows only letters, digits and
// underscores there, so a program with a dash would need its name changed first.
INSTANTIATE_TEST_SUITE_P(Machine, RealRuntime,
                         testing::Values(RealCase{"node", "--version"}, RealCase{"python3", "--version"},
                                         RealCase{"cargo", "--version"}, RealCase{"rustc", "--version"},
                                         RealCase{"npm", "--version"}, RealCase{"pip", "--version"},
                                         RealCase{"git", "--version"}, RealCase{"go", "version"},
                                         RealCase{"pipenv", "--version"}, RealCase{"poetry", "--version"},
                                         RealCase{"yarnpkg", "--version"}),
                         [](const auto& info) { return std::string(info.param.program); });

TEST(RealRuntime, node_is_judged_against_an_nvmrc_range) {
    const std::string path = plat::refreshed_path();
    if (!plat::find_program_on_path(path, "node")) GTEST_SKIP() << "node is not on PATH here";
    ProbeResult node = probe_tool(path, Tool::Node);
    ASSERT_TRUE(node.version);
    auto parsed = parse_version(*node.version);
    ASSERT_TRUE(parsed);
    // The range is built from the installed version, so the test holds for whichever Node is
    // there. With 20.11.1, "20" is met but ">20" isn't, because every 20.x release belongs to 20.
    const std::string major = std::to_string(parsed->parts[0].number);
    EXPECT_EQ(satisfies(major, *node.version), Satisfaction::Yes);
    EXPECT_EQ(satisfies(">" + major, *node.version), Satisfaction::No);
}

}  // namespace
}  // namespace scan
