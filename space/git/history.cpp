/*
 * Builds the per-day change history out of an already read status and one `git log` run.
 * read_change_history turns uncommitted entries into candidates, appends those parsed from the
 * log, and group_history sorts the joined list into local days. The order of that list carries
 * meaning: the first candidate for a path on a day supplies its time and subject, so uncommitted
 * changes must come before commits, and newer commits before older ones.
 */
#include "space/git/history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

#include "core/path.h"
#include "core/utf8.h"
#include "space/git/run.h"

namespace git {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Takes the whole text or nothing: "+3600" gives 3600, while "12x" and an empty text give none.
std::optional<std::int64_t> read_time(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view without_cr(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Falls back to `now` when the time can't be read, for example when the file vanished after the
// status was taken. `top` is UTF-8 text but `path` is git's raw bytes, hence the two conversions.
std::int64_t modified_time(const std::string& top, const std::string& path, std::int64_t now) {
    std::error_code ec;
    auto written = std::filesystem::last_write_time(core::path_from_utf8(top) / core::path_from_bytes(path), ec);
    if (ec) return now;
    auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

std::vector<HistoryCandidate> uncommitted_candidates(const GitStatus& status, std::int64_t now) {
    std::vector<HistoryCandidate> candidates;
    for (const StatusEntry& entry : status.entries) {
        HistoryCandidate candidate;
        candidate.path = entry.path;
        candidate.uncommitted = true;
        // The order of these tests decides mixed states: a file staged as new and then deleted
        // from disk (staged 'A', unstaged 'D') comes out as 'A'.
        if (entry.unstaged == '?' || entry.staged == 'A') candidate.letter = 'A';
        else if (entry.unstaged == 'D' || entry.staged == 'D') candidate.letter = 'D';
        else candidate.letter = 'M';
        // A deleted file has no modification time left to read.
        candidate.time = candidate.letter == 'D' ? now : modified_time(status.top, entry.path, now);
        candidates.push_back(std::move(candidate));
    }
    // Newest first, so that group_history, which stops adding files at its limit, keeps the most
    // recent ones.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const HistoryCandidate& a, const HistoryCandidate& b) { return a.time > b.time; });
    return candidates;
}

HistoryKind kind_of(char letter) {
    if (letter == 'A') return HistoryKind::Added;
    if (letter == 'D') return HistoryKind::Deleted;
    return HistoryKind::Changed;
}

}  // namespace

// With an offset of 7200, 82800 (23:00 UTC on day 0) becomes 90000 and falls on day 1. Division
// rounds towards zero, so a local time of -1 would give day 0 without the correction; its
// remainder of -1 moves it to day -1.
std::int32_t local_day(std::int64_t time, std::int64_t offset) {
    const std::int64_t local = time + offset;
    std::int64_t day = local / kSecondsPerDay;
    if (local % kSecondsPerDay < 0) --day;  // floor, also before 1970
    return static_cast<std::int32_t>(day);
}

std::vector<HistoryCandidate> parse_history_log(std::string_view output) {
    // Fields end in NUL. A commit begins with a field "\x1e<time>", glued
    // to its first letter by a line feed when it changed files; each letter
    // is followed by its path (two for a rename or copy: the new one last).
    // Paths are taken as git gives them, so one that starts with \x1e is
    // still a path.
    std::vector<HistoryCandidate> candidates;
    // Time and subject hold for the files that follow until the next commit header. While the time
    // is none, because a header's time was unreadable, those files are read past but not added.
    std::optional<std::int64_t> time;
    std::string subject;
    char letter = 0;
    std::size_t paths_left = 0;
    while (!output.empty()) {
        std::size_t end = output.find('\0');
        std::string_view field = output.substr(0, end);
        // A last field without its NUL still empties the output, which ends the loop.
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (paths_left > 0) {
            // With two paths to come, the first just lowers the count and the second is stored.
            if (--paths_left == 0 && time) candidates.push_back({letter, std::string(field), *time, false, subject});
            continue;
        }
        if (field.starts_with('\x1e')) {
            field.remove_prefix(1);
            std::size_t line_end = field.find('\n');
            const std::string_view line = without_cr(field.substr(0, line_end));
            const std::size_t tab = line.find('\t');
            time = read_time(trim_ascii(line.substr(0, tab)));
            // The subject may hold bytes in another encoding, so it is made valid UTF-8; paths
            // keep their bytes.
            subject = tab == std::string_view::npos ? std::string() : core::valid_utf8(line.substr(tab + 1));
            field = line_end == std::string_view::npos ? std::string_view() : field.substr(line_end + 1);
        }
        // A commit that changed no files leaves nothing after its header.
        if (field.empty()) continue;
        letter = field[0];
        // Looking at the first character is enough, as git adds a score to these letters, as in
        // "R100".
        paths_left = letter == 'R' || letter == 'C' ? 2 : 1;
    }
    return candidates;
}

ChangeHistory group_history(const std::vector<HistoryCandidate>& candidates, std::int64_t offset) {
    ChangeHistory history;
    std::size_t held = 0;
    for (const HistoryCandidate& candidate : candidates) {
        const HistoryKind kind = kind_of(candidate.letter);
        const std::int32_t day = local_day(candidate.time, offset);
        // Finds the first day that is not later than this one, so an insertion there keeps the
        // days descending: day 9 goes between 10 and 8.
        auto place = std::find_if(history.days.begin(), history.days.end(),
                                  [&](const HistoryDay& d) { return d.day <= day; });
        if (place == history.days.end() || place->day != day) place = history.days.insert(place, HistoryDay{day, {}});
        auto same = std::find_if(place->files.begin(), place->files.end(),
                                 [&](const HistoryFile& f) { return f.path == candidate.path; });
        if (same != place->files.end()) {
            // An older addition below a newer change means the file was new that day, so it shows
            // as added. A newer deletion stays a deletion.
            if (kind == HistoryKind::Added && same->kind == HistoryKind::Changed) same->kind = HistoryKind::Added;
            continue;
        }
        // The limit counts files over all days together. The loop goes on past it, since later
        // candidates can still turn a held file's kind into Added.
        if (held >= kHistoryFileLimit) {
            history.truncated = true;
            continue;
        }
        place->files.push_back({candidate.path, candidate.time, candidate.uncommitted, kind, candidate.subject});
        ++held;
    }
    // Commit times need not follow the log's order, so the files are sorted again; equal times
    // keep their candidate order.
    for (HistoryDay& day : history.days)
        std::stable_sort(day.files.begin(), day.files.end(),
                         [](const HistoryFile& a, const HistoryFile& b) { return a.time > b.time; });
    return history;
}

HistoryRead read_change_history(std::string_view folder, const std::optional<StatusRead>& status, std::int64_t offset,
                                std::int64_t now) {
    if (!status) return NoHistory{};
    if (std::holds_alternative<NotRepository>(*status)) return NotRepository{};
    if (const auto* failed = std::get_if<StatusFailed>(&*status)) return *failed;
    const GitStatus& read = std::get<GitStatus>(*status);
    std::vector<HistoryCandidate> candidates = uncommitted_candidates(read, now);
    // `git log` fails in a repository without commits, so with no head the history is made of the
    // uncommitted changes alone.
    if (read.head) {
        // With --no-renames a renamed file arrives as a deletion and an addition. %ct is the
        // committer's time, which --since also goes by.
        auto log = run_git_bytes(GitKind::Read, folder,
                           {"log", "-z", "--since=30.days", "--no-renames", "--name-status", "--pretty=format:%x1e%ct%x09%s",
                            "-n", "2000"});
        if (!log) return StatusFailed{log.error()};
        for (HistoryCandidate& candidate : parse_history_log(*log)) candidates.push_back(std::move(candidate));
    }
    return group_history(candidates, offset);
}

}  // namespace git
