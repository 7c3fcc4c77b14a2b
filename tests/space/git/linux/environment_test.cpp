// Started from a git hook or from a terminal in another repository, the
// program's environment points git at that repository. Every git call
// still reads and changes the project it names.
#include "space/git/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "plat/search_path.h"
#include "space/git/clone.h"
#include "space/git/folders.h"
#include "space/git/status.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

class ElsewhereInTheEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::find_program_on_path("git")) GTEST_SKIP() << "git is not installed here";
        env.set("GH_CONFIG_DIR", box.path("gh-config"));
        // The project, with one untracked file; "other" has another.
        box.make_project();
        box.write("project/mine.txt", "m\n");
        box.sh("", "git init -q other && cd other && echo t > theirs.txt && git add . && git commit -qm other"
                   " && echo u > untracked-there.txt");
        box.write("ignore-all", "*\n");
    }
    std::vector<git::StatusEntry> entries() {
        git::StatusRead read = git::read_git_status(box.project());
        EXPECT_TRUE(std::holds_alternative<git::GitStatus>(read));
        return std::holds_alternative<git::GitStatus>(read) ? std::get<git::GitStatus>(read).entries
                                                             : std::vector<git::StatusEntry>{};
    }
    GitSandbox box;
    ScopedEnv env;
};

TEST_F(ElsewhereInTheEnvironment, the_status_is_the_projects_whatever_points_elsewhere) {
    const std::string other = box.path("other");
    box.write("config-ignoring", "[core]\n\texcludesFile = " + box.path("ignore-all") + "\n");
    // Each would change what this project's status shows.
    const std::vector<std::vector<std::pair<std::string, std::string>>> cases = {
        {{"GIT_DIR", other + "/.git"}},
        {{"GIT_DIR", other + "/.git"}, {"GIT_WORK_TREE", other}},
        {{"GIT_WORK_TREE", other}},
        {{"GIT_INDEX_FILE", other + "/.git/index"}},
        {{"GIT_OBJECT_DIRECTORY", other + "/.git/objects"}},
        {{"GIT_COMMON_DIR", other + "/.git"}},
        {{"GIT_CONFIG_PARAMETERS", "'core.excludesfile'='" + box.path("ignore-all") + "'"}},
        {{"GIT_CONFIG_COUNT", "1"}, {"GIT_CONFIG_KEY_0", "core.excludesFile"}, {"GIT_CONFIG_VALUE_0", box.path("ignore-all")}},
        {{"GIT_CONFIG_GLOBAL", box.path("config-ignoring")}},
        {{"GIT_CONFIG_SYSTEM", box.path("config-ignoring")}, {"GIT_CONFIG_NOSYSTEM", "0"}},
    };
    const std::vector<git::StatusEntry> own = {{"mine.txt", std::nullopt, '?'}};
    ASSERT_EQ(entries(), own);
    for (const auto& variables : cases) {
        ScopedEnv set;
        std::string named;
        for (const auto& [name, value] : variables) {
            set.set(name, value);
            named += name + " ";
        }
        EXPECT_EQ(entries(), own) << named;
    }
}

TEST_F(ElsewhereInTheEnvironment, changes_go_to_the_project_and_new_repositories_are_made_where_asked) {
    env.set("GIT_DIR", box.path("other/.git"));
    env.set("GIT_WORK_TREE", box.path("other"));
    env.set("GIT_INDEX_FILE", box.path("other/.git/index"));
    ASSERT_TRUE(git::run_git(git::GitKind::Change, box.project(), {"add", "mine.txt"}));
    ASSERT_TRUE(git::run_git(git::GitKind::Change, box.project(), {"commit", "-qm", "mine"}));
    env.set("GIT_DIR", std::nullopt);
    env.set("GIT_WORK_TREE", std::nullopt);
    env.set("GIT_INDEX_FILE", std::nullopt);
    EXPECT_EQ(box.sh("project", "git log --format=%s -1"), "mine");
    EXPECT_EQ(box.sh("other", "git log --format=%s"), "other");

    box.make_origin();
    env.set("GIT_DIR", box.path("other/.git"));
    ASSERT_TRUE(git::make_project_folder(box.path("fresh"), true));
    EXPECT_TRUE(box.exists("fresh/.git/HEAD"));

    git::CloneRequest request;
    request.address = box.path("origin.git");
    request.target = box.path("copy");
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto cloned = git::clone_repository(request, cancel, [](const auto&) { return true; });
    ASSERT_TRUE(std::holds_alternative<git::Cloned>(cloned));
    env.set("GIT_DIR", std::nullopt);
    EXPECT_EQ(box.read("copy/a.txt"), "one\n");
    EXPECT_EQ(box.sh("other", "git log --format=%s"), "other");
}

// The GitHub CLI runs git itself: it gets the same environment.
TEST_F(ElsewhereInTheEnvironment, the_github_cli_gets_no_variable_that_points_git_elsewhere) {
    box.install_fake_gh();
    box.write("bin/gh-repo-view.sh", "env | grep -c '^GIT_DIR=\\|^GIT_WORK_TREE=\\|^GIT_CONFIG_PARAMETERS=' > '" +
                                         box.path("seen") + "'\n");
    env.set("GIT_DIR", box.path("other/.git"));
    env.set("GIT_WORK_TREE", box.path("other"));
    env.set("GIT_CONFIG_PARAMETERS", "'core.pager'='less'");
    ASSERT_TRUE(git::run_gh(box.project(), {"repo", "view"}));
    EXPECT_EQ(box.read("seen"), "0\n");
}

}  // namespace
