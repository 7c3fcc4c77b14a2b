#include "core/version.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/names.h"

namespace core {

namespace {

struct Version {
    std::array<std::uint64_t, 3> parts{};
    int given = 0;  // how many parts the text named (1 to 3)
};

// "v22.3.1" -> 22.3.1; a part that is not a number ends the version.
std::optional<Version> read_version(std::string_view text) {
    text = trim_white_space(text);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    Version version;
    std::size_t at = 0;
    while (version.given < 3 && at < text.size() && text[at] >= '0' && text[at] <= '9') {
        std::uint64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
        }
        version.parts[static_cast<std::size_t>(version.given++)] = value;
        if (at < text.size() && text[at] == '.') ++at;
        else break;
    }
    if (version.given == 0) return std::nullopt;
    return version;
}

int compare(const Version& a, const Version& b) {
    for (std::size_t i = 0; i < 3; ++i)
        if (a.parts[i] != b.parts[i]) return a.parts[i] < b.parts[i] ? -1 : 1;
    return 0;
}

// The first version past a "~" or "^" range's allowed span.
Version upper_bound(const Version& base, char op) {
    Version next;
    next.given = 3;
    std::size_t bump = 0;  // the part that goes up by one
    if (op == '~')
        bump = base.given >= 2 ? 1 : 0;
    else  // '^': the first part that is not zero stays
        bump = base.parts[0] != 0 || base.given == 1 ? 0 : (base.parts[1] != 0 || base.given == 2 ? 1 : 2);
    for (std::size_t i = 0; i < bump; ++i) next.parts[i] = base.parts[i];
    next.parts[bump] = base.parts[bump] + 1;
    return next;
}

// One comparison: ">=20", "<3", "=1.2", "~3.12", "^1", or a bare version
// (which, like "=", matches every version it names: "22" fits 22.3).
std::optional<bool> holds(std::string_view comparison, const Version& found) {
    std::string_view op;
    for (std::string_view candidate : {">=", "<=", ">", "<", "=", "~", "^"})
        if (comparison.starts_with(candidate)) {
            op = candidate;
            break;
        }
    auto wanted = read_version(comparison.substr(op.size()));
    if (!wanted) return std::nullopt;
    const int order = compare(found, *wanted);
    if (op == ">=") return order >= 0;
    if (op == ">") return order > 0;
    if (op == "<=") return order <= 0;
    if (op == "<") return order < 0;
    if (op == "~" || op == "^") return order >= 0 && compare(found, upper_bound(*wanted, op[0])) < 0;
    for (int i = 0; i < wanted->given; ++i)
        if (found.parts[static_cast<std::size_t>(i)] != wanted->parts[static_cast<std::size_t>(i)]) return false;
    return true;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    out.push_back(text);
    return out;
}

}  // namespace

VersionFit version_satisfies(std::string_view range, std::string_view version) {
    range = trim_white_space(range);
    if (range.empty() || range == "*") return VersionFit::Yes;
    const auto found = read_version(version);
    if (!found) return VersionFit::Unreadable;
    for (std::string_view alternative : split(range, "||")) {
        bool all = true, any = false;
        for (std::string_view comparison : split(trim_white_space(alternative), " ")) {
            if (comparison.empty()) continue;
            any = true;
            auto result = holds(comparison, *found);
            if (!result || !*result) {
                all = false;
                break;
            }
        }
        if (any && all) return VersionFit::Yes;
    }
    return VersionFit::No;
}

}  // namespace core
