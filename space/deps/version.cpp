#include "space/deps/version.h"

#include <algorithm>

#include "core/text.h"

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
        if (piece.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : piece) {
            if (!is_digit(c)) return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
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
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

std::optional<ReleaseVersion> requirement_base_version(std::string_view requirement) {
    requirement = core::trim_white_space(requirement);
    if (requirement.find_first_of(":/") != std::string_view::npos) return std::nullopt;
    std::size_t at = 0;
    while (at < requirement.size()) {
        const std::size_t end = std::min(requirement.find_first_of(" ,|", at), requirement.size());
        const std::string_view token = requirement.substr(at, end - at);
        at = end + 1;
        const auto first_digit = std::find_if(token.begin(), token.end(), is_digit);
        if (first_digit == token.end()) continue;
        std::string_view run = token.substr(static_cast<std::size_t>(first_digit - token.begin()));
        const auto stop = std::find_if(run.begin(), run.end(), [](char c) { return !is_digit(c) && c != '.'; });
        run = run.substr(0, static_cast<std::size_t>(stop - run.begin()));
        while (run.ends_with('.')) run.remove_suffix(1);
        return parse_release_version(run);
    }
    return std::nullopt;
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
    if (eco != "pypi")
        while (base->size() < 3) base->push_back(0);
    return version_text(*base);
}

}  // namespace deps
