/*
 * Decides whether a version satisfies a requirement and which published version is the newest that
 * does, for npm ranges and PyPI specifiers. Each ecosystem has its own path: the requirement is
 * parsed into plain comparators or clauses, the version into its parts, and the allow functions
 * put the two through compare_semver or compare_pep440. Small take functions eat text from the
 * front of a string_view passed by reference, and a parser succeeds only when nothing is left
 * over. A nullopt from range_allows means "cannot tell" and must not be read as a refusal. No
 * state is shared between calls.
 */
#include "space/deps/ranges.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/text.h"

namespace deps {

namespace {

// Plain ASCII tests: unlike the <cctype> functions they do not depend on the locale and take
// negative char values.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Decimal digits at the front of `text`, taken off it; at most `most`.
std::optional<std::uint64_t> take_number(std::string_view& text, std::uint64_t most) {
    std::size_t n = 0;
    std::uint64_t value = 0;
    while (n < text.size() && is_digit(text[n])) {
        const auto digit = static_cast<std::uint64_t>(text[n] - '0');
        // Tested before multiplying, so the value can neither wrap nor pass `most`. With the
        // 64-bit maximum 18446744073709551615, the value 1844674407370955161 may still take a 5
        // but not a 6.
        if (value > (most - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        ++n;
    }
    if (n == 0) return std::nullopt;
    // Reached only on success; on failure the caller's text is as it was.
    text.remove_prefix(n);
    return value;
}

// ---- npm ----------------------------------------------------------------

// npm refuses numbers past JavaScript's exact integers.
constexpr std::uint64_t kSafeInteger = (std::uint64_t{1} << 53) - 1;

// A number of a semver version: 0, or digits without a leading zero.
std::optional<std::uint64_t> semver_number(std::string_view& text) {
    // "01" is refused, while "0" and the start of "0.1" pass.
    if (text.size() > 1 && text[0] == '0' && is_digit(text[1])) return std::nullopt;
    return take_number(text, kSafeInteger);
}

bool is_identifier_char(char c) { return is_digit(c) || is_letter(c) || c == '-'; }

// Dot-separated identifiers up to the end or a "+": a numeric one has no
// leading zero.
std::optional<std::vector<std::string>> semver_identifiers(std::string_view& text, bool numeric_rule) {
    std::vector<std::string> out;
    for (;;) {
        std::size_t n = 0;
        while (n < text.size() && is_identifier_char(text[n])) ++n;
        // An empty identifier is an error, which refuses "1.2.3-" and "1.2.3-a..b".
        if (n == 0) return std::nullopt;
        const std::string_view id = text.substr(0, n);
        const bool numeric = std::all_of(id.begin(), id.end(), is_digit);
        // Pre-releases ask for this rule, build parts do not: "-rc.01" is refused but "+001" is
        // fine.
        if (numeric_rule && numeric && id.size() > 1 && id[0] == '0') return std::nullopt;
        out.emplace_back(id);
        text.remove_prefix(n);
        // Any other character ends the list and stays in `text` for the caller to judge.
        if (text.empty() || text[0] != '.') return out;
        text.remove_prefix(1);
    }
}

bool is_numeric(const std::string& id) { return !id.empty() && std::all_of(id.begin(), id.end(), is_digit); }

// The semver order of one pre-release identifier: numbers come before words, numbers go by value
// and words by their bytes.
int compare_identifier(const std::string& a, const std::string& b) {
    const bool x = is_numeric(a), y = is_numeric(b);
    if (x && y) {
        // Pre-release numbers have no leading zeros, so the longer one is larger and "9" sorts
        // before "10". Comparing text this way needs no conversion that could overflow.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    if (x != y) return x ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

// One part of an x-range: a number, or x, X, * or nothing (any).
struct Partial {
    std::array<std::optional<std::uint64_t>, 3> parts;  // nothing: x or left out
    std::vector<std::string> prerelease;
    // Callers must ask x() before they trust at(), which gives 0 both for a real 0 and for a part
    // left open.
    bool x(std::size_t i) const { return !parts[i].has_value(); }
    std::uint64_t at(std::size_t i) const { return parts[i].value_or(0); }
};

// "[v=]* M[.m[.p[-pre][+build]]]" with x, X or * for any number.
std::optional<Partial> parse_partial(std::string_view text) {
    while (!text.empty() && (text.front() == 'v' || text.front() == '=' || is_blank(text.front()))) text.remove_prefix(1);
    Partial partial;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!text.empty() && (text[0] == 'x' || text[0] == 'X' || text[0] == '*')) {
            text.remove_prefix(1);
        } else {
            auto number = semver_number(text);
            if (!number) return std::nullopt;
            partial.parts[i] = *number;
        }
        // "1.2" stops here with the third part open. After a dot another part is required, so "1."
        // is refused.
        if (i == 2 || text.empty() || text[0] != '.') break;
        text.remove_prefix(1);
    }
    // A pre-release only after three numbers.
    if (!text.empty() && text[0] == '-' && partial.parts[2]) {
        text.remove_prefix(1);
        auto ids = semver_identifiers(text, true);
        if (!ids) return std::nullopt;
        partial.prerelease = std::move(*ids);
    }
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // Build parts are checked for form and then dropped, as they have no place in the order.
        if (!semver_identifiers(text, false)) return std::nullopt;
    }
    // This also catches "1.2-beta", whose pre-release was not read for lack of a third number.
    if (!text.empty()) return std::nullopt;
    // A part after an x counts as an x too (1.x.3 is 1.x).
    for (std::size_t i = 1; i < 3; ++i)
        if (partial.x(i - 1)) partial.parts[i].reset();
    return partial;
}

// Any and None carry no meaningful version; code that reads one has to rule them out first.
enum class Op { Any, None, Eq, Lt, Le, Gt, Ge };

struct Comparator {
    Op op = Op::Any;
    SemVer version;
};

using ComparatorSet = std::vector<Comparator>;

SemVer semver_of(std::uint64_t major, std::uint64_t minor, std::uint64_t patch, std::vector<std::string> pre = {}) {
    return SemVer{major, minor, patch, std::move(pre)};
}

// The lowest pre-release of a version: "<2.0.0-0" keeps out 2.0.0's own.
SemVer floor_of(std::uint64_t major, std::uint64_t minor, std::uint64_t patch) { return semver_of(major, minor, patch, {"0"}); }

// Half open: `low` is in, `below` is out.
void add_range(ComparatorSet& out, SemVer low, SemVer below) {
    out.push_back({Op::Ge, std::move(low)});
    out.push_back({Op::Lt, std::move(below)});
}

// One comparator of a range, its sugar (~, ^, x) turned into plain ones.
bool add_comparator(ComparatorSet& out, std::string_view text) {
    // The order of the candidates matters. Were ">" tried before ">=", ">=1.2.3" would leave
    // "=1.2.3", parse_partial would skip the "=", and the range would lose 1.2.3 itself.
    std::string_view op;
    for (std::string_view candidate : {"~>", "<=", ">=", "~", "^", "<", ">", "="})
        if (text.starts_with(candidate)) {
            op = candidate;
            break;
        }
    text.remove_prefix(op.size());
    auto p = parse_partial(text);
    if (!p) return false;
    // An open part reads as 0 here. Numbers are at most 2^53 - 1, so the "+ 1" steps below cannot
    // wrap.
    const std::uint64_t M = p->at(0), m = p->at(1), pt = p->at(2);
    // A tilde holds the minor number when one is given: "~1.2.3" is >=1.2.3 <1.3.0-0 and "~1.2" is
    // >=1.2.0 <1.3.0-0, but "~1" is >=1.0.0 <2.0.0-0.
    if (op == "~" || op == "~>") {
        if (p->x(0)) return out.push_back({Op::Any, {}}), true;
        if (p->x(1)) return add_range(out, semver_of(M, 0, 0), floor_of(M + 1, 0, 0)), true;
        if (p->x(2)) return add_range(out, semver_of(M, m, 0), floor_of(M, m + 1, 0)), true;
        return add_range(out, semver_of(M, m, pt, p->prerelease), floor_of(M, m + 1, 0)), true;
    }
    // A caret holds the leftmost number that is not zero: "^1.2.3" ends below 2.0.0-0, "^0.2.3"
    // below 0.3.0-0 and "^0.0.3" below 0.0.4-0.
    if (op == "^") {
        if (p->x(0)) return out.push_back({Op::Any, {}}), true;
        if (p->x(1)) return add_range(out, semver_of(M, 0, 0), floor_of(M + 1, 0, 0)), true;
        if (p->x(2)) {
            // With the patch left open, "^0.0" still allows all of 0.0.x, so the bound is 0.1.0-0.
            if (M == 0) return add_range(out, semver_of(M, m, 0), floor_of(M, m + 1, 0)), true;
            return add_range(out, semver_of(M, m, 0), floor_of(M + 1, 0, 0)), true;
        }
        SemVer low = semver_of(M, m, pt, p->prerelease);
        if (M == 0 && m == 0) return add_range(out, std::move(low), floor_of(M, m, pt + 1)), true;
        if (M == 0) return add_range(out, std::move(low), floor_of(M, m + 1, 0)), true;
        return add_range(out, std::move(low), floor_of(M + 1, 0, 0)), true;
    }
    const bool any_x = p->x(2);
    if (!any_x) {
        // A full version needs no widening; no operator at all means equal.
        Op plain = op == "<" ? Op::Lt : op == "<=" ? Op::Le : op == ">" ? Op::Gt : op == ">=" ? Op::Ge : Op::Eq;
        out.push_back({plain, semver_of(M, m, pt, p->prerelease)});
        return true;
    }
    if (p->x(0)) {
        // Nothing lies below or above every version, so "<*" and ">*" match none; the other
        // operators let everything in.
        out.push_back({op == "<" || op == ">" ? Op::None : Op::Any, {}});
        return true;
    }
    // "1.2" stands for every 1.2.x: >=1.2.0 <1.3.0-0.
    if (op == "" || op == "=") {
        if (p->x(1)) return add_range(out, semver_of(M, 0, 0), floor_of(M + 1, 0, 0)), true;
        return add_range(out, semver_of(M, m, 0), floor_of(M, m + 1, 0)), true;
    }
    if (op == ">") {
        // Above a whole x-range means from the next one on: ">1" is >=2.0.0 and ">1.2" is >=1.3.0.
        out.push_back({Op::Ge, p->x(1) ? semver_of(M + 1, 0, 0) : semver_of(M, m + 1, 0)});
    } else if (op == ">=") {
        out.push_back({Op::Ge, semver_of(M, m, 0)});
    } else if (op == "<") {
        // "<1.2" becomes <1.2.0-0, which keeps out the pre-releases of 1.2.0 as well.
        out.push_back({Op::Lt, floor_of(M, m, 0)});
    } else {  // "<="
        // Up to and with the whole x-range: "<=1.2" is <1.3.0-0 and "<=1" is <2.0.0-0.
        out.push_back({Op::Lt, p->x(1) ? floor_of(M + 1, 0, 0) : floor_of(M, m + 1, 0)});
    }
    return true;
}

// A hyphen range, "A - B": from A, up to and with B.
bool add_hyphen(ComparatorSet& out, std::string_view from_text, std::string_view to_text) {
    auto from = parse_partial(from_text);
    auto to = parse_partial(to_text);
    if (!from || !to) return false;
    if (!from->x(0)) {
        if (from->x(1)) out.push_back({Op::Ge, semver_of(from->at(0), 0, 0)});
        else if (from->x(2)) out.push_back({Op::Ge, semver_of(from->at(0), from->at(1), 0)});
        else out.push_back({Op::Ge, semver_of(from->at(0), from->at(1), from->at(2), from->prerelease)});
    }
    // An open part in the upper end takes in its whole x-range: "1.2 - 2.3" is >=1.2.0 <2.4.0-0,
    // while "1.2.3 - 2.3.4" ends at <=2.3.4.
    if (!to->x(0)) {
        if (to->x(1)) out.push_back({Op::Lt, floor_of(to->at(0) + 1, 0, 0)});
        else if (to->x(2)) out.push_back({Op::Lt, floor_of(to->at(0), to->at(1) + 1, 0)});
        else out.push_back({Op::Le, semver_of(to->at(0), to->at(1), to->at(2), to->prerelease)});
    }
    // "* - *" sets no bound on either side.
    if (out.empty()) out.push_back({Op::Any, {}});
    return true;
}

// Words split at blanks, an operator joined to the version after it
// (">= 1.2" is ">=1.2").
std::vector<std::string> comparator_words(std::string_view text) {
    std::vector<std::string> words;
    std::string pending;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_blank(text[at])) ++at;
        if (at == text.size()) break;
        std::size_t end = at;
        while (end < text.size() && !is_blank(text[end])) ++end;
        std::string word(text.substr(at, end - at));
        at = end;
        // A lone "-" is not counted as an operator, so it stays a word of its own and
        // parse_npm_range can see a hyphen range.
        const bool only_op = !word.empty() && word.find_first_not_of("<>=~^") == std::string::npos && word != "=";
        if (only_op || word == "=") {
            pending += word;
            continue;
        }
        words.push_back(pending + word);
        pending.clear();
    }
    // An operator with no version after it is kept as a word; add_comparator then fails on it, so
    // ">=" alone is not a range.
    if (!pending.empty()) words.push_back(pending);
    return words;
}

// Splits at "||" into alternatives, each a set whose comparators must all hold. One word that
// cannot be read refuses the whole text, so a tag such as "latest" gives nullopt.
std::optional<std::vector<ComparatorSet>> parse_npm_range(std::string_view text) {
    std::vector<ComparatorSet> sets;
    std::size_t at = 0;
    for (;;) {
        const std::size_t bar = text.find("||", at);
        const std::string_view part = trim(text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
        ComparatorSet set;
        const std::vector<std::string> words = comparator_words(part);
        // The blanks around "-" matter: "1.2 - 2.3" makes three words, but "1.2-2.3" is one word
        // and is refused.
        if (words.size() == 3 && words[1] == "-") {
            if (!add_hyphen(set, words[0], words[2])) return std::nullopt;
        } else if (words.empty()) {
            // An empty alternative means any version, so both "" and "1.2 ||" parse.
            set.push_back({Op::Any, {}});
        } else {
            for (const std::string& word : words) {
                // ">=*" and the like are any version, "<*" and ">*" none.
                if (!add_comparator(set, word)) return std::nullopt;
            }
        }
        sets.push_back(std::move(set));
        if (bar == std::string_view::npos) break;
        at = bar + 2;
    }
    return sets;
}

bool comparator_allows(const Comparator& c, const SemVer& v) {
    // Any and None are answered before the comparison because their version is only a default.
    if (c.op == Op::Any) return true;
    if (c.op == Op::None) return false;
    const int order = compare_semver(v, c.version);
    switch (c.op) {
        case Op::Eq: return order == 0;
        case Op::Lt: return order < 0;
        case Op::Le: return order <= 0;
        case Op::Gt: return order > 0;
        case Op::Ge: return order >= 0;
        default: return false;
    }
}

// A pre-release is allowed only by a set that names a pre-release of the
// same three numbers.
bool set_allows(const ComparatorSet& set, const SemVer& v) {
    for (const Comparator& c : set)
        if (!comparator_allows(c, v)) return false;
    if (v.prerelease.empty()) return true;
    // ">=1.2.3-beta.1" lets 1.2.3-beta.2 in but not 1.3.0-beta.1. The "-0" bounds made by floor_of
    // also name a pre-release, yet open nothing: no pre-release of those three numbers sorts below
    // "-0".
    for (const Comparator& c : set) {
        if (c.op == Op::Any || c.op == Op::None || c.version.prerelease.empty()) continue;
        if (c.version.major == v.major && c.version.minor == v.minor && c.version.patch == v.patch) return true;
    }
    return false;
}

bool npm_allows(const std::vector<ComparatorSet>& sets, const SemVer& v) {
    // The pre-release rule is applied inside one set, so a pre-release named in one alternative
    // does not help another.
    return std::any_of(sets.begin(), sets.end(), [&](const ComparatorSet& set) { return set_allows(set, v); });
}

// ---- PyPI ---------------------------------------------------------------

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool take_separator(std::string_view& text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '_' || text[0] == '.')) {
        text.remove_prefix(1);
        return true;
    }
    return false;
}

