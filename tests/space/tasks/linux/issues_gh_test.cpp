// The issues read against the real GitHub CLI where it answers without an
// account (a temporary HOME, a made-up token), and against a stand-in gh
// first on PATH for what needs one.
#include "space/tasks/issues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "plat/search_path.h"
#include "space/tasks/issuesview.h"
#include "tests/ui/page_screen.h"
#include "tests/space/git/linux/repo_fixture.h"

namespace {

using namespace tasks;

class GhIssues : public ::testing::Test {
protected:
    void SetUp() override {
        old_home_ = plat::env("HOME");
        plat::set_env("HOME", box.path("home"));
        plat::set_env("GH_CONFIG_DIR", box.path("home/gh"));
        // gh counts any of these as signed in, and GH_HOST points it elsewhere.
        for (const char* name : kAccountVariables) {
            saved_.emplace_back(name, plat::env(name));
            plat::set_env(name, std::nullopt);
        }
    }
    void TearDown() override {
        plat::set_env("GH_TOKEN", std::nullopt);
        plat::set_env("GH_CONFIG_DIR", std::nullopt);
        plat::set_env("HOME", old_home_);
        for (const auto& [name, value] : saved_) plat::set_env(name, value);
    }
    void need_real_gh() {
        // The stand-in folder is first on PATH; the real gh comes from the system.
        if (!plat::find_program_on_path("gh")) GTEST_SKIP() << "the GitHub CLI (gh) is not installed";
    }
    // The sign-in checks need a gh that has no account here; one that finds
    // a sign-in this test cannot clear would answer something else.
    void need_signed_out_gh() {
        need_real_gh();
        if (IsSkipped()) return;
        const std::string status = box.sh("", "gh auth status");
        if (status.find("not logged into any") == std::string::npos)
            GTEST_SKIP() << "this machine's gh counts as signed in here: " << status.substr(0, 200);
    }
    void fake_gh(const std::string& body) {
        box.write("bin/gh", "#!/bin/sh\n" + body);
        std::filesystem::permissions(box.path("bin/gh"), std::filesystem::perms::owner_all);
    }
    GitSandbox box;
    std::optional<std::string> old_home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    static constexpr const char* kAccountVariables[] = {"GH_TOKEN", "GITHUB_TOKEN", "GH_ENTERPRISE_TOKEN",
                                                        "GITHUB_ENTERPRISE_TOKEN", "GH_HOST"};
};

// A state in words, so a failure shows what gh really answered.
std::string described(const IssuesState& state) {
    static constexpr const char* kNames[] = {"not read", "reading", "gh missing", "not a GitHub repository",
                                             "not signed in", "failed", "read"};
    std::string text = kNames[state.index()];
    if (const auto* failed = std::get_if<IssuesFailed>(&state)) text += ": " + failed->message;
    return text;
}

// What the Issues tab shows for a state.
bool tab_shows(const IssuesState& state, std::string_view text) {
    quorl::testing::PageScreen screen(700, 500);
    CardActions actions;
    screen.build = [&](quorl::Ctx& ctx) { issues_tab(ctx, state, false, 1710505230, actions); };
    screen.frames(2);
    return quorl::testing::find_text(screen.ctx, text) != nullptr;
}

}  // namespace

TEST_F(GhIssues, TheTabShowsWhatTheRealAndTheStandInGhAnswered) {
    need_signed_out_gh();
    if (IsSkipped()) return;
    box.make_project();
    const IssuesState signed_out = list_open_issues(box.project());
    EXPECT_TRUE(tab_shows(signed_out, "Sign in to GitHub")) << described(signed_out);
    plat::set_env("GH_TOKEN", "ghp_made_up_for_the_test");
    box.sh("project", "git remote add origin https://git.example.invalid/team/app.git");
    EXPECT_TRUE(tab_shows(list_open_issues(box.project()), "Not a GitHub repository"));
    fake_gh("echo '[{\"number\":12,\"title\":\"Crash\",\"author\":{\"login\":\"octo\"},"
            "\"updatedAt\":\"2024-03-15T10:20:30Z\"}]'\n");
    EXPECT_TRUE(tab_shows(list_open_issues(box.project()), "#12 · octo · 2 h ago"));
    const std::string old_path = plat::env("PATH").value_or("");
    plat::set_env("PATH", box.path("none"));
    const IssuesState missing = list_open_issues(box.project());
    plat::set_env("PATH", old_path);
    EXPECT_TRUE(tab_shows(missing, "GitHub CLI not found"));
}

TEST_F(GhIssues, RealGhWithoutSignInAsksToSignIn) {
    need_signed_out_gh();
    if (IsSkipped()) return;
    box.make_project();
    const IssuesState state = list_open_issues(box.project());
    EXPECT_TRUE(std::holds_alternative<NotSignedIn>(state)) << described(state);
}

