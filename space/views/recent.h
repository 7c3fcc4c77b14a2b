#pragma once
// The projects the user opened recently, newest first, and recent.json in
// the settings folder that mirrors the list and restores it at start.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "space/views/start.h"

namespace views {

struct RecentEntry {
    std::string path;  // the project folder
    std::string name;  // cleaned display name
    std::uint64_t opened = 0;  // seconds since 1970-01-01 UTC
    friend bool operator==(const RecentEntry&, const RecentEntry&) = default;
};

// Newest first, one entry per folder, at most max_recent entries.
using RecentList = std::vector<RecentEntry>;
inline constexpr std::size_t max_recent = 20;
inline constexpr std::string_view recent_file_name = "recent.json";
// The largest recent.json that is read; a larger one is kept aside unread.
inline constexpr std::size_t kMaxRecentFileBytes = 1024 * 1024;

// Whether two folder texts name the same folder: "/" and "\" are one
// separator and trailing separators do not count; with `fold_case` (the
// Windows rule) letter case does not count either.
bool same_path(std::string_view a, std::string_view b, bool fold_case);
// same_path with the running system's rule.
bool same_path(std::string_view a, std::string_view b);

// Puts the project first, dropping an earlier entry of the same folder and
// the oldest entries past max_recent.
void add_recent(RecentList& list, std::string_view path, std::string_view name, std::uint64_t opened);
void remove_recent(RecentList& list, std::string_view path);
// Renames the first entry of this folder; false when there is none.
bool rename_recent(RecentList& list, std::string_view path, std::string_view name);

std::string recent_file_text(const RecentList& list);
std::expected<void, std::string> write_recent_file(const RecentList& list, std::string_view file_path);

struct RecentRead {
    RecentList list;
    std::string message;  // empty when the file was read whole or is missing
};
// The list a file holds, under the same rules as add_recent; entries that
// are not understood are skipped. A missing file is an empty list. Text that
// is not UTF-8 (a folder name in another encoding) is kept byte for byte.
RecentRead read_recent_file(std::string_view file_path);

// <settings folder>/recent.json
std::string recent_file_path(std::string_view settings_dir);
// Writes the list beside the settings; on failure prints
// "tessaloo: cannot save PATH: ERROR" on the error output and gives
// "PATH: ERROR" for the window (ERROR alone when it names PATH).
std::optional<std::string> save_recent(const RecentList& list, std::string_view settings_dir);
// The list saved in the settings folder; a damaged file is reported on the
// error output (and in `problem`, when given) and read as far as it goes.
// A file that cannot be read at all is renamed to recent.broken[-N].json, so
// that the next save, of a shorter list, loses nothing of it.
RecentList load_recent(std::string_view settings_dir, std::string* problem = nullptr);

// The start page's filter: `query` already trimmed and lower-cased.
bool recent_matches(std::string_view query, const RecentEntry& entry);
// The first shown_recent entries that match (as many as the start page shows).
std::vector<const RecentEntry*> shown_recent_entries(const RecentList& list, std::string_view query);

}  // namespace views
