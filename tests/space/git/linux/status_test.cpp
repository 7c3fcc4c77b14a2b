// read_git_status on real repositories, with the GitHub CLI's state taken
// from a settings folder of the test's own.
#include "space/git/status.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/path.h"
#include "space/git/run.h"
#include "tests/plat/env_fixture.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using git::StatusEntry;
using namespace std::string_literals;

class RepositoryStatus : public ::testing::Test {
protected:
    RepositoryStatus() {
        env.set("GH_CONFIG_DIR", box.path("gh-config"));
        env.set("GH_TOKEN", std::nullopt);
        env.set("GITHUB_TOKEN", std::nullopt);
    }
    git::GitStatus read() {
        git::StatusRead read = git::read_git_status(box.project());
        EXPECT_TRUE(std::holds_alternative<git::GitStatus>(read));
        return std::holds_alternative<git::GitStatus>(read) ? std::get<git::GitStatus>(read) : git::GitStatus{};
    }
    GitSandbox box;
    ScopedEnv env;  // put back before the sandbox puts PATH back
};

TEST_F(RepositoryStatus, a_plain_folder_is_not_a_repository) {
    EXPECT_TRUE(std::holds_alternative<git::NotRepository>(git::read_git_status(box.project())));
}

TEST_F(RepositoryStatus, a_fresh_repository_has_its_branch_and_no_head) {
    box.sh("project", "git init -q");
    git::GitStatus status = read();
    EXPECT_EQ(status.branch, "main");
    EXPECT_FALSE(status.head);
    EXPECT_FALSE(status.upstream);
    EXPECT_FALSE(status.has_remote);
    EXPECT_FALSE(status.remote);
    EXPECT_EQ(status.top, box.project());
    EXPECT_TRUE(status.entries.empty());
}

TEST_F(RepositoryStatus, untracked_renamed_and_changed_files_are_listed) {
    box.make_project();
    box.sh("project", "echo two > b.txt && git add b.txt && git commit -qm b && git mv b.txt c.txt"
                      " && mkdir -p sub && echo n > sub/new.txt && echo changed > a.txt");
    git::GitStatus status = read();
    EXPECT_EQ(status.branch, "main");
    EXPECT_TRUE(status.head);
    const std::vector<StatusEntry> expected = {
        {"a.txt", std::nullopt, 'M'}, {"c.txt", 'R', std::nullopt}, {"sub/new.txt", std::nullopt, '?'}};
    EXPECT_EQ(status.entries, expected);
}

// The top folder is the one git names, blanks at its end and all, so the
// submodules and the files' times are found in it.
TEST_F(RepositoryStatus, the_top_folder_keeps_a_blank_at_the_end_of_its_name) {
    box.sh("", "mkdir -p 'trail ' && cd 'trail ' && git init -q && echo x > new.txt");
    git::StatusRead read = git::read_git_status(box.path("trail "));
    ASSERT_TRUE(std::holds_alternative<git::GitStatus>(read));
    EXPECT_EQ(std::get<git::GitStatus>(read).top, box.path("trail "));
}

TEST_F(RepositoryStatus, a_detached_head_says_so) {
    box.make_project();
    box.sh("project", "git checkout -q --detach HEAD");
    git::GitStatus status = read();
    EXPECT_EQ(status.branch, "HEAD (detached)");
    EXPECT_EQ(status.head, box.sh("project", "git rev-parse HEAD"));
}

