#include "space/tasks/issues.h"

#include <gtest/gtest.h>

using namespace tasks;

namespace {

core::Json parse(std::string_view text) { return core::json_parse(text).value_or(core::Json()); }

}  // namespace

TEST(Issues, FailedGhRunsByTheirErrorWords) {
    struct Case {
        const char* error;
        std::size_t tag;
        const char* message;
    };
    const Case cases[] = {
        {"To get started with GitHub CLI, please run:  gh auth login\n", 4, ""},
        {"You are NOT LOGGED into any GitHub hosts.", 4, ""},
        // What gh says instead when the CI variable is set.
        {"gh: To use GitHub CLI in automation, set the GH_TOKEN environment variable.\n", 4, ""},
        {"HTTP 401: authentication failed; no git remote here", 4, ""},
        {"no git remotes found", 3, ""},
        {"failed to run git: fatal: not a git repository (or any of the parent directories): .git", 3, ""},
        {"could not determine base repo", 3, ""},
        // gh names its sign-in command in this message, yet the folder is the fault.
        {"none of the git remotes configured for this repository point to a known GitHub host. To tell gh about a "
         "new GitHub host, please use `gh auth login`",
         3, ""},
        {"\n  \n  HTTP 502: Bad Gateway  \nmore", 5, "HTTP 502: Bad Gateway"},
        {" \n\t\n", 5, "gh failed"},
    };
    for (const Case& c : cases) {
        IssuesState state = issues_from_gh(1, "", c.error);
        EXPECT_EQ(state.index(), c.tag) << c.error;
        if (auto* failed = std::get_if<IssuesFailed>(&state)) {
            EXPECT_EQ(failed->message, c.message);
        }
    }
}

TEST(Issues, AnswersOfGh) {
    auto bad = issues_from_gh(0, "[{\"number\": 1", "");
    ASSERT_TRUE(std::holds_alternative<IssuesFailed>(bad));
    EXPECT_EQ(std::get<IssuesFailed>(bad).message, "gh's answer could not be read");

    auto not_array = issues_from_gh(0, "{\"number\": 1}", "");
    ASSERT_TRUE(std::holds_alternative<IssuesRead>(not_array));
    EXPECT_TRUE(std::get<IssuesRead>(not_array).issues.empty());

    auto two = issues_from_gh(0, R"([{"number":"3","title":"x"},
        {"number":12,"title":"Crash on start","author":{"login":"octo"},"url":"https://github.com/o/r/issues/12",
         "updatedAt":"2024-03-15T10:20:30Z","labels":[{"name":"bug"},{"id":1},"x",{"name":"ui"}]}])",
                              "");
    ASSERT_TRUE(std::holds_alternative<IssuesRead>(two));
    const auto& issues = std::get<IssuesRead>(two).issues;
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], (Issue{12, "Crash on start", "octo", "https://github.com/o/r/issues/12", {"bug", "ui"},
                                1710498030}));
}

TEST(Issues, ParseIssueTakesDefaultsAndRefusesUnusableNumbers) {
    auto sparse = parse_issue(parse(R"({"number":7,"author":null,"updatedAt":17})"));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(*sparse, (Issue{7, "", "", "", {}, 0}));
    for (const char* json : {R"({"number":-1})", R"({"number":1.5})", R"({"number":1e3})", R"({"number":4294967296})",
                             R"({"title":"x"})", R"([1])"})
        EXPECT_FALSE(parse_issue(parse(json))) << json;
    EXPECT_EQ(parse_issue(parse(R"({"number":4294967295})"))->number, 4294967295u);
}

TEST(Issues, ParseIsoTime) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"2024-03-15T10:20:30Z", 1710498030},
        {"2024-03-15T10:20:30.123+02:00", 1710498030},
        {"1970-01-01T00:00:00", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2000-02-29T00:00:00Z", 951782400},
        {"-001-01-01T00:00:00", -62198755200},
        {"+970-01-01T00:00:00", -31556908800},
        {"2024-03-15T10:20:3", std::nullopt},
        {"2024-03-15T10:20:3x", std::nullopt},
        {"20-4-03-15T10:20:30", std::nullopt},
        {"2024-03-15T+1:20:30", 1710465630},
        {"2024-03-15T10:2\xC3\xA9:30", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_iso_time(c.text), c.seconds) << c.text;
}

TEST(Issues, FirstLine) {
    EXPECT_EQ(first_line("\n \t\n  error: x  \nnext"), "error: x");
    EXPECT_EQ(first_line("one"), "one");
    EXPECT_EQ(first_line(" \n "), std::nullopt);
    EXPECT_EQ(first_line(""), std::nullopt);
}
