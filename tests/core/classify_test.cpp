#include "core/classify.h"

#include <gtest/gtest.h>

#include "tests/core/project_fixture.h"

using core::VaultCategory;

TEST(VaultCategory, names_and_their_categories) {
    struct Case {
        const char* name;
        std::optional<VaultCategory> category;
    } cases[] = {
        {".env", VaultCategory::Env},
        {".ENV.production", VaultCategory::Env},
        {"prod.env", VaultCategory::Env},
        {".env.db", VaultCategory::Env},
        {".envrc", std::nullopt},
        {"app.sqlite3", VaultCategory::Database},
        {"app.sqlite", VaultCategory::Database},
        {"data.DB", VaultCategory::Database},
        {"Settings.JSON", VaultCategory::Config},
        {"vite.config.ts", VaultCategory::Config},
        {"docker-compose.yml", VaultCategory::Config},
        {"vite.config.txt", std::nullopt},
        {"server.conf", VaultCategory::Config},
        {"setup.cfg", VaultCategory::Config},
        {"my.config", VaultCategory::Config},
        {".config", VaultCategory::Config},
        {"notes.txt", std::nullopt},
        {".prettierrc", VaultCategory::Config},
        {"Makefile", VaultCategory::Config},
        {"rust-toolchain", VaultCategory::Config},
        {".prettierrc.json", VaultCategory::Config},
        {"tsconfig.app.json", VaultCategory::Config},
        {"docker-compose.prod.yml", VaultCategory::Config},
        {"appsettings.Development.json", VaultCategory::Config},
        {"tsconfigx.json", std::nullopt},
        {"config", std::nullopt},  // a configuration stem needs an extension
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(core::vault_category(c.name), c.category) << c.name;
}

TEST(SourceFile, code_but_not_tests_configuration_or_build_scripts) {
    struct Case {
        const char* name;
        bool source;
    } cases[] = {
        {"main.rs", true},       {"App.TSX", true},         {"index.html", true},    {"style.scss", true},
        {"app.test.ts", false},  {"app.spec.js", false},    {"api_test.go", false},  {"test_api.py", false},
        {"conftest.py", false},  {"vite.config.js", false}, {"types.d.ts", false},   {"setup.py", false},
        {"build.rs", false},     {"README", false},         {"notes.txt", false},    {"Test_api.py", false},
        {"builder.rs", true},
    };
    for (const Case& c : cases) EXPECT_EQ(core::is_source_file(c.name), c.source) << c.name;
}

TEST(SourcePath, skips_output_dependencies_tests_and_hidden_folders) {
    struct Case {
        const char* path;
        bool source;
    } cases[] = {
        {"src/app.ts", true},
        {"node_modules/x/index.js", false},
        {"Build/app.js", false},
        {".hidden/x.js", false},
        {"src/__tests__/a.ts", false},
        {"src\\lib\\a.rs", true},
        {"src\\Vendor\\a.rs", false},
        {"a//b.ts", true},
        {"lib/site-pac\xE2\x84\xAA" "ages/m.py", false},  // Kelvin sign lower-cases to k
        {"src/.", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(core::is_source_path(c.path), c.source) << c.path;
}

TEST(GitBranch, nearest_git_folder_decides) {
    ProjectFolder project;
    project.write("repo/.git/HEAD", "ref: refs/heads/main\n");
    project.write("repo/a/b/c/keep", "");
    EXPECT_EQ(core::git_branch(project.file("repo/a/b/c")), "main");
    EXPECT_EQ(core::git_branch(project.file("repo")), "main");

    // A worktree's .git file points at its own Git folder.
    project.write("repo/.git/worktrees/w/HEAD", "ref: refs/heads/feature/x\n");
    project.write("w/.git", "gitdir: ../repo/.git/worktrees/w\n");
    EXPECT_EQ(core::git_branch(project.file("w")), "feature/x");

    struct Case {
        const char* head;
        std::optional<std::string> branch;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef01234567\n", "0123456"},
        {"ABCDEF1", "ABCDEF1"},
        {"abc12", std::nullopt},
        {"ref: refs/heads/", ""},
        {"ref: refs/tags/beta", "refs/tags/beta"},
        {"ref:refs/heads/refs/heads/x", "x"},
        {"ref", std::nullopt},
        {"not a commit", std::nullopt},
    };
    for (const Case& c : cases) {
        project.write("repo/.git/HEAD", c.head);
        EXPECT_EQ(core::git_branch(project.file("repo/a")), c.branch) << c.head;
    }

    // The first .git decides even when it is unusable.
    project.write("repo/a/.git", "garbage");
    EXPECT_EQ(core::git_branch(project.file("repo/a/b")), std::nullopt);
}