// The first of `words` that `text` starts with (letter case aside).
std::optional<std::size_t> take_word(std::string_view& text, std::initializer_list<std::string_view> words) {
    std::size_t index = 0;
    // The first match wins, so callers must list a longer word before its own beginning: "preview"
    // before "pre", "alpha" before "a".
    for (std::string_view word : words) {
        if (text.size() >= word.size() && core::ascii_iequals(text.substr(0, word.size()), word)) {
            text.remove_prefix(word.size());
            return index;
        }
        ++index;
    }
    return std::nullopt;
}

// An optional separator, a word of `words`, an optional separator and
// number; `text` unchanged when the word is not there.
std::optional<std::pair<std::size_t, std::uint64_t>> take_segment(std::string_view& text,
                                                                   std::initializer_list<std::string_view> words) {
    // Works on a copy so that a separator is given back when no word follows it. For "1.0.dev1"
    // the search for a pre-release must leave ".dev1" whole for the later search for "dev".
    std::string_view rest = text;
    take_separator(rest);
    auto word = take_word(rest, words);
    if (!word) return std::nullopt;
    // The second separator is taken only along with a number. In "1.0a.dev1" the "a" gets number 0
    // and ".dev1" stays in the text.
    std::string_view after = rest;
    take_separator(after);
    std::uint64_t number = 0;
    if (auto n = take_number(after, kMax)) {
        number = *n;
        rest = after;
    }
    text = rest;
    return std::pair{*word, number};
}

