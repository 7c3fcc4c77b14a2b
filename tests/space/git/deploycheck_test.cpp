// The deploy popover's checklist by repository state and .env files.
#include "space/git/deploycheck.h"

#include <gtest/gtest.h>

namespace git {
namespace {

using views::VaultList;

StatusRead with_remote(std::uint32_t ahead, bool upstream) {
    GitStatus s;
    s.branch = "main";
    s.head = "abc";
    s.has_remote = true;
    s.remote = "o/r";
    if (upstream) s.upstream = "origin/main";
    s.ahead = ahead;
    return s;
}

TEST(DeployCheck, code_row_by_repository_state) {
    EXPECT_EQ(code_check(nullptr).status, "Not a git repository yet");
    const StatusRead none = NotRepository{};
    EXPECT_EQ(code_check(&none).status, "Not a git repository yet");
    const StatusRead failed = StatusFailed{"broken"};
    EXPECT_EQ(code_check(&failed).status, "Not a git repository yet");
    GitStatus local;
    local.branch = "main";
    const StatusRead unpublished = local;
    EXPECT_EQ(code_check(&unpublished).status, "Not published yet");
    EXPECT_FALSE(code_check(&unpublished).ok);

    const StatusRead up_to_date = with_remote(0, true);
    EXPECT_EQ(code_check(&up_to_date).status, "origin · Up to date");
    EXPECT_TRUE(code_check(&up_to_date).ok);
    const StatusRead to_push = with_remote(1, true);
    EXPECT_EQ(code_check(&to_push).status, "origin · 1 to push");
    EXPECT_FALSE(code_check(&to_push).ok);
    const StatusRead unpushed = with_remote(0, false);
    EXPECT_EQ(code_check(&unpushed).status, "origin · Not pushed yet");
    EXPECT_FALSE(code_check(&unpushed).ok);
}

TEST(DeployCheck, secrets_row_counts_env_files) {
    EXPECT_EQ(secrets_check(nullptr).status, "Reading…");
    const std::optional<VaultList> not_read;
    EXPECT_EQ(secrets_check(&not_read).status, "Reading…");
    std::optional<VaultList> vault = VaultList{};
    EXPECT_EQ(secrets_check(&vault).status, "No .env files found");
    EXPECT_FALSE(secrets_check(&vault).ok);
    vault->env_paths = {".env"};
    EXPECT_EQ(secrets_check(&vault).status, "1 .env file to send");
    EXPECT_TRUE(secrets_check(&vault).ok);
    vault->env_paths.push_back("api/.env");
    EXPECT_EQ(secrets_check(&vault).status, "2 .env files to send");
}

TEST(DeployCheck, the_server_is_never_connected) {
    EXPECT_EQ(server_check().status, "Not connected");
    EXPECT_FALSE(server_check().ok);
}

}  // namespace
}  // namespace git
