/*
 * Checks which files of a project folder get listed, first by the plain walk and then through git
 * when the folder lies in a repository. The project list can be narrower than git's own, and falls
 * back to the walk when git's list is refused. The later tests build repositories with a shared
 * helper and also check that the language measurement works from git's list but counts what is on
 * disk. Tests that need git or folder links skip themselves where these are missing.
 */
#include "space/scan/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "plat/search_path.h"
#include "space/git/run.h"
#include "space/scan/languages.h"
#include "tests/core/project_fixture.h"
#include "tests/plat/env_fixture.h"

namespace {

// Lists are compared sorted, so no test depends on the order of a walk. The expected lists follow
// byte order: '.' before capitals, capitals before small letters.
std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// "Build" is skipped despite its capital, and ".git-not" is entered because a folder's whole name
// must match, not its start.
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
    // The error_code overload reports a refused link instead of throwing, so the test can skip.
    std::filesystem::create_directory_symlink(project.file("elsewhere"), project.file("linked"), ec);
    if (ec) GTEST_SKIP() << "this system made no folder link: " << ec.message();
    // The file appears once, under its real folder, and not again as "linked/secret.txt".
    EXPECT_EQ(sorted(scan::project_files(project.dir())), (std::vector<std::string>{"a.txt", "elsewhere/secret.txt"}));
}

// Inside a repository the list is git's: tracked and untracked files that
// are not ignored, relative to the folder asked about, not to the top.
TEST(ProjectFiles, InsideARepositoryGitListsThemRelativeToTheFolder) {
    if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
    ProjectFolder top;
    ScopedEnv env;
    // Inherited values could point git at another repository or index, so they are unset before
    // the first git command.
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
    // Nothing is committed: being in the index is enough to count as tracked. notes.txt stays
    // untracked so that both kinds are covered.
    ASSERT_TRUE(git::run_git(git::GitKind::Change, top.dir(), {"add", "a/b/app/src/tracked.cpp"}));
    const std::string folder = top.file("a/b/app");
    EXPECT_EQ(sorted(scan::git_file_list(folder).value_or(std::vector<std::string>{"<none>"})),
              (std::vector<std::string>{".tessaloo/tasks.json", "notes.txt", "src/tracked.cpp"}));
    // Git lists .tessaloo/tasks.json, but the project list leaves that folder out.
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
    // Set after init, since the setting is stored in the repository's own configuration.
    ASSERT_TRUE(git::run_git(git::GitKind::Change, project.dir(), {"config", "core.worktree", "/"}));
    EXPECT_FALSE(scan::git_file_list(project.dir()));
    // The walk answers here, and it leaves out the .git folder that init made.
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
        // The parent of a root path is the root itself, so without this the loop would never reach
        // an empty path.
        if (at == at.parent_path()) break;
    }
    EXPECT_FALSE(scan::git_file_list(project.dir()));
}

}  // namespace

namespace {

// A repository of the test's own, with git's settings outside it shut out.
class Repository {
public:
    // The environment is set here, before init() or git() can start a git process.
    Repository() {
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_CEILING_DIRECTORIES"})
            env_.set(name, std::nullopt);
        env_.set("GIT_CONFIG_NOSYSTEM", "1");
        env_.set("GIT_CONFIG_GLOBAL", top_.file("gitconfig"));
        top_.write("gitconfig", "[user]\n\tname = Test\n\temail = test@example.invalid\n");
        // Keeps the helper's own files, and those the monitor test plants, out of git's lists.
        top_.write(".gitignore", "gitconfig\nmarkers/\nhostile/\n");
    }
    static bool available() { return plat::find_program_on_path("git").has_value(); }
    void init() { git({"init", "-q"}); }
    // A failed assertion returns from this function only; the calling test records the failure and
    // carries on.
    void git(const std::vector<std::string>& args) const {
        auto run = git::run_git(git::GitKind::Change, top_.dir(), args);
        ASSERT_TRUE(run) << run.error();
    }
    const ProjectFolder& top() const { return top_; }

private:
    // Declared before env_, so it is destroyed after it: the folder outlasts the settings that
    // name a file in it.
    ProjectFolder top_;
    ScopedEnv env_;
};

// Paths come back relative to the app folder, so one/other.txt is absent. The .gitignore inside
// that folder removes debug.log, and unlike the project list this one keeps the .tessaloo file.
TEST(ProjectFiles, the_languages_measure_gits_list_of_the_folder_asked_about) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    Repository repo;
    const ProjectFolder& top = repo.top();
    top.write("one/two/app/src/tracked.ts", "x");
    top.write("one/two/app/new.txt", "x");
    top.write("one/two/app/.tessaloo/in-place/1", "x");
    top.write("one/two/app/debug.log", "x");
    top.write("one/two/app/.gitignore", "*.log\n");
    top.write("one/other.txt", "x");
    repo.init();
    repo.git({"add", "one/two/app/src/tracked.ts"});
    EXPECT_EQ(scan::language_stats(top.file("one/two/app")).files,
              (std::vector<std::string>{".gitignore", ".tessaloo/in-place/1", "new.txt", "src/tracked.ts"}));
}

TEST(ProjectFiles, a_staged_file_deleted_from_disk_is_listed_by_git_but_not_measured) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    Repository repo;
    repo.top().write("p/kept.txt", "x");
    repo.top().write("p/deleted.txt", "x");
    repo.init();
    repo.git({"add", "p"});
    // Removed behind git's back, so the index still holds the entry. The measurement must drop it
    // and count only kept.txt.
    std::filesystem::remove(repo.top().file("p/deleted.txt"));
    const std::string project = repo.top().file("p");
    const auto listed = scan::git_file_list(project);
    ASSERT_TRUE(listed);
    EXPECT_NE(std::find(listed->begin(), listed->end(), "deleted.txt"), listed->end()) << "git still lists it";
    EXPECT_EQ(scan::language_stats(project).file_count, 1u);
}

// The planted monitor leaves a marker file when it runs. Plain git is run first to prove that the
// marker would appear; without that, its absence at the end would show nothing.
TEST(ProjectFiles, a_repository_monitor_program_never_runs) {
    if (!Repository::available()) GTEST_SKIP() << "git is not installed here";
    if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no /bin/sh to run the planted monitor";
    Repository repo;
    const ProjectFolder& top = repo.top();
    top.write("p/a.ts", "x");
    const std::string marker = top.file("markers/monitor-ran");
    std::filesystem::create_directories(top.file("markers"));
    top.write("hostile/monitor", "#!/bin/sh\ntouch '" + marker + "'\nexit 1\n");
    // Git can start the script only if it is executable.
    std::filesystem::permissions(top.file("hostile/monitor"), std::filesystem::perms::owner_all);
    repo.init();
    repo.git({"add", "p"});
    // Set after the add, so that command cannot start the monitor and leave a marker before plain
    // git is tried.
    repo.git({"config", "core.fsmonitor", top.file("hostile/monitor")});

    // Plain git starts it, so the planted program is one git would run.
    auto plain = git::run_captured("git", {"ls-files", "--cached", "--others", "--exclude-standard"}, {}, top.dir());
    ASSERT_TRUE(plain);
    ASSERT_TRUE(std::filesystem::exists(marker)) << "plain git did not start the planted monitor";
    // The marker must be gone again, or the last check would see the one plain git caused.
    std::filesystem::remove(marker);

    const std::string project = top.file("p");
    EXPECT_EQ(scan::git_file_list(project), (std::vector<std::string>{"a.ts"}));
    EXPECT_EQ(scan::language_stats(project).file_count, 1u);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the repository's monitor ran";
}

}  // namespace
