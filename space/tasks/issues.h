#pragma once
// The project's open GitHub issues, read with the GitHub CLI in the project
// folder on a background thread, and the state the Issues view shows.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"

namespace tasks {

struct Issue {
    std::uint32_t number = 0;
    std::string title;
    std::string author;
    std::string url;
    std::vector<std::string> labels;
    std::int64_t updated = 0;  // unix seconds; 0 when unreadable
    bool operator==(const Issue&) const = default;
};

// At most this many issues are asked for; a list this long says so.
inline constexpr std::size_t kIssueLimit = 100;
// A gh that has not ended by then is stopped with everything it started.
inline constexpr std::chrono::milliseconds kGhTimeLimit = std::chrono::seconds(30);

struct IssuesNotRead {};
struct IssuesReading {};
struct GhMissing {};
struct NotGithubRepository {};
struct NotSignedIn {};
struct IssuesFailed {
    std::string message;
};
struct IssuesRead {
    std::vector<Issue> issues;  // gh's order
};
// Tags 0 to 6 in this order.
using IssuesState =
    std::variant<IssuesNotRead, IssuesReading, GhMissing, NotGithubRepository, NotSignedIn, IssuesFailed, IssuesRead>;

// Runs `gh issue list` in the folder and waits for it (at most `limit`):
// answers one of GhMissing … IssuesRead. Blocks: never on the UI thread.
IssuesState list_open_issues(std::string_view folder, std::chrono::milliseconds limit = kGhTimeLimit);
// The state a finished gh run gives, from its exit code and outputs.
IssuesState issues_from_gh(std::int32_t exit_code, std::string_view output, std::string_view error);

std::optional<Issue> parse_issue(const core::Json& value);
// "YYYY-MM-DDTHH:MM:SS…" as UTC seconds since 1970; fields at fixed places.
std::optional<std::int64_t> parse_iso_time(std::string_view text);
// The first line that is not blank, trimmed.
std::optional<std::string> first_line(std::string_view text);
std::vector<std::string> label_names(const core::Json& value);

}  // namespace tasks
