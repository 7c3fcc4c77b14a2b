// Random bytes as the output of `git log --name-status --pretty=format:%x1e%ct`
// in a repository a clone brought; the first byte picks the time zone.
// Whatever comes, the history holds at most its limit of files, says when it
// left some out, lists days newest first with each file once a day, newest
// first, on the day of its own time.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "space/git/history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Whole quarter hours from -12:00 to +14:00.
    const std::int64_t offset = (static_cast<std::int64_t>(data[0] % 105) - 48) * 900;
    const std::vector<git::HistoryCandidate> candidates = git::parse_history_log(output);
    for (const git::HistoryCandidate& candidate : candidates)
        if (candidate.uncommitted) std::abort();
    const git::ChangeHistory history = git::group_history(candidates, offset);
    std::size_t files = 0;
    for (std::size_t i = 0; i < history.days.size(); ++i) {
        const git::HistoryDay& day = history.days[i];
        if (day.files.empty() || (i > 0 && history.days[i - 1].day <= day.day)) std::abort();
        std::set<std::string> paths;
        for (std::size_t j = 0; j < day.files.size(); ++j) {
            const git::HistoryFile& file = day.files[j];
            if (!paths.insert(file.path).second) std::abort();
            if (j > 0 && day.files[j - 1].time < file.time) std::abort();
            if (git::local_day(file.time, offset) != day.day) std::abort();
        }
        files += day.files.size();
    }
    if (files > git::kHistoryFileLimit || (history.truncated && files != git::kHistoryFileLimit)) std::abort();
    if (files == 0 && !candidates.empty()) std::abort();
    return 0;
}
