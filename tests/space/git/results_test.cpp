#include "space/git/results.h"

#include <gtest/gtest.h>

TEST(GitDoneToast, each_operation_has_its_words) {
    using git::GitOperation;
    using Outcome = std::optional<std::expected<void, std::string>>;
    const Outcome ok = std::expected<void, std::string>{};
    const Outcome bad = std::expected<void, std::string>(std::unexpected("no remote"));
    struct Case {
        GitOperation op;
        Outcome outcome;
        std::optional<core::Toast> toast;
    };
    const auto success = [](const char* title) { return core::Toast{title, "", core::ToastLevel::Success}; };
    const auto failure = [](const char* title) { return core::Toast{title, "no remote", core::ToastLevel::Error}; };
    const Case cases[] = {
        {GitOperation::StatusRead, ok, std::nullopt},
        {GitOperation::StatusRead, bad, failure("Git could not read the folder")},
        {GitOperation::CreateRepository, ok, success("Repository created")},
        {GitOperation::CreateRepository, bad, failure("Git could not create the repository")},
        {GitOperation::Pull, ok, success("Pulled")},
        {GitOperation::Pull, bad, failure("Git could not pull")},
        {GitOperation::Push, ok, success("Pushed")},
        {GitOperation::Push, bad, failure("Git could not push")},
        {GitOperation::Fetch, ok, success("Fetched")},
        {GitOperation::Fetch, bad, failure("Git could not fetch")},
        {GitOperation::Publish, ok, success("Published to GitHub")},
        {GitOperation::PublishPrivate, bad, failure("It could not be published to GitHub")},
        {GitOperation::Pull, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(git::git_done_toast(c.op, c.outcome), c.toast) << static_cast<int>(c.op);
}