TEST_F(RepositoryStatus, a_branch_ahead_of_origin_counts_and_the_remote_loses_its_credentials) {
    box.make_project();
    box.make_origin();
    box.sh("project", "echo 2 >> a.txt && git commit -qam two && echo 3 >> a.txt && git commit -qam three");
    git::GitStatus status = read();
    EXPECT_EQ(status.upstream, "origin/main");
    EXPECT_EQ(status.ahead, 2u);
    EXPECT_EQ(status.behind, 0u);
    EXPECT_TRUE(status.has_remote);
    EXPECT_EQ(status.remote, box.path("origin.git"));
    EXPECT_FALSE(status.remote_web);
    EXPECT_FALSE(status.remote_host) << "a folder has no host";

    box.sh("project", "git remote set-url origin https://me:tok3n@github.com/acme/shop.git");
    status = read();
    EXPECT_EQ(status.remote, "acme/shop");
    EXPECT_EQ(status.remote_web, "https://github.com/acme/shop");
    EXPECT_EQ(status.remote_host, "github.com");
}

TEST_F(RepositoryStatus, the_local_branches_are_listed_by_name) {
    box.make_project();
    box.make_origin();
    box.sh("project", "git branch feature/cart && git branch heads/odd && git fetch -q origin");
    EXPECT_EQ(read().branches, (std::vector<std::string>{"feature/cart", "heads/odd", "main"}));
}

TEST_F(RepositoryStatus, the_github_state_comes_from_the_cli_tokens_and_hosts_file) {
    box.make_project();
    box.install_fake_gh();
    EXPECT_EQ(read().github, git::GithubState::SignedOut);  // no hosts.yml
    env.set("GH_TOKEN", "  ");
    EXPECT_EQ(read().github, git::GithubState::SignedOut);
    box.write("gh-config/hosts.yml", "github.com:\n    user: me\n");
    EXPECT_EQ(read().github, git::GithubState::SignedIn);
    env.set("PATH", "/nowhere");
    // Without git on PATH the read fails; the CLI's state is read alone.
    EXPECT_EQ(git::github_sign_in(git::read_github_facts()), git::GithubState::CliMissing);
}

TEST_F(RepositoryStatus, a_read_runs_none_of_the_repositorys_programs) {
    box.make_hostile_project();
    git::StatusRead read = git::read_git_status(box.project());
    ASSERT_TRUE(std::holds_alternative<git::GitStatus>(read));
    EXPECT_EQ(box.markers(), "");
    // The submodule's edit is found without its monitor or filter running.
    const auto& entries = std::get<git::GitStatus>(read).entries;
    auto sub = std::find_if(entries.begin(), entries.end(), [](const StatusEntry& e) { return e.path == "sub"; });
    ASSERT_NE(sub, entries.end());
    EXPECT_EQ(*sub, (StatusEntry{"sub", std::nullopt, 'M', true}));
    EXPECT_EQ(git::entry_text(*sub), "sub (changes inside)");
}

// A name that is not UTF-8 keeps its bytes: given back to git it names the
// file, and only what is drawn shows U+FFFD.
TEST_F(RepositoryStatus, a_name_that_is_not_utf8_keeps_its_bytes_for_git) {
    box.make_project();
    const std::string name = "bad\377\376name.txt";
    std::ofstream(core::path_from_bytes(box.project() + "/" + name), std::ios::binary) << "x\n";
    git::GitStatus status = read();
    ASSERT_EQ(status.entries, (std::vector<StatusEntry>{{name, std::nullopt, '?'}}));
    EXPECT_EQ(git::entry_text(status.entries[0]), "bad\uFFFD\uFFFDname.txt");
    ASSERT_TRUE(git::run_git(git::GitKind::Change, box.project(), {"add", "--", status.entries[0].path}));
    EXPECT_EQ(read().entries, (std::vector<StatusEntry>{{name, 'A', std::nullopt}}));
    // What is kept in the program's JSON files comes from run_git, as text.
    const std::vector<std::string> listing = {"ls-files", "-z"};
    EXPECT_EQ(git::run_git_bytes(git::GitKind::Read, box.project(), listing).value_or(""), "a.txt\0"s + name + '\0');
    EXPECT_EQ(git::run_git(git::GitKind::Read, box.project(), listing).value_or(""),
              "a.txt\0bad\uFFFD\uFFFDname.txt\0"s);
}

}  // namespace