// For "===" only `text` is filled and `version` stays at its default; for the other operators it
// is the reverse.
struct PepClause {
    std::string op;
    Pep440Version version;
    bool wildcard = false;  // "==1.4.*"
    std::string text;       // for "==="
};

Pep440Version public_of(Pep440Version v) {
    v.local.reset();
    return v;
}

Pep440Version base_of(const Pep440Version& v) {
    Pep440Version base;
    base.epoch = v.epoch;
    base.release = v.release;
    return base;
}

// Pre, post and dev parts play no role, and a missing release part counts as 0: "==1.4.*" matches
// 1.4.2 and 1.4rc1, and "==1.4.0.*" matches 1.4.
bool prefix_matches(const Pep440Version& v, const Pep440Version& prefix) {
    if (v.epoch != prefix.epoch) return false;
    for (std::size_t i = 0; i < prefix.release.size(); ++i)
        if ((i < v.release.size() ? v.release[i] : 0) != prefix.release[i]) return false;
    return true;
}

// Writes the canonical spelling: "1.0-ALPHA.1", once parsed, comes out as "1.0a1".
std::string normalised(const Pep440Version& v) {
    std::string out;
    if (v.epoch) out += std::to_string(v.epoch) + "!";
    for (std::size_t i = 0; i < v.release.size(); ++i) out += (i ? "." : "") + std::to_string(v.release[i]);
    // Indexed by the kind that parse_pep440 stores, so the order must agree with its kKind table.
    static constexpr std::string_view kPre[] = {"a", "b", "rc"};
    if (v.pre) out += std::string(kPre[v.pre->first]) + std::to_string(v.pre->second);
    if (v.post) out += ".post" + std::to_string(*v.post);
    if (v.dev) out += ".dev" + std::to_string(*v.dev);
    if (v.local) out += "+" + *v.local;
    return out;
}

