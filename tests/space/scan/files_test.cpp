#include "space/scan/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "plat/search_path.h"
#include "space/git/run.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/env_fixture.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ProjectFiles, TheWalkSkipsToolFoldersButEntersOtherHiddenOnes) {
    ProjectFolder project;
    for (const char* file : {"README.md", "src/main.cpp", ".husky/pre-commit", "node_modules/x/index.js",
                             "Build/out.o", ".git-not/kept.txt", ".tessaloo/tasks.json", "dist/app.js"})
        project.write(file, "x");
    EXPECT_EQ(sorted(scan::project_files(project.dir())),
              (std::vector<std::string>{".git-not/kept.txt", ".husky/pre-commit", "README.md", "src/main.cpp"}));
}

TEST(ProjectFiles, ALinkedFolderIsNotEntered) {
    ProjectFolder project;
    project.write("a.txt", "x");
    project.write("elsewhere/secret.txt", "x");
    std::error_code ec;
    std::filesystem::create_directory_symlink(project.file("elsewhere"), project.file("linked"), ec);
    if (ec) GTEST_SKIP() << "this system made no folder link: " << ec.message();
    EXPECT_EQ(sorted(scan::project_files(project.dir())), (std::vector<std::string>{"a.txt", "elsewhere/secret.txt"}));
}

// Inside a repository the list is git's: tracked and untracked files that
// are not ignored, relative to the folder asked about, not to the top.
TEST(ProjectFiles, InsideARepositoryGitListsThemRelativeToTheFolder) {
    if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
    ProjectFolder top;
    ScopedEnv env;
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CEILING_DIRECTORIES"}) env.set(name, std::nullopt);
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    env.set("GIT_CONFIG_GLOBAL", top.file("gitconfig"));
    top.write("gitconfig", "[user]\n\tname = Test\n\temail = test@example.invalid\n");
    top.write("a/b/app/src/tracked.cpp", "x");
    top.write("a/b/app/notes.txt", "x");
    top.write("a/b/app/ignored.log", "x");
    top.write("a/b/app/.tessaloo/tasks.json", "{}");
    top.write(".gitignore", "*.log\n");
    top.write("outside.txt", "x");
    ASSERT_TRUE(git::run_git(git::GitKind::Change, top.dir(), {"init", "-q"}));
    ASSERT_TRUE(git::run_git(git::GitKind::Change, top.dir(), {"add", "a/b/app/src/tracked.cpp"}));
    const std::string folder = top.file("a/b/app");
    EXPECT_EQ(sorted(scan::git_file_list(folder).value_or(std::vector<std::string>{"<none>"})),
              (std::vector<std::string>{".tessaloo/tasks.json", "notes.txt", "src/tracked.cpp"}));
    EXPECT_EQ(sorted(scan::project_files(folder)), (std::vector<std::string>{"notes.txt", "src/tracked.cpp"}));
}

// A repository whose settings put its work tree at the root would have git
// walk the whole file system: the folder's own walk stands in for it.
TEST(ProjectFiles, AWorkTreeOutsideTheFolderIsNotListed) {
    if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
    ProjectFolder project;
    ScopedEnv env;
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CEILING_DIRECTORIES"}) env.set(name, std::nullopt);
    env.set("GIT_CONFIG_NOSYSTEM", "1");
    env.set("GIT_CONFIG_GLOBAL", project.file("gitconfig"));
    project.write("gitconfig", "");
    project.write("src/main.cpp", "x");
    ASSERT_TRUE(git::run_git(git::GitKind::Change, project.dir(), {"init", "-q"}));
    ASSERT_TRUE(git::run_git(git::GitKind::Change, project.dir(), {"config", "core.worktree", "/"}));
    EXPECT_FALSE(scan::git_file_list(project.dir()));
    EXPECT_EQ(sorted(scan::project_files(project.dir())), (std::vector<std::string>{"gitconfig", "src/main.cpp"}));
}

TEST(ProjectFiles, OutsideARepositoryGitIsNotAsked) {
    ProjectFolder project;
    project.write("a.txt", "x");
    // The temporary folder itself may lie in a repository on some machines.
    std::error_code ec;
    for (std::filesystem::path at = std::filesystem::path(project.dir()).parent_path(); !at.empty();
         at = at.parent_path()) {
        if (std::filesystem::exists(at / ".git", ec)) GTEST_SKIP() << "the temporary folder lies in a repository";
        if (at == at.parent_path()) break;
    }
    EXPECT_FALSE(scan::git_file_list(project.dir()));
}

}  // namespace
