#pragma once
// Which files changed on which local day over the last 30 days: the
// uncommitted changes (dated by their files' modification times) with the
// files of recent commits, newest day first.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/git/status.h"

namespace git {

enum class HistoryKind : std::uint8_t { Added = 0, Changed = 1, Deleted = 2 };

struct HistoryFile {
    std::string path;  // as git printed it, unquoted, bytes unchanged
    std::int64_t time = 0;  // seconds since 1970: the commit's, or the file's change
    bool uncommitted = false;
    HistoryKind kind = HistoryKind::Changed;
    std::string subject = {};  // the commit's first line; empty while uncommitted
    bool operator==(const HistoryFile&) const = default;
};
struct HistoryDay {
    std::int32_t day = 0;  // whole local days since 1970-01-01
    std::vector<HistoryFile> files;  // newest first
    bool operator==(const HistoryDay&) const = default;
};
struct ChangeHistory {
    std::vector<HistoryDay> days;  // newest first
    bool truncated = false;        // files past kHistoryFileLimit were left out
    bool operator==(const ChangeHistory&) const = default;
};
inline constexpr std::size_t kHistoryFileLimit = 400;

struct NoHistory {
    bool operator==(const NoHistory&) const = default;
};
// Not a repository, failed (git's message), no status given, or the history.
using HistoryRead = std::variant<NotRepository, StatusFailed, NoHistory, ChangeHistory>;

// One file change before grouping: "A", "D" or another of git's letters.
struct HistoryCandidate {
    char letter = 'M';
    std::string path;
    std::int64_t time = 0;
    bool uncommitted = false;
    std::string subject = {};
};

// The local day of a UTC time, `offset` seconds added.
std::int32_t local_day(std::int64_t time, std::int64_t offset);
// The commits' file changes in `git log -z --name-status
// --pretty=format:%x1e%ct%x09%s` output (the tab and subject may be
// missing); a field that cannot be read is skipped.
std::vector<HistoryCandidate> parse_history_log(std::string_view output);
// Groups candidates (uncommitted first, then commits newest first) by day.
ChangeHistory group_history(const std::vector<HistoryCandidate>& candidates, std::int64_t offset);

// `status` is none when no status was read.
HistoryRead read_change_history(std::string_view folder, const std::optional<StatusRead>& status, std::int64_t offset,
                                std::int64_t now);

}  // namespace git
