/*
 * Checks how a measure's change to an agent's file is planned, refused and written.
 * plan_measure_change returns the new text or an error, and write_measure_change puts it on disk
 * and returns the path. The agent decides the target: CLAUDE.md or .mcp.json in the project for
 * Claude, AGENTS.md in the project or config.toml in its home folder for Codex. Many tests read
 * the file back after a refusal, since its bytes must not change.
 */
#include "space/eco/writer.h"

#include <gtest/gtest.h>

#include "core/toml.h"
#include "eco_fixture.h"

namespace {

using eco::AgentKind;
using eco::Measure;
using eco_test::TempDir;

constexpr std::string_view kProgram = "/opt/tessaloo/tessaloo";

}  // namespace

TEST(EcoWriter, appended_text_gets_one_newline_and_a_new_file_no_blank_line) {
    // The added text brings its own leading newline for a blank line. "# Notes" lacks a line end,
    // so one more is put in first; with an empty file the leading newline is dropped, as it is in
    // the shown text.
    const auto onto_unterminated = eco::append_to_file_text("t", "# Notes", "\nadded\n");
    EXPECT_EQ(onto_unterminated.text, "# Notes\n\nadded\n");
    EXPECT_EQ(onto_unterminated.shown, "added\n");
    EXPECT_EQ(eco::append_to_file_text("t", "# Notes\n", "\nadded\n").text, "# Notes\n\nadded\n");
    EXPECT_EQ(eco::append_to_file_text("t", "", "\nadded\n").text, "added\n");
}

TEST(EcoWriter, the_quiet_runner_section_goes_to_the_agents_file) {
    TempDir dir;
    dir.write("AGENTS.md", "Be brief.");
    auto written = eco::write_measure_change(Measure::quiet_runner, AgentKind::codex, dir.text(), kProgram, std::nullopt);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, dir.at("AGENTS.md"));
    const std::string text = dir.read("AGENTS.md");
    EXPECT_TRUE(text.starts_with("Be brief.\n\n## Tests and builds (tessaloo's quiet runner)\n\n")) << text;
    // The quotes keep a program path with spaces together as one word in a shell.
    EXPECT_NE(text.find("`\"/opt/tessaloo/tessaloo\" run cargo test`"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("`.tessaloo/logs/`.\n")) << text;
    EXPECT_FALSE(text.ends_with("\n\n"));
}

TEST(EcoWriter, the_mcp_entry_is_added_after_others_and_replaced_in_place) {
    TempDir dir;
    // The old entry stands before "db", so replacing it in place can be told from removing it and
    // adding it at the end.
    dir.write(".mcp.json", R"({"mcpServers":{"tessaloo":{"command":"old"},"db":{"command":"db"}},"x":1})");
    auto plan = eco::plan_measure_change(Measure::code_map, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_TRUE(plan) << plan.error();
    const auto tessaloo = plan->text.find("\"tessaloo\"");
    EXPECT_LT(tessaloo, plan->text.find("\"db\"")) << "replaced where it was";
    EXPECT_EQ(plan->text.find("\"old\""), std::string::npos);
    EXPECT_NE(plan->text.find("\"TESSALOO_PROJECT\""), std::string::npos);
    EXPECT_TRUE(plan->text.ends_with("}\n"));

    dir.write(".mcp.json", R"({"mcpServers":{"db":{}}})");
    plan = eco::plan_measure_change(Measure::code_map, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_TRUE(plan);
    EXPECT_LT(plan->text.find("\"db\""), plan->text.find("\"tessaloo\"")) << "added after the others";
}

TEST(EcoWriter, refusals_say_why_and_change_nothing) {
    TempDir dir;
    dir.write(".mcp.json", "[1]");
    auto plan = eco::plan_measure_change(Measure::code_map, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), dir.at(".mcp.json") + " is not a JSON object; fix it first");
    // The file is now an object, so the refusal comes from the next level down and has its own
    // message.
    dir.write(".mcp.json", R"({"mcpServers":[]})");
    plan = eco::plan_measure_change(Measure::code_map, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), "mcpServers is not an object");
    // Codex's settings are in its home folder, so without one there is no file to plan for,
    // whatever .mcp.json holds.
    plan = eco::plan_measure_change(Measure::code_map, AgentKind::codex, dir.text(), kProgram, std::nullopt);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), "Codex's home folder was not found");
}