bool clause_allows(const PepClause& s, const Pep440Version& v) {
    // This compares spellings, not values: "===1.0" does not match 1.0.0, although the two are
    // equal in order.
    if (s.op == "===") return core::ascii_lower(normalised(v)) == core::ascii_lower(s.text);
    if (s.op == "==" || s.op == "!=") {
        bool equal;
        if (s.wildcard) equal = prefix_matches(v, s.version);
        else equal = compare_pep440(s.version.local ? v : public_of(v), s.version) == 0;
        return s.op == "==" ? equal : !equal;
    }
    if (s.op == "~=") {
        Pep440Version prefix = base_of(s.version);
        // "~=1.4.2" means >=1.4.2 and ==1.4.*, so the last number goes. parse_clause has made sure
        // of at least two, which leaves the prefix one or more.
        prefix.release.pop_back();
        return compare_pep440(public_of(v), s.version) >= 0 && prefix_matches(v, prefix);
    }
    if (s.op == "<=") return compare_pep440(public_of(v), s.version) <= 0;
    if (s.op == ">=") return compare_pep440(public_of(v), s.version) >= 0;
    if (s.op == "<") {
        if (compare_pep440(v, s.version) >= 0) return false;
        // "<2.0" refuses 2.0rc1 although it sorts lower; "<2.0rc2" names a pre-release itself and
        // so allows it.
        return s.version.is_prerelease() || !v.is_prerelease() || compare_pep440(base_of(v), base_of(s.version)) != 0;
    }
    // ">"
    if (compare_pep440(v, s.version) <= 0) return false;
    // ">1.0" does not let in 1.0.post1, which is a later issue of the same release; a clause that
    // names a post release can.
    if (!s.version.post && v.post && compare_pep440(base_of(v), base_of(s.version)) == 0) return false;
    // In the same way 1.0+cpu sorts above 1.0 but does not satisfy ">1.0".
    return !v.local || compare_pep440(base_of(v), base_of(s.version)) != 0;
}

