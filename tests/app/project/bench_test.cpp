// The API bench of a project comes with its open and goes with its close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/projectopen.h"
#include "tests/app/opened.h"

namespace {

TEST(ProjectBench, opening_loads_the_bench_files_and_closing_drops_them) {
    test::OpenedApp opened;
    std::filesystem::create_directories(opened.project / ".tessaloo");
    std::ofstream(opened.project / ".tessaloo" / "checks.json")
        << R"({"on_ready": true, "checks": [{"method": "GET", "url": "/health"}]})";
    // The array is never closed, so flows.json does not parse, while checks.json beside it is
    // sound. That pair shows a block on saving is kept per file: flows is blocked and checks is
    // not.
    std::ofstream(opened.project / ".tessaloo" / "flows.json") << "{\"flows\": [";
    opened.open();
    const checks::BenchState& bench = opened.app.checks.bench;
    EXPECT_TRUE(bench.checks.on_ready);
    ASSERT_EQ(bench.checks.checks.size(), 1u);
    EXPECT_EQ(bench.checks.checks[0].request.url, "/health");
    EXPECT_TRUE(checks::save_blocked(bench, checks::BenchFile::flows));
    EXPECT_FALSE(checks::save_blocked(bench, checks::BenchFile::checks));
    // Closing has to lift the block along with the loaded checks. Otherwise the damaged flows.json
    // of this project would still stop saves in the next one opened.
    app::close_project(opened.app, opened.app.project);
    EXPECT_TRUE(opened.app.checks.bench.checks.checks.empty());
    EXPECT_FALSE(checks::save_blocked(opened.app.checks.bench, checks::BenchFile::flows));
}

}  // namespace
