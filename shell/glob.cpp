#include "shell/glob.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "shell/text.h"

namespace shell {

GlobText glob_chars(std::string_view text, bool wildcard_stars) {
    GlobText out;
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_keeping_bytes(text, i);
        out.push_back({d.ch, wildcard_stars && d.ch == '*'});
        i += d.length;
    }
    return out;
}

std::string chars_to_text(const GlobText& chars) {
    std::string out;
    for (const GlobChar& c : chars) append_keeping_bytes(out, c.ch);
    return out;
}

bool has_wildcard(const GlobText& chars) {
    return std::any_of(chars.begin(), chars.end(), [](const GlobChar& c) { return c.wildcard; });
}

bool segment_matches(const GlobText& segment, std::string_view name_text) {
    std::vector<char32_t> name;
    for (std::size_t i = 0; i < name_text.size();) {
        Decoded d = decode_keeping_bytes(name_text, i);
        name.push_back(lower_char(d.ch));
        i += d.length;
    }
    std::size_t p = 0, n = 0;
    std::size_t star_p = 0, star_n = 0;
    bool have_star = false;
    while (n < name.size()) {
        if (p < segment.size() && segment[p].wildcard) {
            have_star = true;
            star_p = ++p;
            star_n = n;
        } else if (p < segment.size() && lower_char(segment[p].ch) == name[n]) {
            ++p;
            ++n;
        } else if (have_star) {
            p = star_p;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < segment.size() && segment[p].wildcard) ++p;
    return p == segment.size();
}

bool path_less(std::string_view a, std::string_view b) { return lower_text(a) < lower_text(b); }

void sort_paths(std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(paths.size());
    for (std::string& p : paths) keyed.emplace_back(lower_text(p), std::move(p));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = std::move(keyed[i].second);
}

std::vector<std::string> glob_expand(const GlobText& pattern) {
    struct Segment {
        GlobText chars;
        char32_t separator = 0;  // 0 for the last segment
    };
    std::vector<Segment> segments(1);
    for (const GlobChar& c : pattern) {
        if (c.ch == '/' || c.ch == '\\') {
            segments.back().separator = c.ch;
            segments.emplace_back();
        } else {
            segments.back().chars.push_back(c);
        }
    }

    std::vector<std::string> candidates{""};
    for (std::size_t s = 0; s < segments.size() && !candidates.empty(); ++s) {
        const Segment& segment = segments[s];
        bool last = s + 1 == segments.size();
        std::string separator;
        if (segment.separator) append_utf8(separator, segment.separator);
        std::vector<std::string> next;
        if (!has_wildcard(segment.chars)) {
            std::string literal = chars_to_text(segment.chars) + separator;
            for (std::string& c : candidates) next.push_back(c + literal);
        } else {
            bool dot_pattern = !segment.chars.empty() && segment.chars[0].ch == '.';
            for (const std::string& candidate : candidates) {
                std::error_code ec;
                std::filesystem::directory_iterator it(core::path_from_bytes(candidate.empty() ? "." : candidate), ec);
                if (ec) continue;
                for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
                    if (ec) break;
                    std::string name = core::path_to_utf8(it->path().filename());
                    if (!dot_pattern && !name.empty() && name[0] == '.') continue;
                    if (!last) {
                        std::error_code dir_ec;
                        if (!it->is_directory(dir_ec)) continue;
                    }
                    if (segment_matches(segment.chars, name)) next.push_back(candidate + name + separator);
                }
            }
        }
        candidates = std::move(next);
    }

    std::vector<std::string> found;
    for (std::string& c : candidates) {
        std::error_code ec;
        if (std::filesystem::exists(core::path_from_bytes(c), ec)) found.push_back(std::move(c));
    }
    sort_paths(found);
    return found;
}

}  // namespace shell