TEST(EcoWriter, a_file_that_is_not_utf8_keeps_its_bytes) {
    TempDir dir;
    // \xE9 opens a three-byte UTF-8 sequence, and the newline after it cannot continue one. Text
    // that fails to decode must not be written back, or the original bytes would be lost.
    const std::string bytes = "caf\xE9\n";
    dir.write("CLAUDE.md", bytes);
    auto written = eco::write_measure_change(Measure::brief_line, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), dir.at("CLAUDE.md") + " could not be read, so it was left alone");
    EXPECT_EQ(dir.read("CLAUDE.md"), bytes);
}

TEST(EcoWriter, an_unreadable_file_keeps_its_bytes) {
    TempDir dir;
    dir.write("CLAUDE.md", "secret\n");
    const auto file = dir.path / "CLAUDE.md";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Root can read a file whatever its mode, so the test first makes sure that reading really
    // fails.
    if (core::read_file(dir.at("CLAUDE.md")))
        GTEST_SKIP() << "a file of mode 000 is readable here (running as root)";
    auto written = eco::write_measure_change(Measure::quiet_runner, AgentKind::claude, dir.text(), kProgram, std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("could not be read, so it was left alone"), std::string::npos);
    // Reading is allowed again only now, after the refusal, so that the contents can be compared.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(dir.read("CLAUDE.md"), "secret\n");
}

TEST(EcoWriter, program_paths_read_back_the_same_through_toml) {
    TempDir dir;
    // Each path strains TOML quoting in its own way: an apostrophe can't stand in a single-quoted
    // string, and backslashes, a tab and a double quote need escapes in a double-quoted one.
    const std::string programs[] = {"/opt/tessaloo", "/home/o'neil/tessaloo", "C:\\Program Files\\tessaloo.exe",
                                    "/odd\tpath\"x"};
    for (const std::string& program : programs) {
        // The config from the last round has to go, or the new text would not start the file.
        // keep.txt makes sure the codex folder is there.
        std::filesystem::remove(dir.path / "codex" / "config.toml");
        dir.write("codex/keep.txt", "");
        auto written = eco::write_measure_change(Measure::code_map, AgentKind::codex, dir.text(), program, dir.at("codex"));
        ASSERT_TRUE(written) << written.error();
        // core's reader takes no dotted table names: the command line is read on its own.
        const std::string text = dir.read("codex/config.toml");
        ASSERT_TRUE(text.starts_with("[mcp_servers.tessaloo]\ncommand = ")) << text;
        const std::size_t start = text.find("command = ");
        auto doc = core::parse_toml(text.substr(start, text.find('\n', start) - start));
        ASSERT_TRUE(doc) << doc.error() << "\n" << text;
        const auto* command = doc->root().find("command");
        ASSERT_TRUE(command && command->as_string());
        EXPECT_EQ(*command->as_string(), program);
    }
}

TEST(EcoWriter, targets_outside_the_project_are_not_written) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "project");
    std::filesystem::create_directories(dir.path / "elsewhere");
    std::error_code no_links;
    // The link points to a file that doesn't exist yet, so writing through it would create one
    // outside the project. The error code takes the place of an exception where links can't be
    // made.
    std::filesystem::create_symlink(dir.path / "elsewhere" / "CLAUDE.md", dir.path / "project" / "CLAUDE.md", no_links);
    if (no_links) GTEST_SKIP() << "this system makes no symbolic links: " << no_links.message();
    const std::string project = dir.at("project");
    EXPECT_FALSE(eco::target_is_allowed(dir.at("project/CLAUDE.md"), project, std::nullopt));
    EXPECT_FALSE(eco::target_is_allowed(dir.at("project/../x.md"), project, std::nullopt));
    // A target need not exist to be allowed; it has to lie inside the project once links and ".."
    // are resolved.
    EXPECT_TRUE(eco::target_is_allowed(dir.at("project/AGENTS.md"), project, std::nullopt));
    auto written = eco::write_measure_change(Measure::brief_line, AgentKind::claude, project, kProgram, std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().starts_with("That file is outside the project")) << written.error();
    EXPECT_FALSE(std::filesystem::exists(dir.path / "elsewhere" / "CLAUDE.md"));
    EXPECT_EQ(eco::shown_target(dir.at("project/CLAUDE.md"), project), "CLAUDE.md");
}
