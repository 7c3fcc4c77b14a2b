/*
 * Turns task data into short texts for display, keeping no state: each function works from its
 * arguments alone. Free text is split into lines and each line is trimmed. The title takes the
 * first line that holds anything, while the points take every line left after its list mark is
 * removed. Lengths are counted in decoded characters instead of bytes, so a cut does not split a
 * UTF-8 sequence. Optional results are empty when there is nothing to show.
 */
#include "space/tasks/texts.h"

#include "core/text.h"
#include "core/utf8.h"

namespace tasks {

namespace {

// The returned views point into `text`, which must outlive them. There is at least one line even
// for empty input, and a final newline adds an empty last line, so callers have to skip blanks.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find('\n', from);
        std::string_view line = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        // Drops the carriage return of a Windows line end: "a\r\nb" gives "a" and "b".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    return lines;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "Mar 5"; a month out of range shows as the nearest end of the year.
std::string short_date(const TaskDate& date) {
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Clamped because month - 1 indexes the table: 0 would read before it and 13 past it.
    std::int32_t month = date.month < 1 ? 1 : date.month > 12 ? 12 : date.month;
    return std::string(kMonths[month - 1]) + " " + std::to_string(date.day);
}

}  // namespace

std::string trim_text(std::string_view text) { return std::string(core::trim_white_space(text)); }

// Steps by the length of each decoded character, so the cut falls between characters. A count
// beyond the end returns the whole text.
std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) at += core::decode_utf8(text, at).length;
    return std::string(text.substr(0, at));
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n) at += core::decode_utf8(text, at).length;
    return n;
}

std::string short_title(std::string_view text, TaskKind kind) {
    for (std::string_view raw : split_lines(text)) {
        std::string line = trim_text(raw);
        if (line.empty()) continue;
        if (char_count(line) <= kShortTitleChars) return line;
        std::string cut = first_chars(line, kShortTitleChars);
        // Goes back to the last blank so that no word is cut in half. A single word longer than
        // the limit has no blank and is cut at 60 characters.
        if (std::size_t blank = cut.rfind(' '); blank != std::string::npos) cut.resize(blank);
        // Removes punctuation left at the cut, so "files," ends as "files…" and not "files,…".
        while (!cut.empty() && (cut.back() == ',' || cut.back() == '.' || cut.back() == ':' || cut.back() == ';'))
            cut.pop_back();
        return cut + "\xE2\x80\xA6";
    }
    return "New " + core::ascii_lower(kind_display_name(kind));
}

std::optional<std::string> clean_list_line(std::string_view line) {
    std::string text = trim_text(line);
    // A view into `text`, which therefore has to stay unchanged until `cleaned` is copied out.
    std::string_view rest = text;
    if (rest.starts_with("- ") || rest.starts_with("* ")) rest.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < rest.size() && is_ascii_digit(rest[digits])) ++digits;
    // The blank after the mark is required, so "3.5 seconds" keeps its number while "3. Save"
    // becomes "Save". As the bullet is removed first, "- 1. Save" also gives "Save".
    if (digits > 0 && digits + 1 < rest.size() && (rest[digits] == '.' || rest[digits] == ')') &&
        rest[digits + 1] == ' ')
        rest.remove_prefix(digits + 2);
    std::string cleaned = trim_text(rest);
    if (cleaned.empty()) return std::nullopt;
    return cleaned;
}

std::vector<std::string> text_points(std::string_view text) {
    std::vector<std::string> points;
    for (std::string_view line : split_lines(text))
        if (auto point = clean_list_line(line)) points.push_back(std::move(*point));
    if (points.size() != 1) return points;
    // Copied because clearing `points` would destroy the string being split.
    const std::string one = points.front();
    points.clear();
    std::size_t from = 0;
    for (std::size_t i = 0; i + 2 < one.size(); ++i) {
        char next = one[i + 2];
        // A sentence ends only where ". " is followed by a capital, a slash or a backquote. "Open
        // it. Then save. ok" gives "Open it." and "Then save. ok", as the lower-case "ok" starts
        // no sentence.
        if (one[i] == '.' && one[i + 1] == ' ' && ((next >= 'A' && next <= 'Z') || next == '/' || next == '`')) {
            std::string sentence = trim_text(std::string_view(one).substr(from, i + 1 - from));
            if (!sentence.empty()) points.push_back(std::move(sentence));
            from = i + 2;
        }
    }
    std::string last = trim_text(std::string_view(one).substr(from));
    if (!last.empty()) points.push_back(std::move(last));
    return points;
}

std::optional<std::string> date_range_text(const Task& task) {
    const bool has_start = task.start.present();
    const bool has_end = task.end.present();
    if (!has_start && !has_end) return std::nullopt;
    if (!has_start) return "Until " + short_date(task.end);
    if (!has_end) return "From " + short_date(task.start);
    if (task.start == task.end) return short_date(task.start);
    return short_date(task.start) + " \xE2\x80\x93 " + short_date(task.end);
}

std::optional<std::string> folder_wait_reason(std::span<const Task> tasks, std::uint32_t id,
                                              std::string_view prefix, bool git_busy) {
    const Task* task = nullptr;
    for (const Task& t : tasks)
        if (t.id == id) task = &t;
    // An unknown id, or a task that does not work in place, has nothing to wait for here.
    if (task == nullptr || !task->in_place) return std::nullopt;
    for (const Task& other : tasks) {
        if (other.id == id || !other.in_place) continue;
        // A task in review still holds the folder, since its changes wait there for approval. The
        // first holder in list order is the one named, and it takes precedence over the git
        // reason.
        if (other.stage != TaskStage::Working && other.stage != TaskStage::Review) continue;
        return "waiting for " + task_label(prefix, other) + " " +
               (other.stage == TaskStage::Working ? "to finish" : "to be approved") +
               ": one task without a branch at a time";
    }
    if (git_busy) return "waiting for git to finish changing the project folder";
    return std::nullopt;
}

}  // namespace tasks