// A specifier that names a pre-release lets pre-releases in.
bool clause_names_prerelease(const PepClause& s) {
    // "<", ">" and "!=" do not count: "<2.0b1" opens the door to no pre-release by itself.
    if (s.op != "==" && s.op != ">=" && s.op != "<=" && s.op != "~=" && s.op != "===") return false;
    if (s.op == "===") {
        // The text of "===" was stored unparsed, so it is read here; text that is no version names
        // no pre-release.
        auto v = parse_pep440(s.text);
        return v && v->is_prerelease();
    }
    return !s.wildcard && s.version.is_prerelease();
}

std::optional<PepClause> parse_clause(std::string_view text) {
    text = trim(text);
    PepClause clause;
    // Longer operators come first, or "===" would be cut to "==" and "<=" to "<".
    for (std::string_view op : {"===", "~=", "==", "!=", "<=", ">=", "<", ">"})
        if (text.starts_with(op)) {
            clause.op = std::string(op);
            break;
        }
    // A bare "1.0" is not a specifier; an operator is required.
    if (clause.op.empty()) return std::nullopt;
    text = trim(text.substr(clause.op.size()));
    if (clause.op == "===") {
        if (text.empty() || text.find_first_of(" \t;)") != std::string_view::npos) return std::nullopt;
        clause.text = std::string(text);
        return clause;
    }
    // With another operator the ".*" stays on, and parse_pep440 then refuses it, as in ">=1.*".
    if ((clause.op == "==" || clause.op == "!=") && text.ends_with(".*")) {
        clause.wildcard = true;
        text.remove_suffix(2);
    }
    auto version = parse_pep440(text);
    if (!version) return std::nullopt;
    // Only == and != take a local part; a wildcard follows a bare release;
    // ~= wants two release numbers at least.
    if (version->local && clause.op != "==" && clause.op != "!=") return std::nullopt;
    if (clause.wildcard && (version->pre || version->post || version->dev || version->local)) return std::nullopt;
    if (clause.op == "~=" && version->release.size() < 2) return std::nullopt;
    clause.version = std::move(*version);
    return clause;
}

