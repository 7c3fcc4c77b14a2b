#include "space/vaults/vault.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/core/project_fixture.h"

using core::VaultCategory;
using vaults::VaultFile;

namespace {

std::vector<std::string> paths(const vaults::VaultScan& scan) {
    std::vector<std::string> out;
    for (const VaultFile& f : scan.files) out.push_back(f.path);
    return out;
}

}  // namespace

TEST(VaultScan, environment_files_first_then_by_depth_and_path) {
    ProjectFolder project;
    project.write("data/app.db", "");
    project.write("config/settings.json", "{}");
    project.write("z.ini", "");
    project.write("notes.txt", "");
    project.write(".env", "A=1");
    project.write("deep/x/.env.local", "");
    auto scan = vaults::vault_scan(project.dir());
    EXPECT_EQ(paths(scan), (std::vector<std::string>{".env", "deep/x/.env.local", "z.ini", "config/settings.json", "data/app.db"}));
    EXPECT_EQ(scan.files[4].category, VaultCategory::Database);
    EXPECT_FALSE(scan.truncated);
}

TEST(VaultScan, depth_limit_and_skipped_folders) {
    ProjectFolder project;
    project.write("a/b/c/d/.env", "");
    project.write("a/b/c/d/e/.env", "");
    project.write("node_modules/x/.env", "");
    project.write("Target/.env", "");
    project.write("target/.env", "");
    project.write(".git/config", "");
    auto scan = vaults::vault_scan(project.dir());
    EXPECT_EQ(paths(scan), (std::vector<std::string>{"Target/.env", "a/b/c/d/.env"}));
}

TEST(VaultScan, file_limit_stops_the_folder_and_its_subfolders) {
    ProjectFolder project;
    for (int i = 0; i < 301; ++i) project.write("many/" + std::to_string(i) + ".env", "");
    project.write("many/sub/.env", "");
    project.write("later/.env", "");
    auto scan = vaults::vault_scan(project.dir());
    EXPECT_EQ(scan.files.size(), vaults::VaultScan::max_files);
    EXPECT_TRUE(scan.truncated);
    for (const VaultFile& f : scan.files) EXPECT_NE(f.path, "many/sub/.env");
}

TEST(VaultScan, links_are_judged_by_name_and_never_followed) {
    ProjectFolder project;
    project.write("outside/.env", "");
    project.write("outside/inner/.env", "");
    std::error_code ec;
    std::filesystem::create_directory_symlink(core::path_from_utf8(project.file("outside")),
                                              core::path_from_utf8(project.file("linked.env")), ec);
    if (ec) GTEST_SKIP() << "cannot make a folder link here: " << ec.message();
    auto scan = vaults::vault_scan(project.dir());
    auto found = paths(scan);
    EXPECT_NE(std::find(found.begin(), found.end(), "linked.env"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "linked.env/.env"), found.end());
}

TEST(VaultScan, dependencies_first_manifest_wins_and_sort_ignores_case) {
    ProjectFolder project;
    project.write("package.json", R"({"dependencies": {"react": "18", "Zod": "3", "axios": "1"}})");
    project.write("web/package.json", R"({"dependencies": {"react": "17", "vue": "3"}})");
    project.write("requirements.txt", "react==1\n");
    auto scan = vaults::vault_scan(project.dir());
    ASSERT_EQ(scan.manifests.size(), 3u);
    std::vector<std::string> listed;
    for (const auto& d : scan.dependencies) listed.push_back(d.ecosystem + ":" + d.name + "@" + d.version + " " + d.manifest);
    EXPECT_EQ(listed, (std::vector<std::string>{"npm:axios@1 package.json", "npm:react@18 package.json",
                                                "npm:vue@3 web/package.json", "npm:Zod@3 package.json",
                                                "pypi:react@==1 requirements.txt"}));
}

TEST(VaultScan, instruction_file_sizes) {
    ProjectFolder project;
    project.write("AGENTS.md", "12345");
    project.write("CLAUDE.md", "");
    auto scan = vaults::vault_scan(project.dir());
    EXPECT_EQ(scan.agents_md_size, 5u);
    EXPECT_EQ(scan.claude_md_size, 0u);

    ProjectFolder empty;
    EXPECT_EQ(vaults::vault_scan(empty.dir()).claude_md_size, 0u);
    auto missing = vaults::vault_scan(empty.file("no-such-folder"));
    EXPECT_TRUE(missing.files.empty());
}

TEST(VaultFiles, only_environment_names_in_walk_order) {
    ProjectFolder project;
    project.write("config/settings.json", "{}");
    project.write("package.json", "{\"dependencies\":{\"a\":\"1\"}}");
    project.write(".env", "SECRET=1");
    project.write("deep/x/.env.local", "");
    project.write("node_modules/p/.env", "");
    project.write("web/prod.env", "");
    auto found = vaults::collect_vault_files(project.dir());
    EXPECT_EQ(found.env_paths, (std::vector<std::string>{".env", "web/prod.env", "deep/x/.env.local"}));
    EXPECT_FALSE(found.truncated);
}

TEST(VaultFiles, the_file_limit_is_reported) {
    ProjectFolder project;
    for (std::size_t i = 0; i <= vaults::VaultScan::max_files; ++i) project.write("c" + std::to_string(i) + ".ini", "");
    project.write(".env", "");
    auto found = vaults::collect_vault_files(project.dir());
    EXPECT_TRUE(found.truncated);
}