TEST_F(GhIssues, RealGhTellsFoldersThatAreNotOnGithub) {
    need_real_gh();
    if (IsSkipped()) return;
    plat::set_env("GH_TOKEN", "ghp_made_up_for_the_test");
    std::filesystem::create_directories(box.path("plain"));
    EXPECT_TRUE(std::holds_alternative<NotGithubRepository>(list_open_issues(box.path("plain"))));
    box.make_project();
    EXPECT_TRUE(std::holds_alternative<NotGithubRepository>(list_open_issues(box.project())));
    box.sh("project", "git remote add origin https://git.example.invalid/team/app.git");
    EXPECT_TRUE(std::holds_alternative<NotGithubRepository>(list_open_issues(box.project())));
}

TEST_F(GhIssues, NoGhOnPathIsMissing) {
    // A PATH of folders that hold other programs, one of them named like gh,
    // and one that is not there at all: none of them is gh.
    box.make_project();
    box.write("bin/ghx", "#!/bin/sh\necho '[]'\n");
    std::filesystem::permissions(box.path("bin/ghx"), std::filesystem::perms::owner_all);
    box.write("other/gh/README", "a folder named gh is not the program\n");
    const std::string old_path = plat::env("PATH").value_or("");
    plat::set_env("PATH", box.path("bin") + ":" + box.path("other") + ":" + box.path("none"));
    IssuesState state = list_open_issues(box.project());
    plat::set_env("PATH", old_path);
    ASSERT_TRUE(std::holds_alternative<GhMissing>(state)) << described(state);

    // The Issues tab says so and offers the set-up.
    quorl::testing::PageScreen screen(700, 500);
    CardActions actions;
    screen.build = [&](quorl::Ctx& ctx) { issues_tab(ctx, state, false, 1710505230, actions); };
    screen.frames(2);
    EXPECT_NE(quorl::testing::find_text(screen.ctx, "GitHub CLI not found"), nullptr);
    EXPECT_NE(quorl::testing::find_text(screen.ctx,
                                        "Issues are read with the GitHub CLI (gh). Set it up, then try again."),
              nullptr);
    const quorl::Node* set_up = quorl::testing::find_text(screen.ctx, "Set up GitHub");
    ASSERT_NE(set_up, nullptr);
    screen.click({set_up->x, set_up->y, set_up->w, set_up->h});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<act::SetUpGithub>(actions[0]));
}

TEST_F(GhIssues, StandInAnswerIsReadWithTheListCommand) {
    box.write("answer.json",
              R"([{"number":12,"title":"Crash on start","author":{"login":"octo"},)"
              R"("url":"https://github.com/o/r/issues/12","updatedAt":"2024-03-15T10:20:30Z","labels":[]}])");
    fake_gh("printf '%s\\n' \"$*\" > '" + box.path("args") + "'\nprintf '%s\\n' \"$GH_PROMPT_DISABLED $NO_COLOR $PWD\" >> '" +
            box.path("args") + "'\ncat '" + box.path("answer.json") + "'\n");
    box.make_project();
    IssuesState state = list_open_issues(box.project());
    ASSERT_TRUE(std::holds_alternative<IssuesRead>(state));
    ASSERT_EQ(std::get<IssuesRead>(state).issues.size(), 1u);
    EXPECT_EQ(std::get<IssuesRead>(state).issues[0].author, "octo");
    EXPECT_EQ(box.read("args"), "issue list --state open --limit 100 --json number,title,author,updatedAt,url,labels\n1 1 " +
                                    std::filesystem::canonical(box.project()).string() + "\n");
}

TEST_F(GhIssues, StandInBadAnswerAndFailure) {
    fake_gh("echo '[{\"number\":'\n");
    auto bad = list_open_issues(box.root());
    ASSERT_TRUE(std::holds_alternative<IssuesFailed>(bad));
    EXPECT_EQ(std::get<IssuesFailed>(bad).message, "gh's answer could not be read");
    fake_gh("echo '' >&2\necho 'HTTP 500: boom' >&2\nexit 1\n");
    auto failed = list_open_issues(box.root());
    ASSERT_TRUE(std::holds_alternative<IssuesFailed>(failed));
    EXPECT_EQ(std::get<IssuesFailed>(failed).message, "HTTP 500: boom");
}

TEST_F(GhIssues, HungGhIsStoppedWithEverythingItStarted) {
    // The grandchild keeps the output pipe open: only ending the job ends the read.
    fake_gh("sleep 60 &\necho $! > '" + box.path("child.pid") + "'\nsleep 60\n");
    const auto started = std::chrono::steady_clock::now();
    IssuesState state = list_open_issues(box.root(), std::chrono::seconds(1));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(std::holds_alternative<IssuesFailed>(state));
    EXPECT_EQ(std::get<IssuesFailed>(state).message, "gh did not answer within 1 second");
    EXPECT_LT(took, std::chrono::seconds(10));
    std::string pid = box.read("child.pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    ASSERT_FALSE(pid.empty());
    std::string alive;
    for (int i = 0; i < 1000; ++i) {
        alive = box.sh("", "ps -o stat= -p " + pid + " | grep -qv Z && echo alive || echo gone");
        if (alive == "gone") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(alive, "gone");
}
