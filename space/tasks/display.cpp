/*
 * Turns raw times, paths and change lines into the short texts the backlog views show. The
 * functions hold no state between calls; the parsed markdown lives in a cache the caller owns and
 * passes in. Both slash kinds count as separators throughout.
 */
#include "space/tasks/display.h"

#include "core/text.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string_view last_part(std::string_view path) {
    std::size_t at = path.find_last_of("/\\");
    return at == std::string_view::npos ? path : path.substr(at + 1);
}

}  // namespace

std::string relative_time(std::uint64_t now, std::uint64_t time) {
    // Unsigned subtraction would wrap to a huge age if the time lay ahead of the clock.
    const std::uint64_t d = time > now ? 0 : now - time;
    if (d <= 59) return "just now";
    if (d <= 3599) return std::to_string(d / 60) + " min ago";
    if (d <= 86399) return std::to_string(d / 3600) + " h ago";
    // Counts elapsed seconds, not calendar days: 24 up to 48 hours.
    if (d < 172800) return "yesterday";
    return std::to_string(d / 86400) + " days ago";
}

ChangeEntry change_entry(std::string_view line) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {"M", std::string(line)};
    // A scored status is cut to its letter: "R100" gives "R".
    std::string status = tab == 0 ? std::string("M") : first_chars(line, 1);
    return {std::move(status), std::string(line.substr(tab + 1))};
}

bool is_picture(std::string_view path) {
    const std::string lower = core::ascii_lower(path);
    for (std::string_view end : {".png", ".jpg", ".gif", ".jpeg", ".webp"})
        if (lower.ends_with(end)) return true;
    return false;
}

bool is_folder(std::string_view path) {
    if (!path.empty() && is_separator(path.back())) return true;
    // An empty path also ends up here and counts as a folder.
    return last_part(path).find('.') == std::string_view::npos;
}

std::string path_tail(std::string_view path) {
    const std::size_t count = char_count(path);
    if (count <= kPathTailChars) return std::string(path);
    // The last 35 characters begin where the first count - 35 end.
    std::string_view tail = path.substr(first_chars(path, count - (kPathTailChars - 1)).size());
    // With 40 characters the first 5 go, leaving 35 plus the ellipsis; the cut then moves to the
    // first separator, which is kept. Without one, the name stays cut midway.
    if (std::size_t slash = tail.find_first_of("/\\"); slash != std::string_view::npos) tail.remove_prefix(slash);
    return std::string(kEllipsis) + std::string(tail);
}

// The reference points into the cache, so a later call with other text replaces what it shows.
const std::vector<quorl::MarkdownBlock>& markdown_cache(MarkdownCache& cache, std::string_view text) {
    if (text != cache.source) {
        cache.blocks = quorl::parse_markdown(text);
        cache.source = std::string(text);
    }
    return cache.blocks;
}

}  // namespace tasks
