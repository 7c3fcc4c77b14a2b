/*
 * Turns version and requirement text into numbers that can be ordered. parse_release_version is
 * the base: it reads dotted decimal numbers, after dropping a leading v and anything from a plus
 * on. The requirement functions first cut such a run out of the text with first_version_token and
 * release_run; requirement_version then adds the epoch, the pre-release mark and the post number.
 * requirement_version and pinned_version also ask range_allows, and give nothing for a version the
 * range rejects.
 */
#include "space/deps/version.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/text.h"
#include "space/deps/ranges.h"

namespace deps {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
    text = core::trim_white_space(text);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    if (text.empty()) return std::nullopt;
    ReleaseVersion parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        // Catches a leading, doubled or trailing dot: "1." leaves an empty piece after its last
        // dot.
        if (piece.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : piece) {
            if (!is_digit(c)) return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, because unsigned overflow would wrap silently.
            // 18446744073709551615 still fits; with a last digit of 6 the limit is one lower than
            // `value`, and the whole text is refused.
            if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

std::int8_t compare_versions(std::string_view a, std::string_view b) {
    const auto left = parse_release_version(a);
    const auto right = parse_release_version(b);
    if (!left || !right) return kNotComparable;
    const std::size_t length = std::max(left->size(), right->size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t x = i < left->size() ? (*left)[i] : 0;
        const std::uint64_t y = i < right->size() ? (*right)[i] : 0;
        // Parts compare as numbers and not as text, so 1.10 is above 1.9.
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

namespace {

// The first version in a requirement: the token it stands in and where its
// release run of digits and dots begins; nothing for a source or no digits.
struct VersionToken {
    std::string_view token;
    std::size_t run = 0;
};

std::optional<VersionToken> first_version_token(std::string_view requirement) {
    requirement = core::trim_white_space(requirement);
    // A colon or slash anywhere means a source, whose digits (a port, a folder name) must not be
    // read as a version.
    if (requirement.find_first_of(":/") != std::string_view::npos) return std::nullopt;
    std::size_t at = 0;
    while (at < requirement.size()) {
        // The last token has no separator behind it, so npos is cut to the size; `at` then passes
        // the end and the loop stops. Empty tokens, as between the comma and the space in ">=2.0,
        // <3", hold no digit and are skipped.
        const std::size_t end = std::min(requirement.find_first_of(" ,|", at), requirement.size());
        const std::string_view token = requirement.substr(at, end - at);
        at = end + 1;
        const auto first_digit = std::find_if(token.begin(), token.end(), is_digit);
        // For ">= 2.0" the token ">=" is passed over and "2.0" is taken. For "^1.2.3" the whole
        // token comes back with run 1, so callers can still see what stands after the numbers.
        if (first_digit != token.end()) return VersionToken{token, static_cast<std::size_t>(first_digit - token.begin())};
    }
    return std::nullopt;
}

// The run of digits and dots from `from`, without its trailing dots.
std::string_view release_run(std::string_view token, std::size_t from) {
    // "1.x" gives the run "1." and then "1". Giving up the last dot also matters to what follows:
    // in "1.0.0.rc1" the rest begins with ".rc1", the form marks_prerelease looks for.
    std::string_view run = token.substr(from);
    const auto stop = std::find_if(run.begin(), run.end(), [](char c) { return !is_digit(c) && c != '.'; });
    run = run.substr(0, static_cast<std::size_t>(stop - run.begin()));
    while (run.ends_with('.')) run.remove_suffix(1);
    return run;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What follows a release marks a pre-release of it. PEP 440 spells them
// a, b, c, rc, alpha, beta, pre, preview and dev, after an optional
// separator ("1.0.post1" and "1.0-1" are post-releases, newer than 1.0).
// Elsewhere it is semver's "-" tag, and RubyGems' letters ("1.0.0.rc1").
bool marks_prerelease(std::string_view rest, std::string_view eco) {
    // Only the letters right after the separators decide: "rc1" gives "rc", a mark, while ".post1"
    // gives "post" and "-1" an empty word, and neither is one.
    if (eco == "pypi") {
        while (!rest.empty() && (rest.front() == '-' || rest.front() == '_' || rest.front() == '.')) rest.remove_prefix(1);
        const std::string word = core::ascii_lower(rest.substr(0, static_cast<std::size_t>(
                                     std::find_if_not(rest.begin(), rest.end(), is_letter) - rest.begin())));
        return word == "a" || word == "b" || word == "c" || word == "rc" || word == "alpha" || word == "beta" ||
               word == "pre" || word == "preview" || word == "dev";
    }
    if (rest.size() > 1 && rest.front() == '-') return true;
    return eco == "gem" && rest.size() > 1 && rest.front() == '.' && is_letter(rest[1]);
}

// "N!" before a PyPI release: its epoch, and where the release begins.
std::optional<std::pair<std::uint64_t, std::size_t>> epoch_of(std::string_view text, std::size_t from) {
    const std::size_t bang = text.find('!', from);
    if (bang == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(from, bang - from);
    // Without this test parse_release_version would take "1.2" or "v1" for an epoch, since it
    // accepts dots and a leading v.
    if (!std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
    const auto epoch = parse_release_version(digits);  // nothing when empty or past 64 bits
    if (!epoch) return std::nullopt;
    // The position counts from the start of `text`, not from `from`: "1!2.0" gives epoch 1 and
    // position 2.
    return std::pair{epoch->front(), bang + 1};
}

}  // namespace

std::optional<ReleaseVersion> requirement_base_version(std::string_view requirement) {
    const auto found = first_version_token(requirement);
    if (!found) return std::nullopt;
    // A run that does not read ("1..2") gives nothing: later tokens are not tried.
    return parse_release_version(release_run(found->token, found->run));
}

std::optional<OrderedVersion> requirement_version(std::string_view requirement, std::string_view eco) {
    const auto found = first_version_token(requirement);
    if (!found) return std::nullopt;
    OrderedVersion version;
    std::size_t from = found->run;
    // Moves `from` past the "!", so that the run below is the release and not the epoch.
    if (eco == "pypi")
        if (auto epoch = epoch_of(found->token, from)) std::tie(version.epoch, from) = *epoch;
    const std::string_view run = release_run(found->token, from);
    auto release = parse_release_version(run);
    if (!release) return std::nullopt;
    version.release = std::move(*release);
    version.prerelease = marks_prerelease(found->token.substr(from + run.size()), eco);
    if (eco == "pypi" && !version.prerelease)
        if (auto whole = parse_pep440(found->token.substr(from)); whole && whole->post) version.post = whole->post;
    // The first version of a range it does not allow is not its version.
    if (is_version_range(requirement, eco)) {
        // Cut at found->run and not at `from`, so that an epoch and a pre-release tag are part of
        // what the range is asked about.
        std::string candidate(core::trim_white_space(found->token.substr(found->run)));
        // An npm version needs three numbers: "<2" is tried as 2.0.0, which the range rejects.
        if (eco == "npm" && !parse_semver(candidate)) {
            ReleaseVersion padded = version.release;
            while (padded.size() < 3) padded.push_back(0);
            candidate = version_text(padded);
        }
        // Only an answer of false drops the version; any other keeps it.
        if (range_allows(requirement, eco, candidate) == false) return std::nullopt;
    }
    return version;
}

std::optional<OrderedVersion> release_version(std::string_view text, std::string_view eco) {
    text = core::trim_white_space(text);
    OrderedVersion version;
    if (eco == "pypi") {
        // parse_release_version refuses letters, so a post-release such as 1.0.post1 has to be
        // taken here. Everything else falls through to it, and there 1.0rc1 turns out to be no
        // release.
        auto parsed = parse_pep440(text);
        if (parsed && parsed->post && !parsed->is_prerelease() && !parsed->local)
            return OrderedVersion{parsed->epoch, std::move(parsed->release), false, parsed->post};
    }
    if (eco == "pypi") {
        // epoch_of wants bare digits before the "!", so a leading v is stepped over first:
        // "v1!2.0" gives epoch 1 and leaves "2.0".
        std::size_t from = 0;
        while (from < text.size() && (text[from] == 'v' || text[from] == 'V')) ++from;
        if (auto epoch = epoch_of(text, from)) {
            version.epoch = epoch->first;
            text.remove_prefix(epoch->second);
        }
    }
    auto release = parse_release_version(text);
    if (!release) return std::nullopt;
    version.release = std::move(*release);
    return version;
}

std::int8_t compare_releases(std::string_view a, std::string_view b, std::string_view eco) {
    const auto x = release_version(a, eco);
    const auto y = release_version(b, eco);
    if (!x || !y) return kNotComparable;
    // The epoch decides before any number does: 1!1.0 is above 2.0.
    if (x->epoch != y->epoch) return x->epoch < y->epoch ? -1 : 1;
    const std::size_t length = std::max(x->release.size(), y->release.size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t p = i < x->release.size() ? x->release[i] : 0;
        const std::uint64_t q = i < y->release.size() ? y->release[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    if (x->post != y->post) return x->post < y->post ? -1 : 1;  // none before any
    return 0;
}

std::string version_text(const ReleaseVersion& version) {
    std::string text;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(version[i]);
    }
    return text;
}

std::optional<std::string> pinned_version(std::string_view requirement, std::string_view eco) {
    auto base = requirement_base_version(requirement);
    if (!base) return std::nullopt;
    // "^1.2" on npm becomes 1.2.0, while "~=1.2" on PyPI stays 1.2.
    if (eco != "pypi")
        while (base->size() < 3) base->push_back(0);
    std::string pin = version_text(*base);
    if (is_version_range(requirement, eco) && range_allows(requirement, eco, pin) == false) return std::nullopt;
    return pin;
}

}  // namespace deps
