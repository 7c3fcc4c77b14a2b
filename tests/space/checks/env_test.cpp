// The bench's env files, the names the flows use and their values, and
// how a value is shown.
#include "space/checks/env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plat/paths.h"

namespace {

namespace fs = std::filesystem;

// Runs the env handling of the bench against real folders and real process variables. Two tests
// fill a BenchState, call refresh_env_uses with a project folder and read back the files listed,
// the file chosen and the variables found. The others pass plain values to the display, sorting
// and loopback routines and need no folder. EnvProject empties its folder on entry and removes it
// on exit, so two live objects must not share a name. Process variables outlive a test, so the
// test that sets them also unsets them.
struct EnvProject {
    fs::path dir;
    explicit EnvProject(const char* name) : dir(fs::path(testing::TempDir()) / name) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~EnvProject() { fs::remove_all(dir); }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next line reads it. Binary mode keeps "\n" as one byte on Windows too.
    void write(const char* name, std::string_view text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    std::string project() const { return dir.string(); }
};

// The three arguments are the places where the tests put {{env.NAME}} uses: the URL, the headers
// and the body of a single step.
checks::Flow flow_using(std::string url, std::string headers, std::string body) {
    return {"F", {{"GET", std::move(url), std::move(headers), std::move(body)}}};
}

TEST(BenchEnv, env_files_are_listed_and_one_is_chosen) {
    EnvProject p("bench-env-files");
    p.write(".env.local", "A=1\n");
    p.write(".env", "A=2\n");
    // This file, .envrc and the folder .env.d must stay out of the list, although their names all
    // start with .env.
    p.write(".env.example", "A=3\n");
    p.write(".envrc", "");
    fs::create_directories(p.dir / ".env.d");
    checks::BenchState bench;
    // Names a file the project lacks, so the refresh has to fall back to .env. The choice of
    // .env.local further down exists and must survive the same call.
    bench.layout.env = ".env.test";
    checks::refresh_env_uses(bench, p.project());
    EXPECT_EQ(bench.env_files, (std::vector<std::string>{".env", ".env.local"}));
    EXPECT_EQ(bench.layout.env, ".env");
    bench.layout.env = ".env.local";
    checks::refresh_env_uses(bench, p.project());
    EXPECT_EQ(bench.layout.env, ".env.local");

    EnvProject none("bench-env-none");
    fs::create_directories(none.dir / ".env.d");
    // The bench still holds two listed files from the first project. The refresh must clear them
    // and reset the choice to .env, even though this project has no such file.
    bench.layout.env = ".env.local";
    checks::refresh_env_uses(bench, none.project());
    EXPECT_TRUE(bench.env_files.empty());
    EXPECT_EQ(bench.layout.env, ".env");
}

TEST(BenchEnv, names_are_found_once_and_the_file_beats_the_environment) {
    EnvProject p("bench-env-values");
    p.write(".env", "TESSALOO_BENCH_BOTH=from-file\nDB_URL=postgres://x\n");
    plat::set_env("TESSALOO_BENCH_BOTH", "from-process");
    plat::set_env("TESSALOO_BENCH_ONLY_PROCESS", "process");
    checks::BenchState bench;
    // DB_URL is used twice, once with spaces inside the braces, and must be listed once. {{token}}
    // and {{id}} lack the env. prefix and {{env.CUT is never closed, so none of the three gives a
    // name.
    bench.flows = {flow_using("/{{env.TESSALOO_BENCH_BOTH}}", "X: {{env.DB_URL}}", "{{ env.DB_URL }} {{token}} {{id}}"),
                   flow_using("{{env.TESSALOO_BENCH_ONLY_PROCESS}}", "{{env.TESSALOO_BENCH_NOWHERE}}", "{{env.CUT")};
    checks::refresh_env_uses(bench, p.project());
    // The order is that of first use: URL, headers and body of the first flow, then the second
    // flow. A name found nowhere stays in the list with no value rather than being dropped.
    const std::vector<checks::EnvVar> want = {{"TESSALOO_BENCH_BOTH", "from-file"},
                                              {"DB_URL", "postgres://x"},
                                              {"TESSALOO_BENCH_ONLY_PROCESS", "process"},
                                              {"TESSALOO_BENCH_NOWHERE", std::nullopt}};
    EXPECT_EQ(bench.env_vars, want);
    // The false limits the lookup to the file, which lacks this name. The same call without it
    // goes on to the process environment and marks the result from_process.
    auto only_file = checks::env_value(p.project(), ".env", "TESSALOO_BENCH_ONLY_PROCESS", false);
    EXPECT_FALSE(only_file);
    auto from_process = checks::env_value(p.project(), ".env", "TESSALOO_BENCH_ONLY_PROCESS");
    ASSERT_TRUE(from_process);
    EXPECT_TRUE(from_process->from_process);
    plat::set_env("TESSALOO_BENCH_BOTH", std::nullopt);
    plat::set_env("TESSALOO_BENCH_ONLY_PROCESS", std::nullopt);
}

TEST(BenchEnv, values_are_shown_masked_or_cut) {
    const std::string url40 = "https://example.com/a/very/long/path/xyz";
    ASSERT_EQ(url40.size(), 40u);
    // The mask is six dots for a value of eight characters and for one of a single character, so
    // it does not give away the length. The name decides, in any letter case.
    EXPECT_EQ(checks::value_display("api_key", "anything"), "••••••");
    EXPECT_EQ(checks::value_display("DB_PASS", "x"), "••••••");
    EXPECT_EQ(checks::value_display("Session_Token", "x"), "••••••");
    EXPECT_EQ(checks::value_display("BASE_URL", url40), url40.substr(0, 28) + "…");
    // 28 characters is the longest value shown whole; 29 become the first 28 and an ellipsis.
    EXPECT_EQ(checks::value_display("BASE_URL", std::string(28, 'a')), std::string(28, 'a'));
    EXPECT_EQ(checks::value_display("NAME", std::string(29, 'a')), std::string(28, 'a') + "…");
    // The limit counts characters, not bytes: é takes two bytes in UTF-8, so a cut at 28 bytes
    // would leave 14 of them.
    EXPECT_EQ(checks::value_display("NAME", "ééééééééééééééééééééééééééééé"), "éééééééééééééééééééééééééééé…");
    // A URL's password never shows, whatever the variable is called.
    EXPECT_EQ(checks::value_display("DB_URL", "pg://ada:s3cret@db/x"), "pg://ada:••••••@db/x");
    // The password p@ss holds an @ itself, so the mask must run to the last @ before the host.
    // Stopping at the first would show ss.
    EXPECT_EQ(checks::value_display("DB_URL", "pg://ada:p@ss@h/x"), "pg://ada:••••••@h/x");
    EXPECT_EQ(checks::value_display("DB_URL", "pg://ada@db/x"), "pg://ada@db/x");
    // Here the colon and the @ come after the slash that ends the host, so they belong to the path
    // and nothing is masked.
    EXPECT_EQ(checks::value_display("LINK", "http://h/a:b@c"), "http://h/a:b@c");
}

TEST(BenchEnv, env_files_sort_the_default_first) {
    std::vector<std::string> names = {".env.b", ".env.a.x", ".env", ".env.a"};
    std::sort(names.begin(), names.end(), checks::env_file_order);
    EXPECT_EQ(names, (std::vector<std::string>{".env", ".env.a", ".env.a.x", ".env.b"}));
}

TEST(BenchEnv, only_loopback_hosts_are_loopback) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.255.3.4", "::1"})
        EXPECT_TRUE(checks::is_loopback_host(host)) << host;
    // Near misses: too few or too many parts, a part above 255, and names that merely begin like a
    // loopback address. The IPv4-mapped and hexadecimal spellings are refused as well, as is an
    // empty host.
    for (const char* host : {"203.0.113.5", "128.0.0.1", "127.0.0", "127.0.0.1.5", "127.0.0.256", "localhost.example.com",
                             "127.0.0.1.nip.io", "::ffff:127.0.0.1", "", "0x7f.0.0.1"})
        EXPECT_FALSE(checks::is_loopback_host(host)) << host;
}

}  // namespace
