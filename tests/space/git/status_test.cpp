#include "space/git/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using git::StatusEntry;
using namespace std::string_literals;

struct HeaderCase {
    std::string header;
    std::string branch;
    std::optional<std::string> upstream;
    std::uint32_t ahead, behind;
};

TEST(PorcelainStatus, headers_give_branch_upstream_and_counts) {
    const std::vector<HeaderCase> cases = {
        {"## No commits yet on main", "main", std::nullopt, 0, 0},
        {"## Initial commit on dev", "dev", std::nullopt, 0, 0},
        {"## main...origin/main [ahead 2, behind 1]", "main", "origin/main", 2, 1},
        {"## main...origin/main [behind 7]", "main", "origin/main", 0, 7},
        {"## main...origin/main [gone]", "main", "origin/main", 0, 0},
        {"## main...origin/main [ahead x]", "main", "origin/main", 0, 0},
        {"## HEAD (no branch)", "HEAD (detached)", std::nullopt, 0, 0},
        {"## topic", "topic", std::nullopt, 0, 0},
        // Branches named like HEAD are still branches.
        {"## HEADS", "HEADS", std::nullopt, 0, 0},
        {"## HEAD-fix...origin/HEAD-fix [ahead 1]", "HEAD-fix", "origin/HEAD-fix", 1, 0},
        {"## No commits yet on HEADS", "HEADS", std::nullopt, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        git::PorcelainStatus status = git::parse_porcelain_status(c.header + "\0"s);
        EXPECT_EQ(status.branch, c.branch) << c.header;
        EXPECT_EQ(status.upstream, c.upstream) << c.header;
        EXPECT_EQ(status.ahead, c.ahead) << c.header;
        EXPECT_EQ(status.behind, c.behind) << c.header;
        EXPECT_TRUE(status.entries.empty()) << c.header;
    }
}

TEST(PorcelainStatus, xy_pairs_become_staged_and_unstaged_letters) {
    const std::string output = "## main\0"s
                               "!! ignored.log\0"s
                               "?? new.txt\0"s
                               "UU both.txt\0"s
                               "AA added-twice.txt\0"s
                               "DD gone-twice.txt\0"s
                               "R  new-name.txt\0old-name.txt\0"s
                               "MM edited.txt\0"s
                               " D removed.txt\0"s
                               // Renamed or copied in the worktree only (git add -N
                               // on a moved file): the old path follows too.
                               " R moved-dq\"uote\0dq\"uote\0"s
                               " C copy.txt\0orig.txt\0"s
                               "RM both-ways.txt\0was.txt\0"s
                               "x\0"s;
    const std::vector<StatusEntry> expected = {
        {"new.txt", std::nullopt, '?'},      {"both.txt", std::nullopt, 'U'},
        {"added-twice.txt", std::nullopt, 'U'}, {"gone-twice.txt", std::nullopt, 'U'},
        {"new-name.txt", 'R', std::nullopt}, {"edited.txt", 'M', 'M'},
        {"removed.txt", std::nullopt, 'D'},  {"moved-dq\"uote", std::nullopt, 'R'},
        {"copy.txt", std::nullopt, 'C'},     {"both-ways.txt", 'R', 'M'},
    };
    EXPECT_EQ(git::parse_porcelain_status(output).entries, expected);
}

TEST(StatusEntryText, draws_bad_bytes_as_replacements_and_names_changes_inside) {
    struct Case {
        const char* path;
        bool changes_inside;
        const char* text;
    };
    const Case cases[] = {
        {"src/a.txt", false, "src/a.txt"},
        {"bad\xff\xfename.txt", false, "bad\uFFFD\uFFFDname.txt"},
        {"cut\xc3", false, "cut\uFFFD"},
        {"\xc3\xbc.txt", false, "\xc3\xbc.txt"},
        {"mods/sub", true, "mods/sub (changes inside)"},
    };
    for (const Case& c : cases) {
        StatusEntry entry{c.path, std::nullopt, 'M'};
        entry.changes_inside = c.changes_inside;
        EXPECT_EQ(git::entry_text(entry), c.text) << c.text;
    }
}

struct RemoteCase {
    std::string address;
    std::string remote;
    std::optional<std::string> web;
    std::optional<std::string> host;
};

TEST(RemoteAddress, is_shown_without_user_info_and_github_gets_a_web_address) {
    const std::vector<RemoteCase> cases = {
        {"https://github.com/acme/shop.git", "acme/shop", "https://github.com/acme/shop", "github.com"},
        {"git@github.com:acme/shop.git", "acme/shop", "https://github.com/acme/shop", "github.com"},
        {"ssh://git@ssh.github.com:443/acme/shop.git", "acme/shop", "https://github.com/acme/shop", "ssh.github.com"},
        {"https://Git.Example.COM:8443/team/tools/app.git", "git.example.com/team/tools/app", std::nullopt,
         "git.example.com"},
        {"https://user:s3cret@gitlab.example.com/team/app.git/", "gitlab.example.com/team/app", std::nullopt,
         "gitlab.example.com"},
        {"https://ghp_tok@github.com/acme/shop", "acme/shop", "https://github.com/acme/shop", "github.com"},
        {"https://user:s3cret@/srv/app.git", "/srv/app.git", std::nullopt, std::nullopt},
        {"/srv/git/shop.git", "/srv/git/shop.git", std::nullopt, std::nullopt},
        {"C:\\repos\\shop.git", "C:/repos/shop.git", std::nullopt, std::nullopt},
        {"file:///srv/git/shop.git", "/srv/git/shop.git", std::nullopt, std::nullopt},
        {"https://example.org", "example.org", std::nullopt, "example.org"},
        {"https://github.com/acme", "github.com/acme", std::nullopt, "github.com"},
    };
    for (const RemoteCase& c : cases) {
        git::ShownRemote shown = git::parse_remote_address(c.address);
        EXPECT_EQ(shown.remote, c.remote) << c.address;
        EXPECT_EQ(shown.web, c.web) << c.address;
        EXPECT_EQ(shown.host, c.host) << c.address;
        if (c.host) {
            EXPECT_EQ(git::github_host(*c.host), c.web.has_value() || c.remote == "github.com/acme") << c.address;
        }
        EXPECT_EQ(shown.remote.find("s3cret"), std::string::npos) << c.address;
        EXPECT_EQ(shown.remote.find("ghp_tok"), std::string::npos) << c.address;
    }
}

TEST(LocalBranches, are_the_heads_names_and_nothing_else) {
    EXPECT_EQ(git::parse_local_branches("refs/heads/main\nrefs/heads/feature/cart\r\n\nrefs/remotes/origin/x\n"
                                        "refs/heads/\nHEAD\n"),
              (std::vector<std::string>{"main", "feature/cart"}));
    EXPECT_TRUE(git::parse_local_branches("").empty());
}

TEST(GithubSignIn, the_cli_a_token_and_the_hosts_file_decide_it) {
    using git::GithubState;
    struct Case {
        const char* name;
        git::GithubFacts facts;
        GithubState state;
    };
    const std::vector<Case> cases = {
        {"gh missing, even with a token", {false, "tok", std::nullopt, "github.com:\n"}, GithubState::CliMissing},
        {"a token", {true, "tok", std::nullopt, std::nullopt}, GithubState::SignedIn},
        {"the other token", {true, std::nullopt, "tok", std::nullopt}, GithubState::SignedIn},
        {"blank tokens", {true, "  \t", " ", std::nullopt}, GithubState::SignedOut},
        {"a hosts.yml line", {true, std::nullopt, std::nullopt, "github.com:  \r\n    user: me\n"}, GithubState::SignedIn},
        {"another host only", {true, std::nullopt, std::nullopt, "gitlab.com:\n  github.com:\n"}, GithubState::SignedOut},
        {"no readable hosts.yml", {true, "", std::nullopt, std::nullopt}, GithubState::SignedOut},
    };
    for (const Case& c : cases) EXPECT_EQ(git::github_sign_in(c.facts), c.state) << c.name;
}

}  // namespace
