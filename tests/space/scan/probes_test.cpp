/*
 * Checks how a version is picked out of a tool's printed output, which command asks each tool for
 * it, and how a run over several tools reports back. The wanted tools of a project's apps are
 * first merged into one list; a probe then gives one result per entry, with the version left empty
 * where the tool isn't found. Two of the tests pass an empty search path, so they hold on a
 * machine with none of these tools installed.
 */
#include "space/scan/probes.h"

#include <gtest/gtest.h>

namespace scan {
namespace {

// A version needs at least one dot between digits: 2023-12-21 and a lone 7 are passed over, and
// the full stop after 3.4 is left out. Letters may touch it, as in go1.22.1.
TEST(VersionInOutput, finds_the_first_dotted_version) {
    struct Case {
        const char* output;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"v20.11.1\n", "20.11.1"},
        {"go version go1.22.1 linux/amd64\n", "1.22.1"},
        {"pip 24.0 from /usr/lib/python3/dist-packages/pip (python 3.12)\n", "24.0"},
        {"rustc 1.75.0 (82e1608df 2023-12-21)", "1.75.0"},
        {"built 2023-12-21, version 3.4.", "3.4"},
        {"1\n", std::nullopt},
        {"release 7 of 2024-01-02", std::nullopt},
        {"x1.2.3", "1.2.3"},
        {"1.2.3.4-beta", "1.2.3.4"},
        {".5 then 6.7", "6.7"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(version_in_output(c.output), c.version) << c.output;
}

TEST(ProbeTable, names_each_tools_program_and_argument) {
    EXPECT_EQ(probe_command(Tool::Rust).program, "rustc");
    EXPECT_EQ(probe_command(Tool::Go).argument, "version");
    EXPECT_EQ(probe_command(Tool::Pip).program, "pip");
    for (std::size_t i = 0; i < tool_count; ++i) {
        const Tool tool = static_cast<Tool>(i);
        // Go takes version without dashes and Rust answers through rustc, so neither fits the rule
        // below.
        if (tool == Tool::Go || tool == Tool::Rust) continue;
        EXPECT_EQ(probe_command(tool).program, tool_word(tool));
        EXPECT_EQ(probe_command(tool).argument, "--version");
    }
}

TEST(ProbeTools, gives_one_result_per_tool_in_order_even_with_nothing_on_path) {
    // Rust stands here twice because probe_tools keeps repeats; removing them is the work of
    // project_probe_tools.
    const std::vector<Tool> tools{Tool::Rust, Tool::Node, Tool::Rust};
    auto results = probe_tools(tools, "");
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(results[i].tool, tools[i]);
        EXPECT_EQ(results[i].version, std::nullopt);
    }
    EXPECT_TRUE(installers_on_path("").empty());
}

TEST(ProjectProbe, asks_about_each_wanted_tool_once_in_tool_order) {
    const std::vector<std::vector<ToolRequirement>> apps{
        {{Tool::Pnpm, "9", "package.json"}, {Tool::Node, ">=20", ".nvmrc"}},
        {},
        {{Tool::Python, "3.12", ".python-version"}, {Tool::Node, "", "package.json"}, {Tool::Uv, "", "uv.lock"}},
    };
    EXPECT_EQ(project_probe_tools(apps), (std::vector<Tool>{Tool::Node, Tool::Python, Tool::Pnpm, Tool::Uv}));
    EXPECT_TRUE(project_probe_tools({{}, {}}).empty());
}

TEST(ProjectProbe, reports_one_result_per_tool_with_the_folder_and_tag) {
    std::optional<ProjectProbeReport> got;
    // The callback fills a local that is read on the next line, so it has to run before
    // run_project_probe returns. Versions depend on the machine and are not checked.
    run_project_probe({Tool::Deno, Tool::Go}, "/p", 7, [&](ProjectProbeReport report) { got = std::move(report); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->folder, "/p");
    EXPECT_EQ(got->tag, 7);
    ASSERT_EQ(got->results.size(), 2u);
    EXPECT_EQ(got->results[0].tool, Tool::Deno);
    EXPECT_EQ(got->results[1].tool, Tool::Go);
}

}  // namespace
}  // namespace scan
