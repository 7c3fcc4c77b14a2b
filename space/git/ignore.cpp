/*
 * Parses ignore files into patterns and decides whether a path is ignored by them.
 * parse_ignore_file reduces each line to a bare wildcard pattern plus flags; is_ignored walks the
 * patterns from last to first and lets the first hit decide. Matching goes through match_from,
 * which backtracks by calling itself at each star.
 */
#include "space/git/ignore.h"

namespace git {

namespace {

// A class at the start of `pattern` ("[" already taken) against `c`; the
// characters it took, none when it is not closed.
bool match_class(std::string_view pattern, std::size_t& at, char c, bool& matched) {
    bool negate = false;
    if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
        negate = true;
        ++at;
    }
    matched = false;
    // A "]" straight after the opening is a member and not the end, so "[]a]" matches "]" or "a".
    bool first = true;
    while (at < pattern.size() && (first || pattern[at] != ']')) {
        first = false;
        char low = pattern[at++];
        if (low == '\\' && at < pattern.size()) low = pattern[at++];
        char high = low;
        // A "-" just before the closing "]" is an ordinary member: "[a-c]" takes "b", but "[a-]"
        // takes "a" or "-".
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            high = pattern[at + 1];
            at += 2;
            if (high == '\\' && at < pattern.size()) high = pattern[at++];
        }
        if (c >= low && c <= high) matched = true;
    }
    // Not closed: the caller then ignores `at` and reads the "[" as a plain character.
    if (at >= pattern.size()) return false;
    ++at;  // the "]"
    if (negate) matched = !matched;
    return true;
}

// Matches p from pi against t from ti; both must be used up together, so a pattern never matches
// just the beginning of a text.
bool match_from(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti) {
    while (pi < p.size()) {
        const char c = p[pi];
        if (c == '*') {
            const bool double_star = pi + 1 < p.size() && p[pi + 1] == '*';
            if (double_star) {
                std::size_t after = pi + 2;
                const bool at_start = pi == 0 || p[pi - 1] == '/';
                if (at_start && (after == p.size() || p[after] == '/')) {
                    if (after == p.size()) return true;  // "x/**": everything inside
                    // "**/": no folder, or any number of them.
                    for (std::size_t from = ti;; ) {
                        if (match_from(p, after + 1, t, from)) return true;
                        const std::size_t slash = t.find('/', from);
                        if (slash == std::string_view::npos) return false;
                        from = slash + 1;
                    }
                }
                // Elsewhere "**" is as "*".
                while (pi < p.size() && p[pi] == '*') ++pi;
            } else {
                ++pi;
            }
            // The star takes nothing at first, then one character more each round. The slash test
            // comes after the try, so a star may end right before a "/" but not cross it.
            for (std::size_t from = ti;; ++from) {
                if (match_from(p, pi, t, from)) return true;
                if (from >= t.size() || t[from] == '/') return false;
            }
        }
        if (ti >= t.size()) return false;
        if (c == '?') {
            if (t[ti] == '/') return false;
            ++pi;
            ++ti;
            continue;
        }
        if (c == '[') {
            std::size_t at = pi + 1;
            bool matched = false;
            // A "/" is kept from classes altogether; otherwise a negated one such as "[!a]" would
            // match it.
            if (t[ti] != '/' && match_class(p, at, t[ti], matched)) {
                if (!matched) return false;
                pi = at;
                ++ti;
                continue;
            }
            if (t[ti] != '[') return false;  // an open "[" stands for itself
            ++pi;
            ++ti;
            continue;
        }
        char literal = c;
        // A backslash makes the next character plain; at the very end of the pattern it stands for
        // itself.
        if (c == '\\' && pi + 1 < p.size()) literal = p[++pi];
        if (t[ti] != literal) return false;
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) { return match_from(pattern, 0, text, 0); }

std::vector<IgnorePattern> parse_ignore_file(std::string_view text, std::string_view base) {
    std::vector<IgnorePattern> patterns;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Trailing blanks go unless a backslash keeps the last one.
        while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\'))
            line.pop_back();
        // Comments are recognised before the escapes are removed, so "\#x" survives as a pattern
        // for "#x".
        if (line.empty() || line.front() == '#') continue;
        IgnorePattern p;
        p.base = std::string(base);
        if (line.front() == '!') {
            p.negated = true;
            line.erase(0, 1);
        } else if (line.starts_with("\\!") || line.starts_with("\\#")) {
            line.erase(0, 1);
        }
        if (line.ends_with('/')) {
            p.folders_only = true;
            while (line.ends_with('/')) line.pop_back();
        }
        if (line.empty()) continue;
        // Tested after the trailing slash is gone but before the leading one goes: "build/"
        // matches at any depth, "/build" just in the base folder, and "a/b" is anchored too.
        p.anchored = line.find('/') != std::string::npos;
        if (line.front() == '/') line.erase(0, 1);
        p.pattern = std::move(line);
        patterns.push_back(std::move(p));
    }
    return patterns;
}

bool is_ignored(const std::vector<IgnorePattern>& patterns, std::string_view path, bool is_folder) {
    // With "*.log" followed by "!keep.log", the path "keep.log" meets the negated pattern first
    // and is not ignored.
    for (auto it = patterns.rbegin(); it != patterns.rend(); ++it) {
        const IgnorePattern& p = *it;
        if (p.folders_only && !is_folder) continue;
        // A base ends in "/", so patterns from "dir/" do not reach "dirs/x".
        if (!path.starts_with(p.base)) continue;
        const std::string_view rest = path.substr(p.base.size());
        const std::size_t slash = rest.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        // "dir/**" takes the folder itself too, as git reads it.
        const bool matched = p.anchored ? wildcard_match(p.pattern, rest) ||
                                              (is_folder && wildcard_match(p.pattern, std::string(rest) + "/"))
                                        : wildcard_match(p.pattern, name);
        if (matched) return !p.negated;
    }
    return false;
}

}  // namespace git
