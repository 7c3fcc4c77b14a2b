// Help decide over the stand-in Claude Code of the agents' tests: it
// records its arguments, environment and working folder and answers the
// prompt with FAKE_STACK_ANSWER. Claude is asked through the agents' own
// session, as the App's host asks it.
#include "space/git/helprun.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/file.h"
#include "core/json.h"
#include "plat/paths.h"
#include "space/agents/commandline.h"
#include "space/agents/question.h"
#include "repo_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kFakeClaude = std::string(TESSALOO_SOURCE_DIR) + "/tests/space/agents/linux/fakes/claude";

class HelpDecideRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "the stand-in Claude Code needs /usr/bin/python3";
        box_.write("log/.keep", "");
        box_.write("tmp/.keep", "");
        plat::set_env("FAKE_AGENT_LOG", box_.path("log"));
        plat::set_env("TMPDIR", box_.path("tmp"));
        plat::set_env("FAKE_STACK_ANSWER", "data: postgres | many rows");
    }
    void TearDown() override {
        plat::set_env("FAKE_AGENT_LOG", std::nullopt);
        plat::set_env("TMPDIR", std::nullopt);
        plat::set_env("FAKE_STACK_ANSWER", std::nullopt);
    }
    // The folders the runs made in the temporary folder and left there.
    std::vector<std::string> temp_folders_left() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(box_.path("tmp")))
            if (entry.path().filename() != ".keep") left.push_back(entry.path().filename().string());
        return left;
    }
    std::vector<core::Json> runs() const {
        std::vector<core::Json> found;
        for (const auto& entry : fs::directory_iterator(box_.path("log")))
            if (entry.path().extension() == ".args")
                if (auto json = core::json_parse(core::read_file(entry.path().string()).value_or("")))
                    found.push_back(*json);
        return found;
    }
    GitSandbox box_;
};

git::SetupCancel fresh() { return std::make_shared<std::atomic<bool>>(false); }

git::HelpDecideHost agents_host() {
    git::HelpDecideHost host;
    host.ask_claude = [](const git::ClaudeQuestion& question, const std::function<bool()>& stopped) {
        return agents::ask_once({agents::AgentKind::ClaudeCode, question.claude, question.key, question.folder,
                                 question.prompt},
                                stopped);
    };
    return host;
}

}  // namespace

TEST_F(HelpDecideRun, runs_claude_read_only_in_a_private_folder_that_is_gone_afterwards) {
    auto answer = git::run_help_decide({kFakeClaude, "key-1", "A shop for my bakery"}, fresh(), agents_host());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "data: postgres | many rows");

    auto seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    const core::Json& run = seen.front();
    const std::string cwd = *run.get("cwd")->as_string();
    EXPECT_EQ(fs::path(cwd).parent_path(), fs::path(box_.path("tmp")));
    EXPECT_TRUE(fs::path(cwd).filename().string().starts_with("tessaloo-help-")) << cwd;
    EXPECT_FALSE(fs::exists(cwd));
    EXPECT_TRUE(temp_folders_left().empty());
    EXPECT_EQ(*run.get("env")->get("ANTHROPIC_API_KEY")->as_string(), "key-1");
    std::vector<std::string> args;
    for (const core::Json& arg : *run.get("args")->as_array()) args.push_back(*arg.as_string());
    EXPECT_EQ(args, agents::manager_arguments(agents::AgentKind::ClaudeCode));
}

TEST_F(HelpDecideRun, a_claude_that_cannot_start_says_why_and_leaves_no_folder) {
    auto answer = git::run_help_decide({box_.path("bin/no-claude"), std::nullopt, "a shop"}, fresh(), agents_host());
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().empty());
    EXPECT_TRUE(temp_folders_left().empty());
}

TEST_F(HelpDecideRun, asking_twice_replaces_the_first_proposal) {
    std::mutex lock;
    std::deque<git::HelpDecideReport> reports;
    auto post = [&](git::HelpDecideReport report) {
        std::lock_guard hold(lock);
        reports.push_back(std::move(report));
        return false;
    };
    git::HelpDecideJobs jobs;
    ASSERT_TRUE(git::start_help_decide(jobs, {kFakeClaude, std::nullopt, "slow"}, post, agents_host()));
    git::SetupCancel first = jobs.stop;
    ASSERT_TRUE(git::start_help_decide(jobs, {kFakeClaude, std::nullopt, "A shop"}, post, agents_host()));
    EXPECT_TRUE(first->load());

    // Both runs report; only the second one's answer is taken.
    std::vector<std::expected<std::string, std::string>> taken;
    std::size_t seen = 0;
    for (int i = 0; i < 2000 && seen < 2; ++i) {
        std::optional<git::HelpDecideReport> report;
        {
            std::lock_guard hold(lock);
            if (!reports.empty()) {
                report = std::move(reports.front());
                reports.pop_front();
            }
        }
        if (!report) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ++seen;
        if (auto answer = git::take_help_decide_report(jobs, *report)) taken.push_back(std::move(*answer));
    }
    ASSERT_EQ(seen, 2u);
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_TRUE(taken.front());
    EXPECT_EQ(*taken.front(), "data: postgres | many rows");
    EXPECT_FALSE(jobs.stop);
    EXPECT_TRUE(temp_folders_left().empty());
}
