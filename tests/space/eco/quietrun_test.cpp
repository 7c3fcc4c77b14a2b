/*
 * Runs real shell commands through eco::quiet_run and checks the three things a run leaves behind:
 * the short text handed back, the full log under .tessaloo/logs, and a line in
 * .tessaloo/eco-ledger.jsonl. Project folders are temporary, so a test counts its own logs and
 * ledger lines. The time is passed in as a number, which keeps log age and ledger stamps under the
 * test's control. Tests that need /bin/sh skip themselves without it.
 */
#include "space/eco/quietrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "eco_fixture.h"
#include "plat/paths.h"
#include "space/eco/measures.h"

namespace {

using eco_test::TempDir;

// Counts newline characters, so a last line without one is not counted.
std::size_t count_lines(std::string_view text) { return static_cast<std::size_t>(std::ranges::count(text, '\n')); }

// The order is unspecified, and a missing logs folder throws, which fails the calling test.
std::vector<std::filesystem::path> logs_in(const TempDir& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / ".tessaloo" / "logs")) out.push_back(entry.path());
    return out;
}

}  // namespace

// The runs' commands are /bin/sh scripts; a Windows build has no such shell.
static bool has_posix_shell() { return plat::program_file_name("x") == "x" && std::filesystem::exists("/bin/sh"); }

TEST(EcoQuietRun, the_summary_names_the_command_its_code_and_its_log) {
    // Of the three lines, just the one that looks like an error is repeated; "ok" and "more" stay
    // in the log.
    EXPECT_EQ(eco::quiet_summary("cargo test", "ok\nerror[E0308]: mismatched types\nmore\n", 101, "run-1.log"),
              "error[E0308]: mismatched types\nFirst error: error[E0308]: mismatched types\n"
              "cargo test: failed, exit code 101 (3 lines in .tessaloo/logs/run-1.log)\n");
    // The output contains "failures", but exit code 0 decides: no line is picked out as an error.
    EXPECT_EQ(eco::quiet_summary("npm test", "all good\nfailures: 0\n", 0, "run-2.log"),
              "npm test: passed (2 lines in .tessaloo/logs/run-2.log)\n")
        << "a passing run hands over its summary alone";
}

TEST(EcoQuietRun, a_long_failing_run_hands_over_little_and_logs_everything) {
    if (!has_posix_shell()) GTEST_SKIP() << "no POSIX shell here to print the failing lines";
    TempDir dir;
    std::filesystem::create_directories(dir.path / ".tessaloo");
    // Prints "test 0 failed" to "test 999 failed", so every one of the 1,000 lines looks like a
    // failure and the cap on shown lines has to do the cutting.
    const std::vector<std::string> words = {
        "/bin/sh", "-c", "i=0; while [ $i -lt 1000 ]; do echo \"test $i failed\"; i=$((i+1)); done; exit 3"};
    const eco::QuietRun ran = eco::quiet_run(words, dir.text(), 1'000'000);
    EXPECT_EQ(ran.exit_code, 3);
    EXPECT_LE(count_lines(ran.shown), 42u) << ran.shown;
    EXPECT_NE(ran.shown.find("failed, exit code 3 (1,000 lines in .tessaloo/logs/run-"), std::string::npos) << ran.shown;
    const auto logs = logs_in(dir);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(count_lines(dir.read(".tessaloo/logs/" + core::path_to_utf8(logs[0].filename()))), 1000u);
    const auto sums = eco::read_eco_ledger(dir.read(".tessaloo/eco-ledger.jsonl"), 0);
    EXPECT_EQ(sums.run_count, 1u);
    EXPECT_GT(sums.run_saved, 0u);
}

TEST(EcoQuietRun, a_missing_program_gives_127) {
    const eco::QuietRun ran = eco::quiet_run({"no-such-program-anywhere", "x"}, std::nullopt, 0);
    EXPECT_EQ(ran.exit_code, 127);
    EXPECT_EQ(ran.shown, "run: no-such-program-anywhere was not found\n");
}

TEST(EcoQuietRun, parallel_runs_append_whole_ledger_lines) {
    if (!has_posix_shell()) GTEST_SKIP() << "no POSIX shell here for the runs";
    TempDir dir;
    std::filesystem::create_directories(dir.path / ".tessaloo");
    // Both runs get the same time, 5, so a log name made from the time alone would collide.
    auto run = [&] { eco::quiet_run({"/bin/sh", "-c", "echo one; exit 0"}, dir.text(), 5); };
    std::thread a(run), b(run);
    a.join();
    b.join();
    const std::string ledger = dir.read(".tessaloo/eco-ledger.jsonl");
    // The two counts work together: interleaved writes could keep two newlines yet leave lines
    // that no longer parse as runs.
    EXPECT_EQ(count_lines(ledger), 2u) << ledger;
    EXPECT_EQ(eco::read_eco_ledger(ledger, 0).run_count, 2u) << ledger;
    EXPECT_EQ(logs_in(dir).size(), 2u) << "each run its own log";
}

TEST(EcoQuietRun, only_the_newest_logs_are_kept) {
    if (!has_posix_shell()) GTEST_SKIP() << "no POSIX shell here for the runs";
    TempDir dir;
    // Makes 25 logs, run-200001010 to run-200001034, all named as older than the run below.
    for (int i = 0; i < 25; ++i) dir.write(".tessaloo/logs/run-2000010" + std::to_string(10 + i) + "-000000-0000.log", "x\n");
    eco::quiet_run({"/bin/sh", "-c", "true"}, dir.text(), 4'000'000'000);
    const auto logs = logs_in(dir);
    EXPECT_EQ(logs.size(), eco::kKeptRunLogs);
    EXPECT_FALSE(std::filesystem::exists(dir.path / ".tessaloo/logs/run-200001010-000000-0000.log"));
}

TEST(EcoQuietRun, the_project_is_the_nearest_folder_with_tessaloo) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "shop" / ".tessaloo");
    std::filesystem::create_directories(dir.path / "shop" / "src" / "deep");
    if (plat::env("TESSALOO_PROJECT")) GTEST_SKIP() << "TESSALOO_PROJECT is set in this environment";
    EXPECT_EQ(eco::find_run_project(dir.at("shop/src/deep")), dir.at("shop"));
    // The search goes upwards: from the folder above shop, shop's own .tessaloo is not found.
    EXPECT_EQ(eco::find_run_project(dir.text()), std::nullopt);
}
