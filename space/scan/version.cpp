/*
 * Decides whether an installed version meets a range by reducing versions to three numbers and
 * comparing those in order. satisfies splits the range at "||" into alternatives, tokens_of splits
 * each of these into conditions, and token_holds reads one condition's operator and version. An
 * alternative holds when all its tokens do, and the range when one alternative does. A version
 * that cannot be read travels up as an empty optional and becomes CannotTell.
 */
#include "space/scan/version.h"

#include <array>
#include <limits>

#include "core/text.h"

namespace scan {

namespace {

using Triple = std::array<std::uint64_t, 3>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Wildcards and missing components read as 0.
Triple triple_of(const ParsedVersion& v) {
    Triple t{0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < v.parts.size(); ++i)
        if (!v.parts[i].wildcard) t[i] = v.parts[i].number;
    return t;
}

// The number of leading number components, counting up to the first wildcard.
std::size_t leading_numbers(const ParsedVersion& v) {
    // Can exceed three, which is why the callers cap their loops at the size of a Triple.
    std::size_t h = 0;
    while (h < v.parts.size() && !v.parts[h].wildcard) ++h;
    return h;
}

bool same_first(const Triple& a, const Triple& b, std::size_t n) {
    for (std::size_t i = 0; i < n && i < 3; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Each of the first h (at most three) numbers of `wanted` equals the installed one's.
bool begins_with(const Triple& installed, const ParsedVersion& wanted, std::size_t h) {
    for (std::size_t i = 0; i < h && i < 3; ++i)
        if (installed[i] != wanted.parts[i].number) return false;
    return true;
}

// A wildcard skips its own place without ending the comparison: "1.x.3" matches 1.9.3 but not
// 1.9.4. Places left out match anything, so "20" matches 20.11.1.
bool prefix_match(const Triple& installed, const ParsedVersion& wanted) {
    for (std::size_t i = 0; i < wanted.parts.size() && i < 3; ++i)
        if (!wanted.parts[i].wildcard && wanted.parts[i].number != installed[i]) return false;
    return true;
}

bool only_operator_chars(std::string_view token) {
    if (token.empty()) return false;
    for (char c : token)
        if (c != '<' && c != '>' && c != '=' && c != '!' && c != '~' && c != '^') return false;
    return true;
}

// An alternative's tokens: pieces between commas and blanks, an operator
// written apart joined with what follows it.
std::vector<std::string> tokens_of(std::string_view alternative) {
    std::vector<std::string> tokens;
    std::size_t from = 0;
    while (from <= alternative.size()) {
        std::size_t end = from;
        while (end < alternative.size() && alternative[end] != ',' && !core::is_ascii_space(alternative[end])) ++end;
        std::string_view piece = core::trim(alternative.substr(from, end - from));
        if (!piece.empty()) {
            // Makes ">= 18" one token, ">=18". An operator with nothing after it stays alone and
            // later fails to parse.
            if (!tokens.empty() && only_operator_chars(tokens.back()))
                tokens.back() += piece;
            else
                tokens.emplace_back(piece);
        }
        from = end + 1;
    }
    return tokens;
}

// Whether one token holds for the installed triple; nothing when its version
// cannot be read.
std::optional<bool> token_holds(std::string_view token, const Triple& installed) {
    std::string_view op;
    // Two-character operators are tried first. Otherwise ">=18" would be taken as ">" and "=18",
    // and since parse_version drops a leading "=", 18.0.0 would be wrongly refused.
    for (std::string_view two : {"~=", ">=", "<=", "==", "!="})
        if (token.starts_with(two)) {
            op = two;
            break;
        }
    if (op.empty() && !token.empty() && std::string_view("<=>^~").find(token.front()) != std::string_view::npos)
        op = token.substr(0, 1);
    auto wanted = parse_version(core::trim(token.substr(op.size())));
    if (!wanted) return std::nullopt;
    const Triple want = triple_of(*wanted);
    const std::size_t h = leading_numbers(*wanted);
    const bool below = installed < want;
    const bool above = installed > want;
    if (op.empty() || op == "=" || op == "==") return prefix_match(installed, *wanted);
    if (op == "!=") return !prefix_match(installed, *wanted);
    if (op == ">=") return !below;
    if (op == ">") {
        if (h == 0) return false;
        // A short version stands for its whole series: ">18" refuses 18.5.0, although that is
        // above 18.0.0, and takes 19.0.0. With three numbers the plain comparison is enough.
        return above && !((h == 1 || h == 2) && begins_with(installed, *wanted, h));
    }
    if (op == "<") return below;
    if (op == "<=") {
        if (h == 0) return true;
        // The same series rule from the other side: "<=18" takes 18.5.0.
        return !above || begins_with(installed, *wanted, h);
    }
    // n is how many leading numbers must stay equal, which sets the upper bound. For "^" it
    // reaches the first number that is not zero: "^1.2.3" gives 1, "^0.2.3" gives 2 and "^0.0.3"
    // gives 3.
    std::size_t n = 1;
    if (op == "^") {
        if (want[0] != 0 || h < 2)
            n = 1;
        else if (want[1] != 0 || h == 2)
            n = 2;
        else
            n = 3;
    } else if (op == "~") {
        // "~1.2.3" fixes 1.2, while "~1" fixes only the 1.
        n = h < 2 ? 1 : 2;
    } else {  // "~="
        // The last number written may grow: "~=3.10" fixes 3 and takes 3.12, while "~=3.10.2"
        // fixes 3.10.
        n = h < 2 ? 1 : std::min<std::size_t>(h - 1, 3);
    }
    return !below && same_first(installed, want, n);
}

}  // namespace

std::optional<ParsedVersion> parse_version(std::string_view text) {
    text = core::trim(text);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V' || text.front() == '=')) text.remove_prefix(1);
    text = core::trim(text);
    if (text.empty()) return std::nullopt;
    ParsedVersion version;
    std::size_t from = 0;
    while (true) {
        std::size_t dot = text.find('.', from);
        std::string_view part = text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
        if (part == "*" || part == "x" || part == "X") {
            version.parts.push_back({0, true});
        } else {
            std::size_t digits = 0;
            std::uint64_t number = 0;
            constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            while (digits < part.size() && is_digit(part[digits])) {
                const std::uint64_t d = static_cast<std::uint64_t>(part[digits] - '0');
                // Tested before multiplying, because unsigned arithmetic would wrap silently and
                // yield a small, wrong number.
                if (number > (most - d) / 10) return std::nullopt;
                number = number * 10 + d;
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            version.parts.push_back({number, false});
            if (digits < part.size()) return version;  // "3-beta", "0rc1": what follows is not a version
        }
        if (dot == std::string_view::npos) return version;
        from = dot + 1;
    }
}

Satisfaction satisfies(std::string_view range, std::string_view installed) {
    range = core::trim(range);
    if (range.empty() || range == "*") return Satisfaction::Yes;
    auto have = parse_version(installed);
    if (!have) return Satisfaction::CannotTell;
    const Triple mine = triple_of(*have);
    bool any = false;
    std::size_t from = 0;
    // The bound includes the size so that an empty alternative after a final "||" is still seen;
    // like an empty range, it holds for any readable version.
    while (from <= range.size()) {
        std::size_t bar = range.find("||", from);
        const std::size_t length = bar == std::string_view::npos ? std::string_view::npos : bar - from;
        std::string_view alternative = range.substr(from, length);
        from = bar == std::string_view::npos ? range.size() + 1 : bar + 2;
        const std::vector<std::string> tokens = tokens_of(alternative);
        if (tokens.empty()) return Satisfaction::Yes;
        bool all = true;
        for (const std::string& token : tokens) {
            auto holds = token_holds(token, mine);
            // An unreadable token outweighs an alternative that already held, as the loop does not
            // stop at the first success: "18 || foo" gives CannotTell for 18.0.0.
            if (!holds) return Satisfaction::CannotTell;
            if (!*holds) all = false;
        }
        if (all) any = true;
    }
    return any ? Satisfaction::Yes : Satisfaction::No;
}

// Operators and alternatives play no part: "18 || 20" gives "18", and "1.x" gives "1" once its
// trailing dot is removed.
std::optional<std::string> wanted_version(std::string_view range) {
    std::size_t start = 0;
    while (start < range.size() && !is_digit(range[start])) ++start;
    if (start == range.size()) return std::nullopt;
    std::size_t end = start;
    while (end < range.size() && (is_digit(range[end]) || range[end] == '.')) ++end;
    while (end > start && range[end - 1] == '.') --end;
    return std::string(range.substr(start, end - start));
}

}  // namespace scan