// "(>=1.0)" and markers after ";" are the requirement line's, not the
// specifier's.
std::string_view specifier_part(std::string_view text) {
    // "(>=1.0) ; python_version<'3'" gives ">=1.0". Without a ";" find returns npos and substr
    // keeps all of the text.
    text = trim(text.substr(0, text.find(';')));
    if (text.starts_with('(') && text.ends_with(')')) text = trim(text.substr(1, text.size() - 2));
    return text;
}

std::optional<std::vector<PepClause>> parse_specifier_set(std::string_view text) {
    std::vector<PepClause> clauses;
    text = specifier_part(text);
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string_view part = trim(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        // Empty parts are passed over, so a trailing comma is harmless. Empty text gives an empty
        // list, which means no limits and differs from the nullopt of a bad clause.
        if (!part.empty()) {
            auto clause = parse_clause(part);
            if (!clause) return std::nullopt;
            clauses.push_back(std::move(*clause));
        }
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return clauses;
}

// A ":" or "/" marks a URL, a path, "user/repo" or "workspace:*". These say where a package comes
// from, so callers test for them before parsing.
bool is_source(std::string_view requirement) { return requirement.find_first_of(":/") != std::string_view::npos; }

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    text = trim(text);
    if (text.starts_with('v')) text.remove_prefix(1);
    SemVer v;
    auto major = semver_number(text);
    // All three numbers are required, unlike in a range: "1.2" is no version.
    if (!major || !text.starts_with('.')) return std::nullopt;
    text.remove_prefix(1);
    auto minor = semver_number(text);
    if (!minor || !text.starts_with('.')) return std::nullopt;
    text.remove_prefix(1);
    auto patch = semver_number(text);
    if (!patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    if (text.starts_with('-')) {
        text.remove_prefix(1);
        auto ids = semver_identifiers(text, true);
        if (!ids) return std::nullopt;
        v.prerelease = std::move(*ids);
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (!semver_identifiers(text, false)) return std::nullopt;
    }
    if (!text.empty()) return std::nullopt;
    return v;
}

int compare_semver(const SemVer& a, const SemVer& b) {
    // The loop settles on the first of major, minor and patch that differs.
    for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
        if (x != y) return x < y ? -1 : 1;
    if (a.prerelease.empty() || b.prerelease.empty()) {
        if (a.prerelease.empty() == b.prerelease.empty()) return 0;
        // A release sorts above its own pre-releases: 1.0.0-rc.1 is below 1.0.0.
        return a.prerelease.empty() ? 1 : -1;
    }
    for (std::size_t i = 0; i < std::min(a.prerelease.size(), b.prerelease.size()); ++i)
        if (int order = compare_identifier(a.prerelease[i], b.prerelease[i]); order != 0) return order;
    if (a.prerelease.size() == b.prerelease.size()) return 0;
    // When all shared identifiers are equal, the longer list is higher: "alpha" is below
    // "alpha.1". Build parts were not kept, so versions that differ only there are equal.
    return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

std::optional<Pep440Version> parse_pep440(std::string_view text) {
    text = trim(text);
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    Pep440Version v;
    {
        // A leading number is an epoch only if "!" follows. The probe is a copy, so for "1.0" the
        // 1 is read again as part of the release.
        std::string_view probe = text;
        if (auto epoch = take_number(probe, kMax); epoch && probe.starts_with('!')) {
            v.epoch = *epoch;
            text = probe.substr(1);
        }
    }
    for (;;) {
        auto part = take_number(text, kMax);
        if (!part) return std::nullopt;
        v.release.push_back(*part);
        // The dot is taken only when a digit follows, which leaves ".post1" or ".dev1" for the
        // steps below.
        if (text.size() < 2 || text[0] != '.' || !is_digit(text[1])) break;
        text.remove_prefix(1);
    }
    if (auto pre = take_segment(text, {"preview", "alpha", "beta", "pre", "rc", "a", "b", "c"})) {
        // Runs parallel to the word list above: 0 is alpha, 1 beta and 2 release candidate, so
        // "c", "pre" and "preview" all count as rc. A change to one list needs the same change to
        // the other.
        static constexpr int kKind[] = {2, 0, 1, 2, 2, 0, 1, 2};
        v.pre = std::pair{kKind[pre->first], pre->second};
    }
    // A dash and a bare number is the short form of a post release: "1.0-1" is 1.0.post1.
    if (text.size() > 1 && text[0] == '-' && is_digit(text[1])) {
        text.remove_prefix(1);
        v.post = take_number(text, kMax);
        if (!v.post) return std::nullopt;
    } else if (auto post = take_segment(text, {"post", "rev", "r"})) {
        v.post = post->second;
    }
    if (auto dev = take_segment(text, {"dev"})) v.dev = dev->second;
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        std::string local;
        // True while a letter or digit must come next; it refuses "+", "+a..b" and "+a." alike.
        bool need = true;
        for (char c : text) {
            if (is_digit(c) || is_letter(c)) {
                local += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                need = false;
            } else if ((c == '-' || c == '_' || c == '.') && !need) {
                // All separators are stored as dots and letters in lower case, so "+Ubuntu-1" and
                // "+ubuntu.1" are equal.
                local += '.';
                need = true;
            } else {
                return std::nullopt;
            }
        }
        if (need) return std::nullopt;
        v.local = std::move(local);
        text = {};
    }
    if (!text.empty()) return std::nullopt;
    return v;
}

int compare_pep440(const Pep440Version& a, const Pep440Version& b) {
    if (a.epoch != b.epoch) return a.epoch < b.epoch ? -1 : 1;
    // The shorter release is filled up with zeros, which makes 1.0 equal to 1.0.0.
    for (std::size_t i = 0; i < std::max(a.release.size(), b.release.size()); ++i) {
        const std::uint64_t x = i < a.release.size() ? a.release[i] : 0;
        const std::uint64_t y = i < b.release.size() ? b.release[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    // A dev release of the release itself comes before its pre-releases;
    // the release after all of them.
    auto pre_key = [](const Pep440Version& v) -> std::pair<int, std::uint64_t> {
        // The keys give the order 1.0.dev1, 1.0a1, 1.0b1, 1.0rc1, 1.0. The test for post matters:
        // 1.0.post1.dev1 belongs to the post release and must stay above 1.0.
        if (!v.pre && !v.post && v.dev) return {-1, 0};
        if (!v.pre) return {3, 0};
        return *v.pre;
    };
    if (auto x = pre_key(a), y = pre_key(b); x != y) return x < y ? -1 : 1;
    // No post release sorts below even post0.
    auto post_key = [](const Pep440Version& v) { return v.post ? std::pair{1, *v.post} : std::pair{0, std::uint64_t{0}}; };
    if (auto x = post_key(a), y = post_key(b); x != y) return x < y ? -1 : 1;
    // The reverse of post: a version with a dev part comes before the same version without one.
    auto dev_key = [](const Pep440Version& v) { return v.dev ? std::pair{0, *v.dev} : std::pair{1, std::uint64_t{0}}; };
    if (auto x = dev_key(a), y = dev_key(b); x != y) return x < y ? -1 : 1;
    // With all else equal, a local part makes a version higher: 1.0 is below 1.0+cpu.
    if (a.local.has_value() != b.local.has_value()) return a.local ? 1 : -1;
    if (!a.local) return 0;
    // Local parts: numbers after words, numbers by value, words by text.
    auto parts = [](std::string_view text) {
        std::vector<std::string_view> out;
        for (std::size_t at = 0;;) {
            const std::size_t dot = text.find('.', at);
            out.push_back(text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
            if (dot == std::string_view::npos) return out;
            at = dot + 1;
        }
    };
    const auto x = parts(*a.local), y = parts(*b.local);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        const bool nx = std::all_of(x[i].begin(), x[i].end(), is_digit), ny = std::all_of(y[i].begin(), y[i].end(), is_digit);
        if (nx != ny) return nx ? 1 : -1;
        if (nx) {
            // Local numbers may have leading zeros, so these go first; then length and text give
            // the order by value without any risk of overflow, and "007" equals "7".
            std::string_view p = x[i], q = y[i];
            while (p.size() > 1 && p[0] == '0') p.remove_prefix(1);
            while (q.size() > 1 && q[0] == '0') q.remove_prefix(1);
            if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
            if (p != q) return p < q ? -1 : 1;
        } else if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    if (x.size() == y.size()) return 0;
    // With equal shared parts the one with more parts is higher: "+a" is below "+a.1".
    return x.size() < y.size() ? -1 : 1;
}

bool is_version_range(std::string_view requirement, std::string_view eco) {
    if (is_source(requirement)) return false;
    if (eco == "npm") return parse_npm_range(requirement).has_value();
    if (eco == "pypi") return parse_specifier_set(requirement).has_value();
    return false;
}

std::optional<bool> range_allows(std::string_view requirement, std::string_view eco, std::string_view version) {
    if (is_source(requirement)) return std::nullopt;
    if (eco == "npm") {
        auto sets = parse_npm_range(requirement);
        auto v = parse_semver(version);
        // Either side unreadable means no answer, kept apart from the `false` of a version that
        // was understood and refused.
        if (!sets || !v) return std::nullopt;
        return npm_allows(*sets, *v);
    }
    if (eco == "pypi") {
        auto clauses = parse_specifier_set(requirement);
        auto v = parse_pep440(version);
        if (!clauses || !v) return std::nullopt;
        const bool pre_ok = std::any_of(clauses->begin(), clauses->end(), clause_names_prerelease);
        // One clause naming a pre-release opens the whole set to them. An empty set lets a
        // pre-release through here, as it sets no limit.
        if (v->is_prerelease() && !pre_ok && !clauses->empty()) return false;
        return std::all_of(clauses->begin(), clauses->end(), [&](const PepClause& s) { return clause_allows(s, *v); });
    }
    return std::nullopt;
}

std::optional<std::string> newest_allowed(std::string_view requirement, std::string_view eco,
                                          std::span<const std::string> published) {
    if (is_source(requirement)) return std::nullopt;
    if (eco == "npm") {
        auto sets = parse_npm_range(requirement);
        if (!sets) return std::nullopt;
        std::optional<SemVer> best;
        const std::string* best_text = nullptr;
        for (const std::string& text : published) {
            auto v = parse_semver(text);
            // Published versions that cannot be read are passed over and do not end the search.
            if (!v || !npm_allows(*sets, *v)) continue;
            // The list need not be sorted. Of equal versions the first one listed is kept.
            if (!best || compare_semver(*v, *best) > 0) {
                best = std::move(*v);
                // Points into the caller's list, so the result has the spelling that was published
                // and not a rebuilt one.
                best_text = &text;
            }
        }
        if (!best_text) return std::nullopt;
        return *best_text;
    }
    if (eco == "pypi") {
        auto clauses = parse_specifier_set(requirement);
        if (!clauses) return std::nullopt;
        const bool pre_ok = std::any_of(clauses->begin(), clauses->end(), clause_names_prerelease);
        // The newest release allowed, and the newest pre-release: without
        // specifiers a pre-release counts only when no release is there.
        std::optional<Pep440Version> best, best_pre;
        const std::string *best_text = nullptr, *pre_text = nullptr;
        for (const std::string& text : published) {
            auto v = parse_pep440(text);
            if (!v) continue;
            if (!std::all_of(clauses->begin(), clauses->end(), [&](const PepClause& s) { return clause_allows(s, *v); })) continue;
            // Held back means a pre-release that no clause asked for. With clauses it is dropped;
            // without any it competes only with others of its kind.
            const bool held_back = v->is_prerelease() && !pre_ok;
            if (held_back && !clauses->empty()) continue;
            auto& slot = held_back ? best_pre : best;
            auto& slot_text = held_back ? pre_text : best_text;
            if (!slot || compare_pep440(*v, *slot) > 0) {
                slot = std::move(*v);
                slot_text = &text;
            }
        }
        // For empty specifiers, "1.0" and "2.0b1" give "1.0", and "2.0b1" alone gives "2.0b1".
        // With ">=1.0" and only "2.0b1" published the result is nullopt.
        if (best_text) return *best_text;
        if (pre_text) return *pre_text;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace deps
