#include "space/agents/managerrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/file.h"
#include "core/path.h"
#include "plat/paths.h"
#include "role_fixture.h"

namespace fs = std::filesystem;

namespace {

using ManagerRunFolder = RoleFolder;

agents::ManagerLaunchConfig claude_files(const std::string& folder) {
    agents::ManagerLaunchInput in;
    in.executable = "tessaloo";
    in.token = "t";
    in.run_folder = folder;
    return agents::manager_launch_config(in);
}

}  // namespace

TEST_F(ManagerRunFolder, files_are_written_into_a_fresh_folder_and_gone_after_the_stop) {
    const std::string folder = agents::manager_run_folder(settings(), 4812, 0);
    EXPECT_EQ(fs::path(folder), root() / "settings" / "manager" / "4812-0");
    // A folder left by an earlier process with the same id holds nothing of ours.
    fs::create_directories(folder);
    ASSERT_TRUE(core::write_file_atomic(folder + "/stale.json", "{}"));

    const auto config = claude_files(folder);
    ASSERT_TRUE(agents::write_manager_files(settings(), folder, config));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(core::path_to_utf8(entry.path().filename()));
    EXPECT_EQ(names, (std::set<std::string>{"manager-mcp.json", "manager-settings.json"}));
    for (const auto& [path, text] : config.files) EXPECT_EQ(core::read_file(path), text);

    agents::remove_manager_run(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_directory(root() / "settings" / "manager"));
    agents::remove_manager_run(folder);  // twice is fine
}

TEST_F(ManagerRunFolder, a_file_that_cannot_be_written_is_named_and_leaves_no_folder) {
    // "manager" is a file, so no run folder can be made in it.
    ASSERT_TRUE(core::write_file_atomic(settings() + "/manager", "not a folder"));
    const std::string folder = agents::manager_run_folder(settings(), 7, 0);
    auto written = agents::write_manager_files(settings(), folder, claude_files(folder));
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().starts_with(core::path_to_utf8(root() / "settings" / "manager") + " (")) << written.error();
    EXPECT_TRUE(written.error().ends_with(")"));
    EXPECT_EQ(core::read_file(settings() + "/manager"), "not a folder");

    // A file of the config that cannot be written: its path and the reason; the folder is removed.
    fs::remove(root() / "settings" / "manager");
    auto config = claude_files(folder);
    config.files[1].first = core::path_to_utf8(root() / "settings" / "manager" / "7-0" / "manager-mcp.json" / "x");
    written = agents::write_manager_files(settings(), folder, config);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().starts_with(config.files[1].first + " (")) << written.error();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ManagerRunFolder, start_up_removes_the_runs_of_dead_processes_and_of_our_own_id) {
    const fs::path runs = root() / "settings" / "manager";
    for (auto name : {"100-0", "100-3", "200-0", "300-1", "notes", "12-x", "-1", "400-"}) fs::create_directories(runs / name);
    const std::set<std::uint32_t> living = {200, 300};
    agents::sweep_manager_runs(settings(), 300, [&](std::uint32_t pid) { return living.contains(pid); });
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(runs)) left.insert(core::path_to_utf8(entry.path().filename()));
    EXPECT_EQ(left, (std::set<std::string>{"200-0", "notes", "12-x", "-1", "400-"}));
    agents::sweep_manager_runs(core::path_to_utf8(root() / "nowhere"), 1, [](std::uint32_t) { return false; });
}

TEST(ProcessAlive, our_own_process_runs_and_id_zero_is_none) {
    EXPECT_TRUE(plat::process_alive(plat::own_process_id()));
    EXPECT_FALSE(plat::process_alive(0));
}

TEST(ManagerRuns, a_token_admits_only_its_own_run_while_it_lives) {
    agents::ManagerRuns runs;
    const std::string first = runs.begin(0, 0);
    const std::string second = runs.begin(2, 1);
    EXPECT_NE(first, second);
    const agents::ToolRequest roles{"1", "0", "list_roles"};
    EXPECT_EQ(runs.admit(agents::tool_request_text(first, roles)), roles);
    EXPECT_EQ(runs.admit(agents::tool_request_text(second, {"3", "1", "list_workers"})),
              (agents::ToolRequest{"3", "1", "list_workers"}));
    EXPECT_EQ(runs.admit(agents::tool_request_text(second, roles)), std::nullopt) << "another run's ids";
    EXPECT_EQ(runs.admit(agents::tool_request_text(first, {"1", "0", "save_role"})), std::nullopt);
    EXPECT_EQ(runs.admit(agents::tool_request_text("", roles)), std::nullopt);

    runs.end(0);
    EXPECT_FALSE(runs.live(0));
    EXPECT_TRUE(runs.live(1));
    EXPECT_EQ(runs.admit(agents::tool_request_text(first, roles)), std::nullopt) << "the run has ended";

    // A restart of the same Manager gets a new token; the old one dies.
    const std::string again = runs.begin(2, 1);
    EXPECT_NE(again, second);
    EXPECT_EQ(runs.admit(agents::tool_request_text(second, {"3", "1", "list_workers"})), std::nullopt);
    EXPECT_TRUE(runs.admit(agents::tool_request_text(again, {"3", "1", "list_workers"})));
}

TEST_F(ManagerRunFolder, a_run_begins_with_its_own_token_in_its_files_and_ends_without_a_trace) {
    agents::ManagerRuns runs;
    agents::ManagerLaunchInput in;
    in.executable = "tessaloo";
    in.session = 0;
    in.manager = 2;
    auto config = agents::begin_manager_run(runs, settings(), 4812, in);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(in.run_folder, agents::manager_run_folder(settings(), 4812, 2));
    EXPECT_EQ(in.token.size(), 32u);
    EXPECT_NE(config->files[0].second.find(in.token), std::string::npos) << "manager-mcp.json carries the run's token";
    const std::string call = agents::tool_request_text(in.token, {"1", "2", "list_roles"});
    EXPECT_TRUE(runs.admit(call));

    agents::end_manager_run(runs, settings(), 4812, 2);
    EXPECT_FALSE(runs.admit(call));
    EXPECT_FALSE(fs::exists(in.run_folder));

    // A start whose files cannot be written leaves no live token.
    fs::remove_all(root() / "settings" / "manager");
    ASSERT_TRUE(core::write_file_atomic(settings() + "/manager", "a file where the folder goes"));
    in.manager = 3;
    EXPECT_FALSE(agents::begin_manager_run(runs, settings(), 4812, in));
    EXPECT_FALSE(runs.live(3));
}
